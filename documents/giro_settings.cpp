/*
 * Reads, checks and writes the three giro settings in the admin ini file. Saving trims the
 * biller's name and stores only values that pass ValidateGiroSettings, the same check a giro run
 * makes before it plans its slips.
 */
#include "documents/giro_settings.h"

#include "core/app_paths.h"
#include "documents/cp949_text.h"

#include <QRegularExpression>

namespace {

QString Value(const char* key) {
    const QString v = ReadIniValue("admin", "Giro", key);
    // The word "Null" in the file counts as no value.
    return v == "Null" ? QString() : v;
}

}  // namespace

GiroSettings LoadGiroSettings() {
    return {Value("GiroNumber"), Value("GiroBillerCode"), Value("GiroBillerName")};
}

QString ValidateGiroSettings(const GiroSettings& s) {
    static const QRegularExpression sevenDigits("^[0-9]{7}$");
    static const QRegularExpression twoChars("^[0-9A-Za-z]{2}$");
    // GiroScanLine throws on anything but digits, and the notice's header holds exactly seven.
    if (!sevenDigits.match(s.giroNumber).hasMatch())
        return QStringLiteral("지로번호는 숫자 7자리입니다.");
    if (!twoChars.match(s.billerCode).hasMatch())
        return QStringLiteral("이용기관 코드는 영문 또는 숫자 2자리입니다.");
    const QString name = s.billerName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("이용기관명을 입력하십시오.");
    // Counted in bytes, as the header field is: eight syllables fill 16, and a longer name would
    // be cut there.
    if (Cp949Length(name) > 16)
        return QStringLiteral("이용기관명은 16바이트(한글 8자)까지입니다.");
    if (name.contains('?') || ToCp949(name).contains('?'))
        return QStringLiteral("이용기관명에 고지DB에 쓸 수 없는 글자가 있습니다.");
    return QString();
}

bool SaveGiroSettings(const GiroSettings& settings, int userGrade, QString* error) {
    if (userGrade != 1) {
        *error = QStringLiteral("지로 설정은 관리자만 바꿀 수 있습니다.");
        return false;
    }
    GiroSettings s = settings;
    s.billerName = s.billerName.trimmed();
    *error = ValidateGiroSettings(s);
    if (!error->isEmpty())
        return false;
    if (!WriteIniValue("admin", "Giro", "GiroNumber", s.giroNumber) ||
        !WriteIniValue("admin", "Giro", "GiroBillerCode", s.billerCode) ||
        !WriteIniValue("admin", "Giro", "GiroBillerName", s.billerName)) {
        *error = QStringLiteral("설정 파일에 쓸 수 없습니다: ") + ResolveIniFile("admin");
        return false;
    }
    return true;
}
