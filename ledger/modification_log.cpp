/*
 * Stores contract changes in 수정기록, one row holding the contract before and after, and reads them
 * back for display. ContractFromSheet brings the sheet's amounts into the text form that Append
 * binds; Search turns a filter into one query, and its rows feed HistoryGrid, which gives each
 * record two lines. HistoryRangeFields::changed keeps the four number fields of the search in step
 * while the user types.
 */
#include "ledger/modification_log.h"

#include "core/db.h"
#include "core/prefix_range.h"
#include "core/helpers.h"
#include "ledger/contract_sheet.h"
#include "ledger/customer_numbers.h"

namespace {

// The stored form of an amount cell ("1,234,500" → "1234500", empty → "0").
QString amountText(const QString& cell) {
    // A cell that does not parse as an amount is kept as typed, trimmed, so the log row is still
    // written.
    const auto amount = Won::Parse(cell, Won::Empty::Zero);
    return amount ? amount->plain() : cell.trimmed();
}

// 수정기록 holds the contract twice: before the change in 접수일 .. 잔액
// (parameters :r1 .. :b1), after it in 접수일2 .. 잔액2 (:r2 .. :b2).
void bindContract(Query& q, const QString& suffix, const LoadedContract& v) {
    q.bind("r" + suffix, TextParam(v.receiptDate))
        .bind("t" + suffix, TextParam(v.total))
        .bind("d" + suffix, TextParam(v.downPayment))
        .bind("m" + suffix, TextParam(v.months))
        .bind("p" + suffix, TextParam(v.monthly))
        .bind("b" + suffix, TextParam(v.balance));
}

// The suffix here belongs to the column names: empty for the contract before, "2" for after. The
// parameters of bindContract use "1" and "2" instead.
LoadedContract readContract(const Query& q, const QString& suffix) {
    return {q.text("접수일" + suffix), q.text("총금액" + suffix), q.text("계약금" + suffix),
            q.text("개월" + suffix),   q.text("월정액" + suffix), q.text("잔액" + suffix)};
}

}  // namespace

// Takes an edit of one field and returns the field to move to, None meaning stay. Typing "012" in
// FS sets fs and ts to "012" and returns FL; "3456" in FL then fills tl as well and returns TS.
// Edits of TS or TL leave the lower end alone, which is how a range comes about.
HistoryRangeFields::Field HistoryRangeFields::changed(Field field, const QString& text) {
    Field next = None;
    switch (field) {
    case FS:
        fs = text;
        ts = text;            // typing one number searches that number alone
        next = text.size() >= 3 ? FL : None;
        break;
    case FL:
        fl = text;
        tl = text;
        next = text.size() >= 4 ? TS : None;
        break;
    case TS:
        ts = text;
        next = text.size() >= 3 ? TL : None;
        break;
    case TL:
        tl = text;
        break;
    case None:
        break;
    }
    byNumber = !(fs.isEmpty() && fl.isEmpty() && ts.isEmpty() && tl.isEmpty());
    return next;
}

