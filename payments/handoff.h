// How another screen opens the card payment and cash receipt forms for a
// customer.  The opener fills a PaymentHandOff with what it shows and calls
// OpenCardPaymentForm or OpenCashReceiptForm; the form fills its own company
// list from 자사, shows itself modally and writes its own rows; nothing comes
// back.  The forms register the openers (RegisterPaymentScreens), so a
// screen needs only this logic header.
#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace payments {

struct PaymentHandOff {
    QString customerPrefix;    // 3 digits (the screen's txtRegCFNum)
    QString customerSequence;  // 4 digits (txtRegCLNum)
    QString customerName;      // txtRegCName
    QString mobile;            // the mobile number, or the second phone when it is empty (card form only)
    QString sellerCode;        // the customer's 판매자코드
    QString registeredOffice;  // the customer's 사업장코드
    QDate saleDate;            // invalid when unknown
    QString consultCode;       // the logged-in user's code
    qint64 amount = 0;         // 0: the user types it
    // A customer is preset when the prefix is not blank.
    bool customerPreset() const { return !customerPrefix.trimmed().isEmpty(); }
};

using PaymentFormOpener = std::function<void(const PaymentHandOff&)>;

// False when the payment forms are not part of this program.
bool OpenCardPaymentForm(const PaymentHandOff& handOff);
bool OpenCashReceiptForm(const PaymentHandOff& handOff);
void SetPaymentFormOpeners(PaymentFormOpener card, PaymentFormOpener cash);

}  // namespace payments
