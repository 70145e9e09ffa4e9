#include "payments/ui/register_screen.h"

#include "payments/handoff.h"
#include "payments/ui/card_payment_form.h"
#include "payments/ui/cash_receipt_form.h"
#include "payments/ui/send_sms_form.h"
#include "payments/ui/siny_form.h"
#include "payments/ui/sms_extraction_form.h"
#include "shell/main_frame.h"

#include <QLabel>
#include <QPointer>

using namespace payments;

namespace {

template <class Form>
void openFor(const PaymentHandOff& handOff) {
    if (!frmMain)
        return;
    QPointer<Form> form = new Form(frmMain->acSocket, frmMain);
    if (handOff.consultCode.isEmpty()) {
        PaymentHandOff h = handOff;
        h.consultCode = frmMain->UserCode;
        form->ApplyHandOff(h);
    } else {
        form->ApplyHandOff(handOff);
    }
    form->exec();
    delete form;
}

template <class Form>
QWidget* plainForm(TfrmMain& frame) {
    auto* form = new Form(frame.acSocket, &frame);
    form->ConsultCode = frame.UserCode;
    form->FillOffices();
    return form;
}

}  // namespace

void RegisterPaymentScreens(TfrmMain&) {
    TfrmMain::registerScreen("TCARDGJForm", plainForm<TCARDGJForm>);
    TfrmMain::registerScreen("TCASHYSJForm", plainForm<TCASHYSJForm>);
    SetPaymentFormOpeners(openFor<TCARDGJForm>, openFor<TCASHYSJForm>);
    // The SMS form, the approval history and the SMS target extraction.
    TfrmMain::registerScreen("frmSINY", [](TfrmMain& frame) -> QWidget* { return new TSINYForm(frame.acSocket); });
    TfrmMain::registerScreen("TSMSFile", [](TfrmMain& frame) -> QWidget* { return new TSMSFile(frame.acSocket, &frame); });
    SetSendSmsFormOpener([](const SmsHandOff& h) {
        if (frmMain)
            TSendSMSForm::Open(h, frmMain->acSocket, frmMain);
    });
}
