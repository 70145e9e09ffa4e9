// The rules of the payment forms: VAT, the identity kind, the masks, the
// message cut, the approval date-time, the VAN result texts, the settings
// reader, the padding, the printer codes and the own-company lines.
#include "core/app_paths.h"
#include "core/db.h"
#include "payments/cash_receipt.h"
#include "payments/own_company_line.h"
#include "payments/payment_rules.h"
#include "payments/pos_util.h"
#include "testing/test_database.h"

#include <QFile>
#include <QtTest>

using namespace payments;

// Pins the payment helpers to fixed examples, so that a change in rounding, masking, padding or
// field order shows up as a failed row. The table-driven tests come in pairs: a slot ending in
// _data fills the rows, and Qt Test runs the slot of the same name once per row. The settings test
// also writes files into the application folder, and the own-company test empties and refills the
// test database before it reads from it.
class TestPaymentRules : public QObject {
    Q_OBJECT
    TestDatabase tdb;

    // Replaces the whole file. The name is appended to AppPath() as it is, so the path must
    // already end in a separator. A failed QVERIFY returns from this helper alone and the calling
    // test runs on. The QFile destructor closes the file, so the text is on disk before the caller
    // reads it.
    void writeFile(const QString& name, const QByteArray& text) {
        QFile f(AppPath() + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private slots:
    void vat_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("taxFree");
        QTest::addColumn<qint64>("vat");
        QTest::addColumn<qint64>("supply");
        QTest::newRow("11,000") << qint64(11000) << qint64(0) << qint64(1000) << qint64(10000);
        QTest::newRow("10,000") << qint64(10000) << qint64(0) << qint64(909) << qint64(9091);
        // VAT is one eleventh of the taxable part: (11,000 - 1,100) / 11 = 900. The supply is the
        // whole amount less VAT, 10,100, so it still contains the tax-free part.
        QTest::newRow("tax-free 1,100") << qint64(11000) << qint64(1100) << qint64(900) << qint64(10100);
        QTest::newRow("tax-free 3,000") << qint64(10000) << qint64(3000) << qint64(636) << qint64(9364);
        QTest::newRow("all tax-free") << qint64(10000) << qint64(10000) << qint64(0) << qint64(10000);
        // A cancellation mirrors the approval: -10,000 / 11 = -909.09 gives -909. Rounding down
        // instead would give -910, and the two would no longer cancel out.
        QTest::newRow("cancelled") << qint64(-10000) << qint64(0) << qint64(-909) << qint64(-9091);
        // The amount and both results exceed the 32-bit range, so an int anywhere in the
        // calculation would spoil them.
        QTest::newRow("beyond 32 bits") << qint64(55000000000LL) << qint64(0) << qint64(5000000000LL)
                                        << qint64(50000000000LL);
    }
    void vat() {
        QFETCH(qint64, amount);
        QFETCH(qint64, taxFree);
        QFETCH(qint64, vat);
        QFETCH(qint64, supply);
        QCOMPARE(VatOf(amount, taxFree), vat);
        QCOMPARE(SupplyOf(amount, taxFree), supply);
    }

    void identityKind_data() {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("kind");
        QTest::newRow("phone, approval") << "01012345678" << false << "01012345678=" << "K";
        QTest::newRow("card, approval") << "5409123412343456" << false << "5409123412343456=" << "S";
        QTest::newRow("15 digits, approval") << "123456789012345" << false << "123456789012345=" << "S";
        // The same 15 digits change kind with the direction. An approval appends "=", making 16
        // characters and kind S; a cancellation sends them bare, 15 characters and kind K.
        QTest::newRow("15 digits, cancel") << "123456789012345" << true << "123456789012345" << "K";
        QTest::newRow("ends in =") << "01012345678=" << false << "01012345678=" << "K";
        QTest::newRow("blanks around") << " 01012345678 " << false << "01012345678=" << "K";
    }
    // The kind is taken from the text as sent, not as typed, so CashIdentityText has to run first.
    // Its trimming and its "=" both count towards the length that IdentityKind sees.
    void identityKind() {
        QFETCH(QString, identity);
        QFETCH(bool, cancel);
        const QString sent = CashIdentityText(identity, cancel);
        QTEST(sent, "sent");
        QTEST(IdentityKind(sent), "kind");
    }

    // An identity is masked by its length. Up to 13 characters, four stars stand before the last
    // four; 14 digits keep three at either end; 16 and 19 digits keep the first six and the last
    // four.
    void masks_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("phone") << "identity" << "01012345678" << "010****5678";
        QTest::newRow("8 characters") << "identity" << "12345678" << "****5678";
        // With fewer than four characters there is nothing to replace, so the stars are put in
        // front and the result is longer than the input.
        QTest::newRow("3 characters") << "identity" << "123" << "****123";
        QTest::newRow("resident number") << "identity" << "8801011234567" << "88010****4567";
        // The part from "=" on is dropped before masking, so the result equals that of the typed
        // card number below.
        QTest::newRow("swiped card text") << "identity" << "9410123456789012=25121011234567" << "941012******9012";
        QTest::newRow("card number typed") << "identity" << "9410123456789012" << "941012******9012";
        QTest::newRow("19-digit card") << "identity" << "6250941234567890123" << "625094*********0123";
        QTest::newRow("14-digit card") << "identity" << "36123456789012" << "361********012";
        // Here the "=" stays and counts as one of the last four characters, which moves the stars
        // one place to the right compared with the plain phone number.
        QTest::newRow("phone with =") << "identity" << "01012345678=" << "0101****678=";
        QTest::newRow("card") << "card" << "5409123412343456" << "5409-1234-****-3456";
        QTest::newRow("card text") << "text" << "5409123412343456=2712" << "5409-1234-****-3456=2712";
    }
    void masks() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        const QString m = kind == "identity" ? MaskIdentity(text) : kind == "card" ? MaskCardNumber(text)
                                                                                   : MaskCardText(text);
        QTEST(m, "masked");
    }

    void cutToBytes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("cut");
        QTest::newRow("ascii") << "abcdef" << 4 << "abcd";
        // A Korean syllable takes two bytes in the code page. Five bytes would split the third
        // one, so the cut falls back to two syllables, four bytes.
        QTest::newRow("mid-syllable") << "가나다" << 5 << "가나";
        QTest::newRow("on a boundary") << "가나다" << 4 << "가나";
        // The text up to "홈택" takes 49 bytes and the next syllable would end at 51, so the result
        // stays one byte under the limit.
        QTest::newRow("50 bytes at a syllable")
            << "거래취소 정상승인 현금영수증 발급완료 국세청 홈택스에서 현금영수증" << 50
            << "거래취소 정상승인 현금영수증 발급완료 국세청 홈택";
    }
    void cutToBytes() {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        const QString cut = CutToBytes(text, bytes);
        QTEST(cut, "cut");
        QVERIFY(CodePageLength(cut) <= bytes);
    }

    void approvalDateTime_data() {
        QTest::addColumn<QString>("vanDate");
        QTest::addColumn<QString>("expected");
        QTest::newRow("yymmdd") << "250115" << "202501151345070";
        QTest::newRow("blanks around") << " 250115 " << "202501151345070";
        QTest::newRow("yyyymmdd") << "20250115" << "202501151345070";
        QTest::newRow("none: today") << "" << "202601021345070";
    }
    // The result is eight digits of date, six of time and a closing 0. The VAN supplies at most
    // the date; the time comes from the clock passed in, 13:45:07, even when the date is the
    // VAN's.
    void approvalDateTime() {
        QFETCH(QString, vanDate);
        const QString s = ApprovalDateTime(vanDate, QDateTime(QDate(2026, 1, 2), QTime(13, 45, 7)));
        QCOMPARE(s.size(), 15);
        QTEST(s, "expected");
    }

    void monthsText() {
        QCOMPARE(MonthsText(0), QString("00"));
        QCOMPARE(MonthsText(3), QString("03"));
        QCOMPARE(MonthsText(12), QString("12"));
    }

    void vanErrorTexts() {
        QCOMPARE(VanErrorText(-1000), QString("응답코드가 '0000'이 아님"));
        // A code without a text gives an empty string, not a general message, so callers can tell
        // the two apart with isEmpty().
        QCOMPARE(VanErrorText(-29), QString());
        QCOMPARE(VanErrorText(5), QString());
        QCOMPARE(VanErrorText(-1003), VanErrorText(-1008));
        QCOMPARE(VanErrorText(-132), VanErrorText(-143));
        QCOMPARE(VanErrorText(-112), QString("수신된 응답전문의 공통부분 중 전문 버전 데이터 설정 실패"));
        QCOMPARE(VanErrorText(-215), QString("수신된 응답전문의 요청 부분 중 다운로드 전문의 POS 프로그램 버전 설정 실패"));
        QCOMPARE(VanErrorText(34).left(11), QString("수행하는 Thread"));
        // Sweeps a range wider than the codes above to count those that have a text. Adding or
        // removing a text within -1100 to 100 means changing the 181 too.
        int known = 0;
        for (int code = -1100; code <= 100; ++code)
            known += VanErrorText(code).isEmpty() ? 0 : 1;
        QCOMPARE(known, 181);
    }

    // The same key holds a different value in each file, so the value read shows which file was
    // opened: an empty name means Vorla.dat, a name without extension gets .dat, and a full name
    // is used as given. Spaces and tabs around a value are cut.
    void readPosIniValue() {
        writeFile("Vorla.dat", "[A]\nk=vorla\n");
        writeFile("Environment.dat", "[A]\nk=dat\n");
        writeFile("Environment.ini", "[A]\nk= \tini\t \nblank=   \n");
        QCOMPARE(ReadPosIniValue("", "A", "k"), QString("vorla"));
        QCOMPARE(ReadPosIniValue("Environment", "A", "k"), QString("dat"));
        QCOMPARE(ReadPosIniValue("Environment.ini", "A", "k"), QString("ini"));
        // A key that is present but blank gives "", while a missing key or file gives the literal
        // text "Null". Callers must check for both.
        QCOMPARE(ReadPosIniValue("Environment.ini", "A", "blank"), QString(""));
        QCOMPARE(ReadPosIniValue("Environment.ini", "A", "missing"), QString("Null"));
        QCOMPARE(ReadPosIniValue("Nothing.ini", "A", "k"), QString("Null"));
    }

    void pads() {
        // The width is a minimum: nine characters in a field of eight come back whole, not cut.
        QCOMPARE(PadRightSpace("123456789", 8), QString("123456789"));
        QCOMPARE(PadRightSpace("1234", 8), QString("1234    "));
        QCOMPARE(PadLeftZero("", 10), QString("0000000000"));
        QCOMPARE(PadLeftZero("12345", 10), QString("0000012345"));
        QCOMPARE(PadLeftSpace("1,000", 8), QString("   1,000"));
    }

    // The codes hold control bytes, so they are compared as hex, which keeps a failure readable.
    // Their order in the list is checked as well.
    void printerCodes() {
        InitPrinterCodes();
        QStringList hex;
        for (const QString& c : PrinterCodes())
            hex << c.toLatin1().toHex(' ');
        QCOMPARE(hex, QStringList({"1b 61 32", "1b 61 31", "1b 61 30", "1b 21 30", "1b 21 20", "1b 21 10",
                                   "1b 21 02"}));
    }

    void ownCompanyLines() {
        tdb.clearAll();
        auto add = [this](const QString& name, const QVariant& terminal, const QString& office) {
            // The values are bound in the order of the placeholders, name, office, terminal, which
            // differs from the order of the lambda's parameters.
            tdb.exec("insert into 자사 (업체명, 대표자, 주소, DDD, 전화, 사업자번호, 사업장코드, 그룹주소, 사용자ID, "
                     "연동키, 단말기번호) values (:p0, '대표', '주소', '02', '123-4567', '123-45-67890', :p1, "
                     "'g.example', 'user', 'key', :p2)",
                     {name, office, terminal});
        };
        add("A", " T0000001 ", "0001");
        // A typed null QVariant stores SQL NULL in the terminal column; an empty string would not
        // test that case.
        add("B", QVariant(QMetaType(QMetaType::QString)), "0002");
        add("C", "T0000003", "0003");
        // The last company added comes first: C, B, A. The line indexes below depend on it.
        const QStringList lines = OwnCompanyLines(tdb.db());
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].section(" | ", 0, 0), QString("C"));
        QCOMPARE(lines[2].section(" | ", 0, 0), QString("A"));
        // Eleven separators make twelve fields. An empty field keeps its separators, since
        // FromLine has to find the later fields, such as the office code, by position.
        QCOMPARE(lines[0].count(" | "), 11);
        QCOMPARE(lines[2], QString("A | 대표 | 주소 | 123-45-67890 | 02 | 123-4567 | g.example | user | key |  T0000001  "
                                   "|  | 0001"));
        // The line carries the columns as stored; FromLine tidies them. It trims the terminal,
        // takes the dashes out of the business number and joins area code and phone with a dash.
        const OwnCompany a = OwnCompany::FromLine(lines[2]);
        QCOMPARE(a.terminal, QString("T0000001"));
        QCOMPARE(a.businessNumber, QString("1234567890"));
        QCOMPARE(a.phone, QString("02-123-4567"));
        QCOMPARE(a.officeCode, QString("0001"));
        QCOMPARE(OwnCompany::FromLine(lines[1]).terminal, QString());
        QCOMPARE(LineIndexForWorkplace(lines, "0003"), 0);
        QCOMPARE(LineIndexForWorkplace(lines, "0009"), -1);
    }
};

QTEST_MAIN(TestPaymentRules)
#include "payments/tests/test_payment_rules.moc"
