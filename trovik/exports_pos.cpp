// The transaction exports trv_POS, trv_POS_SIGN, trv_POS_SIGN2 and
// trv_POS_EMV: their common frame (output cleared, port check, settings,
// registration, call log, hexadecimal arguments, dispatch by request code,
// the pending reversal written back, result log).
#include "trovik/include/trovik.h"

#include "trovik/security/card_security.h"
#include "trovik/serial/serial_port.h"
#include "trovik/settings/settings.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/result_codes.h"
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

enum class Kind { None, Credit, Check, China, Point, Membership, Receipt, Start, Prepay, RoyaltyCredit, RoyaltyData };

bool isOneOf(std::string_view code, std::initializer_list<std::string_view> list)
{
    for (std::string_view c : list)
        if (code == c)
            return true;
    return false;
}

// The handler family of a request code; the first matching row wins.
Kind kindOf(std::string_view code)
{
    if (isOneOf(code, {"020010", "042010", "020011", "042011", "020012", "042012", "020013", "020016"}))
        return Kind::Credit;
    if (code == "020015")
        return Kind::Check;
    if (isOneOf(code, {"020017", "042017"}))
        return Kind::China;
    if (isOneOf(code, {"020030", "020031", "042031", "020032", "042032"}))
        return Kind::Point;
    if (isOneOf(code, {"020033", "020034", "042034"}))
        return Kind::Membership;
    if (isOneOf(code, {"020040", "042040", "020041", "042041"}))
        return Kind::Receipt;
    if (code == "020090")
        return Kind::Start;
    if (isOneOf(code, {"050057", "050058", "050059"}))
        return Kind::Prepay;
    if (code.size() == 6) {
        const std::string_view type = code.substr(0, 4);
        if ((type == "0200" || type == "0420") && code[5] == '1')
            return Kind::RoyaltyCredit;
        if ((type == "0200" && code[5] >= '2' && code[5] <= '6') || code == "0420E2")
            return Kind::RoyaltyData;
    }
    return Kind::None;
}

// Request codes with a card field at 18-55.
bool hasCardField(std::string_view code)
{
    Kind k = kindOf(code);
    return k == Kind::Credit || k == Kind::China || k == Kind::Point || k == Kind::Membership ||
           k == Kind::Receipt || k == Kind::RoyaltyCredit || isOneOf(code, {"010010", "040010"});
}

// The request as the log may show it: of the card field (18-55) only the
// first six and last four digits of the number, "*" after its "=", and a PIN
// field (114-131 in the credit layout) longer than its marker as "*".
std::string loggedRequest(std::string_view r)
{
    std::string copy(r);
    const std::string_view code = r.substr(0, std::min<size_t>(6, r.size()));
    if (!hasCardField(code))
        return copy;
    if (copy.size() > 18) {
        size_t end = std::min<size_t>(56, copy.size());
        size_t eq = copy.find('=', 18);
        size_t numberEnd = eq != std::string::npos && eq < end ? eq : end;
        Mask_Card_Bytes(copy.data(), copy.size(), 18, numberEnd - 18);
        if (numberEnd < end)
            Mask_Bytes(copy.data(), copy.size(), numberEnd + 1, end - numberEnd - 1);
    }
    // The PIN field by layout: credit 114, points 89, credit with points 164.
    size_t pinAt = 114;
    if (kindOf(code) == Kind::Point)
        pinAt = 89;
    else if (isOneOf(code, {"020011", "042011"}))
        pinAt = 164;
    if (copy.size() > pinAt) {
        std::string_view pin = std::string_view(copy).substr(pinAt, 18);
        size_t used = pin.find_last_not_of(' ');
        if (used != std::string_view::npos && used + 1 > 2)
            Mask_Bytes(copy.data(), copy.size(), pinAt, pin.size());
    }
    // Points and membership layouts keep a second card (the points card) at
    // 56-93 in the with-points forms.
    if (isOneOf(code, {"020011", "042011", "020041", "042041"}) && copy.size() > 57)
        Mask_Card_Bytes(copy.data(), copy.size(), 57, std::min<size_t>(37, copy.size() - 57));
    return copy;
}

