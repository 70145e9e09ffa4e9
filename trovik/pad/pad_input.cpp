/*
 * Asks the customer for data or a PIN on the sign pad, using a modal dialog on the PC and a second
 * thread that reads the pad. runInputDialog runs the dialog and parses the frame it collected, for
 * both Input_Signpad_Data and Pin_Pinpad. In the dialog, start opens the port, sends the request
 * and launches the reader after the pad's ACK; the reader fills the reply buffer, stores the
 * result and asks for the close. The finish step joins the reader before it closes the port,
 * because both use the same port. Cancelling sets a flag that the reader notices after its current
 * read.
 */
#include "trovik/pad/pad_input.h"

#include "trovik/pad/pad_detail.h"
#include "trovik/pad/pad_protocol.h"
#include "trovik/serial/serial_port.h"
#include "trovik/settings/settings.h"
#include "trovik/support/cp949.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/message_text.h"
#include "trovik/support/popup.h"
#include "trovik/support/result_codes.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace trovik {

using pad_detail::digitsAt;
using pad_detail::digitsValue;
using pad_detail::sleepMs;

namespace {

// Guards the caller's prompt between setting and showing it. Caller_Prompt takes no lock itself;
// Set_Caller_Prompt and promptText hold this one while they use its reference.
std::mutex g_promptMutex;

}  // namespace

std::string& Caller_Prompt()
{
    static std::string prompt;
    return prompt;
}

// Replaces the prompt for later data dialogs. The text is cut to 1023 bytes before its line breaks
// are converted, and an empty message brings the default prompt back.
void Set_Caller_Prompt(std::string_view message)
{
    std::lock_guard lock(g_promptMutex);
    std::string text = Cp949_Cut(message, 1023);
    if (!text.empty())
        text = Replace_Br(text);
    Caller_Prompt() = std::move(text);
}

std::string Default_Data_Prompt()
{
    static const std::string text =
        Utf8_To_Cp949("현금영수증 신분정보를 입력해주세요 !  [터치 취소]");
    return text;
}

std::string Pin_Prompt()
{
    static const std::string text = Utf8_To_Cp949("비밀번호를 입력해주세요 !  [터치 취소]");
    return text;
}

// ---- the dialog ------------------------------------------------------------------

SignpadInputDlg::SignpadInputDlg(int signPort, int mode, int waitCount, std::span<uint8_t> reply,
                                 std::string amountText)
    : signPort_(signPort),
      mode_(mode),
      waitCount_(waitCount),
      amountText_(std::move(amountText)),
      reply_(reply)
{
}

// Destroying a thread that is still joinable would terminate the process, so a remaining reader is
// cancelled and waited for.
SignpadInputDlg::~SignpadInputDlg()
{
    if (reader_.joinable()) {
        cancelled_ = true;
        reader_.join();
    }
}

// Returns a copy made under the lock, so a later Set_Caller_Prompt cannot change the text being
// shown.
std::string SignpadInputDlg::promptText() const
{
    if (mode_ == kDataMode) {
        std::lock_guard lock(g_promptMutex);
        return Caller_Prompt().empty() ? Default_Data_Prompt() : Caller_Prompt();
    }
    return Pin_Prompt();
}

// Failures before the reader exists close the dialog from here, with the negative code as its
// result. The callback is stored first because both this method and the reader call it.
void SignpadInputDlg::start(std::function<void()> postClose)
{
    postClose_ = std::move(postClose);
    Set_Message_Text(promptText());   // what the prompt button draws

    if (Open_Pad_Port(signPort_, 500, 500) != 1)
        PAD_LOG(Code(Rc::PortOpen), "Open_Com error ! (SignpadDlg)");   // the start fails below

    int startResult = 0;
    std::string frame;
    if (mode_ == kDataMode)
        frame = Build_Data_Input_Frame();
    else if (mode_ == kPinMode)
        frame = Build_Pin_Frame(amountText_);
    else
        startResult = Code(Rc::Invalid);

    auto port = Pad_Port();
    if (startResult == 0) {
        if (Comport_stat.load() == 0)
            startResult = Code(Rc::PortNotOpen);
        else if (!port)
            startResult = Code(Rc::NoPortObject);
    }
    if (startResult == 0) {
        port->Write_Com(frame.data(), static_cast<int>(frame.size()));
        Dump_Pad_Send(frame.data(), frame.size());
        // A negative answer is reported as Invalid whatever its code. The reader starts after this
        // call, so the two do not compete for bytes from the port.
        int ack = CheckACK();
        if (ack < 0) {
            startResult = Code(Rc::Invalid);
        } else {
            reader_ = std::thread([this] { readerLoop(); });
            startResult = ack;
        }
    }
    if (startResult < 0) {
        result_ = startResult;
        postClose_();
    }
}

