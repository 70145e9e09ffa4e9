// The main frame: the program's only top-level window (an MDI frame with the
// menu, the tool bar and the bottom bar of screen buttons).  It owns the
// data-server connection acSocket, the shared customer cursors and the desk
// session (core/desk_session.h), which it fills at the login and at its first
// show: the user's code, name and grade, the default workplace and the
// colours.  vave/main.cpp hands the session to every subsystem's
// registration; screens take it from there, not from the frame.
//
// Screens of other folders plug in through factories registered before the
// frame opens them: main.cpp hands the frame, as their ScreenHost
// (widgets/screen_host.h), to each subsystem's registration:
//
//     host.addScreen("RNCustom", [&session](ScreenHost&) { return new TfrmRNCustom(session); });
//
// Child screens ("RNCustom", "ViewCustom", "ReportAPay", "frmSINY") become MDI
// windows; forms registered under their class names ("TRegPum", "TCMSForm",
// ...) are shown modally.  Batch jobs register under the frame method names
// ("ImportOcrFile", ...).  A command whose screen or job is not registered
// says so in a message box.
#pragma once

#include "core/db.h"
#include "core/desk_session.h"
#include "core/text_grid.h"
#include "ledger/customer_stepping.h"
#include "ledger/schedule_engine.h"
#include "widgets/screen_host.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QPrinter;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class TfrmMain;

// The one frame of the program (null before it exists and after it is gone).
extern TfrmMain* frmMain;

class TfrmMain : public QMainWindow, public ScreenHost, private BatchPanel {
    Q_OBJECT
    // First: the connection of its own must exist before acSocket refers to it.
    std::unique_ptr<DbConnection> ownSocket_;
    DeskSession session_;

public:
    using ScreenFactory = std::function<QWidget*(TfrmMain&)>;
    using FileJob = std::function<void(TfrmMain&, const QString& fileName)>;
    using Job = std::function<void(TfrmMain&)>;

    // Child screens by their registry key, modal forms by class name.
    static void registerScreen(const QString& key, ScreenFactory factory);
    static bool hasScreen(const QString& key);
    // Batch imports: "ImportOcrFile", "ImportNcmsFile", "ImportCmsFile",
    // "ImportPayerNumbers", "ImportCourierFile", "ImportCardPurchaseFile".
    static void registerFileJob(const QString& name, FileJob job);
    // Jobs without a file: "ClearReturns" (menu "반입 정리").
    static void registerJob(const QString& name, Job job);
    static void clearRegistrations();   // tests

    // The frame as the screens' host: the registrations above, the frame as
    // the modal forms' parent, the commands' navigation and the batch panel.
    void addScreen(const QString& key, ScreenHost::ScreenFactory factory) override;
    void addFileJob(const QString& name, ScreenHost::FileJob job) override;
    void addJob(const QString& name, ScreenHost::Job job) override;
    QWidget* deskWindow() override { return this; }
    QWidget* openScreen(const QString& key) override;
    BatchPanel& batchPanel() override { return *this; }

