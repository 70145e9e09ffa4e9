// Small texts shared by the workbook readers: the calendar of serial dates,
// the date, time and date-and-time texts, and the general text of a number.
// All of them are independent of the machine's locale: dates read
// "yyyy-mm-dd", times "hh:mm:ss" (24 hours), the decimal separator is ".".
#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace workbook {

// A serial date-time is a count of days since 1899-12-30 00:00 with the time
// of day as its fraction (so 45000 is 2023-03-15, 45000.5 its noon).
struct SerialDateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;
    int dayOfWeek = 0; // 1 Sunday .. 7 Saturday
};

// Splits a serial into its calendar parts; the time is rounded to the
// millisecond.  False (and *out untouched) outside 0001-01-01 .. 9999-12-31
// or for a value that is not finite.
bool serialToDateTime(double serial, SerialDateTime* out);

// "yyyy-mm-dd" of the serial's date.
// "hh:mm:ss" of its time of day.
// The date text, a blank and the time text; the time is left out when the
// serial has no fraction.
// A serial outside the calendar gives the general number text instead.
QString serialDateText(double serial);
QString serialTimeText(double serial);
QString serialDateTimeText(double serial);
void appendSerialDateText(double serial, std::string& out);
void appendSerialTimeText(double serial, std::string& out);
void appendSerialDateTimeText(double serial, std::string& out);
void appendDateText(const SerialDateTime& dt, std::string& out);
void appendTimeText(const SerialDateTime& dt, std::string& out);

// The shortest text with at most 15 significant digits: fixed notation when
// the number has at most 15 integer digits and a magnitude of at least
// 0.0001 (or is zero), else mantissa "E" exponent (1E20, 1.5E-6); no
// trailing zeros, no trailing point, "-" in front of a negative number.
QString generalNumberText(double value);
void appendGeneralNumberText(double value, std::string& out);

// The general number text of a number given as text (a cell's stored value).
// Returns false, appending nothing, when the text is not a number.  Texts
// that are already in their general form are copied without conversion.
bool appendGeneralNumberTextOf(std::string_view number, std::string& out);

// Reads a decimal number: optional blanks around it, an optional sign,
// digits with an optional fraction and an optional exponent (E or e, sign,
// digits).  No thousand separators, no "inf"/"nan", nothing else.
bool tryTextToFloat(std::string_view text, double* value);
bool tryTextToFloat(QStringView text, double* value);

} // namespace workbook
