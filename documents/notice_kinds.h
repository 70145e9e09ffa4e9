// The ten notice kinds of the notice tab and the small rules their texts
// share: the long date, the late fee, the representative spread over a table
// cell, the Korean particles after a name.
#pragma once

#include <QDate>
#include <QString>

inline constexpr int kNoticeKinds = 10;
inline constexpr int kNoNoticeKind = 10;   // no kind chosen: a blank page

enum NoticeKind : int {
    kNoticeWelcome = 0,      // 안내문
    kNoticeOverdue = 1,      // 연체안내문
    kNoticeDunning = 2,      // 독촉장
    kNoticeFinalDemand = 3,  // 최고장
    kNoticeCertified = 4,    // 내용증명
    kNoticePaymentOrder = 5, // 지급명령신청
    kNoticeRegister = 6,     // 등초본신청서
    kNoticeEnvelopeBoth = 7, // 봉투(발신인 + 수신인)-A4
    kNoticeEnvelopeTo = 8,   // 봉투(수신인)-A4
    kNoticeEnvelope = 9,     // 봉투(수신인)-봉투
};

// The radio button's caption ("안내문", "봉투(수신인)-봉투"); "" outside 0-9.
QString NoticeCaption(int kind);
// The radio button's object name (rdInfo ... RadioButton1).
QString NoticeRadioName(int kind);
// The template's file name under Rsc/ ("안내문.rtf"); "" for the kinds that
// are only drawn (6 and 9).
QString NoticeTemplateFile(int kind);

// "2024년 3월 5일"; "" for an invalid date.
QString LongDate(const QDate& date);
// The long date of a "yyyy-mm-dd" text; false when the text is no such date.
bool LongDateOfText(const QString& text, QString* out);

// 5 % with the fraction dropped (toward zero).
qint64 LateFee(qint64 amount);

// The representative spread for a table cell: three characters as the three
// separated by blanks; any other length as the first, a blank and the rest.
QString SpreadName(const QString& name);

// True for a Hangul syllable with a final consonant.
bool HasFinalConsonant(QChar c);
// The text before its first "(" (the whole text without one).
QString BeforeParenthesis(const QString& text);
// "은 " or "는 " after the debtor's name; "을 주문 신청하고 " or "를 주문
// 신청하고 " after the product name; decided on the last character of the
// text before its first "(".
QString TopicParticle(const QString& name);
QString ObjectParticleOrder(const QString& product);
