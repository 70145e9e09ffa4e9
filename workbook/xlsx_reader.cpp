#include "workbook/xlsx_reader.h"

#include "workbook/cell_text.h"
#include "workbook/number_format.h"
#include "workbook/xlsx_xml.h"
#include "workbook/xlsx_zip.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <functional>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace workbook {

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
// A large sheet (over four pieces) is cut at row starts into pieces of
// about this size, read side by side.
constexpr uint64_t kPieceSize = uint64_t(256) << 10;

QString qs(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

bool endsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string decoded(std::string_view raw)
{
    std::string out;
    appendDecoded(raw, out);
    return out;
}

// The folder of a part name, with its trailing "/" ("" at the root).
std::string folderOf(std::string_view part)
{
    const size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// Resolves a relationship target against the folder of its source part: an
// absolute target ("/xl/worksheets/sheet1.xml") starts at the package root;
// "." and ".." segments are resolved; escapes (%20) are decoded.  Empty when
// the target leaves the package.
std::string resolveTarget(std::string_view sourceFolder, std::string_view target)
{
    std::string t;
    for (size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '%' && i + 2 < target.size() && hexValue(target[i + 1]) >= 0
            && hexValue(target[i + 2]) >= 0) {
            t.push_back(char(hexValue(target[i + 1]) * 16 + hexValue(target[i + 2])));
            i += 2;
        } else {
            t.push_back(target[i] == '\\' ? '/' : target[i]);
        }
    }
    std::string path = !t.empty() && t[0] == '/' ? t.substr(1) : std::string(sourceFolder) + t;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string seg = path.substr(start, slash - start);
        if (seg == "..") {
            if (parts.empty())
                return {};
            parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty())
            out.push_back('/');
        out += p;
    }
    return out;
}

struct Relationship {
    std::string id, type, target; // target resolved to a part name
    bool external = false;
};

// How a cell style turns a stored number into text when no declared format
// applies (by its built-in format id).
enum class Builtin : uint8_t { None, Percent, Date, Time, DateTime };

Builtin builtinOf(int id)
{
    if (id == 9 || id == 10)
        return Builtin::Percent;
    if ((id >= 14 && id <= 17) || (id >= 167 && id <= 187))
        return Builtin::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47) || id == 165)
        return Builtin::Time;
    if (id == 22)
        return Builtin::DateTime;
    return Builtin::None;
}

struct StyleRule {
    int custom = -1; // index into customFormats, or -1
    Builtin builtin = Builtin::None;
};

// One cell: 8 bytes.  A cell that shows a shared string holds its index;
// a cell whose text came before in its piece holds the index of that text in
// the texts of the thread that read it; any other holds the place of its text in the piece's
// pool, where each text is held as UTF-8 after its length.  Rows and
// columns stay below 2^20 and 2^14; a text that would start in the pool
// beyond kMaxA goes to the texts instead, and a shared-string index beyond
// it (more than any part can hold) is held as kMaxA, the sheet being
// refused once the shared strings are read.  A whole number of up to seven
// digits without leading zeros under no format (its own text) is held as
// the number itself.
enum : uint8_t { InPool = 0, SharedText = 1, PieceText = 2, SmallNumber = 3 };
constexpr uint32_t kMaxA = (uint32_t(1) << 28) - 1;
struct CellRecord {
    // One word, written whole (so that a fresh page of records is written
    // to, never first read): a, kind, column and row from the low bits up.
    uint64_t bits;
    CellRecord(int r, int c, unsigned k, uint32_t value)
        : bits(uint64_t(value) | uint64_t(k) << 28 | uint64_t(uint32_t(c)) << 30 | uint64_t(uint32_t(r)) << 44)
    {
    }
    int row() const { return int(bits >> 44); }
    int col() const { return int((bits >> 30) & 0x3FFF); }
    unsigned kind() const { return unsigned(bits >> 28) & 3; } // InPool, SharedText or PieceText
    uint32_t a() const { return uint32_t(bits) & kMaxA; } // offset in the pool, shared-string or text index
    void set(unsigned k, uint32_t value) { bits = (bits & ~uint64_t(0x3FFFFFFF)) | uint64_t(k) << 28 | value; }
};
static_assert(sizeof(CellRecord) == 8);

// The length in front of a pool text: 7 bits a byte, low bits first, the
// top bit set on all but the last byte.  Room for one byte was left at
// `at` before the text was appended.
void sealPoolText(std::string& pool, size_t at)
{
    size_t len = pool.size() - at - 1;
    if (len < 0x80) {
        pool[at] = char(len);
        return;
    }
    char prefix[10];
    size_t n = 0;
    for (; len >= 0x80; len >>= 7)
        prefix[n++] = char(0x80 | (len & 0x7F));
    prefix[n++] = char(len);
    pool[at] = prefix[0];
    pool.insert(at + 1, prefix + 1, n - 1);
}

std::string_view poolText(const std::string& pool, uint32_t at)
{
    size_t len = 0, i = at;
    for (int shift = 0;; shift += 7) {
        const uint8_t b = uint8_t(pool[i++]);
        len |= size_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            break;
    }
    return std::string_view(pool.data() + i, len);
}

// The cells of one piece of a worksheet (the whole sheet when it is read in
// one go), with the texts they hold.
struct CellChunk {
    std::vector<CellRecord> cells;
    std::string pool;
    // Texts that came more than once, shared by the pieces one thread read.
    std::shared_ptr<const std::vector<QString>> texts;
};

// The texts that stored values gave lately in a piece, by style, type and
// value as written: most columns repeat a few values (dates, counts, fees),
// which are then formatted once and held once.
class TextMemo {
public:
    static constexpr size_t kMaxKey = 30;
    struct Slot {
        int32_t style = 0;
        int32_t text = -1; // index in the texts once it came again
        uint32_t a = 0;    // the text's place in the pool
        uint8_t keyLen = 0xFF; // 0xFF: empty
        uint8_t spare = 0;     // misses a text that came again survives
        bool inKey = false;    // the text is the value in the key (a number held as such), not in the pool
        uint64_t key[4];       // the key, zero-padded to 32 bytes
    };
    // The slot for the key (type, then a separator, then the value); nullptr
    // when the key is too long to be kept.
    Slot* find(int style, std::string_view type, std::string_view value, bool* hit)
    {
        *hit = false;
        const size_t n = type.size() + value.size() + 1;
        if (n > kMaxKey)
            return nullptr;
        // Compared and hashed a word at a time: the padding is zero.
        uint64_t key[4] = {0, 0, 0, 0};
        char* k = reinterpret_cast<char*>(key);
        if (n <= 8) {
            // Most keys fill one word: put together in a register (bytes
            // stored one by one and read back as a word would stall).
            uint64_t w = 0;
            unsigned shift = 0;
            for (char c : type) {
                w |= uint64_t(uint8_t(c)) << shift;
                shift += 8;
            }
            w |= uint64_t(uint8_t('|')) << shift;
            shift += 8;
            for (char c : value) {
                w |= uint64_t(uint8_t(c)) << shift;
                shift += 8;
            }
            key[0] = w;
        } else {
            size_t at = 0;
            for (char c : type)
                k[at++] = c;
            k[at++] = '|';
            for (char c : value)
                k[at++] = c;
        }
        return findKey(style, key, n, hit);
    }

    // find() of a key of one word (n <= 8 bytes of it, the rest zero).
    Slot* findWord(int style, uint64_t word, size_t n, bool* hit)
    {
        const uint64_t key[4] = {word, 0, 0, 0};
        return findKey(style, key, n, hit);
    }

    __attribute__((always_inline)) Slot* findKey(int style, const uint64_t (&key)[4], size_t n, bool* hit)
    {
        *hit = false;
        const bool oneWord = (key[1] | key[2] | key[3]) == 0;
        Slot& slot = slotOf(style, key[0], oneWord ? nullptr : key);
        // A slot's key is zero-padded: when the lengths agree and are at
        // most a word, the words after the first agree too.
        if (slot.keyLen == n && slot.style == style && slot.key[0] == key[0]
            && ((oneWord && n <= 8)
                || (slot.key[1] == key[1] && slot.key[2] == key[2] && slot.key[3] == key[3]))) {
            *hit = true;
            return &slot;
        }
        // A text that came again is not pushed out by the first values of a
        // column of unique ones (serial numbers, say) at once.
        if (slot.text >= 0 && slot.spare > 0) {
            --slot.spare;
            return nullptr;
        }
        slot.style = style;
        slot.keyLen = uint8_t(n);
        std::memcpy(slot.key, key, sizeof key);
        slot.text = -1;
        slot.spare = 0;
        slot.inKey = false;
        return &slot;
    }

