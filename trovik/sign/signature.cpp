/*
 * Captures a signature on the sign pad and turns it into a bitmap file and the signature block of
 * a request. Control runs from makeBitmap through Capture_Signature to Run_Sign_Dialog, where a
 * SignpadDlg opens the port and starts a reader thread; after the dialog, Sign_Signpad fetches the
 * image that Signature_Bmp converts. The reader turns the results of ReadSignPosXY into a phase, a
 * result and the window's state. Status text, buttons and pen trace are shared under statusMutex_.
 * A reader must be joined before its port is closed or another reader starts.
 */
#include "trovik/sign/signature.h"

#include "trovik/pad/pad_detail.h"
#include "trovik/pad/pad_protocol.h"
#include "trovik/serial/serial_port.h"
#include "trovik/settings/settings.h"
#include "trovik/support/cp949.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/message_text.h"
#include "trovik/support/module.h"
#include "trovik/support/result_codes.h"
#include "trovik/van/van_message.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace trovik {

using pad_detail::sleepMs;

namespace {

// Opens a three-byte pen packet: kPen, x, y. FF FF in place of x, y ends the signature, and FE FE
// is a correction.
constexpr uint8_t kPen = 0xFA;
constexpr int kEndMarker = 1, kTooFew = 3, kPause = 4, kDoneAsked = 5, kCorrection = 9999;

}  // namespace

SignOptions Sign_Options_From_Settings()
{
    const Settings& s = Library_Settings();
    SignOptions o;
    o.autoClose = s.signAutoFlag != 0;
    o.size = s.signSizeFlag;
    // A setting that is not positive counts as 20, and nothing goes below 10: 0 gives 20, 5 gives
    // 10, 35 stays 35.
    o.minPoints = std::max(10, s.signMinCount > 0 ? s.signMinCount : 20);
    o.timeoutReads = s.waitCount > 0 ? s.waitCount : 60;
    return o;
}

// The cut to 12 comes first because 12 - a.size() is unsigned and would wrap on a longer amount.
// "1004" gets 8 blanks before it; the amount field starts at offset 16, where startInput picks it
// up.
std::string Sign_Prompt(std::string_view amount)
{
    std::string a(amount.substr(0, 12));
    std::string text = Get_Today().substr(0, 8) + std::string(8, ' ');
    text += std::string(12 - a.size(), ' ') + a + std::string(12, ' ');
    return text;
}

// ---- the dialog ------------------------------------------------------------------

SignCommand Sign_Key_Command(int key, bool autoFlag)
{
    switch (key) {
    case TRV_QT_KEY_ENTER:
        return SignCommand::Done;
    case '1':
        return autoFlag ? SignCommand::None : SignCommand::Done;
    case '2':
        return SignCommand::ReEnter;
    case '3':
    case TRV_QT_KEY_ESCAPE:
    case TRV_QT_KEY_CLOSE:
        return SignCommand::Cancel;
    default:
        return SignCommand::None;
    }
}

namespace {
constexpr unsigned kDoneBit = TRV_QT_SIGN_DONE_BIT, kReenterBit = TRV_QT_SIGN_REENTER_BIT,
                   kCancelBit = TRV_QT_SIGN_CANCEL_BIT;
}  // namespace

SignpadDlg::SignpadDlg(int signPort, std::string prompt, SignOptions options, bool cashierWindow)
    : signPort_(signPort), prompt_(std::move(prompt)), options_(options), cashierWindow_(cashierWindow)
{
    setStatus("싸인 입력 요망");
}

// Destroying a joinable std::thread ends the process, so the reader is told to stop and joined;
// the join waits for its current read.
SignpadDlg::~SignpadDlg()
{
    stop_ = true;
    if (reader_.joinable())
        reader_.join();
}

std::vector<std::string> SignpadDlg::statusTexts() const
{
    std::lock_guard lock(statusMutex_);
    return status_;
}

std::string SignpadDlg::promptText() const
{
    std::lock_guard lock(statusMutex_);
    return status_.empty() ? std::string() : status_.back();
}

// The callback is copied under the lock and called without it, because it may call view or
// takePen, which take the same non-recursive mutex. Callers must have released it too.
void SignpadDlg::notify()
{
    std::function<void()> changed;
    {
        std::lock_guard lock(statusMutex_);
        changed = changed_;
    }
    if (changed)
        changed();
}

