/*
 * Fills the RTF template of a notice kind with one customer's data and supplies the edit and log
 * texts that go with it. ComposeTemplate reads the template into a document of its own, where
 * Filler replaces the tags: first the common ones, then the contract's, then those of the kind.
 * Only a document filled without an error is copied to the caller's. The same pass collects the
 * NoticeValues from which NoticeLogText words the log line. The overdue edits go round separately:
 * ComputeOverdue fills them and ParseOverdue reads them back as numbers.
 */
#include "documents/notice_compose.h"

#include "core/app_paths.h"
#include "core/helpers.h"
#include "core/won.h"
#include "documents/rtf_reader.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

QString Amount(qint64 v) { return Won(v).text(); }

// Fills the placeholders of one document in the order the letters expect.
class Filler {
public:
    // Holds the input by reference, so it must outlive the Filler; the document is changed in
    // place.
    Filler(QTextDocument* doc, const NoticeInput& in) : doc_(doc), in_(in), c_(in.customer) {}
    bool run(NoticeValues* values, QString* error);

private:
    // The number of replacements is dropped: a tag that the template does not have is no error.
    void put(const char* tag, const QString& value, bool firstOnly = false) {
        ReplacePlaceholder(doc_, QString::fromUtf8(tag), value, firstOnly);
    }
    bool has(const char* tag) const { return !doc_->find(QString::fromUtf8(tag)).isNull(); }
    // A date placeholder: false when it is there and the date is no date.
    bool putDate(const char* tag, const QString& dateText, const QString& what, QString* error) {
        // A letter without the tag must not fail over a date that it does not print.
        if (!has(tag))
            return true;
        QString text;
        if (!LongDateOfText(dateText, &text)) {
            *error = QStringLiteral("%1이(가) 올바른 날짜가 아닙니다: %2 %3 (%4)")
                         .arg(what, c_.shownNumber(), c_.name.trimmed(), dateText);
            return false;
        }
        put(tag, text);
        return true;
    }
    void common();
    void kindValues(NoticeValues* values);

    QTextDocument* doc_;
    const NoticeInput& in_;
    const NoticeCustomer& c_;
};

void Filler::common() {
    const QString due = LongDate(in_.due);
    // The brackets belong to the tag, so "<주소>" does not match inside "<고객주소>".
    put("<납입기한>", due);
    put("[납입기한]", "  " + due);
    put("<오늘>", LongDate(in_.today));
    // Without a company these tags stay in the text, where PlaceholdersLeft still finds them.
    if (in_.company) {
        const OwnCompany& k = *in_.company;
        put("<자사.업체명>", k.name);
        put("<자사.주소>", k.address);
        put("<자사.DDD>", k.ddd);
        put("<자사.전화>", k.phone);
        put("<자사.대표자>", k.representative);
        put("[자사.대표자]", SpreadName(k.representative));
        put("<자사.우편번호>", k.zip);
    }
    put("<고객명>", c_.name);
    put("<납부자번호>", c_.payerNumber);
    put("<고객주소>", c_.mailingAddress());
    put("<주소>", c_.mailingAddress());
    // Only the first such tag is filled; a second one in the template would stay as it is.
    put("<우편번호>", c_.mailingZip(), true);
    put("<고객번호>", c_.shownNumber());
    // The range test needs the overdue, dunning and final demand kinds to keep consecutive values.
    if (in_.kind >= kNoticeOverdue && in_.kind <= kNoticeFinalDemand)
        put("<품명>", c_.productWithEtc());
}

