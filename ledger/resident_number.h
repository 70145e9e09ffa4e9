// Checks of the Korean resident registration number and of its front half
// (the birth date YYMMDD), shared by the customer entry and inquiry screens.
// None of them blocks a save: they steer the focus and warn.
#pragma once

#include <QString>

// True for a 13-digit resident number whose check digit is right.  Numbers
// whose seventh digit is 5 or 6 (foreign residents) carry the check value
// plus 2, modulo 10.
bool CheckResidentNumber(const QString& text);

// True when every character of a non-empty text is a digit "0".."9"; false
// for an empty text.
bool AllDigits(const QString& text);

enum class BirthDateCheck { Ok, BadMonth, BadDay };

// The front half as far as it is typed: a month part (characters 3-4) above
// 12 or a day part (characters 5-6) above 31 fails; parts not yet typed are
// not judged.  Seven or more characters, or a text that is not all digits,
// pass without a test.  Month 00 and day 00 pass.
BirthDateCheck CheckBirthDate(const QString& text);

// The warning text of a failed check (empty for Ok); the screens show it.
QString BirthDateWarning(BirthDateCheck result);
