/*
 * Pins the digits printed on a giro slip, from the single check digits up to the whole scan line.
 * GiroReference joins date, instalment code and customer number and appends a Luhn digit;
 * GiroScanLine then combines that reference with the amount field.
 */
#include "core/helpers.h"
#include "documents/giro_reference.h"

#include <QtTest>

class TestGiroReference : public QObject {
    Q_OBJECT

private slots:
    void luhn_data() {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("check");
        QTest::newRow("textbook") << "7992739871" << "3";
        QTest::newRow("zeros") << QString(18, '0') << "0";
        // These 18 digits are 20240315, 01, 123 and 00456, the sequence with a 0 before it. The
        // same number returns below as a complete reference.
        QTest::newRow("instalment") << "202403150112300456" << "4";
        QTest::newRow("lump sum") << "202403150012300456" << "6";
    }
    void luhn() {
        QFETCH(QString, digits);
        QFETCH(QString, check);
        QCOMPARE(GiroCheckDigitLuhn(digits), check);
    }

    void amountField_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("field");
        QTest::newRow("50000") << "50000" << "00500005";
        // Seven digits and a check digit. Weighted 7, 3, 1 from the right, 123456 gives 42 + 15 +
        // 4 + 21 + 6 + 1 = 89, and 1 is missing to 90.
        QTest::newRow("123456") << "123456" << "01234561";
        QTest::newRow("1000000") << "1000000" << "10000003";
        QTest::newRow("0") << "0" << "00000000";
    }
    void amountField() {
        QFETCH(QString, amount);
        QFETCH(QString, field);
        QCOMPARE(GiroAmountField(amount), field);
        // Counting from the right makes leading zeros irrelevant, so the bare amount gives the
        // same digit as the padded field.
        QCOMPARE(GiroCheckDigit731(amount), field.right(1));
    }

    void referenceAndScanLine() {
        const QString ref = GiroReference("2024-03-15", GiroInstalmentCode(1), "123", "0456");
        QCOMPARE(ref, QString("2024031501123004564"));
        // The date may come with or without hyphens.
        QCOMPARE(GiroReference("20240315", GiroInstalmentCode(0), "123", "0456"), QString("2024031500123004566"));
        const QString line = GiroScanLine("1234567", ref, "50000");
        QCOMPARE(line, QString("<1234567+  +2024031501123004564+   +00500005< <11<"));
        QCOMPARE(line.size(), 50);
    }

    void instalmentCodes() {
        QCOMPARE(GiroInstalmentCode(0), QString("00"));
        QCOMPARE(GiroInstalmentCode(9), QString("09"));
        QCOMPARE(GiroInstalmentCode(10), QString("10"));
        QCOMPARE(GiroInstalmentCode(99), QString("99"));
        // A code too long for two digits is reported by an empty text and not by an exception.
        QVERIFY(GiroInstalmentCode(100).isEmpty());
    }

    void anythingButDigitsIsRefused() {
        QVERIFY_THROWS_EXCEPTION(ConversionError, GiroCheckDigitLuhn("12a4"));
        QVERIFY_THROWS_EXCEPTION(ConversionError, GiroCheckDigit731("5,000"));
        QVERIFY_THROWS_EXCEPTION(ConversionError, GiroReference("2024-03-1x", "01", "123", "0456"));
        // Digits alone are not enough: a prefix of two digits would shorten the reference.
        QVERIFY_THROWS_EXCEPTION(ConversionError, GiroReference("2024-03-15", "01", "12", "0456"));
    }
};

QTEST_GUILESS_MAIN(TestGiroReference)
#include "documents/tests/test_giro_reference.moc"
