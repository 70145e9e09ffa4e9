/*
 * Builds BIFF8 record streams and compound files byte by byte in memory. The put functions append
 * fields to a byte vector, Stream's methods assemble a record body from them and pass it to
 * record(), which adds the header, and compoundFile() cuts finished streams into sectors behind a
 * 512-byte header. Call order is file order: a substream runs from bof() to eof(), XF numbers
 * follow from the order of the xf() calls, and a sheet's position is patched in once its offset is
 * known. simpleWorkbook() goes through that sequence for a table of cells and returns a bare
 * stream without the container.
 */
#include "workbook/tests/biff_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace biff {

void put8(Bytes& b, uint8_t v) { b.push_back(v); }
// Low byte first; put32 builds on this, so 0x12345678 comes out as 78 56 34 12.
void put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v)
{
    put16(b, uint16_t(v));
    put16(b, uint16_t(v >> 16));
}
// Copies the eight bytes as the host holds them, so they match the little-endian order of the
// other fields on a little-endian host.
void putF64(Bytes& b, double v)
{
    uint8_t raw[8];
    std::memcpy(raw, &v, 8);
    b.insert(b.end(), raw, raw + 8);
}
void putText(Bytes& b, const std::u16string& s)
{
    for (char16_t c : s)
        put16(b, uint16_t(c));
}

namespace {
// The range is clamped to the end of the string, so count may run past it; an empty range counts
// as narrow.
bool narrow(const std::u16string& s, size_t from, size_t count)
{
    for (size_t i = from; i < from + count && i < s.size(); ++i)
        if (s[i] > 0xFF)
            return false;
    return true;
}
// Unlike narrow(), this does not clamp: from + count must lie within s. With wide false the high
// byte is dropped, so callers ask narrow() about the range first.
void putChars(Bytes& b, const std::u16string& s, size_t from, size_t count, bool wide)
{
    for (size_t i = from; i < from + count; ++i) {
        if (wide)
            put16(b, uint16_t(s[i]));
        else
            put8(b, uint8_t(s[i]));
    }
}
} // namespace

// The count is in UTF-16 units and is cut to 8 or 16 bits, so a short-count string must stay
// within 255 units. One unit above 0xFF makes the whole string two-byte: "가" gives 01 00, 01, 00
// AC. An empty string is just a zero count and a zero option byte.
Bytes xlString(const std::u16string& s, bool shortCount)
{
    Bytes b;
    if (shortCount)
        put8(b, uint8_t(s.size()));
    else
        put16(b, uint16_t(s.size()));
    const bool wide = !narrow(s, 0, s.size());
    put8(b, wide ? 1 : 0);
    putChars(b, s, 0, s.size(), wide);
    return b;
}

// Bit 1 marks an integer and bit 0 a division by 100, so v keeps 30 bits and must lie in -2^29 ..
// 2^29 - 1. 12345 with div100 becomes 0xC0E7 and reads back as 123.45. The cast to unsigned comes
// before the shift so that negative values shift as plain bits: -5 gives 0xFFFFFFEE.
uint32_t rkInt(int32_t v, bool div100)
{
    return (uint32_t(v) << 2) | 2u | (div100 ? 1u : 0u);
}

uint32_t rkDouble(double v, bool div100)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return (uint32_t(bits >> 32) & 0xFFFFFFFCu) | (div100 ? 1u : 0u);
}

// The length field has 16 bits, so a longer body must be split by the caller, as sst() does. The
// returned offset is that of the four-byte header, not of the body.
size_t Stream::record(uint16_t id, const Bytes& body)
{
    const size_t at = data.size();
    put16(data, id);
    put16(data, uint16_t(body.size()));
    data.insert(data.end(), body.begin(), body.end());
    return at;
}

// Opens a substream that a matching eof() must close. The callers here pass 0x0005 for globals,
// 0x0010 for a worksheet and 0x0020 for a chart.
void Stream::bof(uint16_t type, uint16_t version)
{
    Bytes b;
    put16(b, version);
    put16(b, type);
    put16(b, 0x0DBB);     // build
    put16(b, 0x07CC);     // year
    put32(b, 0);
    put32(b, 0x06);
    record(0x0809, b);
}

