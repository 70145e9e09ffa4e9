#include "reports/arrears_printout.h"

#include "core/helpers.h"
#include "documents/cp949_text.h"
#include "print/print_primitives.h"

namespace {

const QColor kBand(174, 215, 238);
const QString kBody = "돋움체";
const int kPerPage = 50, kRowH = 45, kTop = 510;

struct Col {
    int x1, x2;
    const char* caption;
    int cell;
    int align;    // 0 left, 1 centre, 2 right; -1 free text
    int size;
};
const Col kCols[] = {
    {100, 200, "No", 0, 2, 9},        {200, 350, "고객번호", 2, 0, 9}, {350, 630, "고객명", 3, -1, 9},
    {630, 820, "수금액", 6, 2, 9},    {820, 1010, "잔액", 7, 2, 9},    {1010, 1160, "약정액", 8, 2, 9},
    {1160, 1340, "판매일", 9, 1, 8},  {1340, 1520, "예정일", 10, 1, 8}, {1520, 1600, "납부일", 11, 1, 8},
    {1600, 1680, "회차", 12, 2, 9},   {1680, 1780, "일수", 13, 2, 9},  {1780, 2000, "판매원", 14, -1, 7},
};

void pageFrame(RecordingCanvas& c, bool last, int rowsOnPage, int m) {
    PrintBox(c, 100, 450, 2000, 510, true, kBand, 0, 0);
    if (!last) {
        PrintBox(c, 100, 450, 2000, 2760, false, Qt::black, 0, 0);
        PrintLine(c, 100, 510, 2000, 510, 1, true, 0, 0);
        PrintLine(c, 200, 450, 200, 2760, 1, true, 0, 0);
    } else {
        PrintBox(c, 100, m * kRowH + kTop, 2000, m * kRowH + kTop + 60, true, kBand, 0, 0);
        PrintBox(c, 100, 450, 2000, rowsOnPage * kRowH + 570, false, Qt::black, 0, 0);
        PrintLine(c, 100, 510, 2000, 510, 1, true, 0, 0);
        PrintLine(c, 100, rowsOnPage * kRowH + kTop, 2000, rowsOnPage * kRowH + kTop, 1, true, 0, 0);
        PrintLine(c, 200, 450, 200, rowsOnPage * kRowH + kTop, 1, true, 0, 0);
    }
    for (int x : {350, 630, 820, 1010, 1160, 1340, 1520, 1600, 1680, 1780})
        PrintLine(c, x, 450, x, 510, 1, true, 0, 0);
    for (const Col& col : kCols)
        PrintBoxText(c, col.x1, 450, col.x2, 510, col.caption, 1, kBody, QString(col.caption) == "약정액" ? 8 : 9,
                     false, 0, 0);
}

}  // namespace

void DrawArrearsPrintout(RecordingCanvas& c, const ArrearsPrintHeader& h, const QVector<QStringList>& listed) {
    // A list without rows prints as the grid shows it: one empty row under
    // the captions, in its frame, and a total of 0.
    const QVector<QStringList> rows = listed.isEmpty() ? QVector<QStringList>{QStringList()} : listed;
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
    qint64 sum = 0;
    for (int i = 1; i <= total; ++i) {
        const QStringList& r = rows[i - 1];
        if (i > 1 && (i - 1) % kPerPage == 0)
            c.newPage();
        if ((i - 1) % kPerPage == 0) {
            const int left = total - i + 1;
            const bool last = left <= kPerPage;
            pageFrame(c, last, qMin(left, kPerPage), m);
        }
        const int y = ((i - 1) % kPerPage) * kRowH + kTop;
        for (const Col& col : kCols) {
            const QString text = col.cell < r.size() ? r[col.cell] : QString();
            if (col.align >= 0)
                PrintBoxText(c, col.x1, y, col.x2, y + kRowH, text, col.align, kBody, col.size, false, 0, 0);
            else if (col.cell == 3)
                PrintTextAt(c, 365, y + 10, text, Cp949Length(text) > 14 ? "돋움" : kBody, Qt::black,
                            Cp949Length(text) > 14 ? 8 : 9, 100, false, 0, 0);
            else
                PrintTextAt(c, 1795, y + 10, text, "돋움", Qt::black, 7, 100, false, 0, 0);
        }
        qint64 v = 0;
        if (TryAmountValue(r.value(6), &v))
            sum += v;
        const int ly = (i % kPerPage) * kRowH + kTop;
        PrintLine(c, 100, ly, 200, ly, 1, true, 0, 0);
        if (i % 5 == 0)
            PrintLine(c, 200, ly, 1010, ly, 1, false, 0, 0);
    }
    const int by = m * kRowH + kTop;
    PrintBoxText(c, 200, by, 350, by + 60, "(합 계)", 1, kBody, 10, true, 0, 0);
    PrintBoxText(c, 820, by, 1010, by + 60, FormatAmount(sum), 2, kBody, 10, true, 0, 0);
}
