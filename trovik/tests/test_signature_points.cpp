// Signature capture (pen stream, bitmaps, trvGetSign, trvGetSignImage) and
// loyalty points (the points file, the inquiry, the dialog and the store
// after an approval) against the simulated pad and VAN host.
#include "trovik/include/trovik.h"
#include "trovik/dialogs/dialog_host.h"
#include "trovik/points/orvel_points.h"
#include "trovik/sign/signature.h"
#include "trovik/support/cp949.h"
#include "trovik/tests/pad_fixture.h"
#include "trovik/tests/pos_fixture.h"

#include <QTest>

using namespace trovik;

namespace {
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A pad image: 4 length digits and n bytes, the first byte 0x80 (one ink
// pixel top left), the rest 0.
std::vector<uint8_t> padImage(int n) {
    // Eight bytes hold the four digits and the terminator, and only the digits are copied. For n =
    // 480 the result is "0480" and 480 image bytes, 484 in all. n must be at least 1, as v[4] is
    // the first image byte.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", n);
    std::vector<uint8_t> v(digits, digits + 4);
    v.resize(size_t(4 + n), 0);
    v[4] = 0x80;
    return v;
}
}  // namespace

// Each test starts the fixture with its own settings lines and pad behaviour, drives the library
// through its dialogs or its exports, then checks the return code against what reached the host,
// the files and the log. The fixture is a shared member, so a test relies on cleanup() having
// stopped the previous run.
class TestSignaturePoints : public QObject {
    Q_OBJECT
    PosFixture fx_;

private slots:
    // Qt Test calls this after each test and each data row, also when a check failed. The scripted
    // hosts are locals of their tests, so the global pointer to one must not last into the next
    // test.
    void cleanup() {
        Set_Dialog_Host(nullptr);
        fx_.stop();
    }

    // ---- signature ----

    void penStream_data() {
        // The rows sit on both sides of the limit of 20 points: 20 are refused and 21 accepted, so
        // the count must exceed minPoints. A correction discards what came before it: 30 - 10
        // leaves 20, too few, and 32 - 10 leaves 22, enough. A correctAfter of -1 means no
        // correction.
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("cancels");
        QTest::addColumn<int>("correctAfter");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("lastStatus");
        QTest::newRow("21 points complete") << 21 << false << -1 << 1 << "싸인패드 전자서명 입력 완료";
        QTest::newRow("20 points are too few, then the time-out")
            << 20 << false << -1 << -46 << "전자서명 입력시간 초과 [전자서명 재입력 요망]";
        QTest::newRow("cancel on the pad") << 5 << true << -1 << -4 << "싸인패드 전자서명 입력 대기";
        // 30 points with a correction after 10: the 20 after it are too few.
        QTest::newRow("correction restarts the count")
            << 30 << false << 10 << -46 << "전자서명 입력시간 초과 [전자서명 재입력 요망]";
        QTest::newRow("correction, then enough points") << 32 << false << 10 << 1 << "싸인패드 전자서명 입력 완료";
    }

    void penStream() {
        QFETCH(int, points);
        QFETCH(bool, cancels);
        QFETCH(int, correctAfter);
        QFETCH(int, result);
        QFETCH(QString, lastStatus);
        signpad::Config pad;
        pad.penPoints = points;
        pad.penCancels = cancels;
        pad.penCorrectAfter = correctAfter;
        QVERIFY(fx_.start(true, "", pad));
        SignOptions o;
        o.minPoints = 20;
        o.timeoutReads = 6;
        // The dialog is built here and not through Run_Sign_Dialog because the test needs the
        // object afterwards for its list of status texts.
        SignpadDlg dialog(PosFixture::kPort, Sign_Prompt("000000001000"), o, false);
        HeadlessDialogHost host;
        host.runModal(dialog);
        // Run_Sign_Dialog reports a cancel as -4, so the dialog's own cancel value is mapped to
        // the same code before the comparison.
        int rc = dialog.result() == SignpadDlg::kCancelled ? -4 : dialog.result();
        QCOMPARE(rc, result);
        const auto texts = dialog.statusTexts();
        // The dialog keeps its texts in CP949 while this source is UTF-8, so one side has to be
        // converted before comparing.
        QCOMPARE(Cp949_To_Utf8(texts.back()), lastStatus.toStdString());
        if (correctAfter >= 0)
            QVERIFY(std::find(texts.begin(), texts.end(), Utf8_To_Cp949("싸인패드 싸인 정정 [재입력 대기]")) !=
                    texts.end());
        // Too few points do not end the dialog: it shows the size error and waits for a new
        // signature until the time-out. The error is therefore searched for in the whole list, as
        // the last text is already the time-out.
        if (points == 20)
            QVERIFY(std::find(texts.begin(), texts.end(),
                              Utf8_To_Cp949("전자서명 데이터 크기 오류 [전자서명 재입력 요망]")) != texts.end());
        // The dialog object is still alive here, so the port has to be closed by the end of the
        // run and not only by the destructor.
        QVERIFY(PadFixture::portClosed());
    }

