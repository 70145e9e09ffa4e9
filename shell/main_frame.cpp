/*
 * Runs the main window: it connects to the database, takes the login, then hosts the work screens
 * in an MDI area. Screens and batch jobs are registered by name in process-wide tables, and a
 * command looks its name up there when it fires. The constructor builds widgets and commands;
 * FormCreate must then succeed before the window is shown, because FormShow and resizeEvent end
 * the program without a login. A screen's slot, its key in lbForm and its latching button are kept
 * in step by findOrCreate on opening and ScreenClosing on closing. session_ carries the state that
 * frame and screens share.
 */
#include "shell/main_frame.h"

#include "core/app_paths.h"
#include "core/helpers.h"
#include "core/ini/ini_file.h"
#include "core/safe_files.h"
#include "core/sqlite_files.h"
#include "registers/workplaces.h"
#include "schema/schema.h"
#include "shell/frame_commands.h"
#include "shell/greeting.h"
#include "shell/login.h"
#include "shell/login_dialog.h"
#include "shell/rights_form.h"
#include "shell/startup.h"
#include "widgets/keys.h"
#include "widgets/msgbox.h"
#include "widgets/screen_fit.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmMain* frmMain = nullptr;

namespace {

// The three tables are function-local statics, so each is constructed on first use, even when a
// registration runs during the static initialisation of another source.
QHash<QString, TfrmMain::ScreenFactory>& screenFactories() {
    static QHash<QString, TfrmMain::ScreenFactory> map;
    return map;
}
QHash<QString, TfrmMain::FileJob>& fileJobs() {
    static QHash<QString, TfrmMain::FileJob> map;
    return map;
}
QHash<QString, TfrmMain::Job>& plainJobs() {
    static QHash<QString, TfrmMain::Job> map;
    return map;
}

// One printer for the whole program, kept in a slot that releasePrinter can empty while the
// application object is being destroyed; a plain static would live on past it.
std::unique_ptr<QPrinter>& printerSlot() {
    static std::unique_ptr<QPrinter> printer;
    return printer;
}
void releasePrinter() { printerSlot().reset(); }

const QString kCaption = TZRDlgUtils::AppCaption();

// The captions of the modal forms, for the message of a form that this
// version does not have.
QString modalCaption(const QString& className) {
    static const QHash<QString, QString> captions = {
        {"TRegPum", "품목 관리"},          {"TRegAgent", "담당 관리"},
        {"TRegContact", "섭외자 관리"},    {"TRegConsult", "상담자 관리"},
        {"TRegIncom", "수금구분 관리"},    {"TRegProxy", "대리인 관리"},
        {"TRegOffice", "사업장 관리"},     {"TRegZipcode", "우편번호 관리"},
        {"TRegCourt", "법원 관리"},        {"TRegNoInputBill", "입금 미상 관리"},
        {"TRegOurCompany", "자사 관리"},   {"TCMSForm", "자료에서 CMS신규등록자 추출"},
        {"TSMSFile", "휴대폰 문자 발송용 파일 추출"}, {"TRegWrite", "권 한 관 리"},
    };
    // A class without an entry is shown under its own name.
    return captions.value(className, className);
}

// The short word on each tool picture.
QString pictureWord(const QString& name) {
    static const QHash<QString, QString> words = {
        {"ActNew", "신규"},      {"ActView", "조회"},     {"ActSerialOCR", "OCR"}, {"ActSerialNCMS", "N"},
        {"ActSerialCMS", "CMS"}, {"ActSerialHTH", "택배"}, {"ActOutputCMS", "추출"}, {"ActSaveNabbu", "납부"},
        {"ActNoneIncom", "미상"}, {"ActSMS", "문자"},     {"ActSerialCard", "카드"}, {"ActPerson", "개인"},
        {"ActRegion", "지역"},   {"ActBanpum", "반입"},   {"ActBanBan", "반반"},   {"ActZan", "잔액"},
        {"ActHalin", "할인"},    {"ActIncom", "입금"},    {"ActMisu", "미수"},     {"ActCall", "통화"},
        {"ActHap", "일지"},      {"ActProduct", "품명"},  {"ActAgent", "담당"},    {"ActContact", "섭외"},
        {"ActConsult", "상담"},  {"ActIncomL", "수금"},   {"ActProxy", "대리"},    {"ActZasa", "자사"},
        {"ActOffice", "사업"},   {"ActZipcode", "우편"},  {"ActCourt", "법원"},    {"ActReg", "권한"},
        {"ActPrinter", "인쇄"},  {"ActExit", "종료"},
    };
    return words.value(name);
}

// A 24 by 24 picture: a rounded tile in the colour of the command's group
// with a short word on it.
QIcon commandIcon(const FrameCommand& c) {
    // Later tests win: the category picks a base colour, then ActExit or the batch commands
    // override it whatever their category is.
    QColor tile("#3b6db3");
    if (c.category == "Report")
        tile = QColor("#2e8b57");
    else if (c.category == "Etc")
        tile = QColor("#c7742a");
    if (c.name == "ActExit")
        tile = QColor("#b83232");
    else if (c.name.startsWith("ActSerial") || c.name == "ActOutputCMS" || c.name == "ActSaveNabbu")
        tile = QColor("#6a4fb3");
    QIcon icon;
    // Two pixmaps go into each icon, 24 and 48 device pixels wide. With the pixel ratio set, the
    // painter keeps working in 24 by 24 units, so the drawing below serves both.
    for (int scale : {1, 2}) {
        QPixmap pm(24 * scale, 24 * scale);
        pm.setDevicePixelRatio(scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(tile.darker(130));
        p.setBrush(tile);
        p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 5, 5);
        QFont f("NanumGothic");
        const QString word = pictureWord(c.name);
        // Longer words get a smaller font to fit the tile: "OCR" is drawn at 8 pixels, "신규" at 10
        // and "N" at 14.
        f.setPixelSize(word.size() >= 3 ? 8 : (word.size() == 1 ? 14 : 10));
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, word);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// The program's picture: a navy tile with a gold bar chart.
QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#1d3557"));
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        p.setBrush(QColor("#ffd166"));
        const double unit = size / 8.0;
        for (int i = 0; i < 3; ++i) {
            // Each bar is 1.6 units taller than the one before, and all stand one unit above the
            // bottom edge. At size 16 the unit is 2, so the heights are 4, 7.2 and 10.4 at x 2.6,
            // 6.6 and 10.6.
            const double h = unit * (2 + i * 1.6);
            p.drawRect(QRectF(unit * (1.3 + i * 2), size - unit - h, unit * 1.4, h));
        }
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// The folder part of a path: up to and including the last separator.
QString folderPart(const QString& path) {
    // Both kinds of slash and the drive colon count as separators, so "C:\data\x.db" gives
    // "C:\data\" and "C:x" gives "C:". A bare name gives an empty string, which the callers treat
    // as no folder being set.
    const int i = std::max({path.lastIndexOf('/'), path.lastIndexOf('\\'), path.lastIndexOf(':')});
    return i < 0 ? QString() : path.left(i + 1);
}

QString withSlash(QString folder) {
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

bool isInside(const QString& folder, const QString& root) {
    // Cleaning resolves "..", and the closing slash makes the prefix test end at a whole folder
    // name: "/app2" is not inside "/app". The root counts as inside itself.
    const QString f = withSlash(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    const QString r = withSlash(QDir::cleanPath(QFileInfo(root).absoluteFilePath()));
    return f.startsWith(r);
}

// The desk's colours as the frame's design has them, before user.dat.
DeskColours designedColours() {
    DeskColours c;
    c.oldData = QColor(233, 196, 244).rgba();
    c.newData = QColor(207, 185, 217).rgba();
    c.oldOffice = QColor(255, 255, 0).rgba();
    c.newOffice = QColor(183, 215, 238).rgba();
    return c;
}

// The colour shows on a child widget only if it fills its own background; pnWait and Panel14 have
// autoFillBackground switched on before they are passed in.
void setPanelColor(QWidget* panel, const QColor& color) {
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, color);
    panel->setPalette(pal);
}

}  // namespace

// An MDI window of one work screen: when it closes, the frame runs the
// screen's close contract.
class ScreenWindow : public QMdiSubWindow {
public:
    ScreenWindow(TfrmMain* frame, QString key) : frame_(frame), key_(std::move(key)) {}
    const QString& key() const { return key_; }

protected:
    // The base class asks the screen to close and leaves the event ignored when it refuses, so
    // ScreenClosing runs only for a real close. The screen still exists at this point, since
    // deletion on close is deferred.
    void closeEvent(QCloseEvent* event) override {
        QMdiSubWindow::closeEvent(event);
        if (event->isAccepted() && frame_ && widget())
            frame_->ScreenClosing(widget());
    }

private:
    QPointer<TfrmMain> frame_;
    QString key_;
};

// ------------------------------------------------------------ registration

void TfrmMain::registerScreen(const QString& key, ScreenFactory factory) {
    // Registering a key again replaces the earlier factory. A screen that is already open is not
    // affected, as the table is consulted only on creation.
    screenFactories().insert(key, std::move(factory));
}
bool TfrmMain::hasScreen(const QString& key) { return screenFactories().contains(key); }
void TfrmMain::registerFileJob(const QString& name, FileJob job) { fileJobs().insert(name, std::move(job)); }
void TfrmMain::registerJob(const QString& name, Job job) { plainJobs().insert(name, std::move(job)); }
void TfrmMain::clearRegistrations() {
    screenFactories().clear();
    fileJobs().clear();
    plainJobs().clear();
}

// Wraps a factory written against ScreenHost so that it fits the table of functions taking the
// frame; addFileJob and addJob do the same for their kinds. The lambda owns the moved function, so
// the caller's object need not live on.
void TfrmMain::addScreen(const QString& key, ScreenHost::ScreenFactory factory) {
    registerScreen(key, [factory = std::move(factory)](TfrmMain& frame) { return factory(frame); });
}
void TfrmMain::addFileJob(const QString& name, ScreenHost::FileJob job) {
    registerFileJob(name, [job = std::move(job)](TfrmMain& frame, const QString& file) { job(frame, file); });
}
void TfrmMain::addJob(const QString& name, ScreenHost::Job job) {
    registerJob(name, [job = std::move(job)](TfrmMain& frame) { job(frame); });
}

// ------------------------------------------------------------ batch panel

void TfrmMain::showPanel() {
    pnSerialIncom->show();
    pnSerialIncom->raise();
}
void TfrmMain::hidePanel() { pnSerialIncom->hide(); }
void TfrmMain::setTitle(const QString& title) { Panel14->setText(title); }
void TfrmMain::setTitleShown(bool shown) { Panel14->setVisible(shown); }
void TfrmMain::clearLines() { lbNoCustom->clear(); }
void TfrmMain::addLines(const QStringList& lines) { lbNoCustom->addItems(lines); }
void TfrmMain::showClosing(const QString& text) {
    lbAlim->setText(text);
    lbAlim->show();
    lbAlim->raise();
}
void TfrmMain::hideClosing() { lbAlim->hide(); }
void TfrmMain::showProgress(int position, int maximum) {
    // With no known total the range 0 to 0 makes Qt show a busy bar. Otherwise the position is
    // capped, because QProgressBar ignores a value outside its range: 12 of 10 shows a full bar
    // instead of leaving the old position.
    if (maximum <= 0) {
        pbBill->setRange(0, 0);
        pbBill->setValue(0);
    } else {
        pbBill->setRange(0, maximum);
        pbBill->setValue(std::min(position, maximum));
    }
    pbBill->show();
}
void TfrmMain::hideProgress() { pbBill->hide(); }
// While a handler is set, btnExit calls it and leaves hiding the panel to it; setting an empty
// function brings the plain hide back.
void TfrmMain::setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }

// ------------------------------------------------------------ construction

TfrmMain::TfrmMain(DbConnection* connection, QWidget* parent)
    : QMainWindow(parent),
      acSocket(connection ? *connection : *(ownSocket_ = std::make_unique<DbConnection>())),
      UserGrade(session_.grade),
      UserCode(session_.userCode),
      OfficeCode(session_.workingOffice),
      qryCode(acSocket, CustomerCursor::ByNumber),
      qryName(acSocket, CustomerCursor::ByName),
      sgHalbu(13, 2),
      ScheduleOfficeCode(engine_.ScheduleOfficeCode) {
    // Members are initialised in the order of their declaration, not of the list above, so
    // ownSocket_, session_ and engine_ have to be declared ahead of the members that start from
    // them. Code below writes on either side, session_.grade in RunLogin and UserGrade in
    // ConnectDataServer, which works only while UserGrade refers to the session's field.
    frmMain = this;
    engine_.setProgress([this](const QString& text) { SetAlim(text); });
    InstallFontSubstitutes();
    setObjectName("frmMain");
    setWindowTitle(kCaption);
    setWindowIcon(appIcon());
    setFont(QFont("돋움", 9));

    // The session gets bare pointers to the frame's connection and cursors and owns none of them.
    // Whoever reads them through the session must be gone before the frame's members are, which is
    // why the destructor deletes the screens first.
    session_.db = &acSocket;
    session_.userName = "아무개";   // until the login finds the user's 상담 row
    session_.userPhone = "핸드폰";
    session_.colours = designedColours();
    session_.qryCode = &qryCode;
    session_.qryName = &qryName;
    session_.messages = ZRSys->Dlg.get();
    // Lets a screen announce its own closing. An object that is not a widget casts to null, which
    // ScreenClosing ignores.
    session_.closing = [this](QObject* screen) { ScreenClosing(qobject_cast<QWidget*>(screen)); };
    session_.chooseShareFolder = [this] { mnuShareClick(); };

    auto* central = new QWidget(this);
    central->setObjectName("pnClient");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mdiArea = new QMdiArea(central);
    mdiArea->setObjectName("mdiArea");
    mdiArea->setBackground(QColor(171, 171, 171));
    layout->addWidget(mdiArea, 1);
    setCentralWidget(central);

    // The order matters from here on. The panels are children of the central widget, so that must
    // be set already; the layout can take pnSerialIncom and pnBottom only once they are built;
    // connectCommands finds its actions only after buildCommands has filled commands_; and slots_
    // copies the button pointers made by buildBottomBar.
    buildPanels();
    layout->addWidget(pnSerialIncom);
    buildBottomBar();
    layout->addWidget(pnBottom);
    buildCommands();
    connectCommands();

    tmrWelcome = new QTimer(this);
    tmrWelcome->setObjectName("tmrWelcome");
    tmrWelcome->setSingleShot(true);
    tmrWelcome->setInterval(3500);
    connect(tmrWelcome, &QTimer::timeout, this, &TfrmMain::tmrWelcomeTimer);

    // Each slot ties a key to a caption, the address of the frame's own screen pointer and the
    // bottom button. findOrCreate writes through that address, so opening "RNCustom" also sets
    // CustomerEntryForm. The key has to match the one the screen's factory is registered under.
    slots_ = {
        {"RNCustom", "고객 입력", &CustomerEntryForm, btnRNCustom},
        {"ViewCustom", "고객 조회", &InquiryForm, btnViewCustom},
        {"ReportAPay", "보고서", &ReportForm, btnReportAPay},
        {"frmSINY", "신용카드 및 현금영수증 내역", &ApprovalsForm, btnSINY},
    };

    // Centred on the desktop when restored.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The size is at most 1200 by 800 and never exceeds the free desktop. On a free area of
        // 1920 by 1040 the centre is (959, 519), which puts the top left corner at (359, 119); on
        // 1024 by 768 the window takes the whole area.
        const QRect avail = screen->availableGeometry();
        const QSize size(std::min(1200, avail.width()), std::min(800, avail.height()));
        setGeometry(QRect(avail.center() - QPoint(size.width() / 2, size.height() / 2), size));
    }
}

