// The batch imports on a database: what each job posts, lists and leaves
// alone, the import journal (a file imported again, an interrupted import),
// and a row that fails half-way.
#include "core/db.h"
#include "core/helpers.h"
#include "imports/imports.h"
#include "imports/tests/import_fixture.h"
#include "ledger/schedule_engine.h"
#include "ledger/tests/schedule_test_rows.h"
#include "testing/test_database.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace importtest;
using namespace scheduletest;
using imports::ImportKind;
using imports::ImportOutcome;

namespace {

// Schedule lines as LinesOf gives them and AddCustomerWithSchedule takes them, with fields split
// at "|". Counted from 0, field 0 is 회수, 1 예정일, 2 금액, 3 납부일자, 5 납부금액, 10 수수료 and 11 the paid flag.
// An open line has no payment date and "0" as its 납부금액. The tests compare whole strings, so a
// change of format in LinesOf has to be followed here.
const QString kUnpaid1 = "1|2025-05-10|100,000|||0|0|0|||0|False|False";
const QString kUnpaid2 = "2|2025-06-10|100,000|||0|0|0|||0|False|False";
const QString kUnpaid3 = "3|2025-07-10|100,000|||0|0|0|||0|False|False";
const QString kUnpaid4 = "4|2025-08-10|100,000|||0|0|0|||0|False|False";
// Paid counterparts of the first two lines, 100,000 won each without a fee. A customer holding
// just these two has a 수금액 of 200,000 and nothing left to pay, which is how the tests provoke the
// 완납 refusal.
const QString kPaid1 = "1|2025-05-10|100,000|2025-05-10|2025-05-11|100,000|0|0|지로|0001|0|True|False";
const QString kPaid2 = "2|2025-06-10|100,000|2025-06-10|2025-06-11|100,000|0|0|지로|0001|0|True|False";

// A giro number whose characters 12-14 and 16-19 are the customer number.
QString giro(const QString& no) { return "20250618000" + no.left(3) + "0" + no.mid(3) + "7"; }

// One payment row of the giro sheet. Column A is the running number below four heading rows, so
// sheet row 5 becomes number 1; call it with rows from 5 on, together with withHeading(rows, 4).
// Parameter h fills column H, and a blank there makes the import refuse the row.
SheetRow ocrRow(int row, const QString& no, const QString& gross, const QString& date, const QString& fee,
                const QString& h = "1") {
    return {row, {{"A", QString::number(row - 4)}, {"B", giro(no)}, {"C", gross}, {"D", "지로"},
                  {"F", date}, {"G", fee}, {"H", h}}};
}

// Puts heading rows 1 to headingRows in front of the data. The data rows keep the numbers they
// were built with, so the caller has to start them at headingRows + 1 or they collide with a
// heading.
QVector<SheetRow> withHeading(QVector<SheetRow> rows, int headingRows) {
    // Each prepend goes to the very front, so the headings end up in the order 4, 3, 2, 1. The row
    // number inside a SheetRow says where it belongs, not its place in the vector.
    for (int r = 1; r <= headingRows; ++r)
        rows.prepend({r, {{"A", "제목"}}});
    return rows;
}

}  // namespace

// Runs each import job against a real database through run(), then reads the result back with
// stored(), value() and total(). The database, the temporary folder and one schedule engine are
// shared by the tests; init() clears the data before each test function and before each of its
// data rows, so no test may rely on what another one left.
class TestImports : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;
    // Lives as long as the test object, so files stay on disk between tests. The data rows of one
    // test write to the same name, each replacing the file of the row before.
    QTemporaryDir dir;
    // Shared by the imports of the whole run, so state kept from one import is still there for the
    // next. It outlives the database, which cleanupTestCase() deletes, and therefore has to let go
    // of its statements first.
    ScheduleEngine engine;

    // Builds a fresh context around the shared engine, with user 0001 and, unless told otherwise,
    // workplace 0002; the journal and workplace checks below expect these two codes. To pass
    // another workplace a caller has to give a progress argument too, and {} does for that.
    ImportOutcome run(ImportKind kind, const QString& path, imports::Progress progress = {},
                      const QString& office = "0002") {
        imports::ImportContext c{t->db(), engine, "0001", office, std::move(progress)};
        return imports::RunImport(kind, c, path);
    }
    QString file(const QString& name) { return dir.filePath(name); }
    // Reads the schedule back through an engine of its own, so that the comparison sees what the
    // database holds and not something the shared engine still carries from the import.
    QStringList stored(const QString& no) {
        ScheduleEngine e;
        TextGrid g = sched::MakeGrid();
        e.LoadSchedule(t->db(), g, no);
        return LinesOf(g);
    }
    // Returns the first column of the first row, or -1 when the query finds no row. Parameters are
    // bound by position as :p0, :p1 and so on, so the SQL text has to use those names. A query
    // that may find nothing should not have -1 as its expected result.
    qint64 value(const QString& sql, const QVariantList& params = {}) {
        Query q(t->db());
        q.sql(sql);
        for (int i = 0; i < params.size(); ++i)
            q.bind(QString("p%1").arg(i), params[i]);
        q.open();
        return q.first() ? q.number(0) : -1;
    }
    // A column name cannot be bound as a parameter, so it is set into the SQL text; the callers
    // pass fixed names. An unknown customer number gives -1, as in value().
    qint64 total(const QString& no, const QString& column) {
        return value(QString("select %1 from 고객 where 고객번호 = :p0").arg(column), {no});
    }
    // Each customer's 수금액 equals the payments and fees of its lines.
    void checkLedgerInvariant() {
        Query q(t->db());
        // The coalesce gives 0 for a customer without lines, whose 수금액 then has to be 0 as well.
        // Reversal lines carry negative amounts and count in the same sum, so a cancelled payment
        // cancels out here too.
        q.sql("select c.고객번호, c.수금액, (select coalesce(sum(h.납부금액 + h.수수료), 0) from 고객할부 h "
              "where h.고객번호 = c.고객번호) as lines from 고객 c")
            .open();
        // A QCOMPARE that fails leaves just this helper: the failure is recorded and the remaining
        // customers are not looked at, but the calling test runs on.
        for (bool more = q.first(); more; more = q.next())
            QCOMPARE(q.number("수금액"), q.number("lines"));
    }

private slots:
    // QtTest runs this once, before the first test and before the first _data function, so those
    // can already ask t which server is in use. The clock is held at 2025-06-20 10:00, which is
    // why posted lines and failed debits carry 2025-06-20 as their processing date whatever day
    // the tests run.
    void initTestCase() {
        t = new TestDatabase;
        SetClockForTests(QDateTime(QDate(2025, 6, 20), QTime(10, 0)));
    }
    void cleanupTestCase() {
        // The statements go before the database they were prepared on. The engine is a member and
        // would otherwise still hold them after the delete.
        engine.releaseStatements();
        delete t;
    }
    // Runs before each test function and each data row. The statements are released before the
    // tables are cleaned. The journal has to be emptied too: the tests reuse the same customers,
    // amounts and dates, and a leftover entry would turn a payment of the next test into one
    // already posted.
    void init() {
        engine.releaseStatements();
        StartClean(*t);
        t->exec("delete from 가져오기기록");
    }

    void ocrPostsListsAndReimportPostsNothing();
    // QtTest finds the table of a test by name: the slot with _data at the end fills it, and the
    // slot without it runs once for each row. Renaming one of the pair means renaming the other.
    void ocrRowChecks_data();
    void ocrRowChecks();
    void ocrInterruptedImportFinishesTheRest();
    void failureInTheMiddleOfARowLeavesNothing();
    void aDatabaseThatCannotBeWrittenStopsTheJob_data();
    void aDatabaseThatCannotBeWrittenStopsTheJob();
    void chunkPostsInCustomerNumberOrder();
    void amountsAboveTheSlipBound_data();
    void amountsAboveTheSlipBound();
    void aPaymentThatWouldOverflowATotal();
    void cmsPostsEachRowWithItsOwnDate();
    void ncmsFeesFailuresAndBadDates();
    void cardPurchaseThenCancellationOnALaterDay();
    void cardLineFindsTheApprovalOfItsDayAndCard();
    void cardPaymentSpreadOverLinesIsCancelledWhole_data();
    void cardPaymentSpreadOverLinesIsCancelledWhole();
    void courierRegistersNewCustomers();
    void courierNeedsADefaultWorkplace();
    void payerNumbers();
    void returnsCleanUpRunsOnce();
    void returnsCleanUpListsTheCustomersPassedOver();
};

