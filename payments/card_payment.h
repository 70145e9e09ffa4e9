// A credit-card payment at the VAN: the checks before a request, in their
// order; the plain and telephone approvals and their cancellations; the
// result text the form shows and the rows it stores.
#pragma once

#include "payments/payment_store.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace payments {

class VanLibrary;

struct CardPaymentRequest {
    bool cancel = false;
    bool telephone = false;
    QString terminal;
    QString cardNumber;      // as typed (digits, "-" allowed)
    QString year, month;     // validity as typed
    QString cardText;        // the hidden card text; rebuilt unless swiped ("=" in it)
    qint64 total = 0;        // the sign follows `cancel`, whatever was typed
    qint64 taxFree = 0;
    int months = 0;
    QDate approvalDate;
    QString approvalNo;
    // Rows
    QString officeCode, customerNo, consultCode, sellerCode;
    QString totalShown;      // the total as its edit shows it (for 상황)
};

// Where the focus goes after a refused check.
enum class CardFocus { None, Month, ApprovalNo, CardNumber };

struct CardCheck {
    QString text, caption;
    CardFocus focus = CardFocus::None;
};

// The checks in order; the first that fails, or nothing.  `anyTerminal`
// says whether any own company has a terminal number at all.  Rebuilds
// request.cardText from the number and validity when it holds no "=".
std::optional<CardCheck> CheckCardRequest(CardPaymentRequest& request, bool anyTerminal);

// The message when no own company has a terminal number.
CardCheck NoTerminalAnywhere();

struct CardPaymentOutcome {
    int code = 0;
    QString message;          // txtMSG
    QStringList resultRows;   // the 21 rows of the result record (column 1)
    CardRow row;
    StoreResult store;
};

// Sends the checked request; when granted, stores the rows (the workplace
// `fallbackOffice` when the request has none).
CardPaymentOutcome RunCardPayment(VanLibrary& van, DbConnection& db, const CardPaymentRequest& request,
                                  const QDateTime& now, const QString& fallbackOffice);

}  // namespace payments
