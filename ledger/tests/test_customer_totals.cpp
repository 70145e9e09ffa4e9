// The customer's totals: what the lines and the contract give, and that the
// three writers (a posted payment through the schedule engine, the
// collection save, the customer save) store the same totals, on both engines.
#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "ledger/collection_entry.h"
#include "ledger/customer_loader.h"
#include "ledger/customer_totals.h"
#include "ledger/customer_writer.h"
#include "ledger/payment_posting.h"
#include "ledger/tests/entry_test_support.h"
#include "ledger/tests/schedule_test_rows.h"
#include "testing/test_database.h"

#include <QtTest>

using namespace scheduletest;

Q_DECLARE_METATYPE(CustomerTotals)
Q_DECLARE_METATYPE(ContractAmounts)
Q_DECLARE_METATYPE(ScheduleLineValues)

char* toString(const CustomerTotals& t) {
    return QTest::toString(QString("수금액 %1, 할인액 %2, 추가 %3, 수수료 %4, 잔액 %5, 완납일 %6")
                               .arg(t.collected)
                               .arg(t.discounts)
                               .arg(t.extras)
                               .arg(t.fees)
                               .arg(t.balance)
                               .arg(DateText(t.completion)));
}

namespace {

ScheduleLineValues line(qint64 amount, qint64 paid, const QDate& paidDate = {}, qint64 fee = 0,
                        qint64 discount = 0, qint64 extra = 0) {
    ScheduleLineValues v;
    v.amount = amount;
    v.paid = paid;
    v.paidDate = paidDate;
    v.fee = fee;
    v.discount = discount;
    v.extra = extra;
    return v;
}

CustomerTotals totals(qint64 collected, qint64 discounts, qint64 extras, qint64 fees, qint64 balance,
                      const QDate& completion = {}) {
    return {collected, discounts, extras, fees, balance, completion};
}

}  // namespace

class TestCustomerTotals : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

    CustomerTotals stored(const QString& no) {
        Query q(t->db());
        q.sql("select 수금액, 할인액, 추가, 수수료, 잔액, 완납일 from 고객 where 고객번호 = :no").bind("no", no).open();
        if (!q.first())
            return {};
        return totals(q.number("수금액"), q.number("할인액"), q.number("추가"), q.number("수수료"), q.number("잔액"),
                      q.date("완납일"));
    }