int registrationExchange(const char* request) { return Proc_RSA_Msg(request); }

// Which export runs: it decides the settings sections and the handlers.
enum class Export { Pos, Sign, Sign2, Emv };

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
    out.clear();
    if (!hex || length <= 0)
        return 0;
    const size_t bytes = size_t(length) / 2;
    if (bytes > limit) {
        Log_Text_If(kRcInvalid, "%s Length is long (%s_len : %d)", what, what[0] == 'S' ? "sign" : "emv", int(bytes));
        return kRcDataTooLong;
    }
    out.resize(bytes);
    int n = Hex_To_Bin(size_t(length), hex, out.data());
    if (n < 0) {
        Log_Text_If(kRcInvalid, "(Error) %s data is not hexadecimal", what);
        return kRcInvalid;
    }
    out.resize(size_t(n));
    return n;
}

bool convertsSignature(Export which, std::string_view code)
{
    if (kindOf(code) == Kind::RoyaltyCredit)
        return true;
    if (isOneOf(code, {"020010", "042010", "020011", "042011"}))
        return true;
    return which == Export::Sign2 && isOneOf(code, {"020017", "042017"});
}

int dispatch(const Call& c, std::string_view request, const std::string& logged, bool& refused)
{
    const std::string_view code = request.substr(0, std::min<size_t>(6, request.size()));
    char* out = c.output;
    std::vector<uint8_t> bytes;
    const bool emvCode = isOneOf(code, {"010010", "040010", "010078"});
    if (c.which == Export::Emv) {
        if (!emvCode) {
            Log_Text_If(kRcInvalid, "(Error) Invalid POS Request Msg ! (trv_POS_EMV) [%s]", logged.c_str());
            return kRcInvalid;
        }
        int n = hexArgument(c.signData, c.signLen, 512, "Emv", bytes);
        if (n < 0) {
            refused = true;
            return n;
        }
        CallerData emv{bytes.data(), n};
        int rc = code == "010078" ? Proc_EMV_TcIssuer_ScriptResult_Msg(request, out, emv)
                                  : Proc_EMV_Credit_Msg(request, out, emv, c.issuerData, c.issuerLen);
        OPENSSL_cleanse(bytes.data(), bytes.size());
        return rc;
    }
    const Kind kind = kindOf(code);
    CallerData sign, pin;
    if (c.which != Export::Pos) {
        if (convertsSignature(c.which, code) && c.signLen > 0) {
            int n = hexArgument(c.signData, c.signLen, 1024, "Sign", bytes);
            if (n < 0) {
                refused = true;
                return n;
            }
            sign = {bytes.data(), n};
        } else if (kind == Kind::Credit || kind == Kind::RoyaltyCredit) {
            sign = {nullptr, c.signLen};  // not converted: no signature bytes
        }
        const char* pinText = c.which == Export::Sign ? c.signData : c.passData;
        const int pinLen = c.which == Export::Sign ? c.signLen : c.passLen;
        // PIN data is binary after its index: taken by its length.
        pin = {reinterpret_cast<const uint8_t*>(pinText), pinText ? std::max(0, pinLen) : 0};
    }
    const bool pos = c.which == Export::Pos;
    switch (kind) {
    case Kind::Credit: return pos ? Proc_Credit_Msg(request, out) : Proc_Credit_Msg_Sign(request, out, sign);
    case Kind::Check: return Proc_Check_Msg(request, out);
    case Kind::China:
        if (pos)
            return Proc_ChinaBank_Msg(request, out);
        return c.which == Export::Sign ? Proc_ChinaBank_Msg_Sign(request, out, pin)
                                       : Proc_ChinaBank_Msg_Sign2(request, out, sign, pin);
    case Kind::Point: return pos ? Proc_Point_Msg(request, out) : Proc_Point_Msg_Sign(request, out, pin);
    case Kind::Membership: return Proc_Membership_Msg(request, out);
    case Kind::Receipt: return Proc_Receipt_Msg(request, out);
    case Kind::Start: return Proc_Start_Msg(request, out, !pos);
    case Kind::Prepay: return Proc_Prepay_Tran_Msg(request, out);
    case Kind::RoyaltyCredit:
        return pos ? Proc_Royalty_Credit_Msg(request, out) : Proc_Royalty_Credit_Msg_Sign(request, out, sign);
    case Kind::RoyaltyData: return Proc_Royalty_Data_Msg(request, out);
    case Kind::None: break;
    }
    Log_Text_If(kRcInvalid, "(Error) Invalid POS Request Msg ! (HelmcorTran) [%s]", logged.c_str());
    return kRcInvalid;
}

