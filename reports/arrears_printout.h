// The printout of the arrears list: A4 portrait, 50 rows a page, a caption
// band and the column boxes on every page, the total of the collected
// amounts under the last row.
#pragma once

#include "core/row_table.h"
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

// Draws the rows of the list (ArrearsColumns, read by field name) onto the
// canvas, the total of 수금액 under them; no rows print as one empty row.
void DrawArrearsPrintout(RecordingCanvas& canvas, const ArrearsPrintHeader& header, const RowTable& list);

