// The cashier's windows of the card library on the offscreen platform: the
// signature window (pen trace, the three buttons and their keys, re-enter,
// cancel at the desk and on the pad, the time-out) and the loyalty points
// window (stored numbers, keypad, the three ways out, the reset of the
// stored numbers, the pad's number and "Clear").  The windows are the
// library's Qt plugin, driven by clicking their buttons against the
// simulated sign pad.
#include "trovik/tests/pad_fixture.h"

#include "trovik/dialogs/dialog_host.h"
#include "trovik/pad/pad_protocol.h"
#include "trovik/points/orvel_points.h"
#include "trovik/serial/serial_port.h"
#include "trovik/sign/signature.h"
#include "trovik/support/cp949.h"
#include "trovik/support/result_codes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace trovik;
using namespace std::chrono_literals;

namespace {

QWidget* visibleWindow(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

template <class T = QAbstractButton>
T* child(QWidget* window, const char* name)
{
    return window->findChild<T*>(QLatin1String(name));
}

// A script of steps run on the event loop every 20 ms while the library's
// modal window runs its own loop inside the call: each step waits until its
// condition holds on the window, then acts.  A step that never sees its
// condition leaves the window to the test's failure path (which presses
// "거래 취소" or "사용 안함" so that the call returns).
struct Step {
    std::function<bool(QWidget*)> when;
    std::function<void(QWidget*)> act;
};

class Script {
public:
    Script(const char* window, std::vector<Step> steps, const char* rescue)
        : window_(window), steps_(std::move(steps)), rescue_(rescue)
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { tick(); });
        timer_.start();
        started_.start();
    }
    bool finished() const { return next_ == steps_.size(); }
    size_t reached() const { return next_; }

private:
    void tick()
    {
        QWidget* w = visibleWindow(window_);
        if (!w)
            return;
        if (next_ < steps_.size()) {
            if (steps_[next_].when(w)) {
                steps_[next_].act(w);
                ++next_;
            } else if (started_.elapsed() > 20000) {
                // Stuck: end the call so that the test can report it.
                if (auto* b = child(w, rescue_))
                    QTest::mouseClick(b, Qt::LeftButton);
                next_ = steps_.size() + 1;
            }
        }
    }

    const char* window_;
    std::vector<Step> steps_;
    const char* rescue_;
    size_t next_ = 0;
    QTimer timer_;
    QElapsedTimer started_;
};

