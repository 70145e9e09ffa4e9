// The VAN messages: the 31-character header, the request record and its
// frame, the pending reversal, the reply record and the output texts.
//
// Header positions count from 0 in the 31 characters; the record's header
// text is 35 characters, the first four reserved for the frame length.
#pragma once

#include "trovik/van/van_link.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace trovik {

inline constexpr size_t kVanHeaderSize = 31;
inline constexpr size_t kHeaderTextSize = 35;
inline constexpr size_t kReversalSize = 50;  // the pending reversal's fixed layout
inline constexpr size_t kReversalSlot = 64;
// What trv_POS_EMV writes at most to issuer_data (a reply's field 10) and
// issuer_len (the count as text).
inline constexpr size_t kIssuerDataSize = 512;
inline constexpr size_t kIssuerLenSize = 8;

// A field of a record: a length and at most N bytes, binary-safe.
template <size_t N>
struct VanField {
    static constexpr size_t kCapacity = N;
    int length = 0;
    uint8_t data[N] = {};
    // Stores at most N bytes; true when all of them fit.
    bool set(const void* bytes, size_t count) {
        size_t n = count < N ? count : N;
        if (n)
            std::memcpy(data, bytes, n);
        length = int(n);
        return n == count;
    }
    bool set(std::string_view text) { return set(text.data(), text.size()); }
    bool append(const void* bytes, size_t count) {
        size_t room = N - size_t(length);
        size_t n = count < room ? count : room;
        if (n)
            std::memcpy(data + length, bytes, n);
        length += int(n);
        return n == count;
    }
    std::string_view text() const { return {reinterpret_cast<const char*>(data), size_t(length)}; }
    bool empty() const { return length == 0; }
};

struct VanRequestRecord {
    char header[kHeaderTextSize + 1] = {};  // 4 reserved + the 31-character header
    VanField<8> f1;
    VanField<256> f2;
    VanField<64> f3;
    VanField<16> f4;
    VanField<32> f5;
    VanField<16> f6;
    VanField<16> f7;
    VanField<512> f8;
    VanField<2048> f9;
    VanField<4 + 1024> sign;  // "SIGN" and up to 1024 signature bytes
    VanField<kReversalSlot> reversal;
};

struct VanReplyRecord {
    char header[kHeaderTextSize + 1] = {};  // 4 length digits + the 31-character header
    int headerLength = 0;
    VanField<8> f1;
    VanField<16> f2;
    VanField<32> f3;
    VanField<48> f4;
    VanField<16> f5;
    VanField<256> f6;
    VanField<256> f7;
    VanField<32> f8;
    VanField<256> f9;
    VanField<512> f10;
    VanField<66> f11;
    VanField<66> f12;
    VanField<66> f13;
    VanField<256> f14;
    VanField<200> f15;
    VanField<66> f16;
    VanField<512> f17;

    // The 31-character header (after the length digits).
    std::string_view vanHeader() const { return {header + 4, kVanHeaderSize}; }
    std::string_view typeCode() const { return {header + 4, 6}; }
    std::string_view replyCode() const { return {header + 4 + 27, 4}; }
    bool approved() const { return replyCode() == "0000"; }
};

// ---- requests ----------------------------------------------------------------

// A record's header text and its NUL (VanRequestRecord::header).
using HeaderText = std::span<char, kHeaderTextSize + 1>;

// The header of a request: 35 characters (4 reserved, then the header).
void Make_Van_Header(std::string_view request, HeaderText header36);
// The fixed form: positions 25-26 "S0", no B/K/E adjustment.
void Make_Van_Header_Fixed(std::string_view request, HeaderText header36);
// The caller-signature form: "A"/"S" by signLength, then "P" or "0".
void Make_Van_Header_Sign(std::string_view request, int signLength, HeaderText header36);
// Header positions 27-30 from the request's sign option; the option digit 1-4 or 0.
int Get_Sign_Option(std::string_view request, HeaderText header36);

// Decoders: 1, -1 (too short or a field check failed), -32 (card check).
int Decode_020010_Msg(std::string_view request, const char* header36, VanRequestRecord& rec);
int Decode_020040_Msg(std::string_view request, const char* header36, VanRequestRecord& rec);
int Decode_020090_Msg(std::string_view request, const char* header36, VanRequestRecord& rec);
int Decode_KeyChange_Msg(std::string_view request, const char* header36, VanRequestRecord& rec);
int Decode_020096_Msg(std::string_view request, const char* header36, VanRequestRecord& rec);
// The key exchange request from the 021090 reply.  padCaps: the pad's
// five-character capability text.  sessionKey receives the session key
// text the RSA block carries (kept for the 021091 reply).  1, a pad code,
// -31, -32, or -39 when the host's key cannot be used.
int Decode_020091_Msg(const char* padCaps, const char* header36, VanRequestRecord& rec,
                      const VanReplyRecord& reply021090, std::span<char, 17> sessionKey);

