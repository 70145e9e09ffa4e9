// bench_inquiry (--sqlite DATAFOLDER | --pg CONNINFO) [--runs R]
//
// On a database filled by tools/demo-data (100,000 customers, 24 lines
// each): the search of one number range of 5,000 customers and the search of
// every customer, each shown through the streamed result model (first page,
// then every page), beside the same SQL run by sqlite3 or psql; opening one
// customer; and the plans of the number and name prefix searches.
//
//   --mode first-page   only the first page of the search of every customer,
//                       R times: one line "first-page median low high" (ms)
//   --mode floor-sql    prints the statement of that first page with its
//                       values written in, for sqlite3 or psql
//   --mode whole-grid   the search of every customer (with --five: of the
//                       5,000) shown whole once (first page, then the rest):
//                       one line "whole-grid ms rows growth peak" (growth:
//                       resident memory added by the grid, peak: the
//                       process's peak resident memory, MiB).  The memory
//                       figures of the table come from this mode run as a
//                       fresh process: in the process that already showed the
//                       grid, a second grid reuses the memory the first freed
//                       and its growth says little.
//   --mode whole-grid-one-walk
//                       the same read as one ordered statement from the
//                       first row (the grid before its first page had a
//                       statement of its own), for comparison
#include "core/db.h"
#include "inquiry/customer_search.h"
#include "inquiry/customer_view.h"
#include "inquiry/streamed_result_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

void say(const QString& s) {
    std::printf("%s\n", s.toUtf8().constData());
    std::fflush(stdout);
}

