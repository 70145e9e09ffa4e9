/*
 * Provides the common body of the report pages: a filter bar, a grid over one report table,
 * sorting, progress text and Excel export. A subclass fills the bar with the add functions and
 * supplies run(); search() calls it and hands the result to showTable(). The model points into
 * table_, so the table must exist before the model and outlive it. Grid row 0 holds the headings,
 * so data starts at row 1.
 */
#include "reports/ui/report_grid_page.h"

#include "core/db.h"
#include "core/helpers.h"
#include "print/print_output.h"
#include "widgets/column_widths.h"
#include "widgets/enter_focus.h"
#include "widgets/msgbox.h"
#include "widgets/text_grid_model.h"
#include "workbook/xlsx_writer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Each call of the factory makes a new preview, owned by the caller through the unique_ptr.
PrintOutputFactory DefaultPrintOutput() {
    return [](QWidget* parent) { return std::unique_ptr<PrintOutput>(new PreviewOutput(parent)); };
}

ReportGridPage::ReportGridPage(DbConnection& db, const QString& name, QWidget* parent)
    : QWidget(parent), db_(db), print_(DefaultPrintOutput()) {
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    bar_ = new QHBoxLayout;
    column->addLayout(bar_);
    view_ = new QTableView(this);
    view_->setObjectName("sg" + name);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    column->addWidget(view_, 1);
    // An empty table comes first because the model takes the address of its grid in the next
    // statement.
    table_ = MakeReportTable({}, {}, {});
    model_ = new TextGridModel(&table_.grid, true, this);
    // Colours and alignment are worked out from table_ on each request, so they follow a sort
    // without being stored.
    model_->setStyler([this](int row, int col, int role) -> QVariant {
        if (role == Qt::TextAlignmentRole && table_.amountColumns.contains(col))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::BackgroundRole || row < 1 || row >= table_.grid.rowCount())
            return QVariant();
        // The order of the two tests matters: a totals row with an empty first cell matches both
        // and must take the totals colour.
        const QStringList& cells = table_.grid.row(row);
        // the totals row, and rows whose balances disagree ("이상")
        if ((row == table_.grid.rowCount() - 1 && table_.fixedBottomRows > 0) || cells.contains("이상"))
            return QColor(254, 231, 40);
        // subtotal and breakdown rows carry no running number
        if (cells.value(0).isEmpty() && cells.join(QString()).size() > 0)
            return QColor(240, 210, 178);
        return QVariant();
    });
    view_->setModel(model_);
    // Sorts the table itself, so a later export has the same order as the screen. Column widths
    // are left as they are.
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        SortReportTable(table_, col);
        refreshGrid();
    });
    // The view's row is translated to a grid row first, since activated() works with grid rows.
    connect(view_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { activated(model_->gridRow(i.row()), i.column()); });
    search_ = new QPushButton("조 회", this);
    search_->setObjectName("btn" + name + "Search");
    // Enter on the focused button runs the search, as Enter in a filter
    // only brings the focus here.
    search_->setAutoDefault(true);
    enter_ = new EnterFocusChain(this);
    connect(search_, &QPushButton::clicked, this, &ReportGridPage::search);
}

// The view and its model go before the table they show.
ReportGridPage::~ReportGridPage() {
    // Members are destroyed before QWidget deletes its children, so without these deletes the
    // model would briefly point at a table already gone. The view goes first because it uses the
    // model.
    delete view_;
    delete model_;
}

// run() must finish before showTable() starts, so a database or number error leaves the old table
// in place. Both errors are shown here, after which the progress text is cleared and the button
// enabled.
void ReportGridPage::search() {
    search_->setEnabled(false);
    if (!searchText_.isEmpty())
        showProgress(searchText_);
    try {
        showTable(run());
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    } catch (const ConversionError& e) {
        ZRSys->Dlg->ShowError(QString("'%1'은(는) 올바른 숫자가 아닙니다.").arg(e.text()));
    }
    // The empty text is sent only if some progress was shown during this search.
    if (!progress_.isEmpty()) {
        progress_.clear();
        emit progressShown(QString());
    }
    search_->setEnabled(true);
}

void ReportGridPage::showProgress(const QString& text) {
    // a text that stays the same is not shown again
    if (text == progress_)
        return;
    progress_ = text;
    emit progressShown(text);
}

void ReportGridPage::showTable(ReportTable table) {
    table_ = std::move(table);
    model_->setGrid(&table_.grid);
    refreshGrid();
    // A width of 0 means a hidden column; any other column is shown again, even if the previous
    // table had hidden it.
    for (int c = 0; c < table_.widths.size(); ++c) {
        view_->setColumnHidden(c, table_.widths[c] == 0);
        if (table_.widths[c] > 0)
            view_->setColumnWidth(c, table_.widths[c]);
    }
    FitValueColumns(view_);
}

void ReportGridPage::refreshGrid() {
    model_->refresh();
    emit tableShown();
}

