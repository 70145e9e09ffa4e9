/*
 * Stores an approval as a 카드 row and a 상황 row, and keeps it in a local journal when the database
 * does not take it. StorePayment tries the database first and journals on failure;
 * RetryPendingPayments later sends the journaled rows down the same path and rewrites the journal
 * with those still failing. What makes a second try possible is the write key, recorded in the
 * transaction of the rows and looked up before an insert.
 */
#include "payments/payment_store.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/safe_files.h"
#include "core/write_keys.h"
#include "payments/payment_settings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace payments {

namespace {

// An approval is told apart by its kind, approval number, day, (masked)
// card number and amount; empty when it has no approval number.
QString approvalKey(const CardRow& r) {
    const QString no = r.approvalNo.trimmed();
    if (no.isEmpty())
        return {};
    // Gives for example "승인 CASH SI 20240105 12345678 010****5678 11000". Keys already recorded
    // are found only while this format stays the same.
    return QString("승인 %1 %2 %3 %4 %5 %6")
        .arg(r.payKind, r.approvalKind, r.approvedAt.left(8), no, r.cardNumber, QString::number(r.amount));
}

QString approvalName(const CardRow& r) { return QString("승인번호 %1").arg(r.approvalNo.trimmed()); }

// Stored before: by its key, or as a 카드 row of the same approval stored
// before the keys were kept.
bool storedBefore(DbConnection& db, const CardRow& r, const QString& key) {
    if (FindWriteKey(db, key))
        return true;
    Query q(db);
    // Compares the same facts as the key, with the day taken from the first eight characters of
    // 승인일시, so both tests agree on what one approval is.
    q.sql("select count(*) from 카드 where 승인번호 = :no and 결제구분 = :pay and 승인구분 = :appr "
          "and 카드번호 = :card and 금액 = :amount and substr(승인일시, 1, 8) = :day")
        .bind("no", r.approvalNo.trimmed())
        .bind("amount", r.amount)
        .bind("pay", r.payKind)
        .bind("appr", r.approvalKind)
        .bind("card", TextParam(r.cardNumber))
        .bind("day", r.approvedAt.left(8))
        .open();
    return q.number(0) > 0;
}

// Writes the two rows and the approval's key in one transaction; false when
// the approval was stored before (nothing written).  Throws DbError.
bool insertRows(DbConnection& db, const CardRow& r) {
    const QString key = approvalKey(r);
    Transaction tx(db);
    // Looked up inside the transaction that writes. Without an approval number there is nothing to
    // tell two payments apart, so such a row is inserted unchecked.
    if (!key.isEmpty() && storedBefore(db, r, key)) {
        tx.commit();
        return false;
    }
    Query q(db);
    q.sql("insert into 카드 (사업장코드, 고객번호, 결제구분, 승인구분, 거래구분, 단말기번호, 카드번호, 유효년월, "
          "카드사, 매입사, 금액, 공급가, 세액, 할부, 승인일시, 승인번호, 입력번호, 메시지, 상담코드, 담당코드, 확인) "
          "values (:office, :cust, :pay, :appr, :deal, :term, :card, :valid, :company, :acq, :amount, :supply, "
          ":vat, :months, :at, :no, :input, :msg, :consult, :seller, :checked)")
        .bind("office", TextParam(r.officeCode))
        .bind("cust", TextParam(r.customerNo))
        .bind("pay", r.payKind)
        .bind("appr", r.approvalKind)
        .bind("deal", TextParam(r.dealKind))
        .bind("term", TextParam(r.terminal))
        .bind("card", TextParam(r.cardNumber))
        .bind("valid", TextParam(r.validity))
        .bind("company", TextParam(r.cardCompany))
        .bind("acq", TextParam(r.acquirer))
        .bind("amount", r.amount)
        .bind("supply", r.supply)
        .bind("vat", r.vat)
        .bind("months", QString::number(r.months))
        .bind("at", TextParam(r.approvedAt))
        .bind("no", TextParam(r.approvalNo))
        .bind("input", TextParam(r.inputNumber))
        .bind("msg", TextParam(r.message))
        .bind("consult", TextParam(r.consultCode))
        .bind("seller", TextParam(r.sellerCode))
        .bind("checked", false)
        .exec();
    Query s(db);
    s.sql("insert into 상황 (사업장코드, 고객번호, 작업일, 작업상황) values (:office, :cust, :day, :text)")
        .bind("office", TextParam(r.officeCode))
        .bind("cust", TextParam(r.customerNo))
        .bind("day", DateParam(r.workDate))
        .bind("text", r.workText)
        .exec();
    // Recorded in the same transaction as the rows, so a key that is found proves the rows are
    // there; store relies on this after a lost connection.
    if (!key.isEmpty())
        RecordWriteKey(db, key, QStringLiteral("승인"), r.customerNo);
    tx.commit();
    return true;
}

QJsonObject toJson(const CardRow& r) {
    QJsonObject o;
    o["office"] = r.officeCode;   o["customer"] = r.customerNo;  o["pay"] = r.payKind;
    o["approval"] = r.approvalKind; o["deal"] = r.dealKind;      o["terminal"] = r.terminal;
    o["card"] = r.cardNumber;     o["validity"] = r.validity;    o["company"] = r.cardCompany;
    // Amounts go out as text: a JSON number read as a double is exact only up to 2^53, while
    // toLongLong gives back the same won amount.
    o["acquirer"] = r.acquirer;   o["amount"] = QString::number(r.amount);
    o["supply"] = QString::number(r.supply); o["vat"] = QString::number(r.vat);
    o["months"] = r.months;       o["at"] = r.approvedAt;        o["no"] = r.approvalNo;
    o["input"] = r.inputNumber;   o["message"] = r.message;      o["consult"] = r.consultCode;
    o["seller"] = r.sellerCode;   o["day"] = DateText(r.workDate); o["work"] = r.workText;
    return o;
}

// The names must match those of toJson exactly; a name not found gives an empty text or 0 instead
// of an error.
CardRow fromJson(const QJsonObject& o) {
    CardRow r;
    r.officeCode = o["office"].toString();   r.customerNo = o["customer"].toString();
    r.payKind = o["pay"].toString();         r.approvalKind = o["approval"].toString();
    r.dealKind = o["deal"].toString();       r.terminal = o["terminal"].toString();
    r.cardNumber = o["card"].toString();     r.validity = o["validity"].toString();
    r.cardCompany = o["company"].toString(); r.acquirer = o["acquirer"].toString();
    r.amount = o["amount"].toString().toLongLong();
    r.supply = o["supply"].toString().toLongLong();
    r.vat = o["vat"].toString().toLongLong();
    r.months = o["months"].toInt();          r.approvedAt = o["at"].toString();
    r.approvalNo = o["no"].toString();       r.inputNumber = o["input"].toString();
    r.message = o["message"].toString();     r.consultCode = o["consult"].toString();
    r.sellerCode = o["seller"].toString();   r.workDate = TextDate(o["day"].toString());
    r.workText = o["work"].toString();
    return r;
}

// Rewrites the journal with `rows` (removes it when there are none), all or
// nothing; false with the reason when the file or its folder cannot be
// written.
bool writeJournal(const QVector<CardRow>& rows, QString* error) {
    const QString path = PendingJournalPath();
    if (rows.isEmpty()) {
        QFile f(path);
        if (!f.exists() || f.remove())
            return true;
        *error = f.errorString();
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the journal at commit, so a failure on the
    // way leaves the old journal in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = f.errorString();
        return false;
    }
    // One compact object per line. JSON escapes line breaks inside a text, so PendingPayments can
    // split at "\n".
    for (const CardRow& r : rows)
        f.write(QJsonDocument(toJson(r)).toJson(QJsonDocument::Compact) + "\n");
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QSaveFile remembers a failed write and makes commit fail, which is why the writes above are
    // not checked one by one.
    if (f.commit())
        return true;
    *error = f.errorString();
    return false;
}

// Stores the rows; when that fails, the approval's key (looked up on a new
// connection after a lost connection) tells whether an earlier or this very
// try stored them.  Never journals.
StoreResult store(DbConnection& db, const CardRow& row) {
    StoreResult res;
    try {
        res.stored = true;
        res.alreadyStored = !insertRows(db, row);
        if (res.alreadyStored)
            res.notice = AlreadyStoredText(approvalName(row));
        return res;
    } catch (const DbError& e) {
        res.stored = false;
        res.alreadyStored = false;
        res.error = e.message();
        const QString key = approvalKey(row);
        // Without a key the database cannot be asked, so the failure stands and StorePayment
        // journals the row.
        if (key.isEmpty())
            return res;
        const KeyCheck check = CheckWriteKey(db, key);
        if (check.outcome == KeyCheck::Outcome::Stored) {
            res.stored = true;
            // After an unknown outcome the key found is counted as this try's own, its commit
            // having gone through unanswered; after a plain error it belongs to an earlier try.
            res.alreadyStored = !e.outcomeUnknown();
            res.error.clear();
            res.notice = e.outcomeUnknown() ? LostCommitStoredText(approvalName(row)) : AlreadyStoredText(approvalName(row));
        } else if (e.outcomeUnknown()) {
            // The stored flag stays false on both branches, so the row is journaled, and a later
            // retry looks the key up again before inserting.
            res.notice = check.outcome == KeyCheck::Outcome::NotStored
                             ? LostCommitNotStoredText(approvalName(row))
                             : LostCommitUncheckedText(approvalName(row), check.error);
        }
        return res;
    }
}

QString journalProblem(const QString& reason) {
    return QString("보관 목록 파일(%1)을 다시 쓰지 못했습니다: %2\r\n"
                   "이미 저장된 승인은 다시 저장하지 않습니다. 프로그램 폴더에 쓸 수 있는지 확인하십시오.")
        .arg(PendingJournalPath(), reason);
}

}  // namespace

