#include "reports/banded_table.h"

#include "core/helpers.h"
#include "core/won.h"
#include "workbook/xlsx_writer.h"

void BandedTable::addColumns(const QString& band, const QVector<BandedColumn>& cols) {
    if (!bands.isEmpty() && bands.last().caption == band)
        bands.last().span += int(cols.size());
    else
        bands.append({band, int(cols.size())});
    columns += cols;
    for (QStringList& r : rows)
        while (r.size() < columns.size())
            r << QString();
}

QVector<qint64> BandedTable::sums() const {
    QVector<qint64> out(columns.size(), 0);
    for (const QStringList& r : rows)
        for (int c = 0; c < columns.size() && c < r.size(); ++c)
            if (columns[c].summed)
                out[c] += Won::ParseOrZero(r[c]).value();
    return out;
}

QStringList BandedTable::footer() const {
    const QVector<qint64> s = sums();
    QStringList out;
    for (int c = 0; c < columns.size(); ++c)
        out << (columns[c].summed ? Won(s[c]).text() : QString());
    return out;
}

QString BandedTable::shown(int row, int column) const {
    const QString& t = column < rows[row].size() ? rows[row][column] : QString();
    if (columns[column].amount && !t.isEmpty())
        return Won::ParseOrZero(t).text();
    return t;
}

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
    QVector<bool> numeric;
    for (int c : visible) {
        captions << table.columns[c].caption;
        numeric << table.columns[c].amount;
    }
    w.appendRow(captions, true);
    for (const QStringList& r : table.rows) {
        QStringList cells;
        QVector<bool> num;
        for (int c : visible) {
            const QString t = c < r.size() ? r[c] : QString();
            cells << t;
            num << (table.columns[c].amount && !t.isEmpty());
        }
        w.appendRow(cells, num);
    }
    const QVector<qint64> s = table.sums();
    QStringList foot;
    QVector<bool> footNum;
    for (int c : visible) {
        foot << (table.columns[c].summed ? QString::number(s[c]) : QString());
        footNum << table.columns[c].summed;
    }
    w.appendRow(foot, footNum);
    w.freezeRows(2);
    if (!w.close()) {
        if (error)
            *error = w.error();
        return false;
    }
    return true;
}
