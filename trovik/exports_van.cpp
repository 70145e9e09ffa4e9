// The key change export trvKeyChange.
#include "trovik/include/trovik.h"

#include "trovik/security/card_security.h"
#include "trovik/serial/serial_port.h"
#include "trovik/settings/settings.h"
#include "trovik/support/export_guard.h"
#include "trovik/support/log.h"
#include "trovik/support/result_codes.h"
#include "trovik/van/request_kinds.h"
#include "trovik/van/van_flows.h"

#include <cstring>
#include <string>
#include <string_view>

using namespace trovik;

extern "C" {

TRV_API int trvKeyChange(int log_flag, int com_port, const char* input_msg, char* output_msg) {
    return Guard_Export("trvKeyChange", [&]() -> int {
        // Cleared ahead of the port checks; a null pointer is refused further down, so a port
        // error takes precedence over it.
        if (output_msg)
            std::memset(output_msg, 0, 4);
        // The pad is this call's from the pad check to the keys loaded.
        PortExchange exchange;
        if (int rc = exchange.begin())
            return rc;
        if (com_port <= 0)
            return Code(Rc::BadPort);
        Set_Log_Flag(log_flag == 1);
        if (!input_msg || !output_msg)
            return Code(Rc::Invalid);
        // strnlen stops at kVanFrameSize, so a request without a terminator is not read beyond
        // that many bytes.
        const std::string_view request(input_msg, strnlen(input_msg, kVanFrameSize));
        Log_Text_If(0, "KEYCHANGE_RECV: com_port=%d, input_msg=%s", com_port,
                    Logged_Key_Change_Request(request).c_str());
        // The span promises kVanFrameSize writable bytes, which the caller's buffer must really
        // have, as only a bare pointer arrives here. The code is returned unchanged after it is
        // logged.
        int rc = Key_Change(com_port, request, std::span(output_msg, kVanFrameSize));
        Log_Text_If(0, "KEYCHANGE_SEND: rc=%d, output_msg=%s", rc, output_msg);
        return rc;
    });
}

}  // extern "C"
