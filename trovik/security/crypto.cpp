/*
 * Provides SEED-ECB, RSA public-key encryption, type 2 padding and the text code for key blocks,
 * with OpenSSL running in a private context. The context is created on first use and shared by the
 * cipher, the big-number and the random calls. Get_RSA_Randomkey ties the RSA part together: it
 * builds the session text, pads it to 128 bytes, encrypts it with exponent 3 and right-aligns the
 * result. Working buffers that held keys or plain text are wiped before they are released. The key
 * block encoder and decoder stand apart and need no OpenSSL.
 */
#include "trovik/security/crypto.h"

#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/result_codes.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

namespace trovik {

namespace {

// The library's own OpenSSL context: SEED lives in the "legacy" provider, and
// loading it into the host program's default context would change what the
// host's own OpenSSL calls see.  Loaded once; released when the library is
// unloaded.  Built inside a function-local static: OpenSSL registers its own
// exit handler while the constructor runs, so this destructor runs before it.
class CryptoContext {
public:
    CryptoContext() {
        ctx_ = OSSL_LIB_CTX_new();
        // OpenSSL takes a null context to mean the default one, so going on would load the
        // providers into the host's context.
        if (!ctx_)
            return;
        legacy_ = OSSL_PROVIDER_load(ctx_, "legacy");
        // Loading "legacy" explicitly stops OpenSSL from activating "default" by itself, so it has
        // to be loaded by name as well.
        default_ = OSSL_PROVIDER_load(ctx_, "default");
        if (!legacy_ || !default_)
            return;
        seed_ = EVP_CIPHER_fetch(ctx_, "SEED-ECB", nullptr);
    }
    ~CryptoContext() {
        // Released in reverse order of creation: the cipher belongs to a provider, and the
        // providers belong to the context. The tests matter because the constructor may have
        // stopped halfway.
        if (seed_)
            EVP_CIPHER_free(seed_);
        if (legacy_)
            OSSL_PROVIDER_unload(legacy_);
        if (default_)
            OSSL_PROVIDER_unload(default_);
        if (ctx_)
            OSSL_LIB_CTX_free(ctx_);
    }

    CryptoContext(const CryptoContext&) = delete;
    CryptoContext& operator=(const CryptoContext&) = delete;

