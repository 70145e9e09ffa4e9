// The library's popups: the modal message popup (the pad-check message) and
// the modeless progress popup of the start transaction.  How they are shown
// depends on the host: a presenter is installed by the dialog layer (a Qt
// one when the host runs a QApplication, a scripted one in tests); without
// one, the headless presenter records the text and returns at once.
#pragma once

#include <string>
#include <string_view>

namespace trovik {

class PopupPresenter {
public:
    virtual ~PopupPresenter() = default;
    // Text in the Korean code page; the call returns when the user closed it.
    virtual void showMessage(std::string_view cp949Text) = 0;
    // Shows a popup that stays until closeProgress; returns at once.
    virtual void showProgress(std::string_view cp949Text) = 0;
    virtual void closeProgress() = 0;
};

// Installs the presenter used from now on (nullptr: headless).  The caller
// keeps ownership.
void Set_Popup_Presenter(PopupPresenter* presenter);
PopupPresenter* Popup_Presenter();

// At most one popup at a time: a call while a popup is shown does nothing.
void Show_Message_Popup(std::string_view cp949Text);
void Show_Progress_Popup(std::string_view cp949Text);
void Close_Progress_Popup();
bool Popup_Shown();

// The pad-check message: SIGN_ERR_MSG of the last full settings read when
// not empty, else "싸인패드 확인 요망" (CP949).
std::string Pad_Check_Message();
void Show_Pad_Check_Message();

// What the headless presenter was last asked to show (tests), and how often.
std::string Headless_Last_Popup_Text();
int Headless_Popup_Count();

}  // namespace trovik
