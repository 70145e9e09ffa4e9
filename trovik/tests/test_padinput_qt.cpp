// The Qt window of trv_PAD (the library's Qt plugin, loaded because this
// program runs a QApplication): it shows the prompt, ignores Enter and
// Alt+F4, and closes on Escape or once the pad has answered.  Runs offscreen.
#include "trovik/tests/pad_fixture.h"

#include "trovik/dialogs/dialog_host.h"
#include "trovik/include/trovik.h"
#include "trovik/support/result_codes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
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

// Runs `step` on the event loop every 20 ms until it returns true.  The
// library's modal window runs its own loop inside the export, so the steps
// see and drive it.
void whileModal(std::function<bool()> step)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        if (step())
            timer->deleteLater();
    });
    timer->start();
}

}  // namespace

class TestPadInputQt : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { pad.stop(); }

    void promptShownAndEscapeCloses();
    void closesWhenThePadAnswers();
    void padCheckPopup();

private:
    bool startPad(signpad::Config config, int signPort = PadFixture::kPort)
    {
        if (!pad.start(config, signPort))
            return false;
        // The plugin lies beside the library.
        return QFile::link(QStringLiteral(TROVIK_QT_PLUGIN_FILE), pad.dir->filePath("libtrovik_qt.so"));
    }

    PadFixture pad;
};

void TestPadInputQt::promptShownAndEscapeCloses()
{
    signpad::Config config;
    config.keyDelayMs = -1;
    QVERIFY(startPad(config));
    QVERIFY(Qt_Dialogs_Active());

    QStringList lines;
    bool enterIgnored = false, closeIgnored = false;
    int escapesBefore = -1;
    whileModal([&] {
        QWidget* window = visibleWindow("SignpadInputDlg");
        if (!window || pad.sim->commands().size() < 2)
            return false;   // the window is up once D300 went out
        auto* button = window->findChild<QAbstractButton*>(QStringLiteral("messageButton"));
        lines = button->text().split(QLatin1Char('\n'));
        QTest::keyClick(window, Qt::Key_Return);
        enterIgnored = window->isVisible();
        window->close();
        closeIgnored = window->isVisible();
        escapesBefore = pad.sim->escapesReceived();
        QTest::keyClick(window, Qt::Key_Escape);
        return true;
    });
    char out[64];
    QCOMPARE(trv_PAD(out, 30), int(Code(Rc::Cancelled)));
    QCOMPARE(lines, QStringList{QStringLiteral(" 현금영수증 신분정보를 입력해주세요 !  [터치 취소]")});
    QVERIFY(enterIgnored);
    QVERIFY(closeIgnored);
    QCOMPARE(escapesBefore, 0);
    QVERIFY(pad.sim->waitForEscapes(5, 2s));
    QVERIFY(!visibleWindow("SignpadInputDlg"));
    QVERIFY(PadFixture::portClosed());
}

void TestPadInputQt::closesWhenThePadAnswers()
{
    signpad::Config config;
    config.keyDelayMs = 150;
    QVERIFY(startPad(config));
    bool shown = false;
    whileModal([&] {
        shown = shown || visibleWindow("SignpadInputDlg");
        return shown;
    });
    char out[64];
    QCOMPARE(trv_PAD(out, 30), 1);
    QCOMPARE(QByteArray(out), QByteArray("0123456789"));
    QVERIFY(shown);
    QVERIFY(!visibleWindow("SignpadInputDlg"));
}

void TestPadInputQt::padCheckPopup()
{
    QVERIFY(startPad({}, 0));
    QString text;
    whileModal([&] {
        QWidget* popup = visibleWindow("MessagePopupDlg");
        if (!popup)
            return false;
        auto* button = popup->findChild<QAbstractButton*>(QStringLiteral("messageButton"));
        text = button->text();
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    });
    char out[64];
    QCOMPARE(trv_PAD(out, 30), int(Code(Rc::Invalid)));
    QCOMPARE(text, QStringLiteral(" 싸인패드 확인 요망"));
    QVERIFY(!visibleWindow("MessagePopupDlg"));
    QVERIFY(pad.sim->fromHost().empty());
}

QTEST_MAIN(TestPadInputQt)
#include "trovik/tests/test_padinput_qt.moc"
