// bench-workbook-write [--raw | --text] OUT.xlsx [ROWS]
//
// Writes the OCR-receipt-like workbook of bench-workbook-gen (a header row,
// then ROWS rows, 100,000 by default, of ten columns) and prints the time of
// the writing in milliseconds.  By default through the exports' writer with
// typed values (appendValues: whole numbers, dates, texts); --text through
// the same writer with texts and column kinds (appendRow), as a text grid
// is exported; --raw with libxlsxwriter alone, in the writer's settings
// (constant memory, the same formats), which is the floor.
// The cells are made before the clock starts, the same values every time.
#include "bench/workbook/receipt_fields.h"
#include "workbook/xlsx_writer.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <xlsxwriter.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace receipts;

namespace {

// The header order is the column order of the sheet. The column numbers 0 to 9 in the raw loop,
// the value lists of the other two modes and the kinds list follow it by position, so a column
// moved here has to move in each of them.
const char* const kHeader[] = {"순번", "수납일자", "입금일자", "지로번호", "납부자명",
                               "수납점", "비고", "금액", "수수료", "건수"};

// One receipt as plain values, the common source of all three modes. branch and remark are indexes
// in kBranch and kRemark, not texts.
struct Row {
    int serial;
    int received, paid; // days after 2023-01-01
    std::string giro, name;
    int branch, remark;
    long long amount, fee, count;
};


} // namespace

