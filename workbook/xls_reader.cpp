/*
 * Loads the BIFF8 record stream of an XLS workbook into globals (strings, formats, sheet list) and
 * one flat cell list per worksheet, then answers text, kind and typed-value queries from them.
 * TxlsFile::load finds the stream, bare or inside a compound file, and XlsParser walks its records
 * in one pass. The globals must come before a sheet that uses shared strings, because its cells
 * are checked against them. Strings that spill into CONTINUE records are read through
 * SegmentReader. Parse failures are thrown and end in load, which stores the message and drops the
 * half-built workbook.
 */
#include "workbook/xls_reader.h"

#include "workbook/cell_text.h"
#include "workbook/cfb_reader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

namespace workbook {

namespace {

// The reader's failure; caught in TxlsFile and turned into its message.
struct ExlsFileError {
    QString message;
};

constexpr uint32_t kNoString = 0xFFFFFFFF;   // a string result whose STRING record is missing
const char* const kInvalid = "Error reading Excel records. File invalid";

[[noreturn]] void raise(const QString& message) { throw ExlsFileError{message}; }
[[noreturn]] void raiseInvalid() { raise(QString::fromLatin1(kInvalid)); }
[[noreturn]] void raiseRecord(uint16_t id)
{
    raise(QString::asprintf("Record with ID 0x%X is invalid", unsigned(id)));
}

// Fields are little-endian and may sit at odd addresses, so they are put together byte by byte.
// The caller has to check that the bytes are there.
inline uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// Copies the bytes instead of casting the pointer, since the field may be unaligned. Unlike u16
// and u32 it takes the file's byte order as the host's own.
inline double f64(const uint8_t* p)
{
    double d;
    std::memcpy(&d, p, 8);
    return d;
}

// Unpacks a 32-bit RK number: bit 0 asks for a division by 100, bit 1 says that the upper 30 bits
// are a signed integer; otherwise they are the top bits of a double. 4938271 has both bits set:
// shifted by 2 it gives 1234567, and the result is 12345.67.
double decodeRK(uint32_t rk)
{
    double value;
    if (rk & 2) {
        // The cast to a signed type comes before the shift, so negative numbers keep their sign.
        value = double(int32_t(rk) >> 2);
    } else {
        // The two flag bits are masked off before the rest becomes the high word; the low 32 bits
        // of the double are zero.
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, 8);
    }
    return (rk & 1) ? value / 100 : value;
}

enum : uint16_t {
    idFormula = 0x0006, idEof = 0x000A, idName = 0x0018, idContinue = 0x003C,
    idBoundSheet = 0x0085, idMulRK = 0x00BD, idMulBlank = 0x00BE, idXF = 0x00E0,
    idSST = 0x00FC, idLabelSST = 0x00FD, idBlank = 0x0201, idNumber = 0x0203,
    idBoolErr = 0x0205, idString = 0x0207, idBof2 = 0x0209, idArray = 0x0221,
    idTable = 0x0236, idDimension = 0x0200, idRK = 0x027E, idFormat = 0x041E, idShrFmla = 0x04BC, idBof = 0x0809,
};

inline bool isBof(uint16_t id) { return id == idBof || id == idBof2; }

// One record body. It points into the stream and owns nothing, so it is valid only as long as the
// stream's buffer.
struct Segment {
    const uint8_t* data;
    size_t size;
};

// Reads across a record body and the CONTINUE bodies attached to it.  When
// the characters of a string run over a body's end, the next body starts with
// a fresh option byte that gives the width of the characters that follow.
class SegmentReader {
public:
    // Keeps a reference to the list, which must outlive the reader and must not be gathered anew
    // meanwhile. start counts bytes into the first body.
    explicit SegmentReader(const std::vector<Segment>& segments, size_t start = 0)
        : segs_(segments), pos_(start) { }