void SignpadDlg::setStatus(const char* utf8, unsigned colour, int emphasis)
{
    std::string text = Utf8_To_Cp949(utf8);
    {
        std::lock_guard lock(statusMutex_);
        status_.push_back(text);
        colour_ = colour;
        if (emphasis != kKeep)
            emphasis_ = emphasis;
    }
    Set_Message_Text(text);
    notify();
}

void SignpadDlg::setButtons(unsigned bits)
{
    {
        std::lock_guard lock(statusMutex_);
        buttons_ = bits;
    }
    notify();
}

void SignpadDlg::enableButtons(unsigned bits, bool on)
{
    {
        std::lock_guard lock(statusMutex_);
        buttons_ = on ? (buttons_ | bits) : (buttons_ & ~bits);
    }
    notify();
}

void SignpadDlg::showFrame(bool shown)
{
    {
        std::lock_guard lock(statusMutex_);
        frameShown_ = shown;
    }
    notify();
}

void SignpadDlg::clearDrawing()
{
    {
        std::lock_guard lock(statusMutex_);
        pen_.clear();
        pen_.push_back(-1);
        pen_.push_back(-1);
    }
    notify();
}

void SignpadDlg::watch(std::function<void()> changed)
{
    std::lock_guard lock(statusMutex_);
    changed_ = std::move(changed);
}

void SignpadDlg::view(TrvQtView& out) const
{
    out = TrvQtView{};
    std::lock_guard lock(statusMutex_);
    if (!status_.empty())
        std::snprintf(out.text, sizeof out.text, "%s", status_.back().c_str());
    out.textColour = colour_;
    out.enabled = buttons_;
    out.emphasis = emphasis_ == 1 ? TRV_QT_SIGN_DONE : emphasis_ == 2 ? TRV_QT_SIGN_REENTER : 0;
    out.frameShown = frameShown_ ? 1 : 0;
}

int SignpadDlg::takePen(int* xy, int maxPairs)
{
    std::lock_guard lock(statusMutex_);
    const int pairs = std::min<int>(maxPairs, int(pen_.size() / 2));
    std::copy(pen_.begin(), pen_.begin() + pairs * 2, xy);
    pen_.erase(pen_.begin(), pen_.begin() + pairs * 2);
    return pairs;
}

// The reader and the window may both get here; exchange lets only the first one post. closePosted_
// is not cleared again, which also keeps reenter out from then on.
void SignpadDlg::close()
{
    if (!closePosted_.exchange(true) && postClose_)
        postClose_();
}

void SignpadDlg::resetCounts()
{
    points_ = 0;
    emptyReads_ = 0;
    padActive_ = false;
}

void SignpadDlg::start(std::function<void()> postClose)
{
    postClose_ = std::move(postClose);
    setButtons(kCancelBit);   // only "거래 취소" until the pad has something
    clearDrawing();
    startInput();
}

void SignpadDlg::startInput()
{
    if (Open_Pad_Port(signPort_, 500, 500) != 1) {
        Log_Text_If(Code(Rc::PortOpen), "Open_Com error ! (SignpadDlg)");
        // The open failure is the dialog's result; the close path keeps it.
        result_ = Code(Rc::PortOpen);
        finished_ = true;
        close();
        return;
    }
    points_ = 0;
    finished_ = false;
    doneRequested_ = false;
    showFrame(true);
    // A prompt from Sign_Prompt has 40 characters, so the frame gets only its 12-character amount;
    // a prompt shorter than 28 goes out whole.
    const std::string frame = Build_Sign_Start_Frame(prompt_.size() >= 28 ? prompt_.substr(16, 12) : prompt_);
    auto port = Pad_Port();
    if (port) {
        port->Write_Com(frame.data(), int(frame.size()));
        Dump_Pad_Send(frame.data(), frame.size());
    }
    int ack = port ? CheckACK() : Code(Rc::ReadNoPortObject);
    if (ack < 0) {
        // No reader runs: the cashier re-enters or cancels; without a
        // cashier window nobody could, so the pad's answer ends it.
        if (!cashierWindow_) {
            result_ = ack;
            finished_ = true;
            close();
        }
        return;
    }
    // The previous reader must have been joined by now, as reenter does through stopReader:
    // assigning over a joinable std::thread ends the process.
    reader_ = std::thread([this] { readerLoop(); });
}

