// Text, hexadecimal and field helpers shared by the pad and VAN frames.
// Texts are byte strings in the Korean code page; lengths are in bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace trovik {

// Control bytes of the pad and VAN protocols.
inline constexpr uint8_t kSTX = 0x02, kETX = 0x03, kEOT = 0x04, kENQ = 0x05, kACK = 0x06,
                         kNAK = 0x15, kESC = 0x1B, kFS = 0x1C, kRS = 0x1E;

// The local date "%04d%02d%02d" into out (9 bytes with the NUL).
void Get_Today(char* out);
std::string Get_Today();

// 1 when every byte of the NUL-terminated text is a decimal digit (empty: 1).
int Is_Digit_String(const char* text);
bool Is_Digits(std::string_view text);  // same over a view (empty: true)

// Within the first length bytes (at most 1024) each run of blanks becomes
// one blank; the result replaces the text (NUL-terminated).
void Squeeze_Blanks(char* text, size_t length);

// The system's message for an errno value, cut at its first CR or LF and to
// fit outSize bytes (with the NUL; at a character boundary).
void Get_System_Error_Text(int code, char* out, size_t outSize);

// 1-based position of the first occurrence of ch in text, 0 when absent.
int Find_Char_Pos(const char* text, char ch);

// Each pair of hexadecimal digits (either case) becomes one byte; hexLength/2
// bytes are written to out.  Returns the number of bytes written, or -1 when
// a character is not a hexadecimal digit (out then holds the bytes before it).
int Hex_To_Bin(size_t hexLength, const char* hex, uint8_t* out);
// Appends "%02X" of every byte to out (which the caller passes empty or not).
void Bin_To_Hex(size_t length, const void* data, std::string& out);
std::string Bin_To_Hex(const void* data, size_t length);

// Trailing / leading blanks removed in place.  Trim_Right returns 0.
int Trim_Right(char* text);
void Trim_Left(char* text);

// 1 when runLength copies of byte stand at the byte's first occurrence in
// data; -1 when not, when length <= 0, runLength > 100 or the byte is absent.
int Check_Control_Run(const uint8_t* data, int length, uint8_t byte, int runLength);

// out[i] = a[i] ^ b[i] for i = 0..15.
void Xor_Block16(uint8_t* out, const uint8_t* a, const uint8_t* b);

// 1 when pattern occurs in text.
int Contains_Text(const char* text, const char* pattern);

// Cuts the next field from the front of buffer.  count holds the bytes left
// in the buffer.  fixedLength n >= 1: n bytes are the field, n+1 bytes (the
// field and its separator) leave the buffer.  fixedLength 0: the field runs
// to the separator; without one, the rest is the field and count turns
// negative (every later call gives 0).  out receives the field and a NUL, so
// it needs outSize >= field length + 1.  Returns the field length, 0 when the
// buffer is used up, or -1 (nothing taken) when the field would not fit in
// out or a fixed field is longer than what is left.
int Take_Field(int& count, uint8_t* buffer, uint8_t* out, size_t outSize, uint8_t separator,
               int fixedLength);

// Decimal value of length bytes at data+offset (length < 256); 0 when
// length <= 0 or the bytes are not all digits.
int Field_To_Int(const void* data, int offset, int length);

// When a record separator (0x1E) occurs within the first length bytes, the
// text becomes the part before it right-aligned in 12 characters, "0"-padded
// (text needs 13 bytes); otherwise the text stays unchanged.
void Zero_Pad_Field12(char* text, size_t length);

// Copies data to out with every occurrence of pattern replaced, NUL-
// terminated.  Returns the length of out; stops (at a character boundary of
// the code page) before out would overflow its outSize bytes.
size_t Replace_Text(const void* data, size_t dataLength, const void* pattern, size_t patternLength,
                    const void* replacement, size_t replacementLength, char* out, size_t outSize);
// "<br>" → line feed (0x0A).
std::string Replace_Br(std::string_view text);

}  // namespace trovik
