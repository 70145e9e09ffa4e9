/*
 * Small helpers for message texts and fields: the date, digit and hexadecimal handling, trimming,
 * padding, splitting and replacing. They keep no state between calls, and many work in place on
 * the caller's buffer. The trimming and squeezing routines first look for the NUL inside the span
 * and leave a buffer without one unchanged.
 */
#include "trovik/support/fields.h"

#include "trovik/support/cp949.h"
#include "trovik/support/result_codes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace trovik {

void Get_Today(std::span<char> out) {
    if (out.empty())
        return;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", (tm.tm_year + 1900) % 10000, tm.tm_mon + 1, tm.tm_mday);
    // A shorter buffer gets fewer characters and still its NUL: 5 bytes hold just the year.
    const size_t n = std::min<size_t>(8, out.size() - 1);
    std::memcpy(out.data(), buf, n);
    out[n] = 0;
}

std::string Get_Today() {
    char buf[9];
    Get_Today(buf);
    return buf;
}

// Null and empty texts count as digits and give 1.
int Is_Digit_String(const char* text) {
    if (!text)
        return 1;
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return 0;
    return 1;
}

bool Is_Digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void Squeeze_Blanks(std::span<char> buffer, size_t length) {
    if (buffer.empty())
        return;
    char* text = buffer.data();
    const size_t all = strnlen(text, buffer.size());
    if (all == buffer.size())
        return;   // no NUL: not a text
    // Only the first n bytes are squeezed, 1024 at most: in "A  B   C" with length 5, "A  B "
    // becomes "A B " and the untouched "  C" follows it.
    size_t n = std::min<size_t>(std::min<size_t>(length, 1024), all);
    size_t w = 0;
    for (size_t r = 0; r < n; ++r) {
        if (text[r] == ' ' && w > 0 && text[w - 1] == ' ')
            continue;
        text[w++] = text[r];
    }
    // The bytes after the first length stay; they move up behind the result.
    size_t rest = all - n;
    std::memmove(text + w, text + n, rest + 1);
}

void Get_System_Error_Text(int code, std::span<char> out) {
    if (out.empty())
        return;
    char buf[256];
    // The GNU form of strerror_r may return a text outside buf, so the returned pointer is read
    // and not buf.
    const char* msg = strerror_r(code, buf, sizeof buf);
    std::string_view text(msg ? msg : "");
    size_t cut = text.find_first_of("\r\n");
    if (cut != std::string_view::npos)
        text = text.substr(0, cut);
    size_t n = Cp949_Cut_Length(text, out.size() - 1);
    std::memcpy(out.data(), text.data(), n);
    out[n] = 0;
}

int Find_Char_Pos(const char* text, char ch) {
    if (!text)
        return 0;
    const char* p = std::strchr(text, ch);
    // strchr finds the terminator when ch is 0, so that case is ruled out. Positions count from 1,
    // which leaves 0 for "not found".
    if (!p || ch == 0)
        return 0;
    return int(p - text) + 1;
}

namespace {
bool hexValue(char c, int& value) {
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else
        return false;
    return true;
}
}  // namespace

// An odd last digit is ignored: "A1B" gives the one byte A1. A bad digit fails the call, but the
// bytes before it are already in out.
int Hex_To_Bin(std::string_view hex, std::span<uint8_t> out) {
    const size_t n = hex.size() / 2;
    if (n > out.size())
        return Code(Rc::Invalid);
    for (size_t i = 0; i < n; ++i) {
        int hi = 0, lo = 0;
        if (!hexValue(hex[2 * i], hi) || !hexValue(hex[2 * i + 1], lo))
            return Code(Rc::Invalid);
        out[i] = uint8_t(hi << 4 | lo);
    }
    return int(n);
}

void Bin_To_Hex(size_t length, const void* data, std::string& out) {
    static const char kHex[] = "0123456789ABCDEF";
    const auto* p = static_cast<const uint8_t*>(data);
    out.reserve(out.size() + 2 * length);
    for (size_t i = 0; i < length; ++i) {
        out += kHex[p[i] >> 4];
        out += kHex[p[i] & 15];
    }
}

std::string Bin_To_Hex(const void* data, size_t length) {
    std::string out;
    Bin_To_Hex(length, data, out);
    return out;
}

int Trim_Right(std::span<char> buffer) {
    char* text = buffer.data();
    size_t n = text ? strnlen(text, buffer.size()) : buffer.size();
    if (n == buffer.size())
        return 0;   // no NUL: not a text
    while (n > 0 && text[n - 1] == ' ')
        text[--n] = 0;
    return 0;
}

void Trim_Left(std::span<char> buffer) {
    char* text = buffer.data();
    const size_t n = text ? strnlen(text, buffer.size()) : buffer.size();
    if (n == buffer.size())
        return;   // no NUL: not a text
    size_t skip = 0;
    while (text[skip] == ' ')
        ++skip;
    if (skip)
        std::memmove(text, text + skip, n - skip + 1);
}

// Tests only the run that starts at the first occurrence: 02 41 02 02 with a run length of 2 gives
// no run. A run length of 0 asks just whether the byte occurs.
int Check_Control_Run(const uint8_t* data, int length, uint8_t byte, int runLength) {
    constexpr int kNoRun = Code(Rc::Invalid);
    if (!data || length <= 0 || runLength > 100)
        return kNoRun;
    const void* hit = std::memchr(data, byte, size_t(length));
    if (!hit)
        return kNoRun;
    size_t at = size_t(static_cast<const uint8_t*>(hit) - data);
    if (runLength < 0 || at + size_t(runLength) > size_t(length))
        return kNoRun;
    for (int i = 0; i < runLength; ++i)
        if (data[at + size_t(i)] != byte)
            return kNoRun;
    return 1;
}

