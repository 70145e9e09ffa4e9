/*
 * Holds a table whose columns are grouped under captioned bands, and writes it to a workbook
 * sheet. Bands and columns are tied together only by order: each band covers the next span
 * columns, so addColumns extends both at once. The sums are worked out from the rows at each call,
 * for the footer and the export alike.
 */
#include "reports/banded_table.h"

#include "workbook/xlsx_writer.h"

// Adding to the same caption twice in a row widens that band instead of starting another. Rows
// already present are filled up with empty values to the new width.
void BandedTable::addColumns(const QString& band, const QVector<BandedColumn>& cols) {
    if (!bands.isEmpty() && bands.last().caption == band)
        bands.last().span += int(cols.size());
    else
        bands.append({band, int(cols.size())});
    columns += cols;
    for (QList<QVariant>& r : rows)
        if (r.size() < columns.size())
            r.resize(columns.size());
}

// Columns that are not summed keep 0 here, which the footer and the export show as an empty cell.
QVector<qint64> BandedTable::sums() const {
    QVector<qint64> out(columns.size(), 0);
    for (const QList<QVariant>& r : rows)
        for (int c = 0; c < columns.size() && c < r.size(); ++c)
            if (columns[c].summed)
                out[c] += CellNumber(r[c]);
    return out;
}

QStringList BandedTable::footer() const {
    const QVector<qint64> s = sums();
    QStringList out;
    for (int c = 0; c < columns.size(); ++c)
        out << (columns[c].summed ? Won(s[c]).text() : QString());
    return out;
}

QString BandedTable::shown(int row, int column) const { return CellText(value(row, column)); }

bool ExportBandedTable(const BandedTable& table, const QString& fileName, const QString& sheet, QString* error) {
    XlsxWriter w(fileName);
    if (!w.addSheet(sheet)) {
        if (error)
            *error = w.error();
        return false;
    }
    QVector<int> visible;
    for (int c = 0; c < table.columns.size(); ++c)
        if (!table.columns[c].hidden)
            visible << c;
    QVector<XlsxWriter::Band> bands;
    int start = 0;
    // The sheet leaves out hidden columns, so a band of 3 with one hidden spans 2, and a band with
    // none visible is dropped. start still moves on by the full 3, because it counts positions in
    // table.columns.
    for (const BandedBand& b : table.bands) {
        int span = 0;
        for (int c = start; c < start + b.span; ++c)
            span += table.columns[c].hidden ? 0 : 1;
        if (span > 0)
            bands.append({b.caption, span});
        start += b.span;
    }
    w.appendBandRow(bands);
    QStringList captions;
    for (int c : visible)
        captions << table.columns[c].caption;
    w.appendRow(captions, true);
    for (const QList<QVariant>& r : table.rows) {
        QList<QVariant> cells;
        // value() gives an empty cell where a row is shorter than the columns.
        for (int c : visible)
            cells << r.value(c);
        w.appendValues(cells);
    }
    const QVector<qint64> s = table.sums();
    QList<QVariant> foot;
    for (int c : visible)
        foot << (table.columns[c].summed ? WonCell(s[c]) : QVariant());
    w.appendValues(foot);
    // The two rows kept in view are the bands and the captions.
    w.freezeRows(2);
    if (!w.close()) {
        if (error)
            *error = w.error();
        return false;
    }
    return true;
}
