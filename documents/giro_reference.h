// The giro reference and the scan line of a giro slip.
//
// GiroReference (19 digits): slip date YYYYMMDD, the two-digit instalment
// code ("00" for a lump sum), the customer number's prefix, "0", its
// sequence, and a Luhn check digit.  The scan line carries the biller's giro
// number, the reference and the amount with a 7-3-1 check digit.
//
// The functions take digit texts and throw ConversionError (core/helpers.h)
// on any other character.
#pragma once

#include <QDate>
#include <QString>

QString GiroCheckDigitLuhn(const QString& digits);
QString GiroCheckDigit731(const QString& digits);

// "00" for 0 (a lump sum), "01".."99"; empty for a number the two digits
// cannot hold.
QString GiroInstalmentCode(int instalment);

// `date` as "yyyy-mm-dd" (or YYYYMMDD), `code` two digits, `prefix` three and
// `sequence` four digits.
QString GiroReference(const QString& date, const QString& code, const QString& prefix,
                      const QString& sequence);

// The amount's digits and their 7-3-1 check digit, "0"-filled in front to 8.
QString GiroAmountField(const QString& amountDigits);

// "<" giro number "+  +" reference "+" "   +" amount field "< <11<".
QString GiroScanLine(const QString& giroNumber, const QString& reference, const QString& amountDigits);
