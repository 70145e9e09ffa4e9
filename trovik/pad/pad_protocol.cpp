/*
 * Exchanges request and reply frames with a sign pad over the shared serial port and turns each
 * reply into separate fields. A request is built as one framed string, written to a freshly opened
 * port, answered by a run of control bytes and then by a frame whose length field says how much to
 * read. The parser cuts that frame by a layout chosen from its command, and the log masking uses
 * the same layouts, so a field added for one is seen by both. The operations at the end tie these
 * steps together for status, keys and signatures. Open state lives in Comport_stat and the port
 * object, so an exchange has to open, write, read and close in that order.
 */
#include "trovik/pad/pad_protocol.h"

#include "trovik/pad/pad_detail.h"
#include "trovik/security/crypto.h"
#include "trovik/serial/serial_port.h"
#include "trovik/settings/keys.h"
#include "trovik/support/crc16.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/result_codes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace trovik {

// Written by Check_SignPad alone here, and only once the pad's key index has been accepted; a
// failed check leaves the previous value. Being atomic, it can be read from another thread without
// a lock.
std::atomic<int> Sign_End_Flag{0};

using pad_detail::digitsAt;
using pad_detail::digitsValue;
using pad_detail::sleepMs;

namespace {

// ---- field layout (shared by the parser and the log masking) ----------------

enum class Cut { UpTo, Fixed, LengthPrefixed };
enum class Mask { None, All, Card };

// Tells cutField and Mask_Pad_Frame where a field ends. Key blocks and signatures are binary and
// may contain the separator byte, so they need Fixed or LengthPrefixed; UpTo suits only text. A
// default rule is UpTo without masking.
struct FieldRule {
    Cut cut = Cut::UpTo;
    int size = 0;       // Fixed: the length; LengthPrefixed: characters before the digits
    Mask mask = Mask::None;
};

// The five fields after the head of a frame (the last one ends at ETX).
struct Layout {
    FieldRule f[5];
};

// Chooses the five rules by command, for requests as well as replies: the requests are never
// parsed here, but their keys must be masked when they are logged. A field not named in a branch
// keeps the default rule, and so does each field of an unknown command. A new command that carries
// a key, PIN or card number needs a branch here, or its bytes go to the log in the clear.
Layout layoutFor(std::string_view command)
{
    Layout l;
    auto fixed = [](int n, Mask m = Mask::None) { return FieldRule{Cut::Fixed, n, m}; };
    if (command == "S310") {
        l.f[0] = fixed(16, Mask::All);
        l.f[1] = {Cut::LengthPrefixed, 0, Mask::All};
        l.f[3] = {Cut::LengthPrefixed, 2, Mask::All};
    } else if (command == "P910") {
        l.f[0] = fixed(16);
        l.f[1] = fixed(16, Mask::All);
    } else if (command == "P310") {
        l.f[1] = fixed(16, Mask::All);
    } else if (command == "P110") {
        l.f[1] = fixed(128, Mask::All);
    } else if (command == "S110") {
        l.f[3] = fixed(128, Mask::All);
    } else if (command == "0810") {
        // The fifth field normally runs up to ETX, but here it is exactly four bytes, because a
        // sixth field follows it. Parse_Pad_Reply reads that one separately.
        l.f[4] = fixed(4);
    } else if (command == "D310") {
        l.f[0].mask = Mask::Card;
    } else if (command == "S200") {
        l.f[3] = fixed(16, Mask::All);
    } else if (command == "P200") {
        l.f[1] = fixed(16, Mask::All);
    } else if (command == "S100") {
        l.f[3] = fixed(128, Mask::All);
    } else if (command == "P100") {
        l.f[1] = fixed(128, Mask::All);
    } else if (command == "S300") {
        l.f[1] = fixed(16, Mask::All);
        l.f[2] = fixed(40);
        l.f[3] = fixed(12);
    }
    return l;
}

// A cursor over the bytes of a frame after its head.
struct Cursor {
    const uint8_t* p;
    int left;   // bytes left; negative once a field ran out without separator
};

// Cuts one field.  Returns its length (out receives it and a NUL when out is
// not empty), or -45 (Rc::PadReply) when the frame is malformed or the field
// exceeds out's capacity (out.size() - 1).
int cutField(Cursor& c, const FieldRule& rule, uint8_t separator, std::span<uint8_t> out)
{
    // One byte of out is kept for the NUL, so a span of 17 takes a field of 16. An empty span has
    // capacity 0 and accepts only an empty field.
    const int capacity = out.empty() ? 0 : static_cast<int>(out.size()) - 1;
    int length = 0;
    bool separated = true;
    // A frame may end before its last fields. Those come out as empty strings of length 0, not as
    // an error, so callers have to check the length of each field they depend on.
    if (c.left <= 0) {
        c.left -= 1;
        if (!out.empty())
            out[0] = 0;
        return 0;
    }
    switch (rule.cut) {
    case Cut::Fixed:
        length = rule.size;
        break;
    case Cut::LengthPrefixed: {
        // The head is the leading characters plus four digits, and it counts as part of the field.
        // With size 2 and digits "0032" the field is 2 + 4 + 32 = 38 bytes, head included. A count
        // of zero is refused.
        int head = rule.size + 4;
        if (c.left < head || !digitsAt(c.p + rule.size, 4))
            return Code(Rc::PadReply);
        int n = digitsValue(c.p + rule.size, 4);
        if (n < 1)
            return Code(Rc::PadReply);
        length = head + n;
        break;
    }
    case Cut::UpTo: {
        const void* sep = std::memchr(c.p, separator, static_cast<size_t>(c.left));
        if (sep) {
            length = static_cast<int>(static_cast<const uint8_t*>(sep) - c.p);
        } else {
            length = c.left;
            separated = false;
        }
        break;
    }
    }
    // This test must come before the copy: length may stem from digits sent by the pad, and
    // neither the frame nor out has been checked against it yet.
    if (length > c.left || length > capacity)
        return Code(Rc::PadReply);
    if (!out.empty()) {
        std::memcpy(out.data(), c.p, static_cast<size_t>(length));
        out[length] = 0;
    }
    // The field took all the remaining bytes, so there is no separator to step over. Setting left
    // to -1 makes the following fields empty.
    if (!separated) {
        c.left = -1;
        return length;
    }
    // Steps over the field and its separator. For Fixed and LengthPrefixed the separator byte is
    // skipped without being compared. If the field filled the frame exactly, left becomes -1 and
    // the next cut stops before p is read.
    c.p += length + 1;
    c.left -= length + 1;
    return length;
}


bool threeInRow(const uint8_t* data, int count, uint8_t byte)
{
    for (int i = 0; i + 2 < count; ++i)
        if (data[i] == byte && data[i + 1] == byte && data[i + 2] == byte)
            return true;
    return false;
}

// Right-aligns the amount: "1004" with width 12 and pad '0' gives "000000001004". Text longer than
// width keeps its first characters and loses its end.
std::string amountField(std::string_view amount, size_t width, char pad)
{
    std::string text(amount.substr(0, width));
    if (text.size() < width)
        text.insert(0, width - text.size(), pad);
    return text;
}

}  // namespace

