/*
 * Turns stored numbers into display text according to spreadsheet format codes. For plain numbers,
 * formatNumber picks one ";" section, parseSection breaks it into items, and formatSection walks
 * those items, drawing digits from a rounded decimal form of the value. Dates skip that parser:
 * formatDateTimeText reads the code letter by letter. CustomFormat classifies a code once, and its
 * render then chooses a route and removes code marks that the formatters passed through as text.
 * The std::string functions expect a code that has been through normalizeFormatCode, which the
 * QString wrappers at the end call themselves. Output is appended to the caller's string, so
 * earlier text in it must survive.
 */
#include "workbook/number_format.h"

#include "workbook/cell_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace workbook {

namespace {

// Changes ASCII letters only, so the bytes of UTF-8 text such as Korean pass through untouched.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// Only s is lowered, so prefix must be given in lower case. The position must not exceed s.size(),
// or the unsigned subtraction would wrap.
bool startsWithNoCase(std::string_view s, size_t at, std::string_view prefix)
{
    if (s.size() - at < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(s[at + i]) != prefix[i])
            return false;
    return true;
}

// Splits a code at ";" outside quotes.
std::vector<std::string_view> sections(std::string_view code)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"') {
            quote = c;
        } else if (c == ';') {
            out.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    // Runs even when no ";" was found, so the result has at least one element and callers may take
    // the first unchecked. An unclosed quote keeps the rest of the code in this last section.
    out.push_back(code.substr(start));
    return out;
}

// A non-negative number as decimal digits: value = 0.D × 10^point, D without
// trailing zeros, at most 15 significant digits (as a spreadsheet keeps it).
struct Decimal {
    // Empty digits stand for zero.
    std::string digits;
    int point = 0;
};

