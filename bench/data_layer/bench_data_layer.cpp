// The data layer on a filled database (tools/demo-data: N customers with
// 24-line schedules).
//
//   bench_data_layer (--sqlite DATAFOLDER | --pg CONNINFO) [--runs R] [--mode M]
//
// Modes: measures (default) times each read R times and prints one line per
// measure: name, median, lowest and highest in ms.  startup: the frame's
// first-show reads (connect, migrate, open the two shared cursors, the
// default workplace) once, then the time and peak memory of the process.
// startup-held: the same with the cursors as held results of every customer
// (the former way), for comparison.  stream: walks every instalment line
// through StreamQuery and prints the time, the rows and the growth of the
// peak memory over the start.  pick-first-page, number-search, step-load:
// one measure each (the first page of the name pick list of the first
// character of customer 1050500's name, or of the first customer's; the number search of a random
// 5-character prefix; stepping to the next customer by number and by name
// with the customer's load, the slower of the two), one line "mode median
// low high" in ms, for bench/floor/run.sh.
#include "core/db.h"
#include "core/stream_query.h"
#include "ledger/customer_loader.h"
#include "ledger/customer_numbers.h"
#include "ledger/customer_stepping.h"
#include "schema/schema.h"
#include "widgets/paged_query_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <sys/resource.h>

namespace {

// Flushed after each line, so results show up at once even when the output goes to a pipe or a
// file.
void say(const QString& s) {
    std::printf("%s\n", s.toUtf8().constData());
    std::fflush(stdout);
}

// Linux gives ru_maxrss in KiB. It is a high-water mark of the whole process and does not fall
// when memory is freed.
double peakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// Resident memory at this moment, unlike peakMiB. A line "VmRSS: 20480 kB" loses its label, is
// trimmed and split at the blank, and gives 20480 / 1024 = 20 MiB. Without a readable /proc the
// result is 0.
double rssMiB() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Stats {
    double median, low, high;
};

// Takes the values by copy because it sorts them, and needs at least one. The median is the
// element at size / 2: of 21 values the 11th, of 4 values the third, so the upper of the two
// middle ones.
Stats stats(QVector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.first(), v.last()};
}

// Runs `op` R times (after one warm-up run), each with the next argument.
void measure(const QString& name, int runs, const std::function<void(int)>& op) {
    op(0);
    QVector<double> ms;
    for (int i = 1; i <= runs; ++i) {
        QElapsedTimer t;
        t.start();
        op(i);
        // Nanoseconds divided by 1e6 keep the fraction of a millisecond, which the short reads
        // need.
        ms << t.nsecsElapsed() / 1e6;
    }
    const Stats s = stats(ms);
    // The widths, 44 to the left and 8 to the right, match the heading line that measures prints.
    say(QString("%1\t%2\t%3\t%4").arg(name, -44).arg(s.median, 8, 'f', 2).arg(s.low, 8, 'f', 2).arg(s.high, 8, 'f', 2));
}

// Reads the first column of the whole result into memory. The callers do this before they start
// timing.
QStringList column(DbConnection& db, const QString& sql) {
    QStringList out;
    Query q(db);
    q.sql(sql).open();
    for (q.first(); !q.eof(); q.next())
        out << q.text(0);
    return out;
}

