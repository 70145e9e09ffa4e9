// What a screen library sees of the desk's frame: where it registers its
// screens and jobs, the window its modal forms belong to, how it opens
// another screen, and the batch panel where the jobs report.  The frame
// (shell/main_frame.h) implements both; the screen libraries know only
// these, so none of them links the shell, and a test can register a
// subsystem's screens with a stand-in host.
//
//     void RegisterXScreens(ScreenHost& host, const DeskSession& session) {
//         host.addScreen("TRegX", [&session](ScreenHost& h) -> QWidget* {
//             return new TRegX(*session.db, h.deskWindow());
//         });
//     }
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The result panel of the batch jobs (the imports, the returns clean-up):
// a title, the lines of the job, a closing text under them and a progress
// bar, over the screens with a close button ("닫 기").
class BatchPanel {
public:
    virtual ~BatchPanel() = default;
    // The panel over the screens (raised), or hidden.
    virtual void showPanel() = 0;
    virtual void hidePanel() = 0;
    // The title above the lines, and whether it is shown.
    virtual void setTitle(const QString& title) = 0;
    virtual void setTitleShown(bool shown) = 0;
    virtual void clearLines() = 0;
    virtual void addLines(const QStringList& lines) = 0;
    // The closing text under the lines, shown and raised; or hidden.
    virtual void showClosing(const QString& text) = 0;
    virtual void hideClosing() = 0;
    // The progress bar at `position` of `maximum` (0: no count known yet,
    // the bar just moves); or hidden.
    virtual void showProgress(int position, int maximum) = 0;
    virtual void hideProgress() = 0;
    // What the close button does; empty: it hides the panel.
    virtual void setCloseHandler(std::function<void()> handler) = 0;
};

class ScreenHost {
public:
    // A screen or modal form made on demand; null when it cannot be made.
    using ScreenFactory = std::function<QWidget*(ScreenHost&)>;
    using FileJob = std::function<void(ScreenHost&, const QString& fileName)>;
    using Job = std::function<void(ScreenHost&)>;

    virtual ~ScreenHost() = default;

    // Work screens under their keys ("RNCustom", "ViewCustom", "ReportAPay",
    // "frmSINY"), modal forms under their class names ("TRegPum", ...).
    virtual void addScreen(const QString& key, ScreenFactory factory) = 0;
    // Batch jobs under the command's job name ("ImportOcrFile", ...; the
    // file is chosen by the host) and jobs without a file ("ClearReturns").
    virtual void addFileJob(const QString& name, FileJob job) = 0;
    virtual void addJob(const QString& name, Job job) = 0;

    // The desk's window: the parent of modal forms; closing it ends the desk.
    virtual QWidget* deskWindow() = 0;
    // Opens the work screen `key` as its command does (made when it is not
    // open, else brought to the front); the screen, or null.
    virtual QWidget* openScreen(const QString& key) = 0;
    virtual BatchPanel& batchPanel() = 0;
};
