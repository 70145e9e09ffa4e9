// The grid export of the report window: a grid's rows into a new .xlsx
// workbook that the desktop then opens.
#pragma once

#include "core/row_table.h"

#include <QString>
#include <QStringList>
#include <QVector>

enum class GridExport {
    AllRows,        // every row, the title row included, "=" written as "-"
    SelectedRows,   // the title row, then the selected rows, "=" as "-"
    CopySelected    // the selected rows at their own row positions, as they are
};

// `rows` holds the grid's rows, the title row first; `first`..`last` are
// the selected grid rows (grid row indexes, title row 0).  The title row is
// written bold; amounts (`amountColumns` and every column of whole numbers)
// and counts are numbers with "#,##0", dates are dates.  False with `error`
// when the workbook could not be written.
bool ExportGridRows(const QString& fileName, const QString& sheet, const QVector<QStringList>& rows,
                    GridExport mode, int first, int last, QString* error, const QVector<int>& amountColumns = {});

// The values a row of a typed table is exported with: amounts, counts and
// running numbers as themselves (numbers "#,##0"), dates as dates, every
// other cell (codes and customer numbers included) as the text the grid
// shows.
QList<QVariant> ExportValues(const RowTable& table, int row);
// ExportGridRows over a typed table: `first`..`last` count its title row as
// 0 and its first row as 1; nothing is read back from text.
bool ExportTableRows(const QString& fileName, const QString& sheet, const RowTable& table, GridExport mode, int first,
                     int last, QString* error);