    bool atEnd()
    {
        settle();
        return seg_ >= segs_.size();
    }
    uint8_t u8()
    {
        settle();
        if (seg_ >= segs_.size())
            failRead();
        return segs_[seg_].data[pos_++];
    }
    // The first byte goes into a variable so that the order of the two reads is fixed. Reading
    // through u8 lets a field be split over two bodies.
    uint16_t u16v() { const uint8_t a = u8(); return uint16_t(a | (u8() << 8)); }
    uint32_t u32v() { const uint32_t a = u16v(); return a | (uint32_t(u16v()) << 16); }
    // Crosses body borders without expecting an option byte, which suits formatting runs and
    // extension data but not characters. Asking for more than is left is an error.
    void skip(uint64_t n)
    {
        while (n > 0) {
            settle();
            if (seg_ >= segs_.size())
                failRead();
            const size_t here = std::min<uint64_t>(n, segs_[seg_].size - pos_);
            pos_ += here;
            n -= here;
        }
    }
    // Characters of a string; `wide` from its option byte.
    QString chars(uint32_t count, bool wide)
    {
        QString text;
        text.reserve(qsizetype(count));   // at most 65,535 characters
        // Each pass takes what the current body holds. settle() must not be called here: it would
        // enter the next body without consuming its option byte. With 10 characters wanted and 6
        // one-byte ones left in this body, the first pass takes 6, then the option byte is read,
        // and the last pass takes 4 in the width it gives.
        while (count > 0) {
            if (seg_ >= segs_.size())
                failRead();
            if (pos_ >= segs_[seg_].size) {
                // Characters go on in the next CONTINUE, after its option byte.
                ++seg_;
                pos_ = 0;
                // An empty CONTINUE has no room for the option byte, so the string counts as cut
                // off.
                if (seg_ >= segs_.size() || segs_[seg_].size == 0)
                    failRead();
                // The width may change in mid-string: a text can begin with one byte per character
                // and go on with two.
                wide = segs_[seg_].data[pos_++] & 1;
                continue;
            }
            const Segment& s = segs_[seg_];
            const size_t avail = s.size - pos_;
            if (wide) {
                const size_t n = std::min<size_t>(count, avail / 2);
                if (n == 0)
                    failRead();   // half a character before the body ends
                const uint8_t* p = s.data + pos_;
                const qsizetype old = text.size();
                text.resize(old + qsizetype(n));
                QChar* out = text.data() + old;
                for (size_t i = 0; i < n; ++i)
                    out[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
                pos_ += 2 * n;
                count -= uint32_t(n);
            } else {
                const size_t n = std::min<size_t>(count, avail);
                // One-byte characters are UTF-16 units whose high byte is zero, which is exactly
                // what Latin-1 decoding yields.
                text.append(QLatin1String(reinterpret_cast<const char*>(s.data + pos_), qsizetype(n)));
                pos_ += n;
                count -= uint32_t(n);
            }
        }
        return text;
    }
    // Bytes from the current position to the end of the last body; the SST case bounds its
    // reservation with it.
    uint64_t remaining() const
    {
        uint64_t n = 0;
        for (size_t i = seg_; i < segs_.size(); ++i)
            n += segs_[i].size - (i == seg_ ? std::min(pos_, segs_[i].size) : 0);
        return n;
    }

private:
    // Steps over exhausted bodies (between strings and inside their runs and
    // extension blocks no option byte is inserted).
    void settle()
    {
        // A loop and not a single step, because a body can be empty.
        while (seg_ < segs_.size() && pos_ >= segs_[seg_].size) {
            ++seg_;
            pos_ = 0;
        }
    }
    [[noreturn]] static void failRead() { raise(QStringLiteral("Error reading record")); }

    const std::vector<Segment>& segs_;
    size_t seg_ = 0;
    size_t pos_ = 0;
};

// XLUnicodeRichExtendedString (SST) or, with rich = false, XLUnicodeString.
QString readUnicodeString(SegmentReader& in, bool rich, bool shortCount = false)
{
    // The count takes one byte for sheet names and two elsewhere. The option byte then tells the
    // width (bit 0) and, for rich strings, whether a run count (bit 3) and an extension size (bit
    // 2) follow. Those two numbers stand before the characters, the data they measure after them.
    const uint32_t count = shortCount ? in.u8() : in.u16v();
    const uint8_t options = in.u8();
    uint32_t runs = 0, ext = 0;
    if (rich && (options & 0x08))
        runs = in.u16v();
    if (rich && (options & 0x04))
        ext = in.u32v();
    QString text = in.chars(count, options & 0x01);
    // Leaves the reader at the start of the next string: 2 runs and a 10-byte extension skip 2 * 4
    // + 10 = 18 bytes. The sum is taken in 64 bits because ext alone can fill 32.
    if (runs || ext)
        in.skip(uint64_t(runs) * 4 + ext);
    return text;
}

// Byte size of each formula token (classed tokens by their base id), 0 for a
// token this reader does not step over.
int tokenSize(const uint8_t* p, size_t avail)
{
    // At least one byte must be left. The size returned may be larger than avail, which walkTokens
    // checks; only tokens with a length field of their own look at avail here and give -1 when
    // that field is cut off.
    const uint8_t ptg = p[0];
    if (ptg < 0x20) {
        switch (ptg) {
        case 0x01: case 0x02: return 5;                       // exp, tbl
        case 0x17:                                            // str
            if (avail < 3)
                return -1;
            // Id, count and option byte, then the characters: 5 two-byte characters make 3 + 5 * 2
            // = 13 bytes.
            return 3 + p[1] * ((p[2] & 1) ? 2 : 1);
        case 0x19: {                                          // attr
            if (avail < 4)
                return -1;
            // The jump table holds one offset more than the field counts: 3 choices give 4 + 2 * 4
            // = 12 bytes.
            if (p[1] & 0x04)                                  // choose: jump table
                return 4 + 2 * (u16(p + 2) + 1);
            return 4;
        }
        case 0x1C: case 0x1D: return 2;                       // err, bool
        case 0x1E: return 3;                                  // int
        case 0x1F: return 9;                                  // num
        default:
            if (ptg >= 0x03 && ptg <= 0x16)                   // operators, paren, missarg
                return 1;
            return 0;
        }
    }
    if (ptg >= 0x80)
        return 0;
    // Tokens from 0x20 to 0x7F come in three classes 0x20 apart, so 0x24, 0x44 and 0x64 all fold
    // to 0x04, a reference of 5 bytes.
    switch (ptg & 0x1F) {
    case 0x00: return 8;                                      // array
    case 0x01: return 3;                                      // func
    case 0x02: return 4;                                      // funcvar
    case 0x03: return 5;                                      // name
    case 0x04: case 0x0A: case 0x0C: return 5;                // ref, referr, refn
    case 0x05: case 0x0B: case 0x0D: return 9;                // area, areaerr, arean
    case 0x06: case 0x07: case 0x08: return 7;                // memarea, memerr, memnomem
    case 0x09: case 0x0E: case 0x0F: return 3;                // memfunc, memarean, memnomemn
    case 0x19: return 7;                                      // namex
    case 0x1A: case 0x1C: return 7;                           // ref3d, referr3d
    case 0x1B: case 0x1D: return 11;                          // area3d, areaerr3d
    default: return 0;
    }
}

// Judges a format code by its letters: a doubled date letter is enough, and so is a single one
// right before a slash, backslash or semicolon. "d/m" passes through its "d/", while "#,##0" has
// neither and stays a number.
bool isDateFormatCode(const QString& code)
{
    static const char* const pairs[] = {"yy", "mm", "dd", "hh", "ss", "YY", "MM", "DD", "HH", "SS"};
    for (const char* p : pairs)
        if (code.contains(QLatin1String(p)))
            return true;
    for (qsizetype i = 0; i + 1 < code.size(); ++i) {
        const char16_t c = code[i].unicode();
        const char16_t n = code[i + 1].unicode();
        if (std::char_traits<char16_t>::find(u"ymdhsYMDHS", 10, c) && (n == u'/' || n == u'\\' || n == u';'))
            return true;
    }
    return false;
}

// The general text of a number.  Whole numbers of up to 15 digits (counts,
// amounts, codes: most of the numbers in a sheet) are written straight
// from their digits, which is what the general text of them is; anything
// else goes through generalNumberText.
QString numberText(double v)
{
    // NaN fails the first test and infinity the second, so neither reaches the integer cast below.
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        int64_t n = int64_t(v);
        // Room for 15 digits and a sign. It is filled from the end, so -50 puts down '0', '5' and
        // then '-'.
        char16_t digits[17];
        int at = 17;
        const bool negative = n < 0;
        uint64_t u = negative ? uint64_t(-n) : uint64_t(n);
        // The body runs at least once, so that zero still gets its one digit.
        do {
            digits[--at] = char16_t(u'0' + u % 10);
            u /= 10;
        } while (u);
        if (negative)
            digits[--at] = u'-';
        return QString(reinterpret_cast<const QChar*>(digits + at), 17 - at);
    }
    return generalNumberText(v);
}

const char* errorText(uint32_t code)
{
    switch (code) {
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    // Code 0 and codes not listed above share this text.
    default: return "#NULL!";
    }
}

// Column letters count in base 26 without a zero digit, hence the - 1. Column 27 gives 27 % 26 =
// 1, a 'B', then 27 / 26 - 1 = 0, an 'A' in front; with row 4 the result is AB5.
QString cellRef(const TbiffCell& cell)
{
    QString ref;
    int col = cell.col;
    do {
        ref.prepend(QChar(u'A' + col % 26));
        col = col / 26 - 1;
    } while (col >= 0);
    return ref + QString::number(cell.row + 1);
}

} // namespace

