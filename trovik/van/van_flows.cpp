/*
 * Runs the multi-step VAN conversations: the terminal start, the key change, the random-key
 * registration and the cancel of an approval that arrived without its EOT. A flow builds a header
 * and request record from the caller's text, frames and sends it, and decodes the reply into a
 * record that the next request may draw on. Negative codes end a flow, while a positive exchange
 * result is the reply length. The pending reversal is shared state, kept in memory and in a
 * settings section; the owner and terminal strings must be set beforehand, as they name the
 * sections it is removed from.
 */
#include "trovik/van/van_flows.h"

#include "trovik/pad/pad_protocol.h"
#include "trovik/security/card_security.h"
#include "trovik/settings/keys.h"
#include "trovik/settings/settings.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/popup.h"
#include "trovik/support/result_codes.h"

#include <algorithm>
#include <memory>
#include <vector>
#include <openssl/crypto.h>

namespace trovik {

namespace {

// "개시 거래 중..." in the Korean code page.
constexpr char kStartProgress[] = "\xB0\xB3\xBD\xC3 \xB0\xC5\xB7\xA1 \xC1\xDF...";

// Ties the popup to a scope, so that the many early returns of Proc_Start_Msg close it too.
struct ProgressGuard {
    ProgressGuard() { Show_Progress_Popup(kStartProgress); }
    ~ProgressGuard() { Close_Progress_Popup(); }
};

// One exchange of a built record: frame, link, reply length or a code.
int exchangeRecord(VanRequestRecord& rec, std::span<uint8_t> reply, int* replyLength) {
    VanFrame frame;
    int rc = Decode_Request_Msg(frame, rec);
    if (rc < 0)
        return rc;
    return Com_Helmcor(frame, reply, replyLength);
}

std::string_view at(std::string_view r, size_t from, size_t width) {
    // substr throws when the start lies past the end, so a short text gives an empty view instead;
    // with 16 characters, at(r, 14, 4) gives the last 2.
    return from >= r.size() ? std::string_view() : r.substr(from, width);
}

}  // namespace

std::string& Reversal_Owner() {
    // One string for the whole process, handed out by reference so that an export can assign it
    // before Settle_Pending_Reversal reads it.
    static std::string owner;
    return owner;
}

std::string& Reversal_Terminal() {
    static std::string terminal;
    return terminal;
}

void Write_Incomplete_Info(std::string_view tid) {
    const PendingReversal& pending = Pending_Reversal();
    if (pending.length <= 0)
        return;
    // A failed write is not reported: the record stays in memory and the
    // export writes it again on return.
    Write_Pending_Reversal(tid, pending.bytes.data(), pending.length);
    // The record's head (reply code, date, approval and amount fields); the
    // rest is left out.
    std::string shown(pending.bytes.begin(), pending.bytes.begin() + std::min(pending.length, 38));
    Log_Text_If(0, "logging incomplete ! [%s]", shown.c_str());
}

void Settle_Pending_Reversal() {
    PendingReversal& pending = Pending_Reversal();
    if (pending.length <= 0)
        return;
    // The copy is taken before memory is wiped, because the removal from the other sections
    // further down compares against these bytes.
    const std::vector<uint8_t> settled(pending.bytes.begin(), pending.bytes.begin() + pending.length);
    if (!pending.bytes.empty())
        OPENSSL_cleanse(pending.bytes.data(), pending.bytes.size());
    pending = PendingReversal{};
    Log_Text_If(0, "Clear Reversal");
    const std::string& owner = Reversal_Owner();
    Remove_Pending_Reversal(owner);
    // The same record may stand in the common section too (the reversal step
    // writes it there for every export) or in the terminal's own section (a
    // per-terminal call wrote it back there): those copies go as well; a
    // different record there stays.
    for (const std::string& other : {std::string(), Reversal_Terminal()})
        if (other != owner)
            Remove_Pending_Reversal(other, settled.data(), int(settled.size()));
}

bool Reversed_Kind(std::string_view code) {
    // The listed approvals, and the EMV credit replies under the reply type
    // (0110 / 0410) as well as under the request type the list names.
    static constexpr std::string_view kKinds[] = {
        "021010", "021011", "043010", "043011", "021017", "043017", "021031", "043031", "021032", "021040",
        "021041", "043040", "043041", "010010", "040010", "011010", "041010"};
    for (std::string_view k : kKinds)
        if (code == k)
            return true;
    return false;
}

void Proc_Reversal_Msg(const uint8_t* reply, int length, const char* header36, const VanRequestRecord&,
                       VanReplyRecord& replyRec) {
    // The reply came without its EOT, so length is the count of bytes received, not a result code;
    // the record filled here tells whether there is an approval to take back.
    Decode_Response_Msg(reply, size_t(length), replyRec);
    if (!Reversed_Kind(replyRec.typeCode()) || !replyRec.approved())
        return;
    auto cancel = std::make_unique<VanRequestRecord>();
    Write_Reversal(header36, *cancel, replyRec);
    std::vector<uint8_t> answer(kVanFrameSize);
    int answerLength = 0;
    int rc = exchangeRecord(*cancel, answer, &answerLength);
    if (rc > 0) {
        // The host answered the cancel: settled.
        auto settled = std::make_unique<VanReplyRecord>();
        Decode_Response_Msg(answer.data(), size_t(rc), *settled);
    } else {
        // Also a reply without its EOT (-9): whether the host keeps the
        // cancel is not known, so the reversal stays pending and the next
        // request carries it again.
        Log_Text_If(rc, "Com_Helmcor Error ! (Proc_Reversal_Msg)");
    }
}

int Proc_RSA_Msg(std::string_view request) {
    char header[kHeaderTextSize + 1];
    Make_Van_Header(request, header);
    auto rec = std::make_unique<VanRequestRecord>();
    int rc = Decode_020096_Msg(request, header, *rec);
    if (rc < 0) {
        Log_Text_If(rc, "(Error) Decode_020096_Msg error ! (Proc_RSA_Msg)");
        return rc;
    }
    std::vector<uint8_t> reply(kVanFrameSize);
    // No received length is asked for, as nothing is reversed after a failed registration. On
    // success rc is the reply length, and the raw bytes go to Register_Server_Cert undecoded.
    rc = exchangeRecord(*rec, reply, nullptr);
    if (rc < 0) {
        Log_Text_If(rc, "(Error) Com_Helmcor Error 3 ! (Proc_Start_Msg)");
        return rc;
    }
    Register_Server_Cert(reply.data(), size_t(rc));
    return 1;
}

int Proc_Start_Msg(std::string_view request, std::span<char> out, bool multiUser) {
    Settings& s = Library_Settings();
    char caps[6] = "  XXX";
    if (s.signPort > 0) {
        int rc = Check_SignPad(s.signPort, caps);
        // NoSignKey does not stop the start, as the key exchange is still to come below; any other
        // negative pad result does.
        if (rc < 0 && rc != Code(Rc::NoSignKey)) {
            Show_Pad_Check_Message();
            return rc;
        }
    }
    ProgressGuard progress;
    char header[kHeaderTextSize + 1];
    Make_Van_Header(request, header);
    auto rec = std::make_unique<VanRequestRecord>();
    int rc = Decode_020090_Msg(request, header, *rec);
    if (rc < 0) {
        Log_Text_If(rc, "(Error) POS Request Message error ! (Proc_Start_Msg)");
        return rc;
    }
    // Cleared once the request has decoded and before anything is sent, so a malformed request
    // leaves the present states alone.
    Clear_Card_Security_States();
    std::vector<uint8_t> reply(kVanFrameSize);
    rc = exchangeRecord(*rec, reply, nullptr);
    if (rc < 0) {
        Log_Text_If(rc, "(Error) Com_Helmcor Error 1 ! (Proc_Start_Msg)");
        return rc;
    }
    auto startReply = std::make_unique<VanReplyRecord>();
    Decode_Response_Msg(reply.data(), size_t(rc), *startReply);
    std::string merchant;
    if (int e = Encode_021090_Msg(out, merchant, *startReply, s.system); e < 0)
        return e;
    // Characters 14 to 17 of the start output hold the reply code, so out needs at least 18
    // characters. A value other than 0000 is a refused start: the caller reads the refusal from
    // out, and no key exchange follows.
    if (std::string_view(out.data() + 14, 4) != "0000")
        return 1;

    char session[17] = {};
    // From here on out already holds an accepted start, so a later failure blanks its first 4
    // characters, wipes the session bytes and hands back the code.
    auto fail = [&](int code, const char* what) {
        OPENSSL_cleanse(session, sizeof session);
        Log_Text_If(code, "(Error) %s ! (Proc_Start_Msg)", what);
        std::fill_n(out.begin(), std::min<size_t>(4, out.size()), '\0');
        return code;
    };
    // The request record is reused for 020091. The session buffer passed here is needed again by
    // Encode_021091_Msg, so it has to live across the exchange.
    rc = Decode_020091_Msg(caps, header, *rec, *startReply, session);
    if (rc < 0)
        return fail(rc, "Decode_020091_Msg error");
    rc = exchangeRecord(*rec, reply, nullptr);
    if (rc < 0)
        return fail(rc, "Com_Helmcor Error 2");
    auto keyReply = std::make_unique<VanReplyRecord>();
    Decode_Response_Msg(reply.data(), size_t(rc), *keyReply);
    rc = Encode_021091_Msg(caps, *keyReply, session);
    OPENSSL_cleanse(session, sizeof session);
    if (rc < 0)
        return fail(rc, "Encode_021091_Msg error");
    // Written after the key exchange has succeeded, so a failed exchange leaves the stored start
    // info as it was. The registration comes later still, and its failure does not undo this
    // write.
    rc = multiUser ? Write_Start_Info_MultiUser(merchant) : Write_Start_Info(merchant);
    if (rc < 0)
        return fail(rc, "Write_Start_Info error");
    rc = Proc_RSA_Msg(request);
    if (rc < 0)
        return fail(rc, "Proc_RSA_Msg error");
    return 1;
}

int Key_Change(int comPort, std::string_view request, std::span<char> out) {
    char caps[6] = "  XXX";
    int rc = Check_SignPad(comPort, caps);
    if (rc < 0 && rc != Code(Rc::NoSignKey))
        return rc;
    std::string system(at(request, 14, 4));
    if (system != "REAL" && system != "TEST")
        return Code(Rc::Invalid);
    // Host and port come from the built-in pair for the system named in the request, not from the
    // stored settings.
    const std::string host = Builtin_Primary_Host(system);
    const int port = Builtin_Primary_Port(system);
    char header[kHeaderTextSize + 1];
    Make_Van_Header_Fixed(request, header);
    auto rec = std::make_unique<VanRequestRecord>();
    rc = Decode_KeyChange_Msg(request, header, *rec);
    if (rc < 0)
        return rc;
    VanFrame frame;
    std::vector<uint8_t> reply(kVanFrameSize);
    auto first = std::make_unique<VanReplyRecord>();
    if ((rc = Decode_Request_Msg(frame, *rec)) < 0 ||
        (rc = Com_Helmcor_MultiUser_TrvSignPad(host, port, frame, reply)) < 0)
        return rc;
    Decode_Response_Msg(reply.data(), size_t(rc), *first);
    if (!first->approved()) {
        return Encode_KeyChange_Failure(out, *first);
    }
    // Set after the first approval, so a refusal in the first step leaves the port in memory
    // unchanged; a failure in the second step does not put the old one back.
    Library_Settings().signPort = comPort;
    char session[17] = {};
    rc = Decode_020091_Msg(caps, header, *rec, *first, session);
    OPENSSL_cleanse(session, sizeof session);  // the key change keeps no keys
    if (rc < 0)
        return rc;
    if ((rc = Decode_Request_Msg(frame, *rec)) < 0 ||
        (rc = Com_Helmcor_MultiUser_TrvSignPad(host, port, frame, reply)) < 0)
        return rc;
    auto second = std::make_unique<VanReplyRecord>();
    Decode_Response_Msg(reply.data(), size_t(rc), *second);
    if (!second->approved()) {
        return Encode_KeyChange_Failure(out, *second);
    }
    rc = Encode_KeyChange_Msg(comPort, caps, out, *second);
    return rc < 0 ? rc : 1;
}

}  // namespace trovik
