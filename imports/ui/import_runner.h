// A batch import of the desk on a thread of its own, so that the desk keeps
// taking input while a long file is posted.  The job opens a connection of
// its own with the settings of the desk's (a Qt connection belongs to the
// thread that opened it) and posts through a schedule engine of its own;
// the host's batch panel (widgets/screen_host.h) shows each row's line once
// its chunk is posted, and its progress bar moves with the walk.
//
// Closing the result panel ("닫 기") or the program while a job runs asks
// first.  Confirmed, the job stops after the rows it has read: their chunk
// is posted and journaled, and the same file run again posts the rest.
#pragma once

#include "imports/imports.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class BatchPanel;
class QThread;
class QWidget;
class ScreenHost;
struct DeskSession;

// The outcome of a job in the batch panel.
void ShowImportOutcome(BatchPanel& panel, const imports::ImportOutcome& out);

class ImportRunner : public QObject {
    Q_OBJECT
public:
    // The runner of `host`'s desk, made for the session by the imports'
    // registration (RegisterImportScreens), which comes first.
    static ImportRunner& of(ScreenHost& host);
    static ImportRunner& make(ScreenHost& host, const DeskSession& session);
    ~ImportRunner() override;

    bool busy() const { return worker_ != nullptr; }
    // Starts the job; while another runs, says so and starts nothing (false).
    bool start(imports::ImportKind kind, const QString& path);
    // "가져오기 작업이 진행 중입니다. ..."
    static QString BusyText();
    // The session the jobs run for.
    const DeskSession& session() const { return session_; }
    // The outcome of the last job that ended.
    const imports::ImportOutcome& lastOutcome() const { return last_; }

    // Tests: called on the job's thread after each row's progress and lines
    // are handed to the panel, before the job goes on.
    using RowHook = std::function<void(int position, int maximum)>;
    static void setRowHookForTests(RowHook hook);

signals:
    // A job ended and its outcome is shown.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ImportRunner(ScreenHost& host, const DeskSession& session);
    void closePanel();
    // Asks whether to stop the running job; true when the user said so.
    bool askToStop();
    void showProgress(int position, int maximum);
    void showLines(const QStringList& lines);
    void done(const imports::ImportOutcome& out);

    BatchPanel& panel_;
    QWidget* desk_;                  // the desk's window: its close waits for the job
    const DeskSession& session_;     // the job runs for its user and default workplace
    QThread* worker_ = nullptr;
    std::shared_ptr<std::atomic<bool>> stop_;
    bool hideWhenDone_ = false;    // the panel was closed during the job
    bool closeWhenDone_ = false;   // the program was closed during the job
    imports::ImportOutcome last_;
};
