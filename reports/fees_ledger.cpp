/*
 * Reads payments and customers through SQL and lays the rows out as banded tables, cell by cell in
 * column order. The fee report can append failed collections to the settled payments and works out
 * the income of each row. The ledger comes in two shapes, one spreading a customer's instalments
 * sideways and one showing only the latest payment date; both, and the customer count, take their
 * conditions from the same builder. In each run the condition text goes into the statement first,
 * and its values are bound before the query opens.
 */
#include "reports/fees_ledger.h"

#include "core/db.h"
#include "core/helpers.h"

namespace {

// The initialisers are positional: the third value is the summed flag, the fourth the hidden flag
// and the fifth the width.
BandedColumn text(const QString& c, int width = 80, bool hidden = false) { return {c, false, false, hidden, width}; }
BandedColumn money(const QString& c, bool summed = true, int width = 80) { return {c, true, summed, false, width}; }

}  // namespace

BandedTable RunFees(DbConnection& db, const FeeFilter& f, const QVector<CollectionKind>& kinds) {
    // Failed collections carry the literal kind '0000' in the union below, so they belong in the
    // result only when every kind or exactly that kind is wanted.
    const bool failed = f.withFailed && (f.collectorCode.isEmpty() || f.collectorCode == "0000");
    WhereClause a;
    if (!f.companyCode.isEmpty())
        a.add("u.사업장코드 = :company", {{"company", f.companyCode}});
    a.add("h.정리일자 between :f and :t", {{"f", DateParam(f.from)}, {"t", DateParam(f.to)}});
    AddNumberRange(a, db, "h.고객번호", f.numbers);
    if (!f.collectorCode.isEmpty())
        a.add("h.수금자코드 = :collector", {{"collector", f.collectorCode}});
    // The left join keeps a payment whose customer row is missing, unless a company is chosen: a
    // null 사업장코드 never equals the parameter. The literal 1 as 정상 marks these rows as normal
    // payments.
    QString sql = "select h.고객번호, u.고객명, h.납부금액, h.납부일자, h.정리일자, u.총금액, u.잔액, h.수금자코드, "
                  "u.납부자번호, h.수수료, 1 as 정상 from 고객할부 h left join 고객 u on u.고객번호 = h.고객번호" +
                  a.text();
    // Both halves end up in one statement, so this half needs parameter names of its own:
    // company2, f2, t2 and the "fnum" prefix instead of the default "num".
    WhereClause b;
    if (failed) {
        if (!f.companyCode.isEmpty())
            b.add("u.사업장코드 = :company2", {{"company2", f.companyCode}});
        b.add("n.정리일자 between :f2 and :t2", {{"f2", DateParam(f.from)}, {"t2", DateParam(f.to)}});
        AddNumberRange(b, db, "n.고객번호", f.numbers, "fnum");
        sql += " union all select n.고객번호, u.고객명, n.납부금액, n.납부일자, n.정리일자, u.총금액, u.잔액, "
               "'0000', u.납부자번호, n.수수료, 0 from 수금불능 n left join 고객 u on u.고객번호 = n.고객번호" +
               b.text();
    }
    Query q(db);
    // The outer select lets one sort cover both halves. Within a customer, 정상 desc puts the normal
    // payments (1) before the failed ones (0).
    q.sql("select * from (" + sql + ") z order by 고객번호, 고객명, 정상 desc, 정리일자");
    a.bindTo(q);
    // Without the failed half this clause is empty and binds nothing.
    b.bindTo(q);
    q.open();
    BandedTable t;
    t.addColumns("고객정보", {text("No", 40), text("고객번호"), text("고객명"), text("납부자번호", 90)});
    t.addColumns("결제정보", {money("입금액"), money("실입금액"), text("입금일자"), text("정리일자"), money("총금액"),
                             money("잔액"), money("수수료"), text("수금구분", 90), text("불능", 40, true)});
    int n = 0;
    for (bool ok = q.first(); ok; ok = q.next()) {
        const bool normal = q.number("정상") == 1;
        const qint64 paid = q.number("납부금액"), fee = q.number("수수료");
        // A normal payment of 10,000 with a fee of 300 gives an income of 10,300, while one of 0
        // gives 0 whatever its fee. A failed row of 10,000 shows 10,000 here and 0 in the 실입금액
        // cell.
        const qint64 income = normal ? (paid != 0 ? paid + fee : 0) : paid;
        // The thirteen values follow the four columns of the first band and the nine of the
        // second; a column added or moved above needs the same change here.
        t.rows << QList<QVariant>{++n,
                                  CustomerNumberText(q.text("고객번호")),
                                  q.text("고객명"),
                                  q.text("납부자번호"),
                                  WonCell(income),
                                  WonCell(normal ? paid : 0),
                                  DateCell(q.text("납부일자")),
                                  DateCell(q.text("정리일자")),
                                  WonCell(q.number("총금액")),
                                  WonCell(q.number("잔액")),
                                  WonCell(fee),
                                  CollectionKindName(kinds, q.text("수금자코드")),
                                  QString(normal ? "True" : "False")};
    }
    return t;
}

