/*
 * Cuts a host reply into numbered fields and turns them into fixed-width text for the caller.
 * Split_Reply fills a VanReplyRecord from the raw frame, and the Encode functions then read that
 * record, blank-fill a text of known length, write columns into it and copy it out after a size
 * test. Replies that carry keys take another path: their blocks are measured, loaded into the pad
 * and, for 021091, deciphered into the shared Library_Settings. A record must be split before it
 * is encoded, and the session key made for the 020091 request must still be held when its reply
 * arrives.
 */
#include "trovik/van/van_message.h"

#include "trovik/pad/pad_protocol.h"
#include "trovik/security/crypto.h"
#include "trovik/settings/settings.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/result_codes.h"
#include "trovik/van/van_flows.h"

#include <chrono>
#include <memory>
#include <openssl/crypto.h>
#include <thread>

namespace trovik {

namespace {

// An ETX byte ends the reply when it is met in this field; in a lower field the same byte value is
// taken as data.
constexpr int kLastField = 17;

// Stores field n (0 = header); a field over its capacity is cut and logged.
void store(VanReplyRecord& rec, int n, const uint8_t* data, size_t count) {
    // The header is cut to kHeaderTextSize without a log line, and headerLength keeps the stored
    // count, not the received one.
    if (n == 0) {
        size_t k = std::min(count, kHeaderTextSize);
        std::memcpy(rec.header, data, k);
        rec.headerLength = int(k);
        return;
    }
    bool whole = true;
    switch (n) {
    case 1: whole = rec.f1.set(data, count); break;
    case 2: whole = rec.f2.set(data, count); break;
    case 3: whole = rec.f3.set(data, count); break;
    case 4: whole = rec.f4.set(data, count); break;
    case 5: whole = rec.f5.set(data, count); break;
    case 6: whole = rec.f6.set(data, count); break;
    case 7: whole = rec.f7.set(data, count); break;
    case 8: whole = rec.f8.set(data, count); break;
    case 9: whole = rec.f9.set(data, count); break;
    case 10: whole = rec.f10.set(data, count); break;
    case 11: whole = rec.f11.set(data, count); break;
    case 12: whole = rec.f12.set(data, count); break;
    case 13: whole = rec.f13.set(data, count); break;
    case 14: whole = rec.f14.set(data, count); break;
    case 15: whole = rec.f15.set(data, count); break;
    case 16: whole = rec.f16.set(data, count); break;
    case 17: whole = rec.f17.set(data, count); break;
    default: break;
    }
    if (!whole)
        Log_Text_If(0, "reply field %d of %d bytes cut to its capacity (Decode_Response_Msg)", n, int(count));
}

// The binary block that follows the FS ending field `ended` of an approved
// start reply: its size, or 0.
size_t binaryAfter(const VanReplyRecord& rec, int ended, int* target) {
    if (!rec.approved())
        return 0;
    // The length of field 8 tells the size of the key behind it: four characters mean 256 bytes,
    // another length means 128. Field 8 must therefore be in the record before this is asked.
    if (rec.typeCode() == "021090" && ended == 8) {
        *target = 9;
        return rec.f8.length == 4 ? 256 : 128;
    }
    // The blocks are 16 bytes for field 8, 16 for field 10 and 18 for field 11, the sizes
    // keyBlocksPresent asks for. Raw key bytes can equal FS, so they are taken by size and not by
    // looking for a separator.
    if (rec.typeCode() == "021091") {
        *target = ended + 1;
        if (ended == 7 || ended == 9)
            return 16;
        if (ended == 10)
            return 18;
    }
    return 0;
}

// Replaces as many characters as the cut value has, so blanks behind a short value stay and the
// length of out is unchanged. The column must lie inside out: past its end the text would grow and
// no longer have its fixed length.
void fillText(std::string& out, size_t pos, size_t width, std::string_view v) {
    v = v.substr(0, width);
    out.replace(pos, v.size(), v);
}

// Columns: type 0-5, field 1 at 6-13, reply code 14-17, field 2 at 18-21, field 3 at 22-33, field
// 4 at 34-48. Callers that need a longer layout resize the result, which keeps these 49 characters
// in front.
std::string head(const VanReplyRecord& rec, bool withField2 = true) {
    std::string o(49, ' ');
    fillText(o, 0, 6, rec.typeCode());
    fillText(o, 6, 8, rec.f1.text());
    fillText(o, 14, 4, rec.replyCode());
    if (withField2)
        fillText(o, 18, 4, rec.f2.text());
    fillText(o, 22, 12, rec.f3.text());
    fillText(o, 34, 15, rec.f4.text());
    return o;
}

// "%-6s" type, "%-8s" field 1, reply code: the 18-character head.
std::string shortHead(const VanReplyRecord& rec) { return head(rec).substr(0, 18); }

// An out too short for a text of n bytes and its NUL: refused, with an
// empty text in out when it has room for the NUL.
bool refusedShort(std::span<char> out, size_t n) {
    // Strictly greater, to leave room for the NUL: a layout of 304 characters needs an out of at
    // least 305.
    if (out.size() > n)
        return false;
    if (!out.empty())
        out[0] = 0;
    Log_Text_If(Code(Rc::Invalid), "(Error) output of %d bytes too short for %d (VAN output)", int(out.size()),
                int(n + 1));
    return true;
}

// Writes the text to out with its NUL; the first character of field 16 at
// flagPos, where a NUL ends the text.  1, or Rc::Invalid for a short out.
int finish(std::span<char> out, std::string text, long flagPos = -1, const VanReplyRecord* rec = nullptr) {
    // The copy below goes by size, so the text behind a NUL flag still reaches out, although a
    // reader of C strings stops at the flag.
    if (flagPos >= 0 && rec)
        text[size_t(flagPos)] = rec->f16.empty() ? '\0' : char(rec->f16.data[0]);
    if (refusedShort(out, text.size()))
        return Code(Rc::Invalid);
    std::memcpy(out.data(), text.data(), text.size());
    out[text.size()] = 0;
    return 1;
}

// Gives 2 for an approved reply whose field 16 starts with 'S' or 'T', otherwise 1. A declined
// reply also gives 1, so the result does not tell approval from refusal.
int approvalResult(const VanReplyRecord& rec) {
    if (rec.approved() && !rec.f16.empty() && (rec.f16.data[0] == 'S' || rec.f16.data[0] == 'T'))
        return 2;
    return 1;
}

// Left-aligned in exactly 12 characters: "5000" gets eight blanks behind it, and a text of 15
// loses its last three.
std::string amountText(std::string_view amount) {
    std::string a(amount.substr(0, 12));
    a.resize(12, ' ');
    return a;
}

// After the head come field 5 at 49, the amount at 61, field 6 at 73, field 7 at 92, field 8 at
// 112, the message at 127, the field 16 flag at 175 and the print lines at 176-303. An approval
// leaves the message blank; a refusal leaves the other columns blank apart from head, amount and
// flag.
int creditLayout(std::string_view amount, std::span<char> out, const VanReplyRecord& rec) {
    std::string o = head(rec);
    o.resize(304, ' ');
    fillText(o, 61, 12, amountText(amount));
    if (rec.approved()) {
        fillText(o, 49, 12, rec.f5.text());
        fillText(o, 73, 19, rec.f6.text());
        fillText(o, 92, 20, rec.f7.text());
        fillText(o, 112, 15, rec.f8.text());
        fillText(o, 176, 128, Get_Reply_Lines(rec));
    } else {
        fillText(o, 127, 48, Get_Reply_Message(rec));
    }
    return finish(out, o, 175, &rec);
}

// Layouts with the points columns (field 11, 10, 12, 13, 14 from `pointsAt`).
int pointsLayout(std::string_view amount, std::span<char> out, const VanReplyRecord& rec, size_t total,
                 size_t amountAt, bool field5, bool field6and8, size_t pointsAt, int pointColumns, size_t msgAt) {
    // The callers' total is msgAt + 177: 48 for the message, 1 for the flag and 128 for the print
    // lines. With msgAt 185 that makes 362. Change one of the numbers in a call and the others
    // have to follow.
    std::string o = head(rec);
    o.resize(total, ' ');
    fillText(o, amountAt, 12, amountText(amount));
    if (rec.approved()) {
        if (field5)
            fillText(o, 49, 12, rec.f5.text());
        if (field6and8) {
            size_t p = amountAt + 12;
            if (amountAt == 61 && field5) {  // credit with points: 6, 7, 8
                fillText(o, 73, 19, rec.f6.text());
                fillText(o, 92, 20, rec.f7.text());
                fillText(o, 112, 15, rec.f8.text());
            } else {
                // Without field 5 the columns move up and field 7 has none: an amount at 49 puts
                // field 6 at 61 and field 8 at 80, which ends at 95, where the points begin.
                fillText(o, p, 19, rec.f6.text());
                fillText(o, p + 19, 15, rec.f8.text());
            }
        }
        // The order of the columns differs from the field numbers, and pointColumns counts from
        // the front: 5 takes 58 characters, 2 takes fields 11 and 10 in 22 characters, 0 takes
        // none.
        const std::string_view cols[] = {rec.f11.text(), rec.f10.text(), rec.f12.text(), rec.f13.text(),
                                         rec.f14.text()};
        const size_t widths[] = {12, 10, 12, 12, 12};
        size_t p = pointsAt;
        for (int i = 0; i < pointColumns; ++i) {
            fillText(o, p, widths[i], cols[i]);
            p += widths[i];
        }
        fillText(o, msgAt + 49, 128, Get_Reply_Lines(rec));
    } else {
        fillText(o, msgAt, 48, Get_Reply_Message(rec));
    }
    return finish(out, o, long(msgAt + 48), &rec);
}

}  // namespace

// Walks the frame once, storing a field when the FS behind it is met. The record is cleared first,
// so a frame that is null, empty or does not start with STX gives an empty record. When secrets is
// given, it receives the offset and size of the binary blocks, counted from the start of the
// frame.
void Split_Reply(const uint8_t* frame, size_t length, VanReplyRecord& rec, SecretSpans* secrets) {
    rec = VanReplyRecord{};
    if (!frame || length < 1 || frame[0] != kSTX)
        return;
    int field = 0;
    size_t start = 1;
    bool dropping = false;  // text after a binary block, up to the next FS
    for (size_t i = 1; i < length; ++i) {
        const uint8_t b = frame[i];
        // Without this ETX an unfinished field 17 is not stored and stays empty.
        if (b == kETX && field == kLastField) {
            store(rec, field, frame + start, i - start);
            return;
        }
        if (b != kFS)
            continue;
        if (field <= kLastField && !dropping)
            store(rec, field, frame + start, i - start);
        dropping = false;
        ++field;
        start = i + 1;
        int target = 0;
        // Asked after the ended field has been stored, because the answer depends on the type,
        // approval and field 8 already in the record.
        size_t n = binaryAfter(rec, field - 1, &target);
        if (n == 0)
            continue;
        // A frame that stops inside a block yields a shorter field, which the length tests of the
        // key functions then refuse.
        n = std::min(n, length - start);
        store(rec, target, frame + start, n);
        if (secrets)
            secrets->emplace_back(start, n);
        if (target != field)  // the block is the next field: skip the FS that ends this one
            ++field;
        // Leaves i on the last byte of the block, so the loop goes on right behind it: a block of
        // 16 at offset 100 sets i to 115 and start to 116. The FS found next must not store the
        // empty rest over the block, hence dropping.
        i = start + n - 1;
        start = i + 1;
        dropping = true;
    }
}

// Settles the pending reversal whatever the frame held. Code that just wants the fields calls
// Split_Reply, as Reply_Secret_Spans does, and leaves that state alone.
void Decode_Response_Msg(const uint8_t* frame, size_t length, VanReplyRecord& rec) {
    Split_Reply(frame, length, rec, nullptr);
    Settle_Pending_Reversal();
}

SecretSpans Reply_Secret_Spans(const uint8_t* frame, size_t length) {
    SecretSpans spans;
    auto rec = std::make_unique<VanReplyRecord>();
    Split_Reply(frame, length, *rec, &spans);
    const std::string_view code = rec->typeCode().substr(4);
    // In these replies fields 6, 9 and 10 are merchant data or key material rather than card data;
    // the key blocks are already in spans from Split_Reply.
    const bool startReply = code == "90" || code == "91" || code == "96";
    // Field 6 (the card number of an approval), field 9 (a points phone
    // number) and field 10 (issuer data):
    // located again by counting FS bytes outside the binary blocks.
    int field = 0;
    size_t start = 1;
    for (size_t i = 1; i < length; ++i) {
        bool inBlock = false;
        // Spans added by this loop end at the FS that closed their field, so they cannot hide a
        // later separator.
        for (const auto& [off, n] : spans)
            inBlock = inBlock || (i >= off && i < off + n);
        if (inBlock || frame[i] != kFS)
            continue;
        if ((field == 6 || field == 9 || field == 10) && i > start && !startReply)
            spans.emplace_back(start, i - start);
        ++field;
        start = i + 1;
    }
    return spans;
}

// Takes field 15 behind its first RS, drops further RS bytes, keeps at most 100 characters, then
// strips leading blanks and squeezes runs of blanks to one. "05", RS, "  CARD   EXPIRED" gives
// "CARD EXPIRED" padded to 48. Without an RS the result is 48 blanks.
std::string Get_Reply_Message(const VanReplyRecord& rec) {
    std::string text;
    std::string_view f = rec.f15.text();
    size_t rs = f.find(char(kRS));
    if (rs != std::string_view::npos)
        for (char c : f.substr(rs + 1))
            if (c != char(kRS) && text.size() < 100)
                text += c;
    size_t lead = text.find_first_not_of(' ');
    text.erase(0, lead == std::string::npos ? text.size() : lead);
    std::string squeezed;
    for (char c : text)
        if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' '))
            squeezed += c;
    squeezed.resize(48, ' ');
    return squeezed;
}

