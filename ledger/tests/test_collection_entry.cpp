// Collection entry on the schedule grid: the rules of each column, the sheet
// totals, the overdue amount and the F4 save, on both engines.
#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "ledger/collection_entry.h"
#include "ledger/schedule_engine.h"
#include "ledger/tests/grid_text.h"
#include "ledger/tests/schedule_test_rows.h"
#include "testing/test_database.h"

#include <QtTest>

using namespace sched;
using namespace scheduletest;
namespace S = sheet;

namespace {

// A fresh contract of `principal` won with nothing collected: 잔액 starts equal to 원금 and the other
// amounts at 0, so a test can work out its expected balance by plain subtraction from the figure
// it passes in.
ContractSheet sheetOf(qint64 principal) {
    ContractSheet s;
    s.setText(S::Total, Won(principal).text());
    s.setText(S::Principal, Won(principal).text());
    s.setText(S::Months, "3");
    s.setText(S::Collected, "0");
    s.setText(S::Discounts, "0");
    s.setText(S::Extras, "0");
    s.setText(S::Balance, Won(principal).text());
    s.setText(S::CollectionDay, "2024-01-10");
    return s;
}

// Three unpaid instalments of 100,000, 300,000 in all, matching sheetOf(300000). The fields
// between the bars follow the grid's column order: number, due date, amount, payment date, posting
// date, paid, discount, extra, collector, collector code, fee, and two True/False flags, the first
// of them PaidMark. Tests that need another state change a copy or set cells on the grid made from
// it.
const QStringList threeOpenLines{"1|2024-01-10|100,000|||0|0|0|||0|False|False",
                                 "2|2024-02-10|100,000|||0|0|0|||0|False|False",
                                 "3|2024-03-10|100,000|||0|0|0|||0|False|False"};

}  // namespace

// Each test builds its own ContractSheet and TextGrid and hands both to a CollectionEntry, which
// works on those very objects: cells set on the grid after construction are seen by the next
// confirm(), and what a step writes is read back from the same grid and sheet. Only the database
// is shared between tests. Qt runs each private slot as a test and feeds it the rows of the slot
// of the same name ending in _data.
class TestCollectionEntry : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

