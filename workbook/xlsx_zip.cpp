/*
 * Reads a ZIP container from memory or an open file and gives its entries as streams of plain
 * bytes. Opening parses the central directory into entries; a lookup picks one, its sizes and
 * local header are checked, and the source made for it copies or inflates the data as it is read.
 * Size and CRC are judged during reading, so an entry is known to be intact only once a read has
 * returned 0. Another source can run such a stream on a worker thread, with a bounded queue of
 * blocks in between. The memory or descriptor must outlive the sources that read from it.
 */
#include "workbook/xlsx_zip.h"

#include <zlib.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define WORKBOOK_CLMUL_CRC 1
#endif

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace workbook {

namespace {

// Reads n bytes at offset `at` of a file; false when fewer could be read.
bool readAt(int fd, uint64_t at, char* dst, size_t n)
{
    while (n > 0) {
        // pread takes its own offset and leaves the file position alone, so sources sharing one
        // descriptor do not disturb each other. It may return fewer bytes than asked for, hence
        // the loop.
        const ssize_t got = ::pread(fd, dst, n, off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before n bytes were read, which counts as a failure just like
        // a read error.
        if (got <= 0)
            return false;
        dst += got;
        at += uint64_t(got);
        n -= size_t(got);
    }
    return true;
}

uint16_t le16(const char* p)
{
    // Assembled byte by byte, so p needs no alignment and the host's byte order does not matter:
    // the bytes 34 12 give 0x1234. The casts through uint8_t keep bytes above 0x7F from being
    // sign-extended.
    return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8);
}

uint32_t le32(const char* p)
{
    return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16
           | uint32_t(uint8_t(p[3])) << 24;
}

uint64_t le64(const char* p)
{
    return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
}

#ifdef WORKBOOK_CLMUL_CRC
// The reflected CRC-32 register (no inversions) over n bytes, n a multiple
// of 16 and at least 64: four 128-bit lanes are folded forward 512 bits at
// a time, folded into one, then reduced to 32 bits (Barrett reduction).
// The constants are powers of x modulo the CRC polynomial 0x104C11DB7,
// bit-reflected.
inline __m128i load(const unsigned char* q)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

// x moved forward by the distance k stands for, added to data.
__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i x, __m128i k, __m128i data)
{
    // The two halves of a lane lie at different distances from the data they are folded onto, so
    // each has its own constant: the low halves are multiplied together, then the high halves.
    const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), data);
}

__attribute__((target("pclmul,sse2"))) uint32_t clmulCrcRegister(uint32_t reg, const unsigned char* p,
                                                                   size_t n)
{
    // The incoming register is combined with the first four bytes, which is what lets a checksum
    // continue from an earlier piece.
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(reg)));
    __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    p += 64;
    n -= 64;
    const __m128i k512 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    // For n = 96, 32 bytes are left after the four lanes are loaded, so this loop does not run and
    // the 16-byte loop below runs twice.
    while (n >= 64) {
        x1 = fold(x1, k512, load(p));
        x2 = fold(x2, k512, load(p + 16));
        x3 = fold(x3, k512, load(p + 32));
        x4 = fold(x4, k512, load(p + 48));
        p += 64;
        n -= 64;
    }
    const __m128i k128 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    // x1 holds the earliest bytes. Each fold moves it 128 bits forward onto the next lane, so the
    // lanes must be taken in the order x2, x3, x4.
    x1 = fold(x1, k128, x2);
    x1 = fold(x1, k128, x3);
    x1 = fold(x1, k128, x4);
    while (n >= 16) {
        x1 = fold(x1, k128, load(p));
        p += 16;
        n -= 16;
    }
    // 128 bits to 64.
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k128, 0x10), _mm_srli_si128(x1, 8));
    // 64 bits to 32.
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    const __m128i k64 = _mm_set_epi64x(0, 0x163cd6124);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k64, 0x00), _mm_srli_si128(x1, 4));
    // Barrett reduction: the polynomial (low) and its quotient (high).
    const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    // The first product estimates the quotient from the low 32 bits and the second multiplies it
    // back by the polynomial. After the XOR the remainder stands in the second 32-bit word, which
    // the shift by four bytes brings down.
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x00);
    x1 = _mm_xor_si128(x1, t);
    return uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

// Tested at run time, because the target attributes let the folding code be built for processors
// that may lack these instructions. Without them zipCrc32 leaves all the work to zlib.
const bool kHasClmul = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
#endif