// Splits field 17 at RS into four lines of 32. Empty pieces are not counted, the first non-empty
// piece is skipped, and pieces after the fifth are dropped: "H", "A", "", "B" puts A at 0 and B at
// 32.
std::string Get_Reply_Lines(const VanReplyRecord& rec) {
    std::string block(128, ' ');
    std::string_view f = rec.f17.text();
    int count = 0;
    size_t pos = 0;
    for (;;) {
        size_t rs = f.find(char(kRS), pos);
        std::string_view piece = f.substr(pos, rs == std::string_view::npos ? std::string_view::npos : rs - pos);
        if (!piece.empty()) {
            if (count >= 1 && count <= 4)
                fillText(block, size_t(count - 1) * 32, 32, piece);
            ++count;
        }
        if (rs == std::string_view::npos)
            break;
        pos = rs + 1;
    }
    return block;
}

int Encode_Credit_Msg(std::string_view amount, std::span<char> out, const VanReplyRecord& rec) {
    if (int rc = creditLayout(amount, out, rec); rc < 0)
        return rc;
    return approvalResult(rec);
}

int Encode_EMV_Credit_Msg(std::string_view amount, std::span<char> out, const VanReplyRecord& rec,
                          std::span<uint8_t> issuerData, std::span<char> issuerLen) {
    // Tested before anything is laid out, so a refusal leaves out empty and issuerData untouched.
    // An empty issuerData span means that the caller does not want the bytes, and nothing is
    // refused.
    if (rec.approved() && !issuerData.empty() && issuerData.size() < size_t(rec.f10.length)) {
        if (!out.empty())
            out[0] = 0;
        Log_Text_If(Code(Rc::Invalid), "(Error) issuer data of %d bytes over its output (Encode_EMV_Credit_Msg)",
                    rec.f10.length);
        return Code(Rc::Invalid);
    }
    if (int rc = creditLayout(amount, out, rec); rc < 0)
        return rc;
    if (rec.approved()) {
        if (!issuerData.empty())
            std::memcpy(issuerData.data(), rec.f10.data, size_t(rec.f10.length));
        if (!issuerLen.empty())
            std::snprintf(issuerLen.data(), std::min<size_t>(issuerLen.size(), 8), "%d", rec.f10.length);
    } else if (!issuerLen.empty()) {
        std::snprintf(issuerLen.data(), issuerLen.size(), "%s", "0");
    }
    return approvalResult(rec);
}

