/*
 * Keeps one opener for each payment form and passes a hand-off to it, answering false while none
 * is registered.
 */
#include "payments/handoff.h"

namespace payments {

namespace {
PaymentFormOpener& cardOpener() {
    // Built on the first call, so an opener can be registered at any point of program start-up.
    static PaymentFormOpener f;
    return f;
}
PaymentFormOpener& cashOpener() {
    static PaymentFormOpener f;
    return f;
}
}  // namespace

bool OpenCardPaymentForm(const PaymentHandOff& handOff) {
    if (!cardOpener())
        return false;
    cardOpener()(handOff);
    return true;
}

bool OpenCashReceiptForm(const PaymentHandOff& handOff) {
    if (!cashOpener())
        return false;
    cashOpener()(handOff);
    return true;
}

void SetPaymentFormOpeners(PaymentFormOpener card, PaymentFormOpener cash) {
    cardOpener() = std::move(card);
    cashOpener() = std::move(cash);
}

}  // namespace payments
