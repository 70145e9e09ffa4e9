// The sign-pad protocol against the simulated pad on a real pseudo-terminal:
// byte-exact frames, the answer runs, every fault the pad can show, the reply
// parser's bounds, the key commands, the S300 exchange and the log masking.
#include "trovik/tests/file_helpers.h"
#include "trovik/tests/pad_fixture.h"

#include "trovik/pad/pad_protocol.h"
#include "trovik/serial/serial_port.h"
#include "trovik/support/crc16.h"
#include "trovik/support/fields.h"
#include "trovik/support/result_codes.h"

#include <cstring>
#include <vector>

using namespace trovik;
using signpad::Fault;

// Makes the fault type usable as a QTest data column: addColumn<Fault> and QFETCH carry values
// through QVariant. The macro has to stand at global scope, outside the unnamed namespace, and
// ahead of the first use.
Q_DECLARE_METATYPE(signpad::Fault)

namespace {

// A run of n field separators (0x1C). In a frame body, fs(4) at the end stands for four separators
// with nothing between them, as in the D310 bodies below.
std::string fs(int n = 1) { return std::string(static_cast<size_t>(n), '\x1C'); }

// The length is passed explicitly because frames are binary: the one-argument constructor would
// stop at the first zero byte.
QByteArray bytes(const std::string& s) { return QByteArray(s.data(), static_cast<int>(s.size())); }

}  // namespace

// Each private slot is one test, and a slot with a _data partner runs once per row. A test starts
// the pad with its own configuration, calls the library, then compares three things: the result
// code, the bytes the pad received and the log. QVERIFY and QCOMPARE return from the slot on
// failure, so nothing after a failed check runs, and whatever must be undone in any case belongs
// in cleanup().
class TestPad : public QObject {
    Q_OBJECT

private slots:
    // The scale is a percentage: 20 cuts the waiting times to a fifth. It is set before each test
    // and each data row, so a row that changes it does not affect the next.
    void init() { Set_Pad_Time_Scale(20); }
    // Runs after each row even when a check has returned early, so the next row can start the pad
    // again.
    void cleanup()
    {
        pad.stop();
        // The scale lives in the library, not in the fixture, so it has to be put back by hand.
        Set_Pad_Time_Scale(100);
    }

    void statusFrameIsExact();
    void capabilities_data();
    void capabilities();
    void statusFaults_data();
    void statusFaults();
    void portThatCannotOpen();
    void readsWithoutOpenPort();
    void shortOutputsRefusedBeforeThePad();
    void parserBounds_data();
    void parserBounds();
    void keyCommands();
    void signature();
    void signatureFaults_data();
    void signatureFaults();
    void sendOnly();
    void dumpsAreMasked();
    void simulatorTraceIsOwnerOnly();

private:
    // One fixture serves all tests in turn; it holds a running pad only between a test's start()
    // and cleanup().
    PadFixture pad;
};

void TestPad::statusFrameIsExact()
{
    QVERIFY(pad.start());
    char caps[6] = "  XXX";
    QCOMPARE(Check_SignPad(PadFixture::kPort, caps), 1);
    // The frame is 18 bytes, and its own length field says so: STX, "0018", "0800", four
    // separators, ETX and four check characters, 1 + 4 + 4 + 4 + 1 + 4. The lengths expected in
    // the other tests follow the same sum: 14 bytes of envelope plus the body.
    QCOMPARE(QString::fromStdString(pad.sim->fromHostHex()),
             QStringLiteral("02 30 30 31 38 30 38 30 30 1C 1C 1C 1C 03 31 35 41 45"));
    // The caller presets five characters. The two leading blanks stay, and the pad's three letters
    // replace the X's.
    QCOMPARE(QByteArray(caps), QByteArray("  YYY"));
    QCOMPARE(Sign_End_Flag.load(), 1);
    QVERIFY(PadFixture::portClosed());
}

