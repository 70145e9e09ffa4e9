// Posting one received payment into a customer's schedule the way the batch
// imports do it (OCR giro receipts, card purchases): lock the customer, load
// the schedule, write the payment into the first open line (and what that
// line does not take into the open lines below it), spread the payments,
// save.  All of it is one transaction, or a savepoint inside the
// caller's: a payment that fails takes back its own writes and the caller's
// transaction goes on.  A deadlock or a serialization failure is tried again
// a few times before the payment is reported as not posted.
//
// Several desks and imports post at once without deadlocking as long as each
// transaction takes its customers in customer-number order: one payment per
// transaction, or PostPayments(), which sorts each chunk.  A transaction that
// holds customers in another order may lose a payment to a deadlock.
#pragma once

#include "ledger/ledger_result.h"

#include <QDate>
#include <QString>
#include <QVector>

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
    // The payment's own key, made once before its first try and kept by the
    // caller across its tries (empty: none).  Stored with the payment under
    // a unique index: a repeat finds it and posts nothing.
    QString key;
};

// Posts the payment through `engine`, on the schedule's typed lines; the
// lines as posted stay with the engine (postedLines()) for a screen that
// shows the schedule.  The posting date (정리일자) is today.  When the schedule has no open line the
// payment is not posted and the result says so (Refused); a customer changed
// by another desk between load and save gives Conflict; nothing is written
// unless the result is Ok.  A payment whose key is stored already is not
// posted again (Ok, with a notice saying so).  When the connection goes
// while the server has the COMMIT, the key is looked up on a new
// connection: Ok with a notice when the payment was stored, Failed saying
// so (do it again) when it was not.
Result PostPayment(DbConnection& db, ScheduleEngine& engine, const PaymentToPost& payment);

// For a caller that posts many payments in one transaction of its own and
// takes all of it back when one of them fails (a Failed result): the
// payment posted once, without a savepoint of its own and without trying
// again.  A Refused result has written nothing; after a Failed or Conflict
// one the caller takes its transaction back.
Result PostPaymentInCallersTransaction(DbConnection& db, ScheduleEngine& engine, const PaymentToPost& payment);

// Posts a batch: the payments in customer-number order (a customer's own in
// the batch's order), `chunk` payments per transaction, each payment in a
// savepoint of its own.  The results come back in the batch's order.
QVector<Result> PostPayments(DbConnection& db, ScheduleEngine& engine,
                             const QVector<PaymentToPost>& payments, int chunk = 50);
