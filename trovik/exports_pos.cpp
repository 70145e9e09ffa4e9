// The transaction exports trv_POS, trv_POS_SIGN, trv_POS_SIGN2 and
// trv_POS_EMV: their common frame (output cleared, port check, settings,
// registration, call log, hexadecimal arguments, dispatch by request code,
// the pending reversal written back, result log).
#include "trovik/include/trovik.h"

#include "trovik/security/card_security.h"
#include "trovik/serial/serial_port.h"
#include "trovik/settings/settings.h"
#include "trovik/support/export_guard.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/result_codes.h"
#include "trovik/van/request_kinds.h"
#include "trovik/van/van_flows.h"
#include "trovik/van/van_kinds.h"
#include "trovik/van/van_message.h"

#include <cstring>
#include <openssl/crypto.h>
#include <string>
#include <string_view>
#include <vector>

using namespace trovik;

namespace {

bool isOneOf(std::string_view code, std::initializer_list<std::string_view> list)
{
    for (std::string_view c : list)
        if (code == c)
            return true;
    return false;
}

// Handed to Register_Pos_Security as its callback for sending a registration request.
int registrationExchange(const char* request) { return Proc_RSA_Msg(request); }

// Which export runs: it decides the settings sections and the handlers.
enum class Export { Pos, Sign, Sign2, Emv };

// The arguments of the four exports in one shape, all borrowed from the caller. For trv_POS_EMV,
// signData and signLen carry the EMV data; the issuer pointers are set by that export alone.
struct Call {
    Export which;
    const char* input;
    char* output;
    const char* signData = nullptr;
    int signLen = 0;
    const char* passData = nullptr;
    int passLen = 0;
    uint8_t* issuerData = nullptr;
    char* issuerLen = nullptr;
};

// Hexadecimal text into bytes; -49 (logged) above limit bytes.
int hexArgument(const char* hex, int length, size_t limit, const char* what, std::vector<uint8_t>& out)
{
    // No text or a length of zero or less is not an error: it gives an empty result and 0.
    out.clear();
    if (!hex || length <= 0)
        return 0;
    // A count that promises more than the text holds is cut at its end.
    length = int(strnlen(hex, size_t(length)));
    // Two digits make a byte. A length of 10 with the text "A1B2" is first cut to 4, then counts
    // as 2 bytes. A limit of 1024 bytes thus admits 2048 digits.
    const size_t bytes = size_t(length) / 2;
    if (bytes > limit) {
        Log_Text_If(Code(Rc::Invalid), "%s Length is long (%s_len : %d)", what, what[0] == 'S' ? "sign" : "emv", int(bytes));
        return Code(Rc::DataTooLong);
    }
    // Hex_To_Bin writes into the vector, so it needs its size beforehand; the resize below trims
    // it to the count really converted.
    out.resize(bytes);
    int n = Hex_To_Bin(std::string_view(hex, size_t(length)), out);
    if (n < 0) {
        Log_Text_If(Code(Rc::Invalid), "(Error) %s data is not hexadecimal", what);
        return Code(Rc::Invalid);
    }
    out.resize(size_t(n));
    return n;
}

// Tells whether sign_data is hexadecimal text to decode for this request. The last two codes count
// for trv_POS_SIGN2 only.
bool convertsSignature(Export which, std::string_view code)
{
    if (Request_Kind(code) == RequestKind::RoyaltyCredit)
        return true;
    if (isOneOf(code, {"020010", "042010", "020011", "042011"}))
        return true;
    return which == Export::Sign2 && isOneOf(code, {"020017", "042017"});
}

// Picks the handler and returns its code. refused is set only when a hexadecimal argument fails,
// which makes runExport leave out the result line; an unknown request code still gets one.
int dispatch(const Call& c, std::string_view request, const std::string& logged, bool& refused)
{
    const std::string_view code = request.substr(0, std::min<size_t>(6, request.size()));
    // The caller's output_msg of the documented 2048 bytes.
    const std::span<char> out(c.output, kVanFrameSize);
    std::vector<uint8_t> bytes;
    const bool emvCode = isOneOf(code, {"010010", "040010", "010078"});
    if (c.which == Export::Emv) {
        if (!emvCode) {
            Log_Text_If(Code(Rc::Invalid), "(Error) Invalid POS Request Msg ! (trv_POS_EMV) [%s]", logged.c_str());
            return Code(Rc::Invalid);
        }
        int n = hexArgument(c.signData, c.signLen, 512, "Emv", bytes);
        if (n < 0) {
            refused = true;
            return n;
        }
        CallerData emv{bytes.data(), n};
        // Only the other two codes pass the issuer buffers on; 010078 has no issuer output to
        // fill.
        int rc = code == "010078" ? Proc_EMV_TcIssuer_ScriptResult_Msg(request, out, emv)
                                  : Proc_EMV_Credit_Msg(request, out, emv, std::span(c.issuerData, kIssuerDataSize),
                                                        std::span(c.issuerLen, kIssuerLenSize));
        // Wipes the decoded EMV bytes once the handler is done. Unlike a plain memset, this call
        // is not optimised away.
        OPENSSL_cleanse(bytes.data(), bytes.size());
        return rc;
    }
    const RequestKind kind = Request_Kind(code);
    CallerData sign, pin;
    // trv_POS has neither argument, so both stay empty for it.
    if (c.which != Export::Pos) {
        // The decoded bytes stay in the vector declared at the top, so sign remains valid during
        // the handler call. A credit request that is not converted keeps the caller's length with
        // a null pointer, and the handler must not read bytes from it.
        if (convertsSignature(c.which, code) && c.signLen > 0) {
            int n = hexArgument(c.signData, c.signLen, 1024, "Sign", bytes);
            if (n < 0) {
                refused = true;
                return n;
            }
            sign = {bytes.data(), n};
        } else if (kind == RequestKind::Credit || kind == RequestKind::RoyaltyCredit) {
            sign = {nullptr, c.signLen};  // not converted: no signature bytes
        }
        // trv_POS_SIGN has a single data argument, so the same text is offered as PIN data;
        // trv_POS_SIGN2 has a separate one. A null pointer or negative length becomes 0.
        const char* pinText = c.which == Export::Sign ? c.signData : c.passData;
        const int pinLen = c.which == Export::Sign ? c.signLen : c.passLen;
        // PIN data is binary after its index: taken by its length.
        pin = {reinterpret_cast<const uint8_t*>(pinText), pinText ? std::max(0, pinLen) : 0};
    }
    // Chooses between the plain handler and its signature or PIN variant. Kinds with one handler
    // ignore sign and pin.
    const bool pos = c.which == Export::Pos;
    switch (kind) {
    case RequestKind::Credit: return pos ? Proc_Credit_Msg(request, out) : Proc_Credit_Msg_Sign(request, out, sign);
    case RequestKind::Check: return Proc_Check_Msg(request, out);
    case RequestKind::China:
        if (pos)
            return Proc_ChinaBank_Msg(request, out);
        return c.which == Export::Sign ? Proc_ChinaBank_Msg_Sign(request, out, pin)
                                       : Proc_ChinaBank_Msg_Sign2(request, out, sign, pin);
    case RequestKind::Point: return pos ? Proc_Point_Msg(request, out) : Proc_Point_Msg_Sign(request, out, pin);
    case RequestKind::Membership: return Proc_Membership_Msg(request, out);
    case RequestKind::Receipt: return Proc_Receipt_Msg(request, out);
    case RequestKind::Start: return Proc_Start_Msg(request, out, !pos);
    case RequestKind::Prepay: return Proc_Prepay_Tran_Msg(request, out);
    case RequestKind::RoyaltyCredit:
        return pos ? Proc_Royalty_Credit_Msg(request, out) : Proc_Royalty_Credit_Msg_Sign(request, out, sign);
    case RequestKind::RoyaltyData: return Proc_Royalty_Data_Msg(request, out);
    // trv_POS_EMV has returned above, so EMV kinds arriving here came through another export and
    // are refused like an unknown code.
    case RequestKind::EmvCredit:
    case RequestKind::EmvCertificate:
    case RequestKind::None: break;
    }
    Log_Text_If(Code(Rc::Invalid), "(Error) Invalid POS Request Msg ! (HelmcorTran) [%s]", logged.c_str());
    return Code(Rc::Invalid);
}

// Lets the log show how long the data was without its content: "1234" with length 10 gives "****".
std::string stars(const char* text, int length)
{
    if (!text || length <= 0)
        return {};
    return std::string(strnlen(text, size_t(length)), '*');
}

// The common frame of the four exports. The settings must be read before registration and
// dispatch, and the reversal owner must be set before the handler runs, because the write-back
// afterwards uses it.
int runExport(const Call& c)
{
    // Cleared before the first possible return, so an early error does not leave an old answer in
    // the buffers. Null pointers are skipped here and refused further down.
    if (c.output)
        std::memset(c.output, 0, 4);
    if (c.issuerData)
        std::memset(c.issuerData, 0, 4);
    if (c.issuerLen)
        std::memset(c.issuerLen, 0, 4);
    Clear_Card_Security_States();
    // Lives until runExport returns, so settings, handler and the reversal write-back all run
    // under the same exchange.
    PortExchange exchange;
    if (int rc = exchange.begin())
        return rc;
    if (!c.input || !c.output || (c.which == Export::Emv && (!c.issuerData || !c.issuerLen)))
        return Code(Rc::Invalid);
    // The length is capped at one frame, so the scan for the terminator stops there.
    const std::string_view request(c.input, strnlen(c.input, kVanFrameSize));
    const bool perTerminal = c.which == Export::Sign || c.which == Export::Sign2;
    int rc = perTerminal ? Read_Inifile_MultiUser(request) : Read_Inifile(request);
    if (rc < 0)
        return rc;
    // The eight characters after the request code: "02001012345678" gives "12345678". The min
    // keeps substr from throwing when the request is shorter than six characters; the result is
    // then empty.
    const std::string terminal(request.substr(std::min<size_t>(6, request.size()), 8));
    // Empty for trv_POS and trv_POS_EMV, which use the common settings instead of a terminal's
    // own.
    Reversal_Owner() = perTerminal ? terminal : std::string();
    // A partial number counts as none: "0200101234" leaves this empty.
    Reversal_Terminal() = terminal.size() == 8 ? terminal : std::string();
    Register_Pos_Security(c.input, registrationExchange);
    const std::string logged = Logged_Request(request);
    const Settings& s = Library_Settings();
    switch (c.which) {
    case Export::Pos:
        Log_Text_If(0, "POS_RECV: system=%s, sign_port=%d, input_msg=%s", s.system.c_str(), s.signPort,
                    logged.c_str());
        break;
    case Export::Sign:
    case Export::Sign2:
        Log_Text_If(0, "POS_RECV: system=%s, input_msg=%s", s.system.c_str(), logged.c_str());
        Log_Text_If(0, "POS_RECV: sign_len=%d, sign_data=%s", c.signLen, stars(c.signData, c.signLen).c_str());
        if (c.which == Export::Sign2)
            Log_Text_If(0, "POS_RECV: pass_len=%d, pass_data=%s", c.passLen, stars(c.passData, c.passLen).c_str());
        break;
    case Export::Emv:
        Log_Text_If(0, "POS_RECV: system=%s, sign_port=%d, input_msg=%s, emv_len=%d", s.system.c_str(), s.signPort,
                    logged.c_str(), c.signLen);
        break;
    }
    bool refused = false;  // an argument refused before the handler: no result line
    // The reversal must reach the file on both paths. After an exception it is written first, then
    // the exception goes on to Guard_Export.
    try {
        rc = dispatch(c, request, logged, refused);
    } catch (...) {
        Write_Incomplete_Info(Reversal_Owner());
        throw;
    }
    // A reversal still pending goes back to the file for the next call.
    Write_Incomplete_Info(Reversal_Owner());
    if (Log_Flag() && !refused) {
        // The card number a host returns only masked.
        const std::string shown = Logged_Output(std::string_view(c.output, strnlen(c.output, kVanFrameSize)));
        Log_Text(0, "POS_SEND: rc=%d, output_msg=%s", rc, shown.c_str());
    }
    return rc;
}

}  // namespace

