/*
 * Runs one import at a time on a worker thread and shows its progress, lines and outcome in the
 * desk's batch panel. start() launches the job; the worker never touches the panel itself but
 * queues showProgress, showLines and finally done() to the runner's thread. Stopping is
 * cooperative: askToStop sets the shared flag stop_, and the job learns of it from the result of
 * its next progress call. Closing the panel or the desk meanwhile only notes what to do, and
 * done() carries it out.
 */
#include "imports/ui/import_runner.h"

#include "core/db.h"
#include "ledger/schedule_engine.h"
#include "core/desk_session.h"
#include "widgets/msgbox.h"
#include "widgets/screen_host.h"

#include <QCloseEvent>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWidget>

using imports::ImportKind;
using imports::ImportOutcome;

namespace {

// Guards g_rowHook, which is set on one thread and read by the worker on another.
QMutex g_hookLock;
ImportRunner::RowHook g_rowHook;

// Returns a copy, so the hook runs after the lock is released and may take its time without
// blocking setRowHookForTests.
ImportRunner::RowHook rowHook() {
    QMutexLocker lock(&g_hookLock);
    return g_rowHook;
}

const char* const kStopQuestion =
    "가져오기 작업이 진행 중입니다.\n"
    "지금 멈추면 읽은 자료까지만 처리되고, 나머지는 같은 파일로 다시 하면 처리됩니다.\n"
    "작업을 멈추시겠습니까?";

}  // namespace

// An empty title or closing text leaves that part of the panel as it was.
void ShowImportOutcome(BatchPanel& panel, const ImportOutcome& out) {
    if (!out.title.isEmpty())
        panel.setTitle(out.title);
    // a title panel hidden by one job stays hidden for the later ones
    if (out.hideTitle)
        panel.setTitleShown(false);
    panel.addLines(out.lines);
    if (!out.closing.isEmpty())
        panel.showClosing(out.closing);
    panel.showPanel();
}

QString ImportRunner::BusyText() { return QStringLiteral("가져오기 작업이 진행 중입니다. 작업이 끝난 뒤에 다시 하십시오."); }

void ImportRunner::setRowHookForTests(RowHook hook) {
    QMutexLocker lock(&g_hookLock);
    g_rowHook = std::move(hook);
}

// Requires an earlier make() for the same desk window; without one the program aborts here.
ImportRunner& ImportRunner::of(ScreenHost& host) {
    auto* runner = host.deskWindow()->findChild<ImportRunner*>(QString(), Qt::FindDirectChildrenOnly);
    if (!runner)
        qFatal("ImportRunner::of: the imports are not registered with this desk");
    return *runner;
}

// Keeps one runner per desk window, as its direct child. A later call returns the existing runner
// and ignores the session passed in.
ImportRunner& ImportRunner::make(ScreenHost& host, const DeskSession& session) {
    if (auto* runner = host.deskWindow()->findChild<ImportRunner*>(QString(), Qt::FindDirectChildrenOnly))
        return *runner;
    return *new ImportRunner(host, session);
}

ImportRunner::ImportRunner(ScreenHost& host, const DeskSession& session)
    : QObject(host.deskWindow()), panel_(host.batchPanel()), desk_(host.deskWindow()), session_(session) {
    // "닫 기" and the program's close ask first while a job runs
    panel_.setCloseHandler([runner = QPointer<ImportRunner>(this)] {
        if (runner)
            runner->closePanel();
    });
    desk_->installEventFilter(this);
}

// A QThread must not be destroyed while it runs, so the job is told to stop and waited for. Calls
// still queued to this object are dropped by Qt along with it.
ImportRunner::~ImportRunner() {
    if (worker_) {
        stop_->store(true);
        worker_->wait();
        delete worker_;
    }
}