void Stream::eof() { record(0x000A, {}); }

// The substream's position comes first in the body and is left at 0, since the sheet is normally
// written after the globals. Keep the returned offset for setBoundSheetPosition().
size_t Stream::boundSheet(const std::u16string& name, uint8_t state, uint8_t type)
{
    Bytes b;
    put32(b, 0);
    put8(b, state);
    put8(b, type);
    const Bytes n = xlString(name, true);
    b.insert(b.end(), n.begin(), n.end());
    return record(0x0085, b);
}

// recordOffset must come from boundSheet(): adding 4 skips the record header and lands on the
// position field, which is overwritten in place so no later offset moves.
void Stream::setBoundSheetPosition(size_t recordOffset, uint32_t position)
{
    for (int i = 0; i < 4; ++i)
        data[recordOffset + 4 + size_t(i)] = uint8_t(position >> (8 * i));
}

// A cell's XF index is the number of xf() calls made before the one it means, so inserting a call
// renumbers the later ones.
void Stream::xf(uint16_t format)
{
    Bytes b;
    put16(b, 0);          // font
    put16(b, format);
    // Pads the body to its fixed 20 bytes, leaving the remaining attributes zero.
    b.resize(20, 0);
    record(0x00E0, b);
}

// The index is the number that xf() takes as its format; it need not follow the order of the
// records.
void Stream::format(uint16_t index, const std::u16string& code)
{
    Bytes b;
    put16(b, index);
    const Bytes s = xlString(code);
    b.insert(b.end(), s.begin(), s.end());
    record(0x041E, b);
}

// Collects the record bodies first and writes them at the end: bodies[0] becomes the SST record,
// the others its CONTINUE records. maxBody must be at least 11, the longest string header of 9
// bytes plus one two-byte character.
int Stream::sst(const std::vector<SstString>& strings, size_t maxBody)
{
    int switches = 0;
    std::vector<Bytes> bodies(1);
    // The total and the unique count are both set to the table size, whatever number of cells
    // refers to the strings.
    put32(bodies[0], uint32_t(strings.size()));
    put32(bodies[0], uint32_t(strings.size()));
    // The subtraction is unsigned, so it relies on no body ever growing past maxBody; the writes
    // below are measured with it first.
    auto space = [&] { return maxBody - bodies.back().size(); };
    for (const SstString& s : strings) {
        // The string's header (count, options, run count, extension size)
        // and its first character stay in one body.
        const size_t header = 3 + (s.runs ? 2 : 0) + (s.extSize ? 4 : 0);
        // Two spare bytes beyond the header guarantee that the first chunk holds at least one
        // character even when it is wide.
        if (space() < header + 2)
            bodies.emplace_back();
        // This reference is good just for writing the header: a later emplace_back may move the
        // bodies, so the loops below call bodies.back() afresh.
        Bytes& head = bodies.back();
        put16(head, uint16_t(s.text.size()));
        size_t at = 0;
        // The count's two bytes are already written, so header - 2 is what remains of the header;
        // room is the space left for characters.
        size_t room = space() - (header - 2);
        // The width is judged over as many characters as would fit in one byte each. If one of
        // them is above 0xFF the chunk is wide and holds about half as many, so that character may
        // itself fall into the next body.
        bool wide = !narrow(s.text, 0, std::min(room, s.text.size()));
        put8(head, uint8_t((wide ? 1 : 0) | (s.runs ? 8 : 0) | (s.extSize ? 4 : 0)));
        if (s.runs)
            put16(head, s.runs);
        if (s.extSize)
            put32(head, s.extSize);
        bool first = true;
        while (at < s.text.size()) {
            if (!first) {
                bodies.emplace_back();
                // One byte of the new body goes to the option byte, hence maxBody - 1. The width
                // is chosen anew here, which lets a string change width between bodies.
                const bool w = !narrow(s.text, at, std::min(maxBody - 1, s.text.size() - at));
                if (w != wide)
                    ++switches;
                wide = w;
                put8(bodies.back(), wide ? 1 : 0);
            }
            first = false;
            // An odd byte left over in a wide chunk stays unused, so a character is not split
            // between bodies: 39 free bytes hold 19 wide characters.
            const size_t fit = wide ? space() / 2 : space();
            const size_t n = std::min(fit, s.text.size() - at);
            putChars(bodies.back(), s.text, at, n, wide);
            at += n;
        }
        // Runs and extension: plain bytes that may run on into the next body.
        size_t extra = size_t(s.runs) * 4 + s.extSize;
        // No option byte is repeated here, unlike for characters. Three runs and a 10-byte
        // extension make 3 * 4 + 10 = 22 filler bytes.
        while (extra > 0) {
            if (space() == 0)
                bodies.emplace_back();
            const size_t n = std::min(extra, space());
            bodies.back().insert(bodies.back().end(), n, uint8_t(0xAB));
            extra -= n;
        }
    }
    record(0x00FC, bodies[0]);
    for (size_t i = 1; i < bodies.size(); ++i)
        record(0x003C, bodies[i]);
    return switches;
}