// Clears by memset, so PadReply has to stay plain data; a member such as std::string would be
// corrupted here.
void Reset_Pad_Reply(PadReply& reply) { std::memset(&reply, 0, sizeof reply); }

// ---- frames ------------------------------------------------------------------

std::string Build_Pad_Frame(std::string_view command, std::string_view body)
{
    // The length field counts the whole frame, from STX to the last CRC character. Around the body
    // stand 1 + 4 + 4 + 1 + 4 = 14 bytes, and kPadMinFrame has to match that sum. The body brings
    // its own leading FS, which ends the head. The four-digit field holds at most 9999, so a body
    // must stay below that less the 14 bytes.
    std::string frame;
    frame.reserve(body.size() + kPadMinFrame);
    char length[16];
    std::snprintf(length, sizeof length, "%04zu", body.size() + kPadMinFrame);
    frame += static_cast<char>(kSTX);
    frame += length;
    frame += command;
    frame += body;
    frame += static_cast<char>(kETX);
    // The CRC covers everything from STX to ETX, so it is computed after ETX is appended and
    // before its own four characters are.
    char crc[5] = {};
    Put_CRC16_Text(frame.data(), frame.size(), crc);
    frame.append(crc, 4);
    return frame;
}

std::string Build_Status_Frame()
{
    return Build_Pad_Frame("0800", std::string(4, static_cast<char>(kFS)));
}

std::string Build_Data_Input_Frame()
{
    return Build_Pad_Frame("D300", std::string(4, static_cast<char>(kFS)));
}

std::string Build_Pin_Frame(std::string_view amountText)
{
    return Build_Pad_Frame("P300", std::string(4, static_cast<char>(kFS)) +
                                       amountField(amountText, 12, ' '));
}

std::string Build_Sign_Start_Frame(std::string_view amountText)
{
    return Build_Pad_Frame("S400", std::string(4, static_cast<char>(kFS)) +
                                       amountField(amountText, 12, '0'));
}

std::string Build_Qr_Frame(std::string_view image, std::string_view text7, int seconds)
{
    // The image goes in with a three-digit count before it, so it must be shorter than 1000 bytes
    // for the count to match. The text is cut or padded with spaces to exactly seven characters.
    // Negative seconds become "000", and 1000 or more wrap: 1005 gives "005".
    const char fs = static_cast<char>(kFS);
    char n[16], s[16];
    std::snprintf(n, sizeof n, "%03zu", image.size() % 1000);
    std::snprintf(s, sizeof s, "%03d", seconds < 0 ? 0 : seconds % 1000);
    std::string text(text7.substr(0, 7));
    text.resize(7, ' ');
    std::string body;
    body += fs;
    body += "048048";
    body += n;
    body += image;
    body += fs;
    body += text;
    body += fs;
    body += s;
    body += fs;
    return Build_Pad_Frame("D800", body);
}

// ---- masking for the log -----------------------------------------------------------

std::string Mask_Pad_Frame(const void* data, size_t length)
{
    // Works on a copy and on incomplete frames, since received bytes are logged as they arrive.
    // Data without STX, or with no more than a head, is returned unchanged, as no field has begun.
    // Masking has to keep every byte at its position, because Dump_Pad_Recv uses offsets into the
    // result.
    if (!data || length == 0)
        return {};
    std::string out(static_cast<const char*>(data), length);
    auto* bytes = reinterpret_cast<uint8_t*>(out.data());
    const void* stx = std::memchr(bytes, kSTX, length);
    if (!stx)
        return out;
    size_t start = static_cast<size_t>(static_cast<const uint8_t*>(stx) - bytes);
    // Head: STX, 4 length digits, 4 command characters, FS.
    if (length < start + 10)
        return out;
    std::string_view command(reinterpret_cast<const char*>(bytes) + start + 5, 4);
    Layout layout = layoutFor(command);
    bool any = false;
    for (const auto& f : layout.f)
        any = any || f.mask != Mask::None;
    if (!any)
        return out;
    size_t pos = start + 10;
    for (int i = 0; i < 5 && pos < length; ++i) {
        const FieldRule& rule = layout.f[i];
        // The first four fields end at FS and the fifth at ETX, as in Parse_Pad_Reply. If the two
        // loops differed, the masking could slip by a field and leave a secret readable.
        const uint8_t separator = i == 4 ? kETX : kFS;
        size_t fieldLength = 0;
        bool complete = true;
        if (rule.cut == Cut::Fixed) {
            fieldLength = static_cast<size_t>(rule.size);
        } else if (rule.cut == Cut::LengthPrefixed) {
            size_t digits = pos + static_cast<size_t>(rule.size);
            if (digits + 4 <= length && digitsAt(bytes + digits, 4))
                fieldLength = static_cast<size_t>(rule.size + 4 + digitsValue(bytes + digits, 4));
            else
                fieldLength = length - pos;   // not known yet: mask the rest
        } else {
            const void* sep = std::memchr(bytes + pos, separator, length - pos);
            if (sep) {
                fieldLength = static_cast<size_t>(static_cast<const uint8_t*>(sep) - (bytes + pos));
            } else {
                fieldLength = length - pos;
                complete = false;
            }
        }
        // A field that reaches past the received bytes is clipped to them, so the part that has
        // already arrived is still masked.
        if (pos + fieldLength > length) {
            fieldLength = length - pos;
            complete = false;
        }
        // Card masking is used only when the whole field is present. A partial card field is
        // masked completely, since what a later chunk adds could change which digits may be shown.
        if (rule.mask == Mask::All || (rule.mask == Mask::Card && !complete))
            Mask_Bytes(out, pos, fieldLength);
        else if (rule.mask == Mask::Card)
            Mask_Card_Bytes(out, pos, fieldLength);
        pos += fieldLength + 1;
    }
    return out;
}

