// A small pull scanner for the XML parts of an XLSX package.  It reads its
// input piece by piece from a ByteSource, keeping only a window of the part
// in memory, and hands out tags and text as views into that window (valid
// until the next call of next()).  Names are matched by their local part, so
// <x:c> reads as c.  It never expands entities beyond the five predefined
// ones and character references; a DOCTYPE is skipped, not interpreted.
#pragma once

#include "workbook/xlsx_zip.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace workbook {

// The value of a hexadecimal digit, -1 for any other character.
inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

class XmlScanner {
public:
    enum Token { StartTag, EndTag, Text, End, Error };

    explicit XmlScanner(ByteSource& source) : src_(source) {}

    Token next();

    // StartTag / EndTag: the element's local name.
    std::string_view name() const { return name_; }
    // StartTag: true for <x/> (no EndTag follows).
    bool selfClosing() const { return selfClosing_; }
    // Text: character data as written (entities not decoded unless cdata()).
    std::string_view text() const { return text_; }
    bool cdata() const { return cdata_; }
    QString error() const { return error_; }

    // Right after the start tag of a cell: when the input goes on with
    // <v>TEXT</v></c> (as nearly every cell is written), consumes it and
    // gives TEXT as written.  False, consuming nothing, otherwise.
    bool takeCellValue(std::string_view* text)
    {
        const char* p = buf_.data() + pos_;
        const char* e = buf_.data() + end_;
        if (e - p < 11 || p[0] != '<' || p[1] != 'v' || p[2] != '>')
            return false;
        const char* t = p + 3;
        const void* lt = std::memchr(t, '<', size_t(e - t));
        if (!lt)
            return false;
        const char* l = static_cast<const char*>(lt);
        if (e - l < 8 || std::memcmp(l, "</v></c>", 8) != 0)
            return false;
        *text = std::string_view(t, size_t(l - t));
        pos_ = size_t(l + 8 - buf_.data());
        return true;
    }

    // Right before an item of the shared strings: when the input goes on
    // with <si><t>TEXT</t></si> (the t tag may keep its blanks with
    // xml:space="preserve"), as a plain item is written, consumes it and
    // gives TEXT as written.  False, consuming nothing, otherwise or when
    // the item is not complete in the window.
    bool takeSharedItem(std::string_view* text);

    // A cell written the usual way: <c ATTRS/>, <c ATTRS></c> or
    // <c ATTRS><v>TEXT</v></c>, with ATTRS unprefixed.  Consumes it (and any
    // blanks before it) and gives its r, s and t attributes and its value as
    // written; false, consuming nothing (but *cell may be changed), when the
    // input here is anything else or the cell is not complete in the window.
    struct CellParts {
        std::string_view r, s, t, v;
        bool hasR = false, hasV = false;
        bool vHasAmp = false; // v holds an entity or character reference
    };
    bool takeCell(CellParts* cell);

    // The bytes read but not yet taken (from cursor() to windowEnd()), for a
    // caller that takes the common forms of a part itself; skipTo() then
    // moves past what it took (p lies in the window).
    const char* cursor() const { return buf_.data() + pos_; }
    const char* windowEnd() const { return buf_.data() + end_; }
    void skipTo(const char* p) { pos_ = size_t(p - buf_.data()); }

    // Attributes of the current StartTag, by local name; the value as written
    // (decode with appendDecoded when it may hold entities).
    bool attribute(std::string_view localName, std::string_view* value) const;

    // Iterates the attributes of the current StartTag.
    class Attributes {
    public:
        explicit Attributes(std::string_view raw) : p_(raw.data()), end_(raw.data() + raw.size()) {}
        bool next(std::string_view* localName, std::string_view* value);

    private:
        const char* p_;
        const char* end_;
    };
    Attributes attributes() const { return Attributes(attrs_); }

private:
    bool fill(size_t* from);
    size_t normalizeLineEnds(char* p, size_t n);
    Token fail(const char* what);

    ByteSource& src_;
    std::string buf_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
    bool afterCr_ = false;   // the last byte read was a CR (now an LF)
    std::string_view name_, text_, attrs_;
    bool selfClosing_ = false;
    bool cdata_ = false;
    QString error_;
};

// Appends text with its entity and character references decoded (as UTF-8).
void appendDecoded(std::string_view raw, std::string& out);
// Decodes the _xHHHH_ escapes of spreadsheet strings in place.
void decodeEscapes(std::string& text);
// Appends a code point as UTF-8.
void appendUtf8(char32_t cp, std::string& out);

// The first byte c in [p, e), or e; eight bytes at a time (the texts looked
// for, a cell's value or attribute, are short, so that a call of memchr
// costs more than the search).
__attribute__((always_inline)) inline const char* findByte(const char* p, const char* e, char c)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    const uint64_t pattern = kOnes * uint8_t(c);
    while (e - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        const uint64_t x = w ^ pattern;
        // The lowest byte of x that is zero sets the lowest bit here.
        const uint64_t zero = (x - kOnes) & ~x & (kOnes << 7);
        if (zero)
            return p + (__builtin_ctzll(zero) >> 3);
        p += 8;
    }
    while (p < e && *p != c)
        ++p;
    return p;
}

} // namespace workbook
