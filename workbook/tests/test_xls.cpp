// The XLS reader on workbooks written by the test writer: cell texts through
// the compound file (regular sectors and mini stream) and as a bare stream,
// shared strings split by CONTINUE, shared formulas, and damaged files.
#include "workbook/cell_text.h"
#include "workbook/tests/biff_writer.h"
#include "workbook/workbook.h"
#include "workbook/xls_reader.h"

#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <QTest>

using namespace workbook;
using biff::Bytes;

namespace {

QByteArray toQ(const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); }

// Both strings are longer than the 40-byte bodies used in writeGlobals(), so their characters run
// over CONTINUE boundaries: this one starts narrow and turns wide, the next does the reverse.
const std::u16string kLatinThenHangul = std::u16string(45, u'a') + u"가나다라마바사";
const std::u16string kHangulThenLatin = std::u16string(30, u'한') + u"abcdefghijklmnopqrstuvwxyz0123456789";

// Globals: XF 0..15 general, 16 general, 17 date (14), 18 FORMAT 164 date
// code (the first FORMAT record), 19 FORMAT 165 number code, 20 FORMAT 166
// "0.00".
void writeGlobals(biff::Stream& s, int* switches = nullptr)
{
    // The order of the calls here fixes the XF, string and sheet numbers used throughout the
    // tests.
    s.bof(0x0005);
    // The FORMAT records are deliberately not in index order: taken by position, XF 19 would get
    // "0.00" instead of "#,##0".
    s.format(164, u"yyyy\\-mm\\-dd");
    s.format(166, u"0.00");
    s.format(165, u"#,##0");
    for (int i = 0; i < 17; ++i)
        s.xf(0);
    s.xf(14);
    s.xf(164);
    s.xf(165);
    s.xf(166);
    // The positions stay 0, so sheets must be matched to substreams in another way. Type 2 makes
    // the second entry a chart.
    s.boundSheet(u"Sheet1");
    s.boundSheet(u"Chart1", 0, 2);
    s.boundSheet(u"Sheet2");
    // With 40-byte bodies the second string has room for 21 narrow characters in the first body
    // and goes on wide in the next. The third begins wide and turns narrow for its last 22
    // characters. That makes two switches.
    const int n = s.sst({{u"plain"}, {kLatinThenHangul}, {kHangulThenLatin}, {u"rich", 3, 10}, {u"고객명"}, {u""}},
                        40);
    if (switches)
        *switches = n;
    s.eof();
}

// A chart substream, with a nested one inside to check the counting.
void writeChart(biff::Stream& s)
{
    // The first eof() closes the inner chart and the second the outer one. A reader that stops at
    // the first would meet the 0x1003 record outside a chart.
    s.bof(0x0020);
    s.record(0x1001, {0, 0});
    s.bof(0x0020);
    s.record(0x1002, Bytes(16, 0));
    s.eof();
    s.record(0x1003, {1, 2, 3});
    s.eof();
}

