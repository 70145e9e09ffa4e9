// Text, hexadecimal and field helpers shared by the pad and VAN frames.
// Texts are byte strings in the Korean code page; lengths are in bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace trovik {

// Control bytes of the pad and VAN protocols.
inline constexpr uint8_t kSTX = 0x02, kETX = 0x03, kEOT = 0x04, kENQ = 0x05, kACK = 0x06,
                         kNAK = 0x15, kESC = 0x1B, kFS = 0x1C, kRS = 0x1E;

// The local date "%04d%02d%02d" into out (9 bytes with the NUL; a shorter
// out receives what fits and the NUL).
void Get_Today(std::span<char> out);
std::string Get_Today();

// 1 when every byte of the NUL-terminated text is a decimal digit (empty: 1).
int Is_Digit_String(const char* text);
bool Is_Digits(std::string_view text);  // same over a view (empty: true)

// Within the first length bytes (at most 1024) of the NUL-terminated text in
// the buffer each run of blanks becomes one blank; the result replaces it.
void Squeeze_Blanks(std::span<char> text, size_t length);

// The system's message for an errno value, cut at its first CR or LF and to
// fit out (with the NUL; at a character boundary).
void Get_System_Error_Text(int code, std::span<char> out);

// 1-based position of the first occurrence of ch in text, 0 when absent.
int Find_Char_Pos(const char* text, char ch);

// Each pair of hexadecimal digits (either case) becomes one byte; hex.size()/2
// bytes are written to out.  Returns the number of bytes written, or -1
// (Rc::Invalid) when a character is not a hexadecimal digit (out then holds
// the bytes before it) or out is too short (nothing written).
int Hex_To_Bin(std::string_view hex, std::span<uint8_t> out);
// Appends "%02X" of every byte to out (which the caller passes empty or not).
void Bin_To_Hex(size_t length, const void* data, std::string& out);
std::string Bin_To_Hex(const void* data, size_t length);

// Trailing / leading blanks removed in place from the NUL-terminated text in
// the buffer.  Trim_Right returns 0.
int Trim_Right(std::span<char> text);
void Trim_Left(std::span<char> text);

// 1 when runLength copies of byte stand at the byte's first occurrence in
// data; -1 when not, when length <= 0, runLength > 100 or the byte is absent.
int Check_Control_Run(const uint8_t* data, int length, uint8_t byte, int runLength);

// out[i] = a[i] ^ b[i] for i = 0..15.
void Xor_Block16(std::span<uint8_t, 16> out, std::span<const uint8_t, 16> a, std::span<const uint8_t, 16> b);

// 1 when pattern occurs in text.
int Contains_Text(const char* text, const char* pattern);

// Cuts the next field from the front of buffer.  count holds the bytes left
// in the buffer (at most its size).  fixedLength n >= 1: n bytes are the field, n+1 bytes (the
// field and its separator) leave the buffer.  fixedLength 0: the field runs
// to the separator; without one, the rest is the field and count turns
// negative (every later call gives 0).  out receives the field and a NUL, so
// it needs out.size() >= field length + 1.  Returns the field length, 0 when
// the buffer is used up, or -1 (Rc::Invalid, nothing taken) when the field
// would not fit in out or a fixed field is longer than what is left.
int Take_Field(int& count, std::span<uint8_t> buffer, std::span<uint8_t> out, uint8_t separator, int fixedLength);

// Decimal value of length bytes at data+offset (length < 256); 0 when
// length <= 0 or the bytes are not all digits.
int Field_To_Int(const void* data, int offset, int length);

// When a record separator (0x1E) occurs within the first length bytes, the
// text becomes the part before it right-aligned in 12 characters, "0"-padded
// (a buffer under 13 bytes is left alone); otherwise the text stays unchanged.
void Zero_Pad_Field12(std::span<char> text, size_t length);

// Copies data to out with every occurrence of pattern replaced, NUL-
// terminated.  Returns the length of out; stops (at a character boundary of
// the code page) before out would overflow.
size_t Replace_Text(std::string_view data, std::string_view pattern, std::string_view replacement,
                    std::span<char> out);
// "<br>" → line feed (0x0A).
std::string Replace_Br(std::string_view text);

}  // namespace trovik