void TestPad::capabilities_data()
{
    QTest::addColumn<QString>("signIndex");
    QTest::addColumn<QString>("letters");
    // Two two-digit numbers: "0100" means 01 for the sign key and 00 for the PIN key. A pair of 00
    // turns the matching letter into N, as the second and third rows show.
    QTest::addColumn<QString>("keyNumbers");
    QTest::addColumn<QString>("signEnd");
    QTest::addColumn<int>("rc");
    QTest::addColumn<QByteArray>("caps");
    QTest::addColumn<QByteArray>("logEntry");

    QTest::newRow("all keys") << "01" << "YYY" << "0101" << "Y" << 1 << QByteArray("  YYY") << QByteArray();
    QTest::newRow("no PIN key") << "01" << "YYY" << "0100" << "N" << 1 << QByteArray("  YNY") << QByteArray();
    // With sign key number 00 the first letter becomes N and the other two keep the caller's X,
    // although the pad sent "YNN".
    QTest::newRow("no sign key number") << "01" << "YNN" << "0001" << "" << 1 << QByteArray("  NXX") << QByteArray();
    // Without letters from the pad the call still succeeds and the caller's preset is left as it
    // was. A caller therefore has to preset the buffer to tell the two cases apart.
    QTest::newRow("no capabilities") << "01" << "" << "0101" << "Y" << 1 << QByteArray("  XXX") << QByteArray();
    // The capability letters are filled in even though the call fails on the key index. The cast
    // to int matches the column's declared type, which QTest checks.
    QTest::newRow("index 0") << "0" << "YYY" << "0101" << "Y" << int(Code(Rc::NoSignKey)) << QByteArray("  YYY")
                             << QByteArray("(Error) SIGN Key Index error ! (Check_SignPad)");
    QTest::newRow("index empty") << "" << "YYY" << "0101" << "Y" << int(Code(Rc::NoSignKey)) << QByteArray("  YYY")
                                 << QByteArray("(Error) SIGN Key Index error ! (Check_SignPad)");
    // A non-numeric index gives the same result code as 0 or an empty one; only the log message
    // tells them apart.
    QTest::newRow("index AB") << "AB" << "YYY" << "0101" << "Y" << int(Code(Rc::NoSignKey)) << QByteArray("  YYY")
                              << QByteArray("(Error) Invalid SIGN Key Index ! (Check_SignPad)");
}

void TestPad::capabilities()
{
    QFETCH(QString, signIndex);
    QFETCH(QString, letters);
    QFETCH(QString, keyNumbers);
    QFETCH(QString, signEnd);
    QFETCH(int, rc);
    QFETCH(QByteArray, caps);
    QFETCH(QByteArray, logEntry);

    signpad::Config config;
    config.signKeyIndex = signIndex.toStdString();
    config.capabilities = letters.toStdString();
    config.keyNumbers = keyNumbers.toStdString();
    config.signEnd = signEnd.toStdString();
    QVERIFY(pad.start(config));
    char out[6] = "  XXX";
    QCOMPARE(Check_SignPad(PadFixture::kPort, out), rc);
    QCOMPARE(QByteArray(out), caps);
    // The sign-end flag is compared only after success. Anything but "Y", the empty value
    // included, is expected to leave it at 0.
    if (rc == 1)
        QCOMPARE(Sign_End_Flag.load(), signEnd == "Y" ? 1 : 0);
    if (!logEntry.isEmpty())
        QVERIFY2(pad.logText().contains(logEntry), pad.logText().constData());
    QVERIFY(PadFixture::portClosed());
}