// The five rows each meet a different end: a payment posted, a customer paid up, a customer
// without a schedule, an unknown customer, and a total row. The same file then goes in a second
// time to show that the journal keeps the payment from being posted twice.
void TestImports::ocrPostsListsAndReimportPostsNothing() {
    QVERIFY(AddCustomerWithSchedule(t->db(), "1010001", {kUnpaid1, kUnpaid2, kUnpaid3}).ok());
    QVERIFY(AddCustomerWithSchedule(t->db(), "1010002", {kPaid1, kPaid2}).ok());   // fully paid
    AddCustomer(t->db(), "1010003");                                               // no lines
    // Taken before the import, so that the check below compares with what the fixture set up and
    // needs no figure written here.
    const qint64 paidUpBalance = total("1010002", "잔액");
    const QString path = file("ocr.xlsx");
    // Row 9 has a readable giro number, amount and date, and 110,000 is the sum of the rows above.
    // With 합계 in column A it must neither be posted nor listed; otherwise the sum would go to
    // customer 1010001.
    WriteXlsx(path, withHeading({ocrRow(5, "1010001", "10,000", "20250618", "300"),
                                 ocrRow(6, "1010002", "50,000", "20250618", "0"),
                                 ocrRow(7, "1010003", "20,000", "20250618", "0"),
                                 ocrRow(8, "1019999", "30,000", "20250618", "0"),
                                 {9, {{"A", "합계"}, {"B", giro("1010001")}, {"C", "110,000"}, {"D", "x"},
                                      {"F", "20250618"}, {"G", "300"}, {"H", "1"}}}},
                                4));
    ImportOutcome out = run(ImportKind::Ocr, path);
    QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
    QCOMPARE(out.title, QString("OCR 입금 처리 결과"));
    // A posted payment is reported with the net amount: 10,000 less the fee of 300 gives 9,700.
    // The refusals name the row of the sheet, and they show the gross amount.
    QCOMPARE(out.lines, (QStringList{
                            "고객번호 1010001의 9,700원을 납부일자 2025-06-18로 입금 처리 되었습니다.",
                            "6행: 고객번호 1010002의 50,000원 미처리 - 납부할 회차가 없는 고객입니다 (완납)",
                            "7행: 고객번호 1010003의 20,000원 미처리 - 할부 내역이 없는 고객입니다",
                            "8행의 고객번호 1019999의 정보를 고객 테이블에서 찾을 수 없습니다",
                        }));
    QCOMPARE(out.closing, QString("모두 1건의 자료가 처리되었습니다."));
    QCOMPARE(out.count, 1);
    // Kept for the comparison after the second run. In the paid piece 2025-06-18 comes from the
    // file and 2025-06-20 from the fixed clock. Both pieces keep number 1 and the due date of the
    // instalment, and 10,000 and 90,000 still add up to its 100,000.
    const QStringList posted = stored("1010001");
    // 9,700 and the fee 300 cover 10,000 of the first instalment: split,
    // the paid piece above the open rest
    QCOMPARE(posted, (QStringList{"1|2025-05-10|10,000|2025-06-18|2025-06-20|9,700|0|0|지로|0001|300|True|False",
                                  "1|2025-05-10|90,000|||0|0|0|||0|False|True",
                                  kUnpaid2, kUnpaid3}));
    // The collected total counts the fee as paid by the customer, 9,700 + 300, while 수수료 holds the
    // 300 by itself.
    QCOMPARE(total("1010001", "수금액"), qint64(10000));
    QCOMPARE(total("1010001", "수수료"), qint64(300));
    // not posted: the totals stay as they were
    QCOMPARE(total("1010002", "잔액"), paidUpBalance);
    QCOMPARE(total("1010002", "수금액"), qint64(200000));
    QCOMPARE(stored("1010002"), (QStringList{kPaid1, kPaid2}));
    QCOMPARE(total("1010003", "수금액"), qint64(0));
    // Just the posted row enters the journal. The refused rows leave no entry, so a later import
    // of the file can still post them once the customer or the schedule is there.
    QCOMPARE(value("select count(*) from 가져오기기록"), qint64(1));
    QCOMPARE(value("select count(*) from 가져오기기록 where 사용자 = :p0 and 파일검사합 <> ''", {"0001"}), qint64(1));

    // the same file again posts nothing and says so
    out = run(ImportKind::Ocr, path);
    // An already posted row is counted in alreadyPosted and not in count, and its line names the
    // sheet row, unlike the line of the first run.
    QCOMPARE(out.count, 0);
    QCOMPARE(out.alreadyPosted, 1);
    QCOMPARE(out.lines.first(), QString("5행: 고객번호 1010001의 9,700원(납부일자 2025-06-18)은 이미 입금 처리된 자료입니다."));
    QCOMPARE(stored("1010001"), posted);
    QCOMPARE(total("1010001", "수금액"), qint64(10000));
    checkLedgerInvariant();
}

// Columns are the sheet rows without headings, the lines expected in exactly this order, and the
// number of payments posted. The customer is 1010001 throughout, with three open instalments.
void TestImports::ocrRowChecks_data() {
    QTest::addColumn<QVector<SheetRow>>("rows");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("posted");

    // A date that cannot be read is repeated as it stands in the cell, whereas a readable one is
    // shown as 2025-06-18 in the cases below. Two lines come out: one for the cell, one for the
    // payment that was not made.
    QTest::newRow("date of 7 characters")
        << QVector<SheetRow>{ocrRow(5, "1010001", "10,000", "2025061", "0")}
        << QStringList{"5행, F열: 수납일이 부정확합니다", "<불가처리>: 고객번호 1010001의 10,000원이 2025061일로 입금이 안 됩니다."}
        << 0;
    // Eight digits are not enough: February 31 has the right length but is no day of the calendar,
    // so the date itself has to be checked.
    QTest::newRow("no such day")
        << QVector<SheetRow>{ocrRow(5, "1010001", "10,000", "20250231", "0")}
        << QStringList{"5행, F열: 수납일이 부정확합니다", "<불가처리>: 고객번호 1010001의 10,000원이 20250231일로 입금이 안 됩니다."}
        << 0;
    // The amount holds the letter O in place of the first zero. The refusal shows it as 1O000, so
    // the comma is taken out before the number is tried, and the text is not put back in its
    // original form.
    QTest::newRow("amount not a number")
        << QVector<SheetRow>{ocrRow(5, "1010001", "1O,000", "20250618", "0")}
        << QStringList{"5행, C열: 금액이 부정확합니다", "<불가처리>: 고객번호 1010001의 1O000원이 2025-06-18일로 입금이 안 됩니다."}
        << 0;
    // A fee of 300 on 100 won would leave a net payment of -200. The row is refused on the fee's
    // column G, and the line shows the gross 100.
    QTest::newRow("fee above the amount")
        << QVector<SheetRow>{ocrRow(5, "1010001", "100", "20250618", "300")}
        << QStringList{"5행, G열: 수수료가 부정확합니다", "<불가처리>: 고객번호 1010001의 100원이 2025-06-18일로 입금이 안 됩니다."}
        << 0;
    // giro() builds 20 characters, and the cut drops just the last one. The digits of the customer
    // number at 12-14 and 16-19 are all still there, yet the row has to be refused for its length.
    QTest::newRow("giro number of 19 characters")
        << QVector<SheetRow>{{5, {{"A", "1"}, {"B", giro("1010001").left(19)}, {"C", "10,000"}, {"D", "x"},
                                  {"F", "20250618"}, {"G", "0"}, {"H", "1"}}}}
        << QStringList{"5행, B열: " + giro("1010001").left(19) + " - 고객번호를 식별할 수 없습니다"} << 0;
    // The cell holds a single space, which must count as empty. Date, amount and fee are in order,
    // so no cell is named and just the refusal of the payment is listed.
    QTest::newRow("column H empty")
        << QVector<SheetRow>{ocrRow(5, "1010001", "10,000", "20250618", "0", " ")}
        << QStringList{"<불가처리>: 고객번호 1010001의 10,000원이 2025-06-18일로 입금이 안 됩니다."} << 0;
    // A zero amount is no error: nothing is listed, posted or journaled.
    QTest::newRow("amount 0 passed over") << QVector<SheetRow>{ocrRow(5, "1010001", "0", "20250618", "0")}
                                          << QStringList{} << 0;
    // Two equal rows in one file are two payments, and both are posted. The journal therefore has
    // to tell a repetition inside a file from the same file imported again, and it holds two
    // entries afterwards.
    QTest::newRow("one identical payment twice in a file")
        << QVector<SheetRow>{ocrRow(5, "1010001", "10,000", "20250618", "0"),
                             ocrRow(6, "1010001", "10,000", "20250618", "0")}
        << QStringList{"고객번호 1010001의 10,000원을 납부일자 2025-06-18로 입금 처리 되었습니다.",
                       "고객번호 1010001의 10,000원을 납부일자 2025-06-18로 입금 처리 되었습니다."}
        << 2;
}