// Deleting a window directly does not go through ScreenWindow::closeEvent, so no screen can refuse
// here and ScreenClosing is not run. The loop walks a copy of the list, which lets windows vanish
// meanwhile.
TfrmMain::~TfrmMain() {
    // Screens go first, while the context they may read still stands.
    for (QMdiSubWindow* sub : mdiArea->subWindowList())
        delete sub;
    // Cleared only if it still points here; a frame constructed later has put its own address
    // there.
    if (frmMain == this)
        frmMain = nullptr;
    requestEnd();
}

void TfrmMain::buildPanels() {
    // The greeting panel.
    pnWait = new QFrame(centralWidget());
    // This panel is in no layout: it floats over the MDI area, and placeGreeting has to move it
    // whenever the frame changes size.
    pnWait->setObjectName("pnWait");
    pnWait->setFixedSize(457, 89);
    pnWait->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnWait->setLineWidth(2);
    pnWait->setAutoFillBackground(true);
    setPanelColor(pnWait, QColor(255, 225, 210));
    auto* wl = new QVBoxLayout(pnWait);
    wl->setContentsMargins(8, 8, 8, 8);
    Label1 = new QLabel(pnWait);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(pnWait);
    Label2->setObjectName("Label2");
    QFont bold("맑은 고딕", 9);
    bold.setBold(true);
    Label2->setFont(bold);
    QPalette red = Label2->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label2->setPalette(red);
    Label3 = new QLabel(pnWait);
    Label3->setObjectName("Label3");
    Label3->setFont(QFont("맑은 고딕", 9));
    for (QLabel* l : {Label1, Label2, Label3}) {
        l->setAlignment(Qt::AlignCenter);
        wl->addWidget(l);
    }
    pnWait->hide();

    // The batch panel of the imports.
    pnSerialIncom = new QFrame(centralWidget());
    pnSerialIncom->setObjectName("pnSerialIncom");
    pnSerialIncom->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* bl = new QVBoxLayout(pnSerialIncom);
    // the top bar: the job's title at the left, the close button at the right
    auto* Panel3 = new QFrame(pnSerialIncom);
    Panel3->setObjectName("Panel3");
    Panel3->setFixedHeight(40);
    auto* tl = new QHBoxLayout(Panel3);
    tl->setContentsMargins(3, 3, 3, 3);
    Panel14 = new QLabel("일괄 작업 결과", Panel3);
    Panel14->setObjectName("Panel14");
    Panel14->setAlignment(Qt::AlignCenter);
    Panel14->setAutoFillBackground(true);
    setPanelColor(Panel14, QColor(245, 141, 219));
    lbNoCustom = new QListWidget(pnSerialIncom);
    lbNoCustom->setObjectName("lbNoCustom");
    pbBill = new QProgressBar(pnSerialIncom);
    pbBill->setObjectName("pbBill");
    lbAlim = new QLabel(pnSerialIncom);
    lbAlim->setObjectName("lbAlim");
    pnAlim = new QLabel(pnSerialIncom);
    pnAlim->setObjectName("pnAlim");
    pnAlim->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    btnExit = new QPushButton("닫 기", Panel3);
    btnExit->setObjectName("btnExit");
    connect(btnExit, &QPushButton::clicked, this, [this] {
        if (closeHandler_)
            closeHandler_();
        else
            pnSerialIncom->hide();
    });
    Panel14->setFixedSize(185, 34);
    tl->addWidget(Panel14);
    tl->addStretch(1);
    tl->addWidget(btnExit);
    bl->addWidget(Panel3);
    bl->addWidget(lbNoCustom, 1);
    bl->addWidget(pbBill);
    bl->addWidget(lbAlim);
    bl->addWidget(pnAlim);
    pnSerialIncom->hide();
}

