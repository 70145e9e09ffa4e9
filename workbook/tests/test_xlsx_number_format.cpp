// Value texts that do not depend on the machine: numbers under workbook
// format codes, currency, percent and date codes, the general number text,
// serial dates and number parsing.
#include "workbook/cell_text.h"
#include "workbook/number_format.h"

#include <QTest>

#include <cmath>

using namespace workbook;

// Checks the number, percent, date and parsing functions against fixed texts with Qt Test's
// data-driven slots. Each test function has a partner ending in _data that fills a table, and Qt
// runs the function once for each row of it, fetching the columns by name. Stored values mostly
// travel as strings, so error values such as #N/A can stand in the same tables as numbers. The
// rows share no state and need no order, so a new case is one more row.
class TestXlsxNumberFormat : public QObject {
    Q_OBJECT

private slots:
    void customCode_data();
    void customCode();
    void percent_data();
    void percent();
    void generalNumber_data();
    void generalNumber();
    void generalNumberOfText_data();
    void generalNumberOfText();
    void serialDates_data();
    void serialDates();
    void textToFloat_data();
    void textToFloat();
};

void TestXlsxNumberFormat::customCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    // The literal holds three characters, a backslash between double quotes, so the codes built
    // from it show a backslash as quoted text. The sign is expected for the whole and two-decimal
    // codes but not for the one with three decimals.
    const QString won = QStringLiteral("\"\\\"");
    QTest::newRow("grouped two decimals") << "#,##0.00" << "1234567.891" << "1,234,567.89";
    QTest::newRow("grouped whole") << "#,##0" << "1234567.891" << "1,234,568";
    QTest::newRow("won code keeps the sign") << won + "#,##0" << "1234" << "\\1,234";
    QTest::newRow("won sign as written in XML") << QStringLiteral("\"\u20A9\"#,##0") << "1234" << "\\1,234";
    QTest::newRow("won two decimals") << won + "#,##0.00" << "1234.5" << "\\1,234.50";
    QTest::newRow("other won code drops the sign") << won + "#,##0.000" << "1234" << "1,234.000";
    QTest::newRow("dollar negative") << "\"$\"#,##0" << "-1234" << "-$1,234";
    QTest::newRow("US dollar") << "\"US$\"#,##0.00" << "1234.5" << "US$1,234.50";
    QTest::newRow("parentheses for negatives") << "#,##0;(#,##0)" << "-1234" << "(1,234)";
    QTest::newRow("second section positive") << "#,##0;(#,##0)" << "1234" << "1,234";
    QTest::newRow("minus before literal text") << "\"금액 \"#,##0" << "-5" << "-금액 5";
    QTest::newRow("zero section") << "#,##0;-#,##0;\"-\"" << "0" << "-";
    QTest::newRow("accounting padding removed") << "#,##0.00_);(#,##0.00)" << "1234.5" << "1,234.50";
    QTest::newRow("accounting negative") << "#,##0.00_);(#,##0.00)" << "-1234.5" << "(1,234.50)";
    QTest::newRow("colour is no text") << "#,##0;[Red]-#,##0" << "-1234" << "-1,234";
    // -0.25 is exact in binary, so this is a true tie: rounding half to even would give -0.2.
    QTest::newRow("halves away from zero") << "0.0" << "-0.25" << "-0.3";
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67. The expected 2.68 needs rounding on the decimal digits.
    QTest::newRow("decimal rounding") << "0.00" << "2.675" << "2.68";
    QTest::newRow("optional decimals") << "0.###" << "1.5" << "1.5";
    QTest::newRow("optional decimals none") << "0.###" << "2" << "2";
    QTest::newRow("leading zeros") << "000000" << "123" << "000123";
    QTest::newRow("digits beyond placeholders") << "0" << "123456" << "123456";
    // A # placeholder shows no insignificant zero, so a zero leaves no digits and the text is
    // empty.
    QTest::newRow("hash only zero") << "#,###" << "0" << "";
    QTest::newRow("scientific") << "0.00E+00" << "12345" << "1.23E+04";
    // E-0 shows a sign for negative exponents and needs just one exponent digit, whereas E+00
    // above shows the plus and pads to two.
    QTest::newRow("scientific small") << "0.0E-0" << "0.00015" << "1.5E-4";
    QTest::newRow("percent sign scales") << "0.0%" << "0.25" << "25.0%";
    QTest::newRow("declared percent code") << "0.00%" << "0.025" << "2.50%";
    QTest::newRow("quoted percent sign does not scale") << "0\"%\"" << "25" << "25%";
    QTest::newRow("general inside a code") << "General\" 원\"" << "1234.5" << "1234.5 원";
    QTest::newRow("stored text stays") << "#,##0" << "#N/A" << "#N/A";
    QTest::newRow("date half a day") << "yyyy-mm-dd" << "0.5" << "1899-12-30";
    QTest::newRow("date escaped") << "yyyy\\-mm\\-dd" << "45000" << "2023-03-15";
    QTest::newRow("date with @ section") << "yyyy-mm-dd;@" << "45000" << "2023-03-15";
    QTest::newRow("korean date") << "yyyy\"년\" m\"월\" d\"일\"" << "45000" << "2023년 3월 15일";
    QTest::newRow("quoted separators") << "yyyy\"-\"mm\"-\"dd" << "45000" << "2023-03-15";
    QTest::newRow("slash is the date separator") << "yy/mm/dd" << "45000" << "23-03-15";
    // The same mm means the month after yyyy and the minutes after hh, so its meaning depends on
    // the fields around it.
    QTest::newRow("minutes after hours") << "yyyy-mm-dd hh:mm" << "45000.5" << "2023-03-15 12:00";
    // The value is 54245/86400 cut off after 15 decimals, a hair below 15:04:05. Cutting to whole
    // seconds instead of rounding would show 3:04:04.
    QTest::newRow("locale tag and am/pm") << "[$-F400]h:mm:ss\\ AM/PM" << "0.627835648148148" << "3:04:05 PM";
    QTest::newRow("month and day names") << "mmm dddd" << "45000" << "3월 수요일";
    // A serial past the last calendar day gives the general number text instead of a date.
    QTest::newRow("date beyond the calendar") << "yyyy-mm-dd" << "1e10" << "10000000000";
}

