// The giro settings of the installation (giro number, biller code, biller
// name): an administrator edits and saves them; anyone else only sees them.
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;

class GiroSettingsDialog : public QDialog {
    Q_OBJECT

public:
    GiroSettingsDialog(int userGrade, QWidget* parent = nullptr);

    QLineEdit* txtGiroNumber;
    QLineEdit* txtGiroBillerCode;
    QLineEdit* txtGiroBillerName;
    QDialogButtonBox* buttons;

    // Saves and closes; stays open with the message when the values are refused.
    void save();

private:
    int grade_;
};

// Opens the editor (modal) over `parent`.
void ShowGiroSettings(int userGrade, QWidget* parent);
