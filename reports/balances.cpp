#include "reports/balances.h"

#include "core/db.h"
#include "core/helpers.h"

BalancesResult RunBalances(DbConnection& db, const BalancesFilter& f) {
    WhereClause w;
    if (!f.companyCode.isEmpty())
        w.add("u.사업장코드 = :company", {{"company", f.companyCode}});
    w.add("u.접수일 between :f and :t", {{"f", DateParam(f.from)}, {"t", DateParam(f.to)}});
    if (!f.sellerCode.isEmpty())
        w.add("u.판매자코드 = :seller", {{"seller", f.sellerCode}});
    AddNumberRange(w, db, "u.고객번호", f.numbers);
    // A customer without instalment rows has no recomputed balance: 0.
    const QString sums =
        f.withInstalmentBalance
            ? ", case when h.고객번호 is null then 0 else coalesce(u.총금액, 0) - coalesce(u.계약금, 0) - "
              "coalesce(u.월정액2, 0) - h.납부 - h.할인 - h.추가 - h.수수료 - coalesce(u.반입액, 0) - "
              "coalesce(u.반반입액, 0) end as 할부잔액"
            : QString();
    const QString join = f.withInstalmentBalance
                             ? " left join (select 고객번호, coalesce(sum(납부금액), 0) as 납부, coalesce(sum(할인), 0) as 할인, "
                               "coalesce(sum(추가), 0) as 추가, coalesce(sum(수수료), 0) as 수수료 from 고객할부 "
                               "group by 고객번호) h on h.고객번호 = u.고객번호"
                             : QString();
    Query q(db);
    q.sql(QString("select u.접수일, u.고객번호, u.고객명, u.총금액, u.계약금, u.수금액, u.잔액, a.담당명, p.품목명%1 "
                  "from 고객 u left join 담당 a on a.담당코드 = u.판매자코드 left join 품목 p on p.품명코드 = u.품명코드%2%3 "
                  "order by u.접수일, u.고객명, u.고객번호")
              .arg(sums, join, w.text()));
    w.bindTo(q);
    q.open();
    BalancesResult out;
    for (bool ok = q.first(); ok; ok = q.next()) {
        BalanceRow r;
        r.receiptDate = q.text("접수일");
        r.customerNumber = q.text("고객번호");
        r.customerName = q.text("고객명");
        r.sellerName = q.text("담당명");
        r.productName = q.text("품목명");
        r.total = q.number("총금액");
        r.deposit = q.number("계약금");
        r.collected = q.number("수금액");
        r.balance = q.number("잔액");
        if (f.withInstalmentBalance) {
            r.instalmentBalance = q.number("할부잔액");
            r.differs = r.instalmentBalance != r.balance;
        }
        out.total += r.total;
        out.deposit += r.deposit;
        out.collected += r.collected;
        out.balance += r.balance;
        out.rows << r;
    }
    return out;
}

ReportTable BalancesTable(const BalancesResult& result, bool withInstalmentBalance) {
    QStringList titles{"No", "접수일자", "고객번호", "고객성명", "판매자", "판매자코드", "품목명", "총금액", "계약금", "수금액", "잔액", "구분"};
    QVector<int> widths{35, 65, 58, 80, 75, 0, 120, 110, 70, 110, 110, 0};
    QVector<int> amounts{7, 8, 9, 10};
    if (withInstalmentBalance) {
        titles << "고객할부잔액" << "";
        widths << 110 << 0;
        amounts << 12;
    }
    ReportTable t = MakeReportTable(titles, widths, amounts);
    TextGrid& g = t.grid;
    g.setRowCount(int(result.rows.size()) + 2);
    for (int i = 0; i < result.rows.size(); ++i) {
        const BalanceRow& r = result.rows[i];
        QStringList cells{QString::number(i + 1), r.receiptDate, CustomerNumberText(r.customerNumber), r.customerName,
                          r.sellerName,           "",            r.productName,  Won(r.total).text(),
                          Won(r.deposit).text(),         Won(r.collected).text(), Won(r.balance).text(), "Old"};
        if (withInstalmentBalance)
            cells << Won(r.instalmentBalance).text() << (r.differs ? "이상" : "");
        g.setRow(i + 1, cells);
    }
    AddGridRow(g);
    const int last = g.rowCount() - 1;
    g.setCell(last, 3, "합  계");
    g.setCell(last, 7, Won(result.total).text());
    g.setCell(last, 8, Won(result.deposit).text());
    g.setCell(last, 9, Won(result.collected).text());
    g.setCell(last, 10, Won(result.balance).text());
    return t;
}