void Xor_Block16(std::span<uint8_t, 16> out, std::span<const uint8_t, 16> a, std::span<const uint8_t, 16> b) {
    for (int i = 0; i < 16; ++i)
        out[i] = uint8_t(a[i] ^ b[i]);
}

int Contains_Text(const char* text, const char* pattern) {
    if (!text || !pattern)
        return 0;
    return std::strstr(text, pattern) ? 1 : 0;
}

// Takes the field at the front of the buffer, moves the rest down and lowers count by the field
// and its separator. "AB|C" with count 4 gives "AB" and count 1, then "C" and -1, then an empty
// field and -2. A count of 0 therefore still stands for one empty last field, and a negative count
// for nothing left.
int Take_Field(int& count, std::span<uint8_t> bufferSpan, std::span<uint8_t> outSpan, uint8_t separator,
               int fixedLength) {
    if (outSpan.empty())
        return Code(Rc::Invalid);
    if (count > int(std::min<size_t>(bufferSpan.size(), 0x7FFFFFFF)))
        count = int(bufferSpan.size());   // never past the buffer's end
    uint8_t* buffer = bufferSpan.data();
    uint8_t* out = outSpan.data();
    const size_t outSize = outSpan.size();
    if (fixedLength >= 1) {
        size_t n = size_t(fixedLength);
        if (count < fixedLength || n + 1 > outSize)
            return Code(Rc::Invalid);
        std::memcpy(out, buffer, n);
        out[n] = 0;
        // The last field may have no separator behind it; the drop then stops at count, and count
        // itself goes to -1.
        size_t drop = std::min(n + 1, size_t(count));
        std::memmove(buffer, buffer + drop, size_t(count) - drop);
        count -= fixedLength + 1;
        return fixedLength;
    }
    if (count <= 0) {
        count -= 1;
        out[0] = 0;
        return 0;
    }
    size_t left = size_t(count);
    const void* sep = std::memchr(buffer, separator, left);
    size_t n = sep ? size_t(static_cast<const uint8_t*>(sep) - buffer) : left;
    // A field that does not fit with its NUL is refused before anything moves, so the call can be
    // repeated with a larger out.
    if (n + 1 > outSize)
        return Code(Rc::Invalid);
    std::memcpy(out, buffer, n);
    out[n] = 0;
    if (!sep) {
        // The rest of the buffer is the field; the count turns negative.
        count = -1;
        return int(n);
    }
    std::memmove(buffer, buffer + n + 1, left - n - 1);
    count -= int(n) + 1;
    return int(n);
}

int Field_To_Int(const void* data, int offset, int length) {
    if (!data || length <= 0 || length >= 256 || offset < 0)
        return 0;
    const char* p = static_cast<const char*>(data) + offset;
    long value = 0;
    for (int i = 0; i < length; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return 0;
        value = value * 10 + (p[i] - '0');
        // Tested after every digit, so value * 10 stays well inside a 64-bit long; a number above
        // 2147483647 gives 0.
        if (value > 0x7FFFFFFF)
            return 0;
    }
    return int(value);
}

// "1004" followed by RS becomes "000000001004"; without an RS the text stays as it is. The 13
// bytes are for 12 characters and the NUL.
void Zero_Pad_Field12(std::span<char> buffer, size_t length) {
    char* text = buffer.data();
    if (!text || buffer.size() < 13)
        return;
    size_t n = std::min(length, strnlen(text, buffer.size()));
    const void* rs = std::memchr(text, kRS, n);
    if (!rs)
        return;
    size_t head = std::min<size_t>(size_t(static_cast<const char*>(rs) - text), 12);
    char buf[13];
    std::memset(buf, '0', 12);
    std::memcpy(buf + 12 - head, text, head);
    buf[12] = 0;
    std::memcpy(text, buf, 13);
}

size_t Replace_Text(std::string_view data, std::string_view pattern, std::string_view replacement,
                    std::span<char> outSpan) {
    if (outSpan.empty())
        return 0;
    char* out = outSpan.data();
    const size_t outSize = outSpan.size();
    const char* d = data.data();
    const size_t dataLength = data.size();
    const char* pat = pattern.data();
    const size_t patternLength = pattern.size();
    const char* rep = replacement.data();
    const size_t replacementLength = replacement.size();
    size_t w = 0;
    size_t i = 0;
    while (i < dataLength) {
        // An empty pattern must not match, or i would never advance.
        if (patternLength > 0 && i + patternLength <= dataLength &&
            std::memcmp(d + i, pat, patternLength) == 0) {
            // The + 1 keeps room for the NUL. A replacement that does not fit ends the output
            // instead of being cut.
            if (w + replacementLength + 1 > outSize)
                break;
            std::memcpy(out + w, rep, replacementLength);
            w += replacementLength;
            i += patternLength;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(d[i]);
        // A two-byte character is copied whole, so its second byte is not taken for the start of a
        // match and the end of out does not split it.
        size_t width = (c >= 0x81 && c <= 0xFE && i + 1 < dataLength) ? 2 : 1;
        if (w + width + 1 > outSize)
            break;
        std::memcpy(out + w, d + i, width);
        w += width;
        i += width;
    }
    out[w] = 0;
    return w;
}

std::string Replace_Br(std::string_view text) {
    // "\n" is shorter than "<br>", so the size of the text plus the NUL is enough: "a<br>b"
    // shrinks from 6 bytes to 3.
    std::string out(text.size() + 1, '\0');
    size_t n = Replace_Text(text, "<br>", "\n", out);
    out.resize(n);
    return out;
}

}  // namespace trovik