    void escapeBeforeTheFirstPointCancels() {
        signpad::Config pad;
        pad.penPoints = -1;  // the cardholder never signs
        QVERIFY(fx_.start(true, "", pad));
        ScriptedDialogHost host;
        // The Escape comes 200 ms into the run, while the dialog is already waiting for the pen.
        host.push(ScriptedDialogHost::Action::Escape, std::chrono::milliseconds(200));
        Set_Dialog_Host(&host);
        QCOMPARE(Run_Sign_Dialog(PosFixture::kPort, Sign_Prompt("1000"), SignOptions{}), -4);
        QVERIFY(fx_.sim->escapesReceived() >= 5);
    }

    void portThatDoesNotOpenKeepsItsError() {
        QVERIFY(fx_.start(false));
        // The fixture's settings are kept and a [Ports] section is added that maps COM9 to a path
        // that does not exist, so opening it must fail.
        writeAll(fx_.van.path("TrovikCfg.ini"),
                 fx_.van.settings() + "[Ports]\r\nCOM9=" + fx_.van.path("no-such-pad") + "\r\n");
        // COM9 does not open: the close path must not turn -41 into success.
        QCOMPARE(Run_Sign_Dialog(9, Sign_Prompt("1000"), SignOptions{}), -41);
    }

    void bitmaps_data() {
        // The headers and the two-colour palette take 14 + 40 + 8 = 62 bytes. Rows are padded to 4
        // bytes, so 120 pixels (15 bytes) take 16, as 128 pixels do: 62 + 32 * 16 = 574 and 62 +
        // 64 * 16 = 1086. Rows are stored bottom-up, so the top one of 32 is row 31. With size 1
        // the image lies 16 rows below the top of the canvas, which gives row 63 - 16 = 47.
        QTest::addColumn<int>("padBytes");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("fileSize");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("inkRowOffset");  // offset of the top-left pixel's byte
        QTest::newRow("480, size 0: 120 x 32") << 480 << 0 << 574 << 120 << 62 + 31 * 16;
        QTest::newRow("480, size 1: on a 128 x 64 canvas") << 480 << 1 << 1086 << 128 << 62 + (63 - 16) * 16;
        QTest::newRow("480, size 2: as 64 rows of 16") << 480 << 2 << 1086 << 128 << 62 + 63 * 16;
        QTest::newRow("1024 whatever the size") << 1024 << 0 << 1086 << 128 << 62 + 63 * 16;
    }

    void bitmaps() {
        QFETCH(int, padBytes);
        QFETCH(int, size);
        QFETCH(int, fileSize);
        QFETCH(int, width);
        QFETCH(int, inkRowOffset);
        const std::vector<uint8_t> bmp = Signature_Bmp(padImage(padBytes), size);
        // The size is checked first because QCOMPARE leaves the test on a mismatch, so an empty
        // result is not indexed below.
        QCOMPARE(int(bmp.size()), fileSize);
        QCOMPARE(int(bmp[18]), width);
        // The header is little-endian and two bytes are enough here: 1086 is stored as 3E 04,
        // which is 62 + 4 * 256.
        QCOMPARE(int(bmp[2] | bmp[3] << 8), fileSize);
        QCOMPARE(int(bmp[10]), 62);
        // The ink pixel is black (bit 0), its neighbours white.
        QCOMPARE(int(bmp[size_t(inkRowOffset)]), 0x7F);
        if (size == 1) {
            // The image fills bytes 0 to 14 of the row from the left edge, so byte 15 is the whole
            // margin of 8 pixels.
            QCOMPARE(int(bmp[size_t(inkRowOffset + 15)]), 0xFF);  // white right margin
            QCOMPARE(int(bmp[62]), 0xFF);                        // white bottom band
        }
    }

    void bitmapOfAnUnknownLengthIsRefused() { QVERIFY(Signature_Bmp(padImage(100), 0).empty()); }

