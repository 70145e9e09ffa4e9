// Copies of a list to a spreadsheet file (.xlsx) for the desktop's
// spreadsheet program: the whole list with its titles, the titles and the
// chosen rows, or the chosen rows each at its own place.  Cells are written
// as text, so a cell that begins with "=" stays text.
#pragma once

#include "core/text_grid.h"

#include <QString>
#include <QVector>

namespace registers {

struct SheetRow {
    int sheetRow = 0;          // from 0
    QStringList cells;
};

// Every grid row, the titles first.
QVector<SheetRow> WholeListRows(const TextGrid& grid);
// The titles, then the chosen grid rows (data rows from 1) in their order.
QVector<SheetRow> ChosenListRows(const TextGrid& grid, const QList<int>& gridRows);
// The chosen grid rows, each in the sheet row of its grid row.
QVector<SheetRow> ChosenRowsInPlace(const TextGrid& grid, const QList<int>& gridRows);

// Writes one sheet; false with a message when the file cannot be written.
bool WriteSheet(const QString& path, const QVector<SheetRow>& rows, QString* error);

}  // namespace registers
