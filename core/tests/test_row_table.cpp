// The typed rows of reports and lists: how a cell reads, fields by name and
// the sort on values with the totals row in place.
#include "core/row_table.h"

#include <QtTest>

namespace {

QVariant won(qint64 v) { return QVariant::fromValue(Won(v)); }

RowTable sample() {
    RowTable t({{"No", ColumnKind::Text, 35},
                {"고객번호", ColumnKind::Text, 58, "number"},
                {"일자", ColumnKind::Date, 65},
                {"금액", ColumnKind::Amount, 100},
                {"수", ColumnKind::Number, 40}},
               1);
    t.appendRow({1, QString("101-0001"), QDate(2024, 7, 3), won(1000000), qint64(3)});
    t.appendRow({2, QString("101-0002"), QDate(2024, 7, 1), won(-50000), qint64(12)});
    t.appendRow({10, QString("101-0003"), QDate(2024, 7, 2), won(3000000000LL), qint64(1)});
    t.appendRow();
    t.appendRow({QVariant(), QString("합 계"), QVariant(), won(3000950000LL), qint64(1016)});
    return t;
}

QStringList column(const RowTable& t, int c) {
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r)
        out << t.text(r, c);
    return out;
}

}  // namespace

class TestRowTable : public QObject {
    Q_OBJECT

private slots:
    void cellTexts_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QString>("text");
        QTest::newRow("won") << won(-1234500) << false << "-1,234,500";
        QTest::newRow("date") << QVariant(QDate(2024, 7, 1)) << false << "2024-07-01";
        QTest::newRow("whole number plain") << QVariant(qint64(200000)) << false << "200000";
        QTest::newRow("whole number grouped") << QVariant(1016) << true << "1,016";
        QTest::newRow("text") << QVariant(QString("1,000원")) << false << "1,000원";
        QTest::newRow("nothing") << QVariant() << false << "";
    }
    void cellTexts() {
        QFETCH(QVariant, value);
        QFETCH(bool, grouped);
        QFETCH(QString, text);
        QCOMPARE(CellText(value, grouped), text);
    }

    void dateCells() {
        QCOMPARE(DateCell("2024-07-01"), QVariant(QDate(2024, 7, 1)));
        QVERIFY(!DateCell("").isValid());
        QCOMPARE(DateCell("2024-13-01"), QVariant(QString("2024-13-01")));
    }

    void fieldsByName() {
        const RowTable t = sample();
        QCOMPARE(t.column("number"), 1);
        QCOMPARE(t.column("금액"), 3);
        QCOMPARE(t.column("고객번호"), -1);   // it goes by its name
        QCOMPARE(t.value(1, "number").toString(), QString("101-0002"));
        QCOMPARE(t.value(1, "금액").value<Won>(), Won(-50000));
        // the totals row shows its counts with separators
        QCOMPARE(t.rowTexts(4), (QStringList{"", "합 계", "", "3,000,950,000", "1,016"}));
    }

    void sortsOnValues_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        // amounts by value (a blank counts 0), not by text; the totals stay last
        QTest::newRow("amount") << 3 << QStringList{"-50,000", "", "1,000,000", "3,000,000,000", "3,000,950,000"}
                                << QStringList{"3,000,000,000", "1,000,000", "", "-50,000", "3,000,950,000"};
        QTest::newRow("number") << 4 << QStringList{"", "1", "3", "12", "1,016"}
                                << QStringList{"12", "3", "1", "", "1,016"};
        QTest::newRow("date") << 2 << QStringList{"", "2024-07-01", "2024-07-02", "2024-07-03", ""}
                              << QStringList{"2024-07-03", "2024-07-02", "2024-07-01", "", ""};
        // a text column sorts by its text, as the running numbers always have
        QTest::newRow("text") << 0 << QStringList{"", "1", "10", "2", ""} << QStringList{"2", "10", "1", "", ""};
    }
    void sortsOnValues() {
        QFETCH(int, col);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        RowTable t = sample();
        SortRowTable(t, col);
        QCOMPARE(column(t, col), first);
        SortRowTable(t, col);
        QCOMPARE(column(t, col), second);
        QCOMPARE(t.text(4, 1), QString("합 계"));
    }

    // The sort tells the rows' former places (a view keeps its ticks by
    // them); a row without a date stands before the dated rows.
    void sortGivesTheNewOrder() {
        RowTable t({{"No", ColumnKind::Number, 35}, {"납부일자", ColumnKind::Date, 65}});
        t.appendRow({9, QVariant()});
        t.appendRow({1, QDate(2024, 7, 1)});
        t.appendRow({5, QVariant()});
        t.appendRow({2, QDate(2024, 6, 1)});
        QCOMPARE(SortRowTable(t, 1), (QList<int>{2, 0, 3, 1}));
        QCOMPARE(column(t, 1), (QStringList{"", "", "2024-06-01", "2024-07-01"}));
        QCOMPARE(SortRowTable(t, 1), (QList<int>{3, 2, 1, 0}));
        QCOMPARE(column(t, 0), (QStringList{"1", "2", "9", "5"}));
    }

    // Texts compare regardless of case when the list asks so.
    void caselessTexts() {
        RowTable t({{"코드", ColumnKind::Text, 35}});
        t.appendRow({QString("b1")});
        t.appendRow({QString("A2")});
        t.appendRow({QString("a1")});
        RowTable caseless = t;
        SortRowTable(t, 0);
        QCOMPARE(column(t, 0), (QStringList{"A2", "a1", "b1"}));
        SortRowTable(caseless, 0, Qt::CaseInsensitive);
        QCOMPARE(column(caseless, 0), (QStringList{"a1", "A2", "b1"}));
    }

    // Counts and days show with separators on every row when their column
    // says so; the running number stays plain.
    void groupedColumns() {
        RowTable t({{"No", ColumnKind::Number, 35}, {"연체일수", ColumnKind::Number, 60, QString(), true}});
        t.appendRow({1234, qint64(1070)});
        QCOMPARE(t.rowTexts(0), (QStringList{"1234", "1,070"}));
    }
};

QTEST_MAIN(TestRowTable)
#include "core/tests/test_row_table.moc"
