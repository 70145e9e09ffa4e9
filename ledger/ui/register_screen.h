// Registers the ledger's screens with the main frame: the customer entry
// screen under "RNCustom", made for the desk session.  The program calls it
// before the frame opens any screen.
#pragma once

class TfrmMain;
struct DeskSession;

void RegisterLedgerScreens(TfrmMain& frame, const DeskSession& session);