// Runs one row of the table: a fresh customer, one file, one import, and the lines compared in
// full.
void TestImports::ocrRowChecks() {
    QFETCH(QVector<SheetRow>, rows);
    QFETCH(QStringList, lines);
    QFETCH(int, posted);
    QVERIFY(AddCustomerWithSchedule(t->db(), "1010001", {kUnpaid1, kUnpaid2, kUnpaid3}).ok());
    const QString path = file("check.xlsx");
    WriteXlsx(path, withHeading(rows, 4));
    const ImportOutcome out = run(ImportKind::Ocr, path);
    QCOMPARE(out.lines, lines);
    QCOMPARE(out.count, posted);
    // The journal has to match the count: one entry for a posted row, none for a refused one.
    QCOMPARE(value("select count(*) from 가져오기기록"), qint64(posted));
    // A refused row must leave the schedule exactly as it was. For the double payment the schedule
    // does change, and the check of totals against lines covers it.
    if (!posted)
        QCOMPARE(stored("1010001"), (QStringList{kUnpaid1, kUnpaid2, kUnpaid3}));
    checkLedgerInvariant();
}

// The first import is stopped by its progress callback after one payment. The second import of the
// same file has to skip that payment by its journal entry and post just the remaining two.
void TestImports::ocrInterruptedImportFinishesTheRest() {
    for (const char* no : {"1010001", "1010002", "1010003"})
        QVERIFY(AddCustomerWithSchedule(t->db(), no, {kUnpaid1, kUnpaid2}).ok());
    const QString path = file("three.xlsx");
    WriteXlsx(path, withHeading({ocrRow(5, "1010001", "10,000", "20250618", "0"),
                                 ocrRow(6, "1010002", "20,000", "20250618", "0"),
                                 ocrRow(7, "1010003", "30,000", "20250618", "0")},
                                4));
    int rowsSeen = 0;
    // The callback returns true for its first five calls and false from the sixth on. Four
    // headings and the payment in row 5 make up those five, so row 6 is where the job stops. The
    // row already read is still posted.
    ImportOutcome out = run(ImportKind::Ocr, path, [&](int, int) { return rowsSeen++ < 5; });
    QVERIFY(out.stopped);
    QCOMPARE(out.count, 1);
    QCOMPARE(total("1010002", "수금액"), qint64(0));
    out = run(ImportKind::Ocr, path);
    QVERIFY(!out.stopped);
    // The three rows split into two newly posted and one recognised. With 10,000, 20,000 and
    // 30,000 as amounts, a payment posted twice or to the wrong customer would show in the totals
    // below.
    QCOMPARE(out.count, 2);
    QCOMPARE(out.alreadyPosted, 1);
    QCOMPARE(total("1010001", "수금액"), qint64(10000));
    QCOMPARE(total("1010002", "수금액"), qint64(20000));
    QCOMPARE(total("1010003", "수금액"), qint64(30000));
    checkLedgerInvariant();
}

// One payment writes to the schedule, the customer's totals and the journal, and these have to
// succeed or fail together. A trigger makes the totals fail for the middle one of three rows, and
// the rows on either side still have to be posted.
void TestImports::failureInTheMiddleOfARowLeavesNothing() {
    for (const char* no : {"1010001", "1010002", "1010003"})
        QVERIFY(AddCustomerWithSchedule(t->db(), no, {kUnpaid1, kUnpaid2}).ok());
    // the server refuses the totals of 1010002: its schedule is written by then
    if (t->isPostgres()) {
        // PostgreSQL wants the body of a trigger in a function, so there are two objects to
        // create, and two to drop afterwards.
        t->db().execute("create function custom.refuse_totals() returns trigger language plpgsql as "
                        "$$ begin raise exception 'refused for the test'; end $$");
        t->db().execute("create trigger refuse_totals before update on custom.\"고객\" for each row "
                        "when (new.\"고객번호\" = '1010002') execute function custom.refuse_totals()");
    } else {
        // SQLite takes the table of a trigger without its schema; the schema in front of the
        // trigger's name decides. raise(abort) undoes just the failing update and leaves the
        // transaction open, so the schedule written before it goes away only if the import rolls
        // it back itself.
        t->db().execute("create trigger custom.refuse_totals before update on \"고객\" "
                        "when new.\"고객번호\" = '1010002' begin select raise(abort, 'refused for the test'); end");
    }
    const QString path = file("fail.xlsx");
    WriteXlsx(path, withHeading({ocrRow(5, "1010001", "10,000", "20250618", "0"),
                                 ocrRow(6, "1010002", "20,000", "20250618", "0"),
                                 ocrRow(7, "1010003", "30,000", "20250618", "0")},
                                4));
    const ImportOutcome out = run(ImportKind::Ocr, path);
    // The trigger goes before the first check. A failing QCOMPARE returns from the test at once
    // and would otherwise leave the trigger in place for the tests that follow. The second import
    // below needs it gone as well.
    if (t->isPostgres()) {
        t->db().execute("drop trigger refuse_totals on custom.\"고객\"");
        t->db().execute("drop function custom.refuse_totals()");
    } else {
        t->db().execute("drop trigger custom.refuse_totals");
    }
    QCOMPARE(out.count, 2);
    QCOMPARE(out.lines.size(), 3);
    // Just the start of the line is compared; the reason after the dash is left open.
    QVERIFY2(out.lines[1].startsWith("6행: 고객번호 1010002의 20,000원 미처리 - "), qPrintable(out.lines[1]));
    QCOMPARE(stored("1010002"), (QStringList{kUnpaid1, kUnpaid2}));
    // An entry left behind by the failed row would be the worst outcome: the next import would
    // take the payment for posted and pass it over for good.
    QCOMPARE(value("select count(*) from 가져오기기록 where 고객번호 = :p0", {"1010002"}), qint64(0));
    QCOMPARE(total("1010003", "수금액"), qint64(30000));
    // run again once the server takes it: the failed row is posted now
    const ImportOutcome again = run(ImportKind::Ocr, path);
    // Rows 5 and 7 are in the journal from the first run, so row 6 alone is posted.
    QCOMPARE(again.count, 1);
    QCOMPARE(total("1010002", "수금액"), qint64(20000));
    checkLedgerInvariant();
}

// The cases depend on the server: ending the connection from outside needs PostgreSQL, and a full
// disk is imitated through SQLite's page limit. Column how picks the branch in spoil, and cause is
// a text the job's error has to contain.
void TestImports::aDatabaseThatCannotBeWrittenStopsTheJob_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("cause");
    if (t->isPostgres()) {
        QTest::newRow("read-only") << "read-only" << "데이터베이스가 읽기 전용입니다";
        QTest::newRow("connection ended") << "terminate" << "데이터 서버와의 연결이 끊어졌습니다";
    } else {
        QTest::newRow("read-only") << "read-only" << "데이터베이스가 읽기 전용입니다";
        QTest::newRow("disk full") << "full" << "디스크 공간이 부족합니다";
    }
}

