// Shared routines of the payment forms: the settings reader, the terminal
// opening at the VAN, the result texts of the VAN library, the padding of
// fixed-width texts and the receipt printer's control strings.
#pragma once

#include <QString>
#include <QStringList>

namespace payments {

class VanLibrary;

// One value of a settings file in the program folder: a name with "." is
// used as it is, another non-empty name gets ".dat", an empty name is
// Vorla.dat.  Trimmed (blanks and control characters), at most 254
// characters; "Null" when the file, section or key is missing.
QString ReadPosIniValue(const QString& fileName, const QString& section, const QString& key);

// Text padded to width; a text as long or longer comes back unchanged.
QString PadLeftZero(const QString& text, int width);
QString PadRightSpace(const QString& text, int width);
QString PadLeftSpace(const QString& text, int width);

// The text of a VAN library result code; empty for a code it does not know.
QString VanErrorText(int code);

// The receipt printer's seven control strings, in order: align right,
// centre, align left, double height and width, double width, double
// height, print mode 0x02.
QStringList& PrinterCodes();
void InitPrinterCodes();

// The terminal opening.  On success `lines` holds the eight lines of the
// information box (each ending with CR LF).
struct DownloadResult {
    int code = 0;
    QString infoText;
};
// Terminal number padded to 8, business number (without "-") padded to 10.
DownloadResult PosDownload(VanLibrary& van, const QString& terminalNumber, const QString& businessNumber);

}  // namespace payments
