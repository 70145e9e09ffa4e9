// A register form over a table description: the edits are bound to the
// fields by name, the list comes from the store, a pick copies the list's
// columns into the edits, and F4 and F8 run the store's save and delete with
// their questions and refusals in message boxes.
#pragma once

#include "registers/ui/register_form.h"

#include <functional>

namespace registers {

class CodeRegisterForm : public RegisterForm {
    Q_OBJECT

public:
    CodeRegisterForm(DbConnection& db, const RegisterTable& reg, QWidget* parent);

    void Save() override;
    void Delete() override;
    void Load() override;
    void Pick(int row) override;

    const RegisterTable& description() const { return store_.description(); }

protected:
    // After setupUi: the widget of each field in field order (a QLineEdit, a
    // QCheckBox for a flag, a QComboBox for a position), whether the list
    // shows a running number first, and the standard buttons and grid.
    void bindFields(const QStringList& widgetNames, const QString& gridName, bool numbered, bool wheelRows);
    // The typed texts, one per field.
    virtual QStringList typed() const;
    virtual SaveResult saveTyped(const QStringList& typed);
    virtual DeleteResult deleteKey(const QString& key);
    virtual RowTable listRows();
    // After a save that got past its checks, and after a delete.
    virtual void afterWrite() {}
    QString fieldText(int field) const;
    void setFieldText(int field, const QString& text);

    RegisterStore store_;
    QList<QWidget*> fields_;
    bool numbered_ = false;
};

// The list with a first column "No" numbering its rows from 1.
RowTable Numbered(const RowTable& list);

}  // namespace registers