// The substreams are globals, a chart, the main worksheet and a second worksheet. With big set,
// 300 extra NUMBER records of 18 bytes add 5,400 bytes and push the stream over the 4,096-byte
// limit of the mini stream.
Bytes fixtureStream(bool big, int* switches = nullptr)
{
    biff::Stream s;
    writeGlobals(s, switches);
    writeChart(s);
    s.bof(0x0010);
    // Claims far more rows than the sheet holds; places() expects 8, so the row count must come
    // from the cells.
    s.dimension(2000, 20);
    // The last argument is an index into the string list of writeGlobals().
    s.labelSst(0, 0, 16, 0);
    s.labelSst(0, 1, 16, 1);
    s.labelSst(0, 2, 16, 2);
    s.labelSst(0, 3, 16, 3);
    s.labelSst(0, 4, 16, 4);
    s.labelSst(0, 5, 16, 5);
    s.rk(1, 0, 16, biff::rkInt(1234));
    s.rk(1, 1, 16, biff::rkInt(-5));
    s.rk(1, 2, 16, biff::rkDouble(1.5));
    // Hundredths: the integer 12345 reads as 123.45, and the double 1234.0 on the next line as
    // 12.34.
    s.rk(1, 3, 16, biff::rkInt(12345, true));
    s.rk(1, 4, 16, biff::rkDouble(1234.0, true));
    s.number(1, 5, 16, 1234567.891);
    s.number(1, 6, 16, 0.1);
    // Has more digits than the general text keeps; cellTexts() expects 15 of them,
    // 1.23456789012346E16.
    s.number(1, 7, 16, 12345678901234567.0);
    s.number(1, 8, 19, 1234.5);   // custom number format: general text
    // One record fills columns 1 to 3, each with its own XF, so the last value reads as a date
    // while the others stay numbers.
    s.mulRk(2, 1, {{16, biff::rkInt(7)}, {16, biff::rkDouble(2.5)}, {17, biff::rkInt(45000)}});
    s.mulBlank(2, 4, {16, 16, 16});
    s.rk(3, 0, 17, biff::rkInt(45000));                    // built-in date
    s.rk(3, 1, 16, biff::rkInt(45000));                    // general
    s.number(3, 2, 18, 45000);                             // custom date code
    s.number(3, 3, 17, 0.5);                               // time only
    s.number(3, 4, 17, 45000.75);                          // date and time
    s.number(3, 5, 20, 45000);                             // "0.00": not a date
    // The tokens hold the same number as the cached result: 0x1F followed by the eight bytes of
    // 42.5.
    s.formulaNumber(4, 0, 16, 42.5, {0x1F, 0, 0, 0, 0, 0, 0x40, 0x45, 0x40});
    // Tag 0 announces a text, which the STRING record right after it delivers.
    s.formulaTagged(4, 1, 16, 0, 0, {0x17, 3, 0, 'a', 'b', 'c'});
    s.string(u"계산된 글");
    s.formulaTagged(4, 2, 16, 1, 1, {0x1D, 1});
    s.formulaTagged(4, 3, 16, 1, 0, {0x1D, 0});
    s.formulaTagged(4, 4, 16, 2, 0x07, {0x1C, 0x07});
    s.formulaTagged(4, 5, 16, 3, 0, {0x17, 0, 0});
    // The next record is another formula, not a STRING, so the text stays empty.
    s.formulaTagged(4, 8, 16, 0, 0, {0x17, 0, 0});          // string result without its STRING
    s.formulaNumber(4, 6, 17, 45000, {0x1E, 0xC8, 0xAF});  // formula results are not dates
    s.formulaTagged(4, 7, 16, 0, 0, {0x01, 4, 0, 7, 0});   // array formula: ARRAY, then STRING
    // The ARRAY record stands between the formula and its STRING; the reader must still join the
    // text to cell (4, 7).
    s.record(0x0221, {4, 0, 4, 0, 7, 7, 0, 0, 0, 0, 0, 0, 3, 0, 0x1E, 1, 0});
    s.string(u"배열");
    s.boolErr(5, 0, 16, 1, false);
    s.boolErr(5, 1, 16, 0, false);
    // The last code, 0x63, is not a known error and is expected to read as "#NULL!".
    const uint8_t errors[] = {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A, 0x63};
    for (int i = 0; i < 8; ++i)
        s.boolErr(5, uint16_t(2 + i), 16, errors[i], true);
    // An embedded chart inside the sheet.
    writeChart(s);
    s.blank(6, 0, 16);
    s.rk(6, 1, 16, biff::rkInt(1));
    s.rk(6, 1, 16, biff::rkInt(2));                        // same place again: the later counts
    // Because row 7 comes before the last cell of row 6, file order ends at (6, 9);
    // commonInterface() relies on that.
    s.labelSst(7, 3, 16, 0);                               // rows out of order
    s.rk(6, 9, 16, biff::rkInt(9));
    // Rows 100 to 399, so the big fixture has 400 rows and its last text is "399.25".
    if (big)
        for (uint16_t r = 100; r < 400; ++r)
            s.number(r, 0, 16, r + 0.25);
    s.eof();
    s.bof(0x0010);
    s.rk(0, 0, 16, biff::rkInt(77));
    s.eof();
    return s.data;
}

// "bare" gives the stream without a container, "regular" the big fixture, and another kind the
// small one, which goes into the mini stream. The 40-byte and 5,000-byte companions keep both
// storages in use in either container.
QByteArray container(const QString& kind)
{
    if (kind == "bare")
        return toQ(fixtureStream(false));
    const Bytes stream = fixtureStream(kind == "regular");
    return toQ(biff::compoundFile({{u"\x01CompObj", Bytes(40, 1)}, {u"Workbook", stream}, {u"\x05SummaryInformation", Bytes(5000, 2)}}));
}

// Puts the given records into a single worksheet behind the usual globals, so XF 16 to 20 and
// string indexes 0 to 5 are available.
Bytes wrapCells(const std::function<void(biff::Stream&)>& cells)
{
    biff::Stream s;
    writeGlobals(s);
    s.bof(0x0010);
    cells(s);
    s.eof();
    return s.data;
}

} // namespace

// Qt Test runs the private slots as tests in the order declared, and a slot ending in _data
// supplies the rows for the test of the same name. Fixtures come from the helpers above, and each
// test opens its own file object, so no state passes from one test to the next.
class TestXls : public QObject {
    Q_OBJECT

private slots:
    void cellTexts_data();
    void cellTexts();
    void containers();
    void places();
    void sparseSheet();
    void sharedFormulas();
    void numberTexts();
    void failures_data();
    void failures();
    void fileErrors();
    void commonInterface();
    void hiddenSheets_data();
    void hiddenSheets();
};

