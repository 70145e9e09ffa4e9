// Registers the inquiry screens with the desk's screen host (the frame): the customer inquiry
// screen under "ViewCustom", made for the desk session.  The program calls
// it before the frame opens any screen.
#pragma once

class ScreenHost;
struct DeskSession;

void RegisterInquiryScreens(ScreenHost& host, const DeskSession& session);
