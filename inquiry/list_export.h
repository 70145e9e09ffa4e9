// The inquiry screen's lists written as workbooks for Excel: the whole search
// result ("엑셀 새시트로(전체)") and the shown customer's calls ("엑셀 새시트로").
// Amounts and counts are numbers, dates are dates; every other cell is a text
// in which every "=" becomes "-", so that nothing is ever taken as a formula.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// The 22 captions of the result sheet.
const QStringList& ResultExportCaptions();

// The result sheet's rows (without the caption row): the number, then the
// first 21 result columns as text, the customer number as "123-4567".
QVector<QStringList> ResultExportRows(int rows, const std::function<QString(int, const QString&)>& text);

// A cell as exported: "=" replaced by "-".
QString ExportCellText(QString text);

// Writes the caption row and the rows to a new workbook at `path`.  False
// with `error` when no file could be written (the target is then untouched).
bool WriteListWorkbook(const QString& path, const QString& sheet, const QStringList& captions,
                       const QVector<QStringList>& rows, QString* error);

// Where an export goes: a new file in the temporary folder, named by the list
// and the moment ("고객목록_20261218_011503.xlsx").
QString NewExportFileName(const QString& stem);
