// The history search of the modification log: the number range, the day
// range and the changed-only option, the two-row grid, and the number
// fields that copy and move on.
#include "ledger/modification_log.h"
#include "core/won.h"
#include "ledger/tests/entry_test_support.h"
#include "testing/test_database.h"

#include <QtTest>

using namespace entrytest;

// Checks the modification log against six logged entries and checks two helpers that need no
// database. The entries are written once in initTestCase and shared by the search and grid tests,
// which only read them, so an entry added there changes the expected lists and the row count. Qt
// Test runs search once for each row of search_data, turning the row into a HistoryFilter and
// comparing the numbers found. The range field and contract sheet tests work on values of their
// own.
class TestModificationLog : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

    // Before and after start equal and each flag changes one value: the total goes from 1000000 to
    // 1200000, the monthly amount from 100000 to 120000. With both flags false the entry records
    // no change at all.
    void logRow(const QString& no, const QString& day, bool contractChanged, bool monthlyChanged) {
        ModificationRow r;
        r.officeCode = "0002";
        r.date = day;
        r.time = "10:00:00";
        r.user = "김상담";
        r.number = no;
        r.name = "고객" + no;
        r.before = {"2024-01-01", "1000000", "100000", "9", "100000", "900000"};
        r.after = r.before;
        if (contractChanged)
            r.after.total = "1200000";
        if (monthlyChanged)
            r.after.monthly = "120000";
        modlog::Append(t->db(), r);
    }
    // Sorted, because the search returns the newest entry first while the expected lists are in
    // number order.
    QStringList numbers(const HistoryFilter& f) {
        QStringList out;
        for (const ModificationRow& r : modlog::Search(t->db(), f))
            out << r.number;
        out.sort();
        return out;
    }

