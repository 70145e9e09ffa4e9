// The pad input exports (trv_PAD, trv_PAD_DispMsg, trvGetInfo, trvGetPass)
// against the simulated pad on a pseudo-terminal, with the scripted dialog
// host standing in for the window.
#include "trovik/tests/pad_fixture.h"

#include "trovik/dialogs/dialog_host.h"
#include "trovik/include/trovik.h"
#include "trovik/pad/pad_input.h"
#include "trovik/pad/pad_protocol.h"
#include "trovik/serial/serial_port.h"
#include "trovik/support/cp949.h"
#include "trovik/support/popup.h"
#include "trovik/support/result_codes.h"

#include <chrono>
#include <cstring>
#include <future>

using namespace trovik;
using namespace std::chrono_literals;
using signpad::Fault;
using Clock = std::chrono::steady_clock;

// Registers the simulator's fault enum with QVariant. The Fault column of padFaults_data and the
// matching QFETCH in padFaults don't compile without it.
Q_DECLARE_METATYPE(signpad::Fault)

namespace {

QByteArray cp949(const char* utf8) { return QByteArray::fromStdString(Utf8_To_Cp949(utf8)); }

// The bytes the PC sent after the D300 frame.
std::vector<uint8_t> afterDataFrame(const std::vector<uint8_t>& sent)
{
    // The search takes the start byte 0x02 followed by the length digits 0018 and the command
    // D300. The same 18 is the number of bytes skipped, so the result begins right behind the
    // whole frame. The loop bound keeps both the comparison and the skip inside the recorded
    // bytes.
    const std::string d300 = "0018D300";
    for (size_t i = 0; i + 18 <= sent.size(); ++i)
        if (sent[i] == 0x02 && std::memcmp(sent.data() + i + 1, d300.data(), 8) == 0)
            return {sent.begin() + static_cast<long>(i) + 18, sent.end()};
    // A missing frame and a frame with nothing behind it both give an empty vector. The caller
    // therefore has to check the size before it looks at the bytes.
    return {};
}

}  // namespace

// Each test starts the simulated pad itself, since the pad's configuration differs from test to
// test, then calls an export and looks at three places: the return code with the output buffer,
// what the scripted host was asked to show, and what the simulator received. QtTest runs init and
// cleanup around each test function and each data row, so none of these carry over.
class TestPadInput : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        host = std::make_unique<ScriptedDialogHost>();
        // One host object serves as both dialog host and popup presenter, so prompts(), popups()
        // and modalRuns() all count on the same object. The library gets a bare pointer; the test
        // keeps the ownership.
        Set_Dialog_Host(host.get());
        Set_Popup_Presenter(host.get());
        Set_Pad_Time_Scale(40);   // the pad's silences and pauses cost 40 per cent
    }
    void cleanup()
    {
        pad.stop();
        // The library's pointers are cleared before host.reset() destroys the object they point
        // to. This also runs after a failed check has left a test early, as does the return to a
        // time scale of 100.
        Set_Dialog_Host(nullptr);
        Set_Popup_Presenter(nullptr);
        host.reset();
        Set_Pad_Time_Scale(100);
    }

    void keyedDigits();
    void keyedDataOverItsOutputRefused();
    void noKeyWithinTheWait();
    void emptyReadsAccepted_data();
    void emptyReadsAccepted();
    void noPadConfigured();
    void noSettingsFile();
    void escapeOnThePc_data();
    void escapeOnThePc();
    void cancelOnThePad();
    void callersPrompt();
    void padFaults_data();
    void padFaults();
    void statusFaultsShowThePopup();
    void noDataInput();
    void getInfo();
    void getPass_data();
    void getPass();
    void secondExchangeIsRefused();
    void markLeftBehind();

private:
    PadFixture pad;
    std::unique_ptr<ScriptedDialogHost> host;
};