int Encode_Credit_Point_Msg(std::string_view amount, std::span<char> out, const VanReplyRecord& rec) {
    if (int rc = pointsLayout(amount, out, rec, 362, 61, true, true, 127, 5, 185); rc < 0)
        return rc;
    return approvalResult(rec);
}

// Returns 1 for approvals and refusals alike; the result 2 of approvalResult comes from the credit
// encoders.
int Encode_Point_Msg(std::string_view amount, std::span<char> out, const VanReplyRecord& rec) {
    return pointsLayout(amount, out, rec, 330, 49, false, true, 95, 5, 153);
}

int Encode_Membership_Msg(std::string_view amount, std::span<char> out, const VanReplyRecord& rec) {
    return pointsLayout(amount, out, rec, 294, 49, false, true, 95, 2, 117);
}

int Encode_Receipt_Msg(std::string_view amount, std::span<char> out, const VanReplyRecord& rec) {
    return pointsLayout(amount, out, rec, 250, 61, true, false, 73, 0, 73);
}

int Encode_Receipt_Point_Msg(std::string_view amount, std::span<char> out, const VanReplyRecord& rec) {
    return pointsLayout(amount, out, rec, 308, 61, true, false, 73, 5, 131);
}

// A shorter head without field 2: fields 3 and 4 move to 18 and 30, the message to 45, the flag to
// 93 and the print lines to 94-221.
int Encode_Check_Msg(std::span<char> out, const VanReplyRecord& rec) {
    std::string o(222, ' ');
    fillText(o, 0, 18, shortHead(rec));
    fillText(o, 18, 12, rec.f3.text());
    fillText(o, 30, 15, rec.f4.text());
    if (rec.approved())
        fillText(o, 94, 128, Get_Reply_Lines(rec));
    else
        fillText(o, 45, 48, Get_Reply_Message(rec));
    return finish(out, o, 93, &rec);
}

