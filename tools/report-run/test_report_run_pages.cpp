// report-run prints the list-page reports as the report logic gives them,
// on the demo data.
#include "core/app_paths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "reports/fees_ledger.h"
#include "reports/region_sales.h"
#include "reports/sales_by_seller.h"
#include "schema/schema.h"
#include "tools/demo-data/demo_data.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Covers the list-page reports in two ways: a table-driven run checks that each listed report
// starts with its expected titles, and a second test compares line counts and a total with the
// logic's own results.
class TestReportRunPages : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    // Wide enough to replace the default period, which starts at the current month and would make
    // the results depend on the day of the run.
    const QStringList period{"--from", "2000-01-01", "--to", "2030-12-31"};

    QStringList run(const QStringList& args, int* code = nullptr) {
        QProcess p;
        p.start(REPORT_RUN, QStringList{"--home", home.path()} + args);
        p.waitForFinished(60000);
        if (code)
            *code = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    // Stays open across the tests while child processes read the same data. Members are destroyed
    // in reverse order, so this one goes before the temporary directory is removed.
    DbConnection db;

private slots:
    void initTestCase() {
        QDir(home.path()).mkpath("data");
        QFile ini(home.filePath("Environment.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QString("[SYSTEM]\r\nDBEngine=SQLite\r\nDBFolder=%1\r\n").arg(home.filePath("data")).toUtf8());
        ini.close();
        SetAppPath(home.path());
        QString error;
        QVERIFY2(schema::OpenDatabase(db, &error), qPrintable(error));
        DemoOptions o;
        o.customers = 120;
        GenerateDemoData(db, o);
    }

    // Each row holds the arguments and the start of the expected first line. The banded reports
    // begin with band captions instead of column titles; for fees the three empty cells after the
    // first caption show a band of four columns.
    void everyReportRuns_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("title");
        QTest::newRow("seller") << QStringList{"seller"} << "No,판매일자,접수일자,고객번호";
        QTest::newRow("advances") << QStringList{"advances"} << "No,판매사원,지급일자";
        QTest::newRow("region") << QStringList{"region", "--by-date"} << "No,판매일자,시  도";
        QTest::newRow("returns") << QStringList{"returns"} << "No,반품일자";
        QTest::newRow("double returns") << QStringList{"double-returns"} << "No,반반입일";
        QTest::newRow("balances") << QStringList{"balances", "--instalments"} << "No,접수일자";
        QTest::newRow("discounts") << QStringList{"discounts"} << "No,정리일자";
        QTest::newRow("income") << QStringList{"income", "--first", "100-0000", "--last", "999-9999"} << "No,고객번호";
        QTest::newRow("calls") << QStringList{"calls"} << "번호,고객번호";
        QTest::newRow("fees") << QStringList{"fees", "--failed"} << "고객정보,,,,결제정보";
        QTest::newRow("ledger") << QStringList{"ledger"} << "고객정보";
        QTest::newRow("ledger recent") << QStringList{"ledger-recent"} << "고객정보";
    }
    void everyReportRuns() {
        QFETCH(QStringList, args);
        QFETCH(QString, title);
        int code = -1;
        const QStringList lines = run(args + period, &code);
        QCOMPARE(code, 0);
        // For a plain table this asks for the titles and at least one row. A banded table reaches
        // two lines with its headings alone.
        QVERIFY2(lines.size() >= 2, qPrintable(args.join(' ')));
        QVERIFY2(lines[0].startsWith(title), qPrintable(lines[0]));
    }

    // The program is run with the same period as the filters built here, so its line counts and
    // total can be derived from the direct results.
    void linesAreTheLogicRows() {
        SellerSalesFilter s;
        s.bySaleDate = true;
        s.saleFrom = QDate(2000, 1, 1);
        s.saleTo = QDate(2030, 12, 31);
        const ReportTable seller = SellerSalesTable(RunSellerSales(db, s));
        // Guards against a comparison of two nearly empty outputs that would pass without proving
        // much.
        QVERIFY(seller.rowCount() + 1 > 10);
        QCOMPARE(run(QStringList{"seller"} + period).size(), seller.rowCount() + 1);   // the titles, then the rows
        const RegionSalesResult region = RunRegionSales(db, {QDate(2000, 1, 1), QDate(2030, 12, 31), "", "", false});
        qint64 sum = 0;
        for (const RegionSalesRow& r : region.rows)
            sum += r.amount;
        // First ties the report's own total to its rows; the printed last line is then checked
        // against that sum.
        QCOMPARE(region.amount, sum);
        // The total is accepted as plain digits or as formatted text in quotation marks. The
        // second run takes place only if the first form is not found.
        QVERIFY(run(QStringList{"region"} + period).last().contains(Won(sum).plain()) ||
                run(QStringList{"region"} + period).last().contains("\"" + Won(sum).text() + "\""));
        LedgerFilter l;
        l.from = QDate(2000, 1, 1);
        l.to = QDate(2030, 12, 31);
        // The three extra lines are the bands, the captions and the footer, so 10 rows must give
        // 13 lines.
        QCOMPARE(run(QStringList{"ledger"} + period).size(), RunLedgerInstalments(db, l).rows.size() + 3);
    }

    void badDatesAreRefused() {
        int code = 0;
        // There is no month 13, so the date is invalid and the report is refused before it is
        // queried.
        run({"balances", "--from", "2024-13-01"}, &code);
        QCOMPARE(code, 2);
    }
};

QTEST_MAIN(TestReportRunPages)
#include "tools/report-run/test_report_run_pages.moc"
