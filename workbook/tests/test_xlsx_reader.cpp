// The XLSX reader on packages written by libxlsxwriter and on hand-made
// packages for the odd cases: sheet list and relationships, styles, shared
// strings, cells without or with extreme references, and hostile zips.
#include "workbook/tests/xlsx_fixture.h"
#include "workbook/workbook.h"
#include "workbook/xlsx_reader.h"
#include "workbook/xlsx_zip.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <map>

#include <zlib.h>

using namespace workbook;

namespace {

using Parts = std::map<std::string, std::string>;

// Joins the cells as REF=TEXT with bars between them, in the order the reader holds them rather
// than sorted by place. Order, duplicates and empty cells therefore all show in a comparison: an
// empty cell gives "H1=". With no cells the result is an empty string.
QString dump(const WorkbookReader& r)
{
    QString out;
    for (int i = 0; i < r.cellCount(); ++i) {
        const SheetCell c = r.cell(i);
        out += cellReference(c.row, c.col) + QLatin1Char('=') + c.text + QLatin1Char('|');
    }
    out.chop(1);
    return out;
}

// The r prefix must be declared here because the sheet elements name their relationship through
// r:id.
const std::string kWorkbookNs = std::string("xmlns=\"") + fixture::kMain + "\" xmlns:r=\"" + fixture::kRel + "\"";

// The relationship type is the namespace followed by the kind, so "worksheet" and "officeDocument"
// share one builder. The target goes in as given, which lets the tests use relative and absolute
// paths.
std::string rel(const std::string& id, const std::string& kind, const std::string& target)
{
    return "<Relationship Id=\"" + id + "\" Type=\"" + fixture::kRel + "/" + kind + "\" Target=\"" + target + "\"/>";
}

std::string sheetPart(const std::string& data)
{
    return std::string("<worksheet xmlns=\"") + fixture::kMain + "\"><sheetData>" + data + "</sheetData></worksheet>";
}

} // namespace

// Reads packages built in memory or written by libxlsxwriter and compares the cells, counts and
// messages with fixed expectations. The packages table feeds one test that reads each file six
// ways, plain and threaded, from memory and from disk. The larger tests build sheets long enough
// for cells and strings to fall across read boundaries, where a mistake would show as a lost or
// split text. Most comparisons go through dump, so the order of cells counts too.
class TestXlsxReader : public QObject {
    Q_OBJECT

private slots:
    void packages_data();
    void packages();
    void threadedAndPlainReadsAgree_data();
    void threadedAndPlainReadsAgree();
    void placesAndCounts();
    void sharedItemsOfEveryForm();
    void cellFormsAcrossReads();
    void crcMatchesZlib();
    void mergedRangesByElement();
    void fileErrors();
    void workbookFromLibxlsxwriter();
};