// Positions and texts mirror the records of fixtureStream(); a change there needs the matching row
// here.
void TestXls::cellTexts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");

    struct Case { const char* name; int row; int col; QString text; };
    const Case cases[] = {
        {"sst plain", 0, 0, "plain"},
        {"sst 1-byte then 2-byte across CONTINUE", 0, 1, QString::fromStdU16String(kLatinThenHangul)},
        {"sst 2-byte then 1-byte across CONTINUE", 0, 2, QString::fromStdU16String(kHangulThenLatin)},
        {"sst runs and extension across CONTINUE", 0, 3, "rich"},
        {"sst after rich string", 0, 4, "고객명"},
        {"sst empty string", 0, 5, ""},
        {"rk integer", 1, 0, "1234"},
        {"rk negative integer", 1, 1, "-5"},
        {"rk float", 1, 2, "1.5"},
        {"rk integer / 100", 1, 3, "123.45"},
        {"rk float / 100", 1, 4, "12.34"},
        {"number", 1, 5, "1234567.891"},
        {"number 0.1", 1, 6, "0.1"},
        {"number 17 digits", 1, 7, "1.23456789012346E16"},
        {"number under custom number code", 1, 8, "1234.5"},
        {"mulrk first", 2, 1, "7"},
        {"mulrk float", 2, 2, "2.5"},
        {"mulrk date xf", 2, 3, "2023-03-15"},
        {"mulblank", 2, 5, ""},
        {"date format 14", 3, 0, "2023-03-15"},
        {"date value, general format", 3, 1, "45000"},
        {"custom date code in the first FORMAT record", 3, 2, "2023-03-15"},
        {"time below 1", 3, 3, "12:00:00"},
        {"date and time", 3, 4, "2023-03-15 18:00:00"},
        {"custom number code", 3, 5, "45000"},
        {"formula number", 4, 0, "42.5"},
        {"formula string", 4, 1, "계산된 글"},
        {"formula true", 4, 2, "True"},
        {"formula false", 4, 3, "False"},
        {"formula error", 4, 4, ""},
        {"formula empty", 4, 5, ""},
        {"formula string result without STRING", 4, 8, ""},
        {"formula date-styled number", 4, 6, "45000"},
        {"array formula string after ARRAY", 4, 7, "배열"},
        {"boolerr true", 5, 0, "true"},
        {"boolerr false", 5, 1, "false"},
        {"error #NULL!", 5, 2, "#NULL!"},
        {"error #DIV/0!", 5, 3, "#DIV/0!"},
        {"error #VALUE!", 5, 4, "#VALUE!"},
        {"error #REF!", 5, 5, "#REF!"},
        {"error #NAME?", 5, 6, "#NAME?"},
        {"error #NUM!", 5, 7, "#NUM!"},
        {"error #N/A", 5, 8, "#N/A"},
        {"error unknown code", 5, 9, "#NULL!"},
        {"blank", 6, 0, ""},
        {"later record at the same place", 6, 1, "2"},
        {"after embedded chart", 6, 9, "9"},
        {"row out of order", 7, 3, "plain"},
    };
    // Each case runs once per storage, so a failure under one kind alone points to the container
    // and not to the cell record.
    for (const char* kind : {"mini", "regular", "bare"})
        for (const Case& c : cases)
            QTest::addRow("%s: %s", kind, c.name) << QString(kind) << c.row << c.col << c.text;
}

// Opens the workbook anew for every row. The sheet and cell pointers come from the file object,
// and the cell is checked before it is dereferenced.
void TestXls::cellTexts()
{
    QFETCH(QString, kind);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, text);

    TxlsFile file;
    QVERIFY2(file.openData(container(kind)), qPrintable(file.errorMessage()));
    QVERIFY(file.loaded());
    QCOMPARE(file.worksheetCount(), 2);   // the chart sheet is no worksheet
    const TxlsWorkSheet* sheet = file.worksheet(0);
    const TbiffCell* cell = sheet->cell(row, col);
    QVERIFY(cell);
    QCOMPARE(sheet->cellText(*cell), text);
}

