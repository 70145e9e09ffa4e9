// The login dialog TLogForm: server address, user code and password, two
// boxes that remember the code and the password, "로그인" and "취소".
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TLogForm;
}

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TLogForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogForm(QWidget* parent = nullptr);
    ~TLogForm() override;

    QLineEdit* txtServerIP;
    QLineEdit* txtSWNO;
    QLineEdit* txtPW;
    QCheckBox* cbID;
    QCheckBox* cbPW;
    QPushButton* btnSelect;   // "로그인": closes with Accepted
    QPushButton* mrCancel;    // "취소": closes with Rejected

    // Fills the fields from Environment.ini (FormCreate).
    void FormCreate();

    // Screenshots and demos: the next dialog that is shown types this code
    // and password and presses "로그인" itself, once; the check is the same.
    static void scriptNextLogin(const QString& code, const QString& password);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TLogForm> ui_;
};
