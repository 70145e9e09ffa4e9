/*
 * Drives the entry screen of a code register from its RegisterTable description. bindFields ties
 * the screen's widgets to the described fields by position and has to run before the other methods
 * have anything to work on. Saving and deleting read the widgets, leave the decision to the store
 * and pass its questions back through ask. After a write the list is loaded again, and picking a
 * list row fills the widgets.
 */
#include "registers/ui/code_register_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace registers {

// Puts a running number from 1 in front of each row. A wholly blank row, such as an empty table
// lists, gets no number and stays blank.
RowTable Numbered(const RowTable& list) {
    RowTable out(QList<ColumnSpec>{ColumnSpec("No", ColumnKind::Number)} + list.columns, list.fixedBottomRows);
    for (int r = 0; r < list.rowCount(); ++r) {
        const bool blank = list.rowTexts(r).join("").isEmpty();
        QList<QVariant> cells = list.rows[r];
        cells.resize(list.columnCount());
        cells.prepend(blank ? QVariant() : QVariant(r + 1));
        out.appendRow(cells);
    }
    return out;
}

CodeRegisterForm::CodeRegisterForm(DbConnection& db, const RegisterTable& reg, QWidget* parent)
    : RegisterForm(db, parent), store_(db, reg) {}

// The names must come in the order of description().fields, since later steps pair widget and
// field by index. A numbered list shifts each list column by one: listColumn 2 is shown in column
// 3.
void CodeRegisterForm::bindFields(const QStringList& widgetNames, const QString& gridName, bool numbered,
                                  bool wheelRows) {
    numbered_ = numbered;
    for (int i = 0; i < widgetNames.size(); ++i) {
        QWidget* w = findChild<QWidget*>(widgetNames[i]);
        Q_ASSERT(w);
        fields_ << w;
        if (auto* e = qobject_cast<QLineEdit*>(w); e && i < int(description().fields.size()))
            SetByteLimit(e, description().fields[size_t(i)].maxBytes);
    }
    setUpForm(findChild<QPushButton*>("btnSave"), findChild<QPushButton*>("btnDelete"),
              findChild<QPushButton*>("btnClose"), findChild<QTableView*>(gridName), wheelRows);
    setChain(ChainByTag(findChild<QWidget*>("Panel2")));
    QList<int> checks, right;
    for (const RegisterField& f : description().fields) {
        const int column = f.listColumn + (numbered ? 1 : 0);
        if (f.kind == FieldKind::Flag)
            checks << column;
        if (f.kind == FieldKind::Amount)
            right << column;
    }
    if (numbered)
        right << 0;
    setCheckColumns(checks);
    setRightAligned(right);
}

QString CodeRegisterForm::fieldText(int field) const {
    QWidget* w = fields_.value(field);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->isChecked() ? "True" : "False";
    if (auto* c = qobject_cast<QComboBox*>(w))
        return QString::number(c->currentIndex());
    return QString();
}

// A check box is set by exactly "True", the text fieldText gives for it. For a combo box the text
// is the index; an empty text picks the first entry, or none when the box has no entries.
void CodeRegisterForm::setFieldText(int field, const QString& text) {
    QWidget* w = fields_.value(field);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QCheckBox*>(w))
        c->setChecked(text == "True");
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setCurrentIndex(text.isEmpty() ? (c->count() ? 0 : -1) : text.toInt());
}

QStringList CodeRegisterForm::typed() const {
    QStringList out;
    for (int i = 0; i < fields_.size(); ++i)
        out << fieldText(i);
    return out;
}

SaveResult CodeRegisterForm::saveTyped(const QStringList& typed) {
    return store_.save(typed, [this](const Message& m) { return ask(m); });
}

DeleteResult CodeRegisterForm::deleteKey(const QString& key) {
    return store_.remove(key, [this](const Message& m) { return ask(m); });
}

RowTable CodeRegisterForm::listRows() { return store_.list(); }

void CodeRegisterForm::Load() {
    guarded([this] {
        const RowTable rows = listRows();
        showTable(numbered_ ? Numbered(rows) : rows, true);
    });
}

void CodeRegisterForm::Pick(int row) {
    if (row < 0 || row >= table().rowCount())
        return;
    for (size_t i = 0; i < description().fields.size() && int(i) < fields_.size(); ++i) {
        const int column = description().fields[i].listColumn + (numbered_ ? 1 : 0);
        // Tests listColumn before the shift: a field that is not in the list has a negative one,
        // and -1 + 1 would point at the number column.
        if (description().fields[i].listColumn >= 0 && column < table().columnCount())
            setFieldText(int(i), table().text(row, column));
    }
}

void CodeRegisterForm::Save() {
    guarded([this] {
        const SaveResult r = saveTyped(typed());
        if (!r.ok()) {
            // A refusal returns before Load, so the list is not rebuilt. fields_ goes along
            // because the result names its field by index.
            refuse(r, fields_);
            return;
        }
        Load();
        afterWrite();
    });
}

void CodeRegisterForm::Delete() {
    guarded([this] {
        const DeleteResult r = deleteKey(fieldText(description().keyField));
        if (!r.ok()) {
            tell(r.message);
            if (auto* e = qobject_cast<QLineEdit*>(fields_.value(description().keyField))) {
                e->setFocus();
                e->selectAll();
            }
            return;
        }
        // A delete that was declined or had nothing to do can also get this far, but then no row
        // has gone and the list stays as it is.
        if (r.value.what == DeleteDone::Deleted) {
            Load();
            afterWrite();
        }
    });
}

}  // namespace registers
