/*
 * Checks stepping through customers, by number and by name, against a plain model: the same rows
 * read into a list, sorted and stepped by index. Fixed cases in step_data name the expected
 * customer, and compareAll runs a grid of starts, typed texts and directions through both ways.
 * The tests share one database filled once at the start. The later ones change its rows, and Qt
 * Test runs them in the order they are declared, so that order matters.
 */
#include "core/db.h"
#include "ledger/customer_stepping.h"
#include "testing/test_database.h"

#include <QtTest>
#include <algorithm>

// The cursors against the rows they would hold: every customer read in the
// cursor's order, stepped through as positions in that list.
class TestCustomerStepping : public QObject {
    Q_OBJECT

    TestDatabase tdb;

    struct Customer {
        QString number, name;   // a null name: no name
    };

    // The office code is O plus the last three digits, 1230002 giving O002, so a step's office
    // code can be checked against its number. A null name is stored as null, not as empty text.
    void add(const QString& number, const QString& name) {
        Query q(tdb.db());
        q.sql("insert into 고객 (사업장코드, 고객번호, 고객명) values (:o, :n, :m)")
            .bind("o", "O" + number.right(3))
            .bind("n", number)
            .bind("m", name.isNull() ? NullText() : QVariant(name))
            .exec();
    }
    void remove(const QString& number) {
        Query(tdb.db()).sql("delete from 고객 where 고객번호 = :n").bind("n", number).exec();
    }

    // All customers in the cursor's order.
    QVector<Customer> held(CustomerCursor::Order order) {
        // The select has no order by; the sort below sets the order, independent of how the
        // database sorts text. By name, customers without a name come first, and equal names go by
        // number.
        QVector<Customer> all;
        Query q(tdb.db());
        q.sql("select 고객번호, 고객명 from 고객").open();
        // A null name stays a null QString, because the sort tells it from an empty one by isNull.
        for (q.first(); !q.eof(); q.next())
            all.append({q.text(0), q.isNull("고객명") ? QString() : q.text(1)});
        std::sort(all.begin(), all.end(), [&](const Customer& a, const Customer& b) {
            if (order == CustomerCursor::ByName && a.name.isNull() != b.name.isNull())
                return a.name.isNull();
            if (order == CustomerCursor::ByName && a.name != b.name)
                return a.name < b.name;
            return a.number < b.number;
        });
        return all;
    }

    // The step over the held rows: the first row whose number begins with
    // the text (else where the cursor stood), one row on or back, bounded.
    QString heldStep(const QVector<Customer>& rows, int here, const QString& typed, int direction) {
        if (typed.isEmpty() || rows.isEmpty())
            return QString();
        int from = here;
        // The first match in the list's own order, which by name need not be the lowest number:
        // 124 finds 1240002 (가) before 1240001 (나).
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].number.startsWith(typed)) {
                from = r;
                break;
            }
        // Clamping keeps a step past either end on the end row: with six rows, from 5 a step
        // forward gives 6, which is pulled back to 5.
        return rows[qBound(0, from + (direction < 0 ? -1 : 1), int(rows.size()) - 1)].number;
    }

    // Every start, typed text and direction, in both orders.
    void compareAll() {
        // The texts cover no input, partial numbers, whole numbers and two that no customer begins
        // with, 9990001 and 0, where the step goes from the cursor's own place.
        const QStringList typed = {"", "1", "123", "1230001", "1240", "1250001", "1110001", "9990001", "0"};
        for (auto order : {CustomerCursor::ByNumber, CustomerCursor::ByName}) {
            const QVector<Customer> rows = held(order);
            for (int here = 0; here < rows.size(); ++here)
                for (const QString& t : typed)
                    for (int direction : {1, -1}) {
                        // A new cursor for each case, so that the place left by the step before
                        // cannot affect this one.
                        CustomerCursor c(tdb.db(), order);
                        QVERIFY(c.moveTo(rows[here].number));
                        const auto r = StepCustomerCursor(c, t, direction);
                        const QString expected = heldStep(rows, here, t, direction);
                        // No result becomes a null QString, which compares equal to the model's
                        // answer for empty text or no rows.
                        QVERIFY2((r ? r->number : QString()) == expected,
                                 qPrintable(QString("order %1 from %2 typed '%3' dir %4: %5, expected %6")
                                                .arg(order).arg(rows[here].number, t).arg(direction)
                                                .arg(r ? r->number : "-", expected)));
                        // The cursor itself must have moved to the row returned, since the next
                        // step with an unknown number starts from there.
                        if (r) {
                            QCOMPARE(c.text("고객번호"), r->number);
                            QCOMPARE(r->officeCode, "O" + r->number.right(3));
                        }
                    }
        }
    }

