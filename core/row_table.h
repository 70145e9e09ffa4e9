// Rows as records: what a report or a list hands to its view.  The logic
// fills typed cells (text, whole numbers, Won, QDate) under a description
// of its columns; the view formats them for display, sorts and exports on
// the values, and a hand-off reads a field by its column's name.
//
//   RowTable t({{"고객번호", ColumnKind::Text, 58}, {"총금액", ColumnKind::Amount, 110}});
//   t.appendRow({QString("101-0001"), QVariant::fromValue(Won(1000000))});
//   t.text(0, 1)            → "1,000,000"
//   t.value(0, "고객번호")   → "101-0001"
#pragma once

#include "core/won.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

enum class ColumnKind {
    Text,      // left, sorts by its text
    Number,    // right, sorts by value, exported as a number
    Amount,    // a Won: right, sorts by value, exported as a number "#,##0"
    Date,      // a QDate shown "yyyy-MM-dd", sorts by date, exported as a date
};

struct ColumnSpec {
    ColumnSpec(QString title = {}, ColumnKind kind = ColumnKind::Text, int width = 80, QString name = {},
               bool grouped = false)
        : title(std::move(title)), kind(kind), width(width), name(std::move(name)), grouped(grouped) {}
    QString title;
    ColumnKind kind = ColumnKind::Text;
    int width = 80;       // pixels; 0 hides the column (its cells still carry data)
    QString name;         // the field name hand-offs read it by; empty: the title
    bool grouped = false; // whole numbers shown "#,#0" on every row (counts, days)
    QString key() const { return name.isEmpty() ? title : name; }
};

// A cell as a view shows it: Won "#,#0", QDate "yyyy-MM-dd", whole numbers
// as plain digits (`grouped`: "#,#0"), text as it is, nothing as "".
QString CellText(const QVariant& value, bool grouped = false);
// The numeric value of a Won or whole-number cell (0 for anything else).
qint64 CellNumber(const QVariant& value);
// An amount cell.
inline QVariant WonCell(Won amount) { return QVariant::fromValue(amount); }
inline QVariant WonCell(qint64 amount) { return QVariant::fromValue(Won(amount)); }
// A date cell from the text a query returns: a QDate when it reads as
// "yyyy-MM-dd", nothing when empty, else the text as it is.
QVariant DateCell(const QString& text);

class RowTable {
public:
    RowTable() = default;
    explicit RowTable(QList<ColumnSpec> columns, int fixedBottomRows = 0);

    QList<ColumnSpec> columns;
    QList<QList<QVariant>> rows;     // each row one cell per column
    // The last rows that keep their place when the rows are sorted (the
    // totals row).
    int fixedBottomRows = 0;

    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return int(columns.size()); }
    QStringList titles() const;
    // The column of a field by its name (or title); -1 when there is none.
    int column(const QString& name) const;
    bool isFixedRow(int row) const { return row >= rowCount() - fixedBottomRows && row < rowCount(); }

    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& name) const { return value(row, column(name)); }
    void setValue(int row, int column, const QVariant& value);
    void setValue(int row, const QString& name, const QVariant& value) { setValue(row, column(name), value); }
    // The cell as the grid shows it (whole numbers of the fixed rows and of
    // grouped columns "#,#0", as the totals always were).
    QString text(int row, int column) const;
    QString text(int row, const QString& name) const { return text(row, column(name)); }
    QStringList rowTexts(int row) const;

    // Adds a row (missing cells empty) and returns its index.
    int appendRow(const QList<QVariant>& cells = {});
    // Inserts an empty row before `row`.
    void insertRow(int row);
};

// Sorts the rows by one column: ascending, or descending when they already
// were ascending.  Number, amount and date columns compare by value (an
// empty cell counts 0, or before every date); text columns by their text;
// equal cells by the whole row's text.  The fixed bottom rows keep their
// place.  Returns the new order as the rows' former indexes (for a view
// that keeps something per row).  `textCase`: how texts compare (the lists
// and registers that always sorted regardless of case say so).
QList<int> SortRowTable(RowTable& table, int column, Qt::CaseSensitivity textCase = Qt::CaseSensitive);
