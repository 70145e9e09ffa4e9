/*
 * Checks typed resident numbers without changing them or keeping state. The digit test guards both
 * checks, so their arithmetic sees only "0" to "9". The birth date check returns a code that the
 * last function turns into text.
 */
#include "ledger/resident_number.h"

bool AllDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool CheckResidentNumber(const QString& text) {
    if (text.size() != 13 || !AllDigits(text))
        return false;
    static const int weights[12] = {2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5};
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (text[i].unicode() - '0') * weights[i];
    // A sum of 126 leaves 5, so the check digit is 6; remainders 0 and 1 give 11 and 10, which
    // become 1 and 0.
    int check = 11 - sum % 11;
    if (check == 11)
        check = 1;
    else if (check == 10)
        check = 0;
    // Added after that folding: 9 becomes 11 and wraps to 1.
    if (text[6] == QLatin1Char('5') || text[6] == QLatin1Char('6')) {
        check += 2;
        if (check >= 10)
            check -= 10;
    }
    return text[12].unicode() - '0' == check;
}

BirthDateCheck CheckBirthDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() >= 7 || !AllDigits(t))
        return BirthDateCheck::Ok;
    // The month is judged first, so "991332" reports BadMonth; "990231" passes, as day and month
    // are not compared.
    if (t.size() >= 4 && t.mid(2, 2).toInt() >= 13)
        return BirthDateCheck::BadMonth;
    if (t.size() >= 6 && t.mid(4, 2).toInt() >= 32)
        return BirthDateCheck::BadDay;
    return BirthDateCheck::Ok;
}

QString BirthDateWarning(BirthDateCheck result) {
    switch (result) {
    case BirthDateCheck::BadMonth:
        return QStringLiteral("<주민번호 입력오류>\r잘못된 월(月)을 입력하셨습니다. 확인해 주세요.");
    case BirthDateCheck::BadDay:
        return QStringLiteral("<주민번호 입력오류>\r잘못된 일(日)을 입력하셨습니다. 확인해 주세요.");
    case BirthDateCheck::Ok:
        break;
    }
    return {};
}
