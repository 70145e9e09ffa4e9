// Several desks on one database at once, each worker a thread with a
// connection of its own: batch posting over shared customers, many posts to
// one customer, desks starting together on an empty database, new customers
// saved under one prefix.  Afterwards every customer's totals equal its
// lines, every posted payment is there once, no number is used twice, and on
// PostgreSQL no session holds prepared statements beyond its own cache.
#include "core/db.h"
#include "core/helpers.h"
#include "ledger/customer_numbers.h"
#include "ledger/customer_writer.h"
#include "ledger/payment_posting.h"
#include "ledger/schedule_engine.h"
#include "ledger/tests/entry_test_support.h"
#include "ledger/tests/schedule_test_rows.h"
#include "schema/schema.h"
#include "testing/test_database.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <random>
#include <thread>


using namespace scheduletest;

namespace {

constexpr int kWorkers = 8;

// What the workers saw, summed.
struct Tally {
    std::atomic<int> posted{0}, conflicts{0}, refused{0}, failed{0}, deadlocks{0}, prepared{0};
    QMutex lock;
    std::map<QString, int> postedTo;   // customer → payments that stayed posted
    QString firstFailure;

    void count(const Result& r) {
        switch (r.status) {
        case Result::Status::Ok: ++posted; break;
        case Result::Status::Conflict: ++conflicts; break;
        case Result::Status::Refused: ++refused; break;
        default:
            if (++failed == 1) {
                QMutexLocker l(&lock);
                firstFailure = QString(r.message.text).replace("\r\n", " ").replace('\n', ' ');
            }
            if (r.message.text.contains("deadlock", Qt::CaseInsensitive) ||
                r.message.text.contains("교착", Qt::CaseInsensitive))
                ++deadlocks;
        }
    }
    void stayed(const QString& customer, int n) {
        QMutexLocker l(&lock);
        postedTo[customer] += n;
    }
    QString figures() const {
        return QString("posted %1, conflicts %2, refusals %3, failures %4 (deadlocks %5), "
                       "prepared statements at most %6 in one session")
            .arg(posted.load())
            .arg(conflicts.load())
            .arg(refused.load())
            .arg(failed.load())
            .arg(deadlocks.load())
            .arg(prepared.load()) +
               (firstFailure.isEmpty() ? QString() : "; first failure: " + firstFailure);
    }
};

// Prepared statements the session holds on the server (PostgreSQL).
int preparedOnServer(DbConnection& db) {
    if (!db.isPostgres())
        return 0;
    Query q(db);
    q.sql("select count(*) from pg_prepared_statements").open();
    return int(q.number(0));
}

// A session must hold no prepared statement beyond its connection's cache:
// a failed statement's one is freed, not left behind.
void checkPrepared(DbConnection& c) {
    const int held = preparedOnServer(c);
    if (c.isPostgres() && held > c.preparedStatementCount())
        throw DbError(QString("%1 prepared statements on the server, %2 in the cache").arg(held).arg(c.preparedStatementCount()));
}

PaymentToPost payment(const QString& customer, qint64 amount) {
    PaymentToPost p;
    p.customerNo = customer;
    p.officeCode = "0002";
    p.paidOn = QDate(2025, 6, 18);
    p.paid = amount - 300;
    p.fee = 300;
    p.collector = "지로";
    p.collectorCode = "0001";
    return p;
}

}  // namespace

