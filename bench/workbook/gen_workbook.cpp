// bench-workbook-gen OUT.xlsx [ROWS]
//
// Writes a workbook in the layout of the giro service's OCR receipt statement:
// a header row, then ROWS rows (100,000 by default) of ten columns: serial
// number, receipt date, payment date (dates as "yyyy-mm-dd"), the 20-digit
// giro number as text, payer name, branch and remark (Korean texts), amount,
// fee and a count (numbers).  The same seed gives the same file.
#include "bench/workbook/receipt_fields.h"

#include <xlsxwriter.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace receipts;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench-workbook-gen OUT.xlsx [ROWS]\n");
        return 2;
    }
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100000;
    lxw_workbook* wb = workbook_new(argv[1]);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "수납명세");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");

    const char* const header[] = {"순번", "수납일자", "입금일자", "지로번호", "납부자명",
                                  "수납점", "비고", "금액", "수수료", "건수"};
    for (int c = 0; c < 10; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
    for (int r = 1; r <= rows; ++r) {
        const double received = 44927 + double(next() % 700); // 2023 and 2024
        worksheet_write_number(ws, lxw_row_t(r), 0, r, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 1, received, date);
        worksheet_write_number(ws, lxw_row_t(r), 2, received + double(next() % 3), date);
        char giro[24];
        std::snprintf(giro, sizeof giro, "%08llu%012llu", (unsigned long long)(next() % 100000000ull),
                      (unsigned long long)(next() % 1000000000000ull));
        worksheet_write_string(ws, lxw_row_t(r), 3, giro, nullptr);
        const std::string name = std::string(kFamily[next() % 15]) + kGiven[next() % 20];
        worksheet_write_string(ws, lxw_row_t(r), 4, name.c_str(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 5, kBranch[next() % 8], nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 6, kRemark[next() % 6], nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 7, double(10000 + next() % 2000 * 100), nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 8, double(next() % 5) * 150, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 9, 1 + double(next() % 3), nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
