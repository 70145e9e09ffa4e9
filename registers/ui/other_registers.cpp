// Own companies, deposits of unidentified payers and postal codes: registers
// whose rows are not kept by a code.
#include "core/db.h"
#include "core/helpers.h"
#include "core/safe_files.h"
#include "core/app_paths.h"
#include "registers/deposits.h"
#include "registers/sheet_export.h"
#include "widgets/desktop_open.h"
#include "registers/ui/register_forms.h"
#include "ui_regnoinputbill.h"
#include "ui_regourcompany.h"
#include "ui_regzipcode.h"
#include "widgets/keys.h"
#include "widgets/msgbox.h"
#include "widgets/row_table_model.h"

#include <QAction>
#include <QDateEdit>
#include <QDateTime>
#include <QUrl>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace registers {

namespace {

template <class Ui>
void setUp(QDialog* form) {
    Ui ui;
    ui.setupUi(form);
}

// A name that is not found leaves a null in its place, so the positions still agree with the field
// numbers used for limits and refusals.
QList<QWidget*> widgets(QObject* form, const QStringList& names) {
    QList<QWidget*> out;
    for (const QString& n : names)
        out << form->findChild<QWidget*>(n);
    return out;
}

// Null and widgets other than line edits give an empty text, so a list built by this keeps one
// entry per widget.
QString textOf(QWidget* w) {
    auto* e = qobject_cast<QLineEdit*>(w);
    return e ? e->text() : QString();
}

}  // namespace

// ===================================================================== own companies

TRegOurCompany::TRegOurCompany(DbConnection& db, QWidget* parent) : RegisterForm(db, parent), store_(db) {
    setUp<Ui::TRegOurCompany>(this);
    // The order is the store's field order: limits, loaded values, typed texts and refusals all go
    // by the index in this list. A new edit has to be placed at its field's number.
    edits_ = widgets(this, {"txtCompany", "txtBoss", "txtPersonNum", "txtComNum", "txtZipcode", "txtAdd", "txtDDD",
                            "txtTel", "txtSubBoss", "txtBank", "txtBNum", "txtSName", "txtOfficeCode",
                            "txtGroupAddress", "txtUserId", "txtLinkKey", "txtTerminal"});
    for (int i = 0; i < edits_.size(); ++i)
        SetByteLimit(qobject_cast<QLineEdit*>(edits_[i]), OwnCompanyFieldOf(i).maxBytes);
    // No delete key here: deleting takes the button.
    setUpForm(findChild<QPushButton*>("btnSave"), findChild<QPushButton*>("btnDelete"),
              findChild<QPushButton*>("btnClose"), findChild<QTableView*>("sgOurCompany"), false);
    setChain(edits_);
    setDeleteKey(false);
    setStyleSheet("QLineEdit:focus { background-color: yellow; }");
    // The link key is a secret of the web-office account: not listed.
    setColumnWidths({35, 120, 50, 80, 75, 50, 240, 35, 65, 50, 60, 90, 100, 70, 90, 80, 0, 90});
    Load();
}

// A list shorter than the edits clears the rest, because value(i) gives an empty text past the
// end. LoadedName keeps the name as it was loaded; Save and Delete pass it beside the typed name,
// so later typing must not touch it.
void TRegOurCompany::fill(const QStringList& values) {
    for (int i = 0; i < edits_.size(); ++i)
        qobject_cast<QLineEdit*>(edits_[i])->setText(values.value(i));
    LoadedName = values.value(ocName).trimmed();
}

QStringList TRegOurCompany::typed() const {
    QStringList out;
    for (QWidget* w : edits_)
        out << textOf(w);
    return out;
}

void TRegOurCompany::Load() {
    guarded([this] {
        // Numbered puts a column in front of the store's own. The cells are read by heading here
        // and in Pick, so that shift does not matter. With an empty list the edits keep their
        // contents.
        showTable(Numbered(store_.list()));
        // The first company comes into the edits, the link key with it.
        if (!table().text(0, "회 사 명").isEmpty())
            fill(store_.load(table().text(0, "회 사 명")));
    });
}

void TRegOurCompany::Pick(int row) {
    if (row < 0 || row >= table().rowCount() || table().text(row, "회 사 명").isEmpty())
        return;
    // The values come from the store by company name, not from the grid's cells, so the edits show
    // the record as it is now.
    guarded([&] { fill(store_.load(table().text(row, "회 사 명"))); });
}

