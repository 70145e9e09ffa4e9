// Registers the inquiry screens with the main frame: the customer inquiry
// screen under "ViewCustom", made for the desk session.  The program calls
// it before the frame opens any screen.
#pragma once

class TfrmMain;
struct DeskSession;

void RegisterInquiryScreens(TfrmMain& frame, const DeskSession& session);