void TestXls::containers()
{
    // The writer really switched widths and really used both storages.
    int switches = 0;
    fixtureStream(false, &switches);
    // Both long strings must have changed width, or the CONTINUE cases in cellTexts() would pass
    // without testing it.
    QVERIFY(switches >= 2);
    // These sizes decide which storage the container uses. If the small fixture grew past 4,096
    // bytes, the "mini" cases would quietly move to regular sectors.
    QVERIFY(fixtureStream(false).size() < 4096);
    QVERIFY(fixtureStream(true).size() > 4096);

    TxlsFile file;
    QVERIFY(file.openData(container("regular")));
    QCOMPARE(file.worksheet(0)->rowCount(), 400);
    QCOMPARE(file.worksheet(0)->cellText(*file.worksheet(0)->cell(399, 0)), QString("399.25"));
    QCOMPARE(file.worksheet(1)->cellText(*file.worksheet(1)->cell(0, 0)), QString("77"));
    // The chart sheet keeps its BOUNDSHEET entry although it does not count as a worksheet.
    QCOMPARE(file.workbook().globals.boundSheets.size(), size_t(3));

    // A stream of 7.4 MB needs more than the header's 109 allocation-table
    // sectors: the rest are listed in DIFAT sectors.
    const Bytes large = wrapCells([](biff::Stream& s) {
        // One cell before the filler and one after it: reading the second proves that the chain
        // was followed to its end.
        s.rk(0, 0, 16, biff::rkInt(5));
        // 900 records of 8,228 bytes make about 14,460 sectors, more than the 109 * 128 = 13,952
        // entries reachable from the header alone.
        for (int i = 0; i < 900; ++i)
            s.record(0x00EF, Bytes(8224, uint8_t(i)));
        s.rk(1, 0, 16, biff::rkInt(6));
    });
    const Bytes cfb = biff::compoundFile({{u"Workbook", large}});
    // The low byte of the count is enough here, since one DIFAT sector covers up to 236 table
    // sectors.
    QVERIFY(cfb[72] > 0);   // DIFAT sector count
    QVERIFY(file.openData(toQ(cfb)));
    QCOMPARE(file.worksheet(0)->cellText(*file.worksheet(0)->cell(1, 0)), QString("6"));

    // A mini-stream cutoff beyond every stream and a stream size of almost
    // 4 GiB: the stream is read from the (empty) mini stream, nothing is
    // allocated for the declared size, and no worksheet comes out.
    Bytes cutoff = biff::compoundFile({{u"Workbook", fixtureStream(true)}});
    // Bytes 56 to 59 of the header hold the cutoff, which becomes 0xFFFFFFFF.
    for (int i = 56; i < 60; ++i)
        cutoff[size_t(i)] = 0xFF;
    const std::u16string name = u"Workbook";
    // Searches for the name as raw UTF-16 bytes. A directory entry begins with its name, so the
    // match is the start of the entry.
    const auto at = std::search(cutoff.begin(), cutoff.end(), reinterpret_cast<const uint8_t*>(name.data()),
                                reinterpret_cast<const uint8_t*>(name.data() + name.size()));
    QVERIFY(at != cutoff.end());
    // The size field lies 120 bytes into the entry; the loop writes F0 F1 F2 F3, that is
    // 0xF3F2F1F0.
    for (int i = 0; i < 4; ++i)
        *(at + 120 + i) = 0xF0 | uint8_t(i);
    QVERIFY(file.openData(toQ(cutoff)));
    QCOMPARE(file.worksheetCount(), 0);
    // The two layers differ here: TxlsFile opens the workbook with no worksheets, while the common
    // reader treats that as a failure.
    const auto reader = createXlsReader();
    QVERIFY(!reader->openData(toQ(cutoff)));
    QCOMPARE(reader->errorMessage(), QString("XLS 파일에 읽을 워크시트가 없습니다"));
}

void TestXls::places()
{
    TxlsFile file;
    QVERIFY(file.openData(container("mini")));
    const TxlsWorkSheet* sheet = file.worksheet(0);
    // The highest row with a cell is 7, hence 8 rows, in spite of the 2000 in the DIMENSION
    // record.
    QCOMPARE(sheet->rowCount(), 8);
    QString error;
    // A place outside the sheet's limits gives null with a message. A valid place without a cell,
    // further down, gives null and clears the message left by the earlier calls.
    QVERIFY(!sheet->cell(65536, 0, &error));
    QCOMPARE(error, QString("Invalid Row (65536)"));
    QVERIFY(!sheet->cell(-1, 0, &error));
    QCOMPARE(error, QString("Invalid Row (-1)"));
    QVERIFY(!sheet->cell(0, 256, &error));
    QCOMPARE(error, QString("Invalid Column (256)"));
    QVERIFY(!sheet->cell(100, 0, &error));
    QVERIFY(error.isEmpty());
    // Row 2 does have cells, but its first record starts at column 1.
    QVERIFY(!sheet->cell(2, 0));                          // no cell there

    const TbiffCell* text = sheet->cell(0, 0);
    QCOMPARE(sheet->cellKind(*text), TxlsCellKind::Text);
    // The failed conversion names the cell in A1 style: row 0, column 0 is "A1".
    QVERIFY(!sheet->asFloat(*text, &error));
    QCOMPARE(error, QString("Cannot access cell 'A1' as type Float"));
    QCOMPARE(sheet->cellKind(*sheet->cell(3, 0)), TxlsCellKind::Date);
    // The fraction .75 of a day is 18:00, and 45000 is 2023-03-15.
    QCOMPARE(sheet->asDateTime(*sheet->cell(3, 4))->toString(Qt::ISODate), QString("2023-03-15T18:00:00"));
    QCOMPARE(*sheet->asBoolean(*sheet->cell(5, 0)), true);
    // Being a formula and having a kind are separate: this cell is a formula whose cached result
    // makes it Text.
    QVERIFY(sheet->isFormula(*sheet->cell(4, 1)));
    QCOMPARE(sheet->cellKind(*sheet->cell(4, 1)), TxlsCellKind::Text);
}