private slots:
    // By number these rows run 1110001, 1230001, 1230002, 1240001, 1240002, 1250001. By name they
    // run 1250001, 1110001, 1230002, 1240002, 1240001, 1230001. The expected values in step_data
    // follow from these two orders.
    void initTestCase() {
        add("1230001", "다");
        add("1230002", "가");
        add("1240001", "나");
        add("1240002", "가");       // a tie of names
        add("1110001", "가");       // the tie's lowest number
        add("1250001", QString());  // no name: first by name
    }

    // The start column is where the cursor is placed first; it decides the result only when the
    // typed text matches no customer.
    void step_data() {
        QTest::addColumn<bool>("byName");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("reached");
        QTest::newRow("next of a number") << false << "1110001" << "1230001" << 1 << "1230002";
        QTest::newRow("previous of a number") << false << "1110001" << "1230002" << -1 << "1230001";
        // 123 lands on 1230001, its first match, and the step goes on from there to 1230002; the
        // start at 1240001 plays no part.
        QTest::newRow("partial number: first match, then next") << false << "1240001" << "123" << 1 << "1230002";
        QTest::newRow("last stays last") << false << "1110001" << "1250001" << 1 << "1250001";
        QTest::newRow("first stays first") << false << "1240001" << "1110001" << -1 << "1110001";
        QTest::newRow("unknown number: from where the cursor stood")
            << false << "1230002" << "9990001" << 1 << "1240001";
        QTest::newRow("empty: nothing") << false << "1110001" << "" << 1 << "";
        QTest::newRow("name tie: next by number") << true << "1110001" << "1230002" << 1 << "1240002";
        QTest::newRow("name tie: previous by number") << true << "1110001" << "1230002" << -1 << "1110001";
        QTest::newRow("after the ties the next name") << true << "1110001" << "1240002" << 1 << "1240001";
        QTest::newRow("no name stands first") << true << "1230001" << "1110001" << -1 << "1250001";
        QTest::newRow("from no name to the first name") << true << "1230001" << "1250001" << 1 << "1110001";
        QTest::newRow("first by name stays first") << true << "1230001" << "1250001" << -1 << "1250001";
        QTest::newRow("last by name stays last") << true << "1110001" << "1230001" << 1 << "1230001";
        // By name the first 124 customer is 1240002, so the next is 1240001, the reverse of the
        // order by number.
        QTest::newRow("partial number: first of them by name")
            << true << "1250001" << "124" << 1 << "1240001";
    }
    void step() {
        QFETCH(bool, byName);
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(int, direction);
        QFETCH(QString, reached);
        CustomerCursor cursor(tdb.db(), byName ? CustomerCursor::ByName : CustomerCursor::ByNumber);
        QVERIFY(cursor.moveTo(start));
        const auto r = StepCustomerCursor(cursor, typed, direction);
        QCOMPARE(r ? r->number : QString(), reached);
    }

    void sameAsHeldRows() { compareAll(); }

    void openOnFirstAndCount() {
        CustomerCursor byNumber(tdb.db(), CustomerCursor::ByNumber), byName(tdb.db(), CustomerCursor::ByName);
        byNumber.open();
        byName.open();
        QCOMPARE(byNumber.text("고객번호"), QString("1110001"));
        QCOMPARE(byName.text("고객번호"), QString("1250001"));
        // The open put the cursor on the customer without a name, so one step reaches the first of
        // the three named 가, 1110001 with office O001.
        QVERIFY(byName.next());
        QCOMPARE(byName.text("고객명"), QString("가"));
        QCOMPARE(byName.text("사업장코드"), QString("O001"));
        QCOMPARE(byNumber.rowCount(), 6);
        QVERIFY(byNumber.last());
        // A next that fails at the end leaves the cursor on the last row, as the text read
        // afterwards shows.
        QVERIFY(!byNumber.next());
        QCOMPARE(byNumber.text("고객번호"), QString("1250001"));
    }

    // After this desk adds and removes customers, stepping reaches the new
    // one and skips the removed one; a cursor on a removed customer still
    // steps from where it stood, and at the end falls on the last customer.
    void refreshAfterChanges() {
        CustomerCursor byNumber(tdb.db(), CustomerCursor::ByNumber), byName(tdb.db(), CustomerCursor::ByName);
        byNumber.open();
        byName.open();
        // Puts the cursor away from 1230001, so the check after the refresh shows that the refresh
        // moved it there.
        QVERIFY(byNumber.moveTo("1250001"));
        add("1230003", "라");
        add("1260001", "하");
        remove("1230002");
        RefreshCustomerCursors(tdb.db(), byNumber, byName, "1230001");
        QCOMPARE(byNumber.text("고객번호"), QString("1230001"));
        QCOMPARE(StepCustomerCursor(byNumber, "1230001", 1)->number, QString("1230003"));
        QCOMPARE(byName.text("고객번호"), QString("1230001"));
        // The new customer 라 sorts directly after 다, so one step back from 1230003 is 1230001.
        QCOMPARE(StepCustomerCursor(byName, "1230003", -1)->number, QString("1230001"));
        compareAll();

        // The cursor's customer is deleted under it. The typed number matches nobody, so the step
        // starts from the vanished row's place, and the one before it is 1250001.
        QVERIFY(byNumber.moveTo("1260001"));
        remove("1260001");
        QCOMPARE(StepCustomerCursor(byNumber, "9990001", -1)->number, QString("1250001"));
        QVERIFY(byNumber.moveTo("1250001"));
        remove("1250001");
        // Nothing follows the removed 1250001 any more, so a step forward ends on the last
        // customer left, 1240002.
        QCOMPARE(StepCustomerCursor(byNumber, "9990001", 1)->number, QString("1240002"));
        // Refreshing onto a number that no longer exists puts both cursors on their first row.
        // That is 1110001 in both orders, now that the customer without a name is gone.
        RefreshCustomerCursors(tdb.db(), byNumber, byName, "1250001");
        QCOMPARE(byNumber.text("고객번호"), QString("1110001"));
        QCOMPARE(byName.text("고객번호"), QString("1110001"));
        // Puts back the two customers removed last. 1230002 stays deleted and 1230003 stays in, so
        // a test added after this one does not find the six starting rows.
        add("1250001", QString());
        add("1260001", "하");
    }

    // Empties the table and does not refill it, so tests that need the starting rows have to be
    // declared above this one.
    void noCustomers() {
        Query(tdb.db()).sql("delete from 고객").exec();
        CustomerCursor c(tdb.db(), CustomerCursor::ByName);
        c.open();
        QVERIFY(c.isEmpty());
        QVERIFY(!StepCustomerCursor(c, "123", 1));
        add("1230001", "다");
        // The cursor was opened on an empty table and has no place to step from. With no match for
        // 9 either, it still reaches the customer added since, without a refresh.
        QCOMPARE(StepCustomerCursor(c, "9", 1)->number, QString("1230001"));
    }
};

QTEST_GUILESS_MAIN(TestCustomerStepping)
#include "ledger/tests/test_customer_stepping.moc"
