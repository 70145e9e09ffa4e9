// The register form: one modal dialog over one master table, built from its
// .ui file.  The base does what every register shares — the list grid and
// the pick, the Enter chain, F4 (save), F8 (delete) and Esc (close), the
// wheel rule, message boxes, byte limits of the edits — and leaves loading,
// picking, saving and deleting to the register.
#pragma once

#include "core/row_table.h"
#include "registers/register_store.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <functional>

class DbConnection;
class QLineEdit;
class QPushButton;
class QTableView;
class RowTableModel;

namespace registers {

class RegisterForm : public QDialog {
    Q_OBJECT

public:
    RegisterForm(DbConnection& db, QWidget* parent);
    ~RegisterForm() override;

    // The list as shown and its view.
    const RowTable& table() const;
    QTableView* gridView() const { return view_; }
    RowTableModel* tableModel() const { return model_; }

    // The register's operations (F4, F8, a click in the list).
    virtual void Save() = 0;
    virtual void Delete() = 0;
    virtual void Load() = 0;
    // `row`: a row of table() (from 0).
    virtual void Pick(int row) = 0;

    // The edit's input limit in bytes of the Korean code page.
    static void SetByteLimit(QLineEdit* edit, int bytes);

protected:
    // After setupUi: wires the three buttons, the grid and the key handling.
    // `wheelRows`: the wheel moves the grid one row per notch while the grid
    // has the focus, and does nothing elsewhere on the form.
    void setUpForm(QPushButton* save, QPushButton* remove, QPushButton* close, QTableView* view,
                   bool wheelRows);
    // Whether F8 deletes (on by default).
    void setDeleteKey(bool on) { deleteKey_ = on; }
    // The Enter chain: Enter in one moves to the next; the last goes to Save.
    void setChain(const QList<QWidget*>& chain) { chain_ = chain; }
    // The chain of the line edits of `panel` by their Tag property.
    static QList<QWidget*> ChainByTag(QWidget* panel);
    // Shows the list; `keepRow`: the cursor stays on its row.
    void showTable(RowTable table, bool keepRow = false);
    // The row under the grid's cursor (-1 when none).
    int currentRow() const;
    // Columns drawn as check boxes ("True" ticked).
    void setCheckColumns(const QList<int>& columns) { checkColumns_ = columns; }
    void setRightAligned(const QList<int>& columns) { rightColumns_ = columns; }
    // The background of a whole row (an invalid value keeps the list's).
    void setRowBackground(std::function<QVariant(int row)> colour) { rowBackground_ = std::move(colour); }
    // Column widths in pixels (0 hides the column), kept across reloads.
    void setColumnWidths(const QList<int>& widths);
    // A click on a column title sorts the list by that column: amounts and
    // numbers by value, texts regardless of case.
    void setSortable();

    void tell(const Message& m);
    bool ask(const Message& m);
    // Runs a data operation; a server error is shown and the operation ends.
    bool guarded(const std::function<void()>& work);
    // Shows a refusal and puts the focus on the edit of its field.
    void refuse(const SaveResult& r, const QList<QWidget*>& fieldEdits);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    DbConnection& db_;
    QPushButton* btnSave_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
    QPushButton* btnClose_ = nullptr;

private:
    bool handleKey(QWidget* target, QKeyEvent* e);
    void watch(QWidget* w);

    QTableView* view_ = nullptr;
    RowTableModel* model_ = nullptr;
    QList<QWidget*> chain_;
    void applyWidths();
    QList<int> checkColumns_, rightColumns_, widths_;
    std::function<QVariant(int row)> rowBackground_;
    bool wheelRows_ = false;
    bool deleteKey_ = true;
};

}  // namespace registers
