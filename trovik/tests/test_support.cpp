// Library support: CRC-16, the log writer and its masking, field helpers,
// code-page cutting, message layout and the popup guard.
#include "trovik/support/cp949.h"
#include "trovik/support/crc16.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/message_text.h"
#include "trovik/support/module.h"
#include "trovik/support/popup.h"
#include "trovik/support/result_codes.h"
#include "trovik/include/trovik.h"
#include "trovik/tests/file_helpers.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstring>
#include <span>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace trovik;

// Each public constant names the code of the internal table it stands for.
static_assert(TRV_INVALID == trovik::Code(Rc::Invalid));
// These asserts check the pairs name by name at compile time. publicResultCodesMatchTable below
// compares only the two sets of numbers, so two constants swapped with each other would pass there
// and stop the build here.
static_assert(TRV_NO_PORT_OBJECT == trovik::Code(Rc::NoPortObject));
static_assert(TRV_PORT_NOT_OPEN == trovik::Code(Rc::PortNotOpen));
static_assert(TRV_CANCELLED == trovik::Code(Rc::Cancelled));
static_assert(TRV_PARTNER_BLOCK == trovik::Code(Rc::PartnerBlock));
static_assert(TRV_NO_SIGN_DATA == trovik::Code(Rc::NoSignData));
static_assert(TRV_NO_EOT == trovik::Code(Rc::NoEot));
static_assert(TRV_NO_ENQ == trovik::Code(Rc::NoEnq));
static_assert(TRV_NO_ACK == trovik::Code(Rc::NoAck));
static_assert(TRV_VAN_REPLY_INVALID == trovik::Code(Rc::VanReplyInvalid));
static_assert(TRV_SEND_INCOMPLETE == trovik::Code(Rc::SendIncomplete));
static_assert(TRV_SELECT_ERROR == trovik::Code(Rc::SelectError));
static_assert(TRV_SELECT_TIMEOUT == trovik::Code(Rc::SelectTimeout));
static_assert(TRV_RECV_ERROR == trovik::Code(Rc::RecvError));
static_assert(TRV_RECV_TIMEOUT == trovik::Code(Rc::RecvTimeout));
static_assert(TRV_SOCKET_CREATE == trovik::Code(Rc::SocketCreate));
static_assert(TRV_CONNECT == trovik::Code(Rc::Connect));
static_assert(TRV_SOCKET_OBJECT == trovik::Code(Rc::SocketObject));
static_assert(TRV_RSA_PADDING == trovik::Code(Rc::RsaPadding));
static_assert(TRV_CIPHER == trovik::Code(Rc::Cipher));
static_assert(TRV_SETTINGS_FILE == trovik::Code(Rc::SettingsFile));
static_assert(TRV_NO_WORKING_KEY == trovik::Code(Rc::NoWorkingKey));
static_assert(TRV_KEY_BLOCK_SYSTEM == trovik::Code(Rc::KeyBlockSystem));
static_assert(TRV_SETTINGS_EXIST == trovik::Code(Rc::SettingsExist));
static_assert(TRV_KEY_EXCHANGE == trovik::Code(Rc::KeyExchange));
static_assert(TRV_BAD_PORT == trovik::Code(Rc::BadPort));
static_assert(TRV_PORT_OPEN == trovik::Code(Rc::PortOpen));
static_assert(TRV_NO_PIN_PORT == trovik::Code(Rc::NoPinPort));
static_assert(TRV_PAD_READ == trovik::Code(Rc::PadRead));
static_assert(TRV_PAD_REPLY == trovik::Code(Rc::PadReply));
static_assert(TRV_PAD_TIMEOUT == trovik::Code(Rc::PadTimeout));
static_assert(TRV_PAD_NAK == trovik::Code(Rc::PadNak));
static_assert(TRV_NO_SIGN_KEY == trovik::Code(Rc::NoSignKey));
static_assert(TRV_DATA_TOO_LONG == trovik::Code(Rc::DataTooLong));
static_assert(TRV_NO_PIN_FUNCTION == trovik::Code(Rc::NoPinFunction));
static_assert(TRV_NO_PIN_KEY == trovik::Code(Rc::NoPinKey));
static_assert(TRV_NO_DATA_INPUT == trovik::Code(Rc::NoDataInput));
static_assert(TRV_READ_PORT_NOT_OPEN == trovik::Code(Rc::ReadPortNotOpen));
static_assert(TRV_READ_NO_PORT_OBJECT == trovik::Code(Rc::ReadNoPortObject));
static_assert(TRV_QR_NO_TEXT == trovik::Code(Rc::QrNoText));
static_assert(TRV_QR_NO_PORT == trovik::Code(Rc::QrNoPort));
static_assert(TRV_QR_IMAGE == trovik::Code(Rc::QrImage));
static_assert(TRV_PORT_IN_USE == trovik::Code(Rc::PortInUse));
static_assert(TRV_TOO_MANY_TERMINALS == trovik::Code(Rc::TooManyTerminals));
static_assert(TRV_POINTS_TIMEOUT == trovik::Code(Rc::PointsTimeout));
static_assert(TRV_POINTS_READ_START == trovik::Code(Rc::PointsReadStart));
static_assert(TRV_POINTS_ESC == trovik::Code(Rc::PointsEsc));
static_assert(TRV_POINTS_LENGTH == trovik::Code(Rc::PointsLength));
static_assert(TRV_POINTS_REST == trovik::Code(Rc::PointsRest));
static_assert(TRV_POINTS_READ_REST == trovik::Code(Rc::PointsReadRest));

