/*
 * Formats, addresses and sorts the typed cells of a table. A column name that is not found becomes
 * -1, which value() answers with an empty cell and setValue() ignores, so callers can pass names
 * straight through. Sorting compares copies of the movable rows, then writes them back over the
 * same places and reports where each came from.
 */
#include "core/row_table.h"

#include <algorithm>

namespace {

bool isWhole(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

}  // namespace

QString CellText(const QVariant& value, bool grouped) {
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::fromType<Won>().id())
        return value.value<Won>().text();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Won supplies the thousands separators here: 1234567 becomes "1,234,567" when grouped, else
    // "1234567".
    if (isWhole(value))
        return grouped ? Won(value.toLongLong()).text() : QString::number(value.toLongLong());
    return value.toString();
}

qint64 CellNumber(const QVariant& value) {
    if (value.typeId() == QMetaType::fromType<Won>().id())
        return value.value<Won>().value();
    return isWhole(value) ? value.toLongLong() : 0;
}

QVariant DateCell(const QString& text) {
    if (text.isEmpty())
        return QVariant();
    // A text of the right shape can still be no date: "2023-02-30" stays text.
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? QVariant(d) : QVariant(text);
}

RowTable::RowTable(QList<ColumnSpec> cols, int fixed) : columns(std::move(cols)), fixedBottomRows(fixed) {}

QStringList RowTable::titles() const {
    QStringList out;
    for (const ColumnSpec& c : columns)
        out << c.title;
    return out;
}

int RowTable::column(const QString& name) const {
    // When two columns share a key, the first one is found.
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].key() == name)
            return c;
    return -1;
}

QVariant RowTable::value(int row, int col) const {
    if (row < 0 || row >= rows.size() || col < 0)
        return QVariant();
    // A row shorter than the column list reads as empty cells at its end.
    return rows[row].value(col);
}

void RowTable::setValue(int row, int col, const QVariant& v) {
    if (row < 0 || row >= rows.size() || col < 0 || col >= columns.size())
        return;
    QList<QVariant>& r = rows[row];
    // rows is public and may hold short rows, so the row is widened before r[col] is written.
    if (r.size() < columns.size())
        r.resize(columns.size());
    r[col] = v;
}

QString RowTable::text(int row, int col) const {
    const bool grouped = isFixedRow(row) || (col >= 0 && col < columns.size() && columns[col].grouped);
    return CellText(value(row, col), grouped);
}

QStringList RowTable::rowTexts(int row) const {
    QStringList out;
    for (int c = 0; c < columns.size(); ++c)
        out << text(row, c);
    return out;
}

int RowTable::appendRow(const QList<QVariant>& cells) {
    QList<QVariant> r = cells;
    // With three columns, two cells are filled up to three, while five cells stay five.
    r.resize(std::max<qsizetype>(columns.size(), r.size()));
    rows.append(r);
    return int(rows.size()) - 1;
}

// An index out of range is pulled to the nearest end: -1 inserts at the top, a too large one after
// the last row.
void RowTable::insertRow(int row) { rows.insert(std::clamp(row, 0, int(rows.size())), QList<QVariant>(columns.size())); }

QList<int> SortRowTable(RowTable& table, int column, Qt::CaseSensitivity textCase) {
    // The fixed rows lie at the end, so with ten rows and one fixed, rows 0 to 8 are sorted and
    // order[9] stays 9.
    const int count = table.rowCount() - table.fixedBottomRows;
    QList<int> order(table.rowCount());
    for (int r = 0; r < order.size(); ++r)
        order[r] = r;
    if (column < 0 || column >= table.columnCount() || count < 2)
        return order;
    const ColumnKind kind = table.columns[column].kind;
    struct Item {
        QList<QVariant> cells;
        QString text, whole;
        int index;
    };
    QList<Item> items;
    items.reserve(count);
    // The texts are built once per row here, not again in each comparison. The comparison indexes
    // cells[column] directly, so each row must reach that column.
    for (int r = 0; r < count; ++r)
        items.append({table.rows[r], table.text(r, column), table.rowTexts(r).join('\n'), r});
    auto less = [kind, column, textCase](const Item& a, const Item& b) {
        const QVariant& x = a.cells[column];
        const QVariant& y = b.cells[column];
        if (kind == ColumnKind::Number || kind == ColumnKind::Amount) {
            const qint64 p = CellNumber(x), q = CellNumber(y);
            if (p != q)
                return p < q;
        } else if (kind == ColumnKind::Date && x.typeId() == QMetaType::QDate && y.typeId() == QMetaType::QDate) {
            if (x.toDate() != y.toDate())
                return x.toDate() < y.toDate();
        } else {
            // Also serves date columns when either cell is not a QDate; an empty text then comes
            // before "2024-01-05".
            const int c = QString::compare(a.text, b.text, textCase);
            if (c != 0)
                return c < 0;
        }
        return QString::compare(a.whole, b.whole, textCase) < 0;
    };
    // Must be tested before the sort, after which it would always hold. A column reading 1, 2, 3
    // turns into 3, 2, 1, and the next call brings back 1, 2, 3.
    const bool ascending = std::is_sorted(items.begin(), items.end(), less);
    std::stable_sort(items.begin(), items.end(), less);
    if (ascending)
        std::reverse(items.begin(), items.end());
    for (int r = 0; r < count; ++r) {
        table.rows[r] = items[r].cells;
        order[r] = items[r].index;
    }
    return order;
}
