// The call log of the entry screen: new calls, rewriting a listed call's
// text, the customer's state written with the call in one transaction, and
// the list newest first.
#include "ledger/call_log.h"
#include "ledger/tests/entry_test_support.h"
#include "testing/test_database.h"

#include <QtTest>

using namespace entrytest;

// Each test puts in its own customer and calls and then goes through CallLog, checking both the
// returned outcome and the stored rows. The database object lives for the whole run, while init()
// empties it before every test and every data row, so no case sees the rows of another.
class TestCallLog : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

    // The state starts at '0', so the 5 that entry() carries is visible once a save has written
    // it.
    void customer(const QString& no, const QString& office = "0002") {
        Query q(t->db());
        q.sql("insert into 고객 (사업장코드, 고객번호, 고객명, 통화결과) values (:o, :no, '통화고객', '0')")
            .bind("o", office)
            .bind("no", no)
            .exec();
    }
    // The promise date and result 3 differ from what entry() carries (no promise, result 2), so a
    // rewrite that touched more than the text would show up in the checks.
    void storedCall(const QString& no, const QString& office, const QString& day, const QString& time,
                    const QString& text) {
        Query q(t->db());
        q.sql("insert into 통화 (사업장코드, 고객번호, 통화날자, 통화시간, 상담자코드, 통화내용, 약속일자, 통화결과) "
              "values (:o, :no, :d, :t, 'C01', :x, '2024-07-10', '3')")
            .bind("o", office)
            .bind("no", no)
            .bind("d", DateParam(day))
            .bind("t", time)
            .bind("x", text)
            .exec();
    }
    // A fresh call: listedTime is not set. The number is typed with a dash while the rows hold
    // 1230001, so saving has to match the two forms. callState 2 belongs to the call's row and
    // customerState 5 to the customer's; seenVersion 0 is the version a newly inserted customer is
    // accepted with.
    CallEntry entry(const QString& text) {
        CallEntry e;
        e.customerNumber = "123-0001";
        e.officeCode = "0002";
        e.consultantCode = "C01";
        e.text = text;
        e.callDate = QDate(2024, 7, 1);
        e.callState = 2;
        e.customerState = 5;
        e.seenVersion = 0;
        return e;
    }
    // Reads 통화결과 of the customer, not the column of the same name in 통화, which holds the result of
    // a single call.
    QString stateOf(const QString& no) {
        Query q(t->db());
        q.sql("select 통화결과 from 고객 where 고객번호 = :no").bind("no", no).open();
        q.first();
        return q.text(0);
    }