    // Forgets the texts of the pool of a piece done with; those that came
    // again stay.
    void forgetPool()
    {
        for (Slot& slot : slots_)
            if (slot.text < 0)
                slot = Slot();
    }

private:
    static constexpr size_t kSlots = 4096;
    static constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
    static constexpr uint64_t kMix3 = kMix * kMix * kMix; // wraps, as the steps do

    // The key's words are mixed in one after the other; key is nullptr when
    // the words after the first are zero (mixing a zero word is a product
    // with kMix, so three of them make one product with kMix3).
    Slot& slotOf(int style, uint64_t first, const uint64_t* key)
    {
        uint64_t h = uint64_t(uint32_t(style)) * kMix;
        h = (h ^ first) * kMix;
        if (key) {
            for (int i = 1; i < 4; ++i)
                h = (h ^ key[i]) * kMix;
        } else {
            h *= kMix3;
        }
        const uint32_t h32 = uint32_t(h >> 32);
        return slots_[(h32 ^ (h32 >> 15)) & (kSlots - 1)];
    }

    std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
};

// What scanning (a piece of) a worksheet gives.
struct SheetSink {
    std::vector<CellRecord> cells;
    std::string pool;
    std::shared_ptr<std::vector<QString>> texts = std::make_shared<std::vector<QString>>();
    std::unique_ptr<TextMemo> memo;
    std::vector<XlsxReader::MergedRange> merges;
    int rowCount = 0;
    int colCount = 0;
    int64_t maxShared = -1;   // highest shared-string index named by a cell
    size_t maxSharedCell = 0; // the first cell that names it
    QString error;
    bool sequentialOnly = false; // a piece that cannot be read on its own

    bool fail(const QString& message)
    {
        if (error.isEmpty())
            error = message;
        return false;
    }

    CellChunk takeChunk()
    {
        memo.reset();
        return CellChunk{std::move(cells), std::move(pool), texts};
    }
};

// Where the scan of a worksheet stands.
struct RowCursor {
    enum Where { Outside, InData, InRow, InCell } where = Outside;
    int row = -1;     // the current row
    int lastCol = -1; // the column of the row's last cell
    // The current row's number as written and the quote after it, in the
    // low rowKeyLen + 1 bytes of rowKey (little-endian), when its row tag
    // was taken the usual way and the number has at most seven digits;
    // rowKeyLen is 0 otherwise (and rowKey cannot match: its masked
    // bytes are zero, it is not).  A cell reference whose digits read the
    // same lies in this row.
    uint64_t rowKey = 1;
    uint64_t rowKeyMask = 0;
    size_t rowKeyLen = 0;
};

inline uint64_t load64(const char* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

inline uint32_t load32(const char* p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// Up to eight characters as one little-endian word (the first in the low
// byte), to compare with what load64()/load32() read.
constexpr uint64_t wordOf(std::string_view s)
{
    uint64_t w = 0;
    for (size_t i = 0; i < s.size() && i < 8; ++i)
        w |= uint64_t(uint8_t(s[i])) << (8 * i);
    return w;
}

// The low n bytes of a word (n <= 8).
constexpr uint64_t lowBytes(size_t n)
{
    return n >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * n)) - 1;
}


