/*
 * Registers the factory for the "RNCustom" screen; the session is captured by reference and must
 * outlive its use.
 */
#include "ledger/ui/register_screen.h"

#include "core/desk_session.h"
#include "ledger/ui/customer_entry_screen.h"
#include "widgets/screen_host.h"

void RegisterLedgerScreens(ScreenHost& host, const DeskSession& session) {
    host.addScreen("RNCustom", [&session](ScreenHost&) -> QWidget* { return new TfrmRNCustom(session); });
}
