/*
 * Pads text to fixed widths, holds the receipt printer's control strings and runs the terminal
 * opening at the VAN. PosDownload reads the settings, sends six code-page fields through
 * VanLibrary and turns the reply's fields into labelled lines. The printer strings sit in one
 * shared list that is empty until InitPrinterCodes has run.
 */
#include "payments/pos_util.h"

#include "core/app_paths.h"
#include "core/pos_ini.h"
#include "payments/payment_settings.h"
#include "payments/van_library.h"

#include <QHash>

namespace payments {

QString ReadPosIniValue(const QString& fileName, const QString& section, const QString& key) {
    // The leading :: picks the global function; without it this one would call itself without end.
    return ::ReadPosIniValue(fileName, section, key);
}

QString PadLeftZero(const QString& text, int width) {
    // The size test keeps the count given to QString from going negative. "42" at width 5 gets
    // three zeros: "00042".
    return text.size() >= width ? text : QString(width - text.size(), '0') + text;
}
QString PadRightSpace(const QString& text, int width) {
    return text.size() >= width ? text : text + QString(width - text.size(), ' ');
}
QString PadLeftSpace(const QString& text, int width) {
    return text.size() >= width ? text : QString(width - text.size(), ' ') + text;
}

QStringList& PrinterCodes() {
    static QStringList codes;
    return codes;
}

void InitPrinterCodes() {
    // The literals are split after \x1b because "a2" are hex digits too and would otherwise be
    // read as part of the escape.
    PrinterCodes() = {QStringLiteral("\x1b" "a2"), QStringLiteral("\x1b" "a1"), QStringLiteral("\x1b" "a0"),
                      QStringLiteral("\x1b!0"),     QStringLiteral("\x1b! "),     QString("\x1b!") + QChar(0x10),
                      QString("\x1b!") + QChar(0x02)};
}

DownloadResult PosDownload(VanLibrary& van, const QString& terminalNumber, const QString& businessNumber) {
    const PaymentSettings s = PaymentSettings::Read();
    const QList<QByteArray> in = {ToCodePage(terminalNumber), "000001", s.developerField(), "__TEST__",
                                  ToCodePage(businessNumber), "1.0"};
    const VanReply r = van.call(VanFunction::POSDownload, in);
    DownloadResult out;
    out.code = r.code;
    if (r.code != 0)
        return out;
    // An entry's position is the index of the reply field it labels, so the null at 1 skips that
    // field and must stay to keep the later labels aligned.
    const char* labels[] = {"전표출력 Flag=[", nullptr,        "응답메시지=[",   "제품일련번호=[", "대표자명=[",
                            "가맹점명=[",      "가맹점주소=[", "가맹점전화번호=[", "대리점전화번호=["};
    for (int i = 0; i < 9; ++i)
        if (labels[i])
            out.infoText += QString::fromUtf8(labels[i]) + r.text(i) + "]\r\n";
    return out;
}

}  // namespace payments