// Rows and columns are one past the last used index, counted from 0. The values are written as
// given and not compared with the cells.
void Stream::dimension(uint32_t rows, uint16_t cols)
{
    Bytes b;
    put32(b, 0);
    put32(b, rows);
    put16(b, 0);
    put16(b, cols);
    put16(b, 0);
    record(0x0200, b);
}

namespace {
// The six bytes that open each single-cell record: row, column and XF index.
Bytes cellHead(uint16_t row, uint16_t col, uint16_t xf)
{
    Bytes b;
    put16(b, row);
    put16(b, col);
    put16(b, xf);
    return b;
}
} // namespace

void Stream::blank(uint16_t row, uint16_t col, uint16_t xf) { record(0x0201, cellHead(row, col, xf)); }

void Stream::number(uint16_t row, uint16_t col, uint16_t xf, double v)
{
    Bytes b = cellHead(row, col, xf);
    putF64(b, v);
    record(0x0203, b);
}

// value is already encoded; make it with rkInt() or rkDouble().
void Stream::rk(uint16_t row, uint16_t col, uint16_t xf, uint32_t value)
{
    Bytes b = cellHead(row, col, xf);
    put32(b, value);
    record(0x027E, b);
}

void Stream::labelSst(uint16_t row, uint16_t col, uint16_t xf, uint32_t index)
{
    Bytes b = cellHead(row, col, xf);
    put32(b, index);
    record(0x00FD, b);
}

// The error flag decides how the value byte is read: as an error code when set, else as a boolean.
void Stream::boolErr(uint16_t row, uint16_t col, uint16_t xf, uint8_t value, bool error)
{
    Bytes b = cellHead(row, col, xf);
    put8(b, value);
    put8(b, error ? 1 : 0);
    record(0x0205, b);
}

namespace {
// The part that follows the eight-byte cached result in both formula writers; the tokens are
// preceded by their length in bytes.
void formulaTail(Bytes& b, const Bytes& tokens)
{
    put16(b, 0);          // flags
    put32(b, 0);          // chn
    put16(b, uint16_t(tokens.size()));
    b.insert(b.end(), tokens.begin(), tokens.end());
}
} // namespace

void Stream::formulaNumber(uint16_t row, uint16_t col, uint16_t xf, double v, const Bytes& tokens)
{
    Bytes b = cellHead(row, col, xf);
    putF64(b, v);
    formulaTail(b, tokens);
    record(0x0006, b);
}

