#include "inquiry/ui/register_screen.h"

#include "core/desk_session.h"
#include "inquiry/ui/view_custom_screen.h"
#include "shell/main_frame.h"

void RegisterInquiryScreens(TfrmMain&, const DeskSession& session) {
    TfrmMain::registerScreen("ViewCustom", [&session](TfrmMain&) -> QWidget* { return new TfrmViewCustom(session); });
}
