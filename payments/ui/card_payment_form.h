// TCARDGJForm ("신용카드 결제"): takes a credit-card payment from one
// customer, or cancels one, as a plain or a telephone-approved request; every
// granted request is stored as one 카드 row and one 상황 row.  Its SMS
// panel sends the customer a thank-you message through the web-office
// service, by hand or after an approval when "결제승인시 문자 동시발송" is
// ticked; every message the service accepts is noted in 발송.
#pragma once

#include "payments/ui/payment_form.h"
#include "payments/ui/sms_panel.h"

#include <QDate>
#include <memory>

namespace Ui {
class TCARDGJForm;
}

class TCARDGJForm : public TPaymentForm {
    Q_OBJECT

public:
    explicit TCARDGJForm(DbConnection& db, QWidget* parent = nullptr);
    ~TCARDGJForm() override;

    void ApplyHandOff(const payments::PaymentHandOff& handOff) override;
    void btnSIYCClick();
    // The result record of the last granted request (21 rows).
    const QStringList& ResultRecord() const { return result_; }

    QCheckBox *cbTelSI = nullptr, *cbSendSMS = nullptr;
    QLineEdit *edtDomain = nullptr, *edtLicense_id = nullptr, *edtLicense_no = nullptr, *edtSmsCallback = nullptr;
    // SMS panel
    QLineEdit* edtPartner_id = nullptr;
    QComboBox* cbCallCenter = nullptr;
    QLabel* lbNum = nullptr;
    QPlainTextEdit *SendSMS = nullptr, *edtSendMsg = nullptr;
    QPushButton *btnSendSMS = nullptr, *btnRemain = nullptr, *btnCharge = nullptr, *btnWeb = nullptr,
                *btnJoin = nullptr, *btnClear = nullptr;

    // The preview: the template with the tags of the payment on show.
    void SendSMSChange();
    // Sends the preview to the customer's mobile; the outcome is the last
    // line of the message box.
    void btnSendSMSClick();

protected:
    void companyTaken(const payments::OwnCompany& c) override;
    void customerTaken() override;
    bool telephoneMode() const override;

private:
    bool formKey(QWidget* w, QKeyEvent* e);
    bool enterKey(QWidget* w, QKeyEvent* e);
    void rebuildCardText();
    void bindSmsPanel();

    std::unique_ptr<Ui::TCARDGJForm> ui;
    SmsPanel panel_;
    QStringList result_;
    QDate callDate_;   // the day the form was opened: the 일자 of its 발송 rows
};