void TRegOurCompany::Save() {
    guarded([this] {
        // This question has three answers, so ask, which knows only yes or not yes, will not do.
        // Whatever is neither Yes nor No counts as Cancel.
        const SaveResult r = store_.save(typed(), LoadedName, [](const Message& m) {
            const auto b = ZRSys->Dlg->MsgBox(m.text, m.caption, QMessageBox::Question,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            return b == QMessageBox::Yes ? Answer::Yes : b == QMessageBox::No ? Answer::No : Answer::Cancel;
        });
        if (!r.ok())
            return refuse(r, edits_);
        // A save can end without a refusal and without writing; then the edits and LoadedName stay
        // as they are.
        if (r.value.wrote()) {
            Load();
            // Cleared after Load, not before: Load fills in the first company and sets LoadedName
            // to it. The next save then passes an empty loaded name unless a row is picked first.
            LoadedName.clear();
        }
    });
}

void TRegOurCompany::Delete() {
    guarded([this] {
        // Both names go to the store: the one in the edit now and the one that was loaded.
        const DeleteResult r = store_.remove(textOf(edits_[ocName]), LoadedName, [this](const Message& m) { return ask(m); });
        if (!r.ok())
            tell(r.message);
        if (r.value.what == DeleteDone::Deleted)
            Load();
    });
}

// ===================================================================== deposits

TRegNoInputBill::TRegNoInputBill(DbConnection& db, const QString& officeCode, QWidget* parent,
                                 const QColor& newRowColour)
    : RegisterForm(db, parent), officeCode_(officeCode) {
    setUp<Ui::TRegNoInputBill>(this);
    SetByteLimit(findChild<QLineEdit*>("txtPumCode"), 20);
    SetByteLimit(findChild<QLineEdit*>("txtPum"), 20);
    SetByteLimit(findChild<QLineEdit*>("txtPumCo"), 50);
    // Both dates start at today, so a deposit can be typed without touching them.
    for (const char* name : {"dtInput", "dtJungri"})
        findChild<QDateEdit*>(name)->setDate(Today());
    setUpForm(findChild<QPushButton*>("btnSave"), findChild<QPushButton*>("btnDelete"),
              findChild<QPushButton*>("btnClose"), findChild<QTableView*>("sgNoOne"), true);
    setChain(widgets(this, {"txtPumCode", "txtPum", "txtPumPrice", "dtInput", "dtJungri", "txtPumCo"}));
    setSortable();
    // Without a valid colour no row rule is set and the rows keep the grid's normal background.
    if (newRowColour.isValid())
        setRowBackground([this, newRowColour](int row) {
            return DepositStore::IsDepositRow(table(), row) ? QVariant(newRowColour) : QVariant();
        });
    auto* amount = findChild<QLineEdit*>("txtPumPrice");
    auto* name = findChild<QLineEdit*>("txtPumCode");
    // Every change of the amount, typed or set by a pick, decides "F4 저장".
    connect(amount, &QLineEdit::textChanged, this,
            [this, name, amount] { btnSave_->setEnabled(DepositStore::CanSave(name->text(), amount->text())); });
    // Only the user's typing is reformatted; setText does not emit textEdited, so this does not
    // loop. A text that is not a number stays as typed.
    connect(amount, &QLineEdit::textEdited, this, [amount] {
        if (const auto typed = Won::ParseRounded(amount->text(), Won::Empty::Zero))
            amount->setText(typed->padded(14));
    });
    // A changed name enables both buttons without asking CanSave. It is also one of the ways back
    // after Save or Delete has disabled its button.
    connect(name, &QLineEdit::textChanged, this, [this] {
        btnSave_->setEnabled(true);
        btnDelete_->setEnabled(true);
    });
    Load();
    // The widths are remembered and applied again with every new table, so they may be set after
    // the first Load. A width of 0 hides the column, but its cells stay in table() for Pick.
    setColumnWidths({40, 100, 70, 60, 80, 80, 120, 0, 0, 0});
    QTableView* list = gridView();
    // The list's popup menu pmAgent; the copies without a menu entry keep
    // their shortcuts.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With this policy the list builds its popup menu from its own actions, so adding an action
    // below is all a new entry needs.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    struct Entry {
        const char* name;
        const char* caption;
        QKeySequence keys;
        bool shown;
        std::function<void()> run;
    };
    const Entry entries[] = {
        {"mnuToExcel", "엑셀 새시트로(전체)", QKeySequence("Ctrl+S"), true, [this] { ExportList(Export::Whole); }},
        {"mnuToExcelR", "엑셀 새시트로(선택행들)", QKeySequence("Ctrl+R"), true,
         [this] { ExportList(Export::SelectedRows); }},
        {"mnuCopyAll", "복사하기(전체)", QKeySequence("Ctrl+A"), false, [this] { ExportList(Export::SelectedInPlace); }},
        {"mnuCopyR", "복사하기(선택행들)", QKeySequence("Ctrl+C"), false, [] {}},
    };
    // The entries array ends with the constructor; connect keeps its own copy of run, so the
    // handlers outlive it.
    for (const Entry& e : entries) {
        auto* a = new QAction(QString::fromUtf8(e.caption), list);
        a->setObjectName(e.name);
        a->setShortcut(e.keys);
        // The shortcut works only while the list itself has the focus, so Ctrl+A and Ctrl+C in the
        // edits keep their usual text meaning.
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setVisible(e.shown);
        connect(a, &QAction::triggered, this, e.run);
        list->addAction(a);
    }
}

