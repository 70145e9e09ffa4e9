// What the cash receipt and card payment forms share: the company box and
// its workplace check, the customer number and its look-up, the amount
// fields and their VAT, the request mode (approval or cancellation), the
// terminal opening and the approvals still waiting in the local journal.
#pragma once

#include "payments/handoff.h"
#include "payments/own_company_line.h"
#include "payments/payment_store.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class DbConnection;
class KeyRouter;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class TPaymentForm : public QDialog {
    Q_OBJECT

public:
    // Set by the opener before the form is shown.
    bool CustomerPreset = false;
    bool FillingOffices = false;
    QString ConsultCode;
    QString SellerCode;

    // Fills the company box from 자사 and chooses its first line with
    // FillingOffices raised.
    void FillOffices();
    // Takes what an opening screen hands over (and fills the company box).
    virtual void ApplyHandOff(const payments::PaymentHandOff& handOff);

    // The form's controls, named as on the form.
    QComboBox* cbOffice = nullptr;
    QLabel *lbOfficeCode = nullptr, *lbRegOffice = nullptr, *lbSUJNM = nullptr, *lbSUJDRNO = nullptr;
    QLineEdit *txtFSNum = nullptr, *txtFLNum = nullptr, *txtRegCName = nullptr, *dtPMI = nullptr, *txtHP = nullptr;
    QLineEdit *txtTERMID = nullptr, *txtCARDNO = nullptr, *txtCARD = nullptr, *txtYHY = nullptr, *txtYHM = nullptr;
    QLineEdit *txtTOTALAMT = nullptr, *txtMSAMT = nullptr, *txtGGGAMT = nullptr, *txtTAXAMT = nullptr;
    QLineEdit *txtHBMONTH = nullptr, *txtSINO = nullptr;
    QDateEdit* dtILJA = nullptr;
    QCheckBox* cbTAXMJ = nullptr;
    QRadioButton *cbSI = nullptr, *cbCS = nullptr;
    QPushButton *btnSIYC = nullptr, *cxButton1 = nullptr, *btnOK = nullptr, *btnEsc = nullptr;
    QPlainTextEdit* txtMSG = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    TPaymentForm(DbConnection& db, QWidget* parent);
    // After setupUi: finds the shared controls and connects them.
    void bindControls();
    DbConnection& db() { return db_; }

    // Hooks of the two forms.
    virtual void companyTaken(const payments::OwnCompany&) {}
    virtual void customerTaken() {}
    virtual void modeChanged(bool /*cancel*/) {}
    // A telephone approval needs the approval number and date in both modes.
    virtual bool telephoneMode() const { return false; }

    // Amounts as whole won (0 for a text that is not an amount).
    static qint64 amountOf(const QLineEdit* edit);
    static void setAmount(QLineEdit* edit, qint64 value);
    qint64 total() const { return amountOf(txtTOTALAMT); }
    qint64 taxFree() const { return amountOf(txtMSAMT); }
    void recompute();         // VAT and supply from total and tax-free part
    void taxFreeEdited();     // recompute, then cap the tax-free part
    void applyTaxBox();       // the tax-free box's state
    bool isCancel() const;
    // Approval or cancellation, whether chosen with F1 or with the mouse:
    // the amount's sign and which fields are enabled follow the choice.
    void applyMode();
    void toggleMode();        // F1

    void officeChanged();
    void officeClicked();
    void workplaceWarning();
    void customerNumberChanged();
    void timerTick();
    void terminalOpening();
    // Whether any own company has a terminal number; empty when the look-up
    // failed (its message shown).
    std::optional<bool> anyTerminal();

    // After a granted request: the store result in the message box and, when
    // the rows could not be written, the warning.
    void reportStore(const payments::StoreResult& store, const QString& approvalNo);
    // Approvals kept locally are written again; a note when some still wait.
    void retryPending();
    void appendMessage(const QString& line);

    void resizeEvent(QResizeEvent* e) override;

    KeyRouter* keys_ = nullptr;
    bool OfficeCheckDone_ = false;
    QString currentLine_;

private:
    DbConnection& db_;
};
