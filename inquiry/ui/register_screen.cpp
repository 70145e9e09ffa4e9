/*
 * Gives the host a factory that makes a new screen on each call; the factory keeps a reference to
 * session, which must outlive it.
 */
#include "inquiry/ui/register_screen.h"

#include "core/desk_session.h"
#include "inquiry/ui/view_custom_screen.h"
#include "widgets/screen_host.h"

void RegisterInquiryScreens(ScreenHost& host, const DeskSession& session) {
    host.addScreen("ViewCustom", [&session](ScreenHost&) -> QWidget* { return new TfrmViewCustom(session); });
}
