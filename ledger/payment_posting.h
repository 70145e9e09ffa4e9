// Posting one received payment into a customer's schedule the way the batch
// imports do it (OCR giro receipts, card purchases): load the schedule, write
// the payment into the first open line, spread the payments, save.  All of it
// is one transaction, which nests inside the caller's (an import may hold one
// transaction for a whole file).
#pragma once

#include "core/text_grid.h"
#include "ledger/ledger_result.h"

#include <QDate>
#include <QString>

class DbConnection;
class ScheduleEngine;

struct PaymentToPost {
    enum class OpenLine {
        NotPaid,                 // the first line whose 납부 is empty or "False" (giro)
        NotPaidWithoutPayDate,   // ... and whose 납부일자 is empty too (card)
    };
    QString customerNo;          // seven characters
    QString officeCode;          // the customer's workplace (ScheduleOfficeCode)
    QDate paidOn;                // 납부일자
    qint64 paid = 0;             // 납부금액: the amount booked on the line, without the fee
    qint64 fee = 0;              // 수수료
    QString collector;           // 수금자: "지로", "카드"
    QString collectorCode;       // 수금자코드: "0001", "0005"
    OpenLine line = OpenLine::NotPaid;
};

// Posts the payment through `engine` on `grid` (the frame's sgHalbu).  The
// posting date (정리일자) is today.  When the schedule has no open line the
// payment is not posted and the result says so (Refused); a customer changed
// by another desk between load and save gives Conflict; nothing is written
// unless the result is Ok.
LedgerResult PostPayment(DbConnection& db, ScheduleEngine& engine, TextGrid& grid, const PaymentToPost& payment);