void measures(DbConnection& db, int runs) {
    // The fixed seed makes two runs with the same data and the same number of runs draw the same
    // customers. Adding or moving a measure shifts the draws of those after it.
    std::mt19937 rng(20241217);
    const QStringList numbers = column(db, "select 고객번호 from 고객 order by 고객번호");
    const QStringList names = column(db, "select 고객명 from 고객 where 고객명 is not null order by 고객번호");
    // Needs a filled table, since the modulo divides by the size of the list. A number may be
    // drawn more than once.
    auto pickNumber = [&]() { return numbers[int(rng() % numbers.size())]; };
    auto pickName = [&]() { return names[int(rng() % names.size())]; };
    say(QString("%1 customers").arg(numbers.size()));
    say(QString("%1\t%2\t%3\t%4").arg("measure", -44).arg("median", 8).arg("low", 8).arg("high", 8));
    CustomerNumbers cn(db);
    // Overwritten by each run, so the "(last: ...)" lines tell the row count of the final draw
    // only, not of the median run.
    int rows = 0;
    measure("number search, 5-char prefix", runs, [&](int) { rows = cn.searchByPrefix(pickNumber().left(5)).size(); });
    say(QString("  (last: %1 rows)").arg(rows));
    measure("number search, 3-char prefix", runs, [&](int) { rows = cn.searchByPrefix(pickNumber().left(3)).size(); });
    say(QString("  (last: %1 rows)").arg(rows));
    // The model is built inside the timed call, so the figure covers making the statement as well
    // as reading the first 100 rows.
    measure("number search, 3-char prefix, first page of 100", runs, [&](int) {
        const PagedSelect p = cn.searchByPrefixPaged(pickNumber().left(3));
        PagedQueryModel m(db, p.select, p.keys, p.params, 100);
        m.fetchMore();
        rows = m.rowCount();
    });
    say(QString("  (last: %1 rows)").arg(rows));
    // Each run starts a new model and fetches twice, so this time holds both the first and the
    // second page. Compare it with the measure above to see what the second page adds.
    measure("number search, 3-char prefix, next page of 100", runs, [&](int) {
        const PagedSelect p = cn.searchByPrefixPaged(pickNumber().left(3));
        PagedQueryModel m(db, p.select, p.keys, p.params, 100);
        m.fetchMore();
        m.fetchMore();
        rows = m.rowCount();
    });
    measure("number pick list, 5-char prefix", runs, [&](int) { rows = cn.pickByNumber(pickNumber().left(5)).size(); });
    measure("next-number proposal, 3-char prefix", runs, [&](int) { cn.propose(pickNumber().left(3)); });
    measure("name pick list, 2-char prefix", runs, [&](int) { rows = cn.pickByName(pickName().left(2)).size(); });
    say(QString("  (last: %1 rows)").arg(rows));
    measure("name pick list, whole name", runs, [&](int) { rows = cn.pickByName(pickName()).size(); });
    say(QString("  (last: %1 rows)").arg(rows));
    measure("name pick list, 1-char prefix", runs, [&](int) { rows = cn.pickByName(pickName().left(1)).size(); });
    say(QString("  (last: %1 rows)").arg(rows));
    measure("name pick list, 1-char prefix, first page of 100", runs,
            [&](int) { rows = cn.pickByNamePage(pickName().left(1), std::nullopt, 100).size(); });

    // Opened outside the timing: the step measures below show the cost of moving, not of opening.
    // Both cursors stay open for the refresh measure further down.
    CustomerCursor byNumber(db, CustomerCursor::ByNumber), byName(db, CustomerCursor::ByName);
    byNumber.open();
    byName.open();
    for (auto [label, cursor] : {std::pair{"number", &byNumber}, std::pair{"name", &byName}}) {
        measure(QString("step next by %1").arg(label), runs, [&](int) {
            const QString n = pickNumber();
            StepCustomerCursor(*cursor, n, 1);
        });
        // Step and load together. The load alone is measured after the loop, so the difference
        // between the two is roughly the share of the step.
        measure(QString("step next by %1, with the load").arg(label), runs, [&](int) {
            const auto s = StepCustomerCursor(*cursor, pickNumber(), 1);
            LoadCustomerRecord(db, s->number);
        });
    }
    measure("load one customer (for reference)", runs, [&](int) { LoadCustomerRecord(db, pickNumber()); });
    // Nothing is saved here; only the refresh that follows a save is timed, for a random customer.
    measure("cursor refresh after a save", runs,
            [&](int) { RefreshCustomerCursors(db, byNumber, byName, pickNumber()); });
    // A line counts as unpaid when its flag is false or null, and a missing payment counts as 0:
    // 50,000 with no 납부금액 leaves 50,000. Only the opening of the query is timed, as the rows are
    // not walked.
    measure("unpaid lines of one customer due before a date", runs, [&](int) {
        Query q(db);
        q.sql("select 회수, 예정일, 금액 - coalesce(납부금액, 0) as 남은 from 고객할부 "
              "where 고객번호 = :n and 납부 is not true and 예정일 < :d order by 예정일")
            .bind("n", pickNumber())
            .bind("d", QDate(2025, 6, 1))
            .open();
    });
}