// Has its own flag because stop_ stays set for good and would end the next reader at once. The
// flag is cleared only after the join. Not for the reader thread itself, which cannot join itself.
void SignpadDlg::stopReader()
{
    stopReader_ = true;
    if (reader_.joinable())
        reader_.join();
    stopReader_ = false;
}

// Runs on the reader thread. Too few points and a correction keep the loop reading on the same
// port; the other endings return, and a new reader then comes only through reenter.
void SignpadDlg::readerLoop()
{
    phase_ = 1;
    padActive_ = true;
    setStatus("싸인패드 전자서명 입력 대기");
    const unsigned afterInput = kReenterBit | kCancelBit;
    while (!stop_.load() && !stopReader_.load()) {
        int rc = ReadSignPosXY();
        if (rc == 0 || rc == 2)
            continue;
        if (rc == kEndMarker || rc == kPause || rc == kDoneAsked) {
            result_ = kComplete;
            if (rc == kDoneAsked || options_.autoClose || !cashierWindow_) {
                setStatus("싸인패드 전자서명 입력 완료", kBlue, 1);
                // The end marker has already set finished_. A pause or a done request comes
                // through endInput with finished_ false, so the marker is still to be awaited; any
                // failure there is reported as PadReply.
                if (!finished_.load() && ReadSignEnd() < 0)
                    result_ = Code(Rc::PadReply);
                finished_ = true;
                phase_ = 2;
                close();
            } else {
                // The cashier confirms, re-enters or cancels.
                setButtons(kDoneBit | afterInput);
                setStatus("싸인패드 전자서명 입력 완료", kBlue, 1);
                phase_ = 2;
            }
            return;
        }
        if (rc == kTooFew) {
            setButtons(afterInput);
            setStatus("전자서명 데이터 크기 오류 [전자서명 재입력 요망]", kRed, 2);
            // Phase 0 although the loop reads on: reenter refuses phase 1, and the cashier must be
            // able to start again now.
            phase_ = 0;
            continue;
        }
        if (rc == kCorrection) {
            setButtons(afterInput);
            clearDrawing();
            setStatus("싸인패드 싸인 정정 [재입력 대기]");
            phase_ = 1;
            continue;
        }
        if (rc == Code(Rc::PadTimeout)) {
            setButtons(afterInput);
            setStatus("전자서명 입력시간 초과 [전자서명 재입력 요망]", kRed, 2);
            // Provisional while there is a cashier: reenter sets it back to kPending and cancel
            // replaces it.
            result_ = kTimedOut;
            phase_ = 0;
            if (!cashierWindow_) {
                // Nobody to re-enter or cancel: the capture ends timed out.
                result_ = Code(Rc::PadTimeout);
                finished_ = true;
                close();
            }
            return;
        }
        if (cashierWindow_) {
            // The cardholder's cancel or a pad error: the window stays open
            // and the cashier cancels (-4) or re-enters.
            setButtons(afterInput);
            phase_ = 0;
            return;
        }
        // Without a cashier the dialog ends with the code.
        result_ = rc == Code(Rc::Cancelled) ? int(kCancelled) : rc;
        finished_ = true;
        close();
        return;
    }
}

// Ends the input without the pad's marker; finished_ false records that it is still due. The count
// is read before resetCounts clears it, and the test is strict: with minPoints 20, 20 points are
// too few and 21 pass.
int SignpadDlg::endInput(int kind)
{
    const int count = points_.load();
    resetCounts();
    if (count > options_.minPoints) {
        finished_ = false;
        return kind;
    }
    return kTooFew;
}

