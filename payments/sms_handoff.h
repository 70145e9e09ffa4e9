// How another screen opens the SMS form with a list of customers.  The
// opener fills an SmsHandOff and calls OpenSendSmsForm; the form fills its
// company list from 자사 (last row first), chooses the company the hand-off
// asks for, builds the preview from the first row and shows itself; nothing
// comes back.  The forms register the opener (RegisterPaymentScreens), so a
// screen needs only this logic header.
#pragma once

#include "payments/sms_sending.h"

#include <QString>
#include <QVector>
#include <functional>

class QObject;

namespace payments {

struct SmsHandOff {
    QVector<SmsTarget> targets;        // "선택" is false on every row
    enum class Company {
        First,       // item 0 (the lists of the inquiry screen)
        Workplace,   // the first line whose workplace code equals `workplaceCode`; none when none does
    };
    Company company = Company::First;
    QString workplaceCode;
    bool modal = false;                // the empty form of the call list
    bool templateToFront = false;      // the form for one customer
    QObject* owner = nullptr;          // the opening screen (a widget); the form goes with it at the latest
};

// The hand-offs of the screens that open the form:
// - a list of customers (the inquiry screen's search result and assigned
//   list): the first company, shown without waiting;
SmsHandOff SmsHandOffForList(const QVector<SmsTarget>& targets, QObject* owner);
// - the customer on show (the inquiry screen's button): the company of the
//   screen's workplace (none when no line has it), the template in front;
SmsHandOff SmsHandOffForCustomer(const SmsTarget& target, const QString& workplaceCode, QObject* owner);
// - the arrears report: the company of the frame's default workplace;
SmsHandOff SmsHandOffForArrears(const QVector<SmsTarget>& targets, const QString& frameOfficeCode, QObject* owner);
// - the call list: the empty form, shown modally.
SmsHandOff SmsHandOffEmpty(QObject* owner);

using SmsFormOpener = std::function<void(const SmsHandOff&)>;

// False when the SMS form is not part of this program.
bool OpenSendSmsForm(const SmsHandOff& handOff);
void SetSendSmsFormOpener(SmsFormOpener opener);

}  // namespace payments
