// TCARDGJForm ("신용카드 결제"): takes a credit-card payment from one
// customer, or cancels one, as a plain or a telephone-approved request; every
// granted request is stored as one 카드 row and one 상황 row.  The thank-you
// message by SMS is not offered in this version (no SMS service yet): its
// box stays hidden.
#pragma once

#include "payments/ui/payment_form.h"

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

protected:
    void companyTaken(const payments::OwnCompany& c) override;
    bool telephoneMode() const override;

private:
    bool formKey(QWidget* w, QKeyEvent* e);
    bool enterKey(QWidget* w, QKeyEvent* e);
    void rebuildCardText();

    std::unique_ptr<Ui::TCARDGJForm> ui;
    QStringList result_;
};
