// Giro receipt statement (수납명세서): rows from 5, one payment per row, until
// a row whose column A does not begin with a digit.  Each payment goes to the
// customer's schedule through the schedule engine with collector "0001".
#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "imports/import_support.h"
#include "ledger/payment_posting.h"
#include "workbook/workbook.h"

namespace imports {

namespace {

// The values match the column keys of RowCells, so r.text(F) needs no conversion. E is not read
// but keeps F, G and H at 6, 7 and 8.
enum Col { A = 1, B, C, D, E, F, G, H };

// All three texts go through one arg call, so a "%1" inside a cell's text is not taken for a
// placeholder. `no` is empty when column B gave no number.
QString notPayableLine(const QString& no, const QString& amount, const QString& date) {
    return QString("<불가처리>: 고객번호 %1의 %2원이 %3일로 입금이 안 됩니다.").arg(no, amount, date);
}

QString amountText(const QString& raw) {
    const auto amount = Won::Parse(raw);
    return amount ? amount->text() : raw;
}

}  // namespace

// A failed check lists its line at once and the walk goes on; a row that passes is handed to
// `poster`, whose callback supplies the line later. `journal` and `out` must outlive `poster`,
// which refers to both.
ImportOutcome RunOcr(ImportContext& c, const QString& path) {
    ImportOutcome out;
    auto reader = OpenFor(path, &out);
    if (!reader)
        return out;
    ImportJournal journal(c.db, ImportKind::Ocr, FileChecksum(path), c.userCode);
    BatchPoster poster(c, journal, out);
    const auto handleRow = [&](const RowCells& r) {
        const QString a = r.text(A);
        // a totals line ends the statement; a row without a running number
        // is read like a numbered one
        if (!a.isEmpty() && !(a[0] >= '0' && a[0] <= '9'))
            return false;
        const QString row = QString::number(r.row);
        QString customerNo;
        bool payable = true;
        if (r.has(B)) {
            const QString giro = r.text(B);
            // Characters 11 to 13 and 15 to 18, counted from 0, form the number:
            // "00000000000123-45670" gives "1234567". Any other length leaves customerNo empty, so
            // the row cannot be complete below.
            if (giro.size() == 20)
                customerNo = giro.mid(11, 3) + giro.mid(15, 4);
            else
                out.lines << row + "행, B열: " + giro + " - " + "고객번호를 식별할 수 없습니다";
        }
        const QString grossText = QString(r.text(C)).remove(',');
        const QString feeText = QString(r.text(G)).remove(',');
        const QString dateText = r.text(F);
        QDate date;
        if (r.has(F)) {
            date = ReadCompactDate(dateText);
            if (!date.isValid()) {
                out.lines << row + "행, F열: 수납일이 부정확합니다";
                payable = false;
            }
        }
        qint64 gross = 0, fee = 0;
        const auto grossRead = Won::Parse(grossText), feeRead = Won::Parse(feeText);
        if (grossRead)
            gross = grossRead->value();
        if (feeRead)
            fee = feeRead->value();
        if (r.has(C) && !grossText.isEmpty() && grossText != "0" && !grossRead) {
            out.lines << row + "행, C열: 금액이 부정확합니다";
            payable = false;
        } else if (!AmountInBound(gross)) {
            out.lines << row + "행, C열: " + AmountBoundText();
            payable = false;
        }
        if (r.has(G) && !feeRead) {
            out.lines << row + "행, G열: 수수료가 부정확합니다";
            payable = false;
        } else if (!AmountInBound(fee)) {
            out.lines << row + "행, G열: " + AmountBoundText();
            payable = false;
        } else if (payable && (fee < 0 || gross < 0 || fee > gross)) {
            // Reached only while the row is still payable, so an earlier fault brings no second
            // message here. A gross of 10000 with a fee of 10500 is refused, as the net would be
            // negative.
            out.lines << row + "행, G열: 수수료가 부정확합니다";
            payable = false;
        }
        const QString shownDate = date.isValid() ? DateText(date) : dateText;
        // An H cell that is present but empty gets the not-payable line even if other columns are
        // missing; a row without an H cell fails `complete` instead.
        if (r.has(H) && r.text(H).isEmpty()) {
            out.lines << notPayableLine(customerNo, amountText(grossText), shownDate);
            return true;
        }
        const bool complete = !customerNo.isEmpty() && r.has(D) && !grossText.isEmpty() && grossText != "0" &&
                              r.has(F) && !dateText.isEmpty() && r.has(G) && r.has(H);
        if (!complete)
            return true;
        if (!payable) {
            out.lines << notPayableLine(customerNo, amountText(grossText), shownDate);
            return true;
        }
        const QString net = Won(gross - fee).text();
        PaymentToPost p;
        p.customerNo = customerNo;
        p.paidOn = date;
        // The schedule gets the net amount: a gross of 50000 with a fee of 300 posts 49700 as paid
        // and 300 as fee.
        p.paid = gross - fee;
        p.fee = fee;
        p.collector = "지로";
        p.collectorCode = "0001";
        // Call this once per row, in file order, because the journal counts repeats. The key's
        // format must stay as it is: with another one, rows already posted would not be recognised
        // and would be paid twice.
        const QString key = journal.occurrenceKey(
            QString("%1|%2|%3|%4").arg(r.text(B), DateText(date)).arg(gross).arg(fee));
        const QString posted = DateText(date);
        // The captures are copies because the text is made when the row's chunk is settled, after
        // this row's locals are gone.
        poster.post(key, p, [=](const PostOutcome& po) -> QString {
            switch (po.value.kind) {
            case RowPosting::Kind::Posted:
                return "고객번호 " + customerNo + "의 " + net + "원을 납부일자 " + posted + "로 입금 처리 되었습니다.";
            case RowPosting::Kind::AlreadyPosted:
                return row + "행: 고객번호 " + customerNo + "의 " + net + "원(납부일자 " + posted +
                       ")은 이미 입금 처리된 자료입니다.";
            case RowPosting::Kind::UnknownCustomer:
                return row + "행의 고객번호 " + customerNo + "의 정보를 고객 테이블에서 찾을 수 없습니다";
            case RowPosting::Kind::NotPosted:
                break;
            }
            return row + "행: 고객번호 " + customerNo + "의 " + net + "원 미처리 - " + po.message.text;
        });
        return true;
    };
    // This also posts the last, partly filled chunk, so out.count is final only after it; the
    // closing text has to come later.
    out.stopped = !WalkAndPost(out, *reader, 5, c, handleRow, &poster);
    out.title = "OCR 입금 처리 결과";
    out.closing = ProcessedText(out.count);
    return out;
}

}  // namespace imports
