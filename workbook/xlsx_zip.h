// The zip container of an XLSX package, read in memory: the central
// directory is parsed here and parts are inflated with zlib as they are read.
// Nothing is ever written to disk, so an entry name such as "../../x" is only
// a name.  Hostile archives are refused with a message: more than 10,000
// entries, an entry over 256 MiB uncompressed, an inflate ratio that only a
// zip bomb has, sizes that do not match, unknown compression, encryption.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace workbook {

// The CRC-32 of zip entries (the same value as zlib's crc32(crc, p, n)):
// folded with carry-less multiplication where the processor has it, which
// is several times faster than zlib's table method on large parts.
uint32_t zipCrc32(uint32_t crc, const char* p, size_t n);

// A stream of bytes read piece by piece (an inflating zip entry, a buffer).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to cap bytes to dst; returns how many, 0 at the end, -1 on
    // failure (error() then says why).
    virtual long read(char* dst, size_t cap) = 0;
    virtual QString error() const { return {}; }
    // How many bytes are still to come, when that is known in advance.
    static constexpr uint64_t kUnknown = ~uint64_t(0);
    virtual uint64_t bytesLeft() const { return kUnknown; }
};

class MemorySource : public ByteSource {
public:
    MemorySource(const char* data, size_t size) : p_(data), end_(data + size) {}
    long read(char* dst, size_t cap) override;
    uint64_t bytesLeft() const override { return uint64_t(end_ - p_); }

private:
    const char* p_;
    const char* end_;
};

// Reads another source ahead on a worker thread, in blocks, so that
// inflating a part and scanning it run side by side.
class PipelinedSource : public ByteSource {
public:
    explicit PipelinedSource(std::unique_ptr<ByteSource> inner, size_t blockSize = size_t(1) << 20,
                             size_t depth = 4);
    ~PipelinedSource() override;
    long read(char* dst, size_t cap) override;
    QString error() const override;

private:
    struct State;
    std::unique_ptr<State> s_;
};

struct ZipLimits {
    size_t maxEntries = 10000;
    uint64_t maxEntrySize = uint64_t(256) << 20;
    // Uncompressed size over compressed size above which an entry (larger
    // than ratioFloor) is taken for a zip bomb.
    uint64_t maxRatio = 500;
    uint64_t ratioFloor = uint64_t(1) << 20;
};

class ZipArchive {
public:
    struct Entry {
        std::string name;
        uint16_t flags = 0;
        uint16_t method = 0;
        uint32_t crc = 0;
        uint64_t compressedSize = 0;
        uint64_t size = 0;
        uint64_t localHeaderOffset = 0;
    };

    // Reads the central directory of the archive held in data (which must
    // outlive the archive).  False with error() set when it is not a zip or
    // breaks a limit.
    bool open(const char* data, size_t size, const ZipLimits& limits = {});
    // The same for an archive read from an open file descriptor of a file of
    // `size` bytes, which must stay open while entries are read: only the
    // central directory is held in memory, and entries read their
    // compressed bytes from the file a block at a time.  A read that comes
    // up short (the file shrank) sets readFailed().
    bool openFile(int fd, uint64_t size, const ZipLimits& limits = {});
    bool readFailed() const { return readFailed_; }
    QString error() const { return error_; }

    const std::vector<Entry>& entries() const { return entries_; }
    // The entry of a part name: exact match first, then without regard to
    // ASCII case (part names are case-insensitive); nullptr when absent.
    const Entry* find(std::string_view name) const;

    // A source that inflates the entry as it is read, checking its size and
    // checksum; nullptr with *error set when the entry cannot be read.
    std::unique_ptr<ByteSource> openEntry(const Entry& entry, QString* error) const;
    // The whole entry in memory.
    bool readEntry(const Entry& entry, std::string* out, QString* error) const;

private:
    bool fail(const QString& message);
    bool parse();
    // n bytes of the archive from offset `at` (which the caller has checked
    // to lie within it): in place, or read from the file into buf; nullptr
    // when the file gave fewer.
    const char* bytes(uint64_t at, size_t n, std::string& buf) const;

    const char* data_ = nullptr;
    uint64_t size_ = 0;
    int fd_ = -1;
    mutable bool readFailed_ = false;
    ZipLimits limits_;
    std::vector<Entry> entries_;
    QString error_;
};

} // namespace workbook
