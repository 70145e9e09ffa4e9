// Registers the register forms with the main frame under their class names
// (TRegPum, TRegAgent, TRegContact, TRegConsult, TRegIncom, TRegProxy,
// TRegOffice, TRegZipcode, TRegCourt, TRegNoInputBill, TRegOurCompany); the
// frame's commands show them modally.  The program calls it before the frame
// opens any screen.
#pragma once

class TfrmMain;

void RegisterRegisterScreens(TfrmMain& frame);
