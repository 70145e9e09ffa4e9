// Registers the card payment form (TCARDGJForm) and the cash receipt form
// (TCASHYSJForm) with the main frame under their class names, and installs
// the openers other screens reach through payments/handoff.h.  The program
// calls it before the frame opens any screen.
#pragma once

class TfrmMain;

void RegisterPaymentScreens(TfrmMain& frame);
