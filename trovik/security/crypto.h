// The library's cryptography: SEED-ECB and the RSA public-key operation
// through OpenSSL 3 on a library-private OSSL_LIB_CTX (providers "legacy" and
// "default"; the host program's providers are left alone), PKCS#1 v1.5
// type 2 padding, and the text code of the key block kept in HELMCORKEY.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;

namespace trovik {

// SEED in ECB mode in place with a 16-byte key.  encipher 0: deciphers length
// bytes.  encipher 1: pads length bytes up to paddedLength (0x80 then zero
// bytes; nothing when they are equal) and enciphers paddedLength bytes.
// Lengths are multiples of 16.  Returns 1, or -32 (Rc::Cipher) when the
// lengths are wrong, the buffer is shorter than the bytes to be written or
// the cipher fails (the buffer is then unchanged).
int Seed_Ecb(std::span<uint8_t> buffer, size_t length, size_t paddedLength, std::span<const uint8_t, 16> key,
             int encipher);

// block^exponent mod modulus, big-endian, written to out without leading zero
// bytes (block and modulus of one length; out at least as long).  The number
// of bytes written (a zero result writes nothing and gives 1), or -32 on
// failure.
int Rsa_Public_Encrypt(std::span<const uint8_t> block, std::span<const uint8_t> modulus,
                       std::span<const uint8_t> exponent, std::span<uint8_t> out);

// PKCS#1 v1.5 type 2 over the whole of out: 00 02, non-zero random bytes,
// 00, data.  1, or 0 when data is longer than out.size() - 11 or the random
// source fails.
int Pkcs1_Pad_Type2(std::span<uint8_t> out, std::span<const uint8_t> data);

// Fills buffer with random bytes, none of them zero.  1, or 0 when the random
// source fails.
int Random_Nonzero_Bytes(std::span<uint8_t> buffer);

// session_key_text: "%8s%8s" of today's date and text8 (cut to 8 characters);
// out receives 16 characters and a NUL.
void Build_Session_Key_Text(const char* text8, std::span<char, 17> out);

// The session key block of the terminal opening: session_key_text padded
// into a 128-byte type-2 block and raised to the power 3 modulo modulus
// (128 bytes); out receives 128 bytes, right-aligned.  sessionKeyOut (17
// bytes, or empty when not wanted) receives the session key text.  1, -31
// or -32.
int Get_RSA_Randomkey(std::span<const uint8_t, 128> modulus, const char* text8, std::span<uint8_t, 128> out,
                      std::span<char> sessionKeyOut);

// Key block text code: four characters for every three bytes over the
// library's 64-character alphabet, "=" padding, NUL-terminated; 38 bytes give
// 52 characters.  out needs 4 * ((count + 2) / 3) + 1 bytes.  Returns the
// text length; 0 (out empty, or holding only the NUL) when out is shorter.
size_t Encode_Key_Block(std::span<char> out, std::span<const uint8_t> data);

// Decodes such text (a leading "+ " is skipped).  The number of bytes, 0 when
// the text starts with CR, -1 (Rc::Invalid) on a character outside the
// alphabet or when the bytes would not fit in out.
int Decode_Key_Block(std::span<uint8_t> out, const char* text);

// The library-private OpenSSL context (created on first use).  Null when the
// providers could not be loaded.
OSSL_LIB_CTX* Crypto_Context();

}  // namespace trovik
