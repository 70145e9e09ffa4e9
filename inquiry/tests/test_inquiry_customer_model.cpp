// The inquiry screen's shown customer without widgets: a customer read by
// number (summary, schedule, lists, the first unpaid instalment), a number
// that has none, clearing, the picks of the gift and call tabs, the lists
// read again after a write, and a delete told before the clearing.
#include "core/db.h"
#include "core/helpers.h"
#include "inquiry/inquiry_customer_model.h"
#include "inquiry/inquiry_writes.h"
#include "testing/test_database.h"

#include <QSignalSpy>
#include <QtTest>

class TestInquiryCustomerModel : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

    // The signals of the model in the order they came.
    static void record(InquiryCustomerModel& m, QStringList* log) {
        QObject::connect(&m, &InquiryCustomerModel::customerChanged, &m,
                         [log](const QString& n) { *log << "customer " + n; });
        QObject::connect(&m, &InquiryCustomerModel::customerDeleted, &m,
                         [log](const QString& n) { *log << "deleted " + n; });
        QObject::connect(&m, &InquiryCustomerModel::listsChanged, &m, [log] { *log << "lists"; });
        QObject::connect(&m, &InquiryCustomerModel::callsChanged, &m, [log] { *log << "calls"; });
    }

private slots:
    void initTestCase() { t = new TestDatabase; }
    void cleanupTestCase() { delete t; }
    void init() {
        t->clearAll();
        SetClockForTests(QDateTime(QDate(2024, 6, 10), QTime(10, 0, 0)));
        t->exec("insert into 담당 (담당코드, 담당명) values ('0011', 'Seller')");
        t->exec("insert into 고객 (고객번호, 고객명, 사업장코드, 판매자코드, 판매일, 통화결과, 잔액, 수금액, 총금액) values "
                "('1230001', 'Kim', '0001', '0011', '2024-01-05', '0', 26000, 4000, 30000), "
                "('1230002', 'Lee', '', '', null, '0', 0, 0, 0)");
        t->exec("insert into 고객할부 (고객번호, 회수, 예정일, 금액, 납부금액, 납부) values "
                "('1230001', 1, '2024-05-09', 10000, 4000, :p0), ('1230001', 2, '2024-06-09', 10000, 0, :p1), "
                "('1230001', 3, '2024-07-09', 10000, 0, :p1)",
                {true, false});
        t->exec("insert into 상황 (고객번호, 작업일, 작업상황) values ('1230001', '2024-05-01', 'old'), "
                "('1230001', '2024-06-01', 'new')");
        t->exec("insert into 사은품 (고객번호, Row, 발송일, 품목, 수량) values ('1230001', 1, '2024-04-02', 'cup', 2)");
        t->exec("insert into 통화 (고객번호, 통화날자, 통화시간, 통화내용) values "
                "('1230001', '2024-06-01', '09:30', 'hello'), ('1230001', '2024-06-03', '11:00', 'again')");
    }

    // A number with "-" shows its customer; one that has none changes
    // nothing; clearing leaves the captions only.
    void showsAndClears() {
        InquiryCustomerModel m(t->db());
        QStringList log;
        record(m, &log);
        QVERIFY(m.load("123-0001"));
        QCOMPARE(log, (QStringList{"customer 1230001", "lists", "calls"}));
        QCOMPARE(m.property("number").toString(), QString("1230001"));
        QVERIFY(m.property("shown").toBool());
        QCOMPARE(m.property("officeCode").toString(), QString("0001"));
        QCOMPARE(m.property("saleDate").toString(), QString("2024-01-05"));
        QCOMPARE(m.property("sellerCode").toString(), QString("0011"));
        QCOMPARE(m.summary().cell(0, 0), QString("판 매 일"));
        QCOMPARE(m.summary().cell(0, 3), QString("Seller"));
        QCOMPARE(m.summary().cell(3, 6), QString("30,000"));         // the schedule's sum
        QCOMPARE(m.summary().cell(4, 8), QString("16,000"));         // due before today, less paid
        QCOMPARE(m.schedule().rowCount(), 4);
        QCOMPARE(m.states().size(), 2);
        QVERIFY((m.states() == QVector<StatusRow>{{"2024-06-01", "new"}, {"2024-05-01", "old"}}));
        QCOMPARE(m.gifts().size(), 1);
        QCOMPARE(m.calls().size(), 2);
        QCOMPARE(m.callGrid().cell(1, 3), QString("again"));
        const auto due = m.firstUnpaid();
        QVERIFY(due);
        QCOMPARE(due->dueDate, QString("2024-06-09"));
        QCOMPARE(due->amount, Won(16000));
        // the version a write leaves is the one the next read holds
        qint64 version = m.rowVersion();
        QVERIFY(InquiryWriter(t->db()).SaveNote("1230001", "memo", &version).ok());
        QVERIFY(version != m.rowVersion());
        QVERIFY(m.load("1230001"));
        QCOMPARE(m.rowVersion(), version);
        QCOMPARE(m.record().note, QString("memo"));

        log.clear();
        QVERIFY(!m.load("999-9999"));
        QVERIFY(log.isEmpty());
        QCOMPARE(m.number(), QString("1230001"));

        QVERIFY(m.load("1230002"));
        QCOMPARE(m.officeCode(), QString("0002"));   // a row without workplace
        QCOMPARE(m.firstUnpaid()->dueDate, QString());  // the empty line of no schedule
        QCOMPARE(m.firstUnpaid()->amount, Won(0));

        log.clear();
        m.clear();
        QCOMPARE(log, (QStringList{"customer ", "lists", "calls"}));
        QVERIFY(!m.isShown());
        QCOMPARE(m.summary().cell(5, 7), QString("일시불금"));
        QCOMPARE(m.summary().cell(0, 3), QString());
        QCOMPARE(m.schedule().rowCount(), CustomerRecord::EmptySchedule().rowCount());
        QCOMPARE(m.callGrid().rowCount(), 2);
        QVERIFY(m.states().isEmpty() && m.gifts().isEmpty() && m.calls().isEmpty());
        QCOMPARE(m.rowVersion(), qint64(0));
    }

    // The tabs' picks: rows outside the lists pick nothing; the call pick
    // holds the call's full time until dropped or another customer is shown;
    // a gift written shows once the lists are read again.
    void picksAndReloads() {
        InquiryCustomerModel m(t->db());
        QVERIFY(m.load("1230001"));
        QVERIFY(!m.pickGift(1));
        QVERIFY(!m.pickGift(-1));
        QVERIFY(!m.pickedGiftDate().isValid());
        QSignalSpy gift(&m, &InquiryCustomerModel::giftPicked);
        QCOMPARE(m.pickGift(0)->item, QString("cup"));
        QCOMPARE(m.pickedGiftDate(), QDate(2024, 4, 2));
        QCOMPARE(gift.size(), 1);

        QVERIFY(!m.pickCall(2));
        QVERIFY(!m.property("callPicked").toBool());
        QCOMPARE(m.pickCall(1)->content, QString("hello"));
        QVERIFY(m.callPicked());
        QCOMPARE(m.pickedCallTime(), QString("09:30"));
        m.reloadCalls();
        QVERIFY(m.callPicked());
        m.dropCallPick();
        QVERIFY(!m.callPicked());
        m.pickCall(0);
        QVERIFY(m.load("1230001"));
        QVERIFY(!m.callPicked());

        GiftEntry e;
        e.number = "1230001";
        e.office = "0001";
        e.sendDate = QDate(2024, 6, 10);
        e.item = "pen";
        QVERIFY(InquiryWriter(t->db()).SaveGift(e, [](const LedgerQuestion&) { return LedgerAnswer::No; }).ok());
        t->exec("insert into 상황 (고객번호, 작업일, 작업상황) values ('1230001', '2024-06-10', 'today')");
        QCOMPARE(m.gifts().size(), 1);
        QSignalSpy lists(&m, &InquiryCustomerModel::listsChanged);
        m.reloadLists();
        QCOMPARE(lists.size(), 1);
        QCOMPARE(m.gifts().size(), 2);
        QCOMPARE(m.gifts().last().item, QString("pen"));
        QCOMPARE(m.states().first().text, QString("today"));
    }

    // A deleted customer is told by number before the model shows none.
    void deleteToldFirst() {
        InquiryCustomerModel m(t->db());
        QVERIFY(m.load("1230001"));
        QStringList log;
        record(m, &log);
        m.forgetDeleted();
        QCOMPARE(log, (QStringList{"deleted 1230001", "customer ", "lists", "calls"}));
        QVERIFY(!m.isShown());
    }
};

QTEST_GUILESS_MAIN(TestInquiryCustomerModel)
#include "inquiry/tests/test_inquiry_customer_model.moc"
