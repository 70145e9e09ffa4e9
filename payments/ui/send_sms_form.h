// TSendSMSForm "문자발송": sends one template, filled in per customer, to
// the ticked rows of its target list through the web-office service, notes
// every accepted message in the customer's 상황, and keeps the library of
// ready texts (이모티콘).  Openers fill the targets and the company list
// (payments/sms_handoff.h); the form frees itself when it closes.
#pragma once

#include "payments/sms_handoff.h"
#include "payments/sms_sending.h"
#include "payments/ui/sms_panel.h"
#include "payments/web_office.h"

#include <QDialog>
#include <memory>

class DbConnection;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
namespace Ui {
class TSendSMSForm;
}

class TSendSMSForm : public QDialog {
    Q_OBJECT

public:
    explicit TSendSMSForm(DbConnection& db, QWidget* parent = nullptr);
    ~TSendSMSForm() override;

    // The opener's steps: the targets ("선택" as given), the company list
    // from 자사 (last row first), the choice of a company.
    void SetTargets(const QVector<payments::SmsTarget>& rows);
    QVector<payments::SmsTarget> Targets() const;
    void FillOffices();
    void SelectOffice(int index);                  // -1: none
    void SelectOfficeForWorkplace(const QString& code);
    // Rebuilds the preview from the first row as the list now stands.
    void RefreshPreview();
    // Opens a form as a hand-off asks (owner: the hand-off's widget, else
    // `fallbackOwner`); returns it (modal forms: after they closed, null).
    static TSendSMSForm* Open(const payments::SmsHandOff& handOff, DbConnection& db, QWidget* fallbackOwner);

    // Target list
    QTabWidget* pcSangse = nullptr;
    QTableWidget* grdCustomView = nullptr;
    QPushButton *btnSelAll = nullptr, *btnDeSel = nullptr;
    // Text library
    QTableWidget* grdIMOView = nullptr;
    QComboBox* cbBR = nullptr;
    QLineEdit* txtName = nullptr;
    QPlainTextEdit* txtNY = nullptr;
    QPushButton *btnNew = nullptr, *btnMod = nullptr, *btnCan = nullptr, *btnSave = nullptr, *btnDel = nullptr,
                *btnInsert = nullptr;
    // SMS panel
    QComboBox* cbOffice = nullptr;
    QLineEdit *edtDomain = nullptr, *edtLicense_no = nullptr, *edtLicense_id = nullptr, *edtPartner_id = nullptr,
              *edtSmsCallback = nullptr;
    QComboBox* cbCallCenter = nullptr;
    QLabel* lbNum = nullptr;
    QPlainTextEdit *SendSMS = nullptr, *edtSendMsg = nullptr;
    QPushButton *btnSendSMS = nullptr, *btnRemain = nullptr, *btnCharge = nullptr, *btnWeb = nullptr,
                *btnJoin = nullptr, *btnClear = nullptr, *btnClose = nullptr;
    QListWidget* lbResult = nullptr;
    QLabel *lbSUJNM = nullptr, *lbOfficeCode = nullptr, *lbTotal = nullptr;

private:
    void buildTargets();
    void buildLibrary();
    void buildSmsPanel();
    void cbOfficePropertiesChange();
    void btnSendSMSClick();
    void setAll(bool on);
    void updateTotal();
    // Text library
    void loadLibrary();
    void showLibraryRow(int row);
    void setEditing(bool editing);
    void grdIMOViewMouseUp();
    void btnNewClick();
    void btnModClick();
    void btnCanClick();
    void btnSaveClick();
    void btnDelClick();
    void btnInsertClick();

    std::unique_ptr<Ui::TSendSMSForm> ui;
    DbConnection& db_;
    SmsPanel panel_;
    bool newMode_ = false;
    int pendingNewRow_ = -1;
    int currentRow_ = -1;
    int currentSeq_ = 0;
    QString savedCategory_, savedTitle_, savedText_;
};