Decimal toDecimal(double v)
{
    Decimal d;
    // Zero, negative and non-finite input all give the empty Decimal; callers pass the magnitude
    // and write the sign themselves.
    if (!(v > 0) || !std::isfinite(v))
        return d;
    char buf[40];
    // Scientific form with 14 places after the point is 15 significant digits. 1234.5 becomes
    // 1.23450000000000e+03, which ends up as digits "12345" and point 4.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    const char* e = std::find(buf, res.ptr, 'e');
    for (const char* p = buf; p < e; ++p)
        if (*p != '.')
            d.digits.push_back(*p);
    int exp = 0;
    // from_chars accepts a leading minus but no plus, so a plus has to be stepped over.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), res.ptr, exp);
    // The text has one digit before its point and Decimal has none, hence the extra power of ten.
    d.point = exp + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps the first keep digits of d, rounding halves away from zero.
void roundDigits(Decimal& d, int keep)
{
    if (keep >= int(d.digits.size()))
        return;
    // The first digit lies at least one place beyond the rounding position, so the value is under
    // a tenth of the last kept unit and becomes zero.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    // Looks at the decimal digits, not the binary value: 1.005 kept to 3 digits sees the final 5
    // and gives 1.01, although the stored double is slightly lower.
    const bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[size_t(i)] == '9') {
            d.digits[size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[size_t(i)];
        } else {
            // The carry ran past the first digit: 9.99 kept to 2 digits turns "99" into "00", then
            // "100" with point 2, which is 10. The same path takes 0.5 with keep 0 to 1.
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.point = 0;
}

// Integer and fraction digits of d with exactly `decimals` fraction digits.
void splitFixed(Decimal d, int decimals, std::string* intPart, std::string* frac)
{
    // d is a copy, so the caller's digits stay unrounded. The integer part comes out empty for
    // values below 1; formatSection pads it where the code demands a zero.
    roundDigits(d, d.point + decimals);
    intPart->clear();
    frac->clear();
    for (int i = 0; i < d.point; ++i)
        intPart->push_back(i < int(d.digits.size()) ? d.digits[size_t(i)] : '0');
    for (int i = 0; i < decimals; ++i) {
        // A negative k is a zero between the point and the first digit: 0.05 has digits "5" and
        // point -1, so two decimals give k = -1 and 0, hence "05".
        const int k = d.point + i;
        frac->push_back(k >= 0 && k < int(d.digits.size()) ? d.digits[size_t(k)] : '0');
    }
}

// The text views point into the format code, so items must not outlive the string they were parsed
// from.
struct Item {
    enum Kind { Literal, IntDigit, Point, FracDigit, Exponent, General } kind;
    std::string_view text; // Literal: the text; Exponent: "E+" etc.
    char placeholder = 0;
};

// minInt counts the "0" marks before the point, while minFrac is the position of the last "0"
// after it: "0.0#0" has minFrac 3, so the optional place in the middle is shown too.
struct Section {
    std::vector<Item> items;
    bool grouping = false;
    int intDigits = 0, fracDigits = 0, minInt = 0, minFrac = 0;
    bool scientific = false;
    int expDigits = 0;
    bool general = false;
    int percents = 0; // each "%" shows the number times 100
};

// Expects the text between the brackets. Accepts a listed colour name in either case, or "color"
// followed by at least one digit and nothing else.
bool isColourTag(std::string_view tag)
{
    static const char* const colours[] = {"black", "blue", "cyan", "green", "magenta",
                                          "red", "white", "yellow"};
    for (const char* c : colours)
        if (tag.size() == std::strlen(c) && startsWithNoCase(tag, 0, c))
            return true;
    if (startsWithNoCase(tag, 0, "color") && tag.size() > 5) {
        for (size_t i = 5; i < tag.size(); ++i)
            if (tag[i] < '0' || tag[i] > '9')
                return false;
        return true;
    }
    return false;
}

// Collects the items and the totals together, because formatSection must know the number of digit
// places before it can place the first digit.
Section parseSection(std::string_view s)
{
    Section sec;
    bool afterPoint = false;
    bool seenDigit = false;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"' || c == '\'') {
            const size_t close = s.find(c, i + 1);
            // An unclosed quote takes the rest of the section as text.
            const size_t stop = close == std::string_view::npos ? s.size() : close;
            sec.items.push_back({Item::Literal, s.substr(i + 1, stop - i - 1)});
            i = stop == s.size() ? stop : stop + 1;
        } else if (c == '0' || c == '#') {
            seenDigit = true;
            if (afterPoint) {
                ++sec.fracDigits;
                if (c == '0')
                    sec.minFrac = sec.fracDigits;
                sec.items.push_back({Item::FracDigit, {}, c});
            } else {
                ++sec.intDigits;
                if (c == '0')
                    ++sec.minInt;
                sec.items.push_back({Item::IntDigit, {}, c});
            }
            ++i;
        } else if (c == '.' && !afterPoint && !sec.scientific) {
            afterPoint = true;
            sec.items.push_back({Item::Point, {}, 0});
            ++i;
        } else if (c == ',') {
            // A comma prints nothing where it stands; one anywhere in the section groups the whole
            // integer part.
            sec.grouping = true;
            ++i;
        } else if ((c == 'E' || c == 'e') && seenDigit && !sec.scientific && i + 1 < s.size()
                   && (s[i + 1] == '+' || s[i + 1] == '-')) {
            // Reached only after a digit place and with a sign following, so an ordinary letter E
            // in a code stays text.
            sec.scientific = true;
            sec.items.push_back({Item::Exponent, s.substr(i, 2)});
            i += 2;
            while (i < s.size() && (s[i] == '0' || s[i] == '#')) {
                // The cap bounds the zero padding of the exponent. Marks beyond it, and "#", are
                // consumed without adding width.
                if (sec.expDigits < 4 && s[i] == '0')
                    ++sec.expDigits;
                ++i;
            }
        } else if (c == '%') {
            ++sec.percents;
            // The sign stays a literal, so it prints where the code has it, while the count scales
            // the value later.
            sec.items.push_back({Item::Literal, s.substr(i, 1)});
            ++i;
        } else if (startsWithNoCase(s, i, "general")) {
            sec.general = true;
            sec.items.push_back({Item::General, {}, 0});
            i += 7;
        } else if (c == '[') {
            const size_t close = s.find(']', i);
            if (close != std::string_view::npos && isColourTag(s.substr(i + 1, close - i - 1))) {
                i = close + 1; // a colour is no text
            } else {
                // Only the bracket becomes text; what follows it goes through this same loop.
                sec.items.push_back({Item::Literal, s.substr(i, 1)});
                ++i;
            }
        } else {
            // Takes one byte at a time. A multi-byte character becomes several literals that join
            // again on output because their order is kept.
            sec.items.push_back({Item::Literal, s.substr(i, 1)});
            ++i;
        }
    }
    return sec;
}