private slots:
    void initTestCase() { t = new TestDatabase; }
    void cleanupTestCase() { delete t; }
    // The 59 seconds tell cutting off from rounding: the stored time must be 09:41, not 09:42. The
    // consultant row gives code C01 the name that the call list shows.
    void init() {
        t->clearAll();
        SetClockForTests(QDateTime(QDate(2024, 7, 1), QTime(9, 41, 59)));
        Query q(t->db());
        q.sql("insert into 상담 (상담코드, 상담자) values ('C01', '이상담')").exec();
    }

    // The third row separates two steps: removing the backticks leaves the outer blanks in
    // cleanedText, and only the stored text is trimmed as well, to "내일 입금".
    void freshEntryIsInserted_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("promise");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "입금 약속함" << true << "입금 약속함";
        QTest::newRow("no promise ticked") << "부재" << false << "부재";
        QTest::newRow("backticks removed, blanks trimmed") << "  `내일` 입금`  " << true << "내일 입금";
    }
    void freshEntryIsInserted() {
        QFETCH(QString, typed);
        QFETCH(bool, promise);
        QFETCH(QString, stored);
        customer("1230001");
        // A call of the same day and minute exists: a fresh entry still inserts.
        storedCall("1230001", "0002", "2024-07-01", "09:41", "먼저 통화");
        CallEntry e = entry(typed);
        if (promise)
            e.promise = QDate(2024, 7, 15);
        // Counts the questions put to the user. It must stay 0, because a fresh entry is inserted
        // without asking even though a call of that minute exists.
        int asked = 0;
        const CallSaveOutcome o = CallLog(t->db()).Save(e, [&](const LedgerQuestion&) { return ++asked, LedgerAnswer::Yes; });
        QVERIFY2(o.ok(), qPrintable(o.message.text));
        QCOMPARE(asked, 0);
        QCOMPARE(o.value.action, CallSaved::Action::Inserted);
        QCOMPARE(o.value.cleanedText, QString(typed).remove('`'));
        QCOMPARE(o.value.rowVersion, qint64(1));
        QCOMPARE(stateOf("1230001"), QString("5"));
        Query q(t->db());
        q.sql("select 통화내용, 통화시간, 약속일자, 통화결과, 상담자코드, 사업장코드 from 통화 "
              "where 고객번호 = '1230001' and 통화내용 <> '먼저 통화'").open();
        // The query leaves out the call stored beforehand, so one row here means exactly one
        // insert; the returned list further down holds both calls.
        QCOMPARE(q.rowCount(), 1);
        q.first();
        QCOMPARE(q.text("통화내용"), stored);
        QCOMPARE(q.text("통화시간"), QString("09:41"));   // the moment of saving, minutes only
        QCOMPARE(q.text("약속일자"), promise ? QString("2024-07-15") : QString());
        QCOMPARE(q.text("통화결과"), QString("2"));
        QCOMPARE(q.text("상담자코드"), QString("C01"));
        QCOMPARE(o.value.calls.size(), 2);
        QCOMPARE(o.value.calls[0].consultant, QString("이상담"));
    }

    // A call picked from the list is found by customer, date and time, even
    // when another workplace wrote it.
    void listedCallAnswered_data() {
        // The text column is the content expected in the database afterwards. For "yes" it is also
        // what gets typed; for "no" it is the original text, and something else is typed that must
        // not be stored.
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("calls");
        QTest::addColumn<int>("action");
        QTest::newRow("yes rewrites text only") << true << "0002" << " 고친 내용 " << 1
                                                << int(CallSaved::Action::TextRewritten);
        QTest::newRow("call of another workplace") << true << "0009" << "고친 내용" << 1
                                                   << int(CallSaved::Action::TextRewritten);
        QTest::newRow("no writes the state only") << false << "0002" << "원래 내용" << 1
                                                  << int(CallSaved::Action::StateOnly);
    }
    void listedCallAnswered() {
        QFETCH(bool, yes);
        QFETCH(QString, office);
        QFETCH(QString, text);
        QFETCH(int, calls);
        QFETCH(int, action);
        customer("1230001");
        storedCall("1230001", office, "2024-06-20", "15:07", "원래 내용");
        CallLog log(t->db());
        const TextGrid list = CallListGrid(log.List("1230001"));
        // Grid row 0 is the heading, so the first call is in row 1.
        const std::optional<ListedCall> picked = CallFromListRow(list, 1);
        QVERIFY(picked);
        CallEntry e = entry(yes ? text : QString("무시될 내용"));
        // The picked date and time identify the stored call. They replace the default date of
        // entry(), and a set listedTime is what makes saving ask before it rewrites.
        e.callDate = picked->date;
        e.listedTime = picked->time;
        QStringList questions;
        const CallSaveOutcome o = log.Save(e, [&](const LedgerQuestion& m) {
            questions << m.text + "/" + m.caption;
            return yes ? LedgerAnswer::Yes : LedgerAnswer::No;
        });
        QVERIFY2(o.ok(), qPrintable(o.message.text));
        QCOMPARE(questions, QStringList{"기존 통화 내역을 수정하시겠습니까?/통화 내역"});
        QCOMPARE(int(o.value.action), action);
        // The customer's state is written after either answer; "No" holds back only the change to
        // the call.
        QCOMPARE(stateOf("1230001"), QString("5"));
        Query q(t->db());
        q.sql("select 통화내용, 통화시간, 약속일자, 통화결과, 사업장코드 from 통화 where 고객번호 = '1230001'").open();
        QCOMPARE(q.rowCount(), calls);
        q.first();
        QCOMPARE(q.text("통화내용"), text);          // not trimmed when rewritten
        // The rewritten call keeps its own time, 15:07, and does not take the clock's 09:41;
        // promise, result and workplace stay as stored too.
        QCOMPARE(q.text("통화시간"), QString("15:07"));
        QCOMPARE(q.text("약속일자"), QString("2024-07-10"));
        QCOMPARE(q.text("통화결과"), QString("3"));
        QCOMPARE(q.text("사업장코드"), office);
        QCOMPARE(o.value.calls.isEmpty(), !yes);           // "No" does not reload the list
    }

    // The first three cases are turned down for the entry itself: no number, an unknown number,
    // and version 4 against a customer still at 0. The last is a valid entry that fails at the
    // step named 통화.
    void refusalsWriteNothing_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<qint64>("seen");
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<int>("status");
        QTest::newRow("number fields empty") << "" << qint64(0) << "" << int(Result::Status::Refused);
        QTest::newRow("no such customer") << "123-0077" << qint64(0) << "" << int(Result::Status::Refused);
        QTest::newRow("changed by another desk") << "123-0001" << qint64(4) << "" << int(Result::Status::Conflict);
        QTest::newRow("server refuses the call") << "123-0001" << qint64(0) << "통화" << int(Result::Status::Failed);
    }
    // The snapshot is taken after the customer is inserted, so any difference comes from Save. The
    // DbError thrown in the hook must come back as status Failed instead of leaving Save, and the
    // outcome must still carry the version the caller passed in.
    void refusalsWriteNothing() {
        QFETCH(QString, number);
        QFETCH(qint64, seen);
        QFETCH(QString, failAt);
        QFETCH(int, status);
        customer("1230001");
        const auto before = Snapshot(t->db());
        CallEntry e = entry("내용");
        e.customerNumber = number;
        e.seenVersion = seen;
        CallLog log(t->db());
        log.setStepHook([&](const QString& s) {
            if (s == failAt)
                throw DbError("injected failure");
        });
        const CallSaveOutcome o = log.Save(e, [](const LedgerQuestion&) { return LedgerAnswer::Yes; });
        QCOMPARE(int(o.status), status);
        QCOMPARE(Snapshot(t->db()), before);   // the state did not change either
        QCOMPARE(o.value.rowVersion, seen);
    }

    // An empty list still gives two grid rows, the heading and a blank line, and picking the blank
    // line yields no call. The three calls are stored oldest first and must come back reversed: c
    // (June 2, 11:30) in row 1, b (09:00) in row 2 and a (June 1) in row 3.
    void listNewestFirstAndBlankRow() {
        customer("1230001");
        QCOMPARE(CallListGrid({}).rowCount(), 2);
        QVERIFY(!CallFromListRow(CallListGrid({}), 1));
        storedCall("1230001", "0002", "2024-06-01", "10:00", "a");
        storedCall("1230001", "0002", "2024-06-02", "09:00", "b");
        storedCall("1230001", "0002", "2024-06-02", "11:30", "c");
        const TextGrid g = CallListGrid(CallLog(t->db()).List("123-0001"));
        QCOMPARE(g.rowCount(), 4);
        QCOMPARE(g.row(1), (QStringList{"1", "2024-06-02", "11:30", "c", "이상담", "2024-07-10"}));
        QCOMPARE(g.cell(3, 3), QString("a"));
    }
};

QTEST_GUILESS_MAIN(TestCallLog)
#include "ledger/tests/test_call_log.moc"
