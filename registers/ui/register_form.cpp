/*
 * Gives the register dialogs their shared behaviour: buttons, function keys, Enter order, grid and
 * message boxes. A derived form creates its widgets first and then calls setUpForm, which wires
 * the children existing at that moment; clicks, keys and cursor moves then end in the virtual
 * Save, Delete and Pick. Lists come in through showTable, which keeps the column widths and the
 * cursor row across reloads. Database work runs inside guarded, which turns a DbError into a
 * message, and refusals go through refuse, which also moves the focus.
 */
#include "registers/ui/register_form.h"

#include "core/db.h"
#include "widgets/keys.h"
#include "widgets/msgbox.h"
#include "widgets/row_table_model.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QValidator>
#include <QWheelEvent>
#include <algorithm>

namespace registers {

namespace {

// Refuses a text longer than a number of CP949 bytes, as the old edits'
// maximum length did.
class ByteLimit : public QValidator {
public:
    ByteLimit(int bytes, QObject* parent) : QValidator(parent), bytes_(bytes) {}
    // Invalid makes the edit reject the whole keystroke or paste instead of cutting it. A Hangul
    // syllable takes two bytes in CP949, so with a limit of 3 "가a" fits and "가나" is refused.
    State validate(QString& input, int&) const override {
        return Cp949Length(input) <= bytes_ ? Acceptable : Invalid;
    }

private:
    int bytes_;
};

}  // namespace

RegisterForm::RegisterForm(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db) {}

RegisterForm::~RegisterForm() {
    // The grid's cells go before QDialog hides the window, and hiding asks
    // the view for its titles: let it forget the model first.
    if (view_)
        view_->setModel(nullptr);
}

// A missing edit or a limit of zero or less means no limit. The edit is the validator's parent and
// deletes it.
void RegisterForm::SetByteLimit(QLineEdit* edit, int bytes) {
    if (edit && bytes > 0)
        edit->setValidator(new ByteLimit(bytes, edit));
}

void RegisterForm::setUpForm(QPushButton* save, QPushButton* remove, QPushButton* close, QTableView* view,
                             bool wheelRows) {
    btnSave_ = save;
    btnDelete_ = remove;
    btnClose_ = close;
    view_ = view;
    wheelRows_ = wheelRows;
    if (save)
        connect(save, &QPushButton::clicked, this, [this] { Save(); });
    if (remove)
        connect(remove, &QPushButton::clicked, this, [this] { Delete(); });
    if (close)
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Buttons in a QDialog are auto-default, so Enter in an edit could press one of them; Enter is
    // meant to walk the chain.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QComboBox*>(w))
            watch(w);
    if (view_) {
        model_ = new RowTableModel(this);
        model_->setTextCase(Qt::CaseInsensitive);
        // The order of the tests matters: a check column loses its text and turns grey before the
        // row colour is asked for. An empty result means no styling from here.
        model_->setStyler([this](const RowTable& t, int row, int column, int role) -> QVariant {
            if (row < 0)
                return {};
            const bool check = checkColumns_.contains(column);
            if (check && role == Qt::DisplayRole)
                return QString();
            // Only the exact text "True" is ticked; an empty cell shows as unticked.
            if (check && role == Qt::CheckStateRole)
                return t.text(row, column) == "True" ? Qt::Checked : Qt::Unchecked;
            if (check && role == Qt::BackgroundRole)
                return QColor(224, 224, 224);
            if (role == Qt::TextAlignmentRole && rightColumns_.contains(column))
                return int(Qt::AlignRight | Qt::AlignVCenter);
            if (role == Qt::BackgroundRole && rowBackground_)
                return rowBackground_(row);
            return {};
        });
        // setModel gives the view a new selection model, so this must come before the connection
        // to selectionModel() below.
        view_->setModel(model_);
        view_->setSelectionBehavior(QAbstractItemView::SelectRows);
        view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view_->verticalHeader()->setDefaultSectionSize(17);
        view_->verticalHeader()->hide();
        view_->horizontalHeader()->setStyleSheet("QHeaderView::section { background-color: rgb(128, 203, 246); }");
        // Two filters are needed: keys arrive at the view, wheel events at its viewport.
        view_->installEventFilter(this);
        view_->viewport()->installEventFilter(this);
        // currentRowChanged is silent when the current row is clicked again; this connection lets
        // such a click restore the row's values.
        connect(view_, &QTableView::clicked, this, [this](const QModelIndex& i) { Pick(i.row()); });
        connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { Pick(i.row()); });
        // Arrow keys move the cursor: the row under it is picked too.
        connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& i) {
                    // showTable moves the cursor as well. Without the focus test a reload would
                    // pick a row and overwrite what is being typed.
                    if (i.isValid() && view_->hasFocus())
                        Pick(i.row());
                });
    }
}

void RegisterForm::watch(QWidget* w) { w->installEventFilter(this); }

void RegisterForm::setColumnWidths(const QList<int>& widths) {
    widths_ = widths;
    applyWidths();
}

void RegisterForm::applyWidths() {
    if (!view_)
        return;
    // Widths and columns may differ in number; the extra ones on either side are left alone. A
    // width of 0 hides a column, any other shows it again.
    for (int c = 0; c < widths_.size() && c < model_->columnCount(); ++c) {
        view_->setColumnHidden(c, widths_[c] == 0);
        if (widths_[c] > 0)
            view_->setColumnWidth(c, widths_[c]);
    }
}

