/*
 * Fills a dialog's grid with the rows found for a range of numbers and dates, and writes grid rows
 * to an .xlsx file that is then opened. A search replaces rows_, sorting reorders rows_, and
 * showRows() rebuilds the grid from it after both. The exports read the grid's texts and not
 * rows_, so a sheet follows the order on screen. buildRange() and buildGrid() copy the widget
 * pointers out of ui, so they must run after setupUi() and before anything uses those pointers.
 */
#include "payments/ui/sms_extraction_form.h"

#include "ui_sms_extraction_form.h"

#include "core/app_paths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/safe_files.h"
#include "widgets/desktop_open.h"
#include "widgets/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>

using namespace payments;

namespace {

// A width of 0 marks a column that buildGrid() hides, which leaves columns 0, 5, 9 and 10 on
// screen. The hidden columns still get their texts, and rowCells() reads them for the exports.
const int kWidths[] = {130, 0, 0, 0, 0, 85, 0, 0, 0, 90, 80};

}  // namespace

// Defined here because deleting the unique_ptr's Ui::TSMSFile needs the full type, which the
// header only declares.
TSMSFile::~TSMSFile() = default;

TSMSFile::TSMSFile(DbConnection& db, QWidget* parent) : QDialog(parent), ui(new Ui::TSMSFile), db_(db) {
    ui->setupUi(this);
    setObjectName("SMSFile");
    ui->pnTitle->setStyleSheet("background: rgb(233, 196, 244); font-weight: bold; padding: 6px;");
    buildRange();
    buildGrid();
    dtFDate->setDate(Today());
    // Must follow the line above: a change of dtFDate makes the handler from buildRange() set
    // dtTDate from spDays, and this date has to win when the dialog opens.
    dtTDate->setDate(Today().addDays(1));
    dtPDate = Today().addDays(-1);
}

void TSMSFile::buildRange() {
    txtFSNum = ui->txtFSNum;
    txtFLNum = ui->txtFLNum;
    txtTSNum = ui->txtTSNum;
    txtTLNum = ui->txtTLNum;
    dtFDate = ui->dtFDate;
    dtTDate = ui->dtTDate;
    spDays = ui->spDays;
    btnSearch = ui->btnSearch;
    btnExit = ui->btnExit;
    for (QLineEdit* e : {txtFSNum, txtFLNum, txtTSNum, txtTLNum}) {
        e->setStyleSheet("QLineEdit:focus { background: yellow; }");
        connect(e, &QLineEdit::returnPressed, this, [this] { btnSearch->setFocus(); });
    }
    // The first pair is copied into the second as it changes, so 123 and 0001 alone give the range
    // 123-0001 to 123-0001. The upper end can be changed afterwards.
    connect(txtFSNum, &QLineEdit::textChanged, this, [this](const QString& t) {
        txtTSNum->setText(t);
        if (t.size() == 3)
            txtFLNum->setFocus();
    });
    connect(txtFLNum, &QLineEdit::textChanged, this, [this](const QString& t) {
        txtTLNum->setText(t);
        if (t.size() == 4)
            txtTSNum->setFocus();
    });
    // textEdited reports typing only, while the copies made above with setText() raise
    // textChanged. The second pair therefore moves the focus only when the user types in it.
    connect(txtTSNum, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.size() == 3)
            txtTLNum->setFocus();
    });
    connect(txtTLNum, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.size() == 4)
            dtFDate->setFocus();
    });
    // Start date plus days: 1 March with 7 gives 8 March. A dtTDate set by hand holds until
    // dtFDate or spDays changes again.
    auto span = [this] { dtTDate->setDate(dtFDate->date().addDays(spDays->value())); };
    connect(dtFDate, &QDateEdit::dateChanged, this, span);
    connect(spDays, &QSpinBox::valueChanged, this, span);
    connect(btnSearch, &QPushButton::clicked, this, &TSMSFile::btnSearchClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::close);
}

