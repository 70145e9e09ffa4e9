/*
 * Builds the login greeting from the date alone and turns a colour number from the settings into a
 * QColor; the two functions share nothing.
 */
#include "shell/greeting.h"

#include "core/helpers.h"

GreetingTexts GreetingFor(const QDate& today) {
    GreetingTexts g;
    g.line1 = QStringLiteral("반갑습니다. 환영합니다.*^^*");
    // From the date text, so the year is always its four digits.
    const QString text = DateText(today);
    const QString year = text.left(4);
    // Going through a number drops the leading zero: "03" becomes "3".
    const QString month = QString::number(text.mid(5, 2).toInt());
    const QString day = QString::number(text.mid(8, 2).toInt());
    g.line2 = QStringLiteral("오늘은 ") + year + QStringLiteral("년 ") + month + QStringLiteral("월 ") + day +
              QStringLiteral("일입니다. ");
    switch (today.dayOfWeek()) {
    case Qt::Friday:
        g.line3 = QStringLiteral("금요일 오늘만 근무하면 내일은 즐거운 주말이네요. 힘내세요!!");
        break;
    case Qt::Saturday:
        g.line3 = QStringLiteral("토요일. 휴일인데도 열심히 일하시네요! 대단하십니다!!!");
        break;
    case Qt::Monday:
        g.line3 = QStringLiteral("월요일입니다. 기분 좋게 한 주를 시작해 볼까요?");
        break;
    default: {
        // dayOfWeek counts from 1 for Monday to 7 for Sunday; the empty first entry keeps the
        // index aligned and serves 0, an invalid date.
        static const QString names[] = {"", "월", "화", "수", "목", "금", "토", "일"};
        g.line3 = names[today.dayOfWeek()] + QStringLiteral("요일! 힘든 주중이죠? 가끔씩 하늘을 보고 사세요?");
        break;
    }
    }
    return g;
}

bool ColorFromSetting(const QString& value, QColor* out) {
    bool ok = false;
    const qlonglong v = value.trimmed().toLongLong(&ok);
    // The largest accepted value is 16777215 (0xFFFFFF); 255 gives pure red and 16711680 pure
    // blue.
    if (!ok || v < 0 || v > 0xFFFFFF)
        return false;
    *out = QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    return true;
}