void Dump_Pad_Send(const void* data, size_t length)
{
    if (!Log_Flag())
        return;
    std::string masked = Mask_Pad_Frame(data, length);
    Log_Dump_If(kLogSerialSend, masked.data(), masked.size());
}

// Takes the frame from its first byte, not just the new chunk. A chunk that starts in the middle
// of a key has no head to tell what it is, so everything up to offset + count is masked and then
// only the last count bytes are logged.
void Dump_Pad_Recv(const void* frame, size_t offset, size_t count)
{
    if (!Log_Flag() || count == 0)
        return;
    std::string masked = Mask_Pad_Frame(frame, offset + count);
    Log_Dump_If(kLogSerialRecv, masked.data() + offset, count);
}

// ---- exchanges ---------------------------------------------------------------

void Send_Signpad_Cancel()
{
    // Does nothing unless the port is marked open, so a caller that also closes the port has to
    // send the cancel first. The run is five ESC bytes; no answer is read.
    auto port = Pad_Port();
    if (Comport_stat.load() != 1 || !port)
        return;
    const uint8_t run[5] = {kESC, kESC, kESC, kESC, kESC};
    port->Write_Com(run, 5);
    Dump_Pad_Send(run, 5);
}

// Success is 0 here, not 1 as in the exchange functions, which lets callers write "if (int rc =
// ...) return rc". The caller's shared pointer keeps the port object alive during its reads even
// if the shared one is dropped meanwhile.
int Pad_Read_Port(const char* where, std::shared_ptr<SerialCommCls>& port)
{
    if (Comport_stat.load() == 0) {
        PAD_LOG(Code(Rc::ReadPortNotOpen), "(Error) Comport_stat is not equal true. (%s)", where);
        return Code(Rc::ReadPortNotOpen);
    }
    port = Pad_Port();
    if (!port) {
        PAD_LOG(Code(Rc::ReadNoPortObject), "(Error) Did not create a serial-class. (%s)", where);
        return Code(Rc::ReadNoPortObject);
    }
    return 0;
}

// Takes the number of bytes already in head and returns the new number, which may still be below 5
// after three short or empty reads; the caller must check it. A read error ends the loop and keeps
// what was received.
int Read_Pad_Head_Rest(SerialCommCls& port, std::span<uint8_t, 5> head, int got)
{
    for (int attempt = 0; attempt < 3 && got < 5; ++attempt) {
        int more = port.Read_Com(head.subspan(size_t(got)));
        if (more < 0)
            break;
        Dump_Pad_Recv(head.data(), static_cast<size_t>(got), static_cast<size_t>(more));
        got += more;
    }
    return got;
}

// Returns 1 for at least three ACKs among up to five bytes, 0 for an answer that begins with ACK
// but has fewer, and a negative code otherwise. Com_Signpad fails only on negative values, so a
// weak ACK run still goes on to the reply. The port is left open in each case, for the caller to
// read on or to close.
int CheckACK()
{
    std::shared_ptr<SerialCommCls> port;
    if (int rc = Pad_Read_Port("Com_Signpad - CheckACK", port))
        return rc;
    uint8_t answer[5] = {};
    int got = port->Read_Com(answer);
    if (got == 0) {
        PAD_LOG(Code(Rc::PadRead), "(Error) Read_Com Time-Out ACK ! (Com_Signpad - CheckACK)");
        return Code(Rc::PadRead);
    }
    if (got < 0) {
        PAD_LOG(Code(Rc::PadRead), "(Error) Read_Com error ACK ! (Com_Signpad - CheckACK)");
        return Code(Rc::PadRead);
    }
    Dump_Pad_Recv(answer, 0, static_cast<size_t>(got));
    // The five bytes may arrive in pieces. An empty or failed read is not an error at this point:
    // the first byte is already there and decides the kind of answer, while the others only add to
    // the ACK count.
    for (int attempt = 0; attempt < 3 && got < 5; ++attempt) {
        int more = port->Read_Com(std::span(answer).subspan(size_t(got)));
        if (more > 0) {
            Dump_Pad_Recv(answer, static_cast<size_t>(got), static_cast<size_t>(more));
            got += more;
        }
        if (got < 5)
            sleepMs(10);
    }
    if (answer[0] == kNAK) {
        PAD_LOG(Code(Rc::PadNak), "(Error) Read_Com error NAK ! (Com_Signpad - CheckACK)");
        return Code(Rc::PadNak);
    }
    if (answer[0] == kESC) {
        PAD_LOG(Code(Rc::PadNak), "(Error) Read_Com error ESC ! (Com_Signpad - CheckACK)");
        return Code(Rc::PadNak);
    }
    if (answer[0] == kACK) {
        int acks = 0;
        for (int i = 0; i < got; ++i)
            acks += answer[i] == kACK;
        if (acks >= 3)
            return 1;
        PAD_LOG(0, "(Warm) Count number of ACK is less than 3. (Com_Signpad - CheckACK)");
        return 0;
    }
    PAD_LOG(Code(Rc::PadReply), "(Error) Read_Com error Invalid ACK ! (Com_Signpad - CheckACK)");
    return Code(Rc::PadReply);
}

