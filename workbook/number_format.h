// Number, currency, percent and date texts of spreadsheet format codes, built
// the same on every machine: "." decimal separator, "," thousand separator,
// dates "yyyy-mm-dd", times "hh:mm:ss", Korean month and day names, and the
// won sign written as "\" (as the Korean code page writes it).
//
// Codes and results are UTF-8.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace workbook {

// The six currency codes recognised by exact comparison: "\"#,##0,
// "\"#,##0.00, "$"#,##0, "$"#,##0.00, "US$"#,##0, "US$"#,##0.00.
bool isCurrencyFormatCode(std::string_view code);
// Whether a code is a date or time code: it holds "yy", "mm", "am/pm" or one
// of "년", "월", "일", "年", "月", "日" in double quotes.
bool hasDateToken(std::string_view code);

// A number under a number format code (up to three sections: positive,
// negative, zero; "0" and "#" digit placeholders, "." decimal point, ","
// grouping, E+/E- scientific notation, "%" showing the number times 100,
// quoted and other literal text).
void formatNumber(std::string_view code, double value, std::string& out);
// A serial date-time under a date and time format code.
void formatDateTimeText(std::string_view code, double serial, std::string& out);
// Percent text of a stored value, "12.34%" for 0.1234; false when the value
// is not a number.
bool formatPercent(std::string_view value, std::string& out);
// value rounded to the given number of decimals, halves to the even side.
double roundToDecimals(double value, int decimals);

// A workbook-declared format code prepared once and applied to many cells:
// currency codes, date codes, the won sign removed where the rules say so,
// "_)" removed and blanks trimmed.  A stored value that is not a number is
// given back as it stands.
class CustomFormat {
public:
    explicit CustomFormat(std::string code = {});
    const std::string& code() const { return code_; }
    void render(std::string_view storedValue, std::string& out) const;

private:
    enum class Kind { Currency, Date, PlainDate, WonPrefixed, DollarPrefixed, Other };
    std::string code_;
    Kind kind_;
};

// The code of a format as the reader keeps it: the won sign U+20A9 becomes
// "\", as it does in the Korean code page.
std::string normalizeFormatCode(std::string_view utf8Code);

// QString conveniences.
QString formatNumberText(const QString& code, double value);
QString formatDateTimeString(const QString& code, double serial);
QString customFormatText(const QString& code, const QString& storedValue);
QString percentText(const QString& storedValue);

} // namespace workbook