int Encode_Prepay_Msg(std::span<char> out, const VanReplyRecord& rec) {
    std::string o(66, ' ');
    fillText(o, 0, 18, shortHead(rec));
    if (!rec.approved())
        fillText(o, 18, 48, Get_Reply_Message(rec));
    return finish(out, o);
}

int Encode_EMV_TcIssuer_Msg(std::span<char> out, const VanReplyRecord& rec) { return finish(out, shortHead(rec)); }

// Uses the credit positions with field 2 left blank, and appends the length of field 14 in four
// digits and its bytes behind character 304. A refusal has no such tail and puts "0000" at 176
// instead.
int Encode_Royalty_Data_Msg(std::span<char> out, const VanReplyRecord& rec) {
    std::string o = head(rec, false);
    o.resize(304, ' ');
    if (rec.approved()) {
        fillText(o, 49, 12, rec.f5.text());
        fillText(o, 176, 128, Get_Reply_Lines(rec));
        char len[8];
        std::snprintf(len, sizeof len, "%04d", rec.f14.length);
        o += len;
        o.append(rec.f14.text());
    } else {
        fillText(o, 127, 48, Get_Reply_Message(rec));
        fillText(o, 176, 4, "0000");
    }
    o[175] = rec.f16.empty() ? '\0' : char(rec.f16.data[0]);
    if (refusedShort(out, o.size()))
        return Code(Rc::Invalid);
    // Field 14 may hold any byte: copied by length, not as text, the rest of
    // out cleared.
    std::memcpy(out.data(), o.data(), o.size());
    std::fill(out.begin() + std::ptrdiff_t(o.size()), out.end(), '\0');
    return 1;
}