extern "C" {

// Like the exports below, only fills a Call and runs it behind Guard_Export, because an exception
// must not cross the C boundary.
TRV_API int trv_POS(const char* input_msg, char* output_msg)
{
    return Guard_Export("trv_POS", [&]() -> int { return runExport({Export::Pos, input_msg, output_msg}); });
}

// sign_data has two roles: a hexadecimal signature for the codes convertsSignature accepts, and
// PIN data for China and Point requests.
TRV_API int trv_POS_SIGN(const char* input_msg, const char* sign_data, int sign_len, char* output_msg)
{
    Call c{Export::Sign, input_msg, output_msg};
    c.signData = sign_data, c.signLen = sign_len;
    return Guard_Export("trv_POS_SIGN", [&]() -> int { return runExport(c); });
}

// Here the PIN data comes from pass_data, so a China request can carry a signature and a PIN
// together.
TRV_API int trv_POS_SIGN2(const char* input_msg, const char* sign_data, int sign_len, const char* pass_data,
                          int pass_len, char* output_msg)
{
    Call c{Export::Sign2, input_msg, output_msg};
    c.signData = sign_data, c.signLen = sign_len, c.passData = pass_data, c.passLen = pass_len;
    return Guard_Export("trv_POS_SIGN2", [&]() -> int { return runExport(c); });
}

// issuer_data and issuer_len are both output buffers and must not be null. They need room for
// kIssuerDataSize and kIssuerLenSize characters, as dispatch wraps them in spans of those sizes.
TRV_API int trv_POS_EMV(const char* input_msg, const char* emv_data, int emv_len, char* output_msg,
                        unsigned char* issuer_data, char* issuer_len)
{
    Call c{Export::Emv, input_msg, output_msg};
    c.signData = emv_data, c.signLen = emv_len, c.issuerData = issuer_data, c.issuerLen = issuer_len;
    return Guard_Export("trv_POS_EMV", [&]() -> int { return runExport(c); });
}

}  // extern "C"
