// The inquiry screen's lists written as workbooks for Excel: the whole search
// result ("엑셀 새시트로(전체)") and the shown customer's calls ("엑셀 새시트로").
// Amounts and counts are numbers, dates are dates; every other cell is a text
// in which every "=" becomes "-", so that nothing is ever taken as a formula.
#pragma once

#include "core/row_table.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// The 22 captions of the result sheet.
const QStringList& ResultExportCaptions();

// The result sheet: the number, then the first 21 result columns under
// ResultExportCaptions, read from the result's texts once: amounts as Won
// (a text that is no amount stays as it is), 접수일 as a date, 수금일 (a day)
// as a number, the customer number as "123-4567", the rest as text.
RowTable ResultExportTable(int rows, const std::function<QString(int, const QString&)>& text);

// The shown customer's calls as the call grid shows them (`rows` under
// `captions`): the number as a number, 통화일자 and 약속일자 as dates.
RowTable CallExportTable(const QStringList& captions, const QVector<QStringList>& rows);

// A cell as exported: "=" replaced by "-".
QString ExportCellText(QString text);

// Writes the caption row and the rows to a new workbook at `path`.  False
// with `error` when no file could be written (the target is then untouched).
bool WriteListWorkbook(const QString& path, const QString& sheet, const RowTable& list, QString* error);

// Where an export goes: a new file in the temporary folder, named by the list
// and the moment ("고객목록_20261218_011503.xlsx").
QString NewExportFileName(const QString& stem);