// The 70 characters of out are the short head, system at 18 and the message at 22. Merchant
// details go to a separate text of 210, which is left empty for a refusal.
int Encode_021090_Msg(std::span<char> out, std::string& merchant, const VanReplyRecord& rec, std::string_view system) {
    std::string o(70, ' ');
    fillText(o, 0, 18, shortHead(rec));
    fillText(o, 18, 4, system);
    merchant.clear();
    if (!rec.approved()) {
        fillText(o, 22, 48, Get_Reply_Message(rec));
    } else {
        merchant.assign(210, ' ');
        fillText(merchant, 0, 24, rec.f3.text());
        fillText(merchant, 24, 40, rec.f4.text());
        fillText(merchant, 64, 14, rec.f5.text());
        fillText(merchant, 78, 12, rec.f6.text());
        std::string_view agency = rec.f10.text();
        size_t rs = agency.find(char(kRS));
        // Field 10 holds two parts around an RS, for columns 90 and 130. Without an RS the whole
        // field goes to 130 and 90 stays blank.
        if (rs != std::string_view::npos) {
            fillText(merchant, 90, 40, agency.substr(0, rs));
            fillText(merchant, 130, 14, agency.substr(rs + 1));
        } else {
            fillText(merchant, 130, 14, agency);
        }
        fillText(merchant, 144, 66, rec.f11.text());
    }
    return finish(out, o);
}

int Encode_KeyChange_Failure(std::span<char> out, const VanReplyRecord& rec) {
    std::string o(66, ' ');
    fillText(o, 0, 18, shortHead(rec));
    fillText(o, 18, 48, Get_Reply_Message(rec));
    return finish(out, o);
}

namespace {
// Step 2 of the key exchange: the new keys into the pad.
int loadPadKeys(int port, const char* padCaps, const VanReplyRecord& rec) {
    if (port <= 0)
        return 1;
    // Field 11 is two index characters and then the 16 key bytes. Lengths are not looked at here,
    // so callers must have passed keyBlocksPresent first.
    char signIndex[3] = {char(rec.f11.data[0]), char(rec.f11.data[1]), 0};
    int rc = Set_Sign_Key(port, signIndex, rec.f11.data + 2);
    if (rc < 0)
        return rc;
    if (padCaps[3] == 'Y' || padCaps[3] == 'N') {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        char pinIndex[3] = {char(rec.f9.data[0]), char(rec.f9.data[1]), 0};
        rc = Set_Pin_Key(port, pinIndex, rec.f10.data);
        if (rc < 0)
            return rc;
    }
    return 1;
}

bool keyBlocksPresent(const VanReplyRecord& rec) {
    return rec.f8.length == 16 && rec.f9.length >= 2 && rec.f10.length == 16 && rec.f11.length == 18;
}
}  // namespace

