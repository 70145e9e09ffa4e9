#include "registers/ui/register_screens.h"

#include "registers/ui/register_forms.h"
#include "shell/main_frame.h"

#include <QLabel>

using namespace registers;

void RegisterRegisterScreens(TfrmMain&) {
    auto plain = [](const QString& name, auto make) {
        TfrmMain::registerScreen(name, [make](TfrmMain& frame) -> QWidget* { return make(frame); });
    };
    plain("TRegIncom", [](TfrmMain& f) { return new TRegIncom(f.acSocket, &f); });
    plain("TRegContact", [](TfrmMain& f) { return new TRegContact(f.acSocket, &f); });
    plain("TRegProxy", [](TfrmMain& f) { return new TRegProxy(f.acSocket, &f); });
    plain("TRegCourt", [](TfrmMain& f) { return new TRegCourt(f.acSocket, &f); });
    plain("TRegConsult", [](TfrmMain& f) { return new TRegConsult(f.acSocket, &f); });
    plain("TRegZipcode", [](TfrmMain& f) { return new TRegZipcode(f.acSocket, &f); });
    plain("TRegPum", [](TfrmMain& f) { return new TRegPum(f.acSocket, &f); });
    plain("TRegAgent", [](TfrmMain& f) { return new TRegAgent(f.acSocket, &f); });
    plain("TRegOurCompany", [](TfrmMain& f) { return new TRegOurCompany(f.acSocket, &f); });
    plain("TRegNoInputBill", [](TfrmMain& f) {
        return new TRegNoInputBill(f.acSocket, f.lbOfficeCode ? f.lbOfficeCode->text() : QString(), &f,
                                   TfrmMain::PanelColor(f.pnNew));
    });
    // The workplaces register hands the default workplace to the frame as it
    // closes.
    plain("TRegOffice", [](TfrmMain& f) {
        auto* form = new TRegOffice(f.acSocket, &f);
        QObject::connect(form, &QDialog::finished, &f, [&f, form] {
            if (f.lbOfficeCode)
                f.lbOfficeCode->setText(form->DefaultCode());
        });
        return form;
    });
}