// Reads one frame in two steps: five bytes for STX and the length digits, then exactly the rest.
// Once it has the port object, it closes the port on success and on failure alike, so callers must
// not read on after it. The return value is the frame's length or a negative code.
int ReadSerial_SignPad(std::span<uint8_t> reply)
{
    if (reply.size() < static_cast<size_t>(kPadMinFrame)) {
        PAD_LOG(Code(Rc::Invalid), "(Error) reply buffer of %d bytes ! (Com_Signpad - ReadSerial_SignPad)",
                static_cast<int>(reply.size()));
        return Code(Rc::Invalid);
    }
    const size_t replySize = reply.size();
    std::shared_ptr<SerialCommCls> port;
    if (int rc = Pad_Read_Port("Com_Signpad - ReadSerial_SignPad", port))
        return rc;
    int got = port->Read_Com(reply.first(5));
    if (got == 0) {
        // The pad sent nothing, so it is told to stop before the port goes. The order matters:
        // Send_Signpad_Cancel writes nothing once Comport_stat is no longer 1.
        Send_Signpad_Cancel();
        sleepMs(10);
        Close_Signpad_Port();
        PAD_LOG(Code(Rc::PadTimeout), "(Error) Read_Com Time-Out REPLY ! (Com_Signpad - ReadSerial_SignPad)");
        return Code(Rc::PadTimeout);
    }
    if (got < 0) {
        Send_Signpad_Cancel();
        sleepMs(10);
        Close_Signpad_Port();
        PAD_LOG(Code(Rc::PadRead), "(Error) Read_Com Error REPLY ! (Com_Signpad - ReadSerial_SignPad)");
        return Code(Rc::PadRead);
    }
    Dump_Pad_Recv(reply.data(), 0, static_cast<size_t>(got));
    // ESC is tested before the head is completed, since an ESC run is not a frame and may be
    // shorter than five bytes. Three ESC in a row are reported as a timeout, fewer as a read
    // error.
    if (reply[0] == kESC) {
        Close_Signpad_Port();
        if (threeInRow(reply.data(), got, kESC)) {
            PAD_LOG(Code(Rc::PadTimeout), "(Error) Read_Com Time-Out REPLY ! (Com_Signpad - ReadSerial_SignPad)");
            return Code(Rc::PadTimeout);
        }
        PAD_LOG(Code(Rc::PadRead),
                "(Error) Read_Com error REPLY2 Time-Out ! (Com_Signpad - ReadSerial_SignPad)");
        return Code(Rc::PadRead);
    }
    // The head may come in pieces: complete it before judging the length.
    got = Read_Pad_Head_Rest(*port, reply.first<5>(), got);
    if (got < 5) {
        Close_Signpad_Port();
        PAD_LOG(Code(Rc::PadTimeout), "(Error) Read_Com Time-Out REPLY2 ! (Com_Signpad - ReadSerial_SignPad)");
        return Code(Rc::PadTimeout);
    }
    if (!digitsAt(reply.data() + 1, 4)) {
        Close_Signpad_Port();
        PAD_LOG(Code(Rc::PadReply), "(Error) Invalid REPLY (length field) ! (Com_Signpad - ReadSerial_SignPad)");
        return Code(Rc::PadReply);
    }
    const int length = digitsValue(reply.data() + 1, 4);
    // The length comes from the pad and sets how far the loop below writes into reply, so both
    // bounds are checked first.
    if (length < kPadMinFrame || static_cast<size_t>(length) > replySize) {
        // A frame that cannot be a frame, or would not fit the buffer.
        Close_Signpad_Port();
        PAD_LOG(Code(Rc::PadReply), "(Error) Invalid REPLY (length field) ! (Com_Signpad - ReadSerial_SignPad)");
        return Code(Rc::PadReply);
    }
    for (int pass = 0; pass < 100; ++pass) {
        // Asks only for the missing bytes, so the frame cannot run over. With "0030" in the length
        // field and five bytes read, the first request is for 25. The passes are limited to 100,
        // so a pad that sends a byte at a time cannot hold the caller for ever.
        int more = port->Read_Com(reply.subspan(size_t(got), size_t(length - got)));
        if (more == 0) {
            Close_Signpad_Port();
            PAD_LOG(Code(Rc::PadTimeout),
                    "(Error) Read_Com Time-Out REPLY2 ! (Com_Signpad - ReadSerial_SignPad)");
            return Code(Rc::PadTimeout);
        }
        if (more < 0) {
            Close_Signpad_Port();
            PAD_LOG(Code(Rc::PadRead), "(Error) Read_Com Error RREPLY2 ! (Com_Signpad - ReadSerial_SignPad)");
            return Code(Rc::PadRead);
        }
        Dump_Pad_Recv(reply.data(), static_cast<size_t>(got), static_cast<size_t>(more));
        got += more;
        if (got >= length) {
            Close_Signpad_Port();
            return length;
        }
        sleepMs(10);
    }
    Close_Signpad_Port();
    PAD_LOG(Code(Rc::PadRead), "(Error) Read_Com error REPLY2 Time-Out ! (Com_Signpad - ReadSerial_SignPad)");
    return Code(Rc::PadRead);
}

namespace {

// The open step and the frame sent: 1, or -41 (the port dropped).
int openAndSend(int signPort, int totalTimeoutMs, const void* frame, int frameLength)
{
    // On failure the port object is dropped, not just closed, so the next exchange starts without
    // it. On success the port stays open, and closing it is up to the caller.
    if (Open_Pad_Port(signPort, totalTimeoutMs, 500) != 1) {
        PAD_LOG(Code(Rc::PortOpen), "(Error) Open_Com error ! (Com_Signpad)");
        Drop_Pad_Port();
        return Code(Rc::PortOpen);
    }
    if (auto port = Pad_Port())
        port->Write_Com(frame, frameLength);
    Dump_Pad_Send(frame, static_cast<size_t>(frameLength));
    return 1;
}

// A reply buffer no frame fits in: refused before the port is opened.
bool shortReplyBuffer(std::span<uint8_t> reply, const char* where)
{
    if (reply.size() >= static_cast<size_t>(kPadMinFrame))
        return false;
    PAD_LOG(Code(Rc::Invalid), "(Error) reply buffer of %d bytes ! (%s)", static_cast<int>(reply.size()), where);
    return true;
}

}  // namespace