void TestPad::statusFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("rc");
    QTest::addColumn<QByteArray>("logEntry");

    // The result code tells how far the exchange got. No acknowledgement at all gives PadRead; an
    // acknowledged request whose reply never comes or breaks off gives PadTimeout; a reply with an
    // unusable length field gives PadReply.
    QTest::newRow("silence") << Fault::Silence << int(Code(Rc::PadRead))
                             << QByteArray("(Error) Read_Com Time-Out ACK ! (Com_Signpad - CheckACK)");
    QTest::newRow("nak") << Fault::Nak << int(Code(Rc::PadNak))
                         << QByteArray("(Error) Read_Com error NAK ! (Com_Signpad - CheckACK)");
    QTest::newRow("esc answer") << Fault::EscAnswer << int(Code(Rc::PadNak))
                                << QByteArray("(Error) Read_Com error ESC ! (Com_Signpad - CheckACK)");
    // Fewer than three ACKs is only worth a warning: the exchange goes on and succeeds.
    QTest::newRow("two ack") << Fault::TwoAck << 1
                             << QByteArray("(Warm) Count number of ACK is less than 3. (Com_Signpad - CheckACK)");
    QTest::newRow("esc run") << Fault::EscRun << int(Code(Rc::PadTimeout))
                             << QByteArray("(Error) Read_Com Time-Out REPLY ! (Com_Signpad - ReadSerial_SignPad)");
    QTest::newRow("single esc") << Fault::SingleEsc << int(Code(Rc::PadRead))
                                << QByteArray("(Error) Read_Com error REPLY2 Time-Out ! (Com_Signpad - ReadSerial_SignPad)");
    QTest::newRow("bad length") << Fault::BadLengthDigits << int(Code(Rc::PadReply))
                                << QByteArray("(Error) Invalid REPLY (length field) ! (Com_Signpad - ReadSerial_SignPad)");
    QTest::newRow("over-long length") << Fault::OverLongLength << int(Code(Rc::PadReply))
                                      << QByteArray("(Error) Invalid REPLY (length field) ! (Com_Signpad - ReadSerial_SignPad)");
    QTest::newRow("truncated") << Fault::Truncated << int(Code(Rc::PadTimeout))
                               << QByteArray("(Error) Read_Com Time-Out REPLY2 ! (Com_Signpad - ReadSerial_SignPad)");
    // The reply arrives in pieces, so one read does not return a whole frame; the reader has to go
    // on collecting until the reply is complete.
    QTest::newRow("split chunks") << Fault::SplitChunks << 1 << QByteArray();
    QTest::newRow("wrong crc") << Fault::WrongCrc << 1 << QByteArray();
}

void TestPad::statusFaults()
{
    QFETCH(Fault, fault);
    QFETCH(int, rc);
    QFETCH(QByteArray, logEntry);

    signpad::Config config;
    // Faults are keyed by command code, so this one strikes only the answer to the status request.
    config.faults["0800"] = fault;
    QVERIFY(pad.start(config));
    // Overrides the 20 set by init(), which sets it again before the next row.
    Set_Pad_Time_Scale(10);   // the pad's silences cost a tenth of their time
    char caps[6] = "  XXX";
    QCOMPARE(Check_SignPad(PadFixture::kPort, caps), rc);
    if (!logEntry.isEmpty())
        QVERIFY2(pad.logText().contains(logEntry), pad.logText().constData());
    // A failure is logged twice, by the exchange that saw it and by the status check that called
    // it; this is the second entry.
    if (rc < 0)
        QVERIFY(pad.logText().contains("(Error) Com_Signpad error ! (Check_Signpad)"));
    QVERIFY(PadFixture::portClosed());
    // The next exchange works on the same port.
    pad.sim->setConfig(signpad::Config{});
    // The simulator has not been restarted, so a port left open or stale bytes of the failed reply
    // would show up here.
    QCOMPARE(Check_SignPad(PadFixture::kPort, caps), 1);
}

void TestPad::portThatCannotOpen()
{
    QVERIFY(pad.start());
    // Another program holds the port.
    SerialCommCls other("COM3", "38400", "None", "8 Bit", "1 Bit");
    // The holder is a second port object in this same process, so the lock must also refuse a
    // second open from within one process.
    QCOMPARE(other.Open_Com(500, 500), 1);
    char caps[6] = "  XXX";
    QCOMPARE(Check_SignPad(PadFixture::kPort, caps), int(Code(Rc::PortOpen)));
    // The text stops at the bracket because the error number behind it depends on the system.
    QVERIFY(pad.logText().contains("(Error) Open_Com CreateFile() Sign_Port=[3], error_code=["));
    QVERIFY(pad.logText().contains("(Error) Open_Com error ! (Com_Signpad)"));
    const std::string frame = Build_Status_Frame();
    // The send-only path opens the port by itself, so its refusal is checked separately from the
    // exchange with a reply.
    QCOMPARE(Com_Signpad_Send(PadFixture::kPort, 500, frame.data(), static_cast<int>(frame.size())),
             int(Code(Rc::PortOpen)));
    QVERIFY(pad.sim->fromHost().empty());
    other.Close_Com();
    other.Close_Com_Handles();
    // A failed open must leave neither the open state nor a port object behind, or later reads
    // would take the port for usable.
    QCOMPARE(Comport_stat.load(), 0);
    QVERIFY(!Pad_Port());
}