void TestXlsxReader::packages_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("cells");
    // An empty error means the file must open and its cells match. Otherwise the text is a part of
    // the expected message, and the cells column is not looked at.
    QTest::addColumn<QString>("error");

    // Items are numbered from 0 in this order. Item 1 joins its runs to "rich", item 3 must leave
    // out the phonetic text in rPh, and item 4 mixes a _x000D_ escape, an entity and blanks that
    // must be kept.
    const std::string sst = "<si><t>zero</t></si><si><r><t>ri</t></r><r><rPr/><t>ch</t></r></si>"
                            "<si><t>third</t></si>"
                            "<si><r><t>漢字</t></r><rPh sb=\"0\" eb=\"2\"><t>한자</t></rPh></si>"
                            "<si><t xml:space=\"preserve\"> a_x000D_b &amp; c </t></si>";

    // H1 has a formula but no stored result, so it stays in the list as an empty cell; the reader
    // is not expected to calculate 2. G1 shows the stored result, not the formula.
    QTest::newRow("value kinds")
        << fixture::zip(fixture::package(
               "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>2</v></c>"
               "<c r=\"C1\"><v>1234.5</v></c><c r=\"D1\" t=\"b\"><v>0</v></c><c r=\"E1\" t=\"b\"><v>1</v></c>"
               "<c r=\"F1\" t=\"e\"><v>#N/A</v></c><c r=\"G1\" t=\"str\"><f>A1&amp;\"x\"</f><v>a &lt; b</v></c>"
               "<c r=\"H1\"><f>1+1</f></c><c r=\"I1\" t=\"s\"><v>1</v></c><c r=\"J1\" t=\"s\"><v>3</v></c>"
               "<c r=\"K1\" t=\"s\"><v>4</v></c><c r=\"L1\"><v>12345678901234567</v></c></row>",
               sst))
        << QStringLiteral("A1=zero|B1=third|C1=1234.5|D1=False|E1=True|F1=#N/A|G1=a < b|H1=|I1=rich|J1=漢字|"
                          "K1= a\rb & c |L1=1.23456789012346E16")
        << QString();

    {
        // XML's end-of-line rule: a CR LF or a lone CR in the text is one LF;
        // a CR written as a reference stays.  The long text spans several
        // reads of the part, so some CR LF pair falls across two of them.
        std::string longText;
        // Built along with the input: 600,000 characters go in and 400,000 must come out, so one
        // pair missed at a read boundary breaks the comparison.
        QString longExpect;
        for (int i = 0; i < 200000; ++i) {
            longText += "x\r\n";
            longExpect += QStringLiteral("x\n");
        }
        // C1 shows the order of the steps: the CR from &#13; survives, the literal CR LF after it
        // becomes one LF, and _x000D_ turns into a CR that is not folded. A CDATA section follows
        // the same line-end rule, as F1 shows.
        QTest::newRow("line ends in cell texts")
            << fixture::zip(fixture::package(
                   "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                   "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"inlineStr\"><is><t>in\r\nline</t></is></c>"
                   "<c r=\"E1\" t=\"str\"><f>A1</f><v>f\r\nv</v></c>"
                   "<c r=\"F1\" t=\"inlineStr\"><is><t><![CDATA[c\rd]]></t></is></c>"
                   "<c r=\"G1\" t=\"s\"><v>3</v></c></row>",
                   "<si><t>Hello\r\nFoo</t></si><si><t>a\rb\r</t></si><si><t>ref&#13;\r\nx_x000D_</t></si>"
                   "<si><t>" + longText + "</t></si>"))
            << QStringLiteral("A1=Hello\nFoo|B1=a\nb\n|C1=ref\r\nx\r|D1=in\nline|E1=f\nv|F1=c\nd|G1=") + longExpect
            << QString();
    }

    QTest::newRow("rows start at 3")
        << fixture::zip(fixture::package("<row r=\"3\"><c r=\"B3\"><v>1</v></c><c r=\"D3\"><v>2</v></c></row>"))
        << "B3=1|D3=2" << QString();

    // Column letters count in base 26 without a zero: XFD is 24*676 + 6*26 + 4 = 16384, the last
    // column.
    QTest::newRow("columns AA AZ XFD")
        << fixture::zip(fixture::package(
               "<row r=\"1\"><c r=\"AA1\"><v>27</v></c><c r=\"AZ1\"><v>52</v></c><c r=\"XFD1\"><v>16384</v></c></row>"))
        << "AA1=27|AZ1=52|XFD1=16384" << QString();

    QTest::newRow("last cell of a sheet")
        << fixture::zip(fixture::package("<row r=\"1048576\"><c r=\"XFD1048576\"><v>9</v></c></row>"))
        << "XFD1048576=9" << QString();

    // A missing reference continues from the cell before, and a row without a number follows the
    // row before. So after E2 comes F2, and the numbered row 7 starts again at A7.
    QTest::newRow("cells without references")
        << fixture::zip(fixture::package("<row><c><v>1</v></c><c t=\"inlineStr\"><is><t>b</t></is></c></row>"
                                         "<row><c><v>3</v></c><c r=\"E2\"><v>5</v></c><c><v>6</v></c></row>"
                                         "<row r=\"7\"><c><v>7</v></c></row>"))
        << "A1=1|B1=b|A2=3|E2=5|F2=6|A7=7" << QString();

    // The phonetic text x in B1 is left out as it is for shared strings, and an empty is element
    // still makes a cell.
    QTest::newRow("inline strings")
        << fixture::zip(fixture::package(
               "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>인라인</t></is></c>"
               "<c r=\"B1\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r><rPh><t>x</t></rPh></is></c>"
               "<c r=\"C1\" t=\"inlineStr\"><is/></c></row>"))
        << "A1=인라인|B1=ab|C1=" << QString();

    // Number 164 is declared twice and the first declaration must win: B1 reads 1,235, where the
    // later code would give 1234.500.
    const std::string fmts = "<numFmt numFmtId=\"164\" formatCode=\"#,##0\"/>"
                             "<numFmt numFmtId=\"165\" formatCode=\"&quot;\u20A9&quot;#,##0\"/>"
                             "<numFmt numFmtId=\"166\" formatCode=\"yyyy&quot;년&quot; m&quot;월&quot;\"/>"
                             "<numFmt numFmtId=\"164\" formatCode=\"0.000\"/>";
    // Styles: 0 general, 1 no numFmtId (general), 2 #,##0, 3 won, 4 Korean
    // date, 5 built-in date, 6 built-in percent, 7 date and time, 8 time,
    // 9 built-in #,##0 (not declared).
    const std::string xfs = "<xf numFmtId=\"0\"/><xf fontId=\"1\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
                            "<xf numFmtId=\"166\"/><xf numFmtId=\"14\"/><xf numFmtId=\"10\"/><xf numFmtId=\"22\"/>"
                            "<xf numFmtId=\"20\"/><xf numFmtId=\"3\"/>";
    // The odd cells matter most. J1 has a style but no value and stays empty, K1 names a style
    // beyond the table and reads as general, and M1 and N1 hold no number, so their date and
    // percent styles leave the text alone. I1 has the built-in format that is not declared and is
    // expected without grouping.
    QTest::newRow("styles and formats")
        << fixture::zip(fixture::package(
               "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1234.5</v></c><c r=\"B1\" s=\"2\"><v>1234.5</v></c>"
               "<c r=\"C1\" s=\"3\"><v>1234</v></c><c r=\"D1\" s=\"4\"><v>45000</v></c>"
               "<c r=\"E1\" s=\"5\"><v>45000</v></c><c r=\"F1\" s=\"6\"><v>0.025</v></c>"
               "<c r=\"G1\" s=\"7\"><v>45000.75</v></c><c r=\"H1\" s=\"8\"><v>0.5</v></c>"
               "<c r=\"I1\" s=\"9\"><v>1234</v></c><c r=\"J1\" s=\"2\"/><c r=\"K1\" s=\"99\"><v>7</v></c>"
               "<c r=\"L1\" s=\"2\" t=\"n\"><v>-5000</v></c><c r=\"M1\" s=\"5\"><v>abc</v></c>"
               "<c r=\"N1\" s=\"6\" t=\"e\"><v>#DIV/0!</v></c><c r=\"O1\" s=\"6\"><v>1.5E-3</v></c></row>",
               {}, fmts, xfs))
        << QStringLiteral("A1=1234.5|B1=1,235|C1=\\1,234|D1=2023년 3월|E1=2023-03-15|F1=2.50%|"
                          "G1=2023-03-15 18:00:00|H1=12:00:00|I1=1234|J1=|K1=7|L1=-5,000|M1=abc|N1=#DIV/0!|O1=0.15%")
        << QString();

    {
        // The first sheet is the one listed first in the workbook part, found by its id. Taking
        // the first relationship instead would read sheet2 and give A1=2.
        Parts p = fixture::package("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>first</t></is></c></row>");
        p["xl/workbook.xml"] = "<workbook " + kWorkbookNs
                               + "><sheets><sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/>"
                                 "<sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>";
        p["xl/_rels/workbook.xml.rels"] = "<Relationships>" + rel("rId2", "worksheet", "worksheets/sheet2.xml")
                                          + rel("rId1", "worksheet", "worksheets/sheet1.xml") + "</Relationships>";
        p["xl/worksheets/sheet2.xml"] = sheetPart("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>");
        QTest::newRow("relationships in reverse order") << fixture::zip(p) << "A1=first" << QString();
    }
    {
        // Both hidden sheets lead to sheet1 with the value 1, so a wrong choice shows at once. The
        // sheet wanted carries an explicit state="visible", which must not be taken for hidden
        // just because the attribute is there.
        Parts p = fixture::package("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
        p["xl/workbook.xml"] = "<workbook " + kWorkbookNs
                               + "><sheets><sheet name=\"Hidden\" sheetId=\"1\" state=\"hidden\" r:id=\"rId1\"/>"
                                 "<sheet name=\"Secret\" sheetId=\"3\" state=\"veryHidden\" r:id=\"rId3\"/>"
                                 "<sheet name=\"Shown\" sheetId=\"2\" state=\"visible\" r:id=\"rId2\"/></sheets></workbook>";
        p["xl/_rels/workbook.xml.rels"] = "<Relationships>" + rel("rId1", "worksheet", "worksheets/sheet1.xml")
                                          + rel("rId2", "worksheet", "worksheets/sheet2.xml")
                                          + rel("rId3", "worksheet", "worksheets/sheet1.xml") + "</Relationships>";
        p["xl/worksheets/sheet2.xml"] = sheetPart("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>");
        QTest::newRow("hidden first sheet, visible state") << fixture::zip(p) << "A1=2" << QString();
    }
    {
        // rIdSheet1 is a prefix of rIdSheet10 and comes first, so a loose match would follow it to
        // other.xml, which was not added. The leading slash makes the target count from the
        // package root instead of the workbook's folder.
        Parts p = fixture::package("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
        p["xl/workbook.xml"] = "<workbook " + kWorkbookNs
                               + "><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rIdSheet10\"/></sheets></workbook>";
        p["xl/_rels/workbook.xml.rels"] = "<Relationships>" + rel("rIdSheet1", "worksheet", "worksheets/other.xml")
                                          + rel("rIdSheet10", "worksheet", "/xl/worksheets/sheet1.xml")
                                          + "</Relationships>";
        QTest::newRow("exact id, absolute target") << fixture::zip(p) << "A1=1" << QString();
    }
    {
        // The usual parts under xl stay in the package with an empty sheet, so A1=8 proves that
        // the package relationships were followed. The target ../sheets/s.xml is resolved from the
        // folder book, which gives sheets/s.xml.
        Parts p = fixture::package("");
        p["_rels/.rels"] = "<Relationships>" + rel("rId1", "officeDocument", "book/wb.xml") + "</Relationships>";
        p["book/wb.xml"] = p["xl/workbook.xml"];
        p["book/_rels/wb.xml.rels"] = "<Relationships>" + rel("rId1", "worksheet", "../sheets/s.xml") + "</Relationships>";
        p["sheets/s.xml"] = sheetPart("<row r=\"1\"><c r=\"A1\"><v>8</v></c></row>");
        QTest::newRow("workbook found through the package relationships") << fixture::zip(p) << "A1=8" << QString();
    }
    {
        // Both parts put the prefix on each element, so names have to match without it, in the
        // shared strings as well as in the sheet.
        Parts p = fixture::package("", "");
        const std::string x = std::string("xmlns:x=\"") + fixture::kMain + "\"";
        p["xl/worksheets/sheet1.xml"] = "<x:worksheet " + x
                                        + "><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c>"
                                          "<x:c r=\"B1\"><x:v>2.5</x:v></x:c></x:row></x:sheetData></x:worksheet>";
        p["xl/sharedStrings.xml"] = "<x:sst " + x + "><x:si><x:t>접두어</x:t></x:si></x:sst>";
        QTest::newRow("prefixed elements") << fixture::zip(p) << "A1=접두어|B1=2.5" << QString();
    }
    {
        // The parts move to a list so that entries can be added behind them. Here the cells must
        // simply read as usual; fileErrors looks at the disk for such a name.
        Parts p = fixture::package("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
        std::vector<fixture::ZipEntry> entries;
        for (const auto& [n, d] : p)
            entries.push_back({n, d});
        entries.push_back({"../../evil.txt", "escaped"});
        entries.push_back({"/tmp/evil-absolute.txt", "escaped"});
        QTest::newRow("zip-slip entry names are only names") << fixture::zip(entries) << "A1=1" << QString();
    }
    {
        // The count attribute claims nine ranges where one follows, so the elements have to
        // decide; waiting for nine would run past the end of the list.
        Parts p = fixture::package("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
        p["xl/worksheets/sheet1.xml"] = std::string("<worksheet xmlns=\"") + fixture::kMain
                                        + "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                                          "<mergeCells count=\"9\"><mergeCell ref=\"A1:C3\"/></mergeCells></worksheet>";
        QTest::newRow("merge count larger than its elements") << fixture::zip(p) << "A1=1" << QString();
    }
    // Whole numbers of the usual cell form, each twice (the second takes
    // the first one's text): the short ones held as numbers, a date, a
    // leading zero, eight digits.
    QTest::newRow("whole numbers, each twice")
        << fixture::zip(fixture::package(
               "<row r=\"1\"><c r=\"A1\"><v>0</v></c><c r=\"B1\"><v>7</v></c><c r=\"C1\"><v>1234567</v></c>"
               "<c r=\"D1\"><v>0123</v></c><c r=\"E1\"><v>12345678</v></c><c r=\"F1\" s=\"1\"><v>45039</v></c></row>"
               "<row r=\"2\"><c r=\"A2\"><v>0</v></c><c r=\"B2\"><v>7</v></c><c r=\"C2\"><v>1234567</v></c>"
               "<c r=\"D2\"><v>0123</v></c><c r=\"E2\"><v>12345678</v></c><c r=\"F2\" s=\"1\"><v>45039</v></c>"
               "<c r=\"G2\" t=\"n\"><v>7</v></c></row>",
               {}, {}, "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"))
        << "A1=0|B1=7|C1=1234567|D1=123|E1=12345678|F1=2023-04-23|A2=0|B2=7|C2=1234567|D2=123|E2=12345678|F2=2023-04-23|G2=7"
        << QString();
    // The blanks also stand inside the cell B1, around its v element, and must not become part of
    // the value.
    QTest::newRow("whitespace and comments between cells")
        << fixture::zip(fixture::package("\n  <row r=\"1\">\n    <c r=\"A1\"><!-- c --><v>1</v></c>\n"
                                         "    <c r=\"B1\">\n      <v>2</v>\n    </c>\n  </row>\n"))
        << "A1=1|B1=2" << QString();

    // The data starts with PK like a real zip, so those two letters are not enough to accept it.
    QTest::newRow("not a zip") << QByteArray("PK this is not a workbook at all") << QString()
                               << QStringLiteral("XLSX 파일이 아닙니다");
    QTest::newRow("empty") << QByteArray() << QString() << QStringLiteral("XLSX 파일이 아닙니다");
    {
        // A sound zip that holds no workbook gives the same message as a file that is no zip.
        Parts p = fixture::package("");
        p.erase("xl/workbook.xml");
        QTest::newRow("zip without a workbook") << fixture::zip(p) << QString() << QStringLiteral("XLSX 파일이 아닙니다");
    }
    QTest::newRow("shared string beyond the table")
        << fixture::zip(fixture::package("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>", "<si><t>a</t></si>"))
        << QString() << QStringLiteral("셀 A1의 공유 문자열 번호 5");
    // Indexes far beyond any table (the largest one is named, whatever the
    // way its digits were read).
    for (const char* index : {"268435455", "268435456", "999999999", "4000000000", "4.5e9"}) {
        // 268435455 and 268435456 are 2^28-1 and 2^28, 4000000000 no longer fits a signed 32-bit
        // number, and 4.5e9 exceeds an unsigned one as well. An index that wrapped round could
        // land inside the table and give a wrong text instead of the error. A1 is valid and D1 is
        // also out of range, so the message has to pick C1 and repeat its index as written.
        QTest::newRow(qPrintable(QStringLiteral("shared string %1").arg(QLatin1String(index))))
            << fixture::zip(fixture::package(QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                                            "<c r=\"C1\" t=\"s\"><v>%1</v></c>"
                                                            "<c r=\"D1\" t=\"s\"><v>7</v></c></row>")
                                                 .arg(QLatin1String(index))
                                                 .toStdString(),
                                             "<si><t>a</t></si>"))
            << QString()
            << (std::strcmp(index, "4.5e9") == 0
                    ? QStringLiteral("셀 C1의 공유 문자열 번호 4.5e9가 없습니다")
                    : QStringLiteral("셀 C1의 공유 문자열 번호 %1가 없습니다").arg(QLatin1String(index)));
    }
    // The cell says B2 although its row tag says 1; the message must use the cell's own reference.
    QTest::newRow("shared string without a table")
        << fixture::zip(fixture::package("<row r=\"1\"><c r=\"B2\" t=\"s\"><v>0</v></c></row>"))
        << QString() << QStringLiteral("셀 B2의 공유 문자열");
    // XFE is column 16385, one beyond the last.
    QTest::newRow("reference beyond XFD")
        << fixture::zip(fixture::package("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")) << QString()
        << QStringLiteral("셀 주소가 올바르지 않습니다: XFE1");
    QTest::newRow("row zero")
        << fixture::zip(fixture::package("<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>")) << QString()
        << QStringLiteral("셀 주소가 올바르지 않습니다: A0");
    // Twenty nines do not fit in 64 bits either, so the number must be refused while its digits
    // are read, not after it has wrapped.
    QTest::newRow("huge row number")
        << fixture::zip(fixture::package("<row r=\"1\"><c r=\"A99999999999999999999\"><v>1</v></c></row>"))
        << QString() << QStringLiteral("셀 주소가 올바르지 않습니다");
    {
        // The one relationship has the id rId7, which the sheet does not ask for. The error names
        // the sheet, and the reader must not fall back on the lone worksheet target.
        Parts p = fixture::package("");
        p["xl/_rels/workbook.xml.rels"] = "<Relationships>" + rel("rId7", "worksheet", "worksheets/sheet1.xml")
                                          + "</Relationships>";
        QTest::newRow("sheet without relationship") << fixture::zip(p) << QString()
                                                    << QStringLiteral("워크시트 'Sheet1'의 위치를 찾을 수 없습니다");
    }
    {
        // With no visible sheet the reader must report an error rather than open the hidden one.
        Parts p = fixture::package("");
        p["xl/workbook.xml"] = "<workbook " + kWorkbookNs
                               + "><sheets><sheet name=\"H\" sheetId=\"1\" state=\"hidden\" r:id=\"rId1\"/></sheets></workbook>";
        QTest::newRow("only hidden sheets") << fixture::zip(p) << QString()
                                            << QStringLiteral("읽을 워크시트가 없습니다");
    }
    // The part breaks off inside an attribute after A1 is complete. The whole read must fail, and
    // the test function checks that A1 does not remain.
    QTest::newRow("unterminated tag")
        << fixture::zip(Parts{{"xl/workbook.xml", "<workbook><sheets><sheet name=\"a\" r:id=\"rId1\"/></sheets></workbook>"},
                         {"xl/_rels/workbook.xml.rels", "<Relationships>" + rel("rId1", "worksheet", "s.xml")
                                                            + "</Relationships>"},
                         {"xl/s.xml", "<worksheet><sheetData><row><c r=\"A1\"><v>1</v></c><c r=\"B1"}})
        << QString() << QStringLiteral("XML 형식이 올바르지 않습니다");

    // Hostile zips.
    std::vector<fixture::ZipEntry> many;
    // One entry more than the 10,000 that the row's name gives as the limit. The entries are
    // empty, so their number alone is the reason to refuse them.
    for (int i = 0; i < 10001; ++i)
        many.push_back({"f" + std::to_string(i), "", false});
    QTest::newRow("more than 10,000 entries") << fixture::zip(many) << QString()
                                              << QStringLiteral("항목이 너무 많습니다");
    // Puts the given entry in the place of the sheet in an otherwise good package. The faulty
    // entry is then one the reader has to read, and the error cannot come from another part.
    auto withSheet = [](fixture::ZipEntry sheet) {
        Parts p = fixture::package("");
        std::vector<fixture::ZipEntry> entries;
        for (const auto& [n, d] : p)
            if (n != "xl/worksheets/sheet1.xml")
                entries.push_back({n, d});
        sheet.name = "xl/worksheets/sheet1.xml";
        entries.push_back(sheet);
        return fixture::zip(entries);
    };
    const std::string smallSheet = sheetPart("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    // The data is tiny and just the declared size is 300 MiB, so the refusal has to come from the
    // declaration, before that much is inflated or reserved.
    QTest::newRow("entry over 256 MiB") << withSheet({"", smallSheet, true, uint64_t(300) << 20}) << QString()
                                        << QStringLiteral("항목이 너무 큽니다");
    // 24 MiB of blanks is far below the 256 MiB limit but shrinks to a tiny fraction under
    // deflate, so this entry meets the ratio check and not the size check.
    QTest::newRow("zip bomb ratio")
        << withSheet({"", sheetPart("") + std::string(size_t(24) << 20, ' '), true}) << QString()
        << QStringLiteral("zip bomb");
    // The entry declares 100 bytes more than its data inflates to. The missing end must count as
    // damage, not as a shorter part.
    QTest::newRow("size smaller than declared") << withSheet({"", smallSheet, true, smallSheet.size() + 100})
                                                << QString() << QStringLiteral("손상");
    // The data is intact and the stored checksum is replaced, so the fault shows only when the two
    // are compared.
    QTest::newRow("checksum mismatch") << withSheet({"", smallSheet, true, 0, 0x12345678}) << QString()
                                       << QStringLiteral("CRC");
    QTest::newRow("encrypted entry") << withSheet({"", smallSheet, true, 0, 0, 1}) << QString()
                                     << QStringLiteral("암호");
}

void TestXlsxReader::packages()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, cells);
    QFETCH(QString, error);
    // One pass, worker threads, and worker threads with the sheet cut into
    // tiny pieces, from memory and (3 to 5) from a file, where the parts are
    // read from the file as they are inflated: the same cells or the same
    // message.
    QTemporaryDir dir;
    const QString path = dir.filePath("package.xlsx");
    {
        // The inner block closes the file before it is read. Otherwise bytes still in the buffer
        // would be missing when the reader opens the path.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    // The remainder by 3 picks the mode: 0 plain, 1 threaded, 2 threaded with small pieces. Ways
    // below 3 read from memory and the others from the file, so way 5 is small pieces from the
    // file. A new reader for each way keeps one result from hiding another.
    for (int way : {0, 1, 2, 3, 4, 5}) {
        XlsxReader reader;
        reader.setThreaded(way % 3 > 0);
        if (way % 3 == 2)
            reader.setPieceSize(40);
        const bool ok = way < 3 ? reader.openData(file) : reader.open(path);
        if (error.isEmpty()) {
            QVERIFY2(ok, qPrintable(reader.errorMessage()));
            QCOMPARE(dump(reader), cells);
        } else {
            QVERIFY(!ok);
            // The table holds parts of messages, so this looks for the text inside the message;
            // the whole message is shown when the check fails.
            QVERIFY2(reader.errorMessage().contains(error), qPrintable(reader.errorMessage()));
            // Some packages fail after good cells, as with the shared string indexes where A1 is
            // valid. A failed read must drop those cells too.
            QCOMPARE(reader.cellCount(), 0);
            QCOMPARE(reader.rowCount(), 0);
        }
    }
}

void TestXlsxReader::threadedAndPlainReadsAgree_data()
{
    QTest::addColumn<int>("variant");
    QTest::newRow("numbered rows") << 0;
    QTest::newRow("a row without its number") << 1;
    QTest::newRow("comments holding row tags") << 2;
    QTest::newRow("a bad reference far down") << 3;
}

// A sheet large enough to be inflated on a worker thread and read in pieces,
// with cells of every form falling across window and piece boundaries; the
// pieces must give what one pass gives, and fall back to one pass where a
// piece cannot be read on its own.
void TestXlsxReader::threadedAndPlainReadsAgree()
{
    QFETCH(int, variant);
    std::string data, expected;
    // Each usual row has five cells: a number, an inline string, a date, a shared string and an
    // empty cell. That makes 150,000 cells in the plain variant.
    for (int r = 1; r <= 30000; ++r) {
        const std::string n = std::to_string(r);
        // A comment before each 5000th row holds a complete row with A1=9. Cutting the sheet at
        // that row tag, or reading it as a cell, would add cells that the counts below do not
        // allow.
        if (variant == 2 && r % 5000 == 0)
            data += "<!-- <row r=\"1\"><c r=\"A1\"><v>9</v></c></row> -->";
        // Neither the row nor its cell has a number, so the place follows from row 19999 just
        // before it. A piece that starts here cannot know that on its own.
        if (variant == 1 && r == 20000) {
            data += "<row><c><v>x</v></c></row>";
            continue;
        }
        // The bad reference stands near the end, where a later piece may meet it, yet the error
        // must be the one that a single pass gives.
        if (variant == 3 && r == 29000) {
            data += "<row r=\"29000\"><c r=\"A0\"><v>1</v></c></row>";
            continue;
        }
        data += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n
                + "\" t=\"inlineStr\"><is><t>행 " + n + " &amp; 값</t></is></c><c r=\"C" + n + "\" s=\"1\"><v>"
                + std::to_string(40000 + r % 1000) + "</v></c><c r=\"D" + n + "\" t=\"s\"><v>" + std::to_string(r % 2)
                + "</v></c><c r=\"E" + n + "\"/></row>";
    }
    const QByteArray file = fixture::zip(fixture::package(data, "<si><t>짝</t></si><si><t>홀</t></si>", {},
                                                          "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"));
    XlsxReader threaded, plain;
    plain.setThreaded(false);
    // A failed read has no cells to compare, so this variant compares the messages and returns
    // before the checks on content.
    if (variant == 3) {
        QVERIFY(!threaded.openData(file));
        QVERIFY(!plain.openData(file));
        QCOMPARE(threaded.errorMessage(), plain.errorMessage());
        QVERIFY(threaded.errorMessage().contains("A0"));
        return;
    }
    QVERIFY(threaded.openData(file));
    QVERIFY(plain.openData(file));
    // In variant 1 one row has one cell instead of five: 29999*5 + 1 = 149996.
    QCOMPARE(threaded.cellCount(), variant == 1 ? 149996 : 150000);
    if (variant == 1)
        QCOMPARE(threaded.cellText(19999, 0), QStringLiteral("x"));
    // This proves that the two ways agree, not that they are right; the fixed texts below would
    // catch a mistake that both make.
    QCOMPARE(dump(threaded), dump(plain));
    QCOMPARE(threaded.cellText(29999, 1), QStringLiteral("행 30000 & 값"));
    QCOMPARE(threaded.cellText(29999, 3), QStringLiteral("짝"));
    // The first row holds 40000 + 1, and serial 40001 is 2009-07-07.
    QCOMPARE(threaded.cellText(0, 2), QStringLiteral("2009-07-07"));
}

// Shared-string items of every form, many times over so that items fall
// across the reads of the part: plain ones (taken whole) and those that must
// be read tag by tag give the same texts as before.
void TestXlsxReader::sharedItemsOfEveryForm()
{
    // The mark %1 becomes the item's number in the XML and in the expected text, so a shifted
    // index shows as a wrong number. In the form with &#95; the reference gives an underscore that
    // completes _x0041_, and the expected A means that references are resolved before such
    // escapes.
    const std::vector<std::pair<std::string, QString>> forms = {
        {"<si><t>plain</t></si>", QStringLiteral("plain")},
        {"<si><t>수납점 %1</t></si>", QStringLiteral("수납점 %1")},
        {"<si><t>a &amp; b &lt;%1&gt; &#xAC00;</t></si>", QStringLiteral("a & b <%1> 가")},
        {"<si><t>x_x000D_y%1</t></si>", QStringLiteral("x\ry%1")},
        {"<si><t xml:space=\"preserve\">  blanks %1 </t></si>", QStringLiteral("  blanks %1 ")},
        {"<si><t xml:space=\"preserve\">&#95;x0041_%1</t></si>", QStringLiteral("A%1")},
        {"<si><r><t>ri</t></r><r><rPr/><t>ch%1</t></r></si>", QStringLiteral("rich%1")},
        {"<si><t>one</t><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si>", QStringLiteral("one")},
        {"<si><t></t></si>", QString()},
        {"<si/>", QString()},
        {"<si><t/></si>", QString()},
        {"<si>\n<t>lined %1</t>\n</si>", QStringLiteral("lined %1")},
        {"<x:si><x:t>prefixed %1</x:t></x:si>", QStringLiteral("prefixed %1")},
        {"<si><t><![CDATA[c<d %1]]></t></si>", QStringLiteral("c<d %1")},
    };
    std::string sst, sheet;
    QString expected;
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        const auto& [xml, text] = forms[size_t(i) % forms.size()];
        const std::string n = std::to_string(i);
        std::string item = xml;
        const size_t at = item.find("%1");
        if (at != std::string::npos)
            item.replace(at, 2, n);
        sst += item;
        // Row i+1 refers to item i, so the dump lists the whole table in order. An empty item such
        // as <si/> must still take up a number, or the later texts would move by one.
        sheet += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) + "\" t=\"s\"><v>"
                 + n + "</v></c></row>";
        // The reference is filled in before the text is joined to it, so its arg call cannot take
        // a %1 that belongs to the text. Forms without the mark are added as they stand.
        expected += QStringLiteral("A%1=").arg(i + 1) + (text.contains("%1") ? text.arg(i) : text) + '|';
    }
    expected.chop(1);
    // Guards the purpose of the test: if the forms or the count shrink below half a MiB, this
    // fails instead of letting the boundaries go untested.
    QVERIFY(sst.size() > (size_t(1) << 19)); // several reads of the part
    XlsxReader reader;
    reader.setThreaded(false);
    QVERIFY2(reader.openData(fixture::zip(fixture::package(sheet, sst))), qPrintable(reader.errorMessage()));
    QCOMPARE(reader.sharedStringCount(), count);
    QCOMPARE(dump(reader), expected);
}

