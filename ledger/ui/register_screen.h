// Registers the ledger's screens with the main frame: the customer entry
// screen under "RNCustom".  The program calls it before the frame opens any
// screen.
#pragma once

class TfrmMain;

void RegisterLedgerScreens(TfrmMain& frame);