namespace modlog {

LoadedContract ContractFromSheet(const TextGrid& sheet) {
    LoadedContract v;
    auto text = [&](SheetCell c) { return sheet.cell(c.row, c.column); };
    v.receiptDate = text(sheet::ReceiptDate).trimmed();
    v.total = amountText(text(sheet::Total));
    v.downPayment = amountText(text(sheet::DownPayment));
    v.months = amountText(text(sheet::Months));
    v.monthly = amountText(text(sheet::Monthly));
    v.balance = amountText(text(sheet::Balance));
    return v;
}

// Begins and commits nothing itself, so inside a caller's transaction the row is kept or rolled
// back with the other writes.
void Append(DbConnection& db, const ModificationRow& r) {
    Query q(db);
    q.sql("insert into 수정기록 (사업장코드, 수정일자, 시간, 컴퓨터, 고객번호, 고객명, "
          "접수일, 총금액, 계약금, 개월, 월정액, 잔액, 접수일2, 총금액2, 계약금2, 개월2, 월정액2, 잔액2) "
          "values (:office, :day, :time, :user, :no, :name, :r1, :t1, :d1, :m1, :p1, :b1, "
          ":r2, :t2, :d2, :m2, :p2, :b2)")
        .bind("office", TextParam(r.officeCode))
        .bind("day", TextParam(r.date))
        .bind("time", TextParam(r.time))
        .bind("user", TextParam(r.user))
        .bind("no", TextParam(r.number))
        .bind("name", TextParam(r.name));
    bindContract(q, "1", r.before);
    bindContract(q, "2", r.after);
    q.exec();
}

QVector<ModificationRow> Search(DbConnection& db, const HistoryFilter& f) {
    QStringList where;
    QVector<QPair<QString, QVariant>> params;
    const QString fs = f.fromPrefix.trimmed(), fl = f.fromSequence.trimmed();
    const QString ts = f.toPrefix.trimmed(), tl = f.toSequence.trimmed();
    if (f.byNumber && !(fs.isEmpty() && fl.isEmpty() && ts.isEmpty() && tl.isEmpty())) {
        // Equal ends search by prefix, not by equality: "012" with no sequence finds every number
        // starting with 012.
        if (fs == ts && fl == tl) {
            const PrefixBounds same = PrefixBoundsOf(fs + fl);
            where << PrefixCondition(db, "고객번호", "same", fs + fl);
            params.append({"same_lo", same.low});
            // The upper parameter is bound only when the prefix has an upper bound.
            if (same.bounded)
                params.append({"same_hi", same.high});
        } else {
            // From: the whole number, or every number from the prefix upward.
            if (!fs.isEmpty()) {
                where << "고객번호 >= :low";
                // A bare prefix works as the lower end because "012" sorts before "0120001".
                params.append({"low", fl.isEmpty() ? fs : fs + fl});
            }
            // To: the whole number, or every number up to the prefix's end.
            if (!ts.isEmpty()) {
                where << "고객번호 <= :high";
                // Numbers compare as text, so "012zzzz" sorts after "0129999" and takes in the
                // whole prefix.
                params.append({"high", tl.isEmpty() ? ts + "zzzz" : ts + tl});
            }
        }
    }
    // Both end days are included.
    if (f.byDate) {
        where << "수정일자 >= :start and 수정일자 <= :last";
        params.append({"start", DateText(f.start)});
        params.append({"last", DateText(f.last)});
    }
    // coalesce makes a null equal to an empty text; otherwise a comparison with null would drop
    // the row.
    if (f.onlyChanged)
        where << "(coalesce(접수일, '') <> coalesce(접수일2, '') or coalesce(총금액, '') <> coalesce(총금액2, '') "
                 "or coalesce(계약금, '') <> coalesce(계약금2, '') or coalesce(개월, '') <> coalesce(개월2, ''))";
    QString sql = "select 사업장코드, 수정일자, 시간, 컴퓨터, 고객번호, 고객명, 접수일, 총금액, 계약금, 개월, "
                  "월정액, 잔액, 접수일2, 총금액2, 계약금2, 개월2, 월정액2, 잔액2 from 수정기록";
    if (!where.isEmpty())
        sql += " where " + where.join(" and ");
    // Newest first; id settles the order of rows logged at the same date and time.
    sql += " order by 수정일자 desc, 시간 desc, id desc";
    Query q(db);
    q.sql(sql);
    for (const auto& p : params)
        q.bind(p.first, p.second);
    q.open();
    QVector<ModificationRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        ModificationRow r;
        r.officeCode = q.text("사업장코드");
        r.date = q.text("수정일자");
        r.time = q.text("시간");
        r.user = q.text("컴퓨터");
        r.number = q.text("고객번호");
        r.name = q.text("고객명");
        r.before = readContract(q, "");
        r.after = readContract(q, "2");
        rows.append(r);
    }
    return rows;
}

TextGrid HistoryGrid(const QVector<ModificationRow>& rows) {
    // Two heading lines plus two per record; with no records one blank pair remains, four lines in
    // all.
    TextGrid g(12, 2 + 2 * std::max<int>(1, rows.size()));
    g.setRow(0, {"No", "수정일자", "시간", "상담자", "고객번호", "고객명", "접수일", "총금액", "계약금", "개월",
                 "월정액", "잔액"});
    g.setRow(1, {"", "", "", "", "", "", "접수일2", "총금액2", "계약금2", "개월2", "월정액2", "잔액2"});
    for (int n = 1; n <= rows.size(); ++n) {
        const ModificationRow& r = rows[n - 1];
        const LoadedContract& b = r.before;
        const LoadedContract& a = r.after;
        // "0123456" is shown as "012-3456".
        const QString number = r.number.left(3) + "-" + r.number.mid(3, 4);
        g.setRow(2 * n, {QString::number(n), r.date, r.time, r.user, number, r.name, b.receiptDate, b.total,
                         b.downPayment, b.months, b.monthly, b.balance});
        g.setRow(2 * n + 1, {"", "", "", "", "", "", a.receiptDate, a.total, a.downPayment, a.months, a.monthly,
                             a.balance});
    }
    return g;
}

// One width per column of HistoryGrid, in the same order; a column added there needs its width
// here.
const QVector<int>& HistoryWidths() {
    static const QVector<int> w = {30, 70, 50, 70, 60, 80, 70, 70, 70, 40, 70, 70};
    return w;
}

}  // namespace modlog