private slots:
    void initTestCase() {
        t = new TestDatabase;
        SetClockForTests(QDateTime(QDate(2025, 6, 20), QTime(10, 0)));
    }
    void cleanupTestCase() { delete t; }
    void init() { StartClean(*t); }

    void computed_data() {
        QTest::addColumn<QVector<ScheduleLineValues>>("lines");
        QTest::addColumn<ContractAmounts>("contract");
        QTest::addColumn<CustomerTotals>("expect");
        const QDate jan(2025, 1, 10), feb(2025, 2, 10), mar(2025, 3, 10);
        ContractAmounts k;
        k.total = 400000;
        k.initialDiscount = 50000;
        k.downPayment = 50000;   // 할부원금 300,000
        QTest::newRow("owing") << QVector{line(100000, 97000, jan, 3000), line(100000, 0), line(100000, 0)} << k
                               << totals(100000, 0, 0, 3000, 200000);
        // a fee line (납부금액 0) counts its fee in 수금액; a discount without
        // payment counts too
        QTest::newRow("fee line and discount")
            << QVector{line(0, 0, feb, 1000), line(100000, 99000, jan, 0, 1000), line(200000, 0, {}, 0, 200000)} << k
            << totals(100000, 201000, 0, 1000, -1000, feb);
        QTest::newRow("paid off: the latest payment date")
            << QVector{line(100000, 100000, mar), line(100000, 100000, jan), line(100000, 90000, feb, 0, 0, 10000)}
            << k << totals(290000, 0, 10000, 0, 0, mar);
        QTest::newRow("paid off without a payment date")
            << QVector{line(300000, 0, {}, 0, 300000)} << k << totals(0, 300000, 0, 0, 0);
        ContractAmounts partial = k;
        partial.partialReturn = 200000;
        partial.partialReturnDate = QDate(2025, 4, 1);
        QTest::newRow("partial return: its date")
            << QVector{line(100000, 100000, mar), line(100000, 0), line(100000, 0)} << partial
            << totals(100000, 0, 0, 0, 0, partial.partialReturnDate);
        ContractAmounts full = partial;
        full.returnDate = QDate(2025, 5, 2);
        full.returned = 50000;
        QTest::newRow("full return: its date before the partial one")
            << QVector{line(50000, 50000, mar)} << full << totals(50000, 0, 0, 0, 0, full.returnDate);
        ContractAmounts large;
        large.total = 6000000000;
        QTest::newRow("beyond 32 bits") << QVector{line(3000000000, 3000000000, jan)} << large
                                        << totals(3000000000, 0, 0, 0, 3000000000);
    }
    void computed() {
        QFETCH(QVector<ScheduleLineValues>, lines);
        QFETCH(ContractAmounts, contract);
        QFETCH(CustomerTotals, expect);
        QCOMPARE(ComputeCustomerTotals(lines, contract), expect);
    }

    // The lines may not add up to the contract: three instalments of 100,000
    // paid on a contract of 350,000, and the line that collection entry
    // appended for the rest without its amount typed yet.  A giro payment of
    // 20,000 lands on that line.  By the sums of the lines the customer would
    // be overpaid by 20,000 and paid off on the payment date; by the contract
    // 30,000 is still owed, and that is what is stored.
    void balanceFollowsTheContractNotTheLineSums() {
        const QStringList lines{"1|2025-03-10|100,000|2025-03-10|2025-03-11|100,000|0|0|지로|0001|0|True|False",
                                "2|2025-04-10|100,000|2025-04-10|2025-04-11|100,000|0|0|지로|0001|0|True|False",
                                "3|2025-05-10|100,000|2025-05-10|2025-05-11|100,000|0|0|지로|0001|0|True|False",
                                "4|2025-06-10||||0|0|0|||0|False|False"};
        QVERIFY(AddCustomerWithSchedule(t->db(), "1010001", lines).ok());
        Query(t->db()).sql("update 고객 set 총금액 = 350000 where 고객번호 = '1010001'").exec();

        ScheduleEngine engine;
        TextGrid grid = sched::MakeGrid();
        const Result r = PostPayment(t->db(), engine, Giro("1010001", 20000, 0));
        QVERIFY2(r.ok(), qPrintable(r.message.text));
        ScheduleEngine::ShowLines(grid, engine.postedLines());   // a screen showing the schedule
        QCOMPARE(grid.cell(4, sched::Paid), QString("20,000"));

        qint64 lineSum = 0;
        for (int row = 1; row < grid.rowCount(); ++row)
            lineSum += sched::AmountAt(grid, row, sched::Amount);
        const CustomerTotals s = stored("1010001");
        QCOMPARE(lineSum - s.collected, qint64(-20000));   // the lines' own sum
        QCOMPARE(s, totals(320000, 0, 0, 0, 30000));        // the contract's
    }

    // The customer save, the collection save (F4) and the schedule engine's
    // save store the same totals for the same lines and contract, whatever
    // the sheet showed.
    void threeWritersStoreOneTotals_data() {
        QTest::addColumn<QString>("returnDate");
        QTest::addColumn<QString>("partialDate");
        QTest::addColumn<QString>("partialAmount");
        QTest::addColumn<CustomerTotals>("expect");
        // NewForm: 할부원금 900,000; 98,500 collected with a fee of 500; 추가 1,500
        QTest::newRow("owing") << "" << "" << "" << totals(98500, 0, 1500, 500, 800000);
        QTest::newRow("partial return") << "" << "2024-05-01" << "800,000"
                                        << totals(98500, 0, 1500, 500, 0, QDate(2024, 5, 1));
        QTest::newRow("full return") << "2024-06-30" << "" << ""
                                     << totals(98500, 0, 1500, 500, 0, QDate(2024, 6, 30));
    }
    void threeWritersStoreOneTotals() {
        QFETCH(QString, returnDate);
        QFETCH(QString, partialDate);
        QFETCH(QString, partialAmount);
        QFETCH(CustomerTotals, expect);
        using namespace entrytest;
        CustomerRecord f = NewForm();
        Put(f.sheet, sheet::ReturnDate.column, sheet::ReturnDate.row, returnDate);
        Put(f.sheet, sheet::PartialReturnDate.column, sheet::PartialReturnDate.row, partialDate);
        Put(f.sheet, sheet::PartialReturnAmount.column, sheet::PartialReturnAmount.row, partialAmount);
        if (!returnDate.isEmpty())
            f.returnedAmount = "800,000";
        // totals typed on the sheet that the lines do not give
        Put(f.sheet, sheet::Collected.column, sheet::Collected.row, "0");
        Put(f.sheet, sheet::Balance.column, sheet::Balance.row, "1");
        f.fee = 7;
        const SaveNewOutcome saved = CustomerWriter(t->db()).SaveNew(f, entrytest::WriteContext("123", "0001"), nullptr);
        QVERIFY2(saved.ok(), qPrintable(saved.message.text));
        QCOMPARE(stored("1230001"), expect);
        // the form shows what was stored
        QCOMPARE(Won::Parse(Cell(f.sheet, sheet::Balance.column, sheet::Balance.row), Won::Empty::Zero).value().value(), expect.balance);
        QCOMPARE(Won::Parse(Cell(f.sheet, sheet::Collected.column, sheet::Collected.row), Won::Empty::Zero).value().value(), expect.collected);
        QCOMPARE(f.fee, expect.fees);

        // F4 on the loaded customer, the sheet's and the stored totals off
        CustomerRecord loaded = *LoadCustomerRecord(t->db(), "1230001");
        Query(t->db()).sql("update 고객 set 잔액 = 5, 수금액 = 5, 완납일 = null").exec();
        ContractSheet s;
        s.grid() = loaded.sheet;
        s.txtBI = loaded.returnedAmount;
        s.setText(sheet::Balance, "1");
        TextGrid g = loaded.schedule;
        CollectionEntry entry(s, g);
        const Result f4 =
            entry.save(t->db(), {"123", "0001", "홍길동", "0002", "0002", "0002", loaded.rowVersion}, nullptr);
        QVERIFY2(f4.ok(), qPrintable(f4.message.text));
        QCOMPARE(stored("1230001"), expect);
        QCOMPARE(Won::Parse(s.text(sheet::Balance), Won::Empty::Zero).value().value(), expect.balance);

        // the schedule engine
        Query(t->db()).sql("update 고객 set 잔액 = 5, 수금액 = 5, 완납일 = null").exec();
        ScheduleEngine engine;
        engine.ScheduleOfficeCode = "0002";
        TextGrid lines = sched::MakeGrid();
        QVERIFY(engine.LoadSchedule(t->db(), lines, "1230001").ok());
        QVERIFY(engine.SaveSchedule(t->db(), lines, "1230001", 1).ok());
        QCOMPARE(stored("1230001"), expect);
    }

    // A posted payment beyond 32 bits reaches the line and the totals whole.
    void largePayment() {
        QVERIFY(AddCustomerWithSchedule(t->db(), "1010002", {"1|2025-05-10|5,000,000,000|||0|0|0|||0|False|False"})
                    .ok());
        ScheduleEngine engine;
        TextGrid grid = sched::MakeGrid();
        QVERIFY(PostPayment(t->db(), engine, Giro("1010002", 5000000000, 1000)).ok());
        ScheduleEngine::ShowLines(grid, engine.postedLines());
        QCOMPARE(stored("1010002"), totals(5000000000, 0, 0, 1000, 0, QDate(2025, 6, 18)));
        Query q(t->db());
        q.sql("select 납부금액, 수수료, 납부 from 고객할부 where 고객번호 = '1010002'").open();
        QVERIFY(q.first());
        QCOMPARE(q.number("납부금액"), qint64(4999999000));
        QCOMPARE(grid.cell(1, sched::Paid), QString("4,999,999,000"));
        QCOMPARE(grid.cell(1, sched::PaidMark), QString("True"));
    }
};

QTEST_GUILESS_MAIN(TestCustomerTotals)
#include "ledger/tests/test_customer_totals.moc"