// Needs the grid, so call it after setUpForm.
void RegisterForm::setSortable() {
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { model_->sortByColumn(column); });
}

QList<QWidget*> RegisterForm::ChainByTag(QWidget* panel) {
    QList<QLineEdit*> edits;
    for (QLineEdit* e : panel->findChildren<QLineEdit*>())
        if (e->property("Tag").isValid() && e->focusPolicy() != Qt::NoFocus)
            edits << e;
    // Equal tags keep the order in which the edits were found: tags 3, 1, 3 give the 1, then the
    // first 3, then the second.
    std::stable_sort(edits.begin(), edits.end(), [](QLineEdit* a, QLineEdit* b) {
        return a->property("Tag").toInt() < b->property("Tag").toInt();
    });
    QList<QWidget*> chain;
    for (QLineEdit* e : edits)
        chain << e;
    return chain;
}

// A form without a grid gets a shared empty table, so callers can test rowCount() without a null
// check.
const RowTable& RegisterForm::table() const {
    static const RowTable none;
    return model_ ? model_->table() : none;
}

void RegisterForm::showTable(RowTable table, bool keepRow) {
    // Read before the new table goes in, since replacing the table can lose the current index.
    const int row = view_ ? view_->currentIndex().row() : -1;
    if (!model_)
        return;
    model_->setTable(std::move(table));
    applyWidths();
    // Row 7 of a list that now has 5 rows cannot be kept, so the cursor goes to row 0. NoUpdate
    // makes that row current without selecting it.
    if (keepRow && row >= 0 && row < model_->rowCount())
        view_->setCurrentIndex(model_->index(row, 0));
    else if (model_->rowCount() > 0)
        view_->selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
}

int RegisterForm::currentRow() const {
    if (!view_ || !view_->currentIndex().isValid())
        return -1;
    return view_->currentIndex().row();
}

void RegisterForm::tell(const Message& m) { ZRSys->Dlg->MsgBox(m.text, m.caption); }

bool RegisterForm::ask(const Message& m) { return ZRSys->Dlg->ConfirmMsg(m.text, m.caption) == QMessageBox::Yes; }

// The steps in work after a failing call are skipped, so a failed save does not go on to reload.
// Exceptions other than DbError pass through.
bool RegisterForm::guarded(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    return false;
}

// The message comes first so that the focus lands in the edit once the box is closed. A field
// number outside the list, such as -1, shows the message only.
void RegisterForm::refuse(const SaveResult& r, const QList<QWidget*>& fieldEdits) {
    tell(r.message);
    if (r.value.field >= 0 && r.value.field < fieldEdits.size() && fieldEdits[r.value.field])
        fieldEdits[r.value.field]->setFocus();
}

bool RegisterForm::handleKey(QWidget* target, QKeyEvent* e) {
    const bool inGrid = target == view_;
    // F4 and F8 work in the edits, on the buttons and on the form; not in
    // the grid, a drop-down, a date or a number picker.
    const bool functionKeys = target == this || qobject_cast<QLineEdit*>(target) || qobject_cast<QPushButton*>(target);
    switch (e->key()) {
    case Qt::Key_F4:
        // The key is consumed even where it does nothing; otherwise F4 would open a combo box's
        // list.
        if (functionKeys)
            Save();
        return true;
    case Qt::Key_F8:
        if (functionKeys && deleteKey_)
            Delete();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        break;
    }
    if (IsEnterKey(e) && !inGrid) {
        // Outside the chain Enter is left to the widget itself. In a chain of three, the third
        // edit (at = 2) passes the focus to the save button, without pressing it.
        const int at = chain_.indexOf(target);
        if (at < 0)
            return false;
        QWidget* next = at + 1 < chain_.size() ? chain_[at + 1] : btnSave_;
        if (next)
            next->setFocus();
        return true;
    }
    return false;
}

bool RegisterForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        if (auto* w = qobject_cast<QWidget*>(watched); w && handleKey(w, static_cast<QKeyEvent*>(event)))
            return true;
    } else if (event->type() == QEvent::Wheel && wheelRows_ && view_ && watched == view_->viewport()) {
        // One row per notch while the grid has the focus; nothing otherwise.
        if (view_->hasFocus() && model_->rowCount() > 0) {
            // Wheel up is positive and goes to the row above; the clamp stops at the first and
            // last row. As the grid has the focus here, the move also picks the row.
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            const int row = std::clamp(view_->currentIndex().row() + (delta > 0 ? -1 : delta < 0 ? 1 : 0), 0,
                                       model_->rowCount() - 1);
            view_->setCurrentIndex(model_->index(row, std::max(0, view_->currentIndex().column())));
        }
        // Consumed without the focus too, so the grid does not scroll under the mouse.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RegisterForm::keyPressEvent(QKeyEvent* event) {
    // Keys that a list, a check box or a spin box left unhandled do not
    // save or delete: F4 and F8 work from the edits, the buttons and the
    // form itself.
    QWidget* focus = focusWidget();
    const bool fromForm = !focus || focus == this;
    if ((event->key() == Qt::Key_F4 || event->key() == Qt::Key_F8) && !fromForm)
        return;
    if (!handleKey(this, event))
        QDialog::keyPressEvent(event);
}

}  // namespace registers