void TestPad::parserBounds_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("rc");
    QTest::addColumn<QByteArray>("fieldA");

    // Builds frames with the simulator's own builder, so each row is well formed except for the
    // one thing it breaks.
    auto frame = [](const std::string& command, const std::string& body) {
        return bytes(signpad::Simulator::buildFrame(command, body));
    };
    QTest::newRow("D310 digits") << frame("D310", fs() + "0123456789" + fs(4)) << 1 << QByteArray("0123456789");
    // Sixteen characters is the most field A takes; the next row, with 17, must be refused and not
    // cut short.
    QTest::newRow("D310 16 characters") << frame("D310", fs() + std::string(16, '7') + fs(4)) << 1
                                        << QByteArray(16, '7');
    QTest::newRow("D310 17 characters") << frame("D310", fs() + std::string(17, '7') + fs(4))
                                        << int(Code(Rc::PadReply)) << QByteArray();
    QTest::newRow("no STX") << QByteArray("0018D310") << int(Code(Rc::PadReply)) << QByteArray();
    // Length and command normally make eight characters, 4 + 4. A three-character command leaves
    // seven before the first separator.
    QTest::newRow("head not 8") << frame("D31", fs() + "1" + fs(4)) << int(Code(Rc::PadReply)) << QByteArray();
    QByteArray claimsMore = frame("D310", fs() + "12" + fs(4));
    // Bytes 1 to 4, right after STX, are the length field. It now claims 999 bytes although the
    // body has only seven.
    claimsMore.replace(1, 4, "0999");
    QTest::newRow("length beyond data") << claimsMore << int(Code(Rc::PadReply)) << QByteArray();
    QTest::newRow("S310 length 0") << frame("S310", fs() + std::string(16, 'k') + fs() + "0000" + fs() + "01" +
                                                     fs() + "010004abcd" + fs())
                                   << int(Code(Rc::PadReply)) << QByteArray();
    // The inner signature length says 900 while two bytes follow. A parser that copied by this
    // number alone would read past the end of the frame.
    QTest::newRow("S310 length past frame")
        << frame("S310", fs() + std::string(16, 'k') + fs() + "0900" + "xy" + fs() + "01" + fs())
        << int(Code(Rc::PadReply)) << QByteArray();
    // The PIN block has a fixed size and "short" is only five characters.
    QTest::newRow("P310 short block") << frame("P310", fs() + "01" + fs() + "short") << int(Code(Rc::PadReply))
                                      << QByteArray();
}

void TestPad::parserBounds()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, rc);
    QFETCH(QByteArray, fieldA);
    PadReply reply;
    QCOMPARE(Parse_Pad_Reply(frame.constData(), static_cast<size_t>(frame.size()), reply), rc);
    // The content of a refused reply is not specified here, so field A is compared only on
    // success.
    if (rc == 1)
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(reply.A), reply.aLength), fieldA);
}

