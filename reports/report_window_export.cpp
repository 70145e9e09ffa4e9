#include "reports/report_window_export.h"

#include "workbook/xlsx_writer.h"

namespace {
QStringList withoutEquals(QStringList row) {
    for (QString& c : row)
        c.replace('=', '-');
    return row;
}
}  // namespace

bool ExportGridRows(const QString& fileName, const QString& sheet, const QVector<QStringList>& rows,
                    GridExport mode, int first, int last, QString* error) {
    XlsxWriter w(fileName);
    if (!w.addSheet(sheet)) {
        *error = w.error();
        return false;
    }
    first = qMax(0, first);
    last = qMin(int(rows.size()) - 1, last);
    switch (mode) {
    case GridExport::AllRows:
        for (const QStringList& r : rows)
            w.appendRow(withoutEquals(r));
        break;
    case GridExport::SelectedRows:
        if (!rows.isEmpty())
            w.appendRow(rows[0]);
        for (int r = first; r <= last; ++r)
            w.appendRow(withoutEquals(rows[r]));
        break;
    case GridExport::CopySelected:
        for (int r = 0; r < first; ++r)
            w.appendRow({});
        for (int r = first; r <= last; ++r)
            w.appendRow(rows[r]);
        break;
    }
    if (!w.close()) {
        *error = w.error();
        return false;
    }
    return true;
}
