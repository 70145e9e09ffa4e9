// What every export owes its caller whatever it is given: the log never
// shows a card number, track, PIN, partner or prepaid data in clear, for
// any request kind of the library's request table; a NULL, empty or short
// argument gets a result code (never a crash, never an exception through
// the C interface).  The sanitizer build runs these calls too.
#include "trovik/include/trovik.h"
#include "trovik/support/export_guard.h"
#include "trovik/tests/pos_fixture.h"
#include "trovik/van/request_kinds.h"

#include <QTest>

#include <map>
#include <stdexcept>

using namespace trovik;

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What no log line may hold: the card number, its track data, a clear PIN,
// a points phone number, a cheque number, partner data and prepaid data as
// the requests below carry them.
const std::vector<std::string> kSecrets = {"4518441234567890", "2512101", "918273", "01012345678",
                                           "123456789012345", "PDATA77", "PREPAIDDATA"};
const std::string kPin = "00918273";  // a clear PIN ("00" form)

enum ExportKind { Pos = 0, Emv = 3 };

struct Sample {
    int exportKind = Pos;
    std::string request;
};

// A request of each code of the request table (a "?" of the table's code
// stands for the character given), with the secrets above in its card, PIN
// and data fields.
Sample sampleFor(const std::string& code) {
    const std::string type = code.substr(0, 4);
    const std::string tcode = code.substr(4, 2);
    const bool partner = tcode[0] < '0' || tcode[0] > '9';  // "B1", "K2", "E5", ...
    if (tcode == "11" && (type == "0200" || type == "0420"))
        return {Pos, makeRequest(code, 183, {{14, "0000"}, {18, kCard}, {56, "@01012345678"}, {94, "00"},
                                             {96, "000000001000"}, {108, "000000000091"}, {120, "000000000000"},
                                             {132, "87654321"}, {144, "20251217"}, {164, kPin}})};
    if (code == "020013")
        return {Pos, makeRequest(code, 18, {{14, "0000"}})};
    if (code == "020015")
        return {Pos, makeRequest(code, 54, {{14, "123456789012345"}, {29, "11"}, {31, "100000000"}, {40, "123456"},
                                            {46, "20251217"}})};
    if (tcode == "30" || tcode == "31" || tcode == "32")
        return {Pos, makeRequest(code, 108, {{14, "0000"}, {18, kCard}, {56, "000000001000"}, {68, "1"},
                                             {69, "87654321"}, {81, "20251217"}, {89, kPin}})};
    if (tcode == "33" || tcode == "34")
        return {Pos, makeRequest(code, 92, {{14, "0000"}, {18, kCard}, {56, "000000001000"}, {68, "0001"},
                                            {72, "87654321"}, {84, "20251217"}})};
    if (tcode == "40")
        return {Pos, makeRequest(code, 114, {{14, "0000"}, {18, kCard}, {56, "1"}, {57, "000000005000"},
                                             {69, "000000000455"}, {81, "000000000000"}, {93, "87654321"},
                                             {105, "20251217"}, {113, "1"}})};
    if (tcode == "41")
        return {Pos, makeRequest(code, 164, {{14, "0000"}, {18, kCard}, {56, "@01012345678"}, {94, "1"},
                                             {95, "000000005000"}, {107, "000000000455"}, {119, "000000000000"},
                                             {131, "87654321"}, {143, "20251217"}, {151, "000000000000"},
                                             {163, "1"}})};
    if (code == "020090")
        return {Pos, "020090100000010000123456"};
    if (type == "0500")
        return {Pos, makeRequest(code, 29, {{14, "0011"}, {18, "PREPAIDDATA"}})};
    if (code == "010078")
        return {Emv, makeRequest(code, 46, {{14, "000000001000"}, {26, "000000000091"}, {38, "87654321"}})};
    if (code == "010010" || code == "040010")
        return {Emv, creditLike(code, kPin)};
    if (partner && tcode[1] == '1') {
        // Partner credit: the credit layout and 7 bytes of partner data.
        std::string r = creditLike(code, kPin);
        r.resize(143, ' ');
        r.replace(139, 4, "0007");
        return {Pos, r + "PDATA77"};
    }
    if (partner && tcode[1] >= '2' && tcode[1] <= '4')
        return {Pos, makeRequest(code, 87, {{18, kCard}, {56, "000000001000"}, {68, "20251217"}, {76, "0007"},
                                            {80, "PDATA77"}})};
    if (partner && (tcode[1] == '5' || tcode[1] == '6'))
        return {Pos, makeRequest(code, 26, {{14, "1"}, {15, "0007"}, {19, "PDATA77"}})};
    if (tcode == "10" || tcode == "12" || tcode == "16" || tcode == "17")
        return {Pos, creditLike(code, tcode == "17" ? "00" : kPin)};
    return {};
}