// ---------------------------------------------------------------------------

class XlsParser {
public:
    // Borrows both the stream and the workbook. The bytes must stay in place until parse() is
    // done, since records and segments point into them.
    XlsParser(const uint8_t* data, size_t size, TxlsWorkbook& book)
        : data_(data), size_(size), book_(book) { }

    void parse()
    {
        // Each turn handles one substream from its BOF to its EOF. The end of the stream, an EOF
        // or a record id of 0 between substreams ends the loop without an error, so zero padding
        // after the last sheet does no harm.
        for (;;) {
            Record rec;
            // Taken before the BOF is read, so it is the sheet's offset in the stream, the measure
            // a BOUNDSHEET record also uses for its sheet.
            const size_t at = pos_;
            if (!next(rec) || rec.id == idEof || rec.id == 0)
                break;
            if (!isBof(rec.id))
                raiseInvalid();
            // Only BIFF8 (0x0600) goes on from here; the string and cell layouts read below are
            // those of that version.
            if (rec.len < 4 || u16(rec.body) != 0x0600)
                raise(QStringLiteral("File is saved with an invalid Excel version"));
            const uint16_t type = u16(rec.body + 2);
            skipContinues();
            if (type == 0x0005) {
                parseGlobals();
            } else if (type == 0x0010) {
                // The sheet keeps a pointer to the globals inside the workbook object, so that
                // object must stay where it is while its sheets are in use.
                book_.worksheets.push_back(std::make_unique<TxlsWorkSheet>(&book_.globals));
                book_.worksheets.back()->position_ = uint32_t(at);
                parseWorksheet(*book_.worksheets.back());
            } else {
                // Chart sheets, macro sheets and any other substream: step
                // over it to its own EOF.
                skipSubstream();
            }
        }
        // Done last, when the FORMAT and XF records are all in; no step of the parsing asks
        // whether a cell is a date.
        book_.globals.resolveFormats();
    }

private:
    struct Record {
        // len and body cover this record alone; what follows in CONTINUE records has to be
        // gathered or skipped separately.
        uint16_t id = 0;
        uint16_t len = 0;
        const uint8_t* body = nullptr;
    };

    // Reads the next record; false at the end of the stream (fewer than four
    // bytes left).  A body that runs past the stream's end is an error.
    bool next(Record& rec)
    {
        // pos_ never passes size_, so these differences cannot wrap below zero.
        if (size_ - pos_ < 4)
            return false;
        rec.id = u16(data_ + pos_);
        rec.len = u16(data_ + pos_ + 2);
        if (size_ - pos_ - 4 < rec.len)
            raiseInvalid();
        rec.body = data_ + pos_ + 4;
        pos_ += 4 + size_t(rec.len);
        return true;
    }
    bool peekContinue() const
    {
        return size_ - pos_ >= 4 && u16(data_ + pos_) == idContinue;
    }
    // Needed after a record whose continuation is of no use, so that the next read starts at a
    // record of its own. Does nothing when no CONTINUE follows or gather has taken them.
    void skipContinues()
    {
        Record rec;
        while (peekContinue())
            next(rec);
    }
    // Collects the body of a record already read and those of the CONTINUEs behind it, leaving
    // pos_ at the next other record. The list is cleared first, so a SegmentReader over its former
    // contents must be finished.
    void gather(const Record& first, std::vector<Segment>& segs)
    {
        segs.clear();
        segs.push_back({first.body, first.len});
        Record rec;
        while (peekContinue()) {
            next(rec);
            segs.push_back({rec.body, rec.len});
        }
    }
    void need(Record& rec)
    {
        if (!next(rec))
            raiseInvalid();   // the stream ends inside a substream
    }

