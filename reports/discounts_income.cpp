/*
 * Turns settled instalment lines into two reports, one of payments that came with a discount and
 * one of all payments received. For both, a Run function queries the lines and adds up the sums
 * while reading, and a Table function lays out that result without touching the database.
 * RunIncome takes the collection kinds as a list from its caller and looks up each line's kind
 * name there.
 */
#include "reports/discounts_income.h"

#include "core/db.h"
#include "core/helpers.h"

QVector<CollectionKind> CollectionKinds(DbConnection& db) {
    // 담당.수금구분 holds the position, from 0, of the collector's kind in
    // the kinds ordered by 코드: the number of codes before it.
    Query q(db);
    // With codes 01, 02 and 05, a collector holding 2 belongs to 05, because two codes sort before
    // it; inserting a code shifts what the stored positions after it mean. The where clause tests
    // collector columns only, so a kind without a collector drops out despite the left join.
    // Collectors at position 0 are listed only with a code up to 0010.
    q.sql("select a.코드, a.명칭, b.담당코드 from 수금구분 a left join 담당 b on b.수금구분 = "
          "(select count(*) from 수금구분 x where x.코드 < a.코드) "
          "where b.담당코드 <= :top or b.수금구분 <> 0 order by a.코드, b.담당코드")
        .bind("top", "0010")
        .open();
    QVector<CollectionKind> out;
    for (bool ok = q.first(); ok; ok = q.next())
        out.append({q.text(0), q.text(1), q.text(2)});
    return out;
}

// The first entry with exactly this collector code wins. A collector that CollectionKinds left out
// gets an empty name.
QString CollectionKindName(const QVector<CollectionKind>& kinds, const QString& collector) {
    for (const CollectionKind& k : kinds)
        if (k.collectorCode == collector)
            return k.name.trimmed();
    return QString();
}

DiscountsResult RunDiscounts(DbConnection& db, const DiscountsFilter& f) {
    WhereClause w;
    if (!f.companyCode.isEmpty())
        w.add("u.사업장코드 = :company", {{"company", f.companyCode}});
    w.add("h.정리일자 between :f and :t", {{"f", DateParam(f.from)}, {"t", DateParam(f.to)}});
    // Null counts as zero, so a line needs both a payment and a discount; one settled by discount
    // alone stays out.
    w.add("coalesce(h.납부금액, 0) <> 0 and coalesce(h.할인, 0) <> 0");
    Query q(db);
    // The inner join leaves out lines without a customer record, which supplies the name and the
    // contract figures.
    q.sql("select h.정리일자, u.고객번호, u.고객명, u.총금액, u.수금액, h.할인, u.잔액 from 고객할부 h join 고객 u "
          "on u.고객번호 = h.고객번호" + w.text() + " order by h.정리일자, u.고객번호, h.회수");
    w.bindTo(q);
    q.open();
    DiscountsResult out;
    for (bool ok = q.first(); ok; ok = q.next()) {
        // Filled by position: the select list has to follow the order of DiscountRow's fields.
        DiscountRow r{q.text(0), q.text(1), q.text(2), q.number(3), q.number(4), q.number(5), q.number(6)};
        out.sums.total += r.total;
        out.sums.collected += r.collected;
        out.sums.discount += r.discount;
        out.sums.balance += r.balance;
        out.rows << r;
    }
    return out;
}

