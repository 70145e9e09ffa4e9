// Read-only access to compound files (the container of Excel 97-2003
// workbooks): header, sector allocation table (with its DIFAT extension),
// directory, mini stream.  The whole file is held by the caller; this class
// only looks at it and copies one stream out on request.
//
// Every sector index, chain and size taken from the file is checked against
// the file itself: a damaged or hostile file gives an error text, never a read
// outside the buffer, an endless loop or an allocation larger than the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cfb {

class CompoundFile {
public:
    // True when the bytes start with the compound-file signature.
    static bool hasSignature(const uint8_t *data, size_t size);

    // Reads the header, the allocation table and the directory.  The buffer
    // must outlive this object.  On failure error() says why.
    bool open(const uint8_t *data, size_t size);

    // Names of the top-level elements (children of the root storage), in
    // directory-tree order.
    std::vector<std::u16string> topLevelNames() const;

    // Index of the top-level stream with exactly this name, or -1.
    int findTopLevelStream(std::u16string_view name) const;

    // Copies the stream's bytes into `out`.  A chain that ends before the
    // stream's declared size gives what the chain holds.
    bool readStream(int entry, std::vector<uint8_t> &out);

    const std::string &error() const { return error_; }

private:
    struct Entry {
        std::u16string name;
        uint8_t type = 0;           // 1 storage, 2 stream, 5 root
        uint32_t left = 0, right = 0, child = 0;
        uint32_t start = 0;
        uint64_t size = 0;
    };

    bool fail(std::string text);
    const uint8_t *sector(uint32_t index) const;   // nullptr when outside
    size_t sectorBytes(uint32_t index) const;      // bytes present (last may be short)
    bool chain(uint32_t start, const std::vector<uint32_t> &table, uint64_t limit,
               std::vector<uint32_t> &out, const char *what);
    bool readRegular(uint32_t start, uint64_t size, std::vector<uint8_t> &out, const char *what);
    bool loadMiniStream();

    const uint8_t *data_ = nullptr;
    size_t size_ = 0;
    uint32_t sectorShift_ = 9;
    uint32_t sectorSize_ = 512;
    uint32_t sectorCount_ = 0;
    uint32_t miniCutoff_ = 4096;
    uint32_t firstMiniFat_ = 0;
    uint32_t miniFatCount_ = 0;
    bool version4_ = false;
    std::vector<uint32_t> fat_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> miniFat_;
    std::vector<uint8_t> miniStream_;
    bool miniLoaded_ = false;
    std::string error_;
};

} // namespace cfb
