// A grid under a two-level header: bands over groups of columns, the column
// captions below them, the rows and a footer of sums.  The fee report and
// the customer ledger show theirs this way and export it to .xlsx with the
// band row merged over its columns.
#pragma once

#include "core/row_table.h"

#include <QString>
#include <QStringList>
#include <QVector>

struct BandedColumn {
    QString caption;
    bool amount = false;      // a Won, shown "#,##0", summed in the footer when `summed`
    bool summed = false;
    bool hidden = false;
    int width = 80;
};

struct BandedBand {
    QString caption;
    int span = 1;
};

struct BandedTable {
    QVector<BandedBand> bands;
    QVector<BandedColumn> columns;
    // One value per column: amounts Won, dates QDate, running numbers whole
    // numbers, anything else text; empty cells nothing.
    QVector<QList<QVariant>> rows;
    void addColumns(const QString& band, const QVector<BandedColumn>& columns);
    // The footer: the sum of each summed amount column, "" elsewhere.
    QVector<qint64> sums() const;
    QStringList footer() const;       // formatted sums
    // The cell as shown: amounts "#,##0", dates "yyyy-MM-dd".
    QString shown(int row, int column) const;
    QVariant value(int row, int column) const { return rows.value(row).value(column); }
};

// Writes the visible columns: the band row (merged), the caption row, the
// rows (amounts and numbers as numbers, dates as dates) and the footer row.
// False with the error text.
bool ExportBandedTable(const BandedTable& table, const QString& fileName, const QString& sheet, QString* error);
