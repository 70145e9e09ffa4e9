/*
 * Keeps a table of text in which every row holds columns_ cells: resizing, inserting and replacing
 * rows pad with empty text or cut the tail to hold that shape. The free functions edit the table
 * through its public members and treat row 0 as a header that stays in place. Row and column
 * numbers go to the Qt lists as given, so callers of the members must keep them in range.
 */
#include "core/text_grid.h"

#include "core/helpers.h"

#include <algorithm>

TextGrid::TextGrid(int columns, int rows) : columns_(columns) { setRowCount(rows); }

void TextGrid::setRowCount(int rows) {
    // A negative count becomes 0. Rows are dropped from or added at the end, so the remaining ones
    // keep their text and numbers.
    rows = std::max(rows, 0);
    while (int(rows_.size()) > rows)
        rows_.removeLast();
    while (int(rows_.size()) < rows) {
        QStringList r;
        for (int c = 0; c < columns_; ++c)
            r << QString();
        rows_.append(r);
    }
}

void TextGrid::setColumnCount(int columns) {
    columns_ = std::max(columns, 0);
    for (QStringList& r : rows_) {
        while (r.size() > columns_)
            r.removeLast();
        while (r.size() < columns_)
            r << QString();
    }
}

const QString& TextGrid::cell(int row, int column) const { return rows_[row][column]; }

void TextGrid::setCell(int row, int column, const QString& text) { rows_[row][column] = text; }

void TextGrid::setRow(int row, const QStringList& cells) {
    // Fitted as a copy before it is stored: with three columns, a single cell "a" becomes "a", "",
    // "".
    QStringList r = cells;
    while (r.size() > columns_)
        r.removeLast();
    while (r.size() < columns_)
        r << QString();
    rows_[row] = r;
}

void TextGrid::insertRow(int before) {
    QStringList r;
    for (int c = 0; c < columns_; ++c)
        r << QString();
    rows_.insert(before, r);
}

void TextGrid::removeRow(int row) { rows_.removeAt(row); }

bool TextGrid::operator==(const TextGrid& other) const {
    return columns_ == other.columns_ && rows_ == other.rows_;
}

void AddGridRow(TextGrid& grid) { grid.setRowCount(grid.rowCount() + 1); }

void DeleteGridRow(TextGrid& grid, int row) {
    // The header and rows past the end are ignored without an error.
    if (row < 1 || row >= grid.rowCount())
        return;
    if (grid.rowCount() <= 2) {
        for (int c = 0; c < grid.columnCount(); ++c)
            grid.setCell(row, c, QString());
        return;
    }
    grid.removeRow(row);
}

void ClearGrid(TextGrid& grid) {
    // Going through one row discards the old data; setting 2 directly would keep the text of the
    // first data row.
    grid.setRowCount(1);
    grid.setRowCount(2);
}

void SortGridByColumn(TextGrid& grid, int column) {
    // With fewer than two data rows nothing is read, so a cell that is not an amount does not
    // throw here.
    if (grid.rowCount() < 3 || column < 0 || column >= grid.columnCount())
        return;
    const bool amounts = grid.cell(0, column).endsWith(QStringLiteral("액"));
    struct Entry {
        Won amount;
        QString key;     // the key and the row's cells, as one text
        QStringList cells;
    };
    QVector<Entry> entries;
    for (int r = 1; r < grid.rowCount(); ++r) {
        Entry e;
        e.cells = grid.row(r);
        if (amounts) {
            // A blank cell counts as 0 and sorts between negative and positive amounts.
            const auto amount = Won::Parse(e.cells[column], Won::Empty::Zero);
            if (!amount)
                throw ConversionError(e.cells[column]);   // before anything moved
            e.amount = *amount;
        }
        // The whole row follows the key to settle ties: "Kim" in the row "Kim", "7" gives
        // "Kim@Kim7", or "@Kim7" when sorting by amount.
        e.key = (amounts ? QString() : e.cells[column]) + "@" + e.cells.join(QString());
        entries.append(e);
    }
    auto less = [&](const Entry& a, const Entry& b) {
        if (amounts && a.amount != b.amount)
            return a.amount < b.amount;
        return a.key.compare(b.key, Qt::CaseInsensitive) < 0;
    };
    QVector<Entry> sorted = entries;
    // Rows that differ just in letter case compare as equal; a stable sort leaves them in place,
    // so an already ordered grid is recognised as unchanged.
    std::stable_sort(sorted.begin(), sorted.end(), less);
    bool unchanged = true;
    for (int i = 0; i < entries.size() && unchanged; ++i)
        unchanged = entries[i].cells == sorted[i].cells;
    if (unchanged)
        std::reverse(sorted.begin(), sorted.end());
    for (int i = 0; i < sorted.size(); ++i)
        grid.setRow(i + 1, sorted[i].cells);
}
