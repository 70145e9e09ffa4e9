// Posting one payment the way the batch imports do: the open line, the
// totals, the refusals, and two desks posting to one customer.
#include "core/db.h"
#include "core/helpers.h"
#include "ledger/payment_posting.h"
#include "ledger/schedule_engine.h"
#include "ledger/tests/grid_text.h"
#include "ledger/tests/schedule_test_rows.h"
#include "core/write_keys.h"
#include "testing/commit_drop_proxy.h"
#include "testing/test_database.h"

#include <QtTest>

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
        const LedgerResult r = PostPayment(t->db(), e, g, Giro("1010001", 150000, 300));
        QVERIFY2(r.ok(), qPrintable(r.message.text));
        const QStringList expected{"1|2025-05-10|100,000|2025-05-10|2025-05-11|100,000|0|0|지로|0001|0|True|False",
                                   "2|2025-06-10|100,000|2025-06-18|2025-06-20|149,700|0|0|지로|0001|300|True|False",
                                   "3|2025-07-10|50,000|||0|0|0|||0|False|True",
                                   "3|2025-07-10|50,000|||0|0|0|||0|True|False"};
        // the grid in allocation order; reloaded, the unpaid remainder of 회수 3 comes first
        QCOMPARE(LinesOf(g), (QStringList{expected[0], expected[1], expected[3], expected[2]}));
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
        TextGrid g = MakeGrid();
        const LedgerResult r = PostPayment(t->db(), e, g, Giro("1010009", 100000, 0));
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
        QVERIFY(PostPayment(t->db(), e, g, p).ok());
        QCOMPARE(g.cell(2, Paid), QString("100,000"));
        QCOMPARE(g.cell(2, CollectorCode), QString("0005"));
        QCOMPARE(g.cell(1, Paid), QString("0"));
    }

    // Every line paid: the payment is reported, not dropped in silence.
    void noOpenLine() {
        const QStringList lines{"1|2025-05-10|100,000|2025-05-10|2025-05-11|100,000|0|0|지로|0001|0|True|False"};
        addCustomer("1010003", lines);
        ScheduleEngine e;
        TextGrid g = MakeGrid();
        const LedgerResult r = PostPayment(t->db(), e, g, Giro("1010003", 50000, 0));
        QCOMPARE(r.status, LedgerResult::Status::Refused);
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
        TextGrid g = MakeGrid();
        PaymentToPost p = Giro("1010010", 100000, 0);
        p.key = "3f2a9c0e5b7d41e8a6c2d9f0b1e4a7c3";
        QVERIFY(PostPayment(t->db(), e, g, p).ok());
        const QStringList once = stored("1010010");
        const LedgerResult again = PostPayment(t->db(), e, g, p);
        QVERIFY2(again.ok(), qPrintable(again.message.text));
        QVERIFY2(again.message.text.contains("이미 저장되어 있습니다"), qPrintable(again.message.text));
        QCOMPARE(stored("1010010"), once);
        QCOMPARE(total("1010010", "수금액"), qint64(100000));
        p.key = "0b6e2d7f9a1c43b58e0f2a6d4c9b7e15";
        QVERIFY(PostPayment(t->db(), e, g, p).ok());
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
        TextGrid g = MakeGrid();
        PaymentToPost p = Giro("1010011", 100000, 0);
        p.key = NewWriteKey();
        relay.dropNextCommitAnswer();
        const LedgerResult r = PostPayment(desk, e, g, p);
        QCOMPARE(relay.droppedAnswers(), 1);
        QVERIFY2(r.ok(), qPrintable(r.message.text));
        QVERIFY2(r.message.text.contains("저장되어 있습니다"), qPrintable(r.message.text));
        QVERIFY(!r.message.text.contains("실행되지 않았습니다"));
        const LedgerResult again = PostPayment(desk, e, g, p);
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
        TextGrid importGrid = MakeGrid();
        QVERIFY(PostPayment(*importDb, importer, importGrid, Giro("1010004", 100000, 0)).ok());
        deskGrid.setCell(1, Discount, "100,000");
        QCOMPARE(desk.SaveSchedule(t->db(), deskGrid, "1010004", 1).status, LedgerResult::Status::Conflict);
        QCOMPARE(total("1010004", "수금액"), qint64(100000));
        QCOMPARE(total("1010004", "할인액"), qint64(0));
    }

    // Inside an import's own transaction: a payment that finds no open line
    // does not spoil the others; a rollback of the import keeps nothing.
    void nestsInTheCallersTransaction() {
        addCustomer("1010005", {"1|2025-05-10|100,000|||0|0|0|||0|False|False"});
        addCustomer("1010006", {"1|2025-05-10|100,000|2025-05-10|2025-05-11|100,000|0|0|지로|0001|0|True|False"});
        ScheduleEngine e;
        TextGrid g = MakeGrid();
        {
            Transaction file(t->db());
            QVERIFY(PostPayment(t->db(), e, g, Giro("1010005", 100000, 0)).ok());
        }
        QCOMPARE(total("1010005", "수금액"), qint64(0));
        QCOMPARE(t->db().transactionDepth(), 0);
        {
            Transaction file(t->db());
            QCOMPARE(PostPayment(t->db(), e, g, Giro("1010006", 100000, 0)).status, LedgerResult::Status::Refused);
            QVERIFY(PostPayment(t->db(), e, g, Giro("1010005", 100000, 0)).ok());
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
        TextGrid g = MakeGrid();
        const QVector<PaymentToPost> payments{Giro("1010013", 100000, 0), Giro("1010012", 100000, 0),
                                              Giro("1010011", 100000, 0)};
        QVector<LedgerResult> results;
        if (batch) {
            results = PostPayments(t->db(), e, g, payments);
        } else {
            Transaction file(t->db());
            for (const PaymentToPost& p : payments)
                results.append(PostPayment(t->db(), e, g, p));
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
        QCOMPARE(results[1].status, LedgerResult::Status::Failed);
        QVERIFY(results[1].message.text.contains("refused"));
        QVERIFY(results[2].ok());
        QCOMPARE(t->db().transactionDepth(), 0);
        QCOMPARE(total("1010011", "수금액"), qint64(100000));
        QCOMPARE(total("1010012", "수금액"), qint64(0));
        QCOMPARE(total("1010013", "수금액"), qint64(100000));
        QCOMPARE(stored("1010012"), QStringList{"1|2025-05-10|100,000|||0|0|0|||0|False|False"});
    }
};

QTEST_GUILESS_MAIN(TestPaymentPosting)
#include "ledger/tests/test_payment_posting.moc"
