#include "reports/ui/register_screens.h"

#include "ledger/ui/entry_drill_down.h"
#include "reports/ui/report_window.h"
#include "shell/main_frame.h"

void RegisterReportScreens(TfrmMain&, const DeskSession& session) {
    TfrmMain::registerScreen("ReportAPay", [&session](TfrmMain&) -> QWidget* {
        ReportWindowContext c;
        static_cast<DeskSession&>(c) = session;
        c.openCustomer = [](const QString& number) { return OpenCustomerInEntryScreen(number); };
        return new TfrmReportAPay(c);
    });
}
