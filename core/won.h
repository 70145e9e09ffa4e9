#pragma once

// An amount of money in whole won.  Carried as a 64-bit integer from where
// it enters (a typed cell once parsed, a file field, a database column) to
// where a view paints it or a file writes it; this class is the one place
// that reads amount text and the one place that writes it.
//
//   Won::Parse("1,234,500")      → 1234500
//   Won(1234500).text()          → "1,234,500"   ("#,#0")
//   Won(1234500).padded(14)      → "     1,234,500"

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

class Won {
public:
    // The largest amount a single field may hold (a 12-digit won figure);
    // running totals are held to kMaxTotal.
    static constexpr qint64 kMaxAmount = 999'999'999'999;
    static constexpr qint64 kMaxTotal = 999'999'999'999'999;

    constexpr Won() = default;
    constexpr explicit Won(qint64 value) : value_(value) {}

    constexpr qint64 value() const { return value_; }
    constexpr bool isZero() const { return value_ == 0; }
    constexpr bool isNegative() const { return value_ < 0; }
    // Within ±kMaxAmount.
    constexpr bool inBound() const { return value_ >= -kMaxAmount && value_ <= kMaxAmount; }

    // How an empty (or all-blank) text reads.
    enum class Empty { Refuse, Zero };

    // The strict read: surrounding blanks, "," separators anywhere among
    // the digits, an optional leading sign, then digits only (at most 15).
    // Anything else is refused with the reason in Korean when `reason` is
    // given.  An empty text is refused unless `empty` says it reads as 0.
    static std::optional<Won> Parse(QStringView text, Empty empty = Empty::Refuse, QString* reason = nullptr);
    // As Parse, but a decimal fraction is allowed and rounded half away
    // from zero to whole won ("12.5" → 13): the columns of files written by
    // programs that keep amounts as floating point.
    static std::optional<Won> ParseRounded(QStringView text, Empty empty = Empty::Refuse, QString* reason = nullptr);
    // Parse with Empty::Zero that gives 0 for a text that is not an amount:
    // for cells whose content was checked when typed.
    static Won ParseOrZero(QStringView text);

    // "#,#0": thousands separated by ",", a leading "-" when negative.
    QString text() const;
    // text() right-aligned in `width` characters (never cut).
    QString padded(int width) const;
    // The plain digits with an optional "-" ("1234500"), as stored files
    // and database text columns hold them.
    QString plain() const { return QString::number(value_); }

    friend constexpr auto operator<=>(Won, Won) = default;
    friend constexpr Won operator+(Won a, Won b) { return Won(a.value_ + b.value_); }
    friend constexpr Won operator-(Won a, Won b) { return Won(a.value_ - b.value_); }
    friend constexpr Won operator-(Won a) { return Won(-a.value_); }
    friend constexpr Won operator*(Won a, qint64 n) { return Won(a.value_ * n); }
    constexpr Won& operator+=(Won b) { value_ += b.value_; return *this; }
    constexpr Won& operator-=(Won b) { value_ -= b.value_; return *this; }

    // a + b when it neither overflows nor leaves ±kMaxTotal.
    static std::optional<Won> AddWithinTotal(Won a, Won b);

private:
    qint64 value_ = 0;
};

Q_DECLARE_METATYPE(Won)
