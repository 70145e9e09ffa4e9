// The link to the VAN host: one TCP connection per exchange, the ENQ / ACK /
// NAK / EOT handshake around one request frame and its reply, the CRC check
// of the reply, and the exchange without handshake of the prepaid kinds.
//
// The socket layer logs counts only; the frames themselves are dumped by the
// exchange with the card field, PIN block, keys, signature and envelope
// masked (VanFrame::secrets, and the reply's spans from the reply walker).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace trovik {

inline constexpr size_t kVanFrameSize = 2048;

// Byte ranges [offset, offset + length) that a log dump shows as "*".
using SecretSpans = std::vector<std::pair<size_t, size_t>>;

// A request ready to send, and what of it a log dump may not show.
struct VanFrame {
    std::vector<uint8_t> bytes;
    SecretSpans secrets;
    bool allSecret = false;  // an envelope: dumped by length only
};

// Time limits of the exchange (tests shorten them).
struct LinkTiming {
    int connectMs = 4000;      // connection and the host's first bytes
    int controlMs = 3000;      // each ENQ, ACK and EOT read
    int replyMs = 30000;       // the first reply bytes and each continuation
    int roundPauseUs = 1000;   // between receive rounds (at most 100)
    int failoverPauseMs = 100; // before the secondary host
};
LinkTiming& Link_Timing();

// Repeated ENQ runs tolerated after a sent request before the exchange
// gives up with -16.
inline constexpr int kMaxEnqAnswers = 10;

// The ordinary exchange with the primary host, failing that the secondary
// host of Library_Settings().  reply needs kVanFrameSize bytes (a shorter one
// is refused with -1, Rc::Invalid, before connecting).  The reply frame's
// length (> 0), or a negative code; -9 (no EOT) leaves the whole
// acknowledged reply in the buffer with its length in *replyLength.
int Com_Helmcor(const VanFrame& request, std::span<uint8_t> reply, int* replyLength = nullptr);
// The same with the caller's host and port for both attempts.
int Com_Helmcor_MultiUser_TrvSignPad(const std::string& host, int port, const VanFrame& request,
                                     std::span<uint8_t> reply, int* replyLength = nullptr);
// The exchange without ACK, NAK and EOT (prepaid kinds); never -9.
int Com_Helmcor2(const VanFrame& request, std::span<uint8_t> reply);

// Byte ranges of a reply frame a log dump may not show (keys, card numbers,
// issuer data); the reply walker of the message layer supplies them.
SecretSpans Reply_Secret_Spans(const uint8_t* frame, size_t length);

// A copy of data with the spans masked, for a dump.
std::string Masked_Copy(const uint8_t* data, size_t length, const SecretSpans& spans, bool all);

}  // namespace trovik
