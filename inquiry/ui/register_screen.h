// Registers the inquiry screens with the main frame: the customer inquiry
// screen under "ViewCustom".  The program calls it before the frame opens
// any screen.
#pragma once

class TfrmMain;

void RegisterInquiryScreens(TfrmMain& frame);
