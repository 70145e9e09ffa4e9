#include "core/db.h"
#include "ledger/customer_stepping.h"
#include "testing/test_database.h"

#include <QtTest>

class TestCustomerStepping : public QObject {
    Q_OBJECT

    TestDatabase tdb;

    void add(const QString& number, const QString& name) {
        Query q(tdb.db());
        q.sql("insert into 고객 (사업장코드, 고객번호, 고객명) values ('0002', :n, :m)").bind("n", number).bind("m", name).exec();
    }

private slots:
    void initTestCase() {
        add("1230001", "다");
        add("1230002", "가");
        add("1240001", "나");
    }

    void step_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("reached");
        QTest::newRow("next of a number") << "1230001" << 0 << 1 << "1230002";
        QTest::newRow("previous of a number") << "1230002" << 0 << -1 << "1230001";
        QTest::newRow("partial number: first match, then next") << "123" << 2 << 1 << "1230002";
        QTest::newRow("last stays last") << "1240001" << 0 << 1 << "1240001";
        QTest::newRow("first stays first") << "1230001" << 2 << -1 << "1230001";
        QTest::newRow("unknown number: from where the cursor stood") << "9990001" << 1 << 1 << "1240001";
        QTest::newRow("empty: nothing") << "" << 0 << 1 << "";
    }
    void step() {
        QFETCH(QString, typed);
        QFETCH(int, startRow);
        QFETCH(int, direction);
        QFETCH(QString, reached);
        Query cursor(tdb.db());
        cursor.sql("select 고객번호, 사업장코드 from 고객 order by 고객번호").open();
        cursor.seek(startRow);
        const auto r = StepCustomerCursor(cursor, typed, direction);
        QCOMPARE(r ? r->number : QString(), reached);
    }

    // After this desk adds and removes customers, stepping reaches the new
    // one and skips the removed one.
    void refreshAfterChanges() {
        Query byNumber(tdb.db()), byName(tdb.db());
        byNumber.sql("select 고객번호, 사업장코드 from 고객 order by 고객번호").open();
        byName.sql("select 고객명, 고객번호, 사업장코드 from 고객 order by 고객명").open();
        add("1230003", "라");
        Query(tdb.db()).sql("delete from 고객 where 고객번호 = '1230002'").exec();
        RefreshCustomerCursors(tdb.db(), byNumber, byName, "1230001");
        QCOMPARE(byNumber.text("고객번호"), QString("1230001"));
        QCOMPARE(StepCustomerCursor(byNumber, "1230001", 1)->number, QString("1230003"));
        QCOMPARE(byName.text("고객번호"), QString("1230001"));
        QCOMPARE(StepCustomerCursor(byName, "1230003", -1)->number, QString("1230001"));
    }
};

QTEST_GUILESS_MAIN(TestCustomerStepping)
#include "test_customer_stepping.moc"
