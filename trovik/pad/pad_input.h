// Pad input: what a customer keys on the sign pad (an identity number, other
// digits, or a PIN) while the PC shows a prompt.
//
// SignpadInputDlg is the pad input dialog without its window: it opens the
// port, sends D300 (data) or P300 (PIN), and runs a reader thread that reads
// the pad's reply and posts the dialog's close.  The window (Qt, headless or
// scripted; see dialogs/dialog_host.h) only shows the prompt and passes
// Escape and clicks on.  The reader thread is always joined before the
// dialog goes.
#pragma once

#include "trovik/dialogs/dialog_host.h"
#include "trovik/pad/pad_protocol.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>

namespace trovik {

// The prompt given to trv_PAD_DispMsg for that one call ("<br>" already a
// line break; at most 1023 bytes of the Korean code page).  Empty: the
// default prompt.
std::string& Caller_Prompt();
void Set_Caller_Prompt(std::string_view cp949Message);

// Default prompts (Korean code page).
std::string Default_Data_Prompt();
std::string Pin_Prompt();

class SignpadInputDlg : public PadSession {
public:
    enum Mode { kPinMode = 0, kDataMode = 1 };

    // reply receives the pad's frame (kPadReplySize bytes take any frame; a
    // frame longer than reply is refused with -45).
    SignpadInputDlg(int signPort, int mode, int waitCount, std::span<uint8_t> reply,
                    std::string amountText = {});
    ~SignpadInputDlg() override;

    // A negative code, or the number of bytes of the reply received.
    int result() const { return result_.load(); }

    // PadSession
    std::string promptText() const override;
    void start(std::function<void()> postClose) override;
    void cancel() override;
    void finish() override;

    // One read of the reader thread: 1 (reply complete), 0 (read again) or a
    // negative code.
    int ReadSignpadData();

private:
    void readerLoop();

    int signPort_;
    int mode_;
    int waitCount_;
    std::string amountText_;
    std::span<uint8_t> reply_;
    std::atomic<int> result_{-1};
    int emptyReads_ = 0;
    std::atomic<bool> cancelled_{false};
    std::function<void()> postClose_;
    std::thread reader_;
};

// Check_SignPad, and the pad-check popup when it fails.
int Check_SignPad_Popup(int signPort, PadCaps capabilities);
// What trv_PAD and trvGetInfo write at most: 16 keyed characters and a NUL.
inline constexpr size_t kKeyedDataSize = 17;
// Keyed data and a NUL into output: 1, or a negative code; -1 (Rc::Invalid,
// output unchanged) when the keyed data and its NUL do not fit.
int Input_Signpad_Data(int signPort, std::span<char> output);
// PIN entry: index (2 bytes) and PIN block (16 bytes).  1 or a negative code.
int Pin_Pinpad(int signPort, const std::string& amountText, std::span<char, 2> index2,
               std::span<uint8_t, 16> pinBlock16);

}  // namespace trovik
