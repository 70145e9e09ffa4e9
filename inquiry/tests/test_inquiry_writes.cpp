// The inquiry screen's logic beside the search: company profile lines, the
// overdue amount, gifts (the next free Row), the personal-data update over
// the row version, the customer delete by grade and over every table.
#include "core/db.h"
#include "core/helpers.h"
#include "ledger/company_profiles.h"
#include "inquiry/customer_view.h"
#include "inquiry/inquiry_writes.h"
#include "testing/test_database.h"

#include <QtTest>
#include <functional>

// One database serves all tests. It is made once, then emptied and given its single customer
// before each test and each data row, so no test may count on what another one left behind.
class TestInquiryWrites : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

    // The table name is joined into the statement because a name cannot be bound as a value;
    // callers pass fixed names. The database must be chosen before the query opens, since 사건 lives
    // in "rule" and the other tables in "custom".
    qint64 count(const QString& table, const QString& db = "custom") {
        Query q(t->db());
        q.setDatabase(db);
        q.sql("select count(*) from " + table + " where 고객번호 = :n").bind("n", "1230001").open();
        q.first();
        return q.number(0);
    }
    // Reads the Row numbers straight from the table, over all dates, so the check does not depend
    // on LoadGifts.
    QVector<int> giftRows() {
        Query q(t->db());
        q.sql("select Row from 사은품 where 고객번호 = '1230001' order by Row").open();
        QVector<int> rows;
        for (q.first(); !q.eof(); q.next())
            rows << int(q.number(0));
        return rows;
    }
    // Sets no picked date or Row, which makes it a new gift. A test that wants to modify one fills
    // in pickedDate and pickedRow to name the stored gift.
    GiftEntry gift(const QString& item) {
        GiftEntry e;
        e.number = "1230001";
        e.office = "0001";
        e.sendDate = QDate(2024, 5, 1);
        e.item = item;
        return e;
    }

