// The desk program: splash, data-server connection, login, main frame.
//
// The composition root: after the login, the desk session (core/desk_session.h)
// is handed to every subsystem, whose screens register their factories with
// the frame, their screen host (widgets/screen_host.h), here before it opens
// anything.
#include "imports/ui/register_screens.h"
#include "inquiry/ui/register_screen.h"
#include "ledger/ui/entry_drill_down.h"
#include "ledger/ui/register_screen.h"
#include "payments/sms_handoff.h"
#include "payments/ui/register_screen.h"
#include "registers/ui/register_screens.h"
#include "reports/ui/register_screens.h"
#include "reports/ui/report_pages_registry.h"
#include "reports/ui/sms_handoff.h"
#include "shell/desk_application.h"
#include "shell/login_dialog.h"
#include "shell/main_frame.h"
#include "shell/splash.h"
#include "shell/startup.h"
#include "widgets/picture_formats.h"

#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QtPlugin>
#include <cstdio>
#include <cstdlib>
#include <memory>

// TGA, PCD and PCX pictures load wherever Qt loads a picture.
Q_IMPORT_PLUGIN(TPictureFormatPlugin)

namespace {

// Qt aborts with a platform error when there is no display; say what to do.
bool haveDisplay() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// Every subsystem with screens registers them with the frame here, each
// with the desk session.
void registerScreens(ScreenHost& frame, DeskSession& session) {
    RegisterLedgerScreens(frame, session);     // "RNCustom"
    RegisterInquiryScreens(frame, session);    // "ViewCustom"
    RegisterRegisterScreens(frame, session);   // "TRegPum", "TRegAgent", ... (modal)
    RegisterPaymentScreens(frame, session);    // "TCARDGJForm", "TCASHYSJForm" (modal)
    RegisterImportScreens(frame, session);     // "ImportOcrFile", ... and "ClearReturns"
    RegisterReportScreens(frame, session);     // "ReportAPay"
    RegisterReportPages();                     // its list pages: seller, advances, regions, ... ledger
    // The arrears report hands its list to the SMS form.
    SetSmsFormOpener([&session](QWidget* owner, const SmsHandOff& h) {
        QVector<payments::SmsTarget> targets;
        for (const SmsRecord& r : h.records)
            targets.append({false, r.name, r.customerNo, r.mobile, r.dueDate, r.amount, r.officeCode});
        payments::OpenSendSmsForm(payments::SmsHandOffForArrears(targets, session.workingOffice, owner));
    });
}

// Screenshots for the documentation: VAVE_SCREENSHOT=<file.png> logs in with
// VAVE_LOGIN_CODE and VAVE_LOGIN_PASSWORD through the ordinary dialog and
// check, optionally opens the menu VAVE_SCREENSHOT_MENU, saves the screen and
// ends.  Without the right password nothing is shown but the login refusal.
void prepareScreenshot() {
    const QString shot = qEnvironmentVariable("VAVE_SCREENSHOT");
    if (shot.isEmpty())
        return;
    TLogForm::scriptNextLogin(qEnvironmentVariable("VAVE_LOGIN_CODE"), qEnvironmentVariable("VAVE_LOGIN_PASSWORD"));
    // Nobody is there to answer a refusal: give up after a while.
    QTimer::singleShot(30000, qApp, [] {
        std::fprintf(stderr, "vave: no screenshot after 30 s (was the login refused?)\n");
        std::fflush(stderr);
        std::_Exit(3);
    });
}

void takeScreenshotLater() {
    const QString shot = qEnvironmentVariable("VAVE_SCREENSHOT");
    if (shot.isEmpty())
        return;
    const QString menuTitle = qEnvironmentVariable("VAVE_SCREENSHOT_MENU");
    // VAVE_SCREENSHOT_CUSTOMER=123-0001 shows that customer on the entry screen.
    const QString customer = qEnvironmentVariable("VAVE_SCREENSHOT_CUSTOMER");
    if (!customer.isEmpty())
        QTimer::singleShot(500, frmMain, [customer] {
            frmMain->pnWait->hide();   // the greeting would cover the screen
            OpenCustomerInEntryScreen(*frmMain, customer);
        });
    QTimer::singleShot(800, frmMain, [menuTitle] {
        if (menuTitle.isEmpty())
            return;
        for (QAction* a : frmMain->MainMenu1->actions())
            if (a->menu() && a->text() == menuTitle) {
                const QRect r = frmMain->MainMenu1->actionGeometry(a);
                a->menu()->popup(frmMain->MainMenu1->mapToGlobal(r.bottomLeft()));
            }
    });
    QTimer::singleShot(1500, frmMain, [shot] {
        QPixmap pm;
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen && QGuiApplication::platformName() == "xcb")
            pm = screen->grabWindow(0);
        else
            pm = frmMain->grab();
        const bool ok = pm.save(shot);
        std::fprintf(stderr, "vave: screenshot %s %s\n", qPrintable(shot), ok ? "saved" : "NOT saved");
        QCoreApplication::exit(ok ? 0 : 1);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (!haveDisplay()) {
        std::fprintf(stderr,
                     "vave: no display (DISPLAY is not set).\n"
                     "Run it on a desktop, or under a virtual display:\n"
                     "  xvfb-run -a -s '-screen 0 1600x1000x24' %s\n",
                     argv[0]);
        return 2;
    }
    TDeskApplication app(argc, argv);   // arguments are not used
    prepareScreenshot();

    // The splash stays through the login and goes in any case.
    std::unique_ptr<TSplashForm> splash(ShowSplash());
    SetApplicationTitle();
    auto* frame = new TfrmMain;
    const bool loggedIn = frame->FormCreate();
    splash.reset();
    if (!loggedIn) {
        delete frame;
        return 0;
    }
    // The session of this login: the frame filled it and fills in the
    // workplace and colours at its first show; the screens share it.
    registerScreens(*frame, frame->session());
    frame->showMaximized();
    // Without a window manager (a bare X server) nothing maximises the frame.
    QTimer::singleShot(300, frame, [frame] {
        if (QScreen* screen = frame->screen())
            if (frame->frameGeometry().size() != screen->availableGeometry().size())
                frame->setGeometry(screen->availableGeometry());
    });
    takeScreenshotLater();
    const int rc = app.exec();
    delete frame;
    return rc;
}
