// The customer list printout of the inquiry screen ("고 객 명 부"): the search
// result as a ruled table of 50 customers a page, the row numbers running
// over the whole result, and a totals row under the last customer.  Drawn in
// tenths of a millimetre, every position moved by the desk's print offsets.
#pragma once

#include "print/print_canvas.h"
#include "print/print_offsets.h"

#include <QString>
#include <QVector>
#include <functional>

struct CustomerListRow {
    QString name, number, state, receiptDate, product;
    qint64 total = 0, collected = 0, balance = 0;
};

namespace customerlist {
constexpr int kRowsPerPage = 50;
// Pages the rows fill (1 for none).
int PageCount(int rows);
// "전체 3 페이지를 참으로 출력할까요?"
QString PrintQuestion(int rows);
}  // namespace customerlist

// The rows of the search result, `text(row, column name)` giving a cell.
QVector<CustomerListRow> CustomerListRows(int rows, const std::function<QString(int, const QString&)>& text);

// Draws the whole list; a new page every 50 rows.
void DrawCustomerList(RecordingCanvas& canvas, const QVector<CustomerListRow>& rows, const PrintOffsets& offsets);
