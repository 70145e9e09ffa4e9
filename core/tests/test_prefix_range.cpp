// "Begins with" as a range of the column against LIKE with the escaped
// prefix and against the program's own startsWith, on both engines: the same
// rows for texts with LIKE's wildcards, the escape character, Korean, the
// highest code point, and the code points around the surrogate block.
#include "core/db.h"
#include "core/prefix_range.h"
#include "testing/test_database.h"

#include <QtTest>

// Checks that a prefix search written as a range finds the same rows as startsWith and LIKE. The
// one database in tdb is filled by initTestCase, which Qt Test runs before the other slots, and is
// only queried after that. For each column and prefix, sameRows works out the expected rows in
// memory and then asks the database in both ways. The bounds slot needs no database and checks the
// limits of the range alone.
class TestPrefixRange : public QObject {
    Q_OBJECT
    TestDatabase tdb;

    static QStringList texts() {
        return {"",       "%",        "%a",     "_",      "_x",     "\\",     "\\\\z",  "a%b",
                "a_b",    "ab",       "abc",    "ABC",    "Abc",    "가",     "가나",   "가나다",
                "각",     "힣",       "x",      "xy",     "z",      "123",    "1230001", "1239999",
                "124",    QString::fromUcs4(U"\U0010FFFF"),  QString::fromUcs4(U"\U0010FFFFa"),
                QString::fromUcs4(U"x\U0010FFFF"), QString::fromUcs4(U"\U00010000"),
                QString::fromUcs4(U"\uD7FF"), QString::fromUcs4(U"\uD7FFa"), QString::fromUcs4(U"\uE000"),
                QString::fromUcs4(U"\uFFFD")};
    }

    QStringList read(Query& q) {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.text(0);
        // Neither query has an order by, so the rows are sorted here in the same way as the
        // expected list.
        out.sort();
        return out;
    }

private slots:
    void initTestCase() {
        for (const QString& t : texts())
            Query(tdb.db())
                .sql("insert into 고객 (사업장코드, 고객번호, 고객명) values ('0001', :no, :name)")
                .bind("no", TextParam(t))
                .bind("name", TextParam(t))
                .exec();
        // A null name matches neither a range nor LIKE, not even for the empty prefix, so this row
        // may turn up only when the number column is searched.
        Query(tdb.db())
            .sql("insert into 고객 (사업장코드, 고객번호, 고객명) values ('0001', :no, :name)")
            .bind("no", QString("no name"))
            .bind("name", NullText())
            .exec();
    }

    void sameRows_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("prefix");
        const QStringList prefixes = {"",
                                      "%",
                                      "_",
                                      "\\",
                                      "a",
                                      "ab",
                                      "A",
                                      "가",
                                      "가나",
                                      "1",
                                      "123",
                                      "1230",
                                      "x",
                                      "z",
                                      "zz",
                                      QString::fromUcs4(U"\U0010FFFF"),
                                      QString::fromUcs4(U"\U0010FFFF\U0010FFFF"),
                                      QString::fromUcs4(U"\uD7FF"),
                                      QString::fromUcs4(U"\uFFFD")};
        // The two-argument form of arg fills both places in one pass, so a % in a prefix is not
        // taken for a place marker.
        for (const char* column : {"고객번호", "고객명"})
            for (const QString& p : prefixes)
                QTest::newRow(qPrintable(QString("%1 '%2'").arg(column, p))) << QString(column) << p;
    }
    void sameRows() {
        QFETCH(QString, column);
        QFETCH(QString, prefix);
        QStringList expected;
        for (const QString& t : texts())
            if (t.startsWith(prefix))
                expected << t;
        // Of the prefixes in the table only the empty one reaches this, as no other begins the
        // text "no name".
        if (column == "고객번호" && QString("no name").startsWith(prefix))
            expected << "no name";
        expected.sort();

        Query range(tdb.db());
        // A column name cannot be bound as a parameter, so it is joined into the statement; it
        // comes from the two fixed names in sameRows_data. The condition and BindPrefix must get
        // the same parameter name and prefix.
        range.sql("select " + column + " from 고객 where " + PrefixCondition(tdb.db(), column, "p", prefix));
        BindPrefix(range, "p", prefix);
        range.open();
        QCOMPARE(read(range), expected);

        // LIKE as it was, made case-sensitive on SQLite for the comparison.
        if (!tdb.isPostgres())
            tdb.db().execute("pragma case_sensitive_like = on");
        // The pattern has to escape wildcards: the prefix % must find "%" and "%a", not every row.
        Query like(tdb.db());
        like.sql("select " + column + " from 고객 where " + column + " like :p escape '\\'")
            .bind("p", LikeStartsWith(prefix))
            .open();
        const QStringList likeRows = read(like);
        if (!tdb.isPostgres())
            tdb.db().execute("pragma case_sensitive_like = off");
        QCOMPARE(likeRows, expected);
    }

    void bounds_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("bounded");
        QTest::addColumn<QString>("high");
        QTest::newRow("empty") << QString() << false << QString();
        // The upper limit is the prefix with its last character raised by one, itself excluded:
        // 1239999 sorts below 124 and is found, 124 is not.
        QTest::newRow("digits") << "123" << true << "124";
        QTest::newRow("korean") << "가" << true << "각";
        // The code points after U+D7FF are surrogates, which cannot stand alone in text, so the
        // step goes to U+E000.
        QTest::newRow("before the surrogates") << QString::fromUcs4(U"a\uD7FF") << true << QString::fromUcs4(U"a\uE000");
        // The last code point cannot be raised, so it is dropped and the a before it becomes b.
        QTest::newRow("last code point") << QString::fromUcs4(U"a\U0010FFFF") << true << "b";
        // With nothing left to raise there is no upper limit, and bounded is false.
        QTest::newRow("only the last code point") << QString::fromUcs4(U"\U0010FFFF") << false << QString();
        QTest::newRow("over the noncharacters") << QString::fromUcs4(U"\uFFFD") << true
                                                << QString::fromUcs4(U"\U00010000");
        // Only the noncharacters U+10FFFE and U+10FFFF follow, so this one has no successor
        // either.
        QTest::newRow("the last text code point") << QString::fromUcs4(U"\U0010FFFD") << false << QString();
    }
    void bounds() {
        QFETCH(QString, prefix);
        QFETCH(bool, bounded);
        QFETCH(QString, high);
        const PrefixBounds b = PrefixBoundsOf(prefix);
        QCOMPARE(b.low, prefix);
        QCOMPARE(b.bounded, bounded);
        QCOMPARE(b.high, high);
    }
};

QTEST_GUILESS_MAIN(TestPrefixRange)
#include "core/tests/test_prefix_range.moc"
