// The rights form TRegWrite ("권 한 관 리"): gives a consultant a login with
// a password and a grade 1-6.  A stored password is never shown; typing one
// sets a new one.
#pragma once

#include "shell/rights.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TfrmMain;
namespace Ui {
class TRegWrite;
}

class TRegWrite : public QDialog {
    Q_OBJECT
public:
    TRegWrite(TfrmMain& frame, QWidget* parent = nullptr);
    ~TRegWrite() override;

    QLabel* pnTitle;
    QComboBox* cbAgent;
    QLineEdit* txtPW;
    QSpinBox* txtGrade;
    QPushButton* btnSave;
    QPushButton* btnDelete;
    QPushButton* btnClose;
    QTableWidget* dbgPum;

    void btnSaveClick();
    void btnDeleteClick();
    void btnCloseClick();
    // Takes the grid's current row into the fields.
    void takeCurrentRow();
    // Reopens the grid's listing (its cursor goes back to the first row).
    void openListing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool handleKey(QObject* watched, QKeyEvent* key);
    // The grade (and the password hint) of the consultant with this code as
    // the listing holds it: 6 without a login.
    void showStoredGrade(const QString& code);
    std::unique_ptr<Ui::TRegWrite> ui_;
    QVector<RightsRow> rows_;
    RightsStore store_;
};