    // Goes by default_, not ctx_: a context without that provider has no random source or standard
    // algorithms to offer.
    OSSL_LIB_CTX* ctx() const { return default_ ? ctx_ : nullptr; }
    const EVP_CIPHER* seed() const { return seed_; }

private:
    OSSL_LIB_CTX* ctx_ = nullptr;
    OSSL_PROVIDER* legacy_ = nullptr;
    OSSL_PROVIDER* default_ = nullptr;
    EVP_CIPHER* seed_ = nullptr;
};

CryptoContext& crypto() {
    static CryptoContext context;
    return context;
}

// The key block alphabet: the library's own order of 64 characters.
constexpr char kAlphabet[] = "pFChEHw8aG4yme1iKltSBRJVg65bO72zoIjUNYMqdvDfT9nkrQ/uWXxsA3cZ+L0P";

// The reverse table's mark of a byte outside the alphabet.
constexpr int8_t kNotInAlphabet = -1;

struct Reverse {
    int8_t v[256];
    // Filled at compile time. All 256 places are marked first, so a byte that the alphabet does
    // not set, including NUL and "=", reads as -1. The second loop stops at 64 to leave out the
    // literal's closing NUL.
    constexpr Reverse() : v() {
        for (int i = 0; i < 256; ++i)
            v[i] = kNotInAlphabet;
        for (int i = 0; i < 64; ++i)
            v[static_cast<unsigned char>(kAlphabet[i])] = int8_t(i);
    }
};
constexpr Reverse kReverse;

}  // namespace

OSSL_LIB_CTX* Crypto_Context() { return crypto().ctx(); }

int Seed_Ecb(std::span<uint8_t> buffer, size_t length, size_t paddedLength, std::span<const uint8_t, 16> key,
             int encipher) {
    // When deciphering, paddedLength is ignored and length itself must be a multiple of 16. When
    // enciphering only paddedLength must be: length 5 with paddedLength 16 is valid.
    size_t total = encipher ? paddedLength : length;
    if (total % 16 != 0 || (encipher && paddedLength < length) || length > buffer.size() || total > buffer.size())
        return Code(Rc::Cipher);
    const EVP_CIPHER* cipher = crypto().seed();
    if (!cipher)
        return Code(Rc::Cipher);
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    if (!c)
        return Code(Rc::Cipher);
    int ok = EVP_CipherInit_ex2(c, cipher, key.data(), nullptr, encipher ? 1 : 0, nullptr);
    // OpenSSL's own padding would add a block when enciphering and strip bytes when deciphering,
    // and the output would no longer be total bytes long.
    ok = ok && EVP_CIPHER_CTX_set_padding(c, 0);
    // The work is done on a copy, so the caller's buffer changes only after the cipher has
    // succeeded.
    std::vector<uint8_t> work(buffer.begin(), buffer.begin() + std::ptrdiff_t(length));
    work.resize(total, 0);
    // For length 5 and paddedLength 16, byte 5 becomes 0x80 and bytes 6 to 15 stay zero from the
    // resize. Deciphering does not remove this padding.
    if (encipher && paddedLength > length)
        work[length] = 0x80;
    std::vector<uint8_t> out(total + 16);
    int n1 = 0, n2 = 0;
    ok = ok && EVP_CipherUpdate(c, out.data(), &n1, work.data(), int(total));
    ok = ok && EVP_CipherFinal_ex(c, out.data() + n1, &n2);
    EVP_CIPHER_CTX_free(c);
    if (ok && size_t(n1 + n2) == total)
        std::memcpy(buffer.data(), out.data(), total);
    OPENSSL_cleanse(work.data(), work.size());
    OPENSSL_cleanse(out.data(), out.size());
    return ok && size_t(n1 + n2) == total ? 1 : Code(Rc::Cipher);
}

int Rsa_Public_Encrypt(std::span<const uint8_t> block, std::span<const uint8_t> modulus,
                       std::span<const uint8_t> exponent, std::span<uint8_t> out) {
    const size_t length = modulus.size();
    // BN_bin2bn takes its length as an int, hence the upper limits.
    if (block.size() != length || out.size() < length || length > 0x7FFFFFFF || exponent.size() > 0x7FFFFFFF)
        return Code(Rc::Cipher);
    OSSL_LIB_CTX* ctx = crypto().ctx();
    BN_CTX* bnctx = BN_CTX_new_ex(ctx);
    BIGNUM* b = BN_bin2bn(block.data(), int(length), nullptr);
    BIGNUM* m = BN_bin2bn(modulus.data(), int(length), nullptr);
    BIGNUM* e = BN_bin2bn(exponent.data(), int(exponent.size()), nullptr);
    BIGNUM* r = BN_new();
    int result = Code(Rc::Cipher);
    // The allocations are tested together here, so one failure skips the calculation but still
    // reaches the frees below, which accept null.
    if (bnctx && b && m && e && r && !BN_is_zero(m) && BN_mod_exp(r, b, e, m, bnctx)) {
        int n = BN_num_bytes(r);
        if (n == 0)
            result = 1;
        else if (size_t(n) <= length && BN_bn2bin(r, out.data()) == n)
            result = n;
    }
    // The padded block and the result are wiped as they are freed; modulus and exponent are public
    // and need no wiping.
    BN_clear_free(b);
    BN_free(m);
    BN_free(e);
    BN_clear_free(r);
    BN_CTX_free(bnctx);
    return result;
}

int Random_Nonzero_Bytes(std::span<uint8_t> buffer) {
    if (buffer.empty())
        return 1;
    if (RAND_bytes_ex(crypto().ctx(), buffer.data(), buffer.size(), 0) != 1)
        return 0;
    // A zero byte inside the padding would be taken for the separator that ends it, and the data
    // would seem to start too early.
    for (uint8_t& b : buffer)
        if (b == 0)
            b = 0x01;
    return 1;
}

int Pkcs1_Pad_Type2(std::span<uint8_t> out, std::span<const uint8_t> data) {
    // 11 is the three fixed bytes plus the eight random bytes that PKCS#1 requires as a minimum.
    const size_t outLength = out.size(), dataLength = data.size();
    if (outLength < 11 || dataLength > outLength - 11)
        return 0;
    out[0] = 0x00;
    out[1] = 0x02;
    // For 128 bytes out and 16 bytes of data this is 109: random bytes at 2 to 110, the separator
    // at 111, the data at 112 to 127.
    size_t padding = outLength - dataLength - 3;
    if (!Random_Nonzero_Bytes(out.subspan(2, padding)))
        return 0;
    out[2 + padding] = 0x00;
    if (dataLength)
        std::memcpy(out.data() + outLength - dataLength, data.data(), dataLength);
    return 1;
}

void Build_Session_Key_Text(const char* text8, std::span<char, 17> out) {
    char today[9];
    Get_Today(today);
    // Zeroed and one longer than the copy, because strncpy adds no NUL when text8 has eight or
    // more characters.
    char text[9] = {};
    if (text8)
        std::strncpy(text, text8, 8);
    // Short text is padded on the left: "AB" becomes six spaces and "AB", and a null text8 gives
    // eight spaces. The total is therefore always at least 16 characters.
    std::snprintf(out.data(), out.size(), "%8s%8s", today, text);
}

int Get_RSA_Randomkey(std::span<const uint8_t, 128> modulus, const char* text8, std::span<uint8_t, 128> out,
                      std::span<char> sessionKeyOut) {
    char session[17];
    Build_Session_Key_Text(text8, session);
    uint8_t block[128] = {};
    // Only the 16 characters are padded, not the NUL. The leading 00 keeps the block smaller than
    // any modulus whose first byte is not zero, as RSA needs.
    if (!Pkcs1_Pad_Type2(block, std::span(reinterpret_cast<const uint8_t*>(session), 16))) {
        Log_Text_If(Code(Rc::RsaPadding), "RSA_padding_add_PKCS1_type_2 error ! (Get_RSA_Randomkey)");
        OPENSSL_cleanse(session, sizeof session);
        return Code(Rc::RsaPadding);
    }
    const uint8_t three = 0x03;
    uint8_t result[128];
    int n = Rsa_Public_Encrypt(block, modulus, std::span(&three, 1), result);
    // Wiped as soon as the encryption is done, before the result is tested, so both paths below
    // are covered.
    OPENSSL_cleanse(block, sizeof block);
    if (n < 0) {
        Log_Text_If(Code(Rc::Cipher), "rsa error ! (Get_RSA_Randomkey)");
        OPENSSL_cleanse(session, sizeof session);
        return Code(Rc::Cipher);
    }
    // The field is always 128 bytes: a result with leading zero bytes is
    // right-aligned behind zeros.
    size_t len = n == 1 && result[0] == 0 ? 0 : size_t(n);
    // With n = 127, out[0] stays zero and the result starts at out[1]. out is written only here,
    // so a failed call leaves it unchanged.
    std::memset(out.data(), 0, out.size());
    std::memcpy(out.data() + out.size() - len, result, len);
    // A 17-byte span receives the NUL as well; a shorter one is cut without it.
    if (!sessionKeyOut.empty())
        std::memcpy(sessionKeyOut.data(), session, std::min(sessionKeyOut.size(), sizeof session));
    OPENSSL_cleanse(session, sizeof session);
    return 1;
}

size_t Encode_Key_Block(std::span<char> out, std::span<const uint8_t> bytes) {
    const uint8_t* data = bytes.data();
    const size_t count = bytes.size();
    // Room for the full text and its NUL is tested up front, so the loops need no limit of their
    // own. For 38 bytes it is 4 * 13 + 1 = 53.
    if (out.size() < 4 * ((count + 2) / 3) + 1) {
        if (!out.empty())
            out[0] = 0;
        return 0;
    }
    size_t w = 0;
    size_t i = 0;
    // Bytes 1, 2, 3 give the alphabet positions 0, 16, 8 and 3. Whatever is left over, one or two
    // bytes, is handled after the loop with "=" filling the group.
    for (; i + 3 <= count; i += 3) {
        uint8_t b0 = data[i], b1 = data[i + 1], b2 = data[i + 2];
        out[w++] = kAlphabet[b0 >> 2];
        out[w++] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out[w++] = kAlphabet[((b1 & 15) << 2) | (b2 >> 6)];
        out[w++] = kAlphabet[b2 & 63];
    }
    if (count - i == 1) {
        uint8_t b0 = data[i];
        out[w++] = kAlphabet[b0 >> 2];
        out[w++] = kAlphabet[(b0 & 3) << 4];
        out[w++] = '=';
        out[w++] = '=';
    } else if (count - i == 2) {
        uint8_t b0 = data[i], b1 = data[i + 1];
        out[w++] = kAlphabet[b0 >> 2];
        out[w++] = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        out[w++] = kAlphabet[(b1 & 15) << 2];
        out[w++] = '=';
    }
    out[w] = 0;
    return w;
}

int Decode_Key_Block(std::span<uint8_t> out, const char* text) {
    const size_t outSize = out.size();
    constexpr int kNotABlock = Code(Rc::Invalid);
    if (!text)
        return kNotABlock;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // "+" belongs to the alphabet but the space does not, so a block cannot itself begin with
    // these two characters.
    if (p[0] == '+' && p[1] == ' ')
        p += 2;
    if (*p == '\r')
        return 0;
    auto value = [](unsigned char c) { return c >= 0x80 ? int(kNotInAlphabet) : int(kReverse.v[c]); };
    size_t w = 0;
    // Each character is tested before the next is read. A NUL maps to -1, so text that ends inside
    // a group returns before anything behind its end is touched; empty text fails in the same way.
    for (;;) {
        int v0 = value(p[0]);
        if (v0 < 0)
            return kNotABlock;
        int v1 = value(p[1]);
        if (v1 < 0)
            return kNotABlock;
        bool pad2 = p[2] == '=';
        int v2 = pad2 ? 0 : value(p[2]);
        if (v2 < 0)
            return kNotABlock;
        bool pad3 = pad2 || p[3] == '=';
        // "=" in third place must be followed by another one.
        if (pad2 && p[3] != '=')
            return kNotABlock;
        int v3 = pad3 ? 0 : value(p[3]);
        if (v3 < 0)
            return kNotABlock;
        size_t n = pad2 ? 1 : pad3 ? 2 : 3;
        // Tested group by group, so when a later group fails, the bytes of the earlier ones are
        // already in out.
        if (w + n > outSize)
            return kNotABlock;
        // Positions 0, 16, 8 and 3 give back the bytes 1, 2 and 3.
        out[w++] = uint8_t(v0 << 2 | v1 >> 4);
        if (n >= 2)
            out[w++] = uint8_t((v1 & 15) << 4 | v2 >> 2);
        if (n == 3)
            out[w++] = uint8_t((v2 & 3) << 6 | v3);
        p += 4;
        // A padded group ends the block, and text behind it is not looked at. Without padding,
        // only NUL or CR on a group boundary ends it.
        if (pad3 || *p == 0 || *p == '\r')
            break;
    }
    return int(w);
}

}  // namespace trovik
