// The paged grid model on both engines: pages continue after the last key
// in the key's order until every row is read, a view pulls the pages as it
// scrolls, and a failing page adds nothing and stops the reading.
#include "core/db.h"
#include "testing/test_database.h"
#include "widgets/paged_query_model.h"

#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <limits>

class TestPagedQueryModel : public QObject {
    Q_OBJECT
    TestDatabase tdb;

    static constexpr int kPerCustomer = 1250;

    QStringList heldRows(const QString& where) {
        QStringList out;
        Query q(tdb.db());
        q.sql("select 고객번호, 회수, 금액 from 고객할부 where " + where + " order by 고객번호, 회수").open();
        for (q.first(); !q.eof(); q.next())
            out << q.text(0) + "|" + q.text(1) + "|" + q.text(2);
        return out;
    }

    static QStringList modelRows(const PagedQueryModel& m) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.text(r, 0) + "|" + m.text(r, 1) + "|" + m.text(r, 2);
        return out;
    }

private slots:
    void initTestCase() {
        Transaction tx(tdb.db());
        BulkInsert lines(tdb.db(), "고객할부", {"사업장코드", "고객번호", "회수", "금액"});
        // Written out of key order: the model's order is the key's.
        for (const char* customer : {"B", "A", "F"})
            for (int n = kPerCustomer; n >= 1; --n)
                lines.add({"0001", customer, n, qint64(n) * 10});
        lines.flush();
        tx.commit();
    }

    void pagesInKeyOrder_data() {
        QTest::addColumn<int>("pageSize");
        QTest::newRow("pages of 1000") << 1000;
        QTest::newRow("page of the exact size") << 2 * kPerCustomer;
        QTest::newRow("pages of 7") << 7;
    }
    void pagesInKeyOrder() {
        QFETCH(int, pageSize);
        PagedQueryModel m(tdb.db(), "select 고객번호, 회수, 금액 from 고객할부 where 고객번호 <> :skip",
                          {"고객번호", "회수"}, {{"skip", "F"}}, pageSize);
        QCOMPARE(m.rowCount(), 0);
        QVERIFY(m.canFetchMore());
        m.fetchMore();
        QCOMPARE(m.rowCount(), qMin(pageSize, 2 * kPerCustomer));
        QCOMPARE(m.columnCount(), 3);
        int pages = 1;
        while (m.canFetchMore()) {
            m.fetchMore();
            ++pages;
        }
        QCOMPARE(modelRows(m), heldRows("고객번호 <> 'F'"));
        QCOMPARE(pages, 2 * kPerCustomer / pageSize + 1);
        QVERIFY(m.errorString().isEmpty());
    }

    void viewPullsPages() {
        PagedQueryModel m(tdb.db(), "select 고객번호, 회수, 금액 from 고객할부 where 고객번호 = :c",
                          {"고객번호", "회수"}, {{"c", "A"}}, 100);
        m.setHeaders({"번호", "회수", "금액"});
        QTableView view;
        view.resize(400, 300);
        view.setModel(&m);
        view.show();
        QCoreApplication::processEvents();
        QCOMPARE(m.rowCount(), 100);
        QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("번호"));
        view.scrollToBottom();
        QCoreApplication::processEvents();
        QCOMPARE(m.rowCount(), 200);
        QCOMPARE(m.data(m.index(199, 1), Qt::DisplayRole).toString(), QString("200"));
    }

    // A row of the second page turns bad between the pages (the connection
    // is free for a write then): the first page stays, the second adds
    // nothing, reading stops with the server's message.
    void failingPage() {
        PagedQueryModel m(tdb.db(), "select 고객번호, 회수, abs(금액) as 금액 from 고객할부 where 고객번호 = :c",
                          {"고객번호", "회수"}, {{"c", "F"}}, 500);
        QSignalSpy failed(&m, &PagedQueryModel::failed);
        m.fetchMore();
        QCOMPARE(m.rowCount(), 500);
        QVERIFY(m.canFetchMore());
        Query(tdb.db())
            .sql("update 고객할부 set 금액 = :v where 고객번호 = :c and 회수 = :n")
            .bind("v", std::numeric_limits<qint64>::min())
            .bind("c", "F")
            .bind("n", 700)
            .exec();
        m.fetchMore();
        QCOMPARE(failed.count(), 1);
        QVERIFY(!m.errorString().isEmpty());
        QCOMPARE(m.rowCount(), 500);
        QVERIFY(!m.canFetchMore());
        // The connection goes on serving.
        QCOMPARE(heldRows("고객번호 = 'A'").size(), kPerCustomer);
    }
};

QTEST_MAIN(TestPagedQueryModel)
#include "widgets/tests/test_paged_query_model.moc"
