/*
 * Reads streams out of a compound file held in memory. open() checks the header, gathers the
 * allocation table and loads the directory; findTopLevelStream() then gives a directory index for
 * readStream(). Large streams follow chains of regular sectors, small ones follow chains of
 * 64-byte pieces inside the mini stream, which is loaded on first need. The data is borrowed and
 * must stay alive while streams are read. Failures return false and leave their reason in error_.
 */
#include "workbook/cfb_reader.h"

#include <algorithm>
#include <cstring>

namespace cfb {

namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Indexes above the regular range are markers. Capping the sector count here keeps them from
// passing as sectors.
constexpr uint32_t kMaxRegular = 0xFFFFFFFA;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint32_t kMiniSectorSize = 64;

// Little-endian values are put together byte by byte, so neither alignment nor the machine's byte
// order matters.
uint16_t u16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

bool CompoundFile::hasSignature(const uint8_t *data, size_t size)
{
    return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool CompoundFile::fail(std::string text)
{
    error_ = std::move(text);
    return false;
}

// The header takes the place of one sector, hence the + 1: with 512-byte sectors, sector 3 starts
// at 2048. The product is 64-bit because large indexes would overflow 32 bits.
const uint8_t *CompoundFile::sector(uint32_t index) const
{
    if (index >= sectorCount_)
        return nullptr;
    return data_ + (uint64_t(index) + 1) * sectorSize_;
}

// Gives the bytes really present: 0 for an index outside the file, less than a full sector at a
// cut end. Callers ask this before they read through sector().
size_t CompoundFile::sectorBytes(uint32_t index) const
{
    const uint64_t offset = (uint64_t(index) + 1) * sectorSize_;
    if (index >= sectorCount_ || offset >= size_)
        return 0;
    const uint64_t rest = size_ - offset;
    return rest < sectorSize_ ? size_t(rest) : sectorSize_;
}

bool CompoundFile::open(const uint8_t *data, size_t size)
{
    // Drops what an earlier open() left, so one object can read several files in turn.
    data_ = data;
    size_ = size;
    fat_.clear();
    entries_.clear();
    miniFat_.clear();
    miniStream_.clear();
    miniLoaded_ = false;
    error_.clear();

    if (!hasSignature(data, size))
        return fail("no compound-file signature");
    // The last header field read, the 109th table index, ends exactly at byte 512.
    if (size < 512)
        return fail("header is cut short");
    const uint8_t *h = data;
    const uint16_t major = u16(h + 26);
    sectorShift_ = u16(h + 30);
    if (sectorShift_ != 9 && sectorShift_ != 12)
        return fail("unsupported sector size");
    if (u16(h + 32) != 6)
        return fail("unsupported mini sector size");
    version4_ = major == 4;
    sectorSize_ = 1u << sectorShift_;
    if (size <= sectorSize_)
        return fail("file holds no sectors");
    // Sectors after the header; a short last sector counts (read as far as present).
    const uint64_t count = (uint64_t(size) - sectorSize_ + sectorSize_ - 1) / sectorSize_;
    // With 512-byte sectors a file of 1300 bytes has two: a full one and one of 276 bytes.
    sectorCount_ = count > kMaxRegular ? kMaxRegular : uint32_t(count);

    const uint32_t fatSectors = u32(h + 44);
    const uint32_t firstDir = u32(h + 48);
    miniCutoff_ = u32(h + 56);
    firstMiniFat_ = u32(h + 60);
    miniFatCount_ = u32(h + 64);
    uint32_t difatSector = u32(h + 68);
    const uint32_t difatCount = u32(h + 72);

    // Checked before the table is allocated, so its size is bounded by the file's.
    if (fatSectors == 0 || fatSectors > sectorCount_)
        return fail("allocation table size out of range");

    // The allocation table's own sectors: 109 in the header, the rest in the
    // DIFAT chain (each DIFAT sector ends with the index of the next one).
    std::vector<uint32_t> fatIndex;
    fatIndex.reserve(fatSectors);
    for (uint32_t i = 0; i < 109 && fatIndex.size() < fatSectors; ++i)
        fatIndex.push_back(u32(h + 76 + 4 * i));
    // A 512-byte DIFAT sector holds 127 indexes and then the link to the next.
    const uint32_t perDifat = sectorSize_ / 4 - 1;
    uint32_t difatSeen = 0;
    while (fatIndex.size() < fatSectors) {
        // Counting the visited sectors also ends a list that links back to itself.
        if (difatSector == kEndOfChain || difatSector == kFreeSect || difatSeen >= difatCount
            || difatSeen >= sectorCount_)
            return fail("allocation table list (DIFAT) ends early");
        // The link stands in the last four bytes, so a sector cut short cannot be used.
        if (sectorBytes(difatSector) < sectorSize_)
            return fail("DIFAT sector index out of range");
        const uint8_t *s = sector(difatSector);
        for (uint32_t i = 0; i < perDifat && fatIndex.size() < fatSectors; ++i)
            fatIndex.push_back(u32(s + 4 * i));
        difatSector = u32(s + 4 * perDifat);
        ++difatSeen;
    }

    fat_.resize(size_t(fatSectors) * (sectorSize_ / 4));
    for (uint32_t i = 0; i < fatSectors; ++i) {
        const uint32_t index = fatIndex[i];
        const size_t present = sectorBytes(index);
        if (present == 0)
            return fail("allocation table sector index out of range");
        const uint8_t *s = sector(index);
        uint32_t *dst = fat_.data() + size_t(i) * (sectorSize_ / 4);
        // Table entries past the end of the file become free markers, which chain() refuses as an
        // index.
        for (uint32_t k = 0; k < sectorSize_ / 4; ++k)
            dst[k] = 4 * k + 4 <= present ? u32(s + 4 * k) : kFreeSect;
    }

    // Directory: 128-byte entries in the directory chain.
    std::vector<uint32_t> dirChain;
    // The directory's length is not known here, so no limit is given; the end marker or the loop
    // check stops the chain.
    if (!chain(firstDir, fat_, ~uint64_t(0), dirChain, "directory"))
        return false;
    const uint32_t perSector = sectorSize_ / 128;
    entries_.reserve(dirChain.size() * perSector);
    for (uint32_t sec : dirChain) {
        const size_t present = sectorBytes(sec);
        const uint8_t *s = sector(sec);
        for (uint32_t k = 0; k < perSector && (k + 1) * 128 <= present; ++k) {
            const uint8_t *e = s + k * 128;
            Entry entry;
            // The length is in bytes and includes the closing zero: 10 bytes are four characters.
            // With a length out of range the name stays empty, but the entry is still added,
            // because left, right and child refer to entries by position.
            const uint16_t nameBytes = u16(e + 64);
            if (nameBytes >= 2 && nameBytes <= 64) {
                const size_t chars = nameBytes / 2 - 1;
                entry.name.resize(chars);
                for (size_t c = 0; c < chars; ++c)
                    entry.name[c] = char16_t(u16(e + 2 * c));
            }
            entry.type = e[66];
            entry.left = u32(e + 68);
            entry.right = u32(e + 72);
            entry.child = u32(e + 76);
            entry.start = u32(e + 116);
            // The upper half of the size is used in version 4 files alone.
            entry.size = version4_ ? (uint64_t(u32(e + 120)) | (uint64_t(u32(e + 124)) << 32))
                                   : uint64_t(u32(e + 120));
            entries_.push_back(std::move(entry));
        }
    }
    // The mini stream and the name searches start from entry 0, so it must be the root.
    if (entries_.empty() || entries_[0].type != 5)
        return fail("directory has no root entry");
    return true;
}

// Collects the sector indexes from start up to the end marker or the limit. Reaching the end early
// is no error here: out is then shorter than asked, and the callers work with what they get.
bool CompoundFile::chain(uint32_t start, const std::vector<uint32_t> &table, uint64_t limit,
                         std::vector<uint32_t> &out, const char *what)
{
    out.clear();
    // A chain visits each sector at most once; a sector seen again means the
    // chain loops back on itself.
    const bool mini = &table == &miniFat_;
    // The table's address tells which kind of sector is counted. The + 1 leaves room for a partial
    // last mini sector; callers check the offset themselves.
    const uint64_t sectors = mini ? miniStream_.size() / kMiniSectorSize + 1 : sectorCount_;
    // The smaller of the two counts keeps both table[at] and seen[at] within their vectors.
    const uint64_t bound = std::min<uint64_t>(table.size(), sectors);
    std::vector<bool> seen(size_t(bound), false);
    uint32_t at = start;
    while (at != kEndOfChain && out.size() < limit) {
        if (at >= bound)
            return fail(std::string(what) + ": sector index out of range");
        if (seen[at])
            return fail(std::string(what) + ": sector chain loops");
        seen[at] = true;
        out.push_back(at);
        at = table[at];
    }
    return true;
}

bool CompoundFile::readRegular(uint32_t start, uint64_t size, std::vector<uint8_t> &out, const char *what)
{
    out.clear();
    if (size == 0)
        return true;
    const uint64_t needed = (size + sectorSize_ - 1) / sectorSize_;
    // Refused before out is resized, so a false size cannot ask for a huge allocation.
    if (needed > sectorCount_)
        return fail(std::string(what) + ": size larger than the file");
    std::vector<uint32_t> sectors;
    if (!chain(start, fat_, needed, sectors, what))
        return false;
    out.resize(size_t(size));
    size_t filled = 0;
    for (uint32_t sec : sectors) {
        const size_t present = sectorBytes(sec);
        if (present == 0)
            return fail(std::string(what) + ": sector index out of range");
        const size_t take = std::min<size_t>(std::min<size_t>(present, sectorSize_), out.size() - filled);
        std::memcpy(out.data() + filled, sector(sec), take);
        filled += take;
        if (present < sectorSize_ && filled < out.size()) {
            // The file ends inside this sector.
            break;
        }
    }
    // A file that ends early still gives true with fewer bytes, so a caller that needs the full
    // size must compare out.size().
    out.resize(filled);
    return true;
}

bool CompoundFile::loadMiniStream()
{
    if (miniLoaded_)
        return true;
    // Set before the work, so loading is tried once for each open().
    miniLoaded_ = true;
    const Entry &root = entries_[0];
    // The root entry's start and size describe the mini stream, not a stream of its own.
    if (!readRegular(root.start, root.size, miniStream_, "mini stream"))
        return false;
    // The mini allocation table lives in regular sectors.
    if (miniFatCount_ == 0 || firstMiniFat_ == kEndOfChain)
        return true;
    if (miniFatCount_ > sectorCount_)
        return fail("mini allocation table size out of range");
    std::vector<uint8_t> bytes;
    if (!readRegular(firstMiniFat_, uint64_t(miniFatCount_) * sectorSize_, bytes, "mini allocation table"))
        return false;
    // Sized by the bytes really read, which may be fewer than the header's count promises.
    miniFat_.resize(bytes.size() / 4);
    for (size_t i = 0; i < miniFat_.size(); ++i)
        miniFat_[i] = u32(bytes.data() + 4 * i);
    return true;
}

// Entries of one level form a tree through left and right. The child links of the entries found
// are not followed, so names inside nested storages stay out, while the storages' own names are
// included. Marking visited entries ends the walk even if links form a circle.
std::vector<std::u16string> CompoundFile::topLevelNames() const
{
    std::vector<std::u16string> names;
    if (entries_.empty())
        return names;
    std::vector<bool> seen(entries_.size(), false);
    std::vector<uint32_t> stack;
    stack.push_back(entries_[0].child);
    while (!stack.empty()) {
        const uint32_t at = stack.back();
        stack.pop_back();
        if (at == kNoStream || at >= entries_.size() || at == 0 || seen[at])
            continue;
        seen[at] = true;
        const Entry &e = entries_[at];
        stack.push_back(e.right);
        names.push_back(e.name);
        stack.push_back(e.left);
    }
    return names;
}

// Both sides are searched instead of choosing one by name, so the result does not depend on how
// the tree is sorted. The name must match exactly, including case; -1 means not found.
int CompoundFile::findTopLevelStream(std::u16string_view name) const
{
    if (entries_.empty())
        return -1;
    std::vector<bool> seen(entries_.size(), false);
    std::vector<uint32_t> stack{entries_[0].child};
    while (!stack.empty()) {
        const uint32_t at = stack.back();
        stack.pop_back();
        if (at == kNoStream || at >= entries_.size() || at == 0 || seen[at])
            continue;
        seen[at] = true;
        const Entry &e = entries_[at];
        if (e.type == 2 && e.name == name)
            return int(at);
        stack.push_back(e.left);
        stack.push_back(e.right);
    }
    return -1;
}

bool CompoundFile::readStream(int index, std::vector<uint8_t> &out)
{
    out.clear();
    if (index < 0 || size_t(index) >= entries_.size())
        return fail("no such stream");
    const Entry &e = entries_[size_t(index)];
    // The entry's size alone decides where its start points: from the cutoff up into the regular
    // table, below it into the mini table.
    if (e.size >= miniCutoff_)
        return readRegular(e.start, e.size, out, "stream");

    if (!loadMiniStream())
        return false;
    if (e.size == 0)
        return true;
    // The stream cannot be larger than the mini stream that holds it.
    const uint64_t size = std::min<uint64_t>(e.size, miniStream_.size());
    const uint64_t needed = (size + kMiniSectorSize - 1) / kMiniSectorSize;
    std::vector<uint32_t> sectors;
    if (!chain(e.start, miniFat_, needed, sectors, "mini stream chain"))
        return false;
    out.resize(size_t(size));
    size_t filled = 0;
    for (uint32_t sec : sectors) {
        // The mini stream has no header, so piece 5 starts at byte 320, without the + 1 that
        // sector() needs.
        const uint64_t offset = uint64_t(sec) * kMiniSectorSize;
        if (offset >= miniStream_.size())
            return fail("mini stream chain: sector index out of range");
        const size_t present = std::min<uint64_t>(kMiniSectorSize, miniStream_.size() - offset);
        const size_t take = std::min(present, out.size() - filled);
        std::memcpy(out.data() + filled, miniStream_.data() + offset, take);
        filled += take;
        // A partial piece is the end of the mini stream, so nothing can follow it.
        if (present < kMiniSectorSize)
            break;
    }
    out.resize(filled);
    return true;
}

} // namespace cfb