// Rows and cells of the usual forms mixed with forms that are read the
// general way (other attribute orders and extra attributes, references in
// another row or in lower case, cells out of order or without a reference,
// entities, empty and long values, odd row tags), repeated with texts of
// every length so that each form falls across the reads of the part, and
// one very long row; every way of reading gives the texts expected.
void TestXlsxReader::cellFormsAcrossReads()
{
    struct Form {
        const char* xml;  // %R: the row number, %X: a text of varying length
        const char* cells; // expected, "REF=TEXT" with the same fields
    };
    // Several expectations are easy to misread. In G the reference &#48; is the digit 0, so the
    // value is 105; in C and W the indexes 0000 and 1.0 mean items 0 and 1; in AD the style 7 lies
    // beyond the two declared and reads as general. The mark %PREV stands for a place that depends
    // on the cell before and is worked out in the loop.
    const std::vector<Form> forms = {
        {"<c r=\"A%R\"><v>%R</v></c>", "A%R=%R"},
        {"<c r=\"B%R\" t=\"s\"><v>1</v></c><c r=\"C%R\" t=\"s\"><v>0000</v></c>", "B%R=홀|C%R=짝"},
        {"<c r=\"D%R\" s=\"1\"><v>45000</v></c><c r=\"E%R\" s=\"1\" t=\"n\"><v>45001</v></c>",
         "D%R=2023-03-15|E%R=2023-03-16"},
        {"<c r=\"F%R\" t=\"inlineStr\"><is><t>행%X &amp; 값</t></is></c>", "F%R=행%X & 값"},
        {"<c r=\"G%R\"><v>1&#48;5</v></c><c r=\"H%R\"><v></v></c><c r=\"I%R\"/><c r=\"J%R\"></c>",
         "G%R=105|H%R=|I%R=|J%R="},
        {"<c s=\"0\" r=\"K%R\"><v>-%R.5</v></c><c r=\"L%R\" cm=\"1\"><v>%R</v></c>", "K%R=-%R.5|L%R=%R"},
        {"<c><v>7</v></c><c r=\"N%R\"><v>2</v></c><c><v>3</v></c>", "%PREV=7|N%R=2|O%R=3"},
        {"<c r=\"Q%R\"><v>1</v></c><c r=\"P%R\"><v>2</v></c><c r=\"aa%R\"><v>3</v></c>", "Q%R=1|P%R=2|AA%R=3"},
        {"<c r=\"R%R\"><v>123456789012</v></c><c r=\"S%R\"><v>00012</v></c><c r=\"T%R\"><v>12345678</v></c>",
         "R%R=123456789012|S%R=12|T%R=12345678"},
        {"<c r=\"U%R\" t=\"str\"><v>t%X</v></c><c r=\"V%R\" t=\"b\"><v>1</v></c><c r=\"W%R\" t=\"s\"><v>1.0</v></c>",
         "U%R=t%X|V%R=True|W%R=홀"},
        {"<c r=\"X%R\" t=\"s\" s=\"1\"><v>0</v></c><c r=\"Y%R\" s=\"1\"><v>abc</v></c><c r=\"Z%R\"><v>1E3</v></c>",
         "X%R=짝|Y%R=abc|Z%R=1000"},
        {"<c r=\"AB%NEXT\"><v>4</v></c>", "AB%NEXT=4"},
        {"<c r=\"AC%R\" s=\"0\"><v>%R</v></c><c r=\"AD%R\" s=\"7\"><v>%R</v></c><c r=\"AE%R\"><v>0</v></c>",
         "AC%R=%R|AD%R=%R|AE%R=0"},
    };
    // The fifth tag writes the row number with a leading zero, which must still mean the same row.
    const std::vector<std::string> rowTags = {"<row r=\"%R\">", "<row r=\"%R\" spans=\"1:20\" x14ac:dyDescent=\"0.25\">",
                                              "<row spans=\"1:3\" r=\"%R\" ht=\"15\">", "<row r=\"%R\"  >",
                                              "<row r=\"0%R\">", "\n <row r=\"%R\">\n  "};
    // Replaces a mark until none is left, so no value may contain its own mark, or the loop would
    // not end. %PREV is not among the fields and passes through unchanged.
    auto fill = [](std::string text, const std::map<std::string, std::string>& fields) {
        for (const auto& [key, value] : fields)
            for (size_t at; (at = text.find(key)) != std::string::npos;)
                text.replace(at, key.size(), value);
        return text;
    };
    std::string data, expected;
    const int rows = 6000;
    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        // The text length runs from 0 to 36. With 6 row tags and 13 forms the combination repeats
        // only after 6*13*37 = 2886 rows, so the boundaries meet many different cases.
        const std::map<std::string, std::string> fields = {
            {"%R", n}, {"%X", std::string(size_t(r % 37), 'x')}, {"%NEXT", std::to_string(r + 1)}};
        data += fill(rowTags[size_t(r) % rowTags.size()], fields);
        // The middle row has one plain cell in each of the 16384 columns, and it sets the column
        // count checked at the end.
        if (r == rows / 2) {
            // A row longer than a read of the part.
            for (int c = 0; c < 16384; ++c) {
                const std::string ref = cellReference(r - 1, c).toStdString();
                data += "<c r=\"" + ref + "\"><v>" + std::to_string(c) + "</v></c>";
                expected += ref + "=" + std::to_string(c) + "|";
            }
        } else {
            // Starting at -1 puts a leading cell without a reference in column A. In row 6 the
            // form with %PREV comes first and gives A6; in row 7 it comes last, after L, and gives
            // M7.
            int lastCol = -1;
            for (size_t f = 0; f < forms.size(); ++f) {
                // The starting form moves on with the row number, so each form comes to stand
                // first, last and in between.
                const Form& form = forms[(size_t(r) + f) % forms.size()];
                data += fill(form.xml, fields);
                std::string cells = fill(form.cells, fields);
                // A cell without a reference stands in the row of its tag,
                // right of the cell before.
                if (cells.find("%PREV") != std::string::npos)
                    cells.replace(cells.find("%PREV"), 5, cellReference(r - 1, lastCol + 1).toStdString());
                const size_t lastBar = cells.rfind('|');
                // The last cell written decides where the next one without a reference goes, even
                // if an earlier cell stood further right. The row that is parsed goes unused,
                // since such a cell takes its row from the row tag.
                const std::string last = cells.substr(lastBar == std::string::npos ? 0 : lastBar + 1);
                int row;
                QVERIFY(parseCellReference(last.substr(0, last.find('=')), &row, &lastCol));
                expected += cells + "|";
            }
        }
        data += "</row>";
    }
    expected.pop_back();
    // If the sheet shrank below 3 MiB, the test could pass without crossing enough boundaries, so
    // the size is checked first.
    QVERIFY(data.size() > (size_t(3) << 20)); // many reads of the part, pieces for the threads
    const QByteArray file = fixture::zip(fixture::package(data, "<si><t>짝</t></si><si><t>홀</t></si>", {},
                                                          "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"));
    for (int way : {0, 1, 2}) {
        XlsxReader reader;
        reader.setThreaded(way > 0);
        if (way == 2)
            reader.setPieceSize(4096);
        QVERIFY2(reader.openData(file), qPrintable(reader.errorMessage()));
        QCOMPARE(dump(reader), QString::fromStdString(expected));
        // The last row also holds the form with %NEXT, which puts a cell in row 6001, one beyond
        // the last row tag.
        QCOMPARE(reader.rowCount(), rows + 1);
        QCOMPARE(reader.columnCount(), 16384);
    }
}