// The frame of a record (the pending reversal appended when one is held),
// wrapped in the security envelope when the card check asks for it.  The
// frame's length (> 0) or -32.
int Decode_Request_Msg(VanFrame& frame, VanRequestRecord& rec);

// The 042099 cancel of an approved reply whose EOT did not come, and the
// pending reversal kept in memory and in the common settings section.
void Write_Reversal(const char* header36, VanRequestRecord& cancel, const VanReplyRecord& reply);
// The pending reversal text of a reply (kReversalSize bytes).
std::string Build_Incomplete_Record(const VanReplyRecord& reply);

// ---- replies -----------------------------------------------------------------

// Splits a reply frame into the record and settles a pending reversal.
void Decode_Response_Msg(const uint8_t* frame, size_t length, VanReplyRecord& rec);
// The same split without touching the pending reversal (log masking, tests).
void Split_Reply(const uint8_t* frame, size_t length, VanReplyRecord& rec, SecretSpans* secrets);

std::string Get_Reply_Message(const VanReplyRecord& rec);  // 48 characters
std::string Get_Reply_Lines(const VanReplyRecord& rec);    // 128 characters

// Output encoders: out receives the NUL-terminated output text (the exports
// pass kVanFrameSize bytes, room for every layout).  The credit encoders
// return 1, or 2 for an approval whose flag (first character of field 16) is
// "S" or "T"; the others 1.  An out too short for the text is refused with -1
// (Rc::Invalid): it then holds an empty text (when it has a byte at all).
int Encode_Credit_Msg(std::string_view amount, std::span<char> out, const VanReplyRecord& rec);
int Encode_Credit_Point_Msg(std::string_view amount, std::span<char> out, const VanReplyRecord& rec);
// issuerData receives field 10's bytes and issuerLen their count as text; an
// empty span is not written.  An issuerData shorter than the field is
// refused like a short out, before anything is written.
int Encode_EMV_Credit_Msg(std::string_view amount, std::span<char> out, const VanReplyRecord& rec,
                          std::span<uint8_t> issuerData, std::span<char> issuerLen);
int Encode_Point_Msg(std::string_view amount, std::span<char> out, const VanReplyRecord& rec);
int Encode_Membership_Msg(std::string_view amount, std::span<char> out, const VanReplyRecord& rec);
int Encode_Receipt_Msg(std::string_view amount, std::span<char> out, const VanReplyRecord& rec);
int Encode_Receipt_Point_Msg(std::string_view amount, std::span<char> out, const VanReplyRecord& rec);
int Encode_Check_Msg(std::span<char> out, const VanReplyRecord& rec);
int Encode_Prepay_Msg(std::span<char> out, const VanReplyRecord& rec);
int Encode_EMV_TcIssuer_Msg(std::span<char> out, const VanReplyRecord& rec);
int Encode_Royalty_Data_Msg(std::span<char> out, const VanReplyRecord& rec);
// system: "REAL" or "TEST".  merchant210 receives the merchant block of an
// approved reply (210 characters).
int Encode_021090_Msg(std::span<char> out, std::string& merchant210, const VanReplyRecord& rec,
                      std::string_view system);
int Encode_KeyChange_Failure(std::span<char> out, const VanReplyRecord& rec);
int Encode_KeyChange_Msg(int padPort, const char* padCaps, std::span<char> out, const VanReplyRecord& rec);
// The partner credit steps.
void Copy_Card_Kind(VanReplyRecord& rec);
// Appends "%04d" of field 14's length and its bytes to the text in out.  1,
// or -1 (Rc::Invalid, out unchanged) when out holds no NUL-terminated text
// or the addition would not fit.
int Append_Partners_Data(std::span<char> out, const VanReplyRecord& rec);

// Completes the key exchange: the new keys into the pad (when a port is set)
// and into the library's key store, deciphered under sessionKey17 (the key
// sent in the 020091 request).  1, -39 or a pad code.
int Encode_021091_Msg(const char* padCaps, const VanReplyRecord& rec, const char* sessionKey17);

}  // namespace trovik
