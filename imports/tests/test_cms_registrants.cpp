// The CMS new-registrant list: the note's marker, the bank codes, the period
// search, the sort by a column and the .xlsx exports read back.
#include "core/db.h"
#include "imports/cms_registrants.h"
#include "testing/hostile_files.h"
#include "testing/test_database.h"
#include "workbook/workbook.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace imports;

// The test functions share one database, created once and emptied before each function and each
// data row, so none depends on customers another has added.
class TestCmsRegistrants : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;
    // "농협" is also the beginning of "농협중앙회", so bankCodes can tell which of the two lines a lookup
    // takes.
    const QStringList banks{"국민은행=004", "농협=011", "농협중앙회=012", "신한은행=088"};

    // Only the arguments vary between customers. The fixed 수금일 of 2025-07-25 is what the search
    // test expects back as "25" and "2025/07/25".
    void addCustomer(const QString& no, const QString& name, const QDate& received, const QString& note,
                     qint64 monthly) {
        t->exec("insert into 고객 (사업장코드, 고객번호, 고객명, 접수일, 참고, 주민번호, 수금일, 월정액) "
                "values ('0002', :p0, :p1, :p2, :p3, '800101-1234567', :p4, :p5)",
                {no, name, received, note, QDate(2025, 7, 25), monthly});
    }