void TestXls::sparseSheet()
{
    // The far corner of the sheet holds one cell: nothing grows with its place.
    const Bytes stream = wrapCells([](biff::Stream& s) {
        s.dimension(65536, 256);
        s.rk(65535, 255, 16, biff::rkInt(1));
        // The three cells would take columns 65534, 65535 and 65536. The writer's last-column
        // field has 16 bits and wraps to 0, so it does not match the number of values in the body.
        s.mulRk(65535, 65534, {{16, biff::rkInt(1)}, {16, biff::rkInt(2)}, {16, biff::rkInt(3)}});
    });
    TxlsFile file;
    QVERIFY(file.openData(toQ(stream)));
    const TxlsWorkSheet* sheet = file.worksheet(0);
    // A count of 65,536 rows goes with just three stored cells: the one at column 255 and the
    // first two of the MULRK.
    QCOMPARE(sheet->rowCount(), 65536);
    QCOMPARE(sheet->cells().size(), size_t(3));          // the column past 65535 is dropped
    QCOMPARE(sheet->cellText(*sheet->cell(65535, 255)), QString("1"));
}

void TestXls::sharedFormulas()
{
    // B1:B3 share "A(row) + 1"; B2 refers to it.  The joined stream of B2
    // refers to A2; an array formula's reference does not need a SHRFMLA.
    const Bytes stream = wrapCells([](biff::Stream& s) {
        // Token 0x01 points to the anchor cell, here row 0, column 1, under which the shared
        // formula is filed.
        const biff::Bytes exp = {0x01, 0, 0, 1, 0};
        s.formulaNumber(0, 1, 16, 2, exp);
        // The reference token 0x2C holds offsets: row 0 and a column byte of 0xFF, which is -1,
        // with 0xC0 marking both as relative. After it come the integer 1 (0x1E) and the addition
        // (0x03).
        s.shrFmla(0, 2, 1, 1, {0x2C, 0, 0, 0xFF, 0xC0, 0x1E, 1, 0, 0x03});
        s.formulaNumber(1, 1, 16, 3, exp);
        // The same token 0x01, but followed by an ARRAY record instead of a SHRFMLA; the file must
        // open all the same.
        s.formulaNumber(5, 5, 16, 9, {0x01, 5, 0, 5, 0});
        s.record(0x0221, {5, 0, 5, 0, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0});
    });
    TxlsFile file;
    QVERIFY2(file.openData(toQ(stream)), qPrintable(file.errorMessage()));
    const TxlsWorkSheet* sheet = file.worksheet(0);
    QCOMPARE(sheet->cellText(*sheet->cell(1, 1)), QString("3"));
    const QByteArray joined = sheet->sharedFormulaTokens(1, 1);
    // For B2 at (1, 1) the offsets resolve to row 1, column 0, so 0x2C becomes 0x24 with 01 00 and
    // 00 C0; the remaining tokens are copied unchanged.
    QCOMPARE(joined.toHex(), QByteArray("240100" "00c0" "1e0100" "03"));
}

