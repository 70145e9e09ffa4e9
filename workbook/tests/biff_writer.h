// A small writer of BIFF8 record streams and compound files, for the tests
// and the benchmark generator only.  It writes records exactly as asked,
// including malformed ones, so that the reader's checks can be exercised.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace biff {

using Bytes = std::vector<uint8_t>;

void put8(Bytes& b, uint8_t v);
void put16(Bytes& b, uint16_t v);
void put32(Bytes& b, uint32_t v);
void putF64(Bytes& b, double v);
void putText(Bytes& b, const std::u16string& s);   // characters as UTF-16LE

// XLUnicodeString: 2-byte count (1-byte with shortCount), option byte,
// characters in one byte each when they all fit, else two.
Bytes xlString(const std::u16string& s, bool shortCount = false);

// RK values.
uint32_t rkInt(int32_t v, bool div100 = false);            // 30-bit integer
uint32_t rkDouble(double v, bool div100 = false);          // upper 30 bits of the double

struct SstString {
    std::u16string text;
    uint16_t runs = 0;        // rich-text runs written after the characters
    uint32_t extSize = 0;     // extension block written after the runs
};

class Stream {
public:
    Bytes data;

    size_t record(uint16_t id, const Bytes& body);   // returns the record's offset
    void bof(uint16_t type, uint16_t version = 0x0600);
    void eof();

    // Workbook globals.
    size_t boundSheet(const std::u16string& name, uint8_t state = 0, uint8_t type = 0);
    void setBoundSheetPosition(size_t recordOffset, uint32_t position);
    void xf(uint16_t format);
    void format(uint16_t index, const std::u16string& code);
    // SST with its CONTINUE records; a string's characters that run over a
    // body of maxBody bytes go on in the next CONTINUE with an option byte of
    // their own (one-byte characters when the chunk allows it).  Returns the
    // number of times the character width changed at a CONTINUE boundary.
    int sst(const std::vector<SstString>& strings, size_t maxBody = 8224);

    // Worksheet records.
    void dimension(uint32_t rows, uint16_t cols);
    void blank(uint16_t row, uint16_t col, uint16_t xf);
    void number(uint16_t row, uint16_t col, uint16_t xf, double v);
    void rk(uint16_t row, uint16_t col, uint16_t xf, uint32_t rk);
    void labelSst(uint16_t row, uint16_t col, uint16_t xf, uint32_t index);
    void boolErr(uint16_t row, uint16_t col, uint16_t xf, uint8_t value, bool error);
    // Cached results: a number, or a tagged result (0 string, 1 boolean,
    // 2 error, 3 empty) with its value byte.
    void formulaNumber(uint16_t row, uint16_t col, uint16_t xf, double v, const Bytes& tokens);
    void formulaTagged(uint16_t row, uint16_t col, uint16_t xf, uint8_t tag, uint8_t value, const Bytes& tokens);
    void string(const std::u16string& s);
    void shrFmla(uint16_t rowFirst, uint16_t rowLast, uint8_t colFirst, uint8_t colLast, const Bytes& tokens);
    void mulRk(uint16_t row, uint16_t firstCol, const std::vector<std::pair<uint16_t, uint32_t>>& xfRk);
    void mulBlank(uint16_t row, uint16_t firstCol, const std::vector<uint16_t>& xfs);
};

struct CfbStream {
    std::u16string name;
    Bytes data;
};

struct CfbOptions {
    bool fatCycle = false;       // the first big stream's last sector points back to its first
    bool miniFatCycle = false;   // the same in the mini allocation table
};

// A version 3 compound file (512-byte sectors) holding the streams at the
// top level; streams under 4,096 bytes go into the mini stream.
Bytes compoundFile(const std::vector<CfbStream>& streams, const CfbOptions& options = {});

// A plain workbook: globals with XFs 0..15 (style), 16 general, 17 date
// (format 14), 18 a custom FORMAT 164 "yyyy\-mm\-dd", one worksheet.
// Values: a text goes to the SST, a number becomes RK when it fits, else
// NUMBER.  `kind` per cell: 'e' empty, 's' text, 'n' number, 'd' date serial.
struct Cell {
    char kind = 'e';
    std::u16string text;
    double number = 0;
};
Bytes simpleWorkbook(const std::vector<std::vector<Cell>>& rows, const std::u16string& sheetName = u"Sheet1");

} // namespace biff
