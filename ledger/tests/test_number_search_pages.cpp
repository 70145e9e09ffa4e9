// The number search read in pages gives the rows of the whole search, by
// name (none counting as "") and number, on both engines.
#include "core/db.h"
#include "ledger/customer_numbers.h"
#include "testing/test_database.h"
#include "widgets/paged_query_model.h"

#include <QtTest>

// Compares the paged number search with the whole search for the same prefix. Both results become
// "number|name|total" strings; the whole one is sorted here into the order the pages must follow,
// while the paged one is kept as it was read. A row lost, repeated or misplaced at a page border
// therefore fails the comparison.
class TestNumberSearchPages : public QObject {
    Q_OBJECT
    TestDatabase tdb;

private slots:
    void initTestCase() {
        const QStringList names = {"가", "나", "가", "다", "", "나"};
        for (int i = 0; i < 60; ++i) {
            // Odd i gives 123 and even i 124, so each prefix has 30 customers.
            const QString number = QString("%1%2").arg(i % 2 ? "123" : "124").arg(i, 4, 10, QChar('0'));
            Query(tdb.db())
                .sql("insert into 고객 (사업장코드, 고객번호, 고객명, 총금액) values ('0001', :n, :m, :t)")
                .bind("n", number)
                .bind("m", i == 7 ? NullText() : QVariant(names[i % names.size()]))
                .bind("t", qint64(i) * 1000)
                .exec();
        }
    }

    void samePagesAsWhole_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("pageSize");
        // 19 of these 30 customers share one name, so pages must break inside a run of equal
        // names, where only the number decides the order.
        QTest::newRow("3 characters, pages of 4") << "123" << 4;
        QTest::newRow("everyone, pages of 7") << "" << 7;
        // This is the customer stored with a null name.
        QTest::newRow("one number") << "1230007" << 5;
        QTest::newRow("none") << "999" << 5;
        // Every number starts with 12, so a percent sign read as a wildcard would match all 60.
        QTest::newRow("percent is a character") << "12%" << 5;
    }
    void samePagesAsWhole() {
        QFETCH(QString, prefix);
        QFETCH(int, pageSize);
        CustomerNumbers numbers(tdb.db());
        QStringList whole;
        for (const NumberSearchRow& r : numbers.searchByPrefix(prefix))
            whole << r.number + "|" + r.name + "|" + QString::number(r.total);
        // Pages go by the name (none counts as "") and then the number.
        std::sort(whole.begin(), whole.end(), [](const QString& a, const QString& b) {
            const QString na = a.section('|', 1, 1), nb = b.section('|', 1, 1);
            return na != nb ? na < nb : a.section('|', 0, 0) < b.section('|', 0, 0);
        });
        const PagedSelect s = numbers.searchByPrefixPaged(prefix);
        PagedQueryModel m(tdb.db(), s.select, s.keys, s.params, pageSize);
        // rowCount covers only the rows fetched so far, so all pages are read before comparing.
        while (m.canFetchMore())
            m.fetchMore();
        QVERIFY(m.errorString().isEmpty());
        QStringList paged;
        for (int r = 0; r < m.rowCount(); ++r)
            paged << m.text(r, 0) + "|" + m.text(r, 1) + "|" + m.text(r, 8);
        QCOMPARE(paged, whole);
    }
};

QTEST_MAIN(TestNumberSearchPages)
#include "ledger/tests/test_number_search_pages.moc"