    // Without a connection the frame owns one and opens it in FormCreate
    // from Environment.ini; tests hand in theirs, already open.
    explicit TfrmMain(DbConnection* connection = nullptr, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // ---------------------------------------------------------- context
    DbConnection& acSocket;
    bool LoggedIn = false;
    // The desk session: what the screens share (their registrations take it).
    DeskSession& session() { return session_; }
    int& UserGrade;           // session().grade
    QString& UserCode;        // session().userCode
    QString& OfficeCode;      // session().workingOffice
    CustomerCursor qryCode;   // customers by number: 고객번호, 사업장코드 of the current one
    CustomerCursor qryName;   // customers by name: 고객명, 고객번호, 사업장코드 of the current one
    bool Resizing = false;    // set by the report window while it fits itself
    QFrame* pnWait;           // the greeting panel
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QTimer* tmrWelcome;

    // ------------------------------------------------- schedule engine
    // The one schedule engine of the program.  The batch imports work on the
    // hidden grid sgHalbu; customer entry applies AllocatePayments to its own
    // grid.  Each routine shows a non-empty result message in a box and
    // returns the result; callers that list problems instead of showing them
    // (the imports) use engine() directly.
    TextGrid sgHalbu;
    QString& ScheduleOfficeCode;      // workplace code written by a save
    Result LoadSchedule(TextGrid& grid, const QString& customerNo);
    Result AllocatePayments(TextGrid& grid, int firstRow, qint64 balance);
    Result SaveSchedule(const QString& customerNo, int firstRow);
    ScheduleEngine& engine() { return engine_; }

    // ---------------------------------------------------------- screens
    QStringList lbForm;       // keys of the open screens
    QPointer<QWidget> CustomerEntryForm;
    QPointer<QWidget> InquiryForm;
    QPointer<QWidget> ReportForm;
    QPointer<QWidget> ApprovalsForm;
    QMdiArea* mdiArea;
    QWidget* pnBottom;
    QToolButton* btnRNCustom;
    QToolButton* btnViewCustom;
    QToolButton* btnReportAPay;
    QToolButton* btnSINY;

    // ---------------------------------------------------------- commands
    QMenuBar* MainMenu1;
    QToolBar* cbTools;        // the tool bar area (its height counts for the report window)
    QToolBar* tbCommonTool;   // the same tool bar
    // An action or menu item by name ("ActNew", "mnuFee", "N62").
    QAction* command(const QString& name) const;

    // ---------------------------------------------------------- batch panel
    // Hosted for the batch imports; hidden until a job shows it.
    QFrame* pnSerialIncom;
    QLabel* Panel14;
    QListWidget* lbNoCustom;
    QProgressBar* pbBill;
    QLabel* lbAlim;
    QLabel* pnAlim;
    QPushButton* btnExit;
    // Sets the progress caption and paints it at once.
    void SetAlim(const QString& text);

private:
    // The panel as the batch jobs see it.
    void showPanel() override;
    void hidePanel() override;
    void setTitle(const QString& title) override;
    void setTitleShown(bool shown) override;
    void clearLines() override;
    void addLines(const QStringList& lines) override;
    void showClosing(const QString& text) override;
    void hideClosing() override;
    void showProgress(int position, int maximum) override;
    void hideProgress() override;
    void setCloseHandler(std::function<void()> handler) override;
    std::function<void()> closeHandler_;

public:

    // ---------------------------------------------------------- start and stop
    // Connection set-up, then the login (up to three tries).  Returns
    // LoggedIn; when false the program is to end (endRequested()).
    bool FormCreate();
    // The first part alone; false (with one message shown) when the
    // settings cannot be used.  The login dialog is still offered when the
    // server cannot be reached; the failure is reported at the first try.
    bool ConnectDataServer();
    void RunLogin();
    // First show: colours, cursors, greeting, default workplace, grade rules.
    void FormShow();
    void tmrWelcomeTimer();
    void ApplyGradeRules(int grade);
    bool endRequested() const { return endRequested_; }

    // ---------------------------------------------------------- navigation
    void ShowCustomerEntry();
    void ShowReports();
    void ActNewExecute();
    void ActViewExecute();
    void btnSINYClick();
    void ActivateNextChildButton(QWidget* closing);
    // The close contract of a work screen: removes its key from lbForm,
    // releases its bottom button and presses the next screen's.  The frame
    // runs it when a screen's window closes; screens may call it themselves
    // (a second call changes nothing).
    void ScreenClosing(QWidget* screen);
    void mnuShareClick();
    bool BrowseForFolder(QWidget* owner, const QString& start, const QString& root, const QString& title,
                         QString* chosen);
    // The MDI window of an open screen, or null.
    QMdiSubWindow* windowOf(const QWidget* screen) const;
    // Runs a report command: opens the report window, turns pcReport to the
    // command's tab and focuses its first field.
    void RunReportCommand(const QString& command);
    // Modal forms: created owned by the frame, shown modally, freed.
    void ShowModalForm(const QString& className);

    // The one printer of the program; "프린터 설정" chooses it.
    static QPrinter& Printer();

signals:
    void screenOpened(const QString& key, QWidget* screen);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class ScreenWindow;
    struct ScreenSlot {
        QString key;
        QString caption;
        QPointer<QWidget>* ref;
        QToolButton* button;
    };
    void buildCommands();
    void buildBottomBar();
    void buildPanels();
    void connectCommands();
    void requestEnd();
    QWidget* findOrCreate(const QString& key);
    const ScreenSlot* slotOf(const QString& key) const;
    const ScreenSlot* slotOfScreen(const QWidget* screen) const;
    void notInThisVersion(const QString& what);
    void runFileJob(const QString& job, const QString& title, const QString& filter, const QString& ext);
    void runJob(const QString& job, const QString& caption);
    void loadColors();
    void openSharedCursors();
    void findDefaultWorkplace();
    void placeGreeting();

    Result report(const Result& result);
    // The frame's messages go to the session's sink.
    void tell(MessageSink::Kind kind, const QString& text, const QString& caption);
    void tellError(const QString& text);     // caption "Error"
    void tellWarning(const QString& text);   // the program's caption
    void tellNorvalis(const QString& text);  // caption "Norvalis"

    ScheduleEngine engine_;           // after acSocket: its statements go first
    QHash<QString, QAction*> commands_;
    QVector<ScreenSlot> slots_;
    bool shown_ = false;
    bool endRequested_ = false;
    bool connectFailed_ = false;
    QString connectError_;
};
