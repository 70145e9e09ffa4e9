// Registers the card payment form (TCARDGJForm) and the cash receipt form
// (TCASHYSJForm) with the desk's screen host (the frame) under their class names, and installs
// the openers other screens reach through payments/handoff.h.  The program
// calls it before the frame opens any screen.  The forms work on the
// session's connection and take its user as their consultant; the desk's
// window is their parent.
#pragma once

class ScreenHost;
struct DeskSession;

void RegisterPaymentScreens(ScreenHost& host, const DeskSession& session);
