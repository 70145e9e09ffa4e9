// The registers' own rules: admin.dat entries, the default workplace, postal
// rows and their courts, own companies, deposits of unidentified payers, and
// the pick lists of customer entry seeing what the registers wrote.
#include "core/app_paths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/ini/ini_file.h"
#include "ledger/pick_lists.h"
#include "registers/agents.h"
#include "registers/deposits.h"
#include "registers/own_companies.h"
#include "registers/postal_codes.h"
#include "registers/products.h"
#include "registers/register_tables.h"
#include "registers/sheet_export.h"
#include "registers/workplaces.h"
#include "testing/test_database.h"
#include "workbook/workbook.h"

#include <QFile>
#include <QLockFile>
#include <QtTest>

using namespace registers;

namespace {

// The stores ask their questions through a callback, so a test answers in place of a message box;
// these two give the same answer whatever is asked.
const Ask kYes = [](const Message&) { return true; };
const Ask kNo = [](const Message&) { return false; };

// Opens without text mode, so carriage returns come through and whole-file comparisons see the
// exact line ends. A file that cannot be opened reads as an empty string.
QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Binds the values by position, the first to :p0, the second to :p1, so the SQL must number its
// parameters the same way. With no row it returns -1, which cannot be mistaken for a count of
// zero.
int count(DbConnection& db, const QString& sql, const QVariantList& values = {}) {
    Query q(db);
    q.sql(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bind(QString("p%1").arg(i), values[i]);
    q.open();
    return q.first() ? int(q.number(0)) : -1;
}

}  // namespace

// QtTest runs each private slot except init as a test of its own. They share one TestDatabase,
// which init empties before each of them, so a test has to insert the rows it relies on.
class TestRegisterRules : public QObject {
    Q_OBJECT
    TestDatabase tdb;
    QString adminPath() const { return tdb.appFolder() + "/admin.dat"; }

private slots:
    // The admin file is not part of the database, so clearing the tables would leave its entries
    // behind. Removing a file that is not there does no harm.
    void init() {
        tdb.clearAll();
        QFile::remove(adminPath());
    }