void TSMSFile::buildGrid() {
    sgCustom = ui->sgCustom;
    sgCustom->setColumnCount(11);
    sgCustom->setHorizontalHeaderLabels(ExtractionTitles());
    for (int c = 0; c < 11; ++c) {
        sgCustom->setColumnWidth(c, kWidths[c]);
        sgCustom->setColumnHidden(c, kWidths[c] == 0);
    }
    sgCustom->verticalHeader()->hide();
    sgCustom->verticalHeader()->setDefaultSectionSize(17);
    sgCustom->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgCustom->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgCustom->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sgCustom->horizontalHeader()->setStyleSheet("QHeaderView::section { background: rgb(128, 203, 246); font-weight: bold; }");
    pnInfo = ui->pnInfo;
    pnInfo->setAutoFillBackground(true);

    pmAgent = new QMenu(this);
    auto entry = [this](const QString& name, const QString& caption, const QKeySequence& key, bool visible) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        a->setShortcut(key);
        // The keys act only while the grid has the focus, so Ctrl+A and Ctrl+C keep their editing
        // meaning in the number boxes.
        a->setShortcutContext(Qt::WidgetShortcut);
        sgCustom->addAction(a);   // the keys work on the grid
        if (visible)
            pmAgent->addAction(a);
        return a;
    };
    mnuToExcel = entry("mnuToExcel", "엑셀 새시트로(전체)", QKeySequence("Ctrl+S"), true);
    mnuToExcelR = entry("mnuToExcelR", "엑셀 새시트로(선택행들)", QKeySequence("Ctrl+R"), false);
    mnuCopyAll = entry("mnuCopyAll", "복사하기(전체)", QKeySequence("Ctrl+A"), false);
    mnuCopyR = entry("mnuCopyR", "복사하기(선택행들)", QKeySequence("Ctrl+C"), false);
    connect(mnuToExcel, &QAction::triggered, this, [this] { mnuToExcelClick(); });
    connect(mnuToExcelR, &QAction::triggered, this, [this] { mnuToExcelRClick(); });
    connect(mnuCopyAll, &QAction::triggered, this, [this] { mnuCopyAllClick(); });
    sgCustom->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sgCustom, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmAgent->popup(sgCustom->viewport()->mapToGlobal(p)); });
    connect(sgCustom->horizontalHeader(), &QHeaderView::sectionClicked, this, &TSMSFile::SortByColumn);
}

void TSMSFile::btnSearchClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    pnInfo->setStyleSheet("background: rgb(230, 230, 230);");
    pnInfo->setText("조회 중입니다....");
    // Paints the waiting text at once; the query below blocks the event loop, and an ordinary
    // update would appear only after it.
    pnInfo->repaint();
    ExtractionRange r{txtFSNum->text(), txtFLNum->text(), txtTSNum->text(), txtTLNum->text(),
                      dtFDate->date(),  dtTDate->date(),  dtPDate};
    try {
        rows_ = ExtractSmsTargets(db_, r);
    } catch (const DbError& e) {
        // Override cursors stack up, so each way out of this method restores the one set at its
        // start. Here that happens before the error box opens.
        QApplication::restoreOverrideCursor();
        // Drops the previous result, so a failed search cannot leave old rows that look like its
        // answer.
        rows_.clear();
        showRows();
        pnInfo->setStyleSheet("background: rgb(254, 231, 40);");
        pnInfo->setText("조회하지 못했습니다.");
        ZRSys->Dlg->ErrorMsg(e.message(), "조회 오류");
        return;
    }
    // The new list is shown in the order the query gave, and the next header click sorts ascending
    // whatever the column.
    sortColumn_ = -1;
    showRows();
    pnInfo->setStyleSheet("background: rgb(245, 207, 31);");
    pnInfo->setText(ExtractionStatusText(int(rows_.size()), 0));
    QApplication::restoreOverrideCursor();
}