// The reply buffer is checked first, so a call that could not succeed never reaches the pad. A
// failed ACK closes the port here; after a good one ReadSerial_SignPad does it.
int Com_Signpad(int signPort, int totalTimeoutMs, const void* frame, int frameLength, std::span<uint8_t> reply)
{
    if (shortReplyBuffer(reply, "Com_Signpad"))
        return Code(Rc::Invalid);
    if (openAndSend(signPort, totalTimeoutMs, frame, frameLength) < 0)
        return Code(Rc::PortOpen);
    int rc = CheckACK();
    if (rc < 0) {
        Close_Signpad_Port();
        return rc;
    }
    return ReadSerial_SignPad(reply);
}

// For commands whose answer is not awaited. A result of 1 means the port was opened and the frame
// handed to it, not that the pad accepted it. The port is held for 100 ms after the write before
// it is closed.
int Com_Signpad_Send(int signPort, int totalTimeoutMs, const void* frame, int frameLength)
{
    if (openAndSend(signPort, totalTimeoutMs, frame, frameLength) < 0)
        return Code(Rc::PortOpen);
    sleepMs(100);
    Close_Signpad_Port();
    return 1;
}

namespace {

// Result of scanning the S300 stream for the answer runs.
enum class Runs { None, Ack, Nak, Esc };

// Finds the first run of three equal ACK, NAK or ESC bytes at any offset, so stray bytes in front
// do no harm. Single bytes and pairs give None.
Runs scanRuns(const uint8_t* data, int count)
{
    int i = 0;
    while (i < count) {
        uint8_t b = data[i];
        if (b == kACK || b == kNAK || b == kESC) {
            bool two = i + 1 < count && data[i + 1] == b;
            bool three = two && i + 2 < count && data[i + 2] == b;
            if (three)
                return b == kACK ? Runs::Ack : b == kNAK ? Runs::Nak : Runs::Esc;
            if (two) {
                i += 3;
                continue;
            }
        }
        ++i;
    }
    return Runs::None;
}

}  // namespace

// A variant of Com_Signpad for a pad that may send its ACK run and the start of the reply in one
// chunk. Reads therefore take whatever comes into the reply buffer, and the run and the STX are
// then searched for in it. The port is closed on each path after a successful open.
int Com_Signpad_real_s300(int signPort, int totalTimeoutMs, const void* frame, int frameLength,
                          std::span<uint8_t> replyBuffer)
{
    if (shortReplyBuffer(replyBuffer, "Com_Signpad_real_s300"))
        return Code(Rc::Invalid);
    uint8_t* const reply = replyBuffer.data();  // every read below stays within replyBuffer.size()
    const size_t replySize = replyBuffer.size();
    static const char* const kTimeout = "(Error) Read_Com Time-Out REPLY ! (Com_Signpad_real_s300)";
    static const char* const kError = "(Error) Read_Com Error REPLY ! (Com_Signpad_real_s300)";
    static const char* const kInvalidAck = "(Error) Read_Com error Invalid ACK ! (Com_Signpad_real_s300)";

    if (Open_Pad_Port(signPort, totalTimeoutMs, 25) != 1) {
        PAD_LOG(Code(Rc::PortOpen), "(Error) Open_Com error ! (Com_Signpad_real_s300)");
        Drop_Pad_Port();
        return Code(Rc::PortOpen);
    }
    auto port = Pad_Port();
    port->Write_Com(frame, frameLength);
    Dump_Pad_Send(frame, static_cast<size_t>(frameLength));

    const int capacity = static_cast<int>(replySize);
    auto readChunk = [&](int at) {
        int more = port->Read_Com(replyBuffer.subspan(size_t(at)));
        if (more > 0)
            Dump_Pad_Recv(reply, static_cast<size_t>(at), static_cast<size_t>(more));
        return more;
    };
    // Used while the pad has not yet given a recognisable answer: it is cancelled as well as
    // disconnected. Once an answer run has been seen, fail is enough and only closes the port.
    auto cancelAndFail = [&](int code, const char* text) {
        Send_Signpad_Cancel();
        sleepMs(10);
        Close_Signpad_Port();
        PAD_LOG(code, "%s", text);
        return code;
    };
    auto fail = [&](int code, const char* text) {
        Close_Signpad_Port();
        PAD_LOG(code, "%s", text);
        return code;
    };

    // First chunk, with two more tries after 100 and 200 ms.
    int got = readChunk(0);
    // Only an empty read is tried again. A negative result leaves the loop at once and is reported
    // below as a read error.
    for (int pause : {100, 200}) {
        if (got != 0)
            break;
        sleepMs(pause);
        got = readChunk(0);
    }
    if (got < 0)
        return cancelAndFail(Code(Rc::PadRead), kError);
    if (got == 0)
        return cancelAndFail(Code(Rc::PadTimeout), kTimeout);

    Runs runs = scanRuns(reply, got);
    if (runs == Runs::None) {
        int more = readChunk(got);
        if (more < 0)
            return cancelAndFail(Code(Rc::PadRead), kError);
        if (more == 0)
            return cancelAndFail(Code(Rc::PadTimeout), kTimeout);
        runs = scanRuns(reply + got, more);
        got += more;
    }
    if (runs == Runs::Nak)
        return fail(Code(Rc::PadNak), "(Error) Read_Com error NAK ! (Com_Signpad_real_s300)");
    if (runs == Runs::Esc)
        return fail(Code(Rc::PadTimeout), kTimeout);
    if (runs == Runs::None)
        return fail(Code(Rc::PadReply), kInvalidAck);

    // The reply frame starts at STX.
    constexpr int kNoStx = -1;
    auto findStx = [&]() -> int {
        const void* p = std::memchr(reply, kSTX, static_cast<size_t>(got));
        return p ? static_cast<int>(static_cast<const uint8_t*>(p) - reply) : kNoStx;
    };
    int stx = findStx();
    for (int pause : {100, 200}) {
        if (stx >= 0)
            break;
        sleepMs(pause);
        got = readChunk(0);   // a fresh chunk; the old bytes are dropped
        if (got < 0)
            return fail(Code(Rc::PadRead), kError);
        stx = got > 0 ? findStx() : kNoStx;
    }
    if (stx < 0)
        return fail(Code(Rc::PadReply), kInvalidAck);
    // Moves the frame to the front, over the ACK bytes, so the length digits stand at reply + 1
    // and Parse_Pad_Reply gets the frame first. With five ACKs before STX and 20 bytes received,
    // 15 remain. The areas may overlap, which is why memcpy would not do.
    std::memmove(reply, reply + stx, static_cast<size_t>(got - stx));
    got -= stx;
    if (got < 5) {
        sleepMs(100);
        int more = readChunk(got);
        if (more > 0)
            got += more;
    }
    if (got < 5 || !digitsAt(reply + 1, 4))
        return fail(Code(Rc::PadReply), "(Error) Invalid REPLY (length field) ! (Com_Signpad_real_s300)");
    const int length = digitsValue(reply + 1, 4);
    if (length < kPadMinFrame || length > capacity)
        return fail(Code(Rc::PadReply), "(Error) Invalid REPLY (length field) ! (Com_Signpad_real_s300)");
    for (int pass = 0; pass < 10; ++pass) {
        sleepMs(10);
        if (got >= length) {
            Close_Signpad_Port();
            // Returns the bytes received, which can exceed the frame's length because reads are
            // limited only by the buffer. Parse_Pad_Reply goes by the length field and ignores the
            // surplus.
            return got;
        }
        int more = readChunk(got);
        if (more == 0)
            return fail(Code(Rc::PadTimeout), "(Error) Read_Com Time-Out REPLY2 ! (Com_Signpad_real_s300)");
        if (more < 0)
            return fail(Code(Rc::PadRead), "(Error) Read_Com Error RREPLY2 ! (Com_Signpad_real_s300)");
        got += more;
    }
    return fail(Code(Rc::PadReply), "(Error) Invalid REPLY3 (length field) ! (Com_Signpad_real_s300)");
}

