// Hand-made XLSX packages for the reader tests: a zip writer (stored or
// deflated entries, with sizes and flags that can be forged) and a minimal
// SpreadsheetML package whose parts a test can replace one by one.
#pragma once

#include <QByteArray>

#include <zlib.h>

#include <map>
#include <string>
#include <vector>

namespace fixture {

// One member of the archive that zip() builds. Name and data are written as given, so duplicate
// names and odd paths are possible.
struct ZipEntry {
    std::string name;
    std::string data;
    bool deflate = true;
    // Forged central-directory values (0: the true ones).
    uint64_t declaredSize = 0;
    // Goes into the local header as well as the central one, as declaredSize and flags do; the
    // compressed size stays the true one.
    uint32_t crc = 0;
    uint16_t flags = 0;
};

// Zip fields are little-endian. Higher bits are cut off without notice, so 65,536 is written as 0.
inline void put16(std::string& s, uint32_t v)
{
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}

inline void put32(std::string& s, uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// Gives the bare deflate stream that zip members hold: the negative window size leaves out the
// zlib header and checksum.
inline std::string deflateRaw(const std::string& in)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case, so the single deflate call with Z_FINISH below can
    // complete; the string is then cut to the bytes written.
    std::string out(deflateBound(&z, uLong(in.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

inline QByteArray zip(const std::vector<ZipEntry>& entries)
{
    std::string file, central;
    for (const ZipEntry& e : entries) {
        const std::string body = e.deflate ? deflateRaw(e.data) : e.data;
        // The checksum covers the uncompressed data, whichever way the body is stored.
        const uint32_t crc = e.crc ? e.crc
                                   : uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                    uInt(e.data.size())));
        const uint32_t size = uint32_t(e.declaredSize ? e.declaredSize : e.data.size());
        // Taken before the local header is appended, so that the central entry points at that
        // header.
        const uint32_t offset = uint32_t(file.size());
        // Both headers share the fields from the needed version to the extra length; the central
        // one has one more version in front and the comment, disk, attribute and offset fields
        // before the name.
        auto header = [&](std::string& s, bool isCentral) {
            put32(s, isCentral ? 0x02014b50 : 0x04034b50);
            if (isCentral)
                put16(s, 20);
            put16(s, 20);
            put16(s, e.flags);
            put16(s, e.deflate ? 8 : 0);
            put16(s, 0);
            // A DOS date with day 1 in the low bits and month 1 from bit 5 on, so 1 January 1980;
            // zero would name no valid day or month.
            put16(s, 0x21);
            put32(s, crc);
            put32(s, uint32_t(body.size()));
            put32(s, size);
            put16(s, uint32_t(e.name.size()));
            put16(s, 0);
            if (isCentral) {
                put16(s, 0);
                put16(s, 0);
                put16(s, 0);
                put32(s, 0);
                put32(s, offset);
            }
            s += e.name;
        };
        header(file, false);
        file += body;
        header(central, true);
    }
    const uint32_t cdOffset = uint32_t(file.size());
    file += central;
    put32(file, 0x06054b50);
    put16(file, 0);
    put16(file, 0);
    // Capped because the field has 16 bits: 70,000 entries write 65,535, where plain truncation
    // would give 4,464.
    put16(file, uint32_t(std::min<size_t>(entries.size(), 0xFFFF)));
    put16(file, uint32_t(std::min<size_t>(entries.size(), 0xFFFF)));
    put32(file, uint32_t(central.size()));
    put32(file, cdOffset);
    put16(file, 0);
    return QByteArray(file.data(), qsizetype(file.size()));
}

inline const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const char* const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The parts of a one-sheet package, by name; tests replace or add parts.
inline std::map<std::string, std::string> package(const std::string& sheetData,
                                                  const std::string& sharedStrings = {},
                                                  const std::string& numFmts = {},
                                                  const std::string& cellXfs = "<xf numFmtId=\"0\"/>")
{
    const std::string ns = std::string("xmlns=\"") + kMain + "\"";
    std::map<std::string, std::string> p;
    p["[Content_Types].xml"] = "<?xml version=\"1.0\"?><Types/>";
    p["_rels/.rels"] = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>")
                       + "<Relationships><Relationship Id=\"rId1\" Type=\"" + kRel
                       + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    p["xl/workbook.xml"] = "<workbook " + ns + " xmlns:r=\"" + kRel
                           + "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // The sharedStrings relationship is there even when no such part is added below, so a reader
    // then meets a target that does not exist.
    p["xl/_rels/workbook.xml.rels"] = std::string("<Relationships>") + "<Relationship Id=\"rId1\" Type=\"" + kRel
                                      + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                      + "<Relationship Id=\"rId2\" Type=\"" + kRel
                                      + "/styles\" Target=\"styles.xml\"/>" + "<Relationship Id=\"rId3\" Type=\""
                                      + kRel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    // The cellStyleXfs entry carries a date format (14) and stands before cellXfs; a reader that
    // counted it would shift the format index of the cells by one.
    p["xl/styles.xml"] = "<styleSheet " + ns + ">" + (numFmts.empty() ? "" : "<numFmts>" + numFmts + "</numFmts>")
                         + "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>" + cellXfs
                         + "</cellXfs></styleSheet>";
    if (!sharedStrings.empty())
        p["xl/sharedStrings.xml"] = "<sst " + ns + ">" + sharedStrings + "</sst>";
    p["xl/worksheets/sheet1.xml"] = "<worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>";
    return p;
}

inline QByteArray zip(const std::map<std::string, std::string>& parts)
{
    std::vector<ZipEntry> entries;
    // Only name and data are given, so each part is deflated with its true size and checksum, in
    // the map's order, sorted by part name.
    for (const auto& [name, data] : parts)
        entries.push_back({name, data});
    return zip(entries);
}

} // namespace fixture
