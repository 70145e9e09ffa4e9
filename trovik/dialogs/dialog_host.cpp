/*
 * Runs a pad session modally on the caller's thread and chooses who shows it. Dialog_Host prefers
 * an installed host, then the Qt plugin when it serves the calling thread, and falls back to
 * running without a window. The hosts give the session a callback that posts its close, block
 * until that post arrives, and the session's finish follows. The Qt host passes the session
 * through a C function table, with the session itself as the context. The installed host, the
 * loaded plugin table and the popup presenter flag are process-wide, so they are atomic or behind
 * a mutex.
 */
#include "trovik/dialogs/dialog_host.h"

#include "trovik/dialogs/qt_plugin_api.h"
#include "trovik/support/message_text.h"
#include "trovik/support/module.h"

#include <atomic>
#include <condition_variable>
#include <dlfcn.h>
#include <memory>

namespace trovik {

namespace {

// The close a session posts: safe to call from any thread, once or more.
struct CloseSignal {
    std::mutex mutex;
    std::condition_variable cv;
    // Stays true once set, so a close posted before the wait begins is not lost.
    bool closed = false;

    void post() {
        std::lock_guard lock(mutex);
        closed = true;
        cv.notify_all();
    }
    // Waits until closed or the deadline; true when closed.
    template <class Deadline>
    bool waitUntil(Deadline deadline) {
        std::unique_lock lock(mutex);
        // The predicate absorbs spurious wakeups and is checked first, so a close already posted
        // returns true even when the deadline has passed.
        return cv.wait_until(lock, deadline, [&] { return closed; });
    }
    void wait() {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return closed; });
    }
};

// Borrowed pointer: the host must outlive the runs that got it from Dialog_Host.
std::atomic<DialogHost*> g_installed{nullptr};

// ---- the Qt plugin --------------------------------------------------------------

// The host program runs a QCoreApplication of Qt 6 (the plugin's Qt): Qt's
// core is loaded and its application object exists.  Nothing of Qt is
// loaded by this test, and a program on another Qt major version is left
// alone (headless).
bool hostRunsQt()
{
    // The symbol is the static pointer QCoreApplication::self, so its address is read once more to
    // get the application object, which is null until the program has built one.
    void* self = dlvsym(RTLD_DEFAULT, "_ZN16QCoreApplication4selfE", "Qt_6");
    return self && *static_cast<void**>(self) != nullptr;
}

// The outcome is cached under the mutex. Once Qt is seen running, the load is tried a single time,
// and a failure is remembered as null.
const TrvQtApi* qtApi()
{
    static std::mutex mutex;
    static bool tried = false;
    static const TrvQtApi* api = nullptr;
    std::lock_guard lock(mutex);
    if (tried)
        return api;
    if (!hostRunsQt())
        return nullptr;   // try again on a later call: the host may start Qt later
    tried = true;
    const std::string beside = (Module_Folder() / "libtrovik_qt.so").string();
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a dialog. The
    // handle stays open because the table's functions live in the plugin.
    void* handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        handle = dlopen("libtrovik_qt.so", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    auto entry = reinterpret_cast<TrvQtApiEntry>(dlsym(handle, TRV_QT_API_ENTRY));
    const TrvQtApi* candidate = entry ? entry() : nullptr;
    // The structs cross the boundary by layout, so the version must match exactly; otherwise the
    // result stays null and dialogs run headless.
    if (candidate && candidate->version == TRV_QT_API_VERSION)
        api = candidate;
    return api;
}

std::string joinLines(const MessageLayout& layout)
{
    std::string text;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        if (i)
            text += '\n';
        text += layout.lines[i];
    }
    return text;
}

class QtDialogHost : public DialogHost, public PopupPresenter {
public:
    explicit QtDialogHost(const TrvQtApi* api) : api_(api) {}

    void runModal(PadSession& session) override
    {
        // The message button draws the prompt with one leading blank.
        const MessageLayout layout = Layout_Message_Text(" " + session.promptText());
        // Must outlive the runModal call below, since promptLines points into this string.
        const std::string lines = joinLines(layout);
        TrvQtSession s{};
        s.context = &session;
        s.promptLines = lines.c_str();
        s.topOffset = layout.topOffset;
        s.start = [](void* ctx, void (*postClose)(void*), void* closeCtx) {
            // Both pointers are captured by value, because the session may post from another
            // thread after this lambda has returned.
            static_cast<PadSession*>(ctx)->start([postClose, closeCtx] { postClose(closeCtx); });
        };
        s.cancel = [](void* ctx) { static_cast<PadSession*>(ctx)->cancel(); };
        s.finish = [](void* ctx) { static_cast<PadSession*>(ctx)->finish(); };
        s.done = [](void* ctx) { static_cast<PadSession*>(ctx)->done(); };
        s.window = session.window();
        s.watch = [](void* ctx, void (*changed)(void*), void* changedCtx) {
            static_cast<PadSession*>(ctx)->watch([changed, changedCtx] { changed(changedCtx); });
        };
        s.view = [](void* ctx, TrvQtView* out) { static_cast<PadSession*>(ctx)->view(*out); };
        s.takePen = [](void* ctx, int* xy, int maxPairs) {
            return static_cast<PadSession*>(ctx)->takePen(xy, maxPairs);
        };
        s.key = [](void* ctx, int code) { static_cast<PadSession*>(ctx)->key(code); };
        s.press = [](void* ctx, int control) { static_cast<PadSession*>(ctx)->press(control); };
        api_->runModal(&s);
    }
    bool cashierWindow() const override { return true; }

