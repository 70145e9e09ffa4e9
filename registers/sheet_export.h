// Copies of a list to a spreadsheet file (.xlsx) for the desktop's
// spreadsheet program: the whole list with its titles, the titles and the
// chosen rows, or the chosen rows each at its own place.  Amounts and
// numbers are written as numbers, dates as dates, every other cell as text
// (a cell that begins with "=" stays text).
#pragma once

#include "core/row_table.h"

#include <QString>
#include <QVector>

namespace registers {

struct SheetRow {
    int sheetRow = 0;          // from 0
    QList<QVariant> cells;
};

// Every row of the list, the titles first.
QVector<SheetRow> WholeListRows(const RowTable& list);
// The titles, then the chosen rows (from 0) in their order.
QVector<SheetRow> ChosenListRows(const RowTable& list, const QList<int>& rows);
// The chosen rows, each in its sheet row as the whole list writes it.
QVector<SheetRow> ChosenRowsInPlace(const RowTable& list, const QList<int>& rows);

// Writes one sheet; false with a message when the file cannot be written.
bool WriteSheet(const QString& path, const QVector<SheetRow>& rows, QString* error);

}  // namespace registers
