/*
 * Opens the entry screen through the host and hands it the number; a null or differently typed
 * screen gives false.
 */
#include "ledger/ui/entry_drill_down.h"

#include "ledger/ui/customer_entry_screen.h"
#include "widgets/screen_host.h"

bool OpenCustomerInEntryScreen(ScreenHost& host, const QString& shownNumber) {
    auto* screen = qobject_cast<TfrmRNCustom*>(host.openScreen("RNCustom"));
    if (!screen)
        return false;
    screen->ShowCustomer(shownNumber);
    return true;
}
