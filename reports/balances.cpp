/*
 * Reads the customers received in a period with their stored amounts, adds up the totals and lays
 * both out as a report table. RunBalances joins the instalment sums only when the filter asks for
 * them, and BalancesTable formats the result without touching the database. Both must be given the
 * same choice about the instalment balance, because without the join the recomputed figure stays 0
 * and no row is marked.
 */
#include "reports/balances.h"

#include "core/db.h"
#include "core/helpers.h"

BalancesResult RunBalances(DbConnection& db, const BalancesFilter& f) {
    WhereClause w;
    if (!f.companyCode.isEmpty())
        w.add("u.사업장코드 = :company", {{"company", f.companyCode}});
    // Both end dates are included.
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
    // The instalments are summed per customer before the join; joined directly, they would repeat
    // the customer row and count its amounts several times in the totals. The left join keeps
    // customers that have no instalments.
    const QString join = f.withInstalmentBalance
                             ? " left join (select 고객번호, coalesce(sum(납부금액), 0) as 납부, coalesce(sum(할인), 0) as 할인, "
                               "coalesce(sum(추가), 0) as 추가, coalesce(sum(수수료), 0) as 수수료 from 고객할부 "
                               "group by 고객번호) h on h.고객번호 = u.고객번호"
                             : QString();
    Query q(db);
    // Seller and product are left joins, so a customer whose code has no match is still listed,
    // with that name empty. The three texts go into one arg() call, so a percent sign inside one
    // of them is not taken for a placeholder.
    q.sql(QString("select u.접수일, u.고객번호, u.고객명, u.총금액, u.계약금, u.수금액, u.잔액, a.담당명, p.품목명%1 "
                  "from 고객 u left join 담당 a on a.담당코드 = u.판매자코드 left join 품목 p on p.품명코드 = u.품명코드%2%3 "
                  "order by u.접수일, u.고객명, u.고객번호")
              .arg(sums, join, w.text()));
    // The values are bound after the statement is set, since the conditions collected in w hold
    // the parameter names.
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
            // This column is in the result only when the filter asked for it. For example, total
            // 1,000,000, deposit 100,000 and instalments paid 300,000, with the other amounts 0,
            // give 600,000; a stored balance of 650,000 is then marked. A customer without
            // instalments gets 0 and so differs whenever the stored balance is not 0.
            r.instalmentBalance = q.number("할부잔액");
            r.differs = r.instalmentBalance != r.balance;
        }
        // The totals cover the stored amounts only; the recomputed balance is not added up.
        out.total += r.total;
        out.deposit += r.deposit;
        out.collected += r.collected;
        out.balance += r.balance;
        out.rows << r;
    }
    return out;
}

ReportTable BalancesTable(const BalancesResult& result, bool withInstalmentBalance) {
    QList<ColumnSpec> columns{{"No", ColumnKind::Text, 35},       {"접수일자", ColumnKind::Date, 65},
                              {"고객번호", ColumnKind::Text, 58}, {"고객성명", ColumnKind::Text, 80},
                              {"판매자", ColumnKind::Text, 75},   {"판매자코드", ColumnKind::Text, 0},
                              {"품목명", ColumnKind::Text, 120},  {"총금액", ColumnKind::Amount, 110},
                              {"계약금", ColumnKind::Amount, 70}, {"수금액", ColumnKind::Amount, 110},
                              {"잔액", ColumnKind::Amount, 110},  {"구분", ColumnKind::Text, 0}};
    // The optional columns go at the end, so the first twelve keep their positions. The mark
    // column has no caption and is therefore given a name of its own.
    if (withInstalmentBalance)
        columns << ColumnSpec{"고객할부잔액", ColumnKind::Amount, 110} << ColumnSpec{"", ColumnKind::Text, 0, "mark"};
    ReportTable t(columns, 1);
    for (int i = 0; i < result.rows.size(); ++i) {
        const BalanceRow& r = result.rows[i];
        // The cells must follow the order of the columns above; the seller code column is left
        // empty.
        QList<QVariant> cells{i + 1,
                              DateCell(r.receiptDate),
                              CustomerNumberText(r.customerNumber),
                              r.customerName,
                              r.sellerName,
                              QString(),
                              r.productName,
                              WonCell(r.total),
                              WonCell(r.deposit),
                              WonCell(r.collected),
                              WonCell(r.balance),
                              QString("Old")};
        if (withInstalmentBalance)
            cells << WonCell(r.instalmentBalance) << QString(r.differs ? "이상" : "");
        t.appendRow(cells);
    }
    // An empty row sets the totals apart from the customers.
    t.appendRow();
    const int last = t.appendRow();
    t.setValue(last, "고객성명", QString("합  계"));
    t.setValue(last, "총금액", WonCell(result.total));
    t.setValue(last, "계약금", WonCell(result.deposit));
    t.setValue(last, "수금액", WonCell(result.collected));
    t.setValue(last, "잔액", WonCell(result.balance));
    return t;
}