namespace {

// Each unset field adds no condition, so an unbounded filter yields an empty text. The conditions
// name the customer table as u, which every statement using them must do too.
WhereClause ledgerWhere(const DbConnection& db, const LedgerFilter& f) {
    WhereClause w;
    if (!f.sellerCode.isEmpty())
        w.add("u.판매자코드 = :seller", {{"seller", f.sellerCode}});
    if (f.byReceiptDate)
        w.add("u.접수일 between :f and :t", {{"f", DateParam(f.from)}, {"t", DateParam(f.to)}});
    if (!f.productCode.isEmpty())
        w.add("u.품명코드 = :product", {{"product", f.productCode}});
    AddNumberRange(w, db, "u.고객번호", f.numbers);
    return w;
}

// These are inner joins: a customer whose product or seller code has no match is neither counted
// nor listed.
const char* kCustomers = "고객 u join 품목 p on p.품명코드 = u.품명코드 join 담당 a on a.담당코드 = u.판매자코드";

void customerBand(BandedTable& t, bool recent) {
    t.addColumns("고객정보", {text("사업장코드"), text("고객번호"), text("고객명"), text("접수일"), text("제품명", 120),
                             money("총금액"), text("판매자")});
    if (recent)
        t.addColumns("결제정보", {text("납부일자", 100), money("납부금액"), money("잔액")});
}

// The first group has slightly different captions from the later ones, but both keep the same
// four-cell order that the instalment loop writes by offset. The lists are static, so the returned
// reference stays valid.
const QVector<BandedColumn>& instalmentGroup(bool first) {
    static const QVector<BandedColumn> a{text("예정일", 100), money("예정금액", false), text("납부일", 90),
                                         money("납부금액", false)};
    static const QVector<BandedColumn> b{text("예정일", 100), money("금액", false), text("납부일자", 90),
                                         money("납부금액", false)};
    return first ? a : b;
}

}  // namespace

bool LedgerFilter::isUnbounded() const {
    return sellerCode.isEmpty() && productCode.isEmpty() && !byReceiptDate && numbers.isEmpty();
}

qint64 CountLedgerCustomers(DbConnection& db, const LedgerFilter& f) {
    const WhereClause w = ledgerWhere(db, f);
    Query q(db);
    q.sql(QString("select count(*) from %1%2").arg(kCustomers, w.text()));
    w.bindTo(q);
    q.open();
    return q.first() ? q.number(0) : 0;
}

