// The pad input exports: trv_PAD, trv_PAD_DispMsg, trvGetInfo, trvGetPass.
#include "trovik.h"

#include "dialogs/dialog_host.h"
#include "pad/pad_input.h"
#include "pad/pad_protocol.h"
#include "serial/serial_port.h"
#include "settings/settings.h"
#include "support/log.h"
#include "support/popup.h"
#include "support/result_codes.h"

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

// Steps shared by trv_PAD and trv_PAD_DispMsg once the prompt is set: the
// sign port from the settings (a missing file -33, a missing SIGN_PORT -1,
// no pad: the pad-check popup and -1), then the input.
int padInput(char* output, int waitSeconds)
{
    int signPort = Read_Signport_Ini();
    if (signPort < 0)
        return signPort;
    if (signPort < 1) {
        Show_Pad_Check_Message();
        return kRcInvalid;
    }
    Library_Settings().waitCount = waitCount(waitSeconds);
    int rc = Input_Signpad_Data(signPort, output);
    logKeyed(rc, output);
    return rc;
}

}  // namespace

extern "C" {

TRV_API int trv_PAD(char* output_msg, int wait_seconds)
{
    if (!output_msg)
        return kRcInvalid;
    std::memset(output_msg, 0, 4);
    PortExchange exchange;
    if (int rc = exchange.begin())
        return rc;
    (void)Dialog_Host();   // the Qt popups, when the host runs Qt on this thread
    Set_Caller_Prompt({});
    return padInput(output_msg, wait_seconds);
}

TRV_API int trv_PAD_DispMsg(char* output_msg, int wait_seconds, const char* message)
{
    if (!output_msg)
        return kRcInvalid;
    std::memset(output_msg, 0, 4);
    PortExchange exchange;
    if (int rc = exchange.begin())
        return rc;
    (void)Dialog_Host();
    Set_Caller_Prompt(message ? std::string_view(message) : std::string_view());
    int rc = padInput(output_msg, wait_seconds);
    Set_Caller_Prompt({});   // the prompt serves this call only
    return rc;
}

TRV_API int trvGetInfo(int log_flag, int com_port, int wait_seconds, char* output_msg)
{
    if (!output_msg)
        return kRcInvalid;
    std::memset(output_msg, 0, 4);
    PortExchange exchange;
    if (int rc = exchange.begin())
        return rc;
    (void)Dialog_Host();
    if (com_port <= 0)
        return kRcBadPort;
    Set_Log_Flag(log_flag == 1);
    char capabilities[6] = "  XXX";
    int rc = Check_SignPad(com_port, capabilities);
    if (rc < 0) {
        Show_Pad_Check_Message();
        return rc;
    }
    if (capabilities[4] != 'Y')
        return kRcNoDataInput;
    Set_Caller_Prompt({});
    Library_Settings().waitCount = waitCount(wait_seconds);
    rc = Input_Signpad_Data(com_port, output_msg);
    if (rc >= 0)
        logKeyed(rc, output_msg);
    return rc;
}

TRV_API int trvGetPass(int log_flag, int com_port, int amount, char* out)
{
    if (!out)
        return kRcInvalid;
    std::memset(out, 0, 4);
    PortExchange exchange;
    if (int rc = exchange.begin())
        return rc;
    (void)Dialog_Host();
    if (com_port <= 0)
        return kRcBadPort;
    Set_Log_Flag(log_flag == 1);
    char capabilities[6] = "  XXX";
    int rc = Check_SignPad(com_port, capabilities);
    if (rc < 0) {
        Show_Pad_Check_Message();
        return rc;
    }
    if (capabilities[3] == 'X')
        return kRcNoPinFunction;
    if (capabilities[3] == 'N')
        return kRcNoPinKey;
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
    std::memcpy(out, index, 2);
    std::memcpy(out + 2, pinBlock, 16);
    std::memset(pinBlock, 0, sizeof pinBlock);
    return 18;
}

}  // extern "C"
