/*
 * Builds the requests with which other screens open the SMS form and passes them to a registered
 * opener. The opener is one shared function, empty until SetSendSmsFormOpener is called; the
 * customer and arrears variants start from the list variant and add the workplace.
 */
#include "payments/sms_handoff.h"

namespace payments {

namespace {
SmsFormOpener& opener() {
    static SmsFormOpener f;
    return f;
}
}  // namespace

bool OpenSendSmsForm(const SmsHandOff& handOff) {
    // Calling an empty std::function would throw, so a missing form is reported as false.
    if (!opener())
        return false;
    opener()(handOff);
    return true;
}

SmsHandOff SmsHandOffForList(const QVector<SmsTarget>& targets, QObject* owner) {
    SmsHandOff h;
    h.targets = targets;
    // Clears the copy's ticks; the caller's list is unchanged.
    for (SmsTarget& t : h.targets)
        t.selected = false;   // the user ticks the rows to send
    h.owner = owner;
    return h;
}

SmsHandOff SmsHandOffForCustomer(const SmsTarget& target, const QString& workplaceCode, QObject* owner) {
    SmsHandOff h = SmsHandOffForList({target}, owner);
    h.company = SmsHandOff::Company::Workplace;
    h.workplaceCode = workplaceCode;
    h.templateToFront = true;
    return h;
}

SmsHandOff SmsHandOffForArrears(const QVector<SmsTarget>& targets, const QString& frameOfficeCode, QObject* owner) {
    SmsHandOff h = SmsHandOffForList(targets, owner);
    h.company = SmsHandOff::Company::Workplace;
    h.workplaceCode = frameOfficeCode;
    return h;
}

SmsHandOff SmsHandOffEmpty(QObject* owner) {
    SmsHandOff h;
    h.modal = true;
    h.owner = owner;
    return h;
}

void SetSendSmsFormOpener(SmsFormOpener f) { opener() = std::move(f); }

}  // namespace payments