    void skipSubstream()
    {
        // The caller has already read the opening BOF, so the count starts at 1. A nested BOF
        // raises it, and the inner EOF then does not end the outer substream.
        int depth = 1;
        Record rec;
        while (depth > 0) {
            need(rec);
            if (isBof(rec.id))
                ++depth;
            else if (rec.id == idEof)
                --depth;
        }
    }

    void parseGlobals()
    {
        TxlsGlobals& g = book_.globals;
        Record rec;
        for (;;) {
            need(rec);
            switch (rec.id) {
            case idEof:
                skipContinues();
                return;
            case idBof:
            case idBof2:
                raiseInvalid();
            case idBoundSheet: {
                gather(rec, segs_);
                // The fixed fields are read straight from the first body, so they must all be
                // there; only the name may run on into a CONTINUE.
                if (rec.len < 8)
                    raiseRecord(rec.id);
                SegmentReader in(segs_, 4);
                TxlsBoundSheet sheet;
                sheet.position = u32(rec.body);
                // The low two bits hold the sheet's visibility; the rest of the byte is masked
                // away.
                sheet.state = in.u8() & 0x03;
                sheet.type = in.u8();
                sheet.name = readUnicodeString(in, false, true);
                g.boundSheets.push_back(std::move(sheet));
                break;
            }
            case idXF:
                if (rec.len < 4)
                    raiseRecord(rec.id);
                // Pushed in file order, because a cell names its XF by the position among these
                // records.
                g.xfFormat.push_back(u16(rec.body + 2));
                skipContinues();
                break;
            case idFormat: {
                gather(rec, segs_);
                if (rec.len < 2)
                    raiseRecord(rec.id);
                SegmentReader in(segs_, 2);
                TxlsFormat format;
                format.index = u16(rec.body);
                format.code = readUnicodeString(in, false);
                g.formats.push_back(std::move(format));
                break;
            }
            case idSST: {
                gather(rec, segs_);
                if (rec.len < 8)
                    raiseRecord(rec.id);
                // The number of strings to read. Their order gives the index that LABELSST cells
                // use, and a count larger than the data ends in a read error, not in a short
                // table.
                const uint32_t unique = u32(rec.body + 4);
                SegmentReader in(segs_, 8);
                // Each string takes at least three bytes: reserve no more than
                // the data can hold, whatever the count says.
                g.sst.reserve(g.sst.size() + std::min<uint64_t>(unique, in.remaining() / 3));
                for (uint32_t i = 0; i < unique; ++i)
                    g.sst.push_back(readUnicodeString(in, true));
                break;
            }
            default:
                skipContinues();
                break;
            }
        }
    }

    void addCell(TxlsWorkSheet& sheet, const TbiffCell& cell)
    {
        sheet.cells_.push_back(cell);
    }

