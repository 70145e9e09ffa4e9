/*
 * Composes the giro reference and scan line as digit texts and adds their check digits.
 * GiroReference closes its 18 digits with the Luhn digit, GiroAmountField closes the amount with
 * the 7-3-1 digit, and GiroScanLine joins both with the giro number.
 */
#include "documents/giro_reference.h"

#include "core/helpers.h"

namespace {

void RequireDigits(const QString& text) {
    if (text.isEmpty())
        throw ConversionError(text);
    for (QChar c : text)
        if (c < '0' || c > '9')
            throw ConversionError(text);
}

// The outer modulo turns 10 into 0 when the sum is a multiple of ten.
QString CheckDigit(int sum) { return QString::number((10 - sum % 10) % 10); }

}  // namespace

QString GiroCheckDigitLuhn(const QString& digits) {
    RequireDigits(digits);
    int sum = 0;
    for (int pos = 1; pos <= digits.size(); ++pos) {
        int d = digits[digits.size() - pos].digitValue();
        // From the right, the first digit is doubled: "18" gives 16, counted as 1 + 6, plus 1, sum
        // 8, check digit 2.
        if (pos % 2 == 1)
            d *= 2;
        sum += d / 10 + d % 10;
    }
    return CheckDigit(sum);
}

QString GiroCheckDigit731(const QString& digits) {
    RequireDigits(digits);
    static const int weights[3] = {1, 7, 3};   // by position modulo 3
    int sum = 0;
    // "12345" from the right: 35 + 12 + 3 + 14 + 3 = 67, check digit 3.
    for (int pos = 1; pos <= digits.size(); ++pos)
        sum += digits[digits.size() - pos].digitValue() * weights[pos % 3];
    return CheckDigit(sum);
}

QString GiroInstalmentCode(int instalment) {
    if (instalment < 0 || instalment > 99)
        return QString();
    return QString("%1").arg(instalment, 2, 10, QChar('0'));
}

QString GiroReference(const QString& date, const QString& code, const QString& prefix,
                      const QString& sequence) {
    const QString ymd = QString(date).remove('-');
    // Checks lengths only; other characters are caught by RequireDigits in the Luhn step.
    if (ymd.size() != 8 || code.size() != 2 || prefix.size() != 3 || sequence.size() != 4)
        throw ConversionError(date + code + prefix + sequence);
    const QString base = ymd + code + prefix + "0" + sequence;
    return base + GiroCheckDigitLuhn(base);
}

QString GiroAmountField(const QString& amountDigits) {
    const QString field = amountDigits + GiroCheckDigit731(amountDigits);
    return field.size() < 8 ? field.rightJustified(8, '0') : field;
}

QString GiroScanLine(const QString& giroNumber, const QString& reference, const QString& amountDigits) {
    RequireDigits(giroNumber);
    RequireDigits(reference);
    return "<" + giroNumber + "+  +" + reference + "+" + "   +" + GiroAmountField(amountDigits) + "< <11<";
}