void TestPadInput::keyedDigits()
{
    QVERIFY(pad.start());
    char out[2048];
    // The filling shows that the export ends its text itself: without the NUL, QByteArray(out)
    // would run on into the x bytes and the comparison would fail.
    std::memset(out, 'x', sizeof out);
    QCOMPARE(trv_PAD(out, 30), 1);
    QCOMPARE(QByteArray(out), QByteArray("0123456789"));
    QCOMPARE(pad.sim->commands(), (std::vector<std::string>{"0800", "D300"}));
    QCOMPARE(host->prompts().size(), size_t(1));
    QCOMPARE(QByteArray::fromStdString(host->prompts().front()),
             cp949("현금영수증 신분정보를 입력해주세요 !  [터치 취소]"));
    // The log holds the digits only masked.
    const QByteArray log = pad.logText();
    // Ten digits are logged with the first two and last two readable and six stars between:
    // 0123456789 becomes 01******89. The third check looks for the same digits as hex character
    // codes, the form a byte dump of the reply would have.
    QVERIFY(log.contains("POS_SEND: rc=1, output_msg=01******89"));
    QVERIFY(!log.contains("0123456789"));
    QVERIFY(!log.contains("30313233343536373839"));
    QVERIFY(PadFixture::portClosed());
}

// Ten keyed digits need eleven bytes with the NUL: a shorter output is
// refused and left as it was.
void TestPadInput::keyedDataOverItsOutputRefused()
{
    QVERIFY(pad.start());
    char out[32];
    std::memset(out, 'x', sizeof out);
    QCOMPARE(Input_Signpad_Data(PadFixture::kPort, std::span(out, 10)), -1);
    // The refusal writes neither a part of the digits nor a NUL. The next call uses the same port
    // again, so the refused one must also have left it free to open.
    QCOMPARE(QByteArray(out, 10), QByteArray(10, 'x'));
    QVERIFY(pad.logText().contains("(Error) output of 10 bytes for 10 keyed ! (Input_Signpad_Data)"));
    QCOMPARE(Input_Signpad_Data(PadFixture::kPort, std::span(out, 11)), 1);
    QCOMPARE(QByteArray(out), QByteArray("0123456789"));
}

void TestPadInput::noKeyWithinTheWait()
{
    signpad::Config config;
    config.keyDelayMs = -1;   // the customer never confirms
    QVERIFY(pad.start(config));
    char out[64];
    QCOMPARE(trv_PAD(out, 0), int(Code(Rc::PadTimeout)));
    // On a timeout the caller gets an empty string, although the buffer was not initialised before
    // the call.
    QCOMPARE(out[0], '\0');
    // The escapes reach the simulator independently of the export's return, so the test waits up
    // to two seconds for five of them.
    QVERIFY(pad.sim->waitForEscapes(5, 2s));
    const std::vector<uint8_t> after = afterDataFrame(pad.sim->fromHost());
    // This check has to come before the loop, which would pass without comparing anything if the
    // vector were empty.
    QVERIFY(after.size() >= 5);
    for (uint8_t b : after)
        QCOMPARE(b, uint8_t(0x1B));
    QVERIFY(pad.logText().contains("Read_Com Time-Out REPLY ! (ReadSignpadData)"));
    QVERIFY(PadFixture::portClosed());
}

void TestPadInput::emptyReadsAccepted_data()
{
    QTest::addColumn<int>("waitCount");
    QTest::newRow("0 seconds") << 0;
    // The wait count is in reads of half a second, so one second is 2.
    QTest::newRow("1 second") << 2;
}

// Drives the dialog's read step directly, without trv_PAD. With a wait count of 2, the loop
// accepts reads 0, 1 and 2 as empty, and the fourth read returns the timeout code. With 0, the
// second read already does.
void TestPadInput::emptyReadsAccepted()
{
    // wait count + 1 empty reads are accepted; the next one ends the wait.
    QFETCH(int, waitCount);
    QVERIFY(pad.start());
    Set_Pad_Time_Scale(10);
    // Since no export runs here, the test opens the port itself and has to close it at the end. A
    // port left open makes the next exchange fail as in use, as markLeftBehind shows.
    QCOMPARE(Open_Pad_Port(PadFixture::kPort, 500, 500), 1);
    std::vector<uint8_t> reply(kPadReplySize);
    SignpadInputDlg dialog(PadFixture::kPort, SignpadInputDlg::kDataMode, waitCount, reply);
    for (int i = 0; i <= waitCount; ++i)
        QCOMPARE(dialog.ReadSignpadData(), 0);
    QCOMPARE(dialog.ReadSignpadData(), int(Code(Rc::PadTimeout)));
    QVERIFY(pad.sim->waitForEscapes(5, 2s));
    Close_Signpad_Port();
}