    void adminFileKeepsOtherLinesAndLongValues() {
        QFile f(adminPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("; shared by every desk\r\n[Path]\r\nConDB=x\r\n[danka]\r\n0001=1,2,3,4\r\n");
        f.close();
        AdminFile admin;   // the program folder: no share folder is set
        QCOMPARE(admin.path(), adminPath());
        // The code is trimmed before it becomes a key: " 0002 " is written as 0002= and found
        // again under "0002". The new line goes to the end of its section.
        QVERIFY(WriteDanka(admin, " 0002 ", {18000, 12000, 12000, 12000}));
        QCOMPARE(fileText(adminPath()),
                 QString("; shared by every desk\r\n[Path]\r\nConDB=x\r\n[danka]\r\n0001=1,2,3,4\r\n"
                         "0002=18000,12000,12000,12000\r\n"));
        QCOMPARE(ReadDanka(admin, "0002"), std::optional(ProductDefaults{18000, 12000, 12000, 12000}));
        QVERIFY(!ReadDanka(admin, "0003"));
        // A team longer than a settings buffer comes back whole.
        QStringList members;
        // Codes 0100 to 0199: 100 codes of four digits and 99 commas make 499 characters.
        for (int i = 100; i < 200; ++i)
            members << QString("%1").arg(i, 4, 10, QChar('0'));
        QVERIFY(WriteTeam(admin, "0100", members));
        QVERIFY(members.join(',').size() > 254);
        QCOMPARE(ReadTeam(admin, "0100"), members);
        // A team can be emptied.
        QVERIFY(WriteTeam(admin, "0100", {}));
        QVERIFY(ReadTeam(admin, "0100").isEmpty());
        // Emptying has to remove the entry. A key left with an empty value would also read as an
        // empty team, so only the file's text can tell the two apart.
        QVERIFY(!fileText(adminPath()).contains("[Team]\r\n0100"));
        QVERIFY(!QFile::exists(adminPath() + ".lock"));
    }

    // A second QLockFile on the same name, admin.dat plus .lock, plays the other desk. Such a lock
    // is advisory: it keeps out only those writers that try to take it too.
    void adminFileWritesOnlyUnderTheLock() {
        AdminFile admin(adminPath());
        admin.setLockWait(50);
        QVERIFY(admin.write("danka", "0001", "1,1,1,1"));
        QLockFile other(adminPath() + ".lock");
        QVERIFY(other.lock());
        // Another desk holds the file: the write gives up and changes nothing.
        QVERIFY(!admin.write("danka", "0001", "2,2,2,2"));
        // The four numbers of each entry are equal, so reading one of them tells whether the old
        // or the new line is in the file. Reading also has to work while the other desk still
        // holds the lock.
        QCOMPARE(ReadDanka(admin, "0001")->cash, 1);
        other.unlock();
        QVERIFY(admin.write("danka", "0001", "2,2,2,2"));
        QCOMPARE(ReadDanka(admin, "0001")->cash, 2);
    }

    void productDefaults() {
        // The second argument is a percentage of the price. 40 % of 30000 is 12000, which fills
        // the last three numbers; the first is the rest, 30000 - 12000 = 18000.
        QCOMPARE(ProposeDefaults(30000, 40), (ProductDefaults{18000, 12000, 12000, 12000}));
        // The share becomes a whole number before the subtraction: 40 % of 12346 is 4938.4, kept
        // as 4938, and 12346 - 4938 = 7408, so the two still add up to the price.
        QCOMPARE(ProposeDefaults(12346, 40), (ProductDefaults{7408, 4938, 4938, 4938}));
        QCOMPARE(ProposeDefaults(5000, 100), (ProductDefaults{0, 5000, 5000, 5000}));
        AdminFile admin(adminPath());
        ProductStore store(tdb.db(), admin);
        // One save goes to two places: the first list is the database row, the second the four
        // numbers for admin.dat. Commas are taken out of typed amounts, and an empty one is stored
        // as 0.
        QCOMPARE(store.save({"0007", "정수기", "30,000", "30,000", ""}, {"18,000", "", "12,000", "12,000"}, kYes).value.what,
                 SaveDone::Inserted);
        QCOMPARE(ReadDanka(admin, "0007"), std::optional(ProductDefaults{18000, 0, 12000, 12000}));
        const RowTable list = store.list();
        QCOMPARE(list.text(0, 2), QString("30,000"));
        QCOMPARE(list.text(0, 5), QString("18,000"));
        QCOMPARE(list.text(0, 6), QString("0"));
        // No to the question leaves the row and the file alone.
        QCOMPARE(store.save({"0007", "정수기2", "1", "1", ""}, {"1", "1", "1", "1"}, kNo).value.what,
                 SaveDone::Declined);
        QCOMPARE(ReadDanka(admin, "0007")->release, 18000);
        // The customer entry screen's product list sees the new product.
        PickLists picks(tdb.db());
        const auto p = picks.product("0007");
        QVERIFY(p);
        QCOMPARE(p->name, QString("정수기"));
        QCOMPARE(p->price, 30000);
        QCOMPARE(picks.productsByName("정수").size(), 1);
    }

    void agentTeams() {
        AdminFile admin(adminPath());
        AgentStore store(tdb.db(), admin);
        tdb.exec("insert into 수금구분 (코드, 명칭) values (:p0, :p1), (:p2, :p3)", {"0", "방문", "1", "지로"});
        QCOMPARE(store.collectionKinds(), (QStringList{"0 - 방문", "1 - 지로"}));
        QCOMPARE(store.save({"0005", "카드수금", "", "0", "False", "", ""}, {}, kYes).value.what, SaveDone::Inserted);
        QCOMPARE(store.save({"0011", "김영업", "", "0", "False", "", ""}, {}, kYes).value.what, SaveDone::Inserted);
        QCOMPARE(store.save({"0012", "박영업", "", "1", "True", "", ""}, {}, kYes).value.what, SaveDone::Inserted);
        QCOMPARE(store.teamCandidates(), QStringList{"김영업[0011]"});
        QCOMPARE(store.save({"0020", "1팀", "", "0", "False", "900,000", "50,000"},
                            {"김영업[0011]", "박영업[0012]", "없는이[0099]"}, kYes)
                     .value.what,
                 SaveDone::Inserted);
        // Only the codes in brackets are stored. Neither 0012, which teamCandidates does not
        // offer, nor 0099, which has no agent row, is filtered out on saving.
        QCOMPARE(ReadTeam(admin, "0020"), (QStringList{"0011", "0012", "0099"}));
        RowTable list = store.list();
        QCOMPARE(list.text(3, 0), QString("0020"));
        // The list looks up a name for each stored code; 0099 finds none and is not shown, though
        // it stays in the file.
        QCOMPARE(list.text(3, 7), QString("김영업[0011],박영업[0012]"));
        // Emptying the team and saving empties it.
        QCOMPARE(store.save({"0020", "1팀", "", "0", "False", "900,000", "50,000"}, {}, kYes).value.what,
                 SaveDone::Updated);
        QVERIFY(ReadTeam(admin, "0020").isEmpty());
        QCOMPARE(store.list().text(3, 7), QString());
        // The customer entry screen's seller list sees the new agents.
        PickLists picks(tdb.db());
        QCOMPARE(picks.agentsByCode(true).size(), 4);   // codes above "0004"
        QCOMPARE(picks.agentName("0011"), std::optional<QString>("김영업"));
    }

    void defaultWorkplaceSwitch() {
        RegisterStore store(tdb.db(), WorkplacesTable());
        for (const char* code : {"0001", "0002", "0003"})
            QCOMPARE(store.save({code, "서울", "02"}, kYes).value.what, SaveDone::Inserted);
        // New rows carry no mark, and without a marked row the default is an empty string, not the
        // first workplace.
        QCOMPARE(DefaultWorkplace(tdb.db()), QString());
        QVERIFY(SetDefaultWorkplace(tdb.db(), "0002"));
        QCOMPARE(DefaultWorkplace(tdb.db()), QString("0002"));
        // Two marked rows (an old desk's data) become one.
        tdb.exec("update 사업장 set 기본 = :p0 where 사업장코드 = :p1", {true, "0001"});
        // The switch must clear every mark, not just one current default, or 0001 or 0002 would
        // stay marked beside 0003.
        QVERIFY(SetDefaultWorkplace(tdb.db(), "0003"));
        QCOMPARE(count(tdb.db(), "select count(*) from 사업장 where 기본 = :p0", {true}), 1);
        QCOMPARE(DefaultWorkplace(tdb.db()), QString("0003"));
        // An unknown code changes nothing.
        QVERIFY(!SetDefaultWorkplace(tdb.db(), "0009"));
        QCOMPARE(DefaultWorkplace(tdb.db()), QString("0003"));
        // An update keeps the mark; deleting the default leaves none.
        QCOMPARE(store.save({"0003", "부산", "051"}, kYes).value.what, SaveDone::Updated);
        QCOMPARE(DefaultWorkplace(tdb.db()), QString("0003"));
        QCOMPARE(store.remove("0003", kYes).value.what, DeleteDone::Deleted);
        QCOMPARE(DefaultWorkplace(tdb.db()), QString());
    }

    void postalRowsAreKeyedByTheWholeAddress() {
        // The court gets the serial number 7. The first postal row below points to it through bub;
        // the second has a null bub and so no court.
        tdb.exec("insert into 법원 (지방, 지원, 법원, 주소, 우편번호, 일련번호) values (:p0, :p1, :p2, :p3, :p4, :p5)",
                 {"서울중앙", "", "서울중앙지방법원", "서초구", "137-737", 7});
        tdb.exec("insert into zip.post (zipcode, sido, gugun, dongri, ddd, bub) values "
                 "(:p0, :p1, :p2, :p3, :p4, :p5), (:p6, :p7, :p8, :p9, :p10, :p11)",
                 {"135-080", "서울", "강남구", "역삼동", "02", 7, "612-020", "부산", "해운대구", "중동", "051", QVariant()});
        PostalStore store(tdb.db());
        auto row = [](const QStringList& t) { return PostalRow{t}; };
        // The same town name in another district is another row.
        QCOMPARE(store.save(row({"135", "090", "서울", "강남구", "02", "중동"}), kYes).value.what, SaveDone::Inserted);
        QCOMPARE(count(tdb.db(), "select count(*) from zip.post where dongri = :p0", {"중동"}), 2);
        QCOMPARE(count(tdb.db(), "select count(*) from zip.post where gugun = :p0", {"해운대구"}), 1);
        // Saving an existing row sets its area code; the court is asked about.
        QStringList asked;
        // The question concerns the court's name alone. No keeps the old name, yet the save still
        // goes through as Updated and the area code becomes 031. Changing an existing address
        // raises no question of its own, which is why one caption is collected.
        const SaveResult r = store.save(row({"135", "080", "서울", "강남구", "031", "역삼동", "서울중앙", "", "새법원"}),
                                        [&](const Message& m) {
                                            asked << m.caption;
                                            return false;
                                        });
        QCOMPARE(r.value.what, SaveDone::Updated);
        QCOMPARE(asked, QStringList{"법원 이름 변경"});
        QCOMPARE(count(tdb.db(), "select count(*) from 법원 where 법원 = :p0", {"서울중앙지방법원"}), 1);
        QCOMPARE(count(tdb.db(), "select count(*) from zip.post where ddd = :p0", {"031"}), 1);
        QCOMPARE(store.save(row({"135", "080", "서울", "강남구", "031", "역삼동", "서울중앙", "", "새법원"}), kYes).value.what,
                 SaveDone::Updated);
        QCOMPARE(count(tdb.db(), "select count(*) from 법원 where 법원 = :p0", {"새법원"}), 1);
        // Empty court edits leave the court's names alone, without a question.
        QCOMPARE(store.save(row({"135", "080", "서울", "강남구", "031", "역삼동", "", "", ""}), kNo).value.what,
                 SaveDone::Updated);
        QCOMPARE(count(tdb.db(), "select count(*) from 법원 where 법원 = :p0", {"새법원"}), 1);
        // Search joins the court; a row without one shows empty court cells.
        const RowTable found = store.search("135");
        QCOMPARE(found.rowCount(), 2);
        QCOMPARE(found.text(0, 7), QString("새법원"));
        QCOMPARE(found.text(1, 3), QString("중동"));
        QCOMPARE(found.text(1, 8), QString());
        // PickRow turns a list row back into the order of the edits: the code 135-080 is split
        // into its halves, and the town, column 3 of the list, moves to place 5 behind the area
        // code.
        QCOMPARE(PostalStore::PickRow(found, 0).mid(0, 6),
                 (QStringList{"135", "080", "서울", "강남구", "031", "역삼동"}));
        QCOMPARE(store.search("13_").rowCount(), 1);   // "_" is a character, not a wildcard: the empty row
        // Delete takes only the row of the whole address.
        QCOMPARE(store.remove(row({"135", "090", "서울", "강남구", "", "중동"}), kYes).value.what, DeleteDone::Deleted);
        QCOMPARE(count(tdb.db(), "select count(*) from zip.post where dongri = :p0", {"중동"}), 1);
        const DeleteResult none = store.remove(row({"999", "999", "서울", "강남구", "", "중동"}), kYes);
        QCOMPARE(none.status, Result::Status::Refused);
        // The refusals in the order of the edits.
        const SaveResult missing = store.save(row({"135", "", "서울"}), kYes);
        QCOMPARE(missing.message.text, QString("우편번호를 입력하십시오"));
        QCOMPARE(missing.value.field, int(pfZipFirst));
        QCOMPARE(store.save(row({"135", "1", "서울", "강남구", "02", ""}), kYes).message.text,
                 QString("동[면]을 입력하십시오"));
    }

    void ownCompanies() {
        OwnCompanyStore store(tdb.db());
        QStringList c(ocFieldCount);
        c[ocName] = " 가나상사 ";
        c[ocComNum] = "123 45 6789";
        c[ocAddress] = " 서울 강남구 ";
        c[ocOfficeCode] = "0001";
        c[ocGroupAddress] = "ganasa";
        c[ocUserId] = "gana";
        c[ocLinkKey] = "k-123";
        c[ocTerminal] = "1234 5678";
        auto answer = [](Answer a) { return [a](const Message&) { return a; }; };
        // The second argument names the company loaded in the form. Empty means that none is
        // loaded, so the save is for a new one.
        QCOMPARE(store.save(c, "", answer(Answer::Yes)).value.what, SaveDone::Inserted);
        QStringList back = store.load("가나상사");
        QCOMPARE(back[ocComNum], QString("123456789"));
        QCOMPARE(back[ocAddress], QString("서울 강남구"));
        QCOMPARE(back[ocTerminal], QString("12345678"));
        QCOMPARE(back[ocLinkKey], QString("k-123"));
        // The payment forms read the company by position from "select *".
        Query q(tdb.db());
        q.sql("select * from 자사").open();
        QVERIFY(q.first());
        // These numbers fix the column order of 자사: a column added or moved ahead of them shifts
        // what the payment forms read, even where queries by name still work.
        QCOMPARE(q.text(10), QString("0001"));
        QCOMPARE(q.text(8), QString("yy"));
        QCOMPARE(q.text(14) + "|" + q.text(15) + "|" + q.text(16) + "|" + q.text(17),
                 QString("ganasa|gana|k-123|12345678"));
        // The list does not show the link key.
        QCOMPARE(store.list().text(0, ocLinkKey), QString());
        // A second company under the same name is warned about, never written.
        const SaveResult dup = store.save(c, "", answer(Answer::Yes));
        QCOMPARE(dup.status, Result::Status::Refused);
        QCOMPARE(dup.message.caption, QString("회사명 중복"));
        // With the company loaded the answers part: No is refused, Cancel counts as declined.
        // Neither adds a row, as the count of 1 after the update shows.
        QCOMPARE(store.save(c, "가나상사", answer(Answer::No)).status, Result::Status::Refused);
        QCOMPARE(store.save(c, "가나상사", answer(Answer::Cancel)).value.what, SaveDone::Declined);
        // Yes changes the loaded company.
        c[ocTerminal] = "9999";
        QCOMPARE(store.save(c, "가나상사", answer(Answer::Yes)).value.what, SaveDone::Updated);
        QCOMPARE(store.load("가나상사")[ocTerminal], QString("9999"));
        QCOMPARE(count(tdb.db(), "select count(*) from 자사"), 1);
        // A workplace code longer than four bytes is refused.
        c[ocOfficeCode] = "00001";
        QCOMPARE(store.save(c, "가나상사", answer(Answer::Yes)).message.text,
                 QString("사업장코드가 너무 깁니다. 4자 이하로 조정해 주십시오"));
        // Delete: only the loaded company, after the question.
        QCOMPARE(store.remove("가나상사", "다른회사", kYes).value.what, DeleteDone::Nothing);
        QCOMPARE(store.remove("가나상사", "가나상사", kNo).value.what, DeleteDone::Declined);
        QCOMPARE(store.remove("가나상사", "가나상사", kYes).value.what, DeleteDone::Deleted);
        QCOMPARE(count(tdb.db(), "select count(*) from 자사"), 0);
        QCOMPARE(store.save(QStringList(ocFieldCount), "", answer(Answer::Yes)).message.text,
                 QString("회사명을 입력하십시오"));
    }

    void deposits() {
        // The store stamps each deposit with the current date and time. Fixing the clock makes the
        // stamp predictable, so the list can be compared cell by cell and remove can name the time
        // 10:11:12.
        SetClockForTests(QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12)));
        DepositStore store(tdb.db());
        Deposit d{" 홍길동 ", " 국민 ", "1,500,000", QDate(2026, 3, 1), QDate(2026, 3, 2), "확인중", "0001"};
        auto typed = [&d](const QString& name, const QString& bank, const QString& amount) {
            Deposit t = d;
            t.name = name;
            t.bank = bank;
            t.amount = amount;
            return t;
        };
        QCOMPARE(store.save(typed("", "국민", "1")).message.text, QString("성명을 입력하십시오"));
        QCOMPARE(store.save(typed("a", " ", "1")).message.text, QString("은행명을 입력하십시오"));
        QCOMPARE(store.save(typed("a", "b", "")).message.text, QString("금액을 입력하십시오"));
        QCOMPARE(store.save(d).value.what, SaveDone::Inserted);
        QCOMPARE(store.save(d).value.what, SaveDone::Inserted);   // the same deposit twice is allowed
        RowTable list = store.list();
        QCOMPARE(list.rowCount(), 2);   // no blank row after the deposits
        QCOMPARE(list.rowTexts(0).mid(0, 9), (QStringList{"1", "홍길동", "국민", "1,500,000", "2026-03-01", "2026-03-02",
                                                           "확인중", "2026-03-04", "10:11:12"}));
        QCOMPARE(list.value(0, "금액").value<Won>(), Won(1500000));
        QCOMPARE(list.value(0, "입금일").toDate(), QDate(2026, 3, 1));
        QVERIFY(DepositStore::IsDepositRow(list, 0));
        QCOMPARE(count(tdb.db(), "select count(*) from 미상 where 사업장코드 = :p0", {"0001"}), 2);
        // A delete that matches nothing says so; the bank is matched trimmed.
        Deposit changed = d;
        changed.amount = "1,400,000";
        QCOMPARE(store.remove(changed, "10:11:12", kYes).status, Result::Status::Refused);
        QCOMPARE(store.remove(d, "10:11:12", kNo).value.what, DeleteDone::Declined);
        const DeleteResult done = store.remove(d, "10:11:12", kYes);
        QCOMPARE(done.value.what, DeleteDone::Deleted);
        // The two identical deposits share every compared value, the time included, so one delete
        // takes both.
        QCOMPARE(done.value.rows, 2);
        list = store.list();
        QCOMPARE(list.rowCount(), 1);
        QVERIFY(!DepositStore::IsDepositRow(list, 0));   // the blank row cannot be picked
        SetClockForTests(QDateTime());
    }