// The tag and value share the eight bytes where formulaNumber() puts a double. The closing 0xFFFF
// marks the slot as tagged, since as a double those bits would be a NaN. For tag 0 the text itself
// is not here: it follows in a string() call.
void Stream::formulaTagged(uint16_t row, uint16_t col, uint16_t xf, uint8_t tag, uint8_t value,
                           const Bytes& tokens)
{
    Bytes b = cellHead(row, col, xf);
    put8(b, tag);
    put8(b, 0);
    put8(b, value);
    put8(b, 0);
    put16(b, 0);
    put16(b, 0xFFFF);
    formulaTail(b, tokens);
    record(0x0006, b);
}

void Stream::string(const std::u16string& s) { record(0x0207, xlString(s)); }

// Written after the formula cell that anchors the range. The columns take one byte each, and the
// last byte before the token length is the number of rows: rows 0 to 2 give 3.
void Stream::shrFmla(uint16_t rowFirst, uint16_t rowLast, uint8_t colFirst, uint8_t colLast, const Bytes& tokens)
{
    Bytes b;
    put16(b, rowFirst);
    put16(b, rowLast);
    put8(b, colFirst);
    put8(b, colLast);
    put8(b, 0);
    put8(b, uint8_t(rowLast - rowFirst + 1));
    put16(b, uint16_t(tokens.size()));
    b.insert(b.end(), tokens.begin(), tokens.end());
    record(0x04BC, b);
}

void Stream::mulRk(uint16_t row, uint16_t firstCol, const std::vector<std::pair<uint16_t, uint32_t>>& xfRk)
{
    Bytes b;
    put16(b, row);
    put16(b, firstCol);
    for (const auto& [xf, value] : xfRk) {
        put16(b, xf);
        put32(b, value);
    }
    // The last column is derived from the list, which must not be empty: three cells from column 1
    // end at column 3. The sum is cut to 16 bits.
    put16(b, uint16_t(firstCol + xfRk.size() - 1));
    record(0x00BD, b);
}

void Stream::mulBlank(uint16_t row, uint16_t firstCol, const std::vector<uint16_t>& xfs)
{
    Bytes b;
    put16(b, row);
    put16(b, firstCol);
    for (uint16_t xf : xfs)
        put16(b, xf);
    // Same rule as in mulRk(): the list must hold at least one XF, or the last column falls before
    // the first.
    put16(b, uint16_t(firstCol + xfs.size() - 1));
    record(0x00BE, b);
}

// ---------------------------------------------------------------------------

namespace {
// Marks in the allocation tables: kEnd closes a chain and kFree an unused entry, while the last
// two label sectors that hold the tables themselves. kFree also serves as "no entry" for directory
// links.
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;

// Overwrites four bytes that must already exist, where put32() appends.
void set32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
} // namespace

