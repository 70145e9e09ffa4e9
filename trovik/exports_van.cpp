// The key change export trvKeyChange.
#include "trovik/include/trovik.h"

#include "trovik/security/card_security.h"
#include "trovik/serial/serial_port.h"
#include "trovik/settings/settings.h"
#include "trovik/support/log.h"
#include "trovik/support/result_codes.h"
#include "trovik/van/van_flows.h"

#include <cstring>
#include <string>
#include <string_view>

using namespace trovik;

namespace {

// The request as the log may show it: of the card field (18-55) only the
// first six and last four digits of the number, "*" after its "=", and a PIN
// field (114-131) longer than its two-character marker as "*".
std::string loggedRequest(std::string_view r) {
    std::string copy(r);
    const std::string_view kind = r.substr(4, 2);
    if (kind != "10" && kind != "12" && kind != "16" && kind != "40")
        return copy;  // no card field
    if (copy.size() > 18) {
        size_t end = std::min<size_t>(56, copy.size());
        size_t eq = copy.find('=', 18);
        size_t numberEnd = eq != std::string::npos && eq < end ? eq : end;
        Mask_Card_Bytes(copy.data(), copy.size(), 18, numberEnd - 18);
        if (numberEnd < end)
            Mask_Bytes(copy.data(), copy.size(), numberEnd + 1, end - numberEnd - 1);
    }
    if (copy.size() > 114) {
        std::string_view pin = std::string_view(copy).substr(114, 18);
        size_t used = pin.find_last_not_of(' ');
        if (used != std::string_view::npos && used + 1 > 2)
            Mask_Bytes(copy.data(), copy.size(), 114, pin.size());
    }
    return copy;
}

}  // namespace

extern "C" {

TRV_API int trvKeyChange(int log_flag, int com_port, const char* input_msg, char* output_msg) {
    if (output_msg)
        std::memset(output_msg, 0, 4);
    if (Check_Port_In_Use() < 0)
        return kRcPortInUse;
    if (com_port <= 0)
        return kRcBadPort;
    Set_Log_Flag(log_flag == 1);
    if (!input_msg || !output_msg)
        return kRcInvalid;
    const std::string_view request(input_msg, strnlen(input_msg, kVanFrameSize));
    Log_Text_If(0, "KEYCHANGE_RECV: com_port=%d, input_msg=%s", com_port, loggedRequest(request).c_str());
    int rc = Key_Change(com_port, request, output_msg);
    Log_Text_If(0, "KEYCHANGE_SEND: rc=%d, output_msg=%s", rc, output_msg);
    return rc;
}

}  // extern "C"