const QString kNotXlsx = QStringLiteral("XLSX 파일이 아닙니다");

QString damaged(const QString& what)
{
    return QStringLiteral("XLSX 파일이 손상되었습니다: %1").arg(what);
}

// Folds ASCII letters only; other bytes, including those of UTF-8 sequences, must match exactly.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// Streams one entry, stored or deflated, and never gives more than the size its directory record
// declares. It keeps its own copy of the entry, so it does not depend on the archive's list. A
// failure is final: later reads return -1 again.
class EntrySource : public ByteSource {
public:
    // The compressed bytes are at data, or (data null) at offset fileAt of
    // the file fd, read a block at a time.
    EntrySource(const ZipArchive::Entry& entry, const char* data, int fd, uint64_t fileAt, const ZipLimits& limits)
        : entry_(entry), in_(data), inLeft_(entry.compressedSize), fd_(fd), fileAt_(fileAt), limits_(limits)
    {
        // The buffer is needed only when reading from the file, and a small entry gets a small
        // one: 1000 compressed bytes make a block of 1000, not 64 KiB.
        if (!data)
            block_.resize(size_t(std::min<uint64_t>(inLeft_, kBlock)));
        if (entry.method == 8) {
            std::memset(&z_, 0, sizeof z_);
            // Negative window bits select raw deflate data, which is how ZIP stores it, without a
            // zlib header or trailer. If the set-up fails, zOpen_ stays false and the first read
            // that needs data reports it.
            zOpen_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK;
        }
    }
    ~EntrySource() override
    {
        if (zOpen_)
            inflateEnd(&z_);
    }

    long read(char* dst, size_t cap) override
    {
        if (failed_)
            return -1;
        // Tested before cap is looked at, so a caller whose buffer is exactly full can still read
        // once more, with no room left, and reach the CRC check. An empty entry comes here at once
        // and is compared with the initial CRC of 0.
        if (produced_ == entry_.size) {
            if (!checked_) {
                checked_ = true;
                if (crc_ != entry_.crc)
                    return fail(QStringLiteral("%1 (CRC)").arg(QString::fromStdString(entry_.name)));
            }
            return 0;
        }
        // Output stops at the declared size even if the stream would inflate to more. The limits
        // openEntry applies to that size therefore hold for the bytes really produced.
        cap = size_t(std::min<uint64_t>(cap, entry_.size - produced_));
        size_t got = 0;
        if (entry_.method == 0) {
            got = size_t(std::min<uint64_t>(cap, inLeft_));
            if (in_) {
                std::memcpy(dst, in_, got);
                in_ += got;
            } else {
                if (!readAt(fd_, fileAt_, dst, got))
                    return fail(QString::fromStdString(entry_.name));
                fileAt_ += got;
            }
            inLeft_ -= got;
        } else {
            if (!zOpen_)
                return fail(QString::fromStdString(entry_.name));
            z_.next_out = reinterpret_cast<Bytef*>(dst);
            z_.avail_out = uInt(std::min<size_t>(cap, 1u << 30));
            while (z_.avail_out > 0) {
                // New input is supplied only when inflate has used up the last piece, since
                // next_in may still point into block_, which the next file read overwrites.
                if (z_.avail_in == 0 && inLeft_ > 0) {
                    if (in_) {
                        const uInt step = uInt(std::min<uint64_t>(inLeft_, 1u << 30));
                        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in_));
                        z_.avail_in = step;
                        in_ += step;
                        inLeft_ -= step;
                    } else {
                        const size_t step = size_t(std::min<uint64_t>(inLeft_, block_.size()));
                        if (!readAt(fd_, fileAt_, block_.data(), step))
                            return fail(QString::fromStdString(entry_.name));
                        z_.next_in = reinterpret_cast<Bytef*>(block_.data());
                        z_.avail_in = uInt(step);
                        fileAt_ += step;
                        inLeft_ -= step;
                    }
                }
                const int rc = inflate(&z_, Z_NO_FLUSH);
                if (rc == Z_STREAM_END)
                    break;
                // No progress is possible without more input, and there is none. Bytes already
                // produced in this call are still returned; a call that produced none fails below.
                if (rc == Z_BUF_ERROR && z_.avail_in == 0 && inLeft_ == 0)
                    break; // input used up: size check below
                if (rc != Z_OK)
                    return fail(QString::fromStdString(entry_.name));
            }
            got = cap - z_.avail_out;
        }
        // The declared size has not been reached, yet nothing more came out. With 1000 bytes
        // declared and a stream that ends after 900, one read can return the 900 and the next ends
        // here. A call with cap 0 before the end fails here too.
        if (got == 0)
            return fail(QStringLiteral("%1 (크기)").arg(QString::fromStdString(entry_.name)));
        crc_ = zipCrc32(crc_, dst, got);
        produced_ += got;
        return long(got);
    }

    QString error() const override { return error_; }
    uint64_t bytesLeft() const override { return entry_.size - produced_; }

