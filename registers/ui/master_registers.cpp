// Workplaces, products and agents: the pattern with rules of their own.
#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "registers/agents.h"
#include "registers/products.h"
#include "registers/register_tables.h"
#include "registers/ui/register_forms.h"
#include "registers/workplaces.h"
#include "widgets/row_table_model.h"
#include "ui_regagent.h"
#include "ui_regoffice.h"
#include "ui_regpum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

namespace registers {

namespace {

template <class Ui>
void setUp(QDialog* form) {
    Ui ui;
    ui.setupUi(form);
}

// An amount edit shows its number with thousands separators, right-aligned
// in 14 characters; a text that is not a number stays as typed (the save
// refuses it).
void normaliseAmount(QLineEdit* edit) {
    // Typing 1234 gives "1,234" behind nine spaces. Most callers hook this to textEdited, which
    // setText does not emit, so the rewrite cannot call back into itself. Leaving an equal text
    // alone keeps the cursor where it is.
    const auto amount = Won::ParseRounded(edit->text(), Won::Empty::Zero);
    if (!amount)
        return;
    const QString t = amount->padded(14);
    if (t != edit->text())
        edit->setText(t);
}

}  // namespace

// ===================================================================== workplaces

TRegOffice::TRegOffice(DbConnection& db, QWidget* parent) : CodeRegisterForm(db, WorkplacesTable(), parent) {
    setUp<Ui::TRegOffice>(this);
    bindFields({"txtPumCode", "txtPum", "txtPumCo"}, "sgOffice", false, false);
    setCheckColumns({3});
    setColumnWidths({70, 70, 60, 50});
    // Column 3 is only drawn as a check box and the grid has no editing, so the click itself has
    // to change the default.
    connect(gridView(), &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == 3)
            SwitchDefault(i.row());
    });
    Load();
}

void TRegOffice::Load() {
    CodeRegisterForm::Load();
    // The remembered default is always the table's: a deleted default leaves
    // none to hand to the frame.
    guarded([this] { findChild<QLabel*>("lbCode")->setText(DefaultWorkplace(db_)); });
}

// Read from the label, not from the database, so the answer is as fresh as the last successful
// Load.
QString TRegOffice::DefaultCode() const { return findChild<QLabel*>("lbCode")->text(); }

// Moves the default to another workplace but cannot switch it off: a click on the present default
// does nothing.
void TRegOffice::SwitchDefault(int row) {
    const QString code = table().text(row, 0);
    if (code.isEmpty() || code == DefaultCode())
        return;
    guarded([&] { SetDefaultWorkplace(db_, code); });
    // Reloaded even when the write failed, so the marks and lbCode show what the table holds and
    // not what was clicked.
    Load();
}

// ===================================================================== products

TRegPum::TRegPum(DbConnection& db, QWidget* parent, AdminFile admin)
    : CodeRegisterForm(db, ProductsTable(), parent), admin_(std::move(admin)) {
    setUp<Ui::TRegPum>(this);
    bindFields({"txtPumCode", "txtPum", "txtPumPrice", "txtPumOnePrice", "txtPumCo"}, "sgPum", true, true);
    // The order release, giro, card, cash is a contract: ApplyRate, Pick and saveTyped address
    // defaults_ by position. Reordering it here alone would put amounts into the wrong edits.
    for (const char* name : {"txtRPrice", "txtGAllow", "txtCAllow", "txtCashAllow"})
        defaults_ << findChild<QLineEdit*>(name);
    setSortable();
    setColumnWidths({25, 50, 120, 70, 150, 70, 70, 70, 70, 70});
    auto* price = findChild<QLineEdit*>("txtPumPrice");
    auto* lumpSum = findChild<QLineEdit*>("txtPumOnePrice");
    // The price is formatted first because the lump sum takes over its text and ApplyRate parses
    // it. All three steps run on every edit by the user, so a lump sum typed earlier is
    // overwritten.
    connect(price, &QLineEdit::textEdited, this, [=, this] {
        normaliseAmount(price);
        lumpSum->setText(price->text());
        ApplyRate();
    });
    for (QLineEdit* e : QList<QLineEdit*>{lumpSum} + defaults_)
        connect(e, &QLineEdit::textEdited, this, [e] { normaliseAmount(e); });
    // ApplyRate takes an empty price as zero; without this test, turning the spin box on an empty
    // form would fill in proposals for a price of 0.
    connect(findChild<QSpinBox*>("spPresentNum"), &QSpinBox::valueChanged, this, [=, this] {
        if (!price->text().trimmed().isEmpty())
            ApplyRate();
    });
    // Picking the row again adds or withdraws the proposals for missing defaults, and replaces
    // whatever was typed since. With no current row Pick gets -1 and returns.
    connect(findChild<QCheckBox*>("cbApply"), &QCheckBox::clicked, this, [this] { Pick(currentRow()); });
    // The save button follows every change of the amounts, typed or set.
    auto* code = findChild<QLineEdit*>("txtPumCode");
    auto* name = findChild<QLineEdit*>("txtPum");
    // textChanged also fires for setText, so picks and proposals move the button too. Each change
    // applies the rule of its own kind, so the edit changed last decides.
    auto follow = [=, this](QLineEdit* edit, ProductEdit kind) {
        connect(edit, &QLineEdit::textChanged, this,
                [=, this] { btnSave_->setEnabled(ProductSaveEnabled(kind, code->text(), name->text())); });
    };
    follow(lumpSum, ProductEdit::LumpSum);
    follow(price, ProductEdit::Price);
    for (QLineEdit* e : defaults_)
        follow(e, ProductEdit::Default);
    // Loading waits until the edits and admin_ exist. A base constructor could not do it, as
    // virtual calls made there do not reach this class's listRows.
    Load();
}