// ---- the reply parser ----------------------------------------------------------------

int Parse_Pad_Reply(const void* frame, size_t length, PadReply& reply)
{
    // Clearing first means missing fields read as zeros and callers may pass an uninitialised
    // PadReply. After a negative return some fields may already be filled, so none should be used.
    Reset_Pad_Reply(reply);
    if (!frame || length == 0)
        return Code(Rc::PadReply);
    const auto* bytes = static_cast<const uint8_t*>(frame);
    const void* stxPtr = std::memchr(bytes, kSTX, length);
    if (!stxPtr)
        return Code(Rc::PadReply);
    const size_t stx = static_cast<size_t>(static_cast<const uint8_t*>(stxPtr) - bytes);
    if (length - stx < 5 || !digitsAt(bytes + stx + 1, 4))
        return Code(Rc::PadReply);
    const int frameLength = digitsValue(bytes + stx + 1, 4);
    // The frame must lie within what was received.
    if (frameLength < kPadMinFrame || static_cast<size_t>(frameLength) > length - stx)
        return Code(Rc::PadReply);

    // The cursor starts after STX. For a frame of 30 bytes left is 29; the head of 8 and its FS
    // bring it to 20, and taking off the CRC leaves 16: 15 bytes of fields and separators, and
    // ETX.
    Cursor c{bytes + stx + 1, frameLength - 1};
    uint8_t head[9];
    int headLength = cutField(c, FieldRule{}, kFS, head);
    // Four length digits and four command characters must stand before the first FS. The nine-byte
    // buffer makes a longer head fail in cutField, so layoutFor gets a command of exactly four
    // characters.
    if (headLength != 8)
        return Code(Rc::PadReply);
    std::memcpy(reply.head, head, 9);
    reply.headLength = 8;
    c.left -= 4;   // the CRC is not part of the fields
    const std::string_view command(reply.head + 4, 4);
    const Layout layout = layoutFor(command);

    struct Target {
        std::span<uint8_t> out;  // the field and its NUL
        int* length;
    } targets[5] = {
        {reply.A, &reply.aLength}, {reply.B, &reply.bLength}, {reply.C, &reply.cLength},
        {reply.D, &reply.dLength}, {reply.E, &reply.eLength},
    };
    for (int i = 0; i < 5; ++i) {
        int n = cutField(c, layout.f[i], i == 4 ? kETX : kFS, targets[i].out);
        if (n < 0)
            return Code(Rc::PadReply);
        *targets[i].length = n;
    }
    // Only the status reply has a sixth field. It may be absent, in which case fLength stays 0 and
    // Check_SignPad sets Sign_End_Flag to 0.
    if (command == "0810" && c.left > 0) {
        int n = cutField(c, FieldRule{}, kETX, reply.F);
        if (n < 0)
            return Code(Rc::PadReply);
        reply.fLength = n;
    }
    return 1;
}

// ---- pad operations ----------------------------------------------------------

