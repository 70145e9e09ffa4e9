#include "ledger/ui/register_screen.h"

#include "core/desk_session.h"
#include "ledger/ui/customer_entry_screen.h"
#include "shell/main_frame.h"

void RegisterLedgerScreens(TfrmMain&, const DeskSession& session) {
    TfrmMain::registerScreen("RNCustom", [&session](TfrmMain&) -> QWidget* { return new TfrmRNCustom(session); });
}