    void parseWorksheet(TxlsWorkSheet& sheet)
    {
        const TxlsGlobals& g = book_.globals;
        // A formula that holds no tokens of its own but points to a first cell: its index in
        // cells_, and the row and column pointed to. These wait until the sheet's end, since the
        // SHRFMLA record comes after the first formula that needs it.
        struct ExpRef { uint32_t cell; uint16_t row; uint16_t col; };
        std::vector<ExpRef> expRefs;
        std::vector<uint32_t> anchors;   // first cells of ARRAY and TABLE records
        // Index of the latest FORMULA cell, to which a following STRING record is attached; -1
        // until there is one. lastId is the record before the current one, CONTINUEs left out.
        int64_t lastFormula = -1;
        uint16_t lastId = 0;
        Record rec;
        for (;;) {
            need(rec);
            const uint16_t id = rec.id;
            const uint8_t* b = rec.body;
            TbiffCell cell;
            switch (id) {
            case idEof:
                skipContinues();
                sheet.finish();
                joinShared(sheet, expRefs, anchors);
                return;
            case idBof:
            case idBof2:
                // A chart embedded in the sheet: its own substream.
                skipSubstream();
                break;
            case idBlank:
                if (rec.len < 6)
                    raiseRecord(id);
                cell.kind = TbiffCell::Blank;
                break;
            case idNumber:
                if (rec.len < 14)
                    raiseRecord(id);
                cell.kind = TbiffCell::Number;
                cell.number = f64(b + 6);
                break;
            case idRK:
                if (rec.len < 10)
                    raiseRecord(id);
                cell.kind = TbiffCell::RK;
                cell.number = decodeRK(u32(b + 6));
                break;
            case idLabelSST:
                if (rec.len < 10)
                    raiseRecord(id);
                cell.kind = TbiffCell::LabelSST;
                cell.index = u32(b + 6);
                // Checked while loading, so a cell that points past the string table refuses the
                // whole file. It also means that the SST has to be read before the sheet.
                if (cell.index >= g.sst.size())
                    raiseInvalid();
                break;
            case idBoolErr:
                if (rec.len < 8)
                    raiseRecord(id);
                cell.kind = TbiffCell::BoolErr;
                cell.index = b[6];
                // Byte 7 tells an error code from a boolean; byte 6 holds the value of either.
                cell.detail = b[7] == 1 ? 1 : 0;
                break;
            case idFormula:
                if (rec.len < 20)
                    raiseRecord(id);
                cell.kind = TbiffCell::Formula;
                // The result takes the eight bytes from offset 6. 0xFFFF in the top two is not an
                // ordinary number; it marks another kind of result, which byte 6 then names.
                if (u16(b + 12) == 0xFFFF) {
                    switch (b[6]) {
                    // The text itself comes in a later STRING record. Until that is read the index
                    // points nowhere, and cellText gives an empty text.
                    case 0: cell.detail = TbiffCell::ResultString; cell.index = kNoString; break;
                    case 1: cell.detail = TbiffCell::ResultBoolean; cell.index = b[8]; break;
                    case 2: cell.detail = TbiffCell::ResultError; cell.index = b[8]; break;
                    default: cell.detail = TbiffCell::ResultEmpty; break;
                    }
                } else {
                    cell.detail = TbiffCell::ResultNumber;
                    cell.number = f64(b + 6);
                }
                // Five token bytes that begin with 0x01 are just a pointer to the first cell of a
                // shared, array or table formula. The cell is added further down, so the list's
                // present size is the index it will get.
                if (rec.len >= 27 && u16(b + 20) == 5 && b[22] == 0x01)
                    expRefs.push_back({uint32_t(sheet.cells_.size()), u16(b + 23), u16(b + 25)});
                lastFormula = int64_t(sheet.cells_.size());
                break;
            case idMulRK:
            case idMulBlank: {
                // A run of cells in one row: the row, the first column, then
                // each cell's format (MULRK: with its RK number).
                if (rec.len < 6)
                    raiseRecord(id);
                const bool rk = id == idMulRK;
                const size_t width = rk ? 6 : 2;
                const uint16_t row = u16(b);
                const uint32_t first = u16(b + 2);
                // The six bytes are the row, the first column and, at the end, the last column,
                // which is not read. An MULRK body of 18 bytes holds (18 - 6) / 6 = 2 cells.
                const size_t n = (rec.len - 6) / width;
                // The second condition stops the run before the column number would wrap round in
                // 16 bits.
                for (size_t i = 0; i < n && first + i <= 0xFFFF; ++i) {
                    TbiffCell c;
                    c.kind = rk ? TbiffCell::RK : TbiffCell::Blank;
                    c.row = row;
                    c.col = uint16_t(first + i);
                    c.xf = u16(b + 4 + width * i);
                    if (rk)
                        c.number = decodeRK(u32(b + 6 + 6 * i));
                    addCell(sheet, c);
                }
                skipContinues();
                lastId = id;
                continue;
            }
            case idShrFmla: {
                if (rec.len < 10)
                    raiseRecord(id);
                // The declared length is cut to what the body holds, so the append below stays
                // inside the record.
                const uint16_t length = std::min<uint16_t>(u16(b + 8), uint16_t(rec.len - 10));
                // The key packs the first row and column as row * 65536 + column: row 2, column 3
                // gives 131075. The anchors and the lookup in joinShared pack theirs the same way.
                sheet.shared_.push_back({uint32_t(u16(b)) << 16 | b[4], uint32_t(sheet.sharedTokens_.size()), length});
                sheet.sharedTokens_.append(reinterpret_cast<const char*>(b + 10), length);
                break;
            }
            case idDimension:
                // Room for the cells the sheet declares, never more than the
                // rest of the stream can hold (ten bytes per cell at least).
                if (rec.len >= 12 && sheet.cells_.empty()) {
                    // Each pair is a first index and one past the last. Taking the minimum turns a
                    // reversed pair into 0, where plain subtraction would wrap to a huge number.
                    // Rows 0 to 100 and columns 0 to 5 declare 500 cells.
                    const uint64_t declared = uint64_t(u32(b + 4) - std::min(u32(b + 4), u32(b)))
                                              * uint64_t(u16(b + 10) - std::min(u16(b + 10), u16(b + 8)));
                    sheet.cells_.reserve(size_t(std::min<uint64_t>(declared, (size_ - pos_) / 10)));
                }
                break;
            case idArray:
            case idTable:
                if (rec.len >= 6)
                    anchors.push_back(uint32_t(u16(b)) << 16 | b[4]);
                break;
            case idString: {
                // A STRING belongs to the formula before it, with at most a SHRFMLA, ARRAY or
                // TABLE record directly in between. Anything else in front of it makes the file
                // invalid.
                if (lastFormula < 0
                    || (lastId != idFormula && lastId != idShrFmla && lastId != idArray && lastId != idTable))
                    raiseInvalid();
                gather(rec, segs_);
                SegmentReader in(segs_);
                sheet.strings_.push_back(readUnicodeString(in, false));
                // The text is linked only to a formula that announced a string result; for another
                // result it is stored but not referred to.
                TbiffCell& f = sheet.cells_[size_t(lastFormula)];
                if (f.detail == TbiffCell::ResultString)
                    f.index = uint32_t(sheet.strings_.size() - 1);
                // This also makes a second STRING in a row fail the test above.
                lastId = id;
                continue;
            }
            default:
                skipContinues();
                lastId = id;
                continue;
            }
            if (id == idBlank || id == idNumber || id == idRK || id == idLabelSST || id == idBoolErr
                || id == idFormula) {
                // Single-cell records all begin with row, column and XF. The cases above have
                // checked lengths of six bytes or more, so these reads stay inside the body.
                cell.row = u16(b);
                cell.col = u16(b + 2);
                cell.xf = u16(b + 4);
                addCell(sheet, cell);
            }
            skipContinues();
            lastId = id;
        }
    }

