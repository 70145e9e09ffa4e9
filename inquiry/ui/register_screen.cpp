#include "inquiry/ui/register_screen.h"

#include "inquiry/ui/view_custom_screen.h"
#include "shell/main_frame.h"

#include <QLabel>

void RegisterInquiryScreens(TfrmMain&) {
    TfrmMain::registerScreen("ViewCustom", [](TfrmMain& frame) -> QWidget* {
        ViewCustomContext context;
        context.db = &frame.acSocket;
        context.grade = frame.UserGrade;
        context.userCode = frame.UserCode;
        context.consultCode = frame.lbConsultCode ? frame.lbConsultCode->text() : QString();
        context.consultName = frame.lbConsultName ? frame.lbConsultName->text() : QString();
        context.consultPhone = frame.lbConsultHP ? frame.lbConsultHP->text() : QString();
        context.officeCode = frame.lbOfficeCode ? frame.lbOfficeCode->text() : QString();
        context.qryCode = &frame.qryCode;
        context.qryName = &frame.qryName;
        context.oldOffice = TfrmMain::PanelColor(frame.pnOld);
        context.newOffice = TfrmMain::PanelColor(frame.pnNew);
        context.closing = [&frame](QWidget* screen) { frame.ScreenClosing(screen); };
        context.chooseShareFolder = [&frame] { frame.mnuShareClick(); };
        return new TfrmViewCustom(context);
    });
}
