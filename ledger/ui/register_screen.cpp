#include "ledger/ui/register_screen.h"

#include "ledger/ui/customer_entry_screen.h"
#include "shell/main_frame.h"

#include <QLabel>

void RegisterLedgerScreens(TfrmMain&) {
    TfrmMain::registerScreen("RNCustom", [](TfrmMain& frame) -> QWidget* {
        RNCustomContext context;
        context.db = &frame.acSocket;
        context.grade = frame.UserGrade;
        context.officeCode = frame.lbOfficeCode ? frame.lbOfficeCode->text() : QString();
        context.qryCode = &frame.qryCode;
        context.qryName = &frame.qryName;
        context.closing = [&frame](QWidget* screen) { frame.ScreenClosing(screen); };
        auto* screen = new TfrmRNCustom(context);
        screen->ConsultName = frame.lbConsultName ? frame.lbConsultName->text() : QString();
        screen->ConsultCode = frame.lbConsultCode ? frame.lbConsultCode->text() : QString();
        return screen;
    });
}
