/*
 * Draws a list of customers as a paged table and works out its page count. CustomerListRows turns
 * cell texts into rows with numeric amounts; DrawCustomerList then walks them once, has Drawer
 * rule each page before its rows are written, and keeps the sums for the totals. Drawer remembers
 * only the canvas and the offsets, so each call is told its place on the page. Its methods must
 * agree on one grid: rows 45 high, starting at 360.
 */
#include "inquiry/customer_list_print.h"

#include "core/helpers.h"
#include "core/won.h"
#include "print/print_primitives.h"

namespace customerlist {

// Rounds up: 50 rows give 99 / 50 = 1 page, 51 rows give 100 / 50 = 2.
int PageCount(int rows) { return rows <= 0 ? 1 : (rows + kRowsPerPage - 1) / kRowsPerPage; }

QString PrintQuestion(int rows) { return QString("전체 %1 페이지를 참으로 출력할까요?").arg(PageCount(rows)); }

}  // namespace customerlist

namespace {

using customerlist::kRowsPerPage;

const QColor kBand(174, 215, 238);
const QString kFont = QStringLiteral("돋움체");

struct Cell {
    const char* caption;
    int left, right;
};
// Each right edge is the next left edge. Rows pick their columns by index into this table, so its
// order must not change alone.
constexpr Cell kCells[] = {{"No", 100, 200},      {"고객번호", 200, 375}, {"고객성명", 375, 570},
                           {"상태", 570, 655},    {"접수일", 655, 880},   {"품목명", 880, 1310},
                           {"총액", 1310, 1540},  {"수금액", 1540, 1770}, {"잔액", 1770, 2000}};

qint64 amountOf(const QString& text) { return Won::ParseOrZero(text).value(); }

class Drawer {
public:
    Drawer(RecordingCanvas& canvas, const PrintOffsets& o) : c_(canvas), x_(o.left), y_(o.top) {}

    void title() { PrintTextAt(c_, 800, 150, "고 객 명 부", "견고딕", Qt::black, 20, 100, false, x_, y_); }

    // The ruling and captions of the page that begins with row r (1-based).
    void ruling(int r, int n) {
        PrintBox(c_, 100, 300, 2000, 360, true, kBand, x_, y_);
        // True on the page that holds row n. With n = 53 and r = 51, k is 3, so top is 360 + 135 =
        // 495 and last is 405 + 90 = 495 as well. When k is 0 the page is full and its rows end at
        // 360 + 45 * 50 = 2610.
        if (n - r < kRowsPerPage) {
            const int k = n % kRowsPerPage;
            const int top = k == 0 ? 2610 : 360 + 45 * k;
            PrintBox(c_, 100, top, 2000, top + 60, true, kBand, x_, y_);
            const int last = 405 + 45 * (n - r);
            PrintBox(c_, 100, 300, 2000, last + 60, false, Qt::black, x_, y_);
            PrintLine(c_, 100, 360, 2000, 360, 1, true, x_, y_);
            PrintLine(c_, 100, last, 2000, last, 1, true, x_, y_);
            PrintLine(c_, 200, 300, 200, last, 1, true, x_, y_);
        } else {
            PrintBox(c_, 100, 300, 2000, 2610, false, Qt::black, x_, y_);
            PrintLine(c_, 100, 360, 2000, 360, 1, true, x_, y_);
            PrintLine(c_, 200, 300, 200, 2610, 1, true, x_, y_);
        }
        // The edge at 200 already runs down the whole table, so the loop starts at column 2 and
        // rules the caption band only.
        for (int i = 2; i < 9; ++i)
            PrintLine(c_, kCells[i].left, 300, kCells[i].left, 360, 1, true, x_, y_);
        for (const Cell& cell : kCells)
            PrintBoxText(c_, cell.left, 300, cell.right, 360, cell.caption, 1, kFont, 9, false, x_, y_);
    }

    // The printed number r counts through the whole list; p is the place on the page, 1 to 50, and
    // sets the height: p = 1 spans 360 to 405.
    void row(int r, int p, const CustomerListRow& row) {
        const int top = 360 + 45 * (p - 1), bottom = top + 45;
        auto boxed = [&](int cell, const QString& text, int align) {
            PrintBoxText(c_, kCells[cell].left, top, kCells[cell].right, bottom, text, align, kFont, 9, false, x_, y_);
        };
        // A free text starting at x, on the row's middle as the boxed ones
        // (a left-aligned box text stands 2 mm inside its box).
        auto at = [&](int x, const QString& text) {
            PrintBoxText(c_, x - 20, top, x + 400, bottom, text, 0, kFont, 9, false, x_, y_);
        };
        boxed(0, QString::number(r), 1);
        const QString number = row.number.trimmed();
        at(215, number.size() > 3 ? number.left(3) + "-" + number.mid(3) : number);
        at(390, row.name);
        boxed(3, row.state, 1);
        boxed(4, row.receiptDate, 1);
        at(895, row.product);
        boxed(6, Won(row.total).text(), 2);
        boxed(7, Won(row.collected).text(), 2);
        boxed(8, Won(row.balance).text(), 2);
        PrintLine(c_, 100, bottom, 200, bottom, 1, true, x_, y_);
        // A page holds a multiple of five rows, so these lines fall on the same places on every
        // page.
        if (r % 5 == 0)
            PrintLine(c_, 200, bottom, 2000, bottom, 1, false, x_, y_);
    }

    // Here p is the place of the last row, so the sums fall into the band that ruling drew under
    // it.
    void totals(int p, qint64 total, qint64 collected, qint64 balance) {
        const int top = 360 + 45 * p, bottom = top + 60;
        PrintBoxText(c_, 375, top, 570, bottom, "(합 계)", 1, kFont, 10, true, x_, y_);
        PrintBoxText(c_, 1310, top, 1540, bottom, Won(total).text(), 2, kFont, 10, true, x_, y_);
        PrintBoxText(c_, 1540, top, 1770, bottom, Won(collected).text(), 2, kFont, 10, true, x_, y_);
        PrintBoxText(c_, 1770, top, 2000, bottom, Won(balance).text(), 2, kFont, 10, true, x_, y_);
    }

private:
    RecordingCanvas& c_;
    int x_, y_;
};

}  // namespace

QVector<CustomerListRow> CustomerListRows(int rows, const std::function<QString(int, const QString&)>& text) {
    QVector<CustomerListRow> out;
    out.reserve(rows);
    for (int r = 0; r < rows; ++r)
        out << CustomerListRow{text(r, "고객성명"), text(r, "고객번호"), text(r, "상태"),
                               text(r, "접수일"),   text(r, "품목명"),   amountOf(text(r, "총금액")),
                               amountOf(text(r, "수금액")), amountOf(text(r, "잔액"))};
    return out;
}

void DrawCustomerList(RecordingCanvas& canvas, const QVector<CustomerListRow>& rows, const PrintOffsets& offsets) {
    Drawer d(canvas, offsets);
    d.title();
    const int n = int(rows.size());
    qint64 total = 0, collected = 0, balance = 0;
    for (int r = 1; r <= n; ++r) {
        const int p = (r - 1) % kRowsPerPage + 1;
        // Row 1 goes on the page that already carries the title; row 51 is the first to open a new
        // one. Without rows only the title is drawn.
        if (p == 1 && r > 1)
            canvas.newPage();
        if (p == 1)
            d.ruling(r, n);
        const CustomerListRow& row = rows[r - 1];
        d.row(r, p, row);
        total += row.total;
        collected += row.collected;
        balance += row.balance;
        if (r == n)
            d.totals(p, total, collected, balance);
    }
}
