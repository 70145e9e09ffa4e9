#include "trovik/support/fields.h"

#include "trovik/support/cp949.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace trovik {

void Get_Today(char* out) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", (tm.tm_year + 1900) % 10000, tm.tm_mon + 1, tm.tm_mday);
    std::memcpy(out, buf, 8);
    out[8] = 0;
}

std::string Get_Today() {
    char buf[9];
    Get_Today(buf);
    return buf;
}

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

void Squeeze_Blanks(char* text, size_t length) {
    if (!text)
        return;
    size_t n = std::min<size_t>(std::min<size_t>(length, 1024), std::strlen(text));
    size_t w = 0;
    for (size_t r = 0; r < n; ++r) {
        if (text[r] == ' ' && w > 0 && text[w - 1] == ' ')
            continue;
        text[w++] = text[r];
    }
    // The bytes after the first length stay; they move up behind the result.
    size_t rest = std::strlen(text + n);
    std::memmove(text + w, text + n, rest + 1);
}

void Get_System_Error_Text(int code, char* out, size_t outSize) {
    if (!out || outSize == 0)
        return;
    char buf[256];
    const char* msg = strerror_r(code, buf, sizeof buf);
    std::string_view text(msg ? msg : "");
    size_t cut = text.find_first_of("\r\n");
    if (cut != std::string_view::npos)
        text = text.substr(0, cut);
    size_t n = Cp949_Cut_Length(text, outSize - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

int Find_Char_Pos(const char* text, char ch) {
    if (!text)
        return 0;
    const char* p = std::strchr(text, ch);
    if (!p || ch == 0)
        return 0;
    return int(p - text) + 1;
}

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
}  // namespace

int Hex_To_Bin(size_t hexLength, const char* hex, uint8_t* out) {
    size_t n = hexLength / 2;
    for (size_t i = 0; i < n; ++i) {
        int hi = hexValue(hex[2 * i]);
        int lo = hi < 0 ? -1 : hexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return -1;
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

int Trim_Right(char* text) {
    if (!text)
        return 0;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ')
        text[--n] = 0;
    return 0;
}

void Trim_Left(char* text) {
    if (!text)
        return;
    size_t skip = 0;
    while (text[skip] == ' ')
        ++skip;
    if (skip)
        std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

int Check_Control_Run(const uint8_t* data, int length, uint8_t byte, int runLength) {
    if (!data || length <= 0 || runLength > 100)
        return -1;
    const void* hit = std::memchr(data, byte, size_t(length));
    if (!hit)
        return -1;
    size_t at = size_t(static_cast<const uint8_t*>(hit) - data);
    if (runLength < 0 || at + size_t(runLength) > size_t(length))
        return -1;
    for (int i = 0; i < runLength; ++i)
        if (data[at + size_t(i)] != byte)
            return -1;
    return 1;
}

void Xor_Block16(uint8_t* out, const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < 16; ++i)
        out[i] = uint8_t(a[i] ^ b[i]);
}

int Contains_Text(const char* text, const char* pattern) {
    if (!text || !pattern)
        return 0;
    return std::strstr(text, pattern) ? 1 : 0;
}

int Take_Field(int& count, uint8_t* buffer, uint8_t* out, size_t outSize, uint8_t separator,
               int fixedLength) {
    if (outSize == 0)
        return -1;
    if (fixedLength >= 1) {
        size_t n = size_t(fixedLength);
        if (count < fixedLength || n + 1 > outSize)
            return -1;
        std::memcpy(out, buffer, n);
        out[n] = 0;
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
    if (n + 1 > outSize)
        return -1;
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
        if (value > 0x7FFFFFFF)
            return 0;
    }
    return int(value);
}

void Zero_Pad_Field12(char* text, size_t length) {
    if (!text)
        return;
    size_t n = std::min(length, std::strlen(text));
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

size_t Replace_Text(const void* data, size_t dataLength, const void* pattern, size_t patternLength,
                    const void* replacement, size_t replacementLength, char* out, size_t outSize) {
    if (!out || outSize == 0)
        return 0;
    const auto* d = static_cast<const char*>(data);
    const auto* pat = static_cast<const char*>(pattern);
    const auto* rep = static_cast<const char*>(replacement);
    size_t w = 0;
    size_t i = 0;
    while (i < dataLength) {
        if (patternLength > 0 && i + patternLength <= dataLength &&
            std::memcmp(d + i, pat, patternLength) == 0) {
            if (w + replacementLength + 1 > outSize)
                break;
            std::memcpy(out + w, rep, replacementLength);
            w += replacementLength;
            i += patternLength;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(d[i]);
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
    std::string out(text.size() + 1, '\0');
    size_t n = Replace_Text(text.data(), text.size(), "<br>", 4, "\n", 1, out.data(), out.size());
    out.resize(n);
    return out;
}

}  // namespace trovik
