#include "reports/arrears_printout.h"

#include "documents/cp949_text.h"
#include "print/print_primitives.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

const QColor kBand(174, 215, 238);
const QString kBody = "돋움체";
const int kPerPage = 50, kRowH = 45, kTop = 510;

struct Col {
    const char* caption;
    const char* field;   // the list's column it prints
    int align;    // 0 left, 1 centre, 2 right; -1 free text (takes the room left)
    int size;
};
const Col kCols[] = {
    {"No", "No", 2, 9},           {"고객번호", "고객번호", 0, 9}, {"고객명", "성명", -1, 9},
    {"수금액", "수금액", 2, 9},   {"잔액", "잔액", 2, 9},         {"약정액", "월약정액", 2, 9},
    {"판매일", "판매일", 1, 8},   {"예정일", "예정일", 1, 8},     {"납부일", "납부일자", 1, 8},
    {"회차", "납부회차", 2, 9},   {"일수", "연체일수", 2, 9},     {"판매원", "담당명", -1, 7},
};
const int kNameColumn = 2, kSellerColumn = 11;
const int kColumns = int(std::size(kCols));
const int kLeft = 100, kRight = 2000;
const int kTotalColumn = 4;   // the total stands under this column
// Room beside a text: a left or right aligned text sits 2 mm inside its box
// and keeps 1 mm from the next; a centred one keeps 1 mm each side.
int padding(int align) { return align == 1 ? 20 : 30; }

int captionPoints(const Col& col) { return QString(col.caption) == "약정액" ? 8 : 9; }

// The font of a cell: a long name is set smaller, the seller small.
PrintFont cellFont(int column, const QString& text) {
    if (column == kNameColumn && Cp949Length(text) > 14)
        return {"돋움", 8};
    if (column == kSellerColumn)
        return {"돋움", 7};
    return {kBody, kCols[column].size};
}

int widthOf(const QString& text, const PrintFont& font) { return int(std::ceil(TextSize(text, font).width())); }

// The left edge of every column and the right edge of the last, from the
// font's widths of the captions and of every cell printed: each column as
// wide as its widest text, the room left to the name and the seller.
QVector<int> columnEdges(const QVector<QStringList>& rows, const QString& totalText) {
    QVector<int> need(kColumns);
    for (int i = 0; i < kColumns; ++i) {
        const Col& col = kCols[i];
        int w = widthOf(col.caption, {kBody, captionPoints(col)});
        for (const QStringList& r : rows)
            w = std::max(w, widthOf(r.value(i), cellFont(i, r.value(i))));
        if (i == kTotalColumn)
            w = std::max(w, widthOf(totalText, {kBody, 10, true}));
        need[i] = w + padding(col.align);
    }
    need[1] = std::max(need[1], widthOf("(합 계)", {kBody, 10, true}) + padding(1));
    const int name = 2, seller = kColumns - 1;
    int fixed = 0;
    for (int i = 0; i < kColumns; ++i)
        if (i != name && i != seller)
            fixed += need[i];
    const int room = kRight - kLeft - fixed;
    QVector<int> width = need;
    if (room >= need[name] + need[seller]) {
        width[seller] = need[seller];
        width[name] = room - need[seller];
    } else {
        width[name] = std::max(0, room * need[name] / std::max(1, need[name] + need[seller]));
        width[seller] = std::max(0, room - width[name]);
    }
    QVector<int> edges{kLeft};
    for (int i = 0; i < kColumns; ++i)
        edges << edges.last() + width[i];
    return edges;
}

// A name or seller in its column, 2 mm inside, narrowed when the room left
// to the column is less than the text needs (never below half its width).
void freeText(RecordingCanvas& c, int x1, int y, int x2, const QString& text, PrintFont font) {
    if (IsBlankPrintText(text))
        return;
    const int room = x2 - x1 - padding(0);
    const int width = widthOf(text, font);
    if (width > room && width > 0)
        font.widthPercent = std::max(50, room * 100 / width);
    DrawnItem item;
    item.kind = DrawnItem::Kind::Text;
    item.text = text;
    item.font = font;
    const QSizeF extent = TextSize(text, font);
    item.at = QPoint(x1 + 20, y + kRowH / 2 - qRound(extent.height()) / 2);
    c.draw(item);
}

