#include "reports/region_sales.h"

#include "core/db.h"
#include "core/helpers.h"

#include <QHash>
#include <QSet>

namespace {

WhereClause periodAndProduct(const RegionSalesFilter& f, const QString& saleDate) {
    WhereClause w;
    if (!saleDate.isEmpty())
        w.add("u.판매일 = :day", {{"day", DateParam(saleDate)}});
    else
        w.add("u.판매일 between :f and :t", {{"f", DateParam(f.from)}, {"t", DateParam(f.to)}});
    if (!f.productCode.isEmpty())
        w.add("u.품명코드 = :product", {{"product", f.productCode}});
    return w;
}

}  // namespace

RegionSalesResult RunRegionSales(DbConnection& db, const RegionSalesFilter& f) {
    WhereClause w = periodAndProduct(f, QString());
    if (!f.companyCode.isEmpty())
        w.add("u.사업장코드 = :company", {{"company", f.companyCode}});
    const QString inner = QString("select u.판매일 as 판매일, substr(coalesce(%1, ''), 1, 2) as 지역, u.총금액 as 총금액 "
                                  "from 고객 u%2")
                              .arg(MailingAddressSql("u"), w.text());
    const QString sql = f.bySaleDate
                            ? "select 판매일, 지역, count(*) as 수, sum(총금액) as 판매금액 from (" + inner +
                                  ") z group by 지역, 판매일 order by 판매일, 지역"
                            : "select 지역, count(*) as 수, sum(총금액) as 판매금액 from (" + inner +
                                  ") z group by 지역 order by 지역";
    Query q(db);
    q.sql(sql);
    w.bindTo(q);
    q.open();
    RegionSalesResult out;
    for (bool ok = q.first(); ok; ok = q.next()) {
        RegionSalesRow r;
        if (f.bySaleDate)
            r.saleDate = q.text("판매일");
        r.region = q.text("지역");
        r.count = q.number("수");
        r.amount = q.number("판매금액");
        out.count += r.count;
        out.amount += r.amount;
        out.rows << r;
    }
    return out;
}

ReportTable RegionSalesTable(const RegionSalesResult& result, bool bySaleDate) {
    ReportTable t = MakeReportTable({"No", "판매일자", "시  도", "시 군 구", "동 (면)", "시도판매수", "시군구판매수",
                                     "동면판매수", "시도판매금액", "시군구판매금액", "동면판매금액", "구분"},
                                    {30, 65, 50, 80, 70, 70, 70, 70, 100, 100, 100, 0}, {5, 6, 7, 8, 9, 10});
    TextGrid& g = t.grid;
    g.setRowCount(2);
    if (result.rows.isEmpty())
        return t;
    g.setRowCount(1);
    for (int i = 0; i < result.rows.size(); ++i) {
        const RegionSalesRow& r = result.rows[i];
        AddGridRow(g);
        const int row = g.rowCount() - 1;
        g.setCell(row, 0, QString::number(i + 1));
        if (bySaleDate)
            g.setCell(row, 1, r.saleDate);
        g.setCell(row, 2, r.region);
        g.setCell(row, 5, QString::number(r.count));
        g.setCell(row, 8, Won(r.amount).text());
        g.setCell(row, 11, "New");
    }
    AddGridRow(g);
    const int last = g.rowCount() - 1;
    g.setCell(last, 2, "합 계");
    g.setCell(last, 5, Won(result.count).text());
    g.setCell(last, 8, Won(result.amount).text());
    return t;
}

QVector<RegionPart> BreakDownRegion(DbConnection& db, const RegionSalesFilter& f, const QString& prefix,
                                    const QString& saleDate, int level) {
    // The customers whose mailing address begins with the prefix.
    WhereClause w = periodAndProduct(f, saleDate);
    const QString address = MailingAddressSql("u");
    const QString postcode = QString("case substr(coalesce(u.우송지, ''), 1, 1) when '1' then u.주소1우편 "
                                     "when '2' then u.주소2우편 else u.주소3우편 end");
    w.add(QString("(%1) like :prefix escape '\\'").arg(address), {{"prefix", LikeStartsWith(prefix)}});
    Query q(db);
    q.sql(QString("select %1 as 우편, %2 as 주소, u.총금액 from 고객 u%3").arg(postcode, address, w.text()));
    w.bindTo(q);
    q.open();
    struct Sale {
        QString address;
        qint64 amount;
    };
    QVector<Sale> sales;
    QSet<QString> codes;
    for (bool ok = q.first(); ok; ok = q.next()) {
        sales.append({q.text(1), q.number(2)});
        if (!q.text(0).isEmpty())
            codes.insert(q.text(0));
    }
    if (codes.isEmpty())
        return {};
    // The postal rows of those postcodes, in one statement.
    QStringList marks;
    QStringList list(codes.begin(), codes.end());
    list.sort();
    Query p(db);
    for (int i = 0; i < list.size(); ++i)
        marks << QString(":z%1").arg(i);
    p.sql("select sido, gugun, dongri from zipcode.post where zipcode in (" + marks.join(", ") +
          ") order by sido, gugun, dongri");
    for (int i = 0; i < list.size(); ++i)
        p.bind(QString("z%1").arg(i), list[i]);
    p.open();
    QVector<RegionPart> parts;
    QSet<QString> seen;
    for (bool ok = p.first(); ok; ok = p.next()) {
        const QString sido = p.text(0), gugun = p.text(1);
        const QString dong = p.text(2).section(' ', 0, 0);
        const QString name = level == 1 ? gugun : dong;
        const QString match = level == 1 ? sido + " " + gugun : sido + " " + gugun + " " + dong;
        if (seen.contains(match))
            continue;
        seen.insert(match);
        RegionPart part{name, 0, 0};
        for (const Sale& s : sales)
            if (s.address.startsWith(match)) {
                ++part.count;
                part.amount += s.amount;
            }
        if (part.count > 0)
            parts << part;
    }
    return parts;
}

void InsertRegionParts(TextGrid& grid, int row, const QVector<RegionPart>& parts, int level) {
    const int nameCol = level == 1 ? 3 : 4, countCol = level == 1 ? 6 : 7, amountCol = level == 1 ? 9 : 10;
    for (int i = int(parts.size()) - 1; i >= 0; --i) {
        grid.insertRow(row + 1);
        grid.setCell(row + 1, nameCol, parts[i].name);
        grid.setCell(row + 1, countCol, QString::number(parts[i].count));
        grid.setCell(row + 1, amountCol, Won(parts[i].amount).text());
    }
}
