/*
 * Checks the name and code lookups of PickLists against a small set of agents, canvassers and
 * products. QtTest runs initTestCase first, and the rows it inserts stay in the one TestDatabase
 * that the later slots share. Those slots only read, so their order does not matter, but their
 * expected lists depend on exactly these rows.
 */
#include "core/db.h"
#include "ledger/pick_lists.h"
#include "testing/test_database.h"

#include <QtTest>

class TestPickLists : public QObject {
    Q_OBJECT

    TestDatabase tdb;

    QStringList codes(const QVector<PickRow>& rows) {
        QStringList out;
        for (const PickRow& r : rows)
            out << r.code;
        return out;
    }

private slots:
    void initTestCase() {
        Query q(tdb.db());
        // agentsByCode(true) must leave out 0001 and 0004, and the name of 0008 holds an
        // underscore for the literal-match rows. An added agent changes the list expected for
        // empty input and the count of 6.
        const char* agents[][2] = {{"0001", "지로"}, {"0004", "카드"}, {"0005", "김영업"},
                                   {"0006", "이판매"}, {"0007", "김수금"}, {"0008", "박_현"}};
        for (auto& a : agents)
            q.sql("insert into 담당 (담당코드, 담당명, 전화) values (:c, :n, :t)")
                .bind("c", a[0]).bind("n", QString::fromUtf8(a[1])).bind("t", "010").exec();
        const char* canv[][3] = {{"C01", "송섭외", "0002"}, {"C02", "류섭외", "0001"}, {"C03", "송민", "0002"}};
        for (auto& c : canv)
            q.sql("insert into 섭외 (섭외코드, 섭외자, 전화, 사업장코드) values (:c, :n, '02', :o)")
                .bind("c", c[0]).bind("n", QString::fromUtf8(c[1])).bind("o", c[2]).exec();
        q.sql("insert into 품목 (품명코드, 품목명, 금액, 일시금액, 제조회사) values ('P1', '정수기', 1200000, 1000000, '한결')").exec();
        q.sql("insert into 품목 (품명코드, 품목명, 금액, 일시금액, 제조회사) values ('P2', '비데', 600000, 500000, '한결')").exec();
    }

    void agents_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("김 by name") << "김" << QStringList{"0007", "0005"};
        QTest::newRow("empty: all, by name") << "" << QStringList{"0007", "0005", "0008", "0006", "0001", "0004"};
        QTest::newRow("_ literal") << "박_" << QStringList{"0008"};
        // Unescaped in an SQL LIKE pattern, _ matches one character and would return agents here.
        // No name starts with a real underscore, so the list is empty.
        QTest::newRow("_ no wildcard") << "_" << QStringList{};
    }
    void agents() {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QCOMPARE(codes(PickLists(tdb.db()).agentsByName(typed)), expected);
    }

    void sellersLeaveOutChannels() {
        PickLists p(tdb.db());
        QCOMPARE(codes(p.agentsByCode(true)), (QStringList{"0005", "0006", "0007", "0008"}));
        QCOMPARE(codes(p.agentsByCode(false)).size(), 6);
        QCOMPARE(p.agentName("0006").value_or(""), QString("이판매"));
        QVERIFY(!p.agentName("9999"));
    }

    void canvassersAndProducts() {
        PickLists p(tdb.db());
        // Name order puts C03 before C01, so sorting by code or by insert order would fail.
        QCOMPARE(codes(p.canvassersByName("송")), (QStringList{"C03", "C01"}));
        QCOMPARE(codes(p.canvassersOfOffice("0002")), (QStringList{"C03", "C01"}));
        const auto products = p.productsByName("");
        QCOMPARE(products.size(), 2);
        QCOMPARE(products[0].name, QString("비데"));
        QCOMPARE(p.product("P1")->lumpSum, 1000000);
        QVERIFY(!p.product("P9"));
    }
};

QTEST_GUILESS_MAIN(TestPickLists)
#include "ledger/tests/test_pick_lists.moc"
