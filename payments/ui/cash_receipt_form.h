// TCASHYSJForm ("현금영수증"): issues and cancels cash receipts for one
// customer in the name of one own company.  The identity number is typed,
// swiped or keyed on the sign pad (F6); F9 sends the request; every issued
// receipt is stored as one 카드 row and one 상황 row.
#pragma once

#include "payments/ui/payment_form.h"

#include <memory>

namespace Ui {
class TCASHYSJForm;
}

class TCASHYSJForm : public TPaymentForm {
    Q_OBJECT

public:
    explicit TCASHYSJForm(DbConnection& db, QWidget* parent = nullptr);
    ~TCASHYSJForm() override;

    void btnSIYCClick();      // the request (F9)
    void btnInputClick();     // the identity from the sign pad (F6)
    // The result record of the last issued receipt (rows 0 to 19).
    const QStringList& ResultRecord() const { return result_; }

    QRadioButton *cbGI = nullptr, *cbJC = nullptr, *rdCancel = nullptr, *rdMiss = nullptr, *rdEtc = nullptr;
    QLabel *lbSDGB = nullptr, *lbVANMSG = nullptr;

private:
    bool formKey(QWidget* w, QKeyEvent* e);
    bool enterKey(QWidget* w, QKeyEvent* e);
    int reason() const;

    std::unique_ptr<Ui::TCASHYSJForm> ui;
    QStringList result_;
};