void TestXls::numberTexts()
{
    // Whole numbers at the edges of the digit count, fractions and huge
    // values: as a NUMBER cell and as a formula's result, each reads as the
    // general text of the number.
    struct Case { double value; const char* text; };
    // Fifteen digits is the edge: 999999999999999 is written out, while 1e15 takes the exponent
    // form. 4294967296 and -2147483649 lie just outside the 32-bit ranges and would expose a
    // conversion through a 32-bit integer.
    const Case cases[] = {
        {0, "0"}, {-0.0, "0"}, {1, "1"}, {-1, "-1"}, {10, "10"}, {-1000, "-1000"},
        {123456789, "123456789"}, {999999999999999, "999999999999999"},
        {-999999999999999, "-999999999999999"}, {1e15, "1E15"}, {-1e15, "-1E15"},
        {9007199254740993.0, "9.00719925474099E15"}, {1e20, "1E20"}, {0.5, "0.5"}, {-2.25, "-2.25"},
        {123.45, "123.45"}, {1e-5, "1E-5"}, {4294967296.0, "4294967296"}, {-2147483649.0, "-2147483649"},
    };
    const int n = int(std::size(cases));
    const Bytes stream = wrapCells([&](biff::Stream& s) {
        for (int i = 0; i < n; ++i) {
            s.number(uint16_t(i), 0, 16, cases[i].value);
            // The tokens hold the constant 1 whatever the value is, so the expected text can come
            // only from the cached result.
            s.formulaNumber(uint16_t(i), 1, 16, cases[i].value, {0x1E, 1, 0});
        }
    });
    TxlsFile file;
    QVERIFY2(file.openData(toQ(stream)), qPrintable(file.errorMessage()));
    const TxlsWorkSheet* sheet = file.worksheet(0);
    for (int i = 0; i < n; ++i)
        for (int col = 0; col < 2; ++col) {
            const TbiffCell* cell = sheet->cell(i, col);
            QVERIFY(cell);
            QCOMPARE(sheet->cellText(*cell), QString::fromLatin1(cases[i].text));
            // Checks the cell text against the shared number formatter as well, so that the two
            // cannot drift apart unnoticed.
            QCOMPARE(sheet->cellText(*cell), generalNumberText(cases[i].value));
        }
}

void TestXls::failures_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    const QString invalid = "Error reading Excel records. File invalid";

    const Bytes good = fixtureStream(true);
    // Leaves one byte of the last four-byte EOF record, so the stream ends within a record header.
    Bytes truncated(good.begin(), good.end() - 3);
    QTest::newRow("truncated record") << toQ(truncated) << invalid;

    // Removes the whole EOF record, so the stream ends cleanly between records but with the
    // worksheet still open.
    Bytes noEof(good.begin(), good.end() - 4);   // the second sheet's EOF is gone
    QTest::newRow("stream ends inside a worksheet") << toQ(noEof) << invalid;

    // Needs the big fixture, because fatCycle acts on streams in regular sectors; the mini case
    // below uses the small one for the same reason.
    QTest::newRow("FAT cycle")
        << toQ(biff::compoundFile({{u"Workbook", good}}, {true, false})) << "sector chain loops";
    QTest::newRow("mini FAT cycle")
        << toQ(biff::compoundFile({{u"Workbook", fixtureStream(false)}}, {false, true})) << "sector chain loops";

    Bytes header = biff::compoundFile({{u"Workbook", good}});
    // Keeps the 512-byte header and 188 bytes of the first sector.
    header.resize(700);
    QTest::newRow("compound file cut short") << toQ(header) << "XLS 파일이 손상되었습니다";
    Bytes badDir = biff::compoundFile({{u"Workbook", good}});
    // Bytes 48 to 51 hold the directory's first sector, which becomes 0xFFF0, far beyond the few
    // sectors of this file.
    badDir[48] = 0xF0; badDir[49] = 0xFF; badDir[50] = 0;
    QTest::newRow("directory sector out of range") << toQ(badDir) << "sector index out of range";

    biff::Stream biff5;
    biff5.bof(0x0005, 0x0500);
    biff5.eof();
    QTest::newRow("BIFF5 version") << toQ(biff5.data) << "File is saved with an invalid Excel version";

    // The length is given because the data contains zero bytes, at which a plain C string would
    // end.
    QTest::newRow("not a BOF first") << QByteArray("\x01\x02\x00\x00garbage", 11) << invalid;

    // The table has six strings, so index 6 is the first one past its end.
    QTest::newRow("LABELSST index beyond the table")
        << toQ(wrapCells([](biff::Stream& s) { s.labelSst(0, 0, 16, 6); })) << invalid;
    QTest::newRow("STRING before any FORMULA")
        << toQ(wrapCells([](biff::Stream& s) { s.string(u"x"); })) << invalid;
    // The formula does expect a text, but the RK cell in between ends its claim to the STRING
    // record.
    QTest::newRow("STRING after a number cell")
        << toQ(wrapCells([](biff::Stream& s) {
               s.formulaTagged(0, 0, 16, 0, 0, {0x17, 0, 0});
               s.rk(0, 1, 16, biff::rkInt(1));
               s.string(u"x");
           }))
        << invalid;
    // A NUMBER body takes 14 bytes, six for the cell and eight for the value; this one has seven.
    QTest::newRow("NUMBER body too short")
        << toQ(wrapCells([](biff::Stream& s) { s.record(0x0203, {0, 0, 0, 0, 0, 0, 1}); }))
        << "Record with ID 0x203 is invalid";
    QTest::newRow("MULRK body too short")
        << toQ(wrapCells([](biff::Stream& s) { s.record(0x00BD, {0, 0, 0}); })) << "Record with ID 0xBD is invalid";
    QTest::newRow("BOF inside the globals")
        << toQ([] { biff::Stream s; s.bof(0x0005); s.bof(0x0010); s.eof(); s.eof(); return s.data; }())
        << invalid;

    biff::Stream sstShort;
    sstShort.bof(0x0005);
    // The table claims 0xFFFFFFFF strings but holds one, so reading must stop at the end of the
    // data and not follow the count.
    sstShort.record(0x00FC, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 'a', 'b', 'c'});
    sstShort.eof();
    QTest::newRow("SST count beyond its data") << toQ(sstShort.data) << "Error reading record";

    biff::Stream sstChars;
    sstChars.bof(0x0005);
    // Declares 0x7FFF wide characters; the SST record holds one and the CONTINUE record one more
    // before the chain ends.
    sstChars.record(0x00FC, {1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0x7F, 1, 'a', 0});
    sstChars.record(0x003C, {1, 'b', 0});
    sstChars.eof();
    QTest::newRow("string longer than its CONTINUE chain") << toQ(sstChars.data) << "Error reading record";

    biff::Stream sstExt;
    sstExt.bof(0x0005);
    // Option 0x04 announces an extension block, here of 0x7FFFFFFF bytes, while the data ends
    // after the single character.
    sstExt.record(0x00FC, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0x04, 0xFF, 0xFF, 0xFF, 0x7F, 'a'});
    sstExt.eof();
    QTest::newRow("extension block beyond the data") << toQ(sstExt.data) << "Error reading record";

    // The cell refers to an anchor at row 0, column 0, where no SHRFMLA was written.
    QTest::newRow("shared formula missing")
        << toQ(wrapCells([](biff::Stream& s) { s.formulaNumber(2, 2, 16, 1, {0x01, 0, 0, 0, 0}); }))
        << "Shared Formula not found";
    // The valid integer token in front shows that the tokens are walked one by one. The message
    // counts from 1, so cell (0, 1) is reported as row 1, column 2.
    QTest::newRow("shared formula with an unknown token")
        << toQ(wrapCells([](biff::Stream& s) {
               s.formulaNumber(0, 1, 16, 1, {0x01, 0, 0, 1, 0});
               s.shrFmla(0, 0, 1, 1, {0x1E, 1, 0, 0x18, 0});
           }))
        << "Formula at Row 1, column 2 is not supported. Token Id: 0x18";
    QTest::newRow("shared formula token running past its stream")
        << toQ(wrapCells([](biff::Stream& s) {
               s.formulaNumber(0, 1, 16, 1, {0x01, 0, 0, 1, 0});
               // Token 0x1F is followed by an eight-byte number, of which one byte is present.
               s.shrFmla(0, 0, 1, 1, {0x1E, 1, 0, 0x1F, 0});
           }))
        << "Token Id: 0x1F";
}

