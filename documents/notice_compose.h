// Composing a notice for the shown customer.  Template mode merges the kind's
// RTF template (Rsc/<kind>.rtf under the program folder) into a fresh
// document; the caller shows it only when the composition succeeded, so a
// notice never prints with placeholders left in it.  Drawn mode is
// notice_drawing.h.
#pragma once

#include "documents/notice_customer.h"
#include "documents/notice_kinds.h"

#include <QDate>
#include <optional>

class QTextDocument;

// The three overdue edits of the dunning letter and the final demand, as the
// user sees (and may change) them.
struct OverdueTexts {
    QString delay;   // 연체금액
    QString fee;     // 연체료
    QString sum;     // 납입금액
    bool operator==(const OverdueTexts&) const = default;
};

// The overdue edits read as numbers.  An amount edit takes digits only (the
// thousands commas and the blanks of its own "#,#0" form aside; empty is 0);
// the amount to pay is always the overdue amount plus the late fee.
struct OverdueAmounts {
    qint64 delay = 0;
    qint64 fee = 0;
    qint64 sum() const { return delay + fee; }
};
// The digits of an amount edit; false for anything else (a sign, a letter, a
// decimal point, more than 15 digits).
bool ParseNoticeAmount(const QString& text, qint64* value);
// The message for an amount edit that holds no amount: the edit's caption
// ("연체금액") and the text as typed.
QString NoticeAmountMessage(const QString& caption, const QString& text);
// The overdue amount and the late fee of the edits; false with the message
// naming the first edit that holds no amount (the sum edit is not read).
bool ParseOverdue(const OverdueTexts& texts, OverdueAmounts* out, QString* message);

// The visitor settings of the register application.
struct VisitorSettings {
    QString contactItem;          // the chosen 방문자 item: "name [code]"; "" for none
    QString residentNumber;       // 주민번호
    QString position = QStringLiteral("사원");
    QString phone;
};

struct NoticeInput {
    int kind = kNoNoticeKind;
    NoticeCustomer customer;
    std::optional<OwnCompany> company;   // none while the company list is empty
    QDate due;                           // 납입기한
    QDate today;
    OverdueTexts overdue;
    VisitorSettings visitor;
};

// What a composition leaves for the print log.
struct NoticeValues {
    QString due;        // long date
    QString fee;        // late fee (dunning letter, final demand)
    QString pay;        // amount to pay (dunning letter, final demand, certified letter)
    QString balance;
};

// The overdue edits as a composition fills them: kind 2 the first unpaid
// instalment and the one after it, kind 3 the balance; each with its late
// fee and the sum, in the amount form.  Other kinds: nothing.
OverdueTexts ComputeOverdue(int kind, const NoticeCustomer& customer);

// The 상황 text of a printed notice.
QString NoticeLogText(int kind, const NoticeValues& values);

// The template's path under the program folder; "" for kinds without one.
QString NoticeTemplatePath(int kind);

// Replaces every occurrence (or the first) of the placeholder; the value
// takes the character format that the placeholder has where it starts, and
// the search goes on after the inserted value.  The number replaced.
int ReplacePlaceholder(QTextDocument* doc, const QString& placeholder, const QString& value, bool firstOnly = false);

// Reads the kind's template and fills it.  False with the message (the file,
// or the customer's date that is no date); `out` is then left as it was.
bool ComposeTemplate(const QString& templatePath, const NoticeInput& input, QTextDocument* out,
                     NoticeValues* values, QString* error);

// The placeholders of every kind that a composed text still holds.
QStringList PlaceholdersLeft(const QString& text);