void click(QWidget* window, const char* name)
{
    auto* b = child(window, name);
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

bool enabled(QWidget* window, const char* name) { return child(window, name)->isEnabled(); }

QString text(QWidget* window, const char* name)
{
    if (auto* label = child<QLabel>(window, name))
        return label->text();
    if (auto* edit = child<QLineEdit>(window, name))
        return edit->text();
    return child(window, name)->text();
}

// Which of done, re-enter and cancel are enabled, as "DRC" with "-" for off.
QString signButtons(QWidget* w)
{
    return QString(enabled(w, "signDone") ? "D" : "-") + (enabled(w, "signReenter") ? "R" : "-") +
           (enabled(w, "signCancel") ? "C" : "-");
}

const QString kWaiting = QStringLiteral("싸인패드 전자서명 입력 대기");
const QString kComplete = QStringLiteral("싸인패드 전자서명 입력 완료");
const QString kTooFew = QStringLiteral("전자서명 데이터 크기 오류 [전자서명 재입력 요망]");
const QString kTimedOut = QStringLiteral("전자서명 입력시간 초과 [전자서명 재입력 요망]");

bool showing(QWidget* w, const QString& status) { return text(w, "signPrompt") == status; }

// Presses the left button on the prompt and moves by (30, 20): the window's
// move.
QPoint drag(QWidget* w)
{
    QWidget* prompt = child<QWidget>(w, "signPrompt");
    const QPoint start = w->pos();
    QTest::mousePress(prompt, Qt::LeftButton, {}, QPoint(5, 5));
    const QPoint to = prompt->mapToGlobal(QPoint(35, 25));
    QMouseEvent move(QEvent::MouseMove, QPointF(35, 25), QPointF(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(prompt, &move);
    QTest::mouseRelease(prompt, Qt::LeftButton, {}, QPoint(35, 25));
    return w->pos() - start;
}

int commandCount(const PadFixture& pad, const char* command)
{
    const std::vector<std::string> commands = pad.sim->commands();
    return int(std::count(commands.begin(), commands.end(), command));
}

bool bold(QWidget* w, const char* name) { return child(w, name)->font().bold(); }

QColor promptColour(QWidget* w)
{
    return child<QLabel>(w, "signPrompt")->palette().color(QPalette::WindowText);
}

QImage drawing(QWidget* w) { return child<QWidget>(w, "signArea")->grab().toImage(); }

// The pixel inside the 3 x 3 square of the simulator's pen point i (x is
// 1 + i, y is i; the square's left column 2x - 1, its top row y).
bool inked(const QImage& image, int i)
{
    return image.pixelColor(2 * (1 + i) - 1 + 1, i + 1) == QColor(Qt::black);
}

}  // namespace

class TestCashierWindowsQt : public QObject {
    Q_OBJECT

private slots:
    void init() { Sign_End_Flag = 1; }
    void cleanup()
    {
        Set_Pad_Time_Scale(100);
        Sign_End_Flag = 0;
        pad.stop();
    }

    void signKeys_data();
    void signKeys();
    void signatureThenDone();
    void correctionOnThePadClearsTheDrawing();
    void reenterAfterTooFewPoints();
    void cancelAtTheDeskAndTheCloseRequest();
    void cancelOnThePadWaitsForTheCashier();
    void timeOutThenReenter();
    void autoFlagClosesByItself();

    void pointsExits_data();
    void pointsExits();
    void pointsShortNumberWarns();
    void pointsResetStoredNumbers();
    void pointsNumberFromThePadAndClear();
    void pointsTimeOut();

private:
    bool startPad(signpad::Config config, int signPort = PadFixture::kPort)
    {
        if (!pad.start(config, signPort))
            return false;
        return QFile::link(QStringLiteral(TROVIK_QT_PLUGIN_FILE), pad.dir->filePath("libtrovik_qt.so"));
    }
    static SignOptions options(bool autoClose = false, int timeoutReads = 60)
    {
        SignOptions o;
        o.autoClose = autoClose;
        o.minPoints = 20;
        o.timeoutReads = timeoutReads;
        return o;
    }
    int sign(const SignOptions& o) { return Run_Sign_Dialog(PadFixture::kPort, Sign_Prompt("000000001000"), o); }

    PadFixture pad;
};

void TestCashierWindowsQt::signKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("autoFlag");
    QTest::addColumn<int>("command");
    const int done = int(SignCommand::Done), re = int(SignCommand::ReEnter), cancel = int(SignCommand::Cancel),
              none = int(SignCommand::None);
    QTest::newRow("Enter") << int(TRV_QT_KEY_ENTER) << false << done;
    QTest::newRow("Enter with the auto flag") << int(TRV_QT_KEY_ENTER) << true << done;
    QTest::newRow("1") << int('1') << false << done;
    QTest::newRow("1 with the auto flag") << int('1') << true << none;
    QTest::newRow("2") << int('2') << false << re;
    QTest::newRow("3") << int('3') << false << cancel;
    QTest::newRow("Escape") << int(TRV_QT_KEY_ESCAPE) << false << cancel;
    QTest::newRow("Alt+F4") << int(TRV_QT_KEY_CLOSE) << true << cancel;
    QTest::newRow("4") << int('4') << false << none;
}

void TestCashierWindowsQt::signKeys()
{
    QFETCH(int, key);
    QFETCH(bool, autoFlag);
    QFETCH(int, command);
    QCOMPARE(int(Sign_Key_Command(key, autoFlag)), command);
}

void TestCashierWindowsQt::signatureThenDone()
{
    signpad::Config config;
    config.penPoints = 25;
    QVERIFY(startPad(config));
    QVERIFY(Qt_Dialogs_Active());
    QString buttonsComplete;
    QColor colour;
    bool doneBold = false, inkAt5 = false, blankBetween = true;
    Script script("SignpadDlg",
                  {{[](QWidget* w) { return showing(w, kComplete); },
                    [&](QWidget* w) {
                        colour = promptColour(w);
                        buttonsComplete = signButtons(w);
                        doneBold = bold(w, "signDone") && !bold(w, "signReenter");
                        const QImage image = drawing(w);
                        inkAt5 = inked(image, 5) && inked(image, 24);
                        blankBetween = image.pixelColor(200, 100) == QColor(Qt::white);
                        click(w, "signDone");
                    }}},
                  "signCancel");
    QCOMPARE(sign(options()), 1);
    QVERIFY(script.finished());
    QCOMPARE(colour, QColor(0, 0, 200));
    QCOMPARE(buttonsComplete, QStringLiteral("DRC"));
    QVERIFY(doneBold);
    QVERIFY(inkAt5);
    QVERIFY(blankBetween);
    QVERIFY(!visibleWindow("SignpadDlg"));
    QVERIFY(PadFixture::portClosed());
}

void TestCashierWindowsQt::correctionOnThePadClearsTheDrawing()
{
    // 32 points with the correction key after 10: the ten before it leave
    // the drawing, the 22 after it make the signature.
    signpad::Config config;
    config.penPoints = 32;
    config.penCorrectAfter = 10;
    QVERIFY(startPad(config));
    bool before = true, after = false;
    Script script("SignpadDlg",
                  {{[](QWidget* w) { return showing(w, kComplete); },
                    [&](QWidget* w) {
                        const QImage image = drawing(w);
                        before = inked(image, 5);
                        after = inked(image, 15);
                        QTest::keyClick(w, Qt::Key_1);
                    }}},
                  "signCancel");
    QCOMPARE(sign(options()), 1);
    QVERIFY(script.finished());
    QVERIFY(!before);
    QVERIFY(after);
}

void TestCashierWindowsQt::reenterAfterTooFewPoints()
{
    // Five points and the end marker are too few: the cashier re-enters
    // with the button; the pad gets ESC, then S400 again, and the second
    // signature is confirmed with "1".
    signpad::Config config;
    config.penPoints = 5;
    QVERIFY(startPad(config));
    QString tooFew, buttons;
    QColor colour;
    bool reenterBold = false;
    int escapesBefore = -1;
    Script script("SignpadDlg",
                  {{[](QWidget* w) { return showing(w, kTooFew); },
                    [&](QWidget* w) {
                        tooFew = text(w, "signPrompt");
                        colour = promptColour(w);
                        buttons = signButtons(w);
                        reenterBold = bold(w, "signReenter") && !bold(w, "signDone");
                        QTest::keyClick(w, Qt::Key_1);   // done does nothing before completion
                        escapesBefore = pad.sim->escapesReceived();
                        signpad::Config second = pad.sim->config();
                        second.penPoints = 25;
                        pad.sim->setConfig(second);
                        click(w, "signReenter");
                    }},
                   {[](QWidget* w) { return showing(w, kComplete); },
                    [&](QWidget* w) { QTest::keyClick(w, Qt::Key_1); }}},
                  "signCancel");
    QCOMPARE(sign(options()), 1);
    QVERIFY(script.finished());
    QCOMPARE(tooFew, QStringLiteral("전자서명 데이터 크기 오류 [전자서명 재입력 요망]"));
    QCOMPARE(colour, QColor(200, 0, 0));
    QCOMPARE(buttons, QStringLiteral("-RC"));
    QVERIFY(reenterBold);
    QCOMPARE(escapesBefore, 0);
    QVERIFY(pad.sim->escapesReceived() >= 5);
    QCOMPARE(commandCount(pad, "S400"), 2);
    QVERIFY(PadFixture::portClosed());
}

void TestCashierWindowsQt::cancelAtTheDeskAndTheCloseRequest()
{
    // The cardholder never signs.  Enter and "2" do nothing; the window's
    // close request (Alt+F4) cancels like "거래 취소".
    for (bool button : {true, false}) {
        signpad::Config config;
        config.penPoints = -1;
        QVERIFY(startPad(config));
        bool stillOpen = false;
        QString buttons;
        QPoint moved;
        Script script("SignpadDlg",
                      {{[&](QWidget* w) { return showing(w, kWaiting); },
                        [&](QWidget* w) {
                            buttons = signButtons(w);
                            moved = drag(w);   // a click anywhere drags the window
                            QTest::keyClick(w, Qt::Key_Return);
                            QTest::keyClick(w, Qt::Key_2);
                            stillOpen = w->isVisible();
                            if (button)
                                click(w, "signCancel");
                            else
                                w->close();
                        }}},
                      "signCancel");
        QCOMPARE(sign(options()), int(Code(Rc::Cancelled)));
        QVERIFY(script.finished());
        QVERIFY(stillOpen);
        QCOMPARE(buttons, QStringLiteral("--C"));
        QCOMPARE(moved, QPoint(30, 20));
        QVERIFY(pad.sim->escapesReceived() >= 5);
        QVERIFY(PadFixture::portClosed());
    }
}

void TestCashierWindowsQt::cancelOnThePadWaitsForTheCashier()
{
    // The cardholder touches cancel on the pad: the window stays open with
    // re-enter and cancel, and the cashier's cancel ends it with -4.
    signpad::Config config;
    config.penCancels = true;
    QVERIFY(startPad(config));
    bool open = false;
    Script script("SignpadDlg",
                  {{[](QWidget* w) { return enabled(w, "signReenter"); },
                    [&](QWidget* w) {
                        open = w->isVisible();
                        QCOMPARE(signButtons(w), QStringLiteral("-RC"));
                        QTest::keyClick(w, Qt::Key_3);
                    }}},
                  "signCancel");
    QCOMPARE(sign(options()), int(Code(Rc::Cancelled)));
    QVERIFY(script.finished());
    QVERIFY(open);
}

void TestCashierWindowsQt::timeOutThenReenter()
{
    // No pen input: after the empty reads the time-out text shows, the
    // window waits; "2" re-enters and the signature then made is confirmed
    // with Enter.
    Set_Pad_Time_Scale(10);
    signpad::Config config;
    config.penPoints = -1;
    QVERIFY(startPad(config));
    QString timedOut;
    QColor colour;
    bool reenterBold = false;
    Script script("SignpadDlg",
                  {{[](QWidget* w) { return showing(w, kTimedOut); },
                    [&](QWidget* w) {
                        timedOut = text(w, "signPrompt");
                        colour = promptColour(w);
                        reenterBold = bold(w, "signReenter");
                        signpad::Config second = pad.sim->config();
                        second.penPoints = 25;
                        pad.sim->setConfig(second);
                        QTest::keyClick(w, Qt::Key_2);
                    }},
                   {[](QWidget* w) { return showing(w, kComplete); },
                    [&](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }}},
                  "signCancel");
    QCOMPARE(sign(options(false, 4)), 1);
    QVERIFY(script.finished());
    QCOMPARE(timedOut, QStringLiteral("전자서명 입력시간 초과 [전자서명 재입력 요망]"));
    QCOMPARE(colour, QColor(200, 0, 0));
    QVERIFY(reenterBold);
}

void TestCashierWindowsQt::autoFlagClosesByItself()
{
    signpad::Config config;
    config.penPoints = 25;
    QVERIFY(startPad(config));
    QCOMPARE(sign(options(true)), 1);
    QVERIFY(!visibleWindow("SignpadDlg"));
}

// ---- points ----

namespace {
const std::string kCard = "4518441234567890=2512101";
}

void TestCashierWindowsQt::pointsExits_data()
{
    // Keys clicked on the keypad ("<" is "<--"), typed digits, the exit
    // button, the result and the number returned.
    QTest::addColumn<QString>("keypad");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("exit");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("phone");
    QTest::newRow("keypad number, 적립+로또") << "0101234567<8" << "" << "pointsAccrue" << 1 << "0101234568";
    QTest::newRow("typed number with Backspace") << "" << "0109876543219\b" << "pointsAccrue" << 1 << "010987654321";
    QTest::newRow("stored number 2") << "S2" << "" << "pointsAccrue" << 1 << "01033334444";
    QTest::newRow("lottery without number") << "0101234567" << "" << "pointsLottery" << 0 << "";
    QTest::newRow("사용 안함") << "01012345678" << "" << "pointsNotUsed" << -1 << "";
}

void TestCashierWindowsQt::pointsExits()
{
    QFETCH(QString, keypad);
    QFETCH(QString, typed);
    QFETCH(QString, exit);
    QFETCH(int, result);
    QFETCH(QString, phone);
    QVERIFY(startPad({}, 0));   // no pad: the keypad is the only way in
    QCOMPARE(Write_Orvel_File(kCard, "01011112222", "T1"), 1);
    QCOMPARE(Write_Orvel_File(kCard, "01033334444", ""), 1);
    QString stored1, stored2;
    bool stillOpen = false;
    Script script("OrvelPointDlg",
                  {{[](QWidget*) { return true; },
                    [&](QWidget* w) {
                        stored1 = text(w, "pointsStored1");
                        stored2 = text(w, "pointsStored2");
                        if (keypad == "S2") {
                            click(w, "pointsStored2");
                        } else {
                            for (QChar c : keypad)
                                click(w, c == '<' ? "pointsBack"
                                                  : qPrintable(QStringLiteral("pointsKey") + c));
                        }
                        for (QChar c : typed)
                            QTest::keyClick(w, c == '\b' ? Qt::Key_Backspace : Qt::Key(Qt::Key_0 + c.digitValue()));
                        // Enter, Escape and the close request do nothing.
                        QTest::keyClick(w, Qt::Key_Return);
                        QTest::keyClick(w, Qt::Key_Escape);
                        w->close();
                        stillOpen = w->isVisible();
                        click(w, qPrintable(exit));
                    }}},
                  "pointsNotUsed");
    std::string out = "junk";
    QCOMPARE(Proc_Input_OrvelInfo(0, kCard, out, 120), result);
    QVERIFY(script.finished());
    QCOMPARE(QString::fromStdString(out), phone);
    QCOMPARE(stored1, QStringLiteral("01011112222  : T1        "));
    QCOMPARE(stored2, QStringLiteral("01033334444  : -----     "));
    QVERIFY(stillOpen);
    QVERIFY(!visibleWindow("OrvelPointDlg"));
}

void TestCashierWindowsQt::pointsShortNumberWarns()
{
    QVERIFY(startPad({}, 0));
    bool warned = false, openAfter = false, hiddenAgain = false;
    Script script("OrvelPointDlg",
                  {{[](QWidget*) { return true; },
                    [&](QWidget* w) {
                        QTest::keyClicks(w, "010123456");
                        click(w, "pointsAccrue");
                    }},
                   {[](QWidget* w) { return child<QWidget>(w, "pointsWarning")->isVisible(); },
                    [&](QWidget* w) {
                        warned = text(w, "pointsWarning") == QStringLiteral("유효하지 않은 번호! ");
                        openAfter = w->isVisible();
                        click(w, "pointsKey7");
                        hiddenAgain = !child<QWidget>(w, "pointsWarning")->isVisible();
                        click(w, "pointsAccrue");
                    }}},
                  "pointsNotUsed");
    std::string out;
    QCOMPARE(Proc_Input_OrvelInfo(0, kCard, out, 120), 1);
    QVERIFY(script.finished());
    QVERIFY(warned);
    QVERIFY(openAfter);
    QVERIFY(hiddenAgain);
    QCOMPARE(out, std::string("0101234567"));
}

void TestCashierWindowsQt::pointsResetStoredNumbers()
{
    QVERIFY(startPad({}, 0));
    QCOMPARE(Write_Orvel_File(kCard, "01011112222", "T1"), 1);
    QString after1, after2, fieldAfter;
    Script script("OrvelPointDlg",
                  {{[](QWidget*) { return true; },
                    [&](QWidget* w) {
                        click(w, "pointsReset");
                        after1 = text(w, "pointsStored1");
                        after2 = text(w, "pointsStored2");
                        click(w, "pointsStored1");   // empty now: the field stays as it is
                        fieldAfter = text(w, "pointsNumber");
                        click(w, "pointsNotUsed");
                    }}},
                  "pointsNotUsed");
    std::string out;
    QCOMPARE(Proc_Input_OrvelInfo(0, kCard, out, 120), -1);
    QVERIFY(script.finished());
    QCOMPARE(after1, QStringLiteral("정보없음"));
    QCOMPARE(after2, QStringLiteral("정보없음"));
    QCOMPARE(fieldAfter, QString());
    PointsRecord r;
    QCOMPARE(Read_Orvel_File(kCard, r), -1);
}

void TestCashierWindowsQt::pointsNumberFromThePadAndClear()
{
    // The cardholder keys a number on the pad: it shows in the field and the
    // window waits for the cashier.  "Clear" empties it and asks the pad
    // again (D300); the second number is taken with "적립+로또".
    signpad::Config config;
    config.keyedDigits = "01012345678";
    config.keyDelayMs = 50;
    QVERIFY(startPad(config));
    QString first, afterClear;
    Script script("OrvelPointDlg",
                  {{[](QWidget* w) { return !text(w, "pointsNumber").isEmpty(); },
                    [&](QWidget* w) {
                        first = text(w, "pointsNumber");
                        signpad::Config second = pad.sim->config();
                        second.keyedDigits = "0109998877";
                        pad.sim->setConfig(second);
                        click(w, "pointsClear");
                        afterClear = text(w, "pointsNumber");
                    }},
                   {[](QWidget* w) { return text(w, "pointsNumber") == QLatin1String("0109998877"); },
                    [&](QWidget* w) { click(w, "pointsAccrue"); }}},
                  "pointsNotUsed");
    std::string out;
    QCOMPARE(Proc_Input_OrvelInfo(PadFixture::kPort, kCard, out, 120), 1);
    QVERIFY(script.finished());
    QCOMPARE(first, QStringLiteral("01012345678"));
    QCOMPARE(afterClear, QString());
    QCOMPARE(out, std::string("0109998877"));
    QCOMPARE(commandCount(pad, "D300"), 2);
    QVERIFY(!pad.logText().contains("0109998877"));
    QVERIFY(PadFixture::portClosed());
}

void TestCashierWindowsQt::pointsTimeOut()
{
    // Nobody keys anything: the window closes by itself, points not used.
    Set_Pad_Time_Scale(2);
    QVERIFY(startPad({}, 0));
    std::string out = "junk";
    QCOMPARE(Proc_Input_OrvelInfo(0, kCard, out, 120), -1);
    QVERIFY(out.empty());
    QVERIFY(!visibleWindow("OrvelPointDlg"));
}

QTEST_MAIN(TestCashierWindowsQt)
#include "trovik/tests/test_cashier_windows_qt.moc"