// An error that is not about the row ends the job at once: the rows posted
// before stay posted, the rest are not tried one by one, and a run again
// once the database takes writes posts the rest.
void TestImports::aDatabaseThatCannotBeWrittenStopsTheJob() {
    QFETCH(QString, how);
    QFETCH(QString, cause);
    QVector<SheetRow> rows;
    // Twelve customers, 1020010 to 1020021. Adding 10 to the index keeps the last part at two
    // digits, so the numbers have seven digits without padding.
    for (int i = 0; i < 12; ++i)
        QVERIFY(AddCustomerWithSchedule(t->db(), QString("10200%1").arg(i + 10), {kUnpaid1, kUnpaid2, kUnpaid3}).ok());
    // 120 rows, 5 to 124, handed round the twelve customers, so each gets ten equal payments of
    // 1,000. That is 10,000 a customer and 120,000 in all. Equal payments also test that the
    // journal counts repetitions correctly across the break.
    for (int r = 5; r < 125; ++r)
        rows << ocrRow(r, QString("10200%1").arg((r - 5) % 12 + 10), "1,000", "20250618", "0");
    const QString path = file("stop.xlsx");
    WriteXlsx(path, withHeading(rows, 4));
    qint64 backend = 0;
    // Has to be read here, on the connection the import will use. The query that ends it later
    // runs on another connection and would get its own number.
    if (how == "terminate")
        backend = value("select pg_backend_pid()");
    // Makes the database refuse writes in the way the data row asks for. It is called from the
    // progress callback, in the middle of the import.
    auto spoil = [&] {
        if (how == "read-only" && t->isPostgres()) {
            // Applies to transactions begun after this statement on this connection, so the next
            // chunk is the first one refused.
            t->db().execute("set default_transaction_read_only = on");
        } else if (how == "read-only") {
            t->db().execute("pragma query_only = 1");
        } else if (how == "full") {
            // VACUUM cannot run inside a transaction, so this branch needs the import to call its
            // progress callback while none is open.
            t->db().execute("vacuum custom");   // no free page left to fill
            const qint64 pages = value("pragma custom.page_count");
            // With the limit set to the present number of pages the file cannot grow, and the next
            // write that needs a new page fails as on a full disk.
            t->db().execute(QString("pragma custom.max_page_count = %1").arg(pages));
        } else {
            auto other = t->openAnother();
            Query q(*other);
            q.sql("select pg_terminate_backend(:pid)").bind("pid", backend).open();
        }
    };
    // after 70 rows: the first chunk of 50 is posted, the second is not
    int seen = 0;
    // Rows 5 to 54 form the first chunk and rows 55 to 104 the second, so the 70th call comes
    // while the second is being gathered. The callback goes on returning true: the job has to end
    // through the error, not through a stop.
    ImportOutcome out = run(ImportKind::Ocr, path, [&](int, int) {
        if (++seen == 70)
            spoil();
        return true;
    });
    // The limits are lifted before the checks, since a failing check leaves the test and would
    // hand an unwritable database to the next one. The second import needs them lifted too. An
    // ended connection has nothing to set back.
    if (how == "read-only" && t->isPostgres())
        t->db().execute("set default_transaction_read_only = off");
    else if (how == "read-only")
        t->db().execute("pragma query_only = 0");
    else if (how == "full")
        t->db().execute("pragma custom.max_page_count = 1073741823");
    QVERIFY2(out.error.contains(cause), qPrintable(out.error + " / " + out.lines.join(" / ")));
    // The error also has to say how many payments were posted before the break, so that the user
    // knows where the job stands.
    QVERIFY2(out.error.contains("50건"), qPrintable(out.error));
    QCOMPARE(out.count, 50);
    // Had the remaining rows been tried one by one, each would have added its own 미처리 line.
    QCOMPARE(out.lines.filter("미처리").size(), 0);
    QCOMPARE(value("select count(*) from 가져오기기록"), qint64(50));
    checkLedgerInvariant();

    out = run(ImportKind::Ocr, path);
    QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
    // 70 new and 50 recognised make up the 120 rows, and 120 payments of 1,000 give the sum below.
    // A payment lost or doubled at the break would change it.
    QCOMPARE(out.count, 70);
    QCOMPARE(out.alreadyPosted, 50);
    QCOMPARE(value("select sum(수금액) from 고객"), qint64(120000));
    checkLedgerInvariant();
}

// Two imports that take the same customers in their files' orders would
// wait for each other; each chunk takes its customers in number order.
void TestImports::chunkPostsInCustomerNumberOrder() {
    for (const char* no : {"1010001", "1010002", "1010003"})
        QVERIFY(AddCustomerWithSchedule(t->db(), no, {kUnpaid1, kUnpaid2}).ok());
    const QString path = file("order.xlsx");
    // The file has the customers in the order 3, 1, 3, 2, which differs from number order, and
    // customer 3 comes twice. Four rows fit into one chunk, so the whole file is sorted together.
    WriteXlsx(path, withHeading({ocrRow(5, "1010003", "10,000", "20250618", "0"),
                                 ocrRow(6, "1010001", "20,000", "20250618", "0"),
                                 ocrRow(7, "1010003", "30,000", "20250618", "0"),
                                 ocrRow(8, "1010002", "40,000", "20250618", "0")},
                                4));
    // the order in which the rows are posted, as their journal entries are written
    if (t->isPostgres()) {
        // The counter n gives the journal entries a sequence at the moment they are written. The
        // result lines cannot show this, as they come in the order of the file.
        t->db().execute("create table custom.posted_order (n bigserial primary key, no text)");
        t->db().execute("create function custom.note_posted() returns trigger language plpgsql as "
                        "$$ begin insert into custom.posted_order (no) values (new.\"고객번호\"); return new; end $$");
        t->db().execute("create trigger note_posted after insert on custom.\"가져오기기록\" for each row "
                        "execute function custom.note_posted()");
    } else {
        t->db().execute("create table custom.posted_order (n integer primary key autoincrement, no text)");
        // Inside a SQLite trigger the table written to has to be named without its schema; it is
        // looked up in the schema of the trigger.
        t->db().execute("create trigger custom.note_posted after insert on \"가져오기기록\" "
                        "begin insert into posted_order (no) values (new.\"고객번호\"); end");
    }
    const ImportOutcome out = run(ImportKind::Ocr, path);
    QStringList order;
    Query q(t->db());
    // Read before the helper table is dropped. As in the other trigger test, the clean-up comes
    // ahead of the checks, so that a failure leaves no trigger on the journal.
    q.sql("select no from custom.posted_order order by n").open();
    for (bool more = q.first(); more; more = q.next())
        order << q.text(0);
    if (t->isPostgres()) {
        t->db().execute("drop trigger note_posted on custom.\"가져오기기록\"");
        t->db().execute("drop function custom.note_posted()");
    } else {
        t->db().execute("drop trigger custom.note_posted");
    }
    t->db().execute("drop table custom.posted_order");
    QCOMPARE(out.count, 4);
    // the file's order in the panel
    QCOMPARE(out.lines.first(), QString("고객번호 1010003의 10,000원을 납부일자 2025-06-18로 입금 처리 되었습니다."));
    // Both payments of 1010003 come last, next to each other. Just the customer numbers are
    // recorded, so this does not tell which of the two was posted first.
    QCOMPARE(order, (QStringList{"1010001", "1010002", "1010003", "1010003"}));
    checkLedgerInvariant();
}

// The smallest amount refused is 1,000,000,000,000, one won above the bound, and it is tried for
// each of the three payment sheets. The amount sits in column C, G or I, and the data begins in
// row 5 or row 2, which is why the expected lines name different cells. The kind travels as an int
// and is cast back in the test.
void TestImports::amountsAboveTheSlipBound_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVector<SheetRow>>("rows");
    QTest::addColumn<QString>("line");
    const QString bound = "금액은 999,999,999,999원을 넘을 수 없습니다";
    QTest::newRow("ocr, fifteen digits")
        << int(ImportKind::Ocr) << withHeading({ocrRow(5, "1010001", "999,999,999,999,999", "20250618", "0")}, 4)
        << "5행, C열: " + bound;
    QTest::newRow("ocr, thirteen digits")
        << int(ImportKind::Ocr) << withHeading({ocrRow(5, "1010001", "1,000,000,000,000", "20250618", "0")}, 4)
        << "5행, C열: " + bound;
    QTest::newRow("cms")
        << int(ImportKind::Cms)
        << withHeading({{2, {{"C", "홍길동(101-0001)"}, {"E", "출금"}, {"G", "1,000,000,000,000"}, {"N", "250618"}}}}, 1)
        << "2행, G열: " + bound;
    QTest::newRow("ncms")
        << int(ImportKind::Ncms)
        << withHeading({{2, {{"A", "20250618"}, {"B", "정상"}, {"E", "홍길동(101-0001)"}, {"I", "1,000,000,000,000"},
                             {"M", "0"}}}},
                       1)
        << "2행, I열: " + bound;
}

// No file row and no total carries more than the giro slip's twelve digits.
void TestImports::amountsAboveTheSlipBound() {
    QFETCH(int, kind);
    QFETCH(QVector<SheetRow>, rows);
    QFETCH(QString, line);
    QVERIFY(AddCustomerWithSchedule(t->db(), "1010001", {kUnpaid1, kUnpaid2, kUnpaid3}).ok());
    const QString path = file("bound.xlsx");
    WriteXlsx(path, rows);
    const ImportOutcome out = run(ImportKind(kind), path);
    // Looks for the line among the others instead of comparing the whole list, because a refused
    // row may add further lines.
    QVERIFY2(out.lines.contains(line), qPrintable(out.lines.join(" / ")));
    QCOMPARE(out.count, 0);
    QCOMPARE(total("1010001", "수금액"), qint64(0));
    QCOMPARE(stored("1010001"), (QStringList{kUnpaid1, kUnpaid2, kUnpaid3}));
}

