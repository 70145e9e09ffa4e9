#include "reports/ui/register_screens.h"

#include "ledger/ui/entry_drill_down.h"
#include "reports/ui/report_window.h"
#include "shell/main_frame.h"

#include <QLabel>

void RegisterReportScreens(TfrmMain&) {
    TfrmMain::registerScreen("ReportAPay", [](TfrmMain& frame) -> QWidget* {
        ReportWindowContext c;
        c.db = &frame.acSocket;
        c.grade = frame.UserGrade;
        c.officeCode = frame.lbOfficeCode ? frame.lbOfficeCode->text() : QString();
        c.oldColour = TfrmMain::PanelColor(frame.Panel1);
        c.newColour = TfrmMain::PanelColor(frame.Panel2);
        c.closing = [&frame](QWidget* screen) { frame.ScreenClosing(screen); };
        c.chooseShareFolder = [&frame] { frame.mnuShareClick(); };
        c.openCustomer = [](const QString& number) { return OpenCustomerInEntryScreen(number); };
        return new TfrmReportAPay(c);
    });
}