void Filler::kindValues(NoticeValues* v) {
    const FirstUnpaid first = FindFirstUnpaid(c_);
    switch (in_.kind) {
    case kNoticeOverdue:
        // With no unpaid row this is the number of rows and the amount is blank: 12 paid rows give
        // "12" and "".
        put("<회수>", QString::number(first.number));
        put("<월정액>", first.found ? Amount(first.amount) : QString());
        break;
    case kNoticeDunning: {
        // Two instalments are demanded at once, and the late fee is taken on their sum. With
        // 30,000 unpaid in row 3 and 30,000 in row 4, a is 60,000; if row 3 is the last row, a is
        // 30,000.
        const qint64 a = first.amount + first.nextAmount;
        v->fee = Amount(LateFee(a));
        v->pay = Amount(a + LateFee(a));
        put("<월정액1+2>", Amount(a));
        put("<연체료>", v->fee);
        put("<납입금액>", v->pay);
        break;
    }
    case kNoticeFinalDemand: {
        // Labels of the template, not tags: each gets blanks in front, at its first occurrence
        // only. This must come after common(), because "납입기한" is also the text inside "[납입기한]"; a
        // tag still standing there could be matched first, and with blanks inside it would no
        // longer be recognised.
        static const char* widen[][2] = {{"고 객 번 호", "  고 객 번 호"}, {"성 명", "     성 명"},
                                         {"납입기한", "     납입기한"},   {"연체금액", "   연체금액"},
                                         {"연 체 료", "   연 체 료"},     {"총 납입금액", "  총 납입금액"}};
        for (auto& w : widen)
            put(w[0], QString::fromUtf8(w[1]), true);
        const qint64 b = c_.balance;
        v->fee = Amount(LateFee(b));
        v->pay = Amount(b + LateFee(b));
        put("[고객번호]", "   " + c_.shownNumber());
        put("[고객명]", "    " + c_.name.trimmed());
        put("[잔액]", "     " + Amount(b));
        put("[연체료]", "    " + v->fee);
        put("[납입금액]", "      " + v->pay);
        break;
    }
    case kNoticeCertified:
        // The fee is contained in the amount to pay, but v->fee stays empty, as the log text of
        // this kind does not name it.
        v->pay = Amount(c_.balance + LateFee(c_.balance));
        put("<수금액>", Amount(c_.collected));
        put("<개월>", QString::number(c_.months));
        put("<납입금액>", v->pay);
        put("<품목명>", c_.productName + QStringLiteral("(제조원: ") + c_.maker + ")");
        break;
    case kNoticePaymentOrder:
        put("<수금액>", Amount(c_.collected));
        put("<개월>", QString::number(c_.months));
        put("<품목명>", c_.productName);
        put("<제조회사>", c_.maker);
        break;
    default: break;
    }
}

// A false return can leave the document half filled, which is why ComposeTemplate passes a scratch
// one. The values are handed over only at the end, so a failure leaves the caller's untouched.
bool Filler::run(NoticeValues* values, QString* error) {
    common();
    if (!putDate("<판매일>", c_.saleDate, QStringLiteral("판매일"), error))
        return false;
    put("<총금액>", Amount(c_.total));
    put("<잔액>", Amount(c_.balance));
    // Two empty halves give just "-", and the tag is then left alone instead of being replaced by
    // a bare hyphen.
    const QString rrn = c_.residentFront.trimmed() + "-" + c_.residentBack.trimmed();
    if (rrn != "-")
        put("<주민번호>", rrn);
    // Tested for the certified letter alone, so a customer without a collection date can still get
    // the other kinds.
    if (in_.kind == kNoticeCertified && !putDate("<수금일>", c_.collectDate, QStringLiteral("수금일"), error))
        return false;
    NoticeValues v;
    // The due date and the balance are set for every kind; kindValues adds the fee and the amount
    // to pay where the kind has them.
    v.due = LongDate(in_.due);
    v.balance = Amount(c_.balance);
    kindValues(&v);
    *values = v;
    return true;
}

}  // namespace

bool ParseNoticeAmount(const QString& text, qint64* value) {
    // Trimmed before the sign test, so that a leading blank does not hide a sign.
    const QStringView t = QStringView(text).trimmed();
    if (t.startsWith(u'-') || t.startsWith(u'+'))
        return false;   // an amount the customer owes carries no sign
    const auto amount = Won::Parse(t, Won::Empty::Zero);
    if (!amount)
        return false;
    *value = amount->value();
    return true;
}

QString NoticeAmountMessage(const QString& caption, const QString& text) {
    return QStringLiteral("%1 \"%2\"은(는) 금액이 아닙니다. 숫자만 입력하십시오.").arg(caption, text.trimmed());
}

// Reads into a local first, so `out` keeps its old amounts on failure. When both edits are wrong,
// the message names the overdue amount. "60,000" and "1,200" give a sum() of 61,200.
bool ParseOverdue(const OverdueTexts& texts, OverdueAmounts* out, QString* message) {
    OverdueAmounts a;
    if (!ParseNoticeAmount(texts.delay, &a.delay)) {
        *message = NoticeAmountMessage(QStringLiteral("연체금액"), texts.delay);
        return false;
    }
    if (!ParseNoticeAmount(texts.fee, &a.fee)) {
        *message = NoticeAmountMessage(QStringLiteral("연체료"), texts.fee);
        return false;
    }
    *out = a;
    return true;
}

// The bases are the same as in Filler::kindValues; change both together, or the edits and the
// template letter will show different amounts.
OverdueTexts ComputeOverdue(int kind, const NoticeCustomer& c) {
    qint64 a = 0;
    if (kind == kNoticeDunning) {
        const FirstUnpaid f = FindFirstUnpaid(c);
        a = f.amount + f.nextAmount;
    } else if (kind == kNoticeFinalDemand) {
        a = c.balance;
    } else {
        return {};
    }
    return {Amount(a), Amount(LateFee(a)), Amount(a + LateFee(a))};
}