void TfrmMain::buildBottomBar() {
    pnBottom = new QFrame(centralWidget());
    pnBottom->setObjectName("pnBottom");
    pnBottom->setFixedHeight(41);
    // Flat latching buttons; a pressed one (its screen is open) stands out.
    pnBottom->setStyleSheet(
        "QToolButton { border: 1px solid transparent; border-radius: 3px; }"
        "QToolButton:hover { border-color: #9bb3d6; }"
        "QToolButton:checked { background: #d5e3f6; border-color: #6b8fc7; font-weight: bold; }");
    auto* l = new QHBoxLayout(pnBottom);
    l->setContentsMargins(1, 1, 1, 1);
    l->setSpacing(0);
    // The buttons latch independently, so several can be down at once. Qt toggles a checkable
    // button before it emits clicked, so pressing one whose screen is open would release it;
    // findOrCreate sets the state again to match the screen.
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QToolButton(pnBottom);
        b->setObjectName(name);
        b->setText(caption);
        b->setCheckable(true);
        b->setAutoExclusive(false);
        b->setAutoRaise(true);
        b->setFixedSize(102, 39);
        l->addWidget(b);
        return b;
    };
    btnRNCustom = button("btnRNCustom", "고객입력");
    btnViewCustom = button("btnViewCustom", "고객조회");
    btnReportAPay = button("btnReportAPay", "보고서");
    btnSINY = button("btnSINY", "승인내역");
    l->addStretch(1);
    connect(btnRNCustom, &QToolButton::clicked, this, &TfrmMain::ActNewExecute);
    connect(btnViewCustom, &QToolButton::clicked, this, &TfrmMain::ActViewExecute);
    connect(btnReportAPay, &QToolButton::clicked, this, [this] {
        ShowReports();
        if (QMdiSubWindow* sub = windowOf(ReportForm))
            sub->show();
    });
    connect(btnSINY, &QToolButton::clicked, this, &TfrmMain::btnSINYClick);
}