// Looks for the message as a part of the error text, since some rows give just a fragment. After a
// failed open nothing of the workbook may remain visible, even if the damage comes late in the
// stream.
void TestXls::failures()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    TxlsFile file;
    QVERIFY(!file.openData(data));
    QVERIFY2(file.errorMessage().contains(message), qPrintable(file.errorMessage()));
    QVERIFY(!file.loaded());
    QCOMPARE(file.worksheetCount(), 0);
    QVERIFY(!file.worksheet(0));
}

void TestXls::fileErrors()
{
    // The directory and the files in it are removed when the test ends.
    QTemporaryDir dir;
    TxlsFile file;
    QVERIFY(!file.open());
    QCOMPARE(file.errorMessage(), QString("File name is not defined"));

    const QString missing = dir.filePath("missing.xls");
    file.setFileName(missing);
    QVERIFY(!file.open());
    QCOMPARE(file.errorMessage(), QString("File %1 does not exist").arg(missing));

    // A compound file that holds only a BIFF5 "Book" stream.
    const QString book = dir.filePath("book.xls");
    QFile out(book);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The content is the same fixture that opens well elsewhere, so the stream's name alone must
    // lead to the refusal.
    out.write(toQ(biff::compoundFile({{u"Book", fixtureStream(true)}})));
    out.close();
    file.setFileName(book);
    QVERIFY(!file.open());
    QCOMPARE(file.errorMessage(), QString("File %1 is not an Excel Workbook").arg(book));
}

