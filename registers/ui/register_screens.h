// Registers the register forms with the desk's screen host (the frame) under their class names
// (TRegPum, TRegAgent, TRegContact, TRegConsult, TRegIncom, TRegProxy,
// TRegOffice, TRegZipcode, TRegCourt, TRegNoInputBill, TRegOurCompany); the
// frame's commands show them modally.  The program calls it before the frame
// opens any screen.  The forms work on the session's connection; the
// workplaces register hands the new default workplace to the session.
#pragma once

class ScreenHost;
struct DeskSession;

void RegisterRegisterScreens(ScreenHost& host, DeskSession& session);
