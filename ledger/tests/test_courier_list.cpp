// The courier-new list: which customers it lists and with which address,
// the row bookkeeping when a customer is completed, and the full row that
// completing a customer starts from.
#include "ledger/courier_list.h"
#include "ledger/tests/entry_test_support.h"
#include "testing/test_database.h"

#include <QtTest>

using namespace entrytest;

class TestCourierList : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

private slots:
    void initTestCase() { t = new TestDatabase; }
    void cleanupTestCase() { delete t; }
    void init() { t->clearAll(); }

    void emptyListKeepsOneBlankRow() {
        const TextGrid list = courier::LoadList(t->db());
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.row(0), courier::Header());
        QVERIFY(courier::IsBlankRow(list, 1));
        QVERIFY(!courier::LoadRowCustomer(t->db(), list, 1));
    }

    // The address shown is the one the first digit of 우송지 names.
    void addressChosenByMailingDigit_data() {
        QTest::addColumn<QString>("mailTo");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("zip");
        QTest::newRow("1") << "111" << "주소 하나" << "";
        QTest::newRow("212") << "212" << "주소 둘" << "200-001";
        QTest::newRow("empty") << "" << "주소 셋" << "";
        QTest::newRow("9") << "9" << "주소 셋" << "";
    }
    void addressChosenByMailingDigit() {
        QFETCH(QString, mailTo);
        QFETCH(QString, address);
        QFETCH(QString, zip);
        InsertCourierCustomer(t->db(), "7000001", "가택배", mailTo);
        const TextGrid list = courier::LoadList(t->db());
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.cell(1, courier::No), QString("1"));
        QCOMPARE(list.cell(1, courier::Number), QString("700-0001"));
        QCOMPARE(list.cell(1, courier::Address), address);
        QCOMPARE(list.cell(1, courier::Zip), zip);
        QCOMPARE(list.cell(1, courier::MailTo), mailTo);
        QCOMPARE(list.cell(1, courier::CanvasserCode), QString("S001"));
    }

    // Only customers without a contract, by number, whatever their workplace.
    void listsOnlyCustomersWithoutContract() {
        InsertCourierCustomer(t->db(), "7000003", "다", "1");
        InsertCourierCustomer(t->db(), "7000001", "가", "1");
        InsertCourierCustomer(t->db(), "7000002", "나", "1");
        Query q(t->db());
        q.sql("update 고객 set 총금액 = 500000, 사업장코드 = '0009' where 고객번호 = '7000002'").exec();
        q.sql("update 고객 set 사업장코드 = '0009' where 고객번호 = '7000003'").exec();
        const TextGrid list = courier::LoadList(t->db());
        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(list.cell(1, courier::Number), QString("700-0001"));
        QCOMPARE(list.cell(2, courier::Number), QString("700-0003"));
        QCOMPARE(courier::FindRow(list, "7000003"), 2);
        QCOMPARE(courier::FindRow(list, "700-0003"), 2);
        QCOMPARE(courier::FindRow(list, "7000002"), -1);
    }

    // Completing rows one after another: the next row moves up, numbering
    // starts again from 1; after the last one the blank row is current.
    void removingRowsRenumbers() {
        for (int i = 1; i <= 3; ++i)
            InsertCourierCustomer(t->db(), QString("700000%1").arg(i), "택배", "1");
        TextGrid list = courier::LoadList(t->db());
        courier::RemoveRow(list, 1);
        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(list.cell(1, courier::No), QString("1"));
        QCOMPARE(list.cell(1, courier::Number), QString("700-0002"));
        QCOMPARE(courier::RowAfterRemoval(list, 1), 1);
        courier::RemoveRow(list, 2);
        QCOMPARE(courier::RowAfterRemoval(list, 2), 1);
        courier::RemoveRow(list, 1);
        QCOMPARE(list.rowCount(), 2);
        QVERIFY(courier::IsBlankRow(list, 1));
        QCOMPARE(list.cell(1, courier::No), QString());
        QVERIFY(!courier::LoadRowCustomer(t->db(), list, courier::RowAfterRemoval(list, 1)));
    }

    // The form gets the whole stored row, payer number and version included.
    void rowCustomerIsTheFullRow() {
        InsertCourierCustomer(t->db(), "7000001", "가택배", "212");
        Query q(t->db());
        q.sql("insert into 섭외 (섭외코드, 섭외자) values ('S001', '최섭외')").exec();
        const TextGrid list = courier::LoadList(t->db());
        const std::optional<CustomerRecord> r = courier::LoadRowCustomer(t->db(), list, 1);
        QVERIFY(r);
        QCOMPARE(r->number, QString("7000001"));
        QCOMPARE(r->payerNumber, QString("PAYER-9"));
        QCOMPARE(r->address[0], QString("주소 하나"));
        QCOMPARE(r->address[1], QString("주소 둘"));
        QCOMPARE(r->sheet.cell(2, 3), QString("최섭외"));
        QCOMPARE(r->rowVersion, qint64(0));
        // Deleted meanwhile by another desk: nothing to complete.
        q.sql("delete from 고객").exec();
        QVERIFY(!courier::LoadRowCustomer(t->db(), list, 1));
    }
};

QTEST_GUILESS_MAIN(TestCourierList)
#include "ledger/tests/test_courier_list.moc"
