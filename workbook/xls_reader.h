// Excel 97-2003 workbooks: a BIFF8 record stream, stored in a compound file
// under the stream name "Workbook" or saved bare.  TxlsFile reads the whole
// workbook into memory and answers, for each worksheet, its row count, the
// cell at a row and column and the cell's value text.
//
// The reader only reads.  Everything taken from the file (sector indexes,
// chains, record lengths, string counts, CONTINUE chains, formula tokens) is
// bounds-checked; a damaged file ends the load with a message and leaves the
// workbook empty.  No exception leaves this unit.
//
// Memory follows the cells present: a worksheet holds its cell records in
// one array (in file order) and a sorted index over it, never a grid.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace workbook {

// A cell record (BLANK, NUMBER, RK, LABELSST, FORMULA, BOOLERR; MULRK and
// MULBLANK are split into RK and BLANK cells).  Rows and columns count from 0.
struct TbiffCell {
    enum Kind : uint8_t { Blank, Number, RK, LabelSST, Formula, BoolErr };
    // Cached result of a FORMULA.
    enum Result : uint8_t { ResultString, ResultBoolean, ResultError, ResultEmpty, ResultNumber };

    union {
        double number = 0;  // NUMBER, RK, a FORMULA's numeric result
        uint32_t index;     // LABELSST: shared-string index; FORMULA string: sheet string index;
                            // BOOLERR and FORMULA boolean/error: the value or error code
    };
    uint16_t row = 0;
    uint16_t col = 0;
    uint16_t xf = 0;
    Kind kind = Blank;
    uint8_t detail = 0;     // BOOLERR: 1 for an error code; FORMULA: its Result
};

// What a cell holds, as the callers ask for it.
enum class TxlsCellKind { Text = 0, Boolean = 1, Number = 2, Date = 3, Other = 4 };

struct TxlsBoundSheet {
    QString name;
    uint8_t state = 0;      // 0 visible, 1 hidden, 2 very hidden
    uint8_t type = 0;       // 0 worksheet, 2 chart, 6 VB module
    uint32_t position = 0;  // where the sheet's BOF record stands in the stream
};

struct TxlsFormat {
    uint16_t index = 0;     // the format index the XF records use
    QString code;
};

// The workbook globals: sheets, shared strings, XF and FORMAT records.
class TxlsGlobals {
public:
    std::vector<TxlsBoundSheet> boundSheets;
    std::vector<QString> sst;
    std::vector<uint16_t> xfFormat;   // format index of XF i
    std::vector<TxlsFormat> formats;  // FORMAT records in file order

    // Whether XF i selects a date format.
    bool isDateXf(uint16_t xf) const { return xf < xfIsDate_.size() && xfIsDate_[xf]; }
    void resolveFormats();

private:
    std::vector<bool> xfIsDate_;
};

class TxlsWorkSheet {
public:
    explicit TxlsWorkSheet(const TxlsGlobals* globals) : globals_(globals) { }

    // 1 + the highest row index that holds a cell, or 0.
    int rowCount() const { return rowCount_; }
    int columnCount() const { return colCount_; }
    // Where the sheet's BOF record stands in the stream.
    uint32_t streamPosition() const { return position_; }

    // The cell at a place, or nullptr where no cell stands (also beyond the
    // last row).  A row outside 0..65535 or a column outside 0..255 gives
    // nullptr with *error "Invalid Row (%d)" / "Invalid Column (%d)".
    // When two records name one place the later one counts.
    const TbiffCell* cell(int row, int col, QString* error = nullptr) const;

    // All cell records in file order.
    const std::vector<TbiffCell>& cells() const { return cells_; }

    QString cellText(const TbiffCell& cell) const;
    TxlsCellKind cellKind(const TbiffCell& cell) const;
    bool isFormula(const TbiffCell& cell) const { return cell.kind == TbiffCell::Formula; }
    // Typed values: nothing, with *error "Cannot access cell '%s' as type %s",
    // when the cell holds no such value.
    std::optional<double> asFloat(const TbiffCell& cell, QString* error = nullptr) const;
    std::optional<bool> asBoolean(const TbiffCell& cell, QString* error = nullptr) const;
    std::optional<QDateTime> asDateTime(const TbiffCell& cell, QString* error = nullptr) const;

    // The token stream of a formula joined with its shared formula, its
    // relative references shifted to the formula's cell (empty for a formula
    // that is not shared).  The system reads only cached results; the join is
    // made on request, so memory does not grow with the number of formulas
    // that share one token stream.
    QByteArray sharedFormulaTokens(int row, int col) const;

private:
    friend class XlsParser;
    void finish();
    // Steps over a formula token stream; with `out` (a copy of the tokens)
    // shifts its relative references to the cell.  Returns the offset of the
    // first token that cannot be stepped over, or -1.
    static int walkTokens(const uint8_t* tokens, size_t length, uint8_t* out, int row, int col);

    const TxlsGlobals* globals_;
    std::vector<TbiffCell> cells_;
    std::vector<uint32_t> order_;         // cell indexes sorted by (row, col), later records last
    std::vector<QString> strings_;        // string results of formulas
    struct Shared { uint32_t firstCell; uint32_t offset; uint16_t length; };
    std::vector<Shared> shared_;          // SHRFMLA records: first cell (row << 16 | col), tokens
    QByteArray sharedTokens_;
    struct SharedRef { uint32_t cell; uint32_t shared; };
    std::vector<SharedRef> sharedRefs_;   // formulas joined with a shared formula, by cell index
    int rowCount_ = 0;
    int colCount_ = 0;
    uint32_t position_ = 0;
};

class TxlsWorkbook {
public:
    TxlsGlobals globals;
    std::vector<std::unique_ptr<TxlsWorkSheet>> worksheets;
};

class TxlsFile {
public:
    TxlsFile();
    ~TxlsFile();

    void setFileName(const QString& name) { fileName_ = name; }
    QString fileName() const { return fileName_; }

    // Loads the whole file.  False with errorMessage() set on failure; the
    // workbook is then empty and loaded() false.
    bool open();
    // Loads a workbook held in memory (a compound file or a bare stream).
    bool openData(const QByteArray& data);

    bool loaded() const { return loaded_; }
    QString errorMessage() const { return error_; }

    int worksheetCount() const { return int(workbook_->worksheets.size()); }
    // nullptr when the index lies outside the worksheet list.
    const TxlsWorkSheet* worksheet(int index) const;
    const TxlsWorkbook& workbook() const { return *workbook_; }

private:
    // Reads the workbook in `bytes`; a compound file's bytes are released as
    // soon as its stream is copied out.
    bool load(QByteArray& bytes, const QString& name);

    QString fileName_;
    std::unique_ptr<TxlsWorkbook> workbook_;
    bool loaded_ = false;
    QString error_;
};

} // namespace workbook
