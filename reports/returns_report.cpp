/*
 * Finds the customers with a return date in a period and lays them out as a table. RunReturns
 * builds one WhereClause and uses it for two statements, the customers and their extra products,
 * then merges both into rows while adding up the sums. ReturnsTable turns that result into cells.
 * The doubleReturns flag picks the date column, the total formula and the amount columns, and the
 * result does not record it, so both calls need the same value.
 */
#include "reports/returns_report.h"

#include "core/db.h"
#include "core/helpers.h"

#include <QHash>

namespace {

// Repeats the customer query as a subquery, so a single statement fetches the products of all
// listed customers. The condition names columns through the alias u, which `from` has to define,
// and its parameters are bound again because this is a separate Query. Ordering by id within a
// customer fixes the order in which the names are later joined.
QHash<QString, QStringList> extraProducts(DbConnection& db, const QString& from, const WhereClause& w) {
    Query q(db);
    q.sql("select e.고객번호, e.품목명 from 추가품목 e where e.고객번호 in (select u.고객번호 " + from + w.text() +
          ") order by e.고객번호, e.id");
    w.bindTo(q);
    q.open();
    QHash<QString, QStringList> out;
    for (bool ok = q.first(); ok; ok = q.next())
        out[q.text(0)] << q.text(1);
    return out;
}

}  // namespace

// Rows 0 to 19 give one dot, 20 to 39 two, 140 to 159 eight; at 160 the remainder is 0 again and
// the text falls back to one dot.
QString ReturnsProgressText(int rowsRead) {
    return "조회 중입니다." + QString(1 + (rowsRead / 20) % 8, '.');
}

ReturnsResult RunReturns(DbConnection& db, const ReturnsFilter& f, const std::function<void(int)>& progress) {
    WhereClause w;
    if (!f.companyCode.isEmpty())
        w.add("u.사업장코드 = :company", {{"company", f.companyCode}});
    // The chosen column serves as filter, output and sort key. A customer whose date is null fails
    // the between condition and is not listed.
    const QString dateColumn = f.doubleReturns ? "u.반반입일" : "u.반입일";
    w.add(dateColumn + " between :f and :t", {{"f", DateParam(f.from)}, {"t", DateParam(f.to)}});
    if (f.doubleReturns)
        w.add("coalesce(u.반반입액, 0) <> 0");
    if (!f.sellerCode.isEmpty())
        w.add("u.판매자코드 = :seller", {{"seller", f.sellerCode}});
    if (!f.canvasserCode.isEmpty())
        w.add("u.섭외자코드 = :canvasser", {{"canvasser", f.canvasserCode}});
    AddNumberRange(w, db, "u.고객번호", f.numbers);
    const QString from = "from 고객 u";
    Query q(db);
    // All four texts go into one arg call, so a percent sign inside an inserted text is not taken
    // for a placeholder. The left joins keep a customer whose seller, canvasser or product is not
    // found.
    q.sql(QString("select %1 as 일자, u.판매일, u.고객번호, u.고객명, u.총금액, u.반반입액, u.계약금, u.수금액, u.잔액, "
                  "u.월정액2, u.할인액, %2 as 주소, a.담당명, s.섭외자, p.품목명 %3 "
                  "left join 담당 a on a.담당코드 = u.판매자코드 left join 섭외 s on s.섭외코드 = u.섭외자코드 "
                  "left join 품목 p on p.품명코드 = u.품명코드%4 order by %1, u.고객명, u.고객번호")
              .arg(dateColumn, MailingAddressSql("u"), from, w.text()));
    w.bindTo(q);
    q.open();
    ReturnsResult out;
    // With no customers the second statement is skipped, progress is not called and the sums stay
    // zero.
    if (q.isEmpty())
        return out;
    const QHash<QString, QStringList> extras = extraProducts(db, from, w);
    for (bool ok = q.first(); ok; ok = q.next()) {
        ReturnRow r;
        r.date = q.text("일자");
        r.saleDate = q.text("판매일");
        r.customerNumber = q.text("고객번호");
        r.customerName = q.text("고객명");
        r.productName = q.text("품목명");
        // A customer without extra products has no entry in the hash; value() then gives an empty
        // list, which joins to an empty text.
        r.extraProducts = extras.value(r.customerNumber).join(", ");
        r.address = q.text("주소");
        r.sellerName = q.text("담당명");
        r.canvasser = q.text("섭외자");
        r.deposit = q.number("계약금");
        r.collected = q.number("수금액");
        r.initialDiscount = q.number("월정액2");
        r.balance = q.number("잔액");
        r.discount = q.number("할인액");
        r.doubleReturnAmount = q.number("반반입액");
        // Uses the amounts read just above, so it has to come after them. Double returns add up
        // the parts: 0 + 0 + 3,000,000,000 + 0 + 200,000 = 3,000,200,000, which needs 64 bits.
        // Single returns start from 총금액 and subtract 반반입액.
        r.total = f.doubleReturns ? r.deposit + r.collected + r.balance + r.discount + r.doubleReturnAmount
                                  : q.number("총금액") - r.doubleReturnAmount;
        out.sums.total += r.total;
        out.sums.deposit += r.deposit;
        out.sums.collected += r.collected;
        out.sums.initialDiscount += r.initialDiscount;
        out.sums.balance += r.balance;
        out.sums.discount += r.discount;
        out.sums.doubleReturnAmount += r.doubleReturnAmount;
        out.rows << r;
        if (progress)
            progress(int(out.rows.size()));
    }
    return out;
}