private:
    // Returns -1 so that read can report an error and leave in one statement.
    long fail(const QString& what)
    {
        failed_ = true;
        error_ = damaged(what);
        return -1;
    }

    // Compressed bytes read from the file at a time: small enough to stay
    // in the cache between the read and the inflate.
    static constexpr uint64_t kBlock = uint64_t(64) << 10;

    ZipArchive::Entry entry_;
    const char* in_;
    // Compressed bytes not yet handed to inflate or copied out; what inflate still holds in
    // avail_in is no longer counted here.
    uint64_t inLeft_;
    int fd_;
    uint64_t fileAt_;
    std::vector<char> block_;
    ZipLimits limits_;
    z_stream z_{};
    bool zOpen_ = false;
    bool failed_ = false;
    bool checked_ = false;
    uint64_t produced_ = 0;
    uint32_t crc_ = 0;
    QString error_;
};

} // namespace

uint32_t zipCrc32(uint32_t crc, const char* p, size_t n)
{
    const unsigned char* q = reinterpret_cast<const unsigned char*>(p);
#ifdef WORKBOOK_CLMUL_CRC
    // zlib's CRC functions invert the register on entry and exit while the folding code does not,
    // hence the two complements. For n = 100 the folding takes 96 bytes and zlib the last 4;
    // shorter inputs than 64 go to zlib whole.
    if (kHasClmul && n >= 64) {
        const size_t whole = n & ~size_t(15);
        crc = ~clmulCrcRegister(~crc, q, whole);
        q += whole;
        n -= whole;
    }
#endif
    return uint32_t(crc32_z(crc, q, n));
}

long MemorySource::read(char* dst, size_t cap)
{
    // At the end n is 0, which is also the value that tells the caller the input is finished.
    const size_t n = std::min(cap, size_t(end_ - p_));
    std::memcpy(dst, p_, n);
    p_ += n;
    return long(n);
}

// Shared by the reader and the worker. The mutex guards ready, spare, stop, failed, dead and
// error. inner is used by the worker alone once it runs, while current, offset and finished belong
// to the reader, so neither group is locked.
struct PipelinedSource::State {
    struct Block {
        std::vector<char> data;
        size_t size = 0;
        bool last = false;   // the end of the input (or its failure)
    };
    std::unique_ptr<ByteSource> inner;
    size_t blockSize, depth;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Block> ready;
    // Buffers of blocks the reader has finished with, handed back so that the worker need not
    // allocate a new one for each block.
    std::vector<std::vector<char>> spare;
    bool stop = false;
    bool failed = false;
    bool dead = false; // the worker gave up
    QString error;
    Block current;
    size_t offset = 0;
    bool finished = false;
    std::thread worker;

    void run()
    {
        try {
            pump();
        } catch (...) {
            // Out of memory: the reader sees a failure, never a crash.
            std::lock_guard lock(mutex);
            failed = true;
            // No block marked last will arrive after this, so dead is what wakes a waiting reader.
            // Blocks already queued are still delivered before the failure is reported.
            dead = true;
            error = QStringLiteral("XLSX 파일을 읽을 메모리가 부족합니다");
            changed.notify_all();
        }
    }