// Turns several instalment rows into one table row per customer. This rests on the sort order,
// which keeps a customer's rows together and in 회수 order.
BandedTable RunLedgerInstalments(DbConnection& db, const LedgerFilter& f, int minGroups) {
    const WhereClause w = ledgerWhere(db, f);
    Query q(db);
    q.sql(QString("select h.사업장코드, u.고객번호, u.고객명, u.접수일, p.품목명, u.총금액, a.담당명, h.회수, h.예정일, "
                  "h.금액, h.납부일자, h.납부금액 from 고객할부 h join 고객 u on u.고객번호 = h.고객번호 "
                  "join 품목 p on p.품명코드 = u.품명코드 join 담당 a on a.담당코드 = u.판매자코드%1 "
                  "order by u.접수일, u.고객번호, h.회수")
              .arg(w.text()));
    w.bindTo(q);
    q.open();
    BandedTable t;
    customerBand(t, false);
    // The customer band is seven columns wide, so group k starts at cell 7 + 4k: the second group
    // fills cells 11 to 14.
    const int base = int(t.columns.size());
    for (int g = 0; g < std::max(1, minGroups); ++g)
        t.addColumns("결제정보", instalmentGroup(g == 0));
    QString previous;
    int k = 0;
    for (bool ok = q.first(); ok; ok = q.next()) {
        const QString number = q.text("고객번호");
        // The check for an empty table makes the first record open a row even if its customer
        // number is empty and so equals the initial `previous`.
        if (t.rows.isEmpty() || number != previous) {
            QList<QVariant> r{q.text("사업장코드"), CustomerNumberText(number),   q.text("고객명"),
                              DateCell(q.text("접수일")), q.text("품목명"), WonCell(q.number("총금액")),
                              q.text("담당명")};
            // Pads the row to the present width, so that the cells of unused groups exist.
            r.resize(t.columns.size());
            t.rows << r;
            previous = number;
            k = 0;
        } else {
            ++k;
        }
        // Adds groups until the last cell of group k exists. With 11 columns and k = 1 the index
        // is 7 + 4 + 3 = 14, so one group is added and the width becomes 15. The writes below rely
        // on the current row being widened along with the columns.
        while (base + 4 * k + 3 >= t.columns.size())
            t.addColumns("결제정보", instalmentGroup(false));
        QList<QVariant>& r = t.rows.last();
        r[base + 4 * k] = q.text("예정일") + "(" + q.text("회수") + ")";
        r[base + 4 * k + 1] = WonCell(q.number("금액"));
        r[base + 4 * k + 2] = DateCell(q.text("납부일자"));
        r[base + 4 * k + 3] = WonCell(q.number("납부금액"));
    }
    return t;
}

// The derived table finds each customer's latest 납부일자, and the second join fetches the instalments
// paid on that date, so two paid on the same day give two rows. Left joins keep customers without
// a payment. The filter's period applies to the receipt date, not to the payment date.
BandedTable RunLedgerRecent(DbConnection& db, const LedgerFilter& f) {
    const WhereClause w = ledgerWhere(db, f);
    Query q(db);
    q.sql(QString("select u.사업장코드, u.고객번호, u.고객명, u.접수일, p.품목명, u.총금액, a.담당명, u.잔액, h.회수, "
                  "h.납부일자, h.납부금액 from %1 left join (select 고객번호, max(납부일자) as 최근 from 고객할부 "
                  "group by 고객번호) m on m.고객번호 = u.고객번호 left join 고객할부 h on h.고객번호 = u.고객번호 "
                  "and h.납부일자 = m.최근%2 order by u.접수일, u.고객번호, h.회수")
              .arg(kCustomers, w.text()));
    w.bindTo(q);
    q.open();
    BandedTable t;
    customerBand(t, true);
    for (bool ok = q.first(); ok; ok = q.next()) {
        const QString paid = q.text("납부일자");
        // A customer without a payment date gets an empty cell here instead of a bare pair of
        // brackets.
        t.rows << QList<QVariant>{q.text("사업장코드"),
                                  CustomerNumberText(q.text("고객번호")),
                                  q.text("고객명"),
                                  DateCell(q.text("접수일")),
                                  q.text("품목명"),
                                  WonCell(q.number("총금액")),
                                  q.text("담당명"),
                                  paid.isEmpty() ? QString() : paid + "(" + q.text("회수") + ")",
                                  WonCell(q.number("납부금액")),
                                  WonCell(q.number("잔액"))};
    }
    return t;
}
