/*
 * Looks up a notice kind's caption, radio button name and template file in one table, and supplies
 * the date, fee and name rules the notice texts are built with. The three lookups share one range
 * check and give an empty string outside it. The particle functions work as a chain: the text is
 * cut at its first parenthesis, then its last character is tested for a final consonant.
 */
#include "documents/notice_kinds.h"

#include "core/helpers.h"

namespace {

struct KindRow {
    const char* caption;
    const char* radio;
    const char* file;
};

// The kind is the index, so the rows must stay in the order of the NoticeKind values.
const KindRow kKinds[kNoticeKinds] = {
    {"안내문", "rdInfo", "안내문.rtf"},
    {"연체안내문", "rdDelay", "연체안내문.rtf"},
    {"독촉장", "rdPress", "독촉장.rtf"},
    {"최고장", "rdLast", "최고장.rtf"},
    {"내용증명", "rdNWit", "내용증명.rtf"},
    {"지급명령신청", "rdPay", "지급명령신청.rtf"},
    {"등초본신청서", "rdDongOffice", ""},
    {"봉투(발신인 + 수신인)-A4", "rdBalsu", "봉투-발수.rtf"},
    {"봉투(수신인)-A4", "rdSu", "봉투-수신.rtf"},
    {"봉투(수신인)-봉투", "RadioButton1", ""},
};

bool Valid(int kind) { return kind >= 0 && kind < kNoticeKinds; }

}  // namespace

QString NoticeCaption(int kind) { return Valid(kind) ? QString::fromUtf8(kKinds[kind].caption) : QString(); }
QString NoticeRadioName(int kind) { return Valid(kind) ? QString::fromUtf8(kKinds[kind].radio) : QString(); }
QString NoticeTemplateFile(int kind) { return Valid(kind) ? QString::fromUtf8(kKinds[kind].file) : QString(); }

QString LongDate(const QDate& date) {
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1년 %2월 %3일").arg(date.year()).arg(date.month()).arg(date.day());
}

bool LongDateOfText(const QString& text, QString* out) {
    const QDate d = TextDate(text.trimmed());
    if (!d.isValid())
        return false;
    *out = LongDate(d);
    return true;
}

qint64 LateFee(qint64 amount) { return amount / 20; }

QString SpreadName(const QString& name) {
    if (name.size() == 3)
        return QString(name[0]) + ' ' + name[1] + ' ' + name[2];
    return name.left(1) + ' ' + name.mid(1);
}

// Syllables run from U+AC00 in groups of 28, the first of each group having no final consonant. 김
// is U+AE40, offset 576, and 576 % 28 = 16, so the result is true.
bool HasFinalConsonant(QChar c) {
    const char16_t u = c.unicode();
    return u >= 0xAC00 && u <= 0xD7A3 && (u - 0xAC00) % 28 != 0;
}

QString BeforeParenthesis(const QString& text) {
    const qsizetype at = text.indexOf('(');
    return at < 0 ? text : text.left(at);
}

namespace {
// Text that is empty once cut counts as ending in a vowel; the check must come first, since back()
// needs a character.
bool EndsInConsonant(const QString& text) {
    const QString cut = BeforeParenthesis(text);
    return !cut.isEmpty() && HasFinalConsonant(cut.back());
}
}  // namespace

QString TopicParticle(const QString& name) { return EndsInConsonant(name) ? "은 " : "는 "; }
QString ObjectParticleOrder(const QString& product) {
    return EndsInConsonant(product) ? QStringLiteral("을 주문 신청하고 ") : QStringLiteral("를 주문 신청하고 ");
}
