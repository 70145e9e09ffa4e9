// Sales by seller, advances and sales by region on the fixture database.
#include "reports/advances.h"
#include "reports/region_sales.h"
#include "reports/sales_by_seller.h"
#include "reports/tests/report_fixture.h"

#include <QtTest>

using namespace reportfixture;

// Checks report tables as text: rowsOf() picks columns of a table, and each expected string holds
// one row with its cells joined by "|". A slot whose name ends in _data feeds the slot of the same
// name without it. Qt Test runs the slots in the order they are declared, and that order matters:
// the last case of advanceSave() leaves a July 2024 advance for seller 0005 in the shared
// database, which the July case of advanceList() would also pick up if it ran later.
class TestReportSales : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

private slots:
    void initTestCase() {
        // Built once before the first test, so rows written by one test stay visible to the tests
        // after it.
        t = new TestDatabase;
        fill(*t);
    }
    void cleanupTestCase() { delete t; }

    void sellerRows_data() {
        QTest::addColumn<QString>("seller");
        QTest::addColumn<QString>("product");
        // In the first case one sale of 3,000,000,000 is more than a signed 32-bit integer holds
        // (2,147,483,647), so cells and sums need a wider type. The subtotals 1,500,000 and
        // 3,001,000,000 add up to the last row's 3,002,500,000.
        QTest::addColumn<QStringList>("rows");
        // No | number | name | seller | total | deposit | discount | collected | returned again | count | names
        QTest::newRow("every seller, one subtotal per seller")
            << "" << ""
            << QStringList{"1|101-0001|가고객|김판매|1,000,000|100,000|50,000|300,000|0|2|이추가, 박판매",
                           "2|101-0002|나고객|김판매|500,000|50,000|0|100,000|0|0|",
                           "||||1,500,000|150,000|50,000|400,000|0||",
                           "3|103-0001|다고객|박판매|3,000,000,000|0|0|0|200000|0|",
                           "4|104-0001|라고객|박판매|1,000,000|0|0|0|0|1|김판매",
                           "||||3,001,000,000|0|0|0|200,000||",
                           "||합 계||3,002,500,000|150,000|50,000|400,000|200,000||"};
        // Contract 104-0001 belongs to another main seller and is listed because seller 0005 is
        // named as its additional seller. It keeps its own subtotal, 1,000,000, and counts in the
        // total: 1,000,000 + 1,500,000 = 2,500,000.
        QTest::newRow("a seller: additional-seller rows first, under their main seller")
            << "0005" << ""
            << QStringList{"1|104-0001|라고객|박판매|1,000,000|0|0|0|0|1|김판매",
                           "||||1,000,000|0|0|0|0||",
                           "2|101-0001|가고객|김판매|1,000,000|100,000|50,000|300,000|0|2|이추가, 박판매",
                           "3|101-0002|나고객|김판매|500,000|50,000|0|100,000|0|0|",
                           "||||1,500,000|150,000|50,000|400,000|0||",
                           "||합 계||2,500,000|150,000|50,000|400,000|0||"};
        // A product without sales still yields three rows, so a reader of the table can't take an
        // empty result for zero rows.
        QTest::newRow("nothing: empty row, zero subtotal, zero total")
            << "" << "P9"
            << QStringList{"||||||||||", "||||0|0|0|0|0||", "||합 계||0|0|0|0|0||"};
    }
    void sellerRows() {
        QFETCH(QString, seller);
        QFETCH(QString, product);
        QFETCH(QStringList, rows);
        SellerSalesFilter f;
        f.sellerCode = seller;
        f.productCode = product;
        f.bySaleDate = true;
        f.saleFrom = QDate(2024, 7, 1);
        f.saleTo = QDate(2024, 7, 31);
        const ReportTable table = SellerSalesTable(RunSellerSales(t->db(), f));
        // Checked first because rowsOf() below reads up to index 24, the last of the 25 columns.
        QCOMPARE(table.columnCount(), 25);
        QCOMPARE(rowsOf(table, {0, 3, 4, 5, 8, 9, 10, 11, 14, 23, 24}), rows);
    }
    void sellerRowFields() {
        SellerSalesFilter f;
        // The receipt date selects here, not the sale date: the first row was sold on 2024-07-01,
        // outside the range, but its second date, 2024-07-02, lies inside it.
        f.byReceiptDate = true;
        f.receiptFrom = QDate(2024, 7, 2);
        f.receiptTo = QDate(2024, 7, 3);
        const ReportTable table = SellerSalesTable(RunSellerSales(t->db(), f));
        // mid(0, 2) keeps the two detail rows and drops the subtotal and total. The second
        // customer has no telephone number, and the cell then shows just the ")" that otherwise
        // follows the area code.
        QCOMPARE(rowsOf(table, {1, 2, 7, 15, 16, 17, 22}).mid(0, 2),
                 (QStringList{"2024-07-01|2024-07-02|정수기|02)555-0101|서울 강남구 역삼동 1|800101-1234567|최섭외",
                              "2024-07-03|2024-07-03|비데|)|경기 수원시 팔달구 매산로 3||"}));
    }

    void advanceList_data() {
        QTest::addColumn<int>("dates");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("seller");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("atMost");
        QTest::addColumn<QStringList>("rows");
        // The enum travels through the data table as an int and is cast back in advanceList().
        const int between = int(AdvanceFilter::Dates::Between), before = int(AdvanceFilter::Dates::Before);
        // "At most 0" taken literally would drop both rows, so their presence shows that a zero
        // amount sets no limit. The sum is 100,000 + 250,000 = 350,000.
        QTest::newRow("dates swapped, amount 0 ignored, rows without seller left out")
            << between << QDate(2024, 7, 31) << QDate(2024, 7, 1) << "" << "0" << true
            << QStringList{"        1|김판매|2024-07-05|100,000|7월 가불", "        2|박판매|2024-07-10|250,000|출장비",
                           "||||", "|합 계|2건|350,000|"};
        // The limit itself is included: an advance of exactly 1,000 passes "at most 1,000". The
        // amount is given as typed, with its thousands separator.
        QTest::newRow("at most 1,000")
            << before << QDate(2024, 7, 31) << QDate() << "" << "1,000" << true
            << QStringList{"        1|김판매|2024-06-30|1,000|식대", "||||", "|합 계|1건|1,000|"};
        // The same seller's 1,000 of 2024-06-30 also falls after the start date, so only the
        // amount limit removes it; the 100,000 equal to the limit stays.
        QTest::newRow("at least 100,000 for one seller")
            << int(AdvanceFilter::Dates::After) << QDate(2024, 6, 1) << QDate() << "0005" << "100,000" << false
            << QStringList{"        1|김판매|2024-07-05|100,000|7월 가불", "||||", "|합 계|1건|100,000|"};
        // An empty list still ends in the blank row and a total row with a count of 0.
        QTest::newRow("none") << int(AdvanceFilter::Dates::On) << QDate(2024, 1, 1) << QDate() << "" << "" << true
                              << QStringList{"||||", "|합 계|0건|0|"};
    }
    void advanceList() {
        QFETCH(int, dates);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, seller);
        QFETCH(QString, amount);
        QFETCH(bool, atMost);
        QFETCH(QStringList, rows);
        AdvanceFilter f;
        f.dates = AdvanceFilter::Dates(dates);
        f.from = from;
        f.to = to;
        f.sellerCode = seller;
        f.amountText = amount;
        f.atMost = atMost;
        QCOMPARE(rowsOf(AdvancesTable(ListAdvances(t->db(), f)), {0, 1, 2, 3, 4}), rows);
    }

    void advanceSave_data() {
        QTest::addColumn<QString>("seller");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("says");
        QTest::newRow("all sellers: refused with the reason") << "모두" << "10,000" << false << "모두";
        // The second character is the letter O, not a zero, so the text must be refused rather
        // than read as a shorter number.
        QTest::newRow("not an amount") << "김판매 [0005]" << "1O,000" << false << "지급금액";
        QTest::newRow("zero") << "김판매 [0005]" << "0" << false << "지급금액";
        QTest::newRow("saved") << "김판매 [0005]" << "1,234,567" << true << "";
    }
    void advanceSave() {
        QFETCH(QString, seller);
        QFETCH(QString, amount);
        QFETCH(bool, saved);
        QFETCH(QString, says);
        // Clears what an earlier case saved, so that the row count below, 0 or 1, speaks for this
        // attempt alone.
        t->exec("delete from 가불 where 지급내용 = '저장 시험'");
        // The description has blanks at both ends, while the query below looks for it without
        // them, so saving has to trim it.
        AdvanceEntry e{seller, QDate(2024, 7, 20), amount, " 저장 시험 ", "0003"};
        const AdvanceSaveResult r = SaveAdvance(t->db(), e);
        QCOMPARE(r.saved, saved);
        // A refusal must name its cause, so the message has to contain the word given; a
        // successful save must leave the message empty.
        QVERIFY2(says.isEmpty() ? r.message.isEmpty() : r.message.contains(says), qPrintable(r.message));
        Query q(t->db());
        q.sql("select 담당코드, 지급일자, 지급금액, 사업장코드 from 가불 where 지급내용 = :c").bind("c", "저장 시험").open();
        QCOMPARE(q.rowCount(), saved ? 1 : 0);
        if (saved) {
            // The seller text is reduced to the code in its brackets and the amount to a plain
            // number, 1,234,567 becoming 1234567.
            QCOMPARE(q.text(0) + "|" + q.text(1) + "|" + QString::number(q.number(2)) + "|" + q.text(3),
                     QString("0005|2024-07-20|1234567|0003"));
        }
    }

    void regionRows_data() {
        QTest::addColumn<bool>("byDate");
        // Both groupings must reach the same total, 4 sales and 3,002,500,000. The three dated
        // rows of the second case, 1,000,000 + 3,000,000,000 + 1,000,000, make up the
        // 3,002,000,000 that the first case shows in one row.
        QTest::addColumn<QStringList>("rows");
        // one pass: the total is the sum of the rows, not twice it
        QTest::newRow("by region") << false
                                   << QStringList{"1||경기|1|500,000|New", "2||서울|3|3,002,000,000|New",
                                                  "||합 계|4|3,002,500,000|"};
        QTest::newRow("by date and region")
            << true
            << QStringList{"1|2024-07-01|서울|1|1,000,000|New", "2|2024-07-03|경기|1|500,000|New",
                           "3|2024-07-03|서울|1|3,000,000,000|New", "4|2024-07-05|서울|1|1,000,000|New",
                           "||합 계|4|3,002,500,000|"};
    }
    void regionRows() {
        QFETCH(bool, byDate);
        QFETCH(QStringList, rows);
        RegionSalesFilter f{QDate(2024, 7, 1), QDate(2024, 7, 31), "", "", byDate};
        QCOMPARE(rowsOf(RegionSalesTable(RunRegionSales(t->db(), f), byDate), {0, 1, 2, 5, 8, 11}), rows);
    }
    void regionBreakdown() {
        RegionSalesFilter f{QDate(2024, 7, 1), QDate(2024, 7, 31), "", "", false};
        ReportTable table = RegionSalesTable(RunRegionSales(t->db(), f), false);
        // The order of the two inserts matters. The first puts the districts below table row 1,
        // and only then is row 2 the district that the second call breaks down one level further.
        // Its two parts, 3,000,000,000 and 1,000,000, add up to that district's 3,001,000,000.
        InsertRegionParts(table, 1, BreakDownRegion(t->db(), f, "서울", "", 1), 1);
        InsertRegionParts(table, 2, BreakDownRegion(t->db(), f, "서울 강남구", "", 2), 2);
        QCOMPARE(rowsOf(table, {2, 3, 4, 6, 7, 9, 10}),
                 (QStringList{"경기||||||", "서울||||||", "|강남구||2||3,001,000,000|", "||삼성동||1||3,000,000,000",
                              "||역삼동||1||1,000,000", "|종로구||1||1,000,000|", "합 계||||||"}));
        // A date-grouped row breaks down that date only; a prefix with LIKE
        // characters matches them literally.
        QCOMPARE(BreakDownRegion(t->db(), f, "서울", "2024-07-05", 1).size(), 1);
        QCOMPARE(BreakDownRegion(t->db(), f, "서%", "", 1).size(), 0);
    }
};

QTEST_MAIN(TestReportSales)
#include "reports/tests/test_report_sales.moc"
