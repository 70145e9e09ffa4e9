// Posting a generated OCR receipt file through the import job on a database
// of many customers with 24-line schedules, while another desk posts
// payments on the same database; then the same file again (nothing posted).
//
//   bench_import_ocr [--engine sqlite|postgresql] [--folder DIR] [--pg CONNINFO]
//                    [--customers N] [--rows M] [--no-desk] [--desk-pause MS]
//
// The desk posts one payment, waits MS milliseconds (default 20), and so on.
//
//   bench_import_ocr --home DIR --write FILE [--rows M]
//
// only writes an M-row OCR file for random customers of the database that
// DIR/Environment.ini names (the demo database), for import-run.
//
// SQLite lives in DIR (default ./import-bench-data); PostgreSQL in a database
// vave_bench_import of the server of --pg (default $VAVE_BENCH_PG, else
// $VAVE_TEST_PG).  The database is seeded anew on every run.
#include "core/app_paths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "imports/imports.h"
#include "ledger/payment_posting.h"
#include "ledger/schedule_engine.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>
#include <xlsxwriter.h>

namespace {

void say(const QString& s) {
    std::printf("%s\n", s.toUtf8().constData());
    std::fflush(stdout);
}

// Every customer: 24 lines of 50,000 from 2024-01-25, nothing paid.
void seed(DbConnection& db, int customers) {
    QElapsedTimer t;
    t.start();
    // One transaction around the whole seeding: a failure halfway leaves the earlier contents in
    // place, and the many rows cost a single commit.
    Transaction tx(db);
    for (const char* table : {"고객할부", "고객", "담당", "가져오기기록"})
        db.execute(QString("delete from %1").arg(table));
    Query q(db);
    // The recursive part counts from 1 to :count, so one statement makes customers 1000001,
    // 1000002 and so on. The total and the balance of 1,200,000 are the 24 lines of 50,000.
    q.sql("with recursive n(i) as (select 1 union all select i + 1 from n where i < :count) "
          "insert into 고객 (사업장코드, 고객번호, 고객명, 총금액, 계약금, 개월, 월정액, 월정액2, 수금액, 할인액, 잔액, "
          "추가, 수수료, 반반입액, 반입액) "
          "select 'B000', cast(1000000 + i as text), '시험고객', 1200000, 0, 24, 50000, 0, 0, 0, 1200000, 0, 0, 0, 0 "
          "from n")
        .bind("count", customers)
        .exec();
    QVector<ScheduleLineValues> lines;
    for (int n = 1; n <= 24; ++n) {
        ScheduleLineValues v;
        v.no = n;
        v.due = MonthsAfter(QDate(2024, 1, 25), n - 1);
        v.amount = 50000;
        lines.append(v);
    }
    // The pattern is stored through the engine under a number that no customer has, then copied to
    // each customer by a single join. For 100,000 customers that makes 2,400,000 lines without
    // calling the engine for each one. The pattern lines are removed afterwards, or they would
    // stay as lines without a customer.
    ScheduleEngine::ReplaceRows(db, "T000000", "B000", lines);
    db.execute("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부일자, 정리일자, 납부금액, 할인, 추가, "
               "수금자코드, 통화여부, 대기상태, 발송상태, 통화상태, 납부, 마감, 수수료) "
               "select c.사업장코드, c.고객번호, h.회수, h.예정일, h.금액, h.납부일자, h.정리일자, h.납부금액, h.할인, "
               "h.추가, h.수금자코드, 0, 0, 0, 0, h.납부, h.마감, h.수수료 "
               "from 고객 c join 고객할부 h on h.고객번호 = 'T000000' order by c.고객번호, h.회수");
    db.execute("delete from 고객할부 where 고객번호 = 'T000000'");
    // The same code and name that the desk thread puts in its payments; the name is also what
    // writeFile puts in column 3.
    db.execute("insert into 담당 (담당코드, 담당명) values ('0001', '지로')");
    tx.commit();
    // Run after the commit, so the planner's statistics describe the filled tables and not the
    // empty ones.
    db.execute("analyze");
    say(QString("seeded %1 customers with 24-line schedules in %2 s").arg(customers).arg(t.elapsed() / 1000.0, 0, 'f', 1));
}

// Needs at least one number, as the draw runs from 0 to size - 1. The seed is fixed, so the same
// list and row count give the same rows. A customer may be drawn several times and then has
// several payments in one file.
void writeFile(const QString& path, int rows, const QStringList& numbers) {
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 0, 0, "수납명세서", nullptr);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, int(numbers.size()) - 1);
    for (int r = 0; r < rows; ++r) {
        const QString no = numbers[pick(rng)];
        // Splits the customer number after its third digit and puts a 0 between the parts: 1000123
        // becomes 100, 0, 0123, and the whole text 20250618000100001237, 20 characters long.
        const QString giro = "20250618000" + no.left(3) + "0" + no.mid(3) + "7";
        // Rows count from 0, so the data starts on the fifth row of the sheet, with three empty
        // rows below the heading.
        const lxw_row_t row = lxw_row_t(4 + r);
        worksheet_write_string(ws, row, 0, QByteArray::number(r + 1).constData(), nullptr);
        worksheet_write_string(ws, row, 1, giro.toUtf8().constData(), nullptr);
        // Written as text with its comma, like the other cells, so the import has to parse it. The
        // amount is less than a line of 50,000, so one such payment does not fill an untouched
        // line.
        worksheet_write_string(ws, row, 2, "30,000", nullptr);
        worksheet_write_string(ws, row, 3, "지로", nullptr);
        worksheet_write_string(ws, row, 5, "20250618", nullptr);
        worksheet_write_string(ws, row, 6, "300", nullptr);
        worksheet_write_string(ws, row, 7, "1", nullptr);
    }
    // The library writes the file only here; before this call there is nothing to import.
    workbook_close(wb);
}

