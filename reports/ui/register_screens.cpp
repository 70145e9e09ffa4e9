/*
 * Adds the factory for the report screen; customer opening goes through the host.
 */
#include "reports/ui/register_screens.h"

#include "ledger/ui/entry_drill_down.h"
#include "reports/ui/report_window.h"
#include "widgets/screen_host.h"

void RegisterReportScreens(ScreenHost& host, const DeskSession& session) {
    // The session is captured by reference, so it must outlive the registered factory.
    host.addScreen("ReportAPay", [&session](ScreenHost& h) -> QWidget* {
        ReportWindowContext c;
        static_cast<DeskSession&>(c) = session;
        c.openCustomer = [&h](const QString& number) { return OpenCustomerInEntryScreen(h, number); };
        return new TfrmReportAPay(c);
    });
}
