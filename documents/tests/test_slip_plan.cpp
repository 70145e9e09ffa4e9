/*
 * Checks how a customer's instalment rows become pages of slips, how the lump-sum amount is chosen
 * and validated, which records a hand-made notice gets, and the font size of product names. Rows
 * are written as one letter each and pages as a compact string, so a case reads as input and
 * output on one line.
 */
#include "documents/giro_slips.h"
#include "documents/slip_plan.h"

#include <QtTest>

namespace {

// One row a letter: numbered from 1, due on the 10th of successive months from January 2024,
// 100,000 each. Only P sets the paid flag; another letter gives an unpaid row, and the paid amount
// stays 0 even for P.
SlipCustomer CustomerWith(const QString& paidMarks, bool noLumpSum = false) {
    SlipCustomer c;
    c.number = "1230456";
    c.name = "홍길동";
    c.noLumpSumSlip = noLumpSum;
    c.lumpSumAmount = 900000;
    c.totalAmount = 1000000;
    for (int i = 0; i < paidMarks.size(); ++i)
        c.rows.push_back({i + 1, QDate(2024, 1, 10).addMonths(i), 100000, 0, paidMarks[i] == 'P'});
    return c;
}

// "L" lump sum, else the instalment numbers; pages separated by "|".
QString Pages(const QVector<SlipPage>& pages) {
    QStringList out;
    for (const SlipPage& p : pages) {
        QStringList cells;
        for (const Slip& s : p)
            cells << (s.lumpSum ? QString("L") : QString::number(s.instalment));
        out << cells.join(',');
    }
    return out.join('|');
}

}  // namespace

class TestSlipPlan : public QObject {
    Q_OBJECT

private slots:
    void pages_data() {
        QTest::addColumn<QString>("rows");     // U unpaid, P paid
        QTest::addColumn<bool>("noLumpSum");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<QString>("pages");
        QTest::newRow("giro: lump sum and five") << "UUUUU" << false << 3 << "L,1,2|3,4,5";
        QTest::newRow("giro: four") << "UUUU" << false << 3 << "L,1,2|3,4";
        QTest::newRow("giro: no lump sum, two paid") << "PPUUU" << true << 3 << "3,4,5";
        // A paid first instalment drops the lump sum even though the customer has not refused it.
        QTest::newRow("giro: first paid") << "PUUU" << false << 3 << "2,3,4";
        QTest::newRow("giro: one row") << "U" << false << 3 << "L";
        // For giro a single unpaid row becomes the lump sum even when the customer refuses one;
        // the same input as a deposit slip gives instalment 1.
        QTest::newRow("giro: one row, no lump sum") << "U" << true << 3 << "L";
        QTest::newRow("giro: one paid row") << "P" << false << 3 << "";
        QTest::newRow("giro: all paid") << "PPP" << false << 3 << "";
        QTest::newRow("deposit: lump sum and three") << "UUU" << false << 2 << "L,1|2,3";
        QTest::newRow("deposit: one row") << "U" << false << 2 << "L";
        QTest::newRow("deposit: one row, no lump sum") << "U" << true << 2 << "1";
        // Paid row 3 is left out, so instalment 4 follows 2 directly and stands alone on the
        // second page.
        QTest::newRow("deposit: slot 2 takes a paid row") << "UUPU" << true << 2 << "1,2|4";
    }
    void pages() {
        QFETCH(QString, rows);
        QFETCH(bool, noLumpSum);
        QFETCH(int, perPage);
        QFETCH(QString, pages);
        LumpSumChoice choice;
        choice.deadline = QDate(2024, 3, 31);
        // perPage also picks the kind: three slips a page mean giro, two mean deposit.
        QCOMPARE(Pages(PlanSlips(CustomerWith(rows, noLumpSum), choice, perPage, perPage == 3)), pages);
    }

