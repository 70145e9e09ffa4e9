// The customer entry screen's model without widgets, on both engines: a new
// customer's contract typed and saved, a stored customer loaded, a payment
// entered and saved, and the refusals that leave the stored customer as it
// was.
#include "core/helpers.h"
#include "core/won.h"
#include "ledger/customer_entry_model.h"
#include "ledger/customer_writer.h"
#include "ledger/schedule_grid.h"
#include "ledger/tests/entry_test_support.h"
#include "ledger/tests/schedule_test_rows.h"
#include "testing/test_database.h"

#include <QSignalSpy>
#include <QtTest>

using namespace entrytest;
namespace S = sheet;

namespace {

const QString kNumber = "7000001";

LedgerAsker Answer(LedgerAnswer a, int* asked = nullptr) {
    return [a, asked](const LedgerQuestion&) {
        if (asked)
            ++*asked;
        return a;
    };
}

// A contract of 1,200,000 in 12 months collected from the 10th of July.
void TypeContract(ContractSheet& s) {
    s.setText(S::SaleDate, "2024-06-28");
    s.setText(S::ReceiptDate, "2024-07-01");
    s.setText(S::CollectionDay, "2024-07-10");
    s.setText(S::Total, "1,200,000");
    s.setText(S::InitialDiscount, "0");
    s.setText(S::DownPayment, "0");
    s.setText(S::Principal, "1,200,000");
    s.setText(S::Months, "12");
    for (SheetCell c : {S::Collected, S::Discounts, S::Extras, S::Overdue})
        s.setText(c, "0");
    s.setText(S::Balance, "1,200,000");
}

}  // namespace

class TestCustomerEntryModel : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

    std::unique_ptr<CustomerEntryModel> desk(int grade = 1) {
        return std::make_unique<CustomerEntryModel>(CustomerEntryModel::Desk{&t->db(), grade, "0002", nullptr, nullptr});
    }

    // The typed new customer stored as the writer stores it (its first line
    // paid, the next ones open).
    void storeNewForm() {
        CustomerRecord f = NewForm();
        const SaveNewOutcome o = CustomerWriter(t->db()).SaveNew(f, WriteContext("700", "0001"), nullptr);
        QVERIFY2(o.ok(), qPrintable(o.message.text));
    }

    // A model with the stored customer on it, as a load puts it there.
    std::unique_ptr<CustomerEntryModel> loaded(int grade = 1) {
        auto m = desk(grade);
        const auto r = m->findCustomer(kNumber, true);
        if (!r)
            qFatal("customer %s not found", qPrintable(kNumber));
        m->setMode(CustomerEntryModel::Mode::Existing);
        m->setCustomerOfficeCode(r->officeCode);
        m->showRecord(*r);
        return m;
    }

    QString storedText(const QString& sql) {
        Query q(t->db());
        q.sql(sql).bind("no", kNumber).open();
        q.first();
        return q.eof() ? QString() : q.text(0);
    }

