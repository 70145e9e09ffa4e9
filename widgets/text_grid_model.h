// A Qt model over a TextGrid, so that the string grids of the entry screen
// (contract sheet, schedule, lists) are QTableViews over the same cells that
// the ledger logic reads and writes.  Row 0 of the grid is the header when
// the model has a header row; otherwise every grid row is a data row.
#pragma once

#include "core/text_grid.h"

#include <QAbstractTableModel>
#include <QSet>
#include <functional>

class TextGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Colours, alignment and fonts of a cell: (grid row, column, role) →
    // value, or an invalid QVariant for the default.
    using Styler = std::function<QVariant(int gridRow, int column, int role)>;

    TextGridModel(TextGrid* grid, bool headerRow, QObject* parent = nullptr);

    TextGrid* grid() const { return grid_; }
    void setGrid(TextGrid* grid);
    bool hasHeaderRow() const { return header_; }
    int gridRow(int modelRow) const { return modelRow + (header_ ? 1 : 0); }
    int modelRow(int gridRow) const { return gridRow - (header_ ? 1 : 0); }
    QModelIndex cellIndex(int gridRow, int column) const { return index(modelRow(gridRow), column); }

    void setEditable(bool on) { editable_ = on; }
    bool isEditable() const { return editable_; }
    // Columns (or whole cells, column + 100 × grid row) that accept typing;
    // empty: every column.
    void setEditableColumns(const QSet<int>& columns) { editableColumns_ = columns; }
    void setReadOnlyCells(const QSet<int>& cells) { readOnlyCells_ = cells; }
    void setStyler(Styler styler) { styler_ = std::move(styler); }

    // The grid was changed behind the model: redraw everything (a reset
    // only when the number of rows or columns changed, so that widgets
    // placed over cells stay).
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A cell was changed by typing (grid row, column, new text).
    void cellEdited(int gridRow, int column, const QString& text);

private:
    TextGrid* grid_;
    bool header_;
    bool editable_ = false;
    QSet<int> editableColumns_;
    QSet<int> readOnlyCells_;
    Styler styler_;
    int shownRows_ = -1;
    int shownColumns_ = -1;
};
