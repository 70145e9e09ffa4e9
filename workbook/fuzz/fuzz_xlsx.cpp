// libFuzzer target for the XLSX reader.  The first byte chooses what the
// rest of the input is: a whole file (any bytes), or one part of an
// otherwise sound package (the worksheet, the shared strings, the styles,
// the workbook, the relationships), or a format code and a stored value.
// Parts go into a real zip so that the XML scanner and the cell rules are
// reached at once.
#include "workbook/number_format.h"
#include "workbook/xlsx_reader.h"

#include "workbook/tests/xlsx_fixture.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void readAll(const QByteArray& file, bool inPieces = false)
{
    workbook::XlsxReader reader;
    // Threads only where the pieces are to be tried: they make runs less
    // repeatable.
    reader.setThreaded(inPieces);
    reader.setPieceSize(64);
    if (!reader.openData(file))
        return;
    size_t total = 0;
    for (int i = 0; i < reader.cellCount(); ++i)
        total += size_t(reader.cell(i).text.size());
    total += size_t(reader.cellText(0, 0).size());
    total += size_t(reader.cellText(reader.rowCount() - 1, reader.columnCount() - 1).size());
    (void)total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int mode = data[0] % 8;
    if (mode == 0) {
        readAll(QByteArray(rest.data(), qsizetype(rest.size())));
        return 0;
    }
    if (mode == 6) {
        const size_t cut = rest.find('\n');
        const std::string code = rest.substr(0, cut);
        const std::string value = cut == std::string::npos ? std::string("1234.5") : rest.substr(cut + 1);
        std::string out;
        workbook::CustomFormat(workbook::normalizeFormatCode(code)).render(value, out);
        workbook::formatPercent(value, out);
        return 0;
    }
    auto parts = fixture::package(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>45000.5</v></c></row>",
        "<si><t>a</t></si>", "<numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd hh:mm\"/>",
        "<xf numFmtId=\"0\"/><xf numFmtId=\"164\"/>");
    static const char* const target[] = {"", "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml",
                                         "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "",
                                         "xl/worksheets/sheet1.xml"};
    parts[target[mode]] = rest;
    if (mode == 7) { // the sheet again, cut into small pieces read side by side
        std::vector<fixture::ZipEntry> entries;
        for (const auto& [name, body] : parts)
            entries.push_back({name, body, false});
        readAll(fixture::zip(entries), true);
        return 0;
    }
    std::vector<fixture::ZipEntry> entries;
    for (const auto& [name, body] : parts)
        entries.push_back({name, body, false});
    readAll(fixture::zip(entries));
    return 0;
}
