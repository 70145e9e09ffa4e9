/*
 * Writes a table, or a selected part of it, into a workbook while keeping numbers and dates as
 * typed cells. Grid rows are numbered with the title as row 0, and one local function maps them to
 * table rows for all three export modes.
 */
#include "reports/report_window_export.h"

#include "workbook/xlsx_writer.h"

namespace {
QStringList withoutEquals(QStringList row) {
    for (QString& c : row)
        c.replace('=', '-');
    return row;
}
}  // namespace

QList<QVariant> ExportValues(const RowTable& table, int row) {
    const int won = QMetaType::fromType<Won>().id();
    QList<QVariant> cells;
    for (int c = 0; c < table.columnCount(); ++c) {
        const QVariant v = table.value(row, c);
        const int type = v.typeId();
        // An invalid date is not passed on as a date; it goes out as its displayed text.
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
    // Without titles the table's first row is its title row.
    const bool ownTitles = table.titles().join(QString()).isEmpty();
    // `top` is 1 when the titles lie outside the table, so five table rows make six grid rows and
    // grid row r is table row r - top. Otherwise both numberings agree.
    const int top = ownTitles ? 0 : 1, count = table.rowCount() + top;
    first = qMax(0, first);
    last = qMin(count - 1, last);
    auto put = [&](int r, bool equals) {
        if (r == 0) {
            const QStringList titles = ownTitles ? table.rowTexts(0) : table.titles();
            w.appendRow(equals ? titles : withoutEquals(titles), true);
            return;
        }
        QList<QVariant> cells = ExportValues(table, r - top);
        if (!equals)
            for (QVariant& v : cells)
                if (v.typeId() == QMetaType::QString)
                    v = v.toString().replace('=', '-');
        w.appendValues(cells);
    };
    switch (mode) {
    case GridExport::AllRows:
        for (int r = 0; r < count; ++r)
            put(r, false);
        w.freezeRows(1);
        break;
    case GridExport::SelectedRows:
        put(0, false);
        // Starts at 1 at the earliest, because the title has already been written.
        for (int r = qMax(1, first); r <= last; ++r)
            put(r, false);
        w.freezeRows(1);
        break;
    case GridExport::CopySelected:
        // Empty rows fill the space above, so grid row 4 lands on the fifth sheet row.
        for (int r = 0; r < first; ++r)
            w.appendRow(QStringList{});
        for (int r = first; r <= last; ++r)
            put(r, true);
        break;
    }
    // Closing can fail too, so success is reported only after it.
    if (!w.close()) {
        *error = w.error();
        return false;
    }
    return true;
}