// The selection model returns rows in no promised order, often that of the clicks. Sorting makes
// an export follow the list: rows picked as 5, 2, 3 come out as 2, 3, 5.
QList<int> TRegNoInputBill::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : gridView()->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TRegNoInputBill::ExportList(Export what) {
    const QVector<SheetRow> rows = what == Export::Whole          ? WholeListRows(table())
                                   : what == Export::SelectedRows ? ChosenListRows(table(), selectedRows())
                                                                  : ChosenRowsInPlace(table(), selectedRows());
    // The milliseconds in the name give each export a file of its own, so a new one does not run
    // into an earlier file still open in the spreadsheet.
    const QString path =
        files::PrivateTempFolder() + "입금미상_" + Now().toString("yyyyMMdd_HHmmss_zzz") + ".xlsx";
    QString error;
    // A failed write is reported and ends here, so no missing or partial file is opened.
    if (!WriteSheet(path, rows, &error)) {
        ZRSys->Dlg->ErrorMsg(error, "입금 미상 관리");
        return;
    }
    OpenWrittenFile(path, "입금 미상 관리");
}

void TRegNoInputBill::Load() {
    guarded([this] { showTable(DepositStore(db_).list()); });
}

void TRegNoInputBill::Pick(int row) {
    // The empty row under an empty list is not a deposit.
    const RowTable& t = table();
    if (!DepositStore::IsDepositRow(t, row))
        return;
    // The name goes in before the amount: its change enables Save outright, and the change of the
    // amount then lets CanSave decide with the new name already in place.
    findChild<QLineEdit*>("txtPumCode")->setText(t.text(row, "성명"));
    findChild<QLineEdit*>("txtPum")->setText(t.text(row, "은행명"));
    findChild<QLineEdit*>("txtPumPrice")->setText(Won(CellNumber(t.value(row, "금액"))).padded(14));
    findChild<QDateEdit*>("dtInput")->setDate(TextDate(t.text(row, "입금일")));
    findChild<QDateEdit*>("dtJungri")->setDate(TextDate(t.text(row, "정리일")));
    findChild<QLineEdit*>("txtPumCo")->setText(t.text(row, "기타"));
    findChild<QLineEdit*>("txtPumOnePrice")->setText(t.text(row, "입력일") + " " + t.text(row, "시간"));
    // Delete reads the time back from this label, so the label is part of what identifies the
    // picked deposit and not just display.
    findChild<QLabel*>("lbTime")->setText(t.text(row, "시간"));
    // Needed besides the name's handler: picking another deposit of the same payer does not change
    // the name's text, so no signal would enable the button again.
    btnDelete_->setEnabled(true);
}

// The values are matched to Deposit's members by position, so their order must follow that struct.
// The amount goes as text; judging it is left to the store.
static Deposit typedDeposit(QObject* f, const QString& office) {
    return {f->findChild<QLineEdit*>("txtPumCode")->text(), f->findChild<QLineEdit*>("txtPum")->text(),
            f->findChild<QLineEdit*>("txtPumPrice")->text(),  f->findChild<QDateEdit*>("dtInput")->date(),
            f->findChild<QDateEdit*>("dtJungri")->date(),    f->findChild<QLineEdit*>("txtPumCo")->text(),
            office};
}

