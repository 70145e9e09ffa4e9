/*
 * Checks three text rules for resident numbers: the check digit of a full number, whether a text
 * is digits only, and the month and day of a front part that may still be half typed. Each _data
 * slot fills a table, and the slot of the same name runs once per row. The functions under test
 * take only text, so no set-up is needed.
 */
#include "ledger/resident_number.h"

#include <QtTest>

class TestResidentNumber : public QObject {
    Q_OBJECT

private slots:
    void checkDigit_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("valid");
        // Weighted sums 132, 133 and 134 of the first twelve digits, with a
        // seventh digit of 1 and of 5 or 6 (check value + 2, modulo 10).
        QTest::newRow("132 → 1") << "8503151082031" << true;
        // 132 leaves 0 modulo 11, and 11 - 0 = 11 gives the digit 1. The 3 comes from 11 + 2 = 13,
        // so this row fails if the 2 is added for a seventh digit of 1.
        QTest::newRow("132 → 1, not 3") << "8503151082033" << false;
        QTest::newRow("132, 7th 5 → 3") << "8503155000013" << true;
        QTest::newRow("132, 7th 5, not 1") << "8503155000011" << false;
        QTest::newRow("132, 7th 6 → 3") << "0101016232173" << true;
        QTest::newRow("133 → 0") << "8503151133120" << true;
        QTest::newRow("133, 7th 5 → 2") << "8503155010102" << true;
        QTest::newRow("133, 7th 6 → 2") << "0101016210562" << true;
        QTest::newRow("134 → 9") << "8503151061609" << true;
        // 134 leaves 2 modulo 11, so 11 - 2 = 9, and 9 + 2 = 11 is cut to 1. The modulo 10 must
        // therefore come after the 2 is added.
        QTest::newRow("134, 7th 5 → 11 → 1") << "8503155021001" << true;
        QTest::newRow("134, 7th 6 → 1") << "0101016244711" << true;
        QTest::newRow("134, 7th 6, not 9") << "0101016244719" << false;
        QTest::newRow("12 characters") << "850315108203" << false;
        QTest::newRow("14 characters") << "85031510820311" << false;
        QTest::newRow("letter among the first twelve") << "85031a1082031" << false;
        QTest::newRow("letter as check digit") << "850315108203x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void checkDigit() {
        QFETCH(QString, number);
        QFETCH(bool, valid);
        QCOMPARE(CheckResidentNumber(number), valid);
    }

    void allDigits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("digits");
        QTest::newRow("digits") << "0123456789" << true;
        QTest::newRow("letter") << "85a1" << false;
        QTest::newRow("blank") << "85 1" << false;
        // QChar::isDigit accepts these characters, so a check built on it would fail here.
        QTest::newRow("full-width digit") << QString::fromUtf8("８５") << false;
        QTest::newRow("empty") << "" << false;
    }
    void allDigits() {
        QFETCH(QString, text);
        QFETCH(bool, digits);
        QCOMPARE(AllDigits(text), digits);
    }

    void birthDate_data() {
        QTest::addColumn<QString>("front");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("warning");
        const int ok = int(BirthDateCheck::Ok), month = int(BirthDateCheck::BadMonth),
                  day = int(BirthDateCheck::BadDay);
        const QString monthText = "<주민번호 입력오류>\r잘못된 월(月)을 입력하셨습니다. 확인해 주세요.";
        const QString dayText = "<주민번호 입력오류>\r잘못된 일(日)을 입력하셨습니다. 확인해 주세요.";
        QTest::newRow("month 13") << "851301" << month << monthText;
        QTest::newRow("day 32") << "850132" << day << dayText;
        // The day is not matched to the month, and 00 passes in both places, so Ok does not mean
        // that the text is a real date.
        QTest::newRow("0230 accepted") << "850230" << ok << "";
        QTest::newRow("00 month and day") << "850000" << ok << "";
        QTest::newRow("not all digits") << "85a1" << ok << "";
        QTest::newRow("seven characters") << "8513011" << ok << "";
        // The month is judged as soon as four characters are there, while the day waits for all
        // six, so 85013 passes.
        QTest::newRow("month part typed, bad") << "8513" << month << monthText;
        QTest::newRow("day not yet typed") << "85013" << ok << "";
        QTest::newRow("two digits") << "85" << ok << "";
    }
    void birthDate() {
        QFETCH(QString, front);
        QFETCH(int, result);
        QFETCH(QString, warning);
        QCOMPARE(int(CheckBirthDate(front)), result);
        // The warning the entry screen shows for this check (none for Ok).
        QCOMPARE(BirthDateWarning(CheckBirthDate(front)), warning);
    }
};

QTEST_GUILESS_MAIN(TestResidentNumber)
#include "ledger/tests/test_resident_number.moc"
