// Signature capture: the signature dialog and its pen-stream reader, the
// signature data fetch (S300), the signature bitmaps, and the capture into a
// VAN request's signature block.
#pragma once

#include "trovik/dialogs/dialog_host.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace trovik {

struct VanRequestRecord;

// What a capture takes from the settings (or from an export's arguments).
struct SignOptions {
    bool autoClose = false;  // close by itself when the signature is complete
    int size = 0;            // bitmap size: 0 120x32, 1 128x64, 2 pad data as 128x64
    int minPoints = 20;      // more pen points than this make a signature
    int timeoutReads = 60;   // empty reads (about 500 ms each) before the time-out
};
SignOptions Sign_Options_From_Settings();

// The 40-character display text: date, 8 blanks, the amount right-aligned
// in 12, 12 blanks.
std::string Sign_Prompt(std::string_view amount12);

// What a key does in the signature window: Enter and "1" finish (with the
// auto flag "1" does nothing), "2" re-enters, "3", Escape and the window's
// close cancel.
enum class SignCommand { None, Done, ReEnter, Cancel };
SignCommand Sign_Key_Command(int key, bool autoFlag);

// The signature dialog without its window: opens the pad port, sends S400
// and reads the pen stream on its own thread.  With a cashier window it
// keeps the window's state (prompt and colour, the buttons enabled, the pen
// trace) and acts on its keys and buttons; without one (or with the auto
// flag) a complete signature closes it.
class SignpadDlg : public PadSession {
public:
    enum Result { kPending = -1, kComplete = 1, kTimedOut = 2, kCancelled = 3 };
    static constexpr unsigned kBlack = 0x000000, kBlue = 0x0000C8, kRed = 0xC80000;

    SignpadDlg(int signPort, std::string prompt, SignOptions options, bool cashierWindow);
    ~SignpadDlg() override;

    int result() const { return result_.load(); }
    int points() const { return points_.load(); }
    int phase() const { return phase_.load(); }
    // Prompt texts shown so far (Korean code page), for the tests.
    std::vector<std::string> statusTexts() const;

    std::string promptText() const override;
    void start(std::function<void()> postClose) override;
    void cancel() override;
    void done() override;
    void finish() override;

    int window() const override { return TRV_QT_WINDOW_SIGN; }
    void watch(std::function<void()> changed) override;
    void view(TrvQtView& out) const override;
    int takePen(int* xy, int maxPairs) override;
    void key(int code) override;
    void press(int control) override;
    // "싸인 재입력": ESC to the pad, the pause, the port reopened, input again.
    void reenter();

    // One result of the pen stream: 0 read on, 1 end marker with enough
    // points, 3 too few, 4 pause after points, 5 done requested, 9999
    // correction, or a negative code.
    int ReadSignPosXY();
    // Waits for the pad's end marker (at most 1000 reads): 1 or a code.
    int ReadSignEnd();

private:
    enum Emphasis { kKeep = -1, kNone = 0 };
    void startInput();
    void readerLoop();
    void stopReader();
    void setStatus(const char* utf8, unsigned colour = kBlack, int emphasis = kKeep);
    void setButtons(unsigned bits);
    void enableButtons(unsigned bits, bool on);
    void showFrame(bool shown);
    void clearDrawing();
    void notify();
    int endInput(int kind);
    void resetCounts();
    void close();

    int signPort_;
    std::string prompt_;
    SignOptions options_;
    bool cashierWindow_;
    std::atomic<int> result_{kPending};
    std::atomic<int> phase_{0};  // 0 idle, 1 reading, 2 complete
    std::atomic<int> points_{0};
    int emptyReads_ = 0;
    std::atomic<bool> finished_{false};
    std::atomic<bool> padActive_{false};
    std::atomic<bool> doneRequested_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> stopReader_{false};
    std::atomic<bool> closePosted_{false};
    std::function<void()> postClose_;
    std::thread reader_;
    // The window's state, shared by the reader and the window.
    mutable std::mutex statusMutex_;
    std::vector<std::string> status_;
    unsigned colour_ = kBlack;
    int emphasis_ = kNone;
    unsigned buttons_ = 0;
    bool frameShown_ = false;
    std::vector<int> pen_;  // x,y pairs not yet taken; -1,-1 clears
    std::function<void()> changed_;
};

// Runs the dialog modally: its result (1 complete, 2 timed out), -4 for a
// cancel, or a negative code.
int Run_Sign_Dialog(int signPort, const std::string& prompt40, const SignOptions& options);

// The signature data of one capture.
struct SignatureData {
    std::vector<uint8_t> image;      // the pad's 4 length digits and image bytes
    char index[2] = {};              // the VAN key index
    std::vector<uint8_t> vanBlock;   // 2 characters, 4 digits and L bytes
};

// Dialog, then S300: 1 or a negative code.
int Capture_Signature(int signPort, std::string_view amount12, const SignOptions& options, SignatureData& out);

// The BMP file bytes of a pad image (4 length digits and the data), or empty
// when the pad's length is neither 480 nor 1024.
std::vector<uint8_t> Signature_Bmp(const std::vector<uint8_t>& padImage, int size);
// Writes bytes to path with mode 0600: true when all were written.
bool Write_File_0600(const std::string& path, const std::vector<uint8_t>& bytes);

// The signature step of a transaction: dialog, S300, trv_sign.bmp beside the
// library, and the record's signature block ("SIGN", key index, VAN block).
// 1, -49 when the block does not fit, or a negative code.
int makeBitmap(int signPort, VanRequestRecord& rec);

}  // namespace trovik
