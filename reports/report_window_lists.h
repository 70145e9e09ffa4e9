// The lookup lists of the report window and the rules every report shares:
// the item texts of the company, seller, canvasser, product, collection-kind
// and consultant lists, the default periods and the old grid layouts.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class DbConnection;

// "모두", then one CompanyFilterLine (업체명 | 대표자 | 사업장코드) per 자사 row,
// bottom-up (each line was inserted at the top).
QStringList CompanyFilterLines(DbConnection& db);
// The workplace code a company line filters on; empty for "모두" or no code.
QString CompanyFilterCode(const QString& line);
// "모두", then 담당명 [코드] of the sellers (codes above "0004") by name.
QStringList SellerLines(DbConnection& db);
// "모두", then 섭외자 [코드] by name.
QStringList CanvasserLines(DbConnection& db);
// "모두", then 품목명 : 금액 [품명코드] by name.
QStringList ProductLines(DbConnection& db);
// "모두", then 코드 - 명칭[담당코드] of the collection kinds.
QStringList CollectionKindLines(DbConnection& db);
struct Consultant {
    QString code;
    QString name;
};
// The consultants (상담) by code.
QVector<Consultant> Consultants(DbConnection& db);

// The default period: the first of the month of `today` to `today`.
QDate DefaultPeriodStart(const QDate& today);

// The title row and column widths (pixels; 0 hides the column, whose cells
// still carry data) of a report grid by its name ("sgIncom"), its amount
// columns (sorted by value) and whether its last row is a totals row that
// stays in place when sorting.  Empty titles for an unknown name.
struct ReportGridLayout {
    QStringList titles;
    QVector<int> widths;
    QVector<int> amountColumns;
    bool totalsRow = false;
};
ReportGridLayout GridLayoutOf(const QString& gridName);
