#include "reports/returns_report.h"

#include "core/db.h"
#include "core/helpers.h"

#include <QHash>

namespace {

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

QString ReturnsProgressText(int rowsRead) {
    return "조회 중입니다." + QString(1 + (rowsRead / 20) % 8, '.');
}

ReturnsResult RunReturns(DbConnection& db, const ReturnsFilter& f, const std::function<void(int)>& progress) {
    WhereClause w;
    if (!f.companyCode.isEmpty())
        w.add("u.사업장코드 = :company", {{"company", f.companyCode}});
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
    q.sql(QString("select %1 as 일자, u.판매일, u.고객번호, u.고객명, u.총금액, u.반반입액, u.계약금, u.수금액, u.잔액, "
                  "u.월정액2, u.할인액, %2 as 주소, a.담당명, s.섭외자, p.품목명 %3 "
                  "left join 담당 a on a.담당코드 = u.판매자코드 left join 섭외 s on s.섭외코드 = u.섭외자코드 "
                  "left join 품목 p on p.품명코드 = u.품명코드%4 order by %1, u.고객명, u.고객번호")
              .arg(dateColumn, MailingAddressSql("u"), from, w.text()));
    w.bindTo(q);
    q.open();
    ReturnsResult out;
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
    ReportTable t =
        doubleReturns
            ? MakeReportTable({"No", "반반입일", "판매일자", "고객번호", "고객명", "품  명", "추가품명", "금  액", "계약금",
                               "수금액", "잔  액", "할인액", "반반입액", "주  소", "판매자", "섭외자", "구분"},
                              {30, 65, 65, 70, 70, 100, 100, 90, 70, 90, 90, 70, 75, 240, 110, 110, 0},
                              {7, 8, 9, 10, 11, 12})
            : MakeReportTable({"No", "반품일자", "판매일자", "고객번호", "고객명", "품 명", "추가품명", "금  액", "계약금",
                               "수금액", "초기할인", "할인액", "주소", "판매자", "섭외자", "구분"},
                              {30, 65, 65, 60, 70, 100, 100, 90, 70, 90, 70, 70, 240, 110, 110, 0},
                              {7, 8, 9, 10, 11});
    TextGrid& g = t.grid;
    g.setRowCount(int(result.rows.size()) + 2);
    auto amounts = [&](const ReturnRow& r) {
        return doubleReturns ? QStringList{Won(r.total).text(), Won(r.deposit).text(), Won(r.collected).text(), Won(r.balance).text(),
                                           Won(r.discount).text(), Won(r.doubleReturnAmount).text()}
                             : QStringList{Won(r.total).text(), Won(r.deposit).text(), Won(r.collected).text(), Won(r.initialDiscount).text(),
                                           Won(r.discount).text()};
    };
    for (int i = 0; i < result.rows.size(); ++i) {
        const ReturnRow& r = result.rows[i];
        QStringList cells{QString::number(i + 1), r.date,          r.saleDate,   CustomerNumberText(r.customerNumber),
                          r.customerName,         r.productName,   r.extraProducts};
        cells << amounts(r) << r.address << r.sellerName << r.canvasser << "New";
        g.setRow(i + 1, cells);
    }
    AddGridRow(g);
    const int last = g.rowCount() - 1;
    g.setCell(last, 3, "합 계");
    const QStringList sums = amounts(result.sums);
    for (int i = 0; i < sums.size(); ++i)
        g.setCell(last, 7 + i, sums[i]);
    return t;
}
