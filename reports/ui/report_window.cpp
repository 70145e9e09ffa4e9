/*
 * Builds the report window in a fixed order: periods and lists first, then the pages the grade
 * does not keep are deleted, then panels go onto the remaining ones. Page factories live in a
 * table shared by all windows and are run by the constructor. A panel that registers its grid gets
 * the context menu if the grade allows it, and the menu commands export the grid of whichever page
 * is active. The share folder is checked last, because that step updates the arrears panel.
 */
#include "reports/ui/report_window.h"

#include "core/app_paths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/safe_files.h"
#include "reports/report_window_lists.h"
#include "reports/ui/arrears_panel.h"
#include "reports/ui/summary_panel.h"
#include "ui_report_window.h"
#include "widgets/desktop_open.h"
#include "widgets/keys.h"
#include "widgets/msgbox.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableView>

namespace {

QHash<QString, TfrmReportAPay::PagePanelFactory>& pageFactories() {
    // Created on first use, so factories can be registered however early in the program's start.
    static QHash<QString, TfrmReportAPay::PagePanelFactory> f;
    return f;
}

// The pages a grade keeps (the others go when the window is created).
bool pageKept(const QString& page, int grade) {
    // Grade 3 keeps these two pages but loses the five below; grade 4 loses all seven. Pages not
    // named here stay for every grade.
    if (grade > 3 && (page == "tsZone" || page == "tsAgent"))
        return false;
    if (grade > 2 && (page == "tsHap" || page == "tsZan" || page == "tsIncom" || page == "tsAPay" || page == "tsFee"))
        return false;
    return true;
}

// Whether the export menu serves a page's grid for the grade.
bool menuAllowed(const QString& page, int grade) {
    if (page == "tsCall")
        return true;
    // Grade 4 is left out while grade 5 is let in; for grade 5 the menu thus serves tsMisu and
    // tsCall only.
    if (page == "tsMisu")
        return grade == 1 || grade == 2 || grade == 3 || grade == 5;
    return grade >= 1 && grade <= 3;
}

}  // namespace

void TfrmReportAPay::registerPagePanel(const QString& page, PagePanelFactory factory) {
    // A second registration for the same page replaces the first. Windows already open keep the
    // panels they have.
    pageFactories().insert(page, std::move(factory));
}
void TfrmReportAPay::clearPagePanels() { pageFactories().clear(); }

TfrmReportAPay::TfrmReportAPay(const ReportWindowContext& context, QWidget* parent)
    : QWidget(parent), ctx_(context), ui_(new Ui::TfrmReportAPay) {
    ui_->setupUi(this);
    ui_->pnAlim->hide();
    ui_->pnAlim->setAutoFillBackground(true);
    ui_->pnAlim->setFrameShape(QFrame::Box);
    ui_->pnAlim->setAlignment(Qt::AlignCenter);
    ui_->pnAlim->setMinimumSize(320, 60);

    pmAgent_ = new QMenu(this);
    pmAgent_->setObjectName("pmAgent");
    mnuCopyAll = pmAgent_->addAction("복사하기(전체)");
    mnuCopyAll->setObjectName("mnuCopyAll");
    mnuCopyR = pmAgent_->addAction("복사하기(선택행들)");
    mnuCopyR->setObjectName("mnuCopyR");
    mnuToExcel = pmAgent_->addAction("엑셀 새시트로(전체)");
    mnuToExcel->setObjectName("mnuToExcel");
    mnuToExcelR = pmAgent_->addAction("엑셀 새시트로(선택행들)");
    mnuToExcelR->setObjectName("mnuToExcelR");
    connect(mnuCopyAll, &QAction::triggered, this, [this] { exportActiveGrid(GridExport::CopySelected); });
    // "복사하기(선택행들)" copies the selected rows as well, under the titles.
    connect(mnuCopyR, &QAction::triggered, this, [this] { exportActiveGrid(GridExport::SelectedRows); });
    connect(mnuToExcel, &QAction::triggered, this, [this] { exportActiveGrid(GridExport::AllRows); });
    connect(mnuToExcelR, &QAction::triggered, this, [this] { exportActiveGrid(GridExport::SelectedRows); });

    // These two come before the pages are deleted, as fillLists uses pointers from ui_ that would
    // dangle if their page were gone. They also come before the factories, which copy the lists
    // and dates.
    setDefaultPeriods();
    fillLists();
    keepPagesByGrade();
    arrears_ = new ArrearsPanel(*this);
    // The summary panel is made only if its page survived; otherwise summary() stays null.
    if (pageKept("tsHap", ctx_.grade))
        summary_ = new SummaryPanel(*this);
    // The hash gives no fixed order, so a factory must not count on another page's panel being
    // there already.
    for (auto it = pageFactories().begin(); it != pageFactories().end(); ++it)
        if (pageKept(it.key(), ctx_.grade))
            if (QWidget* page = ui_->pcReport->findChild<QWidget*>(it.key()))
                if (QWidget* panel = it.value()(*this, page))
                    setPagePanel(it.key(), panel);
    // Connected only now, so removing tabs above does not move the focus.
    connect(ui_->pcReport, &QTabWidget::currentChanged, this, [this] {
        // The page's first field takes the focus (not on the discounts, fee and ledger pages).
        static const QHash<QString, QString> first{
            {"tsAPay", "dtFromAPay"}, {"tsAgent", "dtAgentFDate"}, {"tsZone", "dtFZone"}, {"tsBanpum", "dtFBanpum"},
            {"tsBanBan", "dtFBanBan"}, {"tsZan", "dtFZan"},       {"tsIncom", "dtFIncom"}, {"tsMisu", "seF"},
            {"tsHap", "dtFHap"},       {"tsCall", "dtFCall"}};
        QWidget* page = ui_->pcReport->currentWidget();
        if (page && first.contains(page->objectName()))
            if (auto* f = page->findChild<QWidget*>(first[page->objectName()]))
                f->setFocus();
    });
    checkShareFolder();
}

