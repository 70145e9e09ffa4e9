// Date and text helpers, and the string-grid routines.
#include "core/helpers.h"
#include "core/text_grid.h"

#include <QtTest>

// Runs the core helpers on fixed inputs and compares exact results. Where a slot has a partner
// ending in _data, Qt Test calls the partner first to fill a table, then runs the slot once per
// row, and the slot fetches the columns by name. The other slots carry their steps inline. Grids
// are built inside each slot, so no rows pass between slots; dateTexts sets a test clock and
// replaces it with a null one at its end.
class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    // Six digits take the century 20, so 240105 becomes 2024-01-05. Input that is refused comes
    // back unchanged, not empty.
    void normalizeDate_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("yymmdd") << "240105" << "2024-01-05";
        QTest::newRow("yyyymmdd") << "20240105" << "2024-01-05";
        QTest::newRow("month 13") << "241305" << "241305";
        QTest::newRow("day 32") << "240132" << "240132";
        QTest::newRow("five chars") << "24010" << "24010";
        QTest::newRow("letter") << "2401a5" << "2401a5";
        // The month and day have no lower limit: 000000 gets its dashes and becomes a text that is
        // no calendar day. A caller that needs a real day must still parse the result.
        QTest::newRow("zeros") << "000000" << "2000-00-00";
        QTest::newRow("already a date") << "2024-01-05" << "2024-01-05";
    }
    void normalizeDate() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(NormalizeDate(in), out);
    }

    void monthsAfter_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("due");
        QTest::newRow("same day") << QDate(2024, 12, 15) << 1 << QDate(2025, 1, 15);
        // QDate::addMonths would give 29 February here, so it cannot stand in for this helper.
        QTest::newRow("february 28") << QDate(2024, 1, 30) << 1 << QDate(2024, 2, 28);   // leap year too
        // The day is cut to the length of the target month: June has no 31st, so 31 May gives 30
        // June.
        QTest::newRow("31 to 30") << QDate(2025, 5, 31) << 1 << QDate(2025, 6, 30);
        QTest::newRow("31 stays") << QDate(2025, 7, 31) << 1 << QDate(2025, 8, 31);
        QTest::newRow("year carry") << QDate(2025, 3, 10) << 11 << QDate(2026, 2, 10);
        QTest::newRow("zero months") << QDate(2025, 3, 10) << 0 << QDate(2025, 3, 10);
    }
    void monthsAfter() {
        QFETCH(QDate, from);
        QFETCH(int, months);
        QFETCH(QDate, due);
        QCOMPARE(MonthsAfter(from, months), due);
    }

    void dateTexts() {
        QCOMPARE(DateText(QDate(2024, 3, 5)), QString("2024-03-05"));
        QCOMPARE(DateText(QDate()), QString());
        QCOMPARE(TextDate("2024-03-05"), QDate(2024, 3, 5));
        // The shape is right but the day does not exist, so the result is an invalid date, not 1
        // March.
        QVERIFY(!TextDate("2024-02-30").isValid());
        QVERIFY(!TextDate("24-03-05").isValid());
        // TextDate tolerates blanks around the date; IsoDate below refuses the same text.
        QCOMPARE(TextDate(" 2024-03-05 "), QDate(2024, 3, 5));
        // the exact form only: no blanks, no other digits, no time after it
        QCOMPARE(IsoDate(u"2024-12-31"), QDate(2024, 12, 31));
        // The fourth text has full-width digits. Unicode counts them as digits, so a test with
        // QChar::isDigit would let them through.
        for (const char16_t* t : {u" 2024-03-05", u"2024-03-05 00:00", u"2024/03/05", u"２０２４-03-05", u"2024-0a-05",
                                  u"2024-13-01", u""})
            QVERIFY2(!IsoDate(t).isValid(), QString::fromUtf16(t).toUtf8());
        // A fixed day gives TodayText one right answer whenever the test runs.
        SetClockForTests(QDateTime(QDate(2024, 12, 13), QTime(9, 0)));
        QCOMPARE(TodayText(), QString("2024-12-13"));
        SetClockForTests(QDateTime());
    }

    void delimitedField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("field");
        // The index counts from 0 and the blanks around a field are trimmed.
        QTest::newRow("middle") << "a | b | c" << "|" << 1 << "b";
        QTest::newRow("last runs to end") << "a | b | c d" << "|" << 2 << "c d";
        QTest::newRow("past the end") << "a | b | c" << "|" << 3 << "";
        // The comma inside the quotes does not split, so 3 stays at index 2. The quoted field
        // itself reads as empty, which a caller cannot tell from a field past the end.
        QTest::newRow("quoted skipped") << "1,\"x, y\",3" << "," << 1 << "";
        QTest::newRow("after quoted") << "1,\"x, y\",3" << "," << 2 << "3";
        QTest::newRow("empty text") << "" << "," << 0 << "";
    }
    void delimitedField() {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(int, index);
        QFETCH(QString, field);
        QCOMPARE(GetDelimitedField(text, delimiter[0], index), field);
    }

    void extractBetween_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("out");
        QTest::newRow("code") << "김영업 [0011]" << "0011";
        QTest::newRow("last of two") << "a [1] b [2]" << "2";
        QTest::newRow("no brackets") << "김영업" << "";
        QTest::newRow("nothing between") << "a []" << "";
        // The last [ stands after the only ], so there is no pair. The result is then the text
        // from the start up to the ], not an empty one.
        QTest::newRow("open only after close") << "ab] [c" << "ab";
    }
    void extractBetween() {
        QFETCH(QString, text);
        QFETCH(QString, out);
        QCOMPARE(ExtractBetween('[', ']', text), out);
    }

    void insertAt() {
        // Positions count from 1 and the text goes in before that character: position 4 of 1010001
        // is the first 0 of 0001.
        QCOMPARE(InsertAt("1010001", 4, "-"), QString("101-0001"));
        // Position 3 is just past the end of a two-character text, and nothing is appended there.
        QCOMPARE(InsertAt("ab", 3, "-"), QString("ab"));
    }

    void gridRows() {
        // Columns come first, then rows. Row 0 is the header, so this grid has one data row.
        TextGrid g(2, 2);
        g.setHeader({"a", "b"});
        g.setRow(1, {"1", "x"});
        DeleteGridRow(g, 1);   // the only data row: emptied, kept
        QCOMPARE(g.rowCount(), 2);
        QCOMPARE(g.row(1), QStringList({"", ""}));
        AddGridRow(g);
        g.setRow(2, {"2", "y"});
        DeleteGridRow(g, 2);   // the last data row: dropped
        QCOMPARE(g.rowCount(), 2);
        // Extra rows show that ClearGrid shrinks the grid to the header and one data row.
        g.setRowCount(5);
        ClearGrid(g);
        QCOMPARE(g.rowCount(), 2);
        QCOMPARE(g.row(0), QStringList({"a", "b"}));
    }

    void sortByColumn_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("ascending");
        // The header picks the comparison: here 1,000 follows 900 by value, while under 이름 it
        // comes first because the character 1 sorts before 9.
        QTest::newRow("amounts by value") << "금액" << QStringList{"1,000", "900", "-5", "123,456,789", "0"}
                                          << QStringList{"-5", "0", "900", "1,000", "123,456,789"};
        QTest::newRow("text by text") << "이름" << QStringList{"900", "1,000"} << QStringList{"1,000", "900"};
        QTest::newRow("korean") << "이름" << QStringList{"홍", "김", "박"} << QStringList{"김", "박", "홍"};
    }
    void sortByColumn() {
        QFETCH(QString, header);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, ascending);
        TextGrid g(2, cells.size() + 1);
        g.setHeader({"No", header});
        for (int i = 0; i < cells.size(); ++i)
            g.setRow(i + 1, {QString::number(i), cells[i]});
        auto column = [&] {
            QStringList out;
            for (int r = 1; r < g.rowCount(); ++r)
                out << g.cell(r, 1);
            return out;
        };
        SortGridByColumn(g, 1);
        QCOMPARE(column(), ascending);
        SortGridByColumn(g, 1);   // again: descending
        // A plain reversal is the right expectation only while no row of the table holds equal
        // cells, whose order a sort may settle otherwise.
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(column(), descending);
    }

    // Under 잔액 the cells sort as amounts and x is none. To leave the grid whole, the conversion
    // has to fail before any row has moved.
    void sortLeavesGridOnBadAmount() {
        TextGrid g(1, 3);
        g.setHeader({"잔액"});
        g.setRow(1, {"900"});
        g.setRow(2, {"x"});
        TextGrid before = g;
        QVERIFY_THROWS_EXCEPTION(ConversionError, SortGridByColumn(g, 0));
        QVERIFY(g == before);
    }
};

QTEST_GUILESS_MAIN(TestHelpers)
#include "core/tests/test_helpers.moc"
