// A small pull scanner for the XML parts of an XLSX package.  It reads its
// input piece by piece from a ByteSource, keeping only a window of the part
// in memory, and hands out tags and text as views into that window (valid
// until the next call of next()).  Names are matched by their local part, so
// <x:c> reads as c.  It never expands entities beyond the five predefined
// ones and character references; a DOCTYPE is skipped, not interpreted.
#pragma once

#include "xlsx_zip.h"

#include <string>
#include <string_view>

namespace imports {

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
    Token fail(const char* what);

    ByteSource& src_;
    std::string buf_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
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

} // namespace imports
