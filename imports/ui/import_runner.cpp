#include "imports/ui/import_runner.h"

#include "core/db.h"
#include "ledger/schedule_engine.h"
#include "shell/main_frame.h"
#include "widgets/msgbox.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

using imports::ImportKind;
using imports::ImportOutcome;

namespace {

QMutex g_hookLock;
ImportRunner::RowHook g_rowHook;

ImportRunner::RowHook rowHook() {
    QMutexLocker lock(&g_hookLock);
    return g_rowHook;
}

const char* const kStopQuestion =
    "가져오기 작업이 진행 중입니다.\n"
    "지금 멈추면 읽은 자료까지만 처리되고, 나머지는 같은 파일로 다시 하면 처리됩니다.\n"
    "작업을 멈추시겠습니까?";

}  // namespace

void ShowImportOutcome(TfrmMain& frame, const ImportOutcome& out) {
    if (!out.title.isEmpty())
        frame.Panel14->setText(out.title);
    // a title panel hidden by one job stays hidden for the later ones
    if (out.hideTitle)
        frame.Panel14->hide();
    frame.lbNoCustom->addItems(out.lines);
    if (!out.closing.isEmpty()) {
        frame.lbAlim->setText(out.closing);
        frame.lbAlim->show();
        frame.lbAlim->raise();
    }
    frame.pnSerialIncom->show();
    frame.pnSerialIncom->raise();
}

QString ImportRunner::BusyText() { return QStringLiteral("가져오기 작업이 진행 중입니다. 작업이 끝난 뒤에 다시 하십시오."); }

void ImportRunner::setRowHookForTests(RowHook hook) {
    QMutexLocker lock(&g_hookLock);
    g_rowHook = std::move(hook);
}

ImportRunner& ImportRunner::of(TfrmMain& frame) {
    if (auto* runner = frame.findChild<ImportRunner*>(QString(), Qt::FindDirectChildrenOnly))
        return *runner;
    return *new ImportRunner(frame);
}

ImportRunner::ImportRunner(TfrmMain& frame) : QObject(&frame), frame_(frame) {
    // "닫 기" and the program's close ask first while a job runs
    disconnect(frame.btnExit, &QPushButton::clicked, frame.pnSerialIncom, &QWidget::hide);
    connect(frame.btnExit, &QPushButton::clicked, this, &ImportRunner::closePanel);
    frame.installEventFilter(this);
}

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
    TfrmMain& frame = frame_;
    frame.lbNoCustom->clear();
    frame.lbAlim->hide();
    // the panel is up for the whole job: its lines come as they are posted
    frame.pnSerialIncom->show();
    frame.pnSerialIncom->raise();
    frame.pbBill->setRange(0, 0);
    frame.pbBill->setValue(0);
    frame.pbBill->show();
    hideWhenDone_ = false;
    closeWhenDone_ = false;

    // the job runs on a connection of its own, for the desk's user and workplace
    const DeskSession& session = frame.session();
    const DbConfig config = session.db->config();
    const QString user = session.userCode;
    const QString office = session.officeCode;
    stop_ = std::make_shared<std::atomic<bool>>(false);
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
        QMetaObject::invokeMethod(this, [this, out] { done(out); }, Qt::QueuedConnection);
    });
    worker_->setObjectName("import");
    worker_->start();
    return true;
}

void ImportRunner::showProgress(int position, int maximum) {
    if (!worker_)
        return;
    QProgressBar* bar = frame_.pbBill;
    bar->setMaximum(std::max(maximum, 1));
    bar->setValue(std::min(position, std::max(maximum, 1)));
}

void ImportRunner::showLines(const QStringList& lines) {
    if (worker_)
        frame_.lbNoCustom->addItems(lines);
}

void ImportRunner::done(const ImportOutcome& out) {
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    last_ = out;
    frame_.pbBill->hide();
    // the whole list, closing lines included, in place of the lines shown
    // while the job ran
    frame_.lbNoCustom->clear();
    ShowImportOutcome(frame_, out);
    if (hideWhenDone_ || closeWhenDone_)
        frame_.pnSerialIncom->hide();
    if (!out.error.isEmpty())
        ZRSys->Dlg->ShowError(out.error);
    emit finished();
    if (closeWhenDone_)
        frame_.close();
}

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
        hideWhenDone_ = true;
    }
    frame_.pnSerialIncom->hide();
}

bool ImportRunner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &frame_ && event->type() == QEvent::Close && busy()) {
        // the program closes once the job has stopped
        if (askToStop())
            closeWhenDone_ = true;
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
