/*
 * Fills the text of a card payment message from a template, and sends a message and logs it in 발송.
 * SendCardSms refuses, sends and logs in that order, and its result tells how far it came.
 */
#include "payments/card_sms.h"

#include "core/db.h"
#include "core/helpers.h"

namespace payments {

const char* const kDefaultCardSmsTemplate =
    "<고객명>님, Calvenor <자사>입니다.\n<결제금액>원 <할부개월수> 결제해\n주셔서 감사합니다";

QString FillCardSmsTemplate(const QString& tmpl, const CardSmsValues& v) {
    // The amount as its field shows it once left: with separators.
    QString total = v.total.trimmed();
    // Empty text counts as zero; text that does not parse goes into the message as typed.
    if (const auto amount = Won::Parse(total, Won::Empty::Zero))
        total = amount->text();
    const QString months = v.months.trimmed();
    QString t = ReplaceTag(tmpl, "<고객명>", v.name);
    t = ReplaceTag(t, "<고객번호>", v.customerNo);
    t = ReplaceTag(t, "<휴대폰>", CleanPhoneNumber(v.mobile));
    t = ReplaceTag(t, "<자사>", v.companyName);
    t = ReplaceTag(t, "<판매일>", v.saleDate);
    t = ReplaceTag(t, "<결제금액>", total);
    t = ReplaceTag(t, "<결재금액>", total);
    // "3" gives "3개월"; "0", empty or non-numeric text makes toInt return 0 and gives "일시불".
    return ReplaceTag(t, "<할부개월수>", months.toInt() != 0 ? months + "개월" : QStringLiteral("일시불"));
}

// Returns the first reason not to send; an empty string means the message may go out.
QString CardSmsRefusal(const CardSms& sms) {
    // A company without a phone gives the call-back number "-".
    if (QString(sms.callback).remove('-').trimmed().isEmpty())
        return QStringLiteral("발신번호가 없습니다");
    if (sms.account.domain.trimmed().isEmpty())
        return QStringLiteral("하이웍스 개설오피스가 없습니다");
    if (CleanPhoneNumber(sms.receiver).trimmed().isEmpty())
        return QStringLiteral("휴대폰 번호가 없습니다");
    return {};
}

CardSmsResult SendCardSms(DbConnection& db, WebOfficeLibrary& lib, const CardSms& sms) {
    CardSmsResult out;
    out.line = CardSmsRefusal(sms);
    if (!out.line.isEmpty())
        return out;
    const QString message = sms.message.trimmed();
    QString why;
    if (!SendSms(lib, sms.account, sms.callback, CleanPhoneNumber(sms.receiver).trimmed(), message, &why)) {
        out.line = QStringLiteral("문자 발송 실패: ") + why;
        return out;
    }
    // Set before the insert, so a DbError leaves sent true and logged false. A caller that retries
    // on logged alone would send the customer the same message twice.
    out.sent = true;
    try {
        Query q(db);
        q.sql("insert into 발송 (사업장코드, 일자, 고객번호, 내용) values (:o, :d, :c, :t)")
            .bind("o", TextParam(sms.officeCode))
            .bind("d", DateParam(sms.logDate))
            .bind("c", TextParam(QString(sms.customerNo).remove('-')))
            .bind("t", TextParam(message))
            .exec();
        out.logged = true;
        out.line = QStringLiteral("문자가 발송되었습니다");
    } catch (const DbError& e) {
        out.line = QStringLiteral("문자는 발송되었으나 발송 기록을 저장하지 못했습니다: ") + e.message();
    }
    return out;
}

}  // namespace payments
