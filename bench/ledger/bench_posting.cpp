// Posting payments the way the batch imports do (load, write the payment,
// allocate, save) on a database of many customers with 24-line schedules.
//
//   bench_ledger_posting [--engine sqlite|postgresql] [--folder DIR]
//                        [--pg CONNINFO] [--customers N] [--payments M]
//                        [--batch B] [--seed S] [--keep]
//
// SQLite lives in DIR (default ./ledger-bench-data, kept and reused when it
// already holds N customers).  PostgreSQL uses the server of --pg (default
// $VAVE_BENCH_PG, else $VAVE_TEST_PG) and a database vave_bench_ledger of its
// own, dropped at the end unless --keep.  --batch B posts B payments per
// transaction through PostPayments (in customer-number order, a savepoint
// each); the default 1 gives each payment its own transaction, as a desk.
// The customers paid are drawn at random (--seed fixes the draw; the default
// differs per run, so that reruns on a kept database spread their payments).
#include "core/db.h"
#include "core/helpers.h"
#include "ledger/payment_posting.h"
#include "ledger/schedule_engine.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

const char* const kOffices[4] = {"B000", "B001", "B002", "B003"};

void say(const QString& s) {
    std::printf("%s\n", s.toUtf8().constData());
    std::fflush(stdout);
}

qint64 customerCount(DbConnection& db) {
    Query q(db);
    q.sql("select count(*) from 고객").open();
    q.first();
    return q.number(0);
}