void TestXlsxNumberFormat::customCode()
{
    QFETCH(QString, code);
    QFETCH(QString, value);
    QFETCH(QString, text);
    QCOMPARE(customFormatText(code, value), text);
}

void TestXlsxNumberFormat::percent_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("two and a half") << "0.025" << "2.50%";
    // The scaling works on the number, not on its digits as written: 1.5E-3 times 100 is 0.15.
    QTest::newRow("exponent form") << "1.5E-3" << "0.15%";
    QTest::newRow("exponent half") << "5E-1" << "50.00%";
    QTest::newRow("plain") << "0.1234" << "12.34%";
    QTest::newRow("whole") << "1" << "100.00%";
    QTest::newRow("negative") << "-0.5" << "-50.00%";
    QTest::newRow("not a number") << "#DIV/0!" << "#DIV/0!";
}

void TestXlsxNumberFormat::percent()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    QCOMPARE(percentText(value), text);
}

void TestXlsxNumberFormat::generalNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The value lies above 2^53, so the double is already rounded. Fifteen significant digits are
    // kept, and a number with more than 15 whole digits turns to exponent form, as the 15 and 16
    // digit rows show.
    QTest::newRow("17 digits") << 12345678901234567.0 << "1.23456789012346E16";
    QTest::newRow("one tenth") << 0.1 << "0.1";
    QTest::newRow("hundred") << 100.0 << "100";
    QTest::newRow("15 digits") << 123456789012345.0 << "123456789012345";
    QTest::newRow("16 digits") << 1234567890123456.0 << "1.23456789012346E15";
    QTest::newRow("large") << 1e20 << "1E20";
    QTest::newRow("small") << 1.5e-6 << "1.5E-6";
    QTest::newRow("smallest fixed") << 0.0001 << "0.0001";
    QTest::newRow("negative") << -1234.5 << "-1234.5";
    QTest::newRow("negative zero") << -0.0 << "0";
    // The sum is 0.30000000000000004 as a double; the fifteen-digit limit hides the error.
    QTest::newRow("binary fraction") << 0.1 + 0.2 << "0.3";
}

void TestXlsxNumberFormat::generalNumber()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(generalNumberText(value), text);
}

