#include "documents/ui/giro_settings_dialog.h"

#include "documents/giro_settings.h"
#include "widgets/msgbox.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

GiroSettingsDialog::GiroSettingsDialog(int userGrade, QWidget* parent) : QDialog(parent), grade_(userGrade) {
    setObjectName("GiroSettingsDialog");
    setWindowTitle(QStringLiteral("지로 설정"));
    const GiroSettings s = LoadGiroSettings();
    auto* form = new QFormLayout(this);
    txtGiroNumber = new QLineEdit(s.giroNumber, this);
    txtGiroNumber->setObjectName("txtGiroNumber");
    txtGiroNumber->setMaxLength(7);
    txtGiroNumber->setText(s.giroNumber);
    txtGiroBillerCode = new QLineEdit(s.billerCode, this);
    txtGiroBillerCode->setObjectName("txtGiroBillerCode");
    txtGiroBillerCode->setMaxLength(2);
    txtGiroBillerName = new QLineEdit(s.billerName, this);
    txtGiroBillerName->setObjectName("txtGiroBillerName");
    form->addRow(QStringLiteral("지로번호(7자리)"), txtGiroNumber);
    form->addRow(QStringLiteral("이용기관 코드(2자리)"), txtGiroBillerCode);
    form->addRow(QStringLiteral("이용기관명(16바이트)"), txtGiroBillerName);
    const bool admin = grade_ == 1;
    buttons = new QDialogButtonBox(admin ? QDialogButtonBox::Save | QDialogButtonBox::Cancel
                                         : QDialogButtonBox::Close,
                                   this);
    if (!admin) {
        for (QLineEdit* e : {txtGiroNumber, txtGiroBillerCode, txtGiroBillerName})
            e->setReadOnly(true);
        form->addRow(new QLabel(QStringLiteral("지로 설정은 관리자만 바꿀 수 있습니다."), this));
    }
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &GiroSettingsDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void GiroSettingsDialog::save() {
    QString error;
    const GiroSettings s{txtGiroNumber->text().trimmed(), txtGiroBillerCode->text().trimmed(),
                         txtGiroBillerName->text().trimmed()};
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