void TestPad::keyCommands()
{
    signpad::Config config;
    config.padSignIndex = "12";
    config.padPinIndex = "34";
    config.padKeyBlock = std::string(128, '\x5C');
    QVERIFY(pad.start(config));
    // The key starts with 0x1C, the separator byte itself, so key data in a frame has to be taken
    // by length and not by searching for separators.
    const uint8_t key[16] = {0x1C, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    QVERIFY(Set_Sign_Key(PadFixture::kPort, "01", key) > 0);
    QVERIFY(Set_Pin_Key(PadFixture::kPort, "01", key) > 0);

    char index[3] = "01";
    uint8_t block[128];
    // A filler that differs from the pad's 0x5C shows that the block was really overwritten by the
    // answer.
    std::memset(block, 0x11, sizeof block);
    QCOMPARE(Download_Sign_Key(PadFixture::kPort, index, block), 1);
    QCOMPARE(QByteArray(index, 2), QByteArray("12"));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(block), 128), QByteArray(128, '\x5C'));
    // Index and block are both input and output: the first download left "12" and the pad's block
    // in them, so both are set again. Copying two bytes keeps the terminator.
    std::memcpy(index, "01", 2);
    std::memset(block, 0x11, sizeof block);
    QCOMPARE(Download_Pin_Key(PadFixture::kPort, index, block), 1);
    QCOMPARE(QByteArray(index, 2), QByteArray("34"));

    QCOMPARE(pad.sim->commands(), (std::vector<std::string>{"S200", "P200", "S100", "P100"}));
    // Frame lengths on the wire: 36, 36, 148, 148.
    std::vector<uint8_t> sent = pad.sim->fromHost();
    // The body of S200 is three separators, a two-digit index, a separator and a 16-byte key: 22
    // bytes, plus 14 of envelope makes 36. A 128-byte block in place of the key adds 112, which
    // gives 148.
    QCOMPARE(sent.size(), size_t(36 + 36 + 148 + 148));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(sent.data()) + 1, 8), QByteArray("0036S200"));
    QVERIFY(PadFixture::portClosed());
}

void TestPad::signature()
{
    signpad::Config config;
    // 48 + 16 = 64 bytes of image, which is why the output below starts with "0064".
    config.signatureImage = std::string(48, '\x33') + "abcdefghijklmnop";
    QVERIFY(pad.start(config));
    const char display[] = "20240131        000000012345            ";
    uint8_t signature[kSignatureOutSize];
    uint8_t van[kVanSignatureOutSize];
    int signatureLength = 0, vanLength = 0;
    char index[2];
    QCOMPARE(Sign_Signpad(PadFixture::kPort, 1, display, signature, &signatureLength, index, van,
                          &vanLength),
             1);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(signature), signatureLength),
             QByteArray("0064") + bytes(config.signatureImage));
    QCOMPARE(QByteArray(index, 2), QByteArray("07"));
    // The same pattern with an index in front: "01", then the length "0016", then the 16
    // characters of data.
    QCOMPARE(QByteArray(reinterpret_cast<char*>(van), vanLength), QByteArray("010016VANSIGNATUREDATA"));

    // S300 on the wire: 88 bytes, the amount from characters 17-28.
    std::vector<uint8_t> sent = pad.sim->fromHost();
    QCOMPARE(sent.size(), size_t(88));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(sent.data()) + 1, 8), QByteArray("0088S300"));
    // The amount is the last field of the frame: its 12 characters plus ETX and the four check
    // characters are the final 17 bytes, so it starts at 88 - 17 = 71.
    QCOMPARE(QByteArray(reinterpret_cast<char*>(sent.data()) + 88 - 17, 12), QByteArray("000000012345"));
    // Neither the master key nor the signature appears in the log.
    const QByteArray log = pad.logText();
    QVERIFY(!log.contains(QByteArray(Library_Keys().masterKey, 16)));
    QVERIFY(!log.contains("VANSIGNATUREDATA"));
    QVERIFY(PadFixture::portClosed());
}

void TestPad::signatureFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("rc");
    QTest::newRow("nak run") << Fault::Nak << int(Code(Rc::PadNak));
    // The same fault gives PadNak in the status exchange; the S300 exchange has its own read path,
    // which waits through the ESC answers until the time is up.
    QTest::newRow("esc run") << Fault::EscAnswer << int(Code(Rc::PadTimeout));
    QTest::newRow("bad length") << Fault::BadLengthDigits << int(Code(Rc::PadReply));
    QTest::newRow("over-long length") << Fault::OverLongLength << int(Code(Rc::PadReply));
    QTest::newRow("split chunks") << Fault::SplitChunks << 1;
    QTest::newRow("wrong crc") << Fault::WrongCrc << 1;
}

