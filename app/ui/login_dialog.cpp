/*
 * Builds the login form in code, fills it from the stored LoginSettings and ends as accepted or
 * rejected through its two buttons. Enter moves from the employee number to the password and on to
 * the login button by way of the event filter, which takes the key before QDialog can act on it. A
 * scripted login is left in file-level variables, and the next form to be shown picks it up and
 * presses the same button a user would. Nothing here checks the number or the password.
 */
#include "login_dialog.h"

#include "helpers.h"
#include "login.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Kept outside the form, so whichever form is shown next takes them. g_scripted alone says whether
// they apply: the two strings stay in place after use.
QString g_scriptCode;
QString g_scriptPassword;
bool g_scripted = false;

bool isEnter(QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

}  // namespace

// Only stores the values; showEvent acts on them. A second call before a form is shown replaces
// the first.
void TLogForm::scriptNextLogin(const QString& code, const QString& password) {
    g_scriptCode = code;
    g_scriptPassword = password;
    g_scripted = true;
}

TLogForm::TLogForm(QWidget* parent) : QDialog(parent) {
    setObjectName("LogForm");
    // Borderless and above the splash, which stays on top through the login.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(408, 239);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(246, 248, 252));
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* title = new QLabel("CMS SYSTEM", this);
    title->setObjectName("lbTitle");
    title->setAlignment(Qt::AlignCenter);
    title->setFixedHeight(52);
    title->setStyleSheet("QLabel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2b4f8c, "
                         "stop:1 #4f86c6); color: white; font-weight: bold; font-size: 20px; "
                         "letter-spacing: 3px; }");
    outer->addWidget(title);

    // The stretch of 1 gives this part the height left over by the 52-pixel title and the button
    // row.
    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(36, 18, 36, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);

    txtServerIP = new QLineEdit("127.0.0.1", body);
    txtServerIP->setObjectName("txtServerIP");
    txtServerIP->setFocusPolicy(Qt::ClickFocus);   // skipped by Tab
    txtSWNO = new QLineEdit(body);
    txtSWNO->setObjectName("txtSWNO");
    txtPW = new QLineEdit(body);
    txtPW->setObjectName("txtPW");
    txtPW->setEchoMode(QLineEdit::Password);
    cbID = new QCheckBox(body);
    cbID->setObjectName("cbID");
    cbID->setFocusPolicy(Qt::ClickFocus);
    cbID->setToolTip("사원번호 기억");
    cbPW = new QCheckBox(body);
    cbPW->setObjectName("cbPW");
    cbPW->setFocusPolicy(Qt::ClickFocus);
    cbPW->setToolTip("비밀번호 기억");

    grid->addWidget(new QLabel("서버IP", body), 0, 0);
    grid->addWidget(txtServerIP, 0, 1);
    grid->addWidget(new QLabel("사원번호", body), 1, 0);
    grid->addWidget(txtSWNO, 1, 1);
    grid->addWidget(cbID, 1, 2);
    grid->addWidget(new QLabel("비밀번호", body), 2, 0);
    grid->addWidget(txtPW, 2, 1);
    grid->addWidget(cbPW, 2, 2);
    outer->addWidget(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(36, 0, 36, 16);
    buttons->addStretch(1);
    btnSelect = new QPushButton("로그인", this);
    btnSelect->setObjectName("btnSelect");
    mrCancel = new QPushButton("취소", this);
    mrCancel->setObjectName("mrCancel");
    // Neither is the default button: Enter presses "로그인" only while it
    // has the focus.
    btnSelect->setDefault(false);
    btnSelect->setAutoDefault(true);
    mrCancel->setDefault(false);
    mrCancel->setAutoDefault(false);
    buttons->addWidget(btnSelect);
    buttons->addWidget(mrCancel);
    outer->addLayout(buttons);

    connect(btnSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(mrCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only these two fields pass their keys through eventFilter.
    txtSWNO->installEventFilter(this);
    txtPW->installEventFilter(this);
    setTabOrder(txtSWNO, txtPW);
    setTabOrder(txtPW, btnSelect);
    setTabOrder(btnSelect, mrCancel);

    // Comes last because it writes into the widgets made above, replacing the address first put in
    // txtServerIP.
    FormCreate();
}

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
    if (g_scripted) {
        // Cleared before the click, so showing a form again does not repeat the login.
        g_scripted = false;
        const QString code = g_scriptCode, pw = g_scriptPassword;
        // Waits for the event loop, as accepting the dialog inside its own show event would close
        // it half shown. The values are captured as copies, and with "this" as context the call is
        // dropped if the form is gone by then.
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
        // QDialog would treat Esc as reject. Accepting the event also keeps it from going on to a
        // parent.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returning true swallows the key. Enter in txtSWNO goes to txtPW, a second Enter to the button,
// and a third presses it. The cast is made only after the type is known to be KeyPress.
bool TLogForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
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