// The checksum of zip entries agrees with zlib's for every length and
// alignment, whole and in parts.
void TestXlsxReader::crcMatchesZlib()
{
    // The 64 extra bytes leave room for the largest offset, so offset 7 with length 300000 stays
    // inside the buffer.
    std::string data(300000 + 64, '\0');
    uint32_t seed = 12345;
    for (char& c : data) {
        // The fixed seed gives the same bytes on each run. The byte is taken from bit 16 up
        // because the low bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    for (size_t offset : {0, 1, 7}) {
        // Most of the lengths lie on or next to multiples of 16 and 64, where code that works in
        // blocks hands over to its handling of the tail; zero must return the start value.
        for (size_t n : {0, 1, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 1000, 4109, 65536, 300000}) {
            const char* p = data.data() + offset;
            for (uint32_t start : {0u, 0x12345678u, 0xFFFFFFFFu}) {
                const uint32_t want = uint32_t(crc32(start, reinterpret_cast<const Bytef*>(p), uInt(n)));
                QCOMPARE(zipCrc32(start, p, n), want);
                const size_t half = n / 3;
                // The checksum of the first part is the start value for the rest. A cut at a third
                // makes the parts uneven, such as 1369 and 2740 bytes for 4109, and moves the
                // second start off the first one's alignment.
                QCOMPARE(zipCrc32(zipCrc32(start, p, half), p + half, n - half), want);
            }
        }
    }
}

