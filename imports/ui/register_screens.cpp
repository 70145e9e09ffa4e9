#include "imports/ui/register_screens.h"

#include "core/desk_session.h"
#include "imports/ui/cms_form.h"
#include "imports/ui/import_runner.h"
#include "shell/main_frame.h"
#include "widgets/msgbox.h"

#include <QEventLoop>
#include <QLabel>
#include <QListWidget>

using imports::ImportKind;
using imports::ImportOutcome;

namespace {

// The returns clean-up is one short statement set: it runs at once.
ImportOutcome runReturns(TfrmMain& frame, const DeskSession& session) {
    MessageSink& messages = *session.messages;
    if (ImportRunner::of(frame).busy()) {
        messages.Tell(MessageSink::Kind::Information, ImportRunner::BusyText(), TZRDlgUtils::AppCaption());
        return {};
    }
    imports::ImportContext context{*session.db, frame.engine(), session.userCode, session.officeCode, {}, {}};
    const ImportOutcome out = imports::RunImport(ImportKind::Returns, context, {});
    if (out.error.isEmpty() && !out.lines.isEmpty()) {
        // the customers passed over, in the result panel
        frame.lbNoCustom->clear();
        frame.lbAlim->hide();
        frame.Panel14->show();
        ShowImportOutcome(frame, out);
    }
    messages.Tell(MessageSink::Kind::Information, out.error.isEmpty() ? out.closing : out.error,
                  TZRDlgUtils::AppCaption());
    return out;
}

}  // namespace

ImportOutcome RunImportOnFrame(TfrmMain& frame, ImportKind kind, const QString& path) {
    if (kind == ImportKind::Returns)
        return runReturns(frame, frame.session());
    ImportRunner& runner = ImportRunner::of(frame);
    QEventLoop wait;
    QObject::connect(&runner, &ImportRunner::finished, &wait, &QEventLoop::quit);
    if (!runner.start(kind, path))
        return {};
    wait.exec();
    return runner.lastOutcome();
}

void RegisterImportScreens(TfrmMain&, const DeskSession& session) {
    const QList<QPair<QString, ImportKind>> jobs = {
        {"ImportOcrFile", ImportKind::Ocr},         {"ImportNcmsFile", ImportKind::Ncms},
        {"ImportCmsFile", ImportKind::Cms},         {"ImportPayerNumbers", ImportKind::Payer},
        {"ImportCourierFile", ImportKind::Courier}, {"ImportCardPurchaseFile", ImportKind::Card},
    };
    for (const auto& [name, kind] : jobs) {
        const ImportKind k = kind;
        TfrmMain::registerFileJob(name,
                                  [k](TfrmMain& frame, const QString& file) { ImportRunner::of(frame).start(k, file); });
    }
    TfrmMain::registerScreen("TCMSForm",
                             [&session](TfrmMain& frame) -> QWidget* { return new TCMSForm(*session.db, &frame); });
    TfrmMain::registerJob("ClearReturns", [&session](TfrmMain& frame) { runReturns(frame, session); });
}
