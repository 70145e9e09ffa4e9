// Sales by region: the contracts of a period counted and summed by the first
// two characters of the mailing address, optionally per sale date; a region
// row breaks down into its districts and a district row into its
// neighbourhoods through the postal table.
#pragma once

#include "reports/report_filters.h"

#include <QDate>
#include <QString>
#include <QVector>

class DbConnection;

struct RegionSalesFilter {
    QDate from, to;
    QString companyCode;
    QString productCode;
    bool bySaleDate = true;
};

struct RegionSalesRow {
    QString saleDate;      // empty without date grouping
    QString region;
    qint64 count = 0;
    qint64 amount = 0;
};

struct RegionSalesResult {
    QVector<RegionSalesRow> rows;
    qint64 count = 0, amount = 0;
};

// One statement, one pass over the period.  Throws DbError.
RegionSalesResult RunRegionSales(DbConnection& db, const RegionSalesFilter& filter);
// 12 columns; the rows, then "합 계" with the count and amount sums.  The
// fields a breakdown reads and fills: "date", "region", "district", "town",
// and each of the last three with "Count" and "Amount".
ReportTable RegionSalesTable(const RegionSalesResult& result, bool bySaleDate);

// A breakdown of one row: the districts of a region (level 1) or the
// neighbourhoods of a district (level 2), in the order of the postal table.
struct RegionPart {
    QString name;          // gugun (level 1) or dong (level 2)
    qint64 count = 0, amount = 0;
};
// `prefix` is the region text ("서울") or region + " " + district; `saleDate`
// the row's date (date grouping) or empty for the period.  Two statements:
// the customers under the prefix and the postal rows of their postcodes.
QVector<RegionPart> BreakDownRegion(DbConnection& db, const RegionSalesFilter& filter, const QString& prefix,
                                    const QString& saleDate, int level);
// Inserts the parts under row `row` (into the district or the
// neighbourhood fields), in the parts' order.
void InsertRegionParts(ReportTable& table, int row, const QVector<RegionPart>& parts, int level);
