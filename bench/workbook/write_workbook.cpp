// bench-workbook-write [--floor] OUT.xlsx [ROWS]
//
// Writes ROWS rows (100,000 by default) of ten columns the way an export of
// a result grid does: the texts the grid shows ("12,300", "2024-01-05",
// names and codes) through the desk's XlsxWriter, which reads each cell as
// its column's kind.  --floor writes the same cells with libxlsxwriter
// alone, the values already typed (numbers, dates, UTF-8 texts), with the
// same formats, options and column widths.  The rows are made before the
// clock starts; prints the milliseconds of the writing and the file size.
#include "workbook/xlsx_writer.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <xlsxwriter.h>

namespace {

uint64_t state = 88172645463325252ull;
uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

const char* const kFamily[] = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임"};
const char* const kGiven[] = {"민준", "서연", "도윤", "하은", "시우", "지유", "주원", "서윤", "예준", "지민"};
const char* const kBranch[] = {"서울중앙우체국", "부산진우체국", "국민은행 역삼지점", "신한은행 종로지점"};

struct Row {
    int serial;
    int year, month, day;
    std::string number, name, branch;
    long long amount, fee;
    int count;
};

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

QString grouped(long long v) { return QLocale(QLocale::English).toString(v); }

}  // namespace

int main(int argc, char** argv) {
    int a = 1;
    const bool floorOnly = argc > 1 && std::strcmp(argv[1], "--floor") == 0;
    if (floorOnly)
        ++a;
    if (a >= argc) {
        std::fprintf(stderr, "usage: bench-workbook-write [--floor] OUT.xlsx [ROWS]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[a]);
    const int rows = a + 1 < argc ? std::atoi(argv[a + 1]) : 100000;
    std::vector<Row> data;
    data.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        char number[16];
        std::snprintf(number, sizeof number, "%03d-%04d", int(100 + next() % 900), int(next() % 10000));
        data.push_back({r + 1, 2023 + int(next() % 2), 1 + int(next() % 12), 1 + int(next() % 28), number,
                        std::string(kFamily[next() % 10]) + kGiven[next() % 10], kBranch[next() % 4],
                        10000 + (long long)(next() % 2000) * 100, (long long)(next() % 5) * 150,
                        1 + int(next() % 3)});
    }
    const QStringList titles{"No", "고객번호", "성명", "수납점", "납부일", "금액", "수수료", "건수", "잔액", "비고"};
    double ms = 0;
    if (!floorOnly) {
        QVector<QStringList> texts;
        texts.reserve(rows);
        for (const Row& r : data)
            texts.append({QString::number(r.serial), QString::fromStdString(r.number), QString::fromStdString(r.name),
                          QString::fromStdString(r.branch),
                          QString::asprintf("%04d-%02d-%02d", r.year, r.month, r.day), grouped(r.amount),
                          grouped(r.fee), QString::number(r.count), grouped(r.amount * 3), "정상"});
        const QVector<XlsxWriter::Cell> kinds = XlsxWriter::columnKinds(titles, texts);
        const double start = nowMs();
        XlsxWriter w(out);
        if (!w.addSheet("목록"))
            return 1;
        w.appendRow(titles, true);
        for (const QStringList& t : texts)
            w.appendRow(t, kinds);
        if (!w.close()) {
            std::fprintf(stderr, "%s\n", qPrintable(w.error()));
            return 1;
        }
        ms = nowMs() - start;
    } else {
        const double start = nowMs();
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        QByteArray tmpdir = QDir::tempPath().toLocal8Bit();
        options.tmpdir = tmpdir.data();
        lxw_workbook* wb = workbook_new_opt(QFile::encodeName(out).constData(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "목록");
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        lxw_format* amount = workbook_add_format(wb);
        format_set_num_format(amount, "#,##0");
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        for (int c = 0; c < titles.size(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), titles[c].toUtf8().constData(), bold);
        lxw_row_t row = 1;
        for (const Row& r : data) {
            worksheet_write_number(ws, row, 0, r.serial, amount);
            worksheet_write_string(ws, row, 1, r.number.c_str(), nullptr);
            worksheet_write_string(ws, row, 2, r.name.c_str(), nullptr);
            worksheet_write_string(ws, row, 3, r.branch.c_str(), nullptr);
            lxw_datetime dt{r.year, r.month, r.day, 0, 0, 0};
            worksheet_write_datetime(ws, row, 4, &dt, date);
            worksheet_write_number(ws, row, 5, double(r.amount), amount);
            worksheet_write_number(ws, row, 6, double(r.fee), amount);
            worksheet_write_number(ws, row, 7, r.count, amount);
            worksheet_write_number(ws, row, 8, double(r.amount * 3), amount);
            worksheet_write_string(ws, row, 9, "정상", nullptr);
            ++row;
        }
        const double widths[] = {8, 10, 8, 18, 12, 9, 7, 5, 9, 6};
        for (int c = 0; c < 10; ++c)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c] + 2, nullptr);
        if (workbook_close(wb) != LXW_NO_ERROR)
            return 1;
        ms = nowMs() - start;
    }
    std::printf("%.1f ms %lld bytes\n", ms, static_cast<long long>(QFile(out).size()));
    return 0;
}
