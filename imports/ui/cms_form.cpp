/*
 * Builds a dialog that searches a date range for registrants, shows them in a 22-column grid and
 * writes them to workbooks. The grid is the only store of the result: sorting and the exports read
 * the cell texts back through gridRows, so they work on whatever the grid holds at that moment. A
 * search needs banks_, which the constructor loads once. The export commands take a name from
 * exportName, hand rows to an export function and end in finishExport, which records and opens the
 * file.
 */
#include "imports/ui/cms_form.h"

#include "core/app_paths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/safe_files.h"
#include "imports/cms_registrants.h"
#include "widgets/desktop_open.h"
#include "widgets/enter_focus.h"
#include "widgets/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>

using namespace imports;

TCMSForm::TCMSForm(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName("TCMSForm");
    setWindowTitle("자료에서 CMS신규등록자 추출");
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("CMS신규등록자 추출", this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* period = new QWidget(this);
    period->setAutoFillBackground(true);
    QPalette pal = period->palette();
    pal.setColor(QPalette::Window, QColor(190, 208, 254));
    period->setPalette(pal);
    auto* row = new QHBoxLayout(period);
    row->addWidget(new QLabel("접수기간", period));
    dtFCMS = new QDateEdit(period);
    dtFCMS->setObjectName("dtFCMS");
    dtFCMS->setDisplayFormat("yyyy-MM-dd");
    dtTCMS = new QDateEdit(period);
    dtTCMS->setObjectName("dtTCMS");
    dtTCMS->setDisplayFormat("yyyy-MM-dd");
    row->addWidget(dtFCMS);
    row->addWidget(new QLabel("~", period));
    row->addWidget(dtTCMS);
    btnSearchCMS = new QPushButton("조 회", period);
    btnSearchCMS->setObjectName("btnSearchCMS");
    btnSearchCMS->setToolTip("접수기간을 기준으로 조회합니다");
    btnExcel = new QPushButton("엑셀로", period);
    btnExcel->setObjectName("btnExcel");
    btnExcel->setToolTip("조회된 내용을 엑셀로 보냅니다");
    row->addWidget(btnSearchCMS);
    row->addWidget(btnExcel);
    row->addStretch();
    layout->addWidget(period);
    // The grid starts with one row that has no items, the same blank state btnSearchCMSClick
    // restores before it queries.
    sgCMS = new QTableWidget(1, 22, this);
    sgCMS->setObjectName("sgCMS");
    sgCMS->setHorizontalHeaderLabels(RegistrantTitles());
    sgCMS->verticalHeader()->hide();
    sgCMS->verticalHeader()->setDefaultSectionSize(17);
    sgCMS->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgCMS->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int c = 0; c < 22; ++c) {
        sgCMS->setColumnWidth(c, RegistrantWidths()[c]);
        // A width of 0 hides the column, but it keeps its index and its text, so hidden values
        // still pass through sorting and the exports.
        sgCMS->setColumnHidden(c, RegistrantWidths()[c] == 0);
    }
    layout->addWidget(sgCMS, 1);
    pnAlim = new QLabel(this);
    pnAlim->setObjectName("pnAlim");
    pnAlim->hide();
    layout->addWidget(pnAlim);

    pmAgent = new QMenu(this);
    auto add = [this](const QString& text, const QKeySequence& key, bool visible, void (TCMSForm::*slot)()) {
        QAction* a = pmAgent->addAction(text);
        a->setShortcut(key);
        a->setVisible(visible);
        // Belonging to the dialog as well as to the menu lets a visible action's shortcut work
        // while the popup is closed.
        addAction(a);
        if (slot)
            connect(a, &QAction::triggered, this, slot);
    };
    add("엑셀 새시트로(전체)", QKeySequence("Ctrl+S"), true, &TCMSForm::mnuToExcelClick);
    add("엑셀 새시트로(선택행들)", QKeySequence("Ctrl+R"), true, &TCMSForm::mnuToExcelRClick);
    add("복사하기(전체)", QKeySequence("Ctrl+A"), false, &TCMSForm::mnuCopyAllClick);
    add("복사하기(선택행들)", QKeySequence("Ctrl+C"), false, nullptr);
    sgCMS->setContextMenuPolicy(Qt::CustomContextMenu);
    // Table views report the position in viewport coordinates, so it must be mapped from the
    // viewport and not from the table, which would shift the menu by the header height.
    connect(sgCMS, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmAgent->popup(sgCMS->viewport()->mapToGlobal(p)); });
    // Column 0 does not sort; a click on its header is ignored.
    connect(sgCMS->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        if (c > 0)
            SortGridByColumn(c);
    });
    connect(btnSearchCMS, &QPushButton::clicked, this, &TCMSForm::btnSearchCMSClick);
    // Enter in either date brings the focus to "조 회" (Enter there searches).
    (new EnterFocusChain(this))->add({dtFCMS, dtTCMS}, btnSearchCMS);
    connect(btnExcel, &QPushButton::clicked, this, &TCMSForm::mnuToExcelClick);

    if (QString error; !LoadBankList(BankListPath(), &banks_, &error))
        ZRSys->Dlg->ShowError(error);
    // The default period runs from the first of the current month to today: opened on 17 May, it
    // covers 1 May to 17 May.
    dtTCMS->setDate(Today());
    dtFCMS->setDate(QDate(Today().year(), Today().month(), 1));
    setWindowState(windowState() | Qt::WindowMaximized);
    dtFCMS->setFocus();
}

