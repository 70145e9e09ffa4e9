// The streamed read on both engines: the same rows and values as the held
// read, and a failure in the middle of the walk reported as a failure after
// the rows before it, with the connection usable afterwards.
#include "core/db.h"
#include "core/stream_query.h"
#include "testing/test_database.h"

#include <QtTest>
#include <limits>

class TestStreamQuery : public QObject {
    Q_OBJECT
    TestDatabase tdb;

    static constexpr int kLines = 3000;
    static constexpr int kFaultAt = 1800;

private slots:
    void initTestCase() {
        Transaction tx(tdb.db());
        BulkInsert lines(tdb.db(), "고객할부", {"사업장코드", "고객번호", "회수", "예정일", "금액", "납부"});
        for (int n = 1; n <= kLines; ++n)
            lines.add({"0001", "S", n, QDate(2024, 1, 1).addDays(n), qint64(n) * 1000, n % 3 == 0});
        // A value whose absolute value no 64-bit integer holds: abs() fails
        // on this row, on both engines, in the middle of the walk.
        for (int n = 1; n <= kLines; ++n)
            lines.add({"0001", "F", n, DateParam(QDate()), n == kFaultAt ? std::numeric_limits<qint64>::min() : qint64(n),
                       false});
        lines.flush();
        tx.commit();
    }

    void sameRowsAsHeld_data() {
        QTest::addColumn<bool>("bounded");
        QTest::newRow("row by row") << false;
        QTest::newRow("bounded: in one piece") << true;
    }
    void sameRowsAsHeld() {
        QFETCH(bool, bounded);
        const QString sql = "select 회수, 예정일, 금액, 납부 from 고객할부 where 고객번호 = :c order by 고객번호, 회수";
        Query held(tdb.db());
        held.sql(sql).bind("c", "S").open();
        StreamQuery s(tdb.db());
        s.bounded(bounded).sql(sql).bind("c", "S").open();
        QCOMPARE(s.columns(), held.columns());
        int rows = 0;
        for (held.first(); !held.eof(); held.next()) {
            QVERIFY(s.next());
            ++rows;
            for (int c = 0; c < held.columnCount(); ++c)
                QCOMPARE(s.text(c), held.text(c));
            QCOMPARE(s.date("예정일"), held.date("예정일"));
            QCOMPARE(s.number("금액"), held.number("금액"));
        }
        QVERIFY(!s.next());
        QVERIFY(!s.next());
        QCOMPARE(rows, kLines);
    }

    void faultInTheMiddle() {
        StreamQuery s(tdb.db());
        // No sort: each engine computes a row as it sends it (rows come in
        // the order they were written, or by the key's index).
        s.sql("select 회수, abs(금액) as a from 고객할부 where 고객번호 = :c").bind("c", "F").open();
        int rows = 0;
        bool failed = false;
        try {
            while (s.next()) {
                ++rows;
                QCOMPARE(s.number("회수"), qint64(rows));
                QCOMPARE(s.number("a"), qint64(rows));
            }
        } catch (const DbError&) {
            failed = true;
        }
        QVERIFY2(failed, "a walk cut short by an error must not end as a whole result");
        QCOMPARE(rows, kFaultAt - 1);
        QVERIFY(!s.isActive());
        QVERIFY(!s.next());
        // The connection goes on serving.
        Query q(tdb.db());
        q.sql("select count(*) from 고객할부 where 고객번호 = :c").bind("c", "F").open();
        QVERIFY(q.first());
        QCOMPARE(q.number(0), qint64(kLines));
    }

    // The held read of the same statement fails as a whole.
    void heldReadFaultThrows() {
        Query q(tdb.db());
        q.sql("select 회수, abs(금액) as a from 고객할부 where 고객번호 = :c").bind("c", "F");
        QVERIFY_THROWS_EXCEPTION(DbError, q.open());
        QVERIFY(q.isEmpty());
    }

    // A walk left before its end does not hold the connection: other
    // statements run, and the walk can be opened again.
    void closeEarly() {
        StreamQuery s(tdb.db());
        s.sql("select 회수 from 고객할부 where 고객번호 = :c order by 고객번호, 회수").bind("c", "S");
        s.open();
        QVERIFY(s.next());
        s.close();
        Query(tdb.db()).sql("update 고객할부 set 금액 = 금액 where 고객번호 = :c and 회수 = 1").bind("c", "S").exec();
        s.open();
        int rows = 0;
        while (s.next())
            ++rows;
        QCOMPARE(rows, kLines);
    }
};

QTEST_GUILESS_MAIN(TestStreamQuery)
#include "core/tests/test_stream_query.moc"