void TestXlsxNumberFormat::generalNumberOfText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<QString>("text");
    QTest::newRow("as written") << "1234.5" << true << "1234.5";
    QTest::newRow("trailing zero") << "1234.50" << true << "1234.5";
    QTest::newRow("leading zeros") << "007" << true << "7";
    QTest::newRow("minus zero") << "-0" << true << "0";
    QTest::newRow("exponent") << "1E3" << true << "1000";
    QTest::newRow("17 digits") << "12345678901234567" << true << "1.23456789012346E16";
    // These are the first digits of the exact value of the double 0.1, so long stored text must
    // come down to the same short form.
    QTest::newRow("many decimals") << "0.1000000000000000055511151231257827" << true << "0.1";
    QTest::newRow("tiny") << "0.00001" << true << "1E-5";
    QTest::newRow("error value") << "#N/A" << false << "";
    QTest::newRow("thousands separator") << "1,234" << false << "";
}

void TestXlsxNumberFormat::generalNumberOfText()
{
    QFETCH(QString, stored);
    QFETCH(bool, isNumber);
    QFETCH(QString, text);
    std::string out;
    // The function appends to its output. As out starts empty, the second comparison also proves
    // that refused text adds nothing.
    QCOMPARE(appendGeneralNumberTextOf(stored.toStdString(), out), isNumber);
    QCOMPARE(QString::fromStdString(out), text);
}

void TestXlsxNumberFormat::serialDates_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("dateTime");
    // A whole serial leaves the time out of the combined text, while its time text alone is still
    // midnight.
    QTest::newRow("2023-03-15") << 45000.0 << "2023-03-15" << "00:00:00" << "2023-03-15";
    QTest::newRow("evening") << 45000.75 << "2023-03-15" << "18:00:00" << "2023-03-15 18:00:00";
    // Counting from 1899-12-30 gives 1900-03-01 for 61. From there on the count agrees with
    // spreadsheets, which number a 29 February 1900 that did not exist.
    QTest::newRow("first of March 1900") << 61.0 << "1900-03-01" << "00:00:00" << "1900-03-01";
    QTest::newRow("day zero noon") << 0.5 << "1899-12-30" << "12:00:00" << "1899-12-30 12:00:00";
    QTest::newRow("before day zero") << -1.0 << "1899-12-29" << "00:00:00" << "1899-12-29";
    // The serial is about 9 microseconds short of midnight. The date must carry over to the next
    // day with the time, or the text would be a day early; the combined text keeps the time
    // because the serial is not whole.
    QTest::newRow("rounds to the next day") << 44999.9999999999 << "2023-03-15" << "00:00:00"
                                            << "2023-03-15 00:00:00";
    QTest::newRow("last day") << 2958465.0 << "9999-12-31" << "00:00:00" << "9999-12-31";
    QTest::newRow("beyond the calendar") << 1e10 << "10000000000" << "10000000000" << "10000000000";
    QTest::newRow("not finite") << double(NAN) << "NaN" << "NaN" << "NaN";
}

void TestXlsxNumberFormat::serialDates()
{
    QFETCH(double, serial);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, dateTime);
    QCOMPARE(serialDateText(serial), date);
    QCOMPARE(serialTimeText(serial), time);
    QCOMPARE(serialDateTimeText(serial), dateTime);
}

void TestXlsxNumberFormat::textToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("blanks around") << " 12 " << true << 12.0;
    QTest::newRow("plus sign") << "+5" << true << 5.0;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("exponent") << "-1.5e-3" << true << -0.0015;
    // Overflow and underflow count as parsed, giving infinity and zero; the words and hex forms
    // that the C library's strtod accepts are refused below.
    QTest::newRow("overflow") << "1e400" << true << double(INFINITY);
    QTest::newRow("underflow") << "1e-400" << true << 0.0;
    QTest::newRow("thousands separator") << "1,234" << false << 0.0;
    QTest::newRow("bare exponent") << "1e" << false << 0.0;
    QTest::newRow("infinity word") << "inf" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
}

void TestXlsxNumberFormat::textToFloat()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double v = 0;
    QCOMPARE(tryTextToFloat(QStringView(text), &v), ok);
    // On failure the output value is left unchecked, so the 0.0 in the failing rows is a filler.
    if (ok)
        QCOMPARE(v, value);
}

QTEST_GUILESS_MAIN(TestXlsxNumberFormat)
#include "workbook/tests/test_xlsx_number_format.moc"
