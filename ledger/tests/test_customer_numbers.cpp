/*
 * Checks the proposal of the next free customer number under a three-character prefix, and the
 * searches by number and by name. Each test fills 고객 through addCustomer and asks a
 * CustomerNumbers on the same database; init empties the tables before each test and each data
 * row, so no case sees another's customers. The paging test compares the pages put together with
 * the unpaged list.
 */
#include "core/db.h"
#include "ledger/customer_numbers.h"
#include "testing/test_database.h"

#include <QtTest>

class TestCustomerNumbers : public QObject {
    Q_OBJECT

    TestDatabase tdb;

    void addCustomer(const QString& number, const QString& name, qint64 total = 0,
                     const QString& resident = "8501011234567") {
        Query q(tdb.db());
        q.sql("insert into 고객 (사업장코드, 고객번호, 고객명, 주민번호, 총금액, 주소1) "
              "values (:o, :n, :m, :r, :t, :a)")
            .bind("o", "0002").bind("n", number).bind("m", name).bind("r", resident)
            .bind("t", total).bind("a", "서울 종로구").exec();
    }

private slots:
    void init() { tdb.clearAll(); }

    void proposal_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<bool>("full");
        QTest::newRow("none under the prefix") << QStringList{"1230005"} << "987" << "0001" << false;
        QTest::newRow("0001 → 0002") << QStringList{"1230001"} << "123" << "0002" << false;
        // The gap between 0002 and 0010 is not filled: the proposal is the highest sequence plus
        // one. 1240500 belongs to another prefix and does not count.
        QTest::newRow("0001, 0002, 0010 → 0011") << QStringList{"1230001", "1230002", "1230010", "1240500"}
                                                 << "123" << "0011" << false;
        QTest::newRow("9998 → 9999") << QStringList{"1239998"} << "123" << "9999" << false;
        // The sequence is empty here and for the short prefix below; only prefixFull tells a
        // used-up prefix from one that is not yet complete.
        QTest::newRow("9999: full, nothing proposed") << QStringList{"1230001", "1239999"} << "123" << "" << true;
        QTest::newRow("two characters") << QStringList{"1230001"} << "12" << "" << false;
        // Taken as a wildcard, 1%3 would match 1230001 and the proposal would be 0002 instead of
        // 0001.
        QTest::newRow("% is a character, not a wildcard") << QStringList{"1230001"} << "1%3" << "0001" << false;
        QTest::newRow("_ is a character, not a wildcard") << QStringList{"1230004"} << "1_3" << "0001" << false;
    }
    void proposal() {
        QFETCH(QStringList, stored);
        QFETCH(QString, prefix);
        QFETCH(QString, sequence);
        QFETCH(bool, full);
        for (const QString& n : stored)
            addCustomer(n, "고객" + n);
        const NumberProposal p = CustomerNumbers(tdb.db()).propose(prefix);
        QCOMPARE(p.sequence, sequence);
        QCOMPARE(p.prefixFull, full);
    }

    void lookupAndSearch() {
        // This resident number has only six digits, which must display as 850101 without a hyphen.
        // The customer is also added before 1230001, so the expected order of the results is not
        // the order of insertion.
        addCustomer("1230002", "박영희", 1200000, "850101");
        addCustomer("1230001", "김철수", 0);
        addCustomer("1240001", "이민수", 500000);
        CustomerNumbers numbers(tdb.db());

        auto found = numbers.find("123-0002");
        QVERIFY(found);
        QCOMPARE(found->name, QString("박영희"));
        QCOMPARE(found->total, 1200000);
        QVERIFY(!numbers.find("1230003"));

        // One pass: each customer once, by name.
        const auto rows = numbers.searchByPrefix("123");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].name, QString("김철수"));
        QCOMPARE(rows[1].name, QString("박영희"));
        QCOMPARE(DisplayCustomerNumber(rows[1].number), QString("123-0002"));
        QCOMPARE(DisplayResidentNumber(rows[1].resident), QString("850101"));
        QCOMPARE(DisplayResidentNumber(rows[0].resident), QString("850101-1234567"));
        QVERIFY(numbers.searchByPrefix("1_3").isEmpty());

        // Unlike the proposal, the pick list accepts a two-character start; 12 covers both the 123
        // and the 124 customers, by number.
        const auto byNumber = numbers.pickByNumber("12");
        QCOMPARE(byNumber.size(), 3);
        QCOMPARE(byNumber[0].number, QString("1230001"));
        QCOMPARE(byNumber[2].number, QString("1240001"));
        const auto byName = numbers.pickByName("이");
        QCOMPARE(byName.size(), 1);
        QCOMPARE(byName[0].number, QString("1240001"));
        QVERIFY(numbers.pickByName("%").isEmpty());
    }

    // The name pick list read in pages gives the whole list's rows in its
    // order, none twice and none left out, when a page ends inside a run of
    // equal names and when it ends on the last row.
    void namePickListPages_data() {
        QTest::addColumn<int>("pageSize");
        // Nine names match, so pages of 1 and 3 end exactly on the last row, while the other sizes
        // leave a shorter last page.
        for (int size : {1, 2, 3, 4, 7, 8})
            QTest::newRow(qPrintable(QString("%1 a page").arg(size))) << size;
    }
    void namePickListPages() {
        QFETCH(int, pageSize);
        const QStringList names{"김민수", "김민수", "김민수", "김가", "김민수", "김", "김민수a", "김민", "이민수"};
        for (int i = 0; i < names.size(); ++i)
            addCustomer(QString("1%1000%2").arg(9 - i).arg(i % 10), names[i]);
        // The fifth customer of this name. A page that ends among the five can only go on
        // correctly if the number is part of the position, not the name alone.
        addCustomer("3000001", "김민수");
        CustomerNumbers numbers(tdb.db());
        QStringList whole;
        for (const CustomerPickRow& r : numbers.pickByName("김"))
            whole << r.name + " " + r.number;
        // Guards the comparison at the end, which two empty lists would also pass.
        QCOMPARE(whole.size(), 9);
        QStringList paged;
        std::optional<CustomerPickRow> last;
        // The smallest page size needs nine pages and an empty one, so 20 is ample; the limit ends
        // the loop if paging stops moving forward.
        for (int pages = 0; pages < 20; ++pages) {
            const QVector<CustomerPickRow> page = numbers.pickByNamePage("김", last, pageSize);
            QVERIFY(page.size() <= pageSize);
            for (const CustomerPickRow& r : page)
                paged << r.name + " " + r.number;
            // Only an empty page ends the reading. After a full last page, one more read must come
            // back empty.
            if (page.isEmpty())
                break;
            // The last row read is the position from which the next page continues; the first page
            // has none.
            last = page.last();
        }
        QCOMPARE(paged, whole);
    }
};

QTEST_GUILESS_MAIN(TestCustomerNumbers)
#include "ledger/tests/test_customer_numbers.moc"