// Lays out the sectors in a fixed order: big streams, mini stream, mini allocation table,
// directory, then the allocation table and its DIFAT sectors. The header goes in front last,
// because it names start sectors known only by then.
Bytes compoundFile(const std::vector<CfbStream>& streamsIn, const CfbOptions& options)
{
    constexpr size_t ss = 512;
    // Directory order that a tree search expects: shorter names first, then
    // by upper-cased name; the entries form a chain of right siblings.
    std::vector<CfbStream> streams = streamsIn;
    std::sort(streams.begin(), streams.end(), [](const CfbStream& a, const CfbStream& b) {
        if (a.name.size() != b.name.size())
            return a.name.size() < b.name.size();
        // Only a to z are folded to upper case. Names that are equal after folding compare as not
        // less, as std::sort requires.
        for (size_t i = 0; i < a.name.size(); ++i) {
            const char16_t x = a.name[i] >= u'a' && a.name[i] <= u'z' ? a.name[i] - 32 : a.name[i];
            const char16_t y = b.name[i] >= u'a' && b.name[i] <= u'z' ? b.name[i] - 32 : b.name[i];
            if (x != y)
                return x < y;
        }
        return false;
    });

    // Mini stream.
    Bytes mini;
    std::vector<uint32_t> miniFat;
    // An empty stream gets no sector, so its start stays at kEnd.
    std::vector<uint32_t> start(streams.size(), kEnd);
    bool firstMini = true;
    for (size_t i = 0; i < streams.size(); ++i) {
        const Bytes& d = streams[i].data;
        // The 4096 limit must agree with the second loop below and with the cutoff in the header,
        // or a reader looks for the stream in the wrong storage.
        if (d.size() >= 4096 || d.empty())
            continue;
        const uint32_t first = uint32_t(miniFat.size());
        const size_t n = (d.size() + 63) / 64;
        // One entry per 64-byte mini sector, each pointing to the next: a 100-byte stream takes
        // two, the first naming the second and the second holding kEnd.
        for (size_t k = 0; k < n; ++k)
            miniFat.push_back(k + 1 < n ? uint32_t(first + k + 1) : kEnd);
        // Turns the second entry back to the first, or a lone entry to itself, so that the chain
        // never reaches kEnd.
        if (options.miniFatCycle && firstMini)
            miniFat[n > 1 ? first + 1 : first] = first;
        firstMini = false;
        start[i] = first;
        mini.insert(mini.end(), d.begin(), d.end());
        // Pads to a 64-byte boundary, so that mini sector k always begins at byte k * 64.
        mini.resize(size_t(first + n) * 64, 0);
    }

    // Regular sectors: big streams, mini stream, mini FAT, directory.
    std::vector<Bytes> sectors;
    std::vector<uint32_t> fat;
    // Cuts data into zero-padded 512-byte sectors and adds one table entry per sector, which keeps
    // fat[i] describing sectors[i]. By the time an entry is pushed its sector is already stored,
    // so sectors.size() is the next sector's index: 1000 bytes placed at sector 5 give fat[5] = 6
    // and fat[6] = kEnd.
    auto place = [&](const Bytes& d) -> uint32_t {
        if (d.empty())
            return kEnd;
        const uint32_t first = uint32_t(sectors.size());
        for (size_t at = 0; at < d.size(); at += ss) {
            Bytes s(d.begin() + long(at), d.begin() + long(std::min(d.size(), at + ss)));
            s.resize(ss, 0);
            sectors.push_back(std::move(s));
            fat.push_back(at + ss < d.size() ? uint32_t(sectors.size()) : kEnd);
        }
        return first;
    };
    bool firstBig = true;
    for (size_t i = 0; i < streams.size(); ++i) {
        if (streams[i].data.size() < 4096)
            continue;
        start[i] = place(streams[i].data);
        // A big stream has at least eight sectors, so the second one's entry is pointed back to
        // the first and the chain runs between these two.
        if (options.fatCycle && firstBig)
            fat[start[i] + 1 < fat.size() ? start[i] + 1 : start[i]] = start[i];
        firstBig = false;
    }
    // The mini stream is itself stored in regular sectors; the root entry below carries its start
    // and size.
    const uint32_t miniStart = place(mini);
    Bytes miniFatBytes;
    for (uint32_t v : miniFat)
        put32(miniFatBytes, v);
    const uint32_t miniFatStart = place(miniFatBytes);
    const uint32_t miniFatSectors = uint32_t((miniFatBytes.size() + ss - 1) / ss);

    Bytes dir;
    // Appends one 128-byte entry: name in the first 64 bytes, its length at 64, links from 68,
    // start sector at 116 and size at 120. The length counts bytes including the closing zero, so
    // "Workbook" gives 18, and a name must stay within 31 units.
    auto entry = [&](const std::u16string& name, uint8_t type, uint32_t right, uint32_t child, uint32_t first,
                     uint32_t size) {
        Bytes e;
        putText(e, name);
        e.resize(64, 0);
        put16(e, uint16_t((name.size() + 1) * 2));
        put8(e, type);
        put8(e, 1);                      // black
        put32(e, kFree);                 // left
        put32(e, right);
        put32(e, child);
        e.resize(116, 0);
        put32(e, first);
        put32(e, size);
        put32(e, 0);
        dir.insert(dir.end(), e.begin(), e.end());
    };
    // The root is entry 0, so stream i is entry i + 1 and its right sibling i + 2. Three streams
    // link as root to 1, 1 to 2, 2 to 3, and 3 to none.
    entry(u"Root Entry", 5, kFree, streams.empty() ? kFree : 1, mini.empty() ? kEnd : miniStart,
          uint32_t(mini.size()));
    for (size_t i = 0; i < streams.size(); ++i)
        entry(streams[i].name, 2, i + 1 < streams.size() ? uint32_t(i + 2) : kFree, kFree, start[i],
              uint32_t(streams[i].data.size()));
    while (dir.size() % ss)
        dir.push_back(0);   // unused entries: all zero
    const uint32_t dirStart = place(dir);

    // Allocation table and its DIFAT sectors.
    const size_t data = sectors.size();
    size_t fatSectors = 0, difatSectors = 0;
    // The table must also cover its own sectors, so its size is repeated until it settles. With
    // 128 data sectors, one table sector makes 129 in total, which needs two; 130 still needs two,
    // and the loop ends.
    for (;;) {
        const size_t total = data + fatSectors + difatSectors;
        const size_t f = (total + 127) / 128;
        // The header lists 109 table sectors, and each DIFAT sector 127 more plus a link: 110 to
        // 236 table sectors need one DIFAT sector, 237 need two.
        const size_t d = f > 109 ? (f - 109 + 126) / 127 : 0;
        if (f == fatSectors && d == difatSectors)
            break;
        fatSectors = f;
        difatSectors = d;
    }
    std::vector<uint32_t> fatIndex, difatIndex;
    for (size_t i = 0; i < fatSectors; ++i) {
        fatIndex.push_back(uint32_t(sectors.size()));
        sectors.emplace_back(ss, 0);
        fat.push_back(kFatSect);
    }
    for (size_t i = 0; i < difatSectors; ++i) {
        difatIndex.push_back(uint32_t(sectors.size()));
        sectors.emplace_back(ss, 0);
        fat.push_back(kDifSect);
    }
    // The table covers whole sectors; entries past the last real sector are marked free.
    fat.resize(fatSectors * 128, kFree);
    for (size_t i = 0; i < fatSectors; ++i)
        for (size_t k = 0; k < 128; ++k)
            set32(sectors[fatIndex[i]], 4 * k, fat[i * 128 + k]);
    for (size_t i = 0; i < difatSectors; ++i) {
        Bytes& s = sectors[difatIndex[i]];
        for (size_t k = 0; k < 127; ++k) {
            const size_t n = 109 + i * 127 + k;
            set32(s, 4 * k, n < fatSectors ? fatIndex[n] : kFree);
        }
        // The last four bytes of a DIFAT sector link to the next one, which is why it lists 127
        // sectors and not 128.
        set32(s, 508, i + 1 < difatSectors ? difatIndex[i + 1] : kEnd);
    }

    Bytes out(ss, 0);
    const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(out.data(), sig, 8);
    auto set16 = [&](size_t at, uint16_t v) { out[at] = uint8_t(v); out[at + 1] = uint8_t(v >> 8); };
    set16(24, 0x003E);
    set16(26, 3);
    set16(28, 0xFFFE);
    // Sector sizes as powers of two: 9 for the 512 bytes of ss, and 6 for the 64-byte mini sectors
    // used above.
    set16(30, 9);
    set16(32, 6);
    set32(out, 44, uint32_t(fatSectors));
    set32(out, 48, dirStart);
    set32(out, 56, 4096);
    set32(out, 60, miniFat.empty() ? kEnd : miniFatStart);
    set32(out, 64, miniFatSectors);
    set32(out, 68, difatSectors ? difatIndex[0] : kEnd);
    set32(out, 72, uint32_t(difatSectors));
    for (size_t i = 0; i < 109; ++i)
        set32(out, 76 + 4 * i, i < fatSectors ? fatIndex[i] : kFree);
    // The header takes the first 512 bytes, so sector i begins at (i + 1) * 512.
    for (const Bytes& s : sectors)
        out.insert(out.end(), s.begin(), s.end());
    return out;
}