// Drops the sign, so callers write it themselves. minDigits pads with zeros and never cuts a
// longer number.
void appendInt(std::string& out, long v, int minDigits)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v);
    for (int n = int(res.ptr - buf); n < minDigits; ++n)
        out.push_back('0');
    out.append(buf, res.ptr);
}

// Expects the magnitude of the value. Scaling for percent signs stops after three, however many
// the code holds.
void formatSection(const Section& sec, double v, std::string& out)
{
    // v is not negative here.
    for (int k = 0; k < sec.percents && k < 3; ++k)
        v *= 100;
    std::string intPart, frac;
    long exponent = 0;
    const Decimal dec = toDecimal(v);
    if (sec.scientific) {
        const int n = std::max(1, sec.intDigits);
        Decimal m = dec;
        if (!m.digits.empty()) {
            // Rounding comes before the exponent is taken because a carry can move the point:
            // 9.999 under "0.00E+00" rounds to 10, so the exponent is 1 and the text "1.00E+01".
            // For zero this block is skipped and the exponent stays 0.
            roundDigits(m, n + sec.fracDigits);
            exponent = m.point - n;
            if (!m.digits.empty())
                m.point = n;
        }
        splitFixed(m, sec.fracDigits, &intPart, &frac);
    } else {
        splitFixed(dec, sec.fracDigits, &intPart, &frac);
    }
    while (int(intPart.size()) < sec.minInt)
        intPart.insert(intPart.begin(), '0');
    int fracShown = sec.fracDigits;
    // Drops trailing zeros in optional places, but not past the last forced one: 1.5 under "0.0##"
    // has fraction "500" and shows only "5".
    while (fracShown > sec.minFrac && frac[size_t(fracShown - 1)] == '0')
        --fracShown;

    const int len = int(intPart.size());
    auto putDigit = [&](int idx) {
        out.push_back(intPart[size_t(idx)]);
        // Counts the digits still to come, so a comma follows when a multiple of three remains.
        // The last digit gets none.
        if (sec.grouping && idx < len - 1 && (len - 1 - idx) % 3 == 0)
            out.push_back(',');
    };
    int intSeen = 0, fracSeen = 0;
    for (const Item& it : sec.items) {
        switch (it.kind) {
        case Item::Literal:
            out.append(it.text);
            break;
        case Item::General:
            appendGeneralNumberText(v, out);
            break;
        case Item::IntDigit: {
            const int j = intSeen++;
            if (j == 0) {
                // Digits are aligned to the right of the places, and the first place takes the
                // surplus. 1234567 under "#,##0" has 7 digits for 4 places, so the first prints
                // "1,234," and the other three print "567". Literals between places stay put:
                // "000-0000" gives "123-4567".
                const int lead = len - (sec.intDigits - 1);
                for (int k = 0; k < lead; ++k)
                    putDigit(k);
            } else {
                const int k = len - (sec.intDigits - j);
                // A negative index means the number has fewer digits than the code has places, and
                // this place stays blank.
                if (k >= 0)
                    putDigit(k);
            }
            break;
        }
        case Item::Point:
            // The point goes when every optional fraction digit was dropped, so 3 under "0.##" is
            // "3". A code with a point and no fraction places keeps it.
            if (sec.fracDigits == 0 || fracShown > 0)
                out.push_back('.');
            break;
        case Item::FracDigit:
            if (fracSeen < fracShown)
                out.push_back(frac[size_t(fracSeen)]);
            ++fracSeen;
            break;
        case Item::Exponent:
            // The letter keeps the case used in the code. A plus is shown only for "E+", a minus
            // for either form, and the sign is written here because appendInt omits it.
            out.push_back(it.text[0]);
            if (exponent < 0)
                out.push_back('-');
            else if (it.text[1] == '+')
                out.push_back('+');
            appendInt(out, exponent, sec.expDigits);
            break;
        }
    }
}