void TestXls::commonInterface()
{
    // A bare stream saved as a file with the .xls name opens through the
    // format sniffing; cells come in file order with their texts.
    QTemporaryDir dir;
    const QString path = dir.filePath("bare.xls");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(container("bare"));
    // Closing writes out buffered data before the file is opened again by its path.
    out.close();

    QString error;
    const auto reader = openWorkbook(path, &error);
    QVERIFY2(reader, qPrintable(error));
    QCOMPARE(reader->rowCount(), 8);
    // The highest column with a cell is 9, from (6, 9) and the last error cell; the 20 columns in
    // the DIMENSION record do not count.
    QCOMPARE(reader->columnCount(), 10);
    const std::vector<SheetCell> cells = reader->cells();
    // Guards the front() and back() calls below, which are undefined on an empty vector.
    QVERIFY(!cells.empty());
    QCOMPARE(cells.front().text, QString("plain"));
    // File order, not sheet order: the cell at (7, 3) was written earlier, so the last one is (6,
    // 9).
    QCOMPARE(cells.back().row, 6);
    QCOMPARE(cells.back().col, 9);
    QCOMPARE(reader->cellText(3, 0), QString("2023-03-15"));
    QCOMPARE(reader->cellText(6, 1), QString("2"));
    // A place without a cell gives an empty text, not an error.
    QCOMPARE(reader->cellText(30, 30), QString());

    const auto bad = createXlsReader();
    // A lone BOF record with a four-byte body: version 0x0500, type 0x0010. The explicit length
    // keeps its zero bytes.
    QVERIFY(!bad->openData(QByteArray("\x09\x08\x04\x00\x00\x05\x10\x00", 8)));
    QCOMPARE(bad->errorMessage(), QString("File is saved with an invalid Excel version"));
    // A failed open leaves no cells behind.
    QCOMPARE(bad->cellCount(), 0);
}

// A state of 0 is visible, 1 hidden and 2 very hidden; both hidden states must be skipped alike.
void TestXls::hiddenSheets_data()
{
    QTest::addColumn<int>("firstState");
    QTest::addColumn<int>("secondState");
    QTest::addColumn<bool>("positions");   // BOUNDSHEET records name their substreams
    QTest::addColumn<QString>("text");     // A1 of the sheet read, or the message

    QTest::newRow("both visible") << 0 << 0 << true << "first";
    QTest::newRow("first hidden") << 1 << 0 << true << "second";
    QTest::newRow("first very hidden") << 2 << 0 << true << "second";
    QTest::newRow("second hidden") << 0 << 1 << true << "first";
    // With the positions left at 0, the sheets can be told apart only by the order of their
    // substreams.
    QTest::newRow("first hidden, by order") << 1 << 0 << false << "second";
    // A text beginning with "XLS " is taken by the test as an expected error message, not as a
    // cell text.
    QTest::newRow("all hidden") << 1 << 2 << true << "XLS 파일에 읽을 워크시트가 없습니다";
}

void TestXls::hiddenSheets()
{
    // The sheet the imports read is the first one that is not hidden, as for
    // XLSX workbooks.
    QFETCH(int, firstState);
    QFETCH(int, secondState);
    QFETCH(bool, positions);
    QFETCH(QString, text);

    biff::Stream s;
    s.bof(0x0005);
    s.xf(0);
    // The offsets of the two worksheet entries are kept so that their positions can be filled in
    // once the substreams are written.
    const size_t first = s.boundSheet(u"Hidden", uint8_t(firstState));
    s.boundSheet(u"Chart", 0, 2);
    const size_t second = s.boundSheet(u"Shown", uint8_t(secondState));
    // Each worksheet's A1 shows its own string, so the text read tells which sheet was chosen.
    s.sst({{u"first"}, {u"second"}});
    s.eof();
    // Taken just before bof(), because the position in a BOUNDSHEET record must name the
    // substream's first record.
    const size_t firstAt = s.data.size();
    s.bof(0x0010);
    s.labelSst(0, 0, 0, 0);
    s.eof();
    const size_t chartAt = s.data.size();
    writeChart(s);
    const size_t secondAt = s.data.size();
    s.bof(0x0010);
    s.labelSst(0, 0, 0, 1);
    s.eof();
    // Patching comes after everything is written and does not change the length of the data. The
    // chart's entry keeps position 0 in both variants.
    if (positions) {
        s.setBoundSheetPosition(first, uint32_t(firstAt));
        s.setBoundSheetPosition(second, uint32_t(secondAt));
    }
    (void)chartAt;

    const auto reader = createXlsReader();
    const bool opened = reader->openData(QByteArray(reinterpret_cast<const char*>(s.data.data()),
                                                    qsizetype(s.data.size())));
    if (text.startsWith("XLS ")) {
        QVERIFY(!opened);
        QCOMPARE(reader->errorMessage(), text);
        QCOMPARE(reader->cellCount(), 0);
        return;
    }
    QVERIFY2(opened, qPrintable(reader->errorMessage()));
    // Exactly one cell: the other worksheet and the chart must not add theirs.
    QCOMPARE(reader->cellCount(), 1);
    QCOMPARE(reader->cellText(0, 0), text);
}

// Supplies a main() with a core application and no GUI, so the tests run without a display. The
// moc include below is needed because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestXls)
#include "workbook/tests/test_xls.moc"