void TfrmMain::buildCommands() {
    // A command is a single QAction, shared by the menu and the toolbar where it stands in both.
    // Hiding or disabling it, as ApplyGradeRules does, therefore takes effect in both places.
    for (const FrameCommand& c : FrameActions()) {
        auto* a = new QAction(c.menuCaption.isEmpty() ? c.caption : c.menuCaption, this);
        a->setObjectName(c.name);
        a->setToolTip(c.caption);
        a->setStatusTip(c.caption);
        a->setIconText(c.caption);
        a->setIcon(commandIcon(c));
        a->setProperty("category", c.category);
        a->setProperty("caption", c.caption);
        a->setProperty("picture", c.picture);
        commands_.insert(c.name, a);
    }
    for (const FrameCommand& c : FrameMenuItems()) {
        auto* a = new QAction(c.caption == "-" ? QString() : c.caption, this);
        a->setObjectName(c.name);
        if (c.caption == "-")
            a->setSeparator(true);
        commands_.insert(c.name, a);
    }
    // N67 must be present in one of the two tables read above, since the result of the lookup is
    // used without a test.
    commands_.value("N67")->setVisible(false);   // shown by the grade rules

    MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    // Adds by name through commands_, so a name listed below must come from FrameActions or
    // FrameMenuItems; any other yields a null action.
    auto add = [this](QMenu* m, const char* name) { m->addAction(command(name)); };

    QMenu* custom = MainMenu1->addMenu("고객관리");
    custom->setObjectName("mnuCustom");
    add(custom, "mnuShare");
    custom->addSeparator();
    add(custom, "ActNew");
    add(custom, "ActView");
    custom->addSeparator();
    QMenu* batch = custom->addMenu("일괄작업");
    batch->setObjectName("mnuBatch");
    add(batch, "ActSerialOCR");
    add(batch, "ActSerialNCMS");
    add(batch, "ActSerialCard");
    batch->addSeparator();
    add(batch, "ActSerialHTH");
    batch->addSeparator();
    add(batch, "ActOutputCMS");
    add(batch, "ActSaveNabbu");
    batch->addSeparator();
    add(batch, "ActSMS");
    add(custom, "ActNoneIncom");
    custom->addSeparator();
    add(custom, "N23");

    QMenu* reports = MainMenu1->addMenu("보고서");
    reports->setObjectName("mnuReport");
    for (const char* n : {"ActPerson", "ActRegion", "ActBanpum", "ActBanBan", "ActZan", "ActHalin", "ActIncom",
                          "ActMisu", "N7", "ActHap", "mnuFee", "mnuWJ"})
        add(reports, n);
    reports->addSeparator();
    add(reports, "mnuGabulList");

    QMenu* etc = MainMenu1->addMenu("기타자료관리");
    etc->setObjectName("mnuEtc");
    for (const char* n : {"ActProduct", "ActAgent", "ActContact", "ActConsult", "ActIncomL", "ActProxy", "N62",
                          "ActZasa", "ActOffice", "ActZipcode", "ActCourt", "N67", "ActReg"})
        add(etc, n);
    etc->addSeparator();
    add(etc, "ActPrinter");
    etc->addSeparator();
    add(etc, "mnuClearBI");

    MainMenu1->addAction(command("N10"));

    tbCommonTool = new QToolBar("tbCommonTool", this);
    tbCommonTool->setObjectName("tbCommonTool");
    tbCommonTool->setMovable(false);
    tbCommonTool->setFloatable(false);
    tbCommonTool->setIconSize(QSize(24, 24));
    tbCommonTool->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbCommonTool->setStyleSheet("QToolButton { min-width: 27px; min-height: 26px; }");
    // The toolbar does not mirror the menus: ActSerialCMS, ActCall and ActExit are placed only
    // here, while ActSerialCard, ActSMS, ActPrinter and ActReg are placed only in a menu. Each
    // inner list becomes one group between separators.
    const QList<QStringList> groups = {
        {"ActNew", "ActView"},
        {"ActSerialOCR", "ActSerialNCMS", "ActSerialCMS", "ActSerialHTH", "ActOutputCMS", "ActSaveNabbu"},
        {"ActNoneIncom"},
        {"ActPerson", "ActRegion", "ActBanpum", "ActBanBan", "ActZan", "ActHalin", "ActIncom", "ActMisu", "ActCall",
         "ActHap"},
        {"ActProduct", "ActAgent", "ActContact", "ActConsult", "ActIncomL", "ActProxy"},
        {"ActZasa", "ActOffice", "ActZipcode", "ActCourt"},
        {"ActExit"},
    };
    for (int g = 0; g < groups.size(); ++g) {
        if (g > 0)
            tbCommonTool->addSeparator();
        for (const QString& n : groups[g])
            tbCommonTool->addAction(command(n));
    }
    addToolBar(Qt::TopToolBarArea, tbCommonTool);
    cbTools = tbCommonTool;
}