// Does the same timing as measure, with the warm-up run left out of the figures, but hands the
// result back so that single can compare cursors and print its own line format.
Stats sample(int runs, const std::function<void(int)>& op) {
    op(0);
    QVector<double> ms;
    for (int i = 1; i <= runs; ++i) {
        QElapsedTimer t;
        t.start();
        op(i);
        ms << t.nsecsElapsed() / 1e6;
    }
    return stats(ms);
}

// Reading the customer numbers and opening the cursors happen before sample is called, so they are
// not part of the printed times.
void single(DbConnection& db, const QString& mode, int runs) {
    std::mt19937 rng(20241217);
    const QStringList numbers = column(db, "select 고객번호 from 고객 order by 고객번호");
    auto pickNumber = [&]() { return numbers[int(rng() % numbers.size())]; };
    CustomerNumbers cn(db);
    Stats s{};
    // The query below sorts on a comparison first. False sorts before true, so customer 1050500
    // leads if it has a name; otherwise the lowest number with a name does. The limit keeps that
    // one row, and left(1) its first character.
    if (mode == "pick-first-page") {
        // customer 1050500, else the first customer with a name (a small database)
        const QString first = column(db, "select 고객명 from 고객 where 고객명 <> '' order by 고객번호 <> '1050500', "
                                         "고객번호 limit 1").value(0).left(1);
        s = sample(runs, [&](int) { cn.pickByNamePage(first, std::nullopt, 100); });
    } else if (mode == "number-search") {
        s = sample(runs, [&](int) { cn.searchByPrefix(pickNumber().left(5)); });
    } else {
        // The step-load branch: main lets no other mode reach this point.
        CustomerCursor byNumber(db, CustomerCursor::ByNumber), byName(db, CustomerCursor::ByName);
        byNumber.open();
        byName.open();
        for (CustomerCursor* cursor : {&byNumber, &byName}) {
            const Stats one = sample(runs, [&](int) {
                const auto step = StepCustomerCursor(*cursor, pickNumber(), 1);
                LoadCustomerRecord(db, step->number);
            });
            // Takes over all three figures together, so median, low and high come from the same
            // cursor. With medians of 1.2 and 3.4 ms the second cursor's line is printed. The
            // zeroed s lets the first cursor in.
            if (one.median > s.median)
                s = one;
        }
    }
    say(QString("%1\t%2\t%3\t%4").arg(mode).arg(s.median, 0, 'f', 3).arg(s.low, 0, 'f', 3).arg(s.high, 0, 'f', 3));
}

// Opens either the held results or the cursors, never both; the unused pair is only constructed.
// They are all closed again on return, but the peak that main prints afterwards still includes
// them.
void startup(DbConnection& db, bool held) {
    Query code(db), name(db);
    CustomerCursor byNumber(db, CustomerCursor::ByNumber), byName(db, CustomerCursor::ByName);
    if (held) {
        code.sql("select 고객번호, 사업장코드 from 고객 order by 고객번호").open();
        name.sql("select 고객명, 고객번호, 사업장코드 from 고객 order by 고객명").open();
    } else {
        byNumber.open();
        byName.open();
    }
    Query q(db);
    q.sql("select 사업장코드 from 사업장 where 기본 = :yes").bind("yes", true).open();
}

