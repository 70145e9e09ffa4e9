#include "widgets/row_table_model.h"

RowTableModel::RowTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RowTableModel::setTable(RowTable table) {
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

void RowTableModel::refresh() {
    beginResetModel();
    endResetModel();
}

void RowTableModel::sortByColumn(int column) {
    beginResetModel();
    SortRowTable(table_, column);
    endResetModel();
}

int RowTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.rowCount(); }

int RowTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.columnCount();
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= table_.rowCount() || index.column() >= table_.columnCount())
        return QVariant();
    const int r = index.row(), c = index.column();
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
