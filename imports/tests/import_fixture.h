// Files the import tests read: XLSX workbooks written with libxlsxwriter and
// XLS workbooks from the BIFF writer of the workbook tests; rows given as
// lists of cell texts by column letter.
#pragma once

#include "workbook/tests/biff_writer.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QVector>
#include <xlsxwriter.h>

namespace importtest {

// One worksheet row: column letter ("A".."Z") to text; a row of its own number.
struct SheetRow {
    int row = 0;   // worksheet row, from 1
    QHash<QString, QString> cells;
};

inline int columnIndex(const QString& letter) { return letter.at(0).unicode() - 'A'; }

inline void WriteXlsx(const QString& path, const QVector<SheetRow>& rows) {
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    for (const SheetRow& r : rows)
        for (auto it = r.cells.begin(); it != r.cells.end(); ++it)
            worksheet_write_string(ws, lxw_row_t(r.row - 1), lxw_col_t(columnIndex(it.key())),
                                   it.value().toUtf8().constData(), nullptr);
    workbook_close(wb);
}

inline void WriteXls(const QString& path, const QVector<SheetRow>& rows) {
    int last = 0;
    for (const SheetRow& r : rows)
        last = std::max(last, r.row);
    std::vector<std::vector<biff::Cell>> grid(size_t(last), std::vector<biff::Cell>(15));
    for (const SheetRow& r : rows)
        for (auto it = r.cells.begin(); it != r.cells.end(); ++it) {
            biff::Cell& c = grid[size_t(r.row - 1)][size_t(columnIndex(it.key()))];
            c.kind = 's';
            c.text = it.value().toStdU16String();
        }
    const biff::Bytes stream = biff::simpleWorkbook(grid);
    const biff::Bytes file = biff::compoundFile({{u"Workbook", stream}});
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(file.data()), qint64(file.size()));
}

}  // namespace importtest
