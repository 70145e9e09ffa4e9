#include "registers/sheet_export.h"

#include "core/safe_files.h"
#include "workbook/xlsx_writer.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace registers {

QVector<SheetRow> WholeListRows(const TextGrid& grid) {
    QVector<SheetRow> rows;
    for (int r = 0; r < grid.rowCount(); ++r)
        rows.append({r, grid.row(r)});
    return rows;
}

QVector<SheetRow> ChosenListRows(const TextGrid& grid, const QList<int>& gridRows) {
    QVector<SheetRow> rows{{0, grid.row(0)}};
    for (int r : gridRows)
        if (r >= 1 && r < grid.rowCount())
            rows.append({int(rows.size()), grid.row(r)});
    return rows;
}

QVector<SheetRow> ChosenRowsInPlace(const TextGrid& grid, const QList<int>& gridRows) {
    QVector<SheetRow> rows;
    for (int r : gridRows)
        if (r >= 1 && r < grid.rowCount())
            rows.append({r, grid.row(r)});
    return rows;
}

bool WriteSheet(const QString& path, const QVector<SheetRow>& rows, QString* error) {
    files::MakePrivateFolder(QFileInfo(path).absolutePath());
    QVector<SheetRow> ordered = rows;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SheetRow& a, const SheetRow& b) { return a.sheetRow < b.sheetRow; });
    XlsxWriter sheet(path);
    bool ok = sheet.addSheet(QStringLiteral("Sheet1"));
    for (const SheetRow& row : ordered) {
        while (ok && sheet.rowCount() < row.sheetRow)
            sheet.appendRow({});
        if (ok && sheet.rowCount() == row.sheetRow)
            sheet.appendRow(row.cells);
    }
    ok = ok && sheet.close();
    if (!ok && error)
        *error = sheet.error().isEmpty() ? "엑셀 파일을 쓸 수 없습니다: " + path : sheet.error();
    return ok;
}

}  // namespace registers
