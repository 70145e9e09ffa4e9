// A string grid: rows of text cells, row 0 the header.  The schedule engine,
// the contract sheet and the screens' grids keep their cells here; views show
// it through TextGridModel.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class TextGrid {
public:
    TextGrid(int columns = 0, int rows = 2);

    int rowCount() const { return int(rows_.size()); }
    int columnCount() const { return columns_; }
    void setRowCount(int rows);          // new rows are empty
    void setColumnCount(int columns);

    const QString& cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    QString& operator()(int row, int column) { return rows_[row][column]; }

    const QStringList& row(int row) const { return rows_[row]; }
    void setRow(int row, const QStringList& cells);
    void setHeader(const QStringList& captions) { setRow(0, captions); }
    void insertRow(int before);
    void removeRow(int row);

    bool operator==(const TextGrid& other) const;

private:
    int columns_;
    QVector<QStringList> rows_;
};

// Adds one empty row at the end.
void AddGridRow(TextGrid& grid);
// Removes a data row; when only the header and one data row remain, empties
// that row instead, so the grid always keeps one data row.
void DeleteGridRow(TextGrid& grid, int row);
// Empties the grid down to the header and one empty data row.
void ClearGrid(TextGrid& grid);
// Sorts the data rows by one column, ascending; when they already were in
// ascending order, descending.  A column whose header ends with "액" sorts by
// amount value (negative and long amounts included); a cell there that is not
// an amount throws ConversionError and leaves the grid unchanged.
void SortGridByColumn(TextGrid& grid, int column);