void TfrmMain::connectCommands() {
    auto on = [this](const char* name, auto fn) { connect(command(name), &QAction::triggered, this, fn); };
    on("mnuShare", [this] { mnuShareClick(); });
    on("ActNew", [this] { ActNewExecute(); });
    on("ActView", [this] { ActViewExecute(); });
    // The first argument is the key under which the job must have been registered with
    // registerFileJob. ActSerialNCMS, ActSerialCMS and ActSaveNabbu show the same dialog and
    // differ only in that key, so a mix-up would not be visible to the user.
    on("ActSerialOCR", [this] { runFileJob("ImportOcrFile", "OCR 수납명세서 선택", "수납명세서(*.xlsx)", "xlsx"); });
    on("ActSerialNCMS", [this] { runFileJob("ImportNcmsFile", "CMS 파일 선택", "자동이체파일(*.xlsx)", "xlsx"); });
    on("ActSerialCMS", [this] { runFileJob("ImportCmsFile", "CMS 파일 선택", "자동이체파일(*.xlsx)", "xlsx"); });
    on("ActSaveNabbu",
       [this] { runFileJob("ImportPayerNumbers", "CMS 파일 선택", "자동이체파일(*.xlsx)", "xlsx"); });
    on("ActSerialHTH", [this] { runFileJob("ImportCourierFile", "택배 파일 선택", "택배파일(*.xlsx)", "xlsx"); });
    on("ActSerialCard",
       [this] { runFileJob("ImportCardPurchaseFile", "카드매입파일 선택", "카드매입파일(*.xls)", "xls"); });
    on("ActOutputCMS", [this] { ShowModalForm("TCMSForm"); });
    on("ActSMS", [this] { ShowModalForm("TSMSFile"); });
    on("ActNoneIncom", [this] { ShowModalForm("TRegNoInputBill"); });
    on("N23", [this] { btnSINYClick(); });
    for (const ReportRoute& r : ReportRoutes()) {
        // Copied, because the lambda keeps the name long after the loop is over.
        const QString name = r.command;
        connect(command(name), &QAction::triggered, this, [this, name] { RunReportCommand(name); });
    }
    const QList<QPair<const char*, const char*>> registers = {
        {"ActProduct", "TRegPum"},   {"ActAgent", "TRegAgent"},     {"ActContact", "TRegContact"},
        {"ActConsult", "TRegConsult"}, {"ActIncomL", "TRegIncom"},  {"ActProxy", "TRegProxy"},
        {"ActOffice", "TRegOffice"}, {"ActZipcode", "TRegZipcode"}, {"ActCourt", "TRegCourt"},
        {"ActZasa", "TRegOurCompany"}, {"ActReg", "TRegWrite"},
    };
    for (const auto& [action, form] : registers) {
        const QString cls = form;
        connect(command(action), &QAction::triggered, this, [this, cls] { ShowModalForm(cls); });
    }
    on("ActPrinter", [this] {
        // The dialog edits the shared printer itself, so the choice holds for whatever prints
        // through Printer() later in the same run.
        QPrintDialog dlg(&Printer(), this);
        dlg.setWindowTitle("프린터 설정");
        dlg.exec();
    });
    on("mnuClearBI", [this] { runJob("ClearReturns", "반입 정리"); });
    on("ActExit", [this] { close(); });
    on("N10", [this] { close(); });
}

QAction* TfrmMain::command(const QString& name) const { return commands_.value(name); }

void TfrmMain::tell(MessageSink::Kind kind, const QString& text, const QString& caption) {
    session_.messages->Tell(kind, text, caption);
}
void TfrmMain::tellError(const QString& text) { tell(MessageSink::Kind::Error, text, "Error"); }
void TfrmMain::tellWarning(const QString& text) { tell(MessageSink::Kind::Warning, text, kCaption); }
void TfrmMain::tellNorvalis(const QString& text) { tell(MessageSink::Kind::Information, text, "Norvalis"); }

// Shows the result's message, if it has one, and hands the result back unchanged. That lets the
// schedule wrappers below inform the user and still return the outcome to their caller.
Result TfrmMain::report(const Result& result) {
    if (!result.message.isEmpty())
        tell(result.ok() ? MessageSink::Kind::Information : MessageSink::Kind::Warning, result.message.text,
             result.message.caption);
    return result;
}

Result TfrmMain::LoadSchedule(TextGrid& grid, const QString& customerNo) {
    return report(engine_.LoadSchedule(acSocket, grid, customerNo));
}

Result TfrmMain::AllocatePayments(TextGrid& grid, int firstRow, qint64 balance) {
    return report(ScheduleEngine::AllocatePayments(grid, firstRow, balance));
}

// Saves from the frame's own sgHalbu, whereas LoadSchedule and AllocatePayments work on whichever
// grid they are given. Rows held in another grid are not saved by this call.
Result TfrmMain::SaveSchedule(const QString& customerNo, int firstRow) {
    return report(engine_.SaveSchedule(acSocket, sgHalbu, customerNo, firstRow));
}

void TfrmMain::SetAlim(const QString& text) {
    pnAlim->setText(text);
    // Painted at once rather than on the next pass of the event loop, which a long schedule run
    // would hold up; the progress text from engine_ arrives here.
    pnAlim->repaint();
}

QPrinter& TfrmMain::Printer() {
    auto& p = printerSlot();
    if (!p) {
        p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Runs releasePrinter during the destruction of the application object, so the printer is
        // not left to static destruction after it.
        qAddPostRoutine(releasePrinter);
    }
    return *p;
}

// ------------------------------------------------------------ start and stop

void TfrmMain::requestEnd() {
    // The flag records the request even when there is no application object to post to. The quit
    // is queued rather than direct, so a call made before the event loop starts is not lost, and
    // the calling code still runs to its end.
    endRequested_ = true;
    // Like a posted quit: it ends the message loop once that runs.
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
}

// Returns false only when the settings or the migration fail, after telling why and calling
// requestEnd. A database that cannot be opened still returns true: the reason is kept in
// connectError_, and RunLogin tells it after the first press of "로그인".
bool TfrmMain::ConnectDataServer() {
    LoggedIn = false;
    UserGrade = 6;
    connectFailed_ = false;
    connectError_.clear();
    // A connection handed to the constructor is used as it is: it is neither opened nor migrated
    // here.
    if (ownSocket_) {
        QString error;
        const DbConfig config = DbConfig::fromSettings(&error);
        if (!error.isEmpty()) {
            tellError(error);
            requestEnd();
            return false;
        }
        if (!acSocket.open(config, &error)) {
            // The dialog is still offered, so that the address can be
            // corrected for the next start; the first try reports this.
            connectFailed_ = true;
            connectError_ = error;
        } else if (!schema::Migrate(acSocket, &error)) {
            tellError(error);
            requestEnd();
            return false;
        } else if (!acSocket.isPostgres()) {
            // Reached only when opening and migration have both succeeded and the database is not
            // PostgreSQL. The warning does not stop the start.
            if (const QString open = SqliteExposureWarning(config.folder); !open.isEmpty())
                tellWarning(open);
        }
    }
    // user.dat is not needed to log in: a file that is not read is named once.
    if (const QString problem = SettingsFileProblem("user"); !problem.isEmpty())
        tellError(problem);
    session_.colours.oldData = designedColours().oldData;
    setPanelColor(Panel14, QColor(245, 141, 219));
    return true;
}

bool TfrmMain::FormCreate() {
    if (!ConnectDataServer())
        return false;
    RunLogin();
    return LoggedIn;
}

