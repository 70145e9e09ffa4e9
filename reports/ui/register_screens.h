// Registers the report window with the desk's screen host (the frame) under "ReportAPay"; the
// frame's report commands then open it on their pages.
#pragma once

class ScreenHost;
struct DeskSession;

void RegisterReportScreens(ScreenHost& host, const DeskSession& session);
