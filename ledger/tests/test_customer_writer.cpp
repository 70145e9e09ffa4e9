// Saving, modifying and deleting customers on the entry screen, on both
// engines: what lands in which table, the refusals that write nothing, a
// failure in the middle of each write that leaves the database unchanged,
// and two desks on one customer or one prefix.
#include "ledger/courier_list.h"
#include "core/won.h"
#include "ledger/customer_loader.h"
#include "ledger/customer_writer.h"
#include "ledger/tests/entry_test_support.h"
#include "core/write_keys.h"
#include "testing/commit_drop_proxy.h"
#include "testing/test_database.h"

#include <QtTest>

using namespace entrytest;

// These tests hand forms to CustomerWriter as the entry screen would, then read the tables back
// with plain queries, so a wrong column shows even if the writer's own outcome looks right. One
// database, created in initTestCase, is shared by the slots and emptied before each run. New forms
// come from NewForm; tests of a modify start from saveAndLoad, because a stored record carries the
// row version that a modify depends on. Refusal, conflict and failure tests take a Snapshot just
// before the call and compare it afterwards, so a stray row in another table is noticed too.
class TestCustomerWriter : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

    // Saves the typed new customer and returns it as a load reads it.
    CustomerRecord saveAndLoad(const QString& number) {
        CustomerRecord f = NewForm();
        CustomerWriter w(t->db());
        // The first three characters are the prefix and the rest is the sequence: "1230001" is
        // saved as prefix "123" and sequence "0001".
        const SaveNewOutcome o = w.SaveNew(f, WriteContext(number.left(3), number.mid(3)), nullptr);
        // QVERIFY leaves its function with a bare return, which does not fit a helper that returns
        // a record. qFatal ends the whole run instead, so no test goes on with a customer that was
        // not stored.
        if (!o.ok())
            qFatal("save failed: %s", qPrintable(o.message.text));
        // The record is read again rather than returned from the form, so that it holds the stored
        // row version and the stored forms of the values.
        return *LoadCustomerRecord(t->db(), number);
    }

    // A stored customer with rows in every table that belongs to it.
    void fillEveryTable(const QString& no) {
        // The ordinary save fills 고객, 고객할부, 추가품목 and 추가담당; the statements below add what a save
        // does not write. The returned record is not needed here.
        saveAndLoad(no);
        // The first eight statements fill the remaining tables of customerTables(). The last two,
        // 카드 and 수금불능, are left out of that list on purpose of the delete test, which expects
        // their rows to survive the customer.
        const QStringList statements = {
            "insert into 통화 (사업장코드, 고객번호, 통화날자, 통화시간, 통화내용, 통화결과) values ('0002', :no, '2024-05-01', '10:00', 'x', '0')",
            "insert into 사은품 (고객번호, Row, 발송일, 품목, 수량) values (:no, 1, '2024-05-01', '수건', 1)",
            "insert into 상황 (사업장코드, 고객번호, 작업일, 작업상황) values ('0002', :no, '2024-05-01', '독촉장 발송')",
            "insert into 수정기록 (고객번호, 수정일자) values (:no, '2024-05-01')",
            "insert into 강제집행 (사업장코드, 고객번호, 사건번호) values ('0002', :no, '2024가1')",
            "insert into 법비용 (사업장코드, 고객번호, 차수, 송달료) values ('0002', :no, 1, 5000)",
            "insert into 시효 (사업장코드, 고객번호, 소멸일) values ('0002', :no, '2030-01-01')",
            "insert into 사건 (사업장코드, 고객번호, 사건번호) values ('0002', :no, '2024가1')",
            "insert into 카드 (사업장코드, 고객번호, 결제구분, 금액) values ('0002', :no, 'CARD', 1000)",
            "insert into 수금불능 (고객번호, 납부금액) values (:no, 1000)",
        };
        for (const QString& s : statements) {
            Query q(t->db());
            q.sql(s).bind("no", no).exec();
        }
    }

    // A step hook: the first time this desk comes to write 고객, the other
    // desk stores `number` first.
    static WriteStepHook otherDeskTakes(DbConnection& other, const QString& number) {
        // `taken` lives inside the hook and survives between calls. When the save is tried again
        // under the next number it reaches 고객 a second time; without the flag the hook would
        // insert the same number again and fail on its own duplicate. The connection is captured
        // by reference, so it must outlive the writer that holds the hook, while the number is
        // copied.
        return [&other, number, taken = false](const QString& s) mutable {
            if (s == "고객" && !taken) {
                taken = true;
                // The row goes in over the other connection, so rolling back this desk's
                // transaction does not remove it and the number stays taken.
                Query q(other);
                q.sql("insert into 고객 (사업장코드, 고객번호, 고객명) values ('0002', :no, '먼저')").bind("no", number).exec();
            }
        };
    }

    // The tables that a delete must empty for its customer. A table added to the delete belongs
    // here and in fillEveryTable as well, since the delete test first demands rows of the
    // neighbouring customer in each of them.
    static const QStringList& customerTables() {
        static const QStringList names = {"고객", "고객할부", "추가품목", "추가담당", "통화",   "사은품",
                                          "상황", "수정기록", "강제집행", "법비용",   "시효", "사건"};
        return names;
    }