// Gives up to three tries on one dialog object, so what was typed is still there on the next. Only
// Mismatch leads to another try. LoggedIn becomes true under Granted alone, and every other way
// out calls requestEnd.
void TfrmMain::RunLogin() {
    TLogForm dlg;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dlg.move(screen->geometry().center() - QPoint(dlg.width() / 2, dlg.height() / 2));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SetHangulInput(&dlg, true);
        if (dlg.exec() != QDialog::Accepted) {
            requestEnd();
            return;
        }
        // Written before the check, whatever comes of it.
        LoginSettings::store(dlg.txtServerIP->text(), dlg.txtSWNO->text(), dlg.cbID->isChecked(),
                             dlg.txtPW->text(), dlg.cbPW->isChecked());
        if (connectFailed_) {
            // Told before requestEnd, here and in the cases below: a message box that runs an
            // event loop would otherwise meet the queued quit while it is open.
            tell(MessageSink::Kind::Error, connectError_ + "\n\n로그인 창에서 바꾼 서버 주소는 다음 시작 때 쓰입니다.",
                                 kCaption);
            requestEnd();
            return;
        }
        // CheckLogin compares the code as given, so it is trimmed here, and the trimmed form is
        // what the session keeps. The password is passed on untrimmed.
        const QString code = dlg.txtSWNO->text().trimmed();
        const LoginResult r = CheckLogin(acSocket, code, dlg.txtPW->text());
        switch (r.status) {
        case LoginResult::Granted:
            session_.grade = r.grade;
            session_.userCode = code;
            // An empty name or phone leaves the placeholder from the constructor in place, so
            // these fields are not blanked for a user without a 상담 row.
            if (!r.consultName.isEmpty())
                session_.userName = r.consultName;
            if (!r.consultPhone.isEmpty())
                session_.userPhone = r.consultPhone;
            LoggedIn = true;
            return;
        case LoginResult::BadGrade:
            tell(MessageSink::Kind::Error, r.message, kCaption);
            requestEnd();
            return;
        case LoginResult::Failure:
            tellError(r.message);
            requestEnd();
            return;
        case LoginResult::Mismatch:
            tell(MessageSink::Kind::Plain, WrongPasswordMessage(attempt), kCaption);
            // Leaves only the switch; the loop goes on to the next attempt, and after the third it
            // runs out into requestEnd.
            break;
        }
    }
    requestEnd();
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Show events come again, for instance after the window was hidden, but the start-up work in
    // FormShow must run once: it clears lbForm, which would make open screens count as closed.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!LoggedIn) {
        requestEnd();
        return;
    }
    if (pnWait->isVisible())
        placeGreeting();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The frame never refuses; a screen that refuses to close keeps it open.
    mdiArea->closeAllSubWindows();
    // Closed windows are deleted later and can still be in this list, so visibility, not an empty
    // list, tells whether a screen refused. When one does, the screens that agreed have already
    // closed.
    for (QMdiSubWindow* sub : mdiArea->subWindowList())
        if (sub->isVisible()) {
            event->ignore();
            return;
        }
    event->accept();
}

void TfrmMain::FormShow() {
    if (!LoggedIn) {
        requestEnd();
        return;
    }
    // Colours and cursors come first, so that they are in the session before a command can open a
    // screen that reads them.
    loadColors();
    openSharedCursors();
    lbForm.clear();
    tmrWelcome->start();
    const GreetingTexts g = GreetingFor(Today());
    Label1->setText(g.line1);
    Label2->setText(g.line2);
    Label3->setText(g.line3);
    placeGreeting();
    pnWait->show();
    pnWait->raise();
    findDefaultWorkplace();
    ApplyGradeRules(UserGrade);
}

void TfrmMain::placeGreeting() {
    // mdiArea and the panel have the same parent, so the area's geometry can be used without
    // mapping. With an area 1200 wide starting at 0, the 457 wide panel lands at x 371.
    const QRect client = mdiArea->geometry();
    pnWait->move(client.left() + (client.width() - pnWait->width()) / 2,
                 client.top() + (client.height() - pnWait->height()) / 2);
}

void TfrmMain::tmrWelcomeTimer() {
    tmrWelcome->stop();
    pnWait->hide();
}

void TfrmMain::loadColors() {
    const QString file = ResolveIniFile("user");
    const QFileInfo info(file);
    // Checked without blocking: a pipe in its place must not stop the show.
    files::ReadStatus status;
    const QString problem = files::CheckReadableFile(file, qint64(ini::kMaxFileBytes), &status);
    // A missing user.dat is normal and leaves the designed colours without a word. One that is
    // there but cannot be read also leaves them, but is named in a warning.
    if (status == files::ReadStatus::Missing)
        return;
    if (status != files::ReadStatus::Ok) {
        tellWarning(problem + "\n기본 색으로 계속합니다.");
        return;
    }
    // The position in this array is the meaning of the keys 1 to 4 in [Color]: key 3 fills
    // colours[2], which is oldOffice. Changing the order would give users' saved values to other
    // fields.
    quint32* colours[] = {&session_.colours.oldData, &session_.colours.newData, &session_.colours.oldOffice,
                          &session_.colours.newOffice};
    QStringList problems;
    for (int k = 1; k <= 4; ++k) {
        const QString value = ReadIniValue("user", "Color", QString::number(k));
        // "Null" is treated like an empty value: the key counts as not set, and the present colour
        // stays without complaint. A value that ColorFromSetting rejects also leaves the colour,
        // but is collected so that one message names all of them.
        if (value == "Null" || value.isEmpty())
            continue;
        QColor c;
        if (ColorFromSetting(value, &c))
            *colours[k - 1] = c.rgba();
        else
            problems << QString("%1 [Color] %2=%3").arg(info.fileName()).arg(k).arg(value);
    }
    if (!problems.isEmpty())
        tellWarning("색 설정이 0에서 16777215 사이의 정수가 아니어서 기본 색으로 계속합니다:\n" +
                            problems.join('\n'));
}

void TfrmMain::openSharedCursors() {
    // If the first open throws, the second is skipped. The error is told and the frame carries on,
    // so the login is not undone by it.
    try {
        qryCode.open();
        qryName.open();
    } catch (const DbError& e) {
        tellError(e.message());
    }
}

void TfrmMain::findDefaultWorkplace() {
    // officeCode is emptied first, so after an error or with no default workplace it does not keep
    // an old code. workingOffice is changed only when a code is found.
    session_.officeCode.clear();
    try {
        const QString code = registers::DefaultWorkplace(acSocket);
        if (code.isEmpty()) {
            tell(MessageSink::Kind::Plain, "기본 사업장이 정해지지 않았습니다. 먼저 기본 사업장을 정하십시오.", kCaption);
        } else {
            session_.officeCode = code;
            session_.workingOffice = code;
        }
    } catch (const DbError& e) {
        tellError(e.message());
    }
}

// Sets each ruled command both ways, allowed or not, so calling it again with another grade undoes
// the earlier result. The rule kind decides whether a denied command disappears or is merely
// greyed; names without an action are skipped.
void TfrmMain::ApplyGradeRules(int grade) {
    for (const QString& name : GradeRuledCommands()) {
        QAction* a = command(name);
        if (!a)
            continue;
        const bool allowed = GradeAllows(name, grade);
        if (GradeRuleOf(name) == GradeRule::Visible)
            a->setVisible(allowed);
        else
            a->setEnabled(allowed);
    }
}