class TestConcurrentDesks : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

    // Runs body(worker, connection) on kWorkers threads at once.
    void runWorkers(const DbConfig& config, const std::function<void(int, DbConnection&)>& body) {
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        QStringList errors;
        QMutex errorLock;
        for (int w = 0; w < kWorkers; ++w)
            threads.emplace_back([&, w] {
                DbConnection c;
                QString err;
                const bool open = c.open(config, &err);
                ++ready;
                while (ready.load() < kWorkers)
                    std::this_thread::yield();
                try {
                    if (!open)
                        throw DbError(err);
                    body(w, c);
                } catch (const DbError& e) {
                    QMutexLocker l(&errorLock);
                    errors << e.message();
                }
            });
        for (auto& th : threads)
            th.join();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join("\n")));
    }

    // A customer owing `lines` instalments of `amount`, nothing paid.
    void addCustomer(const QString& no, int lines, qint64 amount) {
        Transaction tx(t->db());
        AddCustomer(t->db(), no);
        QVector<ScheduleLineValues> rows;
        for (int n = 1; n <= lines; ++n) {
            ScheduleLineValues v;
            v.no = n;
            v.due = QDate(2025, 1, 10).addMonths(n - 1);
            v.amount = amount;
            rows.append(v);
        }
        ScheduleEngine::ReplaceRows(t->db(), no, "0002", rows);
        // the contract is what the lines ask for
        t->exec("update 고객 set 잔액 = :p0, 총금액 = :p1 where 고객번호 = :p2",
                {qlonglong(lines * amount), qlonglong(lines * amount), no});
        tx.commit();
    }

    // Each customer's totals equal its lines; its paid lines are the
    // payments that stayed posted to it.
    void checkCustomers(const std::map<QString, int>& postedTo, qint64 paidPerPayment) {
        Query q(t->db());
        q.sql("select c.고객번호, c.수금액, c.잔액, c.수수료, "
              "coalesce(sum(h.금액), 0) as 금액합, coalesce(sum(h.납부금액 + h.수수료), 0) as 수금합, "
              "coalesce(sum(h.할인 + h.추가), 0) as 할인추가, coalesce(sum(h.수수료), 0) as 수수료합, "
              "coalesce(sum(h.납부금액), 0) as 납부합, "
              "coalesce(sum(case when h.납부금액 > 0 then 1 else 0 end), 0) as 납부줄 "
              "from 고객 c left join 고객할부 h on h.고객번호 = c.고객번호 "
              "group by c.고객번호, c.수금액, c.잔액, c.수수료 order by c.고객번호")
            .open();
        QVERIFY(!q.isEmpty());
        for (q.first(); !q.eof(); q.next()) {
            const QString no = q.text("고객번호");
            QCOMPARE(q.number("수금액"), q.number("수금합"));
            QCOMPARE(q.number("잔액"), q.number("금액합") - q.number("수금합") - q.number("할인추가"));
            QCOMPARE(q.number("수수료"), q.number("수수료합"));
            const auto it = postedTo.find(no);
            const int posted = it == postedTo.end() ? 0 : it->second;
            QCOMPARE(q.number("납부줄"), qint64(posted));
            QCOMPARE(q.number("납부합"), posted * paidPerPayment);
        }
    }

