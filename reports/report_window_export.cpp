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
                    GridExport mode, int first, int last, QString* error, const QVector<int>& amountColumns) {
    XlsxWriter w(fileName);
    if (!w.addSheet(sheet)) {
        *error = w.error();
        return false;
    }
    first = qMax(0, first);
    last = qMin(int(rows.size()) - 1, last);
    // The title row is bold; below it amounts and counts are numbers and
    // dates are dates, as the grid's data shows them.
    QVector<XlsxWriter::Cell> kinds =
        XlsxWriter::columnKinds(rows.value(0), rows.isEmpty() ? rows : rows.mid(1));
    for (int c : amountColumns)
        if (c >= 0 && c < kinds.size())
            kinds[c] = XlsxWriter::Cell::Number;
    auto put = [&](int r, const QStringList& cells) {
        if (r == 0)
            w.appendRow(cells, true);
        else
            w.appendRow(cells, kinds);
    };
    switch (mode) {
    case GridExport::AllRows:
        for (int r = 0; r < rows.size(); ++r)
            put(r, withoutEquals(rows[r]));
        w.freezeRows(1);
        break;
    case GridExport::SelectedRows:
        if (!rows.isEmpty())
            put(0, withoutEquals(rows[0]));
        for (int r = qMax(1, first); r <= last; ++r)
            put(r, withoutEquals(rows[r]));
        w.freezeRows(1);
        break;
    case GridExport::CopySelected:
        for (int r = 0; r < first; ++r)
            w.appendRow(QStringList{});
        for (int r = first; r <= last; ++r)
            put(r, rows[r]);
        break;
    }
    if (!w.close()) {
        *error = w.error();
        return false;
    }
    return true;
}

QList<QVariant> ExportValues(const RowTable& table, int row) {
    const int won = QMetaType::fromType<Won>().id();
    QList<QVariant> cells;
    for (int c = 0; c < table.columnCount(); ++c) {
        const QVariant v = table.value(row, c);
        const int type = v.typeId();
        const bool typed = type == won || type == QMetaType::Int || type == QMetaType::LongLong ||
                           (type == QMetaType::QDate && v.toDate().isValid());
        cells << (typed ? v : QVariant(table.text(row, c)));
    }
    return cells;
}

bool ExportTableRows(const QString& fileName, const QString& sheet, const RowTable& table, GridExport mode, int first,
                     int last, QString* error) {
    XlsxWriter w(fileName);
    if (!w.addSheet(sheet)) {
        *error = w.error();
        return false;
    }
    first = qMax(0, first);
    last = qMin(table.rowCount(), last);
    auto put = [&](int r, bool equals) {
        if (r == 0) {
            w.appendRow(equals ? table.titles() : withoutEquals(table.titles()), true);
            return;
        }
        QList<QVariant> cells = ExportValues(table, r - 1);
        if (!equals)
            for (QVariant& v : cells)
                if (v.typeId() == QMetaType::QString)
                    v = v.toString().replace('=', '-');
        w.appendValues(cells);
    };
    switch (mode) {
    case GridExport::AllRows:
        for (int r = 0; r <= table.rowCount(); ++r)
            put(r, false);
        w.freezeRows(1);
        break;
    case GridExport::SelectedRows:
        put(0, false);
        for (int r = qMax(1, first); r <= last; ++r)
            put(r, false);
        w.freezeRows(1);
        break;
    case GridExport::CopySelected:
        for (int r = 0; r < first; ++r)
            w.appendRow(QStringList{});
        for (int r = first; r <= last; ++r)
            put(r, true);
        break;
    }
    if (!w.close()) {
        *error = w.error();
        return false;
    }
    return true;
}