    void signatureExports() {
        signpad::Config pad;
        pad.signatureImage = std::string(480, '\x5A');
        QVERIFY(fx_.start(true, "", pad));
        char out[4096];
        // The VAN data: index "07", kind "01", "0016", 16 bytes: 24 bytes.
        QCOMPARE(trvGetSign(1, PosFixture::kPort, 1000, 1, 0, "", "", out), 48);
        // The 24 bytes are returned as hex text, hence a length of 48. These 12 characters are the
        // ASCII codes of "070100": the index, the kind and the first two digits of "0016".
        QCOMPARE(std::string(out, 12), std::string("303730313030"));
        QCOMPARE(readAll(fx_.van.path("trv_sign.bmp")).size(), size_t(574));
        // This export returns the bitmap itself as hex, 2 * 574 = 1148 characters, starting with
        // 424D for "BM". The folder and name arguments decide where the file goes.
        QCOMPARE(trvGetSignImage(1, PosFixture::kPort, 1000, 1, 0, fx_.van.dir->path().toStdString().c_str(), "mine",
                                 out),
                 1148);
        QCOMPARE(std::string(out, 4), std::string("424D"));
        QCOMPARE(readAll(fx_.van.path("mine.bmp")).size(), size_t(574));
        QVERIFY(!has(fx_.van.log(), "VANSIGNATUREDATA"));
        // Port 0 is refused with -40, unlike a valid number whose device does not open, which
        // gives -41.
        QCOMPARE(trvGetSign(1, 0, 1000, 1, 0, "", "", out), -40);
    }

    // ---- points file ----

    void cardKeys_data() {
        // Both texts come out 12 characters long: the 16-digit number loses its first four digits
        // and everything from "=" on, while the short one keeps its first 12 characters, two of
        // its three trailing blanks included.
        QTest::addColumn<std::string>("card");
        QTest::addColumn<std::string>("keyText");
        QTest::newRow("16 digits and track data") << std::string("1234567890123456=2512") << std::string("567890123456");
        QTest::newRow("10 characters") << std::string("0101234567   ") << std::string("0101234567  ");
    }

    void cardKeys() {
        QFETCH(std::string, card);
        QFETCH(std::string, keyText);
        QCOMPARE(Points_Card_Text(card), keyText);
        // The key has 32 bytes for either form of card.
        QCOMPARE(Points_Card_Key(card).size(), size_t(32));
    }

    void pointsFile() {
        QVERIFY(fx_.start(false));
        const std::string card = "9410123412341234";
        PointsRecord r;
        // With no points file at all the read gives -33. The last check of this test gets -1
        // instead, because by then the file exists and only the card's record is gone.
        QCOMPARE(Read_Orvel_File(card, r), -33);
        QCOMPARE(Write_Orvel_File(card, "01011112222", "T1"), 1);
        QCOMPARE(PosFixture::mode(fx_.van.path("orvelpoint.dat")), 0600);
        QCOMPARE(Write_Orvel_File(card, "01033334444", "T2"), 1);
        QCOMPARE(Write_Orvel_File(card, "01011112222", "T1B"), 1);   // phone 1 again: text 1 only
        QCOMPARE(Write_Orvel_File(card, "01055556666", "T3"), 1);    // a third replaces phone 2
        QCOMPARE(Read_Orvel_File(card, r), 1);
        QCOMPARE(r.phone1, std::string("01011112222"));
        QCOMPARE(r.text1, std::string("T1B"));
        QCOMPARE(r.phone2, std::string("01055556666"));
        QCOMPARE(r.text2, std::string("T3"));
        // Nothing of the numbers in clear in the file.
        QVERIFY(!has(readAll(fx_.van.path("orvelpoint.dat")), "0101111"));
        Reset_Orvel_File(card);
        QCOMPARE(Read_Orvel_File(card, r), -1);
    }

    void keysFileClosedToOthers() {
        QVERIFY(fx_.start(false));
        const std::string keys = fx_.van.path("TrovikKeys.ini");
        writeAll(keys, readAll(keys) + "\n");
        QVERIFY(::chmod(keys.c_str(), 0644) == 0);
        // Loading the keys is what tightens the mode, so this call must come between the chmod to
        // 0644 and the check for 0600.
        QVERIFY(Library_Keys().pointsFileKey[0] != 0);
        QCOMPARE(PosFixture::mode(keys), 0600);
        QVERIFY(has(fx_.van.log(), "TrovikKeys.ini was readable by others"));
    }

