/*
 * Turns list rows into cells with a target row number, then writes them to one sheet. The three
 * builders only choose rows and positions; WriteSheet sorts by position and fills the gaps.
 */
#include "registers/sheet_export.h"

#include "core/safe_files.h"
#include "workbook/xlsx_writer.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace registers {

namespace {
QList<QVariant> titles(const RowTable& list) {
    QList<QVariant> out;
    for (const QString& t : list.titles())
        out << t;
    return out;
}
}  // namespace

QVector<SheetRow> WholeListRows(const RowTable& list) {
    QVector<SheetRow> rows{{0, titles(list)}};
    for (int r = 0; r < list.rowCount(); ++r)
        rows.append({r + 1, list.rows[r]});
    return rows;
}

QVector<SheetRow> ChosenListRows(const RowTable& list, const QList<int>& chosen) {
    QVector<SheetRow> rows{{0, titles(list)}};
    // Numbers outside the list are skipped without leaving a gap, since the position comes from
    // the rows gathered so far.
    for (int r : chosen)
        if (r >= 0 && r < list.rowCount())
            rows.append({int(rows.size()), list.rows[r]});
    return rows;
}

// List row r goes to sheet row r + 1, below the place of the titles: choosing 0 and 2 fills sheet
// rows 1 and 3 and leaves 0 and 2 blank.
QVector<SheetRow> ChosenRowsInPlace(const RowTable& list, const QList<int>& chosen) {
    QVector<SheetRow> rows;
    for (int r : chosen)
        if (r >= 0 && r < list.rowCount())
            rows.append({r + 1, list.rows[r]});
    return rows;
}

bool WriteSheet(const QString& path, const QVector<SheetRow>& rows, QString* error) {
    files::MakePrivateFolder(QFileInfo(path).absolutePath());
    QVector<SheetRow> ordered = rows;
    // The writer only appends, so rows must come in ascending order. Being stable, the sort lets
    // the first of two rows with the same position win; the later one is skipped below.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SheetRow& a, const SheetRow& b) { return a.sheetRow < b.sheetRow; });
    XlsxWriter sheet(path);
    bool ok = sheet.addSheet(QStringLiteral("Sheet1"));
    for (const SheetRow& row : ordered) {
        while (ok && sheet.rowCount() < row.sheetRow)
            sheet.appendRow({});
        if (ok && sheet.rowCount() == row.sheetRow)
            sheet.appendValues(row.cells);
    }
    ok = ok && sheet.close();
    if (!ok && error)
        *error = sheet.error().isEmpty() ? "엑셀 파일을 쓸 수 없습니다: " + path : sheet.error();
    return ok;
}

}  // namespace registers
