/*
 * Reads the choices of the report window's filters from the database and describes its grids. The
 * functions that return line lists put "모두" first and keep a row's code inside its text, so a
 * chosen line can be turned back into a code, as CompanyFilterCode does. Consultants returns plain
 * pairs instead. GridLayoutOf needs no database: it maps a grid name to titles, widths, numeric
 * columns and the totals flag.
 */
#include "reports/report_window_lists.h"

#include "core/db.h"
#include "core/helpers.h"
#include "reports/discounts_income.h"


// Columns are read by position (0, 1 and 10) from "select *", so the column order of 자사 decides
// what a line shows. With ten columns or fewer the third part stays empty instead of being read
// past the end.
QStringList CompanyFilterLines(DbConnection& db) {
    Query q(db);
    q.sql("select * from 자사").open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next())
        lines.prepend(q.text(0) + " | " + q.text(1) + " | " + (q.columnCount() > 10 ? q.text(10) : QString()));
    // Added after the loop, because each prepended row would otherwise land above it.
    lines.prepend("모두");
    return lines;
}

// Relies on the bars written by CompanyFilterLines: index 2 is the third part. RunReturns and
// RunSellerSales take an empty code as no company condition.
QString CompanyFilterCode(const QString& line) {
    if (line == "모두")
        return {};
    return GetDelimitedField(line, '|', 2);
}

QStringList SellerLines(DbConnection& db) {
    Query q(db);
    // The bound is strict and passed as text with its leading zeros: "0004" itself is left out,
    // "0005" passes.
    q.sql("select 담당코드, 담당명 from 담당 where 담당코드 > :c order by 담당명").bind(":c", "0004").open();
    QStringList out{"모두"};
    for (q.first(); !q.eof(); q.next())
        out << q.text(1) + " [" + q.text(0) + "]";
    return out;
}

QStringList CanvasserLines(DbConnection& db) {
    Query q(db);
    q.sql("select 섭외코드, 섭외자 from 섭외 order by 섭외자").open();
    QStringList out{"모두"};
    for (q.first(); !q.eof(); q.next())
        out << q.text(1) + " [" + q.text(0) + "]";
    return out;
}

// The price is a bare number without separators, as in "정수기 : 1000000 [P1]".
QStringList ProductLines(DbConnection& db) {
    Query q(db);
    q.sql("select 품목명, 금액, 품명코드 from 품목 order by 품목명").open();
    QStringList out{"모두"};
    for (q.first(); !q.eof(); q.next())
        out << q.text(0) + " : " + QString::number(q.number(1)) + " [" + q.text(2) + "]";
    return out;
}

QStringList CollectionKindLines(DbConnection& db) {
    QStringList out{"모두"};
    for (const CollectionKind& k : CollectionKinds(db))
        out << k.item();
    return out;
}

// There is no "모두" entry here, so index 0 is already a consultant.
QVector<Consultant> Consultants(DbConnection& db) {
    Query q(db);
    q.sql("select 상담코드, 상담자 from 상담 order by 상담코드").open();
    QVector<Consultant> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.text(0), q.text(1)});
    return out;
}

// For 2024-07-15 this gives 2024-07-01; on the first of a month the period is that single day.
QDate DefaultPeriodStart(const QDate& today) { return QDate(today.year(), today.month(), 1); }

namespace {
struct Col {
    const char* title;
    int width;
};
// Pairing title and width in one Col keeps both lists the same length. The amounts are zero-based
// positions in cols, so inserting a column means shifting the indexes after it.
ReportGridLayout layoutOf(std::initializer_list<Col> cols, QVector<int> amounts, bool totals) {
    ReportGridLayout l;
    for (const Col& c : cols) {
        l.titles << QString::fromUtf8(c.title);
        l.widths << c.width;
    }
    l.amountColumns = std::move(amounts);
    l.totalsRow = totals;
    return l;
}
}  // namespace

