// Reader of XLSX workbooks (SpreadsheetML packages, ECMA-376).
//
// The package is read from memory: the zip's central directory is parsed and
// only the parts needed are inflated, the worksheet and the shared strings
// piece by piece while they are scanned.  The reader keeps the cells of the
// first sheet that is not hidden, each with its value text, in 8 bytes per
// cell plus the text of the cells that do not show a shared string.
#pragma once

#include "workbook/workbook.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace workbook {

class XlsxReader : public WorkbookReader {
public:
    XlsxReader();
    ~XlsxReader() override;

    bool open(const QString& path) override;
    bool openData(const QByteArray& data) override;
    QString errorMessage() const override;

    int rowCount() const override;
    int columnCount() const override;
    int cellCount() const override;
    SheetCell cell(int index) const override;
    QString cellText(int row, int col) const override;

    // The sheets of the workbook's list that are not hidden ("hidden" or
    // "veryHidden"), in order; the first is the one whose cells are read.
    QStringList sheetNames() const;

    // A merged range of the sheet read; rows and columns count from 0.
    struct MergedRange {
        QString ref;
        int firstRow = -1, firstCol = -1, lastRow = -1, lastCol = -1;
    };
    std::vector<MergedRange> mergedRanges() const;

    int sharedStringCount() const;

    // Large parts are inflated, and the shared strings read, on worker
    // threads (on by default); off, everything runs on the caller's thread.
    void setThreaded(bool on);
    // With threads, a sheet part over four pieces is cut at row starts into
    // pieces of about this size (256 KiB by default), scanned side by side.
    void setPieceSize(size_t bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// "A1" of a place counted from 0.
QString cellReference(int row, int col);
// Row and column (from 0) of an A1 reference: one to three letters, then a
// row number; false when it is not one or lies beyond XFD1048576.
bool parseCellReference(std::string_view ref, int* row, int* col);

} // namespace workbook