int Check_SignPad(int signPort, PadCaps capabilities)
{
    const std::string frame = Build_Status_Frame();
    std::vector<uint8_t> buffer(kPadReplySize);
    int rc = Com_Signpad(signPort, 5000, frame.data(), static_cast<int>(frame.size()), buffer);
    PadReply reply;
    if (rc >= 0)
        rc = Parse_Pad_Reply(buffer.data(), static_cast<size_t>(rc), reply);
    if (rc < 0) {
        PAD_LOG(rc, "(Error) Com_Signpad error ! (Check_Signpad)");
        return rc;
    }
    // Each flag starts as 'X' and keeps it unless the pad reports 'Y'. For signing and PIN, a 'Y'
    // counts only if the matching two digits in E are above zero, otherwise it becomes 'N'. With D
    // "YYN" and E "0100", sign is 'Y', pin is 'N' and data stays 'X'.
    char sign = 'X', pin = 'X', data = 'X';
    auto above0 = [](const uint8_t* p) { return digitsAt(p, 2) && digitsValue(p, 2) > 0; };
    if (reply.dLength > 0) {
        if (reply.D[0] == 'Y')
            sign = reply.eLength >= 2 && above0(reply.E) ? 'Y' : 'N';
        if (reply.dLength > 1 && reply.D[1] == 'Y')
            pin = reply.eLength >= 4 && above0(reply.E + 2) ? 'Y' : 'N';
        if (reply.dLength > 2 && reply.D[2] == 'Y')
            data = 'Y';
    }
    // Stored before the key index is judged, so the capabilities are set even when the result is
    // NoSignKey. Entries 0 and 1 are not touched here.
    capabilities[2] = sign;
    capabilities[3] = pin;
    capabilities[4] = data;
    if (!digitsAt(reply.C, static_cast<size_t>(reply.cLength))) {
        PAD_LOG(Code(Rc::NoSignKey), "(Error) Invalid SIGN Key Index ! (Check_SignPad)");
        return Code(Rc::NoSignKey);
    }
    // At most nine digits are evaluated, because 999999999 still fits an int while ten digits
    // might not. An index of zero counts as no key.
    if (reply.cLength == 0 || digitsValue(reply.C, static_cast<size_t>(std::min(reply.cLength, 9))) < 1) {
        PAD_LOG(Code(Rc::NoSignKey), "(Error) SIGN Key Index error ! (Check_SignPad)");
        return Code(Rc::NoSignKey);
    }
    Sign_End_Flag = reply.fLength > 0 && reply.F[0] == 'Y' ? 1 : 0;
    return 1;
}

namespace {

// Gives exactly two characters: "7" becomes " 7" and null becomes two spaces. At most two bytes
// are read, so the index needs no NUL if it has two characters.
std::string index2(const char* index)
{
    std::string text = index ? std::string(index, strnlen(index, 2)) : std::string();
    if (text.size() < 2)
        text.insert(0, 2 - text.size(), ' ');   // "%02s"
    return text;
}

// Returns the length of the pad's reply or a negative code. The reply itself is not parsed, so a
// positive result shows only that a frame came back.
int keyExchange(int signPort, std::string_view command, const std::string& body)
{
    const std::string frame = Build_Pad_Frame(command, body);
    std::vector<uint8_t> buffer(kPadReplySize);
    return Com_Signpad(signPort, 10000, frame.data(), static_cast<int>(frame.size()), buffer);
}

}  // namespace

// The key is the fourth field, where layoutFor masks it for S200; changing the order here without
// changing the rule would put the key in the log. key16 must point to 16 readable bytes, which may
// have any value.
int Set_Sign_Key(int signPort, const char* index, const uint8_t* key16)
{
    const std::string fs(1, static_cast<char>(kFS));
    return keyExchange(signPort, "S200",
                       fs + fs + fs + index2(index) + fs +
                           std::string(reinterpret_cast<const char*>(key16), 16));
}

int Set_Pin_Key(int signPort, const char* index, const uint8_t* key16)
{
    const std::string fs(1, static_cast<char>(kFS));
    return keyExchange(signPort, "P200",
                       fs + index2(index) + fs +
                           std::string(reinterpret_cast<const char*>(key16), 16) + fs + fs);
}

namespace {

// Both index and block128 are input and output: their contents are sent, then replaced by the
// pad's. They are changed only after the reply has passed its checks, so a failure leaves them as
// they were. For the sign key the pair sits in fields C and D, for the PIN key in A and B.
int downloadKey(int signPort, bool sign, std::span<char> index, std::span<uint8_t, 128> block128)
{
    if (index.size() < 2) {
        PAD_LOG(Code(Rc::Invalid), "(Error) key index output of %d bytes ! (Download_Key)", int(index.size()));
        return Code(Rc::Invalid);
    }
    const std::string fs(1, static_cast<char>(kFS));
    const std::string block(reinterpret_cast<const char*>(block128.data()), block128.size());
    const std::string frame =
        sign ? Build_Pad_Frame("S100", fs + fs + fs + index2(index.data()) + fs + block)
             : Build_Pad_Frame("P100", fs + index2(index.data()) + fs + block + fs + fs);
    std::vector<uint8_t> buffer(kPadReplySize);
    int rc = Com_Signpad(signPort, 10000, frame.data(), static_cast<int>(frame.size()), buffer);
    if (rc < 0)
        return rc;
    PadReply reply;
    rc = Parse_Pad_Reply(buffer.data(), static_cast<size_t>(rc), reply);
    if (rc < 0)
        return rc;
    const uint8_t* padIndex = sign ? reply.C : reply.A;
    const int padIndexLength = sign ? reply.cLength : reply.aLength;
    const uint8_t* padBlock = sign ? reply.D : reply.B;
    const int padBlockLength = sign ? reply.dLength : reply.bLength;
    // A reply that ends early parses with an empty block, so the length has to be tested before
    // 128 bytes are copied.
    if (padBlockLength != 128)
        return Code(Rc::PadReply);
    index[0] = padIndexLength > 0 ? static_cast<char>(padIndex[0]) : 0;
    index[1] = padIndexLength > 1 ? static_cast<char>(padIndex[1]) : 0;
    std::memcpy(block128.data(), padBlock, block128.size());
    return 1;
}

}  // namespace

int Download_Sign_Key(int signPort, std::span<char> index, std::span<uint8_t, 128> block128)
{
    return downloadKey(signPort, true, index, block128);
}