ReportGridLayout GridLayoutOf(const QString& g) {
    if (g == "sgAPay")
        return layoutOf({{"No", 40}, {"판매사원", 140}, {"지급일자", 60}, {"지급금액", 80}, {"지급내용", 600}}, {}, true);
    // Titles, order and widths match the 25 columns of SellerSalesTable.
    if (g == "sgAgent")
        return layoutOf({{"No", 35},        {"판매일자", 70},   {"접수일자", 70}, {"고객번호", 58},   {"고객성명", 80},
                         {"판매자", 100},   {"판매자코드", 0},  {"품목명", 120},  {"총금액", 110},    {"계약금", 80},
                         {"초기할인", 90},  {"수금액", 110},    {"반입일", 60},   {"반반입일", 60},   {"반반입액", 100},
                         {"전화번호", 80},  {"주소", 280},      {"주민번호", 90}, {"상태", 30},       {"추가담당", 0},
                         {"담당코드", 0},   {"추가담당명", 0},  {"섭외자", 60},   {"담당수", 40},     {"담당자명", 40}},
                        {}, true);
    if (g == "sgZone")
        return layoutOf({{"No", 30}, {"판매일자", 65}, {"시  도", 50}, {"시 군 구", 80}, {"동 (면)", 70},
                         {"시도판매수", 70}, {"시군구판매수", 70}, {"동면판매수", 70}, {"시도판매금액", 100},
                         {"시군구판매금액", 100}, {"동면판매금액", 100}, {"구분", 0}},
                        {}, true);
    // Indexes 7 to 11 run from 금액 to 할인액. The columns match those ReturnsTable builds for single
    // returns, and sgBanBan those for double returns.
    if (g == "sgBanpum")
        return layoutOf({{"No", 30}, {"반품일자", 65}, {"판매일자", 65}, {"고객번호", 60}, {"고객명", 70}, {"품 명", 100},
                         {"추가품명", 100}, {"금  액", 90}, {"계약금", 70}, {"수금액", 90}, {"초기할인", 70},
                         {"할인액", 70}, {"주소", 240}, {"판매자", 110}, {"섭외자", 110}, {"구분", 0}},
                        {7, 8, 9, 10, 11}, true);
    if (g == "sgBanBan")
        return layoutOf({{"No", 30}, {"반반입일", 65}, {"판매일자", 65}, {"고객번호", 70}, {"고객명", 70}, {"품  명", 100},
                         {"추가품명", 100}, {"금  액", 90}, {"계약금", 70}, {"수금액", 90}, {"잔  액", 90},
                         {"할인액", 70}, {"반반입액", 75}, {"주  소", 240}, {"판매자", 110}, {"섭외자", 110}, {"구분", 0}},
                        {7, 8, 9, 10, 11, 12}, true);
    if (g == "sgZan")
        return layoutOf({{"No", 35}, {"접수일자", 65}, {"고객번호", 58}, {"고객성명", 80}, {"판매자", 75}, {"판매자코드", 0},
                         {"품목명", 120}, {"총금액", 110}, {"계약금", 70}, {"수금액", 110}, {"잔액", 110}, {"구분", 0}},
                        {7, 8, 9, 10}, true);
    if (g == "sgHalin")
        return layoutOf({{"No", 35}, {"정리일자", 65}, {"고객번호", 58}, {"고객성명", 80}, {"총금액", 100}, {"수금액", 80},
                         {"할인액", 80}, {"잔액", 80}, {"구분", 0}},
                        {4, 5, 6, 7}, true);
    if (g == "sgIncom")
        return layoutOf({{"No", 35}, {"고객번호", 65}, {"성  명", 90}, {"입금액", 80}, {"입금일자", 70}, {"정리일자", 70},
                         {"총금액", 80}, {"잔  액", 80}, {"수금구분", 90}, {"납부자번호", 90}, {"자료구분", 0}},
                        {3, 6, 7}, true);
    if (g == "sgCall")
        return layoutOf({{"번호", 35}, {"고객번호", 58}, {"고객명", 80}, {"통화일자", 65}, {"통화시간", 60}, {"내용", 600},
                         {"약속일자", 65}, {"상담자", 80}, {"구분", 0}},
                        {}, false);
    // Columns 12 and 13 are counts rather than money; they are listed so that 10 sorts after 9.
    if (g == "sgMisu")
        return layoutOf({{"No", 35},       {"선택", 50},     {"고객번호", 55},   {"성  명", 90},    {"주민번호", 90},
                         {"주  소", 350},  {"수금액", 70},   {"잔  액", 70},     {"월약정액", 70},  {"판매일", 70},
                         {"예정일", 70},   {"납부일자", 70}, {"납부회차", 60},   {"연체일수", 60},  {"담당명", 120},
                         {"담당코드", 0},  {"사업장코드", 0}, {"추가담당", 100}, {"섭외자", 70},    {"구분", 0},
                         {"휴대폰", 80}},
                        {6, 7, 8, 12, 13}, false);
    return {};
}
