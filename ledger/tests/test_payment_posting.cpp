// Posting one payment the way the batch imports do: the open line, the
// totals, the refusals, and two desks posting to one customer.
#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "ledger/collection_entry.h"
#include "ledger/customer_loader.h"
#include "ledger/payment_posting.h"
#include "ledger/schedule_engine.h"
#include "ledger/tests/grid_text.h"
#include "ledger/tests/schedule_test_rows.h"
#include "core/write_keys.h"
#include "testing/commit_drop_proxy.h"
#include "testing/test_database.h"

#include <QtTest>
#include <atomic>
#include <random>
#include <thread>

using namespace sched;
using namespace scheduletest;

class TestPaymentPosting : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

    void addCustomer(const QString& no, const QStringList& lines) {
        QVERIFY(AddCustomerWithSchedule(t->db(), no, lines).ok());
    }
    QStringList stored(const QString& no) {
        ScheduleEngine e;
        TextGrid g = MakeGrid();
        e.LoadSchedule(t->db(), g, no);
        return LinesOf(g);
    }
    qint64 total(const QString& no, const QString& column) {
        Query q(t->db());
        q.sql(QString("select %1 from 고객 where 고객번호 = :no").arg(column)).bind("no", no).open();
        q.first();
        return q.number(0);
    }