    void pointsInquiryDialogAndStore() {
        // ORVEL_POINT with the inquiry: the VAN's number is stored, the
        // cardholder keys another on the pad, the credit goes out as 020011
        // and after the approval the keyed number is stored as phone 2.
        signpad::Config pad;
        pad.keyedDigits = "01012345678";
        pad.signatureImage = std::string(480, '\x5A');
        QVERIFY(fx_.start(true, "ORVEL_POINT=Y\r\nORVEL_AUTO_INQ=Y\r\n", pad));
        char out[2048];
        QCOMPARE(trv_POS(creditRequest().c_str(), out), 2);
        const auto requests = fx_.van.host->requests();
        // Exactly two requests go out, in this order: the inquiry 050030, then the credit. The
        // code stands after the first five bytes of a request, while the reply in out starts with
        // it directly.
        QCOMPARE(requests.size(), size_t(2));
        QCOMPARE(requests[0].substr(5, 6), std::string("050030"));
        QCOMPARE(requests[1].substr(5, 6), std::string("020011"));
        QCOMPARE(fx_.van.host->requestFields().back()[9], std::string("@01012345678"));
        QCOMPARE(std::string(out, 6), std::string("021011"));
        PointsRecord r;
        // The card is given with its track data here, yet the key text is only "441234567890", so
        // the tail after "=" does not affect the lookup.
        QCOMPARE(Read_Orvel_File("4518441234567890=2512101", r), 1);
        QCOMPARE(r.phone1, std::string("01099998888"));
        QCOMPARE(r.phone2, std::string("01012345678"));
        QCOMPARE(r.text2, std::string("PT100"));
        const std::string log = fx_.van.log();
        // Neither the keyed number nor the one from the VAN may appear in the log.
        QVERIFY(!has(log, "01012345678"));
        QVERIFY(!has(log, "01099998888"));
    }

    void pointsReceiptUsesItsOwnIdentity() {
        QVERIFY(fx_.start(false, "ORVEL_POINT=Y\r\nORVEL_POINT_RECEIPT=Y\r\n"));
        char out[2048];
        QCOMPARE(trv_POS(receiptRequest().c_str(), out), 1);
        QCOMPARE(fx_.van.host->requests().back().substr(5, 6), std::string("020041"));
        QCOMPARE(std::string(out, 6), std::string("021041"));
        PointsRecord r;
        // The record is filed under the 37 characters at offset 19 of the receipt request, so the
        // same slice is needed to read it back.
        QCOMPARE(Read_Orvel_File(receiptRequest().substr(19, 37), r), 1);
        QCOMPARE(r.phone1, std::string("01012345678"));
    }

    void pointsDialogEscapeAtTheDesk() {
        // "사용 안함": the cashier closes the points dialog while the
        // cardholder keys nothing; the credit goes out without points.
        signpad::Config pad;
        pad.keyDelayMs = -1;
        pad.signatureImage = std::string(480, '\x5A');
        QVERIFY(fx_.start(true, "ORVEL_POINT=Y\r\n", pad));
        ScriptedDialogHost host;
        // One action is scripted for two dialogs: the Escape ends the points dialog, and the
        // signature then completes from the pad's image.
        host.push(ScriptedDialogHost::Action::Escape, std::chrono::milliseconds(100));
        Set_Dialog_Host(&host);
        char out[2048];
        QCOMPARE(trv_POS(creditRequest().c_str(), out), 2);
        QCOMPARE(fx_.van.host->requests().back().substr(5, 6), std::string("020010"));
        QCOMPARE(host.modalRuns(), 2);  // the points dialog, then the signature
        QVERIFY(has(Cp949_To_Utf8(host.prompts().front()), "정보없음"));
    }

    void pointsDialogRefusedMeansNoPoints() {
        // The pad's number of 9 digits is no number: the credit stays 020010.
        signpad::Config pad;
        pad.keyedDigits = "010123456";
        pad.signatureImage = std::string(480, '\x5A');
        QVERIFY(fx_.start(true, "ORVEL_POINT=Y\r\n", pad));
        char out[2048];
        QCOMPARE(trv_POS(creditRequest().c_str(), out), 2);
        QCOMPARE(fx_.van.host->requests().back().substr(5, 6), std::string("020010"));
        PointsRecord r;
        // The result is -33 and not -1: the points file was never created, so the approval stored
        // nothing for the refused number.
        QCOMPARE(Read_Orvel_File("4518441234567890", r), -33);
    }
};

// The guiless main creates no GUI application, so the dialogs here have to run on the headless or
// scripted hosts.
QTEST_GUILESS_MAIN(TestSignaturePoints)
#include "trovik/tests/test_signature_points.moc"
