// The fee report and the customer ledger as banded tables, and their export
// with the band row merged, read back with our own reader.
#include "reports/fees_ledger.h"
#include "reports/tests/report_fixture.h"
#include "testing/sheet_cells.h"
#include "workbook/xlsx_reader.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace reportfixture;

namespace {

// Joins the chosen columns of each row with '|', so one string list comparison covers values, row
// order and row count. The numbers are column indexes in the table, and an empty cell still leaves
// its bar, as in "104-0001|2024-07-20(1)||".
QStringList shownRows(const BandedTable& t, const QVector<int>& columns) {
    QStringList out;
    for (int r = 0; r < t.rows.size(); ++r) {
        QStringList cells;
        for (int c : columns)
            cells << t.shown(r, c);
        out << cells.join('|');
    }
    return out;
}

}  // namespace

class TestReportBanded : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

private slots:
    // Qt Test calls this once before the other slots. They all read the same filled database, so a
    // slot that wrote to it would shift the rows and totals expected by the others.
    void initTestCase() {
        t = new TestDatabase;
        fill(*t);
    }
    void cleanupTestCase() { delete t; }

    void feeRows_data() {
        QTest::addColumn<QString>("collector");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("footer");
        // Cells are columns 0, 1, 4, 5, 10, 11 and 12. Column 4 adds up to 4 x 50,500 + 0 +
        // 100,000 = 302,000, the footer of the unticked case.
        const QStringList paid{"1|101-0001|50,500|50,000|500|CMS|True", "2|101-0001|50,500|50,000|500|지로|True",
                               "3|101-0001|50,500|50,000|500|CMS|True", "4|101-0001|50,500|50,000|500|지로|True",
                               "5|101-0001|0|0|0|CMS|True", "6|101-0002|100,000|100,000|0||True"};
        // The failed row adds 70,000 to column 4 and 300 to column 10, giving 372,000 and 2,300,
        // but nothing to column 5, which stays at 300,000.
        QTest::newRow("failed collections listed for every kind")
            << "" << true << (QStringList(paid) << "7|101-0002|70,000|0|300|CMS|False")
            << "372,000|300,000|6,000,000|3,400,000|2,300";
        // The flag is still set, but the failed row is a CMS one and drops out with the other CMS
        // rows. Rows 2 and 4 of the full list are renumbered 1 and 2. The third and fourth footer
        // values add up per listed row, not per customer: two rows of 101-0001 give 2,000,000 and
        // 1,080,000.
        QTest::newRow("failed collections left out for another kind")
            << "0001" << true << QStringList{"1|101-0001|50,500|50,000|500|지로|True", "2|101-0001|50,500|50,000|500|지로|True"}
            << "101,000|100,000|2,000,000|1,080,000|1,000";
        QTest::newRow("unticked") << "" << false << paid << "302,000|300,000|5,500,000|3,050,000|2,000";
    }
    void feeRows() {
        // QFETCH finds a column by the variable's name and type, so both must match the addColumn
        // calls in feeRows_data.
        QFETCH(QString, collector);
        QFETCH(bool, failed);
        QFETCH(QStringList, rows);
        QFETCH(QString, footer);
        FeeFilter f;
        f.from = QDate(2024, 7, 1);
        f.to = QDate(2024, 7, 31);
        f.collectorCode = collector;
        f.withFailed = failed;
        const BandedTable table = RunFees(t->db(), f, CollectionKinds(t->db()));
        // Spans 4 and 9 cover columns 0 to 12, so the second band starts at column 4. The hidden
        // column counts here, unlike in the export.
        QCOMPARE(table.bands.size(), 2);
        QCOMPARE(table.bands[0].span, 4);
        QCOMPARE(table.bands[1].span, 9);
        QCOMPARE(shownRows(table, {0, 1, 4, 5, 10, 11, 12}), rows);
        // The footer is indexed like the columns. Columns 8 and 9 are checked only here, as
        // shownRows leaves them out.
        const QStringList foot = table.footer();
        QCOMPARE(QStringList({foot[4], foot[5], foot[8], foot[9], foot[10]}).join('|'), footer);
    }

    void ledgerInstalments() {
        LedgerFilter f;
        f.from = QDate(2024, 7, 1);
        f.to = QDate(2024, 7, 31);
        const BandedTable wide = RunLedgerInstalments(t->db(), f);
        // 13 instalments: 13 groups of four columns after the customer band.
        QCOMPARE(wide.columns.size(), 7 + 13 * 4);
        QCOMPARE(wide.bands[1].span, 13 * 4);
        // Group n starts at column 7 + 4 x (n - 1): group 1 at 7, group 2 at 11 and group 13 at
        // 55. A customer with one instalment has empty cells from column 11 on.
        QCOMPARE(shownRows(wide, {1, 2, 5, 7, 8, 10, 11, 55, 56}),
                 (QStringList{"101-0001|가고객|1,000,000|2024-07-10(1)|50,000|50,000|2024-08-10(2)|2025-07-10(13)|50,000",
                              "101-0002|나고객|500,000|2024-07-20(1)|100,000|100,000|||",
                              "104-0001|라고객|1,000,000|2024-07-20(1)|100,000|0|||"}));
        // A narrower run keeps the columns, empty.
        f.sellerCode = "0006";
        // The 13 carries over the group count of the wide run, since the only customer left has a
        // single instalment.
        const BandedTable narrow = RunLedgerInstalments(t->db(), f, 13);
        QCOMPARE(narrow.columns.size(), 7 + 13 * 4);
        QCOMPARE(shownRows(narrow, {1, 7, 11, 55}), QStringList{"104-0001|2024-07-20(1)||"});
    }

    void ledgerRecent() {
        LedgerFilter f;
        f.from = QDate(2024, 7, 1);
        f.to = QDate(2024, 7, 31);
        const BandedTable table = RunLedgerRecent(t->db(), f);
        // The number in brackets is the instalment. Customers without a date here still get a row,
        // with 0. The order is part of the check: 102-0001 comes after 201-0001, so rows do not
        // follow the customer number.
        QCOMPARE(shownRows(table, {1, 7, 8, 9}),
                 (QStringList{"101-0001|2024-11-10(5)|0|540,000", "101-0002|2024-07-20(1)|100,000|350,000",
                              "103-0001||0|3,000,000,000", "104-0001||0|1,000,000", "201-0001||0|500,000",
                              "102-0001||0|800,000"}));
    }

    void ledgerWithoutFilterIsCountedFirst() {
        LedgerFilter f;
        // With the receipt date switched off and no numbers given, nothing limits the query, and
        // the count covers all six customers.
        f.byReceiptDate = false;
        QVERIFY(f.isUnbounded());
        QCOMPARE(CountLedgerCustomers(t->db(), f), qint64(6));
        // Equal prefixes without sequence numbers take in every number beginning with 101, here
        // 101-0001 and 101-0002. That alone makes the filter bounded.
        f.numbers = {"101", "", "101", ""};
        QVERIFY(!f.isUnbounded());
        QCOMPARE(CountLedgerCustomers(t->db(), f), qint64(2));
    }

    void exportMergesTheBandRow() {
        FeeFilter f;
        f.from = QDate(2024, 7, 1);
        f.to = QDate(2024, 7, 31);
        const BandedTable table = RunFees(t->db(), f, CollectionKinds(t->db()));
        QTemporaryDir dir;
        const QString file = dir.filePath("수수료.xlsx");
        QString error;
        QVERIFY2(ExportBandedTable(table, file, "수수료", &error), qPrintable(error));
        workbook::XlsxReader reader;
        QVERIFY2(reader.open(file), qPrintable(reader.errorMessage()));
        // Sheet rows count from 0: row 0 holds the bands, row 1 the column titles, rows 2 to 7 the
        // six records and row 8 the footer.
        QCOMPARE(reader.cellText(0, 0), QString("고객정보"));
        QCOMPARE(reader.cellText(0, 4), QString("결제정보"));
        QCOMPARE(reader.cellText(1, 4), QString("입금액"));
        QCOMPARE(reader.cellText(2, 1), QString("101-0001"));
        QCOMPARE(reader.cellText(2, 4), QString("50,500"));
        // the hidden column is not written: 12 columns
        QCOMPARE(reader.columnCount(), 12);
        QCOMPARE(reader.cellText(8, 4), QString("302,000"));
        // amounts and running numbers are numbers, dates are dates, the
        // customer number stays text
        for (const auto& [ref, type, format] : {std::tuple{"A3", "n", "#,##0"}, std::tuple{"E3", "n", "#,##0"},
                                                 std::tuple{"G3", "n", "yyyy-mm-dd"}, std::tuple{"H3", "n", "yyyy-mm-dd"},
                                                 std::tuple{"B3", "inlineStr", "General"}, std::tuple{"E9", "n", "#,##0"}}) {
            // References are in sheet notation and count from 1, so E3 is cellText(2, 4) and E9 is
            // the footer cell at (8, 4). A date is stored as a number too, so only the format
            // tells G3 from E3.
            const sheetcells::StoredCell cell = sheetcells::CellAt(file, ref);
            QVERIFY2(cell.type == type && cell.format == format,
                     qPrintable(QString("%1: %2 %3").arg(ref, cell.type, cell.format)));
        }
        // The last column is inclusive. The second band covers 4 to 11, eight columns instead of
        // its span of 9, because the hidden column is not written.
        const auto merged = reader.mergedRanges();
        QCOMPARE(int(merged.size()), 2);
        QCOMPARE(merged[0].firstCol, 0);
        QCOMPARE(merged[0].lastCol, 3);
        QCOMPARE(merged[1].firstCol, 4);
        QCOMPARE(merged[1].lastCol, 11);
    }
};

QTEST_MAIN(TestReportBanded)
#include "reports/tests/test_report_banded.moc"