    void showMessage(std::string_view text) override
    {
        const MessageLayout layout = Layout_Message_Text(" " + std::string(text));
        // The joined text is a temporary, valid for the plugin only during the call.
        api_->showMessage(joinLines(layout).c_str(), layout.topOffset);
    }
    void showProgress(std::string_view text) override
    {
        const MessageLayout layout = Layout_Message_Text(" " + std::string(text));
        api_->showProgress(joinLines(layout).c_str(), layout.topOffset);
    }
    void closeProgress() override { api_->closeProgress(); }

private:
    const TrvQtApi* api_;
};

HeadlessDialogHost& headlessHost()
{
    static HeadlessDialogHost host;
    return host;
}

// Remembers that the Qt presenter was set, so the headless path resets the presenter only after a
// Qt choice.
std::atomic<bool> g_qtPresenterInstalled{false};

}  // namespace

// ---- headless ------------------------------------------------------------------

void HeadlessDialogHost::runModal(PadSession& session)
{
    // Shared with the callback: the posting thread may still be inside post when the wait returns,
    // and its copy keeps the mutex alive.
    auto signal = std::make_shared<CloseSignal>();
    session.start([signal] { signal->post(); });
    signal->wait();
    session.finish();
}

// ---- scripted ------------------------------------------------------------------

void ScriptedDialogHost::push(Action action, std::chrono::milliseconds after)
{
    std::lock_guard lock(mutex_);
    script_.push_back({action, after});
}

void ScriptedDialogHost::runModal(PadSession& session)
{
    // Defaults to Action::None, which leaves the session to end by itself when the script is
    // empty.
    Step step;
    {
        // The lock ends with this block, so push and the getters are not held up during the modal
        // run.
        std::lock_guard lock(mutex_);
        prompts_.push_back(session.promptText());
        ++runs_;
        if (!script_.empty()) {
            step = script_.front();
            script_.erase(script_.begin());
        }
    }
    auto signal = std::make_shared<CloseSignal>();
    session.start([signal] { signal->post(); });
    // With Escape after 50 ms, a session that closes at 20 ms gets no key press; one still open at
    // 50 ms is cancelled. The wait below is still needed, as the session posts its own close after
    // that.
    if (step.action != Action::None &&
        !signal->waitUntil(std::chrono::steady_clock::now() + step.after)) {
        if (step.action == Action::Done)
            session.done();
        else
            session.cancel();   // Escape and a click on the prompt do the same
    }
    signal->wait();
    session.finish();
}

void ScriptedDialogHost::showMessage(std::string_view text)
{
    std::lock_guard lock(mutex_);
    popups_.emplace_back(text);
}

void ScriptedDialogHost::showProgress(std::string_view text)
{
    std::lock_guard lock(mutex_);
    popups_.emplace_back(text);
}

void ScriptedDialogHost::closeProgress() {}

std::vector<std::string> ScriptedDialogHost::prompts() const
{
    std::lock_guard lock(mutex_);
    return prompts_;
}

std::vector<std::string> ScriptedDialogHost::popups() const
{
    std::lock_guard lock(mutex_);
    return popups_;
}

int ScriptedDialogHost::modalRuns() const
{
    std::lock_guard lock(mutex_);
    return runs_;
}

// ---- choice ----------------------------------------------------------------------

void Set_Dialog_Host(DialogHost* host) { g_installed = host; }

bool Qt_Dialogs_Active()
{
    // Ignores an installed host. usable is asked on every call because the answer depends on the
    // calling thread.
    const TrvQtApi* api = qtApi();
    return api && api->usable() == 1;
}

DialogHost& Dialog_Host()
{
    if (DialogHost* host = g_installed.load())
        return *host;
    const TrvQtApi* api = qtApi();
    if (api && api->usable() == 1) {
        static QtDialogHost qtHost(api);
        // The exchange sets the presenter only on the change from not installed to installed, not
        // on every dialog.
        if (!g_qtPresenterInstalled.exchange(true))
            Set_Popup_Presenter(&qtHost);
        return qtHost;
    }
    // Reached when Qt does not serve this thread: a presenter set by an earlier call is taken off
    // again.
    if (g_qtPresenterInstalled.exchange(false))
        Set_Popup_Presenter(nullptr);
    return headlessHost();
}

}  // namespace trovik