void TestPadInput::noPadConfigured()
{
    // The second argument is the pad port written to the settings; 0 means that no pad is set up.
    QVERIFY(pad.start({}, 0));
    char out[64];
    QCOMPARE(trv_PAD(out, 30), int(Code(Rc::Invalid)));
    QCOMPARE(host->popups().size(), size_t(1));
    QCOMPARE(QByteArray::fromStdString(host->popups().front()), cp949("싸인패드 확인 요망"));
    QCOMPARE(host->modalRuns(), 0);
    // Gives bytes that were sent by mistake time to arrive, as the emptiness check could otherwise
    // pass too early.
    QThread::msleep(50);
    QVERIFY(pad.sim->fromHost().empty());
}

void TestPadInput::noSettingsFile()
{
    QVERIFY(pad.start());
    // The file is removed only after the start, so the pad is present and running and the missing
    // settings are the sole reason for the refusal.
    QVERIFY(QFile::remove(pad.dir->filePath("TrovikCfg.ini")));
    char out[64];
    QCOMPARE(trv_PAD(out, 30), int(Code(Rc::SettingsFile)));
    QCOMPARE(trv_PAD_DispMsg(out, 30, "x"), int(Code(Rc::SettingsFile)));
    QVERIFY(pad.sim->fromHost().empty());
}

void TestPadInput::escapeOnThePc_data()
{
    QTest::addColumn<int>("action");
    // The action is carried as an int, which QtTest can store without a metatype declaration; the
    // test casts it back.
    QTest::newRow("escape") << int(ScriptedDialogHost::Action::Escape);
    QTest::newRow("click on the prompt") << int(ScriptedDialogHost::Action::Click);
}

void TestPadInput::escapeOnThePc()
{
    QFETCH(int, action);
    signpad::Config config;
    config.keyDelayMs = -1;
    QVERIFY(pad.start(config));
    Set_Pad_Time_Scale(100);   // the real timing: reads of half a second
    // The press is queued before the call because trv_PAD blocks until the exchange is over.
    host->push(static_cast<ScriptedDialogHost::Action>(action), 300ms);
    char out[64];
    auto started = Clock::now();
    QCOMPARE(trv_PAD(out, 30), int(Code(Rc::Cancelled)));
    // The press came 300 ms after the window; the reader sees it after its
    // current read (about half a second), then the port is closed.  Generous.
    auto elapsed = Clock::now() - started;
    // The expected time is about 300 ms plus one read of 500 ms, so 800 ms. The limit leaves 1.7
    // seconds for closing and a slow machine, yet stays far below the 30 second wait.
    QVERIFY2(elapsed < 2500ms, qPrintable(QString::number(
                                   std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count())));
    QVERIFY(pad.sim->waitForEscapes(5, 2s));
    QVERIFY(PadFixture::portClosed());
}

void TestPadInput::cancelOnThePad()
{
    signpad::Config config;
    config.customerCancels = true;
    QVERIFY(pad.start(config));
    char out[64];
    // A cancel on the pad gives the same code as an elapsed wait. Rc::Cancelled is what the caller
    // gets for a press on the PC, as in escapeOnThePc.
    QCOMPARE(trv_PAD(out, 30), int(Code(Rc::PadTimeout)));
    QVERIFY(PadFixture::portClosed());
}

void TestPadInput::callersPrompt()
{
    QVERIFY(pad.start());
    char out[64];
    // The percent sign must come through unchanged, so the message can't be used as a format
    // string, and <br> becomes a line break. The plain trv_PAD afterwards shows the standard
    // prompt again: the caller's text holds for one call.
    const QByteArray message = "50%<br>" + cp949("할인");
    QCOMPARE(trv_PAD_DispMsg(out, 30, message.constData()), 1);
    QCOMPARE(QByteArray(out), QByteArray("0123456789"));
    QCOMPARE(trv_PAD(out, 30), 1);
    QCOMPARE(host->prompts().size(), size_t(2));
    QCOMPARE(QByteArray::fromStdString(host->prompts()[0]), "50%\n" + cp949("할인"));
    QCOMPARE(QByteArray::fromStdString(host->prompts()[1]),
             cp949("현금영수증 신분정보를 입력해주세요 !  [터치 취소]"));

    // A message longer than the prompt holds is cut at a character boundary.
    QByteArray longMessage = "A" + cp949("가").repeated(600);
    QCOMPARE(trv_PAD_DispMsg(out, 30, longMessage.constData()), 1);
    QCOMPARE(QByteArray::fromStdString(host->prompts()[2]), "A" + cp949("가").repeated(511));
}

