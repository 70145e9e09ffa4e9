/*
 * Pins the arithmetic of interest for late payment. DelayDamages is tested alone as principal ×
 * yearly rate × days / 365 in whole won. ComputeDelay is then tested for the days it counts from
 * each start date, and its table is passed on to FillDelayGrids and ClaimFor to check the texts
 * shown and claimed. Today is an input, so no result depends on the clock.
 */
#include "core/helpers.h"
#include "documents/delay_interest.h"

#include <QtTest>

class TestDelayInterest : public QObject {
    Q_OBJECT

private slots:
    void damages_data() {
        QTest::addColumn<qint64>("principal");
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<qint64>("damages");
        QTest::newRow("a year at 20 %") << qint64(1000000) << 0.2 << qint64(365) << qint64(200000);
        QTest::newRow("no days") << qint64(1000000) << 0.2 << qint64(0) << qint64(0);
        QTest::newRow("0.15 is three quarters") << qint64(1000000) << 0.15 << qint64(365) << qint64(150000);
        // The result is the nearest whole won, not a truncation: 1000 × 0.2 / 365 = 0.548 gives 1.
        QTest::newRow("rounded down") << qint64(1000) << 0.2 << qint64(1) << qint64(1);          // 0.548
        // 3650 × 0.15 / 365 is exactly 1.5 and goes to the even 2; the 4.5 of the next row goes to
        // the even 4. A rate held as a binary fraction could land just beside the half, as 0.15
        // has no exact double.
        QTest::newRow("exact half to even, up") << qint64(3650) << 0.15 << qint64(1) << qint64(2);  // 1.5
        QTest::newRow("exact half to even, down") << qint64(10950) << 0.15 << qint64(1) << qint64(4);  // 4.5
        QTest::newRow("tens of millions over ten years")
            << qint64(90000000) << 0.2 << qint64(3652) << qint64(180098630);   // 180,098,630.1
        // Both the principal and principal × rate × days need 64 bits: 5,000,000,000 × 0.2 × 730 /
        // 365 = 2,000,000,000.
        QTest::newRow("beyond 32 bits") << qint64(5000000000LL) << 0.2 << qint64(730) << qint64(2000000000LL);
    }
    void damages() {
        QFETCH(qint64, principal);
        QFETCH(double, rate);
        QFETCH(qint64, days);
        QFETCH(qint64, damages);
        QCOMPARE(DelayDamages(principal, RateUnits(rate), days), damages);
    }

    // The two dates count differently. The day of service itself is not counted, but the day of
    // judgement is, so the same date a year ago gives 365 and 366 days, and a judgement today
    // gives 1. Dates ahead give 0 and never a negative count.
    void table_data() {
        QTest::addColumn<QDate>("served");
        QTest::addColumn<QDate>("judged");
        QTest::addColumn<qint64>("servedDays");
        QTest::addColumn<qint64>("judgedDays");
        const QDate today(2024, 3, 15);
        QTest::newRow("service 10 days ahead, judgement today") << today.addDays(10) << today << qint64(0) << qint64(1);
        QTest::newRow("tomorrow") << today.addDays(1) << today.addDays(1) << qint64(0) << qint64(0);
        QTest::newRow("judgement ten days ahead") << today << today.addDays(10) << qint64(0) << qint64(0);
        QTest::newRow("a year ago") << today.addDays(-365) << today.addDays(-365) << qint64(365) << qint64(366);
    }
    void table() {
        QFETCH(QDate, served);
        QFETCH(QDate, judged);
        QFETCH(qint64, servedDays);
        QFETCH(qint64, judgedDays);
        DelayInputs in;
        in.today = QDate(2024, 3, 15);
        in.principal = 1000000;
        in.firstOverdue = in.today.addDays(-365);
        in.manualFrom = in.firstOverdue;
        // The initialiser is positional, so its values must follow the order in which DelayInputs
        // declares its members.
        QCOMPARE(ComputeDelay(DelayInputs{in.principal, in.today.addDays(5), {}, {}, false, 0, in.today.addDays(5),
                                          kAutomaticRate, in.today})
                     .overdue.damages,
                 qint64(0));    // a due date still ahead claims nothing
        // Both columns start on the same day, 365 days ago. Only the rate differs, so 150,000
        // against 200,000 shows that the typed rate reaches the manual column alone.
        in.manualRate = RateUnits(0.15);
        in.served = served;
        in.judged = judged;
        const DelayTable t = ComputeDelay(in);
        QCOMPARE(t.overdue.damages, qint64(200000));
        QCOMPARE(t.manual.damages, qint64(150000));
        QCOMPARE(t.served.days, servedDays);
        // 2000 is 20 % in the rate units that DelayDamages takes.
        QCOMPARE(t.served.damages, DelayDamages(1000000, 2000, servedDays));
        QCOMPARE(t.judged.days, judgedDays);

        TextGrid automatic, manual;
        FillDelayGrids(t, automatic, manual);
        // In the automatic grid each start date has its own column, and the rows run principal,
        // days, damages, legal costs, total.
        QCOMPARE(automatic.cell(1, 2), QString("1,000,000"));
        QCOMPARE(automatic.cell(2, 1), QString("365"));
        QCOMPARE(automatic.cell(3, 1).trimmed(), QString("200,000"));
        // Damages are padded to a fixed width, which is why most checks trim them first.
        QCOMPARE(automatic.cell(3, 1).size(), 14);
        QCOMPARE(automatic.cell(4, 1), QString());                     // no legal costs
        QCOMPARE(automatic.cell(5, 1).trimmed(), QString("1,200,000"));
        // The manual grid lies the other way round, with principal, days and damages side by side
        // in one row.
        QCOMPARE(manual.row(1).mid(0, 3).join("|").remove(' '), QString("1,000,000|365|150,000"));
    }

    // Without a service date its column stays empty and its total is the
    // principal plus the legal costs; the letter then claims no damages.
    void missingStartDateAndCosts() {
        DelayInputs in;
        in.today = QDate(2024, 3, 15);
        in.principal = 500000;
        in.firstOverdue = in.today;
        in.manualFrom = in.today;
        in.hasCosts = true;
        in.legalCosts = 123456;
        const DelayTable t = ComputeDelay(in);
        TextGrid automatic, manual;
        FillDelayGrids(t, automatic, manual);
        QCOMPARE(automatic.cell(2, 2), QString());
        QCOMPARE(automatic.cell(3, 2), QString());
        QCOMPARE(automatic.cell(4, 2).trimmed(), QString("123,456"));
        QCOMPARE(automatic.cell(5, 2).trimmed(), QString("623,456"));
        // A start date of today is known and gives 0 days, shown as a digit. Only a missing date
        // leaves the cell blank.
        QCOMPARE(manual.cell(1, 1), QString("0"));
        // The judgement date was never set either, so its damages are an empty text, while
        // principal and legal costs are still claimed.
        const DelayClaim claim = ClaimFor(t, DelayBasis::Judged);
        QCOMPARE(claim.damages, QString());
        QCOMPARE(claim.legalCosts, QString("123,456"));
        QCOMPARE(claim.principal, QString("500,000"));
    }
};

// Needs no application object, as only numbers, dates and texts are handled.
QTEST_APPLESS_MAIN(TestDelayInterest)
#include "documents/tests/test_delay_interest.moc"
