/*
 * Shows banded report tables in a read-only grid and gives the pages built on it their filters,
 * query and Excel export. The model lays a table out as one band row, the data rows and one footer
 * row, so grid rows and table rows differ by one. A page's search reads the filter widgets into a
 * filter struct, runs the query and passes the result to BandedPage::show, which fills the model
 * first and then sets spans, hidden columns and widths from it. The export works on the table held
 * by the model, so it covers the last table shown and runs no query.
 */
#include "reports/ui/banded_pages.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "widgets/column_widths.h"
#include "widgets/desktop_open.h"
#include "widgets/enter_focus.h"
#include "widgets/msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

// The table is swapped between the two reset calls because its row and column counts may change;
// attached views then drop their old indexes and read everything again.
void BandedTableModel::setTable(BandedTable table) {
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

// The two extra rows are the band row and the footer: 5 data rows give 7, and an empty table still
// gives 2. A valid parent gives 0, as cells have no children.
int BandedTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(table_.rows.size()) + 2;
}

int BandedTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(table_.columns.size());
}

QVariant BandedTableModel::data(const QModelIndex& index, int role) const {
    const int r = index.row(), c = index.column();
    const bool band = r == 0, footer = r == rowCount() - 1;
    if (role == Qt::DisplayRole) {
        if (band) {
            // start is the first column of the current band. With spans 3 and 2 the starts are 0
            // and 3, so columns 0 and 3 get a caption while 1, 2 and 4 end in the empty value
            // below; show() stretches the caption cell over them.
            int start = 0;
            for (const BandedBand& b : table_.bands) {
                if (c == start)
                    return b.caption;
                start += b.span;
            }
            return QVariant();
        }
        if (footer)
            return table_.footer().value(c);
        // Grid row 1 is table row 0, because the band row comes first.
        return table_.shown(r - 1, c);
    }
    // Band captions are centred; the footer follows its column, so a sum lines up with the amounts
    // above it.
    if (role == Qt::TextAlignmentRole)
        return band ? int(Qt::AlignCenter)
                    : int((table_.columns[c].amount ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role == Qt::FontRole && (band || footer)) {
        QFont f;
        f.setBold(true);
        return f;
    }
    if (role == Qt::BackgroundRole && (band || footer))
        return QColor(band ? QColor(174, 215, 238) : QColor(254, 231, 40));
    return QVariant();
}

QVariant BandedTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return table_.columns.value(section).caption;
    return QVariant();
}

BandedPage::BandedPage(DbConnection& db, const QString& name, QWidget* parent) : QWidget(parent), db_(db) {
    setObjectName(name);
    auto* column = new QVBoxLayout(this);
    bar_ = new QHBoxLayout;
    column->addLayout(bar_);
    view_ = new QTableView(this);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    model_ = new BandedTableModel(this);
    view_->setModel(model_);
    column->addWidget(view_, 1);
    enter_ = new EnterFocusChain(this);
}

// Takes the table over and lays out the view for it. The name hides QWidget::show() inside this
// class and its subclasses, so a plain show() call there does not compile.
void BandedPage::show(BandedTable table) {
    model_->setTable(std::move(table));
    // Spans are kept by the view, not by the model, so those of the previous table must go before
    // the new bands are set.
    view_->clearSpans();
    const BandedTable& t = model_->table();
    int start = 0;
    // The spans are used to index the columns, so together they must not exceed the column count.
    for (const BandedBand& b : t.bands) {
        int visible = 0;
        for (int c = start; c < start + b.span; ++c)
            visible += t.columns[c].hidden ? 0 : 1;
        if (b.span > 1)
            view_->setSpan(0, start, 1, b.span);
        start += b.span;
        Q_UNUSED(visible);
    }
    // Hidden state is set for every column, not just the hidden ones, so a column hidden by the
    // previous table comes back.
    for (int c = 0; c < t.columns.size(); ++c) {
        view_->setColumnHidden(c, t.columns[c].hidden);
        view_->setColumnWidth(c, t.columns[c].width);
    }
    FitValueColumns(view_);
}

// Reports a failure to the user itself, so callers only need the result.
bool BandedPage::exportTo(const QString& fileName) {
    QString error;
    if (ExportBandedTable(table(), fileName, objectName(), &error))
        return true;
    ZRSys->Dlg->ShowError("엑셀 파일을 만들지 못했습니다.\n" + error);
    return false;
}

// Returns a reference to one function-local object, so assigning to it replaces the dialog for all
// banded pages until it is assigned again.
std::function<QString(QWidget*, const QString&)>& BandedPage::ChooseExportFile() {
    static std::function<QString(QWidget*, const QString&)> f = [](QWidget* parent, const QString& name) {
        return QFileDialog::getSaveFileName(parent, "엑셀로 저장", name + ".xlsx", "엑셀(*.xlsx)");
    };
    return f;
}