    // Joins every formula that refers to a shared formula with it.  Each
    // shared token stream is walked once (its tokens' sizes do not depend on
    // the cell); a token that cannot be stepped over ends the load, naming
    // the first formula that uses it.
    template <class ExpRefs>
    void joinShared(TxlsWorkSheet& sheet, const ExpRefs& expRefs, std::vector<uint32_t>& anchors)
    {
        if (expRefs.empty())
            return;
        // Sorted for the binary search below.
        std::sort(anchors.begin(), anchors.end());
        std::unordered_map<uint32_t, uint32_t> byFirstCell;
        // emplace keeps an entry that is already there, so of two shared formulas with the same
        // first cell the earlier record counts.
        for (size_t i = 0; i < sheet.shared_.size(); ++i)
            byFirstCell.emplace(sheet.shared_[i].firstCell, uint32_t(i));
        std::vector<bool> walked(sheet.shared_.size(), false);
        for (const auto& ref : expRefs) {
            const uint32_t key = uint32_t(ref.row) << 16 | ref.col;
            const auto found = byFirstCell.find(key);
            if (found == byFirstCell.end()) {
                // Array and table formulas refer to their first cell the same way.
                if (std::binary_search(anchors.begin(), anchors.end(), key))
                    continue;
                raise(QStringLiteral("Shared Formula not found"));
            }
            if (!walked[found->second]) {
                const TbiffCell& cell = sheet.cells_[ref.cell];
                const auto& sh = sheet.shared_[found->second];
                const uint8_t* t = reinterpret_cast<const uint8_t*>(sheet.sharedTokens_.constData()) + sh.offset;
                // Without an output buffer this is only a check, giving the offset of the bad
                // token or -1. sharedFormulaTokens relies on it and does not look at the result of
                // its own walk.
                if (const int bad = TxlsWorkSheet::walkTokens(t, sh.length, nullptr, 0, 0); bad >= 0)
                    raise(QStringLiteral("Formula at Row %1, column %2 is not supported. Token Id: 0x%3")
                              .arg(cell.row + 1).arg(cell.col + 1)
                              .arg(QString::number(t[bad], 16).toUpper(), 2));
                walked[found->second] = true;
            }
            // expRefs was filled in cell order, so this list comes out sorted by cell, which the
            // binary search in sharedFormulaTokens needs.
            sheet.sharedRefs_.push_back({ref.cell, found->second});
        }
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    TxlsWorkbook& book_;
    // Reused by each gather call, so it holds the bodies of one record at a time.
    std::vector<Segment> segs_;
};

// ---------------------------------------------------------------------------

void TxlsGlobals::resolveFormats()
{
    // A format index names the FORMAT record that carries it (the first in
    // file order); the date test reads that record's code.  Indexes without a
    // FORMAT record are built-in formats, of which 14 to 22 are dates.
    std::unordered_map<uint16_t, bool> dateByIndex;
    for (const TxlsFormat& f : formats)
        dateByIndex.emplace(f.index, isDateFormatCode(f.code));
    xfIsDate_.assign(xfFormat.size(), false);
    for (size_t i = 0; i < xfFormat.size(); ++i) {
        const uint16_t index = xfFormat[i];
        const auto found = dateByIndex.find(index);
        // A FORMAT record takes precedence over the built-in meaning: if index 14 is given a code
        // without date letters, its cells are plain numbers.
        xfIsDate_[i] = found != dateByIndex.end() ? found->second : (index >= 14 && index <= 22);
    }
}

void TxlsWorkSheet::finish()
{
    // order_ lists the cells by row and column as indexes. cells_ itself must keep document order,
    // because shared formula references name cells by their position in it.
    order_.resize(cells_.size());
    int maxRow = -1, maxCol = -1;
    bool sorted = true;
    for (uint32_t i = 0; i < cells_.size(); ++i) {
        order_[i] = i;
        const TbiffCell& c = cells_[i];
        maxRow = std::max<int>(maxRow, c.row);
        maxCol = std::max<int>(maxCol, c.col);
        // Comparing neighbours is enough to see whether document order already serves as sorted
        // order; two records for the same place do not break it.
        if (i > 0) {
            const TbiffCell& p = cells_[i - 1];
            if (p.row > c.row || (p.row == c.row && p.col > c.col))
                sorted = false;
        }
    }
    if (!sorted) {
        // The sort must be stable: records for one place keep their file order, so that cell() can
        // take the last of them.
        std::stable_sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
            const TbiffCell& x = cells_[a];
            const TbiffCell& y = cells_[b];
            return x.row != y.row ? x.row < y.row : x.col < y.col;
        });
    }
    // Both maxima are still -1 without any cell, which makes the counts 0.
    rowCount_ = maxRow + 1;
    colCount_ = maxCol + 1;
}

// Looks a place up by binary search over order_. nullptr has two meanings that *error tells apart:
// a place outside 65,536 rows by 256 columns sets a message, an empty place clears it. The pointer
// leads into cells_ and is good as long as the sheet is.
const TbiffCell* TxlsWorkSheet::cell(int row, int col, QString* error) const
{
    if (row < 0 || row > 65535) {
        if (error)
            *error = QStringLiteral("Invalid Row (%1)").arg(row);
        return nullptr;
    }
    if (col < 0 || col > 255) {
        if (error)
            *error = QStringLiteral("Invalid Column (%1)").arg(col);
        return nullptr;
    }
    if (error)
        error->clear();
    // The last of the records at this place counts.
    const auto it = std::upper_bound(order_.begin(), order_.end(), std::make_pair(row, col),
                                     [this](const std::pair<int, int>& key, uint32_t i) {
                                         const TbiffCell& c = cells_[i];
                                         return key.first != c.row ? key.first < c.row : key.second < c.col;
                                     });
    if (it == order_.begin())
        return nullptr;
    // This is the last record at or before the place. With records at (0, 0), (0, 0) and (0, 3),
    // asking for (0, 0) gives the second one. Asking for (0, 2) lands on the same record, but the
    // comparison below then fails and the place is empty.
    const TbiffCell& c = cells_[*(it - 1)];
    return c.row == row && c.col == col ? &c : nullptr;
}

