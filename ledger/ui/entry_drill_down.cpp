#include "ledger/ui/entry_drill_down.h"

#include "ledger/ui/customer_entry_screen.h"
#include "shell/main_frame.h"

bool OpenCustomerInEntryScreen(const QString& shownNumber) {
    if (!frmMain)
        return false;
    frmMain->ActNewExecute();
    auto* screen = qobject_cast<TfrmRNCustom*>(frmMain->CustomerEntryForm.data());
    if (!screen)
        return false;
    screen->ShowCustomer(shownNumber);
    return true;
}