private slots:
    void initTestCase() { t = new TestDatabase; }
    void cleanupTestCase() { delete t; }
    // Runs before each test function and each data row, which is why the tests can reuse 1230001
    // freely. The fixed clock is what lets the modify test expect exactly 2024-07-01 and 14:30:05
    // in the log row.
    void init() {
        t->clearAll();
        SetClockForTests(QDateTime(QDate(2024, 7, 1), QTime(14, 30, 5)));
    }

    // ------------------------------------------------------------ save new

    void saveNewWritesCustomerExtrasAndSchedule() {
        CustomerRecord f = NewForm();
        CustomerWriter w(t->db());
        // SaveNew takes the form by reference and writes into it; the checks at the end of this
        // test rely on that.
        const SaveNewOutcome o = w.SaveNew(f, WriteContext("123", "0001"), nullptr);
        QVERIFY2(o.ok(), qPrintable(o.message.text));
        QCOMPARE(o.value.path, SaveNewDone::Path::Inserted);
        QCOMPARE(o.value.savedNumber, QString("1230001"));
        QCOMPARE(o.value.next.sequence, QString("0002"));

        Query q(t->db());
        q.sql("select * from 고객 where 고객번호 = '1230001'").open();
        QVERIFY(q.first());
        QCOMPARE(q.text("사업장코드"), QString("0002"));
        QCOMPARE(q.text("주민번호"), QString("8501011234567"));
        QCOMPARE(q.text("주소1전화DD"), QString("02"));
        QCOMPARE(q.text("삐삐"), QString("010-3333-4444"));   // the second mobile reaches its column
        QCOMPARE(q.text("판매일"), QString("2024-03-05"));
        QCOMPARE(q.text("수금일"), QString("2024-04-10"));
        QCOMPARE(q.number("총금액"), qint64(1000000));
        QCOMPARE(q.number("월정액2"), qint64(0));
        QCOMPARE(q.number("개월"), qint64(9));
        QCOMPARE(q.number("추가"), qint64(1500));
        // Worked out from the contract and the lines: 1,000,000 less the 100,000 of 계약금 leaves
        // 900,000; less 98,500 collected, a fee of 500 included, and 1,500 of 추가 leaves 800,000.
        QCOMPARE(q.number("잔액"), qint64(800000));
        // Two flags in one text: the first digit is noDiscountSlip, the second holdMailings. The
        // personal modify below swaps both and expects "01".
        QCOMPARE(q.text("보류"), QString("10"));
        QCOMPARE(q.text("법처리"), QString("True"));
        QCOMPARE(q.text("신용조회"), QString("True"));
        // A column of 고객 that shares its name with a table. It reads 1 here with one extra seller
        // and 0 in the tests that clear the sellers; the seller's own row is counted in the table
        // further down.
        QCOMPARE(q.text("추가담당"), QString("1"));
        QCOMPARE(q.text("업무처리"), QString("2"));
        QCOMPARE(q.text("통화결과"), QString("0"));
        QCOMPARE(q.text("신규전화여부"), QString("0"));
        QCOMPARE(q.number("반입액"), qint64(0));
        QCOMPARE(q.number("수수료"), qint64(500));
        // A new row starts at version 0 and a modify raises it by one. The two-desk test depends
        // on this count to tell a stale form from a fresh one.
        QCOMPARE(q.number("행버전"), qint64(0));

        // Ordering by id gives the order of insertion, so the two checks below also hold the
        // products to the order they have on the form.
        q.sql("select 품목명, 품명코드, 사업장코드 from 추가품목 where 고객번호 = '1230001' order by id").open();
        QCOMPARE(q.rowCount(), 2);
        q.first();
        QCOMPARE(q.text("품목명"), QString("정수기 필터"));
        q.next();
        QCOMPARE(q.text("품명코드"), QString("P003"));
        QCOMPARE(Count(t->db(), "추가담당", "1230001"), 1);

        // Three lines; the blank line is not written; payment dates are.
        q.sql("select 회수, 납부일자, 정리일자, 할인, 추가, 납부, 사업장코드 from 고객할부 "
              "where 고객번호 = '1230001' order by 회수").open();
        QCOMPARE(q.rowCount(), 3);
        q.first();
        QCOMPARE(q.text("납부일자"), QString("2024-04-10"));
        QCOMPARE(q.text("정리일자"), QString("2024-04-12"));
        QCOMPARE(q.text("납부"), QString("True"));
        q.next();
        QCOMPARE(q.number("할인"), qint64(0));
        QCOMPARE(q.number("추가"), qint64(1500));
        // The second line is unpaid: its empty date cell must become a null, not an empty text or
        // some default date.
        QVERIFY(q.isNull("납부일자"));

        // The form shows the zeros that were written.
        QCOMPARE(Cell(f.sheet, 6, 1), QString("0"));
        QCOMPARE(Cell(f.sheet, 8, 4), QString("0"));
        QCOMPARE(f.schedule.cell(2, 6), QString("0"));
        QCOMPARE(f.schedule.cell(2, 11), QString("False"));
        // The blank fourth line must stay blank on the form too; zeros filled in there would make
        // it look like a line that had been stored.
        QVERIFY(f.schedule.cell(4, 2).isEmpty());
    }

    // Every address, postal code, phone and the other contact fields reach
    // their own 고객 column, on a save and on a modify.
    void contactColumnsSavedAndModified() {
        // Each value is built from the tag, the field's name and its index, so no two fields hold
        // the same text and a pair of swapped columns cannot pass unnoticed. The tag differs
        // between save and modify, so a column the modify skipped would still show the old one.
        auto typeContacts = [](CustomerRecord& f, const QString& tag) {
            for (int i = 0; i < 3; ++i) {
                const QString n = QString::number(i + 1);
                f.address[i] = tag + "주소" + n;
                f.zipcode[i] = tag + "우편" + n;
                f.areaCode[i] = tag + "DD" + n;
                f.phone[i] = tag + "전화" + n;
            }
            f.mobile = tag + "휴대폰";
            f.mobile2 = tag + "삐삐";
            f.head = tag + "세대주";
            f.workplace = tag + "직장";
            f.mailTo = tag + "우송";
        };
        // Reads the columns in a fixed order: address, postal code, area code and phone for 1 to
        // 3, then the five single fields. The names come from the pattern, so "주소%1우편" with 2 is
        // 주소2우편.
        auto stored = [&] {
            Query q(t->db());
            q.sql("select * from 고객 where 고객번호 = '1230001'").open();
            q.first();
            QStringList values;
            for (int i = 1; i <= 3; ++i)
                for (const char* c : {"주소%1", "주소%1우편", "주소%1전화DD", "주소%1전화"})
                    values << q.text(QString(c).arg(i));
            for (const char* c : {"휴대폰", "삐삐", "세대주", "직장명", "우송지"})
                values << q.text(c);
            return values;
        };
        // Must list the values in the same order as `stored`, since the two lists are compared
        // place by place. For the tag "가" the fifth value is "가주소2", the address of the second
        // block.
        auto expected = [](const QString& tag) {
            QStringList values;
            for (int i = 1; i <= 3; ++i)
                for (const char* f : {"주소", "우편", "DD", "전화"})
                    values << tag + f + QString::number(i);
            for (const char* f : {"휴대폰", "삐삐", "세대주", "직장", "우송"})
                values << tag + f;
            return values;
        };
        CustomerRecord f = NewForm();
        typeContacts(f, "가");
        CustomerWriter w(t->db());
        QVERIFY(w.SaveNew(f, WriteContext("123", "0001"), nullptr).ok());
        QCOMPARE(stored(), expected("가"));
        // Loaded afresh so that the modify works on the stored customer with its row version, not
        // on the form left over from the save.
        CustomerRecord g = *LoadCustomerRecord(t->db(), "1230001");
        typeContacts(g, "나");
        QVERIFY(w.Modify(g, WriteContext("123", "0001"), nullptr).ok());
        QCOMPARE(stored(), expected("나"));
    }

    void saveNewMarksNewCallWhenBalanceIsZeroText() {
        CustomerRecord f = NewForm();
        // Cell (8, 2) is the balance. With "0" typed there and no schedule lines the save is
        // expected to set 신규전화여부 to 2, where the ordinary save above, with its lines, gets 0.
        Put(f.sheet, 8, 2, "0");
        f.schedule = CustomerRecord::EmptySchedule();
        f.extraSellers.clear();
        QVERIFY(CustomerWriter(t->db()).SaveNew(f, WriteContext("124", "0001"), nullptr).ok());
        Query q(t->db());
        q.sql("select 신규전화여부, 추가담당 from 고객 where 고객번호 = '1240001'").open();
        q.first();
        QCOMPARE(q.text(0), QString("2"));
        QCOMPARE(q.text(1), QString("0"));
        QCOMPARE(Count(t->db(), "고객할부", "1240001"), 0);
    }

    // A line without a due date in the middle does not hide the lines below it.
    void scheduleLinesAfterAGapAreWritten() {
        CustomerRecord f = NewForm();
        f.schedule.setCell(2, 1, "");
        QVERIFY(CustomerWriter(t->db()).SaveNew(f, WriteContext("123", "0001"), nullptr).ok());
        Query q(t->db());
        q.sql("select 회수, 예정일 from 고객할부 where 고객번호 = '1230001' order by 회수").open();
        QCOMPARE(q.rowCount(), 3);
        // Positions count from zero, so this is the second line, the one without a date.
        q.seek(1);
        QVERIFY(q.isNull("예정일"));
        q.next();
        QCOMPARE(q.text("예정일"), QString("2024-06-10"));
    }

    // A blankCol of -1 leaves the sheet as it is. Otherwise that cell is blanked: column 1 holds
    // the sale, receipt and collection dates in rows 0, 1 and 2.
    void saveNewRefusals_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("office");
        QTest::addColumn<int>("blankCol");
        QTest::addColumn<int>("blankRow");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty sequence") << "123" << "" << "0002" << -1 << -1 << "고객번호가 비어 있습니다";
        QTest::newRow("taken number") << "555" << "0001" << "0002" << -1 << -1 << "이미 등록된 고객번호입니다";
        QTest::newRow("no office") << "123" << "0001" << "" << -1 << -1 << "자사가 선택되지 않았습니다";
        QTest::newRow("no sale date") << "123" << "0001" << "0002" << 1 << 0 << "판매일이 비어 있습니다";
        QTest::newRow("no receipt date") << "123" << "0001" << "0002" << 1 << 1 << "접수일이 비어 있습니다";
        QTest::newRow("no collection date") << "123" << "0001" << "0002" << 1 << 2 << "수금일 비어 있습니다";
    }
    void saveNewRefusals() {
        QFETCH(QString, prefix);
        QFETCH(QString, sequence);
        QFETCH(QString, office);
        QFETCH(int, blankCol);
        QFETCH(int, blankRow);
        QFETCH(QString, message);
        // Stored for each data row, not just for "taken number", so that the snapshot has real
        // rows to compare. It comes before the snapshot, or the comparison would report this save
        // as a change.
        saveAndLoad("5550001");
        const auto before = Snapshot(t->db());
        CustomerRecord f = NewForm();
        // The cell gets two spaces rather than nothing: a cell with only blanks has to count as
        // empty.
        if (blankCol >= 0)
            Put(f.sheet, blankCol, blankRow, "  ");
        EntryContext c = WriteContext(prefix, sequence);
        // Replaces the office that WriteContext supplies; this is how the "no office" row gets its
        // empty one.
        c.registeredOffice = office;
        const SaveNewOutcome o = CustomerWriter(t->db()).SaveNew(f, c, nullptr);
        QCOMPARE(o.status, Result::Status::Refused);
        QCOMPARE(o.message.text, message);
        QCOMPARE(o.message.caption, QString("알림"));
        QCOMPARE(Snapshot(t->db()), before);
    }

    // A new customer's save carries its key: the same save again (the
    // screen repeating a try) finds the customer it stored and says so,
    // instead of taking that row for another desk's and saving the
    // customer once more under the next number.
    void saveKeyStoresTheCustomerOnce() {
        CustomerRecord f = NewForm();
        EntryContext c = WriteContext("123", "0001");
        // With the proposed number equal to the one being saved, a taken number may be moved to
        // the next free one. That makes this the hard case: if the key were not looked up first,
        // the repeat would find 1230001 taken and store the customer again as 1230002.
        c.proposedSequence = "0001";
        c.saveKey = "9d1e5a3c7b2f48e6a0c4d8b2f6e1a9c5";
        QVERIFY(CustomerWriter(t->db()).SaveNew(f, c, nullptr).ok());
        const auto once = Snapshot(t->db());
        // A fresh form, as the first save has already written into `f`. The context, and with it
        // the key, is the same in both calls.
        CustomerRecord again = NewForm();
        const SaveNewOutcome o = CustomerWriter(t->db()).SaveNew(again, c, nullptr);
        QVERIFY2(o.ok(), qPrintable(o.message.text));
        QCOMPARE(o.value.path, SaveNewDone::Path::Inserted);
        QCOMPARE(o.value.savedNumber, QString("1230001"));
        QVERIFY(!o.value.numberMoved);
        QVERIFY2(o.message.text.contains("이미 저장되어 있습니다"), qPrintable(o.message.text));
        QVERIFY(o.message.text.contains("123-0001"));
        // The proposal for the next customer is still 0002, as after the first save; the repeat
        // must not use up a number.
        QCOMPARE(o.value.next.sequence, QString("0002"));
        QCOMPARE(Snapshot(t->db()), once);
    }

    // The server stores the new customer but its answer is lost: the desk
    // looks the save key up on a new connection and reports the customer
    // stored under its number, once.
    void lostCommitAnswerOfANewCustomer() {
        if (!t->isPostgres())
            QSKIP("an embedded SQLite database has no server connection to lose");
        // The desk connects through the relay, while the checks at the end read through the test's
        // own direct connection. The relay is declared before the desk, so it is destroyed after
        // it.
        CommitDropProxy relay(t->config());
        DbConnection desk;
        QString err;
        QVERIFY2(desk.open(relay.config(), &err), qPrintable(err));
        CustomerRecord f = NewForm();
        EntryContext c = WriteContext("123", "0001");
        c.proposedSequence = "0001";
        c.saveKey = NewWriteKey();
        // Armed only now, after the connection is open, so that the commit it catches is the one
        // of the save.
        relay.dropNextCommitAnswer();
        const SaveNewOutcome o = CustomerWriter(desk).SaveNew(f, c, nullptr);
        // Proves that an answer really was dropped. Without this check the test would also pass on
        // an ordinary save that never lost anything.
        QCOMPARE(relay.droppedAnswers(), 1);
        QVERIFY2(o.ok(), qPrintable(o.message.text));
        QCOMPARE(o.value.savedNumber, QString("1230001"));
        QVERIFY(!o.value.numberMoved);
        QVERIFY2(o.message.text.contains("저장되어 있습니다"), qPrintable(o.message.text));
        CustomerRecord again = NewForm();
        // Sending the same key once more over the recovered desk must find the stored customer as
        // well, now with the wording for a repeated save.
        QVERIFY(CustomerWriter(desk).SaveNew(again, c, nullptr).message.text.contains("이미 저장되어 있습니다"));
        Query q(t->db());
        q.sql("select count(*) from 고객").open();
        // Counts the whole table, which init() emptied: a second copy would show under whatever
        // number it had been given.
        QCOMPARE(q.number(0), qint64(1));
        QCOMPARE(Count(t->db(), "고객할부", "1230002"), 0);
    }

    void saveNewRefusesAmountThatIsNoAmount() {
        CustomerRecord f = NewForm();
        // Cell (6, 0) is the contract total, and the text spells the amount in words instead of
        // digits.
        Put(f.sheet, 6, 0, "백만원");
        const auto before = Snapshot(t->db());
        const SaveNewOutcome o = CustomerWriter(t->db()).SaveNew(f, WriteContext("123", "0001"), nullptr);
        QCOMPARE(o.status, Result::Status::Refused);
        QVERIFY(o.message.text.contains("총 금 액"));
        QCOMPARE(Snapshot(t->db()), before);
    }

    // A cell that holds no amount or no date refuses the save or the modify
    // with the whole text, naming the cell, and writes nothing.
    void malformedCellRefusals_data() {
        QTest::addColumn<bool>("modify");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("returnedAmount");
        QTest::addColumn<QString>("message");
        QTest::newRow("save: total") << false << 6 << 0 << "백만원" << "0"
                                     << "총 금 액 칸의 \"백만원\"은(는) 금액이 아닙니다. 저장하지 않았습니다.";
        // The value is typed with blanks around it, and the message quotes it without them.
        QTest::newRow("save: sale date") << false << 1 << 0 << " 어제 " << "0"
                                         << "판 매 일 칸의 \"어제\"은(는) 날짜가 아닙니다. 저장하지 않았습니다.";
        QTest::newRow("modify: lump sum") << true << 8 << 5 << "x1" << "0"
                                          << "일시불금 칸의 \"x1\"은(는) 금액이 아닙니다. 저장하지 않았습니다.";
        // The returned amount is a field of the record, not a cell of the sheet, so its message
        // lacks the word for a cell. The sheet gets a valid return date in (1, 5), leaving the
        // amount as the only fault.
        QTest::newRow("modify: returned amount") << true << 1 << 5 << "2024-06-01" << "많이"
                                                 << "반입액 \"많이\"은(는) 금액이 아닙니다. 저장하지 않았습니다.";
    }
    void malformedCellRefusals() {
        QFETCH(bool, modify);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QString, value);
        QFETCH(QString, returnedAmount);
        QFETCH(QString, message);
        // A modify needs a stored customer, so that branch saves one first. This has to happen
        // before the snapshot is taken.
        CustomerRecord f = modify ? saveAndLoad("1230001") : NewForm();
        Put(f.sheet, col, row, value);
        f.returnedAmount = returnedAmount;
        const auto before = Snapshot(t->db());
        CustomerWriter w(t->db());
        // Modify and SaveNew return different outcome types; converting both to Result gives the
        // conditional one type and lets the checks below serve both.
        const Result r = modify ? Result(w.Modify(f, WriteContext("123", "0001"), nullptr))
                                : Result(w.SaveNew(f, WriteContext("123", "0001"), nullptr));
        QCOMPARE(r.status, Result::Status::Refused);
        QCOMPARE(r.message.text, message);
        QCOMPARE(r.message.caption, QString("알림"));
        QCOMPARE(Snapshot(t->db()), before);
    }

    // A number of the courier-new list hands over to the modify: the stored
    // row is completed, its row leaves the list, the columns the list does
    // not carry stay.
    void saveNewOfCourierCustomerModifiesIt() {
        InsertCourierCustomer(t->db(), "7000001", "가택배", "111");
        InsertCourierCustomer(t->db(), "7000002", "나택배", "212");
        InsertCourierCustomer(t->db(), "7000003", "다택배", "");
        TextGrid list = courier::LoadList(t->db());
        // Three customers and the heading row, which is row 0; data row 2 is therefore 7000002.
        QCOMPARE(list.rowCount(), 4);
        std::optional<CustomerRecord> loaded = courier::LoadRowCustomer(t->db(), list, 2);
        QVERIFY(loaded);
        // Starts from the loaded record and replaces only the sheet, the schedule and the name. A
        // form built entirely from NewForm would lose the stored payer number and second address
        // that are checked below.
        CustomerRecord f = *loaded;
        const CustomerRecord typed = NewForm();
        f.sheet = typed.sheet;
        f.schedule = typed.schedule;
        f.name = "나택배 완성";
        EntryContext c = WriteContext("700", "0002");
        // The list is passed so that the writer can take the finished customer's row out of it;
        // the saves without a list pass nullptr.
        const SaveNewOutcome o = CustomerWriter(t->db()).SaveNew(f, c, &list);
        QVERIFY2(o.ok(), qPrintable(o.message.text));
        QCOMPARE(o.value.path, SaveNewDone::Path::CourierModified);
        // The row's place in the list before it was removed. The third customer then moves up from
        // row 3 to row 2, and its running number must change with it.
        QCOMPARE(o.value.modify.value.courierRowRemoved, 2);
        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(list.cell(2, courier::Number), QString("700-0003"));
        QCOMPARE(list.cell(2, courier::No), QString("2"));

        Query q(t->db());
        q.sql("select 고객명, 총금액, 납부자번호, 주소2, 주소2우편, 참고, 행버전 from 고객 where 고객번호 = '7000002'").open();
        q.first();
        QCOMPARE(q.text("고객명"), QString("나택배 완성"));
        QCOMPARE(q.number("총금액"), qint64(1000000));
        QCOMPARE(q.text("납부자번호"), QString("PAYER-9"));
        QCOMPARE(q.text("주소2우편"), QString("200-001"));
        // Version 1 shows that the existing row was modified; an inserted one would stand at 0.
        QCOMPARE(q.number("행버전"), qint64(1));
        QCOMPARE(Count(t->db(), "고객할부", "7000002"), 3);
        QCOMPARE(Count(t->db(), "수정기록", "7000002"), 1);
        // No longer listed once it has a contract.
        QCOMPARE(courier::FindRow(courier::LoadList(t->db()), "7000002"), -1);
    }

    // ------------------------------------------------------------ modify

    void modifyRefusals_data() {
        // A col of -1 leaves the sheet alone. The two refusals about an empty sale date or product
        // carry the caption 수정 불가, the others 알림, which is why the caption is a column of its own.
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::newRow("empty sale date") << "0001" << 1 << 0 << "" << "판매일자가 비어 있는 고객은 수정이 되지 않습니다" << "수정 불가";
        QTest::newRow("empty product") << "0001" << 4 << 3 << " " << "품명코드가 비어 있는 고객은 수정이 되지 않습니다" << "수정 불가";
        QTest::newRow("partial return without amount") << "0001" << 3 << 5 << "2024-06-01" << "반반입액이 비어 있습니다" << "알림";
        // The form is that of the stored 1230001, but the context names 0099: the number is taken
        // from the context, not from the record.
        QTest::newRow("not registered") << "0099" << -1 << -1 << "" << "등록된 고객만 수정할 수 있습니다" << "알림";
        QTest::newRow("empty number") << "" << -1 << -1 << "" << "고객번호가 비어 있습니다" << "알림";
    }
    void modifyRefusals() {
        QFETCH(QString, sequence);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        CustomerRecord f = saveAndLoad("1230001");
        if (col >= 0)
            Put(f.sheet, col, row, value);
        // Column 3 occurs only in the partial return row. It has its date in (3, 5) and its amount
        // in (4, 5), and a "0" there has to be refused like an empty amount.
        if (col == 3)
            Put(f.sheet, 4, 5, "0");
        const auto before = Snapshot(t->db());
        const ModifyOutcome o = CustomerWriter(t->db()).Modify(f, WriteContext("123", sequence), nullptr);
        QCOMPARE(o.status, Result::Status::Refused);
        QCOMPARE(o.message.text, message);
        QCOMPARE(o.message.caption, caption);
        QCOMPARE(Snapshot(t->db()), before);   // no log row either
    }

    void modifyRewritesContractScheduleAndLog() {
        CustomerRecord f = saveAndLoad("1230001");
        Put(f.sheet, 6, 0, "1,200,000");
        Put(f.sheet, 1, 1, "2024-03-09");
        Put(f.sheet, 1, 2, "");                 // an empty date cell keeps the stored date
        // The lists replace what is stored: two products become one, and the cleared sellers leave
        // no row at all.
        f.extraProducts = {{"P009", "공기청정기"}};
        f.extraSellers.clear();
        // The whole line is replaced, cell by cell from column 0: the payment date is in column 3,
        // an empty settlement date in 4, 추가 of 1,000 in 7 and the paid mark in 11.
        f.schedule.setRow(2, {"2", "2024-05-10", "100,000", "2024-05-11", "", "100,000", "", "1,000", "", "0007", "",
                              "True", ""});
        f.mobile2 = "010-0000-0000";
        CustomerWriter w(t->db());
        ModifyOutcome o = w.Modify(f, WriteContext("123", "0001"), nullptr);
        QVERIFY2(o.ok(), qPrintable(o.message.text));
        // The modify puts the new version into the form, which is what allows the second modify
        // below without a reload. Left at 0, it would be taken for a stale form.
        QCOMPARE(f.rowVersion, qint64(1));

        Query q(t->db());
        q.sql("select 총금액, 접수일, 수금일, 삐삐, 추가담당, 행버전 from 고객 where 고객번호 = '1230001'").open();
        q.first();
        QCOMPARE(q.number("총금액"), qint64(1200000));
        QCOMPARE(q.text("접수일"), QString("2024-03-09"));
        QCOMPARE(q.text("수금일"), QString("2024-04-10"));
        QCOMPARE(q.text("삐삐"), QString("010-0000-0000"));
        QCOMPARE(q.text("추가담당"), QString("0"));
        QCOMPARE(Count(t->db(), "추가품목", "1230001"), 1);
        QCOMPARE(Count(t->db(), "추가담당", "1230001"), 0);
        q.sql("select 납부일자, 정리일자, 추가 from 고객할부 where 고객번호 = '1230001' and 회수 = 2").open();
        q.first();
        QCOMPARE(q.text("납부일자"), QString("2024-05-11"));
        QVERIFY(q.isNull("정리일자"));
        QCOMPARE(q.number("추가"), qint64(1000));
        // Read back right-aligned.
        QCOMPARE(f.schedule.cell(1, 2), Won(100000).padded(14));
        // The heading and the three stored lines: the blank line of the typed form is gone once
        // the schedule is read back.
        QCOMPARE(f.schedule.rowCount(), 4);

        // The log row: this user, before as loaded, after as written.
        q.sql("select * from 수정기록 where 고객번호 = '1230001'").open();
        QCOMPARE(q.rowCount(), 1);
        q.first();
        QCOMPARE(q.text("컴퓨터"), QString("김상담"));
        QCOMPARE(q.text("수정일자"), QString("2024-07-01"));
        QCOMPARE(q.text("시간"), QString("14:30:05"));
        QCOMPARE(q.text("총금액"), QString("1000000"));
        QCOMPARE(q.text("총금액2"), QString("1200000"));
        QCOMPARE(q.text("접수일"), QString("2024-03-06"));
        QCOMPARE(q.text("접수일2"), QString("2024-03-09"));

        // A second modify without reloading logs the values the first wrote.
        Put(f.sheet, 6, 2, "150,000");
        o = w.Modify(f, WriteContext("123", "0001"), nullptr);
        QVERIFY2(o.ok(), qPrintable(o.message.text));
        // There are two log rows by now, so the new contract money picks out the second. Its 총금액
        // before the change has to be 1,200,000, the first modify's value, not the 1,000,000 that
        // was loaded.
        q.sql("select 총금액, 계약금, 계약금2 from 수정기록 where 고객번호 = '1230001' and 계약금2 = '150000'").open();
        QCOMPARE(q.rowCount(), 1);
        q.first();
        QCOMPARE(q.text("총금액"), QString("1200000"));
        QCOMPARE(q.text("계약금"), QString("100000"));
    }

    void returnTypedOnModify() {
        CustomerRecord f = saveAndLoad("1230001");
        QCOMPARE(f.returnedAmount, QString("0"));
        // Only the date is typed and the returned amount still reads "0". The modify then takes
        // the open balance as the amount: 800,000 moves to 반입액 and the balance drops to 0.
        Put(f.sheet, 1, 5, "2024-06-30");
        QVERIFY(CustomerWriter(t->db()).Modify(f, WriteContext("123", "0001"), nullptr).ok());
        QCOMPARE(Cell(f.sheet, 8, 2), Won(0).padded(14));
        QCOMPARE(f.returnedAmount, QString("800,000"));
        Query q(t->db());
        q.sql("select 반입일, 반입액, 반입수량, 잔액 from 고객 where 고객번호 = '1230001'").open();
        q.first();
        QCOMPARE(q.text("반입일"), QString("2024-06-30"));
        QCOMPARE(q.number("반입액"), qint64(800000));
        QCOMPARE(q.number("반입수량"), qint64(1));
        QCOMPARE(q.number("잔액"), qint64(0));

        // The return date removed again: no return.
        Put(f.sheet, 1, 5, "");
        QVERIFY(CustomerWriter(t->db()).Modify(f, WriteContext("123", "0001"), nullptr).ok());
        // Runs the same select again, as the query keeps its statement; the rows read earlier are
        // from before the second modify.
        q.open();
        q.first();
        QVERIFY(q.isNull("반입일"));
        QVERIFY(q.isNull("반입수량"));
        // The amount goes back to 0 and not to null, unlike the date and the quantity, although
        // the form showed 800,000 after the first modify.
        QCOMPARE(q.number("반입액"), qint64(0));
    }

    void personalModifyLeavesContractAndSchedule() {
        CustomerRecord f = saveAndLoad("1230001");
        const auto scheduleBefore = Snapshot(t->db()).value("고객할부");
        f.address[0] = "부산 해운대구 우동 9";
        f.state = 4;
        f.noDiscountSlip = false;
        f.holdMailings = true;
        Put(f.sheet, 6, 0, "9,999,999");     // a grade-6 sheet is read-only; even so nothing of it is written
        // An empty sale date refuses a full modify. Here the save has to go through regardless and
        // keep the stored date.
        Put(f.sheet, 1, 0, "");
        f.extraProducts.clear();
        f.schedule = CustomerRecord::EmptySchedule();
        EntryContext c = WriteContext("123", "0001");
        // This flag alone narrows the write to the personal fields. The contract, products and
        // lines changed above are there to show up in the checks if any of them got through.
        c.fullModify = false;
        const ModifyOutcome o = CustomerWriter(t->db()).Modify(f, c, nullptr);
        QVERIFY2(o.ok(), qPrintable(o.message.text));
        Query q(t->db());
        q.sql("select 주소1, 통화결과, 보류, 총금액, 판매일 from 고객 where 고객번호 = '1230001'").open();
        q.first();
        QCOMPARE(q.text("주소1"), QString("부산 해운대구 우동 9"));
        QCOMPARE(q.text("통화결과"), QString("4"));
        QCOMPARE(q.text("보류"), QString("01"));
        QCOMPARE(q.number("총금액"), qint64(1000000));
        QCOMPARE(q.text("판매일"), QString("2024-03-05"));
        QCOMPARE(Snapshot(t->db()).value("고객할부"), scheduleBefore);
        QCOMPARE(Count(t->db(), "추가품목", "1230001"), 2);
        // The narrow modify is logged like a full one.
        QCOMPARE(Count(t->db(), "수정기록", "1230001"), 1);
    }

    void twoDesksModifyingOneCustomer() {
        saveAndLoad("1230001");
        std::unique_ptr<DbConnection> other = t->openAnother();
        // Both desks read version 0. The other desk's modify raises the stored version to 1, so
        // this desk's form no longer matches and its write is turned down as a whole.
        CustomerRecord mine = *LoadCustomerRecord(t->db(), "1230001");
        CustomerRecord theirs = *LoadCustomerRecord(*other, "1230001");
        theirs.name = "다른 책상";
        QVERIFY(CustomerWriter(*other).Modify(theirs, WriteContext("123", "0001"), nullptr).ok());
        const auto before = Snapshot(t->db());
        mine.name = "내 책상";
        const ModifyOutcome o = CustomerWriter(t->db()).Modify(mine, WriteContext("123", "0001"), nullptr);
        QCOMPARE(o.status, Result::Status::Conflict);
        QVERIFY(o.message.text.contains("다시 불러온"));
        QCOMPARE(Snapshot(t->db()), before);
        QCOMPARE(mine.rowVersion, qint64(0));   // the form keeps what it read
        // After a reload the modify goes through.
        mine = *LoadCustomerRecord(t->db(), "1230001");
        mine.name = "내 책상";
        QVERIFY(CustomerWriter(t->db()).Modify(mine, WriteContext("123", "0001"), nullptr).ok());
    }

    void twoDesksSavingUnderOnePrefix() {
        std::unique_ptr<DbConnection> other = t->openAnother();
        // Both desks were proposed 123-0001.
        EntryContext a = WriteContext("123", "0001"), b = WriteContext("123", "0001");
        // Marks the number as proposed and not typed, which is what permits the second save to
        // move on to 0002. The saves run one after the other, so the second already finds the
        // number taken when it checks.
        a.proposedSequence = b.proposedSequence = "0001";
        CustomerRecord fa = NewForm(), fb = NewForm();
        fb.name = "둘째";
        const SaveNewOutcome oa = CustomerWriter(t->db()).SaveNew(fa, a, nullptr);
        const SaveNewOutcome ob = CustomerWriter(*other).SaveNew(fb, b, nullptr);
        QVERIFY(oa.ok());
        QVERIFY(ob.ok());
        QCOMPARE(oa.value.savedNumber, QString("1230001"));
        QCOMPARE(ob.value.savedNumber, QString("1230002"));
        QVERIFY(ob.value.numberMoved);
        QVERIFY(ob.message.text.contains("123-0002"));
        QCOMPARE(ob.value.next.sequence, QString("0003"));
        Query q(t->db());
        q.sql("select 고객명 from 고객 where 고객번호 = '1230002'").open();
        q.first();
        QCOMPARE(q.text(0), QString("둘째"));
        // The lines must follow the customer to the number it was finally given.
        QCOMPARE(Count(t->db(), "고객할부", "1230002"), 3);
    }

    // The other desk takes the number between this desk's check and its
    // insert: the insert fails on the unique number, nothing of it stays,
    // and the customer is saved under the next free number.
    void numberTakenBetweenCheckAndInsert() {
        if (!t->isPostgres())
            QSKIP("SQLite lets one desk write at a time: its transaction holds the lock from the start");
        std::unique_ptr<DbConnection> other = t->openAnother();
        EntryContext c = WriteContext("123", "0001");
        c.proposedSequence = "0001";
        CustomerRecord f = NewForm();
        CustomerWriter w(t->db());
        // The hook fires when the save is about to write 고객, after its check found the number
        // free; the insert then meets the other desk's row.
        w.setStepHook(otherDeskTakes(*other, "1230001"));
        const SaveNewOutcome o = w.SaveNew(f, c, nullptr);
        QVERIFY2(o.ok(), qPrintable(o.message.text));
        QCOMPARE(o.value.savedNumber, QString("1230002"));
        QVERIFY(o.value.numberMoved);
        // 1230001 now belongs to the other desk's bare row, so lines under it could only be left
        // over from the failed try.
        QCOMPARE(Count(t->db(), "고객할부", "1230001"), 0);
        QCOMPARE(Count(t->db(), "추가품목", "1230002"), 2);
        // A number the user typed himself is not moved: it is refused.
        CustomerRecord g = NewForm();
        // No proposed sequence is set here, in contrast to the context above; that is the whole
        // difference between moving the number and refusing it.
        EntryContext typed = WriteContext("123", "0005");
        // A new hook with its own flag: the earlier one has already fired and would do nothing.
        w.setStepHook(otherDeskTakes(*other, "1230005"));
        const SaveNewOutcome o2 = w.SaveNew(g, typed, nullptr);
        QCOMPARE(o2.message.text, QString("이미 등록된 고객번호입니다"));
        QCOMPARE(Count(t->db(), "추가품목", "1230005"), 0);
    }

    // ------------------------------------------------------------ delete

    void deleteRemovesEveryRowOfTheCustomer() {
        fillEveryTable("1230001");
        // The neighbour is there to catch a delete whose condition is too wide, or missing, in one
        // of the tables.
        fillEveryTable("1230002");
        int answers = 0;
        // Says Yes only to the expected text and caption. If either changed, the answer would be
        // No and the delete would be refused, so the wording is tested along with the count of
        // questions.
        auto yes = [&](const LedgerQuestion& m) {
            ++answers;
            return m.text == CustomerWriter::DeleteQuestion() && m.caption == "알림" ? LedgerAnswer::Yes : LedgerAnswer::No;
        };
        const Result r = CustomerWriter(t->db()).Delete("123", "0001", yes);
        QVERIFY2(r.ok(), qPrintable(r.message.text));
        QCOMPARE(answers, 1);
        for (const QString& table : customerTables()) {
            QCOMPARE(Count(t->db(), table, "1230001"), 0);
            QVERIFY2(Count(t->db(), table, "1230002") > 0, qPrintable(table));
        }
        QCOMPARE(Count(t->db(), "카드", "1230001"), 1);
        QCOMPARE(Count(t->db(), "수금불능", "1230001"), 1);
        // The fields still show it; a second delete finds nothing.
        const Result again = CustomerWriter(t->db()).Delete("123", "0001", yes);
        QCOMPARE(again.message.text, QString("등록된 고객만 삭제할 수 있습니다"));
    }

    void deleteAnsweredNoOrUnknownNumber() {
        fillEveryTable("1230001");
        const auto before = Snapshot(t->db());
        const Result no = CustomerWriter(t->db()).Delete("123", "0001", [](const LedgerQuestion&) { return LedgerAnswer::No; });
        QCOMPARE(no.status, Result::Status::Refused);
        // Answering No is the user's own choice and brings no message, whereas the unknown number
        // further down is refused with one.
        QVERIFY(no.message.isEmpty());
        QCOMPARE(Snapshot(t->db()), before);
        // Rows of other tables under a number without a customer row stay.
        Query q(t->db());
        // A call row without a customer row: a delete that went straight to the tables would
        // remove it.
        q.sql("insert into 통화 (고객번호, 통화날자) values ('1239999', '2024-01-01')").exec();
        const auto before2 = Snapshot(t->db());
        // The question would be answered Yes, so the refusal can only come from the number not
        // being registered.
        const Result unknown =
            CustomerWriter(t->db()).Delete("123", "9999", [](const LedgerQuestion&) { return LedgerAnswer::Yes; });
        QCOMPARE(unknown.status, Result::Status::Refused);
        QCOMPARE(unknown.message.text, QString("등록된 고객만 삭제할 수 있습니다"));
        QCOMPARE(Snapshot(t->db()), before2);
    }

    // ------------------------------------------------------------ failures

    // The server refuses one statement group in the middle of a write:
    // nothing of the write stays, and the write done again succeeds.
    void failureInTheMiddleChangesNothing_data() {
        // The step names are those the writer passes to its hook. A name it does not use would
        // throw nothing and fail the test at the status check, so the lists must be kept in line
        // with the writer's steps.
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("step");
        for (const char* s : {"고객", "추가품목", "추가담당", "고객할부"})
            QTest::newRow(qPrintable(QString("save new at ") + s)) << "new" << s;
        for (const char* s : {"고객", "추가품목", "추가담당", "고객할부", "수정기록"})
            QTest::newRow(qPrintable(QString("modify at ") + s)) << "modify" << s;
        QTest::newRow("personal modify at 수정기록") << "personal" << "수정기록";
        for (const char* s : {"고객할부", "수정기록", "법비용", "사건"})
            QTest::newRow(qPrintable(QString("delete at ") + s)) << "delete" << s;
    }
    void failureInTheMiddleChangesNothing() {
        QFETCH(QString, write);
        QFETCH(QString, step);
        CustomerRecord f = NewForm();
        if (write == "delete") {
            fillEveryTable("1230001");
            f = *LoadCustomerRecord(t->db(), "1230001");
        } else if (write != "new") {
            f = saveAndLoad("1230001");
        }
        // The form is changed before the write, so a modify that was only partly undone would
        // leave different values in the snapshot.
        Put(f.sheet, 6, 0, "2,000,000");
        f.name = "바뀐 이름";
        // A copy from before the call: the writer may change `f`, and a failed write has to leave
        // its row version and sheet as typed.
        const CustomerRecord typed = f;
        const auto before = Snapshot(t->db());
        CustomerWriter w(t->db());
        // The exception is thrown from inside the write, at the chosen step. The writer has to
        // turn it into a Failed outcome carrying the text and undo the steps already done.
        w.setStepHook([&](const QString& s) {
            if (s == step)
                throw DbError("injected failure");
        });
        EntryContext c = WriteContext("123", "0001");
        c.fullModify = write != "personal";
        // Kept in a lambda so that the second run repeats exactly the same write on the same form.
        // The stated return type converts the three kinds of outcome to Result.
        auto run = [&]() -> Result {
            if (write == "new")
                return w.SaveNew(f, c, nullptr);
            if (write == "delete")
                return w.Delete("123", "0001", [](const LedgerQuestion&) { return LedgerAnswer::Yes; });
            return w.Modify(f, c, nullptr);
        };
        const Result r = run();
        QCOMPARE(r.status, Result::Status::Failed);
        QVERIFY(r.message.text.contains("injected failure"));
        QCOMPARE(Snapshot(t->db()), before);
        // Had the version already been raised on the form, the repeat of a modify below would be
        // refused as a conflict.
        QCOMPARE(f.rowVersion, typed.rowVersion);
        QCOMPARE(f.sheet, typed.sheet);
        // Nothing half-saved blocks the same write done again.
        w.setStepHook({});
        const Result again = run();
        QVERIFY2(again.ok(), qPrintable(again.message.text));
    }
};

// Makes a main with a QCoreApplication and no GUI, so the test runs without a display. The moc
// include after it is needed because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestCustomerWriter)
#include "ledger/tests/test_customer_writer.moc"