bool ImportRunner::start(ImportKind kind, const QString& path) {
    if (busy()) {
        ZRSys->Dlg->InfoMsg(BusyText(), TZRDlgUtils::AppCaption());
        return false;
    }
    panel_.clearLines();
    panel_.hideClosing();
    // the panel is up for the whole job: its lines come as they are posted
    panel_.showPanel();
    panel_.showProgress(0, 0);
    hideWhenDone_ = false;
    closeWhenDone_ = false;

    // the job runs on a connection of its own, for the desk's user and workplace
    const DbConfig config = session_.db->config();
    // These are copied before the thread starts, so the worker does not read session_ while the
    // desk uses it.
    const QString user = session_.userCode;
    const QString office = session_.officeCode;
    stop_ = std::make_shared<std::atomic<bool>>(false);
    // The worker holds its own share of the flag, which therefore outlives any replacement of
    // stop_.
    const auto stop = stop_;
    worker_ = QThread::create([this, config, user, office, kind, path, stop] {
        ImportOutcome out;
        {
            DbConnection db;
            QString error;
            if (!db.open(config, &error)) {
                out.error = error;
            } else {
                ScheduleEngine engine;
                imports::ImportContext c{db, engine, user, office, {}, {}};
                int reported = -1;
                // Reports are thinned to steps of maximum / 200, at least 1: with 1000 rows,
                // position 0 is posted, then 5, 10 and so on, and the last one regardless of the
                // step. The hook and the stop flag are still consulted on every call.
                c.progress = [&](int position, int maximum) {
                    // some two hundred steps over the walk are enough
                    if (reported < 0 || position - reported >= std::max(1, maximum / 200) || position >= maximum) {
                        reported = position;
                        QMetaObject::invokeMethod(
                            this, [this, position, maximum] { showProgress(position, maximum); },
                            Qt::QueuedConnection);
                    }
                    if (const RowHook hook = rowHook())
                        hook(position, maximum);
                    return !stop->load();
                };
                c.shown = [this](const QStringList& lines) {
                    QMetaObject::invokeMethod(this, [this, lines] { showLines(lines); }, Qt::QueuedConnection);
                };
                try {
                    out = imports::RunImport(kind, c, path);
                } catch (const DbError& e) {
                    out.error = e.message();
                } catch (const std::exception& e) {
                    out.error = QString::fromUtf8(e.what());
                }
                engine.releaseStatements();
            }
        }
        // Posted last, after the inner block has destroyed the engine and the connection, and also
        // when opening failed, so done() follows every ending handled above.
        QMetaObject::invokeMethod(this, [this, out] { done(out); }, Qt::QueuedConnection);
    });
    worker_->setObjectName("import");
    worker_->start();
    return true;
}

void ImportRunner::showProgress(int position, int maximum) {
    if (!worker_)
        return;
    // The maximum is raised to at least 1, so an empty walk does not repeat the 0, 0 that start()
    // shows before the first report.
    panel_.showProgress(position, std::max(maximum, 1));
}

void ImportRunner::showLines(const QStringList& lines) {
    if (worker_)
        panel_.addLines(lines);
}

void ImportRunner::done(const ImportOutcome& out) {
    // done() can arrive just before the thread function has returned; waiting makes the delete
    // valid.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    last_ = out;
    panel_.hideProgress();
    // the whole list, closing lines included, in place of the lines shown
    // while the job ran
    panel_.clearLines();
    ShowImportOutcome(panel_, out);
    if (hideWhenDone_ || closeWhenDone_)
        panel_.hidePanel();
    if (!out.error.isEmpty())
        ZRSys->Dlg->ShowError(out.error);
    emit finished();
    // Comes last, after listeners of finished() have run; worker_ is already cleared, so no job
    // stands in the way of this close.
    if (closeWhenDone_)
        desk_->close();
}

// Returns true if the job is stopping, false if the user wants it to go on. The job may still run
// for a while after true.
bool ImportRunner::askToStop() {
    if (stop_->load())
        return true;   // asked and stopping already
    if (ZRSys->Dlg->ConfirmMsg(kStopQuestion, TZRDlgUtils::AppCaption()) != QMessageBox::Yes)
        return false;
    stop_->store(true);
    return true;
}

void ImportRunner::closePanel() {
    if (busy()) {
        if (!askToStop())
            return;
        // Remembered because done() shows the panel again with the outcome and has to hide it
        // afterwards.
        hideWhenDone_ = true;
    }
    panel_.hidePanel();
}

bool ImportRunner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == desk_ && event->type() == QEvent::Close && busy()) {
        // the program closes once the job has stopped
        if (askToStop())
            closeWhenDone_ = true;
        // The close is refused whatever the answer; after a yes, done() closes the desk itself.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