    void listToSpreadsheet() {
        RowTable grid({{"No", ColumnKind::Number}, {"성명"}, {"금액", ColumnKind::Amount}});
        grid.appendRow({1, QString("=SUM(A1)"), WonCell(1000)});
        grid.appendRow({2, QString("을"), WonCell(2000)});
        grid.appendRow({3, QString("병"), WonCell(3000)});
        QCOMPARE(WholeListRows(grid).size(), 4);
        // Chosen rows are packed under the heading: list rows 0 and 2 go to sheet rows 1 and 2,
        // with no gap for the row between.
        const QVector<SheetRow> chosen = ChosenListRows(grid, {0, 2});
        QCOMPARE(chosen.size(), 3);
        QCOMPARE(chosen[2].sheetRow, 2);
        QCOMPARE(chosen[2].cells[1], QVariant(QString("병")));
        // Here a row keeps the position it has in the whole list: list row 2 goes to sheet row 3,
        // since the heading takes row 0. The heading itself is not among the rows returned.
        const QVector<SheetRow> inPlace = ChosenRowsInPlace(grid, {2});
        QCOMPARE(inPlace.size(), 1);
        QCOMPARE(inPlace[0].sheetRow, 3);
        const QString path = tdb.appFolder() + "/temp/list.xlsx";
        QString error;
        QVERIFY(WriteSheet(path, chosen, &error));
        auto reader = workbook::createXlsxReader();
        QVERIFY2(reader->open(path), qPrintable(reader->errorMessage()));
        QCOMPARE(reader->cellText(0, 1), QString("성명"));
        QCOMPARE(reader->cellText(1, 1), QString("=SUM(A1)"));   // text, not a formula
        QCOMPARE(reader->cellText(2, 2), QString("3,000"));
        // On Linux /proc takes no new folders, so the write fails whatever rights the test runs
        // with, and the reason must come back in error.
        QVERIFY(!WriteSheet("/proc/no/such/folder/x.xlsx", chosen, &error));
        QVERIFY(!error.isEmpty());
    }

    void consultantsAndWorkplacesReachTheDesk() {
        // A consultant entered in the register is a user the rights and login
        // find; a workplace made the default is the desk's workplace.
        RegisterStore consultants(tdb.db(), ConsultantsTable());
        QCOMPARE(consultants.save({"0042", "최상담", "010-1", "False"}, kYes).value.what, SaveDone::Inserted);
        QCOMPARE(count(tdb.db(), "select count(*) from 상담 where 상담코드 = :p0 and 퇴사 = :p1", {"0042", false}), 1);
        RegisterStore workplaces(tdb.db(), WorkplacesTable());
        QCOMPARE(workplaces.save({"0009", "대구", "053"}, kYes).value.what, SaveDone::Inserted);
        QVERIFY(SetDefaultWorkplace(tdb.db(), "0009"));
        QCOMPARE(count(tdb.db(), "select count(*) from 사업장 where 기본 = :p0 and 사업장코드 = :p1", {true, "0009"}), 1);
    }
};

// Runs the slots with a QCoreApplication, so no display is needed. The Q_OBJECT class is declared
// in a .cpp, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestRegisterRules)
#include "registers/tests/test_register_rules.moc"