private slots:
    void initTestCase() { t = new TestDatabase; }
    void cleanupTestCase() { delete t; }
    void init() {
        t->clearAll();
        // The state '0' and the name are what later checks find again when a write was refused.
        t->exec("insert into 고객 (고객번호, 고객명, 사업장코드, 통화결과, 잔액) values ('1230001', '김철수', '0001', '0', 1000)");
    }

    // Three companies: each list names each company once, last row first.
    void companyLines() {
        t->exec("insert into 자사 (업체명, 대표자, 우편번호, 사업장코드, 은행, 사업자번호) values "
                "('A', '갑', '100', '0001', '국민', ''), ('B', '을', '200', '0002', '', ''), "
                "('C', '병', '300', '0003', '', '')");
        const auto companies = LoadCompanyProfiles(t->db());
        for (int mode : {1, 2, 3}) {
            const QStringList lines = ProfileLines(companies, mode);
            QCOMPARE(lines.size(), 3);
            QCOMPARE(ProfileField(lines[0], 0), QString("C"));
            QCOMPARE(ProfileField(lines[2], 2), QString("100"));
            // Mode 1 lines have 10 fields, the others 16 with the workplace code as the last,
            // index 15. Asking for a field beyond the end gives an empty text, as mode 1 shows.
            QCOMPARE(ProfileField(lines[2], 15), mode == 1 ? QString() : QString("0001"));
            QCOMPARE(lines[0].count(" | "), mode == 1 ? 9 : 15);
        }
        // Empty fields keep their separators, so the position of a field stays the same when a
        // company has no number or bank.
        QCOMPARE(AccountLines(companies).last(), QString("A | 갑 | 국민 |  | "));
        // The entry for all companies comes first, ahead of the companies, and the workplace code
        // closes each line.
        QCOMPARE(SearchCompanyItems(companies), (QStringList{"모두", "C | 병 | 0003", "B | 을 | 0002", "A | 갑 | 0001"}));
    }

    void overdue_data() {
        // An instalment counts when its due date lies before the given day, here 2024-06-10. The
        // first case gives 10,000 - 4,000 = 6,000, and the one due that day is left out. Discount
        // and extra reduce the sum like a payment: 5,000 - 1,000 - 500 - 500 = 3,000, and the
        // 9,000 without a due date does not count. A surplus, 1,000 - 3,000, ends at 0 and not
        // below.
        QTest::addColumn<QStringList>("lines");   // "due;amount;paid;discount;extra"
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("overdue");     // "-" for nothing
        QTest::newRow("the line due today does not count")
            << QStringList{"2024-06-09;10,000;4,000;;", "2024-06-10;10,000;;;"} << "16,000" << "6,000";
        QTest::newRow("settled more than due") << QStringList{"2024-06-01;1,000;3,000;;"} << "5" << "0";
        QTest::newRow("discount and extra settle") << QStringList{"2024-05-01;5,000;1,000;500;500", ";9,000;;;"}
                                                   << "1" << "3,000";
        QTest::newRow("balance 0 leaves the cell") << QStringList{"2024-05-01;5,000;;;"} << "0" << "-";
    }
    void overdue() {
        QFETCH(QStringList, lines);
        QFETCH(QString, balance);
        QFETCH(QString, overdue);
        // Row 0 is kept for the captions, so line i goes to row i + 1. The columns filled are
        // those the calculation reads: 1 due date, 2 amount, 5 paid, 6 discount, 7 extra.
        TextGrid g(13, lines.size() + 1);
        for (int i = 0; i < lines.size(); ++i) {
            // Empty parts are kept by the split, so each line gives five fields even when it ends
            // in semicolons.
            const QStringList f = lines[i].split(';');
            g.setCell(i + 1, 1, f[0]);
            g.setCell(i + 1, 2, f[1]);
            g.setCell(i + 1, 5, f[2]);
            g.setCell(i + 1, 6, f[3]);
            g.setCell(i + 1, 7, f[4]);
        }
        const auto got = ComputeOverdue(g, balance, QDate(2024, 6, 10));
        // No value means that the cell is to be left as it is, which differs from an overdue
        // amount of "0".
        QCOMPARE(got.value_or("-"), overdue);
    }

    // Add two, delete the first, add again: the new gift takes the highest
    // Row plus one, never a Row still in use.  Modify keeps the Row.
    void giftRowsStayUnique() {
        InquiryWriter w(t->db());
        QCOMPARE(w.SaveGift(gift("우산"), {}).value.row, 1);
        QCOMPARE(w.SaveGift(gift("수건"), {}).value.row, 2);
        auto gifts = LoadGifts(t->db(), "1230001");
        // Row 1 goes and Row 2 stays. Counting the gifts and adding one would give 2 again, a Row
        // in use; the highest plus one gives 3.
        QVERIFY(w.DeleteGift("1230001", gifts[0]).ok());
        QCOMPARE(giftRows(), QVector<int>{2});
        QCOMPARE(w.SaveGift(gift("컵"), {}).value.row, 3);
        GiftEntry other = gift("펜");
        other.sendDate = QDate(2024, 5, 2);
        // Rows are counted per sending date: the first gift of 2024-05-02 starts at 1 although the
        // customer already has Rows 2 and 3 on the day before.
        QCOMPARE(w.SaveGift(other, {}).value.row, 1);

        // The picked date and Row together name the stored gift. The answer then decides: Yes
        // overwrites it, No adds another beside it, Cancel writes nothing.
        GiftEntry edit = gift("큰 우산");
        edit.pickedDate = QDate(2024, 5, 1);
        edit.pickedRow = 3;
        int asked = 0;
        auto yes = [&](const LedgerQuestion& q) {
            ++asked;
            // QCOMPARE leaves its function with a plain return, which does not compile in a lambda
            // that must return an answer. The inner lambda returns nothing, so the check can stand
            // there; a mismatch is recorded and the answer is still given.
            [&] { QCOMPARE(q.text, InquiryWriter::GiftQuestion()); }();
            return LedgerAnswer::Yes;
        };
        const GiftOutcome mod = w.SaveGift(edit, yes);
        QCOMPARE(asked, 1);
        QCOMPARE(int(mod.value.action), int(GiftSaved::Action::Modified));
        gifts = LoadGifts(t->db(), "1230001");
        QCOMPARE(gifts.size(), 3);
        // The list runs by date and then by Row: 2 and 3 of the first day, then 1 of the next. The
        // changed gift is therefore the second and still has Row 3.
        QCOMPARE(gifts[1].item, QString("큰 우산"));
        QCOMPARE(gifts[1].row, 3);
        const GiftOutcome cancel = w.SaveGift(edit, [](const LedgerQuestion&) { return LedgerAnswer::Cancel; });
        QCOMPARE(int(cancel.value.action), int(GiftSaved::Action::Nothing));
        QCOMPARE(LoadGifts(t->db(), "1230001").size(), 3);
    }

    // The update is keyed by the number and written over the version read:
    // another desk's change in between refuses it, and changes nothing.
    void updateOverVersion() {
        // The version is passed by pointer: it goes in as the one read, 0 for the fresh row, and
        // comes back as 1 after the write, ready for the next save without reading again.
        InquiryWriter w(t->db());
        PersonalData p;
        p.number = "1230001";
        p.name = "  김철수2 ";
        p.noDiscountSlip = true;
        p.state = 4;
        qint64 version = 0;
        QVERIFY(w.UpdatePersonalData(p, 3, &version).ok());
        QCOMPARE(version, qint64(1));
        Query q(t->db());
        q.sql("select 고객명, 보류, 통화결과 from 고객 where 고객번호 = '1230001'").open();
        q.first();
        // The blanks around the name are cut off before it is stored.
        QCOMPARE(q.text(0), QString("김철수2"));
        // The first digit of 보류 stands for no discount slips. The second one, for held mailings,
        // stays 0 as it was not set.
        QCOMPARE(q.text(1), QString("10"));
        QCOMPARE(q.text(2), QString("4"));

        auto other = t->openAnother();
        Query o(*other);
        // The second connection raises 행버전 itself, from 1 to 2. The version held here is still 1,
        // and this difference is what makes the next update a conflict.
        o.sql("update 고객 set 고객명 = '다른곳', 행버전 = 행버전 + 1 where 고객번호 = '1230001'").exec();
        p.name = "늦은수정";
        const Result r = w.UpdatePersonalData(p, 3, &version);
        QCOMPARE(int(r.status), int(Result::Status::Conflict));
        QVERIFY(!r.message.isEmpty());
        // The query must be opened again, as its earlier result still holds the name from before
        // the other desk's change.
        q.sql("select 고객명 from 고객 where 고객번호 = '1230001'").open();
        q.first();
        QCOMPARE(q.text(0), QString("다른곳"));

        // A number without a row is refused and not reported as a conflict, although neither case
        // finds a row with the expected version. The screen can thus tell a changed customer from
        // a missing one.
        p.number = "9990001";
        QCOMPARE(int(w.UpdatePersonalData(p, 3, &version).status), int(Result::Status::Refused));
    }

    void stateEightByGrade_data() {
        QTest::addColumn<int>("grade");
        QTest::addColumn<bool>("stored");
        QTest::newRow("grade 2") << 2 << true;
        QTest::newRow("grade 3") << 3 << false;
    }
    // State 8 needs a right that grade 3 lacks. The refusal covers the whole update, so the stored
    // state stays at the '0' that init wrote.
    void stateEightByGrade() {
        QFETCH(int, grade);
        QFETCH(bool, stored);
        PersonalData p;
        p.number = "1230001";
        p.name = "김철수";
        p.state = 8;
        qint64 version = 0;
        const Result r = InquiryWriter(t->db()).UpdatePersonalData(p, grade, &version);
        QCOMPARE(r.ok(), stored);
        if (!stored)
            QCOMPARE(r.message.text, InquiryWriter::NoReturnRight());
        Query q(t->db());
        q.sql("select 통화결과 from 고객 where 고객번호 = '1230001'").open();
        q.first();
        QCOMPARE(q.text(0), stored ? QString("8") : QString("0"));
    }

    // Delete leaves no row of the customer in any table, and only grades
    // 1, 2 and 4 may.
    void deleteEverywhere() {
        // Puts a row into each table that is counted at the end, since a count of 0 proves nothing
        // for a table that was empty from the start.
        t->exec("insert into 고객할부 (고객번호, 회수, 금액) values ('1230001', 1, 1000)");
        t->exec("insert into 통화 (고객번호, 통화날자, 통화시간) values ('1230001', '2024-01-01', '10:00')");
        t->exec("insert into 사은품 (고객번호, Row) values ('1230001', 1)");
        t->exec("insert into 상황 (고객번호, 작업상황) values ('1230001', 'x')");
        t->exec("insert into 추가담당 (고객번호, 담당코드) values ('1230001', '0011')");
        t->exec("insert into rule.사건 (고객번호) values ('1230001')");
        auto yes = [](const LedgerQuestion&) { return LedgerAnswer::Yes; };
        InquiryWriter w(t->db());
        // The number is passed in two parts, "123" and "0001", which together make the stored
        // 1230001. The callback would say Yes, so it is the grade alone that stops this delete.
        const Result refused = w.DeleteCustomer("123", "0001", 3, yes);
        QCOMPARE(refused.message.text, InquiryWriter::NoDeleteRight());
        QCOMPARE(count("고객"), qint64(1));
        QVERIFY(w.DeleteCustomer("123", "0001", 4, yes).ok());
        for (const char* table : {"고객", "고객할부", "통화", "사은품", "상황", "추가담당"})
            QCOMPARE(count(table), qint64(0));
        // This table is in the second database, so the delete has to reach beyond "custom".
        QCOMPARE(count("사건", "rule"), qint64(0));
    }

    // The screen's own question: "참으로 이 고객을 삭제하시겠습니까?",
    // caption "고객 삭제", Yes and No; No deletes nothing.
    void deleteAsksTheScreensQuestion() {
        QVector<LedgerQuestion> asked;
        // Builds a callback with a fixed answer. The answer is captured by value because the
        // parameter is gone once the callback is returned; the list is captured by reference so
        // that both calls fill the same one.
        auto answer = [&asked](LedgerAnswer a) {
            return [&asked, a](const LedgerQuestion& q) {
                asked << q;
                return a;
            };
        };
        InquiryWriter w(t->db());
        const Result no = w.DeleteCustomer("123", "0001", 1, answer(LedgerAnswer::No));
        // Saying No is the user's choice and not an error, so no message may come back for the
        // screen to show.
        QVERIFY(no.message.isEmpty());
        QCOMPARE(count("고객"), qint64(1));
        QVERIFY(w.DeleteCustomer("123", "0001", 1, answer(LedgerAnswer::Yes)).ok());
        QCOMPARE(count("고객"), qint64(0));
        // One question for each of the two calls: a Yes is not followed by a second question.
        QCOMPARE(asked.size(), 2);
        for (const LedgerQuestion& q : asked) {
            QCOMPARE(q.text, QString("참으로 이 고객을 삭제하시겠습니까?"));
            QCOMPARE(q.caption, QString("고객 삭제"));
            QVERIFY(!q.withCancel);
        }
    }

    // Once the customer is gone (deleted at another desk, or by an older
    // version that left its other rows), every write of the screen is
    // refused and writes nothing: a customer who later gets the number
    // inherits no gift.
    void writesForAGoneCustomerAreRefused() {
        t->exec("insert into 사은품 (고객번호, Row, 발송일, 품목, 수량) values ('1230001', 1, :p0, '우산', 1)",
                {QDate(2024, 5, 1)});
        // Deletes the customer's row directly, past DeleteCustomer, so the gift stays behind
        // without an owner.
        t->exec("delete from 고객 where 고객번호 = '1230001'");
        InquiryWriter w(t->db());
        auto yes = [](const LedgerQuestion&) { return LedgerAnswer::Yes; };
        // Names the gift that was left behind. It does exist, so the refusal must come from the
        // missing customer and not from a missing gift.
        GiftEntry modified = gift("큰 우산");
        modified.pickedDate = QDate(2024, 5, 1);
        modified.pickedRow = 1;
        qint64 version = 0;
        PersonalData p;
        p.number = "1230001";
        p.name = "김철수";
        // The writes are run in the loop below and not while the list is built, so a failure can
        // be tied to its name. The gift writes return more than a Result; the function type
        // reduces them to that part so all can stand in one list.
        const QVector<QPair<const char*, std::function<Result()>>> writes = {
            {"new gift", [&] { return w.SaveGift(gift("수건"), yes); }},
            {"gift modified", [&] { return w.SaveGift(modified, yes); }},
            {"gift added beside the picked one",
             [&] { return w.SaveGift(modified, [](const LedgerQuestion&) { return LedgerAnswer::No; }); }},
            {"note", [&] { return w.SaveNote("1230001", "메모", &version); }},
            {"personal data", [&] { return w.UpdatePersonalData(p, 1, &version); }},
        };
        for (const auto& [name, write] : writes) {
            const Result r = write();
            QVERIFY2(!r.ok() && r.message.text.contains("등록되지 않은 고객"), name);
            const auto gifts = LoadGifts(t->db(), "1230001");
            QVERIFY2(gifts.size() == 1 && gifts[0].item == "우산", name);
            // A refused write must also end its transaction. One left open would take in the next
            // write of the loop and hide whether that one cleans up after itself.
            QCOMPARE(t->db().transactionDepth(), 0);
        }
    }
};

// Nothing here draws or measures text, so the tests run with a core application and need no
// display.
QTEST_GUILESS_MAIN(TestInquiryWrites)
#include "inquiry/tests/test_inquiry_writes.moc"