// A payment that would carry a customer's 수금액 past fifteen digits is not
// posted; the other rows of the file are.
void TestImports::aPaymentThatWouldOverflowATotal() {
    QVERIFY(AddCustomerWithSchedule(t->db(), "1010001", {kUnpaid1, kUnpaid2}).ok());
    QVERIFY(AddCustomerWithSchedule(t->db(), "1010002", {kUnpaid1, kUnpaid2}).ok());
    // 999,999,999,995,000 plus the payment of 10,000 would be 1,000,000,000,005,000, above fifteen
    // nines. The payment itself is well inside the slip bound, so just the check on the total can
    // refuse it. The amount set by hand has no lines behind it, and for that reason this test does
    // not call checkLedgerInvariant().
    t->exec("update 고객 set 수금액 = 999999999995000 where 고객번호 = '1010001'");
    const QString path = file("overflow.xlsx");
    WriteXlsx(path, withHeading({ocrRow(5, "1010001", "10,000", "20250618", "0"),
                                 ocrRow(6, "1010002", "10,000", "20250618", "0")},
                                4));
    const ImportOutcome out = run(ImportKind::Ocr, path);
    QCOMPARE(out.lines, (QStringList{"5행: 고객번호 1010001의 10,000원 미처리 - 입금하면 고객의 수금액이나 잔액이 "
                                     "999,999,999,999,999원을 넘게 됩니다",
                                     "고객번호 1010002의 10,000원을 납부일자 2025-06-18로 입금 처리 되었습니다."}));
    QCOMPARE(out.count, 1);
    QCOMPARE(stored("1010001"), (QStringList{kUnpaid1, kUnpaid2}));
}

// Follows several debits of one customer through the schedule, each with the date of its own row,
// among rows the import has to refuse or pass over.
void TestImports::cmsPostsEachRowWithItsOwnDate() {
    QVERIFY(AddCustomerWithSchedule(t->db(), "1010001", {kUnpaid1, kUnpaid2, kUnpaid3, kUnpaid4}).ok());
    QVERIFY(AddCustomerWithSchedule(t->db(), "1010002", {kPaid1, kPaid2}).ok());
    const qint64 paidUpBalance = total("1010002", "잔액");
    const QString path = file("cms.xlsx");
    auto debit = [](int row, const QString& payer, const QString& amount, const QString& date) {
        SheetRow r{row, {{"C", payer}, {"E", "출금"}, {"G", amount}}};
        // A null date leaves the cell out altogether, while any other text is written as given.
        // That makes the difference between row 4, which takes over the date above it, and row 5,
        // whose short date is an error.
        if (!date.isNull())
            r.cells.insert("N", date);
        return r;
    };
    WriteXlsx(path, withHeading({debit(2, "홍길동(101-0001)", "250,000", "250618"),
                                 debit(3, "홍길동(101-0001)", "50,000", "250619"),
                                 debit(4, "홍길동 (101-0001)", "30,000", QString()),   // the date above
                                 debit(5, "홍길동(101-0001)", "40,000", "2506"),
                                 debit(6, "(101-0001)", "40,000", "250620"),
                                 debit(7, "홍길동(10-10001)", "40,000", "250620"),
                                 debit(8, "김철수(101-0002)", "60,000", "250620"),
                                 debit(9, "누구(101-9999)", "10,000", "250620")},
                                1));
    const ImportOutcome out = run(ImportKind::Cms, path);
    // Rows 2, 3 and 4 are posted, and the space before the bracket in row 4 does no harm. Row 6
    // has a number but no name in front of it and is passed over without a line. Row 7 has the
    // hyphen in the wrong place, so its number cannot be read.
    QCOMPARE(out.lines, (QStringList{"5행, N열: 출금이체신청일이 부정확합니다",
                                     "7행, C열: 홍길동(10-10001) - 고객명과 고객번호를 식별할 수 없습니다",
                                     "8행: 고객번호 1010002의 60,000원 미처리 - 납부할 회차가 없는 고객입니다 (완납)",
                                     "9행: 고객번호 1019999의 10,000원 미처리 - 고객 테이블에 없는 고객입니다"}));
    QCOMPARE(out.count, 3);
    QCOMPARE(out.closing, QString("모두 3건의 자료가 처리되었습니다."));
    // 250,000 on lines of 100,000: two lines and half of a third
    QCOMPARE(value("select count(*) from 고객할부 where 고객번호 = :p0 and 수금자코드 = '0000' and 납부일자 = :p1",
                   {"1010001", QDate(2025, 6, 18)}),
             qint64(3));
    QCOMPARE(value("select sum(납부금액) from 고객할부 where 고객번호 = :p0 and 납부일자 = :p1", {"1010001", QDate(2025, 6, 18)}),
             qint64(250000));
    // the 19th's first payment settles the rest of the third line
    QCOMPARE(value("select 납부금액 from 고객할부 where 고객번호 = :p0 and 납부일자 = :p1 order by 회수",
                   {"1010001", QDate(2025, 6, 19)}),
             qint64(50000));
    QCOMPARE(value("select count(*) from 고객할부 where 고객번호 = :p0 and 납부일자 = :p1", {"1010001", QDate(2025, 6, 19)}),
             qint64(2));
    // 250,000 + 50,000 + 30,000 is 330,000, which leaves 70,000 of the four instalments of
    // 100,000.
    QCOMPARE(total("1010001", "수금액"), qint64(330000));
    QCOMPARE(total("1010001", "잔액"), qint64(70000));
    QCOMPARE(total("1010002", "잔액"), paidUpBalance);
    QCOMPARE(total("1010002", "수금액"), qint64(200000));
    // a partly covered instalment keeps the earlier payment: every payment is a line of its own
    QCOMPARE(value("select sum(납부금액) from 고객할부 where 고객번호 = :p0", {"1010001"}), qint64(330000));
    QCOMPARE(run(ImportKind::Cms, path).count, 0);
    QCOMPARE(total("1010001", "수금액"), qint64(330000));
    checkLedgerInvariant();
}

// In this sheet successful and failed debits stand side by side. A successful one is posted to the
// schedule; a failed one goes to 수금불능 with its fee and leaves the customer's totals alone.
void TestImports::ncmsFeesFailuresAndBadDates() {
    QVERIFY(AddCustomerWithSchedule(t->db(), "1010001", {kUnpaid1, kUnpaid2, kUnpaid3}).ok());
    QVERIFY(AddCustomerWithSchedule(t->db(), "1010002", {kUnpaid1}).ok());
    const QString path = file("ncms.xlsx");
    // Row 3 has no date of its own and has to take the one of row 2. Row 5 is a failed debit whose
    // payer cannot be read, so there is no customer to record it for. Row 6 repeats row 3 with a
    // fee of 0 and must leave neither a record nor a line.
    WriteXlsx(path, withHeading({{2, {{"A", "20250618"}, {"B", "정상"}, {"E", "홍길동(101-0001)"}, {"I", "101,000"}, {"M", "1,000"}}},
                                 {3, {{"B", "불능"}, {"E", "김철수(101-0002)"}, {"I", "50,000"}, {"M", "500"}}},
                                 {4, {{"A", "2025061"}, {"B", "정상"}, {"E", "홍길동(101-0001)"}, {"I", "10,000"}, {"M", "0"}}},
                                 {5, {{"A", "20250619"}, {"B", "불능"}, {"E", "알수없음"}, {"I", "10,000"}, {"M", "500"}}},
                                 {6, {{"B", "불능"}, {"E", "김철수(101-0002)"}, {"I", "50,000"}, {"M", "0"}}}},
                                1));
    ImportOutcome out = run(ImportKind::Ncms, path);
    QCOMPARE(out.lines, (QStringList{"4행, A열: 출금이체신청일이 부정확합니다",
                                     "5행, E열: 알수없음 - 고객명과 고객번호를 식별할 수 없습니다",
                                     "5행: 고객번호나 출금이체신청일이 없어 출금 불능을 기록하지 않았습니다"}));
    // Counts the posted payment alone; the recorded failure in row 3 is not part of it.
    QCOMPARE(out.count, 1);
    QCOMPARE(out.title, QString("입금처리 불가 고객"));
    // 100,000 and the fee 1,000: the first line takes 100,000 (the fee with
    // it), the second the rest
    QCOMPARE(value("select sum(납부금액) from 고객할부 where 고객번호 = :p0 and 수금자코드 = '0000'", {"1010001"}), qint64(100000));
    QCOMPARE(value("select sum(수수료) from 고객할부 where 고객번호 = :p0 and 수금자코드 = '0000'", {"1010001"}), qint64(1000));
    // The first instalment takes 99,000 net and the whole fee of 1,000, which makes 100,000. The
    // remaining 1,000 net goes to the second instalment and carries no fee.
    QCOMPARE(value("select 납부금액 + 수수료 from 고객할부 where 고객번호 = :p0 and 회수 = 1", {"1010001"}), qint64(100000));
    QCOMPARE(total("1010001", "수금액"), qint64(101000));
    QCOMPARE(total("1010001", "수수료"), qint64(1000));
    QCOMPARE(value("select count(*) from 수금불능"), qint64(1));
    // The record takes the debit date from row 2 and the processing date from the fixed clock. If
    // a part of the key differed, the query would find no row and value() would give -1.
    QCOMPARE(value("select 수수료 from 수금불능 where 고객번호 = :p0 and 납부일자 = :p1 and 정리일자 = :p2 and 납부금액 = 50000",
                   {"1010002", QDate(2025, 6, 18), QDate(2025, 6, 20)}),
             qint64(500));
    QCOMPARE(total("1010002", "수금액"), qint64(0));
    out = run(ImportKind::Ncms, path);
    QCOMPARE(out.count, 0);
    // Two here against a count of 1 in the first run: the failed debit of row 3 has a journal
    // entry as well, so its fee is not recorded a second time.
    QCOMPARE(out.alreadyPosted, 2);
    QCOMPARE(value("select count(*) from 수금불능"), qint64(1));
    QCOMPARE(total("1010001", "수금액"), qint64(101000));
    checkLedgerInvariant();
}

