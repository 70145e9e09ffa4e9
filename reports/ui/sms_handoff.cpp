/*
 * Keeps one program-wide callback that opens the SMS form; OpenSmsForm() does nothing but return
 * false until it is set.
 */
#include "reports/ui/sms_handoff.h"

namespace {
SmsFormOpener& opener() {
    static SmsFormOpener o;
    return o;
}
}  // namespace

void SetSmsFormOpener(SmsFormOpener o) { opener() = std::move(o); }
bool HasSmsFormOpener() { return bool(opener()); }
bool OpenSmsForm(QWidget* owner, const SmsHandOff& handOff) {
    if (!opener())
        return false;
    opener()(owner, handOff);
    return true;
}
