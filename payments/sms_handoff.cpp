#include "payments/sms_handoff.h"

namespace payments {

namespace {
SmsFormOpener& opener() {
    static SmsFormOpener f;
    return f;
}
}  // namespace

bool OpenSendSmsForm(const SmsHandOff& handOff) {
    if (!opener())
        return false;
    opener()(handOff);
    return true;
}

void SetSendSmsFormOpener(SmsFormOpener f) { opener() = std::move(f); }

}  // namespace payments