private slots:
    void initTestCase() {
        t = new TestDatabase;
        logRow("1220001", "2024-05-01", true, false);
        logRow("1230001", "2024-05-02", false, true);   // only 월정액 changed
        logRow("1230050", "2024-05-03", true, false);
        logRow("1230051", "2024-06-01", true, false);
        logRow("1250009", "2024-06-02", true, false);
        logRow("1260001", "2024-06-03", false, false);
    }
    void cleanupTestCase() { delete t; }

    void search_data() {
        QTest::addColumn<bool>("byNumber");
        QTest::addColumn<QStringList>("range");   // fs, fl, ts, tl
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<bool>("onlyChanged");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = {"1220001", "1230001", "1230050", "1230051", "1250009", "1260001"};
        QTest::newRow("prefix typed once") << true << QStringList{"123", "", "123", ""} << false << false
                                           << QStringList{"1230001", "1230050", "1230051"};
        // The upper end counts: 1230050 is found and 1230051 is just outside.
        QTest::newRow("0001 to 0050") << true << QStringList{"123", "0001", "123", "0050"} << false << false
                                      << QStringList{"1230001", "1230050"};
        QTest::newRow("prefix 123 to prefix 125") << true << QStringList{"123", "", "125", ""} << false << false
                                                  << QStringList{"1230001", "1230050", "1230051", "1250009"};
        // Sequences without a prefix set no limit: 1230051 is found although 0051 lies above 0050.
        QTest::newRow("only sequences, different") << true << QStringList{"", "0001", "", "0050"} << false << false
                                                    << all;
        QTest::newRow("ticked, all blank") << true << QStringList{"", "", "", ""} << false << false << all;
        QTest::newRow("not ticked") << false << QStringList{"123", "", "123", ""} << false << false << all;
        // A changed monthly amount alone does not count, so 1230001 is left out along with the
        // unchanged 1260001.
        QTest::newRow("changed only") << false << QStringList{"", "", "", ""} << false << true
                                      << QStringList{"1220001", "1230050", "1230051", "1250009"};
        QTest::newRow("May") << false << QStringList{"", "", "", ""} << true << false
                             << QStringList{"1220001", "1230001", "1230050"};
        // The number range drops 1220001, May drops the three June entries and changed-only drops
        // 1230001, which leaves 1230050.
        QTest::newRow("all three") << true << QStringList{"123", "", "126", ""} << true << true
                                   << QStringList{"1230050"};
    }
    void search() {
        QFETCH(bool, byNumber);
        QFETCH(QStringList, range);
        QFETCH(bool, byDate);
        QFETCH(bool, onlyChanged);
        QFETCH(QStringList, expected);
        HistoryFilter f;
        f.byNumber = byNumber;
        f.fromPrefix = range[0];
        f.fromSequence = range[1];
        f.toPrefix = range[2];
        f.toSequence = range[3];
        f.byDate = byDate;
        // The days are filled in for every row, so the rows with byDate false also show that they
        // are then ignored.
        f.start = QDate(2024, 5, 1);
        f.last = QDate(2024, 5, 31);
        f.onlyChanged = onlyChanged;
        QCOMPARE(numbers(f), expected);
    }

    void gridHasTwoRowsPerEntry() {
        HistoryFilter f;
        f.byDate = false;
        const QVector<ModificationRow> rows = modlog::Search(t->db(), f);
        QCOMPARE(rows.first().date, QString("2024-06-03"));   // newest first
        const TextGrid g = modlog::HistoryGrid(rows);
        // Two heading rows, then a before row and an after row for each of the six entries: 14 in
        // all.
        QCOMPARE(g.rowCount(), 2 + 2 * 6);
        QCOMPARE(g.cell(1, 7), QString("총금액2"));
        QCOMPARE(g.cell(2, 0), QString("1"));
        QCOMPARE(g.cell(2, 4), QString("126-0001"));
        QCOMPARE(g.cell(2, 3), QString("김상담"));
        // The running number stands only on the first row of a pair.
        QCOMPARE(g.cell(3, 0), QString());
        QCOMPARE(g.cell(3, 11), QString("900000"));
        // Without entries the grid still has one blank pair under its headings, hence four rows.
        const TextGrid none = modlog::HistoryGrid({});
        QCOMPARE(none.rowCount(), 4);
        QVERIFY(none.cell(2, 0).isEmpty());
    }

    void rangeFieldsCopyAndMoveOn() {
        HistoryRangeFields r;
        // Two characters do not complete a prefix, so the cursor stays, yet any text already ticks
        // the number option.
        QCOMPARE(r.changed(HistoryRangeFields::FS, "12"), HistoryRangeFields::None);
        QVERIFY(r.byNumber);
        QCOMPARE(r.changed(HistoryRangeFields::FS, "123"), HistoryRangeFields::FL);
        QCOMPARE(r.ts, QString("123"));
        QCOMPARE(r.changed(HistoryRangeFields::FL, "0001"), HistoryRangeFields::TS);
        QCOMPARE(r.tl, QString("0001"));
        // Copying goes one way, from the first number to the last: a new end prefix leaves fs at
        // 123.
        QCOMPARE(r.changed(HistoryRangeFields::TS, "125"), HistoryRangeFields::TL);
        QCOMPARE(r.fs, QString("123"));
        QCOMPARE(r.changed(HistoryRangeFields::TL, "0050"), HistoryRangeFields::None);
        // The option is unticked once all four fields are empty.
        for (auto field : {HistoryRangeFields::FS, HistoryRangeFields::FL, HistoryRangeFields::TS, HistoryRangeFields::TL})
            r.changed(field, "");
        QVERIFY(!r.byNumber);
    }

    void contractAfterFromSheet() {
        TextGrid s(10, 6);
        Put(s, 1, 1, "2024-02-02");
        Put(s, 6, 0, "1,234,000");
        Put(s, 6, 4, "10");
        // The padded amount must come back as bare digits, as must 1,234,000 with its separators;
        // amounts left blank on the sheet come back as 0.
        Put(s, 8, 2, Won(5000).padded(14));
        const LoadedContract v = modlog::ContractFromSheet(s);
        QCOMPARE(v, (LoadedContract{"2024-02-02", "1234000", "0", "10", "0", "5000"}));
    }
};

QTEST_GUILESS_MAIN(TestModificationLog)
#include "ledger/tests/test_modification_log.moc"