// This frees only the structure of pointers; the widgets themselves belong to the window and go
// with it.
TfrmReportAPay::~TfrmReportAPay() { delete ui_; }

void TfrmReportAPay::setDefaultPeriods() {
    const QDate today = Today();
    for (QDateEdit* d : findChildren<QDateEdit*>()) {
        // The end of a period is recognised by its name alone: dtFromAPay and dtFZone match none
        // of the three patterns and get the period's start. A new date field has to be named
        // accordingly.
        const QString n = d->objectName();
        // the "from" fields of the pairs start on the first of the month
        const bool to = n.startsWith("dtT") || n.endsWith("To") || n.endsWith("TDate");
        d->setDate(to ? today : DefaultPeriodStart(today));
    }
}

void TfrmReportAPay::fillLists() {
    companyLines = CompanyFilterLines(db());
    sellerLines = SellerLines(db());
    canvasserLines = CanvasserLines(db());
    productLines = ProductLines(db());
    collectionKindLines = CollectionKindLines(db());
    for (QComboBox* c : {ui_->cbMisuZasa, ui_->cbHapZasa}) {
        c->clear();
        c->addItems(companyLines);
        c->setCurrentIndex(0);
    }
}

void TfrmReportAPay::keepPagesByGrade() {
    // Counts down because removeTab shifts the later tabs to lower numbers.
    for (int i = ui_->pcReport->count() - 1; i >= 0; --i) {
        QWidget* page = ui_->pcReport->widget(i);
        if (!pageKept(page->objectName(), ctx_.grade)) {
            ui_->pcReport->removeTab(i);
            // removeTab only takes the page out of the tab widget, so the page and its children
            // still have to be deleted.
            delete page;
        }
    }
}

bool TfrmReportAPay::setPagePanel(const QString& page, QWidget* panel) {
    // "tsAPay" looks for the host "pnHostAPay". The host needs a layout, and adding the panel to
    // it also makes the host its parent.
    const QString host = "pnHost" + page.mid(2);
    auto* area = ui_->pcReport->findChild<QWidget*>(host);
    if (!area || !area->layout() || !panel)
        return false;
    area->layout()->addWidget(panel);
    return true;
}

void TfrmReportAPay::registerTable(const QString& page, QTableView* grid, std::function<const RowTable&()> table) {
    grids_.insert(page, {grid, std::move(table)});
    attachMenu(page, grid);
}

void TfrmReportAPay::attachMenu(const QString& page, QTableView* grid) {
    if (menuAllowed(page, ctx_.grade)) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position of a scroll area's menu request is relative to its viewport, so it is
        // mapped from there and not from the grid.
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint& at) { pmAgent_->popup(grid->viewport()->mapToGlobal(at)); });
    }
}

