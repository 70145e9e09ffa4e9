// xls_gen [--undated] IN.xlsx OUT.xls [ROWS]
// xls_gen --synthetic OUT.xls ROWS
//
// Writes the XLS twin of a workbook: the first ROWS rows (65,536, all an XLS holds, by default)
// of the sheet the imports read, each cell by its value text: a text that is
// a date "yyyy-mm-dd" becomes a date serial under format 14, a number
// becomes RK or NUMBER, anything else a shared string.  So the twin's value
// texts equal the original's.  --synthetic writes receipt-like rows without
// an input file (numbers, dates, Korean texts).  --undated writes the date
// serials as plain numbers under the general format: the same records, but a
// reader has no date to convert (FreeXL turns a serial into a date by
// counting days one at a time from 1900, which outweighs everything else it
// does on a sheet of current dates).
#include "workbook/cell_text.h"
#include "workbook/tests/biff_writer.h"
#include "workbook/workbook.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>

namespace {

biff::Cell cellOf(const QString& text, bool undated)
{
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    biff::Cell cell;
    if (text.isEmpty())
        return cell;
    double v = 0;
    if (date.match(text).hasMatch()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid()) {
            cell.kind = undated ? 'n' : 'd';
            cell.number = double(QDate(1899, 12, 30).daysTo(d));
            return cell;
        }
    }
    if (workbook::tryTextToFloat(QStringView(text), &v) && workbook::generalNumberText(v) == text) {
        cell.kind = 'n';
        cell.number = v;
        return cell;
    }
    cell.kind = 's';
    cell.text = text.toStdU16String();
    return cell;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool undated = args.size() > 1 && args[1] == QLatin1String("--undated");
    if (undated)
        args.removeAt(1);
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: xls_gen [--undated] IN.xlsx OUT.xls [ROWS] | xls_gen --synthetic OUT.xls ROWS\n");
        return 2;
    }
    const int limit = args.size() > 3 ? args[3].toInt() : 65536;
    std::vector<std::vector<biff::Cell>> rows;
    if (args[1] == QLatin1String("--synthetic")) {
        const char16_t* names[] = {u"김민수", u"이영희", u"박지훈", u"최서연", u"정우성", u"한가람"};
        for (int r = 0; r < limit; ++r) {
            std::vector<biff::Cell> row(10);
            row[0] = {'n', {}, double(r + 1)};
            row[1] = {'d', {}, double(45000 + r % 400)};
            row[2] = {'s', u"00" + QString::number(1000000 + r * 7).toStdU16String(), 0};
            row[3] = {'s', names[r % 6], 0};
            row[4] = {'n', {}, double(10000 + (r * 37) % 990000)};
            row[5] = {'n', {}, double((r * 13) % 500)};
            row[6] = {'s', u"서울특별시 강남구 " + QString::number(r % 90 + 1).toStdU16String() + u"길", 0};
            row[7] = {'n', {}, (r % 1000) / 100.0 + 0.25};
            row[8] = {'d', {}, double(45030 + r % 400)};
            row[9] = {'s', r % 3 ? u"정상" : u"취소", 0};
            rows.push_back(std::move(row));
        }
    } else {
        QString error;
        const auto reader = workbook::openWorkbook(args[1], &error);
        if (!reader) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 1;
        }
        const int n = reader->cellCount();
        for (int i = 0; i < n; ++i) {
            const workbook::SheetCell c = reader->cell(i);
            if (c.row >= limit || c.col > 255)
                continue;
            if (size_t(c.row) >= rows.size())
                rows.resize(size_t(c.row) + 1);
            auto& row = rows[size_t(c.row)];
            if (size_t(c.col) >= row.size())
                row.resize(size_t(c.col) + 1);
            row[size_t(c.col)] = cellOf(c.text, undated);
        }
    }
    const biff::Bytes stream = biff::simpleWorkbook(rows);
    const biff::Bytes file = biff::compoundFile({{u"Workbook", stream}});
    QFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly)
        || out.write(reinterpret_cast<const char*>(file.data()), qint64(file.size())) != qint64(file.size())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    std::printf("%s: %zu rows, %zu bytes\n", qPrintable(args[2]), rows.size(), file.size());
    return 0;
}
