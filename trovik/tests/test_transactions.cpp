// The transaction exports against the simulated VAN host and sign pad: a
// signed credit approval end to end, every kind's happy path, the size
// refusals, and the caller-signature forms.
#include "trovik/include/trovik.h"
#include "trovik/support/fields.h"
#include "trovik/tests/pos_fixture.h"

#include <QTest>

namespace {
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Two capital hex digits per byte, the form in which these tests hand signatures to the exports.
std::string hexOf(const std::string& bytes) { return trovik::Bin_To_Hex(bytes.data(), bytes.size()); }
}  // namespace

// Each test starts the fixture, calls one of the exports as a caller would, and then checks
// several sides of the result: the return code, the reply buffer, what the simulated host and pad
// received, and the log. The first argument of start() chooses whether a pad is present. Tests of
// a refusal also check that the host saw no connection.
class TestTransactions : public QObject {
    Q_OBJECT
    PosFixture fx_;

private slots:
    // Qt Test runs this after each test function and each data row, also after a failed check, so
    // each start() begins with the fixture stopped.
    void cleanup() { fx_.stop(); }

    void signedCreditApproval() {
        QVERIFY(fx_.start(true, "", signingPad()));
        char out[2048];
        QCOMPARE(trv_POS(creditRequest().c_str(), out), 2);
        // A reply carries the request's code with the third character one higher, so an approval
        // of 020010 comes back as 021010.
        QCOMPARE(std::string(out, 6), std::string("021010"));
        // Pad: status, signature input, signature data.
        std::vector<std::string> cmds = fx_.sim->commands();
        QCOMPARE(cmds, (std::vector<std::string>{"0800", "S400", "S300"}));
        // The request carries "SIGN", the key index and the pad's VAN block.
        QCOMPARE(fx_.van.host->signBlocks().back(), std::string("SIGN07010016VANSIGNATUREDATA"));
        // Header: signature option "S" (a pad is set).
        QCOMPARE(fx_.van.host->requests().back()[5 + 25], 'S');
        // The bitmap beside the library: 120 x 32, mode 0600.
        const std::string bmp = readAll(fx_.van.path("trv_sign.bmp"));
        // 62 bytes of headers (14 + 40 and two palette entries of 4) and 32 rows of 16 bytes: 62 +
        // 512 = 574. A row has 120 / 8 = 15 bytes of pixels, padded to 16 because bitmap rows are
        // multiples of four bytes.
        QCOMPARE(bmp.size(), size_t(574));
        QCOMPARE(PosFixture::mode(fx_.van.path("trv_sign.bmp")), 0600);
        QCOMPARE(bmp.substr(0, 2), std::string("BM"));
        // Pixel bytes: the pad's 0x5A inverted (ink black), a 0 byte per row.
        QCOMPARE(uint8_t(bmp[62]), uint8_t(0xA5));
        // The 16th byte of the first row is the padding.
        QCOMPARE(uint8_t(bmp[62 + 15]), uint8_t(0));
        const std::string log = fx_.van.log();
        // Neither the signature nor the full card number may be readable in the log after a whole
        // approval.
        QVERIFY(!has(log, "VANSIGNATUREDATA"));
        QVERIFY(!has(log, "4518441234567890"));
    }