void TestXlsxReader::placesAndCounts()
{
    XlsxReader reader;
    // Rows and cells are out of order and B3 comes twice, so the counts and places cannot be taken
    // from the last element read.
    QVERIFY(reader.openData(fixture::zip(fixture::package(
        "<row r=\"3\"><c r=\"D3\"><v>1</v></c><c r=\"B3\"><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>3</v></c></row><row r=\"3\"><c r=\"B3\"><v>4</v></c></row>"))));
    // The row count is the highest row used, not the number of row tags; row 1 has no cell but is
    // counted. The four columns come from D3, the first cell.
    QCOMPARE(reader.rowCount(), 3);
    QCOMPARE(reader.columnCount(), 4);
    // Both B3 cells stay in the list and in the dump, while a lookup by place below gives the
    // later one.
    QCOMPARE(reader.cellCount(), 4);
    QCOMPARE(dump(reader), QStringLiteral("D3=1|B3=2|A2=3|B3=4"));
    QCOMPARE(reader.cellText(2, 1), QStringLiteral("4")); // the later cell counts
    QCOMPARE(reader.cellText(2, 3), QStringLiteral("1"));
    QCOMPARE(reader.cellText(1, 0), QStringLiteral("3"));
    QCOMPARE(reader.cellText(0, 0), QString());
    // Places outside the used area, even negative ones, give an empty text rather than an error.
    QCOMPARE(reader.cellText(1048575, 16383), QString());
    QCOMPARE(reader.cellText(-1, -1), QString());

    XlsxReader empty;
    QVERIFY(empty.openData(fixture::zip(fixture::package(""))));
    QCOMPARE(empty.cellCount(), 0);
    QCOMPARE(empty.rowCount(), 0);
    QCOMPARE(empty.columnCount(), 0);
}

