#pragma once
// Grid columns of dates, customer numbers, counts and amounts wide enough to
// read: a column whose cells hold only such values (digits with "-", ",",
// ".", "/", ":") is widened to its longest value in the font the grid shows
// it in.  Columns are only ever widened; text columns keep their widths.

class QTableView;

// Widens the value columns of the rows the grid holds now.
void FitValueColumns(QTableView* view);

// Widens them now and again whenever the grid's current model is reloaded or
// gains rows.  Call again after giving the grid another model.
void KeepValueColumnsReadable(QTableView* view);
