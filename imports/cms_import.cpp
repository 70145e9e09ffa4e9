// CMS auto-debit results in their two layouts: the plain list (payer in C,
// amount in G, date YYMMDD in N) and the N-data list with the bank's fee and
// the failed debits (date YYYYMMDD in A, result in B, payer in E, amount in
// I, fee in M).  Debits are posted through the schedule engine with
// collector "0000"; failed debits with a fee are recorded in 수금불능.
#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "imports/import_support.h"
#include "ledger/payment_posting.h"
#include "workbook/workbook.h"

namespace imports {

namespace {

// A posted debit lists nothing.
BatchPoster::LineOf debitLine(const QString& row, const QString& no, qint64 amount) {
    // Copies row, no and amount, because the poster may ask for the line after the row handler
    // that owns them has returned.
    return [=](const PostOutcome& po) -> QString {
        switch (po.value.kind) {
        case RowPosting::Kind::Posted:
            return {};
        case RowPosting::Kind::AlreadyPosted:
            return row + "행: 고객번호 " + no + "의 " + Won(amount).text() + "원은 이미 입금 처리된 자료입니다.";
        case RowPosting::Kind::UnknownCustomer:
            return row + "행: 고객번호 " + no + "의 " + Won(amount).text() + "원 미처리 - 고객 테이블에 없는 고객입니다";
        case RowPosting::Kind::NotPosted:
            break;
        }
        return row + "행: 고객번호 " + no + "의 " + Won(amount).text() + "원 미처리 - " + po.message.text;
    };
}

// paid is the amount without the fee. A debit of 10,000 with a fee of 300 comes from RunNcms as
// 9,700 and 300; RunCms passes its whole amount and a fee of 0.
PaymentToPost cmsPayment(const QString& no, const QString& office, const QDate& date, qint64 paid, qint64 fee) {
    PaymentToPost p;
    p.customerNo = no;
    p.officeCode = office;
    p.paidOn = date;
    p.paid = paid;
    p.fee = fee;
    p.collector = "CMS";
    p.collectorCode = "0000";
    return p;
}

// The row number keeps two equal debits of one customer on one day apart: their keys differ in the
// last part alone. Keys are compared with those already recorded, so a changed format would no
// longer recognise them.
QString debitKey(const QString& no, const QDate& date, qint64 amount, int row) {
    return QString("%1|%2|%3|%4").arg(no, DateText(date)).arg(amount).arg(row);
}

}  // namespace

// Walks the sheet row by row: the handler reads date, payer and amount and hands a valid debit to
// the poster, with its journal key and the text for each outcome. The handler returns true in
// every case, so a bad row is listed or passed over and does not end the walk.
ImportOutcome RunCms(ImportContext& c, const QString& path) {
    // Columns are counted from 1 here, A being 1.
    enum Col { C = 3, E = 5, G = 7, N = 14 };
    ImportOutcome out;
    auto reader = OpenFor(path, &out);
    if (!reader)
        return out;
    ImportJournal journal(c.db, ImportKind::Cms, FileChecksum(path), c.userCode);
    BatchPoster poster(c, journal, out);
    QDate heldDate;   // a row without a date of its own takes the last one read
    const auto handleRow = [&](const RowCells& r) {
        const QString row = QString::number(r.row);
        if (!r.text(N).isEmpty()) {
            const QString t = r.text(N);
            // 240315 becomes 20240315; a text of another length counts as no date. A bad date
            // skips the row and leaves heldDate alone, so later rows without a date still take the
            // earlier one.
            const QDate d = t.size() == 6 ? ReadCompactDate("20" + t) : QDate();
            if (!d.isValid()) {
                out.lines << row + "행, N열: 출금이체신청일이 부정확합니다";
                return true;
            }
            heldDate = d;
        }
        QString name, no;
        if (r.has(C)) {
            const PayerSplit s = SplitPayer(r.text(C), &name, &no);
            if (s == PayerSplit::Unreadable) {
                out.lines << row + "행, C열: " + r.text(C) + " - " + "고객명과 고객번호를 식별할 수 없습니다";
                return true;
            }
        }
        const QString amountText = QString(r.text(G)).remove(',');
        // Rows that lack a payer number, an E cell, an amount or a date are passed over without a
        // line; an amount that is there but unreadable or negative is listed below.
        if (no.isEmpty() || !r.has(E) || amountText.isEmpty() || amountText == "0" || !heldDate.isValid())
            return true;
        const auto read = Won::Parse(amountText);
        const qint64 amount = read ? read->value() : 0;
        if (!read || amount <= 0) {
            out.lines << row + "행, G열: 금액이 부정확합니다";
            return true;
        }
        if (!AmountInBound(amount)) {
            out.lines << row + "행, G열: " + AmountBoundText();
            return true;
        }
        poster.post(journal.occurrenceKey(debitKey(no, heldDate, amount, r.row)),
                    cmsPayment(no, QString(), heldDate, amount, 0), debitLine(row, no, amount));
        return true;
    };
    out.stopped = !WalkAndPost(out, *reader, 2, c, handleRow, &poster);
    out.title = "입금처리 불가 고객";
    out.hideTitle = true;
    out.closing = ProcessedText(out.count);
    return out;
}

namespace {

// A failed debit with a fee: one 수금불능 row, recorded once.
void recordFailure(ImportContext& c, ImportJournal& journal, ImportOutcome& out, const QString& row,
                   const QString& no, const QDate& date, qint64 amount, qint64 fee, int rowNo) {
    // The prefix keeps this key apart from the key a payment with the same number, date, amount
    // and row would have.
    const QString key = journal.occurrenceKey("불능|" + debitKey(no, date, amount, rowNo));
    try {
        if (journal.isPosted(key)) {
            ++out.alreadyPosted;
            out.lines << row + "행: 고객번호 " + no + "의 출금 불능은 이미 기록된 자료입니다.";
            return;
        }
        // The journal entry and the 수금불능 row are committed together, so a failure is not marked as
        // recorded without being stored.
        Transaction tx(c.db);
        journal.record(key, no);
        Query q(c.db);
        q.sql("insert into 수금불능 (고객번호, 납부일자, 정리일자, 납부금액, 수수료) values (:no, :d, :t, :a, :f)")
            .bind("no", no)
            .bind("d", DateParam(date))
            .bind("t", DateParam(Today()))
            .bind("a", amount)
            .bind("f", fee)
            .exec();
        tx.commit();
    } catch (const DbError& e) {
        // Comes before the line is added: losing the database ends the import, while other errors
        // cost this row alone.
        StopOnDatabaseLoss(e);
        out.lines << row + "행: 출금 불능을 기록하지 못했습니다 - " + e.message();
    }
}

}  // namespace

// Date and payer problems are first kept as marks, then amount and fee are checked, and only at
// the end does a row become a 수금불능 record, a payment or nothing. One row can therefore list both a
// bad date and a bad payer.
ImportOutcome RunNcms(ImportContext& c, const QString& path) {
    enum Col { A = 1, B = 2, E = 5, I = 9, M = 13 };
    ImportOutcome out;
    auto reader = OpenFor(path, &out);
    if (!reader)
        return out;
    ImportJournal journal(c.db, ImportKind::Ncms, FileChecksum(path), c.userCode);
    BatchPoster poster(c, journal, out);
    QDate heldDate;
    const auto handleRow = [&](const RowCells& r) {
        const QString row = QString::number(r.row);
        // a bad date is a mark of its own: the result column cannot clear it
        bool badDate = false;
        if (!r.text(A).isEmpty()) {
            const QDate d = ReadCompactDate(r.text(A));
            if (!d.isValid()) {
                out.lines << row + "행, A열: 출금이체신청일이 부정확합니다";
                badDate = true;
            } else {
                heldDate = d;
            }
        }
        const bool failed = r.text(B) == "불능";
        QString name, no;
        bool badPayer = false;
        if (r.has(E)) {
            const PayerSplit s = SplitPayer(r.text(E), &name, &no);
            // Stricter than RunCms: a result other than Ok makes the payer bad. Such a row is not
            // posted as a payment but, if it has a fee, goes the way of a failed debit.
            if (s != PayerSplit::Ok) {
                out.lines << row + "행, E열: " + r.text(E) + " - " + "고객명과 고객번호를 식별할 수 없습니다";
                badPayer = true;
            }
        }
        if (!r.has(M))
            return true;   // the fee cell closes the row
        const QString amountText = QString(r.text(I)).remove(',');
        const auto amountRead = Won::Parse(amountText), feeRead = Won::Parse(r.text(M));
        const qint64 amount = amountRead ? amountRead->value() : 0, fee = feeRead ? feeRead->value() : 0;
        const bool amountOk = amountRead && amount >= 0;
        const bool feeOk = feeRead && fee >= 0;
        if ((r.has(I) && !amountText.isEmpty() && !amountOk) || !feeOk) {
            out.lines << row + "행: 금액 또는 수수료가 부정확합니다";
            return true;
        }
        if (!AmountInBound(amount) || !AmountInBound(fee)) {
            out.lines << row + (AmountInBound(amount) ? "행, M열: " : "행, I열: ") + AmountBoundText();
            return true;
        }
        if (badDate)
            return true;   // listed above; nothing stored with a malformed date
        if (failed || badPayer) {
            if (fee == 0)
                return true;
            if (no.isEmpty() || !heldDate.isValid()) {
                out.lines << row + "행: 고객번호나 출금이체신청일이 없어 출금 불능을 기록하지 않았습니다";
                return true;
            }
            recordFailure(c, journal, out, row, no, heldDate, amount, fee, r.row);
            return true;
        }
        if (no.isEmpty() || amount == 0 || !heldDate.isValid())
            return true;
        // The paid part is amount less fee: 300 with a fee of 500 would post -200. Failed debits
        // have left by now, so their fee may exceed the amount.
        if (fee > amount) {
            out.lines << row + "행: 금액 또는 수수료가 부정확합니다";
            return true;
        }
        poster.post(journal.occurrenceKey(debitKey(no, heldDate, amount, r.row)),
                    cmsPayment(no, QString(), heldDate, amount - fee, fee), debitLine(row, no, amount));
        return true;
    };
    out.stopped = !WalkAndPost(out, *reader, 2, c, handleRow, &poster);
    out.title = "입금처리 불가 고객";
    out.closing = ProcessedText(out.count);
    return out;
}

}  // namespace imports