void TestXlsxReader::mergedRangesByElement()
{
    Parts p = fixture::package("");
    // The count says 1 and three elements follow, the reverse of the case in the packages table.
    // The sheet has no cells, so the ranges cannot depend on them.
    p["xl/worksheets/sheet1.xml"] = std::string("<worksheet xmlns=\"") + fixture::kMain
                                    + "\"><sheetData/><mergeCells count=\"1\"><mergeCell ref=\"A1:C3\"/>"
                                      "<mergeCell ref=\"D5\"/><mergeCell/></mergeCells></worksheet>";
    XlsxReader reader;
    QVERIFY(reader.openData(fixture::zip(p)));
    const auto merges = reader.mergedRanges();
    QCOMPARE(int(merges.size()), 3);
    QCOMPARE(merges[0].ref, QStringLiteral("A1:C3"));
    // Rows and columns count from 0, and the last ones belong to the range: C3 is row 2, column 2.
    QCOMPARE(merges[0].lastRow, 2);
    QCOMPARE(merges[0].lastCol, 2);
    // A reference to one cell is a range that starts and ends there, so D5 gives row 4 and column
    // 3.
    QCOMPARE(merges[1].firstRow, 4);
    QCOMPARE(merges[1].lastCol, 3);
    // The element without a reference keeps its place in the list and is marked by -1; callers
    // have to check for that before using the range.
    QCOMPARE(merges[2].firstRow, -1);
}

