// The contract sheet's arithmetic and the schedule builds and returns it
// drives, without a database or a screen.
#include "core/helpers.h"
#include "core/won.h"
#include "ledger/contract_sheet.h"
#include "ledger/tests/grid_text.h"

#include <QtTest>

using namespace sched;
namespace S = sheet;

namespace {

using Dues = QMap<int, QString>;

// The sheet writes some amounts right-aligned to 14 characters and others as plain grouped text,
// and QCOMPARE sees the difference. Use pad() only for cells the sheet pads, such as the balance
// after Enter on 총금액, and Won(v).text() for the others.
QString pad(qint64 v) { return Won(v).padded(14); }

// A contract of `total` over `months` from `day`, nothing collected.
ContractSheet contract(qint64 total, int months, const QString& day) {
    // The fixture leaves cells such as the lump sum, the return dates and the monthly amount
    // unset, so a test that depends on one must set it. Tests also overwrite single cells
    // afterwards without recomputing the rest, often to plant a stale value that the step under
    // test has to replace.
    ContractSheet s;
    s.setText(S::Total, Won(total).text());
    s.setText(S::InitialDiscount, "0");
    s.setText(S::DownPayment, "0");
    s.setText(S::Principal, Won(total).text());
    // Zero months becomes empty text, not "0". A test that wants a typed zero sets the cell
    // itself, as monthsMissing does.
    s.setText(S::Months, months ? QString::number(months) : QString());
    s.setText(S::Collected, "0");
    s.setText(S::Discounts, "0");
    s.setText(S::Extras, "0");
    s.setText(S::Balance, Won(total).text());
    s.setText(S::CollectionDay, day);
    return s;
}

// `n` lines of `amount` from `day`; the lines in `paid` carry a payment of
// their amount and the paid mark.
TextGrid schedule(int n, qint64 amount, const QDate& day, const QList<int>& paid = {}) {
    // Row 0 of the grid is the heading, so line i sits at row i and a schedule of n lines has n +
    // 1 rows. The row checks in the tests below rely on this.
    QStringList lines;
    for (int i = 1; i <= n; ++i) {
        const bool p = paid.contains(i);
        // Each arg() call fills the lowest-numbered markers still left, so the calls must stay in
        // column order. Due dates count from `day` itself rather than from the previous line, so a
        // short month does not shift the months after it. An unpaid line has empty payment dates,
        // "0" paid and the mark "False".
        lines << QString("%1|%2|%3|%4|%5|%6|0|0|%7|%8|0|%9|False")
                     .arg(i)
                     .arg(DateText(MonthsAfter(day, i - 1)), Won(amount).text())
                     .arg(p ? DateText(MonthsAfter(day, i - 1)) : QString(), p ? DateText(MonthsAfter(day, i - 1)) : QString())
                     .arg(p ? Won(amount).text() : QString("0"), p ? "지로" : "", p ? "0001" : "")
                     .arg(p ? "True" : "False");
    }
    return GridOf(lines);
}

LedgerAsker answer(LedgerAnswer a, QString* asked = nullptr) {
    return [a, asked](const LedgerQuestion& q) {
        if (asked)
            *asked = q.text + "|" + q.caption;
        return a;
    };
}

}  // namespace