void TRegNoInputBill::Save() {
    guarded([this] {
        const SaveResult r = DepositStore(db_).save(typedDeposit(this, officeCode_));
        // The three edits stand in the store's field order, so the refused field's number finds
        // the edit to focus.
        if (!r.ok())
            return refuse(r, widgets(this, {"txtPumCode", "txtPum", "txtPumPrice"}));
        // Disabled until the name or amount changes, so a second press does not store the same
        // deposit again.
        btnSave_->setEnabled(false);
        Load();
    });
}

void TRegNoInputBill::Delete() {
    guarded([this] {
        const DeleteResult r = DepositStore(db_).remove(typedDeposit(this, officeCode_),
                                                        findChild<QLabel*>("lbTime")->text(),
                                                        [this](const Message& m) { return ask(m); });
        if (!r.ok())
            tell(r.message);
        // A refused or declined delete leaves the button enabled and the list untouched, so it can
        // be tried again.
        if (r.value.what == DeleteDone::Deleted) {
            btnDelete_->setEnabled(false);
            Load();
        }
    });
}

// ===================================================================== postal codes

TRegZipcode::TRegZipcode(DbConnection& db, QWidget* parent) : RegisterForm(db, parent) {
    setUp<Ui::TRegZipcode>(this);
    edits_ = widgets(this, {"txtFZip", "txtLZip", "txtSido", "txtGugun", "txtDDD", "txtDong", "txtJiBub", "txtJi",
                            "txtBub"});
    // One limit per edit, in the same order as the list above; a new edit needs its entry here
    // too. The two 3s belong to the halves of the postal code.
    const int limits[] = {3, 3, 20, 20, 20, 20, 20, 20, 20};
    for (int i = 0; i < edits_.size(); ++i)
        SetByteLimit(qobject_cast<QLineEdit*>(edits_[i]), limits[i]);
    setUpForm(findChild<QPushButton*>("btnSave"), findChild<QPushButton*>("btnDelete"),
              findChild<QPushButton*>("btnClose"), findChild<QTableView*>("dbgPum"), false);
    connect(findChild<QPushButton*>("BitBtn1"), &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the first postal-code edit searches; the other edits are the
    // chain, from the second postal-code edit to the court's name.
    setChain(edits_.mid(pfZipLast));
    setColumnWidths({50, 65, 80, 150, 40, 70, 70, 70, 64});
    auto* first = qobject_cast<QLineEdit*>(edits_[pfZipFirst]);
    // This edit is left out of the chain on purpose: for a chain member handleKey consumes Enter,
    // and returnPressed would not come.
    connect(first, &QLineEdit::returnPressed, this, [this, first] { Search(first->text()); });
    // Nothing is searched on opening. The empty table still has nine columns, so the widths have
    // something to apply to.
    showTable(RowTable(QList<ColumnSpec>(9)));
}

// The prefix is stored before the search runs, so Load can repeat it, even after a database error.
// Load passes lastSearch_ itself, which makes the assignment a harmless self-assignment.
void TRegZipcode::Search(const QString& prefix) {
    lastSearch_ = prefix;
    searched_ = true;
    guarded([this] { showTable(PostalStore(db_).search(lastSearch_)); });
}

// Before the first search there is nothing to repeat, so a save or delete then leaves the grid
// empty.
void TRegZipcode::Load() {
    if (searched_)
        Search(lastSearch_);
}

void TRegZipcode::Pick(int row) {
    if (row < 0 || row >= table().rowCount() || table().text(row, "우편번호").isEmpty())
        return;
    const QStringList values = PostalStore::PickRow(table(), row);
    // PickRow returns the values in the order of edits_; a missing one clears its edit.
    for (int i = 0; i < edits_.size(); ++i)
        qobject_cast<QLineEdit*>(edits_[i])->setText(values.value(i));
    findChild<QLabel*>("lbSerial")->setText(table().text(row, "일련번호"));
}

PostalRow TRegZipcode::typedRow() const {
    PostalRow row;
    for (QWidget* w : edits_)
        row.typed << textOf(w);
    return row;
}

void TRegZipcode::Save() {
    guarded([this] {
        const SaveResult r = PostalStore(db_).save(typedRow(), [this](const Message& m) { return ask(m); });
        if (!r.ok())
            return refuse(r, edits_);
        // Reloading repeats the last search, so a new row appears only if it matches that prefix.
        Load();
    });
}

void TRegZipcode::Delete() {
    guarded([this] {
        const DeleteResult r = PostalStore(db_).remove(typedRow(), [this](const Message& m) { return ask(m); });
        if (!r.ok())
            tell(r.message);
        if (r.value.what == DeleteDone::Deleted)
            Load();
    });
}

}  // namespace registers