// ------------------------------------------------------------ navigation

const TfrmMain::ScreenSlot* TfrmMain::slotOf(const QString& key) const {
    for (const ScreenSlot& s : slots_)
        if (s.key == key)
            return &s;
    return nullptr;
}

// Finds the slot by the screen's address, not its key. Once a slot points to a newer screen, a
// late call for the old one therefore finds nothing. The null test matters because the pointer of
// an unopened slot is null too and would match.
const TfrmMain::ScreenSlot* TfrmMain::slotOfScreen(const QWidget* screen) const {
    if (!screen)
        return nullptr;
    for (const ScreenSlot& s : slots_)
        if (s.ref->data() == screen)
            return &s;
    return nullptr;
}

QMdiSubWindow* TfrmMain::windowOf(const QWidget* screen) const {
    if (!screen)
        return nullptr;
    for (QMdiSubWindow* sub : mdiArea->subWindowList())
        if (sub->widget() == screen)
            return sub;
    return nullptr;
}

void TfrmMain::notInThisVersion(const QString& what) {
    tell(MessageSink::Kind::Information, QString("\"%1\" 화면은 이 버전에 아직 들어 있지 않습니다.").arg(what), kCaption);
}

// Brings the screen of this key to the front or creates it, and returns null when neither is
// possible. On success the slot's pointer, lbForm and the button all say it is open; on failure
// the button is released.
QWidget* TfrmMain::findOrCreate(const QString& key) {
    const ScreenSlot* slot = slotOf(key);
    if (!slot)
        return nullptr;
    QWidget* screen = slot->ref->data();
    // Both tests are needed. A closed screen loses its key at once but may exist until its
    // deferred deletion, and must not be reused; a key may also outlast a screen destroyed without
    // closing. Either case leads to a fresh screen.
    if (lbForm.contains(key) && screen) {
        if (QMdiSubWindow* sub = windowOf(screen)) {
            mdiArea->setActiveSubWindow(sub);
            sub->raise();
        }
    } else {
        lbForm.removeAll(key);   // a key whose screen is gone
        const ScreenFactory factory = screenFactories().value(key);
        screen = factory ? factory(*this) : nullptr;
        if (!screen) {
            // A factory that exists but returns null gets no message here; only a missing factory
            // counts as a screen this version lacks.
            if (!factory)
                notInThisVersion(slot->caption);
            slot->button->setChecked(false);
            return nullptr;
        }
        auto* sub = new ScreenWindow(this, key);
        // long company names do not widen a screen, and a small desktop scrolls it
        LetChoiceBoxesShrink(screen);
        ScrollWhenTooSmall(screen);
        sub->setWidget(screen);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(screen->windowTitle());
        // A widget without an icon of its own reports the application's, so equal cache keys mean
        // that none was set and the frame's icon is used instead.
        sub->setWindowIcon(screen->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey()
                               ? windowIcon()
                               : screen->windowIcon());
        mdiArea->addSubWindow(sub);
        *slot->ref = screen;
        // The slot pointer and the key are set before the window is shown and screenOpened is
        // emitted, so code that runs from either already finds the screen registered.
        lbForm.append(key);
        if (key == "frmSINY")
            sub->show();
        else
            sub->showMaximized();
        mdiArea->setActiveSubWindow(sub);
        emit screenOpened(key, screen);
    }
    // Done for new and existing screens alike: the click that led here may just have released the
    // button of an open screen.
    slot->button->setEnabled(true);
    slot->button->setChecked(true);
    return screen;
}

void TfrmMain::ShowCustomerEntry() { findOrCreate("RNCustom"); }

void TfrmMain::ShowReports() { findOrCreate("ReportAPay"); }

void TfrmMain::ActNewExecute() {
    // Noted before the call, because afterwards a new screen and one that was already open look
    // the same.
    const bool opening = !CustomerEntryForm || !lbForm.contains("RNCustom");
    ShowCustomerEntry();
    if (!CustomerEntryForm || !lbForm.contains("RNCustom"))
        return;
    // the workplace the entry screen took from the session as it opened
    if (const QVariant office = CustomerEntryForm->property("OfficeCode"); office.isValid())
        OfficeCode = office.toString();
    if (QMdiSubWindow* sub = windowOf(CustomerEntryForm))
        sub->show();
    CustomerEntryForm->show();
    // Just opened, the clerk types the number prefix first; a screen
    // already open keeps its focus.
    if (opening)
        if (auto* prefix = CustomerEntryForm->findChild<QWidget*>("txtRegCFNum"))
            prefix->setFocus();
}

void TfrmMain::ActViewExecute() {
    const QString con = ReadIniValue("user", "Path", "ConDB");
    // The inquiry needs the folder stored under ConDB. Without one the user is sent to choose it
    // and the screen is not opened in the same step, so the command has to be given again.
    if (folderPart(con == "Null" ? QString() : con).isEmpty()) {
        // The click has already toggled the button although nothing opens, so it is put back to
        // whether the screen is really open.
        btnViewCustom->setChecked(InquiryForm && lbForm.contains("ViewCustom"));
        tellNorvalis("배당폴더 위치가 정해지지 않았습니다.\n배당폴더의 위치를 정해주세요");
        mnuShareClick();
        return;
    }
    QWidget* screen = findOrCreate("ViewCustom");
    if (!screen)
        return;
    // Handed over every time, not only at creation.
    screen->setProperty("UserCode", UserCode);
    screen->setProperty("OfficeCode", OfficeCode);
    if (QMdiSubWindow* sub = windowOf(screen))
        sub->show();
    screen->show();
    if (auto* prefix = screen->findChild<QWidget*>("txtFSNum"))
        prefix->setFocus();
}

void TfrmMain::btnSINYClick() { findOrCreate("frmSINY"); }

// Opens by key, but sends the entry and inquiry screens through their commands, which also pass on
// the office code, check the folder and set the focus. The result is null unless the key is in
// lbForm afterwards, for example when no folder has been chosen yet.
QWidget* TfrmMain::openScreen(const QString& key) {
    if (key == "RNCustom")
        ActNewExecute();
    else if (key == "ViewCustom")
        ActViewExecute();
    else
        findOrCreate(key);
    const ScreenSlot* slot = slotOf(key);
    return slot && lbForm.contains(key) ? slot->ref->data() : nullptr;
}

// Stacking order runs from bottom to top, so walking it backwards starts with the topmost window.
// The first one that is not closing gets its button latched, and the search ends there. The
// argument may be the window or the screen inside it.
void TfrmMain::ActivateNextChildButton(QWidget* closing) {
    const QList<QMdiSubWindow*> windows = mdiArea->subWindowList(QMdiArea::StackingOrder);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QMdiSubWindow* sub = *it;
        if (sub == closing || sub->widget() == closing)
            continue;
        if (const ScreenSlot* slot = slotOfScreen(sub->widget()))
            slot->button->setChecked(true);
        return;
    }
}

