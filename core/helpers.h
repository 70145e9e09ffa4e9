// Text, amount and date helpers that every screen uses.  They keep no state.
#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <stdexcept>

#include "core/won.h"

// A text that should have been a number (or a date) and is not.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& text);
    QString text() const { return text_; }

private:
    QString text_;
};

// Amounts are read and written by Won (core/won.h).

// The most money that one payment, one file row or one typed amount may
// carry: the giro slip's amount field has twelve digits.  Larger amounts are
// refused where they are read, with AmountBoundText().
inline constexpr qint64 kMaxAmount = Won::kMaxAmount;
// The most that a total (a customer's 수금액, 잔액) may reach: fifteen
// digits, as wide as the amount columns and readers go.
inline constexpr qint64 kMaxTotal = Won::kMaxTotal;
inline bool AmountInBound(qint64 value) { return value >= -kMaxAmount && value <= kMaxAmount; }
// `total` plus `amount` stays within kMaxTotal (either sign).
bool TotalStaysInBound(qint64 total, qint64 amount);
// "금액은 999,999,999,999원을 넘을 수 없습니다"
QString AmountBoundText();

// A typed digit run (YYMMDD or YYYYMMDD) as "yyyy-mm-dd"; other texts unchanged.
QString NormalizeDate(const QString& text);

// Dates as the program writes them: "yyyy-mm-dd", whatever the locale.
QString DateText(const QDate& date);                   // invalid → ""
QDate TextDate(const QString& text);                   // "yyyy-mm-dd" → date, else invalid
QDate IsoDate(QStringView text);                       // exactly "yyyy-mm-dd" (ASCII digits, no blanks) → date, else invalid
QDate IsoDate(QByteArrayView text);                    // the same of stored UTF-8 or Latin-1 bytes
QString TodayText();
// The clock of the program; tests can fix it.
QDate Today();
QDateTime Now();
void SetClockForTests(const QDateTime& now);           // invalid → the real clock

// The date n months after `from`, keeping its day of month but clamped to 28
// in February (leap years too) and from 31 to 30 in 30-day months.
QDate MonthsAfter(const QDate& from, int months);

// Field `index` (from 0) of a text separated by a one-character delimiter,
// trimmed; a field that begins with a double quote is skipped to its closing
// quote.  An index past the last field gives an empty text.
QString GetDelimitedField(const QString& text, QChar delimiter, int index);
// The text between the last `close` and the nearest `open` before it.
QString ExtractBetween(QChar open, QChar close, const QString& text);
// The text with `insert` placed before the 1-based position.
QString InsertAt(const QString& text, int position, const QString& insert);
