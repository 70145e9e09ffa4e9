/*
 * Shows the stored login values, collects what the user types and ends with Accepted or Rejected;
 * checking the code and password is left to the caller. The constructor builds the widgets, wires
 * the two buttons and the Enter filter, then fills the fields. scriptNextLogin leaves a code and
 * password in file-wide variables, which the next showEvent takes up once and submits through the
 * same button click a user makes.
 */
#include "shell/login_dialog.h"

#include "core/helpers.h"
#include "shell/login.h"
#include "widgets/keys.h"

#include "ui_login_dialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

QString g_scriptCode;
QString g_scriptPassword;
bool g_scripted = false;

}  // namespace

void TLogForm::scriptNextLogin(const QString& code, const QString& password) {
    g_scriptCode = code;
    g_scriptPassword = password;
    g_scripted = true;
}

TLogForm::TLogForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TLogForm>()) {
    ui_->setupUi(this);
    txtServerIP = ui_->txtServerIP;
    txtSWNO = ui_->txtSWNO;
    txtPW = ui_->txtPW;
    cbID = ui_->cbID;
    cbPW = ui_->cbPW;
    btnSelect = ui_->btnSelect;
    mrCancel = ui_->mrCancel;
    // Borderless and above the splash, which stays on top through the login.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

    connect(btnSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(mrCancel, &QPushButton::clicked, this, &QDialog::reject);
    txtSWNO->installEventFilter(this);
    txtPW->installEventFilter(this);

    FormCreate();
}

TLogForm::~TLogForm() = default;

void TLogForm::FormCreate() {
    const LoginSettings s = LoginSettings::load();
    txtServerIP->setText(s.serverIp);
    txtSWNO->setText(s.userId);
    txtPW->setText(s.password);
    cbID->setChecked(s.saveId);
    cbPW->setChecked(s.savePw);
}

void TLogForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    SetHangulInput(this, true);
    txtSWNO->setFocus();
    // The flag drops before the click is queued, so a second showing after a wrong password waits
    // for the user. The zero timer lets this show event finish first.
    if (g_scripted) {
        g_scripted = false;
        const QString code = g_scriptCode, pw = g_scriptPassword;
        QTimer::singleShot(0, this, [this, code, pw] {
            txtSWNO->setText(code);
            txtPW->setText(pw);
            btnSelect->click();
        });
    }
}

void TLogForm::keyPressEvent(QKeyEvent* event) {
    // Esc closes nothing: only "취소" does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Enter moves from code to password to the button. Returning true keeps the key from the dialog,
// whose own handling could press a button too early.
bool TLogForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent*>(event))) {
        if (watched == txtSWNO) {
            txtPW->setFocus();
            return true;
        }
        if (watched == txtPW) {
            btnSelect->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
