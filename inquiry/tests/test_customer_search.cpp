// The customer search as a table of option sets and the customers found, on
// a small fixture: number and resident ranges, phones in any column, seller
// and company, extra sellers in front, names, paid states, a courier customer
// without product or seller, and typed wildcards taken literally.
#include "core/db.h"
#include "inquiry/customer_search.h"
#include "inquiry/streamed_result_model.h"
#include "testing/test_database.h"

#include <QtTest>

// Lets SearchOptions travel in a QVariant, which the test data columns and QFETCH use.
Q_DECLARE_METATYPE(SearchOptions)

namespace {

// A row of the fixture, filled by position: add({no, name, office, product, seller}) leaves the
// rest at their defaults. A member put in the middle would shift the values of every longer list.
struct Customer {
    QString no, name, office, product, seller, resident, mobile, pager, dd2, tel2, addr2;
    qint64 paid = 0, balance = 0;
    QString returned, state = "0";
};

// The labels as one list, so that a comparison checks content and order together.
QStringList labels(const QVector<StaffEntry>& entries) {
    QStringList out;
    for (const StaffEntry& e : entries)
        out << e.label();
    return out;
}

SearchOptions named(const QString& name) {
    SearchOptions o;
    o.name = name;
    return o;
}

}  // namespace

// All tests share one database, filled once in initTestCase. A test that inserts rows of its own
// deletes them at its end, because the expected lists of others name every row.
class TestCustomerSearch : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

    // The canvasser and collector are not part of Customer but are derived from the number:
    // 1230001 alone gets canvasser S1, and 1240001 alone gets collector 0002. The canvasser and
    // collector cases of search_data rest on that.
    void add(const Customer& c) {
        t->exec("insert into 고객 (고객번호, 고객명, 사업장코드, 품명코드, 판매자코드, 주민번호, 휴대폰, 삐삐, "
                "주소2전화DD, 주소2전화, 주소2, 수금액, 잔액, 반입일, 통화결과, 섭외자코드, 수금자코드) "
                "values (:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10, :p11, :p12, :p13, :p14, :p15, :p16)",
                {c.no, c.name, c.office, c.product, c.seller, c.resident, c.mobile, c.pager, c.dd2, c.tel2, c.addr2,
                 c.paid, c.balance, DateParam(c.returned), c.state, c.no == "1230001" ? "S1" : "",
                 c.no == "1240001" ? "0002" : "0001"});
    }

