// Spreading payments over a schedule grid: marks, splits, the appended next
// instalment and the due-date rule, without a database.
#include "core/helpers.h"
#include "ledger/schedule_engine.h"
#include "ledger/tests/grid_text.h"

#include <QtTest>

using namespace sched;

// Follows a payment through the two steps of the engine: SpreadPayment moves what a line cannot
// take into open lines below it, then AllocatePayments marks covered lines, splits a line covered
// in part and may append the next instalment. Grids are written as text, one string per line with
// the cells parted by |. Grid rows count from 1, but the line indexes SpreadPayment takes and
// returns count from 0.
class TestScheduleAllocation : public QObject {
    Q_OBJECT
private slots:
    void allocate_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<QStringList>("after");

        // 회수|예정일|금액|납부일자|정리일자|납부금액|할인|추가|수금자|코드|수수료|납부|마감
        QTest::newRow("exact cover of three rows")
            << QStringList{"1|2025-01-10|100,000|2025-01-10|2025-01-11|300,000|0|0|지로|0001|0|False|False",
                           "2|2025-02-10|100,000||||||||||",
                           "3|2025-03-10|100,000|||0|0|0|||0|False|False",
                           "4|2025-04-10|100,000|||0|0|0|||0|False|False"}
            << 1 << qint64(0)
            << QStringList{"1|2025-01-10|100,000|2025-01-10|2025-01-11|300,000|0|0|지로|0001|0|True|False",
                           "2|2025-02-10|100,000|||||||||True",
                           "3|2025-03-10|100,000|||0|0|0|||0|True|False",
                           "4|2025-04-10|100,000|||0|0|0|||0|False|False"};
        QTest::newRow("150,000 over rows of 100,000: split and moved row")
            << QStringList{"1|2025-01-10|100,000|2025-01-10|2025-01-11|150,000|0|0|지로|0001|0|False|False",
                           "2|2025-02-10|100,000|||0|0|0|||0|False|False",
                           "3|2025-03-10|100,000|||0|0|0|||0|False|False"}
            << 1 << qint64(0)
            << QStringList{"1|2025-01-10|100,000|2025-01-10|2025-01-11|150,000|0|0|지로|0001|0|True|False",
                           "2|2025-02-10|50,000|||0|0|0|||0|True|False",
                           "2|2025-02-10|50,000|||0|0|0|||||True",
                           "3|2025-03-10|100,000|||0|0|0|||0|False|False"};
        QTest::newRow("payment, discount, extra and fee count together")
            << QStringList{"1|2025-01-10|100,000|2025-01-10|2025-01-11|90,000|5,000|3,000|지로|0001|2,000|False|False",
                           "2|2025-02-10|100,000|||0|0|0|||0|False|False"}
            << 1 << qint64(0)
            << QStringList{"1|2025-01-10|100,000|2025-01-10|2025-01-11|90,000|5,000|3,000|지로|0001|2,000|True|False",
                           "2|2025-02-10|100,000|||0|0|0|||0|False|False"};
        QTest::newRow("a discount-only line adds nothing")
            << QStringList{"1|2025-01-10|5,000|||0|5,000|0|||0|False|False",
                           "2|2025-02-10|100,000|||0|0|0|||0|False|False"}
            << 1 << qint64(0)
            << QStringList{"1|2025-01-10|5,000|||0|5,000|0|||0|False|False",
                           "2|2025-02-10|100,000|||0|0|0|||0|False|False"};
        QTest::newRow("rows above the first row keep their mark")
            << QStringList{"1|2025-01-10|100,000|||0|0|0|||0|True|False",
                           "2|2025-02-10|100,000|||0|0|0|||0|True|False",
                           "3|2025-03-10|100,000|||0|0|0|||0|True|False"}
            << 2 << qint64(0)
            << QStringList{"1|2025-01-10|100,000|||0|0|0|||0|True|False",
                           "2|2025-02-10|100,000|||0|0|0|||0|False|False",
                           "3|2025-03-10|100,000|||0|0|0|||0|False|False"};
        // 수금자 and 코드 are cleared together where 납부금액 is zero or blank. The cell of two spaces
        // reads as nothing paid, is not refused and keeps its text.
        QTest::newRow("collector emptied where nothing was paid")
            << QStringList{"1|2025-01-10|100,000|||0|0|0|홍길동|0100|0|False|False",
                           "2|2025-02-10|100,000|||  |0|0|홍길동|0100|0|False|False"}
            << 1 << qint64(0)
            << QStringList{"1|2025-01-10|100,000|||0|0|0|||0|False|False",
                           "2|2025-02-10|100,000|||  |0|0|||0|False|False"};
        QTest::newRow("balance 30,000 on the last row appends the next month")
            << QStringList{"1|2025-01-10|100,000|2025-01-10|2025-01-10|100,000|0|0|지로|0001|0|False|False",
                           "2|2025-02-10|100,000|||0|0|0|||0|False|False"}
            << 2 << qint64(30000)
            << QStringList{"1|2025-01-10|100,000|2025-01-10|2025-01-10|100,000|0|0|지로|0001|0|True|False",
                           "2|2025-02-10|100,000|||0|0|0|||0|False|False",
                           "3|2025-03-10||||0|0|0|||0|False"};
        // Of the 200,000 scheduled only 100,000 is paid, so the open 100,000 is reason enough for
        // a new line.
        QTest::newRow("balance 0 appends while the schedule owes")
            << QStringList{"1|2025-01-10|100,000|2025-01-10|2025-01-10|100,000|0|0|지로|0001|0|False|False",
                           "2|2025-02-10|100,000|||0|0|0|||0|False|False"}
            << 2 << qint64(0)
            << QStringList{"1|2025-01-10|100,000|2025-01-10|2025-01-10|100,000|0|0|지로|0001|0|True|False",
                           "2|2025-02-10|100,000|||0|0|0|||0|False|False",
                           "3|2025-03-10||||0|0|0|||0|False"};
        QTest::newRow("balance 0 and nothing owed appends nothing")
            << QStringList{"1|2025-01-10|100,000|2025-01-10|2025-01-10|200,000|0|0|지로|0001|0|False|False",
                           "2|2025-02-10|100,000|||0|0|0|||0|False|False"}
            << 2 << qint64(0)
            << QStringList{"1|2025-01-10|100,000|2025-01-10|2025-01-10|200,000|0|0|지로|0001|0|True|False",
                           "2|2025-02-10|100,000|||0|0|0|||0|True|False"};
        QTest::newRow("first row not the last: nothing appended")
            << QStringList{"1|2025-01-10|100,000|||0|0|0|||0|False|False",
                           "2|2025-02-10|100,000|||0|0|0|||0|False|False"}
            << 1 << qint64(30000)
            << QStringList{"1|2025-01-10|100,000|||0|0|0|||0|False|False",
                           "2|2025-02-10|100,000|||0|0|0|||0|False|False"};
        QTest::newRow("a split on the last row makes it no longer the first row")
            << QStringList{"1|2025-01-10|100,000|2025-01-10|2025-01-10|150,000|0|0|지로|0001|0|False|False",
                           "2|2025-02-10|100,000|||0|0|0|||0|False|False"}
            << 2 << qint64(0)
            << QStringList{"1|2025-01-10|100,000|2025-01-10|2025-01-10|150,000|0|0|지로|0001|0|True|False",
                           "2|2025-02-10|50,000|||0|0|0|||0|True|False",
                           "2|2025-02-10|50,000|||0|0|0|||||True"};
    }

    void allocate() {
        QFETCH(QStringList, before);
        QFETCH(int, firstRow);
        QFETCH(qint64, balance);
        QFETCH(QStringList, after);
        TextGrid g = GridOf(before);
        QVERIFY(ScheduleEngine::AllocatePayments(g, firstRow, balance).ok());
        QCOMPARE(LinesOf(g), after);
    }

    // A bad cell stops the step before anything changed and names the cell.
    void badCellsChangeNothing_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<QString>("named");
        QTest::newRow("letters in 납부금액")
            << QStringList{"1|2025-01-10|100,000|||150,000|0|0|||0|False|False",
                           "2|2025-02-10|100,000|||1O,000|0|0|||0|False|False"}
            << 1 << "2번째 줄의 납부금액";
        QTest::newRow("letters in 금액")
            << QStringList{"1|2025-01-10|100,000|||150,000|0|0|||0|False|False",
                           "2|2025-02-10|십만원|||0|0|0|||0|False|False"}
            << 1 << "2번째 줄의 금액";
        QTest::newRow("a due date above the appended line that is no date")
            << QStringList{"1|2025-01-10|100,000|||100,000|0|0|||0|False|False",
                           "2|2025/02/10|100,000|||0|0|0|||0|False|False"}
            << 2 << "2번째 줄의 예정일";
    }
    void badCellsChangeNothing() {
        QFETCH(QStringList, lines);
        QFETCH(int, firstRow);
        QFETCH(QString, named);
        TextGrid g = GridOf(lines);
        const TextGrid before = g;
        const Result r = ScheduleEngine::AllocatePayments(g, firstRow, 0);
        QCOMPARE(r.status, Result::Status::Refused);
        QVERIFY2(r.message.text.contains(named), qPrintable(r.message.text));
        QCOMPARE(r.message.caption, QString("알림"));
        QVERIFY(g == before);
    }

    void oneMonthAfter_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("next");
        QTest::newRow("year carry") << "2024-12-15" << "2025-01-15";
        // February is clamped to 28 even in a leap year. QDate::addMonths would give the 29th
        // here, so it cannot simply replace OneMonthAfter.
        QTest::newRow("February of a leap year") << "2024-01-30" << "2024-02-28";
        QTest::newRow("31 into June") << "2025-05-31" << "2025-06-30";
        QTest::newRow("31 into August") << "2025-07-31" << "2025-08-31";
        QTest::newRow("31 into November") << "2025-10-31" << "2025-11-30";
    }
    void oneMonthAfter() {
        QFETCH(QString, from);
        QFETCH(QString, next);
        QCOMPARE(DateText(OneMonthAfter(TextDate(from))), next);
        // The date also goes through AllocatePayments, where the only line is the last one and the
        // balance is not zero, so row 2 is appended and must show the same result.
        TextGrid g = GridOf({"1|" + from + "|100,000|||0|0|0|||0|False|False"});
        QVERIFY(ScheduleEngine::AllocatePayments(g, 1, 30000).ok());
        QCOMPARE(g.cell(2, Due), next);
    }

    // Each appended line falls a month after the line above it, so a date
    // once clamped stays clamped.
    void clampedStaysClamped() {
        TextGrid g = GridOf({"1|2025-01-31|100,000|||0|0|0|||0|False|False"});
        QVERIFY(ScheduleEngine::AllocatePayments(g, 1, 30000).ok());
        // The appended line comes with a blank 금액, so an amount is filled in before it serves as
        // the next first row.
        g.setCell(2, Amount, "30,000");
        QVERIFY(ScheduleEngine::AllocatePayments(g, 2, 30000).ok());
        QCOMPARE(ColumnOf(g, Due), (QStringList{"2025-01-31", "2025-02-28", "2025-03-28"}));
        QCOMPARE(ColumnOf(g, No), (QStringList{"1", "2", "3"}));
    }

    void formatWon_data() {
        QTest::addColumn<qint64>("value");
        // 999 and 1000 lie on either side of the first comma. The smallest qint64 has no positive
        // counterpart, so code that negates the value before grouping would overflow on it.
        for (qint64 v : {qint64(0), qint64(7), qint64(999), qint64(1000), qint64(-1000), qint64(83300),
                         qint64(1234567890123), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()})
            QTest::addRow("%lld", static_cast<long long>(v)) << v;
    }
    // The grid's amount text: the digits of the number, grouped by three.
    void formatWon() {
        QFETCH(qint64, value);
        const QString text = Won(value).text();
        QCOMPARE(QString(text).remove(','), QString::number(value));
        const QStringList groups = QString(text).remove('-').split(',');
        for (int i = 1; i < groups.size(); ++i)
            QCOMPARE(groups[i].size(), 3);
        // The first group may have one to three digits, but an empty one would mean a comma before
        // the first digit.
        QVERIFY(!groups[0].isEmpty() && groups[0].size() <= 3);
    }

    // A text is refused as a whole, not read up to its first bad character. The 0 in the refused
    // rows is a filler that amountTexts does not compare.
    void amountTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("formatted") << "1,234,500" << true << qint64(1234500);
        QTest::newRow("padded") << "     83,300" << true << qint64(83300);
        QTest::newRow("empty") << "" << true << qint64(0);
        QTest::newRow("negative") << "-5,000" << true << qint64(-5000);
        QTest::newRow("plus") << "+7" << true << qint64(7);
        QTest::newRow("inner blank") << "1 000" << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("fraction") << "1.5" << false << qint64(0);
        QTest::newRow("wide digits") << "１２" << false << qint64(0);
    }
    void amountTexts() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        // With Empty::Zero an empty text gives a value of 0, while a refused text gives no value
        // at all.
        const auto v = Won::Parse(text, Won::Empty::Zero);
        QCOMPARE(v.has_value(), ok);
        if (ok)
            QCOMPARE(v->value(), value);
    }

    // A payment written into line 1 that is more than the line takes goes
    // on into the open lines below it; the allocation then splits the last
    // one it does not cover.
    void spreadPayment_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QList<int>>("pieces");
        QTest::addColumn<QStringList>("after");

        const QString open2 = "2|2025-02-10|100,000|||0|0|0|||0|False|False";
        const QString open3 = "3|2025-03-10|100,000|||0|0|0|||0|False|False";
        QTest::newRow("within its line: nothing moves")
            << QStringList{"1|2025-01-10|100,000|2025-06-18|2025-06-20|60,000|0|0|지로|0001|300|False|False", open2}
            << QList<int>{}
            << QStringList{"1|2025-01-10|100,000|2025-06-18|2025-06-20|60,000|0|0|지로|0001|300|False|False", open2};
        QTest::newRow("over two lines and part of a third, the fee on the first")
            << QStringList{"1|2025-01-10|100,000|2025-06-18|2025-06-20|249,700|0|0|지로|0001|300|False|False",
                           open2, open3, "4|2025-04-10|100,000|||0|0|0|||0|False|False"}
            << QList<int>{0, 1, 2}
            << QStringList{"1|2025-01-10|100,000|2025-06-18|2025-06-20|99,700|0|0|지로|0001|300|False|False",
                           "2|2025-02-10|100,000|2025-06-18|2025-06-20|100,000|0|0|지로|0001|0|False|False",
                           "3|2025-03-10|100,000|2025-06-18|2025-06-20|50,000|0|0|지로|0001|0|False|False",
                           "4|2025-04-10|100,000|||0|0|0|||0|False|False"};
        QTest::newRow("lines holding a payment are passed over")
            << QStringList{"1|2025-01-10|100,000|2025-06-18|2025-06-20|150,000|0|0|지로|0001|0|False|False",
                           "2|2025-02-10|100,000|2025-06-01|2025-06-01|100,000|0|0|||0|False|False", open3}
            << QList<int>{0, 2}
            << QStringList{"1|2025-01-10|100,000|2025-06-18|2025-06-20|100,000|0|0|지로|0001|0|False|False",
                           "2|2025-02-10|100,000|2025-06-01|2025-06-01|100,000|0|0|||0|False|False",
                           "3|2025-03-10|100,000|2025-06-18|2025-06-20|50,000|0|0|지로|0001|0|False|False"};
        QTest::newRow("a discount on the line: it takes the rest")
            << QStringList{"1|2025-01-10|100,000|2025-06-18|2025-06-20|100,000|5,000|0|지로|0001|0|False|False", open2}
            << QList<int>{0, 1}
            << QStringList{"1|2025-01-10|100,000|2025-06-18|2025-06-20|95,000|5,000|0|지로|0001|0|False|False",
                           "2|2025-02-10|100,000|2025-06-18|2025-06-20|5,000|0|0|지로|0001|0|False|False"};
        QTest::newRow("a fee larger than a small open rest: some payment stays beside it")
            << QStringList{"1|2025-01-10|200|2025-06-18|2025-06-20|10,000|0|0|지로|0001|500|False|True", open2}
            << QList<int>{0, 1}
            << QStringList{"1|2025-01-10|200|2025-06-18|2025-06-20|1|0|0|지로|0001|199|False|True",
                           "2|2025-02-10|100,000|2025-06-18|2025-06-20|9,999|0|0|지로|0001|301|False|False"};
        QTest::newRow("beyond every open line: the rest on the last piece")
            << QStringList{"1|2025-01-10|100,000|2025-06-18|2025-06-20|250,000|0|0|카드|0005|0|False|False", open2}
            << QList<int>{0, 1}
            << QStringList{"1|2025-01-10|100,000|2025-06-18|2025-06-20|100,000|0|0|카드|0005|0|False|False",
                           "2|2025-02-10|100,000|2025-06-18|2025-06-20|150,000|0|0|카드|0005|0|False|False"};
    }
    void spreadPayment() {
        QFETCH(QStringList, before);
        QFETCH(QList<int>, pieces);
        QFETCH(QStringList, after);
        QVector<ScheduleLineValues> lines = ScheduleEngine::ReadLines(GridOf(before), 1);
        // The 0 is the index of the line holding the payment, and the lambda decides which lines
        // may take a piece: unmarked, with neither payment nor fee. The lines are changed in
        // place; the result lists the indexes that hold a piece and is empty when nothing moves.
        const QVector<int> taken = ScheduleEngine::SpreadPayment(
            lines, 0, [](const ScheduleLineValues& v) { return !v.paidMark && v.paid == 0 && v.fee == 0; });
        QCOMPARE(QList<int>(taken.begin(), taken.end()), pieces);
        // The values are shown in a new grid, so a cell lost between ReadLines and ShowLines
        // cannot be hidden by text left in the old one.
        TextGrid g = MakeGrid();
        ScheduleEngine::ShowLines(g, lines);
        QCOMPARE(LinesOf(g), after);
    }
};

QTEST_GUILESS_MAIN(TestScheduleAllocation)
#include "ledger/tests/test_schedule_allocation.moc"