double rssMiB() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double peakMiB() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double median(QVector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timed(const std::function<void()>& op) {
    QElapsedTimer t;
    t.start();
    op();
    return t.nsecsElapsed() / 1e6;
}

// The statement with its values written in, for the command-line clients
// (the values are the bench's own: digits and the empty pattern).
QString literal(const SearchStatement& st, bool pg) {
    QString sql = st.orderedSql();
    QVector<QPair<QString, QVariant>> params = st.params;
    std::sort(params.begin(), params.end(), [](auto& a, auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [name, value] : params)
        sql.replace(":" + name, "'" + value.toString().replace("'", "''") + "'");
    if (pg)
        sql = "set search_path to custom, zip, rule, public; " + sql;
    return sql;
}

double client(const DbConfig& c, const QString& sqliteFolder, const QString& pgInfo, const QString& sql) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    if (c.engine == DbConfig::Engine::SQLite)
        p.start("sqlite3", {sqliteFolder + "/custom.db", sql});
    else
        p.start("psql", {pgInfo, "-X", "-A", "-t", "-q", "-c", sql});
    p.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    if (p.exitCode() != 0)
        say("client failed: " + QString::fromUtf8(p.readAllStandardError()));
    return ms;
}

void plan(DbConnection& db, const QString& pgInfo, const QString& label, const SearchStatement& st) {
    say("-- plan: " + label);
    if (db.isPostgres()) {   // explain is not preparable: psql with the values written in
        QProcess p;
        p.start("psql", {pgInfo, "-X", "-A", "-t", "-q", "-c",
                         literal(st, true).replace("; select", "; explain select")});
        p.waitForFinished(-1);
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            say("   " + line);
        return;
    }
    Query q(db);
    q.sql((db.isPostgres() ? "explain " : "explain query plan ") + st.orderedSql());
    for (const auto& [name, value] : st.params)
        q.bind(name, value);
    q.open();
    for (q.first(); !q.eof(); q.next())
        say("   " + q.text(q.columnCount() - 1));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString sqlite, pg, mode;
    int runs = 5;
    bool five = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--sqlite" && i + 1 < args.size())
            sqlite = args[++i];
        else if (args[i] == "--pg" && i + 1 < args.size())
            pg = args[++i];
        else if (args[i] == "--runs" && i + 1 < args.size())
            runs = args[++i].toInt();
        else if (args[i] == "--mode" && i + 1 < args.size())
            mode = args[++i];
        else if (args[i] == "--five")
            five = true;
    }
    DbConfig config;
    if (!pg.isEmpty()) {
        config = DbConfig::fromConnInfo(pg);
    } else if (!sqlite.isEmpty()) {
        config.folder = sqlite;
    } else {
        say("usage: bench_inquiry (--sqlite DATAFOLDER | --pg CONNINFO) [--runs R]");
        return 2;
    }
    DbConnection db;
    QString error;
    if (!db.open(config, &error)) {
        say(error);
        return 1;
    }

    if (mode == "floor-sql") {
        const SearchStatement st = BuildSearch(SearchOptions{});
        std::printf("%s limit 200;\n", literal(st, db.isPostgres()).toUtf8().constData());
        return 0;
    }
    if (mode == "first-page") {
        const SearchStatement st = BuildSearch(SearchOptions{});
        QVector<double> first;
        for (int r = 0; r <= runs; ++r) {
            StreamedResultModel model(db);
            const double f = timed([&] { model.open(st.select, SearchStatement::OrderKeys(), st.params, 200); });
            if (r > 0)
                first << f;
        }
        std::sort(first.begin(), first.end());
        say(QString("first-page\t%1\t%2\t%3").arg(median(first), 0, 'f', 3).arg(first.first(), 0, 'f', 3)
                .arg(first.last(), 0, 'f', 3));
        return 0;
    }

    SearchOptions fiveThousand;
    fiveThousand.fromPrefix = fiveThousand.toPrefix = "101";
    fiveThousand.fromSequence = "0001";
    fiveThousand.toSequence = "5000";
    const SearchOptions all;

    if (mode == "whole-grid" || mode == "whole-grid-one-walk") {
        const SearchStatement st = BuildSearch(five ? fiveThousand : all);
        const double before = rssMiB();
        StreamedResultModel model(db);
        const double ms = timed([&] {
            if (mode == "whole-grid")
                model.open(st.select, SearchStatement::OrderKeys(), st.params, 200);
            else
                model.open(st.orderedSql(), st.params, 200);
            model.finish();
        });
        say(QString("%1\t%2\t%3\t%4\t%5").arg(mode).arg(ms, 0, 'f', 1).arg(model.rowCount())
                .arg(rssMiB() - before, 0, 'f', 1).arg(peakMiB(), 0, 'f', 1));
        return 0;
    }

    for (const auto& [label, options] :
         {std::pair{QString("5,000 customers"), fiveThousand}, {QString("every customer"), all}}) {
        const SearchStatement st = BuildSearch(options);
        QVector<double> first, whole, peer, growth;
        int rows = 0;
        for (int r = 0; r <= runs; ++r) {
            StreamedResultModel model(db);
            const double f = timed([&] { model.open(st.select, SearchStatement::OrderKeys(), st.params, 200); });
            const double w = f + timed([&] { model.finish(); });
            rows = model.rowCount();
            const double c = client(config, sqlite, pg, literal(st, db.isPostgres()));
            if (r == 0)
                continue;   // warm-up
            first << f, whole << w, peer << c;
        }
        {
            QProcess fresh;
            QStringList a = {sqlite.isEmpty() ? "--pg" : "--sqlite", sqlite.isEmpty() ? pg : sqlite, "--mode",
                             "whole-grid"};
            if (label == "5,000 customers")
                a << "--five";
            fresh.start(QCoreApplication::applicationFilePath(), a);
            fresh.waitForFinished(-1);
            growth << QString::fromUtf8(fresh.readAllStandardOutput()).trimmed().split('\t').value(3).toDouble();
        }
        say(QString("%1 (%2 rows): first page %3 ms, whole grid %4 ms, %5 client %6 ms, memory +%7 MiB")
                .arg(label)
                .arg(rows)
                .arg(median(first), 0, 'f', 1)
                .arg(median(whole), 0, 'f', 1)
                .arg(db.isPostgres() ? "psql" : "sqlite3")
                .arg(median(peer), 0, 'f', 1)
                .arg(median(growth), 0, 'f', 1));
    }

    QVector<double> open;
    for (int r = 0; r <= runs; ++r) {
        const QString number = QString("10%1%2").arg(1 + r % 9).arg(1000 + r * 37, 4, 10, QChar('0'));
        const double ms = timed([&] { LoadInquiryCustomer(db, number); });
        if (r > 0)
            open << ms;
    }
    say(QString("open one customer: %1 ms").arg(median(open), 0, 'f', 1));

    SearchOptions byNumber;
    byNumber.fromPrefix = byNumber.toPrefix = "105";
    plan(db, pg, "number prefix 105", BuildSearch(byNumber));
    SearchOptions byName;
    byName.name = "김";
    byName.seller = "0011";
    plan(db, pg, "name with a seller (the extra-seller half: name prefix)", BuildSearch(byName));
    return 0;
}
