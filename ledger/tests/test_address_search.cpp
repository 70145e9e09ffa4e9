/*
 * Checks what Enter in an address field leads to and which postal rows a search text finds. Five
 * rows go into zip.post once, before the first test, and no test adds more, so the expected
 * results of each search depend on that one set. The decision test needs no rows; the search tests
 * compare postal codes, and the last one checks the fields of a found row.
 */
#include "core/db.h"
#include "ledger/address_search.h"
#include "testing/test_database.h"

#include <QtTest>

class TestAddressSearch : public QObject {
    Q_OBJECT

    TestDatabase tdb;

    // The addr column is the four parts joined by blanks, so an empty bunji leaves a trailing
    // blank.
    void addPost(const QString& zip, const QString& sido, const QString& gugun, const QString& dong,
                 const QString& bunji, const QString& ddd) {
        Query q(tdb.db());
        q.setDatabase("zip");
        q.sql("insert into zip.post (zipcode, sido, gugun, dongri, 번지, ddd, addr) "
              "values (:z, :s, :g, :d, :b, :dd, :a)")
            .bind("z", zip).bind("s", sido).bind("g", gugun).bind("d", dong).bind("b", bunji)
            .bind("dd", ddd).bind("a", QStringList{sido, gugun, dong, bunji}.join(' ')).exec();
    }

private slots:
    // The last row holds a real % and a real _ so that searches for these characters have exactly
    // one row to find.
    void initTestCase() {
        addPost("110-011", "서울", "종로구", "청운동", "1~50", "02");
        addPost("135-080", "서울", "강남구", "역삼동", "", "02");
        addPost("463-010", "경기", "성남시 분당구", "정자동", "", "031");
        addPost("440-100", "경기", "수원시 장안구", "정자동", "", "031");
        addPost("999-999", "시험", "100%구", "a_b동", "", "000");
    }

    // The same single word gives Search without a postal code and GoToPhone with one: the code
    // decides first.
    void enterDecision_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<int>("decision");
        QTest::newRow("empty") << "" << "" << int(AddressEnter::Nothing);
        QTest::newRow("one word") << "역삼동" << "" << int(AddressEnter::Search);
        QTest::newRow("full address") << "서울 강남구 역삼동" << "" << int(AddressEnter::Nothing);
        QTest::newRow("postal code present") << "역삼동" << "135-080" << int(AddressEnter::GoToPhone);
    }
    void enterDecision() {
        QFETCH(QString, address);
        QFETCH(QString, zip);
        QFETCH(int, decision);
        QCOMPARE(int(DecideAddressEnter(address, zip)), decision);
    }

    // The expected codes must be listed in ascending order, since search() sorts what it got. If %
    // acted as a wildcard it would match all five rows, and "종_구" would match 종로구.
    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("zips");
        QTest::newRow("district") << "역삼" << QStringList{"135-080"};
        QTest::newRow("two rows") << "정자동" << QStringList{"440-100", "463-010"};
        QTest::newRow("nothing") << "없는동" << QStringList{};
        QTest::newRow("% literal") << "%" << QStringList{"999-999"};
        QTest::newRow("_ literal") << "a_b" << QStringList{"999-999"};
        QTest::newRow("_ is no wildcard") << "종_구" << QStringList{};
        QTest::newRow("quote") << "종로구'" << QStringList{};
    }
    void search() {
        QFETCH(QString, text);
        QFETCH(QStringList, zips);
        QStringList got;
        for (const PostRow& r : SearchPostalCodes(tdb.db(), text))
            got << r.zipcode;
        got.sort();
        QCOMPARE(got, zips);
    }

    // "청운" occurs in one row only, so the size check also guards the rows[0] accesses that follow.
    void pickedRowFillsLine() {
        const auto rows = SearchPostalCodes(tdb.db(), "청운");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].address(), QString("서울 종로구 청운동 1~50"));
        QCOMPARE(rows[0].ddd, QString("02"));
    }
};

QTEST_GUILESS_MAIN(TestAddressSearch)
#include "ledger/tests/test_address_search.moc"