int SignpadDlg::ReadSignPosXY()
{
    // done only sets a flag; it is acted on here, on the reader thread, between two packets.
    if (Sign_End_Flag.load() == 1 && doneRequested_.load() && points_.load() > 0)
        return endInput(kDoneAsked);
    std::shared_ptr<SerialCommCls> port;
    if (int rc = Pad_Read_Port("ReadSignPosXY", port))
        return rc;
    uint8_t b = 0;
    int got = port->Read_Com({&b, 1});
    if (got < 0) {
        Send_Signpad_Cancel();
        resetCounts();
        return Code(Rc::PadRead);
    }
    if (got == 0) {
        // The old value is compared, so with a limit of 60 the 62nd empty read since the last pen
        // packet times out. After a point the first silence already ends the input below, so this
        // limits the wait for a first point.
        if (emptyReads_++ > options_.timeoutReads) {
            Send_Signpad_Cancel();
            resetCounts();
            return Code(Rc::PadTimeout);
        }
        return points_.load() > 0 ? endInput(kPause) : 0;
    }
    uint8_t two[2] = {};
    // A read may bring one byte or none, so up to four tries collect the pair; an error or a short
    // pair gives false.
    auto readTwo = [&] {
        int n = 0;
        for (int tries = 0; n < 2 && tries < 4; ++tries) {
            int r = port->Read_Com(std::span(two).subspan(size_t(n)));
            if (r < 0)
                return false;
            n += r;
        }
        return n == 2;
    };
    if (b == kPen) {
        if (!readTwo())
            return 0;
        emptyReads_ = 0;
        if (two[0] == 0xFF && two[1] == 0xFF) {
            const int count = points_.load();
            resetCounts();
            if (count > options_.minPoints) {
                // The marker has been read, so neither readerLoop nor finish may wait for another.
                finished_ = true;
                return kEndMarker;
            }
            return kTooFew;
        }
        if (two[0] == 0xFE && two[1] == 0xFE) {
            // Not resetCounts: the pad is still capturing, so padActive_ has to stay set for
            // finish.
            points_ = 0;
            emptyReads_ = 0;
            return kCorrection;
        }
        const int count = ++points_;
        if (count == 1)
            enableButtons(kCancelBit, false);   // no cancel while the cardholder draws
        // Only the trace is limited to 1..120; the point is counted either way. x becomes an odd
        // column, 1 to 1 and 120 to 239.
        if (two[0] >= 1 && two[0] <= 120) {
            std::lock_guard lock(statusMutex_);
            pen_.push_back(2 * two[0] - 1);
            pen_.push_back(two[1]);
        }
        if (Sign_End_Flag.load() == 1 && !options_.autoClose && count > options_.minPoints)
            enableButtons(kDoneBit, true);
        else
            notify();
        return 0;
    }
    if (b == kESC) {
        if (readTwo() && two[0] == kESC && two[1] == kESC) {
            Send_Signpad_Cancel();
            resetCounts();
            return Code(Rc::Cancelled);
        }
    }
    return 0;
}

int SignpadDlg::ReadSignEnd()
{
    if (Sign_End_Flag.load() == 1)
        return 1;
    std::shared_ptr<SerialCommCls> port;
    if (int rc = Pad_Read_Port("ReadSignEnd", port))
        return rc;
    int silent = 0;
    uint8_t prev[2] = {0, 0};
    for (int i = 0; i < 1000; ++i) {
        uint8_t b = 0;
        int got = port->Read_Com({&b, 1});
        if (got < 0) {
            Log_Text_If(Code(Rc::PadRead), "Read_Com error ACK ! (ReadSignEnd)");
            return Code(Rc::PadRead);
        }
        if (got == 0) {
            // Empty reads add up over the whole call, with no reset when data arrives; the fifth
            // gives up.
            if (++silent >= 5) {
                Log_Text_If(Code(Rc::PadRead), "Read_Com Time-Out ACK ! (ReadSignEnd)");
                return Code(Rc::PadRead);
            }
            continue;
        }
        // prev holds the last two bytes, so the marker is found wherever it falls: after 05 FA FF,
        // prev is FA FF and the next FF completes it.
        if (prev[0] == kPen && prev[1] == 0xFF && b == 0xFF) {
            const uint8_t marker[2] = {0xFF, 0xFF};
            Dump_Pad_Recv(marker, 0, 2);
            padActive_ = false;
            finished_ = true;
            return 1;
        }
        prev[0] = prev[1];
        prev[1] = b;
    }
    Log_Text_If(Code(Rc::PadReply), "Read_Com error Invalid ACK ! (ReadSignEnd)");
    return Code(Rc::PadReply);
}

void SignpadDlg::cancel()
{
    // Ignored while the cardholder is drawing.
    if (phase_.load() == 1 && points_.load() > 0)
        return;
    finished_ = true;
    stop_ = true;
    Send_Signpad_Cancel();
    sleepMs(10);
    result_ = kCancelled;
    close();
}

// In phase 2 the signature is complete and the dialog just closes. Before that, this only leaves a
// request for the reader, and only with Sign_End_Flag at 1 and points read.
void SignpadDlg::done()
{
    if (phase_.load() == 2) {
        close();
        return;
    }
    if (Sign_End_Flag.load() == 1 && points_.load() > 0)
        doneRequested_ = true;
}