private slots:
    void initTestCase() { t = new TestDatabase; }
    void cleanupTestCase() { delete t; }
    void init() {
        t->clearAll();
        SetClockForTests(QDateTime(QDate(2024, 7, 1), QTime(9, 0)));
    }

    // A new customer: the contract typed on the sheet spreads the schedule,
    // the save stores it, and another desk loads it back as it was.
    void newContractSavedAndLoadedBack() {
        auto m = desk();
        QSignalSpy modes(m.get(), &CustomerEntryModel::modeChanged);
        m->startNewCustomer();
        QCOMPARE(modes.count(), 1);
        QCOMPARE(m->mode(), CustomerEntryModel::Mode::New);
        TypeContract(m->sheet());
        QSignalSpy changed(m.get(), &CustomerEntryModel::changed);
        const SheetStep st = m->sheetEnter(S::CollectionDay, {});
        QVERIFY(st.result.ok());
        QVERIFY(changed.count() >= 1);
        QCOMPARE(m->sheet().text(S::Monthly), QString("100,000"));
        QCOMPARE(m->schedule().rowCount(), 13);
        QCOMPARE(m->schedule().cell(12, sched::Due), QString("2025-06-10"));

        CustomerRecord form = NewForm();
        form.number = kNumber;
        form.extraProducts.clear();
        form.extraSellers.clear();
        m->fillContract(form);
        QCOMPARE(form.rowVersion, qint64(0));   // nothing loaded: no version to write over
        const SaveNewOutcome o = m->saveNew(form, WriteContext("700", "0001"));
        QVERIFY2(o.ok(), qPrintable(o.message.text));
        QCOMPARE(o.value.savedNumber, kNumber);
        QVERIFY(m->rowVersion().has_value());

        auto other = desk();
        QVERIFY(!other->fromOldData());
        const auto r = other->findCustomer("700-0001", true);
        QVERIFY(r);
        QVERIFY(other->fromOldData());
        other->showRecord(*r);
        QCOMPARE(other->loadedNumber(), kNumber);
        QCOMPARE(other->sheet().text(S::Total), QString("1,200,000"));
        QCOMPARE(other->sheet().text(S::Monthly), QString("100,000"));
        QCOMPARE(other->schedule().cell(1, sched::Due), QString("2024-07-10"));
        QCOMPARE(other->schedule().cell(12, sched::Amount), QString("100,000"));
        QCOMPARE(other->rowVersion(), m->rowVersion());
    }

    void freeNumberFindsNothing() {
        auto m = desk();
        QVERIFY(!m->findCustomer("7009999", true));
        QVERIFY(!m->fromOldData());
    }

    // A payment typed on the first open line, confirmed and saved (F4): the
    // line and the sheet's totals are stored, and a reload shows them.
    void paymentEnteredAndSaved() {
        storeNewForm();
        auto m = loaded();
        const std::optional<qint64> before = m->rowVersion();
        const EntryStep start = m->startCollection();
        QCOMPARE(start.next, EntryStep::Next::GoTo);
        QCOMPARE(start.row, 2);
        QCOMPARE(start.column, int(sched::PaidDate));
        const QString collectedBefore = m->sheet().text(S::Collected);
        m->schedule().setCell(2, sched::PaidDate, "240630");
        const EntryStep date = m->confirmScheduleCell(2, sched::PaidDate);
        QVERIFY(date.result.ok());
        QCOMPARE(m->schedule().cell(2, sched::Paid), QString("100,000"));
        QVERIFY(m->confirmScheduleCell(2, sched::Paid).result.ok());
        const QString collected = m->sheet().text(S::Collected);
        QCOMPARE(Won::Parse(collected, Won::Empty::Zero).value().value(), Won::Parse(collectedBefore, Won::Empty::Zero).value().value() + 100000);

        const CustomerEntryModel::ScheduleSave saved = m->saveSchedule("700", "0001", "홍길동", "0002");
        QVERIFY2(saved.result.ok(), qPrintable(saved.result.message.text));
        QVERIFY(m->rowVersion() != before);

        auto again = loaded();
        QCOMPARE(again->schedule().cell(2, sched::PaidDate), QString("2024-06-30"));
        QCOMPARE(again->schedule().cell(2, sched::Paid), QString("100,000"));
        QCOMPARE(again->sheet().text(S::Collected), collected);
        QCOMPARE(again->rowVersion(), m->rowVersion());
    }

    // Refusals: each leaves every table as it was.
    void scheduleSaveOverAnotherDesksChangeRefused() {
        storeNewForm();
        auto m = loaded();
        {
            Query q(t->db());
            q.sql("update 고객 set 행버전 = 행버전 + 1 where 고객번호 = :no").bind("no", kNumber).exec();
        }
        m->schedule().setCell(2, sched::PaidDate, "240630");
        m->confirmScheduleCell(2, sched::PaidDate);
        m->confirmScheduleCell(2, sched::Paid);
        const auto snapshot = Snapshot(t->db());
        const CustomerEntryModel::ScheduleSave saved = m->saveSchedule("700", "0001", "홍길동", "0002");
        QCOMPARE(saved.result.status, Result::Status::Conflict);
        QVERIFY(!saved.result.message.isEmpty());
        QCOMPARE(Snapshot(t->db()), snapshot);
    }

    void scheduleSaveNeedsANumber() {
        storeNewForm();
        auto m = loaded();
        const auto snapshot = Snapshot(t->db());
        const CustomerEntryModel::ScheduleSave saved = m->saveSchedule("", "", "홍길동", "0002");
        QVERIFY(!saved.result.ok());
        QCOMPARE(saved.result.message.text, QString("고객번호를 입력하십시오"));
        QCOMPARE(Snapshot(t->db()), snapshot);
    }

    // Grades without collection entry save no schedule.
    void scheduleSaveNeedsTheGrade() {
        storeNewForm();
        auto m = loaded(5);
        QVERIFY(!m->collectionAllowed());
        QVERIFY(!m->contractEditable());
        const auto snapshot = Snapshot(t->db());
        m->saveSchedule("700", "0001", "홍길동", "0002");
        QCOMPARE(Snapshot(t->db()), snapshot);
    }

    // Another number typed over the customer on screen: the delete names
    // both and asks nothing; a modify writes nothing of the customer on
    // screen onto that number.
    void deleteOfAnotherNumberRefused() {
        storeNewForm();
        auto m = loaded();
        const auto snapshot = Snapshot(t->db());
        int asked = 0;
        const Result r = m->remove("700", "0002", Answer(LedgerAnswer::Yes, &asked));
        QCOMPARE(r.status, Result::Status::Refused);
        QVERIFY(r.message.text.contains("700-0001"));
        QVERIFY(r.message.text.contains("700-0002"));
        QCOMPARE(asked, 0);
        QCOMPARE(Snapshot(t->db()), snapshot);
    }

    void modifyOfAnotherNumberRefused() {
        storeNewForm();
        scheduletest::AddCustomer(t->db(), "7000002");
        auto m = loaded();
        QCOMPARE(m->versionForWrite("7000002"), std::optional<qint64>(-1));
        CustomerRecord form = NewForm();
        form.number = "7000002";
        m->fillContract(form);
        const auto snapshot = Snapshot(t->db());
        const ModifyOutcome o = m->modify(form, WriteContext("700", "0002"));
        QVERIFY(!o.ok());
        QCOMPARE(Snapshot(t->db()), snapshot);
    }

    void deleteOfTheLoadedCustomer() {
        storeNewForm();
        auto m = loaded();
        const Result r = m->remove("700", "0001", Answer(LedgerAnswer::Yes));
        QVERIFY2(r.ok(), qPrintable(r.message.text));
        QCOMPARE(Count(t->db(), "고객", kNumber), 0);
    }

    // Another number for a new customer keeps the contract typed so far
    // (not its seller and canvasser); a loaded customer's never carries over.
    void clearingKeepsOnlyANewCustomersContract_data() {
        QTest::addColumn<bool>("fromLoaded");
        QTest::newRow("new customer") << false;
        QTest::newRow("loaded customer") << true;
    }
    void clearingKeepsOnlyANewCustomersContract() {
        QFETCH(bool, fromLoaded);
        if (fromLoaded)
            storeNewForm();
        auto m = fromLoaded ? loaded() : desk();
        if (!fromLoaded) {
            TypeContract(m->sheet());
            m->sheet().setText(S::SellerName, "김판매");
            m->sheet().setText(S::CanvasserName, "이섭외");
        }
        QVERIFY(!m->sheet().text(S::Total).isEmpty());
        m->clearCustomer();
        QCOMPARE(m->sheet().text(S::Total).isEmpty(), fromLoaded);
        QVERIFY(m->sheet().text(S::SellerName).isEmpty());
        QVERIFY(m->sheet().text(S::CanvasserName).isEmpty());
        QVERIFY(m->loadedNumber().isEmpty());
        QVERIFY(!m->rowVersion());
    }

    // The workplaces of the desk, read by column name.
    void ownCompaniesByName() {
        Query q(t->db());
        q.sql("insert into 자사 (업체명, 대표자, 우편번호, 주소, 사업장코드, 은행) values (:n, '대표', '110-011', '서울', :c, '국민')")
            .bind("n", "한빛상사")
            .bind("c", "0003")
            .exec();
        const QVector<CompanyProfile> rows = desk()->ownCompanies();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].office, QString("0003"));
        QCOMPARE(rows[0].bank, QString("국민"));
        const QStringList fields = rows[0].fullLine().split(" | ");
        QCOMPARE(fields.size(), 16);
        QCOMPARE(fields[0], QString("한빛상사"));
        QCOMPARE(fields[2], QString("110-011"));
        QCOMPARE(fields[3], QString("서울"));
        QCOMPARE(fields[15], QString("0003"));
    }
};

QTEST_GUILESS_MAIN(TestCustomerEntryModel)
#include "ledger/tests/test_customer_entry_model.moc"
