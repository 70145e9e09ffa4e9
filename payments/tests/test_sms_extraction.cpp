// The SMS target extraction on a small fixture: one pass (every customer
// once), the amount owed, the number ranges, the customer without a 고객
// row, and the .xlsx sheets of the list.
#include "core/db.h"
#include "payments/sms_extraction.h"
#include "testing/test_database.h"
#include "workbook/workbook.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace payments;

// Checks who gets onto the SMS target list and how that list is written to a workbook.
// initTestCase() fills the database once and the extraction tests only read it, so a row added
// there can change what several of them expect. due() adds one instalment, range() builds the
// search bounds, and names() reduces the result to number and name for the range table.
class TestSmsExtraction : public QObject {
    Q_OBJECT
    TestDatabase tdb;
    QTemporaryDir dir;

    void due(const QString& no, int n, const QDate& d, qint64 amount, qint64 paid, qint64 discount = 0) {
        tdb.exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부금액, 할인, 추가) "
                 "values ('0001', :p0, :p1, :p2, :p3, :p4, :p5, 0)",
                 {no, n, d, amount, paid, discount});
    }
    // Without arguments the number bounds are open and the due dates cover January 2025. The texts
    // are the first and last part of the lower number, then the same two parts of the upper one.
    ExtractionRange range(const QString& fs = "", const QString& fl = "", const QString& ts = "",
                          const QString& tl = "") {
        return {fs, fl, ts, tl, QDate(2025, 1, 1), QDate(2025, 1, 31), QDate(2025, 1, 14)};
    }
    QStringList names(const ExtractionRange& r) {
        QStringList out;
        for (const ExtractionRow& row : ExtractSmsTargets(tdb.db(), r))
            out << row.customerNo + ":" + row.name;
        return out;
    }

private slots:
    void initTestCase() {
        tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 휴대폰) values ('0001', '1230001', '갑', '010-1111/2222')");
        tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 휴대폰) values ('0001', '1230002', '을', '')");
        tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 휴대폰) values ('0001', '1240001', '병', '010')");
        due("1230001", 1, QDate(2024, 12, 10), 10000, 10000);
        due("1230001", 2, QDate(2025, 1, 10), 10000, 3000);      // owes 7,000; latest due 01-10
        due("1230001", 3, QDate(2025, 2, 10), 10000, 0);         // not yet due
        due("1230002", 1, QDate(2025, 1, 5), 10000, 0, 10000);   // discounted: owes nothing
        due("1240001", 1, QDate(2025, 1, 12), 20000, 0);
        due("1250009", 1, QDate(2025, 1, 3), 5000, 0);           // no 고객 row
        due("1230001", 4, QDate(2024, 11, 10), 1000, 0);          // older, counted in the sum
    }

    void onePass() {
        const QVector<ExtractionRow> rows = ExtractSmsTargets(tdb.db(), range());
        // Four customers have instalments, but 1230002 owes nothing after the discount and drops
        // out. The customer without a name comes first, ahead of smaller customer numbers.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].customerNo, QString("1250009"));
        QVERIFY(!rows[0].hasMobile());
        QCOMPARE(rows[1].customerNo, QString("1230001"));
        // 7,000 is left of the January instalment and 1,000 of the one from November. The November
        // one lies before the date range but still counts, as the range does not limit the sum at
        // its lower end.
        QCOMPARE(rows[1].owed, 8000);
        QCOMPARE(rows[1].dueDate, QString("2025-01-10"));
        // The separators are removed and an apostrophe is put before the digits.
        QCOMPARE(rows[1].mobile, QString("'01011112222"));
        QCOMPARE(ExtractionCells(rows[1]).value(10), QString("         8,000"));
        QCOMPARE(rows[2].name, QString("병"));
    }

    void numberRanges_data() {
        QTest::addColumn<QStringList>("bounds");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("prefix alone") << QStringList{"123", "", "123", ""} << QStringList{"1230001:갑"};
        QTest::newRow("one number") << QStringList{"124", "0001", "124", "0001"} << QStringList{"1240001:병"};
        QTest::newRow("upper alone") << QStringList{"", "", "124", "0001"} << QStringList{"1230001:갑", "1240001:병"};
        // An upper bound without its last part takes in the whole prefix, so 1250009 is still
        // inside.
        QTest::newRow("upper prefix") << QStringList{"", "", "125", ""}
                                      << QStringList{"1250009:", "1230001:갑", "1240001:병"};
        QTest::newRow("lower prefix") << QStringList{"124", "", "", ""} << QStringList{"1250009:", "1240001:병"};
        // The percent sign is not a wildcard here; in a LIKE pattern it would match all the
        // customers in the fixture.
        QTest::newRow("wildcard typed") << QStringList{"12%", "", "12%", ""} << QStringList{};
    }
    void numberRanges() {
        QFETCH(QStringList, bounds);
        QFETCH(QStringList, expected);
        QCOMPARE(names(range(bounds[0], bounds[1], bounds[2], bounds[3])), expected);
    }

    // 1230001 and 1240001 still owe money, but no instalment falls due on these two days. A debt
    // from before the range does not list a customer by itself.
    void defaultsListNobody() {
        ExtractionRange r = range();
        r.dueFrom = QDate(2025, 1, 15);
        r.dueTo = QDate(2025, 1, 16);
        QVERIFY(ExtractSmsTargets(tdb.db(), r).isEmpty());
    }

    void sheets() {
        const QString path = dir.filePath("list.xlsx");
        QVector<QStringList> rows = {ExtractionTitles(), {"a=b", "1230001"}};
        QString error;
        QVERIFY2(WriteExtractionSheet(path, rows, true, {}, &error), qPrintable(error));
        auto wb = workbook::openWorkbook(path, &error);
        QVERIFY2(wb, qPrintable(error));
        QCOMPARE(wb->cellText(0, 0), QString("고객명"));
        // Written with true and no row numbers, the rows start at the top and "=" becomes "-".
        QCOMPARE(wb->cellText(1, 0), QString("a-b"));
        // With false the text keeps its "=", and the row goes to the index given, 3, counted from
        // 0.
        QVERIFY(WriteExtractionSheet(path, {{"a=b"}}, false, {3}, &error));
        wb = workbook::openWorkbook(path, &error);
        QVERIFY2(wb, qPrintable(error));
        QCOMPARE(wb->cellText(3, 0), QString("a=b"));
    }
};

QTEST_GUILESS_MAIN(TestSmsExtraction)
#include "payments/tests/test_sms_extraction.moc"