// Reached from ScreenWindow::closeEvent and from the session's closing callback. The slot's
// pointer is left alone, so a second call for the same screen still finds the slot, but its key is
// already gone and removing it again changes nothing.
void TfrmMain::ScreenClosing(QWidget* screen) {
    const ScreenSlot* slot = slotOfScreen(screen);
    if (!slot)
        return;
    lbForm.removeOne(slot->key);
    slot->button->setChecked(false);
    ActivateNextChildButton(screen);
}

void TfrmMain::mnuShareClick() {
    const QString con = ReadIniValue("user", "Path", "ConDB");
    QString start = AppPath();
    // An unset or folderless ConDB starts the choice at the program's folder. A stored folder
    // outside that is passed on as well, and BrowseForFolder moves it back to the root.
    if (con != "Null" && !con.isEmpty() && !folderPart(con).isEmpty())
        start = folderPart(con);
    QString chosen;
    if (!BrowseForFolder(this, start, AppPath(),
                         "배당폴더(Share)를 만들 위치를 선택해 주세요\n(이 폴더 안에 Share 폴더가 없다면 만들어집니다)",
                         &chosen))
        return;
    if (!WriteIniValue("user", "Path", "ConDB", chosen))
        tell(MessageSink::Kind::Error, QString("%1 [Path] ConDB 를 쓸 수 없습니다.").arg(ResolveIniFile("user")), kCaption);
}

// Writes the chosen folder only when it returns true; on cancel or a choice outside the root it is
// left untouched. An empty root lifts the limit. The result ends in a slash, which ActViewExecute
// relies on: folderPart keeps "/app/data/" whole but would cut "/app/data" to "/app/".
bool TfrmMain::BrowseForFolder(QWidget* owner, const QString& start, const QString& root, const QString& title,
                               QString* chosen) {
    QFileDialog dlg(owner, QString(title).replace('\n', ' '));
    dlg.setObjectName("BrowseForFolder");
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dlg.setLabelText(QFileDialog::LookIn, "위치");
    const QString rootDir = root.isEmpty() ? QString() : QDir::cleanPath(root);
    QString startDir = start.isEmpty() ? rootDir : QDir::cleanPath(start);
    // A start outside the root opens at the root.
    if (!rootDir.isEmpty() && (!QFileInfo(startDir).isDir() || !isInside(startDir, rootDir)))
        startDir = rootDir;
    dlg.setDirectory(startDir);
    if (!rootDir.isEmpty()) {
        // Only the root and the folders below it can be chosen.
        connect(&dlg, &QFileDialog::directoryEntered, &dlg, [&dlg, rootDir](const QString& dir) {
            if (!isInside(dir, rootDir))
                dlg.setDirectory(rootDir);
        });
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    const QString path = QDir::cleanPath(dlg.selectedFiles().first());
    // Checked again after the dialog, because the handler above reacts only to entering a folder,
    // while a path can also be typed or selected.
    if (!rootDir.isEmpty() && !isInside(path, rootDir)) {
        tellWarning(QString("%1 안의 폴더를 선택해 주십시오.").arg(rootDir));
        return false;
    }
    *chosen = withSlash(path);
    return true;
}

// Opens the reports screen, then selects the tab and input field its route names. The names are
// looked up as object names inside the screen; if the tab is not found, the screen stays on its
// present page. An unknown command still opens the screen.
void TfrmMain::RunReportCommand(const QString& name) {
    const ReportRoute* route = FindReportRoute(name);
    ShowReports();
    QWidget* report = ReportForm.data();
    if (!report || !lbForm.contains("ReportAPay") || !route)
        return;
    QMdiSubWindow* sub = windowOf(report);
    if (route->maximizeAgain && sub)
        sub->showMaximized();
    auto* pages = report->findChild<QTabWidget*>("pcReport");
    auto* page = report->findChild<QWidget*>(route->tab);
    if (sub)
        sub->show();
    report->show();
    if (pages && page && pages->indexOf(page) >= 0) {
        // The page is brought forward before its field is given the focus, since a widget on a
        // hidden page cannot take it yet.
        pages->setCurrentWidget(page);
        if (auto* field = page->findChild<QWidget*>(route->field))
            field->setFocus();
    }
}

// A registered factory has priority, even for TRegWrite, whose built-in form is used only when
// none is registered. A factory that returns null ends in the same message as a missing one.
void TfrmMain::ShowModalForm(const QString& className) {
    QWidget* form = nullptr;
    if (const ScreenFactory factory = screenFactories().value(className))
        form = factory(*this);
    else if (className == "TRegWrite")
        form = new TRegWrite(*this, this);
    if (!form) {
        notInThisVersion(modalCaption(className));
        return;
    }
    auto* dialog = qobject_cast<QDialog*>(form);
    if (!dialog) {
        // A form that is not a dialog is put into one made for it. Reparenting gives the dialog
        // ownership, so deleting the dialog also deletes the form.
        dialog = new QDialog(this);
        dialog->setWindowTitle(form->windowTitle());
        auto* l = new QVBoxLayout(dialog);
        l->setContentsMargins(0, 0, 0, 0);
        form->setParent(dialog);
        l->addWidget(form);
    }
    if (className == "TRegOurCompany") {
        // This form frees itself when it closes.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The dialog may be deleted once it closes, so it must not be touched after this call.
        dialog->exec();
        return;
    }
    // The guard turns null if the form deletes itself while open, and deleting null does nothing;
    // otherwise the form is freed here.
    QPointer<QDialog> guard = dialog;
    dialog->exec();
    delete guard.data();
}

void TfrmMain::runFileJob(const QString& job, const QString& title, const QString& filter, const QString& ext) {
    // Looked up before the file dialog, so the user is not asked for a file that no job would
    // take. It is a copy, which stays valid if the table changes while the job runs.
    const FileJob run = fileJobs().value(job);
    if (!run) {
        tell(MessageSink::Kind::Information, QString("\"%1\" 작업은 이 버전에 아직 들어 있지 않습니다.").arg(title), kCaption);
        return;
    }
    QFileDialog dlg(this, title);
    dlg.setObjectName("OpenDialog");
    dlg.setNameFilter(filter);
    dlg.setDefaultSuffix(ext);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    run(*this, dlg.selectedFiles().first());
}

// Like runFileJob but without a file to choose; the caption is used only in the message for an
// unregistered job.
void TfrmMain::runJob(const QString& job, const QString& caption) {
    const Job run = plainJobs().value(job);
    if (!run) {
        tell(MessageSink::Kind::Information, QString("\"%1\" 작업은 이 버전에 아직 들어 있지 않습니다.").arg(caption), kCaption);
        return;
    }
    run(*this);
}