// Loads the pad on the port given by the caller and stores no key in Library_Settings, unlike
// Encode_021091_Msg. A pad failure returns its code before out is written.
int Encode_KeyChange_Msg(int padPort, const char* padCaps, std::span<char> out, const VanReplyRecord& rec) {
    if (!keyBlocksPresent(rec)) {
        Log_Text_If(Code(Rc::KeyExchange), "0210/91 Message error ! (Encode_KeyChange_Msg)");
        return Code(Rc::KeyExchange);
    }
    int rc = loadPadKeys(padPort, padCaps, rec);
    if (rc < 0)
        return rc;
    return Encode_KeyChange_Failure(out, rec);  // the same 66 characters
}

int Encode_021091_Msg(const char* padCaps, const VanReplyRecord& rec, const char* sessionKey17) {
    if (!rec.approved() || !keyBlocksPresent(rec)) {
        Log_Text_If(Code(Rc::KeyExchange), "0210/91 Message error ! (Encode_021091_Msg)");
        return Code(Rc::KeyExchange);
    }
    Settings& s = Library_Settings();
    int rc = loadPadKeys(s.signPort, padCaps, rec);
    if (rc < 0)
        return rc;
    // The pad is loaded first, so the returns above leave the stored keys as they were. From here
    // the old keys are gone, and a cipher failure does not bring them back.
    OPENSSL_cleanse(s.cardDataKey, sizeof s.cardDataKey);
    OPENSSL_cleanse(s.pinWorkingKey, sizeof s.pinWorkingKey);
    std::memset(s.pinKeyIndex, 0, sizeof s.pinKeyIndex);
    // The key the 020091 request carried, not one rebuilt from today's date:
    // a start that runs across midnight still deciphers its keys.
    const std::span<const uint8_t, 16> key(reinterpret_cast<const uint8_t*>(sessionKey17), 16);
    std::memcpy(s.cardDataKey, rec.f8.data, 16);
    if (Seed_Ecb(s.cardDataKey, 16, 16, key, 0) < 0)
        return Code(Rc::Cipher);
    // With a pad whose fourth capability is not 'X', the settings get index "00" and a blank text
    // in place of the PIN key; otherwise the host's index and deciphered key are kept here.
    if (s.signPort > 0 && padCaps[3] != 'X') {
        std::memcpy(s.pinKeyIndex, "00", 2);
        std::memset(s.pinWorkingKey, ' ', 15);
        s.pinWorkingKey[15] = 0;
    } else {
        std::memcpy(s.pinKeyIndex, rec.f9.data, 2);
        std::memcpy(s.pinWorkingKey, rec.f10.data, 16);
        if (Seed_Ecb(s.pinWorkingKey, 16, 16, key, 0) < 0)
            return Code(Rc::Cipher);
    }
    return 1;
}

// Reverses the swap of Make_Van_Header: a header with "0210B1" at offset 4 and 'K' at offset 26
// becomes "0210K1". Other letters at 26 change nothing.
void Copy_Card_Kind(VanReplyRecord& rec) {
    char k = rec.header[4 + 22];
    if (k == 'B' || k == 'K' || k == 'E')
        rec.header[4 + 4] = k;
}

int Append_Partners_Data(std::span<char> out, const VanReplyRecord& rec) {
    const size_t n = strnlen(out.data(), out.size());
    char len[8];
    std::snprintf(len, sizeof len, "%04d", rec.f14.length);
    const std::string tail = std::string(len) + std::string(rec.f14.text());
    // The first test catches an out without a NUL; the second keeps one byte for the new NUL.
    // Refusal leaves out as it was.
    if (n == out.size() || out.size() - n <= tail.size()) {
        Log_Text_If(Code(Rc::Invalid), "(Error) partner data of %d bytes over its output (Append_Partners_Data)",
                    rec.f14.length);
        return Code(Rc::Invalid);
    }
    std::memcpy(out.data() + n, tail.data(), tail.size());
    out[n + tail.size()] = 0;
    return 1;
}

}  // namespace trovik