void TRegPum::ApplyRate() {
    // A price that does not parse leaves the four edits as they were.
    const auto price = Won::Parse(findChild<QLineEdit*>("txtPumPrice")->text(), Won::Empty::Zero);
    if (!price)
        return;
    const ProductDefaults d = ProposeDefaults(price->value(), findChild<QSpinBox*>("spPresentNum")->value());
    const qint64 values[] = {d.release, d.giro, d.card, d.cash};
    for (int i = 0; i < 4; ++i)
        defaults_[i]->setText(Won(values[i]).padded(14));
}

void TRegPum::Pick(int row) {
    const RowTable& t = table();
    // Column 0 is the running number, so the code is looked for in column 1.
    if (row < 0 || row >= t.rowCount() || t.text(row, 1).isEmpty())
        return;
    CodeRegisterForm::Pick(row);
    // A pick fills the edits through setText, which the textEdited handlers do not hear, so the
    // amounts are formatted here.
    for (QLineEdit* e : {findChild<QLineEdit*>("txtPumPrice"), findChild<QLineEdit*>("txtPumOnePrice")})
        normaliseAmount(e);
    // The four defaults of admin.dat; a product without them has none.
    const char* names[] = {"출고단가", "지로수당", "카드수당", "현금수당"};
    bool missing[4];
    bool anyEmpty = false;
    for (int i = 0; i < 4; ++i) {
        const QVariant v = t.value(row, QString::fromUtf8(names[i]));
        // An absent value is kept apart from a stored 0: only the absent one may be replaced by a
        // proposal.
        missing[i] = !v.isValid();
        anyEmpty |= missing[i];
        defaults_[i]->setText(Won(CellNumber(v)).padded(14));
    }
    if (anyEmpty && findChild<QCheckBox*>("cbApply")->isChecked()) {
        const qint64 price = CellNumber(t.value(row, "금액"));
        const ProductDefaults d = ProposeDefaults(price, findChild<QSpinBox*>("spPresentNum")->value());
        if (missing[0])
            defaults_[0]->setText(Won(d.release).padded(14));
        if (missing[1])
            defaults_[1]->setText(Won(d.giro).padded(14));
        // Card and cash follow the giro edit, not d.card and d.cash, so giro must be settled
        // first. With a stored giro of 500 and no card value, card becomes 500 whatever the
        // proposal says.
        for (int i = 2; i < 4; ++i)
            if (missing[i])
                defaults_[i]->setText(defaults_[1]->text());
    }
}

SaveResult TRegPum::saveTyped(const QStringList& typed) {
    QStringList d;
    for (QLineEdit* e : defaults_)
        d << e->text();
    ProductStore store(db_, admin_);
    const SaveResult r = store.save(typed, d, [this](const Message& m) { return ask(m); });
    // Fields 0 to 4 are the bound edits and 5 upwards the defaults: a refusal of field 6 puts the
    // focus on defaults_[1], the giro edit.
    if (!r.ok() && r.value.field >= 5)
        defaults_[r.value.field - 5]->setFocus();
    return r;
}

RowTable TRegPum::listRows() {
    ProductStore store(db_, admin_);
    return store.list();
}

// ===================================================================== agents

