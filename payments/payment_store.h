// Storing a granted card payment or cash receipt: one 카드 row and one 상황
// row, in one transaction.  When the data server refuses, the rows are kept
// in a local journal (the program folder's payments-pending.jsonl, mode
// 0600; the card numbers in it are masked as in the table) and written on a
// later try, so that an approval the VAN has granted is never lost.
// An approval is stored once: its kind, approval number, day, masked card
// number and amount make its key (stored with the rows, unique), and an approval
// found stored is never inserted again, whether a retry of the journal or a
// try whose answer the connection lost repeats it.
#pragma once

#include <QDate>
#include <QString>
#include <QVector>

class DbConnection;

namespace payments {

struct CardRow {
    QString officeCode;       // 사업장코드
    QString customerNo;       // 고객번호, seven characters
    QString payKind;          // 결제구분 "CARD" / "CASH"
    QString approvalKind;     // 승인구분 "SI" / "CS"
    QString dealKind;         // 거래구분
    QString terminal;         // 단말기번호
    QString cardNumber;       // 카드번호 (masked)
    QString validity;         // 유효년월
    QString cardCompany;      // 카드사
    QString acquirer;         // 매입사
    qint64 amount = 0;        // 금액
    qint64 supply = 0;        // 공급가
    qint64 vat = 0;           // 세액
    int months = 0;           // 할부
    QString approvedAt;       // 승인일시, 15 characters
    QString approvalNo;       // 승인번호
    QString inputNumber;      // 입력번호 (masked)
    QString message;          // 메시지, at most 50 bytes
    QString consultCode;      // 상담코드
    QString sellerCode;       // 담당코드
    // 상황
    QDate workDate;
    QString workText;
};

struct StoreResult {
    bool stored = false;      // both rows written (now or by an earlier try)
    bool alreadyStored = false;   // an earlier try had stored them: nothing written now
    bool journaled = false;   // kept in the local journal instead
    QString error;            // the server's message when not stored
    QString notice;           // what the desk found after losing the server's answer
};

struct RetryResult {
    int stored = 0;           // written now
    int alreadyStored = 0;    // found stored (an earlier try): left out of the journal
    int left = 0;             // still waiting to be stored
    QString error;            // the server's message for one still waiting
    // The journal could not be rewritten: it still lists approvals that are
    // stored (they are never stored again).
    QString journalError;
};

// Writes the two rows in one transaction; on failure keeps them in the
// journal.  After a connection lost during the COMMIT the approval is
// looked up on a new connection: stored (with a notice saying so), or kept
// in the journal.
StoreResult StorePayment(DbConnection& db, const CardRow& row);

// Approvals waiting in the journal.  A journal that is no regular file or is
// larger than 16 MiB is not read; `problem` then names it.
QVector<CardRow> PendingPayments(QString* problem = nullptr);
// Writes every waiting approval (each in its own transaction); those
// written, and those found stored, leave the journal, which is rewritten as
// a whole (or removed) in one step.
RetryResult RetryPendingPayments(DbConnection& db);

}  // namespace payments
