// Returns, double returns, balances, discounts, income and the call log on
// the fixture database, with the customer-number ranges they share.
#include "reports/balances.h"
#include "reports/call_log_report.h"
#include "reports/discounts_income.h"
#include "reports/returns_report.h"
#include "reports/tests/report_fixture.h"

#include <QtTest>

using namespace reportfixture;

// Qt needs this to carry a NumberRange in a test data column. It has to stand at global scope,
// before the first addColumn<NumberRange>.
Q_DECLARE_METATYPE(NumberRange)

class TestReportLists : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;
    // The period shared by the filters below. The call log uses it twice, for the calls and for
    // the promise dates.
    const QDate july1{2024, 7, 1}, july31{2024, 7, 31};

private slots:
    // One database serves all slots, so the expected rows hold only while no slot changes it.
    void initTestCase() {
        t = new TestDatabase;
        fill(*t);
    }
    void cleanupTestCase() { delete t; }

    void returnsRows_data() {
        QTest::addColumn<NumberRange>("range");
        QTest::addColumn<QString>("seller");
        QTest::addColumn<QStringList>("rows");
        // Both rows begin with their running number in the full list. The filtered cases below
        // reuse them with that first character replaced.
        const QString ra = "1|2024-07-06|2024-07-05|104-0001|라고객|정수기||1,000,000|0|0|0|0|서울특별시 종로구 1|박판매||New";
        const QString rb = "2|2024-07-10|2024-07-03|101-0002|나고객|비데|필터, 설치|500,000|50,000|100,000|0|0|"
                           "경기 수원시 팔달구 매산로 3|김판매||New";
        // The records are followed by a row of empty cells and then the totals: 1,000,000 +
        // 500,000 = 1,500,000.
        QTest::newRow("all") << NumberRange{} << ""
                             << QStringList{ra, rb, "|||||||||||||||", "|||합 계||||1,500,000|50,000|100,000|0|0||||"};
        // Numbering runs over the rows left after filtering, so the second return becomes number
        // 1. The replacement works on a copy because rb is const and is needed again.
        QTest::newRow("equal ends: the numbers beginning with 101")
            << NumberRange{"101", "", "101", ""} << ""
            << QStringList{QString(rb).replace(0, 1, "1"), "|||||||||||||||", "|||합 계||||500,000|50,000|100,000|0|0||||"};
        // A lone lower prefix is filled up with 0000 and a lone upper one with 9999. 104-0001
        // reads as 1040001 and is inside, while 101-0002 reads as 1010002 and is below the range.
        QTest::newRow("lone prefixes 102 to 104: 1020000 to 1049999")
            << NumberRange{"102", "", "104", ""} << ""
            << QStringList{ra, "|||||||||||||||", "|||합 계||||1,000,000|0|0|0|0||||"};
        QTest::newRow("seller") << NumberRange{} << "0005"
                                << QStringList{QString(rb).replace(0, 1, "1"), "|||||||||||||||",
                                               "|||합 계||||500,000|50,000|100,000|0|0||||"};
    }
    void returnsRows() {
        QFETCH(NumberRange, range);
        QFETCH(QString, seller);
        QFETCH(QStringList, rows);
        ReturnsFilter f;
        f.from = july1;
        f.to = july31;
        f.numbers = range;
        f.sellerCode = seller;
        // The flag picks the table layout and has to agree with doubleReturns in the filter, which
        // is left at its default here.
        const ReportTable table = ReturnsTable(RunReturns(t->db(), f), false);
        QCOMPARE(rowsOf(table, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), rows);
    }
    void doubleReturnsRows() {
        ReturnsFilter f;
        // The double returns need both the filter field and the true passed to ReturnsTable.
        // Column 16 is read only in this layout.
        f.doubleReturns = true;
        f.from = july1;
        f.to = july31;
        const ReportTable table = ReturnsTable(RunReturns(t->db(), f), true);
        // 3,000,000,000 does not fit in a signed 32-bit integer, so this row also shows that
        // amounts stay exact: 3,000,000,000 + 200,000 = 3,000,200,000.
        QCOMPARE(rowsOf(table, {0, 1, 3, 4, 6, 7, 10, 12, 14, 15, 16}),
                 (QStringList{"1|2024-07-12|103-0001|다고객|필터|3,000,200,000|3,000,000,000|200,000|박판매|최섭외|New",
                              "||||||||||", "||합 계|||3,000,200,000|3,000,000,000|200,000|||"}));
    }

    void balancesRows_data() {
        QTest::addColumn<NumberRange>("range");
        QTest::addColumn<bool>("instalments");
        QTest::addColumn<QStringList>("rows");
        // The last two cells are the instalment balance and its mark. The mark appears where that
        // balance differs from the balance before it: 540,000 against 640,000 is marked, 350,000
        // against 350,000 is not. The totals row leaves both cells empty.
        QTest::newRow("with the instalment balance and its mark")
            << NumberRange{} << true
            << QStringList{"1|101-0001|가고객|1,000,000|540,000|640,000|이상",
                           "2|101-0002|나고객|500,000|350,000|350,000|",
                           "3|103-0001|다고객|3,000,000,000|3,000,000,000|0|이상",
                           "4|104-0001|라고객|1,000,000|1,000,000|1,000,000|",
                           "5|201-0001|마고객|500,000|500,000|0|이상",
                           "6|102-0001|바고객|800,000|800,000|0|이상",
                           "||||||",
                           "||합  계|3,003,800,000|3,003,190,000||"};
        // The range runs from 1020000 to 1039999. 103-0001 is listed before 102-0001, so the
        // running number follows the order of the result and not the customer number.
        QTest::newRow("range 102 to 103")
            << NumberRange{"102", "", "103", ""} << false
            << QStringList{"1|103-0001|다고객|3,000,000,000|3,000,000,000", "2|102-0001|바고객|800,000|800,000",
                           "||||", "||합  계|3,000,800,000|3,000,800,000"};
        // With sequence numbers given, the range is 1010002 to 2010001 and both ends belong to it.
        // Only 101-0001 falls out, which lowers the totals by 1,000,000 and 540,000 to
        // 3,002,800,000 and 3,002,650,000.
        QTest::newRow("exact sequence bounds")
            << NumberRange{"101", "0002", "201", "0001"} << false
            << QStringList{"1|101-0002|나고객|500,000|350,000", "2|103-0001|다고객|3,000,000,000|3,000,000,000",
                           "3|104-0001|라고객|1,000,000|1,000,000", "4|201-0001|마고객|500,000|500,000",
                           "5|102-0001|바고객|800,000|800,000", "||||", "||합  계|3,002,800,000|3,002,650,000"};
    }
    void balancesRows() {
        QFETCH(NumberRange, range);
        QFETCH(bool, instalments);
        QFETCH(QStringList, rows);
        BalancesFilter f;
        f.from = july1;
        f.to = july31;
        f.numbers = range;
        f.withInstalmentBalance = instalments;
        const ReportTable table = BalancesTable(RunBalances(t->db(), f), instalments);
        // The instalment balance and its mark are the two extra columns at the end, 12 and 13.
        // They exist only when the flag is passed to BalancesTable, so they are added to the
        // compared columns under the same condition.
        QCOMPARE(table.columnCount(), instalments ? 14 : 12);
        QVector<int> cols{0, 2, 3, 7, 10};
        if (instalments)
            cols << 12 << 13;
        QCOMPARE(rowsOf(table, cols), rows);
    }

    void discountRows() {
        // The instalment with a discount but paid 0 is not a discount row.
        const ReportTable table = DiscountsTable(RunDiscounts(t->db(), {july1, july31, ""}));
        // A single record remains, so the totals row repeats its amounts. The blank row stands
        // between them even then.
        QCOMPARE(rowsOf(table, {0, 1, 2, 3, 4, 5, 6, 7, 8}),
                 (QStringList{"1|2024-07-12|101-0001|가고객|1,000,000|300,000|5,000|540,000|New", "||||||||",
                              "|||합 계|1,000,000|300,000|5,000|540,000|"}));
    }

    // Without a kind the total is 4 x 50,500 + 100,000 = 302,000. The row of 101-0002 has no kind
    // name and is still listed.
    void incomeRows_data() {
        QTest::addColumn<NumberRange>("range");
        QTest::addColumn<QString>("collector");
        QTest::addColumn<QStringList>("rows");
        // Rows paid 0 are left out and not numbered; no gap before the totals.
        QTest::newRow("all kinds") << NumberRange{} << ""
                                   << QStringList{"1|101-0001|50,500|2024-07-11|CMS", "2|101-0001|50,500|2024-07-12|지로",
                                                  "3|101-0001|50,500|2024-07-13|CMS", "4|101-0001|50,500|2024-07-14|지로",
                                                  "5|101-0002|100,000|2024-07-21|", "||||", "|합 계|302,000||"};
        // Only the two rows of kind 0001 stay, renumbered from 1: 2 x 50,500 = 101,000.
        QTest::newRow("one kind") << NumberRange{} << "0001"
                                  << QStringList{"1|101-0001|50,500|2024-07-12|지로", "2|101-0001|50,500|2024-07-14|지로",
                                                 "||||", "|합 계|101,000||"};
        // An empty lower end leaves the range open downwards, and the upper end 101-0001 is itself
        // included. Code 0000 then keeps the CMS rows.
        QTest::newRow("only an upper bound") << NumberRange{"", "", "101", "0001"} << "0000"
                                             << QStringList{"1|101-0001|50,500|2024-07-11|CMS",
                                                            "2|101-0001|50,500|2024-07-13|CMS", "||||", "|합 계|101,000||"};
    }
    void incomeRows() {
        QFETCH(NumberRange, range);
        QFETCH(QString, collector);
        QFETCH(QStringList, rows);
        const QVector<CollectionKind> kinds = CollectionKinds(t->db());
        // A failed QCOMPARE returns from the slot, so kinds[0] is read only when the list has
        // entries. The code in brackets in its item text is what the collector filter takes.
        QCOMPARE(kinds.size(), 2);
        QCOMPARE(kinds[0].item(), QString("1 - CMS[0000]"));
        // The fields are filled by position, so a change of their order in IncomeFilter has to be
        // followed here.
        IncomeFilter f{july1, july31, "", range, collector};
        QCOMPARE(rowsOf(IncomeTable(RunIncome(t->db(), f, kinds)), {0, 1, 3, 5, 8}), rows);
    }

    void callRows_data() {
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("promise");
        QTest::addColumn<QString>("consultant");
        QTest::addColumn<QStringList>("rows");
        // This row is number 1 both in the full list and in the promise case, so one constant
        // serves both.
        const QString a = "1|101-0001|가고객|2024-07-02|10:15|입금 약속|2024-07-20|정상담|New";
        QTest::newRow("all") << "" << false << ""
                             << QStringList{a, "2|103-0001|다고객|2024-07-02|11:00|부재|||New",
                                            "3|999-0001||2024-07-03|09:05|번호 없음|2024-08-01|정상담|New"};
        // The promise of 2024-08-01 lies outside July, and the call without a promise date drops
        // out as well.
        QTest::newRow("promise dates in July") << "" << true << "" << QStringList{a};
        QTest::newRow("company 0002") << "0002" << false << ""
                                      << QStringList{"1|999-0001||2024-07-03|09:05|번호 없음|2024-08-01|정상담|New"};
        // No match gives one row of nine empty cells, not a table without rows.
        QTest::newRow("nothing: one empty row") << "" << false << "C77" << QStringList{"||||||||"};
    }
    void callRows() {
        QFETCH(QString, company);
        QFETCH(bool, promise);
        QFETCH(QString, consultant);
        QFETCH(QStringList, rows);
        CallLogFilter f;
        f.from = july1;
        f.to = july31;
        f.companyCode = company;
        f.consultantCode = consultant;
        f.byPromise = promise;
        // The promise range is set in every case but takes effect only with byPromise: the full
        // list still shows the promise of 2024-08-01.
        f.promiseFrom = july1;
        f.promiseTo = july31;
        QCOMPARE(rowsOf(CallLogTable(RunCallLog(t->db(), f)), {0, 1, 2, 3, 4, 5, 6, 7, 8}), rows);
    }

    void sortingByAmountValue() {
        BalancesFilter f;
        f.from = july1;
        f.to = july31;
        ReportTable table = BalancesTable(RunBalances(t->db(), f), false);
        // The first call sorts upwards by value. As text, "1,000,000" would come before "500,000".
        // The blank row moves to the top, while the totals row stays last.
        SortRowTable(table, 7);
        QCOMPARE(rowsOf(table, {7}),
                 (QStringList{"", "500,000", "500,000", "800,000", "1,000,000", "1,000,000", "3,000,000,000",
                              "3,003,800,000"}));
        // Repeating the call on the same column turns the order round, so the result depends on
        // the sort before it. The totals row still stays at the bottom.
        SortRowTable(table, 7);
        QCOMPARE(rowsOf(table, {7}).first(), QString("3,000,000,000"));
        QCOMPARE(rowsOf(table, {7}).last(), QString("3,003,800,000"));
    }

    void pickListCodes() {
        // The entry for all companies gives an empty code, which the call log filter takes as no
        // restriction. An entry whose last part is empty gives the same.
        QCOMPARE(CompanyCodeOf("모두"), QString());
        QCOMPARE(CompanyCodeOf("바베 | 홍길동 | 0002"), QString("0002"));
        QCOMPARE(CompanyCodeOf("바베 | 홍길동 | "), QString());
        // Here the code is the part in brackets, and text without brackets gives an empty code.
        // QString compares null and empty as equal, so either passes.
        QCOMPARE(ItemCodeOf("김판매 [0005]"), QString("0005"));
        QCOMPARE(ItemCodeOf("모두"), QString());
    }
};

QTEST_MAIN(TestReportLists)
#include "reports/tests/test_report_lists.moc"
