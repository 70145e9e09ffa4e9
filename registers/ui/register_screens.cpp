#include "registers/ui/register_screens.h"

#include "core/desk_session.h"
#include "registers/ui/register_forms.h"
#include "shell/main_frame.h"
#include "widgets/desk_colours.h"

using namespace registers;

void RegisterRegisterScreens(TfrmMain&, DeskSession& session) {
    auto plain = [](const QString& name, auto make) {
        TfrmMain::registerScreen(name, [make](TfrmMain& frame) -> QWidget* { return make(frame); });
    };
    DbConnection* db = session.db;
    plain("TRegIncom", [db](TfrmMain& f) { return new TRegIncom(*db, &f); });
    plain("TRegContact", [db](TfrmMain& f) { return new TRegContact(*db, &f); });
    plain("TRegProxy", [db](TfrmMain& f) { return new TRegProxy(*db, &f); });
    plain("TRegCourt", [db](TfrmMain& f) { return new TRegCourt(*db, &f); });
    plain("TRegConsult", [db](TfrmMain& f) { return new TRegConsult(*db, &f); });
    plain("TRegZipcode", [db](TfrmMain& f) { return new TRegZipcode(*db, &f); });
    plain("TRegPum", [db](TfrmMain& f) { return new TRegPum(*db, &f); });
    plain("TRegAgent", [db](TfrmMain& f) { return new TRegAgent(*db, &f); });
    plain("TRegOurCompany", [db](TfrmMain& f) { return new TRegOurCompany(*db, &f); });
    plain("TRegNoInputBill", [db, &session](TfrmMain& f) {
        return new TRegNoInputBill(*db, session.officeCode, &f, DeskColour(session.colours.newOffice));
    });
    // The workplaces register hands the default workplace to the session as
    // it closes.
    plain("TRegOffice", [db, &session](TfrmMain& f) {
        auto* form = new TRegOffice(*db, &f);
        QObject::connect(form, &QDialog::finished, &f, [&session, form] { session.officeCode = form->DefaultCode(); });
        return form;
    });
}
