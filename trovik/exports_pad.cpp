// The pad input exports: trv_PAD, trv_PAD_DispMsg, trvGetInfo, trvGetPass.
#include "trovik/include/trovik.h"

#include "trovik/dialogs/dialog_host.h"
#include "trovik/pad/pad_input.h"
#include "trovik/pad/pad_protocol.h"
#include "trovik/serial/serial_port.h"
#include "trovik/settings/settings.h"
#include "trovik/support/export_guard.h"
#include "trovik/support/log.h"
#include "trovik/support/popup.h"
#include "trovik/support/result_codes.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

using namespace trovik;

namespace {

void logKeyed(int rc, const char* output)
{
    if (Log_Flag())
        Log_Text(0, "POS_SEND: rc=%d, output_msg=%s", rc,
                 Mask_Card_Number(std::string(output, strnlen(output, 16))).c_str());
}

// Reads of about half a second: the wait count is twice the seconds (held
// within int).
int waitCount(int waitSeconds)
{
    return std::clamp(waitSeconds, INT_MIN / 2, INT_MAX / 2) * 2;
}

// The start of every pad export: the output's first four bytes cleared,
// the port exchange held (-98 when another export runs) and the dialog host
// made ready (the Qt popups, when the host runs Qt on this thread).  0 to go
// on, or the code to answer.
int beginExport(std::span<char> output, PortExchange& exchange)
{
    if (output.size() < 4)
        return Code(Rc::Invalid);
    std::fill_n(output.begin(), 4, '\0');
    if (int rc = exchange.begin())
        return rc;
    (void)Dialog_Host();
    return 0;
}

// trvGetInfo and trvGetPass on the caller's port: the port number checked,
// the log switch set, the pad's status read (the pad-check popup when that
// fails).  Check_SignPad's code.
int checkCallerPad(int logFlag, int comPort, PadCaps capabilities)
{
    if (comPort <= 0)
        return Code(Rc::BadPort);
    Set_Log_Flag(logFlag == 1);
    return Check_SignPad_Popup(comPort, capabilities);
}

// Steps shared by trv_PAD and trv_PAD_DispMsg once the prompt is set: the
// sign port from the settings (a missing file -33, a missing SIGN_PORT -1,
// no pad: the pad-check popup and -1), then the input.
int padInput(std::span<char> output, int waitSeconds)
{
    int signPort = Read_Signport_Ini();
    if (signPort < 0)
        return signPort;
    if (signPort < 1) {
        Show_Pad_Check_Message();
        return Code(Rc::Invalid);
    }
    Library_Settings().waitCount = waitCount(waitSeconds);
    int rc = Input_Signpad_Data(signPort, output);
    logKeyed(rc, output.data());
    return rc;
}

}  // namespace

extern "C" {

static int trv_PAD_unguarded(std::span<char> output_msg, int wait_seconds)
{
    PortExchange exchange;
    if (int rc = beginExport(output_msg, exchange))
        return rc;
    Set_Caller_Prompt({});
    return padInput(output_msg, wait_seconds);
}

static int trv_PAD_DispMsg_unguarded(std::span<char> output_msg, int wait_seconds, const char* message)
{
    PortExchange exchange;
    if (int rc = beginExport(output_msg, exchange))
        return rc;
    Set_Caller_Prompt(message ? std::string_view(message) : std::string_view());
    int rc = padInput(output_msg, wait_seconds);
    Set_Caller_Prompt({});   // the prompt serves this call only
    return rc;
}

static int trvGetInfo_unguarded(int log_flag, int com_port, int wait_seconds, std::span<char> output_msg)
{
    PortExchange exchange;
    if (int rc = beginExport(output_msg, exchange))
        return rc;
    char capabilities[6] = "  XXX";
    int rc = checkCallerPad(log_flag, com_port, capabilities);
    if (rc < 0)
        return rc;
    if (capabilities[4] != 'Y')
        return Code(Rc::NoDataInput);
    Set_Caller_Prompt({});
    Library_Settings().waitCount = waitCount(wait_seconds);
    rc = Input_Signpad_Data(com_port, output_msg);
    if (rc >= 0)
        logKeyed(rc, output_msg.data());
    return rc;
}

// What trvGetPass writes: the PIN key index and the 16-byte PIN block.
constexpr size_t kPinOutSize = 18;

static int trvGetPass_unguarded(int log_flag, int com_port, int amount, std::span<char> out)
{
    PortExchange exchange;
    if (int rc = beginExport(out, exchange))
        return rc;
    char capabilities[6] = "  XXX";
    int rc = checkCallerPad(log_flag, com_port, capabilities);
    if (rc < 0)
        return rc;
    if (capabilities[3] == 'X')
        return Code(Rc::NoPinFunction);
    if (capabilities[3] == 'N')
        return Code(Rc::NoPinKey);
    char amountText[16];
    std::snprintf(amountText, sizeof amountText, "%012d", amount);
    Library_Settings().waitCount = 60;
    char index[2] = {};
    uint8_t pinBlock[16] = {};
    rc = Pin_Pinpad(com_port, amountText, index, pinBlock);
    if (rc < 0)
        return rc;
    if (Log_Flag())
        Log_Text(0, "POS_SEND: rc=%d, output_msg=%s%s", rc, Mask_All(std::string(index, 2)).c_str(),
                 Mask_All(std::string(reinterpret_cast<char*>(pinBlock), 16)).c_str());
    std::memcpy(out.data(), index, 2);
    std::memcpy(out.data() + 2, pinBlock, 16);
    std::memset(pinBlock, 0, sizeof pinBlock);
    return 18;
}

// The exports: each runs behind the guard, so no exception leaves the
// library.

TRV_API int trv_PAD(char* output_msg, int wait_seconds)
{
    return Guard_Export("trv_PAD",
                        [&] { return trv_PAD_unguarded(Caller_Output(output_msg, kKeyedDataSize), wait_seconds); });
}

TRV_API int trv_PAD_DispMsg(char* output_msg, int wait_seconds, const char* message)
{
    return Guard_Export("trv_PAD_DispMsg",
                        [&] {
        return trv_PAD_DispMsg_unguarded(Caller_Output(output_msg, kKeyedDataSize), wait_seconds, message);
    });
}

TRV_API int trvGetInfo(int log_flag, int com_port, int wait_seconds, char* output_msg)
{
    return Guard_Export("trvGetInfo",
                        [&] {
        return trvGetInfo_unguarded(log_flag, com_port, wait_seconds, Caller_Output(output_msg, kKeyedDataSize));
    });
}

TRV_API int trvGetPass(int log_flag, int com_port, int amount, char* out)
{
    return Guard_Export("trvGetPass", [&] {
        return trvGetPass_unguarded(log_flag, com_port, amount, Caller_Output(out, kPinOutSize));
    });
}

}  // extern "C"