void TestPad::signatureFaults()
{
    QFETCH(Fault, fault);
    QFETCH(int, rc);
    signpad::Config config;
    config.faults["S300"] = fault;
    config.chunkBytes = 20;
    config.chunkPauseMs = 5;
    QVERIFY(pad.start(config));
    const char display[] = "20240131        000000000100            ";
    uint8_t signature[kSignatureOutSize];
    uint8_t van[kVanSignatureOutSize];
    char index[2];
    // Both length outputs are optional, so null is passed for them here.
    QCOMPARE(Sign_Signpad(PadFixture::kPort, 1, display, signature, nullptr, index, van, nullptr), rc);
    QVERIFY(PadFixture::portClosed());
}

void TestPad::readsWithoutOpenPort()
{
    QVERIFY(pad.start());
    QCOMPARE(CheckACK(), int(Code(Rc::ReadPortNotOpen)));
    // Full size on purpose: a buffer that is too small is refused with -1 before the port state is
    // looked at, and that would hide the result wanted here.
    std::vector<uint8_t> reply(kPadReplySize);
    QCOMPARE(ReadSerial_SignPad(reply), int(Code(Rc::ReadPortNotOpen)));
    const QByteArray log = pad.logText();
    QVERIFY2(log.contains("(Error) Comport_stat is not equal true. (Com_Signpad - CheckACK)"), log.constData());
    QVERIFY2(log.contains("(Error) Comport_stat is not equal true. (Com_Signpad - ReadSerial_SignPad)"),
             log.constData());
    QVERIFY(pad.sim->fromHost().empty());
}

// Outputs shorter than what the pad's answer may fill are refused with -1
// before the port is opened: the pad receives nothing.
void TestPad::shortOutputsRefusedBeforeThePad()
{
    QVERIFY(pad.start());
    const std::string frame = Build_Status_Frame();
    // One byte below the minimum, the closest size that must be refused. The 0x5A filler shows
    // afterwards that nothing was written.
    std::vector<uint8_t> small(kPadMinFrame - 1, 0x5A);
    QCOMPARE(Com_Signpad(PadFixture::kPort, 1000, frame.data(), int(frame.size()), small), -1);
    QCOMPARE(Com_Signpad_real_s300(PadFixture::kPort, 1000, frame.data(), int(frame.size()), small), -1);
    QCOMPARE(ReadSerial_SignPad(small), -1);
    QCOMPARE(small, std::vector<uint8_t>(kPadMinFrame - 1, 0x5A));
    char index[3] = "01";
    uint8_t block[128] = {};
    // The index needs room for two characters. One character and an empty span are both refused.
    QCOMPARE(Download_Sign_Key(PadFixture::kPort, std::span(index, 1), block), -1);
    QCOMPARE(Download_Pin_Key(PadFixture::kPort, std::span<char>(), block), -1);
    const char display[] = "20240131        000000012345            ";
    std::vector<uint8_t> signature(kSignatureOutSize), van(kVanSignatureOutSize);
    char signIndex[2];
    // Each of the two calls shortens only one output, so each size check is proved by itself.
    QCOMPARE(Sign_Signpad(PadFixture::kPort, 1, display, std::span(signature).first(kSignatureOutSize - 1), nullptr,
                          signIndex, van, nullptr),
             -1);
    QCOMPARE(Sign_Signpad(PadFixture::kPort, 1, display, signature, nullptr, signIndex,
                          std::span(van).first(10), nullptr),
             -1);
    QVERIFY(pad.sim->fromHost().empty());
    QVERIFY(PadFixture::portClosed());
}