QString TxlsWorkSheet::cellText(const TbiffCell& cell) const
{
    switch (cell.kind) {
    case TbiffCell::Number:
    case TbiffCell::RK: {
        if (!globals_->isDateXf(cell.xf))
            return numberText(cell.number);
        const double v = cell.number;
        // A whole serial is shown as a date, a fraction below 1 as a time and the rest as both:
        // 45658 takes the first branch, 0.5 the second, 45658.5 the third.
        if (v == std::floor(v))
            return serialDateText(v);
        if (v < 1)
            return serialTimeText(v);
        return serialDateTimeText(v);
    }
    case TbiffCell::LabelSST:
        return cell.index < globals_->sst.size() ? globals_->sst[cell.index] : QString();
    case TbiffCell::BoolErr:
        if (cell.detail)
            return QString::fromLatin1(errorText(cell.index));
        return cell.index ? QStringLiteral("true") : QStringLiteral("false");
    case TbiffCell::Formula:
        switch (cell.detail) {
        case TbiffCell::ResultNumber:
            // Number results do not consult the XF, so a formula formatted as a date still gives
            // its serial number; cellKind calls it a Number as well.
            return numberText(cell.number);
        case TbiffCell::ResultString:
            // kNoString fails this test too, so a formula whose STRING record never came reads as
            // an empty text.
            return cell.index < strings_.size() ? strings_[cell.index] : QString();
        case TbiffCell::ResultBoolean:
            // Capitalised here but in lower case for plain boolean cells; code that compares these
            // texts has to accept both.
            return cell.index ? QStringLiteral("True") : QStringLiteral("False");
        default:
            return QString();
        }
    case TbiffCell::Blank:
        break;
    }
    return QString();
}

// Takes the same branches as cellText, so a change in one needs its match in the other. Errors,
// blanks and empty formula results come out as Other.
TxlsCellKind TxlsWorkSheet::cellKind(const TbiffCell& cell) const
{
    switch (cell.kind) {
    case TbiffCell::Number:
    case TbiffCell::RK:
        return globals_->isDateXf(cell.xf) ? TxlsCellKind::Date : TxlsCellKind::Number;
    case TbiffCell::LabelSST:
        return TxlsCellKind::Text;
    case TbiffCell::BoolErr:
        return cell.detail ? TxlsCellKind::Other : TxlsCellKind::Boolean;
    case TbiffCell::Formula:
        switch (cell.detail) {
        case TbiffCell::ResultNumber: return TxlsCellKind::Number;
        case TbiffCell::ResultString: return TxlsCellKind::Text;
        case TbiffCell::ResultBoolean: return TxlsCellKind::Boolean;
        default: return TxlsCellKind::Other;
        }
    case TbiffCell::Blank:
        break;
    }
    return TxlsCellKind::Other;
}

namespace {
// error may be null. The cell is named in A1 style through cellRef.
void accessError(QString* error, const TbiffCell& cell, const char* type)
{
    if (error)
        *error = QStringLiteral("Cannot access cell '%1' as type %2").arg(cellRef(cell), QLatin1String(type));
}
} // namespace

// Gives the stored number whatever its format, so a date cell yields its serial. Like the two
// methods below it sets *error only on refusal and leaves it untouched on success.
std::optional<double> TxlsWorkSheet::asFloat(const TbiffCell& cell, QString* error) const
{
    if (cell.kind == TbiffCell::Number || cell.kind == TbiffCell::RK
        || (cell.kind == TbiffCell::Formula && cell.detail == TbiffCell::ResultNumber))
        return cell.number;
    accessError(error, cell, "Float");
    return std::nullopt;
}

std::optional<bool> TxlsWorkSheet::asBoolean(const TbiffCell& cell, QString* error) const
{
    // Error values share the BoolErr kind, hence the look at detail; without it an error code
    // would read as true.
    if ((cell.kind == TbiffCell::BoolErr && !cell.detail)
        || (cell.kind == TbiffCell::Formula && cell.detail == TbiffCell::ResultBoolean))
        return cell.index != 0;
    accessError(error, cell, "Boolean");
    return std::nullopt;
}

std::optional<QDateTime> TxlsWorkSheet::asDateTime(const TbiffCell& cell, QString* error) const
{
    SerialDateTime dt;
    // Takes any plain number that serialToDateTime accepts, whether or not the cell's format is a
    // date. Formula results are refused.
    if ((cell.kind == TbiffCell::Number || cell.kind == TbiffCell::RK) && serialToDateTime(cell.number, &dt))
        return QDateTime(QDate(dt.year, dt.month, dt.day), QTime(dt.hour, dt.minute, dt.second, dt.msec));
    accessError(error, cell, "DateTime");
    return std::nullopt;
}

// Steps through a token stream and returns the offset of the first token it cannot step over, or
// -1 when it reaches the end. out, if given, must already hold a copy of the same bytes; its
// relative references are rewritten for the cell at row, col. No token changes size, so offsets
// agree in both buffers.
int TxlsWorkSheet::walkTokens(const uint8_t* tokens, size_t length, uint8_t* out, int row, int col)
{
    size_t at = 0;
    while (at < length) {
        const int size = tokenSize(tokens + at, length - at);
        // Catches unknown tokens (0), cut-off length fields (-1) and tokens that would run over
        // the end. It also ensures that at grows with each turn.
        if (size <= 0 || at + size_t(size) > length)
            return int(at);
        const uint8_t ptg = tokens[at];
        const uint8_t base = ptg & 0x1F;
        if (out && ptg >= 0x20 && ptg < 0x80 && (base == 0x0C || base == 0x0D)) {
            // Relative references (refN, areaN): shift them to the cell and
            // make them plain references (ref, area).
            uint8_t* p = out + at + 1;
            const int pairs = base == 0x0C ? 1 : 2;
            for (int k = 0; k < pairs; ++k) {
                // The row fields come first, then the column fields: in an area the rows are at 0
                // and 2, the columns at 4 and 6.
                uint8_t* rowp = p + 2 * k;
                uint8_t* colp = p + 2 * pairs + 2 * k;
                const uint16_t colField = u16(colp);
                // Bit 15 marks a relative row, whose field is a signed offset: 0xFFFE is -2, so
                // row 10 gives 8. The sum wraps in 16 bits, so going up one from row 0 leads to
                // row 65535.
                if (colField & 0x8000) {
                    const uint16_t r = uint16_t(row + int16_t(u16(rowp)));
                    rowp[0] = uint8_t(r);
                    rowp[1] = uint8_t(r >> 8);
                }
                // Bit 14 marks a relative column, with a signed offset in the low byte. Only that
                // byte is replaced, so both flags survive in the high byte.
                if (colField & 0x4000)
                    colp[0] = uint8_t(col + int8_t(colField & 0xFF));
            }
            // 0x2C becomes 0x24 and 0x2D becomes 0x25; the class bits stay as they are.
            out[at] = uint8_t(ptg - 0x08);
        }
        at += size_t(size);
    }
    return -1;
}