// Replaces the whole grid with the given rows. A row shorter than 22 texts is padded with empty
// cells, since value() returns an empty string past the end. The table owns the items and deletes
// the old ones when it is cleared.
void TCMSForm::fill(const QVector<QStringList>& rows) {
    sgCMS->clearContents();
    sgCMS->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 22; ++c) {
            auto* item = new QTableWidgetItem(rows[r].value(c));
            if (c == 0 || c == 20)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            else if (QList<int>{1, 13, 14, 16, 17, 18, 19}.contains(c))
                item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(QColor(254, 231, 40));
            sgCMS->setItem(r, c, item);
        }
}

void TCMSForm::btnSearchCMSClick() {
    // An empty bank list means the load in the constructor brought nothing, so the search stops
    // before the grid is touched.
    if (banks_.isEmpty()) {
        ZRSys->Dlg->MsgBox("Bank.txt 파일을 읽어올 수 없습니다.", "고객 관리 3.0");
        return;
    }
    btnSearchCMS->setEnabled(false);
    sgCMS->clearContents();
    sgCMS->setRowCount(1);
    pnAlim->setText("조회 중입니다.....");
    pnAlim->show();
    // The search runs on the GUI thread and returns to no event loop meanwhile, so the label has
    // to be painted at once; an ordinary update would wait until the search is over.
    pnAlim->repaint();
    try {
        // fill runs only after the search has returned, so a DbError thrown by the search leaves
        // the single blank row in the grid. The catch lets control reach the lines below, which
        // hide the label and enable the button again.
        fill(SearchRegistrants(db_, dtFCMS->date(), dtTCMS->date(), banks_, [this](int n, int total) {
            pnAlim->setText(QString("결과를 그리는 중입니다. (%1 / %2)").arg(n).arg(total));
            pnAlim->repaint();
        }));
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    pnAlim->hide();
    btnSearchCMS->setEnabled(true);
    btnExcel->setFocus();
}

// Reads all 22 columns, hidden ones included. A cell without an item gives an empty string, so the
// blank starting row comes back as 22 empty texts.
QVector<QStringList> TCMSForm::gridRows() const {
    QVector<QStringList> rows;
    for (int r = 0; r < sgCMS->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < 22; ++c)
            row << (sgCMS->item(r, c) ? sgCMS->item(r, c)->text() : QString());
        rows << row;
    }
    return rows;
}

QVector<int> TCMSForm::selectedRows() const {
    // The selection lists one index per cell, so a row turns up many times. The set reduces it to
    // one entry and sorts ascending, which the exports rely on to keep grid order and to find the
    // topmost row.
    std::set<int> rows;
    for (const QModelIndex& i : sgCMS->selectionModel()->selectedIndexes())
        rows.insert(i.row());
    return QVector<int>(rows.begin(), rows.end());
}

// Sorts a copy of the texts and redraws everything from it, so the cells of a row stay together.
void TCMSForm::SortGridByColumn(int column) {
    QVector<QStringList> rows = gridRows();
    SortRegistrants(rows, column);
    fill(rows);
}

// The milliseconds keep two exports within the same second apart. No separator is added after the
// folder, so the folder text has to end with one.
QString TCMSForm::exportName() const {
    return files::PrivateTempFolder() + "CMS신규등록자_" + Now().toString("yyyyMMdd_HHmmss_zzz") + ".xlsx";
}

// On failure lastExport_ keeps the path of the previous successful export.
void TCMSForm::finishExport(bool ok, const QString& file, const QString& error) {
    if (!ok) {
        ZRSys->Dlg->Warning("엑셀 파일을 만들 수 없습니다.\n" + error);
        return;
    }
    lastExport_ = file;
    OpenWrittenFile(file, windowTitle());
}

void TCMSForm::mnuToExcelClick() {
    const QString file = exportName();
    QString error;
    const bool ok = ExportRegistrants(file, gridRows(), &error);
    finishExport(ok, file, error);
}

void TCMSForm::mnuToExcelRClick() {
    const QVector<QStringList> all = gridRows();
    QVector<QStringList> rows;
    for (int r : selectedRows())
        rows << all.value(r);
    const QString file = exportName();
    QString error;
    const bool ok = ExportRegistrants(file, rows, &error);
    finishExport(ok, file, error);
}

// With grid rows 3 and 5 selected, the start row passed on is 3 + 2 = 5; with nothing selected,
// the row list is empty and the start row is 1.
void TCMSForm::mnuCopyAllClick() {
    const QVector<QStringList> all = gridRows();
    const QVector<int> selected = selectedRows();
    QVector<QStringList> rows;
    for (int r : selected)
        rows << all.value(r);
    const QString file = exportName();
    QString error;
    // the title row is grid row 0 of the desk's grid: a data row r sits at sheet row r + 2
    const bool ok = ExportRegistrantsAt(file, rows, selected.isEmpty() ? 1 : selected.first() + 2, &error);
    finishExport(ok, file, error);
}
