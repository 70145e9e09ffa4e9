/*
 * Stores customers with their instalment, extra, status, call and gift rows, then checks the
 * record that LoadCustomerRecord builds from them. The full customer 1230001 and the bare customer
 * 1230002 are inserted once, before the first test, and later tests read them through the same
 * tdb. Nothing clears the database between tests, so the tie test brings its own customer numbers.
 * The expected values are in the record's form: codes resolved to names, dates as text, and sheet
 * amounts with thousands separators.
 */
#include "core/db.h"
#include "ledger/customer_loader.h"
#include "testing/test_database.h"

#include <QtTest>

class TestCustomerLoader : public QObject {
    Q_OBJECT

    TestDatabase tdb;

private slots:
    // Qt Test calls this once before the first test. The code tables come first here because the
    // customer rows below hold only codes, and the names checked later (김영업, 송섭외, 정수기, 박수금, 관리자)
    // stand nowhere else.
    void initTestCase() {
        tdb.exec("insert into 담당 (담당코드, 담당명, 전화) values ('0005', '김영업', '010-1'), ('0006', '이판매', '010-2'), ('0007', '박수금', '010-3')");
        tdb.exec("insert into 섭외 (섭외코드, 섭외자, 전화, 사업장코드) values ('C01', '송섭외', '02', '0002')");
        tdb.exec("insert into 품목 (품명코드, 품목명, 금액, 일시금액, 제조회사) values ('P1', '정수기', 1000000, 900000, '한결'), ('P2', '비데', 300000, 250000, '한결')");
        tdb.exec("insert into 상담 (상담코드, 상담자, 전화) values ('0001', '관리자', '02')");
        // A full customer: returned, with everything on the side.
        tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 주민번호, 주소1, 주소1우편, 주소1전화DD, 주소1전화, "
                 "주소3, 휴대폰, 삐삐, 세대주, 직장명, 우송지, 판매일, 접수일, 수금일, 품명코드, 판매자코드, 수금자코드, "
                 "총금액, 계약금, 개월, 월정액, 월정액2, 수금액, 할인액, 잔액, 일시불, 추가, 연체액, 통화결과, 보류, "
                 "법처리, 참고, 섭외자코드, 납부자번호, 등기번호, 업무처리, 신용조회, 수수료, 반입일, 반반입액) values "
                 "('0002', '1230001', '홍길동', '8501011234567', '서울 종로구 청운동 1', '110-011', '02', '123-4567', "
                 "'부산 중구', '010-1111-2222', '010-3333', '홍판서', '한결전자', '1', :p0, :p1, :p2, 'P1', '0005', '0007', "
                 "1000000, 100000, 9, 100000, 0, 300000, 0, 600000, 900000, 0, 0, '5', '10', "
                 "true, '  참고할 말  ', 'C01', 'N-1', 'R-1', '3', true, 300, :p3, 0)",
                 {QDate(2025, 3, 1), QDate(2025, 3, 2), QDate(2025, 3, 10), QDate(2025, 6, 1)});
        // Instalment 2 is inserted before instalment 1, so the check that row 1 of the schedule is
        // instalment 1 fails if the loader just keeps the stored order. Instalment 1 binds :p2
        // twice, which makes its payment and posting dates equal.
        tdb.exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부일자, 정리일자, 납부금액, 할인, 추가, "
                 "수금자코드, 납부, 마감, 수수료) values "
                 "('0002', '1230001', 2, :p0, 100000, null, null, 0, 0, 0, '', false, false, 0), "
                 "('0002', '1230001', 1, :p1, 100000, :p2, :p2, 100000, 0, 0, '0007', true, false, 300)",
                 {QDate(2025, 4, 10), QDate(2025, 3, 10), QDate(2025, 3, 12)});
        tdb.exec("insert into 추가품목 (고객번호, 품목명, 품명코드, 사업장코드) values ('1230001', '비데', 'P2', '0002')");
        // Stored with 0006 before 0005; fullCustomer expects the sellers in that order, so sorting
        // them by code would break it.
        tdb.exec("insert into 추가담당 (사업장코드, 고객번호, 담당코드) values ('0002', '1230001', '0006'), ('0002', '1230001', '0005')");
        // The older entry goes in first, while fullCustomer expects the newer one, 나중, at the top.
        tdb.exec("insert into 상황 (사업장코드, 고객번호, 작업일, 작업상황) values ('0002', '1230001', :p0, '처음'), ('0002', '1230001', :p1, '나중')",
                 {QDate(2025, 3, 1), QDate(2025, 5, 1)});
        // The time is stored with seconds and expected without them, 09:15:00 as 09:15.
        tdb.exec("insert into 통화 (사업장코드, 고객번호, 통화날자, 통화시간, 상담자코드, 통화내용, 약속일자, 통화결과) values "
                 "('0002', '1230001', :p0, '09:15:00', '0001', '입금 약속', :p1, '0')",
                 {QDate(2025, 4, 2), QDate(2025, 4, 20)});
        tdb.exec("insert into 사은품 (고객번호, Row, 발송일, 품목, 수량, 비고, 사업장코드) values "
                 "('1230001', 1, :p0, '수건', 2, '택배', '0002')", {QDate(2025, 3, 5)});
        // A bare customer: no schedule, no side rows, empty hold.
        tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 총금액, 보류) values ('0001', '1230002', '빈고객', 0, '')");
    }

    // The number is asked for with its hyphen although it is stored as 1230001, so the loader has
    // to accept the display form too.
    void fullCustomer() {
        auto r = LoadCustomerRecord(tdb.db(), "123-0001");
        QVERIFY(r);
        QCOMPARE(r->name, QString("홍길동"));
        // The 13 digits 8501011234567 split into the first six and the last seven.
        QCOMPARE(r->residentFront, QString("850101"));
        QCOMPARE(r->residentBack, QString("1234567"));
        QCOMPARE(r->zipcode[0], QString("110-011"));
        QCOMPARE(r->areaCode[0], QString("02"));
        QCOMPARE(r->address[2], QString("부산 중구"));
        QCOMPARE(r->mobile2, QString("010-3333"));
        QCOMPARE(r->state, 5);
        QCOMPARE(r->work, 3);
        QVERIFY(r->credit && r->legal);
        // 보류 is stored as '10' and sets this flag but not holdMailings. The bare customer's empty
        // 보류 must set neither.
        QVERIFY(r->noDiscountSlip);
        QVERIFY(!r->holdMailings);
        // The stored note has two blanks on each side, which the loader strips.
        QCOMPARE(r->note, QString("참고할 말"));
        QCOMPARE(r->fee, 300);
        const TextGrid& s = r->sheet;
        QCOMPARE(s.cell(0, 1), QString("2025-03-01"));
        QCOMPARE(s.cell(2, 1), QString("2025-03-10"));
        QCOMPARE(s.cell(0, 3), QString("김영업"));
        QCOMPARE(s.cell(2, 3), QString("송섭외"));
        QCOMPARE(s.cell(3, 3), QString("정수기"));
        // The collector fills two cells: the name found through the code here and the code 0007
        // itself in column 9.
        QCOMPARE(s.cell(3, 1), QString("박수금"));
        QCOMPARE(s.cell(3, 9), QString("0007"));
        QCOMPARE(s.cell(0, 6), QString("1,000,000"));
        // The insert names no such column; the figure equals 총금액 1,000,000 less 계약금 100,000. The
        // returned amount checked below starts from it: 900,000 − 300,000 − 0 − 0 = 600,000.
        QCOMPARE(s.cell(3, 6), QString("900,000"));    // 할부원금
        QCOMPARE(s.cell(2, 8), QString("600,000"));
        QCOMPARE(s.cell(5, 8), QString("900,000"));
        // Returned: 할부원금 − 수금액 − 할인액 − 추가.
        QCOMPARE(r->returnedAmount, QString("600000"));
        // The heading row plus two instalments; row 0 is the heading, so instalments count from 1.
        QCOMPARE(r->schedule.rowCount(), 3);
        // The whole row is compared to fix the column order, the collector's name before the code,
        // and the flags as the texts True and False.
        QCOMPARE(r->schedule.row(1), (QStringList{"1", "2025-03-10", "100,000", "2025-03-12", "2025-03-12", "100,000",
                                                  "0", "0", "박수금", "0007", "300", "True", "False"}));
        QCOMPARE(r->schedule.cell(2, 0), QString("2"));
        QCOMPARE(r->schedule.cell(2, 11), QString("False"));
        QCOMPARE(r->extraProducts, (QVector<ExtraItem>{{"P2", "비데"}}));
        QCOMPARE(r->extraSellers, (QVector<ExtraItem>{{"0006", "이판매"}, {"0005", "김영업"}}));
        QCOMPARE(r->status.size(), 2);
        QCOMPARE(r->status[0].text, QString("나중"));
        QCOMPARE(r->calls, (QVector<CallRow>{{"2025-04-02", "09:15", "입금 약속", "관리자", "2025-04-20"}}));
        QCOMPARE(r->presents, (QVector<PresentRow>{{"2025-03-05", "수건", "2", "택배"}}));
        // The contract as loaded keeps its amounts as plain digits, 1000000 where the sheet shows
        // 1,000,000. Code that compares the two has to allow for the separators.
        QCOMPARE(r->contractBefore, (LoadedContract{"2025-03-02", "1000000", "100000", "9", "100000", "600000"}));
    }

    // The customer without side rows loads as a record with nothing of the
    // first one: a screen that shows records whole keeps nothing stale.
    void bareCustomerAfterFull() {
        // The full customer is loaded first so that anything the loader kept from one call to the
        // next would show up in the bare record.
        auto full = LoadCustomerRecord(tdb.db(), "1230001");
        auto bare = LoadCustomerRecord(tdb.db(), "1230002");
        QVERIFY(full && bare);
        QCOMPARE(bare->schedule, CustomerRecord::EmptySchedule());
        QVERIFY(bare->extraProducts.isEmpty() && bare->extraSellers.isEmpty());
        QVERIFY(bare->status.isEmpty() && bare->calls.isEmpty() && bare->presents.isEmpty());
        QVERIFY(!bare->noDiscountSlip && !bare->holdMailings && !bare->credit && !bare->legal);
        QCOMPARE(bare->mobile2, QString());
        QCOMPARE(bare->work, 0);
        // The bare customer has no 반입일, and the amount is then the text 0 rather than an empty
        // one.
        QCOMPARE(bare->returnedAmount, QString("0"));
        // With no collector or seller code there is no name to look up, and the cells stay empty.
        QCOMPARE(bare->sheet.cell(3, 1), QString());
        QCOMPARE(bare->sheet.cell(0, 3), QString());
        QCOMPARE(bare->officeCode, QString("0001"));
    }

    // Lines that tie on 회수 and 납부 come in the same order on both engines
    // (and in the schedule engine's): a line without posting or payment
    // date before one with them.
    void scheduleTiesInOneOrder_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QVariant>("firstPosted");    // 정리일자 of the row inserted first
        QTest::addColumn<QVariant>("firstPaid");      // its 납부일자
        // The two tied lines differ in amount, 0 and 100,000, so the amount in row 1 tells which
        // line came first.
        QTest::addColumn<QString>("expectedFirstAmount");
        const QVariant noDate = DateParam(QString());
        // Both dates are on the line inserted first, yet the other must lead, so the order of
        // insertion cannot be what decides.
        QTest::newRow("fee line stored before its instalment")
            << "1230011" << QVariant(QDate(2025, 3, 12)) << QVariant(QDate(2025, 3, 12)) << "100,000";
        // Neither line has a posting date here, which leaves the payment date alone to break the
        // tie.
        QTest::newRow("payment date only on the first")
            << "1230012" << noDate << QVariant(QDate(2025, 3, 12)) << "100,000";
    }
    void scheduleTiesInOneOrder() {
        QFETCH(QString, number);
        QFETCH(QVariant, firstPosted);
        QFETCH(QVariant, firstPaid);
        QFETCH(QString, expectedFirstAmount);
        // The rows stay in the database after each data row, so each uses a customer number of its
        // own; a shared number would give more than the three schedule rows expected below.
        tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 총금액) values ('0002', :p0, '동순', 100000)", {number});
        // inserted first: 금액 0 with the dates; then the instalment without
        tdb.exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부일자, 정리일자, 납부금액, 할인, 추가, "
                 "수금자코드, 납부, 마감, 수수료) values ('0002', :p0, 1, :p1, 0, :p2, :p3, 0, 0, 0, '', false, false, 300)",
                 {number, QDate(2025, 3, 10), firstPaid, firstPosted});
        tdb.exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부일자, 정리일자, 납부금액, 할인, 추가, "
                 "수금자코드, 납부, 마감, 수수료) values ('0002', :p0, 1, :p1, 100000, null, null, 0, 0, 0, '', false, false, 0)",
                 {number, QDate(2025, 3, 10)});
        auto r = LoadCustomerRecord(tdb.db(), number);
        QVERIFY(r);
        QCOMPARE(r->schedule.rowCount(), 3);
        QCOMPARE(r->schedule.cell(1, 2), expectedFirstAmount);
        QCOMPARE(r->schedule.cell(2, 2), QString("0"));
    }

    // An unknown number gives no record at all, not a blank one.
    void missingNumber() { QVERIFY(!LoadCustomerRecord(tdb.db(), "9999999")); }
};

// Runs the tests without a GUI application. The moc include below it is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCustomerLoader)
#include "ledger/tests/test_customer_loader.moc"