private slots:
    // Runs once, before the first test. The fixed clock is what makes the expected dates hold:
    // 2024-04-02 is the posting date filled in by the entry, the day the picker opens on, and the
    // day that decides which lines are overdue.
    void initTestCase() {
        t = new TestDatabase;
        SetClockForTests(QDateTime(QDate(2024, 4, 2), QTime(9, 0)));
    }
    void cleanupTestCase() { delete t; }
    // Qt calls this before every test function and again before each data row, so rows saved by
    // one case are not there for the next.
    void init() { StartClean(*t); }

    void paymentDateThenAmount() {
        ContractSheet s = sheetOf(300000);
        TextGrid g = GridOf(threeOpenLines);
        CollectionEntry e(s, g);
        // With nothing paid yet, entry starts on grid row 1; row 0 is the header, so grid rows and
        // line positions both count from 1.
        QCOMPARE(e.start().row, 1);
        // Six digits without separators are accepted as yymmdd: 240315 is rewritten in the cell as
        // 2024-03-15. Row 3 is used although start() proposed row 1, so a step works on the row it
        // is given.
        g.setCell(3, PaidDate, "240315");
        EntryStep st = e.confirm(3, PaidDate, t->db());
        QCOMPARE(st.next, EntryStep::Next::GoTo);
        QCOMPARE(st.column, int(Paid));
        QCOMPARE(g.cell(3, PaidDate), QString("2024-03-15"));
        // Confirming the payment date alone also fills in the posting date from the clock and
        // proposes the line's full 100,000 as the payment, which leaves the cursor on Paid for
        // correction.
        QCOMPARE(g.cell(3, PostDate), QString("2024-04-02"));
        QCOMPARE(g.cell(3, Paid), QString("100,000"));
        st = e.confirm(3, Paid, t->db());
        QVERIFY(st.result.ok());
        QCOMPARE(st.next, EntryStep::Next::MoveRight);
        QVERIFY(st.enableIncom);
        QCOMPARE(s.text(S::Collected), QString("100,000"));
        // 300,000 less the 100,000 just confirmed.
        QCOMPARE(s.text(S::Balance), QString("200,000"));
    }

    // Every step that writes a line's 납부금액 or 수수료 brings the sheet's
    // totals along, so that F4 right after it saves totals that match the
    // lines it writes.
    void stepsWritingAmountsUpdateTotals_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("step");   // 0 typed 납부일자, 1 typed 정리일자, 2 picked 납부일자, 3 Right on "0"
        QTest::addColumn<QString>("collected");
        QTest::addColumn<QString>("balance");
        // The first row is a fee line: it shares number 1 with the instalment below it, asks for 0
        // and carries only a 1,000 fee. The instalments still add up to 300,000.
        const QStringList feeLine{"1|2024-01-10|0|2024-01-10|2024-01-11|0|0|0|김수금|0100|1,000|False|False",
                                  "1|2024-01-10|100,000|||0|0|0|||0|False|False",
                                  "2|2024-02-10|100,000|||0|0|0|||0|False|False",
                                  "3|2024-03-10|100,000|||0|0|0|||0|False|False"};
        QTest::newRow("typed payment date") << threeOpenLines << 0 << "100,000" << "200,000";
        QTest::newRow("typed posting date") << threeOpenLines << 1 << "100,000" << "200,000";
        QTest::newRow("picked payment date") << threeOpenLines << 2 << "100,000" << "200,000";
        // The fee is the only money on this grid, so clearing it must bring the totals back to 0
        // collected and the whole 300,000 open.
        QTest::newRow("fee cleared by the arrow") << feeLine << 3 << "0" << "300,000";
    }
    void stepsWritingAmountsUpdateTotals() {
        QFETCH(QStringList, lines);
        QFETCH(int, step);
        QFETCH(QString, collected);
        QFETCH(QString, balance);
        ContractSheet s = sheetOf(300000);
        TextGrid g = GridOf(lines);
        CollectionEntry e(s, g);
        if (step == 3) {
            // Confirming the fee first puts 1,000 into the collected total, so that the clearing
            // step afterwards has something to take out again.
            QVERIFY(e.confirm(1, Fee, t->db()).result.ok());
            QCOMPARE(s.text(S::Collected), QString("1,000"));
            e.clearPaymentMarks(1);
        } else if (step == 2) {
            // Picking a date takes no database connection and must do the same work as typing one:
            // fill in the amount and bring the totals along.
            e.datePicked(1, PaidDate, QDate(2024, 1, 12));
        } else {
            g.setCell(1, PaidDate, "240112");
            if (step == 1)
                g.setCell(1, PostDate, "240113");
            // In the posting date case only PostDate is confirmed, while PaidDate has been set but
            // not confirmed itself. This step too has to propose the 100,000 that the totals are
            // checked for.
            QVERIFY(e.confirm(1, step == 1 ? PostDate : PaidDate, t->db()).result.ok());
        }
        QCOMPARE(s.text(S::Collected), collected);
        QCOMPARE(s.text(S::Balance), balance);
    }

    void emptyDatesOpenThePicker() {
        ContractSheet s = sheetOf(300000);
        TextGrid g = GridOf(threeOpenLines);
        CollectionEntry e(s, g);
        EntryStep st = e.confirm(2, PaidDate, t->db());
        QCOMPARE(st.next, EntryStep::Next::OpenDatePicker);
        // With no date in the cell the picker is offered on the clock's day, not on the line's due
        // date of 2024-02-10.
        QCOMPARE(st.pickerDate, QDate(2024, 4, 2));
        st = e.datePicked(2, PaidDate, QDate(2024, 2, 11));
        // LinesOf leaves out the header, so index 1 is grid row 2. The picked date also sets the
        // posting date to today and the payment to the line's amount, just as a typed date does.
        QCOMPARE(LinesOf(g)[1], QString("2|2024-02-10|100,000|2024-02-11|2024-04-02|100,000|0|0|||0|False|False"));
        QCOMPARE(st.column, int(Paid));
    }

    void zeroPaymentClearsMarks() {
        ContractSheet s = sheetOf(300000);
        TextGrid g = GridOf({"1|2024-01-10|100,000|2024-01-10|2024-01-11|0|0|0|김수금|0100|500|True|True"});
        CollectionEntry e(s, g);
        QVERIFY(e.confirm(1, Paid, t->db()).result.ok());
        // A payment of 0 takes away the collector, the collector's code, the 500 fee and both
        // flags, but the two dates and the line's amount stay.
        QCOMPARE(LinesOf(g)[0], QString("1|2024-01-10|100,000|2024-01-10|2024-01-11|0|0|0|||0|False|False"));
    }

    // 수금액 counts every fee, fee lines included; 잔액 follows the one rule.
    void feeLineAndTotals() {
        ContractSheet s = sheetOf(300000);
        TextGrid g = GridOf({"1|2024-01-10|100,000|2024-01-10|2024-01-11|97,000|0|0|지로|0001|3,000|True|False",
                             "2|2024-02-10|100,000|2024-02-10|2024-02-11|00|0|0|김수금|0100|1,000|False|False",
                             "3|2024-03-10|100,000|||0|0|0|||0|False|False"});
        CollectionEntry e(s, g);
        QVERIFY(e.confirm(2, Paid, t->db()).result.ok());
        // The fee row keeps number 2, its dates and the collector but now asks for 0. A new open
        // row with the same number and due date takes over the 100,000, so the instalments still
        // add up to 300,000.
        QCOMPARE(LinesOf(g), (QStringList{"1|2024-01-10|100,000|2024-01-10|2024-01-11|97,000|0|0|지로|0001|3,000|True|False",
                                          "2|2024-02-10|0|2024-02-10|2024-02-11|0|0|0|김수금|0100|1,000|False|False",
                                          "2|2024-02-10|100,000|||0|0|0|||0|False|False",
                                          "3|2024-03-10|100,000|||0|0|0|||0|False|False"}));
        // 97,000 + 3,000 from the first line and 0 + 1,000 from the fee line make 101,000
        // collected; 300,000 - 101,000 leaves 199,000. The fee total is 3,000 + 1,000.
        QCOMPARE(s.text(S::Collected), QString("101,000"));
        QCOMPARE(s.text(S::Balance), QString("199,000"));
        QCOMPARE(e.feeTotal, qint64(4000));
    }

    // An extra on a fully paid last line appends the next month.
    void extraAllocates_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastDue");
        QTest::newRow("appended") << QStringList{"1|2024-01-10|100,000|2024-01-10|2024-01-10|100,000|0|0|||0|True|False",
                                                 "2|2024-02-10|100,000|2024-02-10|2024-02-10|100,000|0|0|||0|True|False",
                                                 "3|2024-03-10|100,000|2024-03-10|2024-03-10|100,000|0|0|||0|True|False"}
                                  << 4 << "2024-04-10";
        QTest::newRow("split instead") << QStringList{"1|2024-01-10|100,000|2024-01-10|2024-01-10|100,000|0|0|||0|True|False",
                                                      "2|2024-02-10|100,000|2024-02-10|2024-02-10|100,000|0|0|||0|True|False",
                                                      "3|2024-03-10|100,000|2024-03-10|2024-03-10|50,000|0|0|||0|True|False"}
                                       << 4 << "2024-03-10";
    }
    void extraAllocates() {
        QFETCH(QStringList, lines);
        QFETCH(int, rows);
        QFETCH(QString, lastDue);
        // The contract is 50,000 larger than the three instalments, so in the appended case
        // 300,000 paid still leaves 50,000 open for a fourth month.
        ContractSheet s = sheetOf(350000);
        TextGrid g = GridOf(lines);
        CollectionEntry e(s, g);
        QVERIFY(e.confirm(3, Extra, t->db()).result.ok());
        // rowCount() includes the header row, hence the 1 taken off.
        QCOMPARE(g.rowCount() - 1, rows);
        QCOMPARE(g.cell(rows, Due), lastDue);
        if (lastDue == "2024-04-10") {
            QCOMPARE(s.text(S::Balance), QString("50,000"));
            QCOMPARE(g.cell(4, Amount), QString());
        }
    }

    // A typed payment larger than its line goes on into the open lines
    // below it when the extra amount is confirmed; the collector typed next
    // goes on every piece, and the save keeps them.
    void typedPaymentOverSeveralLines() {
        AddCustomer(t->db(), "1010001", "0002");
        ContractSheet s = sheetOf(300000);
        TextGrid g = GridOf(threeOpenLines);
        CollectionEntry e(s, g);
        QCOMPARE(e.start().row, 1);
        g.setCell(1, PaidDate, "2024-03-15");
        QVERIFY(e.confirm(1, PaidDate, t->db()).result.ok());
        g.setCell(1, Paid, "250,000");
        // The three columns are confirmed in the order they are typed. The result must name row 1
        // each time: the payment is spread over rows below the current one, so the cursor's line
        // does not move.
        for (int column : {int(Paid), int(Discount), int(Extra)})
            QCOMPARE(e.confirm(1, column, t->db()).row, 1);
        // The collector is typed on row 1 only, yet the expected lines show it on all three rows
        // that the one payment was spread over.
        g.setCell(1, Collector, "0100");
        QVERIFY(e.confirm(1, Collector, t->db()).result.ok());
        QVERIFY(e.confirm(1, Fee, t->db()).result.ok());
        const QStringList expected{
            "1|2024-01-10|100,000|2024-03-15|2024-04-02|100,000|0|0|김수금|0100|0|True|False",
            "2|2024-02-10|100,000|2024-03-15|2024-04-02|100,000|0|0|김수금|0100|0|True|False",
            "3|2024-03-10|50,000|2024-03-15|2024-04-02|50,000|0|0|김수금|0100|0|True|False",
            "3|2024-03-10|50,000|||0|0|0|||0|False|True"};
        QCOMPARE(s.text(S::Collected), QString("250,000"));
        QCOMPARE(s.text(S::Balance), QString("50,000"));
        // The first two fields join into the customer number, 101 and 0001 giving 1010001. The
        // closing 0 is the row version the screen believes is stored.
        QVERIFY(e.save(t->db(), {"101", "0001", "홍길동", "0002", "0002", "0002", 0}, nullptr).ok());
        QCOMPARE(LinesOf(g), expected);
        ScheduleEngine engine;
        // Reading into a separate grid shows that the split rows came back from the database in
        // the same order and with the same flags, not merely that the screen's grid was left
        // alone.
        TextGrid back = MakeGrid();
        QVERIFY(engine.LoadSchedule(t->db(), back, "1010001").ok());
        QCOMPARE(LinesOf(back), expected);
    }

    // A split above the current line moves it down; the confirmed extra
    // stays on it and is counted once.
    void extraAfterASplitAbove() {
        ContractSheet s = sheetOf(300000);
        TextGrid g = GridOf({"1|2024-01-10|100,000|2024-01-10|2024-01-10|100,000|0|0|||0|True|False",
                             "2|2024-02-10|100,000|||0|0|0|||0|False|False",
                             "3|2024-03-10|100,000|2024-03-10|2024-03-10|30,000|0|5000|||0|False|False"});
        CollectionEntry e(s, g);
        const EntryStep st = e.confirm(3, Extra, t->db());
        QVERIFY(st.result.ok());
        QCOMPARE(st.row, 4);
        QCOMPARE(ColumnOf(g, Amount), (QStringList{"100,000", "35,000", "65,000", "100,000"}));
        QCOMPARE(ColumnOf(g, Extra), (QStringList{"0", "0", "0", "5,000"}));
        QCOMPARE(s.text(S::Extras), QString("5,000"));
    }

    void feeMovesOn_data() {
        QTest::addColumn<QStringList>("marks");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("row");
        QTest::newRow("past paid lines to the next open one")
            << QStringList{"False", "True", "False"} << int(EntryStep::Next::GoTo) << 3;
        // Row 0 goes with the save button: no line is left to move to.
        QTest::newRow("only paid lines follow: the save button")
            << QStringList{"False", "True", "True"} << int(EntryStep::Next::FocusSaveButton) << 0;
    }
    void feeMovesOn() {
        QFETCH(QStringList, marks);
        QFETCH(int, next);
        QFETCH(int, row);
        ContractSheet s = sheetOf(300000);
        TextGrid g = GridOf(threeOpenLines);
        // The marks are set straight on the grid, without any payment, so the next line is chosen
        // by PaidMark and not by the amounts.
        for (int r = 1; r <= 3; ++r)
            g.setCell(r, PaidMark, marks[r - 1]);
        g.setCell(1, Fee, "300");
        CollectionEntry e(s, g);
        const EntryStep st = e.confirm(1, Fee, t->db());
        QCOMPARE(int(st.next), next);
        QCOMPARE(st.row, row);
        QCOMPARE(g.cell(1, Fee), QString("300"));
    }

    void collectorLookup_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        // A known code typed in the collector column is replaced there by the name, and the code
        // moves to its own column. An unknown one is left as typed and is no error: the cursor
        // goes on to the fee either way.
        QTest::newRow("known code") << "0100" << "김수금" << "0100";
        QTest::newRow("unknown code stays") << "0999" << "0999" << "";
    }
    void collectorLookup() {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, code);
        ContractSheet s = sheetOf(300000);
        TextGrid g = GridOf(threeOpenLines);
        g.setCell(1, Collector, typed);
        CollectionEntry e(s, g);
        const EntryStep st = e.confirm(1, Collector, t->db());
        QCOMPARE(st.column, int(Fee));
        QCOMPARE(g.cell(1, Collector), name);
        QCOMPARE(g.cell(1, CollectorCode), code);
    }

    void badCellLeavesGridAndSheet() {
        ContractSheet s = sheetOf(300000);
        TextGrid g = GridOf(threeOpenLines);
        g.setCell(2, Discount, "5천");
        g.setCell(1, Paid, "");
        CollectionEntry e(s, g);
        // The copies are taken after the cells are set, so the comparison also proves that the
        // refused text itself stays in the grid for the user to correct.
        const TextGrid before = g;
        const TextGrid sheetBefore = s.grid();
        const EntryStep st = e.confirm(1, Paid, t->db());
        QCOMPARE(st.result.status, Result::Status::Refused);
        QVERIFY2(st.result.message.text.contains("2번째 줄의 할인"), qPrintable(st.result.message.text));
        QVERIFY(g == before);
        QVERIFY(s.grid() == sheetBefore);
    }

    // A typed amount larger than any slip carries is not taken.
    void amountAboveTheBoundIsNotTaken_data() {
        QTest::addColumn<int>("column");
        for (int c : {int(Amount), int(Paid), int(Discount), int(Extra), int(Fee)})
            QTest::newRow(qPrintable(ColumnName(c))) << c;
    }
    void amountAboveTheBoundIsNotTaken() {
        QFETCH(int, column);
        ContractSheet s = sheetOf(300000);
        TextGrid g = GridOf(threeOpenLines);
        CollectionEntry e(s, g);
        // One more than the largest amount taken, 999,999,999,999. The refusal must name the
        // bound, the line and the column.
        g.setCell(2, column, "1,000,000,000,000");
        const TextGrid before = g;
        const TextGrid sheetBefore = s.grid();
        const EntryStep st = e.confirm(2, column, t->db());
        QCOMPARE(st.result.status, Result::Status::Refused);
        QVERIFY2(st.result.message.text.contains(AmountBoundText()), qPrintable(st.result.message.text));
        QVERIFY2(st.result.message.text.contains("2번째 줄의 " + ColumnName(column)), qPrintable(st.result.message.text));
        QVERIFY(g == before);
        QVERIFY(s.grid() == sheetBefore);
        // the largest amount a slip carries is taken
        g.setCell(2, column, "999,999,999,999");
        // Only a refusal is ruled out here; the step may still answer with some other status for
        // so large an amount.
        QVERIFY(e.confirm(2, column, t->db()).result.status != Result::Status::Refused);
    }

    void overdue_data() {
        QTest::addColumn<QStringList>("paid");   // 납부금액 and 수수료 of lines 1-3
        QTest::addColumn<QString>("overdue");
        QTest::newRow("250,000 paid") << QStringList{"100,000|0", "100,000|0", "50,000|0"} << "50,000";
        QTest::newRow("350,000 paid") << QStringList{"100,000|0", "100,000|0", "150,000|0"} << "0";
        QTest::newRow("giro fee counts as paid") << QStringList{"100,000|0", "100,000|0", "97,000|3,000"} << "0";
    }
    void overdue() {
        QFETCH(QStringList, paid);
        QFETCH(QString, overdue);
        ContractSheet s = sheetOf(400000);
        QStringList lines = threeOpenLines;
        // Due 2024-04-10, eight days after the fixed clock; counting it would add 100,000 to the
        // overdue amount.
        lines << "4|2024-04-10|100,000|||0|0|0|||0|False|False";   // not due yet
        TextGrid g = GridOf(lines);
        for (int r = 1; r <= 3; ++r) {
            g.setCell(r, Paid, paid[r - 1].section('|', 0, 0));
            g.setCell(r, Fee, paid[r - 1].section('|', 1, 1));
        }
        CollectionEntry e(s, g);
        QVERIFY(e.ComputeOverdue().ok());
        QCOMPARE(s.text(S::Overdue), overdue);
    }

    void saveNeedsANumber() {
        ContractSheet s = sheetOf(300000);
        TextGrid g = GridOf(threeOpenLines);
        CollectionEntry e(s, g);
        // The number is incomplete here, so the save is refused with a message for the user. The
        // count below shows that no schedule line was written before the check.
        const Result r = e.save(t->db(), {"101", "00", "홍길동", "", "", "", 0}, nullptr);
        QCOMPARE(r.message.text, QString("고객번호를 입력하십시오"));
        QCOMPARE(r.message.caption, QString("고객번호"));
        Query q(t->db());
        q.sql("select count(*) from 고객할부").open();
        q.first();
        QCOMPARE(q.number(0), qint64(0));
    }

    // The save is keyed by the customer number alone, writes the sheet's
    // totals and the grid's fees, and moves the row version on.
    void saveWritesScheduleAndTotals() {
        // The customer is added with 0003 while the save is given 0002, so the 0002 found
        // afterwards in the output and on the stored lines comes from the save.
        AddCustomer(t->db(), "1010001", "0003");
        ContractSheet s = sheetOf(300000);
        TextGrid g = GridOf(threeOpenLines);
        g.setCell(1, PaidDate, "2024-01-12");
        g.setCell(1, PostDate, "2024-01-13");
        g.setCell(1, Paid, "97,000");
        g.setCell(1, Fee, "3,000");
        g.setCell(2, Discount, "");
        CollectionEntry e(s, g);
        QVERIFY(e.confirm(1, Paid, t->db()).result.ok());
        CollectionEntry::SaveOutput out;
        // The name has spaces around it and is stored without them. Row version 0 matches the new
        // customer, and the save moves it on to 1.
        const Result r = e.save(t->db(), {"101", "0001", " 홍길순 ", "", "0002", "", 0}, &out);
        QVERIFY2(r.ok(), qPrintable(r.message.text));
        QCOMPARE(out.regOffice, QString("0002"));
        QCOMPARE(out.rowVersion, qint64(1));
        QCOMPARE(g.cell(2, Discount), QString("0"));
        Query q(t->db());
        q.sql("select 고객명, 수금액, 잔액, 수수료, 행버전 from 고객 where 고객번호 = '1010001'").open();
        q.first();
        QCOMPARE(q.text("고객명"), QString("홍길순"));
        // 97,000 paid and 3,000 fee count as 100,000 collected, leaving 200,000 of the 300,000;
        // the fee is also stored on its own.
        QCOMPARE(q.number("수금액"), qint64(100000));
        QCOMPARE(q.number("잔액"), qint64(200000));
        QCOMPARE(q.number("수수료"), qint64(3000));
        QCOMPARE(q.number("행버전"), qint64(1));
        ScheduleEngine engine;
        TextGrid back = MakeGrid();
        QVERIFY(engine.LoadSchedule(t->db(), back, "1010001").ok());
        QCOMPARE(LinesOf(back), LinesOf(g));
        q.sql("select distinct 사업장코드 from 고객할부").open();
        q.first();
        QCOMPARE(q.text(0), QString("0002"));

        // a stale row version writes nothing
        g.setCell(2, Paid, "100,000");
        const Result stale = e.save(t->db(), {"101", "0001", "홍길순", "", "0002", "", 0}, &out);
        QCOMPARE(stale.status, Result::Status::Conflict);
        QVERIFY(engine.LoadSchedule(t->db(), back, "1010001").ok());
        QCOMPARE(back.cell(2, Paid), QString("0"));
    }

    // A customer once paid off whose balance is open again loses its 완납일,
    // even when the sheet still shows the old date; a paid-off one has the
    // date of its latest payment.
    void completionDateFollowsTheBalance_data() {
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expect");
        const QStringList paid{"1|2024-01-10|100,000|2024-01-10|2024-01-11|100,000|0|0|||0|True|False",
                               "2|2024-02-10|100,000|2024-03-11|2024-03-12|100,000|0|0|||0|True|False",
                               "3|2024-03-10|100,000|2024-02-10|2024-02-11|100,000|0|0|||0|True|False"};
        QStringList reopened = paid;
        reopened[2] = threeOpenLines[2];
        QTest::newRow("open again") << "100,000" << reopened << "";
        QTest::newRow("paid off") << "0" << paid << "2024-03-11";
    }
    void completionDateFollowsTheBalance() {
        QFETCH(QString, balance);
        QFETCH(QStringList, lines);
        QFETCH(QString, expect);
        AddCustomer(t->db(), "1010001", "0003");
        // The old date is put both in the customer's row and on the sheet, so in the reopened case
        // the save has to remove it from both.
        Query(t->db()).sql("update 고객 set 완납일 = :d where 고객번호 = '1010001'").bind("d", QDate(2024, 3, 11)).exec();
        ContractSheet s = sheetOf(300000);
        s.setText(S::Balance, balance);
        s.setText(S::CompletionDate, "2024-03-11");
        TextGrid g = GridOf(lines);
        CollectionEntry e(s, g);
        const Result r = e.save(t->db(), {"101", "0001", "홍길순", "", "0002", "", 0}, nullptr);
        QVERIFY2(r.ok(), qPrintable(r.message.text));
        Query q(t->db());
        q.sql("select 완납일 from 고객 where 고객번호 = '1010001'").open();
        q.first();
        QCOMPARE(q.text(0), expect);
        QCOMPARE(s.text(S::CompletionDate), expect);   // the sheet shows what is stored
    }

    void saveOfAMissingCustomerIsAnError() {
        ContractSheet s = sheetOf(300000);
        TextGrid g = GridOf(threeOpenLines);
        CollectionEntry e(s, g);
        // No customer 1010009 was added. The save must refuse, name the joined number and leave no
        // schedule lines without an owner.
        const Result r = e.save(t->db(), {"101", "0009", "홍길동", "0001", "", "", 0}, nullptr);
        QCOMPARE(r.status, Result::Status::Refused);
        QVERIFY(r.message.text.contains("1010009"));
        Query q(t->db());
        q.sql("select count(*) from 고객할부").open();
        q.first();
        QCOMPARE(q.number(0), qint64(0));
    }
};

// Supplies a main() with a QCoreApplication, so the test runs without a display. The .moc include
// after it is needed because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestCollectionEntry)
#include "ledger/tests/test_collection_entry.moc"