void TestXlsxReader::fileErrors()
{
    QTemporaryDir dir;
    XlsxReader reader;
    // An empty name has a message of its own, unlike a file that is missing. The same reader then
    // tries again, so the second message must replace the first.
    QVERIFY(!reader.open(QString()));
    QCOMPARE(reader.errorMessage(), QStringLiteral("File name is not defined"));
    const QString missing = dir.filePath("없는파일.xlsx");
    QVERIFY(!reader.open(missing));
    QCOMPARE(reader.errorMessage(), QStringLiteral("File %1 not found").arg(missing));

    const QString text = dir.filePath("text.xlsx");
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("a,b,c\n");
    f.close();
    QString error;
    // A failure gives an empty pointer and puts the reason in error.
    QVERIFY(!openWorkbook(text, &error));
    QCOMPARE(error, QStringLiteral("XLSX 파일이 아닙니다"));

    // Reading a package with hostile entry names writes nothing anywhere.
    const QString evil = dir.filePath("evil.xlsx");
    Parts p = fixture::package("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    // Two dots at the front would lead out of the folder if the name were used as a path on the
    // disk.
    p["../evil-outside.txt"] = "x";
    QFile out(evil);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(fixture::zip(p));
    out.close();
    const QString cwd = QDir::currentPath();
    // A relative name would be resolved from the current folder, so that folder is moved into the
    // temporary one, where a stray file can be found. It is set back before the next check, since
    // a failing QVERIFY2 leaves the function and later tests would run in a deleted folder.
    QDir::setCurrent(dir.path());
    auto opened = openWorkbook(evil, &error);
    QDir::setCurrent(cwd);
    QVERIFY2(opened, qPrintable(error));
    // The listing must hold just the two files written above, and the last check looks one level
    // up, where the name of the entry points.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), (QStringList{"evil.xlsx", "text.xlsx"}));
    QVERIFY(!QFile::exists(QDir(dir.path()).absoluteFilePath("../evil-outside.txt")));
}

void TestXlsxReader::workbookFromLibxlsxwriter()
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("written.xlsx").toUtf8();
    lxw_workbook* wb = workbook_new(path.constData());
    // The hidden sheet is added first, so a reader that takes the first sheet without looking at
    // its state would return "not read".
    lxw_worksheet* hidden = workbook_add_worksheet(wb, "숨김");
    lxw_worksheet* ws = workbook_add_worksheet(wb, "수납명세");
    worksheet_write_string(hidden, 0, 0, "not read", nullptr);
    worksheet_hide(hidden);
    // libxlsxwriter makes the first sheet the active one, and an active sheet cannot be hidden, so
    // another has to be activated.
    worksheet_activate(ws);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* grouped = workbook_add_format(wb);
    format_set_num_format(grouped, "#,##0"); // libxlsxwriter declares it
    lxw_format* won = workbook_add_format(wb);
    // After the C++ escapes the code is a quoted backslash followed by #,##0, the form that the
    // reader shows with the sign as \1,234.
    format_set_num_format(won, "\"\\\"#,##0");
    lxw_format* percent = workbook_add_format(wb);
    format_set_num_format_index(percent, 10);
    lxw_format* builtinDate = workbook_add_format(wb);
    format_set_num_format_index(builtinDate, 14);
    lxw_format* custom = workbook_add_format(wb);
    format_set_num_format(custom, "#,##0.000;(#,##0.000)");

    worksheet_write_string(ws, 0, 0, "고객번호", nullptr);
    worksheet_write_string(ws, 0, 1, "  공백 포함  ", nullptr);
    worksheet_write_number(ws, 1, 0, 1234567.891, nullptr);
    worksheet_write_number(ws, 1, 1, 45000, date);
    worksheet_write_number(ws, 1, 2, 1234567.891, grouped);
    worksheet_write_number(ws, 1, 3, 1234, won);
    worksheet_write_number(ws, 1, 4, 0.025, percent);
    worksheet_write_number(ws, 1, 5, 45000, builtinDate);
    worksheet_write_number(ws, 1, 6, -1234.5, custom);
    worksheet_write_boolean(ws, 2, 0, 1, nullptr);
    // libxlsxwriter does not calculate formulas; the last argument is stored as the result, and
    // that is the text the reader must return.
    worksheet_write_formula_str(ws, 2, 1, "=A1&\"!\"", nullptr, "고객번호!");
    worksheet_write_formula_num(ws, 2, 2, "=1+1", nullptr, 2);
    worksheet_write_number(ws, 2, 3, 12345678901234567.0, nullptr);
    worksheet_write_string(ws, 4, 0, "a\nb", nullptr);
    // The text goes into the first cell. Without a format the other two cells of the range are not
    // written, which is why the dump ends at A6.
    worksheet_merge_range(ws, 5, 0, 5, 2, "병합", nullptr);
    // Closing writes the file and frees the workbook with its sheets and formats, so this must
    // come before the file is read, and none of those pointers may be used afterwards.
    QCOMPARE(int(workbook_close(wb)), int(LXW_NO_ERROR));

    QString error;
    std::unique_ptr<WorkbookReader> reader = openWorkbook(dir.filePath("written.xlsx"), &error);
    QVERIFY2(reader, qPrintable(error));
    QCOMPARE(dump(*reader),
             QStringLiteral("A1=고객번호|B1=  공백 포함  |A2=1234567.891|B2=2023-03-15|C2=1,234,568|D2=\\1,234|"
                            "E2=2.50%|F2=2023-03-15|G2=(1,234.500)|A3=True|B3=고객번호!|C3=2|D3=1.23456789012346E16|"
                            "A5=a\nb|A6=병합"));
    // openWorkbook returns the general reader type, so the cast checks which reader was chosen and
    // gives access to the sheet names.
    auto* xlsx = dynamic_cast<XlsxReader*>(reader.get());
    QVERIFY(xlsx);
    // The hidden sheet is missing from the names as well, not just passed over for the cells.
    QCOMPARE(xlsx->sheetNames(), QStringList{"수납명세"});
    QCOMPARE(int(xlsx->mergedRanges().size()), 1);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestXlsxReader)
#include "workbook/tests/test_xlsx_reader.moc"
