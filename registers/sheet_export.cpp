#include "registers/sheet_export.h"

#include <QDir>
#include <QFileInfo>
#include <xlsxwriter.h>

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
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(file.constData());
    lxw_worksheet* sheet = book ? workbook_add_worksheet(book, nullptr) : nullptr;
    bool ok = sheet != nullptr;
    for (const SheetRow& row : rows)
        for (int c = 0; ok && c < row.cells.size(); ++c)
            if (!row.cells[c].isEmpty())
                ok = worksheet_write_string(sheet, lxw_row_t(row.sheetRow), lxw_col_t(c),
                                            row.cells[c].toUtf8().constData(), nullptr) == LXW_NO_ERROR;
    const bool closed = book && workbook_close(book) == LXW_NO_ERROR;
    if ((!ok || !closed) && error)
        *error = "엑셀 파일을 쓸 수 없습니다: " + path;
    return ok && closed;
}

}  // namespace registers
