/*
 * Passes popup requests to the installed presenter, or to a built-in one that only records them,
 * and admits one popup at a time. A show call claims g_shown by moving it from 0, and a failed
 * claim drops the request. A modal popup gives it back when the presenter returns, a progress
 * popup only through Close_Progress_Popup.
 */
#include "trovik/support/popup.h"

#include "trovik/settings/settings.h"
#include "trovik/support/cp949.h"

#include <atomic>
#include <mutex>

namespace trovik {

namespace {

class HeadlessPresenter : public PopupPresenter {
public:
    void showMessage(std::string_view text) override { record(text); }
    void showProgress(std::string_view text) override { record(text); }
    void closeProgress() override {}

    std::string last() {
        std::lock_guard lock(mutex_);
        return last_;
    }
    int count() const { return count_.load(); }

private:
    void record(std::string_view text) {
        std::lock_guard lock(mutex_);
        last_ = std::string(text);
        ++count_;
    }
    std::mutex mutex_;
    std::string last_;
    std::atomic<int> count_{0};
};

HeadlessPresenter& headless() {
    static HeadlessPresenter presenter;
    return presenter;
}

std::atomic<PopupPresenter*> g_presenter{nullptr};
// The one popup the library holds at a time: 0 none, 1 modal, 2 modeless.
std::atomic<int> g_shown{0};

PopupPresenter& presenter() {
    PopupPresenter* p = g_presenter.load();
    return p ? *p : headless();
}

}  // namespace

void Set_Popup_Presenter(PopupPresenter* p) { g_presenter.store(p); }
// Never null: with no presenter installed this is the headless one.
PopupPresenter* Popup_Presenter() { return &presenter(); }

void Show_Message_Popup(std::string_view text) {
    int none = 0;
    if (!g_shown.compare_exchange_strong(none, 1))
        return;
    presenter().showMessage(text);
    g_shown.store(0);
}

void Show_Progress_Popup(std::string_view text) {
    int none = 0;
    if (!g_shown.compare_exchange_strong(none, 2))
        return;
    presenter().showProgress(text);
}

void Close_Progress_Popup() {
    int modeless = 2;
    // State 3 marks a close under way: new popups stay blocked until closeProgress returns, and a
    // second close no longer finds 2 and does nothing. A modal popup, state 1, is left alone in
    // the same way.
    if (g_shown.compare_exchange_strong(modeless, 3)) {
        presenter().closeProgress();
        g_shown.store(0);
    }
}

bool Popup_Shown() { return g_shown.load() != 0; }

std::string Pad_Check_Message() {
    const std::string& msg = Library_Settings().signErrMsg;
    if (!msg.empty())
        return msg;
    // Converted once, on the first call that finds the setting empty.
    static const std::string kDefault = Utf8_To_Cp949("싸인패드 확인 요망");
    return kDefault;
}

void Show_Pad_Check_Message() { Show_Message_Popup(Pad_Check_Message()); }

std::string Headless_Last_Popup_Text() { return headless().last(); }
int Headless_Popup_Count() { return headless().count(); }

}  // namespace trovik
