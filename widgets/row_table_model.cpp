/*
 * Serves a RowTable to Qt views, with one tick per row in marks_, a list parallel to the table's
 * rows. Code that changes the rows also brings marks_ back to the row count, inside the same reset
 * or insert bracket, so views don't read the two out of step. Cells and titles are offered to the
 * styler first, and the built-in text and alignment apply only where it returns an invalid value.
 */
#include "widgets/row_table_model.h"

#include <QColor>

RowTableModel::RowTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RowTableModel::setTable(RowTable table) {
    beginResetModel();
    table_ = std::move(table);
    marks_ = QList<bool>(table_.rowCount(), false);
    endResetModel();
}

void RowTableModel::refresh() {
    beginResetModel();
    // Ticks stay by row position; rows added at the end start unticked.
    marks_.resize(table_.rowCount());
    endResetModel();
}

void RowTableModel::appendRows(const QList<QList<QVariant>>& rows) {
    if (rows.isEmpty())
        return;
    const int first = table_.rowCount();
    // Qt wants the inclusive range before the rows exist: 3 rows added to 5 announce 5 to 7. An
    // empty list would give a last row below the first, hence the early return.
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    for (const QList<QVariant>& r : rows)
        table_.appendRow(r);
    marks_.resize(table_.rowCount());
    endInsertRows();
}

void RowTableModel::sortByColumn(int column) {
    beginResetModel();
    // order[r] is the row's former position, so with order {2, 0, 1} a tick on old row 0 moves to
    // row 1. The new list is built apart because marks_ is still being read.
    const QList<int> order = SortRowTable(table_, column, textCase_);
    QList<bool> marks(order.size());
    for (int r = 0; r < order.size(); ++r)
        marks[r] = marks_.value(order[r]);
    marks_ = std::move(marks);
    endResetModel();
}

void RowTableModel::setMarked(int row, bool on) {
    // An unchanged tick returns early too, so views get no needless dataChanged.
    if (row < 0 || row >= marks_.size() || marks_[row] == on)
        return;
    marks_[row] = on;
    // Without a mark column the change is announced on column 0, since index() needs a real
    // column.
    const QModelIndex i = index(row, markColumn_ < 0 ? 0 : markColumn_);
    emit dataChanged(i, i);
}

QList<int> RowTableModel::markedRows() const {
    QList<int> out;
    for (int r = 0; r < marks_.size(); ++r)
        if (marks_[r])
            out.append(r);
    return out;
}

void RowTableModel::removeMarked() {
    beginResetModel();
    // Runs from the bottom up, so each removal shifts only rows already checked and the lower
    // indexes still match marks_.
    for (int r = int(marks_.size()) - 1; r >= 0; --r)
        if (marks_[r])
            table_.rows.removeAt(r);
    marks_ = QList<bool>(table_.rowCount(), false);
    endResetModel();
}

// A flat table: cells have no children, so a valid parent gets 0.
int RowTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.rowCount(); }

int RowTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.columnCount();
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= table_.rowCount() || index.column() >= table_.columnCount())
        return QVariant();
    const int r = index.row(), c = index.column();
    // The roles answered here never reach the styler; others, ValueRole among them, fall through
    // to it and then to the general switch.
    if (c == markColumn_) {
        // the tick box: no text, centred on grey
        switch (role) {
        case Qt::CheckStateRole:
            return isMarked(r) ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        case Qt::BackgroundRole:
            return QColor(224, 224, 224);
        case Qt::DisplayRole:
            return QString();
        default:
            break;
        }
    }
    if (styler_) {
        const QVariant styled = styler_(table_, r, c, role);
        if (styled.isValid())
            return styled;
    }
    switch (role) {
    case Qt::DisplayRole:
        return table_.text(r, c);
    case ValueRole:
        return table_.value(r, c);
    case Qt::TextAlignmentRole: {
        const ColumnKind kind = table_.columns[c].kind;
        const bool right = kind == ColumnKind::Amount || kind == ColumnKind::Number;
        return int((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return QVariant();
    }
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < table_.columnCount()) {
        if (styler_) {
            // Row -1 marks a title, so a styler must test for it before using the row to look up a
            // cell.
            const QVariant styled = styler_(table_, -1, section, role);
            if (styled.isValid())
                return styled;
        }
        if (role == Qt::DisplayRole)
            return table_.columns[section].title;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RowTableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
