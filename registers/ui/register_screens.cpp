/*
 * Gives the host one factory for each register form, under the form's class name. Nothing is built
 * at registration; a form comes into being when the host calls its factory, which passes the desk
 * window on as the parent. Two factories also use the live session: the deposits form reads from
 * it and the workplaces form writes back to it.
 */
#include "registers/ui/register_screens.h"

#include "core/desk_session.h"
#include "registers/ui/register_forms.h"
#include "widgets/desk_colours.h"
#include "widgets/screen_host.h"

using namespace registers;

void RegisterRegisterScreens(ScreenHost& host, DeskSession& session) {
    // Each form is made with the desk's window as its parent.
    auto plain = [&host](const QString& name, auto make) {
        host.addScreen(name, [make](ScreenHost& h) -> QWidget* { return make(h.deskWindow()); });
    };
    DbConnection* db = session.db;
    plain("TRegIncom", [db](QWidget* f) { return new TRegIncom(*db, f); });
    plain("TRegContact", [db](QWidget* f) { return new TRegContact(*db, f); });
    plain("TRegProxy", [db](QWidget* f) { return new TRegProxy(*db, f); });
    plain("TRegCourt", [db](QWidget* f) { return new TRegCourt(*db, f); });
    plain("TRegConsult", [db](QWidget* f) { return new TRegConsult(*db, f); });
    plain("TRegZipcode", [db](QWidget* f) { return new TRegZipcode(*db, f); });
    plain("TRegPum", [db](QWidget* f) { return new TRegPum(*db, f); });
    plain("TRegAgent", [db](QWidget* f) { return new TRegAgent(*db, f); });
    plain("TRegOurCompany", [db](QWidget* f) { return new TRegOurCompany(*db, f); });
    // The session is held by reference, so the office code and the colour are those at each
    // opening, not those at registration.
    plain("TRegNoInputBill", [db, &session](QWidget* f) {
        return new TRegNoInputBill(*db, session.officeCode, f, DeskColour(session.colours.newOffice));
    });
    // The workplaces register hands the default workplace to the session as
    // it closes.
    plain("TRegOffice", [db, &session](QWidget* f) {
        auto* form = new TRegOffice(*db, f);
        // With f as the context object, the connection goes when the desk window does.
        QObject::connect(form, &QDialog::finished, f, [&session, form] { session.officeCode = form->DefaultCode(); });
        return form;
    });
}