// Writes the grid as it stands, headings included. A sheet that cannot be added and a file that
// cannot be closed end in the same message.
bool ReportGridPage::exportTo(const QString& fileName) {
    XlsxWriter w(fileName);
    if (w.addSheet(objectName())) {
        for (int r = 0; r < table_.grid.rowCount(); ++r) {
            QVector<bool> numeric;
            QStringList cells = table_.grid.row(r);
            for (int c = 0; c < table_.grid.columnCount(); ++c) {
                const QString& cell = table_.grid.cell(r, c);
                std::optional<Won> v;
                // Only filled amount cells below the heading become numbers; blank ones stay text,
                // so they do not turn into zeros.
                if (r > 0 && table_.amountColumns.contains(c) && !cell.isEmpty())
                    v = Won::Parse(cell, Won::Empty::Zero);
                numeric << v.has_value();
                if (v)
                    cells[c] = v->plain();
            }
            w.appendRow(cells, numeric);
        }
        w.freezeRows(1);
        if (w.close())
            return true;
    }
    ZRSys->Dlg->ShowError("엑셀 파일을 만들지 못했습니다.\n" + w.error());
    return false;
}

namespace {

QLabel* label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

}  // namespace

QDateEdit* ReportGridPage::addDate(const QString& name, const QString& text, const QDate& date) {
    if (!text.isEmpty())
        bar_->addWidget(label(text, this));
    auto* e = new QDateEdit(date, this);
    e->setObjectName(name);
    e->setDisplayFormat("yyyy-MM-dd");
    e->setCalendarPopup(true);
    bar_->addWidget(e);
    return e;
}

void ReportGridPage::addPeriod(const QString& fromName, const QString& toName, const QString& text, QDateEdit** from,
                               QDateEdit** to) {
    const QDate today = Today();
    *from = addDate(fromName, text, QDate(today.year(), today.month(), 1));
    *to = addDate(toName, "~", today);
    QDateEdit* f = *from;
    QDateEdit* t = *to;
    // Moving "from" past "to" pulls "to" along: with "to" on 15 June, choosing 20 June sets both
    // to 20 June. An earlier "from" leaves "to" alone.
    connect(f, &QDateEdit::dateChanged, this, [f, t] {
        if (f->date() > t->date())
            t->setDate(f->date());
    });
}

QComboBox* ReportGridPage::addCombo(const QString& name, const QString& text, const QStringList& items) {
    if (!text.isEmpty())
        bar_->addWidget(label(text, this));
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    // An empty list still offers "모두", so there is a current text to read.
    c->addItems(items.isEmpty() ? QStringList{"모두"} : items);
    c->setCurrentIndex(0);
    bar_->addWidget(c);
    return c;
}

QCheckBox* ReportGridPage::addCheck(const QString& name, const QString& text, bool checked) {
    auto* c = new QCheckBox(text, this);
    c->setObjectName(name);
    c->setChecked(checked);
    bar_->addWidget(c);
    return c;
}

QLineEdit* ReportGridPage::addEdit(const QString& name, const QString& text, int maxLength) {
    if (!text.isEmpty())
        bar_->addWidget(label(text, this));
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    // A length of 0 or less leaves the field without limit or fixed width; 3 gives 14 * 3 + 12 =
    // 54 pixels.
    if (maxLength > 0) {
        e->setMaxLength(maxLength);
        e->setMaximumWidth(14 * maxLength + 12);
    }
    bar_->addWidget(e);
    return e;
}

void ReportGridPage::addNumberRange(const QStringList& names, QLineEdit* edits[4]) {
    edits[0] = addEdit(names[0], "고객번호", 3);
    edits[1] = addEdit(names[1], "-", 4);
    edits[2] = addEdit(names[2], "~", 3);
    edits[3] = addEdit(names[3], "-", 4);
    // Pairs field 0 with 2 and 1 with 3, so typing a start number also fills the end. Later typing
    // in the end fields is not copied back.
    for (int i = 0; i < 2; ++i) {
        QLineEdit* to = edits[i + 2];
        connect(edits[i], &QLineEdit::textEdited, to, &QLineEdit::setText);
    }
    enter_->add({edits[0], edits[1], edits[2], edits[3]}, search_);
}

NumberRange ReportGridPage::rangeOf(QLineEdit* const edits[4]) const {
    return {edits[0]->text(), edits[1]->text(), edits[2]->text(), edits[3]->text()};
}

QLabel* ReportGridPage::addNote(const QString& name, const QString& text) {
    QLabel* l = label(text, this);
    l->setObjectName(name);
    bar_->addWidget(l);
    return l;
}

QPushButton* ReportGridPage::addButton(const QString& name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    bar_->addWidget(b);
    return b;
}

// Call this after the last filter: widgets are appended in order, so the search button follows
// them and the stretch keeps them all to the left.
void ReportGridPage::finishBar() {
    bar_->addWidget(search_);
    bar_->addStretch(1);
}