// ---------------------------------------------------------------------------

Bytes simpleWorkbook(const std::vector<std::vector<Cell>>& rows, const std::u16string& sheetName)
{
    // Shared strings in first-use order.
    std::vector<SstString> sst;
    // Has the same shape as rows; an entry has a meaning only where the cell's kind is 's'.
    std::vector<std::vector<uint32_t>> sstIndex(rows.size());
    {
        std::vector<std::pair<std::u16string, uint32_t>> seen;
        std::u16string last;
        for (size_t r = 0; r < rows.size(); ++r) {
            sstIndex[r].resize(rows[r].size(), 0);
            for (size_t c = 0; c < rows[r].size(); ++c) {
                if (rows[r][c].kind != 's')
                    continue;
                const std::u16string& t = rows[r][c].text;
                // Looks back over the last 64 distinct texts at most, which bounds the work per
                // cell. A text that recurs later than that is stored a second time, and its cells
                // simply use the newer index.
                auto it = std::find_if(seen.end() - long(std::min<size_t>(seen.size(), 64)), seen.end(),
                                       [&](const auto& p) { return p.first == t; });
                if (it != seen.end()) {
                    sstIndex[r][c] = it->second;
                } else {
                    sstIndex[r][c] = uint32_t(sst.size());
                    seen.emplace_back(t, uint32_t(sst.size()));
                    sst.push_back({t});
                }
            }
        }
    }

    Stream g;
    g.bof(0x0005);
    g.record(0x0042, {0xB0, 0x04});           // CODEPAGE 1200
    Bytes window1(18, 0);
    g.record(0x003D, window1);
    g.format(164, u"yyyy\\-mm\\-dd");
    // These take up XF 0 to 15, so the cell formats below begin at 16.
    for (int i = 0; i < 16; ++i)
        g.xf(0);
    g.xf(0);      // 16 general
    g.xf(14);     // 17 date
    g.xf(164);    // 18 custom date
    const size_t sheetRecord = g.boundSheet(sheetName);
    g.sst(sst);
    g.eof();

    // The sheet is built in a stream of its own, so its offset in the result is simply the length
    // of the globals.
    Stream s;
    s.bof(0x0010);
    uint16_t maxCols = 0;
    for (const auto& row : rows)
        maxCols = std::max<uint16_t>(maxCols, uint16_t(row.size()));
    s.dimension(uint32_t(rows.size()), maxCols);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const Cell& cell = rows[r][c];
            // Rows are cut to 16 bits, so the table must not exceed 65,536 rows.
            const uint16_t row = uint16_t(r), col = uint16_t(c);
            switch (cell.kind) {
            case 's':
                s.labelSst(row, col, 16, sstIndex[r][c]);
                break;
            case 'n':
            case 'd': {
                const uint16_t xf = cell.kind == 'd' ? 17 : 16;
                const double v = cell.number;
                // Whole numbers below 2^29 in size fit an RK integer. Otherwise a value is stored
                // as hundredths if dividing them by 100 gives back the very same double: 12.34
                // becomes 1234, but 0.125 rounds to 13 hundredths, fails the comparison and goes
                // out as NUMBER.
                if (v == std::floor(v) && std::fabs(v) < (1 << 29))
                    s.rk(row, col, xf, rkInt(int32_t(v)));
                else if (std::fabs(v * 100) < (1 << 29) && double(std::lround(v * 100)) / 100 == v)
                    s.rk(row, col, xf, rkInt(int32_t(std::lround(v * 100)), true));
                else
                    s.number(row, col, xf, v);
                break;
            }
            default:
                break;
            }
        }
    }
    s.eof();

    // Must come after the last globals record, since the position is the length of everything
    // written before the sheet.
    g.setBoundSheetPosition(sheetRecord, uint32_t(g.data.size()));
    Bytes all = g.data;
    all.insert(all.end(), s.data.begin(), s.data.end());
    return all;
}

} // namespace biff