// The file is opened only after it was written. A cancelled dialog ends here silently, while a
// failed export has already shown its message in exportTo().
bool BandedPage::exportAndOpen(const QString& defaultName) {
    const QString file = ChooseExportFile()(this, defaultName);
    if (file.isEmpty() || !exportTo(file))
        return false;
    OpenWrittenFile(file, ZRSys->Dlg->AppCaption());
    return true;
}

namespace {

// Puts an optional label and then the widget at the end of the bar, so the order of calls is the
// order on screen. Returns the widget with its own type, which lets callers store it without a
// cast.
template <class W>
W* add(QHBoxLayout* bar, QWidget* parent, const QString& name, const QString& label, W* w) {
    if (!label.isEmpty())
        bar->addWidget(new QLabel(label, parent));
    w->setObjectName(name);
    bar->addWidget(w);
    return w;
}

QDateEdit* date(QHBoxLayout* bar, QWidget* p, const QString& name, const QString& label, const QDate& d) {
    auto* e = add(bar, p, name, label, new QDateEdit(d, p));
    e->setDisplayFormat("yyyy-MM-dd");
    e->setCalendarPopup(true);
    return e;
}

// An empty list still yields the single entry "모두", so currentText() has a value to read when the
// filter is built.
QComboBox* combo(QHBoxLayout* bar, QWidget* p, const QString& name, const QString& label, const QStringList& items) {
    auto* c = add(bar, p, name, label, new QComboBox(p));
    c->addItems(items.isEmpty() ? QStringList{"모두"} : items);
    return c;
}

// The width grows with the permitted length: 3 characters give 54 pixels, 4 give 68.
QLineEdit* edit(QHBoxLayout* bar, QWidget* p, const QString& name, const QString& label, int length) {
    auto* e = add(bar, p, name, label, new QLineEdit(p));
    e->setMaxLength(length);
    e->setMaximumWidth(14 * length + 12);
    return e;
}

}  // namespace

// The period starts as the first of the current month up to today.
FeePage::FeePage(DbConnection& db, const ReportLists& lists, QWidget* parent) : BandedPage(db, "Fee", parent) {
    const QDate today = Today();
    dtFeeFrom = date(bar(), this, "dtFeeFrom", "정리기간", QDate(today.year(), today.month(), 1));
    dtFeeTo = date(bar(), this, "dtFeeTo", "~", today);
    txtFSFee = edit(bar(), this, "txtFSFee", "고객번호", 3);
    txtFLFee = edit(bar(), this, "txtFLFee", "-", 4);
    txtLSFee = edit(bar(), this, "txtLSFee", "~", 3);
    txtLLFee = edit(bar(), this, "txtLLFee", "-", 4);
    // Typing in a "from" field overwrites the matching "to" field, so one number needs typing only
    // once. textEdited reports typing but not setText(), and nothing is copied back, so the "to"
    // field can then be changed alone.
    connect(txtFSFee, &QLineEdit::textEdited, txtLSFee, &QLineEdit::setText);
    connect(txtFLFee, &QLineEdit::textEdited, txtLLFee, &QLineEdit::setText);
    cbFee = combo(bar(), this, "cbFee", "수금방법", lists.collectionKinds);
    cbFeeZS = combo(bar(), this, "cbFeeZS", "자사선택", lists.companies);
    cbSGBN = add(bar(), this, "cbSGBN", "", new QCheckBox("수금불능 포함", this));
    btnFee = add(bar(), this, "btnFee", "", new QPushButton("조 회", this));
    btnFeeExcel = add(bar(), this, "btnFeeExcel", "", new QPushButton("엑 셀", this));
    bar()->addStretch(1);
    connect(btnFee, &QPushButton::clicked, this, &FeePage::search);
    connect(btnFeeExcel, &QPushButton::clicked, this, [this] { exportAndOpen("수수료"); });
    btnFee->setAutoDefault(true);
    enterChain()->add({dtFeeFrom, dtFeeTo, txtFSFee, txtFLFee, txtLSFee, txtLLFee, cbFee, cbFeeZS, cbSGBN}, btnFee);
}

