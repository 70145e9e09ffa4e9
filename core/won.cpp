/*
 * Turns amount text into whole won and back. Parse and ParseRounded share one scan that differs
 * just in whether it takes a fraction, and a refusal comes back as an empty optional, with a
 * reason if the caller passed a place for it. The writer groups digits in threes, and the scan
 * skips those commas, so written amounts of up to 15 digits read back unchanged.
 */
#include "core/won.h"

namespace {

constexpr int kMaxDigits = 15;

// Built backwards in a buffer: one allocation, as the schedule grids write
// thousands of these.
QString grouped(qint64 value) {
    // The longest result takes 26 places: 19 digits, 6 commas and a sign.
    char16_t buf[32];
    int i = 32;
    const bool negative = value < 0;
    // Adding 1 before negating keeps the lowest qint64 in range: its magnitude is reached as
    // 9223372036854775807 + 1 in unsigned arithmetic.
    quint64 m = negative ? quint64(-(value + 1)) + 1 : quint64(value);
    int digits = 0;
    do {
        // Digits come from the right, so 1000 writes three zeros, then the comma, then the 1. The
        // test on digits prevents a comma at the right end.
        if (digits && digits % 3 == 0)
            buf[--i] = u',';
        buf[--i] = char16_t(u'0' + m % 10);
        m /= 10;
        ++digits;
    } while (m);
    if (negative)
        buf[--i] = u'-';
    return QString(reinterpret_cast<const QChar*>(buf + i), 32 - i);
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

void setReason(QString* reason, const QString& text) {
    if (reason)
        *reason = text;
}

// Reads [sign] digits-with-commas [. digits]; `allowFraction` says whether
// the fraction is taken (and rounded half away from zero).
std::optional<Won> read(QStringView text, Won::Empty empty, QString* reason, bool allowFraction) {
    const QStringView t = text.trimmed();
    if (t.isEmpty()) {
        if (empty == Won::Empty::Zero)
            return Won(0);
        setReason(reason, QStringLiteral("금액이 비어 있습니다"));
        return std::nullopt;
    }
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        ++i;
    }
    quint64 whole = 0;
    int significant = 0;  // digits after any leading zeros, at most kMaxDigits
    bool anyDigit = false;
    bool roundUp = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u',')
            continue;
        // A dot in a strict read, or before any digit, falls through to the digit check below and
        // is refused.
        if (c == u'.' && allowFraction && anyDigit) {
            const qsizetype first = i + 1;
            // At least one digit must follow and nothing else may, which refuses "12." and
            // "1.2.3".
            bool fractionOk = first < t.size();
            for (qsizetype j = first; j < t.size(); ++j)
                fractionOk = fractionOk && isDigit(t[j]);
            if (!fractionOk) {
                setReason(reason, QStringLiteral("금액은 숫자로만 입력하십시오"));
                return std::nullopt;
            }
            roundUp = t[first] >= u'5';
            break;
        }
        if (!isDigit(c)) {
            setReason(reason, QStringLiteral("금액은 숫자로만 입력하십시오"));
            return std::nullopt;
        }
        anyDigit = true;
        // Leading zeros leave the digit count alone, but anyDigit is already set, so "0" is a
        // valid amount.
        if (whole == 0 && c == u'0')
            continue;
        // The limit also keeps whole far below the 64-bit range, so neither the multiplication nor
        // the later negation can overflow.
        if (++significant > kMaxDigits) {
            setReason(reason, QStringLiteral("금액이 너무 깁니다"));
            return std::nullopt;
        }
        whole = whole * 10 + quint64(c.unicode() - u'0');
    }
    if (!anyDigit) {
        setReason(reason, QStringLiteral("금액은 숫자로만 입력하십시오"));
        return std::nullopt;
    }
    // Rounding comes before the sign, so "-12.5" goes from 12 to 13 and then to -13.
    if (roundUp)
        ++whole;
    const qint64 v = qint64(whole);
    return Won(negative ? -v : v);
}

}  // namespace

std::optional<Won> Won::Parse(QStringView text, Empty empty, QString* reason) {
    return read(text, empty, reason, false);
}

std::optional<Won> Won::ParseRounded(QStringView text, Empty empty, QString* reason) {
    return read(text, empty, reason, true);
}

// Blank and refused text both give 0, so the caller cannot tell them from a real zero.
Won Won::ParseOrZero(QStringView text) { return Parse(text, Empty::Zero).value_or(Won(0)); }

QString Won::text() const { return grouped(value_); }

QString Won::padded(int width) const {
    const QString t = text();
    return t.size() >= width ? t : QString(width - t.size(), u' ') + t;
}

std::optional<Won> Won::AddWithinTotal(Won a, Won b) {
    qint64 sum = 0;
    // The overflow test comes first, so the bounds are compared with a true sum and not a wrapped
    // one.
    if (__builtin_add_overflow(a.value_, b.value_, &sum) || sum < -kMaxTotal || sum > kMaxTotal)
        return std::nullopt;
    return Won(sum);
}