// The rows fall into four groups: a malformed length is a bad reply, a reply that doesn't complete
// runs into the timeout, a D300 that isn't acknowledged gives Rc::Invalid, and the last three
// faults are tolerated, with the digits delivered as usual.
void TestPadInput::padFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("rc");
    QTest::newRow("bad length") << Fault::BadLengthDigits << int(Code(Rc::PadReply));
    QTest::newRow("over-long length") << Fault::OverLongLength << int(Code(Rc::PadReply));
    QTest::newRow("truncated") << Fault::Truncated << int(Code(Rc::PadTimeout));
    QTest::newRow("esc run") << Fault::EscRun << int(Code(Rc::PadTimeout));
    QTest::newRow("nak to D300") << Fault::Nak << int(Code(Rc::Invalid));
    QTest::newRow("esc to D300") << Fault::EscAnswer << int(Code(Rc::Invalid));
    QTest::newRow("silence to D300") << Fault::Silence << int(Code(Rc::Invalid));
    QTest::newRow("two ack") << Fault::TwoAck << 1;
    QTest::newRow("split chunks") << Fault::SplitChunks << 1;
    QTest::newRow("wrong crc") << Fault::WrongCrc << 1;
}

void TestPadInput::padFaults()
{
    QFETCH(Fault, fault);
    QFETCH(int, rc);
    signpad::Config config;
    // The fault is tied to D300, so the 0800 status exchange before it still succeeds and the data
    // step is reached.
    config.faults["D300"] = fault;
    QVERIFY(pad.start(config));
    char out[64];
    QCOMPARE(trv_PAD(out, 5), rc);
    if (rc == 1)
        QCOMPARE(QByteArray(out), QByteArray("0123456789"));
    else
        QCOMPARE(out[0], '\0');
    QVERIFY(PadFixture::portClosed());
}

void TestPadInput::statusFaultsShowThePopup()
{
    signpad::Config config;
    config.faults["0800"] = Fault::Nak;
    QVERIFY(pad.start(config));
    char out[64];
    QCOMPARE(trv_PAD(out, 5), int(Code(Rc::PadNak)));
    QCOMPARE(host->popups().size(), size_t(1));
    QCOMPARE(host->modalRuns(), 0);
    // The running simulator is reconfigured in place. The NAK must be cleared first, or the second
    // call would stop there again and not get as far as the sign key. The popup count of 2 below
    // is the total of both calls.
    config.faults.clear();
    config.signKeyIndex = "0";
    pad.sim->setConfig(config);
    QCOMPARE(trv_PAD(out, 5), int(Code(Rc::NoSignKey)));
    QCOMPARE(host->popups().size(), size_t(2));
}

void TestPadInput::noDataInput()
{
    signpad::Config config;
    // The third letter stands for data input. With N there, the call ends before the window opens.
    config.capabilities = "YYN";
    QVERIFY(pad.start(config));
    char out[64];
    QCOMPARE(trv_PAD(out, 5), int(Code(Rc::NoDataInput)));
    QCOMPARE(host->modalRuns(), 0);
}

void TestPadInput::getInfo()
{
    QVERIFY(pad.start({}, 0));   // the port comes from the caller, not the file
    char out[64];
    QCOMPARE(trvGetInfo(1, 0, 5, out), int(Code(Rc::BadPort)));
    QCOMPARE(trvGetInfo(1, PadFixture::kPort, 5, out), 1);
    QCOMPARE(QByteArray(out), QByteArray("0123456789"));
    // The call with port 0 sent nothing. The successful one asks for the status twice before D300,
    // where trv_PAD in keyedDigits asks once.
    QCOMPARE(pad.sim->commands(), (std::vector<std::string>{"0800", "0800", "D300"}));
}

