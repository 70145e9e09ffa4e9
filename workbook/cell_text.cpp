/*
 * Turns serial dates and numbers into locale-independent text, and number text back into doubles.
 * A date goes through serialToDateTime() to calendar parts and then to the append functions; a
 * serial outside the calendar falls back to the general number text. Number text already in
 * general form is copied, other text is parsed by tryTextToFloat() and formatted again. The append
 * functions add to the caller's string without clearing it, and the QString functions wrap them.
 */
#include "workbook/cell_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace workbook {

namespace {

constexpr double kFirstSerial = -693593.0;  // 0001-01-01
constexpr double kLastSerial = 2958466.0;   // 9999-12-31 + 1 day
constexpr int64_t kMsecPerDay = 86400000;

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(int64_t z, int* y, int* m, int* d)
{
    // Moves the origin to 0000-03-01, so that a leap day is the last day of its year. Day 0
    // becomes 719468: era 4, day 135080 of the era, year 369 of the era, day 306 of a year that
    // starts in March, which gives 1970-01-01.
    z += 719468;
    // An era is 400 years, or 146097 days. The adjustment makes the division round down for
    // negative counts, so doe stays within 0 to 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so 10 and 11 are January and February, which belong to the
    // next civil year.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned dd = doy - (153 * mp + 2) / 5 + 1;
    const unsigned mm = mp < 10 ? mp + 3 : mp - 9;
    *y = int(yy + (mm <= 2));
    *m = int(mm);
    *d = int(dd);
}

// Writes the digits backwards into the buffer, pads with zeros and then copies them out in
// reverse: 7 at width 2 gives "07". The width is a minimum, so longer numbers are not cut; the
// sign is dropped, and the width must not exceed the 16 characters of the buffer.
void appendDigits(std::string& out, int value, int width)
{
    char buf[16];
    int n = 0;
    unsigned v = unsigned(value < 0 ? -value : value);
    do {
        buf[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    while (n < width)
        buf[n++] = '0';
    while (n)
        out.push_back(buf[--n]);
}

// The texts built here are ASCII, so Latin-1 converts them unchanged.
QString fromAscii(const std::string& s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

} // namespace

bool serialToDateTime(double serial, SerialDateTime* out)
{
    // The upper bound is excluded, so any time on 9999-12-31 is still accepted.
    if (!std::isfinite(serial) || serial < kFirstSerial || serial >= kLastSerial)
        return false;
    // The whole part is the day; the fraction, always taken as positive, the
    // time of that day (as the 1900 date system does for negative serials).
    double whole = std::trunc(serial);
    // For -1.25 the day is -1 and the fraction 0.25, which gives 06:00 on 1899-12-29.
    int64_t ms = std::llround(std::fabs(serial - whole) * double(kMsecPerDay));
    int64_t day = int64_t(whole);
    // Rounding can fill the whole day: 45000.999999999 rounds to 86400000 ms and becomes 00:00 of
    // day 45001. Without the carry the hour would read 24.
    if (ms >= kMsecPerDay) {
        ms -= kMsecPerDay;
        day += serial < 0 ? -1 : 1;
    }
    // The carry may have moved the day past the calendar's end, so the range is tested again
    // before *out is written.
    if (day < int64_t(kFirstSerial) || day >= int64_t(kLastSerial))
        return false;
    SerialDateTime dt;
    // Serial 25569 is 1970-01-01, where civilFromDays() starts counting.
    civilFromDays(day - 25569, &dt.year, &dt.month, &dt.day);
    dt.hour = int(ms / 3600000);
    dt.minute = int(ms / 60000 % 60);
    dt.second = int(ms / 1000 % 60);
    dt.msec = int(ms % 1000);
    // 1899-12-30 was a Saturday.
    dt.dayOfWeek = int(((day % 7) + 7 + 6) % 7) + 1;
    *out = dt;
    return true;
}

void appendDateText(const SerialDateTime& dt, std::string& out)
{
    // The fixed layout below has room for four year digits; other years take the general path.
    if (dt.year > 9999 || dt.year < 0) {
        appendDigits(out, dt.year, 4);
        out.push_back('-');
        appendDigits(out, dt.month, 2);
        out.push_back('-');
        appendDigits(out, dt.day, 2);
        return;
    }
    const char text[10] = {char('0' + dt.year / 1000), char('0' + dt.year / 100 % 10), char('0' + dt.year / 10 % 10),
                           char('0' + dt.year % 10),   '-',
                           char('0' + dt.month / 10),  char('0' + dt.month % 10),
                           '-',                        char('0' + dt.day / 10),
                           char('0' + dt.day % 10)};
    out.append(text, 10);
}

void appendTimeText(const SerialDateTime& dt, std::string& out)
{
    appendDigits(out, dt.hour, 2);
    out.push_back(':');
    appendDigits(out, dt.minute, 2);
    out.push_back(':');
    appendDigits(out, dt.second, 2);
}

void appendSerialDateText(double serial, std::string& out)
{
    SerialDateTime dt;
    if (serialToDateTime(serial, &dt))
        appendDateText(dt, out);
    else
        appendGeneralNumberText(serial, out);
}

void appendSerialTimeText(double serial, std::string& out)
{
    SerialDateTime dt;
    if (serialToDateTime(serial, &dt))
        appendTimeText(dt, out);
    else
        appendGeneralNumberText(serial, out);
}

void appendSerialDateTimeText(double serial, std::string& out)
{
    SerialDateTime dt;
    if (!serialToDateTime(serial, &dt)) {
        appendGeneralNumberText(serial, out);
        return;
    }
    appendDateText(dt, out);
    // The serial itself is tested, not the rounded time: a fraction too small for one millisecond
    // still adds " 00:00:00".
    if (serial != std::trunc(serial)) {
        out.push_back(' ');
        appendTimeText(dt, out);
    }
}

QString serialDateText(double serial)
{
    std::string s;
    appendSerialDateText(serial, s);
    return fromAscii(s);
}

QString serialTimeText(double serial)
{
    std::string s;
    appendSerialTimeText(serial, s);
    return fromAscii(s);
}

QString serialDateTimeText(double serial)
{
    std::string s;
    appendSerialDateTimeText(serial, s);
    return fromAscii(s);
}

void appendGeneralNumberText(double value, std::string& out)
{
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    // Negative zero also ends here; to_chars would write it as "-0".
    if (value == 0) {
        out.push_back('0');
        return;
    }
    char buf[40];
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 gives "0.3". This format drops
    // trailing zeros and changes to an exponent below 0.0001 or from 1E15 up.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    const char* end = res.ptr;
    const char* e = static_cast<const char*>(std::memchr(buf, 'e', size_t(end - buf)));
    if (!e) {
        out.append(static_cast<const char*>(buf), end);
        return;
    }
    // "1.5e-06" -> "1.5E-6"; "1e+20" -> "1E20".
    out.append(static_cast<const char*>(buf), e);
    out.push_back('E');
    const char* p = e + 1;
    if (*p == '-')
        out.push_back('-');
    if (*p == '-' || *p == '+')
        ++p;
    // to_chars writes at least two exponent digits; leading zeros go, but the last digit is kept.
    while (p + 1 < end && *p == '0')
        ++p;
    out.append(p, end);
}

QString generalNumberText(double value)
{
    std::string s;
    appendGeneralNumberText(value, s);
    return fromAscii(s);
}

namespace {

// True when the text is already what appendGeneralNumberText would make of
// it: [-]digits[.digits] without superfluous zeros, at most 15 significant
// digits and 15 integer digits, magnitude at least 0.0001.
bool isGeneralForm(std::string_view s)
{
    // False does not mean that the text is no number, just that it must go through the conversion.
    // A leading "+" or an exponent is therefore turned away here.
    size_t i = 0;
    const size_t n = s.size();
    if (n == 0 || n > 20)
        return false;
    if (s[0] == '-')
        ++i;
    const size_t intStart = i;
    while (i < n && s[i] >= '0' && s[i] <= '9')
        ++i;
    const size_t intLen = i - intStart;
    if (intLen == 0 || intLen > 15)
        return false;
    const bool zeroInt = intLen == 1 && s[intStart] == '0';
    if (s[intStart] == '0' && intLen > 1)
        return false;
    if (i == n)
        return !(zeroInt && intStart == 1); // "-0" is not
    if (s[i] != '.')
        return false;
    ++i;
    const size_t fracStart = i;
    while (i < n && s[i] >= '0' && s[i] <= '9')
        ++i;
    const size_t fracLen = i - fracStart;
    // "1.50" and "1." have to be converted, to "1.5" and "1".
    if (i != n || fracLen == 0 || s[n - 1] == '0')
        return false;
    // Zeros before the first nonzero digit do not count: 0.00123 has three significant digits,
    // 100.5 has four.
    size_t significant = intLen + fracLen;
    if (zeroInt) {
        size_t lead = 0;
        while (lead < fracLen && s[fracStart + lead] == '0')
            ++lead;
        if (lead > 3) // below 0.0001
            return false;
        significant = fracLen - lead;
    }
    return significant <= 15;
}

} // namespace

bool appendGeneralNumberTextOf(std::string_view number, std::string& out)
{
    if (isGeneralForm(number)) {
        out.append(number);
        return true;
    }
    double v;
    if (!tryTextToFloat(number, &v))
        return false;
    appendGeneralNumberText(v, out);
    return true;
}

bool tryTextToFloat(std::string_view text, double* value)
{
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    if (b == e)
        return false;
    // Up to 15 digits fit both uint64_t and a double exactly, so no rounding is needed. On any
    // other character the full check below starts again from b.
    if (e - b <= 15) {
        // Whole numbers, the most common stored values, directly.
        uint64_t x = 0;
        size_t k = b;
        while (k < e && text[k] >= '0' && text[k] <= '9')
            x = x * 10 + uint64_t(text[k++] - '0');
        if (k == e) {
            *value = double(x);
            return true;
        }
    }
    bool negative = false;
    if (text[b] == '+' || text[b] == '-') {
        negative = text[b] == '-';
        ++b;
    }
    // Digits with an optional fraction (at least one digit), then an
    // optional exponent; checked here so that from_chars sees nothing else.
    size_t i = b, digits = 0;
    while (i < e && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < e && text[i] == '.') {
        ++i;
        while (i < e && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    // Accepts ".5" and "5." but refuses a lone "." or sign.
    if (digits == 0)
        return false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < e && text[i] >= '0' && text[i] <= '9')
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    if (i != e)
        return false;
    // The sign is already skipped, because from_chars does not take a "+"; a minus is applied to
    // the result at the end.
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    double v = 0;
    auto res = std::from_chars(first, last, v, std::chars_format::general);
    // from_chars leaves v unchanged in this case and does not tell which end was passed.
    if (res.ec == std::errc::result_out_of_range) {
        // Too small reads as zero, too large as infinity: still a number.
        // The decimal exponent of the first significant digit decides.
        long exp10 = 0;
        const char* p = first;
        long intDigits = 0, leadFracZeros = 0;
        bool seenNonZero = false, inFrac = false;
        for (; p < last && *p != 'e' && *p != 'E'; ++p) {
            if (*p == '.') {
                inFrac = true;
                continue;
            }
            if (!inFrac) {
                if (seenNonZero || *p != '0')
                    seenNonZero = true, ++intDigits;
            } else if (!seenNonZero) {
                if (*p == '0')
                    ++leadFracZeros;
                else
                    seenNonZero = true;
            }
        }
        if (p < last) {
            long x = 0;
            const char* q = p + 1;
            const bool neg = *q == '-';
            if (*q == '+' || *q == '-')
                ++q;
            // Stops adding digits once x is above 100000, so a very long exponent cannot overflow
            // while its direction stays clear.
            for (; q < last; ++q)
                x = x > 100000 ? x : x * 10 + (*q - '0');
            exp10 = neg ? -x : x;
        }
        // "123e400" has three integer digits, giving 400 + 2 = 402 and infinity; "0.0001e-400" has
        // three leading zeros, giving -400 - 4 = -404 and zero.
        exp10 += intDigits > 0 ? intDigits - 1 : -(leadFracZeros + 1);
        v = exp10 < 0 ? 0.0 : HUGE_VAL;
    } else if (res.ec != std::errc() || res.ptr != last) {
        return false;
    }
    *value = negative ? -v : v;
    return true;
}

bool tryTextToFloat(QStringView text, double* value)
{
    // The limit keeps the text within the stack buffer, so longer texts are refused here even if
    // they are numbers. Characters beyond ASCII are refused as well, since narrowing them to char
    // could turn them into digits.
    if (text.size() > 400)
        return false;
    char buf[401];
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0x7f)
            return false;
        buf[i] = char(c);
    }
    return tryTextToFloat(std::string_view(buf, size_t(text.size())), value);
}

} // namespace workbook