void stream(DbConnection& db) {
    // Taken before the query exists, as the base for the growth figure.
    const double before = rssMiB();
    QElapsedTimer t;
    t.start();
    StreamQuery s(db);
    s.sql("select * from 고객할부").open();
    qint64 rows = 0, sum = 0;
    while (s.next()) {
        // Each value is asked for, so the time includes handing out the columns and not just
        // moving on. The sum counts the values that are not null and is printed at the end of the
        // line.
        ++rows;
        for (int c = 0; c < s.columnCount(); ++c)
            sum += s.value(c).isNull() ? 0 : 1;
    }
    // The growth compares the peak of the whole process with the resident memory at the start of
    // the walk. A higher peak reached earlier, while connecting or migrating, would be included in
    // it.
    say(QString("stream\t%1 rows\t%2 columns\t%3 ms\trss before %4 MiB\tpeak %5 MiB\tgrowth %6 MiB\t(%7 values)")
            .arg(rows)
            .arg(s.columnCount())
            .arg(t.elapsed())
            .arg(before, 0, 'f', 1)
            .arg(peakMiB(), 0, 'f', 1)
            .arg(peakMiB() - before, 0, 'f', 1)
            .arg(sum));
}

}  // namespace

int main(int argc, char** argv) {
    // Started before the application object, so the time "from the process start" includes the
    // setup of Qt.
    QElapsedTimer life;
    life.start();
    QCoreApplication app(argc, argv);
    QString sqlite, pg, mode = "measures";
    // An odd count gives a true middle value for the median.
    int runs = 21;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        // Takes the following argument and moves i past it. After the last argument it returns an
        // empty string, so a closing "--runs" reads as 0 and is raised to 1.
        auto next = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        if (args[i] == "--sqlite") sqlite = next();
        else if (args[i] == "--pg") pg = next();
        else if (args[i] == "--runs") runs = std::max(1, next().toInt());
        else if (args[i] == "--mode") mode = next();
        else {
            say("usage: bench_data_layer (--sqlite DATAFOLDER | --pg CONNINFO) [--runs R] "
                "[--mode measures|startup|startup-held|stream|pick-first-page|number-search|step-load]");
            return 2;
        }
    }
    DbConfig config;
    // With both options given, the PostgreSQL one wins.
    if (!pg.isEmpty()) {
        config = DbConfig::fromConnInfo(pg);
    } else {
        config.folder = sqlite;
    }
    try {
        // Runs from before the connection, so the startup figure includes opening the database and
        // migrating it.
        QElapsedTimer t;
        t.start();
        DbConnection db;
        QString err;
        // Migrate runs only if the open succeeded; whichever fails leaves its text in err.
        if (!db.open(config, &err) || !schema::Migrate(db, &err)) {
            say(err);
            return 1;
        }
        if (mode == "measures") {
            // Refreshes the planner's statistics first, so that the plans fit the data as it is
            // now.
            if (db.isPostgres())
                db.execute("analyze");
            measures(db, runs);
        } else if (mode == "startup" || mode == "startup-held") {
            startup(db, mode == "startup-held");
            say(QString("%1\t%2 ms from the connection (%3 ms from the process start)\tpeak %4 MiB")
                    .arg(mode)
                    .arg(t.nsecsElapsed() / 1e6, 0, 'f', 1)
                    .arg(life.nsecsElapsed() / 1e6, 0, 'f', 1)
                    .arg(peakMiB(), 0, 'f', 1));
        } else if (mode == "stream") {
            stream(db);
        } else if (mode == "pick-first-page" || mode == "number-search" || mode == "step-load") {
            single(db, mode, runs);
        }
    } catch (const DbError& e) {
        // Exit code 1 stands for a database failure, 2 for wrong arguments.
        say("failed: " + e.message());
        return 1;
    }
    return 0;
}
