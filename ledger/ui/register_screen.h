// Registers the ledger's screens with the desk's screen host (the frame): the customer entry
// screen under "RNCustom", made for the desk session.  The program calls it
// before the frame opens any screen.
#pragma once

class ScreenHost;
struct DeskSession;

void RegisterLedgerScreens(ScreenHost& host, const DeskSession& session);
