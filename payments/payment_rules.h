// The rules the card payment and cash receipt forms share: VAT, masks, the
// message cut, the approval date-time and the amount texts the VAN takes.
#pragma once

#include <QDateTime>
#include <QString>

namespace payments {

// VAT is one eleventh of the amount less its tax-free part, rounded to the
// nearest won with an exact half to the even neighbour; the supply amount is
// the amount less the VAT.  Works for negative (cancelled) amounts alike.
qint64 VatOf(qint64 amount, qint64 taxFree);
inline qint64 SupplyOf(qint64 amount, qint64 taxFree) { return amount - VatOf(amount, taxFree); }

// A cash-receipt identity as stored: the characters before its last eight,
// "****", its last four; eight characters or fewer: "****" and the last four.
// An identity that is a card (a swiped card text, or 14 to 19 digits) is
// stored as its card number masked by MaskPan, without the track data.
QString MaskIdentity(const QString& identity);
// A card number as every log and journal shows it: the first six and last
// four digits with "*" between (shorter than 16 digits: a quarter at each end).
QString MaskPan(const QString& number);
// A card number as stored: characters 1-4, "-", 5-8, "-****-", 13-16.
QString MaskCardNumber(const QString& cardNumber);
// A card text "digits=YYMM" with its number masked as MaskCardNumber does;
// the "=" and what follows it unchanged.
QString MaskCardText(const QString& cardText);

// The first `bytes` bytes of the text in the Korean code page, never half a
// character (a Hangul syllable is two bytes).
QString CutToBytes(const QString& text, int bytes);
int CodePageLength(const QString& text);

// 승인일시: "20" + the VAN's six-digit approval date + the local time
// HHMMSS + "0": 15 characters.
QString ApprovalDateTime(const QString& vanDate, const QDateTime& now);

// An amount as the VAN takes it: plain decimal, "-" for negative.
inline QString AmountText(qint64 v) { return QString::number(v); }
// Instalment months as two digits ("00" for a lump sum).
QString MonthsText(int months);

// A cash-receipt identity: "K" when keyed (shorter than 16), else "S".
QString IdentityKind(const QString& identityText);

}  // namespace payments