// How many decimal digits the eight bytes of w (the first in the low byte)
// start with.
inline unsigned leadingDigits(uint64_t w)
{
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kThrees = 0x3030303030303030ull;
    constexpr uint64_t kSixes = 0x0606060606060606ull;
    // A byte of z is zero exactly when it is a digit: its high half is 3,
    // and stays 3 when 6 is added.  A carry out of a byte comes only from a
    // byte that is not a digit and only reaches the bytes after it.
    const uint64_t z = ((w & kHigh) ^ kThrees) | (((w + kSixes) & kHigh) ^ kThrees);
    const uint64_t nonzero = (z | ((z & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full)) & 0x8080808080808080ull;
    return nonzero ? unsigned(__builtin_ctzll(nonzero)) >> 3 : 8;
}

// The number that the first n (1 to 8) bytes of w write in digits: moved up
// so that zero bytes stand in front as leading zeros, then pairs, fours and
// eights of digits are put together by multiplication.
inline uint32_t digitsValue(uint64_t w, unsigned n)
{
    uint64_t v = (w & 0x0F0F0F0F0F0F0F0Full) << (8 * (8 - n));
    v = (v * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
    return uint32_t(((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32);
}

// The first '<' or '&' in [p, e), or e.
inline const char* findTextEnd(const char* p, const char* e)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    while (e - p >= 8) {
        const uint64_t w = load64(p);
        const uint64_t lt = w ^ (kOnes * uint8_t('<'));
        const uint64_t amp = w ^ (kOnes * uint8_t('&'));
        const uint64_t zero = ((lt - kOnes) & ~lt) | ((amp - kOnes) & ~amp);
        if (zero & (kOnes << 7))
            return p + (__builtin_ctzll(zero & (kOnes << 7)) >> 3);
        p += 8;
    }
    while (p < e && *p != '<' && *p != '&')
        ++p;
    return p;
}

// Bytes of attribute names taken the usual way: letters, digits, '_', '-',
// '.' and ':' (a prefix).
struct NameBytes {
    bool ok[256] = {};
    constexpr NameBytes()
    {
        for (int c = 'a'; c <= 'z'; ++c)
            ok[c] = ok[c - 32] = true;
        for (int c = '0'; c <= '9'; ++c)
            ok[c] = true;
        ok[uint8_t('_')] = ok[uint8_t('-')] = ok[uint8_t('.')] = ok[uint8_t(':')] = true;
    }
};
constexpr NameBytes kNameBytes;

inline bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool parseUnsigned(std::string_view s, uint64_t* v)
{
    if (s.empty() || s.size() > 18)
        return false;
    uint64_t x = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        x = x * 10 + uint64_t(c - '0');
    }
    *v = x;
    return true;
}

} // namespace

bool parseCellReference(std::string_view ref, int* row, int* col)
{
    const char* p = ref.data();
    const size_t n = ref.size();
    size_t i = 0;
    int c = 0;
    while (i < n && i < 4) {
        // Letters of either case: setting bit 5 turns exactly A-Z into a-z.
        const unsigned lower = unsigned(uint8_t(p[i]) | 0x20) - unsigned('a');
        if (lower > 25u)
            break;
        c = c * 26 + int(lower) + 1;
        ++i;
    }
    if (i == 0 || i > 3 || c > kMaxCols)
        return false;
    const size_t digits = n - i;
    if (digits == 0 || digits > 7)
        return false;
    uint32_t r = 0;
    for (; i < n; ++i) {
        const unsigned d = unsigned(uint8_t(p[i])) - unsigned('0');
        if (d > 9u)
            return false;
        r = r * 10 + d;
    }
    if (r < 1 || r > uint32_t(kMaxRows))
        return false;
    *row = int(r) - 1;
    *col = c - 1;
    return true;
}

QString cellReference(int row, int col)
{
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

struct XlsxReader::Impl {
    QString error;
    ZipArchive zip;
    QStringList sheetNames;
    std::vector<QString> sharedStrings;
    std::vector<CustomFormat> customFormats;
    std::vector<StyleRule> styles;
    // The cells in pieces as they were read (one piece when the sheet was
    // read in one go); chunkStart[i] is the index of chunks[i]'s first cell.
    std::vector<CellChunk> chunks;
    std::vector<size_t> chunkStart;
    size_t cellTotal = 0;
    std::vector<MergedRange> merges;
    int rowCount = 0;
    int colCount = 0;
    bool threads = true;
    uint64_t pieceSize = kPieceSize;
    int64_t maxShared = -1;   // highest shared-string index named by a cell
    size_t maxSharedCell = 0; // the first cell that names it
    mutable std::vector<uint32_t> placeIndex; // cell indexes sorted by place
    bool fileShort = false; // the file gave fewer bytes than its size

    void clear()
    {
        const bool keepThreads = threads;
        const uint64_t keepPieceSize = pieceSize;
        *this = Impl();
        threads = keepThreads;
        pieceSize = keepPieceSize;
    }

    bool fail(const QString& message)
    {
        if (error.isEmpty())
            error = message;
        return false;
    }

    // Reads the package held at data, or (fd not -1) in the open file fd.
    bool load(const char* data, size_t size, int fd = -1);
    bool loadParts(const char* data, size_t size, int fd);
    bool readRelationships(const std::string& sourcePart, std::vector<Relationship>* rels);
    // Scans one part.  Failures go to *failure when given (so that a worker
    // thread touches nothing else), else to the reader's error.
    bool scanPart(const std::string& part, bool required, const std::function<bool(XmlScanner&)>& body,
                  QString* failure = nullptr) const;
    bool loadStyles(const std::string& part);
    bool loadSharedStrings(const std::string& part, std::vector<QString>* out, QString* failure) const;
    bool loadSheet(const std::string& part);
    // Scans worksheet XML into k: from the start of the part, or (inPiece)
    // from a row start inside sheetData, where a row without its number
    // cannot be placed and marks the piece sequentialOnly.
    bool parseSheet(XmlScanner& x, SheetSink& k, bool inPiece) const;
    bool parseSheetInPieces(const ZipArchive::Entry& entry, SheetSink* out, std::vector<CellChunk>* chunks) const;
    bool finishCell(SheetSink& k, int row, int col, std::string_view t, int s, bool hasValue, std::string_view v,
                    const std::string* inlineText) const;
    // Puts the text of a cell that the memo did not hold (seen: the memo's
    // slot for it, or nullptr) in the pool.
    bool storeText(SheetSink& k, CellRecord rec, std::string_view t, int s, bool hasValue, std::string_view v,
                   const std::string* inlineText, TextMemo::Slot* seen) const;
    // A cell whose text the memo holds (seen, a hit) takes that text.
    static void reuseText(SheetSink& k, CellRecord rec, TextMemo::Slot* seen)
    {
        shareText(k, rec, seen);
        k.rowCount = std::max(k.rowCount, rec.row() + 1);
        k.colCount = std::max(k.colCount, rec.col() + 1);
    }
    // The same, leaving the sink's row and column counts to the caller.
    __attribute__((always_inline)) static void shareText(SheetSink& k, CellRecord rec, TextMemo::Slot* seen)
    {
        if (seen->text < 0) {
            seen->text = int32_t(k.texts->size());
            // A number's key is the separator, then its digits.
            const std::string_view text = seen->inKey
                                              ? std::string_view(reinterpret_cast<const char*>(seen->key) + 1,
                                                                 size_t(seen->keyLen) - 1)
                                              : poolText(k.pool, seen->a);
            k.texts->push_back(QString::fromUtf8(text.data(), qsizetype(text.size())));
        }
        seen->spare = 8;
        rec.set(PieceText, uint32_t(seen->text));
        k.cells.push_back(rec);
    }
    // Takes rows and cells of the usual forms straight from the scanner's
    // window (see there); false when the sink failed.
    bool takeUsualRows(XmlScanner& x, SheetSink& k, RowCursor& at) const;

    void addChunk(CellChunk chunk)
    {
        chunkStart.push_back(cellTotal);
        cellTotal += chunk.cells.size();
        chunks.push_back(std::move(chunk));
    }
    // The chunk that holds cell i (i < cellTotal) and the cell's place in it.
    const CellChunk& chunkOf(size_t i, size_t* local) const
    {
        size_t c = 0;
        if (chunks.size() > 1)
            c = size_t(std::upper_bound(chunkStart.begin(), chunkStart.end(), i) - chunkStart.begin()) - 1;
        *local = i - chunkStart[c];
        return chunks[c];
    }
    const CellRecord& record(size_t i) const
    {
        size_t local;
        const CellChunk& chunk = chunkOf(i, &local);
        return chunk.cells[local];
    }
};

bool XlsxReader::Impl::scanPart(const std::string& part, bool required,
                                const std::function<bool(XmlScanner&)>& body, QString* failure) const
{
    auto refuse = [&](const QString& message) {
        if (failure)
            *failure = message;
        else
            const_cast<Impl*>(this)->fail(message);
        return false;
    };
    const ZipArchive::Entry* entry = zip.find(part);
    if (!entry) {
        if (required)
            return refuse(QStringLiteral("XLSX 파일에 %1 부분이 없습니다").arg(qs(part)));
        return true;
    }
    QString why;
    std::unique_ptr<ByteSource> src = zip.openEntry(*entry, &why);
    if (!src)
        return refuse(why);
    // A large part is inflated on a worker thread while it is scanned.
    if (threads && entry->size > (uint64_t(1) << 20)) {
        try {
            src = std::make_unique<PipelinedSource>(std::move(src), size_t(256) << 10);
        } catch (const std::system_error&) {
            src = zip.openEntry(*entry, &why); // no thread to be had: read it here
            if (!src)
                return refuse(why);
        }
    }
    XmlScanner scanner(*src);
    if (!body(scanner))
        return false;
    if (!scanner.error().isEmpty())
        return refuse(QStringLiteral("XLSX 파일의 %1 부분을 읽을 수 없습니다: %2").arg(qs(part), scanner.error()));
    return true;
}

bool XlsxReader::Impl::readRelationships(const std::string& sourcePart, std::vector<Relationship>* rels)
{
    const std::string folder = folderOf(sourcePart);
    const std::string relsPart = folder + "_rels/" + sourcePart.substr(folder.size()) + ".rels";
    return scanPart(relsPart, false, [&](XmlScanner& x) {
        for (XmlScanner::Token t; (t = x.next()) != XmlScanner::End && t != XmlScanner::Error;) {
            if (t != XmlScanner::StartTag || x.name() != "Relationship")
                continue;
            Relationship r;
            auto it = x.attributes();
            std::string_view n, v;
            std::string target;
            while (it.next(&n, &v)) {
                if (n == "Id")
                    r.id = decoded(v);
                else if (n == "Type")
                    r.type = decoded(v);
                else if (n == "Target")
                    target = decoded(v);
                else if (n == "TargetMode")
                    r.external = decoded(v) == "External";
            }
            if (!r.external)
                r.target = resolveTarget(folder, target);
            rels->push_back(std::move(r));
        }
        return true;
    });
}

bool XlsxReader::Impl::loadStyles(const std::string& part)
{
    std::vector<std::pair<int, std::string>> numFmts;
    std::vector<int> xfFormats;
    const bool ok = scanPart(part, false, [&](XmlScanner& x) {
        int depth = 0;
        int numFmtsDepth = -1, cellXfsDepth = -1;
        for (XmlScanner::Token t; (t = x.next()) != XmlScanner::End && t != XmlScanner::Error;) {
            if (t == XmlScanner::StartTag) {
                const std::string_view name = x.name();
                std::string_view v;
                if (numFmtsDepth >= 0 && depth == numFmtsDepth + 1) {
                    // Every child of numFmts is a format; one without the
                    // attributes keeps id 0 and an empty code.
                    int id = 0;
                    std::string code;
                    if (x.attribute("numFmtId", &v)) {
                        uint64_t u;
                        id = parseUnsigned(v, &u) && u < 1000000 ? int(u) : 0;
                    }
                    if (x.attribute("formatCode", &v))
                        code = normalizeFormatCode(decoded(v));
                    numFmts.emplace_back(id, std::move(code));
                } else if (cellXfsDepth >= 0 && depth == cellXfsDepth + 1) {
                    // Every child of cellXfs counts, so that the list index is
                    // the style index that cells name.
                    int id = 0;
                    uint64_t u;
                    if (x.attribute("numFmtId", &v) && parseUnsigned(v, &u) && u < 1000000)
                        id = int(u);
                    xfFormats.push_back(id);
                } else if (name == "numFmts" && depth == 1) {
                    numFmtsDepth = depth;
                } else if (name == "cellXfs" && depth == 1) {
                    cellXfsDepth = depth;
                }
                if (!x.selfClosing())
                    ++depth;
            } else if (t == XmlScanner::EndTag) {
                --depth;
                if (depth == numFmtsDepth)
                    numFmtsDepth = -1;
                if (depth == cellXfsDepth)
                    cellXfsDepth = -1;
            }
        }
        return true;
    });
    if (!ok)
        return false;
    styles.reserve(xfFormats.size());
    std::unordered_map<int, int> customOfId;
    for (int id : xfFormats) {
        StyleRule rule;
        // Only the workbook's own formats are looked up (the first with the
        // id); built-in ids are handled by their id.
        auto known = customOfId.find(id);
        if (known != customOfId.end()) {
            rule.custom = known->second;
        } else {
            for (const auto& [fid, code] : numFmts)
                if (fid == id) {
                    customFormats.emplace_back(code);
                    rule.custom = int(customFormats.size()) - 1;
                    customOfId.emplace(id, rule.custom);
                    break;
                }
        }
        rule.builtin = builtinOf(id);
        styles.push_back(rule);
    }
    return true;
}

bool XlsxReader::Impl::loadSharedStrings(const std::string& part, std::vector<QString>* out,
                                         QString* failure) const
{
    std::vector<QString>& sharedStrings = *out;
    // Room for as many items as the part usually holds (an item takes at
    // least 16 bytes written the usual way): the list is not moved as it
    // grows, and pages left unused are never touched.
    if (const ZipArchive::Entry* entry = zip.find(part))
        sharedStrings.reserve(size_t(std::min<uint64_t>(entry->size / 16, 16u << 20)));
    return scanPart(part, false, [&](XmlScanner& x) {
        std::string text;
        int siDepth = -1, depth = 0, phoneticDepth = -1;
        bool inT = false;
        for (XmlScanner::Token t;;) {
            // Most items are a single plain text: read them the short way.
            std::string_view plain;
            while (siDepth < 0 && x.takeSharedItem(&plain)) {
                if (plain.find('&') == std::string_view::npos && plain.find("_x") == std::string_view::npos) {
                    sharedStrings.push_back(qs(plain));
                } else {
                    text.clear();
                    appendDecoded(plain, text);
                    decodeEscapes(text);
                    sharedStrings.push_back(qs(text));
                }
            }
            t = x.next();
            if (t == XmlScanner::End || t == XmlScanner::Error)
                break;
            switch (t) {
            case XmlScanner::StartTag:
                if (x.name() == "si" && siDepth < 0) {
                    if (x.selfClosing()) {
                        sharedStrings.emplace_back();
                        break;
                    }
                    siDepth = depth;
                    text.clear();
                } else if (siDepth >= 0 && x.name() == "rPh" && phoneticDepth < 0 && !x.selfClosing()) {
                    phoneticDepth = depth; // phonetic reading: not part of the text
                } else if (siDepth >= 0 && x.name() == "t" && phoneticDepth < 0 && !x.selfClosing()) {
                    inT = true;
                }
                if (!x.selfClosing())
                    ++depth;
                break;
            case XmlScanner::EndTag:
                --depth;
                if (x.name() == "t")
                    inT = false;
                if (depth == phoneticDepth)
                    phoneticDepth = -1;
                if (depth == siDepth) {
                    decodeEscapes(text);
                    sharedStrings.push_back(qs(text));
                    siDepth = -1;
                }
                break;
            case XmlScanner::Text:
                if (inT) {
                    if (x.cdata())
                        text.append(x.text());
                    else
                        appendDecoded(x.text(), text);
                }
                break;
            default:
                break;
            }
        }
        return true;
    }, failure);
}

bool XlsxReader::Impl::finishCell(SheetSink& k, int row, int col, std::string_view t, int s, bool hasValue,
                                  std::string_view v, const std::string* inlineText) const
{
    CellRecord rec{row, col, InPool, 0};
    const bool sharedType = t.size() == 1 && t[0] == 's';
    if (sharedType && hasValue && v.size() <= 9) {
        // A shared-string index written as plain digits (nearly always).
        uint32_t idx = 0;
        size_t i = 0;
        for (; i < v.size(); ++i) {
            const unsigned d = unsigned(uint8_t(v[i])) - unsigned('0');
            if (d > 9u)
                break;
            idx = idx * 10 + d;
        }
        if (i == v.size()) {
            rec.set(SharedText, std::min(idx, kMaxA));
            if (int64_t(idx) > k.maxShared) {
                k.maxShared = idx;
                k.maxSharedCell = k.cells.size();
            }
            k.cells.push_back(rec);
            k.rowCount = std::max(k.rowCount, row + 1);
            k.colCount = std::max(k.colCount, col + 1);
            return true;
        }
    }
    // A stored value read before under the same style and type gives the
    // same text: it is taken from there.
    TextMemo::Slot* seen = nullptr;
    if (hasValue && k.memo && !sharedType && t != "inlineStr") {
        bool hit;
        seen = k.memo->find(s, t, v, &hit);
        if (hit) {
            reuseText(k, rec, seen);
            return true;
        }
    }
    return storeText(k, rec, t, s, hasValue, v, inlineText, seen);
}

bool XlsxReader::Impl::storeText(SheetSink& k, CellRecord rec, std::string_view t, int s, bool hasValue,
                                 std::string_view v, const std::string* inlineText, TextMemo::Slot* seen) const
{
    const int row = rec.row(), col = rec.col();
    const bool sharedType = t.size() == 1 && t[0] == 's';
    const bool numberType = t.empty() || (t.size() == 1 && t[0] == 'n');
    const StyleRule* rule = s >= 0 && size_t(s) < styles.size() ? &styles[size_t(s)] : nullptr;
    const size_t at = k.pool.size();
    k.pool.push_back('\0'); // the length goes here
    if (rule && rule->custom >= 0 && numberType) {
        // A number under a format the workbook declares.
        if (hasValue)
            customFormats[size_t(rule->custom)].render(v, k.pool);
    } else if (sharedType) {
        if (hasValue) {
            // The shared strings are read alongside; whether the index names
            // one is checked when both are done.
            double idx;
            if (!tryTextToFloat(v, &idx) || !(idx > -0.5) || !(idx < 4294967295.0))
                return k.fail(QStringLiteral("XLSX 파일이 손상되었습니다: 셀 %1의 공유 문자열 번호 %2가 없습니다")
                                .arg(cellReference(row, col), qs(v)));
            const uint32_t index = uint32_t(std::nearbyint(idx));
            rec.set(SharedText, std::min(index, kMaxA));
            if (int64_t(index) > k.maxShared) {
                k.maxShared = index;
                k.maxSharedCell = k.cells.size();
            }
        }
    } else if (t == "str") {
        k.pool.append(v);
    } else if (t == "b" && hasValue) {
        long n = 0;
        std::from_chars(v.data(), v.data() + v.size(), n);
        k.pool.append((n & 0xFF) != 0 ? "True" : "False");
    } else if (t == "inlineStr" && inlineText) {
        k.pool.append(*inlineText);
    } else if (hasValue) {
        bool done = false;
        if ((!rule || rule->builtin == Builtin::None) && v.size() <= 15 && (v.size() == 1 || v[0] != '0')) {
            // A whole number of up to 15 digits without leading zeros is
            // its own general text.
            size_t i = 0;
            while (i < v.size() && unsigned(uint8_t(v[i])) - unsigned('0') <= 9u)
                ++i;
            if (i == v.size()) {
                k.pool.append(v);
                done = true;
            }
        }
        if (!done && rule && rule->builtin != Builtin::None) {
            double x;
            if (rule->builtin == Builtin::Percent) {
                done = formatPercent(v, k.pool);
            } else if (tryTextToFloat(v, &x)) {
                done = true;
                if (rule->builtin == Builtin::Date)
                    appendSerialDateText(x, k.pool);
                else if (rule->builtin == Builtin::Time)
                    appendSerialTimeText(x, k.pool);
                else
                    appendSerialDateTimeText(x, k.pool);
            }
        }
        if (!done && !appendGeneralNumberTextOf(v, k.pool))
            k.pool.append(v); // not a number: as it stands (#N/A, #DIV/0!)
    }
    if (k.pool.size() > 0xFFFFFFF0u)
        return k.fail(QStringLiteral("XLSX 파일의 내용이 너무 큽니다"));
    if (rec.kind() == InPool) {
        sealPoolText(k.pool, at);
        if (at <= kMaxA) {
            rec.set(InPool, uint32_t(at));
            if (seen)
                seen->a = uint32_t(at);
        } else {
            // Beyond the places a record holds: the text goes to the texts.
            const std::string_view text = poolText(k.pool, uint32_t(at));
            const uint32_t index = uint32_t(k.texts->size());
            k.texts->push_back(QString::fromUtf8(text.data(), qsizetype(text.size())));
            k.pool.resize(at);
            rec.set(PieceText, index);
            if (seen)
                seen->text = int32_t(index);
        }
    } else {
        k.pool.pop_back(); // no text of its own
    }
    k.cells.push_back(rec);
    k.rowCount = std::max(k.rowCount, row + 1);
    k.colCount = std::max(k.colCount, col + 1);
    return true;
}

// Rows and cells of the forms nearly every writer uses, taken straight from
// the scanner's window: the row tag <row ATTRS> or <row ATTRS/> with its r
// written first-hand (no prefix), </row>, and the cell
// <c r="REF"[ s="N"][ t="T"]> that is empty (<c .../>, <c ...></c>) or holds
// one value <v>TEXT</v> without references.  What the cells hold goes to
// the sink as the general way would put it.  Anything else, or a construct
// that is not whole in the window, stops the loop before it, taking nothing
// of it: the general way reads it (and gives the message for a fault).
bool XlsxReader::Impl::takeUsualRows(XmlScanner& x, SheetSink& k, RowCursor& at) const
{
    const char* p = x.cursor();
    const char* const e = x.windowEnd();
    // Room for the fixed-size reads below: a construct that starts this
    // close to the window's end is read the general way.
    constexpr ptrdiff_t kSlack = 32;
    // The cursor and the sink's counts are kept here while the loop runs
    // (in registers), and put back before anything else reads them.
    RowCursor c = at;
    int maxRow = k.rowCount - 1, maxCol = k.colCount - 1;
    int64_t maxShared = k.maxShared;
    size_t maxSharedCell = k.maxSharedCell;
    auto putBack = [&] {
        k.rowCount = std::max(k.rowCount, maxRow + 1);
        k.colCount = std::max(k.colCount, maxCol + 1);
        k.maxShared = maxShared;
        k.maxSharedCell = maxSharedCell;
    };
    auto takeBack = [&] {
        maxRow = k.rowCount - 1;
        maxCol = k.colCount - 1;
        maxShared = k.maxShared;
        maxSharedCell = k.maxSharedCell;
    };
    bool ok = true;
    for (;;) {
        if (e - p < kSlack)
            break;
        if (*p != '<') {
            while (p < e && isBlank(*p))
                ++p;
            if (e - p < kSlack || *p != '<')
                break;
        }
        if (c.where == RowCursor::InRow) {
            const uint64_t head = load64(p);
            if ((head & lowBytes(6)) != wordOf("<c r=\"")) {
                if ((head & lowBytes(6)) != wordOf("</row>"))
                    break;
                p += 6;
                c.where = RowCursor::InData;
                continue;
            }
            // The reference: letters, then digits that are most often the
            // row's own number as its tag wrote it.
            const char* const ref = p + 6;
            const char* q = ref;
            unsigned col = unsigned(uint8_t(*q) | 0x20) - unsigned('a') + 1;
            if (col - 1 > 25u)
                break; // no letter: not a reference
            ++q;
            for (unsigned lower; q - ref < 3 && (lower = unsigned(uint8_t(*q) | 0x20) - unsigned('a')) <= 25u; ++q)
                col = col * 26 + lower + 1;
            int cellRow, cellCol;
            if ((load64(q) & c.rowKeyMask) == c.rowKey && col <= unsigned(kMaxCols)) {
                cellRow = c.row;
                cellCol = int(col) - 1;
                q += c.rowKeyLen + 1;
            } else {
                const char* close = findByte(ref, e, '"');
                if (close == e || !parseCellReference(std::string_view(ref, size_t(close - ref)), &cellRow, &cellCol))
                    break;
                q = close + 1;
            }
            int style = -1;
            if (e - q >= 4 && load32(q) == uint32_t(wordOf(" s=\""))) {
                q += 4;
                const char* const digits = q;
                uint32_t n = 0;
                for (unsigned d; q < e && q - digits < 9 && (d = unsigned(uint8_t(*q)) - unsigned('0')) <= 9u; ++q)
                    n = n * 10 + d;
                if (q == digits || q == e || *q != '"')
                    break;
                style = int(n);
                ++q;
            }
            std::string_view type;
            if (e - q >= 6 && load32(q) == uint32_t(wordOf(" t=\""))) {
                q += 4;
                // Most types are one letter.
                const char* close = q[1] == '"' && q[0] != '"' ? q + 1 : findByte(q, e, '"');
                if (close == e)
                    break;
                type = std::string_view(q, std::min<size_t>(size_t(close - q), 16));
                q = close + 1;
            }
            std::string_view value;
            uint64_t first = 0;      // the value's first eight bytes
            unsigned digits = 0;     // how many digits the value starts with
            bool digitsOnly = false; // the value is 1 to 7 digits
            if (e - q < 12)
                break;
            const uint32_t next = load32(q);
            if ((next & lowBytes(4)) == wordOf("><v>")) {
                const char* const v = q + 4;
                // Values are most often a few digits alone.
                first = load64(v);
                digits = leadingDigits(first);
                const char* l = v + digits;
                digitsOnly = digits > 0 && digits < 8 && *l == '<';
                if (!digitsOnly && l < e && *l != '<')
                    l = findTextEnd(l, e);
                if (e - l < 8 || load64(l) != wordOf("</v></c>"))
                    break; // an entity, markup in the value, or the window's end
                value = std::string_view(v, size_t(l - v));
                q = l + 8;
            } else if ((next & lowBytes(2)) == wordOf("/>")) {
                q += 2;
            } else if (q[0] == '>' && (load64(q) & lowBytes(5)) == wordOf("></c>")) {
                q += 5;
            } else {
                break;
            }
            // The cell is whole: it is taken.
            p = q;
            c.lastCol = cellCol;
            maxRow = std::max(maxRow, cellRow);
            maxCol = std::max(maxCol, cellCol);
            const size_t n = value.size();
            if (digitsOnly && type.size() == 1 && type[0] == 's') {
                // A shared-string index in plain digits.
                const uint32_t idx = digitsValue(first, digits);
                if (int64_t(idx) > maxShared) {
                    maxShared = idx;
                    maxSharedCell = k.cells.size();
                }
                k.cells.push_back(CellRecord{cellRow, cellCol, SharedText, idx});
                continue;
            }
            const CellRecord rec{cellRow, cellCol, InPool, 0};
            if (n > 0 && n < 8 && type.empty() && k.memo) {
                // A number whose text the memo may hold (its key: a
                // separator after the empty type, then the value).  The
                // value is followed by the eight bytes of "</v></c>", so
                // the word read lies in the window.
                const uint64_t key = uint64_t(uint8_t('|')) | (first & lowBytes(n)) << 8;
                bool hit;
                TextMemo::Slot* seen = k.memo->findWord(style, key, n + 1, &hit);
                if (hit) {
                    shareText(k, rec, seen);
                    continue;
                }
                const StyleRule* rule = style >= 0 && size_t(style) < styles.size() ? &styles[size_t(style)] : nullptr;
                if (digitsOnly && (!rule || (rule->custom < 0 && rule->builtin == Builtin::None))
                    && (n == 1 || value[0] != '0')) {
                    // A whole number without leading zeros under no format
                    // is its own general text: the record holds the number
                    // (at most seven digits), the memo's key its digits.
                    if (seen)
                        seen->inKey = true;
                    k.cells.push_back(CellRecord{cellRow, cellCol, SmallNumber, digitsValue(first, digits)});
                    continue;
                }
                putBack();
                ok = storeText(k, rec, type, style, true, value, nullptr, seen);
                takeBack();
            } else {
                putBack();
                ok = finishCell(k, cellRow, cellCol, type, style, !value.empty(), value, nullptr);
                takeBack();
            }
            if (!ok)
                break;
        } else if (c.where == RowCursor::InData) {
            if ((load64(p) & lowBytes(5)) != wordOf("<row "))
                break;
            const char* q = p + 4;
            const char* r = nullptr;
            size_t rLen = 0;
            bool whole = false, empty = false;
            while (e - q >= 2) {
                if (*q == '>') {
                    ++q;
                    whole = true;
                    break;
                }
                if (*q == '/') {
                    if (q[1] == '>') {
                        q += 2;
                        whole = empty = true;
                    }
                    break;
                }
                if (*q != ' ')
                    break;
                const char* const name = ++q;
                while (q < e && kNameBytes.ok[uint8_t(*q)])
                    ++q;
                if (e - q < 2 || q == name || q[0] != '=' || q[1] != '"')
                    break;
                const size_t nameLen = size_t(q - name);
                // A prefixed r (x:r) is the general way's to read.
                if (nameLen >= 2 && q[-1] == 'r' && q[-2] == ':')
                    break;
                const char* const v = q + 2;
                const char* const close = findByte(v, e, '"');
                if (close == e)
                    break;
                if (!r && nameLen == 1 && *name == 'r') {
                    r = v;
                    rLen = size_t(close - v);
                }
                q = close + 1;
            }
            uint64_t number;
            if (!whole || !r || !parseUnsigned(std::string_view(r, rLen), &number) || number < 1
                || number > uint64_t(kMaxRows))
                break;
            p = q;
            c.row = int(number) - 1;
            c.lastCol = -1;
            c.where = empty ? RowCursor::InData : RowCursor::InRow;
            c.rowKeyLen = rLen <= 7 ? rLen : 0;
            if (c.rowKeyLen > 0) {
                c.rowKey = wordOf(std::string_view(r, rLen)) | uint64_t(uint8_t('"')) << (8 * rLen);
                c.rowKeyMask = lowBytes(rLen + 1);
            } else {
                c.rowKey = 1;
                c.rowKeyMask = 0;
            }
        } else {
            break;
        }
    }
    putBack();
    at = c;
    x.skipTo(p);
    return ok;
}

bool XlsxReader::Impl::parseSheet(XmlScanner& x, SheetSink& k, bool inPiece) const
{
    using enum RowCursor::Where;
    RowCursor at;
    at.where = inPiece ? InData : Outside;
    RowCursor::Where& where = at.where;
    int& row = at.row;
    int& lastCol = at.lastCol;
    if (!k.memo)
        k.memo = std::make_unique<TextMemo>();
    // The cell being read.
    int cRow = 0, cCol = 0, cStyle = -1;
    char cType[16];
    size_t cTypeLen = 0;
    std::string value, inlineText;
    bool hasValue = false, hasInline = false, inValue = false, inInline = false, inInlineT = false;
    int inlineDepth = 0, phonetic = 0;

    // Puts the cell being read at its reference, or without one right of
    // the previous cell in its row.  False (the sink failed) when it cannot.
    auto placeCell = [&](bool hasRef, std::string_view r) {
        if (hasRef) {
            if (!parseCellReference(r, &cRow, &cCol))
                return k.fail(QStringLiteral("XLSX 파일의 셀 주소가 올바르지 않습니다: %1").arg(qs(r)));
        } else {
            cRow = std::max(row, 0);
            cCol = lastCol + 1;
            if (cCol >= kMaxCols)
                return k.fail(QStringLiteral("XLSX 파일의 열이 너무 많습니다"));
        }
        lastCol = cCol;
        return true;
    };

    XmlScanner::CellParts fast;
    for (XmlScanner::Token t;;) {
        while (where == InRow || where == InData) {
            // Most rows and cells take the shortest way, the other cells of
            // the plain form a shorter one.
            if (!takeUsualRows(x, k, at))
                return false;
            if (where != InRow || !x.takeCell(&fast))
                break;
            if (!placeCell(fast.hasR, fast.r))
                return false;
            uint64_t sv;
            cStyle = !fast.s.empty() && parseUnsigned(fast.s, &sv) && sv < 0x7FFFFFFF ? int(sv) : -1;
            std::string_view v = fast.v;
            if (fast.vHasAmp) {
                value.clear();
                appendDecoded(fast.v, value);
                v = value;
            }
            if (!finishCell(k, cRow, cCol, fast.t.substr(0, 16), cStyle, !v.empty(), v, nullptr))
                return false;
        }
        t = x.next();
        if (t == XmlScanner::End || t == XmlScanner::Error)
            break;
        if (t == XmlScanner::Text) {
            if (inValue || inInlineT) {
                std::string& target = inValue ? value : inlineText;
                const std::string_view raw = x.text();
                if (x.cdata() || raw.find('&') == std::string_view::npos)
                    target.append(raw);
                else
                    appendDecoded(raw, target);
            }
            continue;
        }
        const std::string_view name = x.name();
        if (t == XmlScanner::StartTag) {
            const bool empty = x.selfClosing();
            switch (where) {
            case Outside:
                if (name == "sheetData" && !empty)
                    where = InData;
                else if (name == "mergeCell") {
                    std::string_view ref;
                    MergedRange m;
                    if (x.attribute("ref", &ref)) {
                        m.ref = qs(ref);
                        const size_t colon = ref.find(':');
                        const std::string_view first = ref.substr(0, colon);
                        const std::string_view last =
                            colon == std::string_view::npos ? ref : ref.substr(colon + 1);
                        if (!parseCellReference(first, &m.firstRow, &m.firstCol))
                            m.firstRow = m.firstCol = -1;
                        if (!parseCellReference(last, &m.lastRow, &m.lastCol))
                            m.lastRow = m.lastCol = -1;
                    }
                    k.merges.push_back(m);
                }
                break;
            case InData:
                if (name == "row") {
                    std::string_view r;
                    uint64_t n;
                    if (x.attribute("r", &r) && parseUnsigned(r, &n) && n >= 1 && n <= uint64_t(kMaxRows))
                        row = int(n) - 1;
                    else if (inPiece) {
                        k.sequentialOnly = true;
                        return false;
                    } else if (++row >= kMaxRows)
                        return k.fail(QStringLiteral("XLSX 파일의 행이 너무 많습니다"));
                    lastCol = -1;
                    at.rowKeyLen = 0;
                    at.rowKey = 1;
                    at.rowKeyMask = 0;
                    if (!empty)
                        where = InRow;
                }
                break;
            case InRow:
                if (name == "c") {
                    std::string_view r, s, ty;
                    bool hasRef = false;
                    cStyle = -1;
                    cTypeLen = 0;
                    auto it = x.attributes();
                    std::string_view an, av;
                    while (it.next(&an, &av)) {
                        if (an.size() != 1)
                            continue;
                        if (an[0] == 'r')
                            r = av, hasRef = true;
                        else if (an[0] == 's')
                            s = av;
                        else if (an[0] == 't')
                            ty = av;
                    }
                    if (!placeCell(hasRef, r))
                        return false;
                    uint64_t sv;
                    if (!s.empty() && parseUnsigned(s, &sv) && sv < 0x7FFFFFFF)
                        cStyle = int(sv);
                    if (ty.size() < sizeof cType) {
                        std::copy(ty.begin(), ty.end(), cType);
                        cTypeLen = ty.size();
                    } else {
                        std::copy(ty.begin(), ty.begin() + 8, cType);
                        cTypeLen = 8;
                    }
                    value.clear();
                    hasValue = hasInline = false;
                    std::string_view simple;
                    if (!empty && x.takeCellValue(&simple)) {
                        if (simple.find('&') == std::string_view::npos)
                            value.assign(simple);
                        else
                            appendDecoded(simple, value);
                        if (!finishCell(k, cRow, cCol, std::string_view(cType, cTypeLen), cStyle, !value.empty(),
                                        value, nullptr))
                            return false;
                    } else if (empty) {
                        if (!finishCell(k, cRow, cCol, std::string_view(cType, cTypeLen), cStyle, false, value,
                                        nullptr))
                            return false;
                    } else {
                        where = InCell;
                        inlineDepth = 0;
                    }
                }
                break;
            case InCell:
                if (inInline) {
                    if (!empty)
                        ++inlineDepth;
                    if (name == "rPh" && !empty)
                        ++phonetic;
                    else if (name == "t" && !empty && phonetic == 0)
                        inInlineT = true;
                } else if (name == "v" && !empty) {
                    inValue = true;
                } else if (name == "is") {
                    hasInline = true;
                    inlineText.clear();
                    if (!empty) {
                        inInline = true;
                        inlineDepth = 0;
                        phonetic = 0;
                    }
                }
                break;
            }
        } else { // EndTag
            switch (where) {
            case Outside:
                break;
            case InData:
                if (name == "sheetData")
                    where = Outside;
                break;
            case InRow:
                if (name == "row")
                    where = InData;
                break;
            case InCell:
                if (inInline) {
                    if (inlineDepth == 0 && name == "is") {
                        inInline = false;
                        decodeEscapes(inlineText);
                    } else {
                        --inlineDepth;
                        if (name == "t")
                            inInlineT = false;
                        else if (name == "rPh" && phonetic > 0)
                            --phonetic;
                    }
                } else if (name == "v") {
                    inValue = false;
                    hasValue = !value.empty();
                } else if (name == "c") {
                    where = InRow;
                    if (!finishCell(k, cRow, cCol, std::string_view(cType, cTypeLen), cStyle, hasValue, value,
                                    hasInline ? &inlineText : nullptr))
                        return false;
                }
                break;
            }
        }
    }
    return true;
}

namespace {

// Where the last row of a piece starts ("<row" then a blank, ">" or "/"):
// the piece is cut there so that every piece but the first begins with a
// whole row.  npos when there is none after the start.
size_t lastRowStart(const std::string& s)
{
    size_t at = s.size();
    while (at > 0) {
        at = s.rfind("<row", at - 1);
        if (at == std::string::npos || at == 0)
            return std::string::npos;
        const size_t next = at + 4;
        if (next < s.size()) {
            const char c = s[next];
            if (c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\n' || c == '\r')
                return at;
        }
    }
    return std::string::npos;
}

} // namespace

// The sheet part is inflated here and cut at row starts into pieces, which
// worker threads scan side by side; the pieces' cells are joined in order.
// False when the sheet must be read in one go instead: a row without its
// number, or any failure (read again in one go, the failure gets its proper
// message).  A cut inside a comment, CDATA section or the like leaves an
// unterminated construct at the end of a piece, which fails that piece.
bool XlsxReader::Impl::parseSheetInPieces(const ZipArchive::Entry& entry, SheetSink* out,
                                          std::vector<CellChunk>* chunks) const
{
    QString why;
    std::unique_ptr<ByteSource> src = zip.openEntry(entry, &why);
    if (!src)
        return false;
    struct Piece {
        std::string xml;
        SheetSink sink;
        bool ok = false;
    };
    std::deque<Piece> pieces; // deque: pieces never move once added
    std::vector<std::string> spare; // buffers of pieces already scanned
    std::mutex mutex;
    std::condition_variable changed;
    size_t next = 0, queued = 0;
    bool produced = false;
    std::atomic<bool> abandon{false};
    const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 1, 4);

    auto work = [&] {
        SheetSink scratch;
        for (;;) {
            Piece* piece;
            size_t index;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return next < queued || produced || abandon; });
                if (abandon || next == queued)
                    return;
                index = next++;
                piece = &pieces[index];
            }
            try {
                // The cells are gathered in the worker's own buffers, grown
                // once, and kept in buffers of their exact size: what the
                // reader holds is what it needs, whichever thread made it.
                scratch.cells.clear();
                scratch.pool.clear();
                if (scratch.memo)
                    scratch.memo->forgetPool();
                MemorySource mem(piece->xml.data(), piece->xml.size());
                XmlScanner x(mem);
                SheetSink& k = piece->sink;
                std::swap(k.cells, scratch.cells);
                std::swap(k.pool, scratch.pool);
                std::swap(k.memo, scratch.memo);
                k.texts = scratch.texts;
                piece->ok = parseSheet(x, k, index > 0) && x.error().isEmpty();
                std::swap(k.cells, scratch.cells);
                std::swap(k.pool, scratch.pool);
                std::swap(k.memo, scratch.memo);
                k.cells.assign(scratch.cells.begin(), scratch.cells.end());
                k.pool.assign(scratch.pool);
                std::lock_guard lock(mutex);
                spare.push_back(std::move(piece->xml));
                piece->xml = std::string();
            } catch (...) {
                piece->ok = false;
            }
            std::lock_guard lock(mutex);
            if (!piece->ok)
                abandon = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> threadsRunning;
    try {
        for (size_t i = 0; i < workers; ++i)
            threadsRunning.emplace_back(work);
    } catch (const std::system_error&) {
        abandon = true;
    }
    auto stopAll = [&] {
        {
            std::lock_guard lock(mutex);
            produced = true;
        }
        changed.notify_all();
        for (std::thread& t : threadsRunning)
            t.join();
    };

    try {
        std::string carry;
        const size_t pieceSize = size_t(this->pieceSize);
        size_t want = pieceSize;
        bool end = false;
        while (!end && !abandon) {
            // A buffer of a piece already read is filled again.
            std::string xml;
            {
                std::lock_guard lock(mutex);
                if (!spare.empty()) {
                    xml = std::move(spare.back());
                    spare.pop_back();
                }
            }
            xml.assign(carry);
            carry.clear();
            while (xml.size() < want) {
                const size_t have = xml.size();
                xml.resize(std::max(want, have + 65536));
                const long n = src->read(xml.data() + have, xml.size() - have);
                xml.resize(have + size_t(std::max(n, 0L)));
                if (n < 0)
                    abandon = true;
                if (n <= 0) {
                    end = true;
                    break;
                }
            }
            if (abandon)
                break;
            if (!end) {
                const size_t cut = lastRowStart(xml);
                if (cut == std::string::npos || (queued == 0 && cut == 0)) {
                    // No row start yet: read on, but not for long (rows
                    // written with a prefix, say, are read in one go).
                    if (xml.size() > 16 * pieceSize) {
                        abandon = true;
                        break;
                    }
                    carry = std::move(xml);
                    want = carry.size() + pieceSize;
                    continue;
                }
                carry.assign(xml, cut, std::string::npos);
                xml.resize(cut);
                want = pieceSize;
            }
            std::unique_lock lock(mutex);
            // Bounded look-ahead: wait while pieces wait for a worker.
            changed.wait(lock, [&] { return queued - next < 2 || abandon; });
            pieces.emplace_back();
            pieces.back().xml = std::move(xml);
            ++queued;
            changed.notify_all();
        }
    } catch (...) {
        abandon = true;
    }
    stopAll();
    if (abandon)
        return false;

    // The pieces' cells stay in their pieces, in order.
    SheetSink& k = *out;
    for (const Piece& p : pieces)
        if (!p.ok)
            return false;
    chunks->reserve(pieces.size());
    size_t first = 0;
    for (Piece& p : pieces) {
        if (p.sink.maxShared > k.maxShared) {
            k.maxShared = p.sink.maxShared;
            k.maxSharedCell = first + p.sink.maxSharedCell;
        }
        k.rowCount = std::max(k.rowCount, p.sink.rowCount);
        k.colCount = std::max(k.colCount, p.sink.colCount);
        for (auto& m : p.sink.merges)
            k.merges.push_back(std::move(m));
        first += p.sink.cells.size();
        chunks->push_back(p.sink.takeChunk());
    }
    return true;
}

bool XlsxReader::Impl::loadSheet(const std::string& part)
{
    const ZipArchive::Entry* entry = zip.find(part);
    if (!entry)
        return fail(QStringLiteral("XLSX 파일에 %1 부분이 없습니다").arg(qs(part)));
    SheetSink k;
    std::vector<CellChunk> pieces;
    bool done = false;
    if (threads && entry->size > pieceSize * 4)
        done = parseSheetInPieces(*entry, &k, &pieces);
    if (!done) {
        // In one go.  Room for the cells that a sheet of this size usually
        // holds: pages that stay unused are never touched.
        k = SheetSink();
        pieces.clear();
        k.cells.reserve(size_t(std::min<uint64_t>(entry->size / 16, 64u << 20)));
        k.pool.reserve(size_t(std::min<uint64_t>(entry->size / 2, 256u << 20)));
        if (!scanPart(part, true, [&](XmlScanner& x) { return parseSheet(x, k, false); }))
            return fail(k.error);
        pieces.push_back(k.takeChunk());
    }
    for (CellChunk& chunk : pieces)
        addChunk(std::move(chunk));
    merges = std::move(k.merges);
    rowCount = k.rowCount;
    colCount = k.colCount;
    maxShared = k.maxShared;
    maxSharedCell = k.maxSharedCell;
    return true;
}

bool XlsxReader::Impl::load(const char* data, size_t size, int fd)
{
    bool ok;
    try {
        ok = loadParts(data, size, fd);
    } catch (const std::bad_alloc&) {
        ok = fail(QStringLiteral("XLSX 파일을 읽을 메모리가 부족합니다"));
    } catch (const std::exception& e) {
        ok = fail(QStringLiteral("XLSX 파일을 읽을 수 없습니다: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    if (!ok) {
        const QString why = error.isEmpty() ? QStringLiteral("XLSX 파일을 읽을 수 없습니다") : error;
        const bool shortRead = zip.readFailed();
        clear();
        error = why;
        fileShort = shortRead;
    }
    return ok;
}

bool XlsxReader::Impl::loadParts(const char* data, size_t size, int fd)
{
    if (!(fd >= 0 ? zip.openFile(fd, size) : zip.open(data, size)))
        return fail(zip.error());

    // The workbook part: named by the package relationships, or at its usual
    // place.
    std::string workbookPart;
    std::vector<Relationship> rootRels;
    if (!readRelationships(std::string(), &rootRels))
        return false;
    for (const Relationship& r : rootRels)
        if (endsWith(r.type, "/officeDocument") && !r.target.empty() && zip.find(r.target)) {
            workbookPart = r.target;
            break;
        }
    if (workbookPart.empty())
        workbookPart = "xl/workbook.xml";
    if (!zip.find(workbookPart))
        return fail(QStringLiteral("XLSX 파일이 아닙니다 (통합 문서 부분이 없습니다)"));

    std::vector<Relationship> rels;
    if (!readRelationships(workbookPart, &rels))
        return false;
    const std::string folder = folderOf(workbookPart);
    std::string stylesPart, sharedPart;
    for (const Relationship& r : rels) {
        if (stylesPart.empty() && endsWith(r.type, "/styles"))
            stylesPart = r.target;
        else if (sharedPart.empty() && endsWith(r.type, "/sharedStrings"))
            sharedPart = r.target;
    }
    if (stylesPart.empty())
        stylesPart = folder + "styles.xml";
    if (sharedPart.empty())
        sharedPart = folder + "sharedStrings.xml";

    // The sheet list: the first sheet that is not hidden is read.
    std::string firstRelId;
    bool firstFound = false;
    const bool listed = scanPart(workbookPart, true, [&](XmlScanner& x) {
        int depth = 0, sheetsDepth = -1;
        for (XmlScanner::Token t; (t = x.next()) != XmlScanner::End && t != XmlScanner::Error;) {
            if (t == XmlScanner::StartTag) {
                if (x.name() == "sheets" && sheetsDepth < 0)
                    sheetsDepth = depth;
                else if (x.name() == "sheet" && sheetsDepth >= 0 && depth == sheetsDepth + 1) {
                    std::string_view name, state, rid;
                    bool hasName = false, hasRid = false;
                    auto it = x.attributes();
                    std::string_view n, v;
                    while (it.next(&n, &v)) {
                        if (n == "name")
                            name = v, hasName = true;
                        else if (n == "state")
                            state = v;
                        else if (n == "id")
                            rid = v, hasRid = true;
                    }
                    if (hasName && state != "hidden" && state != "veryHidden") {
                        sheetNames.push_back(qs(decoded(name)));
                        if (!firstFound) {
                            firstFound = true;
                            firstRelId = hasRid ? decoded(rid) : std::string();
                        }
                    }
                }
                if (!x.selfClosing())
                    ++depth;
            } else if (t == XmlScanner::EndTag) {
                --depth;
                if (depth == sheetsDepth)
                    sheetsDepth = -1;
            }
        }
        return true;
    });
    if (!listed)
        return false;
    if (!firstFound)
        return fail(QStringLiteral("XLSX 파일에 읽을 워크시트가 없습니다"));
    std::string sheetPart;
    for (const Relationship& r : rels)
        if (r.id == firstRelId && !r.external) {
            sheetPart = r.target;
            break;
        }
    if (sheetPart.empty())
        return fail(QStringLiteral("XLSX 파일에서 워크시트 '%1'의 위치를 찾을 수 없습니다 (관계 %2)")
                        .arg(sheetNames.front(), qs(firstRelId)));

    if (!loadStyles(stylesPart))
        return false;
    // The shared strings are read on a second thread while the sheet is.
    std::vector<QString> shared;
    QString sharedFailure;
    bool sharedOk = true;
    bool sheetOk;
    std::thread worker;
    if (threads) {
        try {
            worker = std::thread([&] {
                try {
                    sharedOk = loadSharedStrings(sharedPart, &shared, &sharedFailure);
                } catch (...) {
                    sharedOk = false;
                    sharedFailure = QStringLiteral("XLSX 파일을 읽을 메모리가 부족합니다");
                }
            });
        } catch (const std::system_error&) {
        }
    }
    if (worker.joinable()) {
        try {
            sheetOk = loadSheet(sheetPart);
        } catch (...) {
            worker.join();
            throw;
        }
        worker.join();
    } else {
        sharedOk = loadSharedStrings(sharedPart, &shared, &sharedFailure);
        sheetOk = sharedOk && loadSheet(sheetPart);
    }
    if (!sharedOk)
        return fail(sharedFailure);
    if (!sheetOk)
        return false;
    sharedStrings = std::move(shared);
    if (maxShared >= int64_t(sharedStrings.size())) {
        const CellRecord& c = record(maxSharedCell);
        return fail(QStringLiteral("XLSX 파일이 손상되었습니다: 셀 %1의 공유 문자열 번호 %2가 없습니다")
                        .arg(cellReference(c.row(), c.col()))
                        .arg(maxShared));
    }
    return true;
}

XlsxReader::XlsxReader() : d(std::make_unique<Impl>()) {}
XlsxReader::~XlsxReader() = default;

bool XlsxReader::open(const QString& path)
{
    d->clear();
    if (path.isEmpty())
        return d->fail(QStringLiteral("File name is not defined"));
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return d->fail(QStringLiteral("File %1 not found").arg(path));
    const qint64 size = file.size();
    if (size <= 0)
        return d->fail(QStringLiteral("XLSX 파일이 아닙니다"));
    if (size > (qint64(1) << 31))
        return d->fail(QStringLiteral("XLSX 파일이 너무 큽니다 (%1 바이트)").arg(size));
    // Read, not mapped: a file that shrinks while it is read (a share, a
    // download in progress) must give a message, not a bus error.  Only the
    // zip directory is held; the parts read their bytes from the file as
    // they are inflated.
    if (d->load(nullptr, size_t(size), file.handle()))
        return true;
    if (d->fileShort) {
        d->error.clear();
        return d->fail(QStringLiteral("XLSX 파일을 읽을 수 없습니다: %1").arg(path));
    }
    return false;
}

bool XlsxReader::openData(const QByteArray& data)
{
    d->clear();
    return d->load(data.constData(), size_t(data.size()));
}

QString XlsxReader::errorMessage() const
{
    return d->error;
}

int XlsxReader::rowCount() const
{
    return d->rowCount;
}

int XlsxReader::columnCount() const
{
    return d->colCount;
}

int XlsxReader::cellCount() const
{
    return int(d->cellTotal);
}

namespace {

// The cell of a text in the pool (kept out of XlsxReader::cell(), so that
// the texts held as strings are handed out without the conversion's cost).
__attribute__((noinline)) SheetCell pooledCell(const CellChunk& chunk, const CellRecord& c)
{
    const std::string_view text = poolText(chunk.pool, c.a());
    return SheetCell{c.row(), c.col(), QString::fromUtf8(text.data(), qsizetype(text.size()))};
}

// The cell of a number held in its record: its digits.
__attribute__((noinline)) SheetCell numberCell(const CellRecord& c)
{
    char16_t digits[10];
    char16_t* p = digits + 10;
    uint32_t v = c.a();
    do {
        *--p = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    return SheetCell{c.row(), c.col(), QString(reinterpret_cast<const QChar*>(p), qsizetype(digits + 10 - p))};
}

} // namespace

SheetCell XlsxReader::cell(int index) const
{
    if (index < 0 || size_t(index) >= d->cellTotal)
        return {};
    size_t local;
    const CellChunk& chunk = d->chunkOf(size_t(index), &local);
    const CellRecord& c = chunk.cells[local];
    if (c.kind() == SharedText)
        return SheetCell{c.row(), c.col(), d->sharedStrings[c.a()]};
    if (c.kind() == PieceText)
        return SheetCell{c.row(), c.col(), (*chunk.texts)[c.a()]};
    if (c.kind() == SmallNumber)
        return numberCell(c);
    return pooledCell(chunk, c);
}

QString XlsxReader::cellText(int row, int col) const
{
    auto& index = d->placeIndex;
    const size_t total = d->cellTotal;
    if (index.size() != total) {
        // Places as one number each (row above column), sorted once.
        std::vector<uint64_t> place(total);
        size_t i = 0;
        for (const CellChunk& chunk : d->chunks)
            for (const CellRecord& c : chunk.cells)
                place[i++] = uint64_t(c.row()) << 16 | uint64_t(c.col());
        index.resize(total);
        for (uint32_t j = 0; j < index.size(); ++j)
            index[j] = j;
        std::stable_sort(index.begin(), index.end(), [&](uint32_t a, uint32_t b) { return place[a] < place[b]; });
    }
    if (row < 0 || col < 0 || col > 0xFFFF)
        return {};
    // The last of the cells at the place counts.
    const uint64_t wanted = uint64_t(uint32_t(row)) << 16 | uint32_t(col);
    auto past = std::upper_bound(index.begin(), index.end(), wanted, [&](uint64_t place, uint32_t i) {
        const CellRecord& c = d->record(i);
        return place < (uint64_t(c.row()) << 16 | uint64_t(c.col()));
    });
    if (past == index.begin())
        return {};
    const uint32_t i = *(past - 1);
    const CellRecord& c = d->record(i);
    if (c.row() != row || c.col() != col)
        return {};
    return cell(int(i)).text;
}

QStringList XlsxReader::sheetNames() const
{
    return d->sheetNames;
}

std::vector<XlsxReader::MergedRange> XlsxReader::mergedRanges() const
{
    return d->merges;
}

int XlsxReader::sharedStringCount() const
{
    return int(d->sharedStrings.size());
}

void XlsxReader::setThreaded(bool on)
{
    d->threads = on;
}

void XlsxReader::setPieceSize(size_t bytes)
{
    d->pieceSize = std::max<uint64_t>(bytes, 16);
}

std::unique_ptr<WorkbookReader> createXlsxReader()
{
    return std::make_unique<XlsxReader>();
}

} // namespace workbook
