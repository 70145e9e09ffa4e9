/*
 * Runs the bond record code against a test database: loading a customer's cases, limitations and
 * costs, turning them into grids and back, and saving them. It also covers the court search and
 * the letters made for a list of customers. A typical test inserts rows by SQL, loads a record,
 * saves edited rows through it and then counts what the table holds. The load has to come first,
 * because a save replaces the rows its record was loaded with. The tests share one database, which
 * is emptied and given two customers before each of them.
 */
#include "core/db.h"
#include "core/helpers.h"
#include "documents/bond_grids.h"
#include "documents/bond_notices.h"
#include "documents/bond_record.h"
#include "testing/test_database.h"

#include <QtTest>
#include <functional>

namespace {

// Owned by the test class: made in initTestCase and deleted in cleanupTestCase. The helpers below
// use it unchecked, so they can be called only between those two.
TestDatabase* t = nullptr;

// Inserts by plain SQL and not through SaveBondCases, so a test can set up rows that a loaded
// record knows nothing about. Without a served date a null of type QDate is bound, which leaves
// 송달일 null.
void AddCase(const QString& customer, const QString& number, const QVariant& served = QVariant()) {
    t->exec("insert into rule.사건 (사업장코드, 고객번호, 채무명의, 사건번호, 사건명, 법원, 송달일) "
            "values ('0001', :p0, '지급명령', :p1, '물품대금', '서울중앙지방법원', :p2)",
            {customer, number, served.isValid() ? served : QVariant(QMetaType(QMetaType::QDate))});
}

// Asks the table itself, so a wrong reload of the record cannot hide a wrong save. The table name
// is joined into the SQL text, as a name cannot be bound; pass literals only. The customer number
// is the stored form without a hyphen.
int Count(const QString& table, const QString& customer) {
    Query q(t->db());
    q.sql("select count(*) as n from rule." + table + " where 고객번호 = :c").bind("c", customer).open();
    q.first();
    return int(q.number("n"));
}

// Builds a row as a user would type it, with the service date as text. An empty number still
// leaves title, name and court filled, which is not the same as a wholly empty row.
BondCase Case(const QString& number, const QString& served = QString()) {
    BondCase c;
    c.title = "지급명령";
    c.number = number;
    c.name = "물품대금";
    c.court = "부산지방법원 부산지방법원";
    c.served = served;
    return c;
}

}  // namespace

