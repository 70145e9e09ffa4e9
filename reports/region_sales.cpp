/*
 * Counts and sums contracts by the start of their mailing address and shows them as a table whose
 * rows can be opened further. The first level is grouped by the database. A breakdown instead
 * loads the matching contracts, looks up their postcodes for candidate place names and matches
 * those names against the addresses in memory. The resulting parts are then inserted under the row
 * they came from, in columns the first table leaves blank.
 */
#include "reports/region_sales.h"

#include "core/db.h"
#include "core/helpers.h"

#include <QHash>
#include <QSet>

namespace {

// A given sale date replaces the whole period, which is how a row of the per-date table is broken
// down for its own day only. The conditions expect the customer table under the alias u.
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
    // The region is computed in an inner select so that the outer one can group by its name. The
    // coalesce collects contracts without an address under an empty region.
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
        // The statement without date grouping has no 판매일 column, so it is read only in the other
        // case.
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

// Lays out one row per region, or per date and region, and leaves the district and town cells
// blank for InsertRegionParts to fill in rows of its own.
ReportTable RegionSalesTable(const RegionSalesResult& result, bool bySaleDate) {
    ReportTable t({{"No", ColumnKind::Text, 30},
                   {"판매일자", ColumnKind::Date, 65, "date"},
                   {"시  도", ColumnKind::Text, 50, "region"},
                   {"시 군 구", ColumnKind::Text, 80, "district"},
                   {"동 (면)", ColumnKind::Text, 70, "town"},
                   {"시도판매수", ColumnKind::Number, 70, "regionCount"},
                   {"시군구판매수", ColumnKind::Number, 70, "districtCount"},
                   {"동면판매수", ColumnKind::Number, 70, "townCount"},
                   {"시도판매금액", ColumnKind::Amount, 100, "regionAmount"},
                   {"시군구판매금액", ColumnKind::Amount, 100, "districtAmount"},
                   {"동면판매금액", ColumnKind::Amount, 100, "townAmount"},
                   {"구분", ColumnKind::Text, 0}},
                  1);
    // An empty result gives a single blank row and no totals row.
    if (result.rows.isEmpty()) {
        t.appendRow();
        return t;
    }
    for (int i = 0; i < result.rows.size(); ++i) {
        const RegionSalesRow& r = result.rows[i];
        const int row = t.appendRow();
        t.setValue(row, "No", i + 1);
        if (bySaleDate)
            t.setValue(row, "date", DateCell(r.saleDate));
        t.setValue(row, "region", r.region);
        t.setValue(row, "regionCount", r.count);
        t.setValue(row, "regionAmount", WonCell(r.amount));
        t.setValue(row, "구분", QString("New"));
    }
    const int last = t.appendRow();
    t.setValue(last, "region", QString("합 계"));
    t.setValue(last, "regionCount", result.count);
    t.setValue(last, "regionAmount", WonCell(result.amount));
    return t;
}

// Level 1 yields districts and any other level neighbourhoods. The postal table only proposes
// names; the counts and amounts come from comparing address texts.
QVector<RegionPart> BreakDownRegion(DbConnection& db, const RegionSalesFilter& f, const QString& prefix,
                                    const QString& saleDate, int level) {
    // The customers whose mailing address begins with the prefix.
    WhereClause w = periodAndProduct(f, saleDate);
    const QString address = MailingAddressSql("u");
    // Makes the same choice by 우송지 as MailingAddressSql, so that the postcode belongs to the
    // address it is read with. The two must change together.
    const QString postcode = QString("case substr(coalesce(u.우송지, ''), 1, 1) when '1' then u.주소1우편 "
                                     "when '2' then u.주소2우편 else u.주소3우편 end");
    // The address is a case expression, hence the brackets around it. The escape clause makes the
    // backslash the escape character within the pattern.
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
        // A contract without a postcode is still kept, since it can match by address a name that
        // another contract's postcode brings in.
        sales.append({q.text(1), q.number(2)});
        if (!q.text(0).isEmpty())
            codes.insert(q.text(0));
    }
    // Without any postcode there are no names to try, and the list in the next statement would be
    // an empty "in ()", which is not valid SQL.
    if (codes.isEmpty())
        return {};
    // The postal rows of those postcodes, in one statement.
    QStringList marks;
    QStringList list(codes.begin(), codes.end());
    // A hash set has no fixed order; sorting gives the same codes the same parameter positions
    // each time.
    list.sort();
    Query p(db);
    // Three codes give ":z0, :z1, :z2", and the loop after the statement binds them under the same
    // numbers.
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
        // Only the first word of dongri counts, so "역삼동 12" gives "역삼동".
        const QString dong = p.text(2).section(' ', 0, 0);
        const QString name = level == 1 ? gugun : dong;
        // The match text includes the upper levels, as in "서울 강남구 역삼동", so places of the same name
        // in different districts stay apart.
        const QString match = level == 1 ? sido + " " + gugun : sido + " " + gugun + " " + dong;
        // Many postal rows reduce to the same place; without this check its contracts would be
        // listed once per row.
        if (seen.contains(match))
            continue;
        seen.insert(match);
        RegionPart part{name, 0, 0};
        for (const Sale& s : sales)
            if (s.address.startsWith(match)) {
                ++part.count;
                part.amount += s.amount;
            }
        // A place proposed by a postcode but found at the start of no address is dropped.
        if (part.count > 0)
            parts << part;
    }
    return parts;
}

void InsertRegionParts(ReportTable& table, int row, const QVector<RegionPart>& parts, int level) {
    const QString name = level == 1 ? "district" : "town";
    // Each part goes in directly below `row`, pushing down those already inserted, so the loop
    // runs backwards: for parts A and B, B goes in first and A then lands above it.
    for (int i = int(parts.size()) - 1; i >= 0; --i) {
        table.insertRow(row + 1);
        table.setValue(row + 1, name, parts[i].name);
        // The level's field name doubles as the stem of its number fields: "town" leads to
        // "townCount" and "townAmount".
        table.setValue(row + 1, name + "Count", parts[i].count);
        table.setValue(row + 1, name + "Amount", WonCell(parts[i].amount));
    }
}