// The codes a table row stands for: its code, or for a row with "?" the
// partner letters B, K and E in its place.
std::vector<std::string> codesOf(std::string_view pattern) {
    std::string code(pattern);
    const size_t wild = code.find('?');
    if (wild == std::string::npos)
        return {code};
    std::vector<std::string> codes;
    for (char letter : {'B', 'K', 'E'}) {
        code[wild] = letter;
        codes.push_back(code);
    }
    return codes;
}

}  // namespace

class TestExportSafety : public QObject {
    Q_OBJECT
    PosFixture fx_;

private slots:
    void cleanup() { fx_.stop(); }

    void logMasksEveryRequestKind_data() {
        QTest::addColumn<std::string>("code");
        for (const RequestRow& row : Request_Table())
            for (const std::string& code : codesOf(row.code))
                QTest::newRow(code.c_str()) << code;
    }

    void logMasksEveryRequestKind() {
        QFETCH(std::string, code);
        const Sample sample = sampleFor(code);
        QVERIFY2(!sample.request.empty(), ("no sample request for the table's code " + code).c_str());
        QVERIFY(fx_.start(true, "", signingPad()));
        char out[2048] = {};
        unsigned char issuer[600] = {};
        char issuerLen[16] = {};
        const int rc = sample.exportKind == Emv
                           ? trv_POS_EMV(sample.request.c_str(), "9F2608AABBCCDDEEFF0011", 22, out, issuer, issuerLen)
                           : trv_POS(sample.request.c_str(), out);
        // The whole way ran: request, host, reply and output.
        QVERIFY2(rc > 0, qPrintable(QString("rc %1").arg(rc)));
        QVERIFY(fx_.van.host->connections() > 0);
        const std::string log = fx_.van.log();
        QVERIFY(has(log, "POS_RECV"));
        QVERIFY(has(log, "POS_SEND"));
        for (const std::string& secret : kSecrets)
            QVERIFY2(!has(log, secret), (secret + " in the log").c_str());
    }

    void loggedRequestKeepsWhatItMay_data() {
        QTest::addColumn<std::string>("request");
        QTest::addColumn<std::string>("logged");
        QTest::newRow("partner data: card field and data")
            << makeRequest("0200B2", 87, {{18, kCard}, {56, "000000001000"}, {68, "20251217"}, {76, "0007"},
                                          {80, "PDATA77"}})
            << makeRequest("0200B2", 87, {{18, "A451844******7890=" + std::string(20, '*')}, {56, "000000001000"},
                                          {68, "20251217"}, {76, "0007"}, {80, "*******"}});
        QTest::newRow("points PIN marker stays")
            << makeRequest("020031", 108, {{18, kCard}, {89, "99"}})
            << makeRequest("020031", 108, {{18, "A451844******7890=" + std::string(20, '*')}, {89, "99"}});
        QTest::newRow("unknown code: code and terminal only")
            << makeRequest("0420B2", 56, {{14, "0000"}, {18, kCard}})
            << makeRequest("0420B2", 56, {{14, std::string(42, '*')}});
        QTest::newRow("shorter than the code") << std::string("02") << std::string("02");
    }

    void loggedRequestKeepsWhatItMay() {
        QFETCH(std::string, request);
        QFETCH(std::string, logged);
        QCOMPARE(QString::fromStdString(Logged_Request(request)), QString::fromStdString(logged));
    }

    void exceptionStaysInsideTheLibrary() {
        QVERIFY(fx_.start(false));
        QCOMPARE(Guard_Export("trv_TEST", []() -> int { throw std::out_of_range("position 4"); }), -1);
        QCOMPARE(Guard_Export("trv_TEST2", []() -> int { throw 7; }), -1);
        const std::string log = fx_.van.log();
        QVERIFY(has(log, "(Error) exception ! (trv_TEST) [position 4]"));
        QVERIFY(has(log, "(Error) exception ! (trv_TEST2) [unknown exception]"));
    }

