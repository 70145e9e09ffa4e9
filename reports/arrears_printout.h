// The printout of the arrears list: A4 portrait, 50 rows a page, a caption
// band and the column boxes on every page, the total of the collected
// amounts under the last row.
#pragma once

#include "print/print_canvas.h"

#include <QString>
#include <QStringList>
#include <QVector>

struct ArrearsPrintHeader {
    int fromDays = 1, toDays = 1;
    QString fromPrefix, fromSequence, toPrefix, toSequence;   // untrimmed
    bool unpaidOnly = true;
    bool legalOnly = false;
};

// Draws the rows (the list's cells, 21 per row) onto the canvas; no rows
// print as one empty row.
void DrawArrearsPrintout(RecordingCanvas& canvas, const ArrearsPrintHeader& header,
                         const QVector<QStringList>& rows);