// Qt Test runs the private slots as tests, except for the reserved names initTestCase,
// cleanupTestCase and init.
class TestBondRecord : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { t = new TestDatabase; }
    void cleanupTestCase() { delete t; }
    // Runs before each test, so the counts never include rows of an earlier one. Both customers
    // must exist, because saving for an unknown customer is refused.
    void init() {
        t->clearAll();
        for (const char* n : {"1230001", "1230002"})
            t->exec("insert into 고객 (고객번호, 고객명, 사업장코드) values (:p0, '채무자', '0001')", {n});
    }

    // A record is saved only for a customer who still exists: once the
    // customer is deleted (at another desk, say) each save is refused with a
    // message and writes nothing, so that a later customer of the same
    // number inherits no case, limitation or cost.
    void savesForAGoneCustomerAreRefused() {
        // Loaded while the customer still exists, so the refusal has to come from a check made at
        // the time of saving. The hyphenated number finds the customer stored as 1230001.
        BondRecord r = LoadBondRecord(t->db(), "123-0001");
        t->exec("delete from 고객 where 고객번호 = '1230001'");
        QVector<BondCostStage> stages{{1, 12000, 0, 0, 0}};
        const QVector<QPair<const char*, std::function<bool(QString*)>>> saves = {
            {"사건", [&](QString* m) { return SaveBondCases(t->db(), r, "0001", {Case("2024차1")}, m); }},
            {"시효", [&](QString* m) { return SaveBondLimitations(t->db(), r, "0001", {{"2029-01-01", ""}}, m); }},
            {"법비용", [&](QString* m) { return SaveBondCosts(t->db(), r, "0001", stages, m); }},
        };
        // The name serves both as the table to count and as the label of a failed check.
        for (const auto& [table, save] : saves) {
            QString message;
            QVERIFY2(!save(&message), table);
            QVERIFY2(message.contains("등록되지 않은 고객"), qPrintable(message));
            QCOMPARE(Count(table, "1230001"), 0);
            // A refusal must also close its transaction; one left open would enclose the next save
            // of this loop.
            QCOMPARE(t->db().transactionDepth(), 0);
        }
    }

    // Six stored cases are all shown (in case-number order) and all saved back.
    void sixCasesShownAndSavedBack() {
        // Inserted out of order, so that the sorted result below cannot come from the order of
        // insertion.
        for (const char* n : {"2024차106", "2024차101", "2024차105", "2024차102", "2024차104", "2024차103"})
            AddCase("1230001", n, QDate(2024, 2, 1));
        // A second customer's case shows that saving the first customer's record leaves other
        // customers' rows alone.
        AddCase("1230002", "2023가소9");
        BondRecord r = LoadBondRecord(t->db(), "123-0001");
        QCOMPARE(r.cases.size(), 6);
        const TextGrid grid = CaseGrid(r.cases);
        // Cases begin at grid row 1, so six of them fill rows 1 to 6 and row 7 stays blank. That
        // blank row goes through CasesFromGrid and the save without becoming a seventh case.
        QCOMPARE(grid.rowCount(), 1 + 7);
        QCOMPARE(grid.cell(1, kNumberCol), QString("2024차101"));
        QCOMPARE(grid.cell(6, kNumberCol), QString("2024차106"));
        QCOMPARE(grid.cell(1, kServedCol), QString("2024-02-01"));
        QString message;
        QVERIFY2(SaveBondCases(t->db(), r, "0001", CasesFromGrid(grid), &message), qPrintable(message));
        QCOMPARE(Count("사건", "1230001"), 6);
        QCOMPARE(Count("사건", "1230002"), 1);
        QCOMPARE(r.cases.size(), 6);
        // The save has refreshed r, and index 5 is again the last case in number order.
        QCOMPARE(r.cases[5].number, QString("2024차106"));
    }

    // A filled row without its case number is refused by name; nothing changes.
    void emptyCaseNumberInTheMiddleIsRefused() {
        AddCase("1230001", "2024차1");
        AddCase("1230001", "2024차2");
        BondRecord r = LoadBondRecord(t->db(), "1230001");
        // The middle row has a title, a name and a court but no number. The message counts rows
        // from 1, so index 1 is reported as the 2nd case.
        QVector<BondCase> rows = {Case("2024차1"), Case(""), Case("2024차3")};
        QString message;
        QVERIFY(!SaveBondCases(t->db(), r, "0001", rows, &message));
        QVERIFY2(message.contains("2번째 사건") && message.contains("사건번호"), qPrintable(message));
        QCOMPARE(Count("사건", "1230001"), 2);
        rows[1] = BondCase();   // a wholly empty row is passed over
        // The two loaded rows give way to 2024차1 and 2024차3, so the count stays 2. The skipped row
        // leaves no gap: 2024차3 moves from index 2 to index 1.
        QVERIFY2(SaveBondCases(t->db(), r, "0001", rows, &message), qPrintable(message));
        QCOMPARE(Count("사건", "1230001"), 2);
        QCOMPARE(r.cases[1].number, QString("2024차3"));
        // There is no 13th month. The date is still text here, so it is the save that has to
        // refuse it.
        rows[0].served = "2024-13-01";
        QVERIFY(!SaveBondCases(t->db(), r, "0001", rows, &message));
        QVERIFY(message.contains("송달일"));
    }

    // A save deletes the rows that were loaded and no others; when another desk
    // removed a loaded row meanwhile, nothing is changed.
    void saveReplacesExactlyWhatWasLoaded() {
        AddCase("1230001", "2024차1");
        BondRecord r = LoadBondRecord(t->db(), "1230001");
        AddCase("1230001", "2024차9");           // another desk, after the load
        QString message;
        // The record knows only 2024차1, so just that row is replaced. The new 2024차1 and the
        // untouched 2024차9 make two.
        QVERIFY(SaveBondCases(t->db(), r, "0001", {Case("2024차1", "2024-03-02")}, &message));
        QCOMPARE(Count("사건", "1230001"), 2);
        QCOMPARE(r.cases.size(), 2);              // reloaded: both are shown now

        // This copy keeps pointing at the two rows present now. The next save through r replaces
        // both with a single row, so at least 2024차9 is gone when the copy is saved.
        BondRecord stale = r;
        QVERIFY(SaveBondCases(t->db(), r, "0001", {Case("2024차1")}, &message));
        QVERIFY(!SaveBondCases(t->db(), stale, "0001", {Case("2024차7")}, &message));
        QVERIFY(message.contains("다시 불러온"));
        QCOMPARE(Count("사건", "1230001"), 1);
        // The surviving row is the one saved through r; nothing of the refused 2024차7 was written.
        QCOMPARE(LoadBondRecord(t->db(), "1230001").cases.first().number, QString("2024차1"));
    }

    // A save is one transaction: when the second loaded row is found gone,
    // the first one's delete is undone too.
    void aFailedSaveChangesNothing() {
        AddCase("1230001", "2024차1");
        AddCase("1230001", "2024차2");
        BondRecord r = LoadBondRecord(t->db(), "1230001");
        t->exec("delete from rule.사건 where 사건번호 = '2024차2'");
        QString message;
        QVERIFY(!SaveBondCases(t->db(), r, "0001", {Case("2024차5")}, &message));
        QCOMPARE(Count("사건", "1230001"), 1);
        QCOMPARE(LoadBondRecord(t->db(), "1230001").cases.first().number, QString("2024차1"));
        QCOMPARE(t->db().transactionDepth(), 0);
    }

    // Follows limitations through load, grid and save. Unlike in the case grid, data starts at row
    // 0; column 1 holds the expiry date (소멸일) and column 2 the extension date (연장일).
    void limitations() {
        // Each of the two rows has one date and one null, so a limitation with only half its dates
        // must survive the round trip.
        t->exec("insert into rule.시효 (사업장코드, 고객번호, 소멸일, 연장일) values ('0001', '1230001', :p0, null)",
                {QDate(2029, 1, 1)});
        t->exec("insert into rule.시효 (사업장코드, 고객번호, 소멸일, 연장일) values ('0001', '1230001', null, :p0)",
                {QDate(2034, 1, 1)});
        BondRecord r = LoadBondRecord(t->db(), "1230001");
        TextGrid g = LimitationGrid(r.limitations);
        QCOMPARE(g.columnCount(), 3);
        QCOMPARE(g.cell(0, 1), QString("2029-01-01"));
        QCOMPARE(g.cell(1, 2), QString("2034-01-01"));
        QString message;
        QVERIFY(SaveBondLimitations(t->db(), r, "0001", LimitationsFromGrid(g), &message));
        QCOMPARE(Count("시효", "1230001"), 2);
        // A year of two digits is refused, and both stored rows remain.
        g.setCell(0, 1, "29-01-01");
        QVERIFY(!SaveBondLimitations(t->db(), r, "0001", LimitationsFromGrid(g), &message));
        QCOMPARE(Count("시효", "1230001"), 2);
        // This is how the list is cleared: the loaded rows are deleted and the blank row is not
        // stored. It works only because r was refreshed by the first save and left usable by the
        // refused one.
        QVERIFY(SaveBondLimitations(t->db(), r, "0001", LimitationsFromGrid(LimitationGrid({{"", ""}})), &message));
        QCOMPARE(Count("시효", "1230001"), 0);
    }

    // Checks cost entry from typed grid cells to stored stages. Columns 1 to 3 are the stages, and
    // a stage with other costs must have a service fee entered.
    void costStages() {
        TextGrid g = CostGrid({});
        QCOMPARE(g.columnCount(), 4);
        g.setCell(kServiceRow, 1, "12,000");
        g.setCell(kAdvanceRow, 1, "3000000000");     // beyond 32 bits
        g.setCell(kServiceRow, 2, "5,000");          // only the service fee
        g.setCell(kAdvanceRow, 3, "7,000");          // no service fee
        QVector<BondCostStage> stages;
        QString message = CostStagesFromGrid(g, &stages);
        QVERIFY(message.contains("3차 비용의 인지및송달료"));
        // An entered 0 counts as a service fee, whereas an empty cell does not, so stage 3 is now
        // accepted.
        g.setCell(kServiceRow, 3, "0");
        QCOMPARE(CostStagesFromGrid(g, &stages), QString());
        QVERIFY(RecomputeCostSums(g, &message));
        // Stage 1 adds up to 12,000 + 3,000,000,000. The total below also takes in 5,000 from
        // stage 2 and 7,000 from stage 3.
        QCOMPARE(g.cell(kStageSumRow, 1).trimmed(), QString("3,000,012,000"));
        QCOMPARE(g.cell(kTotalRow, 1).trimmed(), QString("3,000,024,000"));
        BondRecord r = LoadBondRecord(t->db(), "1230001");
        QVERIFY2(SaveBondCosts(t->db(), r, "0001", stages, &message), qPrintable(message));
        QCOMPARE(r.costs.size(), 3);
        QCOMPARE(r.costs[0].advance, qint64(3000000000LL));
        // The first member is the stage number and the second the service fee; cells left empty
        // are stored as 0.
        QCOMPARE(r.costs[1], (BondCostStage{2, 5000, 0, 0, 0}));
        QCOMPARE(r.totalCosts(), qint64(3000024000LL));
        QCOMPARE(CostGrid(r.costs).cell(kTotalRow, 1).trimmed(), QString("3,000,024,000"));
        g.setCell(kOtherRow, 2, "12a");
        QVERIFY(!RecomputeCostSums(g, &message));
        QVERIFY(message.contains("2차 비용의 기타비용"));
    }

    void courts() {
        t->exec("insert into 법원 (지방, 지원, 법원, 주소) values ('수원지방법원', '성남지원', '성남지원', 'a')");
        t->exec("insert into 법원 (지방, 지원, 법원, 주소) values ('서울중앙지방법원', '', '서울중앙지방법원', 'b')");
        t->exec("insert into 법원 (지방, 지원, 법원, 주소) values ('100%지방', '', '법원', 'c')");
        const QVector<Court> found = FindCourts(t->db(), "지방");
        QCOMPARE(found.size(), 3);
        // The result is sorted and not in order of insertion: 서울 comes before 수원, and the entry
        // starting with 100% comes first. An empty 지원 leaves no double blank in the label.
        QCOMPARE(found[1].label(), QString("서울중앙지방법원 서울중앙지방법원"));
        QCOMPARE(found[2].label(), QString("수원지방법원 성남지원 성남지원"));
        // The percent sign is matched as a plain character. As a LIKE wildcard it would find all
        // three courts.
        QCOMPARE(FindCourts(t->db(), "%").size(), 1);
    }

    // The list run: kind 0 passes over customers who hold mailings; the claim
    // comes from each customer's own record.
    void lettersForAList() {
        // Fixes the date that Today() returns, since the day counts below depend on it.
        SetClockForTests(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
        // The customers from init() must go first, as the same numbers are inserted again with
        // balances and addresses.
        t->exec("delete from 고객");
        // The 우송지 value 111 selects 주소1, so the letter goes to 서울 가 and not to 부산 다.
        t->exec("insert into 고객 (사업장코드, 고객번호, 고객명, 보류, 잔액, 우송지, 주소1, 주소3) "
                "values ('0001', '1230001', '김하나', '00', 1000000, '111', '서울 가', '부산 다')");
        t->exec("insert into 고객 (사업장코드, 고객번호, 고객명, 보류, 잔액, 우송지) values ('0001', '1230002', '이두리', '01', 20000, '333')");
        t->exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부) values ('0001', '1230001', 1, :p0, 1, :p1)",
                {QDate(2023, 3, 16), false});
        AddCase("1230001", "2024차1", QDate(2024, 3, 5));
        t->exec("insert into rule.법비용 (사업장코드, 고객번호, 차수, 송달료, 예납비, 추납비, 기타비) values ('0001', '1230001', 1, 1000, 2000, 0, 0)");
        BondRunSettings s;
        s.today = Today();
        s.deadline = QDate(2024, 3, 31);
        s.basis = DelayBasis::Overdue;
        // One letter results: 1230002 is passed over for its 보류 value 01, and 9999999 does not
        // exist.
        QVector<BondLetter> letters = BondLettersForList(t->db(), {"123-0001", "123-0002", "999-9999"}, s);
        QCOMPARE(letters.size(), 1);
        QCOMPARE(letters[0].address, QString("서울 가"));
        // From 2023-03-16 to 2024-03-15 is 365 days, so 20 % of 1,000,000 is due in full: 200,000.
        QCOMPARE(letters[0].claim.damages, QString("200,000"));
        QCOMPARE(letters[0].claim.legalCosts, QString("3,000"));
        // This kind does not pass over customers with 보류 01, so both get a letter.
        s.kind = BondNoticeKind::Execution;
        s.basis = DelayBasis::Served;
        letters = BondLettersForList(t->db(), {"123-0001", "123-0002"}, s);
        QCOMPARE(letters.size(), 2);
        QCOMPARE(letters[0].claim.damages, QString("5,479"));    // 10 days: 5,479.45
        QCOMPARE(ClaimTotal(letters[0]), qint64(1000000 + 5479 + 3000));
        // Missing damages are an empty text and count as nothing in the total, which is then the
        // bare balance of 20,000.
        QCOMPARE(letters[1].claim.damages, QString());            // no case: no service date
        QCOMPARE(ClaimTotal(letters[1]), qint64(20000));
        SetClockForTests(QDateTime());
    }
};

// Q_OBJECT in a .cpp file needs its moc output included at the end, or the class has no
// meta-object for Qt Test to run.
QTEST_MAIN(TestBondRecord)
#include "documents/tests/test_bond_record.moc"