    void keyChangeWithShortRequest_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("null") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("one character") << QByteArray("0");
        QTest::newRow("three characters") << QByteArray("020");
        QTest::newRow("code only") << QByteArray("0200KC");
        QTest::newRow("no system") << QByteArray("0200KC10000001");
    }

    void keyChangeWithShortRequest() {
        QFETCH(QByteArray, request);
        QVERIFY(fx_.start(true));
        char out[2048] = "junk";
        const int rc = trvKeyChange(1, PosFixture::kPort, request.isNull() ? nullptr : request.constData(), out);
        QCOMPARE(rc, -1);
        QCOMPARE(out[0], '\0');
        QCOMPARE(fx_.van.host->connections(), 0);
        QVERIFY(!Port_Exchange_Running());
    }

    // Every export with NULL, empty and too short arguments: a result code
    // below 0 and nothing sent.  For the pad exports the pad port names a
    // device that is not there, so that they end at the pad; the
    // transactions run without a pad, so that their requests reach the
    // decoders.
    void nullEmptyAndShortArguments() {
        QVERIFY(fx_.start(false));
        const std::string ini = fx_.van.settings();
        std::string padIni = ini;
        padIni.replace(padIni.find("SIGN_PORT=0"), 11, "SIGN_PORT=3");
        writeAll(fx_.van.path("TrovikCfg.ini"), padIni + "[Ports]\r\nCOM3=" + fx_.van.path("no-pad") + "\r\n");
        char out[2048];
        unsigned char issuer[600];
        char issuerLen[16];
        std::vector<std::pair<std::string, int>> results;
        auto call = [&](const std::string& what, int rc) { results.emplace_back(what, rc); };

        // Settings exports.
        call("trv_SET_SIGNPORT(-1)", trv_SET_SIGNPORT(-1));
        call("trv_SET_SIGNPORT(100)", trv_SET_SIGNPORT(100));
        call("trv_GET_Flag(NULL)", trv_GET_Flag(nullptr));
        call("trv_SET_Flag(flags, NULL)", trv_SET_Flag("YN1", nullptr));
        call("trv_SET_Flag(NULL, NULL)", trv_SET_Flag(nullptr, nullptr));
        call("trv_CREATE_INI() over a file", trv_CREATE_INI());
        // Pad exports.
        call("trv_PAD(NULL)", trv_PAD(nullptr, 1));
        call("trv_PAD_DispMsg(NULL, NULL)", trv_PAD_DispMsg(nullptr, 1, nullptr));
        call("trv_PAD_DispMsg(out, NULL)", trv_PAD_DispMsg(out, 1, nullptr));
        call("trv_PAD_DispMsg(out, \"\")", trv_PAD_DispMsg(out, 1, ""));
        call("trvGetInfo(NULL)", trvGetInfo(1, 3, 1, nullptr));
        call("trvGetInfo(port 0)", trvGetInfo(1, 0, 1, out));
        call("trvGetPass(NULL)", trvGetPass(1, 3, 1000, nullptr));
        call("trvGetPass(port 0)", trvGetPass(1, 0, 1000, out));
        // Signatures and QR.
        for (auto* sign : {&trvGetSign, &trvGetSignImage}) {
            const std::string name = sign == &trvGetSign ? "trvGetSign" : "trvGetSignImage";
            call(name + "(NULL out)", sign(1, 3, 1000, 0, 0, nullptr, nullptr, nullptr));
            call(name + "(NULL path, name)", sign(1, 3, 1000, 0, 0, nullptr, nullptr, out));
            call(name + "(empty path, name)", sign(1, 3, 1000, 0, 0, "", "", out));
            call(name + "(port 0)", sign(1, 0, 1000, 0, 0, "", "", out));
        }
        call("trv_QRCODE(NULL)", trv_QRCODE(nullptr, 10, nullptr));
        call("trv_QRCODE(\"\")", trv_QRCODE("", 10, ""));
        // Key change.
        call("trvKeyChange(NULL, NULL)", trvKeyChange(1, 3, nullptr, nullptr));
        call("trvKeyChange(request, NULL)", trvKeyChange(1, 3, "0200KC10000001TEST", nullptr));
        call("trvKeyChange(\"02\")", trvKeyChange(1, 3, "02", out));
        writeAll(fx_.van.path("TrovikCfg.ini"), ini);
        // Transactions: NULL pointers.
        const std::string credit = creditLike("020010");
        call("trv_POS(NULL)", trv_POS(nullptr, out));
        call("trv_POS(request, NULL)", trv_POS(credit.c_str(), nullptr));
        call("trv_POS_SIGN(NULL)", trv_POS_SIGN(nullptr, nullptr, 0, out));
        call("trv_POS_SIGN(request, NULL out)", trv_POS_SIGN(credit.c_str(), "AA", 2, nullptr));
        call("trv_POS_SIGN2(NULL)", trv_POS_SIGN2(nullptr, nullptr, 0, nullptr, 0, out));
        call("trv_POS_SIGN2(request, NULL out)", trv_POS_SIGN2(credit.c_str(), "AA", 2, "", 0, nullptr));
        call("trv_POS_EMV(NULL)", trv_POS_EMV(nullptr, nullptr, 0, out, issuer, issuerLen));
        call("trv_POS_EMV(NULL out)", trv_POS_EMV(creditLike("010010").c_str(), "9F26", 4, nullptr, issuer, issuerLen));
        call("trv_POS_EMV(NULL issuer data)",
             trv_POS_EMV(creditLike("010010").c_str(), "9F26", 4, out, nullptr, issuerLen));
        call("trv_POS_EMV(NULL issuer length)",
             trv_POS_EMV(creditLike("010010").c_str(), "9F26", 4, out, issuer, nullptr));
        // Transactions: empty and short requests of every code of the table,
        // through the four exports, with NULL signature, PIN and EMV data
        // and lengths that promise more than the texts hold.
        std::vector<std::string> requests = {"", "0", "020", "0200"};
        for (const RequestRow& row : Request_Table())
            for (const std::string& code : codesOf(row.code))
                for (size_t length : {size_t(6), size_t(14), size_t(17)})
                    requests.push_back(makeRequest(code, 18, {}).substr(0, length));
        for (const std::string& r : requests) {
            const bool certificate = r.substr(0, 6) == "010078";
            call("trv_POS(" + r + ")", trv_POS(r.c_str(), out));
            call("trv_POS_SIGN(" + r + ")", trv_POS_SIGN(r.c_str(), nullptr, 40, out));
            call("trv_POS_SIGN(" + r + ", short)", trv_POS_SIGN(r.c_str(), "AB", 2048, out));
            call("trv_POS_SIGN2(" + r + ")", trv_POS_SIGN2(r.c_str(), nullptr, 40, nullptr, 18, out));
            call("trv_POS_SIGN2(" + r + ", short)", trv_POS_SIGN2(r.c_str(), "AB", 2048, "9", 1, out));
            // The certificate has no field the host needs: a request of its
            // code alone is sent.
            if (!certificate) {
                call("trv_POS_EMV(" + r + ")", trv_POS_EMV(r.c_str(), nullptr, 30, out, issuer, issuerLen));
                call("trv_POS_EMV(" + r + ", short)", trv_POS_EMV(r.c_str(), "9F", 1024, out, issuer, issuerLen));
            }
        }
        QString wrong;
        for (const auto& [what, rc] : results)
            if (rc >= 0)
                wrong += QString::fromStdString(what) + " -> " + QString::number(rc) + "\n";
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(fx_.van.host->connections(), 0);
        QVERIFY(!Port_Exchange_Running());
    }

    void settingsExportsWithoutAFile() {
        QVERIFY(fx_.start(false));
        QVERIFY(QFile::remove(QString::fromStdString(fx_.van.path("TrovikCfg.ini"))));
        char out[8];
        QCOMPARE(trv_GET_SIGNPORT(), -33);
        QCOMPARE(trv_SET_SIGNPORT(1), -33);
        QCOMPARE(trv_GET_Flag(out), -33);
        QCOMPARE(trv_SET_Flag("", out), -33);
        QCOMPARE(trv_SET_Flag(nullptr, out), -33);
        QCOMPARE(trv_QRCODE("", 10, nullptr), -33);
        QCOMPARE(trv_PAD(out, 1), -33);
    }
};

QTEST_GUILESS_MAIN(TestExportSafety)
#include "trovik/tests/test_export_safety.moc"
