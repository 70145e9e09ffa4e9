#include "payments/payment_rules.h"

#include "payments/van_library.h"

namespace payments {

qint64 VatOf(qint64 amount, qint64 taxFree) {
    const qint64 base = amount - taxFree;
    const bool negative = base < 0;
    const qint64 n = negative ? -base : base;
    qint64 q = n / 11;
    const qint64 r = n % 11;
    // Whole won over 11 never leaves an exact half, so the nearest
    // neighbour is the even-rule result too.
    if (r * 2 > 11)
        ++q;
    return negative ? -q : q;
}

namespace {

bool allDigits(const QString& t) {
    for (QChar c : t)
        if (c < '0' || c > '9')
            return false;
    return !t.isEmpty();
}

// The card number an identity holds: a swiped card text (12 to 19 digits,
// "=", track data) or a bare run of 14 to 19 digits, which no telephone,
// business or resident number is.  Empty when it holds none.
QString cardNumberIn(const QString& identity) {
    const int eq = int(identity.indexOf('='));
    const QString number = eq < 0 ? identity : identity.left(eq);
    const bool track = eq >= 0 && eq + 1 < identity.size();
    if (!allDigits(number))
        return QString();
    if ((track && number.size() >= 12 && number.size() <= 19) || (number.size() >= 14 && number.size() <= 19))
        return number;
    return QString();
}

}  // namespace

QString MaskPan(const QString& number) {
    const QString t = number.trimmed();
    const int keepLeft = t.size() >= 16 ? 6 : int(t.size()) / 4;
    const int keepRight = t.size() >= 16 ? 4 : int(t.size()) / 4;
    return t.left(keepLeft) + QString(t.size() - keepLeft - keepRight, '*') + t.right(keepRight);
}

QString MaskIdentity(const QString& identity) {
    const QString t = identity.trimmed();
    if (const QString card = cardNumberIn(t); !card.isEmpty())
        return MaskPan(card);   // the track data after "=" is not kept at all
    if (t.size() <= 8)
        return "****" + t.right(4);
    return t.left(t.size() - 8) + "****" + t.right(4);
}

QString MaskCardNumber(const QString& cardNumber) {
    const QString t = cardNumber.trimmed();
    return t.mid(0, 4) + "-" + t.mid(4, 4) + "-****-" + t.mid(12, 4);
}

QString MaskCardText(const QString& cardText) {
    const QString t = cardText.trimmed();
    const int eq = t.indexOf('=');
    if (eq < 0)
        return MaskCardNumber(t);
    return MaskCardNumber(t.left(eq)) + t.mid(eq);
}

int CodePageLength(const QString& text) { return int(ToCodePage(text).size()); }

QString CutToBytes(const QString& text, int bytes) {
    QString out;
    int used = 0;
    for (int i = 0; i < text.size();) {
        const int n = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, n);
        const int len = CodePageLength(ch);
        if (used + len > bytes)
            break;
        out += ch;
        used += len;
        i += n;
    }
    return out;
}

QString ApprovalDateTime(const QString& vanDate, const QDateTime& now) {
    QString date = vanDate.trimmed();
    bool digits = !date.isEmpty();
    for (QChar c : date)
        digits = digits && c.isDigit();
    // The VAN gives yymmdd; a date in another shape would make the stored
    // value longer or shorter than the column's readers expect.
    if (digits && date.size() == 6)
        date = "20" + date;
    else if (!digits || date.size() != 8)
        date = now.date().toString("yyyyMMdd");
    return date + now.toString("HHmmss") + "0";
}

QString MonthsText(int months) { return months < 10 && months >= 0 ? "0" + QString::number(months) : QString::number(months); }

QString IdentityKind(const QString& identityText) { return identityText.size() < 16 ? "K" : "S"; }

}  // namespace payments
