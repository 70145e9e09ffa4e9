/*
 * Carries a credit, check, points, membership, receipt, prepaid, partner or EMV transaction from
 * request text to output text. A Txn holds the working state and passes through similar steps:
 * header, decoder, PIN and signature where the kind has them, exchange with the host, and an
 * encoder, in several flows chosen by the reply's type code. The header must be built after a
 * rewrite of the request and before decoding, since the decoder takes it. A negative code from
 * decoding, PIN handling or the exchange ends the call before the output is encoded. The variants
 * with Sign in their name take signature or PIN bytes from the caller instead of the pad.
 */
#include "trovik/van/van_kinds.h"

#include "trovik/pad/pad_input.h"
#include "trovik/pad/pad_protocol.h"
#include "trovik/points/orvel_points.h"
#include "trovik/security/crypto.h"
#include "trovik/settings/settings.h"
#include "trovik/sign/signature.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/popup.h"
#include "trovik/support/result_codes.h"
#include "trovik/van/van_decoders.h"
#include "trovik/van/van_flows.h"
#include "trovik/van/van_message.h"

#include <memory>
#include <openssl/crypto.h>
#include <string>

namespace trovik {

namespace {

std::string_view at(std::string_view r, size_t from, size_t width)
{
    // Short requests are allowed: a start past the end gives an empty view where substr would
    // throw, and a partial field comes back shortened.
    return from >= r.size() ? std::string_view() : r.substr(from, width);
}

bool isOneOf(std::string_view code, std::initializer_list<std::string_view> list)
{
    for (std::string_view c : list)
        if (code == c)
            return true;
    return false;
}

// The log names of a handler: request, frame, exchange and PIN index lines.
struct Names {
    const char* request;
    const char* frame;
    const char* exchange;
    const char* pin;
};

// One transaction's working state.
struct Txn {
    Txn(std::string_view r, std::span<char> o, Names n) : request(r), out(o), names(n) {}
    // An owned copy, because pointsStep replaces the text; views from code() and tcode() point
    // into it and must be taken again after such a change.
    std::string request;
    std::span<char> out;
    Names names;
    char header[kHeaderTextSize + 1] = {};
    // Until a pad check fills it, this counts as a pad without PIN function: pinOnPad reads
    // caps[3] and refuses on X.
    char caps[6] = "  XXX";
    std::unique_ptr<VanRequestRecord> rec = std::make_unique<VanRequestRecord>();
    std::unique_ptr<VanReplyRecord> reply = std::make_unique<VanReplyRecord>();
    std::string_view code() const { return at(request, 0, 6); }
    std::string_view tcode() const { return at(request, 4, 2); }
};

int padCheck(int port, PadCaps caps)
{
    // Any negative result ends the transaction, NoSignKey included, unlike the terminal start,
    // which goes on after that one.
    int rc = Check_SignPad(port, caps);
    if (rc < 0)
        Show_Pad_Check_Message();
    return rc;
}

template <typename Decoder>
int decode(Txn& t, Decoder d, bool plainName = true)
{
    int rc = d(t.request, t.header, *t.rec);
    if (rc < 0)
        Log_Text_If(rc, plainName ? "POS Request Message error ! (%s)" : "(Error) POS Request Message error ! (%s)",
                    t.names.request);
    return rc;
}

int notServed(Txn& t, bool plainName = true)
{
    Log_Text_If(Code(Rc::Invalid), plainName ? "POS Request Message error ! (%s)" : "(Error) POS Request Message error ! (%s)",
                t.names.request);
    return Code(Rc::Invalid);
}

// The PIN entered on the pad: its index and block replace the PIN field.
int pinOnPad(Txn& t, int port, std::string_view amount)
{
    if (port <= 0)
        return Code(Rc::NoPinPort);
    // Tested before the PIN prompt, so a pad that cannot take or encipher a PIN gives its own code
    // without the customer being asked.
    if (t.caps[3] == 'X')
        return Code(Rc::NoPinFunction);
    if (t.caps[3] == 'N')
        return Code(Rc::NoPinKey);
    char index[2];
    uint8_t block[16];
    int rc = Pin_Pinpad(port, std::string(amount), index, block);
    if (rc < 0)
        return rc;
    // Two index characters and 16 block bytes make an 18-byte PIN field, the same layout clearPin
    // builds. The old content is replaced, so a "99" marker does not stay in front of the block.
    t.rec->f8.set(index, 2);
    t.rec->f8.append(block, 16);
    OPENSSL_cleanse(block, sizeof block);
    return 1;
}

// A clear PIN after "00" enciphered under the PIN working key (at most
// maxDigits of it); other PIN fields stay as they are.
int clearPin(Txn& t, size_t maxDigits)
{
    VanField<512>& f8 = t.rec->f8;
    if (f8.length <= 2 || f8.text().substr(0, 2) != "00")
        return 1;
    Settings& s = Library_Settings();
    // An index of "00" or an empty one means that no working key is held; without this test the
    // digits would be enciphered under an unset key.
    if (std::string_view(s.pinKeyIndex, 2) == "00" || s.pinKeyIndex[0] == 0) {
        Log_Text_If(Code(Rc::NoWorkingKey), "PIN Index error ! (%s)", t.names.pin);
        return Code(Rc::NoWorkingKey);
    }
    // Example: "00123456" has length 8, so with maxDigits 4 the smallest of 6, 4 and 16 is taken
    // and 1234 is enciphered; with maxDigits 16 it is all 6 digits. The cap of 16 keeps the copy
    // inside the block, whose remaining bytes start as zeros.
    const size_t n = std::min<size_t>({size_t(f8.length) - 2, maxDigits, 16});
    uint8_t block[16] = {};
    std::memcpy(block, f8.data + 2, n);
    int rc = Seed_Ecb(block, n, 16, s.pinWorkingKey, 1);
    if (rc < 0) {
        OPENSSL_cleanse(block, sizeof block);
        return Code(Rc::Cipher);
    }
    // The whole array is wiped, not just the first 18 bytes, since clear digits could otherwise
    // remain behind the new content.
    OPENSSL_cleanse(f8.data, sizeof f8.data);
    f8.set(s.pinKeyIndex, 2);
    f8.append(block, 16);
    OPENSSL_cleanse(block, sizeof block);
    return 1;
}

// The caller's signature into the signature block: "SIGN" and the bytes.
int callerSignature(Txn& t, CallerData sign)
{
    if (!sign.bytes || sign.count <= 0)
        return 1;  // no signature (also a count without bytes)
    // The 4 counts the "SIGN" marker. The length is tested before anything is written, so a
    // signature is stored whole or not at all.
    if (size_t(sign.count) + 4 > decltype(t.rec->sign)::kCapacity) {
        Log_Text_If(Code(Rc::DataTooLong), "Sign Length is long (sign_len : %d)", sign.count);
        return Code(Rc::DataTooLong);
    }
    t.rec->sign.set("SIGN");
    t.rec->sign.append(sign.bytes, size_t(sign.count));
    return 1;
}

// Frame, exchange (a reversal on -9 when asked), reply decoding.  1 or a
// negative code.
int exchange(Txn& t, bool reversal, bool withoutAck = false)
{
    VanFrame frame;
    int rc = Decode_Request_Msg(frame, *t.rec);
    if (rc < 0) {
        Log_Text_If(rc, "Card Security Error ! (%s)", t.names.frame);
        return rc;
    }
    std::vector<uint8_t> buffer(kVanFrameSize);
    // On a missing EOT rc is negative, so the number of bytes received has to come through length.
    // Com_Helmcor2 does not report one, so withoutAck should be combined with reversal off, as its
    // caller does.
    int length = 0;
    rc = withoutAck ? Com_Helmcor2(frame, buffer) : Com_Helmcor(frame, buffer, &length);
    if (rc < 0) {
        Log_Text_If(rc, "Com_Helmcor Error ! (%s)", t.names.exchange);
        // The cancel does not rescue the call: the caller still gets the code for the missing EOT,
        // whatever the host answers to the cancel.
        if (rc == Code(Rc::NoEot) && reversal)
            Proc_Reversal_Msg(buffer.data(), length, t.rec->header, *t.rec, *t.reply);
        return rc;
    }
    Decode_Response_Msg(buffer.data(), size_t(rc), *t.reply);
    return 1;
}

int creditChoice(Txn& t, bool partner)
{
    const std::string_view tc = t.reply->typeCode();
    if (partner)
        Copy_Card_Kind(*t.reply);
    int rc;
    // The amount sits 38 characters later in a points request, because Points_Request puts one
    // marker character and a 37-character number in front of it: 58 + 38 = 96. Partner requests go
    // through the plain credit decoder and keep the amount at 58.
    if (tc == "021011" || tc == "043011")
        rc = Encode_Credit_Point_Msg(at(t.request, partner ? 58 : 96, 12), t.out, *t.reply);
    else if (tc == "021030") {
        Encode_Point_Msg(at(t.request, 56, 12), t.out, *t.reply);
        rc = 1;
    } else
        rc = Encode_Credit_Msg(at(t.request, 58, 12), t.out, *t.reply);
    // Partner data goes with replies whose sixth character is 1: 021011 and 043011 get it, 021010
    // does not. It is appended after the encoder has filled out.
    if (partner && (tc.substr(0, 4) == "0210" || tc.substr(0, 4) == "0430") && tc.substr(5, 1) == "1")
        Append_Partners_Data(t.out, *t.reply);
    return rc;
}

int pointsChoice(Txn& t)
{
    const std::string_view tc = t.reply->typeCode();
    if (tc == "021041" || tc == "043041")
        Encode_Receipt_Point_Msg(at(t.request, 56, 12), t.out, *t.reply);
    else
        Encode_Point_Msg(at(t.request, 56, 12), t.out, *t.reply);
    return 1;
}

// The points step of a credit "020010" or cash receipt "020040": the
// request rewritten with the chosen number.  phone receives the number the
// points go to; false when the step is off for this call.
bool pointsStep(Txn& t, bool receipt, std::string& phone)
{
    const Settings& s = Library_Settings();
    const std::string original = t.request;
    // The number in the receipt request itself serves as the points number, so nobody is asked for
    // one; its trailing spaces are padding and are cut.
    if (receipt && s.pointsReceiptFlag) {
        phone = std::string(at(original, 19, 37));
        while (!phone.empty() && phone.back() == ' ')
            phone.pop_back();
        t.request = Points_Request(original, phone, true);
        return true;
    }
    // The result of this inquiry is not used, so a failed one does not keep the number from being
    // asked for.
    if (s.pointsMode == 2)
        Proc_Orvel_Inq_Msg(original);
    int rc = Proc_Input_OrvelInfo(s.signPort, at(original, 19, 37), phone, 120);
    // The step is optional: on a negative result the request stays as it came and the transaction
    // goes on without points.
    if (rc < 0) {
        phone.clear();
        return false;
    }
    if (rc == 1 && !phone.empty())
        t.request = Points_Request(original, phone, false);
    return true;
}

void storePoints(const Txn& t, std::string_view card, const std::string& phone)
{
    const std::string_view tc = t.reply->typeCode();
    // Cancel replies (043011, 043041) and other kinds are not stored, nor is anything without a
    // number.
    if (!phone.empty() && (tc == "021011" || tc == "021041"))
        Write_Orvel_File(card, phone, t.reply->f10.text().substr(0, 10));
}

}  // namespace

std::string Points_Request(std::string_view r, std::string_view phone, bool identity)
{
    // The rewrite turns 020010 into 020011 and 020040 into 020041, which later makes the callers
    // pick the points decoders. Any type other than 40 is treated as credit.
    const bool receipt = at(r, 4, 2) == "40";
    std::string out(at(r, 0, 4));
    out += receipt ? "41" : "11";
    std::string mid(at(r, 6, 50));
    mid.resize(50, ' ');
    out += mid;
    std::string number(identity ? at(r, 19, 37) : phone.substr(0, 37));
    number.resize(37, ' ');
    // With identity, the original character at 18 is repeated before the request's own number;
    // otherwise "@" stands before the given phone number. The number ends at 6 + 50 + 1 + 37 = 94,
    // where the copied fields begin.
    out += identity ? std::string(1, r.size() > 18 ? r[18] : ' ') : std::string("@");
    out += number;
    // Fields are padded to their full width, so a short request still gives the later ones their
    // fixed positions.
    auto copy = [&](size_t from, size_t width) {
        std::string part(at(r, from, width));
        part.resize(width, ' ');
        out += part;
    };
    if (receipt) {
        // Old characters 56 to 112 land at 94 to 150, so the amount moves from 57 to 95. The 12
        // spaces fill 151 to 162, and old character 113 follows at 163.
        copy(56, 57);
        out += std::string(12, ' ');
        copy(113, 1);
    } else {
        // Old characters 56 to 113 land at 94 to 151, so the amount moves from 58 to 96. The 12
        // spaces start at 152, characters 114 to 131 follow at 164 and character 133 at 182;
        // character 132 is not carried over.
        copy(56, 58);
        out += std::string(12, ' ');
        copy(114, 18);
        copy(133, 1);
    }
    // What followed the old layout (the extra amount) follows the new one.
    const size_t tail = receipt ? 114 : 134;
    // The tail lands at 183 in the credit layout and at 164 in the receipt layout; a request that
    // ends before it gets nothing added.
    if (r.size() > tail)
        out += r.substr(tail);
    return out;
}

// ---- credit ------------------------------------------------------------------

int Proc_Credit_Msg(std::string_view request, std::span<char> out)
{
    Txn t(request, out, {"Proc_Credit_Msg", "Proc_Credit_Msg", "Proc_Credit_Msg", "Proc_Credit_Msg"});
    const int port = Library_Settings().signPort;
    if (port > 0)
        if (int rc = padCheck(port, t.caps); rc < 0)
            return rc;
    std::string phone;
    bool points = false;
    // Must come before the header and the choice of decoder, which both work on the possibly
    // rewritten request: after a rewrite t.code() is 020011, no longer 020010.
    if (Library_Settings().pointsMode > 0 && t.code() == "020010")
        points = pointsStep(t, false, phone);
    Make_Van_Header(t.request, t.header);
    int rc;
    if (isOneOf(t.code(), {"020011", "042011"}))
        rc = decode(t, Decode_020011_Msg, false);
    else if (t.code() == "020013")
        rc = decode(t, Decode_020013_Msg, false);
    else if (isOneOf(t.code(), {"020010", "042010", "020012", "042012", "020016"}))
        rc = decode(t, Decode_020010_Msg, false);
    else
        rc = notServed(t, false);
    if (rc < 0)
        return rc;
    // A PIN field of exactly "99" asks for entry on the pad, and with no port set that fails with
    // NoPinPort. Other content goes to clearPin, which changes it if digits follow a leading "00".
    if (t.rec->f8.text() == "99") {
        if ((rc = pinOnPad(t, port, at(t.request, 58, 12))) < 0)
            return rc;
    } else if ((rc = clearPin(t, 16)) < 0) {
        return rc;
    }
    // The bitmap is made for types 10 and 11, under 0200 and 0420 alike; types 12, 13 and 16 go
    // without.
    if (port > 0 && (t.tcode() == "10" || t.tcode() == "11"))
        if ((rc = makeBitmap(port, *t.rec)) < 0)
            return rc;
    if ((rc = exchange(t, true)) < 0)
        return rc;
    rc = creditChoice(t, false);
    if (points)
        storePoints(t, at(request, 19, 37), phone);
    return rc;
}

int Proc_Credit_Msg_Sign(std::string_view request, std::span<char> out, CallerData sign)
{
    Txn t(request, out, {"Proc_Credit_Msg_Sign", "Proc_Credit_Msg_Sign", "Proc_Credit_Msg_Sign",
                         "Proc_Credit_Msg_Sign"});
    // A count without signature bytes is no signature.
    Make_Van_Header_Sign(t.request, sign.bytes ? sign.count : 0, t.header);
    int rc;
    if (isOneOf(t.code(), {"020011", "042011"}))
        rc = decode(t, Decode_020011_Msg);
    else if (t.code() == "020013")
        rc = decode(t, Decode_020013_Msg);
    else if (isOneOf(t.code(), {"020010", "042010", "020012", "042012", "020016"}))
        rc = decode(t, Decode_020010_Msg);
    else
        rc = notServed(t);
    // The order matters: the PIN is enciphered and the signature attached before exchange builds
    // the frame from the record, and the first negative code skips the rest.
    if (rc < 0 || (rc = clearPin(t, 16)) < 0 || (rc = callerSignature(t, sign)) < 0 ||
        (rc = exchange(t, true)) < 0)
        return rc;
    return creditChoice(t, false);
}

int Proc_Check_Msg(std::string_view request, std::span<char> out)
{
    Txn t(request, out, {"Proc_Check_Msg", "Proc_Check_Msg", "Proc_Check_Msg", "Proc_Check_Msg"});
    Make_Van_Header(t.request, t.header);
    int rc = t.code() == "020015" ? decode(t, Decode_020015_Msg) : notServed(t);
    if (rc < 0 || (rc = exchange(t, false)) < 0)
        return rc;
    Encode_Check_Msg(out, *t.reply);
    return 1;
}

// ---- China bank --------------------------------------------------------------

namespace {

Names chinaNames(const char* frame) {
    return {"Proc_ChinaBank_Msg", frame, "Proc_ChinaBank_Msg", "Proc_ChinaBank_Msg"};
}

int chinaDecode(Txn& t)
{
    return isOneOf(t.code(), {"020017", "042017"}) ? decode(t, Decode_020017_Msg) : notServed(t);
}

// The caller's PIN data: it must begin "99"; its first 18 bytes become the
// PIN field.
int callerPin(Txn& t, CallerData pin)
{
    if (!pin.bytes || pin.count < 18 || pin.bytes[0] != '9' || pin.bytes[1] != '9')
        return Code(Rc::PortNotOpen);  // -3: the PIN field is not the pad's
    t.rec->f8.set(pin.bytes, 18);
    return 1;
}

}  // namespace

int Proc_ChinaBank_Msg(std::string_view request, std::span<char> out)
{
    Txn t(request, out, chinaNames("Proc_ChinaBank_Msg"));
    const int port = Library_Settings().signPort;
    if (port > 0)
        if (int rc = padCheck(port, t.caps); rc < 0)
            return rc;
    Make_Van_Header(t.request, t.header);
    int rc = chinaDecode(t);
    // The PIN is asked for whatever the PIN field holds. Since pinOnPad refuses a port of 0 or
    // less, makeBitmap is reached with a port above 0.
    if (rc < 0 || (rc = pinOnPad(t, port, at(t.request, 58, 12))) < 0 || (rc = makeBitmap(port, *t.rec)) < 0 ||
        (rc = exchange(t, true)) < 0)
        return rc;
    return Encode_Credit_Msg(at(t.request, 58, 12), out, *t.reply);
}

int Proc_ChinaBank_Msg_Sign(std::string_view request, std::span<char> out, CallerData pin)
{
    Txn t(request, out, chinaNames("Proc_ChinaBank_Msg_Sign"));
    Make_Van_Header(t.request, t.header);
    int rc = chinaDecode(t);
    if (rc < 0 || (rc = callerPin(t, pin)) < 0 || (rc = exchange(t, true)) < 0)
        return rc;
    return Encode_Credit_Msg(at(t.request, 58, 12), out, *t.reply);
}

int Proc_ChinaBank_Msg_Sign2(std::string_view request, std::span<char> out, CallerData sign, CallerData pin)
{
    Txn t(request, out, chinaNames("Proc_ChinaBank_Msg_Sign"));
    Make_Van_Header_Sign(t.request, sign.bytes ? sign.count : 0, t.header);
    int rc = chinaDecode(t);
    if (rc < 0 || (rc = callerPin(t, pin)) < 0)
        return rc;
    // Here the signature is required, whereas callerSignature alone would accept a missing one and
    // return 1. The PIN is checked first, so its code is returned when both are missing.
    if (!sign.bytes || sign.count < 1)
        return Code(Rc::NoSignData);
    if ((rc = callerSignature(t, sign)) < 0 || (rc = exchange(t, true)) < 0)
        return rc;
    return Encode_Credit_Msg(at(t.request, 58, 12), out, *t.reply);
}

// ---- points and membership ----------------------------------------------------

namespace {

const Names kPointNames = {"Proc_Point_Msg", "Proc_Point_Msg", "Proc_Point_Msg", "Proc_Point_Msg"};

int pointDecode(Txn& t)
{
    Make_Van_Header(t.request, t.header);
    return isOneOf(t.code(), {"020030", "020031", "042031", "020032", "042032"}) ? decode(t, Decode_020030_Msg)
                                                                               : notServed(t);
}

}  // namespace

int Proc_Point_Msg(std::string_view request, std::span<char> out)
{
    Txn t(request, out, kPointNames);
    int rc = pointDecode(t);
    if (rc < 0)
        return rc;
    // Type 32 is the one kind with PIN handling here; for the others field 8 goes out as decoded.
    if (t.tcode() == "32") {
        if (t.rec->f8.text() == "99") {
            // The pad is checked whatever SIGN_PORT holds.
            const int port = Library_Settings().signPort;
            if ((rc = padCheck(port, t.caps)) < 0)
                return rc;
            if (t.caps[3] == 'X')
                return Code(Rc::NoPinFunction);
            if (t.caps[3] == 'N')
                return Code(Rc::NoPinKey);
            if ((rc = pinOnPad(t, port, at(t.request, 56, 12))) < 0)
                return rc;
        } else if ((rc = clearPin(t, 4)) < 0) {
            return rc;
        }
    }
    // 020030 asks for no reversal. For the other kinds a missing EOT leads to a cancel if the
    // reply is an approval that Reversed_Kind lists.
    if ((rc = exchange(t, t.code() != "020030")) < 0)
        return rc;
    return pointsChoice(t);
}

int Proc_Point_Msg_Sign(std::string_view request, std::span<char> out, CallerData pin)
{
    Txn t(request, out, kPointNames);
    int rc = pointDecode(t);
    if (rc < 0)
        return rc;
    if (t.tcode() == "32") {
        if (t.rec->f8.text() == "99") {
            // The caller supplies what the pad would have given, a PIN field of 18 bytes; longer
            // data is cut to that.
            if (!pin.bytes || pin.count < 18)
                return Code(Rc::Invalid);
            t.rec->f8.set(pin.bytes, 18);
        } else if ((rc = clearPin(t, 4)) < 0) {
            return rc;
        }
    }
    if ((rc = exchange(t, t.code() != "020030")) < 0)
        return rc;
    return pointsChoice(t);
}

int Proc_Membership_Msg(std::string_view request, std::span<char> out)
{
    Txn t(request, out, {"Proc_Membership_Msg", "Proc_Membersip_Msg", "Proc_Membersip_Msg", ""});
    Make_Van_Header(t.request, t.header);
    int rc = isOneOf(t.code(), {"020033", "020034", "042034"}) ? decode(t, Decode_020033_Msg) : notServed(t);
    if (rc < 0 || (rc = exchange(t, t.code() != "020033")) < 0)
        return rc;
    Encode_Membership_Msg(at(t.request, 56, 12), out, *t.reply);
    return 1;
}

// ---- cash receipt and prepaid ---------------------------------------------------

int Proc_Receipt_Msg(std::string_view request, std::span<char> out)
{
    Txn t(request, out, {"Proc_Receipt_Msg", "Proc_Receipt_Msg", "Proc_Receipt_Msg", ""});
    std::string phone;
    bool points = false;
    // The rewrite has to precede the header here too. No pad check has run: pointsStep takes the
    // number from the request or asks for it through the stored port.
    if (Library_Settings().pointsMode > 0 && t.code() == "020040")
        points = pointsStep(t, true, phone);
    Make_Van_Header(t.request, t.header);
    int rc;
    if (isOneOf(t.code(), {"020041", "042041"}))
        rc = decode(t, Decode_020041_Msg);
    else if (isOneOf(t.code(), {"020040", "042040"}))
        rc = decode(t, Decode_020040_Msg);
    else
        rc = notServed(t);
    if (rc < 0 || (rc = exchange(t, true)) < 0)
        return rc;
    const std::string_view tc = t.reply->typeCode();
    // 95 is the plain receipt position 57 moved on by the 38 characters that the points layout
    // inserts.
    if (tc == "021041" || tc == "043041")
        Encode_Receipt_Point_Msg(at(t.request, 95, 12), out, *t.reply);
    else
        Encode_Receipt_Msg(at(t.request, 57, 12), out, *t.reply);
    if (points)
        storePoints(t, at(request, 19, 37), phone);
    return 1;
}

int Proc_Prepay_Tran_Msg(std::string_view request, std::span<char> out)
{
    Txn t(request, out, {"Proc_Prepay_Tran_Msg", "Proc_Prepay_Tran_Msg", "Proc_Tmondy_Tran_Msg", ""});
    Make_Van_Header(t.request, t.header);
    int rc = isOneOf(t.code(), {"050057", "050058", "050059"}) ? decode(t, Decode_050057_Msg) : notServed(t);
    // These messages go through Com_Helmcor2, and a missing EOT leads to no cancel.
    if (rc < 0 || (rc = exchange(t, false, true)) < 0)
        return rc;
    Encode_Prepay_Msg(out, *t.reply);
    return 1;
}

// ---- partner credit and data --------------------------------------------------------

namespace {

const Names kRoyaltyNames = {"Proc_Royalty_Credit_Msg", "Proc_Royalty_Credit_Msg", "Proc_Royalty_Credit_Msg",
                             "Proc_Royalty_Credit_Msg"};

int royaltyDecode(Txn& t)
{
    int rc = decode(t, Decode_020010_Msg);
    if (rc < 0)
        return rc;
    // The partner data is added to the record that the credit decoder has just filled, so it is
    // read after that decoder has succeeded.
    rc = Decode_Partners_Data(t.request, *t.rec);
    if (rc < 0)
        Log_Text_If(rc, "POS Partners Data error ! (Proc_Royalty_Credit_Msg)");
    return rc;
}

}  // namespace

int Proc_Royalty_Credit_Msg(std::string_view request, std::span<char> out)
{
    Txn t(request, out, kRoyaltyNames);
    const int port = Library_Settings().signPort;
    if (port > 0)
        if (int rc = padCheck(port, t.caps); rc < 0)
            return rc;
    Make_Van_Header(t.request, t.header);
    int rc = royaltyDecode(t);
    if (rc < 0)
        return rc;
    if (t.rec->f8.text() == "99") {
        if ((rc = pinOnPad(t, port, at(t.request, 58, 12))) < 0)
            return rc;
    } else if ((rc = clearPin(t, 16)) < 0) {
        return rc;
    }
    // Unlike in Proc_Credit_Msg no type is tested: with a port set, the bitmap is made for
    // whatever request decoded.
    if (port > 0 && (rc = makeBitmap(port, *t.rec)) < 0)
        return rc;
    if ((rc = exchange(t, true)) < 0)
        return rc;
    return creditChoice(t, true);
}

int Proc_Royalty_Credit_Msg_Sign(std::string_view request, std::span<char> out, CallerData sign)
{
    Txn t(request, out, kRoyaltyNames);
    Make_Van_Header_Sign(t.request, sign.bytes ? sign.count : 0, t.header);
    int rc = royaltyDecode(t);
    if (rc < 0 || (rc = clearPin(t, 16)) < 0 || (rc = callerSignature(t, sign)) < 0 ||
        (rc = exchange(t, true)) < 0)
        return rc;
    return creditChoice(t, true);
}

int Proc_Royalty_Data_Msg(std::string_view request, std::span<char> out)
{
    Txn t(request, out, {"Proc_Royalty_Data_Msg", "Proc_Royalty_Data_Msg", "Proc_Royalty_Data_Msg", ""});
    Make_Van_Header(t.request, t.header);
    int rc = decode(t, Decode_Royalty_Data_Msg);
    if (rc < 0 || (rc = exchange(t, false)) < 0)
        return rc;
    Copy_Card_Kind(*t.reply);
    Encode_Royalty_Data_Msg(out, *t.reply);
    return 1;
}

// ---- EMV -------------------------------------------------------------------------------

int Proc_EMV_Credit_Msg(std::string_view request, std::span<char> out, CallerData emv, std::span<uint8_t> issuerData,
                        std::span<char> issuerLen)
{
    Txn t(request, out, {"Proc_EMV_Credit_Msg", "Proc_EMV_Credit_Msg", "Proc_EMV_Credit_Msg", ""});
    const int port = Library_Settings().signPort;
    if (port > 0)
        if (int rc = padCheck(port, t.caps); rc < 0)
            return rc;
    Make_Van_Header(t.request, t.header);
    int rc = isOneOf(t.code(), {"010010", "040010"}) ? decode(t, Decode_010010_Msg, false) : notServed(t, false);
    if (rc < 0)
        return rc;
    if (port > 0 && (t.tcode() == "10" || t.tcode() == "11") && (rc = makeBitmap(port, *t.rec)) < 0)
        return rc;
    // The EMV bytes after what the PIN field holds, all or nothing.
    if (emv.count > 0) {
        // Field 8 gets no PIN handling in this flow, so the EMV bytes simply follow its decoded
        // content: 18 bytes held and 200 given make a total of 218, which must fit the capacity.
        // Testing the sum first keeps a partial block from being sent.
        const int total = t.rec->f8.length + emv.count;
        if (!emv.bytes || size_t(total) > decltype(t.rec->f8)::kCapacity) {
            Log_Text_If(Code(Rc::Invalid), "Emv Length is long (emv_len : %d)", total);
            return Code(Rc::Invalid);
        }
        t.rec->f8.append(emv.bytes, size_t(emv.count));
    }
    if ((rc = exchange(t, true)) < 0)
        return rc;
    return Encode_EMV_Credit_Msg(at(t.request, 58, 12), out, *t.reply, issuerData, issuerLen);
}

int Proc_EMV_TcIssuer_ScriptResult_Msg(std::string_view request, std::span<char> out, CallerData emv)
{
    Txn t(request, out, {"Proc_EMV_TcIssuer_ScriptResult_Msg", "Proc_EMV_TcIssuer_ScriptResult_Msg",
                         "Proc_EMV_TcIssuer_ScriptResult_Msg", ""});
    Make_Van_Header(t.request, t.header);
    // This decoder takes the EMV bytes as well, so it does not fit the decode helper and the
    // logging is repeated below. A negative count is raised to 0, since converted to size_t it
    // would become a huge length.
    int rc = t.code() == "010078" ? Decode_010078_Msg(t.request, emv.bytes, size_t(std::max(0, emv.count)),
                                                      t.header, *t.rec)
                                  : Code(Rc::Invalid);
    if (rc < 0) {
        Log_Text_If(rc, "POS Request Message error ! (%s)", t.names.request);
        return rc;
    }
    if ((rc = exchange(t, false)) < 0)
        return rc;
    Encode_EMV_TcIssuer_Msg(out, *t.reply);
    return 1;
}

}  // namespace trovik
