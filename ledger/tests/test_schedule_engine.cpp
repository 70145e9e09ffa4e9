// Loading and saving schedules on both engines: the round trip, the totals
// and 완납일, long schedules, lone payment dates, a save that fails half-way,
// and two desks saving one customer.
#include "core/db.h"
#include "core/helpers.h"
#include "ledger/schedule_engine.h"
#include "ledger/tests/grid_text.h"
#include "ledger/tests/schedule_test_rows.h"
#include "testing/test_database.h"

#include <QtTest>
#include <random>

using namespace sched;
using namespace scheduletest;

// Runs ScheduleEngine against a real TestDatabase and checks what it leaves behind, both through
// the engine's own load and through direct queries on 고객 and 고객할부. Schedules are written as
// pipe-separated lines, turned into a TextGrid whose row 0 is the header, saved, loaded and
// compared as lines again. The tests share one database, held by the raw pointer that initTestCase
// fills and cleanupTestCase deletes, while engines and grids are local to a test. A direct
// SaveSchedule call comes after a LoadSchedule of the same customer on the same engine, because
// the save is checked against the version that load saw.
class TestScheduleEngine : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

    // Returns the query already standing on the customer's row, so callers read columns by name
    // straight away. A new check on another column needs that column added to the select list
    // here.
    Query customer(const QString& no) {
        Query q(t->db());
        q.sql("select 잔액, 수금액, 할인액, 추가, 수수료, 완납일, 행버전, 총금액 from 고객 where 고객번호 = :no")
            .bind("no", no)
            .open();
        q.first();
        return q;
    }
    // Counts in the table itself, not in a loaded grid, so a save that stored its lines twice
    // shows up as a doubled number.
    int scheduleRows(const QString& no) {
        Query q(t->db());
        q.sql("select count(*) from 고객할부 where 고객번호 = :no").bind("no", no).open();
        q.first();
        return int(q.number(0));
    }
    Result saveLines(ScheduleEngine& e, const QString& no, const QStringList& lines) {
        return SaveScheduleLines(t->db(), e, no, lines);
    }
    // Builds n unpaid lines of 10,000 each, due a month apart from 2020-01-05. The balance is
    // therefore n times 10,000: 12 lines owe 120,000 and 300 lines owe 3,000,000. Tests rely on
    // these sums, so a change of the amount here has to be carried into them.
    static QStringList longSchedule(int n) {
        QStringList lines;
        for (int i = 1; i <= n; ++i)
            lines << QString("%1|%2|10,000|||0|0|0|||0|False|False").arg(i).arg(DateText(MonthsAfter(QDate(2020, 1, 5), i - 1)));
        return lines;
    }

    // The stored rows of a customer in the load's order, every column but
    // the id and the number.
    QStringList storedRows(const QString& no) {
        Query q(t->db());
        // The id comes last in the order, so rows that tie on the other keys appear as they were
        // numbered. Two such rows differing only in 예정일 or 수수료 would then reveal a save that
        // stored them the other way round.
        q.sql("select 사업장코드, 회수, 예정일, 금액, 납부일자, 정리일자, 납부금액, 할인, 추가, 수금자코드, 통화여부, "
              "대기상태, 발송상태, 통화상태, 납부, 마감, 수수료 from 고객할부 where 고객번호 = :no "
              "order by 회수, 납부 desc, 정리일자 nulls first, 납부일자 nulls first, 납부금액 desc nulls last, id")
            .bind("no", no)
            .open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c)
                cells << q.text(c);
            rows << cells.join("|");
        }
        return rows;
    }
    // A random line from few values, so that equal sort keys are common.
    static QString randomLine(std::mt19937& rng) {
        // Returns a QString by value, since the list passed in is a temporary that is gone after
        // the call. The list must not be empty, as its size is the divisor.
        auto pick = [&](const QStringList& from) { return from[int(rng() % from.size())]; };
        const bool paid = rng() % 2;
        // Holds two cells, name and code, joined by their own separator: the twelve items below
        // become thirteen cells. The condition reads as (paid && rng() % 2), so an unpaid line has
        // no collector.
        const QString collector = paid && rng() % 2 ? "지로|0001" : "|";
        // The braces matter for repeatability: items of a braced list are evaluated left to right,
        // so the draws from rng fall on the same cells with any compiler. The True/False cells are
        // drawn apart from paid, so lines whose flag disagrees with their payment occur too.
        return QStringList{pick({"1", "2", "3", ""}), pick({"2025-01-10", "2025-02-10", ""}),
                           pick({"10,000", "20,000", "0"}), paid ? pick({"2025-01-09", "2025-01-12"}) : "",
                           paid ? pick({"2025-01-10", ""}) : "", paid ? pick({"10,000", "5,000"}) : "0",
                           pick({"0", "500"}), pick({"0", "1,000"}), collector, pick({"0", "300"}),
                           pick({"True", "False"}), pick({"True", "False"})}
            .join("|");
    }

