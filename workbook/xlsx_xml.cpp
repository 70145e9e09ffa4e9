/*
 * Cuts XML into tokens while it is read piece by piece into a sliding window, buf_, whose bytes
 * from pos_ to end_ are still to be scanned. next() asks fill() for more input whenever a token is
 * not complete. The names, texts and attributes it gives out are views into the window, so they
 * hold only until the next fill. takeCell() and takeSharedItem() are shortcuts for common shapes:
 * they look only at bytes already held, and when they refuse they leave pos_ alone, so next() can
 * read the same bytes. Entities and _xHHHH_ escapes stay raw until the functions at the end decode
 * them.
 */
#include "workbook/xlsx_xml.h"

#include <cstring>

namespace workbook {

namespace {

constexpr size_t kChunk = 256 * 1024;

// The bytes that matter while a tag is scanned outside quotes; the rest are passed over with one
// lookup each. The index is cast to uint8_t because bytes from 0x80 up are negative where char is
// signed.
struct TagStops {
    bool stop[256] = {};
    constexpr TagStops()
    {
        stop[uint8_t('>')] = stop[uint8_t('"')] = stop[uint8_t('\'')] = true;
    }
    constexpr bool operator[](uint8_t c) const { return stop[c]; }
};
constexpr TagStops kTagStop;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Drops a namespace prefix: "x:row" gives "row". A name of one byte has no room for a prefix and
// skips the search.
inline std::string_view localName(std::string_view qname)
{
    if (qname.size() == 1)
        return qname;
    const size_t colon = qname.rfind(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

} // namespace

// Reads more input behind what is held; *from (a position in the window that
// must be kept) moves when the window is compacted.  False at the end.
bool XmlScanner::fill(size_t* from)
{
    if (eof_)
        return false;
    // Moves the bytes to be kept to the front of the window. Views given out earlier no longer
    // point at their text afterwards, and positions held by the caller have to be counted from
    // *from.
    if (*from > 0) {
        std::memmove(buf_.data(), buf_.data() + *from, end_ - *from);
        end_ -= *from;
        pos_ -= std::min(pos_, *from);
        *from = 0;
    }
    // Room for the next read: kChunk, or what is left of a shorter part (a
    // small part then takes a few pages, not the room of a large one).  The
    // window grows only when little room is left behind what it must keep.
    const uint64_t left = src_.bytesLeft();
    // The extra byte leaves room after the last bytes of the part, so the read that finds the end
    // does not run with a full buffer.
    const size_t want = left < kChunk ? size_t(left) + 1 : kChunk;
    if (buf_.size() - end_ < std::min(want, kChunk / 2))
        buf_.resize(std::max(buf_.size() * 2, end_ + want));
    for (;;) {
        const long n = src_.read(buf_.data() + end_, buf_.size() - end_);
        if (n < 0) {
            eof_ = true;
            error_ = src_.error();
            return false;
        }
        if (n == 0) {
            eof_ = true;
            return false;
        }
        // A read can shrink to nothing, when it holds just the LF of a pair whose CR ended the
        // read before. Returning false would then pass for the end of the input, so the loop reads
        // again.
        const size_t kept = normalizeLineEnds(buf_.data() + end_, size_t(n));
        end_ += kept;
        if (kept > 0)
            return true;
    }
}

// XML's end-of-line rule, applied as the bytes come in: a CR LF pair and a
// lone CR become one LF (a pair may be split across two reads).  A CR
// written as a character reference is not touched here.
size_t XmlScanner::normalizeLineEnds(char* p, size_t n)
{
    // Without a CR here, or one pending from the last read, the bytes are already right.
    if (!afterCr_ && std::memchr(p, '\r', n) == nullptr)
        return n;
    size_t w = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = p[i];
        // The CR was already written as LF, so the LF of the pair is dropped: "a\r\nb" becomes
        // "a\nb", and "\r\r\n" two LFs. Since w never passes i, writing in place overwrites no
        // unread byte.
        if (c == '\n' && afterCr_) {
            afterCr_ = false;
            continue;
        }
        afterCr_ = c == '\r';
        p[w++] = afterCr_ ? '\n' : c;
    }
    return w;
}

XmlScanner::Token XmlScanner::fail(const char* what)
{
    // A read error that is already recorded stays, since the incomplete markup is then only its
    // consequence.
    if (error_.isEmpty())
        error_ = QStringLiteral("XML 형식이 올바르지 않습니다 (%1)").arg(QLatin1String(what));
    pos_ = end_;
    return Error;
}

XmlScanner::Token XmlScanner::next()
{
    // Errors are final: each later call returns Error again. End repeats in the same way, because
    // fill() keeps returning false once eof_ is set.
    if (!error_.isEmpty())
        return Error;
    size_t start = pos_;
    if (start == end_) {
        if (!fill(&start))
            return error_.isEmpty() ? End : Error;
    }
    // Valid only until the next fill(), which may move or reallocate the window. The code below
    // therefore keeps offsets and asks for buf_.data() anew.
    char* b = buf_.data();
    if (b[start] != '<') {
        // Character data up to the next tag.
        size_t scanFrom = start;
        for (;;) {
            const void* lt = std::memchr(buf_.data() + scanFrom, '<', end_ - scanFrom);
            if (lt) {
                const size_t at = size_t(static_cast<const char*>(lt) - buf_.data());
                text_ = std::string_view(buf_.data() + start, at - start);
                pos_ = at;
                cdata_ = false;
                return Text;
            }
            // Kept as a distance from start, because fill() moves start; the new start is added
            // after it. Bytes already searched are not searched again.
            scanFrom = end_ - start;
            if (!fill(&start)) {
                if (!error_.isEmpty())
                    return Error;
                text_ = std::string_view(buf_.data() + start, end_ - start);
                pos_ = end_;
                cdata_ = false;
                return Text;
            }
            scanFrom += start;
        }
    }

    // A markup construct: make sure it is complete in the window.
    auto need = [&](size_t n) {
        // fill() takes start along when it compacts, so the construct still begins at start
        // afterwards.
        while (end_ - start < n)
            if (!fill(&start))
                return false;
        return true;
    };
    auto findFrom = [&](size_t offset, std::string_view terminator, size_t* found) {
        size_t scan = offset;
        for (;;) {
            const std::string_view window(buf_.data() + start, end_ - start);
            const size_t at = window.find(terminator, scan);
            if (at != std::string_view::npos) {
                *found = at;
                return true;
            }
            // Steps back by one byte less than the terminator's length, so that one split between
            // two reads is found: for "-->" in a window of 100 bytes the search resumes at 98.
            scan = window.size() >= terminator.size() ? window.size() - terminator.size() + 1 : 0;
            if (!fill(&start))
                return false;
        }
    };
    if (!need(2))
        return error_.isEmpty() ? fail("<") : Error;
    const char second = buf_[start + 1];
    if (second == '?') {
        size_t at;
        if (!findFrom(2, "?>", &at))
            return fail("?>");
        pos_ = start + at + 2;
        return next();
    }
    if (second == '!') {
        if (!need(4))
            return fail("<!");
        if (buf_.compare(start, 4, "<!--") == 0) {
            size_t at;
            if (!findFrom(4, "-->", &at))
                return fail("-->");
            // Comments give no token, but they do split the text around them: "ab<!--x-->cd" comes
            // out as two Text tokens.
            pos_ = start + at + 3;
            return next();
        }
        // When fewer than 9 bytes are left before the end of the input, this falls through to the
        // declaration scan, which ends at a '>' or fails.
        if (need(9) && buf_.compare(start, 9, "<![CDATA[") == 0) {
            size_t at;
            if (!findFrom(9, "]]>", &at))
                return fail("]]>");
            text_ = std::string_view(buf_.data() + start + 9, at - 9);
            pos_ = start + at + 3;
            cdata_ = true;
            return Text;
        }
        // A declaration such as DOCTYPE, with an optional internal subset in
        // brackets: skipped as a whole.
        size_t i = start + 2;
        // In <!DOCTYPE a [<!ENTITY b "x>">]> the first '>' is inside quotes and the second inside
        // the bracket; only the third ends the declaration.
        int brackets = 0;
        char quote = 0;
        for (;;) {
            if (i == end_) {
                const size_t off = i - start;
                if (!fill(&start))
                    return fail("<!");
                i = start + off;
            }
            const char c = buf_[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                break;
            }
            ++i;
        }
        pos_ = i + 1;
        return next();
    }

    // A start or end tag: find its '>' outside quoted attribute values.
    size_t i = start + 1;
    // A '>' inside a quoted value does not end the tag, as in <a b="x>y">. quote holds the open
    // quote character, so the other kind may occur within the value; it also survives a refill in
    // the middle of a value.
    char quote = 0;
    for (;;) {
        if (i == end_) {
            const size_t off = i - start;
            if (!fill(&start))
                return fail("tag");
            i = start + off;
        }
        const char* p = buf_.data() + i;
        const char* e = buf_.data() + end_;
        if (!quote) {
            while (p < e && !kTagStop[uint8_t(*p)])
                ++p;
        } else {
            const void* q = std::memchr(p, quote, size_t(e - p));
            p = q ? static_cast<const char*>(q) : e;
        }
        // Having run out of bytes, i equals end_, and the top of the loop fetches more.
        i = size_t(p - buf_.data());
        if (p == e)
            continue;
        const char c = *p;
        if (quote) {
            quote = 0;
        } else if (c == '>') {
            break;
        } else {
            quote = c;
        }
        ++i;
    }
    const char* tag = buf_.data() + start + 1;
    const char* close = buf_.data() + i; // the '>'
    pos_ = i + 1;
    if (*tag == '/') {
        // Only the name is set; attrs_ and selfClosing_ keep what the last start tag gave them.
        const char* n = tag + 1;
        const char* ne = n;
        while (ne < close && !isSpace(*ne))
            ++ne;
        name_ = localName(std::string_view(n, size_t(ne - n)));
        return EndTag;
    }
    // <c r="A1"/> gives a single StartTag with no EndTag after it, so whoever counts depth has to
    // look at this flag. The slash is kept out of the name and the attributes.
    selfClosing_ = close > tag && close[-1] == '/';
    const char* bodyEnd = selfClosing_ ? close - 1 : close;
    const char* ne = tag;
    while (ne < bodyEnd && !isSpace(*ne))
        ++ne;
    // "<>" and "< a>" end here.
    if (ne == tag)
        return fail("name");
    name_ = localName(std::string_view(tag, size_t(ne - tag)));
    attrs_ = std::string_view(ne, size_t(bodyEnd - ne));
    return StartTag;
}

namespace {

// Byte classes of the short way of reading a cell.
enum : uint8_t { kBlank = 1, kNameEnd = 2 };
// A colon ends a name too, so a prefixed attribute is not followed directly by '=' and takeCell()
// leaves that cell to next().
struct CellBytes {
    uint8_t cls[256] = {};
    constexpr CellBytes()
    {
        for (char c : {' ', '\t', '\n', '\r'})
            cls[uint8_t(c)] = kBlank | kNameEnd;
        cls[uint8_t('=')] = cls[uint8_t('>')] = cls[uint8_t(':')] = kNameEnd;
    }
    bool blank(char c) const { return cls[uint8_t(c)] & kBlank; }
    bool nameEnd(char c) const { return cls[uint8_t(c)] & kNameEnd; }
};
constexpr CellBytes kCellBytes;

} // namespace

// Reads a whole cell in one step if it lies complete in the window and has the plain shape, such
// as <c r="B2" t="s"><v>12</v></c>. Anything else, be it a formula, an inline string, a prefixed
// name or a cell cut off by the window's end, gives false with pos_ unchanged; *cell may then be
// partly filled. The views in *cell point into the window.
bool XmlScanner::takeCell(CellParts* cell)
{
    const char* p = buf_.data() + pos_;
    const char* const e = buf_.data() + end_;
    while (p < e && kCellBytes.blank(*p))
        ++p;
    // The blank after "<c" keeps <col ...> and other longer names out.
    if (e - p < 4 || p[0] != '<' || p[1] != 'c' || !kCellBytes.blank(p[2]))
        return false;
    p += 3;
    CellParts& c = *cell;
    c = CellParts();
    for (;;) {
        while (p < e && kCellBytes.blank(*p))
            ++p;
        if (p >= e)
            return false;
        if (*p == '>' || *p == '/')
            break;
        const char* n = p;
        while (p < e && !kCellBytes.nameEnd(*p))
            ++p;
        // Takes '=' directly behind the name, with room for the quote and at least one byte more.
        if (p >= e || *p != '=' || e - p < 3)
            return false;
        const char q = p[1];
        if (q != '"' && q != '\'')
            return false;
        const bool oneLetter = p - n == 1;
        const char* v = p + 2;
        p = findByte(v, e, q);
        if (p >= e)
            return false;
        const std::string_view value(v, size_t(p - v));
        ++p;
        // Attributes with longer names are stepped over, not refused. If a letter occurs twice,
        // the last one counts.
        if (oneLetter) {
            if (*n == 'r')
                c.r = value, c.hasR = true;
            else if (*n == 's')
                c.s = value;
            else if (*n == 't')
                c.t = value;
        }
    }
    if (*p == '/') {
        if (e - p < 2 || p[1] != '>')
            return false;
        p += 2;
    } else {
        ++p; // '>'
        if (e - p >= 4 && std::memcmp(p, "</c>", 4) == 0) {
            p += 4;
        } else {
            // 11 bytes are the least that can follow: "<v>" takes 3 and "</v></c>" 8.
            if (e - p < 11 || p[0] != '<' || p[1] != 'v' || p[2] != '>')
                return false;
            const char* t = p + 3;
            const char* l = findByte(t, e, '<');
            if (e - l < 8 || std::memcmp(l, "</v></c>", 8) != 0)
                return false;
            c.v = std::string_view(t, size_t(l - t));
            c.hasV = true;
            // The value is still raw; the flag spares decoding where there is no entity.
            c.vHasAmp = findByte(t, l, '&') != l;
            p = l + 8;
        }
    }
    pos_ = size_t(p - buf_.data());
    return true;
}

// The same idea for a shared string made of a single <t>: <si><t>Kim</t></si> gives "Kim", with
// entities still undecoded. Rich text, phonetic runs, blanks between the tags or an item not yet
// complete in the window give false, and pos_ stays.
bool XmlScanner::takeSharedItem(std::string_view* text)
{
    static constexpr std::string_view kOpen = "<si><t>";
    static constexpr std::string_view kOpenPreserve = "<si><t xml:space=\"preserve\">";
    static constexpr std::string_view kClose = "</t></si>";
    const char* p = buf_.data() + pos_;
    const char* const e = buf_.data() + end_;
    const size_t left = size_t(e - p);
    if (left < kOpen.size() + kClose.size() || std::memcmp(p, kOpen.data(), 5) != 0)
        return false;
    // The length check above covers at least 16 bytes, so p[5] and p[6] can be read.
    if (p[5] == 't' && p[6] == '>')
        p += kOpen.size();
    else if (left >= kOpenPreserve.size() + kClose.size()
             && std::memcmp(p, kOpenPreserve.data(), kOpenPreserve.size()) == 0)
        p += kOpenPreserve.size();
    else
        return false;
    const void* lt = std::memchr(p, '<', size_t(e - p));
    if (!lt)
        return false;
    const char* l = static_cast<const char*>(lt);
    if (size_t(e - l) < kClose.size() || std::memcmp(l, kClose.data(), kClose.size()) != 0)
        return false;
    *text = std::string_view(p, size_t(l - p));
    pos_ = size_t(l + kClose.size() - buf_.data());
    return true;
}

// Gives the next name, without its prefix, and its raw value. Blanks around '=' are allowed.
bool XmlScanner::Attributes::next(std::string_view* name, std::string_view* value)
{
    while (p_ < end_ && isSpace(*p_))
        ++p_;
    if (p_ >= end_)
        return false;
    const char* n = p_;
    while (p_ < end_ && *p_ != '=' && !isSpace(*p_))
        ++p_;
    const char* ne = p_;
    while (p_ < end_ && isSpace(*p_))
        ++p_;
    // Jumping to the end makes later calls return false as well, so a malformed list stops the
    // walk.
    if (p_ >= end_ || *p_ != '=') {
        p_ = end_;
        return false;
    }
    ++p_;
    while (p_ < end_ && isSpace(*p_))
        ++p_;
    if (p_ >= end_ || (*p_ != '"' && *p_ != '\'')) {
        p_ = end_;
        return false;
    }
    const char q = *p_++;
    const char* v = p_;
    while (p_ < end_ && *p_ != q)
        ++p_;
    *name = localName(std::string_view(n, size_t(ne - n)));
    *value = std::string_view(v, size_t(p_ - v));
    if (p_ < end_)
        ++p_;
    return true;
}

// wanted is a local name: r:id is found as "id". If two attributes share a local name, the first
// one is returned.
bool XmlScanner::attribute(std::string_view wanted, std::string_view* value) const
{
    Attributes it(attrs_);
    std::string_view n, v;
    while (it.next(&n, &v))
        if (n == wanted) {
            *value = v;
            return true;
        }
    return false;
}

void appendUtf8(char32_t cp, std::string& out)
{
    // NUL, surrogates and values beyond Unicode become U+FFFD, so the output stays valid UTF-8.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Each reference is decoded once, and the output is not scanned again: "&amp;lt;" gives "&lt;".
// Unknown or malformed references are copied as they stand.
void appendDecoded(std::string_view raw, std::string& out)
{
    size_t i = 0;
    while (i < raw.size()) {
        const size_t amp = raw.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(raw.substr(i));
            return;
        }
        out.append(raw.substr(i, amp - i));
        const size_t semi = raw.find(';', amp);
        // An '&' with no ';' within the next 12 bytes is taken as plain text, and scanning resumes
        // right behind it.
        if (semi == std::string_view::npos || semi - amp > 12) {
            out.push_back('&');
            i = amp + 1;
            continue;
        }
        const std::string_view ent = raw.substr(amp + 1, semi - amp - 1);
        if (ent == "lt")
            out.push_back('<');
        else if (ent == "gt")
            out.push_back('>');
        else if (ent == "amp")
            out.push_back('&');
        else if (ent == "quot")
            out.push_back('"');
        else if (ent == "apos")
            out.push_back('\'');
        else if (ent.size() >= 2 && ent[0] == '#') {
            char32_t cp = 0;
            bool ok = true;
            if (ent[1] == 'x' || ent[1] == 'X') {
                ok = ent.size() > 2;
                for (size_t k = 2; k < ent.size() && ok; ++k) {
                    const int h = hexValue(ent[k]);
                    ok = h >= 0;
                    // Stops growing once it is past the last code point. Otherwise 4294967361
                    // would wrap round to 65 and come out as "A"; this way appendUtf8() turns it
                    // into U+FFFD.
                    cp = cp > 0x10FFFF ? cp : cp * 16 + char32_t(h);
                }
            } else {
                for (size_t k = 1; k < ent.size() && ok; ++k) {
                    ok = ent[k] >= '0' && ent[k] <= '9';
                    cp = cp > 0x10FFFF ? cp : cp * 10 + char32_t(ent[k] - '0');
                }
            }
            if (ok)
                appendUtf8(cp, out);
            else
                out.append(raw.substr(amp, semi - amp + 1));
        } else {
            out.append(raw.substr(amp, semi - amp + 1));
        }
        i = semi + 1;
    }
}

// Replaces _xHHHH_, four hex digits between underscores, by the character of that code: "_x0041_"
// becomes "A". A string without "_x" returns early and is not copied.
void decodeEscapes(std::string& s)
{
    size_t at = s.find("_x");
    if (at == std::string::npos)
        return;
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (at != std::string::npos) {
        if (at + 7 <= s.size() && s[at + 6] == '_') {
            int v = 0;
            bool ok = true;
            for (size_t k = at + 2; k < at + 6 && ok; ++k) {
                const int h = hexValue(s[k]);
                ok = h >= 0;
                v = v * 16 + h;
            }
            if (ok) {
                out.append(s, i, at - i);
                appendUtf8(char32_t(v), out);
                // Continues behind the closing underscore, which therefore cannot open another
                // escape: "_x005F_x000D_" gives "_" followed by "x000D_", that is, the literal
                // text "_x000D_".
                i = at + 7;
                at = s.find("_x", i);
                continue;
            }
        }
        at = s.find("_x", at + 1);
    }
    out.append(s, i, std::string::npos);
    s.swap(out);
}

} // namespace workbook