// The order matters: the pad is cancelled and given time, the reader joined, the port closed, and
// only then are result and phase reset, so that the old reader cannot overwrite them.
void SignpadDlg::reenter()
{
    if (phase_.load() == 1 || closePosted_.load())
        return;
    setButtons(kCancelBit);
    Send_Signpad_Cancel();
    sleepMs(700 * Pad_Time_Scale() / 100);
    // The reader of the last input (still reading after too few points)
    // ends before the port closes under it.
    stopReader();
    {
        std::lock_guard lock(statusMutex_);
        emphasis_ = kNone;
    }
    clearDrawing();
    showFrame(false);
    Close_Signpad_Port();
    result_ = kPending;
    phase_ = 0;
    startInput();
}

// Keys skip the enabled-button test that press makes; the guards inside done, reenter and cancel
// decide.
void SignpadDlg::key(int code)
{
    switch (Sign_Key_Command(code, options_.autoClose)) {
    case SignCommand::Done:
        done();
        break;
    case SignCommand::ReEnter:
        reenter();
        break;
    case SignCommand::Cancel:
        cancel();
        break;
    case SignCommand::None:
        break;
    }
}

void SignpadDlg::press(int control)
{
    unsigned enabled;
    {
        std::lock_guard lock(statusMutex_);
        enabled = buttons_;
    }
    if (control == TRV_QT_SIGN_DONE && (enabled & kDoneBit))
        done();
    else if (control == TRV_QT_SIGN_REENTER && (enabled & kReenterBit))
        reenter();
    else if (control == TRV_QT_SIGN_CANCEL && (enabled & kCancelBit))
        cancel();
}

// Joins the reader before touching the port, so that ReadSignEnd does not compete with it.
// kPending is -1, so a dialog closed without a result skips the wait just as errors do. The port
// closes last, after the cancel to the pad.
void SignpadDlg::finish()
{
    stop_ = true;
    if (reader_.joinable())
        reader_.join();
    // A dialog that ended without the pad's end of signature waits for it;
    // an error result (the port did not open, say) stays as it is.
    if (!finished_.load() && result_.load() >= 0) {
        int rc = ReadSignEnd();
        result_ = rc < 0 ? rc : int(kComplete);
    }
    if (padActive_.load()) {
        Send_Signpad_Cancel();
        sleepMs(10);
    }
    Close_Signpad_Port();
}

// kPending is mapped here because its -1 would otherwise pass for an error code. kComplete and
// kTimedOut go through as positive results.
int Run_Sign_Dialog(int signPort, const std::string& prompt40, const SignOptions& options)
{
    DialogHost& host = Dialog_Host();
    SignpadDlg dialog(signPort, prompt40, options, host.cashierWindow());
    host.runModal(dialog);
    int rc = dialog.result();
    if (rc == SignpadDlg::kCancelled)
        return Code(Rc::Cancelled);
    if (rc == SignpadDlg::kPending)
        return Code(Rc::Cancelled);  // closed without a result
    return rc;
}

// ---- signature data and bitmaps ---------------------------------------------------------

int Capture_Signature(int signPort, std::string_view amount, const SignOptions& options, SignatureData& out)
{
    const std::string prompt = Sign_Prompt(amount);
    int rc = Run_Sign_Dialog(signPort, prompt, options);
    if (rc < 0)
        return rc;
    std::vector<uint8_t> image(kSignatureOutSize), van(kVanSignatureOutSize);
    int imageLength = 0, vanLength = 0;
    rc = Sign_Signpad(signPort, rc, prompt.c_str(), image, &imageLength, out.index, van, &vanLength);
    if (rc < 0)
        return rc;
    image.resize(size_t(std::max(0, imageLength)));
    van.resize(size_t(std::max(0, vanLength)));
    out.image = std::move(image);
    out.vanBlock = std::move(van);
    return 1;
}