    void pump()
    {
        for (;;) {
            Block b;
            {
                std::unique_lock lock(mutex);
                // A full queue holds the worker back, which bounds the memory used when the reader
                // is slower. stop must be part of the condition, or the destructor could wait
                // forever for a worker stuck here.
                changed.wait(lock, [&] { return stop || ready.size() < depth; });
                if (stop)
                    return;
                if (!spare.empty()) {
                    b.data = std::move(spare.back());
                    spare.pop_back();
                }
            }
            b.data.resize(blockSize);
            long n = 0;
            // The inner source may return short pieces, so they are gathered until the block is
            // full. This runs without the mutex, letting the reader drain queued blocks meanwhile.
            while (b.size < blockSize && (n = inner->read(b.data.data() + b.size, blockSize - b.size)) > 0)
                b.size += size_t(n);
            // With 4096-byte blocks, 10000 bytes give 4096, 4096 and a last block of 1808. 8192
            // bytes give two full blocks and then an empty last one, because the end shows only on
            // the next read.
            b.last = n <= 0;
            std::lock_guard lock(mutex);
            // The block is queued even on failure, so the bytes read before the error reach the
            // reader first.
            if (n < 0) {
                failed = true;
                error = inner->error();
            }
            ready.push_back(std::move(b));
            changed.notify_all();
            if (ready.back().last)
                return;
        }
    }
};

PipelinedSource::PipelinedSource(std::unique_ptr<ByteSource> inner, size_t blockSize, size_t depth)
    : s_(std::make_unique<State>())
{
    s_->inner = std::move(inner);
    s_->blockSize = std::max<size_t>(blockSize, 4096);
    // A depth of 0 would leave the worker waiting for room that never comes.
    s_->depth = std::max<size_t>(depth, 1);
    // Started last, because the worker uses the fields set above as soon as it runs.
    s_->worker = std::thread([this] { s_->run(); });
}

PipelinedSource::~PipelinedSource()
{
    {
        std::lock_guard lock(s_->mutex);
        s_->stop = true;
    }
    s_->changed.notify_all();
    // The worker notices stop only between blocks, so this may wait for the block being read. It
    // must come before the state is destroyed, which the worker still uses.
    s_->worker.join();
}

long PipelinedSource::read(char* dst, size_t cap)
{
    State& s = *s_;
    // A loop rather than a test, because the block fetched may be an empty last one; the next pass
    // then reports the end.
    while (s.offset == s.current.size) {
        if (s.finished || s.current.last) {
            s.finished = true;
            std::lock_guard lock(s.mutex);
            return s.failed ? -1 : 0;
        }
        std::unique_lock lock(s.mutex);
        // Skipped on the first call, when no block has been held yet.
        if (!s.current.data.empty())
            s.spare.push_back(std::move(s.current.data));
        s.changed.wait(lock, [&] { return !s.ready.empty() || s.dead; });
        if (s.ready.empty()) {
            s.finished = true;
            return -1;
        }
        s.current = std::move(s.ready.front());
        s.ready.pop_front();
        s.offset = 0;
        // Taking a block made room in the queue, so a worker waiting for it must be woken.
        s.changed.notify_all();
    }
    const size_t n = std::min(cap, s.current.size - s.offset);
    std::memcpy(dst, s.current.data.data() + s.offset, n);
    s.offset += n;
    return long(n);
}

QString PipelinedSource::error() const
{
    // Locked because the worker may be setting the text at this moment. It can already be present
    // while read is still giving out earlier blocks.
    std::lock_guard lock(s_->mutex);
    return s_->error;
}

bool ZipArchive::fail(const QString& message)
{
    error_ = message;
    // A failed open leaves no entries behind, so find cannot return one from a half-read
    // directory.
    entries_.clear();
    return false;
}

const char* ZipArchive::bytes(uint64_t at, size_t n, std::string& buf) const
{
    // Memory is returned in place and buf stays untouched; from a file, the result lives in buf
    // and ends with its next use. The range is not checked here, so callers must first make sure
    // that at + n lies within the archive.
    if (data_)
        return data_ + at;
    buf.resize(n);
    if (!readAt(fd_, at, buf.data(), n)) {
        readFailed_ = true;
        return nullptr;
    }
    return buf.data();
}

bool ZipArchive::open(const char* data, size_t size, const ZipLimits& limits)
{
    data_ = data;
    size_ = size;
    fd_ = -1;
    limits_ = limits;
    return parse();
}

bool ZipArchive::openFile(int fd, uint64_t size, const ZipLimits& limits)
{
    data_ = nullptr;
    size_ = size;
    fd_ = fd;
    limits_ = limits;
    return parse();
}

