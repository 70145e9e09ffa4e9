/*
 * Shows the stored giro number, biller code and biller name in a modal dialog and lets grade 1
 * change them. The constructor loads the fields and locks them for other grades; the accepted
 * signal of the button box leads to save(), which closes the dialog only after the values are
 * stored.
 */
#include "documents/ui/giro_settings_dialog.h"

#include "documents/giro_settings.h"
#include "ui_giro_settings_dialog.h"
#include "widgets/msgbox.h"

#include <QPushButton>

GiroSettingsDialog::GiroSettingsDialog(int userGrade, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::GiroSettingsDialog>()), grade_(userGrade) {
    ui_->setupUi(this);
    const GiroSettings s = LoadGiroSettings();
    ui_->txtGiroNumber->setText(s.giroNumber);
    ui_->txtGiroBillerCode->setText(s.billerCode);
    ui_->txtGiroBillerName->setText(s.billerName);
    const bool admin = grade_ == 1;
    ui_->lbAdminOnly->setVisible(!admin);
    if (!admin) {
        // Close emits rejected, so no button that is left here leads to save().
        ui_->buttons->setStandardButtons(QDialogButtonBox::Close);
        for (QLineEdit* e : {ui_->txtGiroNumber, ui_->txtGiroBillerCode, ui_->txtGiroBillerName})
            e->setReadOnly(true);
    }
    connect(ui_->buttons, &QDialogButtonBox::accepted, this, &GiroSettingsDialog::save);
    connect(ui_->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

GiroSettingsDialog::~GiroSettingsDialog() = default;

void GiroSettingsDialog::save() {
    // save() is public and can be called without the buttons, so it tests the grade itself.
    if (grade_ != 1)
        return;
    QString error;
    const GiroSettings s{ui_->txtGiroNumber->text().trimmed(), ui_->txtGiroBillerCode->text().trimmed(),
                         ui_->txtGiroBillerName->text().trimmed()};
    if (!SaveGiroSettings(s, grade_, &error)) {
        ZRSys->Dlg->Warning(error);
        return;
    }
    accept();
}

void ShowGiroSettings(int userGrade, QWidget* parent) {
    GiroSettingsDialog dialog(userGrade, parent);
    dialog.exec();
}
