/*
 * Holds small conversions between typed text, stored dates and amounts, plus cutting and inserting
 * text. Typed digits are first shaped by NormalizeDate and later parsed by TextDate or IsoDate,
 * which share one strict digit reader. Bad input mostly comes back unchanged, empty or as an
 * invalid QDate, so callers test the result. The one piece of shared state is the fixed clock,
 * which Now() consults and through it Today() and TodayText().
 */
#include "core/helpers.h"

#include <QDateTime>

ConversionError::ConversionError(const QString& text)
    : std::runtime_error(("'" + text + "' is not a valid number").toStdString()), text_(text) {}

namespace {

QDateTime g_fixedNow;

// Accepts ASCII digits alone and refuses an empty text, so NormalizeDate can cut and convert the
// pieces without checking them again.
bool allDigits(const QString& s) {
    for (QChar c : s)
        if (c < '0' || c > '9')
            return false;
    return !s.isEmpty();
}

}  // namespace

bool TotalStaysInBound(qint64 total, qint64 amount) {
    return Won::AddWithinTotal(Won(total), Won(amount)).has_value();
}

QString AmountBoundText() { return QString("금액은 %1원을 넘을 수 없습니다").arg(Won(kMaxAmount).text()); }

QString NormalizeDate(const QString& text) {
    if (!allDigits(text))
        return text;
    if (text.size() == 6) {
        // Six digits are placed in the 2000s: 240315 becomes 2024-03-15. This is a check of upper
        // limits, not of the calendar; 240231 passes as 2024-02-31, and IsoDate then gives an
        // invalid date for it.
        if (text.mid(2, 2).toInt() <= 12 && text.mid(4, 2).toInt() < 32)
            return "20" + text.left(2) + "-" + text.mid(2, 2) + "-" + text.mid(4, 2);
    } else if (text.size() == 8) {
        if (text.mid(4, 2).toInt() <= 12 && text.mid(6, 2).toInt() < 32)
            return text.left(4) + "-" + text.mid(4, 2) + "-" + text.mid(6, 2);
    }
    return text;
}

QString DateText(const QDate& date) {
    if (!date.isValid())
        return QString();
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QDate TextDate(const QString& text) { return IsoDate(QStringView(text).trimmed()); }

namespace {

// Read digit by digit: the posting and the reports read many thousands of
// stored dates, where Qt's general parser is a large share of the time.
char16_t unitOf(QChar c) { return c.unicode(); }
// Through uchar, so that a byte above 0x7F is not sign-extended where char is signed.
char16_t unitOf(char c) { return uchar(c); }

template <typename Text>
QDate isoDateOf(const Text& t) {
    if (t.size() != 10 || unitOf(t[4]) != u'-' || unitOf(t[7]) != u'-')
        return QDate();
    int parts[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k)
        for (int i = from[k]; i < from[k] + len[k]; ++i) {
            const char16_t c = unitOf(t[i]);
            if (c < u'0' || c > u'9')
                return QDate();
            parts[k] = parts[k] * 10 + (c - u'0');
        }
    // QDate itself refuses days that do not exist, so 2023-02-30 ends as an invalid date.
    return QDate(parts[0], parts[1], parts[2]);
}

}  // namespace

QDate IsoDate(QStringView t) { return isoDateOf(t); }
QDate IsoDate(QByteArrayView t) { return isoDateOf(t); }

QDateTime Now() { return g_fixedNow.isValid() ? g_fixedNow : QDateTime::currentDateTime(); }
QDate Today() { return Now().date(); }
QString TodayText() { return DateText(Today()); }
void SetClockForTests(const QDateTime& now) { g_fixedNow = now; }

QDate MonthsAfter(const QDate& from, int months) {
    if (!from.isValid())
        return QDate();
    // Counts months from year 0, with January as 0, so the year carries by division. 2024-11-30
    // plus 3 gives 24301, which is year 2025, remainder 1, month 2; the day is then cut to 28.
    int total = from.year() * 12 + (from.month() - 1) + months;
    int year = total / 12;
    int month = total % 12 + 1;
    int day = from.day();
    if (month == 2)
        day = qMin(day, 28);
    else if (month == 4 || month == 6 || month == 9 || month == 11)
        day = qMin(day, 30);
    return QDate(year, month, day);
}

QString GetDelimitedField(const QString& text, QChar delimiter, int index) {
    int field = 0;
    int i = 0;
    const int n = text.size();
    while (true) {
        int start = i;
        if (i < n && text[i] == '"') {
            // Delimiters inside the quotes are passed over, and the quoted part is left out of the
            // result: field 1 of 12,"a,b" x,9 is x. A quote that is never closed takes the rest of
            // the text and gives an empty field.
            int close = text.indexOf('"', i + 1);
            // What stands between the closing quote and the next delimiter.
            start = close < 0 ? n : close + 1;
        }
        int end = text.indexOf(delimiter, start);
        if (end < 0)
            end = n;
        if (field == index)
            return text.mid(start, end - start).trimmed();
        if (end >= n)
            return QString();
        i = end + 1;
        ++field;
    }
}

QString ExtractBetween(QChar open, QChar close, const QString& text) {
    int c = text.lastIndexOf(close);
    if (c < 0 || text.indexOf(open) < 0)
        return QString();
    // Searching backwards from the last close picks the innermost open: "a(b)c(d)" gives "d".
    int o = text.lastIndexOf(open, c);
    if (o < 0)
        return text.left(c);   // the open character only stands after the close
    return text.mid(o + 1, c - o - 1);
}

QString InsertAt(const QString& text, int position, const QString& insert) {
    // InsertAt("abc", 3, "-") gives "ab-c". Position 4 is past the last character and leaves the
    // text as it is, so this cannot append.
    if (position < 1 || text.size() < position)
        return text;
    return text.left(position - 1) + insert + text.mid(position - 1);
}
