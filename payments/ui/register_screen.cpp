#include "payments/ui/register_screen.h"

#include "core/desk_session.h"
#include "payments/handoff.h"
#include "payments/ui/card_payment_form.h"
#include "payments/ui/cash_receipt_form.h"
#include "payments/ui/send_sms_form.h"
#include "payments/ui/siny_form.h"
#include "payments/ui/sms_extraction_form.h"
#include "shell/main_frame.h"

#include <QPointer>

using namespace payments;

namespace {

// Opens the form modally over the frame while the frame stands.
template <class Form>
PaymentFormOpener openerFor(TfrmMain& frame, const DeskSession& session) {
    return [owner = QPointer<TfrmMain>(&frame), &session](const PaymentHandOff& handOff) {
        if (!owner)
            return;
        QPointer<Form> form = new Form(*session.db, owner);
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
TfrmMain::ScreenFactory plainForm(const DeskSession& session) {
    return [&session](TfrmMain& frame) -> QWidget* {
        auto* form = new Form(*session.db, &frame);
        form->ConsultCode = session.userCode;
        form->FillOffices();
        return form;
    };
}

}  // namespace

void RegisterPaymentScreens(TfrmMain& frame, const DeskSession& session) {
    TfrmMain::registerScreen("TCARDGJForm", plainForm<TCARDGJForm>(session));
    TfrmMain::registerScreen("TCASHYSJForm", plainForm<TCASHYSJForm>(session));
    SetPaymentFormOpeners(openerFor<TCARDGJForm>(frame, session), openerFor<TCASHYSJForm>(frame, session));
    // The SMS form, the approval history and the SMS target extraction.
    TfrmMain::registerScreen("frmSINY", [&session](TfrmMain&) -> QWidget* { return new TSINYForm(*session.db); });
    TfrmMain::registerScreen("TSMSFile",
                             [&session](TfrmMain& frame) -> QWidget* { return new TSMSFile(*session.db, &frame); });
    SetSendSmsFormOpener([owner = QPointer<TfrmMain>(&frame), &session](const SmsHandOff& h) {
        if (owner)
            TSendSMSForm::Open(h, *session.db, owner);
    });
}