ReportTable ReturnsTable(const ReturnsResult& result, bool doubleReturns) {
    const auto text = [](const char* title, int width) { return ColumnSpec{title, ColumnKind::Text, width}; };
    const auto date = [](const char* title) { return ColumnSpec{title, ColumnKind::Date, 65}; };
    const auto amount = [](const char* title, int width) { return ColumnSpec{title, ColumnKind::Amount, width}; };
    const QList<ColumnSpec> columns =
        doubleReturns
            ? QList<ColumnSpec>{text("No", 30),        date("반반입일"),        date("판매일자"),
                                text("고객번호", 70),  text("고객명", 70),      text("품  명", 100),
                                text("추가품명", 100), amount("금  액", 90),    amount("계약금", 70),
                                amount("수금액", 90),  amount("잔  액", 90),    amount("할인액", 70),
                                amount("반반입액", 75), text("주  소", 240),    text("판매자", 110),
                                text("섭외자", 110),   text("구분", 0)}
            : QList<ColumnSpec>{text("No", 30),        date("반품일자"),        date("판매일자"),
                                text("고객번호", 60),  text("고객명", 70),      text("품 명", 100),
                                text("추가품명", 100), amount("금  액", 90),    amount("계약금", 70),
                                amount("수금액", 90),  amount("초기할인", 70),  amount("할인액", 70),
                                text("주소", 240),     text("판매자", 110),     text("섭외자", 110),
                                text("구분", 0)};
    ReportTable t(columns, 1);
    // Used for the records and for the sums, so both fill the same columns. The order has to
    // follow the amount columns above: six values for double returns, five for single ones.
    auto amounts = [&](const ReturnRow& r) {
        return doubleReturns ? QList<QVariant>{WonCell(r.total),   WonCell(r.deposit),  WonCell(r.collected),
                                               WonCell(r.balance), WonCell(r.discount), WonCell(r.doubleReturnAmount)}
                             : QList<QVariant>{WonCell(r.total), WonCell(r.deposit), WonCell(r.collected),
                                               WonCell(r.initialDiscount), WonCell(r.discount)};
    };
    for (int i = 0; i < result.rows.size(); ++i) {
        const ReturnRow& r = result.rows[i];
        QList<QVariant> cells{i + 1,          DateCell(r.date), DateCell(r.saleDate), CustomerNumberText(r.customerNumber),
                              r.customerName, r.productName,    r.extraProducts};
        // Seven leading cells, the amounts and these four make 17 or 16 cells, one per column.
        // "New" goes into 구분, whose width is 0.
        cells << amounts(r) << r.address << r.sellerName << r.canvasser << QString("New");
        t.appendRow(cells);
    }
    // An empty row separates the records from the sums. Both rows are added even when there are no
    // records.
    t.appendRow();
    QList<QVariant> sums{QVariant(), QVariant(), QVariant(), QString("합 계"), QVariant(), QVariant(), QVariant()};
    t.appendRow(sums << amounts(result.sums));
    return t;
}