bool ZipArchive::parse()
{
    const uint64_t size = size_;
    const ZipLimits& limits = limits_;
    readFailed_ = false;
    entries_.clear();
    error_.clear();
    std::string headBuf, tailBuf, buf;
    // The test for 22 bytes, the length of an end record without a comment, also keeps size - 22
    // from wrapping below.
    const char* head = size < 22 ? nullptr : bytes(0, 2, headBuf);
    if (!head || std::memcmp(head, "PK", 2) != 0)
        return fail(kNotXlsx);

    // End of central directory record: the last one within the final 64 KiB.
    size_t eocd = std::string::npos;
    // The end record may be followed by a comment of up to 65535 bytes. For a size of 100000 the
    // search goes back to 34443; a small archive is searched from 0.
    const uint64_t lowest = size > 22 + 65535 ? size - 22 - 65535 : 0;
    // The tail searched, from `lowest` to the end; offsets below are the
    // archive's.
    const char* tail = bytes(lowest, size_t(size - lowest), tailBuf);
    if (!tail)
        return fail(kNotXlsx);
    // Runs backwards from size - 22 to lowest inclusive: for a size of 100, p starts at 79 and the
    // first position tested is 78. Comparing before the decrement lets it stop at 0 without
    // wrapping.
    for (uint64_t p = size - 22 + 1; p-- > lowest;) {
        if (le32(tail + (p - lowest)) == 0x06054b50) {
            eocd = size_t(p);
            break;
        }
    }
    if (eocd == std::string::npos)
        return fail(kNotXlsx);
    const char* const record = tail + (eocd - lowest);
    uint64_t count = le16(record + 10);
    uint64_t cdSize = le32(record + 12);
    uint64_t cdOffset = le32(record + 16);
    if (count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) {
        // Zip64: the locator stands just before the end record.
        const char* locator = eocd < 20 ? nullptr : bytes(eocd - 20, 20, buf);
        if (!locator || le32(locator) != 0x07064b50)
            return fail(damaged(QStringLiteral("zip64")));
        // Must be taken out of the locator before the next call of bytes, which may overwrite buf.
        const uint64_t at = le64(locator + 8);
        // Testing at > size first keeps the unsigned subtraction from wrapping.
        if (at > size || size - at < 56)
            return fail(damaged(QStringLiteral("zip64")));
        const char* record64 = bytes(at, 56, buf);
        if (!record64 || le32(record64) != 0x06064b50)
            return fail(damaged(QStringLiteral("zip64")));
        count = le64(record64 + 32);
        cdSize = le64(record64 + 40);
        cdOffset = le64(record64 + 48);
    }
    // Must precede the reserve below, which would otherwise allocate for whatever count the file
    // claims.
    if (count > limits.maxEntries)
        return fail(QStringLiteral("XLSX 파일의 항목이 너무 많습니다 (%1개, 최대 %2개)")
                        .arg(count).arg(limits.maxEntries));
    // Compared by subtraction, since the sum of two 64-bit values from the file could overflow.
    // With a size of 1000 and an offset of 900, a directory of 200 bytes is refused because only
    // 100 remain.
    if (cdOffset > size || cdSize > size - cdOffset)
        return fail(damaged(QStringLiteral("central directory")));

    entries_.reserve(size_t(count));
    const char* p = bytes(cdOffset, size_t(cdSize), buf);
    if (!p)
        return fail(damaged(QStringLiteral("central directory")));
    const char* end = p + cdSize;
    for (uint64_t i = 0; i < count; ++i) {
        if (end - p < 46 || le32(p) != 0x02014b50)
            return fail(damaged(QStringLiteral("central directory")));
        Entry e;
        e.flags = le16(p + 8);
        e.method = le16(p + 10);
        e.crc = le32(p + 16);
        e.compressedSize = le32(p + 20);
        e.size = le32(p + 24);
        const size_t nameLen = le16(p + 28), extraLen = le16(p + 30), commentLen = le16(p + 32);
        e.localHeaderOffset = le32(p + 42);
        // The fixed part is 46 bytes and the three variable parts follow it, so a 19-byte name
        // alone makes a record of 65. This check covers the name copy, the extra field walk and
        // the step to the next record.
        if (size_t(end - p) < 46 + nameLen + extraLen + commentLen)
            return fail(damaged(QStringLiteral("central directory")));
        e.name.assign(p + 46, nameLen);
        // Zip64 extra field: the values that read 0xFFFFFFFF follow in order.
        const char* x = p + 46 + nameLen;
        const char* xEnd = x + extraLen;
        while (xEnd - x >= 4) {
            const uint16_t id = le16(x), len = le16(x + 2);
            // A field that claims more than is left ends the walk; the entry keeps the values
            // found so far.
            if (size_t(xEnd - x - 4) < len)
                break;
            if (id == 0x0001) {
                const char* f = x + 4;
                const char* fEnd = f + len;
                // Moves on only when a value is taken. If size and offset read 0xFFFFFFFF but the
                // compressed size is 500, the first 8 bytes go to size and the next 8 to the
                // offset. The three calls must therefore keep their order.
                auto take = [&](uint64_t& v) {
                    if (v == 0xFFFFFFFF && fEnd - f >= 8) {
                        v = le64(f);
                        f += 8;
                    }
                };
                take(e.size);
                take(e.compressedSize);
                take(e.localHeaderOffset);
            }
            x += 4 + len;
        }
        p += 46 + nameLen + extraLen + commentLen;
        entries_.push_back(std::move(e));
    }
    return true;
}

