// Card-data security: SEED-ECB, RSA and PKCS#1 type 2, the key block code,
// the security store, the card checks and the envelope.
#include "trovik/security/card_security.h"
#include "trovik/security/crypto.h"
#include "trovik/security/security_store.h"
#include "trovik/settings/keys.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/module.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <span>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <sys/stat.h>

using namespace trovik;

namespace {
std::vector<uint8_t> fromHex(const QByteArray& hex) {
    std::vector<uint8_t> out(size_t(hex.size() / 2));
    Hex_To_Bin(std::string_view(hex.constData(), size_t(hex.size())), out);
    return out;
}
QByteArray toHex(const uint8_t* p, size_t n) { return QByteArray::fromStdString(Bin_To_Hex(p, n)); }

// The slot 05 at the end of this path corresponds to the two digits after "=99" in the card fields
// below, such as "=9905".
const char* const kData3300 = "SOFTWARE\\VAN_POS_SECURITY\\3300\\DATA\\05";

// Writes a complete store entry for one card. The text values pass a length of 0, which makes the
// store take the length from the text; the two binary values need their real length because they
// may hold NUL bytes.
void putEntry(const char* key, const char* cardNo, const char* errorCode, const std::string& cryptData,
              const std::string& cryptKey) {
    Write_Security_Registry(key, "DATE_TIME", kRegSz, "2412311200", 0);
    Write_Security_Registry(key, "ERROR_CODE", kRegDword, errorCode, 0);
    Write_Security_Registry(key, "CARD_NO", kRegSz, cardNo, 0);
    Write_Security_Registry(key, "CRYPT_DATA", kRegBinary, cryptData.data(), int(cryptData.size()));
    Write_Security_Registry(key, "CRYPT_KEY", kRegBinary, cryptKey.data(), int(cryptKey.size()));
}
}  // namespace

