// The grid export of the report window: a grid's rows into a new .xlsx
// workbook that the desktop then opens.
#pragma once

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