// Takes one approval through purchase, a cancellation that does not fit, the right cancellation,
// and that cancellation once more. The purchase is looked up in 카드 by day, approval number and
// card, and the customer comes from there.
void TestImports::cardPurchaseThenCancellationOnALaterDay() {
    QVERIFY(AddCustomerWithSchedule(t->db(), "1010001", {kUnpaid1, kUnpaid2}).ok());
    // Workplace 9999 differs on purpose from the customer's 0002, so the check further down can
    // tell which of the two was posted. The card number is masked, as opposed to the full number
    // in the sheet, and the two have to match on the digits that can be read.
    t->exec("insert into 카드 (사업장코드, 고객번호, 결제구분, 승인구분, 승인번호, 승인일시, 카드번호, 금액) "
            "values ('9999', '1010001', 'CARD', 'SI', '30001234', '202506181010100', '1234-5678-****-3456', 10000)");
    auto line = [](int row, const QString& date, const QString& card, const QString& i, const QString& n,
                   const QString& o) {
        return SheetRow{row, {{"B", date}, {"D", "30001234"}, {"G", card}, {"I", i}, {"N", n}, {"O", o}}};
    };
    const QString purchase = file("card.xls");
    // Cell B2 gives the number of lines, here 2, so row 7 lies beyond them and is not read
    // although it equals row 5. Row 6 differs in the last four digits of the card and finds no
    // approval. In each row the amount less the fee is the net: 10,000 - 250 = 9,750.
    WriteXls(purchase, {{1, {{"A", "매입내역"}}}, {2, {{"B", "2"}}}, {3, {{"A", "-"}}}, {4, {{"A", "승인일"}}},
                        line(5, "2025-06-18", "1234-5678-9012-3456", "10,000", "250", "9,750"),
                        line(6, "2025-06-18", "1234-5678-9012-9999", "10,000", "250", "9,750"),
                        line(7, "2025-06-18", "1234-5678-9012-3456", "10,000", "250", "9,750")});
    ImportOutcome out = run(ImportKind::Card, purchase);
    QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
    // This job puts the ruler and the summary at the end of its lines, while the giro job gives
    // its summary in closing.
    QCOMPARE(out.lines, (QStringList{"5행이 처리되었습니다", "6행의 승인번호를 카드 테이블에서 찾을 수 없습니다",
                                     QString(43, '='), "모두 1건의 자료가 처리되었습니다."}));
    QCOMPARE(total("1010001", "수금액"), qint64(10000));
    QCOMPARE(total("1010001", "수수료"), qint64(250));
    // the customer's own workplace, not the approval's
    QCOMPARE(value("select count(*) from 고객할부 where 고객번호 = :p0 and 사업장코드 <> '0002'", {"1010001"}), qint64(0));

    // a cancellation that matches no card payment of the schedule changes nothing
    const QString unmatched = file("unmatched.xls");
    // The card and the approval number fit, but no card payment of 20,000 was posted. The row must
    // then change nothing, not even reverse the 10,000 in part.
    WriteXls(unmatched, {{1, {{"A", "매입내역"}}}, {2, {{"B", "1"}}}, {3, {{"A", "-"}}}, {4, {{"A", "승인일"}}},
                         line(5, "2025-06-19", "1234-5678-9012-3456", "-20,000", "-500", "-19,500")});
    const QStringList beforeCancel = stored("1010001");
    out = run(ImportKind::Card, unmatched);
    QCOMPARE(out.lines.first(), QString("5행의 취소건 처리를 위한 승인건을 찾을 수 없습니다"));
    QCOMPARE(out.count, 0);
    QCOMPARE(stored("1010001"), beforeCancel);

    const QString cancel = file("cancel.xls");
    WriteXls(cancel, {{1, {{"A", "매입내역"}}}, {2, {{"B", "1"}}}, {3, {{"A", "-"}}}, {4, {{"A", "승인일"}}},
                      line(5, "2025-06-19", "1234-5678-9012-3456", "-10,000", "-250", "-9,750")});
    out = run(ImportKind::Card, cancel);
    QCOMPARE(out.lines.first(), QString("5행이 처리되었습니다"));
    QCOMPARE(out.count, 1);
    QCOMPARE(total("1010001", "수금액"), qint64(0));
    // A cancellation deletes nothing: it adds a line with a negative 금액, here with a net payment
    // of -9,750, so the purchase stays readable in the schedule.
    QCOMPARE(value("select count(*) from 고객할부 where 고객번호 = :p0 and 금액 < 0", {"1010001"}), qint64(1));
    QCOMPARE(value("select 납부금액 from 고객할부 where 고객번호 = :p0 and 금액 < 0", {"1010001"}), qint64(-9750));
    const QStringList afterCancel = stored("1010001");
    // the cancellation again reverses nothing more
    out = run(ImportKind::Card, cancel);
    QCOMPARE(out.count, 0);
    // The first cancellation has its journal entry, so the row is turned away before it can look
    // for a payment to reverse.
    QCOMPARE(out.lines.first(), QString("5행은 이미 처리된 자료입니다"));
    QCOMPARE(stored("1010001"), afterCancel);
    QCOMPARE(value("select count(*) from 고객할부 where 고객번호 = :p0 and 금액 < 0", {"1010001"}), qint64(1));
    checkLedgerInvariant();
}

// Amounts are texts with commas, as the cells hold them. Settled is the purchase less the fee, for
// example 150,000 - 3,750 = 146,250. With three open instalments of 100,000 the cases end within
// the second open line, exactly at its end, and within the third.
void TestImports::cardPaymentSpreadOverLinesIsCancelledWhole_data() {
    QTest::addColumn<QString>("purchase");
    QTest::addColumn<QString>("fee");
    QTest::addColumn<QString>("settled");
    QTest::newRow("one line and half of the next") << "150,000" << "3,750" << "146,250";
    QTest::newRow("two lines exactly") << "200,000" << "5,000" << "195,000";
    QTest::newRow("into the last line") << "250,000" << "6,250" << "243,750";
}

// A card payment larger than its instalment is posted in pieces over the
// lines below it; its cancellation finds all the pieces and reverses them:
// the instalments are open again as before and the customer's totals are
// back where they were.
void TestImports::cardPaymentSpreadOverLinesIsCancelledWhole() {
    QFETCH(QString, purchase);
    QFETCH(QString, fee);
    QFETCH(QString, settled);
    // remove() changes the string it is called on, so it works on a copy; purchase is needed with
    // its commas for the cells below.
    const qint64 amount = QString(purchase).remove(',').toLongLong();
    QVERIFY(AddCustomerWithSchedule(t->db(), "1010001", {kPaid1, kUnpaid2, kUnpaid3, kUnpaid4}).ok());
    t->exec("insert into 카드 (사업장코드, 고객번호, 결제구분, 승인구분, 승인번호, 승인일시, 카드번호, 금액) "
            "values ('0002', '1010001', 'CARD', 'SI', '30001234', '202506181010100', '1234-5678-****-3456', :p0)",
            {amount});
    // This lambda hides the member function of the same name, hence this->file inside it. The sign
    // goes in front of all three amounts, so one row layout serves both the purchase and its
    // cancellation.
    auto file = [&](const QString& name, const QString& date, const QString& sign) {
        const QString path = this->file(name);
        WriteXls(path, {{1, {{"A", "매입내역"}}}, {2, {{"B", "1"}}}, {3, {{"A", "-"}}}, {4, {{"A", "승인일"}}},
                        {5, {{"B", date}, {"D", "30001234"}, {"G", "1234-5678-9012-3456"}, {"I", sign + purchase},
                             {"N", sign + fee}, {"O", sign + settled}}}});
        return path;
    };
    // the open instalments: 회수, 예정일 and 금액 of the lines not paid
    auto openLines = [&] {
        QStringList open;
        for (const QString& l : stored("1010001")) {
            const QStringList f = l.split('|');
            // Keeps lines that are not marked as paid and have no payment; pieces paid and their
            // reversals fall out. Just number, due date and amount are compared, so the flag at
            // the end of a line plays no part.
            if (f.value(11) != "True" && f.value(5) == "0")
                open << f.mid(0, 3).join('|');
        }
        return open;
    };
    // Schedule and totals are noted before the purchase, because the cancellation has to lead back
    // to exactly this state.
    const QStringList openBefore = openLines();
    const qint64 collected = total("1010001", "수금액"), balance = total("1010001", "잔액"),
                 fees = total("1010001", "수수료");

    ImportOutcome out = run(ImportKind::Card, file("buy.xls", "2025-06-18", ""));
    QCOMPARE(out.lines.first(), QString("5행이 처리되었습니다"));
    // Makes sure that the payment really was split: 150,000 needs two lines and 250,000 three.
    // With a single piece the test would prove nothing about cancelling a spread payment.
    QVERIFY(value("select count(*) from 고객할부 where 고객번호 = :p0 and 수금자코드 = '0005'", {"1010001"}) > 1);
    QCOMPARE(total("1010001", "수금액"), collected + amount);

    out = run(ImportKind::Card, file("cancel.xls", "2025-06-19", "-"));
    QCOMPARE(out.lines.first(), QString("5행이 처리되었습니다"));
    QCOMPARE(out.count, 1);
    QCOMPARE(openLines(), openBefore);
    QCOMPARE(total("1010001", "수금액"), collected);
    QCOMPARE(total("1010001", "잔액"), balance);
    QCOMPARE(total("1010001", "수수료"), fees);
    // every piece has its reversal, dated the day of the cancellation
    QCOMPARE(value("select count(*) from 고객할부 where 고객번호 = :p0 and 금액 < 0", {"1010001"}),
             value("select count(*) from 고객할부 where 고객번호 = :p0 and 수금자코드 = '0005' and 금액 > 0",
                   {"1010001"}));
    // The net amounts of the reversals add up to the settled amount with a minus sign, for the
    // first case -146,250. The coalesce turns a sum over no rows into 0, which then fails the
    // comparison plainly.
    QCOMPARE(value("select coalesce(sum(납부금액), 0) from 고객할부 where 고객번호 = :p0 and 금액 < 0 and 납부일자 = :p1",
                   {"1010001", QDate(2025, 6, 19)}),
             -QString(settled).remove(',').toLongLong());
    checkLedgerInvariant();
}