void SignpadInputDlg::cancel() { cancelled_ = true; }

void SignpadInputDlg::finish()
{
    if (reader_.joinable()) {
        // The reader posts the close before it ends; should the window have
        // gone some other way, the cancel ends the reader within one read.
        if (result_.load() == -1 && !cancelled_.load())
            cancelled_ = true;
        reader_.join();
    }
    Send_Signpad_Cancel();   // only while the port is still open
    sleepMs(10);
    Close_Signpad_Port();
}

// A return of 0 means read again. A negative code is stored here, while a complete frame has
// already stored its length; either way the result stands before the close is posted.
void SignpadInputDlg::readerLoop()
{
    for (;;) {
        int rc = ReadSignpadData();
        if (rc == 0)
            continue;
        if (rc < 0)
            result_ = rc;
        postClose_();
        return;
    }
}

int SignpadInputDlg::ReadSignpadData()
{
    std::shared_ptr<SerialCommCls> port;
    if (int rc = Pad_Read_Port("ReadSignpadData", port))
        return rc;
    uint8_t head[5] = {};
    int got = port->Read_Com(head);
    if (got > 0)
        Dump_Pad_Recv(head, 0, static_cast<size_t>(got));
    // Tested before the outcome of the read, so a cancel wins over bytes, an empty read or an
    // error that arrived with it.
    if (cancelled_.load()) {
        Send_Signpad_Cancel();
        emptyReads_ = 0;
        return Code(Rc::Cancelled);
    }
    // The old count is compared: with waitCount_ 3 and a counter at 0, four empty reads return 0
    // and the fifth is the time-out.
    if (got == 0) {
        if (emptyReads_++ <= waitCount_)
            return 0;
        Send_Signpad_Cancel();
        emptyReads_ = 0;
        PAD_LOG(Code(Rc::PadTimeout), "Read_Com Time-Out REPLY ! (ReadSignpadData)");
        return Code(Rc::PadTimeout);
    }
    if (got < 0) {
        Send_Signpad_Cancel();
        emptyReads_ = 0;
        PAD_LOG(Code(Rc::PadRead), "Read_Com Error REPLY ! (ReadSignpadData)");
        return Code(Rc::PadRead);
    }
    // Reported with the time-out code, so the result does not tell a touch on cancel from a
    // customer who did nothing.
    if (head[0] == kESC) {
        // The customer touched cancel on the pad.
        Send_Signpad_Cancel();
        emptyReads_ = 0;
        PAD_LOG(Code(Rc::PadTimeout), "Read_Com Time-Out REPLY ! (ReadSignpadData)");
        return Code(Rc::PadTimeout);
    }
    // A head that came in pieces is completed before it is judged.
    got = Read_Pad_Head_Rest(*port, head, got);
    // Bytes 1 to 4 hold the length of the whole frame, head included: the digits 0045 give 45,
    // which leaves 40 bytes to read after the head.
    int length = 0;
    if (got == 5 && digitsAt(head + 1, 4))
        length = digitsValue(head + 1, 4);
    if (got < 5 || length < kPadMinFrame || static_cast<size_t>(length) > reply_.size()) {
        // Not digits, or a length no frame has or the buffer cannot take.
        Send_Signpad_Cancel();
        emptyReads_ = 0;
        PAD_LOG(Code(Rc::PadReply), "(Error) Invalid REPLY (length field) ! (ReadSignpadData)");
        return Code(Rc::PadReply);
    }
    std::memcpy(reply_.data(), head, 5);
    int received = 5;
    // Asks for no more than is missing: of 45 bytes, 5 are there; a read of 15 makes 20, and the
    // next asks for 25. Once a frame has begun, one empty read ends it, without the patience shown
    // for the head.
    for (int pass = 0; pass < 100; ++pass) {
        int more = port->Read_Com(reply_.subspan(size_t(received), size_t(length - received)));
        if (more == 0) {
            Close_Signpad_Port();
            PAD_LOG(Code(Rc::PadTimeout), "(Error) Read_Com Time-Out REPLY2 ! (ReadSignpadData)");
            return Code(Rc::PadTimeout);
        }
        if (more < 0) {
            Close_Signpad_Port();
            PAD_LOG(Code(Rc::PadRead), "(Error) Read_Com Error RREPLY2 ! (ReadSignpadData)");
            return Code(Rc::PadRead);
        }
        Dump_Pad_Recv(reply_.data(), static_cast<size_t>(received), static_cast<size_t>(more));
        received += more;
        if (received >= length) {
            result_ = length;
            Close_Signpad_Port();
            return 1;
        }
        sleepMs(10);
    }
    return 0;
}