void TfrmReportAPay::showProgress(const QString& text) {
    ui_->pnAlim->setText(text);
    // The size has to be settled before centring: in a window 1000 wide, a panel of 320 goes to x
    // = 340.
    ui_->pnAlim->adjustSize();
    ui_->pnAlim->move((width() - ui_->pnAlim->width()) / 2, (height() - ui_->pnAlim->height()) / 2);
    ui_->pnAlim->raise();
    ui_->pnAlim->show();
    // Paints at once, without waiting for the event loop, which a running report may be holding
    // up.
    ui_->pnAlim->repaint();
    emit progressShown(text);
}

void TfrmReportAPay::hideProgress() {
    ui_->pnAlim->clear();
    ui_->pnAlim->hide();
    emit progressShown(QString());
}

QString TfrmReportAPay::exportActiveGrid(GridExport mode) {
    QWidget* page = ui_->pcReport->currentWidget();
    const Grid g = page ? grids_.value(page->objectName()) : Grid{};
    // The view pointer becomes null when the grid is destroyed, and testing it first keeps the
    // table function from being called for a panel that is gone.
    if (!g.view || !g.table)
        return {};
    const RowTable& table = g.table();
    // A grid whose title rows are rows of its own (the summary) has no separate titles.
    const bool ownTitles = table.titles().join(QString()).isEmpty();
    // With ten rows and separate titles, count is 11, the titles are row 0 and the data rows are 1
    // to 10.
    const int count = table.rowCount() + (ownTitles ? 0 : 1);
    const int top = ownTitles ? 0 : 1;   // grid row 0 in the exported rows
    int first = top, last = count - 1;
    const QModelIndexList sel = g.view->selectionModel() ? g.view->selectionModel()->selectedIndexes() : QModelIndexList();
    if (!sel.isEmpty()) {
        // Starts from an inverted range so that the first cell sets both ends. Grid rows 2 and 5
        // selected under separate titles give 3 to 6, including the unselected rows between them.
        first = count;
        last = 0;
        for (const QModelIndex& i : sel) {
            first = qMin(first, i.row() + top);
            last = qMax(last, i.row() + top);
        }
    } else if (g.view->currentIndex().isValid()) {
        // With no selection the current cell's row stands alone; with no current cell either, the
        // range stays at all data rows.
        first = last = g.view->currentIndex().row() + top;
    }
    const QString file = files::PrivateTempFolder() + page->objectName().mid(2) + "_" +
                         Now().toString("yyyyMMdd_HHmmss") + ".xlsx";
    QString error;
    // A sheet name in .xlsx may not contain a slash, but a tab's text may.
    const QString sheet = ui_->pcReport->tabText(ui_->pcReport->currentIndex()).replace('/', ' ');
    if (!ExportTableRows(file, sheet, table, mode, first, last, &error)) {
        ZRSys->Dlg->ShowError(QString("엑셀 파일을 만들지 못했습니다.\n%1").arg(error));
        return {};
    }
    OpenWrittenFile(file, ZRSys->Dlg->AppCaption());
    return file;
}

void TfrmReportAPay::checkShareFolder() {
    const QString con = ReadIniValue("user", "Path", "ConDB");
    // Takes the last separator of either kind: "D:\share\con.db" gives "D:\share\". A text without
    // a separator, or "Null", counts as not set.
    const int slash = qMax(con.lastIndexOf('\\'), con.lastIndexOf('/'));
    const QString folder = con == "Null" || slash < 0 ? QString() : con.left(slash + 1);
    if (folder.isEmpty()) {
        ZRSys->Dlg->ShowInfo("배당폴더 위치가 정해지지 않았습니다.\r\n배당폴더의 위치를 정해주세요");
        if (ctx_.chooseShareFolder)
            ctx_.chooseShareFolder();
        // The setting is not read again after the chooser returns; the share folder and the
        // arrears counts change only when this check next runs and succeeds.
        return;
    }
    QString path = folder;
    path.replace('\\', '/');
    if (!QFileInfo(path).isDir()) {
        ZRSys->Dlg->ShowError("배당폴더의 경로가 잘못 되었습니다.\r\n다시 설정해 주십시오");
        if (ctx_.chooseShareFolder)
            ctx_.chooseShareFolder();
        return;
    }
    share_ = path;
    arrears_->refreshAssignCounts();
    SetHangulInput(this, true);
}

void TfrmReportAPay::actExit() {
    // Closing the MDI subwindow closes this widget too, so closeEvent runs on either path.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void TfrmReportAPay::closeEvent(QCloseEvent* event) {
    // The hook is told while the window still exists, and it cannot stop the closing, as the event
    // is accepted afterwards in any case.
    if (ctx_.closing)
        ctx_.closing(this);
    event->accept();
}