int Download_Pin_Key(int signPort, std::span<char> index, std::span<uint8_t, 128> block128)
{
    return downloadKey(signPort, false, index, block128);
}

int Sign_Signpad(int signPort, int /*dialogResult*/, const char* display40, std::span<uint8_t> signatureOut,
                 int* signatureLength, std::span<char, 2> indexOut, std::span<uint8_t> vanSignatureOut,
                 int* vanSignatureLength)
{
    // Checked before the pad is used, because the copies into both outputs further down do not
    // compare sizes themselves.
    if (signatureOut.size() < kSignatureOutSize || vanSignatureOut.size() < kVanSignatureOutSize) {
        PAD_LOG(Code(Rc::Invalid), "(Error) sign_data output of %d / %d bytes ! (Sign_Signpad)",
                static_cast<int>(signatureOut.size()), static_cast<int>(vanSignatureOut.size()));
        return Code(Rc::Invalid);
    }
    const std::string display(display40, strnlen(display40, 40));
    // The amount is taken from characters 16 to 27 of the display text. Leading spaces are removed
    // and the number is padded with zeros to 12 digits, so "        1004" is sent as
    // "000000001004"; a blank or missing amount gives twelve zeros.
    std::string amountText = display.size() > 16 ? display.substr(16, 12) : std::string();
    amountText.erase(0, amountText.find_first_not_of(' ') == std::string::npos
                            ? amountText.size()
                            : amountText.find_first_not_of(' '));
    char amount[16];
    std::snprintf(amount, sizeof amount, "%012d", std::atoi(amountText.c_str()));
    std::string block = display;
    // layoutFor treats this field as 40 fixed bytes, so a shorter text is filled with spaces to
    // keep the fields behind it in place.
    block.resize(40, ' ');

    const LibraryKeys& keys = Library_Keys();
    const std::string fs(1, static_cast<char>(kFS));
    const std::string frame = Build_Pad_Frame(
        "S300", fs + "03" + fs + std::string(keys.masterKey, 16) + fs + block + fs + amount);
    std::vector<uint8_t> buffer(kPadReplySize);
    int rc = Com_Signpad_real_s300(signPort, 1000, frame.data(), static_cast<int>(frame.size()), buffer);
    if (rc < 0)
        return rc;
    PadReply reply;
    if (Parse_Pad_Reply(buffer.data(), static_cast<size_t>(rc), reply) < 0 || reply.aLength != 16)
        return Code(Rc::PadReply);
    // Field B is four digits followed by that many signature bytes. An empty field, from a frame
    // that ended early, stops here.
    if (reply.bLength < 4 || !digitsAt(reply.B, 4))
        return Code(Rc::PadReply);
    const int n = digitsValue(reply.B, 4);
    if (4 + n > reply.bLength) {
        PAD_LOG(Code(Rc::PadReply), "(Error) sign_data length over its field ! (Sign_Signpad)");
        return Code(Rc::PadReply);
    }

    uint8_t sessionKey[16];
    // The key for the signature is the pad's 16-byte field A XORed with the master key that was
    // sent in the request, so the aLength test above must come first.
    Xor_Block16(sessionKey, std::span<const uint8_t, 16>(reply.A, 16),
                std::span<const uint8_t, 16>(reinterpret_cast<const uint8_t*>(keys.masterKey), 16));
    // The cipher works on whole blocks of 16, so for n = 70 only 64 bytes go through it and the
    // last 6 stay as received. Below 16 the call is skipped. It works in place behind the four
    // digits, which are copied out unchanged with the signature.
    const size_t whole = static_cast<size_t>(n) / 16 * 16;
    if (whole > 0 && Seed_Ecb(std::span(reply.B).subspan(4), whole, whole, sessionKey, 0) < 0) {
        std::memset(sessionKey, 0, sizeof sessionKey);
        return Code(Rc::Cipher);
    }
    std::memset(sessionKey, 0, sizeof sessionKey);
    // From here on outputs are written while later checks can still fail. After a negative return
    // the caller must not take a filled signatureOut for a complete result.
    std::memcpy(signatureOut.data(), reply.B, static_cast<size_t>(4 + n));
    if (signatureLength)
        *signatureLength = 4 + n;

    // Reading two characters is sound even for a shorter index, as the reply was zeroed before
    // parsing. An index that is missing altogether gives two zeros and is refused.
    indexOut[0] = static_cast<char>(reply.C[0]);
    indexOut[1] = static_cast<char>(reply.C[1]);
    if (reply.C[0] == 0 && reply.C[1] == 0) {
        PAD_LOG(Code(Rc::PadReply), "(Error) sign_data2_ind is null ! (Sign_Signpad)");
        return Code(Rc::PadReply);
    }
    // Field D has two characters, four digits and then m bytes, so the data starts at offset 6 and
    // m + 6 bytes are copied. With "0064" that makes 70 bytes.
    if (reply.dLength < 6 || !digitsAt(reply.D + 2, 4))
        return Code(Rc::PadReply);
    const int m = digitsValue(reply.D + 2, 4);
    if (m + 6 > reply.dLength) {
        PAD_LOG(Code(Rc::PadReply), "(Error) sign_data2 length over its field ! (Sign_Signpad)");
        return Code(Rc::PadReply);
    }
    if (m < 1) {
        PAD_LOG(Code(Rc::PadReply), "(Error) sign_len is under 1 ! (Sign_Signpad)");
        return Code(Rc::PadReply);
    }
    std::memcpy(vanSignatureOut.data(), reply.D, static_cast<size_t>(m + 6));
    if (vanSignatureLength)
        *vanSignatureLength = m + 6;
    // Three zero bytes at the start of the data count as no signature. When m is below 3, the
    // bytes after the data come from the cleared reply.
    if (reply.D[6] == 0 && reply.D[7] == 0 && reply.D[8] == 0) {
        PAD_LOG(Code(Rc::PadReply), "(Error) sign_data2 is null ! (Sign_Signpad)");
        return Code(Rc::PadReply);
    }
    return 1;
}

}  // namespace trovik