// Builds a monochrome BMP with its rows bottom up. The bits are inverted so that set pad bits come
// out black, palette entry 1 being white. 480 bytes are 32 rows of 15, and 1024 are 64 rows of 16.
std::vector<uint8_t> Signature_Bmp(const std::vector<uint8_t>& pad, int size)
{
    if (pad.size() < 4 || !pad_detail::digitsAt(pad.data(), 4))
        return {};
    const int n = pad_detail::digitsValue(pad.data(), 4);
    if ((n != 480 && n != 1024) || pad.size() < size_t(4 + n))
        return {};
    const uint8_t* data = pad.data() + 4;
    int width = 128, height = 64;
    std::vector<uint8_t> rows;  // stored bottom row first, 16 bytes each
    if (n == 1024 || size == 2) {
        std::vector<uint8_t> d(1024, 0);  // 480 bytes read as 64 x 16: the rest blank
        std::memcpy(d.data(), data, size_t(n));
        for (int i = 63; i >= 0; --i)
            for (int k = 0; k < 16; ++k)
                rows.push_back(uint8_t(~d[size_t(i * 16 + k)]));
    } else if (size == 1) {
        // A white 128x64 canvas: the 32 rows start at row 16, leaving 16 blank rows above and
        // below, and the last byte of each row stays white.
        std::vector<uint8_t> canvas(64 * 16, 0xFF);
        for (int r = 0; r < 32; ++r)
            for (int k = 0; k < 15; ++k)
                canvas[size_t((16 + r) * 16 + k)] = uint8_t(~data[r * 15 + k]);
        for (int i = 63; i >= 0; --i)
            rows.insert(rows.end(), canvas.begin() + i * 16, canvas.begin() + (i + 1) * 16);
    } else {
        width = 120, height = 32;
        for (int r = 31; r >= 0; --r) {
            for (int k = 0; k < 15; ++k)
                rows.push_back(uint8_t(~data[r * 15 + k]));
            // BMP rows are filled up to a multiple of 4 bytes, so 15 become 16.
            rows.push_back(0);
        }
    }
    // 62 bytes are the 14-byte file header, the 40-byte info header and two 4-byte palette
    // entries. A 120x32 image has 512 row bytes, which makes a file of 574.
    std::vector<uint8_t> bmp(62, 0);
    auto le32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    le32(2, uint32_t(rows.size() + 62));
    le32(10, 62);
    le32(14, 40);
    le32(18, uint32_t(width));
    le32(22, uint32_t(height));
    bmp[26] = 1, bmp[28] = 1;
    le32(34, uint32_t(rows.size()));
    bmp[58] = bmp[59] = bmp[60] = 0xFF;  // palette entry 1 white
    bmp.insert(bmp.end(), rows.begin(), rows.end());
    return bmp;
}

// write may take fewer bytes than offered, so the loop goes on from done. The result of close
// counts too, since a write error can surface there.
bool Write_File_0600(const std::string& path, const std::vector<uint8_t>& bytes)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w <= 0)
            break;
        done += size_t(w);
    }
    return ::close(fd) == 0 && done == bytes.size();
}

int makeBitmap(int signPort, VanRequestRecord& rec)
{
    std::string amount(rec.f5.text());
    size_t rs = amount.find(char(kRS));
    if (rs != std::string::npos) {
        // "1004" before the RS becomes "000000001004". The min keeps the unsigned difference from
        // wrapping when more than 12 characters stand there.
        amount.resize(rs);
        amount.insert(0, 12 - std::min<size_t>(12, amount.size()), '0');
    }
    SignatureData data;
    int rc = Capture_Signature(signPort, amount, Sign_Options_From_Settings(), data);
    if (rc < 0)
        return rc;
    std::vector<uint8_t> bmp = Signature_Bmp(data.image, Library_Settings().signSizeFlag);
    const std::string file = (Module_Folder() / "trv_sign.bmp").string();
    // A missing bitmap is only logged: the request carries the VAN block, not the file.
    if (bmp.empty() || !Write_File_0600(file, bmp))
        Log_Text_If(Code(Rc::Invalid), "rc=[%d] Error ! (makeBitmap)", Code(Rc::Invalid));
    // "SIGN", the key index and the VAN block, all of it or nothing.
    if (4 + 2 + data.vanBlock.size() > decltype(rec.sign)::kCapacity) {
        Log_Text_If(Code(Rc::DataTooLong), "Sign Length is long (sign_len : %d)", int(data.vanBlock.size() + 6));
        return Code(Rc::DataTooLong);
    }
    rec.sign.set("SIGN");
    rec.sign.append(data.index, 2);
    rec.sign.append(data.vanBlock.data(), data.vanBlock.size());
    return 1;
}

}  // namespace trovik