// Qt Test runs the private slots as tests, calling a slot's _data partner first and then the slot
// once per row. Every test builds its own sheet and grid, so the only state they share is the
// clock set in initTestCase.
class TestContractSheet : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots. The fixed date is what makes "today" predictable: the
    // completion date in zeroBalanceCuts and the date offered in emptyDateOpensPicker both expect
    // 2025-06-20.
    void initTestCase() { SetClockForTests(QDateTime(QDate(2025, 6, 20), QTime(10, 0))); }

    void enterOnTotal_data() {
        QTest::addColumn<QString>("lumpBefore");
        QTest::addColumn<QString>("lumpAfter");
        // 1,000,000 less the 50,000 discount and the 100,000 down payment leaves 850,000. Empty
        // and "0" both count as no lump sum and are filled with the principal, padded; an amount
        // already there is left exactly as typed.
        QTest::newRow("empty lump sum takes the principal") << "" << pad(850000);
        QTest::newRow("zero lump sum takes the principal") << "0" << pad(850000);
        QTest::newRow("a lump sum stays") << "900,000" << "900,000";
    }
    void enterOnTotal() {
        QFETCH(QString, lumpBefore);
        QFETCH(QString, lumpAfter);
        ContractSheet s;
        s.setText(S::Total, "1000000");
        s.setText(S::InitialDiscount, "50000");
        s.setText(S::DownPayment, "100000");
        s.setText(S::LumpSum, lumpBefore);
        TextGrid g = MakeGrid();
        const SheetStep st = s.enter(S::Total, g, {});
        QVERIFY(st.result.ok());
        QCOMPARE(st.next, SheetStep::Next::MoveDown);
        QCOMPARE(s.text(S::Total), QString("1,000,000"));
        // Enter on the total also regroups the discount cell, although only the total was
        // confirmed.
        QCOMPARE(s.text(S::InitialDiscount), QString("50,000"));
        QCOMPARE(s.text(S::Principal), pad(850000));
        QCOMPARE(s.text(S::Balance), pad(850000));
        QCOMPARE(s.text(S::LumpSum), lumpAfter);
    }

    // One balance rule, whichever cell is confirmed.
    void balanceRule_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("balance");
        // All five rows expect the same amount: the deductions add up to 250,000, so 800,000
        // leaves 550,000. Only the form differs: 총금액, 계약금 and 잔액 write it padded, 수금액 and 추가 as
        // plain text.
        QTest::newRow("총금액") << 6 << 0 << pad(800000 - 80000 - 15000 - 5000 - 100000 - 20000 - 30000);
        QTest::newRow("계약금") << 6 << 2 << pad(800000 - 80000 - 15000 - 5000 - 100000 - 20000 - 30000);
        QTest::newRow("수금액") << 8 << 0 << Won(800000 - 100000 - 20000 - 30000 - 5000 - 80000 - 15000).text();
        QTest::newRow("잔액") << 8 << 2 << pad(800000 - 100000 - 20000 - 30000 - 5000 - 80000 - 15000);
        QTest::newRow("추가") << 8 << 3 << Won(800000 - 100000 - 20000 - 30000 - 5000 - 80000 - 15000).text();
    }
    void balanceRule() {
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, balance);
        // The contract starts at 700,000, so its balance cell is stale once the total becomes
        // 800,000 and the collected amounts are filled in. The test passes only if Enter really
        // recomputes the balance to 550,000.
        ContractSheet s = contract(700000, 12, "2025-03-10");
        s.setText(S::InitialDiscount, "80,000");
        s.setText(S::DownPayment, "15,000");
        s.setText(S::PartialReturnAmount, "5,000");
        s.setText(S::Collected, "100,000");
        s.setText(S::Discounts, "20,000");
        s.setText(S::Extras, "30,000");
        // The principal already has the discount, down payment and partial return taken off,
        // giving 700,000. It has to agree with the total so that a step working from either one
        // reaches the same balance.
        s.setText(S::Principal, Won(800000 - 80000 - 15000 - 5000).text());
        s.setText(S::Total, "800,000");
        TextGrid g = schedule(12, 58300, QDate(2025, 3, 10));
        QVERIFY(s.enter({column, row}, g, {}).result.ok());
        QCOMPARE(s.text(S::Balance), balance);
    }

    void zeroBalanceCuts_data() {
        QTest::addColumn<QString>("returnDate");
        QTest::addColumn<QString>("partialDate");
        QTest::addColumn<QString>("done");
        // The three rows fix the order in which a completion date is chosen: the return date first
        // even when a partial return date exists, then the partial return date, then today.
        QTest::newRow("return date") << "2025-05-01" << "2025-04-01" << "2025-05-01";
        QTest::newRow("partial return date") << "" << "2025-04-01" << "2025-04-01";
        QTest::newRow("today") << "" << "" << "2025-06-20";
    }
    void zeroBalanceCuts() {
        QFETCH(QString, returnDate);
        QFETCH(QString, partialDate);
        QFETCH(QString, done);
        // Total and collected amount are both 850,000, so confirming the discounts brings the
        // balance to zero. That alone triggers the cut, with no question asked.
        ContractSheet s = contract(850000, 12, "2025-01-10");
        s.setText(S::Collected, "850,000");
        s.setText(S::ReturnDate, returnDate);
        s.setText(S::PartialReturnDate, partialDate);
        TextGrid g = schedule(15, 70800, QDate(2025, 1, 10), {14});
        const SheetStep st = s.enter(S::Discounts, g, {});
        QVERIFY(st.result.ok());
        QCOMPARE(s.text(S::Balance), QString("0"));
        QCOMPARE(s.text(S::CompletionDate), done);
        // cut to 12 lines; the paid line 14 beyond them stays
        QCOMPARE(ColumnOf(g, No).size(), 13);
        QCOMPARE(g.cell(13, No), QString("14"));
    }

    void typedDates_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("date");
        QTest::newRow("six digits") << "250131" << "2025-01-31";
        QTest::newRow("eight digits") << "20250131" << "2025-01-31";
        // Only text of six or eight digits is rewritten, six digits being read as a year in the
        // 2000s. Anything else stays as typed, is not turned away, and the cursor still moves
        // down.
        QTest::newRow("other text stays") << "2025/1/31" << "2025/1/31";
    }
    void typedDates() {
        QFETCH(QString, typed);
        QFETCH(QString, date);
        ContractSheet s;
        TextGrid g = MakeGrid();
        s.setText(S::SaleDate, typed);
        const SheetStep st = s.enter(S::SaleDate, g, {});
        QCOMPARE(s.text(S::SaleDate), date);
        QCOMPARE(st.next, SheetStep::Next::MoveDown);
    }

    // Picking a date takes two calls. Enter on the empty cell only asks for the picker, opened at
    // today, and the chosen date then comes back through datePicked, which writes it and names the
    // next cell.
    void emptyDateOpensPicker() {
        ContractSheet s;
        TextGrid g = MakeGrid();
        s.setText(S::ReceiptDate, "");
        SheetStep st = s.enter(S::ReceiptDate, g, {});
        QCOMPARE(st.next, SheetStep::Next::OpenDatePicker);
        QCOMPARE(st.pickerDate, QDate(2025, 6, 20));
        st = s.datePicked(S::ReceiptDate, QDate(2025, 2, 3), g);
        QCOMPARE(s.text(S::ReceiptDate), QString("2025-02-03"));
        QCOMPARE(st.next, SheetStep::Next::GoTo);
        QVERIFY(st.cell == S::CollectionDay);
    }

    // Enter on the collection day: the balance over the months, the last
    // line taking the rest.
    void buildFromCollectionDay_data() {
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<int>("months");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("monthly");
        QTest::addColumn<Dues>("dues");   // line → due date
        QTest::addColumn<QString>("last");
        // 1,000,000 over 12 is 83,333.33, cut down to 83,300. Eleven such lines make 916,300,
        // which leaves 83,700 for the last.
        QTest::newRow("83,300 from 2025-03-10")
            << qint64(1000000) << 12 << "2025-03-10" << "83,300"
            << QMap<int, QString>{{1, "2025-03-10"}, {2, "2025-04-10"}, {11, "2026-01-10"}, {12, "2026-02-10"}}
            << "83,700";
        QTest::newRow("from the 31st") << qint64(1200000) << 40 << "2025-01-31" << "30,000"
                                       << QMap<int, QString>{{1, "2025-01-31"},
                                                             {2, "2025-02-28"},
                                                             {3, "2025-03-31"},
                                                             {4, "2025-04-30"},
                                                             {38, "2028-02-28"}}
                                       << "30,000";
        QTest::newRow("36 months from 2025-11-15")
            << qint64(3600000) << 36 << "2025-11-15" << "100,000"
            << QMap<int, QString>{{14, "2026-12-15"}, {15, "2027-01-15"}, {36, "2028-10-15"}} << "100,000";
        // 999,999 over 7 is 142,857, cut to 142,800. Six lines make 856,800 and the last takes
        // 143,199, so it is the one line that need not be a round hundred.
        QTest::newRow("cut to hundreds, the rest last") << qint64(999999) << 7 << "2025-03-10" << "142,800"
                                                        << QMap<int, QString>{{7, "2025-09-10"}} << "143,199";
    }
    void buildFromCollectionDay() {
        QFETCH(qint64, balance);
        QFETCH(int, months);
        QFETCH(QString, day);
        QFETCH(QString, monthly);
        // The alias is needed because QFETCH is a macro: the comma in QMap<int, QString> would
        // split its arguments.
        QFETCH(Dues, dues);
        QFETCH(QString, last);
        ContractSheet s = contract(balance, months, day);
        TextGrid g = MakeGrid();
        // The grid starts with a single line below the heading, so the build has to add rows by
        // itself to reach months + 1.
        g.setRowCount(2);
        const SheetStep st = s.enter(S::CollectionDay, g, {});
        QVERIFY(st.result.ok());
        QCOMPARE(st.next, SheetStep::Next::MoveDown);
        QCOMPARE(s.text(S::Monthly), monthly);
        QCOMPARE(g.rowCount(), months + 1);
        qint64 sum = 0;
        for (int n = 1; n <= months; ++n) {
            QCOMPARE(g.cell(n, No), QString::number(n));
            QCOMPARE(g.cell(n, Amount), n == months ? last : monthly);
            sum += Won::Parse(g.cell(n, Amount), Won::Empty::Zero).value().value();
        }
        // Whatever the rounding does, the lines must add up to exactly the balance. This check
        // catches a lost or doubled remainder that a look at single lines could miss.
        QCOMPARE(sum, balance);
        for (auto it = dues.begin(); it != dues.end(); ++it)
            QCOMPARE(g.cell(it.key(), Due), it.value());
    }

    void buildKeepsPaidLines() {
        ContractSheet s = contract(1200000, 12, "2025-05-20");
        s.setText(S::Collected, "300,000");
        s.setText(S::Balance, "900,000");
        TextGrid g = schedule(12, 100000, QDate(2025, 1, 20), {1, 2, 5});
        // The grid is changed in place, so the paid rows are copied as text before the call.
        const QStringList paid{g.row(1).join('|'), g.row(2).join('|'), g.row(5).join('|')};
        QVERIFY(s.enter(S::CollectionDay, g, {}).result.ok());
        QCOMPARE(g.rowCount(), 13);
        for (int n = 1; n <= 3; ++n) {
            QStringList expected = paid[n - 1].split('|');
            // The number is the one column of a paid line that may change. Its dates, amounts and
            // payment details must come through untouched.
            expected[No] = QString::number(n);
            QCOMPARE(g.row(n), expected);
        }
        QCOMPARE(g.cell(4, No), QString("4"));
        QCOMPARE(g.cell(4, Due), QString("2025-05-20"));
        QCOMPARE(g.cell(12, Due), QString("2026-01-20"));
        QCOMPARE(s.text(S::Monthly), QString("100,000"));
        QCOMPARE(g.cell(12, Amount), QString("100,000"));
    }

    // No months to spread over: a message and nothing changes.
    void monthsMissing_data() {
        QTest::addColumn<QString>("months");
        QTest::addColumn<int>("step");   // 0 collection day, 1 months, 2 date picker
        QTest::newRow("0 on the collection day") << "0" << 0;
        QTest::newRow("fewer than the paid lines") << "2" << 0;
        QTest::newRow("as many as the paid lines") << "3" << 0;
        QTest::newRow("empty on Enter in 할부개월") << "" << 1;
        QTest::newRow("0 on Enter in 할부개월") << "0" << 1;
        QTest::newRow("0 by the date picker") << "0" << 2;
    }
    void monthsMissing() {
        QFETCH(QString, months);
        QFETCH(int, step);
        ContractSheet s = contract(1200000, 12, "2025-01-20");
        s.setText(S::Months, months);
        TextGrid g = schedule(12, 100000, QDate(2025, 1, 20), {1, 2, 3});
        // Both the sheet and the grid are copied before the step, because a refusal must leave no
        // half-written amounts in either.
        const ContractSheet sheetBefore = s;
        const TextGrid before = g;
        SheetStep st;
        if (step == 0)
            st = s.enter(S::CollectionDay, g, {});
        else if (step == 1)
            st = s.enter(S::Months, g, answer(LedgerAnswer::Yes));
        else
            st = s.datePicked(S::CollectionDay, QDate(2025, 1, 20), g);
        QCOMPARE(st.result.status, Result::Status::Refused);
        QCOMPARE(st.result.message.text, QString("할부개월을 넣어야 합니다"));
        QCOMPARE(st.result.message.caption, QString("알림"));
        QVERIFY(g == before);
        QVERIFY(s.grid() == sheetBefore.grid());
    }

    // The date picker rewrites the unpaid lines only.
    void datePickerBuild() {
        ContractSheet s = contract(1200000, 12, "");
        // Picking a date uses the monthly amount already on the sheet and does not work it out
        // again. Dividing 1,000,000 by the ten unpaid lines would give 100,000, so 90,000 shows
        // which was used.
        s.setText(S::Monthly, "90,000");
        s.setText(S::Collected, "200,000");
        s.setText(S::Balance, "1,000,000");
        TextGrid g = schedule(14, 100000, QDate(2024, 11, 5), {1, 2, 13});
        const QStringList paid{g.row(1).join('|'), g.row(2).join('|'), g.row(13).join('|')};
        const SheetStep st = s.datePicked(S::CollectionDay, QDate(2025, 1, 31), g);
        QVERIFY(st.result.ok());
        QVERIFY(st.cell == S::CollectorName);
        QCOMPARE(s.text(S::CollectionDay), QString("2025-01-31"));
        QCOMPARE(g.rowCount(), 14);   // 12 lines and the paid line 13; line 14 dropped
        QCOMPARE(g.row(1).join('|'), paid[0]);
        QCOMPARE(g.row(2).join('|'), paid[1]);
        QCOMPARE(g.row(13).join('|'), paid[2]);
        QCOMPARE(g.cell(3, No), QString("3"));
        QCOMPARE(g.cell(3, Due), QString("2025-03-31"));
        QCOMPARE(g.cell(3, Amount), QString("90,000"));
        QCOMPARE(g.cell(12, Due), QString("2025-12-31"));
        QCOMPARE(g.cell(12, Amount), Won(1000000 - 9 * 90000).text());
    }

    // Every line within 할부개월 paid, the unpaid remainder of a split line
    // below them: the rebuilds that rewrite the unpaid lines keep a line that
    // carries what is still owed, instead of dropping it with the lines
    // beyond 할부개월.
    void unpaidRemainderBeyondMonthsKept_data() {
        QTest::addColumn<bool>("productRemoval");
        QTest::addColumn<qint64>("owed");
        QTest::newRow("date picker") << false << qint64(50000);
        QTest::newRow("product removal") << true << qint64(40000);
    }
    void unpaidRemainderBeyondMonthsKept() {
        QFETCH(bool, productRemoval);
        QFETCH(qint64, owed);
        ContractSheet s = contract(300000, 3, "2025-01-10");
        s.setText(S::Monthly, "100,000");
        s.setText(S::Collected, "250,000");
        s.setText(S::Balance, "50,000");
        s.setText(S::LumpSum, "300,000");
        TextGrid g = GridOf({"1|2025-01-10|100,000|2025-01-10|2025-01-10|100,000|0|0|지로|0001|0|True|False",
                             "2|2025-02-10|100,000|2025-02-10|2025-02-10|100,000|0|0|지로|0001|0|True|False",
                             "3|2025-03-10|50,000|2025-03-10|2025-03-10|50,000|0|0|지로|0001|0|True|False",
                             "3|2025-03-10|50,000|||0|0|0|||||True"});
        // Removing 10,000 of product lowers what is owed from 50,000 to 40,000, while picking a
        // date leaves it at 50,000.
        const SheetStep st = productRemoval ? s.removeProductAmounts(10000, 10000, g, ::answer(LedgerAnswer::Yes))
                                            : s.datePicked(S::CollectionDay, QDate(2025, 1, 25), g);
        QVERIFY(st.result.ok());
        QCOMPARE(Won::Parse(s.text(S::Balance), Won::Empty::Zero).value().value(), owed);
        qint64 unpaid = 0, lines = 0;
        for (int r = 1; r < g.rowCount(); ++r) {
            lines += Won::Parse(g.cell(r, Amount), Won::Empty::Zero).value().value();
            if (!IsPaidLine(g, r))
                unpaid += Won::Parse(g.cell(r, Amount), Won::Empty::Zero).value().value();
        }
        QCOMPARE(unpaid, owed);
        // The unpaid lines must equal the balance, and all lines together must equal that plus the
        // 250,000 collected. The second check shows that the paid lines were neither dropped nor
        // rewritten to make the first one fit.
        QCOMPARE(lines, 250000 + owed);
    }

    void respread() {
        ContractSheet s = contract(1000000, 12, "2025-01-10");
        s.setText(S::Collected, "300,000");
        s.setText(S::Balance, "700,000");
        TextGrid g = schedule(10, 100000, QDate(2025, 1, 10), {1, 2, 3});
        // With 12 months and the last paid line at 3 there is nothing to ask. The asker would
        // cancel, so the rebuilt schedule shows it was not consulted.
        const SheetStep st = s.enter(S::Months, g, answer(LedgerAnswer::Cancel));
        QVERIFY(st.result.ok());
        QCOMPARE(st.next, SheetStep::Next::FocusSaveOrModify);
        QCOMPARE(s.text(S::Monthly), QString("77,700"));
        QCOMPARE(g.rowCount(), 13);
        QCOMPARE(ColumnOf(g, No), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
        QCOMPARE(g.cell(4, Due), QString("2025-04-10"));
        QCOMPARE(g.cell(12, Due), QString("2025-12-10"));
        QCOMPARE(g.cell(4, Amount), QString("77,700"));
        QCOMPARE(g.cell(12, Amount), Won(700000 - 8 * 77700).text());
        QCOMPARE(g.cell(1, Amount), QString("100,000"));
        // The fixture never sets this cell; the respread itself fills it with "0".
        QCOMPARE(s.text(S::PartialReturnAmount), QString("0"));
    }

    // Fewer months than the last paid line: Cancel, No or Yes.
    void respreadQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("principalChanged");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("cancel") << int(LedgerAnswer::Cancel) << false << false;
        QTest::newRow("no: the principal only") << int(LedgerAnswer::No) << true << false;
        QTest::newRow("yes: forced") << int(LedgerAnswer::Yes) << true << true;
    }
    void respreadQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, principalChanged);
        QFETCH(bool, rebuilt);
        ContractSheet s = contract(1200000, 4, "2025-01-10");
        s.setText(S::Collected, "600,000");
        s.setText(S::Discounts, "10,000");
        s.setText(S::Extras, "5,000");
        s.setText(S::Balance, "500,000");
        TextGrid g = schedule(6, 200000, QDate(2025, 1, 10), {1, 2, 3});
        g.setCell(5, PaidMark, "True");   // line 5 marked paid, line 4 not
        const TextGrid before = g;
        QString asked;
        // The fetched variable `answer` hides the helper of the same name, hence the `::`. Its int
        // is turned back into a LedgerAnswer here. All three replies end in an ok result,
        // cancelling included.
        const SheetStep st = s.enter(S::Months, g, ::answer(LedgerAnswer(answer), &asked));
        QVERIFY(st.result.ok());
        QCOMPARE(asked, QString("잔액이 있을 때는 할부개월이 이미 납부한 개월인 5보다 큰 수여야 합니다.\r\n"
                                "그래도 강제로 수정하시겠습니까?\r\n[예]: 강제수정.\r\n[아니요]: 할부원금만 정정.\r\n"
                                "[취소]: 중지.|고객 관리 3.0"));
        // 할부원금 := 수금액 + 할인액 + 잔액 + 추가
        QCOMPARE(s.text(S::Principal), principalChanged ? QString("1,115,000") : QString("1,200,000"));
        if (rebuilt) {
            QCOMPARE(ColumnOf(g, No), (QStringList{"1", "2", "3", "4"}));   // the forced cut drops line 5
            QCOMPARE(g.cell(4, Amount), QString("500,000"));
            QCOMPARE(g.cell(4, Due), QString("2025-04-10"));
        } else {
            QVERIFY(g == before);
        }
    }

    // The forced cut never drops a line that carries money, marked paid or
    // not (a payment typed on screen is saved without its mark).
    void forcedRespreadKeepsPayments_data() {
        QTest::addColumn<QString>("mark");
        QTest::newRow("marked") << "True";
        QTest::newRow("unmarked") << "False";
    }
    void forcedRespreadKeepsPayments() {
        QFETCH(QString, mark);
        ContractSheet s = contract(1200000, 4, "2025-01-10");
        s.setText(S::Collected, "800,000");
        s.setText(S::Balance, "400,000");
        TextGrid g = schedule(6, 200000, QDate(2025, 1, 10), {1, 2, 3});
        g.setCell(5, PaidDate, "2025-05-12");
        g.setCell(5, Paid, "200,000");
        g.setCell(5, PaidMark, mark);
        const SheetStep st = s.enter(S::Months, g, answer(LedgerAnswer::Yes));
        QVERIFY(st.result.ok());
        QCOMPARE(g.rowCount(), 6);
        QCOMPARE(g.cell(5, Paid), QString("200,000"));
        QCOMPARE(g.cell(5, PaidDate), QString("2025-05-12"));
        QCOMPARE(g.cell(4, Amount), QString("400,000"));   // the unpaid line takes the balance
    }

    // Returning goods worth exactly the outstanding balance settles the contract. The principal
    // falls from 1,200,000 to 500,000, the months shrink to the 5 paid lines, and the monthly
    // amount becomes 500,000 / 5 = 100,000.
    void partialReturnEqualToBalance() {
        ContractSheet s = contract(1200000, 12, "2025-01-10");
        s.setText(S::Collected, "500,000");
        s.setText(S::Balance, "700,000");
        s.setText(S::PartialReturnDate, "2025-06-01");
        s.setText(S::PartialReturnAmount, "700000");
        // The schedule starts on 2024-12-01 while the collection day is 2025-01-10. The due dates
        // expected below follow the collection day, so here even the paid lines get new ones.
        TextGrid g = schedule(12, 100000, QDate(2024, 12, 1), {1, 2, 3, 4, 5});
        const SheetStep st = s.enter(S::PartialReturnAmount, g, {});
        QVERIFY(st.result.ok());
        QVERIFY(st.cell == S::Months);
        QCOMPARE(s.text(S::PartialReturnAmount), QString("700,000"));
        QCOMPARE(s.text(S::Principal), QString("500,000"));
        QCOMPARE(s.text(S::Balance), QString("0"));
        QCOMPARE(s.text(S::CompletionDate), QString("2025-06-01"));
        QCOMPARE(s.text(S::Months), QString("5"));
        QCOMPARE(s.text(S::Monthly), QString("100,000"));
        QCOMPARE(ColumnOf(g, Due), (QStringList{"2025-01-10", "2025-02-10", "2025-03-10", "2025-04-10", "2025-05-10"}));
        QCOMPARE(ColumnOf(g, Amount), QStringList(5, "100,000"));
    }

    // A partial return of the whole total is answered with a message, the cursor goes back to the
    // same cell, and the schedule keeps its 12 lines.
    void partialReturnOfEverything() {
        ContractSheet s = contract(1200000, 12, "2025-01-10");
        s.setText(S::PartialReturnAmount, "1,200,000");
        TextGrid g = schedule(12, 100000, QDate(2025, 1, 10));
        const SheetStep st = s.enter(S::PartialReturnAmount, g, {});
        QCOMPARE(st.result.message.text, QString("총금액과 반반입액이 같을 수 없습니다"));
        QCOMPARE(st.result.message.caption, QString("고객 관리 3.0"));
        QVERIFY(st.cell == S::PartialReturnAmount);
        QCOMPARE(g.rowCount(), 13);
    }

    void fullReturnOnEnter_data() {
        QTest::addColumn<QList<int>>("paid");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("lines 1-4 paid") << QList<int>{1, 2, 3, 4} << QStringList{"1", "2", "3", "4"};
        QTest::newRow("a payment after an unpaid line stays") << QList<int>{1, 2, 6} << QStringList{"1", "2", "6"};
        QTest::newRow("nothing paid: one empty line") << QList<int>{} << QStringList{""};
    }
    void fullReturnOnEnter() {
        QFETCH(QList<int>, paid);
        QFETCH(QStringList, kept);
        ContractSheet s = contract(1200000, 12, "2025-01-10");
        s.setText(S::Balance, "800,000");
        s.setText(S::ReturnDate, "250615");
        TextGrid g = schedule(12, 100000, QDate(2025, 1, 10), paid);
        const SheetStep st = s.enter(S::ReturnDate, g, {});
        QCOMPARE(st.next, SheetStep::Next::FocusModify);
        QCOMPARE(s.text(S::ReturnDate), QString("2025-06-15"));
        QCOMPARE(s.text(S::CompletionDate), QString("2025-06-15"));
        // txtBI receives the balance as it stood before the return, and only then is the cell set
        // to zero. In the other order the amount would be lost.
        QCOMPARE(s.txtBI, QString("800,000"));
        QCOMPARE(s.text(S::Balance), pad(0));
        QCOMPARE(ColumnOf(g, No), kept);
        if (!paid.isEmpty())
            QCOMPARE(ColumnOf(g, Closed), QStringList(kept.size(), "True"));
    }

    // Up on a filled return date settles the sheet as Enter does but treats the schedule
    // differently: no line is removed, and all 12 get the paid mark, including the 11 without a
    // payment.
    void fullReturnByArrow() {
        ContractSheet s = contract(1200000, 12, "2025-01-10");
        s.setText(S::Balance, "800,000");
        s.setText(S::ReturnDate, "2025-06-15");
        TextGrid g = schedule(12, 100000, QDate(2025, 1, 10), {1});
        const SheetStep st = s.keyUp(S::ReturnDate, g);
        QCOMPARE(st.next, SheetStep::Next::FocusModify);
        QCOMPARE(s.txtBI, QString("800,000"));
        QCOMPARE(s.text(S::Balance), pad(0));
        QCOMPARE(s.text(S::CompletionDate), QString("2025-06-15"));
        QCOMPARE(ColumnOf(g, PaidMark), QStringList(12, "True"));
    }

    // Up and Right on an empty 반입일 only move the cursor.
    void arrowsOnEmptyReturnDate() {
        ContractSheet s = contract(1200000, 12, "2025-01-10");
        TextGrid g = schedule(12, 100000, QDate(2025, 1, 10));
        const ContractSheet before = s;
        const TextGrid gridBefore = g;
        s.keyUp(S::ReturnDate, g);
        s.keyRight(S::ReturnDate, g);
        QVERIFY(s.grid() == before.grid());
        QVERIFY(g == gridBefore);
    }

    // Right on a return date settles the amounts and leaves the schedule alone. The amount put in
    // txtBI is the total, or the principal once a partial return has been made.
    void returnAmountOnly_data() {
        QTest::addColumn<QString>("partial");
        QTest::addColumn<QString>("returned");
        QTest::newRow("no partial return: the total") << "0" << "1,200,000";
        QTest::newRow("after a partial return: the principal") << "200,000" << "1,000,000";
    }
    void returnAmountOnly() {
        QFETCH(QString, partial);
        QFETCH(QString, returned);
        ContractSheet s = contract(1200000, 12, "2025-01-10");
        // The principal is set apart from the 1,200,000 total in both rows, so the result shows
        // which of the two was taken.
        s.setText(S::Principal, "1,000,000");
        s.setText(S::PartialReturnAmount, partial);
        s.setText(S::ReturnDate, "2025-06-15");
        TextGrid g = schedule(12, 100000, QDate(2025, 1, 10));
        const TextGrid before = g;
        s.keyRight(S::ReturnDate, g);
        QCOMPARE(s.txtBI, returned);
        QCOMPARE(s.text(S::Balance), pad(0));
        QCOMPARE(s.text(S::CompletionDate), QString("2025-06-15"));
        QVERIFY(g == before);
    }

    void removeProduct_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("yes") << int(LedgerAnswer::Yes) << true;
        QTest::newRow("no") << int(LedgerAnswer::No) << false;
    }
    void removeProduct() {
        QFETCH(int, answer);
        QFETCH(bool, rebuilt);
        ContractSheet s = contract(1200000, 12, "2025-01-10");
        s.setText(S::LumpSum, "1,000,000");
        TextGrid g = schedule(12, 100000, QDate(2025, 1, 10), {1});
        const TextGrid before = g;
        QString asked;
        // The first figure comes off the total, the second off the lump sum: 1,200,000 becomes
        // 900,000 and 1,000,000 becomes 750,000. These are written whatever the reply; the
        // question only decides whether the schedule follows.
        const SheetStep st = s.removeProductAmounts(300000, 250000, g, ::answer(LedgerAnswer(answer), &asked));
        QVERIFY(st.result.ok());
        QCOMPARE(asked, QString("할부 내역도 수정할까요?|알림"));
        QCOMPARE(s.text(S::Total), QString("900,000"));
        QCOMPARE(s.text(S::Principal), QString("900,000"));
        QCOMPARE(s.text(S::Balance), QString("900,000"));
        QCOMPARE(s.text(S::LumpSum), QString("750,000"));
        // The monthly amount divides 900,000 by all 12 months, not by the unpaid lines alone.
        QCOMPARE(s.text(S::Monthly), QString("75,000"));
        if (!rebuilt) {
            QVERIFY(g == before);
            return;
        }
        QCOMPARE(g.row(1), before.row(1));   // the paid line stays
        QCOMPARE(g.cell(2, Amount), QString("75,000"));
        QCOMPARE(g.cell(12, Amount), Won(900000 - 10 * 75000).text());
        QCOMPARE(g.cell(12, Due), QString("2025-12-10"));
    }

    // Without months there is nothing to spread over: the amounts only.
    void removeProductWithoutMonths() {
        ContractSheet s = contract(1200000, 0, "2025-01-10");
        s.setText(S::Monthly, "100,000");
        s.setText(S::LumpSum, "1,000,000");
        TextGrid g = schedule(12, 100000, QDate(2025, 1, 10));
        const TextGrid before = g;
        bool asked = false;
        // This asker would agree to a rebuild, so the unchanged schedule and the flag together
        // show that the question is never put. The message about the months does not undo the
        // lower total, and the monthly amount stays as it was.
        const SheetStep st = s.removeProductAmounts(300000, 250000, g, [&](const LedgerQuestion&) {
            asked = true;
            return LedgerAnswer::Yes;
        });
        QCOMPARE(st.result.message.text, QString("할부개월을 넣어야 합니다"));
        QVERIFY(!asked);
        QCOMPARE(s.text(S::Total), QString("900,000"));
        QCOMPARE(s.text(S::Monthly), QString("100,000"));
        QVERIFY(g == before);
    }

    // A typed amount larger than any slip carries is not taken.
    void amountAboveTheBoundChangesNothing_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("named");
        QTest::newRow("총금액") << 6 << 0 << "총금액";
        QTest::newRow("계약금") << 6 << 2 << "계약금";
    }
    void amountAboveTheBoundChangesNothing() {
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, named);
        ContractSheet s = contract(1200000, 12, "2025-01-10");
        s.setText({column, row}, "1,000,000,000,000");
        TextGrid g = schedule(12, 100000, QDate(2025, 1, 10));
        const TextGrid scheduleBefore = g;
        const SheetStep st = s.enter({column, row}, g, {});
        QCOMPARE(st.result.status, Result::Status::Refused);
        QVERIFY2(st.result.message.text.startsWith(named + " 칸"), qPrintable(st.result.message.text));
        // Comparing with AmountBoundText() instead of a written figure keeps the test valid if the
        // limit changes, as long as the typed amount stays above it.
        QVERIFY2(st.result.message.text.contains(AmountBoundText()), qPrintable(st.result.message.text));
        QVERIFY(g == scheduleBefore);
    }

    void notANumberChangesNothing_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("named");
        // The refusal names the cell that cannot be read, not the one confirmed: Enter on 총금액
        // complains about 계약금.
        QTest::newRow("총금액 with letters in 계약금") << 6 << 0 << "계약금";
        // An empty name means the step is expected to succeed, since confirming 할인액 does not need
        // 계약금 to be a number.
        QTest::newRow("할인액 with letters in 계약금 is fine") << 8 << 1 << "";
        QTest::newRow("수금액 with letters in 추가") << 8 << 0 << "추가";
    }
    void notANumberChangesNothing() {
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, named);
        ContractSheet s = contract(1200000, 12, "2025-01-10");
        // The letters stay in 계약금 for all three rows. In the last one both 계약금 and 추가 are
        // unreadable, and the message must name 추가.
        s.setText(S::DownPayment, "십만");
        if (named == "추가")
            s.setText(S::Extras, "5천");
        TextGrid g = schedule(12, 100000, QDate(2025, 1, 10));
        // The copy is taken after the bad text is in place, so the comparison also checks that a
        // refusal leaves what was typed for the user to correct.
        const ContractSheet before = s;
        const SheetStep st = s.enter({column, row}, g, {});
        if (named.isEmpty()) {
            QVERIFY(st.result.ok());
            return;
        }
        QCOMPARE(st.result.status, Result::Status::Refused);
        QVERIFY2(st.result.message.text.startsWith(named + " 칸"), qPrintable(st.result.message.text));
        QVERIFY(s.grid() == before.grid());
    }
};

// The guiless main starts Qt without a window system, which suits tests that touch only the sheet
// and the grid. Because the Q_OBJECT class is declared in a .cpp file, the generated .moc must be
// included after it or the test will not link.
QTEST_GUILESS_MAIN(TestContractSheet)
#include "ledger/tests/test_contract_sheet.moc"