void TSMSFile::showRows() {
    sgCustom->setRowCount(0);
    // At least one row is kept, so that an empty result still shows a coloured blank line, filled
    // in at the end of this method.
    sgCustom->setRowCount(qMax(1, int(rows_.size())));
    for (int r = 0; r < rows_.size(); ++r) {
        const QStringList cells = ExtractionCells(rows_[r]);
        const QColor back = rows_[r].hasMobile() ? QColor(196, 244, 194) : QColor(254, 231, 40);
        for (int c = 0; c < 11; ++c) {
            auto* i = new QTableWidgetItem(cells[c]);
            i->setBackground(back);
            i->setTextAlignment(c == 5 || c == 9 ? Qt::AlignCenter
                                : c == 10       ? Qt::AlignRight | Qt::AlignVCenter
                                                : Qt::AlignLeft | Qt::AlignVCenter);
            if (c != 5 && c != 9 && c != 10) {
                QFont f = i->font();
                f.setBold(true);
                i->setFont(f);
            }
            sgCustom->setItem(r, c, i);
        }
    }
    if (rows_.isEmpty())
        for (int c = 0; c < 11; ++c) {
            auto* i = new QTableWidgetItem;
            i->setBackground(QColor(254, 231, 40));
            sgCustom->setItem(0, c, i);
        }
}

// Sorts rows_ by the clicked column and redraws. Repeated clicks on one column go ascending,
// descending, ascending; another column starts ascending again.
void TSMSFile::SortByColumn(int column) {
    if (rows_.size() < 2 || column < 0 || column > 10)
        return;
    sortAscending_ = !(sortColumn_ == column && sortAscending_);
    sortColumn_ = column;
    auto key = [column](const ExtractionRow& r) {
        // The keys are compared as text, so the amount is padded to eight digits: 9000 becomes
        // 00009000 and sorts before 00120000, where a plain "9000" would come after "120000".
        return column == 10 ? QString("%1").arg(r.owed, 8, 10, QChar('0')) : ExtractionCells(r)[column];
    };
    // The stable sort keeps rows with equal keys in their earlier order, so sorting by one column
    // and then another groups by the second. Descending swaps the operands, which keeps the
    // comparison strict for equal keys.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const ExtractionRow& a, const ExtractionRow& b) {
        return sortAscending_ ? key(a) < key(b) : key(b) < key(a);
    });
    showRows();
}

QStringList TSMSFile::rowCells(int row) const {
    QStringList out;
    for (int c = 0; c < 11; ++c) {
        const QTableWidgetItem* i = sgCustom->item(row, c);
        out << (i ? i->text() : QString());
    }
    return out;
}

QList<int> TSMSFile::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : sgCustom->selectionModel()->selectedRows())
        rows << i.row();
    // The selection model does not promise grid order, so the rows are sorted to leave from top to
    // bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString TSMSFile::writeSheet(const QVector<QStringList>& rows, bool replaceEquals, const QVector<int>& sheetRows) {
    // The time down to the millisecond gives each export its own name, so a sheet still open from
    // before is not written over.
    const QString path = files::PrivateTempFolder() + "SMS_" + Now().toString("yyyyMMdd_HHmmss_zzz") + ".xlsx";
    QString error;
    if (!WriteExtractionSheet(path, rows, replaceEquals, sheetRows, &error)) {
        ZRSys->Dlg->ErrorMsg(error, "엑셀 저장 오류");
        return QString();
    }
    OpenWrittenFile(path, ZRSys->Dlg->AppCaption());
    return path;
}

QString TSMSFile::mnuToExcelClick() {
    QVector<QStringList> rows = {ExtractionTitles()};
    for (int r = 0; r < sgCustom->rowCount(); ++r)
        rows << rowCells(r);
    return writeSheet(rows, true, {});
}

QString TSMSFile::mnuToExcelRClick() {
    QVector<QStringList> rows = {ExtractionTitles()};
    for (int r : selectedRows())
        rows << rowCells(r);
    return writeSheet(rows, true, {});
}

QString TSMSFile::mnuCopyAllClick() {
    QVector<QStringList> rows;
    QVector<int> at;
    for (int r : selectedRows()) {
        rows << rowCells(r);
        // The cells travel with their place in the sheet, so gaps in the selection are passed on:
        // grid rows 0 and 4 give 1 and 5.
        at << r + 1;   // the grid's title row is row 0
    }
    return writeSheet(rows, false, at);
}