void pageFrame(RecordingCanvas& c, const QVector<int>& x, bool last, int rowsOnPage, int m) {
    PrintBox(c, kLeft, 450, kRight, 510, true, kBand, 0, 0);
    if (!last) {
        PrintBox(c, kLeft, 450, kRight, 2760, false, Qt::black, 0, 0);
        PrintLine(c, kLeft, 510, kRight, 510, 1, true, 0, 0);
        PrintLine(c, x[1], 450, x[1], 2760, 1, true, 0, 0);
    } else {
        PrintBox(c, kLeft, m * kRowH + kTop, kRight, m * kRowH + kTop + 60, true, kBand, 0, 0);
        PrintBox(c, kLeft, 450, kRight, rowsOnPage * kRowH + 570, false, Qt::black, 0, 0);
        PrintLine(c, kLeft, 510, kRight, 510, 1, true, 0, 0);
        PrintLine(c, kLeft, rowsOnPage * kRowH + kTop, kRight, rowsOnPage * kRowH + kTop, 1, true, 0, 0);
        PrintLine(c, x[1], 450, x[1], rowsOnPage * kRowH + kTop, 1, true, 0, 0);
    }
    for (int i = 2; i < kColumns; ++i)
        PrintLine(c, x[i], 450, x[i], 510, 1, true, 0, 0);
    for (int i = 0; i < kColumns; ++i)
        PrintBoxText(c, x[i], 450, x[i + 1], 510, kCols[i].caption, 1, kBody, captionPoints(kCols[i]), false, 0, 0);
}

}  // namespace

void DrawArrearsPrintout(RecordingCanvas& c, const ArrearsPrintHeader& h, const RowTable& list) {
    // The printed texts of each row, column by column of the printout.  A
    // list without rows prints as the grid shows it: one empty row under
    // the captions, in its frame, and a total of 0.
    QVector<QStringList> rows;
    qint64 sum = 0;
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList texts;
        for (const Col& col : kCols)
            texts << list.text(r, QString::fromUtf8(col.field));
        rows << texts;
        sum += CellNumber(list.value(r, "수금액"));
    }
    if (rows.isEmpty())
        rows << QStringList();
    PrintTextAt(c, 800, 150, "미수 연체 내역", "견고딕", Qt::black, 20, 100, false, 0, 0);
    PrintTextAt(c, 1300, 300, QString("연체일수: %1 ~ %2").arg(h.fromDays).arg(h.toDays), kBody, Qt::black, 10, 100,
                false, 0, 0);
    const bool range = !h.fromPrefix.isEmpty() || !h.fromSequence.isEmpty() || !h.toPrefix.isEmpty() ||
                       !h.toSequence.isEmpty();
    PrintTextAt(c, 1300, 350,
                range ? "고객번호: " + h.fromPrefix + "-" + h.fromSequence + " ~ " + h.toPrefix + "-" + h.toSequence
                      : QString("고객번호: 모두"),
                kBody, Qt::black, 10, 100, false, 0, 0);
    QStringList kinds;
    if (h.unpaidOnly)
        kinds << "미납부 고객";
    if (h.legalOnly)
        kinds << "법처리 고객";
    if (!kinds.isEmpty())
        PrintTextAt(c, 1300, 400, kinds.join(", "), kBody, Qt::black, 10, 100, false, 0, 0);

    const int total = int(rows.size());
    const int m = total % kPerPage == 0 ? kPerPage : total % kPerPage;
    const QString sumText = Won(sum).text();
    const QVector<int> x = columnEdges(rows, sumText);
    for (int i = 1; i <= total; ++i) {
        const QStringList& r = rows[i - 1];
        if (i > 1 && (i - 1) % kPerPage == 0)
            c.newPage();
        if ((i - 1) % kPerPage == 0) {
            const int left = total - i + 1;
            const bool last = left <= kPerPage;
            pageFrame(c, x, last, qMin(left, kPerPage), m);
        }
        const int y = ((i - 1) % kPerPage) * kRowH + kTop;
        for (int k = 0; k < kColumns; ++k) {
            const Col& col = kCols[k];
            const QString text = r.value(k);
            const PrintFont font = cellFont(k, text);
            if (col.align < 0)
                freeText(c, x[k], y, x[k + 1], text, font);
            else
                PrintBoxText(c, x[k], y, x[k + 1], y + kRowH, text, col.align, font.family, font.points, false, 0, 0);
        }
        const int ly = (i % kPerPage) * kRowH + kTop;
        PrintLine(c, kLeft, ly, x[1], ly, 1, true, 0, 0);
        if (i % 5 == 0)
            PrintLine(c, x[1], ly, x[6], ly, 1, false, 0, 0);   // No to 약정액
    }
    const int by = m * kRowH + kTop;
    PrintBoxText(c, x[1], by, x[2], by + 60, "(합 계)", 1, kBody, 10, true, 0, 0);
    PrintBoxText(c, x[kTotalColumn], by, x[kTotalColumn + 1], by + 60, sumText, 2, kBody, 10, true, 0, 0);
}