// ---- the operations ---------------------------------------------------------------

int Check_SignPad_Popup(int signPort, PadCaps capabilities)
{
    int rc = Check_SignPad(signPort, capabilities);
    if (rc < 0)
        Show_Pad_Check_Message();
    return rc;
}

namespace {

// The input dialog in the given mode, then its reply parsed into parsed:
// 1 or a negative code.
int runInputDialog(int signPort, int mode, std::string amountText, PadReply& parsed)
{
    // Declared outside the inner block because the dialog keeps a span into it. The block destroys
    // the dialog, and with it a remaining reader, before the reply is parsed.
    std::vector<uint8_t> reply(kPadReplySize);
    int result;
    {
        SignpadInputDlg dialog(signPort, mode, Library_Settings().waitCount, reply,
                               std::move(amountText));
        Dialog_Host().runModal(dialog);
        result = dialog.result();
    }
    if (result < 0)
        return result;
    return Parse_Pad_Reply(reply.data(), static_cast<size_t>(result), parsed);
}

}  // namespace

int Input_Signpad_Data(int signPort, std::span<char> output)
{
    char capabilities[6] = "  XXX";
    int rc = Check_SignPad_Popup(signPort, capabilities);
    if (rc < 0)
        return rc;
    // Index 4 is the last X of the initial text; input goes on only if the check has put a Y
    // there.
    if (capabilities[4] != 'Y')
        return Code(Rc::NoDataInput);

    PadReply parsed;
    rc = runInputDialog(signPort, SignpadInputDlg::kDataMode, {}, parsed);
    if (rc < 0)
        return rc;
    const size_t keyed = static_cast<size_t>(parsed.aLength);
    // Equal sizes are refused as well, to keep room for the terminator: 16 keyed characters need
    // 17 bytes.
    if (output.size() <= keyed) {
        PAD_LOG(Code(Rc::Invalid), "(Error) output of %d bytes for %d keyed ! (Input_Signpad_Data)",
                static_cast<int>(output.size()), parsed.aLength);
        return Code(Rc::Invalid);
    }
    std::memcpy(output.data(), parsed.A, keyed);
    output[keyed] = 0;
    return 1;
}

// Does no pad check of its own, unlike Input_Signpad_Data. Both outputs are filled before they are
// tested, so their content counts only when the return value is not negative.
int Pin_Pinpad(int signPort, const std::string& amountText, std::span<char, 2> index2,
               std::span<uint8_t, 16> pinBlock16)
{
    PadReply parsed;
    int rc = runInputDialog(signPort, SignpadInputDlg::kPinMode, amountText.substr(0, 12), parsed);
    if (rc < 0)
        return rc;
    index2[0] = static_cast<char>(parsed.A[0]);
    index2[1] = static_cast<char>(parsed.A[1]);
    std::memcpy(pinBlock16.data(), parsed.B, pinBlock16.size());
    if (index2[0] == 0 && index2[1] == 0) {
        PAD_LOG(Code(Rc::PadReply), "(Error) pin_ind is null ! (Pin_Pinpad)");
        return Code(Rc::PadReply);
    }
    // Two leading zero bytes mark the block as absent; the other 14 are not examined.
    if (pinBlock16[0] == 0 && pinBlock16[1] == 0) {
        PAD_LOG(Code(Rc::PadReply), "(Error) pin is null ! (Pin_Pinpad)");
        return Code(Rc::PadReply);
    }
    return rc;
}

}  // namespace trovik