    void lumpSumAmounts_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<int>("ratio");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("amount");
        // Once takes the customer's own 900,000; the ratio and the total play no part.
        QTest::newRow("once") << int(LumpSumChoice::Mode::Once) << "" << 95 << qint64(1000000) << qint64(900000);
        QTest::newRow("fixed") << int(LumpSumChoice::Mode::Fixed) << "1,500,000" << 95 << qint64(0) << qint64(1500000);
        QTest::newRow("fixed empty") << int(LumpSumChoice::Mode::Fixed) << " " << 95 << qint64(0) << qint64(0);
        QTest::newRow("ratio") << int(LumpSumChoice::Mode::Ratio) << "" << 95 << qint64(1000000) << qint64(950000);
        QTest::newRow("ratio half to even down") << int(LumpSumChoice::Mode::Ratio) << "" << 95 << qint64(10)
                                                 << qint64(10);   // 9.5 → 10
        // Only this case tells the rounding apart from half up, which would give 23; 9.5 goes to
        // 10 either way.
        QTest::newRow("ratio half to even") << int(LumpSumChoice::Mode::Ratio) << "" << 90 << qint64(25)
                                            << qint64(22);       // 22.5 → 22
    }
    void lumpSumAmounts() {
        QFETCH(int, mode);
        QFETCH(QString, fixed);
        QFETCH(int, ratio);
        QFETCH(qint64, total);
        QFETCH(qint64, amount);
        SlipCustomer c = CustomerWith("UU");
        c.totalAmount = total;
        LumpSumChoice choice{LumpSumChoice::Mode(mode), fixed, ratio, QDate(2024, 3, 31)};
        // Ratio 90 has to pass here while 89 is refused below, which pins the lower bound.
        QVERIFY(ValidateLumpSumChoice(choice).isEmpty());
        QCOMPARE(LumpSumAmount(choice, c), amount);
    }

    // Each choice breaks a single rule and is otherwise valid, so the refusal can only come from
    // that rule: a letter in the amount, a negative amount, a ratio below 90, no deadline.
    void badChoicesAreRefused() {
        QVERIFY(!ValidateLumpSumChoice({LumpSumChoice::Mode::Fixed, "12a", 95, QDate(2024, 3, 1)}).isEmpty());
        QVERIFY(!ValidateLumpSumChoice({LumpSumChoice::Mode::Fixed, "-5", 95, QDate(2024, 3, 1)}).isEmpty());
        QVERIFY(!ValidateLumpSumChoice({LumpSumChoice::Mode::Ratio, "", 89, QDate(2024, 3, 1)}).isEmpty());
        QVERIFY(!ValidateLumpSumChoice({LumpSumChoice::Mode::Once, "", 95, QDate()}).isEmpty());
    }

    // The 100th instalment has no two-digit giro code: the run is refused,
    // naming the customer; a deposit slip has no such code.
    void giroInstalmentOver99IsRefused() {
        // The lump sum is refused so that the slips are exactly instalments 1 to 100.
        SlipCustomer c = CustomerWith(QString(100, 'U'), true);
        LumpSumChoice choice;
        choice.deadline = QDate(2024, 3, 31);
        const auto pages = PlanSlips(c, choice, 3, true);
        const QString error = ValidateSlips(c, pages, true);
        QVERIFY(error.contains("100회차"));
        QVERIFY(error.contains("123-0456 홍길동"));
        QVERIFY(ValidateSlips(c, PlanSlips(c, choice, 2, false), false).isEmpty());
        // Changed last, as the check above needs valid due dates. Deposit slips have no instalment
        // limit but still need a date.
        c.rows[4].due = QDate();
        QVERIFY(ValidateSlips(c, PlanSlips(c, choice, 2, false), false).contains("홍길동"));
    }

    // "추가하기": a single row is always the lump sum; otherwise the lump sum
    // (unless refused) and the rows neither paid nor part paid, by 회수.
    void handNoticeRecords_data() {
        QTest::addColumn<QString>("rows");   // U unpaid, P paid, H part paid
        QTest::addColumn<bool>("noLumpSum");
        QTest::addColumn<QString>("records");
        QTest::newRow("one row, no lump sum") << "U" << true << "0";
        QTest::newRow("several, no lump sum") << "PUHU" << true << "2,4";
        QTest::newRow("several") << "UUU" << false << "0,1,2,3";
        QTest::newRow("none") << "" << false << "";
    }
    void handNoticeRecords() {
        QFETCH(QString, rows);
        QFETCH(bool, noLumpSum);
        QFETCH(QString, records);
        // H starts as an unpaid row and gets its part payment below: paid flag off, paid amount
        // 10,000. In PUHU that leaves rows 2 and 4.
        SlipCustomer c = CustomerWith(QString(rows).replace('H', 'U'), noLumpSum);
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i] == 'H')
                c.rows[i].paidAmount = 10000;
        QStringList got;
        // The lump sum carries instalment 0, which is the 0 in the expected records.
        for (const GiroNoticeSlip& s : HandNoticeSlips(c, QDate(2024, 3, 31)))
            got << QString::number(s.instalment);
        QCOMPARE(got.join(','), records);
    }

    void productSizes_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("size");
        // Sizes go by bytes, a Hangul syllable counting two and a Latin letter one. They do not
        // fall steadily: 19 bytes give 12 but 20 give 13, so simple descending thresholds would
        // not reproduce them.
        QTest::newRow("18 bytes") << "가나다라마바사아자" << 14;
        QTest::newRow("19 bytes") << "가나다라마바사아자A" << 12;
        QTest::newRow("20 bytes") << "가나다라마바사아자차" << 13;
        QTest::newRow("22 bytes") << "가나다라마바사아자차카" << 12;
    }
    void productSizes() {
        QFETCH(QString, product);
        QFETCH(int, size);
        QCOMPARE(ProductFontSize(product), size);
    }
};

QTEST_GUILESS_MAIN(TestSlipPlan)
#include "documents/tests/test_slip_plan.moc"
