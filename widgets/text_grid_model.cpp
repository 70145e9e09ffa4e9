/*
 * Serves a TextGrid's cells to Qt views and writes typed text back into the grid. Model rows are
 * shifted by one against grid rows when the grid's first row is the header, and the styler, the
 * edit rules and cellEdited use grid rows. Cells are read live, so code that changes the grid
 * directly must call refresh(), which compares the present size with the one last announced.
 */
#include "widgets/text_grid_model.h"

// The grid is borrowed and may be null, which reads as an empty model; it must outlive the model
// or be replaced through setGrid().
TextGridModel::TextGridModel(TextGrid* grid, bool headerRow, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), header_(headerRow) {
    shownRows_ = rowCount();
    shownColumns_ = columnCount();
}

void TextGridModel::setGrid(TextGrid* grid) {
    beginResetModel();
    grid_ = grid;
    shownRows_ = rowCount();
    shownColumns_ = columnCount();
    endResetModel();
}

void TextGridModel::refresh() {
    const int rows = rowCount(), columns = columnCount();
    // An empty grid has no valid corner indexes for dataChanged, so it takes the reset below.
    if (rows == shownRows_ && columns == shownColumns_ && rows > 0 && columns > 0) {
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
        emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
        return;
    }
    beginResetModel();
    shownRows_ = rows;
    shownColumns_ = columns;
    endResetModel();
}

int TextGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !grid_)
        return 0;
    // A header model over an empty grid would otherwise count -1 rows.
    return qMax(0, grid_->rowCount() - (header_ ? 1 : 0));
}

int TextGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !grid_ ? 0 : grid_->columnCount();
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !grid_)
        return {};
    const int row = gridRow(index.row());
    // The grid may have shrunk since the index was made.
    if (row >= grid_->rowCount() || index.column() >= grid_->columnCount())
        return {};
    // The styler is asked first for each role, so a valid answer replaces even the displayed text.
    if (styler_) {
        QVariant v = styler_(row, index.column(), role);
        if (v.isValid())
            return v;
    }
    // Amounts are kept padded to a fixed number of characters (the lists
    // and the schedule were laid out for a fixed-width font); the view aligns
    // them itself, so the padding is not drawn: it would push the figure
    // past the column's edge and elide it.
    if (role == Qt::DisplayRole)
        return grid_->cell(row, index.column()).trimmed();
    if (role == Qt::EditRole)
        return grid_->cell(row, index.column());
    return {};
}

bool TextGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !grid_ || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = gridRow(index.row());
    const QString text = value.toString();
    // Unchanged text counts as accepted but emits no signal, so listeners of cellEdited hear of
    // real changes.
    if (grid_->cell(row, index.column()) == text)
        return true;
    grid_->setCell(row, index.column(), text);
    emit dataChanged(index, index);
    emit cellEdited(row, index.column(), text);
    return true;
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && header_ && grid_ && section < grid_->columnCount()) {
        // The header is grid row 0 to the styler as well.
        if (styler_) {
            QVariant v = styler_(0, section, role);
            if (v.isValid())
                return v;
        }
        if (role == Qt::DisplayRole)
            return grid_->cell(0, section);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!editable_ || !index.isValid())
        return f;
    const int row = gridRow(index.row());
    // Column 5 of grid row 3 has key 305; keys are distinct as long as columns stay below 100.
    if (readOnlyCells_.contains(index.column() + 100 * row))
        return f;
    if (editableColumns_.isEmpty() || editableColumns_.contains(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}