// Both tables are indexed by dayOfWeek - 1, so day 1 is Sunday.
const char* const kShortDays[] = {"일", "월", "화", "수", "목", "금", "토"};
const char* const kLongDays[] = {"일요일", "월요일", "화요일", "수요일", "목요일", "금요일", "토요일"};

void appendMonthName(std::string& out, int month)
{
    appendInt(out, month, 1);
    out += "월";
}

// Gives text such as "2024년 3월 5일 화요일".
void appendLongDate(std::string& out, const SerialDateTime& dt)
{
    appendInt(out, dt.year, 4);
    out += "년 ";
    appendInt(out, dt.month, 1);
    out += "월 ";
    appendInt(out, dt.day, 1);
    out += "일 ";
    out += kLongDays[dt.dayOfWeek - 1];
}

// As with startsWithNoCase, the text looked for must be in lower case.
size_t findNoCase(std::string_view s, std::string_view what)
{
    for (size_t i = 0; i + what.size() <= s.size(); ++i)
        if (startsWithNoCase(s, i, what))
            return i;
    return std::string_view::npos;
}

} // namespace

// Compares the whole code exactly. The won sign appears here as a backslash, which is the form
// normalizeFormatCode produces.
bool isCurrencyFormatCode(std::string_view code)
{
    static const std::string_view codes[] = {
        "\"\\\"#,##0", "\"\\\"#,##0.00", "\"$\"#,##0", "\"$\"#,##0.00", "\"US$\"#,##0", "\"US$\"#,##0.00",
    };
    for (std::string_view c : codes)
        if (code == c)
            return true;
    return false;
}

// A case-sensitive search that takes no account of quoting. A pure time code such as "hh:mm" also
// counts, through its "mm".
bool hasDateToken(std::string_view code)
{
    static const std::string_view tokens[] = {
        "yy", "\"년\"", "\"월\"", "\"일\"", "\"年\"", "\"月\"", "\"日\"", "am/pm", "mm",
    };
    for (std::string_view t : tokens)
        if (code.find(t) != std::string_view::npos)
            return true;
    return false;
}

void formatNumber(std::string_view code, double value, std::string& out)
{
    if (code.empty() || std::isnan(value) || std::isinf(value)) {
        appendGeneralNumberText(value, out);
        return;
    }
    const std::vector<std::string_view> secs = sections(code);
    std::string_view chosen = secs[0];
    bool minus = value < 0;
    // A filled second section shows its own sign, so the minus is dropped: -5 under "0;(0)" gives
    // "(5)". With an empty or absent one, the first section is used and the minus is written in
    // front. An empty third section likewise leaves zero to the first.
    if (value < 0 && secs.size() >= 2 && !secs[1].empty()) {
        chosen = secs[1];
        minus = false;
    } else if (value == 0 && secs.size() >= 3 && !secs[2].empty()) {
        chosen = secs[2];
    }
    const Section sec = parseSection(chosen);
    if (minus)
        out.push_back('-');
    formatSection(sec, std::fabs(value), out);
}

