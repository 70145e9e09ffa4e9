// The library's cryptography: SEED-ECB and the RSA public-key operation
// through OpenSSL 3 on a library-private OSSL_LIB_CTX (providers "legacy" and
// "default"; the host program's providers are left alone), PKCS#1 v1.5
// type 2 padding, and the text code of the key block kept in HELMCORKEY.
#pragma once

#include <cstddef>
#include <cstdint>

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;

namespace trovik {

// SEED in ECB mode in place with a 16-byte key.  encipher 0: deciphers length
// bytes.  encipher 1: pads length bytes up to paddedLength (0x80 then zero
// bytes; nothing when they are equal) and enciphers paddedLength bytes, so
// the buffer must hold paddedLength bytes.  Lengths are multiples of 16.
// Returns 1, or -32 (Rc::Cipher) when the lengths are wrong or the cipher
// fails (the buffer is then unchanged).
int Seed_Ecb(uint8_t* buffer, size_t length, size_t paddedLength, const uint8_t* key, int encipher);

// block^exponent mod modulus, big-endian, written to out without leading zero
// bytes (out needs length bytes).  The number of bytes written (a zero result
// writes nothing and gives 1), or -32 on failure.
int Rsa_Public_Encrypt(const uint8_t* block, const uint8_t* modulus, size_t length,
                       const uint8_t* exponent, size_t exponentLength, uint8_t* out);

// PKCS#1 v1.5 type 2: 00 02, non-zero random bytes, 00, data.  1, or 0 when
// dataLength > outLength - 11 or the random source fails.
int Pkcs1_Pad_Type2(uint8_t* out, size_t outLength, const uint8_t* data, size_t dataLength);

// count random bytes, none of them zero.  1, or 0 when the random source fails.
int Random_Nonzero_Bytes(uint8_t* buffer, size_t count);

// session_key_text: "%8s%8s" of today's date and text8 (cut to 8 characters);
// out receives 16 characters and a NUL.
void Build_Session_Key_Text(const char* text8, char* out17);

// The session key block of the terminal opening: session_key_text padded
// into a 128-byte type-2 block and raised to the power 3 modulo modulus
// (128 bytes); out receives 128 bytes, right-aligned.  sessionKeyOut (17
// bytes, may be null) receives the session key text.  1, -31 or -32.
int Get_RSA_Randomkey(const uint8_t* modulus, const char* text8, uint8_t* out, char* sessionKeyOut);

// Key block text code: four characters for every three bytes over the
// library's 64-character alphabet, "=" padding, NUL-terminated; 38 bytes give
// 52 characters.  out needs 4 * ((count + 2) / 3) + 1 bytes.  Returns the
// text length.
size_t Encode_Key_Block(char* out, const uint8_t* data, size_t count);

// Decodes such text (a leading "+ " is skipped).  The number of bytes, 0 when
// the text starts with CR, -1 on a character outside the alphabet or when the
// bytes would not fit in outSize.
int Decode_Key_Block(uint8_t* out, size_t outSize, const char* text);

// The library-private OpenSSL context (created on first use).  Null when the
// providers could not be loaded.
OSSL_LIB_CTX* Crypto_Context();

}  // namespace trovik