// The button stays disabled while the query runs. A DbError leaves before show() is entered, so
// the previous table remains on screen.
void FeePage::search() {
    btnFee->setEnabled(false);
    FeeFilter f;
    f.from = dtFeeFrom->date();
    f.to = dtFeeTo->date();
    f.companyCode = CompanyCodeOf(cbFeeZS->currentText());
    f.numbers = {txtFSFee->text(), txtFLFee->text(), txtLSFee->text(), txtLLFee->text()};
    f.collectorCode = ItemCodeOf(cbFee->currentText());
    f.withFailed = cbSGBN->isChecked();
    try {
        show(RunFees(db_, f, CollectionKinds(db_)));
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    btnFee->setEnabled(true);
}

LedgerPage::LedgerPage(DbConnection& db, const ReportLists& lists, QWidget* parent) : BandedPage(db, "WJ", parent) {
    const QDate today = Today();
    cbWJJubsu = add(bar(), this, "cbWJJubsu", "", new QCheckBox("접수기간 조회 ", this));
    cbWJJubsu->setChecked(true);
    dtWJFDate = date(bar(), this, "dtWJFDate", "접수일", QDate(today.year(), today.month(), 1));
    dtWJTDate = date(bar(), this, "dtWJTDate", "~", today);
    cbWJAgent = combo(bar(), this, "cbWJAgent", "판 매 자", lists.sellers);
    cbWJPum = combo(bar(), this, "cbWJPum", "제 품 명", lists.products);
    txtWJFS = edit(bar(), this, "txtWJFS", "고객번호", 3);
    txtWJFL = edit(bar(), this, "txtWJFL", "-", 4);
    txtWJLS = edit(bar(), this, "txtWJLS", "~", 3);
    txtWJLL = edit(bar(), this, "txtWJLL", "-", 4);
    connect(txtWJFS, &QLineEdit::textEdited, txtWJLS, &QLineEdit::setText);
    connect(txtWJFL, &QLineEdit::textEdited, txtWJLL, &QLineEdit::setText);
    // Radio buttons with the same parent exclude each other, so checking one clears the other and
    // search() needs to test only rdHB.
    rdHB = add(bar(), this, "rdHB", "", new QRadioButton("할부내역보기", this));
    rdRecent = add(bar(), this, "rdRecent", "", new QRadioButton("최근납부보기", this));
    rdHB->setChecked(true);
    btnWJSearch = add(bar(), this, "btnWJSearch", "", new QPushButton("조 회", this));
    btnWJExcel = add(bar(), this, "btnWJExcel", "", new QPushButton("엑 셀", this));
    bar()->addStretch(1);
    connect(btnWJSearch, &QPushButton::clicked, this, &LedgerPage::search);
    connect(btnWJExcel, &QPushButton::clicked, this, [this] { exportAndOpen("고객원장"); });
    btnWJSearch->setAutoDefault(true);
    enterChain()->add({dtWJFDate, dtWJTDate, cbWJAgent, cbWJPum, cbWJJubsu, txtWJFS, txtWJFL, txtWJLS, txtWJLL},
                      btnWJSearch);
}

// The result is true only when a table was shown; a refused question and a database error both
// give false.
bool LedgerPage::search() {
    LedgerFilter f;
    f.sellerCode = ItemCodeOf(cbWJAgent->currentText());
    f.productCode = ItemCodeOf(cbWJPum->currentText());
    f.byReceiptDate = cbWJJubsu->isChecked();
    f.from = dtWJFDate->date();
    f.to = dtWJTDate->date();
    f.numbers = {txtWJFS->text(), txtWJFL->text(), txtWJLS->text(), txtWJLL->text()};
    bool ran = false;
    btnWJSearch->setEnabled(false);
    try {
        // The count is read first so that the question can name how many customers would be
        // loaded. It runs inside the try block, so an error while counting is reported like one in
        // the ledger query.
        if (f.isUnbounded()) {
            const qint64 n = CountLedgerCustomers(db_, f);
            const QString text = QString("조회 조건이 없어 고객 %1명의 원장을 모두 불러옵니다.\n"
                                         "시간이 오래 걸릴 수 있습니다. 계속하시겠습니까?")
                                     .arg(Won(n).text());
            if (ZRSys->Dlg->ConfirmMsg(text, "고객원장") != QMessageBox::Yes) {
                // This return skips the common end of the method, so the button has to be enabled
                // here as well.
                btnWJSearch->setEnabled(true);
                return false;
            }
        }
        if (rdHB->isChecked()) {
            BandedTable t = RunLedgerInstalments(db_, f, groups_);
            // Seven columns are taken off and the rest counted in groups of four: 19 columns give
            // (19 - 7) / 4 = 3. The maximum keeps groups_ from shrinking between searches, and the
            // value goes into the next instalment query. The columns must be counted before t is
            // moved away in the next statement.
            groups_ = std::max(groups_, int((t.columns.size() - 7) / 4));
            show(std::move(t));
        } else {
            show(RunLedgerRecent(db_, f));
        }
        ran = true;
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    btnWJSearch->setEnabled(true);
    return ran;
}
