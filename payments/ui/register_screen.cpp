/*
 * Connects the payment forms to the desk's screen host and to the openers that other screens call.
 * Two helper templates build the closures: one runs a form modally from a hand-off, the other
 * creates a form for the host to show. The closures keep a reference to the session, so it must
 * outlive them, and they read its connection and user at each call, not at registration.
 */
#include "payments/ui/register_screen.h"

#include "core/desk_session.h"
#include "payments/handoff.h"
#include "payments/ui/card_payment_form.h"
#include "payments/ui/cash_receipt_form.h"
#include "payments/ui/send_sms_form.h"
#include "payments/ui/siny_form.h"
#include "payments/ui/sms_extraction_form.h"
#include "widgets/screen_host.h"

#include <QPointer>

using namespace payments;

namespace {

// Opens the form modally over the desk's window while it stands.
template <class Form>
PaymentFormOpener openerFor(ScreenHost& host, const DeskSession& session) {
    return [owner = QPointer<QWidget>(host.deskWindow()), &session](const PaymentHandOff& handOff) {
        if (!owner)
            return;
        // The form is a child of the desk window, which may be destroyed while exec runs; the
        // QPointer is then null and the delete below does nothing.
        QPointer<Form> form = new Form(*session.db, owner);
        // A hand-off without a consultant gets the session's user; the copy is needed because the
        // hand-off is const.
        if (handOff.consultCode.isEmpty()) {
            PaymentHandOff h = handOff;
            h.consultCode = session.userCode;
            form->ApplyHandOff(h);
        } else {
            form->ApplyHandOff(handOff);
        }
        form->exec();
        delete form;
    };
}

template <class Form>
ScreenHost::ScreenFactory plainForm(const DeskSession& session) {
    return [&session](ScreenHost& host) -> QWidget* {
        auto* form = new Form(*session.db, host.deskWindow());
        form->ConsultCode = session.userCode;
        form->FillOffices();
        return form;
    };
}

}  // namespace

void RegisterPaymentScreens(ScreenHost& host, const DeskSession& session) {
    host.addScreen("TCARDGJForm", plainForm<TCARDGJForm>(session));
    host.addScreen("TCASHYSJForm", plainForm<TCASHYSJForm>(session));
    SetPaymentFormOpeners(openerFor<TCARDGJForm>(host, session), openerFor<TCASHYSJForm>(host, session));
    // The SMS form, the approval history and the SMS target extraction.
    host.addScreen("frmSINY", [&session](ScreenHost&) -> QWidget* { return new TSINYForm(*session.db); });
    host.addScreen("TSMSFile",
                   [&session](ScreenHost& h) -> QWidget* { return new TSMSFile(*session.db, h.deskWindow()); });
    SetSendSmsFormOpener([owner = QPointer<QWidget>(host.deskWindow()), &session](const SmsHandOff& h) {
        if (owner)
            TSendSMSForm::Open(h, *session.db, owner);
    });
}