// Gives the shared formula's tokens as they read for this cell. The result is empty where no cell
// stands and for a cell that is not joined to a shared formula.
QByteArray TxlsWorkSheet::sharedFormulaTokens(int row, int col) const
{
    const TbiffCell* c = cell(row, col);
    if (!c)
        return {};
    // cell() returns a pointer into cells_, so the distance from its start is the index that
    // sharedRefs_ uses.
    const uint32_t index = uint32_t(c - cells_.data());
    const auto it = std::lower_bound(sharedRefs_.begin(), sharedRefs_.end(), index,
                                     [](const SharedRef& r, uint32_t i) { return r.cell < i; });
    if (it == sharedRefs_.end() || it->cell != index)
        return {};
    const Shared& sh = shared_[it->shared];
    // The rewriting happens in this copy; the stored tokens have to stay relative for the other
    // cells that share them.
    QByteArray tokens = sharedTokens_.mid(sh.offset, sh.length);
    walkTokens(reinterpret_cast<const uint8_t*>(sharedTokens_.constData()) + sh.offset, sh.length,
               reinterpret_cast<uint8_t*>(tokens.data()), c->row, c->col);
    return tokens;
}

// ---------------------------------------------------------------------------

TxlsFile::TxlsFile() : workbook_(std::make_unique<TxlsWorkbook>()) { }
TxlsFile::~TxlsFile() = default;

// The pointer belongs to the current workbook, and the next open() or openData() makes it invalid.
const TxlsWorkSheet* TxlsFile::worksheet(int index) const
{
    if (index < 0 || size_t(index) >= workbook_->worksheets.size())
        return nullptr;
    return workbook_->worksheets[size_t(index)].get();
}

bool TxlsFile::open()
{
    // Starting from an empty workbook means that no failure below leaves the sheets of an earlier
    // file in place.
    workbook_ = std::make_unique<TxlsWorkbook>();
    loaded_ = false;
    if (fileName_.isEmpty()) {
        error_ = QStringLiteral("File name is not defined");
        return false;
    }
    QFile file(fileName_);
    // Refuses folders as well as missing files.
    if (!QFileInfo(fileName_).isFile()) {
        error_ = QStringLiteral("File %1 does not exist").arg(fileName_);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("XLS 파일을 읽을 수 없습니다: %1").arg(fileName_);
        return false;
    }
    QByteArray bytes;
    // Reading a large file can throw for lack of memory, and no exception may leave the reader.
    try {
        bytes = file.readAll();
    } catch (...) {
        error_ = QStringLiteral("XLS 파일을 읽을 수 없습니다: %1").arg(fileName_);
        return false;
    }
    return load(bytes, fileName_);
}

bool TxlsFile::openData(const QByteArray& data)
{
    workbook_ = std::make_unique<TxlsWorkbook>();
    loaded_ = false;
    QByteArray bytes = data;   // shared, not copied
    // The name serves the error messages only; nothing is read from it here.
    return load(bytes, fileName_.isEmpty() ? QStringLiteral("(memory)") : fileName_);
}

// Takes bytes by reference so that it can let go of the caller's buffer halfway. Both callers have
// put in an empty workbook and cleared loaded_, which stays false unless parsing succeeds.
bool TxlsFile::load(QByteArray& bytes, const QString& name)
{
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const size_t size = size_t(bytes.size());
    try {
        std::vector<uint8_t> stream;
        // For a bare BIFF stream this stays pointed at bytes, which must then be kept until
        // parsing is done.
        const uint8_t* biff = data;
        size_t biffSize = size;
        if (cfb::CompoundFile::hasSignature(data, size)) {
            cfb::CompoundFile cf;
            if (!cf.open(data, size)) {
                error_ = QStringLiteral("XLS 파일이 손상되었습니다: %1 (%2)")
                             .arg(name, QString::fromStdString(cf.error()));
                return false;
            }
            const int entry = cf.findTopLevelStream(u"Workbook");
            if (entry < 0) {
                error_ = QStringLiteral("File %1 is not an Excel Workbook").arg(name);
                return false;
            }
            if (!cf.readStream(entry, stream)) {
                error_ = QStringLiteral("XLS 파일이 손상되었습니다: %1 (%2)")
                             .arg(name, QString::fromStdString(cf.error()));
                return false;
            }
            biff = stream.data();
            biffSize = stream.size();
            // The stream now has its own buffer, so the file's bytes can go before the cells take
            // up memory. data must not be used after this.
            bytes = QByteArray();
        }
        XlsParser parser(biff, biffSize, *workbook_);
        parser.parse();
        loaded_ = true;
        error_.clear();
        return true;
    } catch (const ExlsFileError& e) {
        error_ = e.message;
    } catch (const std::bad_alloc&) {
        error_ = QStringLiteral("XLS 파일을 읽을 메모리가 부족합니다: %1").arg(name);
    } catch (...) {
        error_ = QString::fromLatin1(kInvalid);
    }
    // Throws away the cells and strings read before the failure, so a failed load leaves no
    // partial sheets.
    workbook_ = std::make_unique<TxlsWorkbook>();
    return false;
}

} // namespace workbook