    // One row per request kind, giving the export to call, the request, the extra argument, the
    // code the host must see and the return code. Rows with an empty extra leave any PIN or
    // signature to the pad.
    void kinds_data() {
        QTest::addColumn<int>("exportKind");  // 0 trv_POS, 1 SIGN, 2 SIGN2, 3 EMV
        QTest::addColumn<std::string>("request");
        QTest::addColumn<std::string>("extra");  // signature / PIN / EMV argument
        QTest::addColumn<std::string>("sentCode");
        QTest::addColumn<int>("rc");
        // "99" and 16 raw bytes, 18 in all. Unlike a signature this is not hex text, so its length
        // is already the byte count.
        const std::string pin18 = std::string("99") + std::string(16, '\x11');
        QTest::newRow("credit 020010") << 0 << creditLike("020010") << std::string("") << std::string("020010") << 2;
        QTest::newRow("credit cancel 042010") << 0 << creditLike("042010") << std::string("") << std::string("042010") << 2;
        QTest::newRow("credit 020012 (no capture)") << 0 << creditLike("020012") << std::string("") << std::string("020012") << 2;
        QTest::newRow("credit 020016") << 0 << creditLike("020016") << std::string("") << std::string("020016") << 2;
        // makeRequest takes the code, the total length and pairs of offset and text. Here the 4
        // characters at offset 14 end exactly at the length 18.
        QTest::newRow("credit 020013") << 0 << makeRequest("020013", 18, {{14, "0000"}}) << std::string("") << std::string("020013") << 2;
        QTest::newRow("credit with points 020011")
            << 0
            << makeRequest("020011", 183, {{14, "0000"}, {18, kCard}, {56, "@01012345678"}, {94, "00"},
                                           {96, "000000001000"}, {108, "000000000091"}, {120, "000000000000"},
                                           {164, "00"}})
            << std::string("") << std::string("020011") << 2;
        // The fields join without gaps: 14 + 15 = 29, + 2 = 31, + 9 = 40, + 6 = 46, + 8 = 54,
        // which is the total length.
        QTest::newRow("cheque 020015")
            << 0 << makeRequest("020015", 54, {{14, "123456789012345"}, {29, "11"}, {31, "100000000"},
                                               {40, "123456"}, {46, "20251217"}})
            << std::string("") << std::string("020015") << 1;
        QTest::newRow("China bank 020017 (PIN and signature on the pad)")
            << 0 << creditLike("020017") << std::string("") << std::string("020017") << 2;
        QTest::newRow("China bank SIGN with PIN data") << 1 << creditLike("020017") << pin18 << std::string("020017") << 2;
        QTest::newRow("China bank SIGN2") << 2 << creditLike("020017") << pin18 << std::string("020017") << 2;
        QTest::newRow("points 020030")
            << 0 << makeRequest("020030", 108, {{14, "0000"}, {18, "9410123412341234"}, {89, "00"}}) << std::string("")
            << std::string("020030") << 1;
        QTest::newRow("points 020031")
            << 0 << makeRequest("020031", 108, {{14, "0000"}, {18, "9410123412341234"}, {56, "000000001000"},
                                               {68, "1"}, {89, "99"}})
            << std::string("") << std::string("020031") << 1;
        QTest::newRow("points 020032 PIN on the pad")
            << 0 << makeRequest("020032", 108, {{14, "0000"}, {18, "9410123412341234"}, {56, "000000001000"},
                                               {68, "1"}, {89, "99"}})
            << std::string("") << std::string("020032") << 1;
        // The same request as in the row above; only the source of the PIN differs, here the
        // caller's 18 bytes.
        QTest::newRow("points 020032 caller PIN")
            << 1 << makeRequest("020032", 108, {{14, "0000"}, {18, "9410123412341234"}, {56, "000000001000"},
                                               {68, "1"}, {89, "99"}})
            << pin18 << std::string("020032") << 1;
        QTest::newRow("membership 020033")
            << 0 << makeRequest("020033", 86, {{14, "0000"}, {18, "9410123412341234"}, {68, "0001"}}) << std::string("")
            << std::string("020033") << 1;
        QTest::newRow("receipt 020040") << 0 << receiptRequest() << std::string("") << std::string("020040") << 1;
        QTest::newRow("receipt with points 020041")
            << 0
            << makeRequest("020041", 164, {{14, "0000"}, {18, "@01012345678"}, {56, "@01099998888"}, {94, "1"},
                                           {95, "000000005000"}, {107, "000000000455"}, {119, "000000000000"}})
            << std::string("") << std::string("020041") << 1;
        QTest::newRow("prepaid 050057") << 0 << makeRequest("050057", 24, {{14, "0006"}, {18, "ABCDEF"}}) << std::string("")
                                        << std::string("050057") << 1;
        std::string partner = creditLike("0200B1");
        // The partner part follows a fixed 143 characters: the last four of them, at 139, give the
        // data length, "0005", and the five characters "P-DAT" come after.
        partner.resize(143, ' ');
        partner.replace(139, 4, "0005");
        partner += "P-DAT";
        QTest::newRow("partner credit 0200B1") << 0 << partner << std::string("") << std::string("0200B1") << 2;
        QTest::newRow("partner credit SIGN") << 1 << partner << hexOf(std::string(40, '\x33')) << std::string("0200B1") << 2;
        // Here the length field sits at 76 and the data at 80, so 80 + 5 gives the total of 85.
        QTest::newRow("partner data 0200B2")
            << 0 << makeRequest("0200B2", 85, {{18, kCard}, {56, "000000001000"}, {68, "20251217"},
                                               {76, "0005"}, {80, "P-DAT"}})
            << std::string("") << std::string("0200B2") << 1;
        QTest::newRow("credit SIGN with signature") << 1 << creditLike("020010") << hexOf(std::string(64, '\x21'))
                                                    << std::string("020010") << 2;
        QTest::newRow("credit SIGN2 with signature") << 2 << creditLike("020010") << hexOf(std::string(64, '\x21'))
                                                     << std::string("020010") << 2;
        // The EMV argument is hex text with one item: tag 9F26, length 08 and eight bytes of
        // value, so 22 characters stand for 11 bytes.
        QTest::newRow("EMV credit 010010") << 3 << creditLike("010010") << std::string("9F2608AABBCCDDEEFF0011")
                                           << std::string("010010") << 2;
        QTest::newRow("EMV certificate 010078")
            << 3 << makeRequest("010078", 46, {{14, "000000001000"}, {26, "000000000091"}, {38, "87654321"}})
            << std::string("9F2608AABBCCDDEEFF0011") << std::string("010078") << 1;
    }