private slots:
    void initTestCase() {
        t = new TestDatabase;
        SetClockForTests(QDateTime(QDate(2025, 6, 20), QTime(10, 0)));
    }
    void cleanupTestCase() { delete t; }
    void init() { StartClean(*t); }

    void giroPayment() {
        addCustomer("1010001", {"1|2025-05-10|100,000|2025-05-10|2025-05-11|100,000|0|0|지로|0001|0|True|False",
                                "2|2025-06-10|100,000|||0|0|0|||0|False|False",
                                "3|2025-07-10|100,000|||0|0|0|||0|False|False"});
        ScheduleEngine e;
        TextGrid g = MakeGrid();
        const Result r = PostPayment(t->db(), e, Giro("1010001", 150000, 300));
        QVERIFY2(r.ok(), qPrintable(r.message.text));
        ScheduleEngine::ShowLines(g, e.postedLines());   // a screen showing the schedule
        // line 2 takes what it is owed (the fee with it), the rest goes on
        // into line 3, whose open remainder stays below its paid piece
        const QStringList expected{"1|2025-05-10|100,000|2025-05-10|2025-05-11|100,000|0|0|지로|0001|0|True|False",
                                   "2|2025-06-10|100,000|2025-06-18|2025-06-20|99,700|0|0|지로|0001|300|True|False",
                                   "3|2025-07-10|50,000|2025-06-18|2025-06-20|50,000|0|0|지로|0001|0|True|False",
                                   "3|2025-07-10|50,000|||0|0|0|||0|False|True"};
        QCOMPARE(LinesOf(g), expected);
        QCOMPARE(stored("1010001"), expected);
        QCOMPARE(total("1010001", "수금액"), qint64(250000));
        QCOMPARE(total("1010001", "수수료"), qint64(300));
        QCOMPARE(total("1010001", "잔액"), qint64(50000));
        QCOMPARE(total("1010001", "행버전"), qint64(2));
    }

    // A payment typed on the entry screen and saved without its paid mark
    // stays: the giro payment goes to the next line that carries none.
    void giroKeepsAnUnmarkedPayment_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("postedLine");
        QTest::addColumn<qint64>("collected");
        QTest::newRow("unmarked payment on line 2")
            << QStringList{"1|2025-05-10|100,000|2025-05-10|2025-05-11|100,000|0|0|지로|0001|0|True|False",
                           "2|2025-06-10|100,000|2025-06-09|2025-06-09|100,000|0|0|||0|False|False",
                           "3|2025-07-10|100,000|||0|0|0|||0|False|False"}
            << 3 << qint64(300000);
        QTest::newRow("unmarked payment on line 1")
            << QStringList{"1|2025-05-10|100,000|2025-05-10|2025-05-11|100,000|0|0|||0|False|False",
                           "2|2025-06-10|100,000|||0|0|0|||0|False|False"}
            << 2 << qint64(200000);
    }
    void giroKeepsAnUnmarkedPayment() {
        QFETCH(QStringList, lines);
        QFETCH(int, postedLine);
        QFETCH(qint64, collected);
        addCustomer("1010009", lines);
        ScheduleEngine e;
        const Result r = PostPayment(t->db(), e, Giro("1010009", 100000, 0));
        QVERIFY2(r.ok(), qPrintable(r.message.text));
        const QStringList after = stored("1010009");
        QCOMPARE(after.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            const QStringList cells = after[i].split('|');
            QCOMPARE(cells[5], QString("100,000"));
            QCOMPARE(cells[3], i + 1 == postedLine ? QString("2025-06-18") : lines[i].split('|')[3]);
        }
        QCOMPARE(total("1010009", "수금액"), collected);
    }

    // A card purchase goes to the first open line without a payment date.
    void cardPaymentSkipsLinesWithADate() {
        addCustomer("1010002", {"1|2025-05-10|100,000|2025-05-09||0|0|0|||0|False|False",
                                "2|2025-06-10|100,000|||0|0|0|||0|False|False"});
        ScheduleEngine e;
        TextGrid g = MakeGrid();
        PaymentToPost p = Giro("1010002", 100000, 0);
        p.collector = "카드";
        p.collectorCode = "0005";
        p.line = PaymentToPost::OpenLine::NotPaidWithoutPayDate;
        QVERIFY(PostPayment(t->db(), e, p).ok());
        ScheduleEngine::ShowLines(g, e.postedLines());
        QCOMPARE(g.cell(2, Paid), QString("100,000"));
        QCOMPARE(g.cell(2, CollectorCode), QString("0005"));
        QCOMPARE(g.cell(1, Paid), QString("0"));
    }

    // Every line paid: the payment is reported, not dropped in silence.
    void noOpenLine() {
        const QStringList lines{"1|2025-05-10|100,000|2025-05-10|2025-05-11|100,000|0|0|지로|0001|0|True|False"};
        addCustomer("1010003", lines);
        ScheduleEngine e;
        const Result r = PostPayment(t->db(), e, Giro("1010003", 50000, 0));
        QCOMPARE(r.status, Result::Status::Refused);
        QVERIFY(r.message.text.contains("1010003"));
        QVERIFY(r.message.text.contains("50,000"));
        QCOMPARE(stored("1010003"), lines);
        QCOMPARE(total("1010003", "행버전"), qint64(1));
    }

    // A payment carries its key: posted again with the same key (the caller
    // repeating a try) it is found and nothing more is posted; another key
    // is another payment.
    void paymentKeyPostsOnce() {
        const QStringList lines{"1|2025-05-10|100,000|||0|0|0|||0|False|False",
                                "2|2025-06-10|100,000|||0|0|0|||0|False|False"};
        addCustomer("1010010", lines);
        ScheduleEngine e;
        PaymentToPost p = Giro("1010010", 100000, 0);
        p.key = "3f2a9c0e5b7d41e8a6c2d9f0b1e4a7c3";
        QVERIFY(PostPayment(t->db(), e, p).ok());
        const QStringList once = stored("1010010");
        const Result again = PostPayment(t->db(), e, p);
        QVERIFY2(again.ok(), qPrintable(again.message.text));
        QVERIFY2(again.message.text.contains("이미 저장되어 있습니다"), qPrintable(again.message.text));
        QCOMPARE(stored("1010010"), once);
        QCOMPARE(total("1010010", "수금액"), qint64(100000));
        p.key = "0b6e2d7f9a1c43b58e0f2a6d4c9b7e15";
        QVERIFY(PostPayment(t->db(), e, p).ok());
        QCOMPARE(total("1010010", "수금액"), qint64(200000));
    }

    // The server commits a payment but its answer is lost: the desk looks
    // the key up on a new connection and reports the payment stored; doing
    // it again posts nothing.
    void lostCommitAnswerIsLookedUp() {
        if (!t->isPostgres())
            QSKIP("an embedded SQLite database has no server connection to lose");
        addCustomer("1010011", {"1|2025-05-10|100,000|||0|0|0|||0|False|False",
                                "2|2025-06-10|100,000|||0|0|0|||0|False|False"});
        CommitDropProxy relay(t->config());
        DbConnection desk;
        QString err;
        QVERIFY2(desk.open(relay.config(), &err), qPrintable(err));
        ScheduleEngine e;
        PaymentToPost p = Giro("1010011", 100000, 0);
        p.key = NewWriteKey();
        relay.dropNextCommitAnswer();
        const Result r = PostPayment(desk, e, p);
        QCOMPARE(relay.droppedAnswers(), 1);
        QVERIFY2(r.ok(), qPrintable(r.message.text));
        QVERIFY2(r.message.text.contains("저장되어 있습니다"), qPrintable(r.message.text));
        QVERIFY(!r.message.text.contains("실행되지 않았습니다"));
        const Result again = PostPayment(desk, e, p);
        QVERIFY2(again.ok(), qPrintable(again.message.text));
        QVERIFY(again.message.text.contains("이미 저장되어 있습니다"));
        QCOMPARE(total("1010011", "수금액"), qint64(100000));
        QCOMPARE(total("1010011", "잔액"), qint64(100000));
    }

    // Desk A has the schedule open while an import posts a payment: A's
    // save is refused and the posted payment stays.
    void importBetweenLoadAndSave() {
        addCustomer("1010004", {"1|2025-05-10|100,000|||0|0|0|||0|False|False",
                                "2|2025-06-10|100,000|||0|0|0|||0|False|False"});
        ScheduleEngine desk;
        TextGrid deskGrid = MakeGrid();
        QVERIFY(desk.LoadSchedule(t->db(), deskGrid, "1010004").ok());
        auto importDb = t->openAnother();
        ScheduleEngine importer;
        QVERIFY(PostPayment(*importDb, importer, Giro("1010004", 100000, 0)).ok());
        deskGrid.setCell(1, Discount, "100,000");
        QCOMPARE(desk.SaveSchedule(t->db(), deskGrid, "1010004", 1).status, Result::Status::Conflict);
        QCOMPARE(total("1010004", "수금액"), qint64(100000));
        QCOMPARE(total("1010004", "할인액"), qint64(0));
    }

    // A payment writes the lines it changes and no other: one line when it
    // pays one instalment, each line it spreads over when it pays several;
    // a payment that leaves part of an instalment open splits that line.
    // Within a row it sets only the columns that change: the indexed
    // 회수, 예정일, 금액 and 사업장코드 of a paid line stay untouched.
    void paymentWritesOnlyTheLinesItChanges_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QList<int>>("written");   // the lines (from 1) whose rows are updated
        QTest::addColumn<QList<int>>("keysWritten");   // ... with 회수, 예정일, 금액 or 사업장코드 set
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("one instalment") << qint64(100000) << QList<int>{2} << QList<int>{} << 4;
        QTest::newRow("two instalments") << qint64(200000) << QList<int>{2, 3} << QList<int>{} << 4;
        QTest::newRow("one and a half") << qint64(150000) << QList<int>{2, 3} << QList<int>{3} << 5;
    }
    void paymentWritesOnlyTheLinesItChanges() {
        QFETCH(qint64, amount);
        QFETCH(QList<int>, written);
        QFETCH(QList<int>, keysWritten);
        QFETCH(int, rowsAfter);
        addCustomer("1010030", {"1|2025-05-10|100,000|2025-05-10|2025-05-11|100,000|0|0|지로|0001|0|True|False",
                                "2|2025-06-10|100,000|||0|0|0|||0|False|False",
                                "3|2025-07-10|100,000|||0|0|0|||0|False|False",
                                "4|2025-08-10|100,000|||0|0|0|||0|False|False"});
        QList<qint64> ids;
        {
            Query q(t->db());
            q.sql("select id from 고객할부 where 고객번호 = :no order by 회수, id").bind("no", "1010030").open();
            for (q.first(); !q.eof(); q.next())
                ids << q.number(0);
        }
        // every update of a 고객할부 row leaves its id in a table of its own;
        // an update that sets one of the key columns (whatever its value)
        // in another
        if (t->isPostgres()) {
            t->db().execute("create table custom.written_rows (id bigint, keys boolean)");
            t->db().execute("create function custom.log_written() returns trigger language plpgsql as $$ "
                            "begin insert into custom.written_rows (id, keys) values (old.id, tg_argv[0] = 'keys'); "
                            "return new; end $$");
            t->db().execute("create trigger log_written after update on custom.\"고객할부\" "
                            "for each row execute function custom.log_written('row')");
            t->db().execute("create trigger log_keys after update of 회수, 예정일, 금액, 사업장코드 "
                            "on custom.\"고객할부\" for each row execute function custom.log_written('keys')");
        } else {
            t->db().execute("create table custom.written_rows (id integer, keys boolean)");
            t->db().execute("create trigger custom.log_written after update on \"고객할부\" "
                            "begin insert into written_rows (id, keys) values (old.id, 0); end");
            t->db().execute("create trigger custom.log_keys after update of 회수, 예정일, 금액, 사업장코드 "
                            "on \"고객할부\" begin insert into written_rows (id, keys) values (old.id, 1); end");
        }
        ScheduleEngine e;
        const Result r = PostPayment(t->db(), e, Giro("1010030", amount, 0));
        QList<qint64> updated, keysUpdated;
        {
            Query q(t->db());
            q.sql("select id, keys from custom.written_rows order by id").open();
            for (q.first(); !q.eof(); q.next())
                (q.number(1) ? keysUpdated : updated) << q.number(0);
        }
        if (t->isPostgres()) {
            t->db().execute("drop trigger log_written on custom.\"고객할부\"");
            t->db().execute("drop trigger log_keys on custom.\"고객할부\"");
            t->db().execute("drop function custom.log_written()");
        } else {
            t->db().execute("drop trigger custom.log_written");
            t->db().execute("drop trigger custom.log_keys");
        }
        t->db().execute("drop table custom.written_rows");
        QVERIFY2(r.ok(), qPrintable(r.message.text));
        QList<qint64> expected, expectedKeys;
        for (int line : written)
            expected << ids[line - 1];
        for (int line : keysWritten)
            expectedKeys << ids[line - 1];
        QCOMPARE(updated, expected);
        QCOMPARE(keysUpdated, expectedKeys);
        QCOMPARE(stored("1010030").size(), rowsAfter);
        QCOMPARE(total("1010030", "수금액"), 100000 + amount);
    }

    // A posting that waits for another desk's hold on the customer posts on
    // the lines as that desk saved them: the other desk's payment stays on
    // the first open line and this one goes to the next.
    void postingWaitsForAnotherDesksSave() {
        addCustomer("1010031", {"1|2025-05-10|100,000|||0|0|0|||0|False|False",
                                "2|2025-06-10|100,000|||0|0|0|||0|False|False",
                                "3|2025-07-10|100,000|||0|0|0|||0|False|False"});
        Transaction first(t->db());
        ScheduleEngine firstDesk;
        QVERIFY(PostPayment(t->db(), firstDesk, Giro("1010031", 100000, 0)).ok());
        std::atomic<bool> started{false};
        Result second;
        std::thread other([&] {
            DbConnection c;
            QString err;
            if (!c.open(t->config(), &err)) {
                second = Result::failed(err, QString());
                started = true;
                return;
            }
            ScheduleEngine secondDesk;
            PaymentToPost p = Giro("1010031", 100000, 0);
            p.paidOn = QDate(2025, 6, 19);
            started = true;
            second = PostPayment(c, secondDesk, p);
        });
        while (!started)
            std::this_thread::yield();
        QTest::qSleep(300);   // the other desk waits for the hold
        first.commit();
        other.join();
        QVERIFY2(second.ok(), qPrintable(second.message.text));
        const QStringList lines = stored("1010031");
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].split('|')[3], QString("2025-06-18"));
        QCOMPARE(lines[1].split('|')[3], QString("2025-06-19"));
        QCOMPARE(lines[2].split('|')[5], QString("0"));
        QCOMPARE(total("1010031", "수금액"), qint64(200000));
        QCOMPARE(total("1010031", "행버전"), qint64(3));
    }

    // Inside an import's own transaction: a payment that finds no open line
    // does not spoil the others; a rollback of the import keeps nothing.
    void nestsInTheCallersTransaction() {
        addCustomer("1010005", {"1|2025-05-10|100,000|||0|0|0|||0|False|False"});
        addCustomer("1010006", {"1|2025-05-10|100,000|2025-05-10|2025-05-11|100,000|0|0|지로|0001|0|True|False"});
        ScheduleEngine e;
        {
            Transaction file(t->db());
            QVERIFY(PostPayment(t->db(), e, Giro("1010005", 100000, 0)).ok());
        }
        QCOMPARE(total("1010005", "수금액"), qint64(0));
        QCOMPARE(t->db().transactionDepth(), 0);
        {
            Transaction file(t->db());
            QCOMPARE(PostPayment(t->db(), e, Giro("1010006", 100000, 0)).status, Result::Status::Refused);
            QVERIFY(PostPayment(t->db(), e, Giro("1010005", 100000, 0)).ok());
            file.commit();
        }
        QCOMPARE(total("1010005", "수금액"), qint64(100000));
    }

    // A payment the server refuses (here a trigger on one customer) is
    // reported as not posted and takes back only its own writes: the other
    // payments of the batch, or of the caller's transaction, stay posted.
    void failingPaymentSpoilsNoOther_data() {
        QTest::addColumn<bool>("batch");
        QTest::newRow("batch") << true;
        QTest::newRow("caller's transaction") << false;
    }
    void failingPaymentSpoilsNoOther() {
        QFETCH(bool, batch);
        for (const char* no : {"1010011", "1010012", "1010013"})
            addCustomer(no, {"1|2025-05-10|100,000|||0|0|0|||0|False|False"});
        if (t->isPostgres()) {
            t->db().execute("create function custom.refuse_1010012() returns trigger language plpgsql as $$ "
                            "begin if new.\"고객번호\" = '1010012' then raise exception 'refused'; end if; "
                            "return new; end $$");
            t->db().execute("create trigger refuse_1010012 before update on custom.\"고객\" "
                            "for each row execute function custom.refuse_1010012()");
        } else {
            t->db().execute("create trigger custom.refuse_1010012 before update on \"고객\" "
                            "when new.\"고객번호\" = '1010012' begin select raise(abort, 'refused'); end");
        }
        ScheduleEngine e;
        const QVector<PaymentToPost> payments{Giro("1010013", 100000, 0), Giro("1010012", 100000, 0),
                                              Giro("1010011", 100000, 0)};
        QVector<Result> results;
        if (batch) {
            results = PostPayments(t->db(), e, payments);
        } else {
            Transaction file(t->db());
            for (const PaymentToPost& p : payments)
                results.append(PostPayment(t->db(), e, p));
            file.commit();
        }
        if (t->isPostgres()) {
            t->db().execute("drop trigger refuse_1010012 on custom.\"고객\"");
            t->db().execute("drop function custom.refuse_1010012()");
        } else {
            t->db().execute("drop trigger custom.refuse_1010012");
        }
        QCOMPARE(results.size(), 3);
        QVERIFY(results[0].ok());
        QCOMPARE(results[1].status, Result::Status::Failed);
        QVERIFY(results[1].message.text.contains("refused"));
        QVERIFY(results[2].ok());
        QCOMPARE(t->db().transactionDepth(), 0);
        QCOMPARE(total("1010011", "수금액"), qint64(100000));
        QCOMPARE(total("1010012", "수금액"), qint64(0));
        QCOMPARE(total("1010013", "수금액"), qint64(100000));
        QCOMPARE(stored("1010012"), QStringList{"1|2025-05-10|100,000|||0|0|0|||0|False|False"});
    }

    // A seeded run of payments of random sizes on a new customer: most are
    // posted as the imports post them (loaded, posted, saved), a few are
    // typed on the entry screen's grid and saved with F4.  After each one
    // the lines hold exactly what was paid, each payment on lines of its
    // own date; a line is marked paid exactly when it carries a payment and
    // then it carries its whole amount, no more; the paid pieces of an
    // instalment are listed above its open rest; and a customer who owes can
    // always pay.
    void paymentSequenceKeepsEveryWon() {
        const QString no = "1010020";
        QStringList lines;
        const int instalments = 24;
        for (int k = 1; k <= instalments; ++k)
            lines << QString("%1|%2|100,000|||0|0|0|||0|False|False")
                         .arg(k)
                         .arg(DateText(QDate(2025, 1, 10).addMonths(k - 1)));
        addCustomer(no, lines);
        const qint64 scheduleTotal = instalments * 100000;
        // what is under test is the lines, not the disk: SQLite's commits
        // do without their wait for the disk here
        if (!t->isPostgres())
            t->db().execute("pragma custom.synchronous = off");
        struct SyncBack {
            TestDatabase* t;
            ~SyncBack() {
                if (!t->isPostgres())
                    t->db().execute("pragma custom.synchronous = full");
            }
        } syncBack{t};

        std::mt19937 rng(20250618);
        auto between = [&](qint64 lo, qint64 hi) { return std::uniform_int_distribution<qint64>(lo, hi)(rng); };
        ScheduleEngine engine;
        QMap<QDate, qint64> paidOn;   // each payment has a day of its own
        qint64 paidTotal = 0;
        int posted = 0, typed = 0, refused = 0;
        for (int step = 0; step < 200; ++step) {
            const QString where = QString("step %1").arg(step);
            const int size = int(between(0, 99));
            const qint64 amount = size < 62 ? between(1, 3000)
                                  : size < 92 ? between(3000, 15000)
                                              : between(15000, 220000);
            const QDate day = QDate(2025, 1, 1).addDays(step);
            QVector<ScheduleLineValues> before;
            QVERIFY(engine.LoadLines(t->db(), no, &before).ok());
            qint64 open = 0;
            for (const ScheduleLineValues& v : before)
                if (!v.paidMark)
                    open += v.amount;

            bool accepted = false;
            if (step % 13 == 7) {
                // typed on the entry screen: the first open line, its date,
                // the amount over the line's own, Enter on to the collector,
                // then F4
                const std::optional<CustomerRecord> record = LoadCustomerRecord(t->db(), no);
                QVERIFY(record);
                ContractSheet sheet;
                sheet.grid() = record->sheet;
                TextGrid g = record->schedule;
                CollectionEntry entry(sheet, g);
                const EntryStep start = entry.start();
                if (start.next == EntryStep::Next::GoTo) {
                    int row = start.row;
                    g.setCell(row, PaidDate, DateText(day));
                    QCOMPARE(entry.confirm(row, PaidDate, t->db()).column, int(Paid));
                    g.setCell(row, Paid, Won(amount).text());
                    for (int column : {int(Paid), int(Discount), int(Extra)}) {
                        const EntryStep st = entry.confirm(row, column, t->db());
                        QVERIFY2(st.result.ok(), qPrintable(where + ": " + st.result.message.text));
                        row = st.row;
                    }
                    g.setCell(row, Collector, "0100");
                    QVERIFY(entry.confirm(row, Collector, t->db()).result.ok());
                    QVERIFY(entry.confirm(row, Fee, t->db()).result.ok());
                    const Result saved =
                        entry.save(t->db(), {no.left(3), no.mid(3), record->name, "0002", "0002", "0002",
                                             record->rowVersion},
                                   nullptr);
                    QVERIFY2(saved.ok(), qPrintable(where + ": " + saved.message.text));
                    paidOn[day] = amount;
                    ++typed;
                    accepted = true;
                }
            } else {
                PaymentToPost p = Giro(no, amount, size % 3 == 0 ? std::min(amount - 1, between(0, 400)) : 0);
                p.paidOn = day;
                if (size % 4 == 1) {
                    p.collector = "카드";
                    p.collectorCode = "0005";
                    p.line = PaymentToPost::OpenLine::NotPaidWithoutPayDate;
                }
                const Result r = PostPayment(t->db(), engine, p);
                if (r.ok()) {
                    paidOn[day] = amount;
                    ++posted;
                    accepted = true;
                } else {
                    QCOMPARE(r.status, Result::Status::Refused);
                }
            }
            // a customer who owes can always pay; one who owes nothing is
            // refused (by the posting) or finds no open line (on the screen)
            QVERIFY2(accepted == (open > 0), qPrintable(where));
            if (accepted)
                paidTotal += amount;
            else
                ++refused;

            QVector<ScheduleLineValues> after;
            QVERIFY(engine.LoadLines(t->db(), no, &after).ok());
            qint64 held = 0, amounts = 0;
            QMap<QDate, qint64> heldOn;
            int lastHolding = -1;
            for (int i = 0; i < after.size(); ++i) {
                const ScheduleLineValues& v = after[i];
                const QString line = where + QString(", line %1").arg(i + 1);
                held += v.paid + v.fee;
                amounts += v.amount;
                QVERIFY2(v.paidMark == (v.paid != 0), qPrintable(line));
                if (v.paid != 0) {
                    QVERIFY2(v.paidDate.isValid() && paidOn.contains(v.paidDate), qPrintable(line));
                    heldOn[v.paidDate] += v.paid + v.fee;
                    lastHolding = i;
                } else {
                    QVERIFY2(v.fee == 0 && !v.paidDate.isValid(), qPrintable(line));
                }
                if (i > 0 && after[i - 1].no == v.no)
                    QVERIFY2(!(v.paidMark && !after[i - 1].paidMark), qPrintable(line + ": paid piece below the rest"));
            }
            for (int i = 0; i < after.size(); ++i) {
                const ScheduleLineValues& v = after[i];
                const QString line = where + QString(", line %1").arg(i + 1);
                if (v.paid == 0)
                    continue;
                // a paid line carries its whole amount; only the last one
                // may carry more, and only once everything is paid
                if (i == lastHolding && paidTotal > scheduleTotal)
                    QCOMPARE(v.paid + v.fee, v.amount + paidTotal - scheduleTotal);
                else
                    QVERIFY2(v.paid + v.fee == v.amount, qPrintable(line + QString(": %1 paid on %2")
                                                                                 .arg(v.paid + v.fee)
                                                                                 .arg(v.amount)));
            }
            QCOMPARE(held, paidTotal);
            QCOMPARE(amounts, scheduleTotal);
            QCOMPARE(heldOn, paidOn);
            QCOMPARE(total(no, "수금액"), paidTotal);
            QCOMPARE(total(no, "잔액"), scheduleTotal - paidTotal);
        }
        // the run went through partial payments, payments over several
        // lines, typed ones and, at its end, a customer in credit
        QVERIFY(typed >= 10);
        QVERIFY(posted >= 150);
        QVERIFY(paidTotal > scheduleTotal);
        QVERIFY(refused > 0);
    }
};

QTEST_GUILESS_MAIN(TestPaymentPosting)
#include "ledger/tests/test_payment_posting.moc"