void TestPad::sendOnly()
{
    QVERIFY(pad.start());
    const std::string frame = Build_Qr_Frame(std::string(288, '\x01'), "QRTEXT1", 30);
    // The 288 bytes of image data go in whole; the other 37 bytes are the envelope, the text and
    // the remaining fields.
    QCOMPARE(frame.size(), size_t(288 + 37));
    QCOMPARE(Com_Signpad_Send(PadFixture::kPort, 5000, frame.data(), static_cast<int>(frame.size())), 1);
    // Sending returns without waiting for an answer, so the simulator may not have read the frame
    // yet. This check also keeps front() below from running on an empty list.
    QVERIFY(pad.sim->waitForCommands(1, std::chrono::seconds(2)));
    QCOMPARE(pad.sim->commands().front(), std::string("D800"));
    QVERIFY(PadFixture::portClosed());
}

void TestPad::dumpsAreMasked()
{
    // Keys, PIN blocks, signature data and keyed numbers never reach the log.
    const std::string key(16, 'K');
    std::string s200 = Build_Pad_Frame("S200", fs(3) + "01" + fs() + key);
    std::string masked = Mask_Pad_Frame(s200.data(), s200.size());
    // Masking replaces characters one for one, so the dump keeps the frame's length and its field
    // positions.
    QCOMPARE(masked.size(), s200.size());
    QVERIFY(masked.find(key) == std::string::npos);
    QVERIFY(masked.find(std::string(16, '*')) != std::string::npos);

    std::string d310 = Build_Pad_Frame("D310", fs() + "0123456789" + fs(4));
    masked = Mask_Pad_Frame(d310.data(), d310.size());
    QVERIFY(masked.find("0123456789") == std::string::npos);
    // Keyed digits keep the first two and last two: "0123456789" becomes "01******89".
    QVERIFY(masked.find("01******89") != std::string::npos);
    // A chunk that ends inside the keyed digits is masked whole.
    masked = Mask_Pad_Frame(d310.data(), 16);
    // Ten bytes come before the digits: STX, length, command and one separator. A cut at 16 leaves
    // "012345", and since the end of the field is not visible, no digit may be shown.
    QCOMPARE(QByteArray(masked.data() + 10, 6), QByteArray("******"));

    std::string p310 = Build_Pad_Frame("P310", fs() + "01" + fs() + std::string(16, 'P') + fs(3));
    masked = Mask_Pad_Frame(p310.data(), p310.size());
    QVERIFY(masked.find(std::string(16, 'P')) == std::string::npos);
    QVERIFY(masked.find("01") != std::string::npos);

    // The 0810 status reply has nothing to hide.
    std::string s0810 = Build_Pad_Frame("0810", fs(3) + "01" + fs() + "YYY" + fs() + "0101");
    QCOMPARE(Mask_Pad_Frame(s0810.data(), s0810.size()), s0810);
}

void TestPad::simulatorTraceIsOwnerOnly()
{
    // The simulator's trace holds both directions in clear (the master key of
    // S300, keyed digits, PIN blocks): only its owner may read it, whatever
    // the umask.
    QTemporaryDir traceDir;
    QVERIFY(traceDir.isValid());
    const std::string trace = traceDir.filePath("pad.trace").toStdString();
    // With this umask a file created with the usual 0666 would end up as 0644, so the check below
    // can fail if the mode is not set explicitly. The umask belongs to the whole process.
    const mode_t oldMask = ::umask(0022);
    signpad::Config config;
    config.tracePath = trace;
    // The result is kept and checked only after the umask is restored, because a failing QVERIFY
    // would return at once and leave the changed umask to later tests.
    const bool started = pad.start(config);
    ::umask(oldMask);
    QVERIFY(started);
    char capabilities[6] = "  XXX";
    QCOMPARE(Check_SignPad(PadFixture::kPort, capabilities), 1);
    // The simulator is stopped before its trace is read, so that it is no longer writing to the
    // file.
    pad.stop();
    QCOMPARE(fileMode(trace), 0600);
    std::ifstream in(trace);
    // The extra parentheses keep the compiler from reading this line as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Shows that the trace really recorded traffic; an empty file with the right mode would prove
    // nothing.
    QVERIFY(text.find("PC>PAD") != std::string::npos);
}

// Runs the tests with a core application, so no display is needed. The .moc file has to be
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPad)
#include "trovik/tests/test_pad.moc"