ReportTable DiscountsTable(const DiscountsResult& result) {
    ReportTable t({{"No", ColumnKind::Text, 35},
                   {"정리일자", ColumnKind::Date, 65},
                   {"고객번호", ColumnKind::Text, 58},
                   {"고객성명", ColumnKind::Text, 80},
                   {"총금액", ColumnKind::Amount, 100},
                   {"수금액", ColumnKind::Amount, 80},
                   {"할인액", ColumnKind::Amount, 80},
                   {"잔액", ColumnKind::Amount, 80},
                   {"구분", ColumnKind::Text, 0}},
                  1);
    for (int i = 0; i < result.rows.size(); ++i) {
        const DiscountRow& r = result.rows[i];
        t.appendRow({i + 1, DateCell(r.settledOn), CustomerNumberText(r.customerNumber), r.customerName,
                     WonCell(r.total), WonCell(r.collected), WonCell(r.discount), WonCell(r.balance), QString("New")});
    }
    // The blank row sets the total apart. Both rows are added even for an empty result, which then
    // shows sums of zero.
    t.appendRow();
    const DiscountRow& s = result.sums;
    // Ends at 잔액, so the last column does not get the "New" that marks the data rows.
    t.appendRow({QVariant(), QVariant(), QVariant(), QString("합 계"), WonCell(s.total), WonCell(s.collected),
                 WonCell(s.discount), WonCell(s.balance)});
    return t;
}

IncomeResult RunIncome(DbConnection& db, const IncomeFilter& f, const QVector<CollectionKind>& kinds) {
    WhereClause w;
    if (!f.companyCode.isEmpty())
        w.add("u.사업장코드 = :company", {{"company", f.companyCode}});
    w.add("h.정리일자 between :f and :t", {{"f", DateParam(f.from)}, {"t", DateParam(f.to)}});
    AddNumberRange(w, db, "h.고객번호", f.numbers);
    if (!f.collectorCode.isEmpty())
        w.add("h.수금자코드 = :collector", {{"collector", f.collectorCode}});
    // Tests the payment without its fee: a line with only a fee stays out, while a negative
    // payment is kept.
    w.add("coalesce(h.납부금액, 0) <> 0");
    Query q(db);
    // The left join keeps payments without a customer record, but a company filter drops them,
    // since u.사업장코드 is then null.
    q.sql("select h.고객번호, u.고객명, h.납부금액, h.납부일자, h.정리일자, u.총금액, u.잔액, h.수금자코드, u.납부자번호, "
          "h.수수료 from 고객할부 h left join 고객 u on u.고객번호 = h.고객번호" +
          w.text() + " order by h.고객번호, u.고객명, h.회수");
    w.bindTo(q);
    q.open();
    IncomeResult out;
    for (bool ok = q.first(); ok; ok = q.next()) {
        IncomeRow r;
        r.customerNumber = q.text("고객번호");
        r.customerName = q.text("고객명");
        // The fee counts as income: 30000 paid with a fee of 500 gives 30500, here and in the sum.
        r.income = q.number("납부금액") + q.number("수수료");
        r.paidOn = q.text("납부일자");
        r.settledOn = q.text("정리일자");
        r.total = q.number("총금액");
        r.balance = q.number("잔액");
        r.kindName = CollectionKindName(kinds, q.text("수금자코드"));
        r.payerNumber = q.text("납부자번호");
        out.income += r.income;
        out.rows << r;
    }
    return out;
}

ReportTable IncomeTable(const IncomeResult& result) {
    ReportTable t({{"No", ColumnKind::Text, 35},
                   {"고객번호", ColumnKind::Text, 65},
                   {"성  명", ColumnKind::Text, 90},
                   {"입금액", ColumnKind::Amount, 80},
                   {"입금일자", ColumnKind::Date, 70},
                   {"정리일자", ColumnKind::Date, 70},
                   {"총금액", ColumnKind::Amount, 80},
                   {"잔  액", ColumnKind::Amount, 80},
                   {"수금구분", ColumnKind::Text, 90},
                   {"납부자번호", ColumnKind::Text, 90},
                   {"자료구분", ColumnKind::Text, 0}},
                  1);
    for (int i = 0; i < result.rows.size(); ++i) {
        const IncomeRow& r = result.rows[i];
        t.appendRow({i + 1, CustomerNumberText(r.customerNumber), r.customerName, WonCell(r.income),
                     DateCell(r.paidOn), DateCell(r.settledOn), WonCell(r.total), WonCell(r.balance), r.kindName,
                     r.payerNumber, QString("New")});
    }
    t.appendRow();
    // Only the income is summed; the cells after it are left out.
    t.appendRow({QVariant(), QString("합 계"), QVariant(), WonCell(result.income)});
    return t;
}