// An approval number is unique only within a day and a card: a purchase line
// takes the approval of its own day, a cancellation the latest approval made
// on its day or before, and a card number that cannot be read matches none.
void TestImports::cardLineFindsTheApprovalOfItsDayAndCard() {
    QVERIFY(AddCustomerWithSchedule(t->db(), "1010001", {kUnpaid1, kUnpaid2}).ok());
    QVERIFY(AddCustomerWithSchedule(t->db(), "1010002", {kUnpaid1, kUnpaid2}).ok());
    // Adds one approval of 10,000. The time begins with the day as yyyyMMdd, and the lines of the
    // sheet are matched on that day.
    auto approval = [&](const QString& no, const QString& number, const QString& at, const QString& card) {
        t->exec("insert into 카드 (사업장코드, 고객번호, 결제구분, 승인구분, 승인번호, 승인일시, 카드번호, 금액) "
                "values ('0002', :p0, 'CARD', 'SI', :p1, :p2, :p3, 10000)",
                {no, number, at, card});
    };
    approval("1010002", "30001234", "202506101010100", "1234-5678-****-3456");   // an older one, same number
    approval("1010001", "30001234", "202506181010100", "1234-5678-****-3456");
    approval("1010002", "40005678", "202506181010100", "010****5678");            // a cash receipt
    auto line = [](int row, const QString& date, const QString& number, const QString& card, const QString& i,
                   const QString& n, const QString& o) {
        return SheetRow{row, {{"B", date}, {"D", number}, {"G", card}, {"I", i}, {"N", n}, {"O", o}}};
    };
    const QString path = file("days.xls");
    // Row 5 takes the approval of the 18th. Row 6 is dated the 17th, where there is none, and may
    // not fall back on the one of the 10th. Row 7 finds its number but a card number that cannot
    // be read. Row 8 is a second, equal purchase. Row 9 cancels on the 19th and has to choose the
    // approval of the 18th over the older one, which belongs to another customer.
    WriteXls(path, {{1, {{"A", "매입내역"}}}, {2, {{"B", "5"}}}, {3, {{"A", "-"}}}, {4, {{"A", "승인일"}}},
                    line(5, "2025-06-18", "30001234", "1234-5678-9012-3456", "10,000", "250", "9,750"),
                    line(6, "2025-06-17", "30001234", "1234-5678-9012-3456", "10,000", "250", "9,750"),
                    line(7, "2025-06-18", "40005678", "540912******3456", "10,000", "250", "9,750"),
                    line(8, "2025-06-18", "30001234", "1234-5678-9012-3456", "10,000", "250", "9,750"),
                    line(9, "2025-06-19", "30001234", "1234-5678-9012-3456", "-10,000", "-250", "-9,750")});
    ImportOutcome out = run(ImportKind::Card, path);
    QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
    QCOMPARE(out.lines, (QStringList{"5행이 처리되었습니다", "6행의 승인번호를 카드 테이블에서 찾을 수 없습니다",
                                     "7행의 승인번호를 카드 테이블에서 찾을 수 없습니다", "8행이 처리되었습니다",
                                     "9행이 처리되었습니다", QString(43, '='), "모두 3건의 자료가 처리되었습니다."}));
    // two purchases, one of them cancelled, all on the customer of the day's approval
    QCOMPARE(total("1010001", "수금액"), qint64(10000));
    // Two payments and one reversal make three lines, and 10,000 + 10,000 - 10,000 leaves the
    // 10,000 checked above.
    QCOMPARE(value("select count(*) from 고객할부 where 고객번호 = :p0 and 수금자코드 = '0005'", {"1010001"}), qint64(3));
    QCOMPARE(total("1010002", "수금액"), qint64(0));
    QCOMPARE(stored("1010002"), (QStringList{kUnpaid1, kUnpaid2}));
    // the same file again: every processed line is known, the second purchase as "#2"
    out = run(ImportKind::Card, path);
    QCOMPARE(out.count, 0);
    // Rows 5, 8 and 9. Rows 6 and 7 were never processed, so they have no journal entry and are
    // looked up afresh.
    QCOMPARE(out.alreadyPosted, 3);
    QCOMPARE(total("1010001", "수금액"), qint64(10000));
    checkLedgerInvariant();
}

// The delivery sheet creates customers in place of payments. The six rows cover a complete row,
// gaps the import fills in itself, and three reasons to refuse.
void TestImports::courierRegistersNewCustomers() {
    AddCustomer(t->db(), "1010001");
    // Lookup data for the import: the canvasser's name in column J has to lead to code S01, and
    // postal code 06236 supplies the area code 02 where a phone number has none.
    t->exec("insert into 섭외 (섭외코드, 섭외자) values ('S01', '박섭외')");
    t->exec("insert into zip.post (zipcode, sido, gugun, dongri, ddd) values ('06236', '서울', '강남구', '역삼동', '02')");
    auto ship = [](int row, const QString& no, const QString& phone, const QString& slot, const QString& canvasser) {
        return SheetRow{row, {{"A", no}, {"B", "판매왕"}, {"C", "이수취"}, {"D", phone}, {"E", "010-1234-5678"},
                              {"F", "서울 강남구 역삼동 1"}, {"G", slot}, {"H", "안마의자"}, {"I", "회사"},
                              {"J", canvasser}, {"K", "06236"}, {"L", "R" + QString::number(row)}}};
    };
    const QString path = file("courier.xlsx");
    // Row 3 has neither an address slot nor an area code, row 4 a slot outside 1 to 3, row 5 a
    // customer who exists already, row 6 a letter in the number, and row 7 a canvasser nobody has
    // registered.
    WriteXlsx(path, withHeading({ship(2, "101-0002", "02)123-4567", "2", "박섭외"),
                                 ship(3, "101-0003", "1234567", "", "개인"),
                                 ship(4, "101-0004", "031-123-4567", "9", "개인"),
                                 ship(5, "101-0001", "031-123-4567", "1", "개인"),
                                 ship(6, "10x-0005", "031-123-4567", "1", "개인"),
                                 ship(7, "101-0007", "031-123-4567", "3", "없는사람")},
                                1));
    ImportOutcome out = run(ImportKind::Courier, path);
    // A missing slot or an unknown canvasser is reported but does not stop the registration; the
    // value 개인 gives no message at all. Rows 2, 3 and 7 are registered.
    QCOMPARE(out.lines, (QStringList{"1010002 - 등록처리하였습니다.",
                                     "고객번호 1010003 - 구분이 없어서 임의의 값 1을 줍니다.",
                                     "1010003 - 등록처리하였습니다.",
                                     "고객번호 1010004 - 주소 구분 9은(는) 1, 2, 3 중 하나가 아닙니다.(4번째 줄)",
                                     "고객번호 1010001 - 이미 등록된 고객번호입니다.",
                                     "고객번호 10x-0005 - 고객번호의 형식이 올바르지 않습니다.(6번째 줄)",
                                     "섭외자 없는사람 - 등록되지 않은 섭외자입니다.",
                                     "1010007 - 등록처리하였습니다."}));
    QCOMPARE(out.closing, QString("모두 3건의 자료가 처리되었습니다."));
    Query q(t->db());
    q.sql("select * from 고객 where 고객번호 = :no").bind("no", "1010002").open();
    QVERIFY(q.first());
    QCOMPARE(q.text("사업장코드"), QString("0002"));
    // Slot 2 sends address and phone to the second set of columns. The phone "02)123-4567" is
    // split at the bracket into area code and number, and the hyphen in the number stays.
    QCOMPARE(q.text("주소2"), QString("서울 강남구 역삼동 1"));
    QCOMPARE(q.text("주소2전화DD"), QString("02"));
    QCOMPARE(q.text("주소2전화"), QString("123-4567"));
    QCOMPARE(q.text("우송지"), QString("212"));
    QCOMPARE(q.text("섭외자코드"), QString("S01"));
    QCOMPARE(q.text("참고"), QString("☞판매자: 판매왕\r\n☞상품명: 안마의자"));
    q.sql("select * from 고객 where 고객번호 = :no").bind("no", "1010003").open();
    QVERIFY(q.first());
    QCOMPARE(q.text("주소1전화DD"), QString("02"));   // from the postal code
    QCOMPARE(q.text("주소1전화"), QString("1234567"));
    q.sql("select * from 고객 where 고객번호 = :no").bind("no", "1010007").open();
    QVERIFY(q.first());
    // The unknown canvasser leaves the code empty, and slot 3 puts the phone into the third set of
    // columns.
    QCOMPARE(q.text("섭외자코드"), QString());
    QCOMPARE(q.text("주소3전화DD"), QString("031"));
    QCOMPARE(value("select count(*) from 고객 where 고객번호 = :p0", {"1010004"}), qint64(0));
    out = run(ImportKind::Courier, path);
    QCOMPARE(out.count, 0);
    // The customer from the fixture and the three registered ones. The second run finds those
    // numbers taken and adds nobody.
    QCOMPARE(value("select count(*) from 고객"), qint64(4));
}