    void kinds() {
        QFETCH(int, exportKind);
        QFETCH(std::string, request);
        QFETCH(std::string, extra);
        QFETCH(std::string, sentCode);
        QFETCH(int, rc);
        QVERIFY(fx_.start(true, "", signingPad()));
        char out[2048] = {};
        unsigned char issuer[600] = {};
        char issuerLen[16] = {};
        int got = 0;
        // Counts characters of the argument as passed: 18 for raw PIN data, but 128 for a 64-byte
        // signature in hex.
        const int n = int(extra.size());
        switch (exportKind) {
        case 0: got = trv_POS(request.c_str(), out); break;
        case 1: got = trv_POS_SIGN(request.c_str(), extra.c_str(), n, out); break;
        case 2:
            // SIGN2 takes the signature first and the PIN data second. For 020017 extra is the
            // PIN, so a signature of 9 bytes, 18 hex characters, is supplied here; for the other
            // codes extra is the signature and the PIN stays empty. The temporary strings live
            // until the call has returned.
            got = request.substr(0, 6) == "020017"
                      ? trv_POS_SIGN2(request.c_str(), hexOf("SIGNATURE").c_str(), 18, extra.c_str(), n, out)
                      : trv_POS_SIGN2(request.c_str(), extra.c_str(), n, "", 0, out);
            break;
        default: got = trv_POS_EMV(request.c_str(), extra.c_str(), n, out, issuer, issuerLen); break;
        }
        QCOMPARE(got, rc);
        const std::string sent = fx_.van.host->requests().back();
        QCOMPARE(sent.substr(5, 6), sentCode);
        std::string replyType = sentCode;
        // Derives the expected reply code by raising the third character: 042010 gives 043010, and
        // 0200B1 gives 0210B1.
        replyType[2] = char(replyType[2] + 1);
        QCOMPARE(std::string(out, 6), replyType);
        // A caller's signature goes out as "SIGN" and its bytes.
        if ((exportKind == 1 || exportKind == 2) && sentCode != "020017" && sentCode != "020032") {
            // Two hex characters make one byte. Codes 020017 and 020032 are left out by the
            // condition because their extra argument holds raw PIN data, which is not hex.
            std::vector<uint8_t> bytes(extra.size() / 2);
            trovik::Hex_To_Bin(extra, bytes);
            QCOMPARE(fx_.van.host->signBlocks().back(), "SIGN" + std::string(bytes.begin(), bytes.end()));
        }
    }

    void sizeRefusals_data() {
        QTest::addColumn<int>("exportKind");
        QTest::addColumn<int>("hexChars");
        QTest::addColumn<int>("rc");
        // The limit counts bytes after conversion and includes the limit itself: 2048 hex
        // characters are 1024 bytes and pass, two characters more are refused with -49. EMV data
        // follows the same rule at 512.
        QTest::newRow("signature of 1024 bytes") << 1 << 2048 << 2;
        QTest::newRow("signature of 1025 bytes") << 1 << 2050 << -49;
        QTest::newRow("SIGN2 signature of 1025 bytes") << 2 << 2050 << -49;
        QTest::newRow("EMV data of 512 bytes") << 3 << 1024 << 2;
        QTest::newRow("EMV data of 513 bytes") << 3 << 1026 << -49;
    }

    void sizeRefusals() {
        QFETCH(int, exportKind);
        QFETCH(int, hexChars);
        QFETCH(int, rc);
        QVERIFY(fx_.start(false));
        // '4' is a valid hex digit, so the length is the only thing that can be refused.
        const std::string hex(size_t(hexChars), '4');
        char out[2048];
        unsigned char issuer[600];
        char issuerLen[16];
        int got = exportKind == 1   ? trv_POS_SIGN(creditRequest().c_str(), hex.c_str(), hexChars, out)
                  : exportKind == 2 ? trv_POS_SIGN2(creditRequest().c_str(), hex.c_str(), hexChars, "", 0, out)
                                    : trv_POS_EMV(creditLike("010010").c_str(), hex.c_str(), hexChars, out, issuer,
                                                  issuerLen);
        QCOMPARE(got, rc);
        if (rc < 0) {
            QCOMPARE(fx_.van.host->connections(), 0);  // refused before any VAN work
            // out was not initialised here, so the NUL shows that the export empties the reply
            // even when it refuses the call.
            QCOMPARE(out[0], '\0');
        } else if (exportKind == 1) {
            // At the limit all 1024 bytes arrive after the four letters "SIGN"; nothing is cut
            // off.
            QCOMPARE(fx_.van.host->signBlocks().back().size(), size_t(4 + 1024));
        }
    }