private slots:
    void initTestCase() {
        t = new TestDatabase;
        t->exec("insert into 담당 (담당코드, 담당명) values ('0001', '은행'), ('0011', '김판매'), ('0012', '이판매')");
        t->exec("insert into 품목 (품명코드, 품목명, 제조회사) values ('P1', '냉장고', '가전')");
        t->exec("insert into 섭외 (섭외코드, 섭외자) values ('S1', '정섭외')");
        add({"1230001", "김철수", "0001", "P1", "0011", "8001011234567", "010-1234-5678", "", "", "", "", 100, 0, "", "0"});
        add({"1230002", "김영희", "0002", "P1", "0012", "9002022345678", "", "", "02", "555-1234", "서울", 0, 500,
             "", "5"});
        add({"1240001", "박민수", "0002", "P1", "0011", "", "", "011-9999-0000", "", "", "", 0, 300, "", "0"});
        add({"1250001", "이택배", "0001", "", "", "", "", "", "", "", "", 0, 0, "", "0"});
        add({"1250002", "최%희", "0001", "P1", "0012", "", "", "", "", "", "", 0, 10, "", "0"});
        // Paid 50 with a balance of 0, but with a return date, so neither the fully paid nor the
        // not fully paid case expects it.
        add({"1260001", "홍김동", "0001", "P1", "0011", "", "", "", "", "", "", 50, 0, "2024-01-01", "0"});
        // 0011 is the extra seller of these three and also the main seller of 1230001 and 1260001,
        // which therefore appear twice in a search by that seller.
        t->exec("insert into 추가담당 (사업장코드, 고객번호, 담당코드) values "
                "('0002', '1230002', '0011'), ('0001', '1230001', '0011'), ('0001', '1260001', '0011')");
    }
    void cleanupTestCase() { delete t; }

    void search_data() {
        QTest::addColumn<SearchOptions>("options");
        QTest::addColumn<QStringList>("found");
        // In order of name, not number: 김영희 (1230002) comes before 김철수 (1230001).
        const QStringList all = {"1230002", "1230001", "1240001", "1250001", "1250002", "1260001"};
        QTest::newRow("no options") << SearchOptions{} << all;

        SearchOptions o;
        o.fromPrefix = "123", o.fromSequence = "0001", o.toPrefix = "123", o.toSequence = "9999";
        QTest::newRow("numbers, both ends") << o << QStringList{"1230002", "1230001"};
        // Emptied before each new case, since leftover options would narrow it. The one exception
        // is the company case, which adds to the seller before it.
        o = {};
        // A start without a sequence begins at the first number of the prefix and has no upper
        // end.
        o.fromPrefix = "124";
        QTest::newRow("numbers, from prefix only") << o << QStringList{"1240001", "1250001", "1250002", "1260001"};
        o = {};
        // An end without a sequence takes in the whole prefix, so both customers of 123 are found.
        o.toPrefix = "123";
        QTest::newRow("numbers, to prefix only") << o << QStringList{"1230002", "1230001"};
        o = {};
        o.fromPrefix = o.toPrefix = "123", o.fromSequence = o.toSequence = "0001";
        QTest::newRow("one number") << o << QStringList{"1230001"};

        o = {};
        // 900202 lies above the bound and 800101 below it; the customers without a resident number
        // are not found either.
        o.fromResidentFront = "850000";
        QTest::newRow("resident from front") << o << QStringList{"1230002"};

        o = {};
        o.phone1 = "010";
        QTest::newRow("phone: mobile area") << o << QStringList{"1230001"};
        o = {};
        // The parts left empty do not restrict: 1234 and 5678 alone find 010-1234-5678.
        o.phone2 = "1234", o.phone3 = "5678";
        QTest::newRow("phone: mobile end") << o << QStringList{"1230001"};
        o = {};
        o.phone3 = "0000";
        QTest::newRow("phone: pager end") << o << QStringList{"1240001"};
        o = {};
        o.phone1 = "02", o.phone2 = "555";
        QTest::newRow("phone: address 2") << o << QStringList{"1230002"};
        o = {};
        o.phone1 = "02", o.phone2 = "555", o.phone3 = "1234";
        QTest::newRow("phone: address 2 exact") << o << QStringList{"1230002"};

        o = {};
        o.seller = "김판매 [0011]";
        // The first three come from the extra-seller half and the last three from the main-seller
        // half, each half in name order.
        QTest::newRow("seller: extra sellers first, a customer in both halves")
            << o << QStringList{"1230002", "1230001", "1260001", "1230001", "1240001", "1260001"};
        // Added to the seller above. 1240001, of office 0002, drops out of the second half, while
        // 1230002, also of office 0002, is still expected in the first.
        o.companyCode = "0001";
        QTest::newRow("seller and company") << o << QStringList{"1230002", "1230001", "1260001", "1230001", "1260001"};
        o = {};
        // A bare code works like a picked label. The first half leaves out 홍김동, who has 김 only
        // inside the name, while the second half keeps that customer.
        o.seller = "0011";
        o.name = "김";
        QTest::newRow("one syllable with a seller") << o << QStringList{"1230002", "1230001", "1230001", "1260001"};
        QTest::newRow("one syllable") << named("김") << QStringList{"1230002", "1230001", "1260001"};

        o = {};
        o.fullyPaidOnly = true;
        QTest::newRow("fully paid") << o << QStringList{"1230001"};
        o = {};
        o.notFullyPaidOnly = true;
        // Those with a balance left: 500, 300 and 10. The courier customer has neither paid nor
        // owes anything and is in neither list.
        QTest::newRow("not fully paid") << o << QStringList{"1230002", "1240001", "1250002"};
        o = {};
        o.state = 5;
        QTest::newRow("state 5") << o << QStringList{"1230002"};
        o = {};
        o.canvasser = "정섭외 [S1]";
        QTest::newRow("canvasser") << o << QStringList{"1230001"};
        o = {};
        o.collectorCode = "0002";
        QTest::newRow("collector") << o << QStringList{"1240001"};

        QTest::newRow("courier customer without product") << named("택배") << QStringList{"1250001"};
        // As wildcards, "%" and "_" would match every name here; as letters, one finds 최%희 and the
        // other nobody.
        QTest::newRow("typed % is a letter") << named("%") << QStringList{"1250002"};
        QTest::newRow("typed _ is a letter") << named("_") << QStringList{};
    }
    void search() {
        QFETCH(SearchOptions, options);
        QFETCH(QStringList, found);
        Query q(t->db());
        OpenSearch(q, options);
        QStringList numbers;
        for (q.first(); !q.eof(); q.next())
            numbers << q.text("고객번호");
        QCOMPARE(numbers, found);
        // Only the leading columns are compared, so the statement may add others behind them, such
        // as 순서.
        QCOMPARE(q.columns().mid(0, SearchColumns().size()), SearchColumns());
    }

    // The result columns: the extra-seller half names the extra seller; the
    // courier customer's product and seller read empty; phone and address
    // come from the first filled address.
    void columns() {
        SearchOptions o;
        o.seller = "김판매 [0011]";
        Query q(t->db());
        OpenSearch(q, o);
        QVERIFY(q.first());
        QCOMPARE(q.text("담당코드"), QString("0011"));
        QCOMPARE(q.text("추가판매자"), QString("김판매"));
        // Built from area code 02 and number 555-1234 of the second address, because the fixture
        // fills no first one.
        QCOMPARE(q.text("전화번호"), QString("02)555-1234"));
        QCOMPARE(q.text("주소"), QString("서울"));
        QCOMPARE(q.text("판매자"), QString("이판매"));
        // Rows count from 0, so this is the fourth: 1230001 again, now from the main-seller half,
        // where the extra seller's code is empty.
        QVERIFY(q.seek(3));
        QCOMPARE(q.text("담당코드"), QString());
        QCOMPARE(q.text("휴대폰"), QString("010-1234-5678"));

        OpenSearch(q, named("이택배"));
        QVERIFY(q.first());
        QCOMPARE(q.text("품목명"), QString());
        QCOMPARE(q.text("판매자"), QString());
        QCOMPARE(q.text("전화번호"), QString());
    }

    // The grid's model: the first rows at once, the rest in chunks, in the
    // order of the buffered read, every column's text kept.
    void streamedRows() {
        SearchOptions o;
        o.seller = "김판매 [0011]";
        const SearchStatement st = BuildSearch(o);
        StreamedResultModel m(t->db());
        // The search gives six rows: two come at once, three more make five, and finish() fetches
        // the last.
        m.open(st.orderedSql(), st.params, 2);
        QCOMPARE(m.rowCount(), 2);
        QVERIFY(m.filling());
        QVERIFY(m.readMore(3));
        QCOMPARE(m.rowCount(), 5);
        // Must come before the next query, because the walk may still occupy the connection.
        m.finish();
        QVERIFY(!m.filling());
        Query q(t->db());
        OpenSearch(q, o);
        QCOMPARE(m.rowCount(), q.rowCount());
        int row = 0;
        for (q.first(); !q.eof(); q.next(), ++row)
            for (int c = 0; c < q.columnCount(); ++c)
                QCOMPARE(m.text(row, c), q.text(c));
        QCOMPARE(m.columns(), q.columns());
    }

    // Rows are packed into blocks: rows that fill several blocks, one larger
    // than a block and an empty one read back as the buffered read has them.
    void streamedLongRows() {
        // 400,000 syllables of three bytes each are 1,200,000 bytes, above the block size of
        // 1,048,576.
        const QString longest(400000, QChar(u'주'));   // 1.2 MB of UTF-8: more than a block
        const QStringList addresses = {QString(300000, 'a'), longest, QString(), QString(300000, 'b'),
                                       QString(200000, QChar(u'길')), "서울"};
        for (int i = 0; i < addresses.size(); ++i)
            add({QString("128%1").arg(i + 1, 4, 10, QChar('0')), "장주소", "0001", "P1", "0011", "", "", "", "", "",
                 addresses[i], 0, 0, "", "0"});
        const SearchOptions o = named("장주소");
        const SearchStatement st = BuildSearch(o);
        // Both opens store rows the same way but reach them differently; the paged one changes
        // statements after its second row, the long one.
        for (const bool paged : {false, true}) {
            StreamedResultModel m(t->db());
            if (paged)
                m.open(st.select, SearchStatement::OrderKeys(), st.params, 2);
            else
                m.open(st.orderedSql(), st.params, 2);
            m.finish();
            Query q(t->db());
            OpenSearch(q, o);
            QCOMPARE(m.rowCount(), int(addresses.size()));
            QCOMPARE(q.rowCount(), int(addresses.size()));
            int row = 0;
            for (q.first(); !q.eof(); q.next(), ++row)
                for (int c = 0; c < q.columnCount(); ++c)
                    QCOMPARE(m.text(row, c), q.text(c));
            // All six share one name, so they follow by number and row 1 holds addresses[1].
            QCOMPARE(m.text(1, int(m.columns().indexOf("주소"))), longest);
        }
        // No fixture number starts with 128, so this removes just the rows added above.
        t->exec("delete from 고객 where 고객번호 like '128%'");
    }

    // A code in brackets is taken out of its label, a bare code stands for itself, and the word
    // for all or a blank text means no code.
    void pickedCode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("pick") << "김판매 [0011]" << "0011";
        QTest::newRow("all") << "모두" << "";
        QTest::newRow("blank") << "  " << "";
        QTest::newRow("typed") << "0012" << "0012";
    }
    void pickedCode() {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(PickedCode(text), code);
    }

    // The option group's lists: every collector by code; the sellers above
    // 0010 and the canvassers by name, typed wildcards taken literally and
    // blank canvasser names left out.  The labels read back as their codes.
    void staffLists() {
        t->exec("insert into 섭외 (섭외코드, 섭외자) values ('S2', '김%섭외'), ('S3', '  '), ('S4', '강섭외')");
        const QVector<StaffEntry> collectors = LoadCollectors(t->db());
        QCOMPARE(labels(collectors), (QStringList{"은행 [0001]", "김판매 [0011]", "이판매 [0012]"}));
        QCOMPARE(labels(FindSellers(t->db(), "")), (QStringList{"김판매 [0011]", "이판매 [0012]"}));
        // The blanks around the typed text are ignored.
        QCOMPARE(labels(FindSellers(t->db(), " 이 ")), QStringList{"이판매 [0012]"});
        // 은행 would match by name, but its code 0001 is not above 0010.
        QCOMPARE(labels(FindSellers(t->db(), "은")), QStringList{});
        QCOMPARE(labels(FindCanvassers(t->db(), "")), (QStringList{"강섭외 [S4]", "김%섭외 [S2]", "정섭외 [S1]"}));
        QCOMPARE(labels(FindCanvassers(t->db(), "%")), QStringList{"김%섭외 [S2]"});
        // The inner parentheses are needed: the comma within the braces would otherwise split the
        // macro's argument in two.
        QVERIFY((collectors[1] == StaffEntry{"0011", "김판매"}));
        QCOMPARE(PickedCode(collectors[1].label()), QString("0011"));
        t->exec("delete from 섭외 where 섭외코드 in ('S2', 'S3', 'S4')");
    }

    // The grid's paged open: the first page from a statement of its own and
    // the rest after its last row give the rows of the ordered read, none
    // twice and none left out, wherever the first page ends: inside a run of
    // equal names, between the halves, among the customers without a name.
    void streamedPagesAtEveryBoundary() {
        // With 1230001 these make a run of five equal names, so a page can end inside it and only
        // the further keys decide where the rest begins.
        for (const QString& no : {"1270001", "1270002", "1270003", "1270004"})
            add({no, "김철수", "0001", "P1", "0011"});
        add({"1270005", "", "0001", "P1", "0011"});
        // Written without add(), which would store an empty name; here the name column is left out
        // altogether.
        t->exec("insert into 고객 (고객번호, 사업장코드, 판매자코드) values ('1270006', '0001', '0011')");
        // Puts 1270002 in both halves of the seller search, so that the same customer must come
        // back twice, once in each.
        t->exec("insert into 추가담당 (사업장코드, 고객번호, 담당코드) values ('0001', '1270002', '0011')");
        for (const SearchOptions& o : {SearchOptions{}, named("김"), [] {
                 SearchOptions s;
                 s.seller = "김판매 [0011]";
                 return s;
             }()}) {
            Query q(t->db());
            OpenSearch(q, o);
            QStringList whole;
            for (q.first(); !q.eof(); q.next())
                whole << q.text("순서") + " " + q.text("고객성명") + " " + q.text("고객번호");
            QVERIFY(whole.size() >= 3);
            const SearchStatement st = BuildSearch(o);
            // Goes one past the size to cover both ends: a page that is exactly full, whose rest
            // is empty, and a page larger than the result, which needs no second statement.
            for (int first = 1; first <= whole.size() + 1; ++first) {
                StreamedResultModel m(t->db());
                m.open(st.select, SearchStatement::OrderKeys(), st.params, first);
                QCOMPARE(m.rowCount(), qMin(first, int(whole.size())));
                // Makes the change to the second statement happen in a chunk of one row; finish()
                // then has to carry on the same walk.
                m.readMore(1);
                m.finish();
                QStringList rows;
                const int order = int(m.columns().indexOf("순서")), name = int(m.columns().indexOf("고객성명")),
                          number = int(m.columns().indexOf("고객번호"));
                for (int r = 0; r < m.rowCount(); ++r)
                    rows << m.text(r, order) + " " + m.text(r, name) + " " + m.text(r, number);
                // Order, name and number are compared together, so a row that is missing, repeated
                // or in the wrong half shows up.
                QCOMPARE(rows, whole);
            }
        }
        t->exec("delete from 추가담당 where 고객번호 = '1270002'");
        t->exec("delete from 고객 where 고객번호 like '127%'");
    }
};

QTEST_GUILESS_MAIN(TestCustomerSearch)
#include "inquiry/tests/test_customer_search.moc"