void TestPadInput::getPass_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("keyNumbers");
    QTest::addColumn<int>("rc");
    // The successful result is the length of the output: 2 characters of key index plus 16 of PIN
    // block make 18. The second row differs only in the last digits of the key numbers, the third
    // only in the second capability letter.
    QTest::newRow("PIN entered") << "YYY" << "0101" << 18;
    QTest::newRow("no PIN key") << "YYY" << "0100" << int(Code(Rc::NoPinKey));
    QTest::newRow("no PIN function") << "YNY" << "0101" << int(Code(Rc::NoPinFunction));
}

void TestPadInput::getPass()
{
    QFETCH(QString, letters);
    QFETCH(QString, keyNumbers);
    QFETCH(int, rc);
    signpad::Config config;
    config.capabilities = letters.toStdString();
    config.keyNumbers = keyNumbers.toStdString();
    QVERIFY(pad.start(config));
    char out[32] = {};
    QCOMPARE(trvGetPass(1, PadFixture::kPort, 15000, out), rc);
    if (rc != 18) {
        QCOMPARE(host->modalRuns(), 0);
        return;
    }
    QCOMPARE(QByteArray(out, 2), QByteArray::fromStdString(config.pinKeyIndex));
    QCOMPARE(QByteArray(out + 2, 16), QByteArray::fromStdString(config.pinBlock));
    QCOMPARE(QByteArray::fromStdString(host->prompts().front()), cp949("비밀번호를 입력해주세요 !  [터치 취소]"));
    // P300 carries the amount as "%12s" of "%012d".
    std::vector<uint8_t> sent = pad.sim->fromHost();
    // The amount 15000 is sent as 000000015000 behind four 0x1C separators. The literal is split
    // after the last separator because a hex escape takes in all hex digits that follow, so the
    // zeros would become part of it.
    QVERIFY(QByteArray(reinterpret_cast<char*>(sent.data()), static_cast<int>(sent.size()))
                .contains("0030P300\x1C\x1C\x1C\x1C" "000000015000\x03"));
    const QByteArray log = pad.logText();
    // All 18 characters are starred here, unlike keyed digits, which keep four readable.
    QVERIFY(log.contains("POS_SEND: rc=1, output_msg=" + QByteArray(18, '*')));
    QVERIFY(!log.contains(QByteArray::fromStdString(config.pinBlock).toHex().toUpper()));
}

void TestPadInput::secondExchangeIsRefused()
{
    signpad::Config config;
    config.keyDelayMs = 800;
    QVERIFY(pad.start(config));
    // The first exchange needs its own thread because trv_PAD blocks. Its digits are copied into a
    // QByteArray before the local buffer goes out of scope.
    auto first = std::async(std::launch::async, [] {
        char out[64];
        int rc = trv_PAD(out, 30);
        return std::make_pair(rc, QByteArray(out));
    });
    QVERIFY(pad.sim->waitForCommands(2, 3s));   // the first one waits for keys now
    char out[64];
    QCOMPARE(trv_PAD(out, 30), int(Code(Rc::PortInUse)));
    QCOMPARE(trvGetInfo(0, PadFixture::kPort, 30, out), int(Code(Rc::PortInUse)));
    QCOMPARE(trv_PAD(out, 30), int(Code(Rc::PortInUse)));   // refused as long as it runs
    auto [rc, digits] = first.get();
    QCOMPARE(rc, 1);
    QCOMPARE(digits, QByteArray("0123456789"));
    // The three refused calls sent nothing to the pad and didn't disturb the running exchange.
    QCOMPARE(pad.sim->commands(), (std::vector<std::string>{"0800", "D300"}));
    QCOMPARE(trv_PAD(out, 30), 1);
}

void TestPadInput::markLeftBehind()
{
    QVERIFY(pad.start());
    // An exchange that ended without its close step.
    QCOMPARE(Open_Pad_Port(PadFixture::kPort, 500, 500), 1);
    char out[64];
    // With no exchange running, the first call is still refused but clears the mark, so the second
    // one succeeds. In secondExchangeIsRefused, the repeated calls stay refused because the port
    // is really in use.
    QCOMPARE(trv_PAD(out, 30), int(Code(Rc::PortInUse)));
    QCOMPARE(trv_PAD(out, 30), 1);
    QCOMPARE(QByteArray(out), QByteArray("0123456789"));
}

// Without a QApplication the library's Qt windows stay out of play, and the scripted host receives
// the prompts.
QTEST_GUILESS_MAIN(TestPadInput)
#include "trovik/tests/test_padinput.moc"