    void countWithoutSignatureIsNoSignature() {
        // "020012" passes the signature unconverted: the handler gets a count
        // and no bytes, which is no signature at all.
        QVERIFY(fx_.start(false));
        char out[2048];
        QCOMPARE(trv_POS_SIGN(creditLike("020012").c_str(), "AABB", 4, out), 2);
        // The block is entirely empty, without even the word "SIGN".
        QCOMPARE(fx_.van.host->signBlocks().back(), std::string());
        // The option is 'A' here and 'S' in signedCreditApproval, read at the same position.
        QCOMPARE(fx_.van.host->requests().back()[5 + 25], 'A');
    }

    void chinaBankPinDataMustBeginWith99() {
        QVERIFY(fx_.start(false));
        char out[2048];
        // The right length of 18 with the wrong first two characters, so that the prefix alone
        // causes the refusal.
        const std::string pin = "01" + std::string(16, '\x11');
        QCOMPARE(trv_POS_SIGN(creditLike("020017").c_str(), pin.c_str(), 18, out), -3);
        // The PIN data is valid this time, and the empty signature is what SIGN2 refuses, with a
        // code of its own.
        QCOMPARE(trv_POS_SIGN2(creditLike("020017").c_str(), "", 0, ("99" + pin.substr(2)).c_str(), 18, out), -6);
        QCOMPARE(fx_.van.host->connections(), 0);
    }

    void requestsRefusedByExport_data() {
        QTest::addColumn<int>("exportKind");
        QTest::addColumn<std::string>("request");
        QTest::newRow("EMV code to trv_POS") << 0 << creditLike("010010");
        QTest::newRow("credit code to trv_POS_EMV") << 3 << creditLike("020010");
        QTest::newRow("partner data 0420 other than E2") << 0 << creditLike("0420B2");
    }

    void requestsRefusedByExport() {
        QFETCH(int, exportKind);
        QFETCH(std::string, request);
        QVERIFY(fx_.start(false));
        char out[2048];
        unsigned char issuer[16];
        char issuerLen[16];
        int got = exportKind == 0 ? trv_POS(request.c_str(), out)
                                  : trv_POS_EMV(request.c_str(), "", 0, out, issuer, issuerLen);
        QCOMPARE(got, -1);
        // Other failures also return -1, so the log text is needed to show that the request code
        // was what got refused.
        QVERIFY(has(fx_.van.log(), "Invalid POS Request Msg"));
        QCOMPARE(fx_.van.host->connections(), 0);
    }

    void frameBuilderFailureEndsTheFlow() {
        // Partner data that makes the request frame longer than the link's
        // 2048 bytes: the builder refuses it and nothing goes to the host.
        QVERIFY(fx_.start(false));
        std::string partner = creditLike("0200B1");
        partner.resize(143, ' ');
        // The length field matches the 1900 characters added below, so the request is consistent
        // in itself and only its size is at fault. It has 143 + 1900 = 2043 characters before the
        // frame adds its own bytes.
        partner.replace(139, 4, "1900");
        partner += std::string(1900, 'P');
        char out[2048];
        QCOMPARE(trv_POS(partner.c_str(), out), -1);
        QCOMPARE(fx_.van.host->connections(), 0);
        // The code -1 is the same as for an unknown request, and this entry shows that the flow
        // got as far as building the frame.
        QVERIFY(has(fx_.van.log(), "Card Security Error ! (Proc_Royalty_Credit_Msg)"));
        QCOMPARE(out[0], '\0');
    }

    void pinOnPadWithoutPort() {
        QVERIFY(fx_.start(false));
        char out[2048];
        // The "99" makes this credit ask for a PIN on the pad, and the fixture was started without
        // one. The call has to fail before it connects to the host.
        QCOMPARE(trv_POS(creditLike("020010", "99").c_str(), out), -42);
        QCOMPARE(fx_.van.host->connections(), 0);
    }

    void cancelOnThePadEndsTheCredit() {
        signpad::Config pad = signingPad();
        // Has to be set before start(), which is given the finished pad settings.
        pad.penCancels = true;
        QVERIFY(fx_.start(true, "", pad));
        char out[2048];
        QCOMPARE(trv_POS(creditRequest().c_str(), out), -4);
        // The signature comes before the host is contacted, so a cancel on the pad leaves no
        // transaction behind there.
        QCOMPARE(fx_.van.host->connections(), 0);
        // The shared port state must read 0 again after the cancel, although the flow ended early.
        QVERIFY(trovik::Comport_stat.load() == 0);
    }
};

QTEST_GUILESS_MAIN(TestTransactions)
#include "trovik/tests/test_transactions.moc"