// The values must come from a composition of the same kind, since the fee and the amount to pay
// are empty for kinds that do not set them.
QString NoticeLogText(int kind, const NoticeValues& v) {
    switch (kind) {
    case kNoticeWelcome: return QStringLiteral("안내문 출력");
    case kNoticeOverdue: return QStringLiteral("연체안내문 출력. 납입기한:") + v.due;
    case kNoticeDunning:
        return QStringLiteral("독촉장 출력. 납입기한:%1. 연체료:%2. 납입금액:%3").arg(v.due, v.fee, v.pay);
    case kNoticeFinalDemand:
        return QStringLiteral("최고장 출력. 납입기한:%1. 연체료:%2. 납입금액:%3").arg(v.due, v.fee, v.pay);
    case kNoticeCertified: return QStringLiteral("내용증명 출력. 납입기한:%1. 납입금액:%2").arg(v.due, v.pay);
    case kNoticePaymentOrder: return QStringLiteral("지급명령 출력. 잔액:") + v.balance;
    case kNoticeRegister: return QStringLiteral("등초본신청서 출력");
    case kNoticeEnvelopeBoth: return QStringLiteral("봉투(발신인 + 수신인) 출력");
    case kNoticeEnvelopeTo: return QStringLiteral("봉투(수신인) 출력");
    case kNoticeEnvelope: return QStringLiteral("봉투(수신인)-봉투 출력");
    default: return QString();
    }
}

QString NoticeTemplatePath(int kind) {
    const QString file = NoticeTemplateFile(kind);
    // Without the test, a kind that has no template would yield the path of the folder itself. No
    // separator is added, so AppPath() has to end with one.
    return file.isEmpty() ? QString() : AppPath() + "Rsc/" + file;
}

int ReplacePlaceholder(QTextDocument* doc, const QString& placeholder, const QString& value, bool firstOnly) {
    if (placeholder.isEmpty())
        return 0;
    int count = 0;
    QTextCursor from(doc);
    for (;;) {
        // The search works paragraph by paragraph, so a tag split over two paragraphs is not
        // found.
        QTextCursor match = doc->find(placeholder, from, QTextDocument::FindCaseSensitively);
        if (match.isNull())
            break;
        QTextCursor start(doc);
        // charFormat() describes the character before the cursor. One position past the start it
        // is the tag's own first character; at the start it would be whatever precedes the tag.
        start.setPosition(match.selectionStart() + 1);
        const QTextCharFormat format = start.charFormat();
        // Replaces the selected tag and leaves the cursor behind the inserted value.
        match.insertText(value, format);
        from = match;   // after the value: a value holding the placeholder ends the search
        ++count;
        if (firstOnly)
            break;
    }
    return count;
}

bool ComposeTemplate(const QString& templatePath, const NoticeInput& input, QTextDocument* out,
                     NoticeValues* values, QString* error) {
    // All work that can fail is done on this document, so the caller's is cleared only once the
    // result is complete.
    QTextDocument fresh;
    if (!ReadRtfFile(templatePath, &fresh, error))
        return false;
    Filler filler(&fresh, input);
    if (!filler.run(values, error))
        return false;
    out->clear();
    // A fragment does not carry the default font of its document, so text without a font of its
    // own would change its look if this were left out.
    out->setDefaultFont(fresh.defaultFont());
    QTextCursor(out).insertFragment(QTextDocumentFragment(&fresh));
    return true;
}

QStringList PlaceholdersLeft(const QString& text) {
    // Lists each tag that Filler fills, so a new tag must be added here too. Other bracketed text
    // is not reported. "<월정액1+2>" is still found although "월정액" stands first: that choice fails at
    // the closing bracket and the longer one is tried.
    static const QRegularExpression tag(QStringLiteral(
        "<(납입기한|오늘|자사\\.[^>]+|고객명|납부자번호|고객주소|주소|우편번호|고객번호|품명|판매일|총금액|잔액|"
        "주민번호|회수|월정액|월정액1\\+2|연체료|납입금액|수금액|개월|품목명|수금일|제조회사)>|"
        "\\[(납입기한|자사\\.대표자|고객번호|고객명|잔액|연체료|납입금액)\\]"));
    QStringList out;
    // In text order; a tag that occurs twice is listed twice.
    for (auto it = tag.globalMatch(text); it.hasNext();)
        out << it.next().captured(0);
    return out;
}