namespace {
// Splits text at '\n' and drops the newline itself. A closing newline adds no empty entry, so the
// size equals the number of log lines: "a\nb\n" gives two entries, "a\n\nb" gives three with an
// empty one in the middle, and empty text gives none. A last line without a newline is kept.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) {
            out.push_back(text.substr(pos));
            break;
        }
        out.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return out;
}

// The explicit length keeps NUL bytes inside the string, and QCOMPARE can print a QByteArray when
// a comparison fails.
QByteArray bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }
}  // namespace

// Tests that write to the log share one day file under a temporary module folder. initTestCase
// sets that folder once, and init removes the file before each test function and each data row, so
// a test reads back only its own entries. The folder, the log flag, the message text and the popup
// presenter are process-wide settings, so a test that changes one affects those that run after it.
class TestSupport : public QObject {
    Q_OBJECT

private:
    // Holds the log folder of the whole run; the directory and its contents go when the test
    // object is destroyed.
    QTemporaryDir dir_;
    std::string logText() { return readAll(Log_File_Path()); }
    // The result of remove is ignored because before the first entry there is no file to delete.
    void clearLog() { std::remove(Log_File_Path().c_str()); }

private slots:
    // Qt Test runs this before the first init(), which matters because clearLog() asks for a path
    // that depends on the module folder.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        Set_Module_Folder(dir_.path().toStdString());
    }
    void init() { clearLog(); }

    void crc_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("crc");
        // 31C3 is the well-known check value of CRC-16/XMODEM, with polynomial 0x1021 and a start
        // value of 0. An implementation with another start value or reflected bits gives a
        // different number for these nine digits.
        QTest::newRow("check value") << QByteArray("123456789") << "31C3";
        // The sum covers the whole frame, from the 0x02 byte to the 0x03 byte. The literal is
        // split after \x02 because a hex escape takes in all hex digits that follow it.
        QTest::newRow("status frame") << QByteArray("\x02" "00180800\x1C\x1C\x1C\x1C\x03") << "15AE";
        // With no bytes to process the start value 0 comes out unchanged, still written as four
        // digits.
        QTest::newRow("empty") << QByteArray() << "0000";
        QTest::newRow("one byte") << QByteArray("A") << "58E5";
    }
    void crc() {
        QFETCH(QByteArray, data);
        QFETCH(QString, crc);
        // Four hex digits and the terminator. Zero-filled, so that the refused call below can be
        // shown to have left it alone.
        char text[5] = {};
        // Under four bytes: refused, nothing written.
        QVERIFY(!Put_CRC16_Text(data.constData(), size_t(data.size()), std::span(text, 3)));
        QCOMPARE(QString(text), QString());
        QVERIFY(Put_CRC16_Text(data.constData(), size_t(data.size()), text));
        QCOMPARE(QString(text), crc);
        // Parsing the expected text as base 16 ties the numeric function to the text one: "31C3"
        // must equal 0x31C3.
        QCOMPARE(Calc_CRC16(data.constData(), size_t(data.size())), uint16_t(crc.toUInt(nullptr, 16)));
    }

    void logDump() {
        // 0x02 and 0xB0 are both outside printable ASCII, one at each end, to show how the text
        // line replaces them. The array has no terminator, so the length has to come from sizeof.
        const char frame[] = {0x02, '0', '0', '1', '8', char(0xB0)};
        Write_Log(kLogSerialSend, 99, frame, sizeof frame);
        auto l = lines(logText());
        QCOMPARE(l.size(), size_t(2));
        // The prefix is 15 characters: 12 for hh:mm:ss.mmm and 3 for " > ". The other log tests
        // skip it with substr(15).
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d > $").match(bytes(l[0].substr(0, 15))).hasMatch());
        // For a dump the second column holds the byte count 6, not the 99 passed as the code. Each
        // byte that can't be printed becomes one '~', so the text keeps one character per byte.
        QCOMPARE(bytes(l[0].substr(15)), QByteArray("[Serial Send] [6   ] [~0018~]"));
        // The 36 blanks are the prefix (15), the kind column (14) and the count column with its
        // blank (7), which puts both opening brackets at index 36 and the data at index 37.
        QCOMPARE(bytes(l[1]), QByteArray(36, ' ') + "[0230303138B0]");
        // The data starts in the same column on both lines.
        QCOMPARE(l[0].find("~0018"), l[1].find("0230") );
    }

    void logText1() {
        Write_Log(kLogText, -33, std::string_view("(Error) File does not exist"));
        auto l = lines(logText());
        QCOMPARE(l.size(), size_t(1));
        // A text entry has 14 blanks where a dump names its kind, shows the code -33 padded to
        // four places, and has no hex line.
        QCOMPARE(bytes(l[0].substr(15)), QByteArray("              [-33 ] [(Error) File does not exist]"));
    }

    void logLongDumpIsSplit() {
        std::string data(5000, 'x');
        Write_Log(kLogTcpRecv, 0, data.data(), data.size());
        auto l = lines(logText());
        // 5000 bytes are cut into pieces of 2048, 2048 and 904, and each piece takes a text line
        // and a hex line, hence six. The text lines are at indexes 0, 2 and 4.
        QCOMPARE(l.size(), size_t(6));
        QVERIFY(l[0].find("[TCP/IP Recv] [2048] [") != std::string::npos);
        QVERIFY(l[4].find("[TCP/IP Recv] [904 ] [") != std::string::npos);
    }

    void logFileMode() {
        // init() has just removed the file, so this entry creates it and the mode checked below is
        // the one given at creation.
        Log_Text(0, "mode");
        struct stat st{};
        QCOMPARE(::stat(Log_File_Path().c_str(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QCOMPARE(::stat((dir_.path() + "/TrvLog").toLocal8Bit().constData(), &st), 0);
        // Only the group and other bits are tested here; the exact folder mode 0700 is checked in
        // logFolderModeTightened.
        QCOMPARE(int(st.st_mode & 0077), 0);
        QVERIFY(Log_File_Path().find("/TrvLog/trv_LOG." + Get_Today()) != std::string::npos);
    }

    void logFolderModeTightened() {
        // A log folder an installer made 0755, with a day file of 0644:
        // the next entry leaves both readable by their owner only.
        Log_Text(0, "first");
        const std::string folder = (dir_.path() + "/TrvLog").toStdString();
        // The chmod results are checked because a failed chmod would leave the strict modes in
        // place, and the test would then pass without having tested anything.
        QCOMPARE(::chmod(folder.c_str(), 0755), 0);
        QCOMPARE(::chmod(Log_File_Path().c_str(), 0644), 0);
        Log_Text(0, "second");
        QCOMPARE(fileMode(folder), 0700);
        QCOMPARE(fileMode(Log_File_Path()), 0600);
        // Tightening the modes must not cost the entry that triggered it.
        QVERIFY(logText().find("second") != std::string::npos);
    }

    // The _If calls obey the flag. With it off neither the text nor the dump may reach the file,
    // so the log that init() cleared must stay empty.
    void logSwitch() {
        Set_Log_Flag(false);
        Log_Text_If(0, "hidden");
        Log_Dump_If(kLogSerialRecv, "abc", 3);
        QVERIFY(logText().empty());
        Set_Log_Flag(true);
        // The format arguments are filled in printf style before the entry is written, so %d with
        // 7 is logged as "shown 7".
        Log_Text_If(0, "shown %d", 7);
        QVERIFY(logText().find("[shown 7]") != std::string::npos);
        // The flag outlives this test function, so it is switched off again for the tests that
        // follow.
        Set_Log_Flag(false);
    }

    // Entries far larger than an atomic pipe write, from several threads at
    // once: every line of the file must be one whole entry.
    void logThreadsDoNotInterleave() {
        // 8 threads with 60 entries each must give exactly 480 lines.
        constexpr int kThreads = 8, kEntries = 60;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value, since the loop changes it while the threads run. kEntries
            // needs no capture because it is a constant whose value alone is used.
            threads.emplace_back([t] {
                // Each thread writes one letter, 'a' to 'h', so a foreign piece inside a line
                // shows up as a wrong letter.
                std::string text(6000, char('a' + t));
                for (int i = 0; i < kEntries; ++i)
                    Write_Log(kLogText, t, text);
            });
        }
        // Joining before the file is read makes sure that all entries have been written.
        for (auto& th : threads)
            th.join();
        auto l = lines(logText());
        QCOMPARE(l.size(), size_t(kThreads * kEntries));
        for (const std::string& line : l) {
            // The sum is the time prefix 15, the blank kind column 14, the code column 6, " [" 2,
            // the text and the closing bracket: 6038. Unlike a dump, a text of 6000 characters
            // stays on one line.
            QCOMPARE(line.size(), size_t(15 + 14 + 6 + 2 + 6000 + 1));
            // Index 37 is the first character of the text, 15 + 14 + 6 + 2, and its letter tells
            // which thread wrote the line.
            int t = line[37] - 'a';
            QVERIFY(t >= 0 && t < kThreads);
            QCOMPARE(line.substr(37, 6000), std::string(6000, char('a' + t)));
            // The code column opens at index 29, so its digit is at 30. It must name the same
            // thread as the letter, which proves that the head and the text of a line belong to
            // one entry; one digit is enough as t stays below 8.
            QCOMPARE(line[29 + 1] - '0', t);
        }
    }

    void maskCard_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("masked");
        // At this length the first 6 and last 4 digits stay, which leaves 16 - 10 = 6 stars; the
        // 19-digit row keeps the same ends and gets 9.
        QTest::newRow("16 digits") << "9410123456789012" << "941012******9012";
        QTest::newRow("19 digits") << "6250941234567890123" << "625094*********0123";
        // Only digits are counted and masked. The '@' and the dashes keep their places, so the
        // stars start after the sixth digit, not after the sixth character.
        QTest::newRow("keyed with dashes") << "@9410-1234-5678-9012" << "@9410-12**-****-9012";
        // Shorter numbers keep less: 2 digits at each end of 10, and 3 at each end of 13. Keeping
        // 6 and 4 here would show the whole number.
        QTest::newRow("10 keyed digits") << "0123456789" << "01******89";
        QTest::newRow("13 digits") << "8801011234567" << "880*******567";
        // Too short to keep any digit, so all of it is masked.
        QTest::newRow("3 digits") << "123" << "***";
        QTest::newRow("empty") << "" << "";
    }
    void maskCard() {
        QFETCH(QString, input);
        QFETCH(QString, masked);
        QCOMPARE(QString::fromStdString(Mask_Card_Number(input.toStdString())), masked);
    }

    void maskInFrameDump() {
        // A D310 reply carrying keyed digits: dumped with field A masked.
        std::string frame = "\x02" "0029D310\x1C" "0123456789\x1C\x1C\x1C\x1C\x03" "ABCD";
        std::string copy = frame;
        // The digits start at offset 10: one byte 0x02, eight characters "0029D310" and one
        // separator 0x1C. Masking keeps the length, so the separators and the rest of the frame
        // stay where they were.
        Mask_Card_Bytes(copy, 10, 10);
        std::string key = "K3Y-MATERIAL-16B";
        std::string keyCopy = key;
        // The count of 100 is far beyond the 16 bytes of the key. Masking stops at the end of the
        // string, as the 16 stars checked below show.
        Mask_Bytes(keyCopy, 0, 100);
        Write_Log(kLogSerialRecv, 0, copy.data(), copy.size());
        // Masked_Length takes only a size, so the signature bytes themselves don't have to be
        // handed over to log that there was one.
        Write_Log(kLogText, 0, "key=" + keyCopy + " pin=" + Mask_All("1234") + " sig=" + Masked_Length(700));
        std::string log = logText();
        QVERIFY(log.find("0123456789") == std::string::npos);
        // A dump writes every byte twice, as text and as hex, so a number missing from the text
        // line could still be read from the hex line. Both forms are searched.
        QVERIFY(log.find("30313233343536373839") == std::string::npos);
        QVERIFY(log.find("~0029D310~01******89~") != std::string::npos);
        // The masked field in hex: 30 31 for "01", six times 2A for '*', then 38 39 for "89".
        QVERIFY(log.find("30312A2A2A2A2A2A3839") != std::string::npos);
        QVERIFY(log.find(key) == std::string::npos);
        QVERIFY(log.find("[key=**************** pin=**** sig=(700 bytes)]") != std::string::npos);
    }

    void digits_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("isDigits");
        QTest::addColumn<int>("value");
        // An empty field counts as all digits and has the value 0.
        QTest::newRow("empty") << QByteArray("") << 1 << 0;
        QTest::newRow("digits") << QByteArray("0042") << 1 << 42;
        // A letter makes the whole value 0; the leading 12 is not returned.
        QTest::newRow("letter inside") << QByteArray("12a4") << 0 << 0;
        QTest::newRow("blank") << QByteArray(" 12") << 0 << 0;
        // The text is all digits, but the number doesn't fit in a 32-bit int, so the value is 0. A
        // result of 0 can therefore mean empty, not a number, too large or a real zero, and only
        // the digit check narrows it down.
        QTest::newRow("overflow") << QByteArray("99999999999") << 1 << 0;
    }
    void digits() {
        QFETCH(QByteArray, text);
        QFETCH(int, isDigits);
        QFETCH(int, value);
        QCOMPARE(Is_Digit_String(text.constData()), isDigits);
        QCOMPARE(Field_To_Int(text.constData(), 0, int(text.size())), value);
    }

    void controlRun_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("run");
        QTest::addColumn<int>("result");
        QTest::newRow("three ENQ") << QByteArray("\x05\x05\x05") << 3 << 1;
        // Two of the byte are not enough when three in a row are asked for.
        QTest::newRow("x then two ENQ") << QByteArray("x\x05\x05") << 3 << -1;
        QTest::newRow("absent") << QByteArray("xyz") << 1 << -1;
        QTest::newRow("empty") << QByteArray() << 1 << -1;
        // The data does hold 120 of the byte, more than the 101 asked for, yet the answer is -1: a
        // run length above 100 is refused whatever the data holds.
        QTest::newRow("run over 100") << QByteArray(120, '\x05') << 101 << -1;
    }
    void controlRun() {
        QFETCH(QByteArray, data);
        QFETCH(int, run);
        QFETCH(int, result);
        QCOMPARE(Check_Control_Run(reinterpret_cast<const uint8_t*>(data.constData()), int(data.size()), 0x05, run),
                 result);
    }

    void takeField() {
        std::string buf = "0018D310\x1C" "1234\x1C";
        int count = int(buf.size());
        uint8_t out[32];
        std::span<uint8_t> b(reinterpret_cast<uint8_t*>(buf.data()), buf.size());
        // count is updated by each call and falls by the field and its separator: 14, then 14 - 9
        // = 5, then 5 - 5 = 0. The caller passes the same span each time and still gets the next
        // field.
        QCOMPARE(Take_Field(count, b, out, kFS, 0), 8);
        // Reading out as a C string relies on Take_Field ending the field with a NUL, as out
        // itself is not initialised.
        QCOMPARE(QByteArray(reinterpret_cast<char*>(out)), QByteArray("0018D310"));
        QCOMPARE(Take_Field(count, b, out, kFS, 0), 4);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(out)), QByteArray("1234"));
        QCOMPARE(count, 0);
        QCOMPARE(Take_Field(count, b, out, kFS, 0), 0);
        // Taking from a used-up buffer returns 0 and also pushes count below zero, which sets it
        // apart from the count of 0 left after the last real field. A further call still returns
        // 0.
        QVERIFY(count < 0);
        QCOMPARE(Take_Field(count, b, out, kFS, 0), 0);
    }

    void takeFieldBounds() {
        // A field longer than out is refused, not copied past its end.
        std::string buf = "ABCDEFGHIJ\x1C";
        int count = int(buf.size());
        uint8_t out[5];
        std::span<uint8_t> b(reinterpret_cast<uint8_t*>(buf.data()), buf.size());
        // A last argument of 0 means read up to the separator. The field has 10 characters and out
        // holds 5.
        QCOMPARE(Take_Field(count, b, out, kFS, 0), -1);
        // A fixed length of 8 is checked against out in the same way.
        QCOMPARE(Take_Field(count, b, out, kFS, 8), -1);
        // A refused call consumes nothing, so the caller can try again with a larger buffer, as
        // the calls below do.
        QCOMPARE(count, int(buf.size()));
        uint8_t big[32];
        // Here out is large enough, but 20 is more than the 11 bytes left in the buffer.
        QCOMPARE(Take_Field(count, b, big, kFS, 20), -1);
        QCOMPARE(Take_Field(count, b, big, kFS, 4), 4);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(big)), QByteArray("ABCD"));
        // A fixed-length take also uses up one byte after the field: 4 + 1, so 11 becomes 6.
        QCOMPARE(count, int(buf.size()) - 5);
    }

    void replaceText() {
        char out[16];
        // The returned length leaves out the terminator: "A<br>B" becomes 'A', newline, 'B'.
        QCOMPARE(Replace_Text("A<br>B", "<br>", "\n", out), size_t(3));
        QCOMPARE(QByteArray(out), QByteArray("A\nB"));
        // Out of room: stops before the end, at a character boundary.
        std::string hangul = Utf8_To_Cp949("한글한글");
        char small[6];
        // Each syllable takes two bytes in CP949. Six bytes less the terminator leave room for
        // five, so two whole syllables fit and the fifth byte is not used for half of the third.
        QCOMPARE(Replace_Text(hangul, "<br>", "\n", small), size_t(4));
        // The '%' must come through untouched, which it would not if the text were used as a
        // format string.
        QCOMPARE(Replace_Br("50%<br>off"), std::string("50%\noff"));
    }

    void zeroPad12() {
        // The 0x1E byte ends the digits, so "1234" is padded with eight zeros to 12 places and the
        // byte and the '0' after it are dropped. The buffer has room for the 12 digits and the
        // terminator.
        char a[16] = "1234\x1E" "0";
        Zero_Pad_Field12(a, 6);
        QCOMPARE(QByteArray(a), QByteArray("000000001234"));
        // Without an 0x1E within the given length the field is left as it is.
        char b[16] = "1234";
        Zero_Pad_Field12(b, 4);
        QCOMPARE(QByteArray(b), QByteArray("1234"));
    }

    void hex() {
        uint8_t out[4] = {};
        // Either case is read, while Bin_To_Hex writes capitals only. The return value counts
        // bytes, not digits.
        QCOMPARE(Hex_To_Bin("0aFf1B2c", out), 4);
        QCOMPARE(Bin_To_Hex(out, 4), std::string("0AFF1B2C"));
        QCOMPARE(Hex_To_Bin("0G12", out), -1);
        // More digits than out holds: refused, nothing written.
        QCOMPARE(Hex_To_Bin("0102030405", out), -1);
        // out still holds the bytes of the first call, so neither refused call has written to it.
        QCOMPARE(Bin_To_Hex(out, 4), std::string("0AFF1B2C"));
    }

    void trims() {
        // A writable array, because the trims work in place. They touch only the ends; the two
        // blanks between 'a' and 'b' stay.
        char t[] = "  a  b   ";
        Trim_Right(t);
        QCOMPARE(QByteArray(t), QByteArray("  a  b"));
        Trim_Left(t);
        QCOMPARE(QByteArray(t), QByteArray("a  b"));
        char s[] = "a   b  c";
        Squeeze_Blanks(s, sizeof s);
        QCOMPARE(QByteArray(s), QByteArray("a b c"));
        // Positions count from 1, which leaves 0 free to mean that the character was not found.
        QCOMPARE(Find_Char_Pos("abc", 'c'), 3);
        QCOMPARE(Find_Char_Pos("abc", 'x'), 0);
    }

    void systemErrorText() {
        char out[8];
        Get_System_Error_Text(ENOENT, out);
        // The message for ENOENT is longer than the buffer, so it is cut to 7 characters and the
        // last byte holds the terminator.
        QCOMPARE(std::strlen(out), size_t(7));
        QVERIFY(std::strchr(out, '\n') == nullptr);
    }

    void cp949Cut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("cut");
        QTest::newRow("ascii") << "abcdef" << 4 << "abcd";
        // In CP949 the text is 1 + 2 + 2 bytes. A limit of 4 falls inside the second syllable, so
        // that one is dropped whole and 3 bytes remain.
        QTest::newRow("inside syllable") << "a한글" << 4 << "a한";
        QTest::newRow("on boundary") << "a한글" << 5 << "a한글";
        // This syllable is only in the extended part of CP949, where a second byte may be an ASCII
        // letter. A cut that tells characters apart by the high bit of each byte would misjudge
        // such a pair.
        QTest::newRow("UHC-only syllable") << "똠방" << 3 << "똠";
    }
    void cp949Cut() {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, cut);
        std::string cp = Utf8_To_Cp949(text.toStdString());
        QCOMPARE(QString::fromStdString(Cp949_To_Utf8(Cp949_Cut(cp, size_t(max)))), cut);
    }

    void messageLayout_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("offset");
        // The row name counts one byte more than the length column because the stored message is
        // one byte longer than the text that was set. 51 + 1 = 52 just fills one line, and 52 + 1
        // = 53 needs a second.
        QTest::newRow("52 bytes") << 51 << 1 << 30;
        QTest::newRow("53 bytes") << 52 << 2 << 20;
        QTest::newRow("104 bytes") << 103 << 2 << 20;
        // Each line more moves the text up by 10, from 30 for one line to 10 for three.
        QTest::newRow("105 bytes") << 104 << 3 << 10;
    }
    void messageLayout() {
        QFETCH(int, length);
        QFETCH(int, lines);
        QFETCH(int, offset);
        Set_Message_Text(std::string(size_t(length), 'x'));
        MessageLayout layout = Layout_Message_Text(Message_Text());
        QCOMPARE(int(layout.lines.size()), lines);
        QCOMPARE(layout.topOffset, offset);
        // A first line is full at 52 bytes; with the length 51 it is exactly the text and its
        // extra byte.
        QCOMPARE(layout.lines[0].size(), std::min<size_t>(52, size_t(length) + 1));
    }

    void messageLayoutSplitsAtCharacter() {
        // Blank + 27 syllables: byte 52 is the first half of the 26th.
        std::string text = " " + Utf8_To_Cp949(QString(27, QChar(0xD55C)).toStdString());
        MessageLayout layout = Layout_Message_Text(text);
        QCOMPARE(layout.lines.size(), size_t(2));
        QCOMPARE(layout.lines[0].size(), size_t(51));
        QVERIFY(Cp949_To_Utf8(layout.lines[1]).find('?') == std::string::npos);
        MessageLayout broken = Layout_Message_Text("line one\nline two");
        QCOMPARE(broken.lines.size(), size_t(2));
        // Two lines made by a newline in the text start at 10, not at the 20 used when a long text
        // wraps into two.
        QCOMPARE(broken.topOffset, 10);
    }

    void publicResultCodesMatchTable() {
        // The header's TRV_ constants and the internal table hold the same codes,
        // each once, so a caller can name every code the library returns.
        QFile header(QStringLiteral(TROVIK_SOURCE_DIR "/include/trovik.h"));
        QVERIFY(header.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(header.readAll());
        QSet<int> published;
        // Matches only negative numbers in parentheses, so other TRV_ defines in the header are
        // not counted as result codes.
        QRegularExpression define(QStringLiteral(R"(#define TRV_[A-Z0-9_]+\s+\((-\d+)\))"));
        int count = 0;
        // count goes up for every match while the set drops repeats, so the later comparison of
        // count with the set's size fails if two constants share a code.
        for (auto it = define.globalMatch(text); it.hasNext(); ++count)
            published.insert(it.next().captured(1).toInt());
        QSet<int> table;
        for (const ResultCodeEntry& e : Result_Code_Table()) {
            QVERIFY2(!table.contains(e.code), qPrintable(QString::number(e.code)));
            QVERIFY(!e.text.empty());
            table.insert(e.code);
        }
        QCOMPARE(count, published.size());
        QCOMPARE(published, table);

        // Every declared export says what it returns, and the declared exports
        // are the ones the library exports.
        QStringList declared;
        // The dot doesn't match a newline, so the first group is just the line directly above the
        // declaration, and that line has to carry "Returns:".
        QRegularExpression decl(QStringLiteral(R"(\n(.*)\nTRV_API int (\w+)\()"));
        for (auto it = decl.globalMatch(text); it.hasNext();) {
            auto m = it.next();
            QVERIFY2(m.captured(1).contains(QStringLiteral("Returns:")), qPrintable(m.captured(2)));
            declared << m.captured(2);
        }
        QFile list(QStringLiteral(TROVIK_SOURCE_DIR "/exports.txt"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        QStringList exported;
        for (const QByteArray& line : list.readAll().split('\n'))
            if (!line.trimmed().isEmpty() && !line.startsWith('#'))
                exported << QString::fromUtf8(line.trimmed());
        // Sorting both lists makes the order in the two files irrelevant, while a name that is
        // missing or listed twice still fails.
        declared.sort();
        exported.sort();
        QCOMPARE(declared, exported);
    }

    void popupGuard() {
        // A presenter that asks for a second popup while the first is shown.
        struct Reentrant : PopupPresenter {
            int shown = 0;
            void showMessage(std::string_view) override {
                // If the guard let the nested calls through, they would come back to this object
                // and raise shown again. A count of 1 after the first popup proves that both were
                // dropped.
                ++shown;
                Show_Message_Popup("second");
                Show_Progress_Popup("third");
            }
            void showProgress(std::string_view) override { ++shown; }
            void closeProgress() override {}
        } presenter;
        Set_Popup_Presenter(&presenter);
        Show_Message_Popup("first");
        QCOMPARE(presenter.shown, 1);
        // A message popup is over when its call returns, so the guard must be free again by now.
        QVERIFY(!Popup_Shown());
        // A progress popup, in contrast, holds the guard until it is closed. It raises shown to 2,
        // and the message after it is dropped.
        Show_Progress_Popup("progress");
        Show_Message_Popup("ignored while progress shows");
        QCOMPARE(presenter.shown, 2);
        Close_Progress_Popup();
        QVERIFY(!Popup_Shown());
        // The presenter is a local object, so it has to be unregistered before this function
        // returns. With none set, popups are only counted and their text is kept.
        Set_Popup_Presenter(nullptr);
        // The counter runs on for the whole process, so the test checks the increase and not a
        // fixed value.
        int before = Headless_Popup_Count();
        Show_Pad_Check_Message();
        QCOMPARE(Headless_Popup_Count(), before + 1);
        QCOMPARE(QString::fromStdString(Cp949_To_Utf8(Headless_Last_Popup_Text())), QString("싸인패드 확인 요망"));
    }
};

// Runs without a GUI application, so the tests need no display.
QTEST_GUILESS_MAIN(TestSupport)
#include "trovik/tests/test_support.moc"
