// The card acquirer's purchase file (.xls): each purchase line finds the
// approval in 카드 by its approval number, its day and the card's digits,
// and the settled amount and the fee are posted to the customer's schedule
// with collector "0005"; a cancellation line reverses the card payment
// instead.
#include "core/db.h"
#include "core/helpers.h"
#include "imports/import_support.h"
#include "ledger/payment_posting.h"
#include "ledger/schedule_engine.h"
#include "workbook/workbook.h"

namespace imports {

namespace {

enum Col { B = 1, D = 3, G = 6, I = 8, N = 13, O = 14 };   // from 0 (A is 0)

// The digits a masked card number shows: the first eight and the last four;
// empty when it does not show them (a cash receipt's identity, a number
// printed with fewer digits), and an empty text matches no approval.
QString cardDigits(const QString& text) {
    QString t = text;
    t.remove('-').remove(' ');
    if (t.size() != 16)
        return {};
    const QString digits = t.left(8) + t.right(4);
    for (QChar ch : digits)
        if (ch < '0' || ch > '9')
            return {};
    return digits;
}

struct Approval {
    QString customerNo;
    int matches = 0;
};

// Approval numbers repeat from day to day.  A purchase line takes the
// approval of its own day (승인일시 begins with the line's date); a
// cancellation line, dated the day of the cancellation, takes the approval
// of the latest day on or before it.  The first of several of that day is
// used, and `matches` counts them.
Approval findApproval(DbConnection& db, const QString& number, const QString& digits, const QDate& date,
                      bool cancellation) {
    Approval a;
    if (digits.isEmpty())
        return a;
    const QString day = date.toString("yyyyMMdd");
    Query q(db);
    if (cancellation)
        q.sql("select 고객번호, 카드번호, 승인일시 from 카드 where 승인번호 = :n and 승인구분 = 'SI' "
              "and substr(승인일시, 1, 8) <= :d order by substr(승인일시, 1, 8) desc, 승인일시, 고객번호")
            .bind("d", day);
    else
        q.sql("select 고객번호, 카드번호, 승인일시 from 카드 where 승인번호 = :n and 승인구분 = 'SI' "
              "and 승인일시 like :d escape '\\' order by 승인일시, 고객번호")
            .bind("d", LikeStartsWith(day));
    q.bind("n", number).open();
    QString matchedDay;
    for (bool more = q.first(); more; more = q.next()) {
        if (cardDigits(q.text("카드번호")) != digits)
            continue;
        const QString at = q.text("승인일시").left(8);
        if (a.matches == 0)
            matchedDay = at;
        else if (at != matchedDay)
            break;
        if (a.matches++ == 0)
            a.customerNo = q.text("고객번호");
    }
    return a;
}

struct CardLine {
    QString row;
    QDate date;
    qint64 purchase = 0, fee = 0, settled = 0;
};

// The lines that carry the card payment `line` cancels, first to last: a
// payment larger than its instalment was posted in pieces over the open
// lines below it, each with the payment's date and collector.  From the
// last line upwards, the first run of card lines of one payment date whose
// 납부금액 + 수수료 add up to the amount (a single line when the payment fit
// its instalment); lines without any payment between the pieces are passed
// over.  Empty when there is none.
QVector<int> findCardPayment(const QVector<ScheduleLineValues>& lines, qint64 magnitude) {
    auto isCard = [](const ScheduleLineValues& v) {
        return v.collectorCode == "0005" && v.amount > 0 && (v.paid != 0 || v.fee != 0);
    };
    for (int last = int(lines.size()) - 1; last >= 0; --last) {
        if (!isCard(lines[last]))
            continue;
        const QDate day = lines[last].paidDate;
        QVector<int> run;
        qint64 sum = 0;
        for (int i = last; i >= 0 && sum < magnitude; --i) {
            const ScheduleLineValues& v = lines[i];
            if (v.paid == 0 && v.fee == 0 && !v.paidMark)
                continue;
            if (!isCard(v) || v.paidDate != day)
                break;
            run.prepend(i);
            sum += v.paid + v.fee;
        }
        if (sum == magnitude)
            return run;
    }
    return {};
}

// Reverses the card payment that `line` cancels: each line that carries it
// is followed by its reversal and by the instalment opened again.  The
// reversals take the cancellation's settled amount and fee (the first one
// whatever the pieces do not account for).  A payment that was spread over
// several instalments leaves the last of them split by the allocation: its
// re-opened part is joined again with the open rest below it, so that the
// instalment reads as it did before the payment.  False (with *reason)
// when the schedule holds no such card payment.  Throws DbError.
bool reverseCardPayment(ImportContext& c, const QString& no, const QString& office, const CardLine& line,
                        QString* reason) {
    c.engine.ScheduleOfficeCode = office;
    QVector<ScheduleLineValues> lines;
    Result r = c.engine.LoadLines(c.db, no, &lines);
    if (!r.ok()) {
        if (r.status == Result::Status::Failed)
            StopOnDatabaseLoss(c.db);
        *reason = r.message.text;
        return false;
    }
    const qint64 magnitude = line.purchase < 0 ? -line.purchase : line.purchase;
    const QVector<int> pieces = findCardPayment(lines, magnitude);
    if (pieces.isEmpty()) {
        *reason = "취소건 처리를 위한 승인건을 찾을 수 없습니다";
        return false;
    }
    QVector<ScheduleLineValues> reversals;
    qint64 paidLeft = line.settled, feeLeft = line.fee;
    for (int i : pieces) {
        const ScheduleLineValues& paid = lines[i];
        ScheduleLineValues reversal = paid;
        reversal.amount = -paid.amount;
        reversal.paidDate = line.date;
        reversal.postDate = Today();
        reversal.paid = -paid.paid;
        reversal.discount = -paid.discount;
        reversal.extra = -paid.extra;
        reversal.fee = -paid.fee;
        reversal.paidMark = true;
        reversal.closed = false;
        paidLeft -= reversal.paid;
        feeLeft -= reversal.fee;
        reversals.append(reversal);
    }
    reversals.first().paid += paidLeft;
    reversals.first().fee += feeLeft;
    const bool spread = pieces.size() > 1;
    // from the last piece up, so that the places above stay as they are
    for (int k = int(pieces.size()) - 1; k >= 0; --k) {
        const int i = pieces[k];
        const ScheduleLineValues paid = lines[i];
        ScheduleLineValues reopened;
        reopened.no = paid.no;
        reopened.due = paid.due;
        reopened.amount = paid.amount;
        reopened.closed = paid.closed;
        if (spread && k == pieces.size() - 1 && i + 1 < lines.size()) {
            const ScheduleLineValues& rest = lines[i + 1];
            if (rest.no == paid.no && !rest.paidMark && rest.paid == 0 && rest.fee == 0 && rest.discount == 0 &&
                rest.extra == 0) {
                reopened.amount += rest.amount;
                lines.remove(i + 1);
            }
        }
        lines.insert(i + 1, reversals[k]);
        lines.insert(i + 2, reopened);
    }
    const int found = pieces.first();
    for (int i = found + 3; i < lines.size(); ++i)
        if (lines[i].paid == 0)
            lines[i].paidMark = false;
    const int n = int(lines.size());
    if (n >= 2 && lines[n - 1].no == lines[n - 2].no && !lines[n - 1].paidMark && !lines[n - 2].paidMark) {
        ScheduleLineValues& keep = lines[n - 2];
        const ScheduleLineValues& last = lines[n - 1];
        keep.amount += last.amount;
        keep.paid += last.paid;
        keep.discount += last.discount;
        keep.extra += last.extra;
        keep.fee += last.fee;
        keep.paidDate = QDate();
        keep.postDate = QDate();
        keep.collector.clear();
        keep.collectorCode.clear();
        keep.paidMark = false;
        keep.closed = false;
        lines.removeLast();
    }
    r = c.engine.SaveLines(c.db, no, lines);
    c.engine.setPostedLines(lines);
    if (r.status == Result::Status::Failed)
        StopOnDatabaseLoss(c.db);
    if (!r.ok()) {
        *reason = r.message.text;
        return false;
    }
    return true;
}

}  // namespace

ImportOutcome RunCard(ImportContext& c, const QString& path) {
    ImportOutcome out;
    out.hideTitle = true;
    auto reader = OpenFor(path, &out);
    if (!reader)
        return out;
    ImportJournal journal(c.db, ImportKind::Card, FileChecksum(path), c.userCode);
    bool countOk = false;
    const int stated = reader->cellText(1, 1).trimmed().toInt(&countOk);
    const int lineCount = countOk ? stated : reader->rowCount() - 4;
    const int maximum = std::max(0, reader->rowCount() - 3);
    LiveLines live(c, out);
    for (int r = 4; r < reader->rowCount() && r + 1 <= lineCount + 4; ++r) {
        live.upTo(int(out.lines.size()));
        if (c.progress && !c.progress(r - 4, maximum)) {
            out.stopped = true;
            break;
        }
        auto text = [&](int col) { return reader->cellText(r, col).trimmed(); };
        CardLine line;
        line.row = QString::number(r + 1);
        const QString dateText = text(B);
        if (dateText.size() != 10)
            continue;
        line.date = ReadDashedDate(dateText);
        if (!line.date.isValid()) {
            out.lines << line.row + "행, B열: 승인일이 부정확합니다";
            continue;
        }
        const QString number = text(D);
        const QString settledText = text(O);
        const bool cancellation = settledText.contains('-');
        const auto purchase = Won::Parse(text(I)), fee = Won::Parse(text(N)), settled = Won::Parse(settledText);
        if (!purchase || !fee || !settled) {
            out.lines << line.row + "행의 금액이 부정확합니다";
            continue;
        }
        line.purchase = purchase->value();
        line.fee = fee->value();
        line.settled = settled->value();
        if (!AmountInBound(line.purchase) || !AmountInBound(line.fee) || !AmountInBound(line.settled)) {
            out.lines << line.row + "행의 " + AmountBoundText();
            continue;
        }
        // the same approval twice in one file is two purchases
        const QString key =
            journal.occurrenceKey(QString("%1|%2|%3").arg(number, DateText(line.date), cancellation ? "CS" : "SI"));
        try {
            const Approval a = findApproval(c.db, number, cardDigits(text(G)), line.date, cancellation);
            if (a.matches == 0) {
                out.lines << line.row + "행의 승인번호를 카드 테이블에서 찾을 수 없습니다";
                continue;
            }
            if (a.matches > 1)
                out.lines << line.row + "행의 승인번호와 일치한 자료가 2개 이상입니다";
            QString office;
            if (!CustomerOffice(c.db, a.customerNo, &office)) {
                out.lines << line.row + "행의 고객번호 " + a.customerNo + "의 정보를 고객 테이블에서 찾을 수 없습니다";
                continue;
            }
            if (!cancellation) {
                PaymentToPost p;
                p.customerNo = a.customerNo;
                p.officeCode = office;
                p.paidOn = line.date;
                p.paid = line.settled;
                p.fee = line.fee;
                p.collector = "카드";
                p.collectorCode = "0005";
                p.line = PaymentToPost::OpenLine::NotPaidWithoutPayDate;
                const PostOutcome po = PostJournaled(c, journal, key, p);
                if (po.value.kind == RowPosting::Kind::AlreadyPosted) {
                    ++out.alreadyPosted;
                    out.lines << line.row + "행은 이미 처리된 자료입니다";
                    continue;
                }
                if (po.value.kind == RowPosting::Kind::UnknownCustomer) {
                    out.lines << line.row + "행의 고객번호 " + a.customerNo + "의 정보를 고객 테이블에서 찾을 수 없습니다";
                    continue;
                }
                if (po.value.kind == RowPosting::Kind::NotPosted) {
                    out.lines << line.row + "행 미처리 - 고객번호 " + a.customerNo + ": " + po.message.text;
                    continue;
                }
            } else {
                if (journal.isPosted(key)) {
                    ++out.alreadyPosted;
                    out.lines << line.row + "행은 이미 처리된 자료입니다";
                    continue;
                }
                Transaction tx(c.db);
                journal.record(key, a.customerNo);
                QString reason;
                if (!reverseCardPayment(c, a.customerNo, office, line, &reason)) {
                    out.lines << line.row + "행의 " + reason;
                    continue;
                }
                tx.commit();
            }
            ++out.count;
            out.lines << line.row + "행이 처리되었습니다";
        } catch (const DbError& e) {
            const QString cause = DbError::OutsideTheDataCause(e.state());
            if (!cause.isEmpty()) {
                out.error = StoppedText({cause}, out.count);
                break;
            }
            out.lines << line.row + "행: 데이터베이스 오류 - " + e.message();
        } catch (const ImportStopped& stop) {
            out.error = StoppedText(stop, out.count);
            break;
        }
    }
    out.lines << QString(43, '=') << ProcessedText(out.count);
    return out;
}

}  // namespace imports
