// The sign pad's framed protocol over the pad port.
//
// Frame (both directions): STX, the whole frame's length as four digits,
// a four-character command, fields separated by FS, ETX, and the CRC-16 of
// STX..ETX as four upper-case hexadecimal characters.  A reply carries the
// request's command with its third character "1" (0800 -> 0810).
//
// Every length the pad sends is checked against the buffer that receives the
// frame before anything is read into it: a length field that is not four
// digits, that is shorter than the smallest frame or longer than the buffer
// ends the exchange with -45.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace trovik {

class SerialCommCls;

// The reply buffer every pad exchange reads into.
inline constexpr size_t kPadReplySize = 2049;
// The smallest frame: STX, length, command, ETX, CRC.
inline constexpr int kPadMinFrame = 14;

// The pad reply record filled by Parse_Pad_Reply; every field with its
// length (and a NUL after it).
struct PadReply {
    char head[9];   int headLength;   // length digits and command
    uint8_t A[17];  int aLength;
    uint8_t B[1025]; int bLength;
    uint8_t C[17];  int cLength;
    uint8_t D[1025]; int dLength;
    uint8_t E[33];  int eLength;
    uint8_t F[17];  int fLength;
};
void Reset_Pad_Reply(PadReply& reply);

// The sign-end flag of the last successful status check (field F of 0810).
extern std::atomic<int> Sign_End_Flag;

// ---- frames ------------------------------------------------------------------

// STX, length, command, body, ETX, CRC.  body is everything between the
// command and ETX.
std::string Build_Pad_Frame(std::string_view command, std::string_view body);
std::string Build_Status_Frame();                          // 0800
std::string Build_Data_Input_Frame();                      // D300
std::string Build_Pin_Frame(std::string_view amountText);  // P300, amount "%12s"
std::string Build_Sign_Start_Frame(std::string_view amountText);   // S400, amount "%012s"
// D800: a 48 x 48 image, seven characters of text, the display seconds.
std::string Build_Qr_Frame(std::string_view image, std::string_view text7, int seconds);

// A copy of bytes holding (part of) a pad frame, from its first STX on,
// with the fields that carry keys, PIN blocks, signature data or keyed
// numbers masked for the log.  A field whose end is not in the data yet is
// masked whole.
std::string Mask_Pad_Frame(const void* data, size_t length);
// Dumps (when the log switch is on) what was sent, masked.
void Dump_Pad_Send(const void* data, size_t length);
// Dumps the received chunk frame[offset, offset+count), masked in the
// context of the frame bytes received so far (frame[0, offset+count)).
void Dump_Pad_Recv(const void* frame, size_t offset, size_t count);

// ---- exchanges ---------------------------------------------------------------

// Open step, send, CheckACK, ReadSerial_SignPad.  The reply length, or a
// negative code; the port is closed afterwards whatever the outcome.  A reply
// buffer under kPadMinFrame bytes is refused with -1 (Rc::Invalid) before
// the port is opened.
int Com_Signpad(int signPort, int totalTimeoutMs, const void* frame, int frameLength, std::span<uint8_t> reply);
// Open step, send, 100 ms, close step.  1 or -41.
int Com_Signpad_Send(int signPort, int totalTimeoutMs, const void* frame, int frameLength);
// The S300 exchange: ACK run and reply come in one stream (a reply buffer as
// for Com_Signpad).
int Com_Signpad_real_s300(int signPort, int totalTimeoutMs, const void* frame, int frameLength,
                          std::span<uint8_t> reply);

// The pad port a reply is read from.  0 with port set, or -55 (port not
// open) / -56 (no port object), logged with the reader's name (where).
int Pad_Read_Port(const char* where, std::shared_ptr<SerialCommCls>& port);
// Completes a frame head of which got (at least 1) of its 5 bytes are in
// head: up to three more reads, each chunk dumped; a read error ends the
// tries.  The bytes of the head now received.
int Read_Pad_Head_Rest(SerialCommCls& port, std::span<uint8_t, 5> head, int got);
// The pad's five answer bytes: 1 (three or more ACK), 0 (fewer ACK; the
// reply is still read), or -44, -45, -47, -55, -56.
int CheckACK();
// One reply frame into reply (a frame longer than reply is refused with
// -45), then the close step.  A reply under kPadMinFrame bytes: -1
// (Rc::Invalid), nothing read.
int ReadSerial_SignPad(std::span<uint8_t> reply);
// Five ESC when the port is open: the pad drops what it is doing.
void Send_Signpad_Cancel();

// Fills the record from a reply frame: 1, or -45.
int Parse_Pad_Reply(const void* frame, size_t length, PadReply& reply);

// ---- pad operations ----------------------------------------------------------

// The pad's 5-character capability text and its NUL.
using PadCaps = std::span<char, 6>;

// The 0800 status check.  capabilities is a 5-character text (callers pass
// "  XXX"); its last three characters become the letters for signature key,
// PIN function and data input ("Y", "N" or "X").  1 or a negative code.
int Check_SignPad(int signPort, PadCaps capabilities);

// S200 / P200: the reply length or a negative code.
int Set_Sign_Key(int signPort, const char* index2, const uint8_t* key16);
int Set_Pin_Key(int signPort, const char* index2, const uint8_t* key16);
// S100 / P100: the pad's index (2 characters) and 128-byte block replace the
// arguments.  1 or a negative code; an index under 2 characters is refused
// with -1 (Rc::Invalid) before the pad is asked.
int Download_Sign_Key(int signPort, std::span<char> index2, std::span<uint8_t, 128> block);
int Download_Pin_Key(int signPort, std::span<char> index2, std::span<uint8_t, 128> block);

// Sizes of Sign_Signpad's outputs.
inline constexpr size_t kSignatureOutSize = 1025;   // 4 digits + up to 1020 bytes
inline constexpr size_t kVanSignatureOutSize = 1025;
// S300 and the deciphering of the signature data.  display40: the 40-char
// display block (date, 8 blanks, amount in 12 characters, 12 blanks).
// signatureOut: the 4 length digits and the deciphered image bytes;
// indexOut: 2 bytes; vanSignatureOut: 2 characters, 4 digits and the data.
// *signatureLength / *vanSignatureLength receive the byte counts.  1 or a
// negative code; outputs under kSignatureOutSize / kVanSignatureOutSize
// bytes are refused with -1 (Rc::Invalid) before the pad is asked.
int Sign_Signpad(int signPort, int dialogResult, const char* display40, std::span<uint8_t> signatureOut,
                 int* signatureLength, std::span<char, 2> indexOut, std::span<uint8_t> vanSignatureOut,
                 int* vanSignatureLength);

}  // namespace trovik
