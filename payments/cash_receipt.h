// A cash receipt at the VAN: the approval or its cancellation, the result
// text the form shows and the rows it stores.
#pragma once

#include "payments/payment_store.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace payments {

class VanLibrary;

struct CashReceiptRequest {
    bool cancel = false;
    QString terminal;           // the company's terminal number
    QString identity;           // as typed, swiped or keyed on the pad
    QString rawInput;           // the part before "=" of a swiped text (hidden field)
    bool business = false;      // "사업자(지출증빙)"; else "개인(소득공제)"
    qint64 amount = 0;          // the sign follows `cancel`, whatever was typed
    qint64 taxFree = 0;
    QDate approvalDate;         // of the approval to cancel
    QString approvalNo;
    int reason = 1;             // 1 거래취소, 2 오류발급, 3 기타
    // Rows
    QString officeCode, customerNo, consultCode, sellerCode;
};

struct CashReceiptOutcome {
    int code = 0;               // the VAN's result; 0 = issued
    QString message;            // the text of the message box (lines joined by CR LF)
    CardRow row;                // the rows stored (when issued)
    StoreResult store;
    QString amountText;         // the amount as the form shows it after the request
};

// Identity text and kind as sent: an approval appends "=" unless the text
// ends with one; "K" when the text is shorter than 16 characters, else "S".
QString CashIdentityText(const QString& identity, bool cancel);

// Sends the request and, when the VAN issued it, stores the rows.
CashReceiptOutcome RunCashReceipt(VanLibrary& van, DbConnection& db, const CashReceiptRequest& request,
                                  const QDateTime& now);

QString ReasonText(int reason);

}  // namespace payments
