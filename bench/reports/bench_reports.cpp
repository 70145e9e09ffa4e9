// bench_reports --home DIR [--runs N] [--today yyyy-mm-dd]
//               [--mode arrears|summary|summary-grid|summary-other-grid]
// Times the arrears list over every customer (days 1 to 36500, unpaid
// instalments) and the daily summary of the month before `today`, on the
// database that DIR/Environment.ini names; prints milliseconds (median, low,
// high) and the growth of the peak resident memory over the runs.  --mode
// runs one of the two once (bench/floor/run.sh times the whole process);
// the grid modes print the summary's titles and every cell (the ordinary
// run, or the "O" run), one row a line, to compare two builds' output.
#include "core/app_paths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "reports/arrears_report.h"
#include "reports/daily_summary.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>

namespace {
double peakMiB() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}
template <typename F>
void timeIt(const char* label, int runs, F f) {
    QVector<double> ms;
    qsizetype rows = 0;
    const double before = peakMiB();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        rows = f();
        ms << t.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-28s %8.1f ms (%.1f-%.1f)  rows %lld  peak +%.1f MiB\n", label, ms[ms.size() / 2], ms.first(),
                ms.last(), static_cast<long long>(rows), peakMiB() - before);
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    int runs = 5;
    QString mode;
    QDate today = Today();
    for (int i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == "--home")
            SetAppPath(a[i + 1]);
        else if (a[i] == "--runs")
            runs = a[i + 1].toInt();
        else if (a[i] == "--today")
            today = TextDate(a[i + 1]);
        else if (a[i] == "--mode")
            mode = a[i + 1];
    }
    DbConnection db;
    QString error;
    if (!schema::OpenDatabase(db, &error)) {
        std::fprintf(stderr, "bench_reports: %s\n", qPrintable(error));
        return 1;
    }
    ArrearsFilter f;
    f.fromDays = 1;
    f.toDays = 36500;
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    if (mode == "arrears") {
        // what the window's grid holds: the typed values of each row
        QList<QList<QVariant>> rows;
        RunArrearsReport(db, f, today, [&](const ArrearsRow& r) { rows.append(r.values(int(rows.size()) + 1)); });
        std::printf("arrears\t%lld rows\n", static_cast<long long>(rows.size()));
        return 0;
    }
    if (mode == "summary-grid" || mode == "summary-other-grid") {
        const SummaryVariant v = mode == "summary-grid" ? SummaryVariant::Ordinary : SummaryVariant::Other;
        const DailySummary s = RunDailySummary(db, first, first.addMonths(1).addDays(-1), v, {});
        for (const QStringList& t : s.titles)
            std::printf("%s\n", qPrintable(t.join('\t')));
        for (int r = 0; r < s.rows.rowCount(); ++r)
            std::printf("%s\n", qPrintable(s.rows.rowTexts(r).join('\t')));
        return 0;
    }
    if (mode == "summary") {
        const auto rows = RunDailySummary(db, first, first.addMonths(1).addDays(-1), SummaryVariant::Ordinary, {}).rows;
        std::printf("summary\t%lld rows\n", static_cast<long long>(rows.rowCount()));
        return 0;
    }
    std::printf("%s\n", qPrintable(db.config().describe()));
    timeIt("arrears, all customers", runs, [&] {
        // what the window's grid holds: the typed values of each row
        QList<QList<QVariant>> rows;
        RunArrearsReport(db, f, today, [&](const ArrearsRow& r) { rows.append(r.values(int(rows.size()) + 1)); });
        return rows.size();
    });
    f.unpaidOnly = false;
    f.fromDays = 0;
    timeIt("arrears, all lines, 0 days up", runs, [&] {
        QList<QList<QVariant>> rows;
        RunArrearsReport(db, f, today, [&](const ArrearsRow& r) { rows.append(r.values(int(rows.size()) + 1)); });
        return rows.size();
    });
    timeIt("daily summary, one month", runs, [&] {
        return RunDailySummary(db, first, first.addMonths(1).addDays(-1), SummaryVariant::Ordinary, {}).rows.rowCount();
    });
    return 0;
}