private slots:
    void initTestCase() {
        t = new TestDatabase;
        // Holds the clock at one moment, so that results do not depend on the day the tests run.
        SetClockForTests(QDateTime(QDate(2025, 6, 20), QTime(10, 0)));
    }
    void cleanupTestCase() { delete t; }
    // Qt Test calls this before each test function and again before each data row. That is why a
    // data-driven test can add the same customer number for every row.
    void init() { StartClean(*t); }

    void roundTripAndTotals() {
        AddCustomer(t->db(), "1010001");
        ScheduleEngine e;
        e.ScheduleOfficeCode = "0002";
        const QStringList lines{
            "1|2025-01-10|100,000|2025-01-09|2025-01-10|97,000|0|0|지로|0001|3,000|True|False",
            "2|2025-02-10|100,000|2025-02-10|2025-02-11|50,000|2,000|1,000|김수금|0100|0|True|False",
            "2|2025-02-10|50,000|||0|0|0|||0|False|True",
            "3|2025-03-10|100,000|||0|0|0|||0|False|False"};
        // Four lines of 100,000, 100,000, 50,000 and 100,000 make 350,000. Payments of 97,000 and
        // 50,000 plus the 3,000 fee give 수금액 150,000; taking off 2,000 discount and 1,000 추가 as
        // well leaves a balance of 197,000.
        QVERIFY(saveLines(e, "1010001", lines).ok());
        Query c = customer("1010001");
        QCOMPARE(c.number("수금액"), qint64(150000));     // payments plus fees
        QCOMPARE(c.number("할인액"), qint64(2000));
        QCOMPARE(c.number("추가"), qint64(1000));
        QCOMPARE(c.number("수수료"), qint64(3000));
        QCOMPARE(c.number("잔액"), qint64(350000 - 150000 - 2000 - 1000));
        QVERIFY(c.isNull("완납일"));
        QCOMPARE(c.number("행버전"), qint64(1));

        TextGrid g = MakeGrid();
        QString shown;
        e.setProgress([&](const QString& s) { shown = s; });
        // The number is given with its dash here and without it in the save below; both must reach
        // the same customer, and the seen version is asked for under the plain form.
        QVERIFY(e.LoadSchedule(t->db(), g, "101-0001").ok());
        QCOMPARE(shown, QString("101-0001의 할부 내역을 조회 중입니다"));
        // within 회수 2 the paid piece comes first, its open remainder below
        QCOMPARE(LinesOf(g), lines);
        QCOMPARE(e.seenVersion("1010001"), std::optional<qint64>(1));
        // saved twice: the same rows, not twice as many
        QVERIFY(e.SaveSchedule(t->db(), g, "1010001", 1).ok());
        QCOMPARE(scheduleRows("1010001"), 4);
        // The version goes up with a save even when the lines are the same as the stored ones.
        QCOMPARE(customer("1010001").number("행버전"), qint64(2));
    }

    void customerWithoutRows() {
        AddCustomer(t->db(), "1010002");
        ScheduleEngine e;
        // The grid starts with two leftover lines, so the load has to remove them: a row count of
        // 1 means that only the header remains.
        TextGrid g = GridOf({"9|2025-01-01|1|||||||||", "9|2025-01-01|1|||||||||"});
        QVERIFY(e.LoadSchedule(t->db(), g, "1010002").ok());
        QCOMPARE(g.rowCount(), 1);
    }

    void completionDate_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("done");
        // The latest 납부일자 is on the second line, while the third has the later due date but was
        // paid on 2025-02-20. Taking the last line's date, or the 정리일자 2025-03-03, would give a
        // different answer.
        QTest::newRow("paid off: the latest payment date")
            << QStringList{"1|2025-01-10|100,000|2025-01-12|2025-01-13|100,000|0|0|지로|0001|0|True|False",
                           "2|2025-02-10|100,000|2025-03-02|2025-03-03|95,000|5,000|0|지로|0001|0|True|False",
                           "3|2025-03-10|0|2025-02-20|2025-02-21|0|0|0|||0|True|False"}
            << "2025-03-02";
        QTest::newRow("paid off by discounts, no payment date") << QStringList{"1|2025-01-10|100,000|||0|100,000|0|||0|True|False"}
                                                                << "";
        // 99,000 of 100,000 leaves 1,000 owing. The line is flagged True all the same, so the
        // balance decides the completion date, not the flag.
        QTest::newRow("still owing")
            << QStringList{"1|2025-01-10|100,000|2025-01-12|2025-01-13|99,000|0|0|지로|0001|0|True|False"}
            << "";
    }
    void completionDate() {
        QFETCH(QStringList, lines);
        QFETCH(QString, done);
        AddCustomer(t->db(), "1010003");
        ScheduleEngine e;
        QVERIFY(saveLines(e, "1010003", lines).ok());
        QCOMPARE(customer("1010003").text("완납일"), done);
    }

    // Each date is saved on its own; an empty cell becomes "0"/"False" in the
    // grid and 0/false in the row.
    void datesAndEmptyCells() {
        AddCustomer(t->db(), "1010004");
        ScheduleEngine e;
        TextGrid g = MakeGrid();
        e.LoadSchedule(t->db(), g, "1010004");
        // The grid is replaced after the load, yet the save still goes through: the version seen
        // by the load is kept in the engine under the customer number, not in the grid.
        g = GridOf({"1|2025-01-10|100,000|2025-01-09||100,000|||지로|0001||True|",
                    "2||100,000|||||||||",
                    "3|2025-03-10|100,000||2025-03-11||||||||"});
        QVERIFY(e.SaveSchedule(t->db(), g, "1010004", 1).ok());
        QCOMPARE(LinesOf(g), (QStringList{"1|2025-01-10|100,000|2025-01-09||100,000|0|0|지로|0001|0|True|False",
                                          "2||100,000|||0|0|0|||0|False|False",
                                          "3|2025-03-10|100,000||2025-03-11|0|0|0|||0|False|False"}));
        TextGrid back = MakeGrid();
        QVERIFY(e.LoadSchedule(t->db(), back, "1010004").ok());
        QCOMPARE(LinesOf(back), (QStringList{"1|2025-01-10|100,000|2025-01-09||100,000|0|0|지로|0001|0|True|False",
                                             "2||100,000|||0|0|0|||0|False|False",
                                             "3|2025-03-10|100,000||2025-03-11|0|0|0|||0|False|False"}));
    }

    void longSchedule() {
        AddCustomer(t->db(), "1010005");
        ScheduleEngine e;
        QVERIFY(saveLines(e, "1010005", longSchedule(300)).ok());
        QCOMPARE(scheduleRows("1010005"), 300);
        TextGrid g = MakeGrid();
        QVERIFY(e.LoadSchedule(t->db(), g, "1010005").ok());
        QCOMPARE(LinesOf(g), longSchedule(300));
        QCOMPARE(customer("1010005").number("잔액"), qint64(3000000));
    }

    void badCellRefusedBeforeWriting_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("named");
        // Every bad line goes into the second place, and the message must name both that place and
        // the column. The cells fail in different ways: a unit word in the amount, a day February
        // does not have, a date without separators, a word for a number.
        QTest::newRow("amount") << "2|2025-02-10|10만|||0|0|0|||0|False|False" << "2번째 줄의 금액";
        QTest::newRow("due date") << "2|2025-02-31|100,000|||0|0|0|||0|False|False" << "2번째 줄의 예정일";
        QTest::newRow("payment date") << "2|2025-02-10|100,000|250210||0|0|0|||0|False|False" << "2번째 줄의 납부일자";
        QTest::newRow("instalment number") << "이|2025-02-10|100,000|||0|0|0|||0|False|False" << "2번째 줄의 회수";
    }
    void badCellRefusedBeforeWriting() {
        QFETCH(QString, line);
        QFETCH(QString, named);
        AddCustomer(t->db(), "1010006");
        ScheduleEngine e;
        QVERIFY(saveLines(e, "1010006", longSchedule(3)).ok());
        TextGrid g = MakeGrid();
        e.LoadSchedule(t->db(), g, "1010006");
        // Grid row 2 is the schedule's second line, since the header takes row 0. The lines around
        // it stay valid.
        g.setRow(2, line.split('|'));
        const TextGrid before = g;
        const Result r = e.SaveSchedule(t->db(), g, "1010006", 1);
        QCOMPARE(r.status, Result::Status::Refused);
        QVERIFY2(r.message.text.contains(named), qPrintable(r.message.text));
        // A successful save rewrites cells in the caller's grid, for example empty amounts to 0. A
        // refused one must not have begun doing so, and the user's input stays as typed.
        QVERIFY(g == before);
        TextGrid back = MakeGrid();
        e.LoadSchedule(t->db(), back, "1010006");
        QCOMPARE(LinesOf(back), longSchedule(3));
    }

    // The server refuses the 250th row: the rows inserted before it and the
    // delete are undone, the customer's totals and version stay.
    void failureHalfWayKeepsOldRows() {
        AddCustomer(t->db(), "1010007");
        ScheduleEngine e;
        QVERIFY(saveLines(e, "1010007", longSchedule(12)).ok());
        const qint64 versionBefore = customer("1010007").number("행버전");
        if (t->isPostgres()) {
            // PostgreSQL needs a separate function for a trigger, while SQLite takes the body
            // inline. Number 250 lies far beyond the 12 lines already stored, so the refusal comes
            // late in the new schedule of 300.
            t->db().execute("create function custom.refuse_250() returns trigger language plpgsql as $$ "
                            "begin if new.\"회수\" = 250 then raise exception 'refused'; end if; return new; end $$");
            t->db().execute("create trigger refuse_250 before insert on custom.\"고객할부\" "
                            "for each row execute function custom.refuse_250()");
        } else {
            // In SQLite raise(abort) undoes just the failing statement and leaves the transaction
            // open, so the earlier writes disappear only if the save itself rolls back.
            t->db().execute("create trigger custom.refuse_250 before insert on \"고객할부\" "
                            "when new.\"회수\" = 250 begin select raise(abort, 'refused'); end");
        }
        TextGrid g = MakeGrid();
        QVERIFY(e.LoadSchedule(t->db(), g, "1010007").ok());
        g = GridOf(longSchedule(300));
        const Result r = e.SaveSchedule(t->db(), g, "1010007", 1);
        // The trigger is removed before the first check on the result, because a failing QCOMPARE
        // or QVERIFY returns from the function at once and would leave it in the shared database.
        // On PostgreSQL it goes before the function it depends on.
        if (t->isPostgres()) {
            t->db().execute("drop trigger refuse_250 on custom.\"고객할부\"");
            t->db().execute("drop function custom.refuse_250()");
        } else {
            t->db().execute("drop trigger custom.refuse_250");
        }
        QCOMPARE(r.status, Result::Status::Failed);
        QVERIFY(r.message.text.contains("refused"));
        // A transaction left open here would swallow the work of whatever uses this connection
        // next.
        QCOMPARE(t->db().transactionDepth(), 0);
        TextGrid back = MakeGrid();
        QVERIFY(e.LoadSchedule(t->db(), back, "1010007").ok());
        QCOMPARE(LinesOf(back), longSchedule(12));
        Query c = customer("1010007");
        QCOMPARE(c.number("잔액"), qint64(120000));
        QCOMPARE(c.number("행버전"), versionBefore);
    }

    // Desk B saves between desk A's load and save: A's save writes nothing,
    // neither the changed line nor the added one, whether it reads the rows
    // again or takes them as its load read them (the posting's way).
    void concurrentChangeRefused_data() {
        QTest::addColumn<bool>("held");
        QTest::newRow("rows read again") << false;
        QTest::newRow("rows as loaded") << true;
    }
    void concurrentChangeRefused() {
        QFETCH(bool, held);
        AddCustomer(t->db(), "1010008");
        ScheduleEngine setup;
        QVERIFY(saveLines(setup, "1010008", longSchedule(3)).ok());
        auto other = t->openAnother();
        ScheduleEngine a, b;
        TextGrid ga = MakeGrid(), gb = MakeGrid();
        // Both desks load before either saves, so they start from the same version. B's save then
        // moves it on and makes A's stale.
        QVERIFY(a.LoadSchedule(t->db(), ga, "1010008").ok());
        QVERIFY(b.LoadSchedule(*other, gb, "1010008").ok());
        gb.setCell(1, Paid, "10,000");
        gb.setCell(1, PaidDate, "2025-06-01");
        QVERIFY(ScheduleEngine::AllocatePayments(gb, 1, 0).ok());
        QVERIFY(b.SaveSchedule(*other, gb, "1010008", 1).ok());
        ga.setCell(2, Paid, "20,000");
        AddGridRow(ga);
        ga.setCell(4, No, "4");
        ga.setCell(4, Amount, "5,000");
        a.setRowsHeldFromLoad(held);
        const Result r = a.SaveSchedule(t->db(), ga, "1010008", 1);
        // Back to reading the rows again, so that the last save of this test runs the same way for
        // both data rows.
        a.setRowsHeldFromLoad(false);
        QCOMPARE(r.status, Result::Status::Conflict);
        QVERIFY(r.message.text.contains("다시 불러온"));
        TextGrid back = MakeGrid();
        QVERIFY(a.LoadSchedule(t->db(), back, "1010008").ok());
        QCOMPARE(LinesOf(back), LinesOf(gb));
        QCOMPARE(customer("1010008").number("수금액"), qint64(10000));
        // loaded again, desk A may save
        back.setCell(2, Paid, "20,000");
        QVERIFY(a.SaveSchedule(t->db(), back, "1010008", 1).ok());
        // B's 10,000 plus A's 20,000: the second load gave A both the new version and B's payment,
        // so neither is lost.
        QCOMPARE(customer("1010008").number("수금액"), qint64(30000));
    }

    // One engine moving between connections prepares its statements anew.
    void engineOnTwoConnections() {
        AddCustomer(t->db(), "1010009");
        ScheduleEngine e;
        QVERIFY(saveLines(e, "1010009", longSchedule(2)).ok());
        auto other = t->openAnother();
        TextGrid g = MakeGrid();
        QVERIFY(e.LoadSchedule(*other, g, "1010009").ok());
        g.setCell(1, Paid, "10,000");
        QVERIFY(e.SaveSchedule(*other, g, "1010009", 1).ok());
        QVERIFY(e.LoadSchedule(t->db(), g, "1010009").ok());
        QCOMPARE(g.cell(1, Paid), QString("10,000"));
        // The second connection was declared after the engine and so goes out of scope first.
        // Statements are let go while both connections still exist.
        e.releaseStatements();
    }

    // A stored date that is no date (SQLite keeps what it was given) refuses
    // the load, naming the line, and leaves the grid as it was.
    void storedNonDateRefusesTheLoad() {
        if (t->isPostgres())
            QSKIP("PostgreSQL's date column holds dates only");
        AddCustomer(t->db(), "1010010");
        ScheduleEngine e;
        QVERIFY(saveLines(e, "1010010", longSchedule(2)).ok());
        // Written straight to the table, since a save refuses a cell that is not a date and could
        // not produce this row.
        Query(t->db())
            .sql("update 고객할부 set 정리일자 = :d where 고객번호 = '1010010' and 회수 = 2")
            .bind("d", QString("2025-13-45"))
            .exec();
        // The grid already holds a line, and the bad row is the second one read. A load that
        // cleared or filled the grid as it went would be caught by the comparison.
        TextGrid g = GridOf(longSchedule(1));
        const TextGrid before = g;
        const Result r = e.LoadSchedule(t->db(), g, "1010010");
        QCOMPARE(r.status, Result::Status::Refused);
        QVERIFY2(r.message.text.contains("2번째 줄의 정리일자"), qPrintable(r.message.text));
        QVERIFY(g == before);
    }

    void unknownCustomerRefused() {
        ScheduleEngine e;
        TextGrid g = MakeGrid();
        // Loading an unknown number succeeds, just as for a customer without rows; it is the save
        // that finds the customer missing and refuses.
        QVERIFY(e.LoadSchedule(t->db(), g, "9990001").ok());
        g = GridOf(longSchedule(2));
        const Result r = e.SaveSchedule(t->db(), g, "9990001", 1);
        QCOMPARE(r.status, Result::Status::Refused);
        QCOMPARE(scheduleRows("9990001"), 0);
    }

    // A save writes the lines that changed; what it stores is what deleting
    // every row and inserting the lines would store: the same rows, loaded
    // in the same order, the same totals.  Customer A goes through the
    // engine, customer B through delete-and-insert, with the same lines.
    void changedLinesSaveAsDeleteAndInsert() {
        AddCustomer(t->db(), "1010021");
        AddCustomer(t->db(), "1010022");
        // The fixed seed brings a failing round back with the same lines on the next run of the
        // same build.
        std::mt19937 rng(20251218);
        ScheduleEngine e;
        QStringList lines;
        for (int round = 0; round < 60; ++round) {
            // from the loaded lines: some changed, some removed, some added
            // (copies among them), the order shuffled now and then
            QStringList next;
            for (const QString& line : lines) {
                // Of ten outcomes, 0 drops the line, 1 replaces it, 2 keeps it and adds a copy,
                // and the rest keep it. In the first round there are no lines yet, so the schedule
                // comes from the additions below alone.
                const int r = int(rng() % 10);
                if (r == 0)
                    continue;
                next << (r == 1 ? randomLine(rng) : line);
                if (r == 2)
                    next << line;
            }
            // Adds none to three lines; the + 1 lets one land after the last line and keeps the
            // divisor above zero when the list is empty.
            for (int k = int(rng() % 4); k > 0; --k)
                next.insert(int(rng() % (next.size() + 1)), randomLine(rng));
            if (rng() % 5 == 0)
                std::shuffle(next.begin(), next.end(), rng);
            // Rounds 6, 13, 20 and so on switch the office code, and the round after switches
            // back. Lines whose cells did not change must then still be stored with the new 사업장코드,
            // which storedRows compares.
            e.ScheduleOfficeCode = round % 7 == 6 ? "0003" : "0002";
            // every other round the save takes the rows as the load read them
            e.setRowsHeldFromLoad(round % 2 == 1);
            TextGrid g = MakeGrid();
            QVERIFY(e.LoadSchedule(t->db(), g, "1010021").ok());
            g = GridOf(next);
            const Result r = e.SaveSchedule(t->db(), g, "1010021", 1);
            QVERIFY2(r.ok(), qPrintable(r.message.text));
            {
                // The scope ends the transaction before the comparisons. The delete and the
                // inserts use the same office code and lines as A's save, so any difference found
                // comes from how the engine writes.
                Transaction tx(t->db());
                t->exec("delete from 고객할부 where 고객번호 = :p0", {"1010022"});
                ScheduleEngine::InsertRows(t->db(), "1010022", e.ScheduleOfficeCode,
                                           ScheduleEngine::ReadLines(GridOf(next), 1));
                tx.commit();
            }
            QCOMPARE(storedRows("1010021"), storedRows("1010022"));
            TextGrid a = MakeGrid(), b = MakeGrid();
            QVERIFY(e.LoadSchedule(t->db(), b, "1010022").ok());
            QVERIFY(e.LoadSchedule(t->db(), a, "1010021").ok());
            QCOMPARE(LinesOf(a), LinesOf(b));
            Query sums(t->db());
            // The expected totals are added up from B's rows and held against A's customer record.
            // Without coalesce a round that ends with no lines would give null instead of 0.
            sums.sql("select coalesce(sum(납부금액 + 수수료), 0), coalesce(sum(납부금액 + 수수료 + 할인 + 추가), 0), "
                     "coalesce(sum(수수료), 0) from 고객할부 where 고객번호 = :no")
                .bind("no", "1010022")
                .open();
            Query c = customer("1010021");
            QCOMPARE(c.number("수금액"), sums.number(0));
            // the balance is the contract's (총금액 here) less what the lines took
            QCOMPARE(c.number("잔액"), c.number("총금액") - sums.number(1));
            QCOMPARE(c.number("수수료"), sums.number(2));
            // The next round starts from the lines as loaded, in the load's order and spelling, so
            // lines it keeps match stored rows and the save has unchanged ones to recognise.
            lines = LinesOf(a);
        }
    }
};

// Supplies a main without a GUI application, so the tests run without a display. The .moc include
// after it is needed because a class with Q_OBJECT is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestScheduleEngine)
#include "ledger/tests/test_schedule_engine.moc"
