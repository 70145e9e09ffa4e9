// Stand-in web-office SMS library.
//
// HiworksBillAPI_GetParam answers the two methods of the desk:
//   sms_remain_check  <HiworksBillData><result>OK</result><shared>N</shared></HiworksBillData>
//                     N = WEB_OFFICE_STANDIN_REMAIN (default 1000) less the
//                     messages accepted so far by this process
//   sms_send          <result>OK</result>, or <result>FAIL</result> with a
//                     <message> when the receiver is refused
// Environment:
//   WEB_OFFICE_STANDIN_JOURNAL  file that gets one line per call (appended)
//   WEB_OFFICE_STANDIN_FAIL     "*" refuses every send; otherwise a list of
//                               receivers separated by "," that are refused;
//                               "null" makes every call return no reply
//   WEB_OFFICE_STANDIN_REMAIN   the starting count
// Journal lines: "<function> domain=<d> user=<u> partner=<p> key=<set|empty>
// request=<request>" with "\" written "\\" and line breaks "\n" and "\r".
// The link key itself is never written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

long g_accepted = 0;
thread_local std::string g_reply;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string escaped(const char* s) {
    std::string out;
    for (const char* p = s ? s : ""; *p; ++p) {
        if (*p == '\\')
            out += "\\\\";
        else if (*p == '\n')
            out += "\\n";
        else if (*p == '\r')
            out += "\\r";
        else
            out += *p;
    }
    return out;
}

void journal(const char* function, const char* domain, const char* user, const char* partner, const char* key,
             const char* request) {
    const std::string path = env("WEB_OFFICE_STANDIN_JOURNAL");
    if (path.empty())
        return;
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f)
        return;
    std::string line = std::string(function) + " domain=" + escaped(domain) + " user=" + escaped(user);
    if (partner)
        line += " partner=" + escaped(partner);
    line += std::string(" key=") + (key && *key ? "set" : "empty");
    if (request)
        line += " request=" + escaped(request);
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}

std::string between(const std::string& s, const std::string& open, const std::string& close) {
    const auto a = s.find(open);
    if (a == std::string::npos)
        return {};
    const auto b = s.find(close, a + open.size());
    return b == std::string::npos ? std::string() : s.substr(a + open.size(), b - a - open.size());
}

bool refused(const std::string& receiver) {
    const std::string fail = env("WEB_OFFICE_STANDIN_FAIL");
    if (fail == "*")
        return true;
    std::string list = "," + fail + ",";
    return !receiver.empty() && list.find("," + receiver + ",") != std::string::npos;
}

}  // namespace

EXPORT const char* HiworksBillAPI_GetParam(const char* request, const char* domain, const char* key,
                                           const char* user, const char* partner) {
    journal("GetParam", domain, user, partner, key, request);
    if (env("WEB_OFFICE_STANDIN_FAIL") == "null")
        return nullptr;
    const std::string r = request ? request : "";
    const std::string method = between(r, "<method>", "</method>");
    const std::string head = "<?xml version='1.0' encoding='UTF-8'?><HiworksBillData>";
    if (method == "sms_remain_check") {
        const std::string start = env("WEB_OFFICE_STANDIN_REMAIN");
        const long n = (start.empty() ? 1000 : std::atol(start.c_str())) - g_accepted;
        g_reply = head + "<result>OK</result><shared>" + std::to_string(n) + "</shared></HiworksBillData>";
    } else if (method == "sms_send") {
        const std::string receiver = between(r, "<sms_receiver>", "</sms_receiver>");
        if (!domain || !*domain || !key || !*key) {
            g_reply = head + "<result>FAIL</result><message>account</message></HiworksBillData>";
        } else if (refused(receiver)) {
            g_reply = head + "<result>FAIL</result><message>refused " + receiver + "</message></HiworksBillData>";
        } else {
            ++g_accepted;
            g_reply = head + "<result>OK</result></HiworksBillData>";
        }
    } else {
        g_reply = head + "<result>FAIL</result><message>method</message></HiworksBillData>";
    }
    return g_reply.c_str();
}

EXPORT void HiworksBillAPI_SMSSearch(const char* key, const char* user, const char* domain) {
    journal("SMSSearch", domain, user, nullptr, key, nullptr);
}

EXPORT void HiworksBillAPI_WebSearch(const char* key, const char* user, const char* domain) {
    journal("WebSearch", domain, user, nullptr, key, nullptr);
}
