// report-run: prints the rows of a report as CSV, for tests and reviewers
// (not a feature of the desk program).
//
//   report-run [--home DIR] NAME [options]
//
// The database is the one that DIR/Environment.ini names, as the desk
// program opens it.  Reports and their options:
//   arrears   [--from-days N] [--to-days N] [--all-lines] [--legal]
//             [--office CODE] [--from 101-0001] [--to 109-9999] [--today yyyy-mm-dd]
//   summary   [--from yyyy-mm-dd] [--to yyyy-mm-dd] [--other] [--office CODE]
#include "core/app_paths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "reports/arrears_report.h"
#include "reports/daily_summary.h"
#include "schema/schema.h"
#include "tools/report-run/page_reports.h"

#include <QCoreApplication>
#include <QHash>
#include <cstdio>

namespace {

// Quotes a field only when it holds a comma, a quote or a line break, so plain values stay bare.
// For example, a,b becomes "a,b" in quotes, while 101-0001 is returned unchanged.
QString csvField(const QString& f) {
    if (f.contains(',') || f.contains('"') || f.contains('\n') || f.contains('\r')) {
        QString q = f;
        // Inner quotes are doubled before the outer pair goes on; the other order would double the
        // enclosing quotes too.
        q.replace('"', "\"\"");
        return '"' + q + '"';
    }
    return f;
}

// Each cell is escaped before the join, so the only bare commas in the line are separators.
// RunPageReport also takes this function as its row callback, which gives all reports the same CSV
// form.
void printRow(const QStringList& cells) {
    QStringList out;
    for (const QString& c : cells)
        out << csvField(c);
    std::fputs(qPrintable(out.join(',') + '\n'), stdout);
}

// Writes to stderr, so stdout carries nothing but CSV rows, and returns 2 for main to pass on;
// database failures exit with 1 instead.
int usage() {
    std::fprintf(stderr,
                 "usage: report-run [--home DIR] NAME [options]\n"
                 "  arrears [--from-days N] [--to-days N] [--all-lines] [--legal] [--office CODE]\n"
                 "          [--from NNN-NNNN] [--to NNN-NNNN] [--today yyyy-mm-dd]\n"
                 "  summary [--from yyyy-mm-dd] [--to yyyy-mm-dd] [--other] [--office CODE]\n%s",
                 qPrintable(PageReportUsage()));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // --home is recognised only as the first argument, and the path must be set before
    // OpenDatabase looks up the settings.
    if (args.size() >= 2 && args[0] == "--home") {
        SetAppPath(args[1]);
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    QHash<QString, QString> opt;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith("--"))
            return usage();
        // Flags take no value and are stored as "1"; what counts is that the key is present. Every
        // other option consumes the next argument, so a new flag must be listed here or in
        // PageReportFlags().
        if (a == "--all-lines" || a == "--legal" || a == "--other" || PageReportFlags().contains(a))
            opt.insert(a, "1");
        else if (i + 1 < args.size())
            opt.insert(a, args[++i]);
        else
            return usage();
    }
    QString error;
    DbConnection db;
    if (!schema::OpenDatabase(db, &error)) {
        std::fprintf(stderr, "report-run: %s\n", qPrintable(error));
        return 1;
    }
    try {
        if (name == "arrears") {
            ArrearsFilter f;
            f.fromDays = opt.value("--from-days", "1").toInt();
            // Without --to-days the range is a single day count: --from-days 30 alone gives 30 to
            // 30, and neither option gives 1 to 1.
            f.toDays = opt.value("--to-days", QString::number(f.fromDays)).toInt();
            f.unpaidOnly = !opt.contains("--all-lines");
            f.legalOnly = opt.contains("--legal");
            f.officeCode = opt.value("--office");
            const QString from = opt.value("--from"), to = opt.value("--to");
            // 101-0001 splits into prefix 101 and sequence 0001; a missing option leaves both
            // parts empty.
            f.fromPrefix = from.section('-', 0, 0);
            f.fromSequence = from.section('-', 1, 1);
            f.toPrefix = to.section('-', 0, 0);
            f.toSequence = to.section('-', 1, 1);
            const QDate today = opt.contains("--today") ? TextDate(opt.value("--today")) : Today();
            // Checked before the titles are printed, so a bad date yields no partial CSV.
            if (!today.isValid())
                return usage();
            printRow(ArrearsTitles());
            const QVector<ArrearsRow> rows = RunArrearsReport(db, f, today);
            // Row numbers passed to cells() start at 1.
            for (int i = 0; i < rows.size(); ++i)
                printRow(rows[i].cells(i + 1));
        } else if (name == "summary") {
            const QDate today = Today();
            // The default period runs from the first of the current month to today.
            const QDate from = opt.contains("--from") ? TextDate(opt.value("--from")) : QDate(today.year(), today.month(), 1);
            const QDate to = opt.contains("--to") ? TextDate(opt.value("--to")) : today;
            if (!from.isValid() || !to.isValid())
                return usage();
            const DailySummary s = RunDailySummary(db, from, to,
                                                   opt.contains("--other") ? SummaryVariant::Other : SummaryVariant::Ordinary,
                                                   opt.value("--office"));
            for (const QStringList& r : s.titles)
                printRow(r);
            // RunPageReport returns false for a name it doesn't know, which leads to the last
            // branch; true with text in bad means the report was found but refused its options.
            for (int r = 0; r < s.rows.rowCount(); ++r)
                printRow(s.rows.rowTexts(r));
        } else if (QString bad; RunPageReport(db, name, opt, printRow, &bad)) {
            if (!bad.isEmpty()) {
                std::fprintf(stderr, "report-run: %s\n", qPrintable(bad));
                return usage();
            }
        } else {
            std::fprintf(stderr, "report-run: no report named %s\n", qPrintable(name));
            return usage();
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "report-run: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