int main(int argc, char** argv)
{
    // Index of the output path: 1 without a mode word, 2 after --raw or --text. The row count, if
    // given, is the argument after it.
    int a = 1;
    const bool raw = argc > 1 && std::strcmp(argv[1], "--raw") == 0;
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    if (raw || text)
        ++a;
    if (a >= argc) {
        std::fprintf(stderr, "usage: bench-workbook-write [--raw | --text] OUT.xlsx [ROWS]\n");
        return 2;
    }
    const char* out = argv[a];
    const int rows = a + 1 < argc ? std::atoi(argv[a + 1]) : 100000;

    std::vector<Row> data(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        Row& d = data[size_t(r)];
        d.serial = r + 1;
        d.received = int(next() % 700);
        // The payment day is 0 to 2 days after a receipt day of 0 to 699, so no day number goes
        // beyond 701. The day table of the raw mode relies on this bound.
        d.paid = d.received + int(next() % 3);
        char giro[24];
        // Eight digits and twelve digits, both padded with zeros, make 20 characters; with the
        // closing NUL they fit the 24 bytes. The number stays a text in each mode, which keeps its
        // leading zeros.
        std::snprintf(giro, sizeof giro, "%08llu%012llu", (unsigned long long)(next() % 100000000ull),
                      (unsigned long long)(next() % 1000000000000ull));
        d.giro = giro;
        d.name = std::string(kFamily[next() % 15]) + kGiven[next() % 20];
        d.branch = int(next() % 8);
        d.remark = int(next() % 6);
        // Amounts run from 10,000 to 10,000 + 1,999 * 100 = 209,900 in steps of 100.
        d.amount = 10000 + (long long)(next() % 2000) * 100;
        d.fee = (long long)(next() % 5) * 150;
        d.count = 1 + (long long)(next() % 3);
    }
    const QDate first(2023, 1, 1);

    if (raw) {
        // The cells as C data, the way a C program holds them.
        struct Day { int y, m, d; };
        // Indexes 0 to 702 cover the largest day number, 701. The table is filled before the clock
        // starts, so the calendar arithmetic of QDate is not part of the measured time.
        std::vector<Day> days(703);
        for (size_t i = 0; i < days.size(); ++i) {
            const QDate q = first.addDays(qint64(i));
            days[i] = {q.year(), q.month(), q.day()};
        }
        // The measured span runs from the opening of the workbook to the end of workbook_close,
        // which is where the file is put together.
        const double t0 = nowMs();
        lxw_workbook_options options{};
        // In this mode libxlsxwriter writes a row out once a later row begins, so cells have to
        // come in row order: the header in row 0 first, then the data rows upward.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(out, &options);
        if (!wb)
            return 1;
        // Formats belong to the workbook and are freed with it by workbook_close, so nothing here
        // frees them.
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        lxw_format* amount = workbook_add_format(wb);
        format_set_num_format(amount, "#,##0");
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        lxw_worksheet* ws = workbook_add_worksheet(wb, "수납명세");
        for (int c = 0; c < 10; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), kHeader[c], bold);
        for (int r = 0; r < rows; ++r) {
            const Row& d = data[size_t(r)];
            // Row 0 holds the header, so record r goes in sheet row r + 1.
            const lxw_row_t row = lxw_row_t(r + 1);
            worksheet_write_number(ws, row, 0, d.serial, amount);
            const Day& rd = days[size_t(d.received)];
            lxw_datetime dt{rd.y, rd.m, rd.d, 0, 0, 0};
            worksheet_write_datetime(ws, row, 1, &dt, date);
            const Day& pd = days[size_t(d.paid)];
            lxw_datetime dt2{pd.y, pd.m, pd.d, 0, 0, 0};
            worksheet_write_datetime(ws, row, 2, &dt2, date);
            worksheet_write_string(ws, row, 3, d.giro.c_str(), nullptr);
            worksheet_write_string(ws, row, 4, d.name.c_str(), nullptr);
            worksheet_write_string(ws, row, 5, kBranch[d.branch], nullptr);
            worksheet_write_string(ws, row, 6, kRemark[d.remark], nullptr);
            worksheet_write_number(ws, row, 7, double(d.amount), amount);
            worksheet_write_number(ws, row, 8, double(d.fee), amount);
            worksheet_write_number(ws, row, 9, double(d.count), amount);
        }
        for (int c = 0; c < 10; ++c)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), 12, nullptr);
        // The close has to come before the time is taken, and it also releases wb, the formats and
        // the sheet; none of them may be used after it.
        const bool ok = workbook_close(wb) == LXW_NO_ERROR;
        std::printf("%.1f ms  rows %d\n", nowMs() - t0, rows);
        return ok ? 0 : 1;
    }

    // The cells as the desk holds them: QStrings, whole numbers and dates.
    QStringList header;
    for (const char* h : kHeader)
        header << QString::fromUtf8(h);
    QStringList branch, remark;
    for (const char* b : kBranch)
        branch << QString::fromUtf8(b);
    for (const char* r : kRemark)
        remark << QString::fromUtf8(r);
    std::vector<QList<QVariant>> values;
    std::vector<QStringList> texts;
    // Only the vector of the chosen mode is filled; the other stays empty.
    if (text)
        texts.reserve(size_t(rows));
    else
        values.reserve(size_t(rows));
    for (const Row& d : data) {
        const QString giro = QString::fromLatin1(d.giro.data(), qsizetype(d.giro.size()));
        const QString name = QString::fromUtf8(d.name.data(), qsizetype(d.name.size()));
        if (text) {
            // Dates become "yyyy-mm-dd" and numbers plain digits, so the writer has to turn them
            // back by the column kinds.
            texts.push_back({QString::number(d.serial), first.addDays(d.received).toString(Qt::ISODate),
                             first.addDays(d.paid).toString(Qt::ISODate), giro, name, branch[d.branch],
                             remark[d.remark], QString::number(d.amount), QString::number(d.fee),
                             QString::number(d.count)});
        } else {
            // Each value keeps its own type here (int, QDate, QString, long long), so no list of
            // kinds goes with the row.
            values.push_back({d.serial, first.addDays(d.received), first.addDays(d.paid), giro, name,
                              branch[d.branch], remark[d.remark], d.amount, d.fee, d.count});
        }
    }
    // One kind for each column, in the order of kHeader; only the --text mode passes it on.
    const QVector<XlsxWriter::Cell> kinds{XlsxWriter::Cell::Number, XlsxWriter::Cell::Date,
                                          XlsxWriter::Cell::Date,   XlsxWriter::Cell::Text,
                                          XlsxWriter::Cell::Text,   XlsxWriter::Cell::Text,
                                          XlsxWriter::Cell::Text,   XlsxWriter::Cell::Number,
                                          XlsxWriter::Cell::Number, XlsxWriter::Cell::Number};

    // All Qt values are ready by now, so this span holds the writer's work alone: its
    // construction, the sheet, the rows and the close.
    const double t0 = nowMs();
    XlsxWriter w(QString::fromLocal8Bit(out));
    if (!w.addSheet(QStringLiteral("수납명세")))
        return 1;
    w.appendRow(header, true);
    if (text) {
        for (const QStringList& row : texts)
            w.appendRow(row, kinds);
    } else {
        for (const QList<QVariant>& row : values)
            w.appendValues(row);
    }
    // The close is inside the measured span, as in the raw mode. A failed close still prints the
    // time, then the reason on stderr, and gives exit status 1.
    const bool ok = w.close();
    std::printf("%.1f ms  rows %d\n", nowMs() - t0, rows);
    if (!ok)
        std::fprintf(stderr, "%s\n", w.error().toUtf8().constData());
    return ok ? 0 : 1;
}
