// report-run prints the rows that the report logic gives, for the demo data.
#include "core/app_paths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "reports/arrears_report.h"
#include "schema/schema.h"
#include "tools/demo-data/demo_data.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the built program as a child process and compares its output with the report logic called
// directly. Both sides use one temporary home that initTestCase fills.
class TestReportRun : public QObject {
    Q_OBJECT
    QTemporaryDir home;

    // Returns the non-empty lines of standard output; error output is not part of the result. The
    // wait ends after 60 seconds, and the exit code is stored only when a pointer is given.
    QStringList run(const QStringList& args, int* code = nullptr) {
        QProcess p;
        p.start(REPORT_RUN, QStringList{"--home", home.path()} + args);
        p.waitForFinished(60000);
        if (code)
            *code = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() {
        QDir(home.path()).mkpath("data");
        QFile ini(home.filePath("Environment.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QString("[SYSTEM]\r\nDBEngine=SQLite\r\nDBFolder=%1\r\n").arg(home.filePath("data")).toUtf8());
        ini.close();
        // Points this process at the same home that the child gets through --home, so both work on
        // the same demo data. It has to come before the database is opened.
        SetAppPath(home.path());
        DbConnection db;
        QString error;
        QVERIFY2(schema::OpenDatabase(db, &error), qPrintable(error));
        DemoOptions o;
        o.customers = 120;
        GenerateDemoData(db, o);
    }

    void arrearsRowsAsCsv() {
        const QStringList lines = run({"arrears", "--from-days", "1", "--to-days", "2000", "--today", "2026-06-30"});
        DbConnection db;
        QString error;
        QVERIFY(schema::OpenDatabase(db, &error));
        ArrearsFilter f;
        f.toDays = 2000;
        const QVector<ArrearsRow> rows = RunArrearsReport(db, f, QDate(2026, 6, 30));
        QVERIFY(rows.size() > 5);
        // The extra line is the title line.
        QCOMPARE(lines.size(), rows.size() + 1);
        QVERIFY(lines[0].startsWith("No,선택,고객번호"));
        const QStringList first = rows[0].cells(1);
        // The row number comes first and the second column is empty, hence the two commas before
        // the customer number.
        QVERIFY(lines[1].startsWith("1,," + first[acCustomerNo] + "," + first[acName] + ","));
    }

    void summaryAndRefusals() {
        QVERIFY(run({"summary", "--from", "2026-01-01", "--to", "2026-06-30"}).size() >= 6);
        int code = 0;
        run({"nothing"}, &code);
        // An unknown report name and an unreadable date both end with status 2.
        QCOMPARE(code, 2);
        run({"arrears", "--today", "not-a-date"}, &code);
        QCOMPARE(code, 2);
    }
};

QTEST_MAIN(TestReportRun)
#include "tools/report-run/test_report_run.moc"