private slots:
    void initTestCase() {
        t = new TestDatabase;
        SetClockForTests(QDateTime(QDate(2025, 6, 20), QTime(10, 0)));
    }
    void cleanupTestCase() { delete t; }
    void init() {
        Transaction tx(t->db());
        t->clearAll();
        AddAgent(t->db(), "0001", "지로");
        tx.commit();
    }

    // Eight imports post batches of 20 payments over the same 20 customers,
    // each batch in its own order.  Nothing deadlocks, nothing is lost.
    void batchesOverSharedCustomers() {
        constexpr int kCustomers = 20, kBatches = 4;
        QStringList customers;
        for (int i = 0; i < kCustomers; ++i) {
            customers << QString("71%1").arg(i + 1, 5, 10, QChar('0'));
            addCustomer(customers.last(), kWorkers * kBatches, 10000);
        }
        Tally tally;
        runWorkers(t->config(), [&](int w, DbConnection& c) {
            ScheduleEngine engine;
            std::mt19937 rng(1000 + w);
            for (int b = 0; b < kBatches; ++b) {
                QVector<PaymentToPost> batch;
                for (const QString& no : customers)
                    batch.append(payment(no, 10000));
                std::shuffle(batch.begin(), batch.end(), rng);
                const QVector<Result> results = PostPayments(c, engine, batch, 10);
                for (int i = 0; i < batch.size(); ++i) {
                    tally.count(results[i]);
                    if (results[i].ok())
                        tally.stayed(batch[i].customerNo, 1);
                }
            }
            tally.prepared = std::max(tally.prepared.load(), preparedOnServer(c));
            checkPrepared(c);
        });
        qInfo("%s", qPrintable("batches: " + tally.figures()));
        QCOMPARE(tally.posted.load(), kWorkers * kBatches * kCustomers);
        checkCustomers(tally.postedTo, 9700);
    }

    // Eight desks post payments to one customer (50 each; VAVE_STRESS_POSTS
    // sets another count): they queue on the customer and every one is
    // posted.
    void manyPostsToOneCustomer() {
        const int kPosts = qEnvironmentVariableIntValue("VAVE_STRESS_POSTS") > 0
                               ? qEnvironmentVariableIntValue("VAVE_STRESS_POSTS")
                               : 50;
        addCustomer("7200001", kWorkers * kPosts, 1000);
        Tally tally;
        runWorkers(t->config(), [&](int, DbConnection& c) {
            ScheduleEngine engine;
            for (int i = 0; i < kPosts; ++i) {
                const Result r = PostPayment(c, engine, payment("7200001", 1000));
                tally.count(r);
                if (r.ok())
                    tally.stayed("7200001", 1);
            }
            tally.prepared = std::max(tally.prepared.load(), preparedOnServer(c));
            checkPrepared(c);
        });
        qInfo("%s", qPrintable("one customer: " + tally.figures()));
        QCOMPARE(tally.posted.load(), kWorkers * kPosts);
        checkCustomers(tally.postedTo, 700);
    }

    // Eight desks save new customers under one prefix, each under the number
    // the screen proposed to it: none is refused, no number is used twice.
    void newCustomersUnderOnePrefix() {
        constexpr int kSaves = 25;
        Tally tally;
        QStringList numbers;
        QMutex numberLock;
        runWorkers(t->config(), [&](int w, DbConnection& c) {
            CustomerWriter writer(c);
            for (int i = 0; i < kSaves; ++i) {
                EntryContext ctx;
                ctx.prefix = "777";
                ctx.sequence = ctx.proposedSequence = CustomerNumbers(c).propose("777").sequence;
                ctx.registeredOffice = ctx.customerOffice = "0002";
                ctx.userName = "김상담";
                CustomerRecord form = entrytest::NewForm();
                form.name = QString("고객%1-%2").arg(w).arg(i);
                const SaveNewOutcome o = writer.SaveNew(form, ctx, nullptr);
                tally.count(o);
                if (o.status == Result::Status::Ok) {
                    QMutexLocker l(&numberLock);
                    numbers << o.value.savedNumber;
                }
            }
            tally.prepared = std::max(tally.prepared.load(), preparedOnServer(c));
            checkPrepared(c);
        });
        qInfo("%s", qPrintable("new customers: " + tally.figures()));
        QCOMPARE(tally.refused.load(), 0);
        QCOMPARE(tally.failed.load(), 0);
        QCOMPARE(int(numbers.size()), kWorkers * kSaves);
        QCOMPARE(int(QSet<QString>(numbers.begin(), numbers.end()).size()), kWorkers * kSaves);
        Query q(t->db());
        q.sql("select count(*), count(distinct 고객번호) from 고객 where 고객번호 like '777%'").open();
        QCOMPARE(q.number(0), qint64(kWorkers * kSaves));
        QCOMPARE(q.number(1), qint64(kWorkers * kSaves));
    }

    // Eight desks start at once on an empty database: every one opens it,
    // and each migration is applied (and recorded) once.
    void desksStartingOnAnEmptyDatabase() {
        DbConfig config = t->config();
        QTemporaryDir folder;
        if (t->isPostgres()) {
            config.database = "vave_m_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
            t->db().execute("create database " + config.database);
        } else {
            config.folder = folder.path();
        }
        std::atomic<int> failures{0};
        QStringList messages;
        QMutex messageLock;
        runWorkers(config, [&](int, DbConnection& c) {
            QString err;
            if (!schema::Migrate(c, &err)) {
                ++failures;
                QMutexLocker l(&messageLock);
                messages << err;
            }
        });
        int recorded = 0, distinct = 0, newest = 0;
        {
            DbConnection c;
            QString err;
            QVERIFY2(c.open(config, &err), qPrintable(err));
            Query q(c);
            q.sql("select count(*), count(distinct version), max(version) from custom.schema_version").open();
            recorded = int(q.number(0));
            distinct = int(q.number(1));
            newest = int(q.number(2));
        }
        if (t->isPostgres())
            t->db().execute("drop database if exists " + config.database + " with (force)");
        qInfo("start-up: %d of %d desks failed, %d versions recorded (%d distinct, newest %d of %d)", failures.load(),
              kWorkers, recorded, distinct, newest, schema::CurrentVersion());
        QVERIFY2(failures.load() == 0, qPrintable(messages.join("\n")));
        // every migration ran once, up to the newest
        QCOMPARE(recorded, distinct);
        QCOMPARE(newest, schema::CurrentVersion());
    }
};

QTEST_GUILESS_MAIN(TestConcurrentDesks)
#include "ledger/tests/test_concurrent_desks.moc"