private slots:
    void initTestCase() { t = new TestDatabase; }
    void cleanupTestCase() { delete t; }
    void init() { t->clearAll(); }

    void marker_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("account");
        // The bank name ends at the first hyphen, and the hyphens within the account are dropped:
        // "123-45-6789" becomes "123456789".
        QTest::newRow("text around, hyphenated account")
            << "자동이체 ★(국민은행-123-45-6789) 매월" << true << "국민은행" << "123456789";
        // The hyphen before the second parenthesis must not count, as the marker already ends at
        // the first ")".
        QTest::newRow("no hyphen before the parenthesis") << "★(국민은행 123) 그리고 -)" << false << "" << "";
        QTest::newRow("no closing parenthesis") << "★(국민은행-123" << false << "" << "";
        QTest::newRow("no marker") << "국민은행-123" << false << "" << "";
    }
    void marker() {
        QFETCH(QString, note);
        QFETCH(bool, found);
        QString bank, account;
        QCOMPARE(ParseCmsMarker(note, &bank, &account), found);
        if (found) {
            // QTEST compares with the data column of that name. It runs only for found markers, so
            // the empty bank and account of the other rows are not checked.
            QTEST(bank, "bank");
            QTEST(account, "account");
        }
    }

    void bankCodes() {
        QCOMPARE(BankCode(banks, "농협"), QString("011"));   // the first line in file order
        // A bank missing from the list comes back as its own name.
        QCOMPARE(BankCode(banks, "우리은행"), QString("우리은행"));
    }

    void searchSortAndExport() {
        // The blank after the name is deliberate: the result must read "홍길동101-0001", without it.
        addCustomer("1010001", "홍길동 ", QDate(2025, 6, 3), "★(신한은행-110-222-333333)", 1000);
        // This bank is not in the list, so its name stands in the code column, and the account
        // "9=9" must come out as "99".
        addCustomer("1010002", "김철수", QDate(2025, 6, 10), "메모 ★(우리은행-9=9) 끝", 900);
        addCustomer("1010003", "이영희", QDate(2025, 5, 31), "★(국민은행-1)", 500);   // before the period
        addCustomer("1010004", "박민수", QDate(2025, 6, 11), "★(국민은행 1) -)", 500);   // no marker
        // Two of the four customers remain: one was received a day before the period and one note
        // has no hyphen inside its marker.
        QVector<QStringList> rows = SearchRegistrants(t->db(), QDate(2025, 6, 1), QDate(2025, 6, 30), banks);
        QCOMPARE(rows.size(), 2);
        SortRegistrants(rows, 2);
        const QStringList first = rows[0];
        QCOMPARE(first.size(), 22);
        QCOMPARE(first[1], QString("2025-06-10"));
        QCOMPARE(first[2], QString("김철수101-0002"));
        QCOMPARE(first[13], QString("우리은행"));
        QCOMPARE(first[14], QString("99"));
        QCOMPARE(first[15], QString("김철수"));
        QCOMPARE(first[17], QString("1"));
        QCOMPARE(first[18], QString("25"));
        QCOMPARE(first[19], QString("2025/07/25"));
        QCOMPARE(rows[1][13], QString("088"));
        QCOMPARE(rows[1][2], QString("홍길동101-0001"));
        // by amount, as a number: 900 before 1000 ascending; rows already
        // ascending are put in descending order
        std::swap(rows[0], rows[1]);
        // The swap puts 1000 first, so this sort has to ascend; without it the rows would already
        // be in order and be reversed. Compared as text, "1000" would come before "900".
        SortRegistrants(rows, 20);
        QCOMPARE(rows[0][20], QString("900"));
        SortRegistrants(rows, 20);
        QCOMPARE(rows[0][20], QString("1000"));
        SortRegistrants(rows, 20);
        QCOMPARE(rows[0][20], QString("900"));

        QTemporaryDir dir;
        // The rows already ascend by name, so this call turns them round: 홍길동 becomes rows[0] and
        // 김철수 rows[1]. The cells read back below rely on that order.
        SortRegistrants(rows, 2);
        rows[0][21] = "a=b";
        QString error;
        const QString all = dir.filePath("all.xlsx");
        QVERIFY2(ExportRegistrants(all, rows, &error), qPrintable(error));
        QString readError;
        auto reader = workbook::openWorkbook(all, &readError);
        QVERIFY2(reader, qPrintable(readError));
        QCOMPARE(reader->cellText(0, 13), QString("은행코드"));
        // The reader counts rows and columns from 0 and row 0 holds the headings, so this is
        // rows[0], whose "=" was written as "-".
        QCOMPARE(reader->cellText(1, 21), QString("a-b"));
        QCOMPARE(reader->cellText(2, 2), QString("김철수101-0002"));
        const QString copy = dir.filePath("copy.xlsx");
        // The start row counts from 1: 3 puts the single row at reader index 2. The empty first
        // cell checked below shows that no headings are written at the top.
        QVERIFY(ExportRegistrantsAt(copy, {rows[1]}, 3, &error));
        reader = workbook::openWorkbook(copy, &readError);
        QVERIFY(reader);
        QCOMPARE(reader->cellText(2, 2), QString("김철수101-0002"));
        QCOMPARE(reader->cellText(0, 0), QString());
    }

    // A Bank.txt that is a pipe, a device or 2 GiB is refused with one
    // message naming it, neither hanging nor running out of memory.
    void bankListRefusesOtherThanAFile_data() {
        QTest::addColumn<QString>("kind");
        for (const QString& k : hostile::Kinds())
            QTest::newRow(qPrintable(k)) << k;
    }
    void bankListRefusesOtherThanAFile() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("Bank.txt");
        QVERIFY(hostile::Make(kind, path));
        // The old entry shows that a failed load empties the list instead of leaving earlier banks
        // in it.
        QStringList lines{"old"};
        QString error;
        QVERIFY(!LoadBankList(path, &lines, &error));
        QVERIFY(lines.isEmpty());
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY(!LoadBankList(dir.filePath("none.txt"), &lines, &error));
        QCOMPARE(error, QString("파일을 열 수 없습니다: \"%1\"").arg(dir.filePath("none.txt")));
    }

    // The export holds resident numbers and accounts: its owner's only.
    void exportIsPrivate() {
        // Kept in scope to the end of the test, so that the export runs while it is in force.
        hostile::OpenUmask open;
        QTemporaryDir dir;
        QString error;
        const QString file = dir.filePath("cms.xlsx");
        QVERIFY2(ExportRegistrants(file, {QStringList(22, "x")}, &error), qPrintable(error));
        // Octal 0600 is read and write for the owner and nothing for group or others.
        QCOMPARE(hostile::ModeOf(file), 0600);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestCmsRegistrants)
#include "imports/tests/test_cms_registrants.moc"