// Four template schedules of 24 lines of 50,000 from 2024-01-25 (group k has
// its first 3k lines paid), copied to every customer of the group by the
// server.
void seed(DbConnection& db, int customers) {
    QElapsedTimer t;
    t.start();
    Transaction tx(db);
    db.execute("delete from 고객할부");
    db.execute("delete from 고객");
    db.execute("delete from 담당");
    Query q(db);
    q.sql("with recursive n(i) as (select 1 union all select i + 1 from n where i < :count) "
          "insert into 고객 (사업장코드, 고객번호, 고객명, 총금액, 계약금, 개월, 월정액, 월정액2, 수금액, 할인액, 잔액, "
          "추가, 수수료, 반반입액, 반입액) "
          "select case i % 4 when 0 then 'B000' when 1 then 'B001' when 2 then 'B002' else 'B003' end, "
          "cast(1000000 + i as text), '시험고객', 1200000, 0, 24, 50000, 0, 0, 0, 1200000, 0, 0, 0, 0 from n")
        .bind("count", customers)
        .exec();
    for (int k = 0; k < 4; ++k) {
        QVector<ScheduleLineValues> lines;
        for (int n = 1; n <= 24; ++n) {
            ScheduleLineValues v;
            v.no = n;
            v.due = MonthsAfter(QDate(2024, 1, 25), n - 1);
            v.amount = 50000;
            if (n <= 3 * k) {
                v.paidDate = v.postDate = v.due;
                v.paid = 49700;
                v.fee = 300;
                v.collectorCode = "0001";
                v.paidMark = true;
            }
            lines.append(v);
        }
        ScheduleEngine::ReplaceRows(db, QString("T00000%1").arg(k), kOffices[k], lines);
        q.sql("update 고객 set 수금액 = :paid, 잔액 = :rest, 수수료 = :fee where 사업장코드 = :office")
            .bind("paid", qint64(3 * k * 50000))
            .bind("rest", qint64(1200000 - 3 * k * 50000))
            .bind("fee", qint64(3 * k * 300))
            .bind("office", QString(kOffices[k]))
            .exec();
    }
    db.execute("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부일자, 정리일자, 납부금액, 할인, 추가, "
               "수금자코드, 통화여부, 대기상태, 발송상태, 통화상태, 납부, 마감, 수수료) "
               "select c.사업장코드, c.고객번호, h.회수, h.예정일, h.금액, h.납부일자, h.정리일자, h.납부금액, h.할인, "
               "h.추가, h.수금자코드, 0, 0, 0, 0, h.납부, h.마감, h.수수료 "
               "from 고객 c join 고객할부 h on h.사업장코드 = c.사업장코드 and h.고객번호 like 'T%' "
               "order by c.고객번호, h.회수");
    db.execute("delete from 고객할부 where 고객번호 like 'T%'");
    db.execute("insert into 담당 (담당코드, 담당명) values ('0001', '지로')");
    tx.commit();
    db.execute("analyze");
    say(QString("seeded %1 customers with 24-line schedules in %2 s").arg(customers).arg(t.elapsed() / 1000.0, 0, 'f', 1));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString engine = "sqlite", folder = QDir::current().filePath("ledger-bench-data");
    QString pg = qEnvironmentVariable("VAVE_BENCH_PG", qEnvironmentVariable("VAVE_TEST_PG"));
    int customers = 100000, payments = 5000, batch = 1;
    unsigned seedValue = unsigned(QDateTime::currentMSecsSinceEpoch());
    bool keep = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        auto next = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == "--engine") engine = next();
        else if (a == "--folder") folder = next();
        else if (a == "--pg") pg = next();
        else if (a == "--customers") customers = next().toInt();
        else if (a == "--payments") payments = next().toInt();
        else if (a == "--batch") batch = std::max(1, next().toInt());
        else if (a == "--seed") seedValue = next().toUInt();
        else if (a == "--keep") keep = true;
        else {
            say("usage: bench_ledger_posting [--engine sqlite|postgresql] [--folder DIR] [--pg CONNINFO] "
                "[--customers N] [--payments M] [--batch B] [--seed S] [--keep]");
            return a == "--help" ? 0 : 2;
        }
    }

    DbConfig config;
    DbConfig admin;
    const bool postgres = engine == "postgresql";
    if (postgres) {
        if (pg.isEmpty()) {
            say("no PostgreSQL server: give --pg or VAVE_BENCH_PG");
            return 2;
        }
        admin = DbConfig::fromConnInfo(pg);
        config = admin;
        config.database = "vave_bench_ledger";
        DbConnection a;
        QString err;
        if (!a.open(admin, &err)) {
            say(err);
            return 1;
        }
        Query q(a);
        q.sql("select count(*) from pg_database where datname = :n").bind("n", config.database).open();
        q.first();
        if (q.number(0) == 0)
            a.execute("create database " + config.database);
    } else {
        config.engine = DbConfig::Engine::SQLite;
        config.folder = folder;
        config.createFolder = true;
    }
    int failures = 0;
    // A kept database wears: after many runs some customers drawn have no
    // open line left.  Such a refusal is counted apart; it is not a fault.
    int nothingOpen = 0;
    auto count = [&](const Result& r) {
        if (r.ok())
            return;
        if (r.status == Result::Status::Refused) {
            ++nothingOpen;
            return;
        }
        if (++failures <= 3)
            say("not posted: " + r.message.text);
    };
    {
        DbConnection db;
        QString err;
        if (!db.open(config, &err) || !schema::Migrate(db, &err)) {
            say(err);
            return 1;
        }
        say("engine: " + config.describe());
        try {
            if (customerCount(db) != customers)
                seed(db, customers);
            else
                say(QString("reusing %1 seeded customers").arg(customers));
        } catch (const DbError& e) {
            say("seeding failed: " + e.message());
            return 1;
        }

        // PostgreSQL: rows left dead by the postings, counted as every update
        // and delete of the two tables (whatever autovacuum cleans meanwhile)
        auto deadRows = [&]() -> qint64 {
            if (!postgres)
                return 0;
            db.execute("select pg_stat_force_next_flush()");
            Query q(db);
            q.sql("select coalesce(sum(n_tup_upd + n_tup_del), 0) from pg_stat_user_tables "
                  "where schemaname = 'custom' and relname in ('고객', '고객할부')")
                .open();
            return q.number(0);
        };
        const qint64 deadBefore = deadRows();
        std::mt19937 rng(seedValue);
        std::uniform_int_distribution<int> pick(1, customers);
        ScheduleEngine scheduleEngine;
        std::vector<double> micros;
        micros.reserve(payments);
        QElapsedTimer total, one;
        total.start();
        auto paymentOf = [&](int i) {
            PaymentToPost p;
            p.customerNo = QString::number(1000000 + i);
            p.officeCode = kOffices[i % 4];
            p.paidOn = QDate(2025, 6, 18);
            p.paid = 49700;
            p.fee = 300;
            p.collector = "지로";
            p.collectorCode = "0001";
            return p;
        };
        for (int done = 0; done < payments;) {
            if (batch == 1) {
                one.start();
                const Result r = PostPayment(db, scheduleEngine, paymentOf(pick(rng)));
                micros.push_back(one.nsecsElapsed() / 1000.0);
                ++done;
                count(r);
                continue;
            }
            // a chunk as an import posts it: one transaction, in customer-number order
            QVector<PaymentToPost> chunk;
            for (int k = 0; k < batch && done < payments; ++k, ++done)
                chunk.append(paymentOf(pick(rng)));
            one.start();
            const QVector<Result> results = PostPayments(db, scheduleEngine, chunk, batch);
            const double each = one.nsecsElapsed() / 1000.0 / chunk.size();
            for (const Result& r : results) {
                micros.push_back(each);
                count(r);
            }
        }
        const double seconds = total.nsecsElapsed() / 1e9;
        if (postgres) {
            const qint64 dead = deadRows() - deadBefore;
            Query q(db);
            q.sql("select pg_total_relation_size('custom.고객할부')").open();
            say(QString("postgresql: %1 rows updated or deleted = %2 dead rows per payment; 고객할부 %3 MB")
                    .arg(dead)
                    .arg(double(dead) / payments, 0, 'f', 2)
                    .arg(q.number(0) / 1048576.0, 0, 'f', 1));
        }
        std::sort(micros.begin(), micros.end());
        auto pct = [&](double p) { return micros[std::min(micros.size() - 1, size_t(p * micros.size()))] / 1000.0; };
        say(QString("%1: %2 payments, %3 per transaction, in %4 s = %5 payments/s "
                    "(per payment p50 %6 ms, p99 %7 ms; %8 not posted, %9 with nothing open)")
                .arg(postgres ? "postgresql" : "sqlite")
                .arg(payments)
                .arg(batch)
                .arg(seconds, 0, 'f', 2)
                .arg(payments / seconds, 0, 'f', 0)
                .arg(pct(0.5), 0, 'f', 3)
                .arg(pct(0.99), 0, 'f', 3)
                .arg(failures)
                .arg(nothingOpen));
    }
    if (postgres && !keep) {
        DbConnection a;
        QString err;
        if (a.open(admin, &err))
            a.execute("drop database if exists " + config.database + " with (force)");
    }
    return failures ? 1 : 0;
}
