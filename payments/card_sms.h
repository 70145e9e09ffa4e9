// The thank-you message of the card payment form: its default template, the
// template filled from the payment on show, and one message sent through the
// web-office service and noted in 발송.
#pragma once

#include "payments/web_office.h"

#include <QDate>
#include <QString>

class DbConnection;

namespace payments {

extern const char* const kDefaultCardSmsTemplate;

// What the tags are filled from, as the form shows it.
struct CardSmsValues {
    QString name;          // <고객명>
    QString customerNo;    // <고객번호>, the two parts joined
    QString mobile;        // <휴대폰>, cleaned of "-", "/" and "'"
    QString companyName;   // <자사>
    QString saleDate;      // <판매일>, as its field shows it
    QString total;         // <결제금액> and <결재금액>; an amount gets its separators
    QString months;        // <할부개월수>: "일시불" for 0, otherwise the text + "개월"
};

// The template with its tags replaced, in a fixed order (a value brought in
// by one tag is searched by the tags after it, as the old desk did).
QString FillCardSmsTemplate(const QString& tmpl, const CardSmsValues& values);

struct CardSms {
    WebOfficeAccount account;
    QString callback;      // edtSmsCallback as it stands
    QString receiver;      // the customer's mobile number as shown
    QString message;       // the text to send, as shown
    QString officeCode;    // 사업장코드 of the 발송 row
    QString customerNo;    // 고객번호 of the 발송 row
    QDate logDate;         // 일자 of the 발송 row: the day the form was opened
};

// The line that stops a message before the service is asked (no call-back
// number, no office, no mobile number); empty when it can go.
QString CardSmsRefusal(const CardSms& sms);

struct CardSmsResult {
    bool sent = false;     // the service accepted the message
    bool logged = false;   // and the 발송 row is written
    QString line;          // for the form's message box
};

// Sends the message (receiver and text trimmed, the call-back number without
// "-") and, when the service accepted it, writes one 발송 row.  A refusal,
// or a row that could not be written, is said in `line`.
CardSmsResult SendCardSms(DbConnection& db, WebOfficeLibrary& lib, const CardSms& sms);

}  // namespace payments
