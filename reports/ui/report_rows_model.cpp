/*
 * Holds a report's rows as one joined text per row and cuts cells out of it when the view asks.
 * The setters end in setPackedRows, or in fillPackedRows for a list shown in chunks. The marks run
 * parallel to the rows, so whatever replaces, sorts or removes rows has to rebuild both together.
 * Titles give the column count and should be set before the rows.
 */
#include "reports/ui/report_rows_model.h"

#include "reports/report_window_lists.h"

ReportRowsModel::ReportRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void ReportRowsModel::setTitles(const QStringList& titles) {
    beginResetModel();
    titles_ = titles;
    endResetModel();
}

namespace {
const QChar kSep(0x1F);   // unit separator: never in a report's text
}

// Three cells become one text with two separators; row() and cell() rely on no cell holding the
// separator itself.
QString ReportRowsModel::PackRow(const QStringList& cells) { return cells.join(kSep); }

void ReportRowsModel::setRows(const QVector<QStringList>& rows) {
    QVector<QString> packed;
    packed.reserve(rows.size());
    for (const QStringList& r : rows)
        packed.append(PackRow(r));
    setPackedRows(std::move(packed));
}

void ReportRowsModel::setPackedRows(QVector<QString> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    if (rows_.isEmpty())
        rows_.append(PackRow(QStringList(QVector<QString>(titles_.size()))));
    marks_ = QVector<bool>(rows_.size(), false);
    endResetModel();
}

void ReportRowsModel::fillPackedRows(QVector<QString> rows, int chunk, const std::function<void(int, int)>& before) {
    const int count = int(rows.size());
    // A chunk below 1 would never advance the loop, and an empty list needs the single empty row;
    // setPackedRows deals with both.
    if (count == 0 || chunk < 1) {
        setPackedRows(std::move(rows));
        return;
    }
    beginResetModel();
    rows_.clear();
    marks_.clear();
    endResetModel();
    for (int first = 0; first < count; first += chunk) {
        const int last = qMin(count, first + chunk) - 1;
        // Called between insertions, while the rows and the count reported to the view agree. With
        // 250 rows in chunks of 100 it hears 1, 101 and 201.
        if (before)
            before(first + 1, count);
        beginInsertRows(QModelIndex(), first, last);
        for (int i = first; i <= last; ++i) {
            rows_.append(std::move(rows[i]));
            marks_.append(false);
        }
        endInsertRows();
    }
    // For 250 rows, 249 % 100 is 49, so 250 is reported as well. For 201 rows the last chunk began
    // at 201, the remainder is 0 and nothing is repeated.
    if (before && (count - 1) % chunk != 0)
        before(count, count);
}

QStringList ReportRowsModel::row(int r) const {
    return r >= 0 && r < rows_.size() ? rows_[r].split(kSep) : QStringList();
}

QVector<QStringList> ReportRowsModel::rows() const {
    QVector<QStringList> out;
    out.reserve(rows_.size());
    for (const QString& r : rows_)
        out.append(r.split(kSep));
    return out;
}

QString ReportRowsModel::cell(int r, int column) const {
    // A negative column has to be refused here, as section() would count it from the right end; a
    // column past the last cell gives an empty text.
    if (r < 0 || r >= rows_.size() || column < 0)
        return {};
    return rows_[r].section(kSep, column, column);
}

void ReportRowsModel::setKindColumn(int column, const QColor& oldColour, const QColor& newColour) {
    kindColumn_ = column;
    oldColour_ = oldColour;
    newColour_ = newColour;
}

void ReportRowsModel::setMarked(int row, bool on) {
    if (row < 0 || row >= marks_.size() || marks_[row] == on)
        return;
    marks_[row] = on;
    // Without a mark column the change is announced on column 0.
    const QModelIndex i = index(row, markColumn_ < 0 ? 0 : markColumn_);
    emit dataChanged(i, i);
}

QVector<int> ReportRowsModel::markedRows() const {
    QVector<int> out;
    for (int i = 0; i < marks_.size(); ++i)
        if (marks_[i])
            out.append(i);
    return out;
}

void ReportRowsModel::removeMarked() {
    QVector<QString> kept;
    for (int i = 0; i < rows_.size(); ++i)
        if (!marks_[i])
            kept.append(rows_[i]);
    // Goes through a full reset: if every row was marked, one empty row remains.
    setPackedRows(std::move(kept));
}

void ReportRowsModel::sortByColumn(int column) {
    // With five rows and a kept totals row n is 4, so row 4 takes no part. A lone row is never
    // split off as a totals row.
    const int n = int(rows_.size()) - (keepLast_ && rows_.size() > 1 ? 1 : 0);
    if (n < 2 || column < 0 || column >= columnCount())
        return;
    QVector<QString> cells;
    cells.reserve(n);
    for (int i = 0; i < n; ++i)
        cells.append(cell(i, column));
    const QVector<QString> part = rows_.mid(0, n);
    const QVector<int> order = SortOrder(cells, part, amounts_.contains(column));
    beginResetModel();
    QVector<QString> rows;
    QVector<bool> marks;
    // The order holds old row numbers, so a mark moves along with its row.
    for (int i : order) {
        rows.append(part[i]);
        marks.append(marks_[i]);
    }
    for (int i = n; i < rows_.size(); ++i) {
        rows.append(rows_[i]);
        marks.append(marks_[i]);
    }
    rows_ = std::move(rows);
    marks_ = std::move(marks);
    endResetModel();
}

int ReportRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int ReportRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(titles_.size());
}

QVariant ReportRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const int r = index.row(), c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // The mark column shows only its check box; a text stored in that cell stays hidden but
        // can still be read through cell().
        return c == markColumn_ ? QVariant() : QVariant(cell(r, c));
    case Qt::CheckStateRole:
        if (c == markColumn_)
            return marks_[r] ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (c == markColumn_)
            return int(Qt::AlignCenter);
        return int((right_.contains(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // A background function takes over completely: neither the grey of the mark column nor the
        // kind colours apply, even where it returns an invalid colour.
        if (background_) {
            const QColor colour = background_(r, c);
            return colour.isValid() ? QVariant(colour) : QVariant();
        }
        if (c == markColumn_)
            return QColor(224, 224, 224);
        if (kindColumn_ >= 0) {
            const QString kind = cell(r, kindColumn_);
            if (kind == "Old" && oldColour_.isValid())
                return oldColour_;
            if (kind == "New" && newColour_.isValid())
                return newColour_;
        }
        return {};
    case Qt::ForegroundRole:
        return kindColumn_ >= 0 ? QVariant(QColor(Qt::black)) : QVariant();
    default:
        return {};
    }
}

QVariant ReportRowsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role == Qt::DisplayRole && o == Qt::Horizontal)
        return titles_.value(section);
    if (role == Qt::BackgroundRole && o == Qt::Horizontal)
        return QColor(128, 203, 246);
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags ReportRowsModel::flags(const QModelIndex& index) const {
    // The cells are not user-checkable, so a view does not change a mark by itself; marks change
    // through setMarked.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