// The tests work on a security store in a temporary folder. Most write entries with
// Write_Security_Registry or putEntry, run a check or build an envelope, and compare result codes
// and states. The card states live in the library and the store on disk, so both outlast a single
// test unless init resets them.
class TestSecurity : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::string store_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        Set_Module_Folder(dir_.path().toStdString());
        Set_Card_Check_Wait(3, 1);
    }
    void init() {
        store_ = (dir_.path() + "/cfg/trovik/van_pos_security.ini").toStdString();
        // Runs before each test and each data row. Without the removal and the state reset, an
        // entry or a passed check from an earlier test could decide the next result. The first
        // removal finds no file, which is why its result is ignored.
        std::remove(store_.c_str());
        Set_Security_Store_Path(store_);
        Clear_Card_Security_States();
    }

    // RFC 4269, appendix B.
    void seedVectors_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        QTest::newRow("B.1") << QByteArray("00000000000000000000000000000000")
                             << QByteArray("000102030405060708090A0B0C0D0E0F")
                             << QByteArray("5EBAC6E0054E166819AFF1CC6D346CDB");
        QTest::newRow("B.2") << QByteArray("000102030405060708090A0B0C0D0E0F")
                             << QByteArray("00000000000000000000000000000000")
                             << QByteArray("C11F22F20140505084483597E4370F43");
        QTest::newRow("B.3") << QByteArray("4706480851E61BE85D74BFB3FD956185")
                             << QByteArray("83A2F8A288641FB9A4E9A5CC2F131C7D")
                             << QByteArray("EE54D13EBCAE706D226BC3142CD40D4A");
        QTest::newRow("B.4") << QByteArray("28DBC3BC49FFD87DCFA509B11D422BE7")
                             << QByteArray("B41E6BE2EBA84A148E2EED84593C5EC7")
                             << QByteArray("9B9B7BFCD1813CB95D0B3618F40F5122");
    }
    void seedVectors() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        auto k = fromHex(key);
        auto buf = fromHex(plain);
        // The key parameter has a fixed extent of 16, so the vector must hold at least 16 bytes
        // when the span is made.
        const std::span<const uint8_t, 16> keySpan(k.data(), 16);
        QCOMPARE(Seed_Ecb(buf, 16, 16, keySpan, 1), 1);
        QCOMPARE(toHex(buf.data(), 16), cipher);
        // The same buffer is deciphered in place, so this step also shows that the first one left
        // a complete cipher block behind. The last argument chooses the direction: 1 enciphers, 0
        // deciphers.
        QCOMPARE(Seed_Ecb(buf, 16, 16, keySpan, 0), 1);
        QCOMPARE(toHex(buf.data(), 16), plain);
    }

    void seedPadding() {
        uint8_t key[16] = {};
        uint8_t buf[16];
        std::memcpy(buf, "hello world", 11);
        // Eleven bytes of text are padded to one block of 16 in the caller's buffer, so the buffer
        // must have room for the padded length.
        QCOMPARE(Seed_Ecb(buf, 11, 16, key, 1), 1);
        QCOMPARE(Seed_Ecb(buf, 16, 16, key, 0), 1);
        // The padding is one 0x80 byte and then zeros: 11 + 1 + 4 = 16. Deciphering doesn't strip
        // it, so a caller has to find the end of the text itself.
        QCOMPARE(toHex(buf, 16), toHex(reinterpret_cast<const uint8_t*>("hello world\x80\0\0\0\0"), 16));
        // Two blocks enciphered independently (ECB): equal blocks, equal output.
        uint8_t two[32];
        std::memset(two, 'A', 32);
        QCOMPARE(Seed_Ecb(two, 32, 32, key, 1), 1);
        QCOMPARE(std::memcmp(two, two + 16, 16), 0);
        // Lengths that are not whole blocks are refused and change nothing.
        uint8_t odd[16] = {1, 2, 3};
        // The second number is the length of the data and the third the padded length. Here the
        // padded length 15 isn't a whole block; in the next call the data length 12 isn't one for
        // deciphering.
        QCOMPARE(Seed_Ecb(odd, 15, 15, key, 1), -32);
        QCOMPARE(Seed_Ecb(odd, 12, 0, key, 0), -32);
        QCOMPARE(int(odd[0]), 1);
        // A buffer shorter than the padded length or the length is refused
        // before a byte is written.
        QCOMPARE(Seed_Ecb(std::span(odd).first(8), 8, 16, key, 1), -32);
        QCOMPARE(Seed_Ecb(odd, 32, 32, key, 0), -32);
        QCOMPARE(Seed_Ecb(odd, 16, 32, key, 1), -32);
        QCOMPARE(int(odd[0]), 1);
    }

    // SEED lives on the library's own context: the program's default
    // context does not get the legacy provider.
    void hostProvidersUntouched() {
        uint8_t key[16] = {}, buf[16] = {};
        // One encipherment comes first so that the library's context has been set up with the
        // provider before its availability is asked.
        QCOMPARE(Seed_Ecb(buf, 16, 16, key, 1), 1);
        QVERIFY(Crypto_Context() != nullptr);
        QCOMPARE(OSSL_PROVIDER_available(nullptr, "legacy"), 0);
        QCOMPARE(OSSL_PROVIDER_available(Crypto_Context(), "legacy"), 1);
    }

    void pkcs1Type2() {
        uint8_t out[128];
        uint8_t data[118];
        std::memset(data, 'D', sizeof data);
        // The block of 128 bytes is 00, 02, 109 filler bytes, 00 and 16 bytes of data: 2 + 109 + 1
        // + 16. The data therefore starts at 112.
        QCOMPARE(Pkcs1_Pad_Type2(out, std::span(data, 16)), 1);
        QCOMPARE(int(out[0]), 0);
        QCOMPARE(int(out[1]), 2);
        // A zero among the filler bytes would be taken for the separator when the block is opened,
        // and the data would seem to start too early.
        for (int i = 2; i < 111; ++i)
            QVERIFY(out[i] != 0);
        QCOMPARE(int(out[111]), 0);
        QCOMPARE(std::memcmp(out + 112, data, 16), 0);
        // 117 is the longest data, since type 2 needs 3 fixed bytes and at least 8 filler bytes:
        // 128 - 11. One byte more is refused with 0.
        QCOMPARE(Pkcs1_Pad_Type2(out, std::span(data, 117)), 1);
        QCOMPARE(Pkcs1_Pad_Type2(out, std::span(data, 118)), 0);
    }

    void rsaSmallNumbers() {
        // The numbers are big-endian: the block is 5, the modulus 256 and the exponent 3, so the
        // result is 5 * 5 * 5 = 125.
        const uint8_t block[2] = {0x00, 0x05}, modulus[2] = {0x01, 0x00}, e = 3;
        uint8_t out[2] = {};
        QCOMPARE(Rsa_Public_Encrypt(block, modulus, std::span(&e, 1), out), 1);  // 125 mod 256
        // The result stands at the start of the output, without a leading zero byte for the width
        // of the modulus.
        QCOMPARE(int(out[0]), 125);
        const uint8_t zero[2] = {0, 0};
        // A message of zero is valid and gives zero. A modulus of zero is refused with -32.
        QCOMPARE(Rsa_Public_Encrypt(zero, modulus, std::span(&e, 1), out), 1);
        QCOMPARE(Rsa_Public_Encrypt(block, zero, std::span(&e, 1), out), -32);
    }

    // The session key block opens with the VAN's private key into a type-2
    // block that carries today's date and the text.
    void sessionKeyBlock() {
        EVP_PKEY_CTX* kctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
        QVERIFY(kctx);
        QCOMPARE(EVP_PKEY_keygen_init(kctx), 1);
        EVP_PKEY_CTX_set_rsa_keygen_bits(kctx, 1024);
        BIGNUM* three = BN_new();
        // Get_RSA_Randomkey receives only the modulus, so the exponent is fixed on its side. The
        // test key must use the same 3, or the private key wouldn't open the block.
        BN_set_word(three, 3);
        EVP_PKEY_CTX_set1_rsa_keygen_pubexp(kctx, three);
        EVP_PKEY* pkey = nullptr;
        QCOMPARE(EVP_PKEY_keygen(kctx, &pkey), 1);
        BIGNUM *n = nullptr, *d = nullptr;
        // OpenSSL allocates both numbers because the pointers are null, and the test frees them at
        // the end. The private one goes through BN_clear_free, which wipes it first.
        EVP_PKEY_get_bn_param(pkey, OSSL_PKEY_PARAM_RSA_N, &n);
        EVP_PKEY_get_bn_param(pkey, OSSL_PKEY_PARAM_RSA_D, &d);
        uint8_t modulus[128];
        QCOMPARE(BN_bn2binpad(n, modulus, 128), 128);

        uint8_t block[128];
        char session[17] = {};
        QCOMPARE(Get_RSA_Randomkey(modulus, "ABCDEFGHIJK", block, session), 1);
        // The session key has 16 characters: the date of eight digits and the first eight letters
        // of the text. I, J and K are dropped.
        QCOMPARE(QByteArray(session), QByteArray::fromStdString(Get_Today()) + "ABCDEFGH");

        BIGNUM* c = BN_bin2bn(block, 128, nullptr);
        BIGNUM* m = BN_new();
        BN_CTX* bctx = BN_CTX_new();
        // The private key operation is done as plain arithmetic, so the padding stays in the
        // result and can be checked byte by byte.
        BN_mod_exp(m, c, d, n, bctx);
        uint8_t plain[128];
        // A big number doesn't keep leading zeros. Padding back to 128 bytes restores the 00 at
        // the front and puts the other bytes at their proper offsets.
        QCOMPARE(BN_bn2binpad(m, plain, 128), 128);
        QCOMPARE(int(plain[0]), 0);
        QCOMPARE(int(plain[1]), 2);
        QCOMPARE(int(plain[111]), 0);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(plain + 112), 16), QByteArray(session));
        BN_free(c);
        BN_free(m);
        BN_free(n);
        BN_clear_free(d);
        BN_free(three);
        BN_CTX_free(bctx);
        EVP_PKEY_free(pkey);
        EVP_PKEY_CTX_free(kctx);
    }

    void keyBlockRoundTrip_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("textLength");
        // Three bytes become four characters, with the last group filled up: 38 bytes make 13
        // groups and 52 characters, 256 bytes make 86 groups and 344.
        QTest::newRow("key record") << 38 << 52;
        QTest::newRow("one byte") << 1 << 4;
        QTest::newRow("two bytes") << 2 << 4;
        QTest::newRow("three bytes") << 3 << 4;
        QTest::newRow("all values") << 256 << 344;
    }
    void keyBlockRoundTrip() {
        QFETCH(int, count);
        QFETCH(int, textLength);
        std::vector<uint8_t> data(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            data[size_t(i)] = uint8_t(i * 37 + 11);
        // Rounds up to whole groups and adds the NUL: for 38 bytes, 4 * (40 / 3) + 1 = 53.
        std::vector<char> text(static_cast<size_t>(4 * ((count + 2) / 3) + 1));
        QCOMPARE(Encode_Key_Block(text, data), size_t(textLength));
        QCOMPARE(std::strlen(text.data()), size_t(textLength));
        // One byte short of the text and its NUL: nothing is written.
        std::vector<char> small(text.size() - 1, 'x');
        QCOMPARE(Encode_Key_Block(small, data), size_t(0));
        std::vector<uint8_t> back(300);
        QCOMPARE(Decode_Key_Block(back, text.data()), count);
        QVERIFY(std::equal(data.begin(), data.end(), back.begin()));
        // With the "+ " lead and a CR at the end.
        std::string led = "+ " + std::string(text.data()) + "\r\n";
        QCOMPARE(Decode_Key_Block(back, led.c_str()), count);
        // Too small a buffer is refused.
        QCOMPARE(Decode_Key_Block(std::span(back).first(size_t(count - 1)), text.data()), -1);
    }

    void keyBlockBadText() {
        uint8_t out[64];
        // A CR ends the text, so a text that starts with one is valid and holds nothing. The empty
        // string below gives -1 instead.
        QCOMPARE(Decode_Key_Block(out, "\rabcd"), 0);
        QCOMPARE(Decode_Key_Block(out, "ab!d"), -1);
        // Bytes above 0x7F are negative where char is signed, so they must be refused before they
        // serve as a table index.
        QCOMPARE(Decode_Key_Block(out, "ab\xC3\xA9"), -1);
        // Three characters don't form a whole group of four.
        QCOMPARE(Decode_Key_Block(out, "abc"), -1);
        QCOMPARE(Decode_Key_Block(out, ""), -1);
    }

    // Arbitrary text never makes the decoder write past its buffer.
    void keyBlockArbitraryText() {
        const char alphabet[] = "pFChEHw8aG4yme1iKltSBRJVg65bO72zoIjUNYMqdvDfT9nkrQ/uWXxsA3cZ+L0P=+ \r\x80!";
        // A fixed start value gives the same 3000 texts in each run, so a failure can be repeated.
        uint32_t seed = 12345;
        for (int round = 0; round < 3000; ++round) {
            std::string text;
            // The upper half of the generator's state is used because its low bits repeat after
            // short periods. The length comes out as 0 to 69.
            int len = int((seed = seed * 1103515245 + 12345) >> 16) % 70;
            for (int i = 0; i < len; ++i)
                text += alphabet[((seed = seed * 1103515245 + 12345) >> 16) % (sizeof alphabet - 1)];
            // The buffers have 0 to 39 bytes, so many texts are too long for theirs. The result
            // must be -1 or a count the buffer can hold.
            std::vector<uint8_t> out(size_t(round % 40));
            int n = Decode_Key_Block(out, text.c_str());
            QVERIFY(n >= -1 && n <= int(out.size()));
        }
    }

    void storeRoundTrip() {
        QCOMPARE(Write_Security_Registry(kSecurityCompanyPath, "SERIALNO", kRegSz, "SN-0001", 0), 1);
        QCOMPARE(Write_Security_Registry(kSecurityKeyPath, "KEY_VERSION", kRegDword, "7", 0), 1);
        // The NUL and the line break show that binary values keep bytes which would otherwise end
        // a string or a line in the store file.
        const char bin[] = {0, 1, 2, '\n', 'x'};
        QCOMPARE(Write_Security_Registry(kData3300, "CRYPT_DATA", kRegBinary, bin, 5), 1);
        QCOMPARE(Write_Security_Registry(kData3300, "CARD_NO", kRegSz, " odd\ntext", 0), 1);
        char out[32];
        QCOMPARE(Read_Security_Registry(kSecurityCompanyPath, "SERIALNO", std::span(out, 17)), 7);
        QCOMPARE(QByteArray(out), QByteArray("SN-0001"));
        // A number reports the size of the stored type, 4, and not the length of the text it
        // delivers, which is "7" here.
        QCOMPARE(Read_Security_Registry(kSecurityKeyPath, "KEY_VERSION", std::span(out, 9)), 4);
        QCOMPARE(QByteArray(out), QByteArray("7"));
        QCOMPARE(Read_Security_Registry(kData3300, "CRYPT_DATA", out), 5);
        QCOMPARE(QByteArray(out, 5), QByteArray(bin, 5));
        // The value has 9 characters including the leading blank and the line break, and both must
        // survive the way through the file.
        QCOMPARE(Read_Security_Registry(kData3300, "CARD_NO", std::span(out, 21)), 9);
        QCOMPARE(QByteArray(out), QByteArray(" odd\ntext"));
        // Too small, of another type, missing, or a name the library does not read.
        QCOMPARE(Read_Security_Registry(kSecurityCompanyPath, "SERIALNO", std::span(out, 7)), -1);
        QCOMPARE(Read_Security_Registry(kSecurityCompanyPath, "VERSION", std::span(out, 11)), -1);
        QCOMPARE(Read_Security_Registry(kData3300, "ERROR_CODE", std::span(out, 9)), -1);
        // The value exists now, but as text. ERROR_CODE is read as a number, so the wrong type
        // fails just as the missing value did above.
        Write_Security_Registry(kData3300, "ERROR_CODE", kRegSz, "0", 0);
        QCOMPARE(Read_Security_Registry(kData3300, "ERROR_CODE", std::span(out, 9)), -1);
        QCOMPARE(Read_Security_Registry(kSecurityKeyPath, "TID", std::span(out, 11)), -1);
        // Names that would break the file are refused.
        QCOMPARE(Write_Security_Registry("A]\nB", "X", kRegSz, "1", 0), -1);
        QCOMPARE(Write_Security_Registry(kSecurityKeyPath, "X=Y", kRegSz, "1", 0), -1);

        struct stat st{};
        QCOMPARE(::stat(store_.c_str(), &st), 0);
        // Only the owner may read or write the store, and only the owner may enter its folder. The
        // mask removes the file type bits from st_mode.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QCOMPARE(::stat((dir_.path() + "/cfg/trovik").toLocal8Bit().constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
    }

    void registration() {
        // The counter is static so that the lambda can use it without a capture. The lambda
        // returns 1 for each call, which stands for a successful exchange.
        static int calls = 0;
        auto exchange = [](const char*) { return ++calls, 1; };
        // The first call finds an empty store and fills in the key values without an exchange with
        // the host; the count of 0 below confirms it.
        Register_Pos_Security("020090....", exchange);
        char out[160];
        QCOMPARE(Read_Security_Registry(kSecurityKeyPath, "BLOCK_CIPHER", std::span(out, 5)), 4);
        auto der = Registry_Get(kSecurityKeyPath, "PUBLIC KEY");
        // The pointer is tested first, so a missing value fails the check and is not dereferenced.
        QVERIFY(der && der->type == kRegBinary && der->data.size() == 138);
        QCOMPARE(Bin_To_Hex(der->data.data(), 138), Library_Keys().vanPublicKeyHex);
        QCOMPARE(Registry_Get(kSecurityKeyPath, "KEY_LENGTH")->data, std::string("1024"));
        QCOMPARE(Registry_Get(kSecurityKeyPath, "Key Option")->data, std::string("1"));
        QCOMPARE(Registry_Get(kSecurityKeyPath, "Data Option")->data, std::string("R"));
        QCOMPARE(calls, 0);
        // The module's serial changes: the next transaction registers once.
        Write_Security_Registry(kSecurityCompanyPath, "SERIALNO", kRegSz, "MODULE-SERIAL-02", 0);
        // The serial under the company path now differs from the one under the key path, which
        // triggers one exchange. The new serial is then copied to the key path, so the same
        // message sent again finds both equal and leaves the count at 1.
        Register_Pos_Security("010010....", exchange);
        QCOMPARE(calls, 1);
        QCOMPARE(Registry_Get(kSecurityKeyPath, "SERIALNO")->data, std::string("MODULE-SERIAL-02"));
        Register_Pos_Security("010010....", exchange);
        QCOMPARE(calls, 1);
    }

    // Each row gives the result and state of the first check, then those of the second check on
    // the same input. In these rows a failed first check leaves state 10, a failed second one
    // leaves 00, and a match gives 99.
    void cardCheck_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<QString>("cardNo");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("secondState");
        QTest::addColumn<int>("secondResult");
        // An empty or keyed field has no card data to compare. The first check lets it pass with
        // state 00, the second refuses it.
        QTest::newRow("empty") << "" << "99" << "0" << "9410123456" << 1 << "00" << "00" << -32;
        QTest::newRow("keyed") << "@9410123456789012" << "99" << "0" << "9410123456" << 1 << "00" << "00" << -32;
        // Mode 00 switches off the first check only; the second still compares the card and
        // reaches 99.
        QTest::newRow("skip") << "A9410123456789012=9905" << "00" << "0" << "9410123456789012" << 1 << "00" << "99" << 1;
        QTest::newRow("no equals") << "A9410123456789012" << "99" << "0" << "9410123456" << -32 << "10" << "00" << -32;
        // The entry is written to slot 05, so slot 12 holds nothing. Both checks then return 1,
        // with 9X instead of 99.
        QTest::newRow("slot 12") << "A9410123456789012=9912" << "99" << "0" << "x" << 1 << "9X" << "9X" << 1;
        // The part behind the equals sign doesn't begin with 99, so it names no slot. The first
        // check accepts such a field but marks it 10.
        QTest::newRow("track") << "A9410123456789012=2512101" << "99" << "0" << "x" << 1 << "10" << "00" << -32;
        QTest::newRow("match") << "A9410123456789012=9905" << "99" << "0" << "9410123456789012" << 1 << "99" << "99" << 1;
        // The stored number is only the first 12 digits of the card. That is enough for the first
        // check, while the second wants the whole number.
        QTest::newRow("prefix") << "A9410123456789012=9905" << "99" << "0" << "941012345678" << 1 << "99" << "00" << -32;
        QTest::newRow("other card") << "A9410123456789012=9905" << "99" << "0" << "9999" << -32 << "10" << "00" << -32;
        QTest::newRow("error code") << "A9410123456789012=9905" << "99" << "5" << "9410123456789012" << -32 << "10" << "00" << -32;
        QTest::newRow("empty card no") << "A9410123456789012=9905" << "99" << "0" << "" << -32 << "10" << "00" << -32;
        // The characters where the slot should be are not digits, and the field is refused
        // although the entry in slot 05 would match.
        QTest::newRow("bad slot") << "A9410123456789012=99]x" << "99" << "0" << "9410123456789012" << -32 << "10" << "00" << -32;
    }
    void cardCheck() {
        QFETCH(QString, field);
        QFETCH(QString, mode);
        QFETCH(QString, errorCode);
        QFETCH(QString, cardNo);
        QFETCH(int, result);
        QFETCH(QString, state);
        QFETCH(QString, secondState);
        QFETCH(int, secondResult);
        putEntry(kData3300, cardNo.toLatin1().constData(), errorCode.toLatin1().constData(), "DATA", "KEY");
        QCOMPARE(Check_Card_Security(field.toStdString(), mode.toStdString()), result);
        QCOMPARE(QString::fromStdString(Card_Security_State()), state);
        QCOMPARE(Check_Second_Card_Security(field.toStdString(), mode.toStdString()), secondResult);
        QCOMPARE(QString::fromStdString(Second_Card_Security_State()), secondState);
    }

    void envelope() {
        putEntry(kData3300, "9410123456789012", "0", "ENC-CARD-DATA", "ENC-KEY-0123456789");
        Write_Security_Registry(kSecurityKeyPath, "KEY_VERSION", kRegDword, "7", 0);
        const std::string field = "A9410123456789012=9905";
        QCOMPARE(Check_Card_Security(field, "99"), 1);
        std::string frame = "\x02" "0012ABCDEF\x03" "1234";
        std::vector<uint8_t> buf(2048);
        std::memcpy(buf.data(), frame.data(), frame.size());
        int n = Read_Card_Security(buf, frame.size(), field, "");
        // The parts are a mark, a length, the key version in two digits, and four values with
        // four-digit lengths, of which the second card's two are empty. The length covers the card
        // values and the frame plus 10: 13 + 18 + 16 + 10 = 57. The frame follows unchanged.
        std::string expect = "TELMIK" "0057" "07" "0013ENC-CARD-DATA" "0018ENC-KEY-0123456789" "0000" "0000" + frame;
        QCOMPARE(n, int(expect.size()));
        // The fixed part is 6 + 4 + 2 + 4 * 4 = 28 characters.
        QCOMPARE(n, 28 + 13 + 18 + int(frame.size()));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buf.data()), n), QByteArray::fromStdString(expect));
    }

    void envelopeSecondCardOnly() {
        putEntry(kData3300, "9410123456789012", "0", "D2", "K2");
        const std::string field = "A9410123456789012=9905";
        QCOMPARE(Check_Second_Card_Security(field, "99"), 1);
        std::vector<uint8_t> buf(64);
        std::memcpy(buf.data(), "FRAME", 5);
        int n = Read_Card_Security(buf, 5, "", field);
        // With only a second card, its values take the first two places and the others stay empty.
        // The store holds no KEY_VERSION here, so 01 is used. The length is 2 + 2 + 5 + 10 = 19.
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buf.data()), n),
                 QByteArray("TELMIK" "0019" "01" "0002D2" "0002K2" "0000" "0000" "FRAME"));
    }

    void envelopeRefusals() {
        const std::string field = "A9410123456789012=9905";
        std::vector<uint8_t> buf(2048);
        // A CARD_NO that is only a prefix passes the check but not the envelope.
        putEntry(kData3300, "941012345678", "0", "D", "K");
        QCOMPARE(Check_Card_Security(field, "99"), 1);
        QCOMPARE(Read_Card_Security(buf, 5, field, ""), -32);
        // CRYPT_DATA over 32 bytes.
        putEntry(kData3300, "9410123456789012", "0", std::string(33, 'D'), "K");
        QCOMPARE(Read_Card_Security(buf, 5, field, ""), -32);
        // The buffer cannot hold the envelope.
        putEntry(kData3300, "9410123456789012", "0", "D", "K");
        // This envelope takes 28 + 1 + 1 + 5 = 35 bytes, so 30 are too few and 40 are enough.
        QCOMPARE(Read_Card_Security(std::span(buf).first(30), 5, field, ""), -32);
        QVERIFY(Read_Card_Security(std::span(buf).first(40), 5, field, "") > 0);
        // A frame over 1024 bytes.
        QCOMPARE(Read_Card_Security(buf, 1025, field, ""), -32);
        // A frame length over the buffer itself.
        QCOMPARE(Read_Card_Security(std::span(buf).first(4), 5, field, ""), -32);
        // A key version that is not a number of two digits.
        Write_Security_Registry(kSecurityKeyPath, "KEY_VERSION", kRegDword, "100", 0);
        QCOMPARE(Read_Card_Security(buf, 5, field, ""), -32);
    }

    void companyInfo() {
        char code[9], date[11], serial[17], version[11], keyVersion[9];
        // The store is empty at this point, and a missing value makes the whole call fail.
        QCOMPARE(Read_Company_Info(code, date, serial, version, keyVersion), -32);
        Write_Security_Registry(kSecurityCompanyPath, "COMPANY CODE", kRegSz, "ACME", 0);
        Write_Security_Registry(kSecurityCompanyPath, "INSTALLDATE", kRegSz, "20240101", 0);
        Write_Security_Registry(kSecurityCompanyPath, "SERIALNO", kRegSz, "SN1", 0);
        Write_Security_Registry(kSecurityCompanyPath, "VERSION", kRegSz, "1.0", 0);
        Write_Security_Registry(kSecurityKeyPath, "KEY_VERSION", kRegDword, "3", 0);
        QCOMPARE(Read_Company_Info(code, date, serial, version, keyVersion), 1);
        QCOMPARE(QByteArray(keyVersion), QByteArray("3"));
        // A span shorter than its value is refused, not written past.
        char shortSerial[8];
        std::memset(shortSerial, 'x', sizeof shortSerial);
        // "SN1" needs four bytes with its NUL, so a span of 3 is refused and one of 4 is accepted.
        // The bytes behind the short span keep their x, which shows that the size of the span is
        // respected and not that of the array.
        QCOMPARE(Read_Company_Info(code, date, std::span(shortSerial, 3), version, keyVersion), -32);
        QCOMPARE(QByteArray(shortSerial + 3, 5), QByteArray(5, 'x'));
        QCOMPARE(Read_Company_Info(code, date, std::span(shortSerial, 4), version, keyVersion), 1);
        QCOMPARE(QByteArray(shortSerial), QByteArray("SN1"));
        QCOMPARE(QByteArray(date), QByteArray("20240101"));
    }
};

QTEST_GUILESS_MAIN(TestSecurity)
#include "trovik/tests/test_security.moc"