QVector<CardRow> PendingPayments(QString* problem) {
    QVector<CardRow> rows;
    const files::FileRead f = files::ReadFile(PendingJournalPath(), files::kPendingJournalBytes);
    // A missing journal is the normal empty case and no problem; any other text here stops
    // StorePayment from rewriting the file.
    if (problem)
        *problem = f.status == files::ReadStatus::Missing ? QString() : f.message;
    if (!f.ok())
        return rows;
    for (const QByteArray& line : f.bytes.split('\n'))
        if (!line.trimmed().isEmpty())
            rows << fromJson(QJsonDocument::fromJson(line).object());
    return rows;
}

StoreResult StorePayment(DbConnection& db, const CardRow& row) {
    StoreResult res = store(db, row);
    if (res.stored)
        return res;
    // A journal that is not read is not replaced: it may hold approvals.
    QString problem;
    // Read before the rewrite, since writeJournal replaces the whole file and would drop the rows
    // kept earlier.
    QVector<CardRow> rows = PendingPayments(&problem);
    if (!problem.isEmpty()) {
        res.error += "\r\n" + problem;
        return res;
    }
    rows << row;
    QString reason;
    res.journaled = writeJournal(rows, &reason);
    if (!res.journaled)
        res.error += "\r\n" + journalProblem(reason);
    return res;
}

RetryResult RetryPendingPayments(DbConnection& db) {
    RetryResult res;
    const QVector<CardRow> rows = PendingPayments();
    if (rows.isEmpty())
        return res;
    QVector<CardRow> left;
    for (const CardRow& r : rows) {
        // Each row has its own transaction, so one failure does not hold up the rows after it; the
        // error text kept is that of the last failure.
        const StoreResult s = store(db, r);
        if (!s.stored) {
            res.error = s.error;
            left << r;
        } else if (s.alreadyStored) {
            ++res.alreadyStored;
        } else {
            ++res.stored;
        }
    }
    res.left = int(left.size());
    QString reason;
    // Of three rows, one stored, one found stored and one failed leave one, so the journal is
    // rewritten; if nothing got through it is left alone. When the rewrite fails, stored rows stay
    // listed, and their keys make the next retry count them as already stored.
    if (left.size() != rows.size() && !writeJournal(left, &reason))
        res.journalError = journalProblem(reason);
    return res;
}

}  // namespace payments
