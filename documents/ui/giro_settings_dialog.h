// The giro settings of the installation (giro number, biller code, biller
// name): an administrator edits and saves them; anyone else only sees them.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class GiroSettingsDialog;
}

class GiroSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit GiroSettingsDialog(int userGrade, QWidget* parent = nullptr);
    ~GiroSettingsDialog() override;
    Ui::GiroSettingsDialog* ui() const { return ui_.get(); }

    // Saves and closes; stays open with the message when the values are refused.
    void save();

private:
    std::unique_ptr<Ui::GiroSettingsDialog> ui_;
    int grade_;
};

// Opens the editor (modal) over `parent`.
void ShowGiroSettings(int userGrade, QWidget* parent);