void formatDateTimeText(std::string_view code, double serial, std::string& out)
{
    SerialDateTime dt;
    // A serial that cannot be turned into a date is shown as a plain number.
    if (!serialToDateTime(serial, &dt)) {
        appendGeneralNumberText(serial, out);
        return;
    }
    // Searched over the whole code beforehand, because the marker usually stands after the hour it
    // affects.
    const bool twelveHour = findNoCase(code, "am/pm") != std::string_view::npos
                            || findNoCase(code, "a/p") != std::string_view::npos
                            || findNoCase(code, "ampm") != std::string_view::npos;
    // Hours 0 and 12 both show as 12; 15 shows as 3.
    const int hour12 = dt.hour % 12 == 0 ? 12 : dt.hour % 12;
    // Tells minutes from months, which share the letter m. Separators and quoted text leave it
    // set, so "hh:mm" finds minutes across the colon; most other fields clear it, so the m in "hh
    // dd mm" is the month.
    bool afterHour = false;
    size_t i = 0;
    auto run = [&](char letter) {
        size_t n = 0;
        while (i + n < code.size() && lower(code[i + n]) == letter)
            ++n;
        return n;
    };
    while (i < code.size()) {
        const char c = code[i];
        const char l = lower(c);
        size_t n;
        switch (l) {
        case '"':
        case '\'': {
            const size_t close = code.find(c, i + 1);
            const size_t stop = close == std::string_view::npos ? code.size() : close;
            out.append(code.substr(i + 1, stop - i - 1));
            // i is moved here, and the continue skips the common step at the bottom of the loop,
            // where n would be unset.
            i = stop == code.size() ? stop : stop + 1;
            continue;
        }
        case 'y':
            n = run('y');
            if (n <= 2)
                appendInt(out, dt.year % 100, 2);
            else
                appendInt(out, dt.year, 4);
            afterHour = false;
            break;
        case 'm':
            n = run('m');
            if (n >= 3) {
                appendMonthName(out, dt.month);
                afterHour = false;
            } else if (afterHour) {
                appendInt(out, dt.minute, int(n));
            } else {
                appendInt(out, dt.month, int(n));
            }
            break;
        case 'd':
            n = run('d');
            if (n <= 2)
                appendInt(out, dt.day, int(n));
            else if (n == 3)
                out += kShortDays[dt.dayOfWeek - 1];
            else if (n == 4)
                out += kLongDays[dt.dayOfWeek - 1];
            else if (n == 5)
                appendDateText(dt, out);
            else
                appendLongDate(out, dt);
            afterHour = false;
            break;
        case 'h':
            n = run('h');
            appendInt(out, twelveHour ? hour12 : dt.hour, n >= 2 ? 2 : 1);
            afterHour = true;
            break;
        case 'n':
            n = run('n');
            appendInt(out, dt.minute, n >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 's':
            n = run('s');
            appendInt(out, dt.second, n >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case 'z':
            n = run('z');
            appendInt(out, dt.msec, n >= 3 ? 3 : 1);
            afterHour = false;
            break;
        case 't':
            n = run('t');
            // This field shows the 24-hour clock even when the code has an AM/PM marker.
            appendInt(out, dt.hour, 2);
            out.push_back(':');
            appendInt(out, dt.minute, 2);
            if (n >= 2) {
                out.push_back(':');
                appendInt(out, dt.second, 2);
            }
            afterHour = false;
            break;
        case 'c':
            n = 1;
            appendDateText(dt, out);
            // The time is added only when it is not midnight to the second; milliseconds alone do
            // not bring it in.
            if (dt.hour || dt.minute || dt.second) {
                out.push_back(' ');
                appendTimeText(dt, out);
            }
            afterHour = false;
            break;
        case 'a':
            if (startsWithNoCase(code, i, "am/pm")) {
                // The marker is copied from the code, so its case is kept: the first two letters
                // before noon, those after the slash from noon on.
                const size_t at = dt.hour < 12 ? i : i + 3;
                out.append(code.substr(at, 2));
                n = 5;
            } else if (startsWithNoCase(code, i, "a/p")) {
                out.push_back(dt.hour < 12 ? code[i] : code[i + 2]);
                n = 3;
            } else if (startsWithNoCase(code, i, "ampm")) {
                out += dt.hour < 12 ? "오전" : "오후";
                n = 4;
            } else {
                out.push_back(c);
                n = 1;
            }
            break;
        case '/':
            // Slashes come out as hyphens, so "yyyy/mm/dd" gives text like 2024-03-05.
            out.push_back('-');
            n = 1;
            break;
        default:
            // Unknown characters, among them backslashes, brackets and ";@", are copied as they
            // are. CustomFormat::render removes these afterwards; direct callers of this function
            // see them.
            out.push_back(c);
            n = 1;
            break;
        }
        i += n;
    }
}

double roundToDecimals(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // nearbyint follows the current rounding mode, by default halves to even: 0.125 to two places
    // gives 0.12, where roundDigits would give 0.13.
    return std::nearbyint(value * scale) / scale;
}

// Returns false with out untouched when the value is not a number.
bool formatPercent(std::string_view value, std::string& out)
{
    double pct;
    const size_t e = value.find("E-");
    if (e != std::string_view::npos) {
        double mantissa;
        if (!tryTextToFloat(value.substr(0, e), &mantissa))
            return false;
        long n = 0;
        const std::string_view rest = value.substr(e + 2);
        auto res = std::from_chars(rest.data(), rest.data() + rest.size(), n);
        // An exponent that is not wholly a number counts as 0.
        if (res.ec != std::errc() || res.ptr != rest.data() + rest.size())
            n = 0;
        // Keeps 2 - n from overflowing for absurd exponents; the power then simply runs to zero or
        // infinity.
        n = std::clamp(n, -400L, 400L);
        // The mantissa is rounded and the 2 in the exponent supplies the factor 100: "1.234E-2"
        // becomes 1.23 × 10^0, shown as "1.23%".
        pct = roundToDecimals(mantissa, 2) * std::pow(10.0, double(2 - n));
    } else {
        double v;
        if (!tryTextToFloat(value, &v))
            return false;
        pct = roundToDecimals(v, 4) * 100;
    }
    formatNumber("0.00", pct, out);
    out.push_back('%');
    return true;
}

CustomFormat::CustomFormat(std::string code) : code_(std::move(code))
{
    // The tests read code_ because the parameter has been moved from. Their order matters: exact
    // currency codes come first, and a date token wins over a currency prefix.
    if (isCurrencyFormatCode(code_))
        kind_ = Kind::Currency;
    else if (hasDateToken(code_))
        kind_ = Kind::Date;
    else if (code_.rfind("\"\\\"", 0) == 0)
        kind_ = Kind::WonPrefixed;
    else if (code_.rfind("\"$\"", 0) == 0 || code_.rfind("\"US$\"", 0) == 0)
        kind_ = Kind::DollarPrefixed;
    else
        kind_ = Kind::Other;
    if (kind_ == Kind::Date) {
        // A code that shows just the date as "yyyy-mm-dd" (the usual one)
        // takes the short way; probes with one-digit days and months, a
        // time of day and the extremes of the calendar tell it.
        bool plain = true;
        for (double probe : {45000.0, 6.5, 2958465.999, 1.25}) {
            std::string a, b;
            char text[32];
            const auto res = std::to_chars(text, text + sizeof text, probe);
            // render already works here because code_ and kind_ are set, and with kind_ still Date
            // it takes the full route that is being compared. The probe is passed as text since
            // render parses its input.
            render(std::string_view(text, size_t(res.ptr - text)), a);
            appendSerialDateText(probe, b);
            plain = plain && a == b;
        }
        // From now on render calls appendSerialDateText directly and skips the code walk and the
        // clean-up.
        if (plain)
            kind_ = Kind::PlainDate;
    }
}

namespace {

// Compacts the string in one pass, with w writing behind r, and leaves everything before from
// alone. A match formed only by joining the pieces is not removed.
void eraseAll(std::string& s, size_t from, std::string_view what)
{
    size_t at = s.find(what, from);
    if (at == std::string::npos)
        return;
    size_t w = at;
    size_t r = at;
    while (r < s.size()) {
        if (s.compare(r, what.size(), what) == 0) {
            r += what.size();
            continue;
        }
        s[w++] = s[r++];
    }
    s.resize(w);
}

} // namespace

void CustomFormat::render(std::string_view stored, std::string& out) const
{
    double v;
    if (!tryTextToFloat(stored, &v)) {
        // Text that is not a number is passed on unchanged, without trimming.
        out.append(stored);
        return;
    }
    // Marks where this call's text begins, so that the clean-up below cannot touch what the caller
    // already had in out.
    const size_t start = out.size();
    switch (kind_) {
    // Backslashes are not removed for these kinds: in the listed won codes the backslash is the
    // currency sign itself.
    case Kind::Currency:
    case Kind::DollarPrefixed:
        formatNumber(code_, v, out);
        break;
    case Kind::PlainDate:
        appendSerialDateText(v, out);
        return;
    case Kind::Date: {
        formatDateTimeText(code_, v, out);
        // Drops the first bracketed part, such as a locale tag, from the finished text; its
        // contents have been through the date formatter by then.
        const size_t open = out.find('[', start);
        if (open != std::string::npos) {
            const size_t close = out.find(']', open);
            if (close != std::string::npos)
                out.erase(open, close - open + 1);
        }
        eraseAll(out, start, "\\");
        eraseAll(out, start, ";@");
        break;
    }
    case Kind::WonPrefixed:
    case Kind::Other:
        formatNumber(code_, v, out);
        eraseAll(out, start, "\\");
        break;
    }
    eraseAll(out, start, "_)");
    // Trim blanks at both ends of the new text.
    size_t b = start;
    while (b < out.size() && out[b] == ' ')
        ++b;
    size_t e = out.size();
    while (e > b && out[e - 1] == ' ')
        --e;
    // The tail is cut first: erasing the front would shift the text and make e wrong.
    out.resize(e);
    out.erase(start, b - start);
}

std::string normalizeFormatCode(std::string_view code)
{
    std::string out;
    out.reserve(code.size());
    for (size_t i = 0; i < code.size(); ++i) {
        // These three bytes are the won sign in UTF-8. It becomes a backslash so that both
        // spellings of a won code meet the same comparisons. The length test keeps the lookahead
        // inside the code.
        if (i + 2 < code.size() && uint8_t(code[i]) == 0xE2 && uint8_t(code[i + 1]) == 0x82
            && uint8_t(code[i + 2]) == 0xA9) {
            out.push_back('\\');
            i += 2;
        } else {
            out.push_back(code[i]);
        }
    }
    return out;
}

QString formatNumberText(const QString& code, double value)
{
    std::string out;
    formatNumber(normalizeFormatCode(code.toStdString()), value, out);
    return QString::fromStdString(out);
}

QString formatDateTimeString(const QString& code, double serial)
{
    std::string out;
    formatDateTimeText(normalizeFormatCode(code.toStdString()), serial, out);
    return QString::fromStdString(out);
}

// Builds a CustomFormat for each call, which for a date code includes the probe renderings. For
// many cells with one code, keep a single object and call its render.
QString customFormatText(const QString& code, const QString& storedValue)
{
    std::string out;
    CustomFormat(normalizeFormatCode(code.toStdString())).render(storedValue.toStdString(), out);
    return QString::fromStdString(out);
}

QString percentText(const QString& storedValue)
{
    std::string out;
    // A value that is not a number comes back as it was stored, without a percent sign.
    if (!formatPercent(storedValue.toStdString(), out))
        return storedValue;
    return QString::fromStdString(out);
}

} // namespace workbook