const ZipArchive::Entry* ZipArchive::find(std::string_view name) const
{
    // An exact match anywhere wins over one that differs in case, hence two passes; among equals
    // the first in the directory is taken. The pointer refers into entries_ and is invalid after
    // the next open.
    for (const Entry& e : entries_)
        if (e.name == name)
            return &e;
    for (const Entry& e : entries_)
        if (equalsNoCase(e.name, name))
            return &e;
    return nullptr;
}

std::unique_ptr<ByteSource> ZipArchive::openEntry(const Entry& e, QString* error) const
{
    const QString name = QString::fromStdString(e.name);
    auto refuse = [&](const QString& message) -> std::unique_ptr<ByteSource> {
        if (error)
            *error = message;
        return nullptr;
    };
    // Bit 0 of the flags marks an encrypted entry.
    if (e.flags & 1)
        return refuse(QStringLiteral("암호가 걸린 XLSX 파일은 읽을 수 없습니다"));
    if (e.method != 0 && e.method != 8)
        return refuse(QStringLiteral("XLSX 파일의 압축 방식(%1)을 읽을 수 없습니다: %2").arg(e.method).arg(name));
    if (e.size > limits_.maxEntrySize)
        return refuse(QStringLiteral("XLSX 파일의 항목이 너무 큽니다: %1 (%2 바이트, 최대 256 MiB)")
                          .arg(name).arg(e.size));
    // Stored data is copied as it is, so both sizes must agree; read relies on this to have input
    // for each byte of the declared size.
    if (e.method == 0 && e.compressedSize != e.size)
        return refuse(damaged(name));
    // The zero test comes first to avoid dividing by zero. The quotient is a whole number:
    // 50000000 bytes from 100000 give 500. Sizes up to ratioFloor are exempt.
    if (e.size > limits_.ratioFloor
        && (e.compressedSize == 0 || e.size / e.compressedSize > limits_.maxRatio))
        return refuse(QStringLiteral("XLSX 파일의 압축 비율이 비정상적입니다 (zip bomb): %1").arg(name));
    const uint64_t at = e.localHeaderOffset;
    std::string buf;
    const char* local = at > size_ || size_ - at < 30 ? nullptr : bytes(at, 30, buf);
    if (!local || le32(local) != 0x04034b50)
        return refuse(damaged(name));
    // The local header has its own name and extra lengths, and the extra part may differ from the
    // directory's, so the start is computed from here. At offset 100 with a name of 19 and an
    // extra of 28 bytes, the data starts at 177.
    const uint64_t dataAt = at + 30 + le16(local + 26) + le16(local + 28);
    if (dataAt > size_ || e.compressedSize > size_ - dataAt)
        return refuse(damaged(name));
    return std::make_unique<EntrySource>(e, data_ ? data_ + dataAt : nullptr, fd_, dataAt, limits_);
}

bool ZipArchive::readEntry(const Entry& e, std::string* out, QString* error) const
{
    std::unique_ptr<ByteSource> src = openEntry(e, error);
    if (!src)
        return false;
    // openEntry has already checked the size against the limit, so this allocation is bounded. If
    // reading fails later, out keeps this length and whatever was read.
    out->resize(size_t(e.size));
    size_t have = 0;
    for (;;) {
        // Once out is full this asks for 0 bytes, and that last call is what makes the source
        // compare the CRC.
        const long n = src->read(out->data() + have, out->size() - have);
        if (n < 0) {
            if (error)
                *error = src->error();
            return false;
        }
        if (n == 0)
            break;
        have += size_t(n);
    }
    out->resize(have);
    return true;
}

} // namespace workbook
