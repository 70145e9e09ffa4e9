/*
 * Turns the caller's fixed-position request text into a record and the record into the frame sent
 * to the host. A header is made first, a Decode function checks the text and fills the fields, and
 * Decode_Request_Msg enciphers the card field, joins the parts and adds length and CRC. The key
 * exchange builds its request from the preceding start reply instead of from text. A pending
 * reversal is shared state: Write_Reversal sets it, and Decode_Request_Msg adds it to the requests
 * built while it stands.
 */
#include "trovik/van/van_message.h"

#include "trovik/pad/pad_protocol.h"
#include "trovik/security/card_security.h"
#include "trovik/security/crypto.h"
#include "trovik/settings/keys.h"
#include "trovik/settings/settings.h"
#include "trovik/support/crc16.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/result_codes.h"
#include "trovik/van/van_flows.h"
#include "trovik/van/request_fields.h"

#include <chrono>
#include <openssl/crypto.h>
#include <thread>

namespace trovik {

using namespace request;

namespace {

// Blanks the whole header first, so the makers must call this before setting their own positions.
// h needs kHeaderTextSize + 1 characters for the NUL.
void headerCommon(std::string_view r, HeaderText h) {
    std::fill_n(h.begin(), kHeaderTextSize, ' ');
    h[kHeaderTextSize] = 0;
    put(h, 0, at(r, 0, 4), 4);
    put(h, 4, at(r, 4, 2), 2);
    put(h, 6, "QX4M", 4);
    put(h, 10, "POS0", 4);
    put(h, 14, at(r, 6, 8), 8);
    put(h, 22, "45P", 3);
}

// The 'Y' at offset 132 of the request wins over the pointsMode setting.
char pinOption(std::string_view r) {
    if (charAt(r, 132) == 'Y')
        return 'P';
    return Library_Settings().pointsMode ? 'W' : '0';
}

bool isOneOf(std::string_view code, std::initializer_list<std::string_view> list) {
    for (std::string_view c : list)
        if (code == c)
            return true;
    return false;
}

// The modulus of the configured van_public_key (DER RSAPublicKey of a
// 1024-bit key: 30 81 87 02 81 81 00 <128 bytes> 02 01 03).
bool configuredModulus(std::span<uint8_t, 128> out) {
    LibraryKeys keys = Library_Keys();
    uint8_t der[138];
    // The decoded key must be exactly 138 bytes: 7 of DER prefix, 128 of modulus and 3 for the
    // exponent. A key of another size has other length bytes and is turned down.
    if (Hex_To_Bin(keys.vanPublicKeyHex, der) != int(sizeof der))
        return false;
    if (der[4] != 0x81 || der[5] != 0x81 || der[6] != 0x00)
        return false;
    std::memcpy(out.data(), der + 7, out.size());
    return true;
}

}  // namespace

void Make_Van_Header(std::string_view r, HeaderText h) {
    headerCommon(r, h);
    char c0 = charAt(r, 4), c1 = charAt(r, 5);
    // For types ending in '1' to '6', the letter in front is copied to offset 26, and 'K' or 'E'
    // is sent as 'B' at offset 8. "0200K1" thus goes out as a B type with 'K' at 26, which
    // Copy_Card_Kind uses to restore a reply. The 4 in these indexes skips the four length digits.
    if (c1 >= '1' && c1 <= '6') {
        if (c0 == 'B') {
            h[4 + 22] = 'B';
        } else if (c0 == 'K' || c0 == 'E') {
            h[4 + 4] = 'B';
            h[4 + 22] = c0;
        }
    }
    h[4 + 25] = Library_Settings().signPort <= 0 ? 'A' : 'S';
    h[4 + 26] = pinOption(r);
}

void Make_Van_Header_Fixed(std::string_view r, HeaderText h) {
    headerCommon(r, h);
    h[4 + 25] = 'S';
    h[4 + 26] = '0';
}

// Decides 'A' or 'S' by the length of the signature at hand rather than by the configured port,
// and leaves pointsMode out of the PIN option.
void Make_Van_Header_Sign(std::string_view r, int signLength, HeaderText h) {
    headerCommon(r, h);
    h[4 + 25] = signLength <= 0 ? 'A' : 'S';
    h[4 + 26] = charAt(r, 132) == 'Y' ? 'P' : '0';
}

// Reads a digit and a flag whose places depend on the type. Digits 1 to 4 put three letters into
// the header and are returned, so '2' gives "ANY" and 2; other digits, a short text or an unlisted
// type give 0. The flag position is blanked first and so holds no stale value.
int Get_Sign_Option(std::string_view r, HeaderText h) {
    h[4 + 30] = ' ';
    std::string_view code = at(r, 0, 6);
    size_t digitPos = 0;
    size_t flagPos = 0;
    bool haveDigit = false, haveFlag = false;
    if (code == "020010" || code == "042010") {
        digitPos = 133, flagPos = 147;
        haveDigit = r.size() >= 134;
        haveFlag = r.size() > 147;
    } else if (code == "020011" || code == "042011") {
        digitPos = 182, flagPos = 196;
        haveDigit = r.size() >= 183;
        haveFlag = r.size() > 196;
    } else if (code == "0200B1" || code == "0420B1") {
        digitPos = 133;
        haveDigit = r.size() >= 134;
        // These types have a part of variable length before the flag, its size given in four
        // digits at 139. With "0012" the flag is at 168, and the text must have at least 169
        // characters.
        int n = Field_To_Int(r.data(), 139, r.size() >= 143 ? 4 : 0);
        flagPos = 156 + size_t(n);
        haveFlag = r.size() >= 157 + size_t(n);
    } else {
        return 0;
    }
    char digit = haveDigit ? r[digitPos] : '0';
    if (digit < '0' || digit > '9')
        digit = '0';
    if (haveFlag)
        h[4 + 30] = r[flagPos];
    static constexpr const char* kOptions[] = {"ANN", "ANY", "AYN", "AYY"};
    if (digit >= '1' && digit <= '4') {
        put(h, 27, kOptions[digit - '1'], 3);
        return digit - '0';
    }
    return 0;
}

int Decode_020010_Msg(std::string_view r, const char* header36, VanRequestRecord& rec) {
    return request::Decode_Credit_Fields(r, header36, rec, at(r, 0, 4) == "0420" || at(r, 4, 2) == "12",
                                         at(r, 0, 6) == "020010");
}

int Decode_020040_Msg(std::string_view r, const char* header36, VanRequestRecord& rec) {
    // Offset 113 is the last one that a cancel reads, so 114 characters cover both forms. The
    // record is started before the fields are tested: on a failure it can be partly filled and
    // must not be sent.
    if (r.size() < 114)
        return Code(Rc::Invalid);
    startRecord(rec, header36);
    const bool cancel = at(r, 0, 4) == "0420";
    std::string_view f1 = at(r, 6, 8), f2 = at(r, 14, 4), f3 = trimmed(at(r, 18, 38));
    std::string_view f5 = trimmed(at(r, 57, 12));
    if (!Is_Digits(f1) || !Is_Digits(f2) || f5.empty() || !Is_Digits(f5))
        return Code(Rc::Invalid);
    if (!cardCheck(f3, "00"))
        return Code(Rc::Cipher);
    char kind = charAt(r, 56);
    // A cancel sends letters where a sale sends digits: '3' becomes 'E', '2' becomes 'B', the rest
    // 'A'. An unknown kind in a sale counts as '1'.
    if (cancel)
        kind = kind == '3' ? 'E' : kind == '2' ? 'B' : 'A';
    else if (kind != '1' && kind != '2' && kind != '3')
        kind = '1';
    // Kind 'E' replaces the caller's card text with a fixed one, after cardCheck has passed the
    // caller's. Its leading '@' selects the 'K' form in Decode_Request_Msg.
    rec.f1.set(f1), rec.f2.set(f2), rec.f3.set(kind == 'E' ? std::string_view("@0100001234") : f3);
    rec.f4.set(&kind, 1);
    rec.f5.set(f5);
    if (!cancel) {
        std::string_view f6 = trimmed(at(r, 69, 12)), f7 = trimmed(at(r, 81, 12));
        if (!Is_Digits(f6) || !Is_Digits(f7))
            return Code(Rc::Invalid);
        rec.f6.set(f6), rec.f7.set(f7);
        if (!extraAmount(r, 114, rec))
            return Code(Rc::Invalid);
    } else {
        std::string_view f6 = trimmed(at(r, 93, 12)), f7 = trimmed(at(r, 105, 8)), f8 = trimmed(at(r, 113, 1));
        if (f6.empty() || f7.empty() || !(f8 == "1" || f8 == "2" || f8 == "3"))
            return Code(Rc::Invalid);
        rec.f6.set(f6), rec.f7.set(f7), rec.f8.set(f8);
    }
    return 1;
}

int Decode_020090_Msg(std::string_view r, const char* header36, VanRequestRecord& rec) {
    if (r.size() < 18)
        return Code(Rc::Invalid);
    startRecord(rec, header36);
    std::string_view f1 = at(r, 6, 8), f5 = at(r, 14, 10);
    if (!Is_Digits(f1) || !Is_Digits(f5))
        return Code(Rc::Invalid);
    rec.f1.set(f1), rec.f4.set("Y"), rec.f5.set(f5);
    return 1;
}

int Decode_KeyChange_Msg(std::string_view r, const char* header36, VanRequestRecord& rec) {
    startRecord(rec, header36);
    std::string_view f1 = at(r, 6, 8);
    if (!Is_Digits(f1))
        return Code(Rc::Invalid);
    // The host opens the key exchange with a terminal-start reply (021090,
    // whose key block the next step reads), so the key change goes out as a
    // start request; field 4 "01" (a start sends "Y") tells the two apart.
    std::memcpy(rec.header + 4, "020090", 6);
    rec.f1.set(f1), rec.f4.set("01");
    return 1;
}

int Decode_020096_Msg(std::string_view r, const char* header36, VanRequestRecord& rec) {
    startRecord(rec, header36);
    // The header passed in can be of another type: the code is replaced and offsets 31 to 34 are
    // blanked, the last being the flag of Get_Sign_Option. This has to follow startRecord.
    std::memcpy(rec.header + 4, "020096", 6);
    std::memcpy(rec.header + 4 + 27, "    ", 4);
    std::string_view f1 = at(r, 6, 8);
    if (!Is_Digits(f1))
        return Code(Rc::Invalid);
    rec.f1.set(f1);
    char company[16] = {}, date[16] = {}, serial[24] = {}, version[16] = {}, keyVersion[16] = {};
    Read_Company_Info(company, date, serial, version, keyVersion);
    if (!Is_Digit_String(date))
        return Code(Rc::Invalid);
    rec.f4.set(company, std::strlen(company));
    rec.f5.set(serial, std::strlen(serial));
    rec.f6.set(date, std::strlen(date));
    rec.f7.set(version, std::strlen(version));
    rec.f8.set(keyVersion, std::strlen(keyVersion));
    return 1;
}

int Decode_020091_Msg(const char* padCaps, const char* header36, VanRequestRecord& rec,
                      const VanReplyRecord& reply, std::span<char, 17> sessionKey17) {
    // A four-character key index announces a 256-byte host key; a session
    // key enciphered under the first 128 bytes of it could not be read by
    // the host, so such a key is refused rather than half used.
    if (reply.f8.length != 2 || reply.f9.length < 128) {
        Log_Text_If(Code(Rc::KeyExchange), "(Error) host key index [%d] or key [%d bytes] unusable ! (Decode_020091_Msg)",
                    reply.f8.length, reply.f9.length);
        return Code(Rc::KeyExchange);
    }
    uint8_t modulus[128];
    std::memcpy(modulus, reply.f9.data, sizeof modulus);
    uint8_t configured[128];
    // A configured key that is absent or malformed counts as different. The vanKeyRefuse setting
    // decides whether a difference ends the exchange or is logged while the key from the reply is
    // used.
    if (!configuredModulus(configured) || std::memcmp(configured, modulus, 128) != 0) {
        if (Library_Settings().vanKeyRefuse) {
            Log_Text_If(Code(Rc::KeyExchange), "(Error) host key differs from van_public_key ! (Decode_020091_Msg)");
            return Code(Rc::KeyExchange);
        }
        Log_Text_If(0, "(Warning) host key differs from van_public_key (Decode_020091_Msg)");
    }
    const int port = Library_Settings().signPort;
    char mark = '1';
    char signIndex[3] = {char(reply.f8.data[0]), char(reply.f8.data[1]), 0};
    // The sign and PIN steps get their own copies of the modulus, since the blocks are sent in
    // fields 2 and 9 as the pad calls left them, while Get_RSA_Randomkey still needs the modulus
    // itself.
    uint8_t signBlock[128];
    std::memcpy(signBlock, modulus, sizeof signBlock);
    char pinIndex[3] = {signIndex[0], signIndex[1], 0};
    uint8_t pinBlock[128];
    std::memcpy(pinBlock, modulus, sizeof pinBlock);
    if (port > 0) {
        int rc = Download_Sign_Key(port, signIndex, signBlock);
        if (rc < 0)
            return rc;
        // The mark tells what the request holds: '2' when a PIN block goes along in field 9, '1'
        // when none does.
        if (padCaps[3] == 'Y' || padCaps[3] == 'N') {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            rc = Download_Pin_Key(port, pinIndex, pinBlock);
            if (rc < 0)
                return rc;
            mark = '2';
        }
    }
    char text8[9] = {};
    std::memcpy(text8, reply.f1.data, size_t(reply.f1.length));
    uint8_t rsa[128];
    // sessionKey17 must be kept by the caller until the reply comes, as Encode_021091_Msg
    // deciphers the new keys with it.
    int rc = Get_RSA_Randomkey(modulus, text8, rsa, sessionKey17);
    if (rc < 0)
        return rc;
    // The record is reset after the last step that can fail, so an error leaves the caller's
    // record unchanged.
    rec = VanRequestRecord{};
    std::memcpy(rec.header, header36, kHeaderTextSize);
    std::memcpy(rec.header + 4, "020091", 6);
    std::memcpy(rec.header + 4 + 27, "    ", 4);
    rec.f1.set(reply.f1.data, size_t(reply.f1.length));
    if (port > 0) {
        // With a pad, field 2 is the two index characters and the 128-byte block, 130 bytes in
        // all; without one it stays empty.
        rec.f2.set(signIndex, 2);
        rec.f2.append(signBlock, sizeof signBlock);
    }
    rec.f4.set(&mark, 1);
    rec.f7.set(reply.f8.data, 2);
    rec.f8.set(rsa, sizeof rsa);
    if (mark == '2')
        rec.f9.set(pinBlock, sizeof pinBlock);
    return 1;
}

std::string Build_Incomplete_Record(const VanReplyRecord& reply) {
    // Fixed positions: each part padded to its width and, when the host sent
    // more, cut to it, so the host finds every part where it looks for it.
    auto part = [](std::string_view v, size_t width, bool& cut) {
        cut = cut || v.size() > width;
        std::string s(v.substr(0, width));
        s.resize(width, ' ');
        return s;
    };
    bool cut = false;
    // The widths add up to 50 characters. Field 4 is shortened to eight before part sees it, so a
    // longer one is not logged as cut.
    std::string out = part(reply.typeCode(), 6, cut) + part(reply.f4.text().substr(0, 8), 8, cut) +
                      part(reply.f3.text(), 12, cut) + part(reply.f5.text(), 12, cut) +
                      part(reply.f11.text(), 12, cut);
    if (cut)
        Log_Text_If(0, "reversal record: a reply field was cut to its width (Write_Reversal)");
    return out;
}

void Write_Reversal(const char* header36, VanRequestRecord& cancel, const VanReplyRecord& reply) {
    cancel = VanRequestRecord{};
    std::memcpy(cancel.header, header36, kHeaderTextSize);
    std::memcpy(cancel.header + 4, "042099", 6);
    std::memcpy(cancel.header + 4 + 27, "    ", 4);
    cancel.f1.set(reply.f1.data, size_t(reply.f1.length));
    std::string record = Build_Incomplete_Record(reply);
    // The pending state must be set before Write_Incomplete_Info, which takes no arguments. The
    // same 50 characters also go into the cancel record.
    PendingReversal& pending = Pending_Reversal();
    pending.length = int(record.size());
    pending.bytes.assign(record.begin(), record.end());
    cancel.reversal.set(record);
    // At once into the common section, also during a per-terminal export
    // (which writes it into the terminal's own section as well when it ends).
    Write_Incomplete_Info();
    Log_Text_If(Code(Rc::NoEot), "Write_Reversal");
}

int Decode_Request_Msg(VanFrame& frame, VanRequestRecord& rec) {
    const PendingReversal& pending = Pending_Reversal();
    // A pending reversal replaces whatever the record held in that place. One that is too long is
    // cut and logged, and the request still goes out.
    if (pending.length > 0 && !rec.reversal.set(pending.bytes.data(), size_t(pending.length)))
        Log_Text_If(Code(Rc::Invalid), "(Error) pending reversal over %d bytes cut ! (Decode_Request_Msg)",
                    int(kReversalSlot));
    std::vector<uint8_t>& b = frame.bytes;
    b.clear();
    frame.secrets.clear();
    frame.allSecret = false;
    const uint8_t fs = kFS;
    auto add = [&](const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        b.insert(b.end(), p, p + n);
    };
    // An empty field still adds its FS, so later fields keep their number. The secret span is
    // noted before the bytes are added, because its offset is the current end of the frame.
    auto addField = [&](const auto& field, bool secret) {
        if (secret && field.length > 0)
            frame.secrets.emplace_back(b.size(), size_t(field.length));
        add(field.data, size_t(field.length));
        add(&fs, 1);
    };
    b.push_back(kSTX);
    add(rec.header, kHeaderTextSize);
    const std::string code(rec.header + 4, 6);
    const std::string tcode(rec.header + 8, 2);
    add(&fs, 1);
    addField(rec.f1, false);
    addField(rec.f2, code == "020091");
    if (!rec.f3.empty()) {
        // For these types field 3 goes out as it is, marked as secret; for the others its first
        // character is replaced by a kind letter and the rest is enciphered.
        if (isOneOf(code, {"050057", "050058", "050059", "020030", "020031", "042031", "020032", "042032", "050030"})) {
            frame.secrets.emplace_back(b.size(), size_t(rec.f3.length));
            add(rec.f3.data, size_t(rec.f3.length));
        } else {
            const char first = char(rec.f3.data[0]);
            char kind;
            size_t room = 48;
            if (first == '@') {
                kind = 'K';
                room = tcode == "15" ? 16 : 32;
            } else if (first == 'R' || first == 'Q' || first == 'I') {
                kind = first;
            } else {
                const std::string& st = Card_Security_State();
                kind = st == "99" || st == "10" ? 'C' : 'S';
            }
            // The text is cut to room and the zeroed buffer supplies the padding. For
            // "@0100001234" n is 10; unless the type ends in "15", padded is 32, and the field
            // becomes 'K' and 32 cipher bytes.
            size_t n = std::min(size_t(rec.f3.length - 1), room);
            size_t padded = first == '@' ? room : 48;
            uint8_t cipher[48] = {};
            std::memcpy(cipher, rec.f3.data + 1, n);
            int rc = Seed_Ecb(cipher, n, padded, Library_Settings().cardDataKey, 1);
            if (rc < 0) {
                OPENSSL_cleanse(cipher, sizeof cipher);
                Log_Text_If(Code(Rc::Cipher), "(Error) Seed_Ecb error ! (Decode_Request_Msg)");
                return Code(Rc::Cipher);
            }
            add(&kind, 1);
            frame.secrets.emplace_back(b.size(), padded);
            add(cipher, padded);
            OPENSSL_cleanse(cipher, sizeof cipher);
        }
    }
    add(&fs, 1);
    addField(rec.f4, false);
    addField(rec.f5, false);
    addField(rec.f6, false);
    addField(rec.f7, false);
    addField(rec.f8, true);
    addField(rec.f9, true);
    if (!rec.sign.empty())
        addField(rec.sign, true);
    if (!rec.reversal.empty()) {
        // The first six characters, the type code of the record, stay outside the secret span: a
        // record of 50 marks 44 bytes. The min keeps a record shorter than six from giving a
        // negative size.
        frame.secrets.emplace_back(b.size() + 6, size_t(rec.reversal.length) - std::min<size_t>(6, rec.reversal.length));
        add(rec.reversal.data, size_t(rec.reversal.length));
    }
    b.push_back(kETX);
    // The four CRC characters are counted before they exist, because the length is covered by the
    // CRC and must be written first. A frame of 212 bytes gets "0212" behind its STX, over the
    // first four header characters.
    const size_t total = b.size() + 4;
    if (total > kVanFrameSize) {
        Log_Text_If(Code(Rc::Invalid), "(Error) request frame of %d bytes over %d ! (Decode_Request_Msg)", int(total),
                    int(kVanFrameSize));
        b.clear();
        return Code(Rc::Invalid);
    }
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", int(total));
    std::memcpy(b.data() + 1, digits, 4);
    char crc[4];
    Put_CRC16_Text(b.data(), b.size(), crc);
    add(crc, 4);
    const std::string& s1 = Card_Security_State();
    const std::string& s2 = Second_Card_Security_State();
    // The frame goes out as built for types 020096 and 042099, when the first state is "10", or
    // when neither state is "99".
    if (code == "020096" || code == "042099" || s1 == "10" || (s1 != "99" && s2 != "99"))
        return int(b.size());
    size_t frameLength = b.size();
    // Grown to the full frame size to give Read_Card_Security room to work in; its result is the
    // new length, to which the buffer is cut back.
    b.resize(kVanFrameSize);
    int rc = Read_Card_Security(b, frameLength, rec.f3.text(), rec.f9.text());
    if (rc < 0) {
        Log_Text_If(rc, "(Error) Card Security Error ! (Decode_Request_Msg)");
        b.clear();
        return rc;
    }
    b.resize(size_t(rc));
    // The spans describe the frame before that call and may no longer fit, so the whole frame
    // counts as secret.
    frame.allSecret = true;
    return rc;
}

}  // namespace trovik
