// The one amount reader and writer: what it takes, what it refuses, and the
// printed forms the screens and files rely on.
#include "core/won.h"

#include <QtTest>

// Qt Test runs parse, rounded and text once for each row of the _data slot with the same name.
// QFETCH finds a column by its name and type, so both slots must change together.
class TestWon : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void rounded_data();
    void rounded();
    void text_data();
    void text();
    void totalsStayInBound();
    void carriedInAVariant();
};

void TestWon::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    // Rows with ok false carry 0 as a filler, since parse() compares the value just for accepted
    // text.
    QTest::newRow("plain") << "1234500" << true << qint64(1234500);
    QTest::newRow("grouped") << "1,234,500" << true << qint64(1234500);
    QTest::newRow("blanks around") << "  12,000 " << true << qint64(12000);
    QTest::newRow("minus") << "-3,000" << true << qint64(-3000);
    QTest::newRow("plus") << "+7" << true << qint64(7);
    QTest::newRow("zero") << "0" << true << qint64(0);
    // Leading zeros do not count towards the limit of 15 digits, so this long text still reads as
    // 120.
    QTest::newRow("leading zeros") << "000000000000000000120" << true << qint64(120);
    // The longest accepted number: 15 nines, with the commas left out of the count. The next row
    // is one higher and needs a 16th digit.
    QTest::newRow("15 digits") << "999,999,999,999,999" << true << qint64(999'999'999'999'999);
    QTest::newRow("16 digits") << "1000000000000000" << false << qint64(0);
    QTest::newRow("letters") << "12abc" << false << qint64(0);
    QTest::newRow("fraction") << "12.5" << false << qint64(0);
    QTest::newRow("sign only") << "-" << false << qint64(0);
    QTest::newRow("commas only") << ",," << false << qint64(0);
    QTest::newRow("inner blank") << "1 000" << false << qint64(0);
    // Unicode classes this character and the Arabic-Indic one below as digits, so a reader built
    // on QChar::isDigit would let them in.
    QTest::newRow("full-width digit") << QString::fromUtf8("１２") << false << qint64(0);
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0663") << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
}

void TestWon::parse() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    QString reason;
    // Refuse is what makes the empty row fail; Empty::Zero would read it as 0.
    const auto won = Won::Parse(text, Won::Empty::Refuse, &reason);
    QCOMPARE(won.has_value(), ok);
    if (ok)
        QCOMPARE(won->value(), value);
    else
        QVERIFY(!reason.isEmpty());
}

void TestWon::rounded_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    QTest::newRow("whole") << "1,200" << true << qint64(1200);
    QTest::newRow("half up") << "12.5" << true << qint64(13);
    // The first fraction digit alone decides, so .49 is not first rounded to .5 and then up to 13.
    QTest::newRow("below half") << "12.49" << true << qint64(12);
    // The magnitude 12 is rounded to 13 before the sign is applied, which moves the result away
    // from zero.
    QTest::newRow("negative half") << "-12.5" << true << qint64(-13);
    QTest::newRow("dot without digits") << "12." << false << qint64(0);
    QTest::newRow("two dots") << "1.2.3" << false << qint64(0);
    QTest::newRow("dot first") << ".5" << false << qint64(0);
}

void TestWon::rounded() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    const auto won = Won::ParseRounded(text);
    QCOMPARE(won.has_value(), ok);
    if (ok)
        QCOMPARE(won->value(), value);
}

void TestWon::text_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("three digits") << qint64(999) << "999";
    QTest::newRow("four digits") << qint64(1000) << "1,000";
    QTest::newRow("seven digits") << qint64(1234500) << "1,234,500";
    QTest::newRow("negative") << qint64(-1035000) << "-1,035,000";
    // The magnitude of this value does not fit in a qint64, so a writer that simply negated it
    // would overflow.
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << "-9,223,372,036,854,775,808";
}

void TestWon::text() {
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(Won(value).text(), text);
    // Written text must read back to the same value. The lowest value has 19 digits and is
    // refused, so value_or gives -1; no row uses -1 as its value, so a wrongly refused row cannot
    // pass.
    QCOMPARE(Won::Parse(text).value_or(Won(-1)).value(), value == std::numeric_limits<qint64>::min() ? -1 : value);
    // "999" is filled to 14 characters, while the 26 characters of the lowest value stay whole.
    QCOMPARE(Won(value).padded(14).size(), std::max<qsizetype>(14, text.size()));
    QVERIFY(Won(value).padded(14).endsWith(text));
}

void TestWon::totalsStayInBound() {
    // The bound itself is allowed: this sum is exactly kMaxTotal, and the next one is 1 above it.
    QVERIFY(Won::AddWithinTotal(Won(Won::kMaxTotal - 1), Won(1)).has_value());
    QVERIFY(!Won::AddWithinTotal(Won(Won::kMaxTotal), Won(1)).has_value());
    // Here the 64-bit addition itself overflows, so comparing a wrapped sum with the bound would
    // not be enough.
    QVERIFY(!Won::AddWithinTotal(Won(std::numeric_limits<qint64>::max()), Won(1)).has_value());
    QVERIFY(Won(Won::kMaxAmount).inBound());
    QVERIFY(!Won(-Won::kMaxAmount - 1).inBound());
}

void TestWon::carriedInAVariant() {
    // The round trip relies on the Q_DECLARE_METATYPE in won.h.
    const QVariant v = QVariant::fromValue(Won(5000));
    QVERIFY(v.canConvert<Won>());
    QCOMPARE(v.value<Won>(), Won(5000));
    QVERIFY(Won(3) < Won(5));
}

QTEST_APPLESS_MAIN(TestWon)
#include "core/tests/test_won.moc"
