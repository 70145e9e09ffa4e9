/*
 * Registers the desk's import actions with the screen host and runs their jobs. The six file
 * imports go to the host's ImportRunner, which works on a thread of its own and signals when a job
 * has ended; the returns clean-up runs in the caller's thread on the session's database.
 * RegisterImportScreens has to come first, since it makes the runner the other functions look up.
 * The runner and some callbacks keep a reference to the session, so it must outlive them.
 */
#include "imports/ui/register_screens.h"

#include "core/desk_session.h"
#include "imports/ui/cms_form.h"
#include "imports/ui/import_runner.h"
#include "ledger/schedule_engine.h"
#include "widgets/msgbox.h"
#include "widgets/screen_host.h"

#include <QEventLoop>

using imports::ImportKind;
using imports::ImportOutcome;

namespace {

// The returns clean-up is one short statement set: it runs at once.
ImportOutcome runReturns(ScreenHost& host, const DeskSession& session) {
    MessageSink& messages = *session.messages;
    // A running file job reports in the same batch panel, so the clean-up refuses and returns an
    // empty outcome.
    if (ImportRunner::of(host).busy()) {
        messages.Tell(MessageSink::Kind::Information, ImportRunner::BusyText(), TZRDlgUtils::AppCaption());
        return {};
    }
    // it posts nothing: no schedule is read or written
    ScheduleEngine engine;
    imports::ImportContext context{*session.db, engine, session.userCode, session.officeCode, {}, {}};
    const ImportOutcome out = imports::RunImport(ImportKind::Returns, context, {});
    engine.releaseStatements();
    if (out.error.isEmpty() && !out.lines.isEmpty()) {
        // the customers passed over, in the result panel
        BatchPanel& panel = host.batchPanel();
        panel.clearLines();
        panel.hideClosing();
        panel.setTitleShown(true);
        ShowImportOutcome(panel, out);
    }
    messages.Tell(MessageSink::Kind::Information, out.error.isEmpty() ? out.closing : out.error,
                  TZRDlgUtils::AppCaption());
    return out;
}

}  // namespace

ImportOutcome RunImportOnFrame(ScreenHost& host, ImportKind kind, const QString& path) {
    ImportRunner& runner = ImportRunner::of(host);
    if (kind == ImportKind::Returns)
        return runReturns(host, runner.session());
    QEventLoop wait;
    // Connected before the start, so that the end of a short job cannot be missed; a refused start
    // returns before the wait.
    QObject::connect(&runner, &ImportRunner::finished, &wait, &QEventLoop::quit);
    if (!runner.start(kind, path))
        return {};
    wait.exec();
    return runner.lastOutcome();
}

void RegisterImportScreens(ScreenHost& host, const DeskSession& session) {
    ImportRunner::make(host, session);
    const QList<QPair<QString, ImportKind>> jobs = {
        {"ImportOcrFile", ImportKind::Ocr},         {"ImportNcmsFile", ImportKind::Ncms},
        {"ImportCmsFile", ImportKind::Cms},         {"ImportPayerNumbers", ImportKind::Payer},
        {"ImportCourierFile", ImportKind::Courier}, {"ImportCardPurchaseFile", ImportKind::Card},
    };
    for (const auto& [name, kind] : jobs) {
        const ImportKind k = kind;
        host.addFileJob(name, [k](ScreenHost& h, const QString& file) { ImportRunner::of(h).start(k, file); });
    }
    host.addScreen("TCMSForm",
                   [&session](ScreenHost& h) -> QWidget* { return new TCMSForm(*session.db, h.deskWindow()); });
    host.addJob("ClearReturns", [&session](ScreenHost& h) { runReturns(h, session); });
}
