// Registers the report window with the main frame under "ReportAPay"; the
// frame's report commands then open it on their pages.
#pragma once

class TfrmMain;
struct DeskSession;

void RegisterReportScreens(TfrmMain& frame, const DeskSession& session);