TRegAgent::TRegAgent(DbConnection& db, QWidget* parent, AdminFile admin)
    : CodeRegisterForm(db, AgentsTable(), parent), admin_(std::move(admin)) {
    setUp<Ui::TRegAgent>(this);
    // A database error here leaves the combo empty, but the form still opens.
    guarded([this] {
        AgentStore store(db_, admin_);
        auto* kinds = findChild<QComboBox*>("cbIncom");
        kinds->addItems(store.collectionKinds());
        kinds->setCurrentIndex(kinds->count() ? 0 : -1);
    });
    bindFields({"txtAgentCode", "txtAgent", "txtAgentTel", "cbIncom", "cbOut", "txtBPrice", "txtTeamP"}, "sgAgent",
               true, true);
    // Enter visits cbOut before cbIncom, while bindFields above needs them in field order; the two
    // lists differ on purpose.
    setChain({findChild<QWidget*>("txtAgentCode"), findChild<QWidget*>("txtAgent"), findChild<QWidget*>("txtAgentTel"),
              findChild<QWidget*>("cbOut"), findChild<QWidget*>("cbIncom"), findChild<QWidget*>("txtBPrice"),
              findChild<QWidget*>("txtTeamP")});
    setSortable();
    setColumnWidths({30, 50, 120, 70, 50, 50, 70, 70, 300});
    for (const char* name : {"txtBPrice", "txtTeamP"}) {
        auto* e = findChild<QLineEdit*>(name);
        connect(e, &QLineEdit::textEdited, this, [e] { normaliseAmount(e); });
    }
    auto* members = findChild<QListWidget*>("lbSelectedList");
    auto* rest = findChild<QListWidget*>("lbAllList");
    connect(findChild<QPushButton*>("btnAdd"), &QPushButton::clicked, this, [this] { MoveMembers(true, false); });
    connect(findChild<QPushButton*>("btnDel"), &QPushButton::clicked, this, [this] { MoveMembers(false, false); });
    connect(findChild<QPushButton*>("btnAllAdd"), &QPushButton::clicked, this, [this] { MoveMembers(true, true); });
    connect(findChild<QPushButton*>("btnAllDel"), &QPushButton::clicked, this, [this] { MoveMembers(false, true); });
    connect(rest, &QListWidget::itemDoubleClicked, this, [this] { MoveMembers(true, false); });
    connect(members, &QListWidget::itemDoubleClicked, this, [this] { MoveMembers(false, false); });
    Load();
}

void TRegAgent::Load() {
    CodeRegisterForm::Load();
    guarded([this] {
        AgentStore store(db_, admin_);
        auto* rest = findChild<QListWidget*>("lbAllList");
        auto* members = findChild<QListWidget*>("lbSelectedList");
        // The free list is built against the present team, so an entry does not stand in both
        // lists. MatchFixedString compares whole texts without regard to case.
        rest->clear();
        for (const QString& entry : store.teamCandidates())
            if (members->findItems(entry, Qt::MatchFixedString).isEmpty())
                rest->addItem(entry);
    });
}

void TRegAgent::MoveMembers(bool toTeam, bool all) {
    auto* members = findChild<QListWidget*>("lbSelectedList");
    auto* rest = findChild<QListWidget*>("lbAllList");
    QListWidget* from = toTeam ? rest : members;
    QListWidget* to = toTeam ? members : rest;
    // The texts are collected before anything is removed, since deleting an item shifts the rows
    // behind it.
    QStringList moving;
    for (int i = 0; i < from->count(); ++i)
        if (all || from->item(i)->isSelected())
            moving << from->item(i)->text();
    for (const QString& entry : moving) {
        // Deleting a list item also takes it out of its widget; when nothing matches, value(0) is
        // null and the delete does nothing.
        delete from->findItems(entry, Qt::MatchFixedString).value(0);
        if (to->findItems(entry, Qt::MatchFixedString).isEmpty())
            to->addItem(entry);
    }
    if (!all)
        to->sortItems();
}

void TRegAgent::Pick(int row) {
    if (row < 0 || row >= table().rowCount() || table().text(row, 1).isEmpty())
        return;
    CodeRegisterForm::Pick(row);
    for (const char* name : {"txtBPrice", "txtTeamP"})
        normaliseAmount(findChild<QLineEdit*>(name));
    // The previous agent's team goes back to the free list first; otherwise its members would be
    // saved with the agent picked now.
    MoveMembers(false, true);
    auto* members = findChild<QListWidget*>("lbSelectedList");
    auto* rest = findChild<QListWidget*>("lbAllList");
    const QString team = table().text(row, "팀구성원");
    if (team.isEmpty())
        return;
    // "A,B" moves A and B over in that order. An entry the free list does not have is still added,
    // so saving again does not drop it.
    for (const QString& entry : team.split(',')) {
        delete rest->findItems(entry, Qt::MatchFixedString).value(0);
        if (members->findItems(entry, Qt::MatchFixedString).isEmpty())
            members->addItem(entry);
    }
}

SaveResult TRegAgent::saveTyped(const QStringList& typed) {
    QStringList entries;
    auto* members = findChild<QListWidget*>("lbSelectedList");
    // The whole team list is saved, selected or not, in the order shown.
    for (int i = 0; i < members->count(); ++i)
        entries << members->item(i)->text();
    AgentStore store(db_, admin_);
    return store.save(typed, entries, [this](const Message& m) { return ask(m); });
}

RowTable TRegAgent::listRows() {
    AgentStore store(db_, admin_);
    return store.list();
}

}  // namespace registers