// Compares each customer's stored 수금액 with payments plus fees added up over the lines. The
// coalesce gives 0 for a customer without lines, so a stored 0 agrees there. A result of 0 means
// the totals and the lines match.
qint64 brokenCustomers(DbConnection& db) {
    Query q(db);
    q.sql("select count(*) from 고객 c where c.수금액 <> (select coalesce(sum(h.납부금액 + h.수수료), 0) "
          "from 고객할부 h where h.고객번호 = c.고객번호)")
        .open();
    return q.number(0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString engine = "sqlite", folder = QDir::current().filePath("import-bench-data");
    QString pg = qEnvironmentVariable("VAVE_BENCH_PG", qEnvironmentVariable("VAVE_TEST_PG"));
    int customers = 100000, rows = 10000;
    bool desk = true;
    QString home, writeOnly;
    int deskPause = 20;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        // Moves i past the value it returns; after the last argument it gives an empty string.
        auto next = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == "--engine") engine = next();
        else if (a == "--folder") folder = next();
        else if (a == "--pg") pg = next();
        else if (a == "--customers") customers = next().toInt();
        else if (a == "--rows") rows = next().toInt();
        else if (a == "--no-desk") desk = false;
        else if (a == "--home") home = next();
        else if (a == "--write") writeOnly = next();
        else if (a == "--desk-pause") deskPause = next().toInt();
        else {
            say("usage: bench_import_ocr [--engine sqlite|postgresql] [--folder DIR] [--pg CONNINFO] "
                "[--customers N] [--rows M] [--no-desk] [--desk-pause MS]");
            return a == "--help" ? 0 : 2;
        }
    }
    // Takes both options together. This path only reads the database and never reaches the seeding
    // below, which empties tables.
    if (!home.isEmpty() && !writeOnly.isEmpty()) {
        // Must come before OpenDatabase, which takes the database from the Environment.ini of this
        // folder.
        SetAppPath(home);
        DbConnection db;
        QString err;
        if (!schema::OpenDatabase(db, &err)) {
            say(err);
            return 1;
        }
        Query q(db);
        q.sql("select distinct 고객번호 from 고객할부 where 납부 is not true order by 고객번호").open();
        QStringList numbers;
        for (bool more = q.first(); more; more = q.next())
            numbers << q.text(0);
        // writeFile cannot draw from an empty list.
        if (numbers.isEmpty()) {
            say("no customer with an open instalment");
            return 1;
        }
        writeFile(writeOnly, rows, numbers);
        say(QString("wrote %1 rows for %2 customers to %3").arg(rows).arg(numbers.size()).arg(writeOnly));
        return 0;
    }
    DbConfig config;
    if (engine == "postgresql") {
        // Connects to the database given by --pg just to create the bench's own one on the same
        // server. The seeding then deletes from that one and not from the database the user named.
        DbConfig admin = DbConfig::fromConnInfo(pg);
        config = admin;
        config.database = "vave_bench_import";
        DbConnection a;
        QString err;
        if (!a.open(admin, &err)) {
            say(err);
            return 1;
        }
        Query q(a);
        // PostgreSQL has no "if not exists" for create database, so the catalogue is asked first.
        q.sql("select count(*) from pg_database where datname = :n").bind("n", config.database).open();
        if (q.number(0) == 0)
            a.execute("create database " + config.database);
    } else {
        config.engine = DbConfig::Engine::SQLite;
        config.folder = folder;
        config.createFolder = true;
    }
    DbConnection db;
    QString err;
    if (!db.open(config, &err) || !schema::Migrate(db, &err)) {
        say(err);
        return 1;
    }
    say("engine: " + config.describe());
    // Removes itself and the receipt file when main returns.
    QTemporaryDir dir;
    const QString file = dir.filePath("ocr.xlsx");
    try {
        seed(db, customers);
        QElapsedTimer t;
        t.start();
        QStringList numbers;
        // Uses the same numbering as seed, so each row of the file names a customer that exists.
        for (int i = 1; i <= customers; ++i)
            numbers << QString::number(1000000 + i);
        writeFile(file, rows, numbers);
        say(QString("wrote %1 rows in %2 s").arg(rows).arg(t.elapsed() / 1000.0, 0, 'f', 2));

        // Shared by the two threads, hence atomic. The desk thread holds references to these
        // locals, so it has to be joined before they go out of scope.
        std::atomic<bool> importing{true};
        std::atomic<int> deskOk{0}, deskOther{0};
        std::thread deskThread;
        if (desk)
            deskThread = std::thread([&] {
                // The desk has its own connection and its own engine, like a second workplace, and
                // shares neither with the import. If the connection fails, the thread ends at once
                // and both desk counts stay 0.
                DbConnection own;
                QString e;
                if (!own.open(config, &e))
                    return;
                ScheduleEngine engine;
                std::mt19937 rng(11);
                std::uniform_int_distribution<int> pick(1, customers);
                // The flag is looked at once per payment, so after the import the loop still
                // finishes its current payment and pause.
                while (importing) {
                    PaymentToPost p;
                    // Drawn from the same customers as the file, so the desk and the import can
                    // meet on one customer.
                    p.customerNo = QString::number(1000000 + pick(rng));
                    p.officeCode = "B000";
                    p.paidOn = QDate(2025, 6, 19);
                    p.paid = 50000;
                    p.collector = "지로";
                    p.collectorCode = "0001";
                    const Result r = PostPayment(own, engine, p);
                    (r.ok() ? deskOk : deskOther)++;
                    if (deskPause > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(deskPause));
                }
                engine.releaseStatements();
            });
        ScheduleEngine engine;
        int progressCalls = 0;
        // The callback only counts its calls and returns true each time.
        imports::ImportContext c{db, engine, "bench", "B000", [&](int, int) { return ++progressCalls > 0; }};
        t.restart();
        const imports::ImportOutcome first = imports::RunImport(imports::ImportKind::Ocr, c, file);
        // Read before the join, so the desk's last payment and pause do not count as import time.
        const double seconds = t.elapsed() / 1000.0;
        importing = false;
        // With --no-desk the thread was never started and is not joinable. After the join the
        // desk's counts are final and can be printed.
        if (deskThread.joinable())
            deskThread.join();
        say(QString("first import: %1 posted, %2 not posted, in %3 s (%4 progress calls); desk meanwhile: %5 posted, %6 refused")
                .arg(first.count)
                .arg(rows - first.count)
                .arg(seconds, 0, 'f', 2)
                .arg(progressCalls)
                .arg(deskOk.load())
                .arg(deskOther.load()));
        // The desk has stopped by now, so this time is that of the import alone and is not
        // directly comparable with the first.
        t.restart();
        const imports::ImportOutcome second = imports::RunImport(imports::ImportKind::Ocr, c, file);
        say(QString("same file again: %1 posted, %2 already posted, in %3 s")
                .arg(second.count)
                .arg(second.alreadyPosted)
                .arg(t.elapsed() / 1000.0, 0, 'f', 2));
        // Checked after both imports and the desk's payments. A total overwritten by two postings
        // at the same moment would show up here as a count above 0.
        say(QString("customers whose 수금액 differs from their lines: %1").arg(brokenCustomers(db)));
        engine.releaseStatements();
    } catch (const DbError& e) {
        say("failed: " + e.message());
        return 1;
    }
    return 0;
}