// New customers are registered under the workplace of the context. Without one the job has to end
// with an error before the first customer is written, even though the sheet holds a row to
// register.
void TestImports::courierNeedsADefaultWorkplace() {
    const QString path = file("courier1.xlsx");
    WriteXlsx(path, {{1, {{"A", "번호"}}}, {2, {{"A", "101-0002"}, {"C", "이수취"}, {"J", "개인"}, {"L", "R1"}}}});
    const ImportOutcome out = run(ImportKind::Courier, path, {}, "");
    QVERIFY(!out.error.isEmpty());
    QCOMPARE(value("select count(*) from 고객"), qint64(0));
}

// Assigns payer numbers from column D to the customer named in column E, and shows which rows must
// not touch a number already given.
void TestImports::payerNumbers() {
    AddCustomer(t->db(), "1010001");
    const QString path = file("payer.xlsx");
    // Row 2 is complete. Row 3 lacks the name in front of the number and row 5 the payer number;
    // both are passed over without a line. Row 4 names a customer who does not exist and is the
    // one row reported.
    WriteXlsx(path, {{1, {{"A", "목록"}}},
                     {2, {{"D", "P-1"}, {"E", "홍길동 101-0001"}}},
                     {3, {{"D", "P-2"}, {"E", "101-0001"}}},
                     {4, {{"D", "P-3"}, {"E", "김철수 101-0009"}}},
                     {5, {{"E", "홍길동 101-0001"}}}});
    const ImportOutcome out = run(ImportKind::Payer, path);
    QCOMPARE(out.lines, (QStringList{"4행, E열: 김철수 1010009 는 등록되어 있지 않습니다", QString(47, '='),
                                     "모두 1건의 자료가 정상 처리되었습니다."}));
    Query q(t->db());
    q.sql("select 납부자번호 from 고객 where 고객번호 = '1010001'").open();
    // Still P-1: neither P-2 from row 3 nor the missing number in row 5 has replaced it, although
    // both rows name the same customer.
    QCOMPARE(q.text(0), QString("P-1"));
}

// This job reads no file, hence the empty path. For customers with a 반입일 it moves the 수금액 over to
// 반입액 and sets the 수금액 to 0.
void TestImports::returnsCleanUpRunsOnce() {
    for (const char* no : {"1010001", "1010002", "1010003", "1010004"})
        AddCustomer(t->db(), no);
    // Four cases: 1010001 is moved; 1010002 has nothing collected and keeps its 7,000; 1010003 has
    // no 반입일 and is left alone; 1010004 is moved although the test sets no 반입액 for it.
    t->exec("update 고객 set 수금액 = 50000, 반입일 = :p0, 반입액 = 0 where 고객번호 = '1010001'", {QDate(2025, 6, 1)});
    t->exec("update 고객 set 수금액 = 0, 반입일 = :p0, 반입액 = 7000 where 고객번호 = '1010002'", {QDate(2025, 6, 1)});
    t->exec("update 고객 set 수금액 = 30000 where 고객번호 = '1010003'");
    t->exec("update 고객 set 수금액 = 20000, 반입일 = :p0 where 고객번호 = '1010004'", {QDate(2025, 6, 1)});
    ImportOutcome out = run(ImportKind::Returns, {});
    QCOMPARE(out.closing, QString("작업이 성공적으로 끝났습니다"));
    QCOMPARE(out.count, 2);
    QCOMPARE(total("1010001", "수금액"), qint64(0));
    QCOMPARE(total("1010001", "반입액"), qint64(50000));
    QCOMPARE(total("1010002", "반입액"), qint64(7000));
    QCOMPARE(total("1010003", "수금액"), qint64(30000));
    QCOMPARE(total("1010004", "반입액"), qint64(20000));
    out = run(ImportKind::Returns, {});
    // After the first run the 수금액 of the moved customers is 0. A second run must not carry that 0
    // over the 50,000 already recorded.
    QCOMPARE(out.count, 0);
    QCOMPARE(total("1010001", "반입액"), qint64(50000));
}

// A recorded 반입액 is never written over; the customers passed over for it
// are listed, and the closing text says how many were moved and passed over.
void TestImports::returnsCleanUpListsTheCustomersPassedOver() {
    for (const char* no : {"1010001", "1010002", "1010003"})
        AddCustomer(t->db(), no);
    // The three differ in the recorded 반입액: 0 counts as none and lets the move go ahead, while
    // 7,000 and -1,500 both block it. The negative one is there to show that the test is for a
    // value other than 0, not for one above 0.
    t->exec("update 고객 set 고객명 = '김반입', 수금액 = 50000, 반입일 = :p0, 반입액 = 0 where 고객번호 = '1010001'",
            {QDate(2025, 6, 1)});
    t->exec("update 고객 set 고객명 = '이반입', 수금액 = 40000, 반입일 = :p0, 반입액 = 7000 where 고객번호 = '1010002'",
            {QDate(2025, 6, 1)});
    t->exec("update 고객 set 고객명 = '박반입', 수금액 = 30000, 반입일 = :p0, 반입액 = -1500 where 고객번호 = '1010003'",
            {QDate(2025, 6, 1)});
    const ImportOutcome out = run(ImportKind::Returns, {});
    QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
    QCOMPARE(out.count, 1);
    QCOMPARE(out.lines, (QStringList{"고객번호 1010002 이반입: 반입액 7,000원이 이미 있어 수금액 40,000원을 옮기지 않았습니다",
                                     "고객번호 1010003 박반입: 반입액 -1,500원이 이미 있어 수금액 30,000원을 옮기지 않았습니다"}));
    // The counts are added to the closing text because customers were passed over; in the test
    // above, where none was, it is the first sentence alone.
    QCOMPARE(out.closing, QString("작업이 성공적으로 끝났습니다\n반입액으로 옮긴 고객: 1명\n"
                                  "반입액이 이미 있어 건너뛴 고객: 2명 (목록을 확인하십시오)"));
    QCOMPARE(total("1010001", "반입액"), qint64(50000));
    QCOMPARE(total("1010002", "반입액"), qint64(7000));
    // A customer passed over keeps both amounts, so the 수금액 is still there to be settled by hand.
    QCOMPARE(total("1010002", "수금액"), qint64(40000));
    QCOMPARE(total("1010003", "수금액"), qint64(30000));
}

// Supplies a main() that needs no display, as the jobs are run without a window. The class is
// declared in a .cpp file, so its moc output has to be included below it.
QTEST_GUILESS_MAIN(TestImports)
#include "imports/tests/test_imports.moc"