std::string stars(const char* text, int length)
{
    if (!text || length <= 0)
        return {};
    return std::string(strnlen(text, size_t(length)), '*');
}

int runExport(const Call& c)
{
    if (c.output)
        std::memset(c.output, 0, 4);
    if (c.issuerData)
        std::memset(c.issuerData, 0, 4);
    if (c.issuerLen)
        std::memset(c.issuerLen, 0, 4);
    Clear_Card_Security_States();
    PortExchange exchange;
    if (int rc = exchange.begin())
        return rc;
    if (!c.input || !c.output)
        return kRcInvalid;
    const std::string_view request(c.input, strnlen(c.input, kVanFrameSize));
    const bool perTerminal = c.which == Export::Sign || c.which == Export::Sign2;
    int rc = perTerminal ? Read_Inifile_MultiUser(request) : Read_Inifile(request);
    if (rc < 0)
        return rc;
    Reversal_Owner() = perTerminal ? std::string(request.substr(6, 8)) : std::string();
    Register_Pos_Security(c.input, registrationExchange);
    const std::string logged = loggedRequest(request);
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
    rc = dispatch(c, request, logged, refused);
    // A reversal still pending goes back to the file for the next call.
    Write_Incomplete_Info();
    if (Log_Flag() && !refused) {
        // The card number a host returns (credit output 73-91) only masked.
        std::string shown(c.output, strnlen(c.output, kVanFrameSize));
        const Kind k = kindOf(request.substr(0, 6));
        if (k == Kind::Credit || k == Kind::China || k == Kind::RoyaltyCredit || c.which == Export::Emv ||
            k == Kind::Point || k == Kind::Membership)
            Mask_Card_Bytes(shown.data(), shown.size(), 73, 19);
        Log_Text(0, "POS_SEND: rc=%d, output_msg=%s", rc, shown.c_str());
    }
    return rc;
}

}  // namespace

extern "C" {

TRV_API int trv_POS(const char* input_msg, char* output_msg)
{
    return runExport({Export::Pos, input_msg, output_msg});
}

TRV_API int trv_POS_SIGN(const char* input_msg, const char* sign_data, int sign_len, char* output_msg)
{
    Call c{Export::Sign, input_msg, output_msg};
    c.signData = sign_data, c.signLen = sign_len;
    return runExport(c);
}

TRV_API int trv_POS_SIGN2(const char* input_msg, const char* sign_data, int sign_len, const char* pass_data,
                          int pass_len, char* output_msg)
{
    Call c{Export::Sign2, input_msg, output_msg};
    c.signData = sign_data, c.signLen = sign_len, c.passData = pass_data, c.passLen = pass_len;
    return runExport(c);
}

TRV_API int trv_POS_EMV(const char* input_msg, const char* emv_data, int emv_len, char* output_msg,
                        unsigned char* issuer_data, char* issuer_len)
{
    Call c{Export::Emv, input_msg, output_msg};
    c.signData = emv_data, c.signLen = emv_len, c.issuerData = issuer_data, c.issuerLen = issuer_len;
    return runExport(c);
}

}  // extern "C"
