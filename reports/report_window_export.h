// The grid export of the report window: a grid's rows into a new .xlsx
// workbook that the desktop then opens.
#pragma once

#include "core/row_table.h"

#include <QString>
#include <QStringList>

enum class GridExport {
    AllRows,        // every row, the title row included, "=" written as "-"
    SelectedRows,   // the title row, then the selected rows, "=" as "-"
    CopySelected    // the selected rows at their own row positions, as they are
};

// The values a row of a typed table is exported with: amounts, counts and
// running numbers as themselves (numbers "#,##0"), dates as dates, every
// other cell (codes and customer numbers included) as the text the grid
// shows.
QList<QVariant> ExportValues(const RowTable& table, int row);
// A grid's typed rows into the workbook: `first`..`last` are the selected
// grid rows counting the title row as 0 and the first row as 1 (a table
// without titles carries its title row as its first row, grid row 0).
// The title row is written bold; nothing is read back from text.  False
// with `error` when the workbook could not be written.
bool ExportTableRows(const QString& fileName, const QString& sheet, const RowTable& table, GridExport mode, int first,
                     int last, QString* error);
