// The common face of the workbook readers (XLSX and XLS): the one worksheet
// that the batch imports read, as cells with their value texts.
//
// Memory follows the number of cells present, never the sheet's declared
// size.  Nothing throws past a reader: a failure is a message for the user.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace workbook {

// One cell of the sheet: row and column count from 0 (A1 is 0, 0); text is
// the value text exactly as the imports see it.
struct SheetCell {
    int row = 0;
    int col = 0;
    QString text;
};

class WorkbookReader {
public:
    virtual ~WorkbookReader();

    // Reads the workbook file.  False with errorMessage() set when the file
    // is missing or cannot be read; the reader then holds no cells.
    virtual bool open(const QString& path) = 0;
    // The same for a workbook already in memory (the fuzz targets use it).
    virtual bool openData(const QByteArray& data) = 0;
    virtual QString errorMessage() const = 0;

    // The sheet the imports read (the first one that is not hidden).
    // 1 + the highest row index that holds a cell, or 0.
    virtual int rowCount() const = 0;
    // 1 + the highest column index that holds a cell, or 0.
    virtual int columnCount() const = 0;
    // Number of cells, and cell i (0 <= i < cellCount()) in document order:
    // rows as stored, cells within a row as stored.
    virtual int cellCount() const = 0;
    virtual SheetCell cell(int index) const = 0;
    // The text at a place; empty where no cell stands.  When two cells name
    // the same place the later one counts.
    virtual QString cellText(int row, int col) const = 0;

    // All cells in document order (a convenience over cell()).
    std::vector<SheetCell> cells() const;
};

// Reader factories.  createXlsReader() lives with the XLS reader.
std::unique_ptr<WorkbookReader> createXlsxReader();
std::unique_ptr<WorkbookReader> createXlsReader();

// Which reader a file's first bytes call for.
enum class WorkbookKind { Unknown, Xlsx, Xls };
WorkbookKind sniffWorkbook(const QByteArray& head);

// Opens a workbook of either kind, chosen by its content (zip package,
// compound file or a bare BIFF stream; by the file name's extension when the
// content says nothing).  Returns the opened reader, or nullptr with *error
// set to the reader's message.
std::unique_ptr<WorkbookReader> openWorkbook(const QString& path, QString* error);

} // namespace workbook
