// The library's pad dialogs behind one interface.
//
// A pad dialog (pad input, signature, points) is a PadSession: it knows its
// prompt, starts its exchange when the window is up, reacts to Escape or a
// click, and cleans up when the window goes.  A DialogHost shows the session
// modally on the caller's thread and returns when the session has posted its
// close.  Three hosts:
//   - Qt: when the host program runs a QApplication on the calling thread, a
//     small plugin (libtrovik_qt.so beside the library, loaded on first use)
//     shows a frameless window with the prompt;
//   - headless: no window; the session runs until its reader ends;
//   - scripted (tests): records the prompts and presses Escape or clicks
//     after a given time; it also answers the library's popups.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "trovik/dialogs/qt_plugin_api.h"
#include "trovik/support/popup.h"

namespace trovik {

class PadSession {
public:
    virtual ~PadSession() = default;
    // The prompt in the Korean code page, as the message button holds it.
    virtual std::string promptText() const = 0;
    // On the dialog's thread once the window is shown.  postClose may be
    // called from any thread, once; the host then ends the modal run.
    virtual void start(std::function<void()> postClose) = 0;
    // Escape pressed or the prompt clicked (any thread).
    virtual void cancel() = 0;
    // The dialog's confirm key (Enter, the done button); by default nothing.
    virtual void done() {}
    // On the dialog's thread when the modal run ends.
    virtual void finish() = 0;

    // The cashier's window (signature, points): which one, what it shows
    // and what the cashier does in it.  By default the prompt window.
    virtual int window() const { return TRV_QT_WINDOW_PROMPT; }
    // Before start: changed is called (any thread) when the view changed.
    virtual void watch(std::function<void()> changed) { (void)changed; }
    virtual void view(TrvQtView& out) const { out = TrvQtView{}; }
    // The pen trace since the last call (x,y pairs; -1,-1 clears).
    virtual int takePen(int* xy, int maxPairs) { (void)xy, (void)maxPairs; return 0; }
    // A key (TRV_QT_KEY_* or a digit) and a button click (its number).
    virtual void key(int code) { (void)code; }
    virtual void press(int control) { (void)control; }
};

class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual void runModal(PadSession& session) = 0;
    // True when a cashier sees the session's window and can press its
    // buttons; a session without one ends by itself.
    virtual bool cashierWindow() const { return false; }
};

// No window: runs the session until it posts its close.
class HeadlessDialogHost : public DialogHost {
public:
    void runModal(PadSession& session) override;
};

// For tests: each modal run takes the next step of the script (none left:
// the session runs as headless).  Popups are recorded and return at once.
class ScriptedDialogHost : public DialogHost, public PopupPresenter {
public:
    enum class Action { None, Escape, Click, Done };
    struct Step {
        Action action = Action::None;
        std::chrono::milliseconds after{0};
    };

    void push(Action action, std::chrono::milliseconds after);
    void runModal(PadSession& session) override;

    void showMessage(std::string_view cp949Text) override;
    void showProgress(std::string_view cp949Text) override;
    void closeProgress() override;

    std::vector<std::string> prompts() const;   // prompts shown, in order (CP949)
    std::vector<std::string> popups() const;    // popup texts shown (CP949)
    int modalRuns() const;

private:
    mutable std::mutex mutex_;
    std::vector<Step> script_;
    std::vector<std::string> prompts_;
    std::vector<std::string> popups_;
    int runs_ = 0;
};

// Installs the host used from now on (tests); nullptr goes back to the
// automatic choice.  The caller keeps ownership.
void Set_Dialog_Host(DialogHost* host);
// The host for a dialog on the calling thread: the installed one, else the
// Qt host when the program runs a QApplication on this thread, else
// headless.  Also installs the Qt popup presenter in the Qt case.
DialogHost& Dialog_Host();
// True when the Qt plugin serves this thread (for checks).
bool Qt_Dialogs_Active();

}  // namespace trovik
