// Schedule grids written as text in tests: one line per string, the 13
// cells separated by "|" (missing trailing cells are empty).
#pragma once

#include "ledger/schedule_grid.h"

#include <QStringList>

inline TextGrid GridOf(const QStringList& lines) {
    TextGrid g = sched::MakeGrid();
    g.setRowCount(int(lines.size()) + 1);
    for (int r = 0; r < lines.size(); ++r)
        g.setRow(r + 1, lines[r].split('|'));
    return g;
}

inline QStringList LinesOf(const TextGrid& g) {
    QStringList out;
    for (int r = 1; r < g.rowCount(); ++r) {
        QStringList cells = g.row(r);
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        out << cells.join('|');
    }
    return out;
}

// One column of every line.
inline QStringList ColumnOf(const TextGrid& g, int column) {
    QStringList out;
    for (int r = 1; r < g.rowCount(); ++r)
        out << g.cell(r, column).trimmed();
    return out;
}
