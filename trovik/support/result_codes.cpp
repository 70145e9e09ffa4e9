#include "trovik/support/result_codes.h"

namespace trovik {

namespace {
constexpr ResultCodeEntry kTable[] = {
    {-1, "request or argument invalid"},
    {-2, "no serial port object for the pad dialog"},
    {-3, "pad port not open for the pad dialog"},
    {-4, "input cancelled"},
    {-5, "partner data block invalid"},
    {-6, "China bank request without signature data"},
    {-9, "VAN reply without EOT, reversal recorded"},
    {-15, "VAN host sent no ENQ"},
    {-16, "VAN host did not acknowledge"},
    {-17, "VAN reply invalid"},
    {-21, "socket send incomplete"},
    {-22, "socket select error"},
    {-23, "socket select time-out"},
    {-24, "socket receive error"},
    {-25, "socket receive time-out"},
    {-26, "socket could not be created"},
    {-27, "connection to the host failed"},
    {-28, "socket object could not be created"},
    {-31, "RSA padding failed"},
    {-32, "cipher or card-security failure"},
    {-33, "settings file missing or TRV_SYSTEM invalid"},
    {-35, "terminal not opened (no working key) or PIN key index 00"},
    {-36, "key block system differs from TRV_SYSTEM"},
    {-37, "settings file exists"},
    {-39, "key-exchange reply invalid"},
    {-40, "pad port number 0 or less"},
    {-41, "pad port could not be opened"},
    {-42, "PIN entry without sign port"},
    {-44, "pad read error"},
    {-45, "pad reply invalid"},
    {-46, "pad reply time-out"},
    {-47, "pad answered NAK or ESC"},
    {-48, "pad holds no usable sign key"},
    {-49, "signature or EMV data too long"},
    {-51, "pad has no PIN function"},
    {-52, "pad has no PIN key"},
    {-54, "pad has no data input"},
    {-55, "pad port not open when reading"},
    {-56, "no serial port object when reading"},
    {-61, "QR text missing"},
    {-62, "QR display without sign port"},
    {-63, "QR image could not be made"},
    {-98, "serial port still in use"},
    {-99, "too many terminals"},
    {-101, "points: no answer in time"},
    {-102, "points: read error at frame start"},
    {-103, "points: pad answered ESC"},
    {-104, "points: length field not digits"},
    {-105, "points: rest of frame missing"},
    {-106, "points: read error in the rest of the frame"},
};
}  // namespace

std::span<const ResultCodeEntry> Result_Code_Table() { return kTable; }

std::string_view Result_Code_Text(int code) {
    for (const ResultCodeEntry& e : kTable)
        if (e.code == code)
            return e.text;
    return {};
}

}  // namespace trovik
