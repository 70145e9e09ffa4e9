// The one model of the grids that show rows as records (a RowTable): it
// formats each cell for display (Won "#,#0", dates "yyyy-MM-dd"), aligns by
// the column's kind, gives the raw value under Qt::UserRole and sorts on the
// values, the totals rows keeping their place.  A grid whose rows can be
// ticked names a mark column: the ticks are the view's, kept beside the
// rows (they follow a sort), never a value of the table.
#pragma once

#include "core/row_table.h"

#include <QAbstractTableModel>
#include <functional>

class RowTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The value of a cell as the logic gave it.
    static constexpr int ValueRole = Qt::UserRole;
    // Colours and fonts of a cell: (row, column, role) → value, or an
    // invalid QVariant for the default; row -1 is the title row.
    using Styler = std::function<QVariant(const RowTable& table, int row, int column, int role)>;

    explicit RowTableModel(QObject* parent = nullptr);

    const RowTable& table() const { return table_; }
    void setTable(RowTable table);
    // The table changed behind the model (a call to mutableTable() and
    // edits): call refresh() after the change.
    RowTable& mutableTable() { return table_; }
    void refresh();
    void setStyler(Styler styler) { styler_ = std::move(styler); }

    // Adds rows at the bottom (as the view fills a long list in steps).
    void appendRows(const QList<QList<QVariant>>& rows);

    // Sorts by one column: ascending, or descending when already ascending.
    void sortByColumn(int column);
    // How texts compare when sorting (case-sensitive unless told).
    void setTextCase(Qt::CaseSensitivity textCase) { textCase_ = textCase; }

    // The column that shows a tick box per row (-1: none).
    void setMarkColumn(int column) { markColumn_ = column; }
    int markColumn() const { return markColumn_; }
    bool isMarked(int row) const { return row >= 0 && row < marks_.size() && marks_[row]; }
    void setMarked(int row, bool on);
    void toggleMark(int row) { setMarked(row, !isMarked(row)); }
    QList<int> markedRows() const;
    // Removes the ticked rows (their ticks with them).
    void removeMarked();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    RowTable table_;
    Styler styler_;
    QList<bool> marks_;   // one per row
    int markColumn_ = -1;
    Qt::CaseSensitivity textCase_ = Qt::CaseSensitive;
};
