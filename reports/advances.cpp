/*
 * Lists the advances that match a filter with their sum, turns that result into a display table,
 * stores a new advance and draws a table for printing. ListAdvances gathers its conditions in a
 * WhereClause and sums the rows as it reads them. AdvancesTable lays out the finished result, and
 * AdvancesPrintout reads cells back by column caption, so the captions in both must match.
 * SaveAdvance stands apart and reports a DbError in its result, where ListAdvances lets it
 * through.
 */
#include "reports/advances.h"

#include "core/db.h"
#include "core/helpers.h"
#include "print/print_primitives.h"

namespace {

// Blank text and "0" return before parsing. ListAdvances takes 0 as no amount condition, so other
// text that parses to 0 has the same effect.
qint64 filterAmount(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == "0")
        return 0;
    const auto amount = Won::Parse(t);
    if (!amount)
        throw ConversionError(t);
    return amount->value();
}

// Pads with two spaces for each digit short of five: 7 gets 8 spaces, 42 gets 6, 12345 none.
// Longer numbers skip the formula, which would give a negative count.
QString numberColumn(int n) {
    const QString s = QString::number(n);
    const int pad = s.size() >= 5 ? 0 : 10 - 2 * s.size();
    return QString(pad, ' ') + s;
}

}  // namespace

AdvanceResult ListAdvances(DbConnection& db, const AdvanceFilter& f) {
    WhereClause w;
    // With no seller chosen, advances whose 담당코드 is null are still left out.
    if (!f.sellerCode.isEmpty())
        w.add("b.담당코드 = :seller", {{"seller", f.sellerCode}});
    else
        w.add("b.담당코드 is not null");
    switch (f.dates) {
    case AdvanceFilter::Dates::After:
        w.add("b.지급일자 >= :d1", {{"d1", DateParam(f.from)}});
        break;
    case AdvanceFilter::Dates::On:
        w.add("b.지급일자 = :d1", {{"d1", DateParam(f.from)}});
        break;
    case AdvanceFilter::Dates::Before:
        w.add("b.지급일자 <= :d1", {{"d1", DateParam(f.from)}});
        break;
    case AdvanceFilter::Dates::Between: {
        // The dates may come in either order; between matches nothing unless the lower one is
        // first.
        const QDate lo = std::min(f.from, f.to), hi = std::max(f.from, f.to);
        w.add("b.지급일자 between :d1 and :d2", {{"d1", DateParam(lo)}, {"d2", DateParam(hi)}});
        break;
    }
    }
    if (const qint64 amount = filterAmount(f.amountText); amount != 0)
        w.add(f.atMost ? "b.지급금액 <= :amount" : "b.지급금액 >= :amount", {{"amount", amount}});
    Query q(db);
    // The left join keeps advances whose 담당코드 has no 담당 row; id settles the order within a day.
    q.sql("select a.담당명, b.지급일자, b.지급금액, b.지급내용 from 가불 b left join 담당 a on b.담당코드 = a.담당코드" +
          w.text() + " order by b.지급일자, b.id");
    w.bindTo(q);
    q.open();
    AdvanceResult out;
    for (bool ok = q.first(); ok; ok = q.next()) {
        AdvanceRow r{q.text(0), q.text(1), q.text(3), q.number(2)};
        out.total += r.amount;
        out.rows << r;
    }
    return out;
}

ReportTable AdvancesTable(const AdvanceResult& result) {
    ReportTable t({{"No", ColumnKind::Text, 40},
                   {"판매사원", ColumnKind::Text, 140},
                   {"지급일자", ColumnKind::Date, 60},
                   {"지급금액", ColumnKind::Amount, 80},
                   {"지급내용", ColumnKind::Text, 600}},
                  1);
    for (int i = 0; i < result.rows.size(); ++i) {
        const AdvanceRow& r = result.rows[i];
        t.appendRow({numberColumn(i + 1), r.sellerName, DateCell(r.paidOn), WonCell(r.amount), r.content});
    }
    // A blank row, then the total row with the number of advances in the 지급일자 column: three
    // advances show 3건.
    t.appendRow();
    t.appendRow({QVariant(), QString("합 계"), QString::number(result.rows.size()) + "건", WonCell(result.total)});
    return t;
}

AdvanceSaveResult SaveAdvance(DbConnection& db, const AdvanceEntry& e) {
    AdvanceSaveResult out;
    const QString seller = ItemCodeOf(e.sellerItem);
    if (seller.isEmpty()) {
        out.message = "판매사원이 \"모두\"로 선택되어 있어 가불을 저장하지 않았습니다.\n가불을 받을 판매사원을 고르십시오.";
        return out;
    }
    // Blank input parses as zero and unreadable input gives no value; both end in the refusal
    // below, as does a negative amount.
    const auto typed = Won::Parse(e.amountText, Won::Empty::Zero);
    const qint64 amount = typed ? typed->value() : 0;
    if (!typed || amount <= 0) {
        out.message = "지급금액이 올바르지 않아 가불을 저장하지 않았습니다.";
        return out;
    }
    if (!e.paidOn.isValid()) {
        out.message = "지급일자가 올바르지 않아 가불을 저장하지 않았습니다.";
        return out;
    }
    // A DbError becomes a message here; saved turns true only once exec has returned without
    // throwing.
    try {
        Query q(db);
        q.sql("insert into 가불 (담당코드, 지급일자, 지급금액, 지급내용, 사업장코드) values (:s, :d, :a, :c, :o)")
            .bind("s", seller)
            .bind("d", DateParam(e.paidOn))
            .bind("a", amount)
            .bind("c", TextParam(e.content.trimmed()))
            .bind("o", TextParam(e.officeCode))
            .exec();
    } catch (const DbError& err) {
        out.message = "가불을 저장하지 못했습니다.\n" + err.message();
        return out;
    }
    out.saved = true;
    return out;
}

QString AdvancePeriodText(const AdvanceFilter& f) {
    switch (f.dates) {
    case AdvanceFilter::Dates::After:
        return DateText(f.from) + " 이후";
    case AdvanceFilter::Dates::On:
        return DateText(f.from) + " 하루";
    case AdvanceFilter::Dates::Before:
        return DateText(f.from) + " 이전";
    case AdvanceFilter::Dates::Between:
        break;
    }
    return DateText(f.from) + " ~ " + DateText(f.to);
}

namespace {

const QColor kBand(174, 215, 238);
const QString kBody = "돋움체";

// The column edges 200, 570, 800 and 1200 appear again as literals in the row loop of
// AdvancesPrintout; change them together.
void titles(PrintCanvas& c) {
    PrintBox(c, 100, 450, 2000, 510, true, kBand, 0, 0);
    for (int x : {570, 800, 1200})
        PrintLine(c, x, 450, x, 510, 0, true, 0, 0);
    const struct {
        int x1, x2;
        const char* t;
    } cols[] = {{100, 200, "No"}, {200, 570, "판매사원"}, {570, 800, "지급일자"}, {800, 1200, "지급금액"}, {1200, 2000, "지급내용"}};
    for (const auto& t : cols)
        PrintBoxText(c, t.x1, 450, t.x2, 510, t.t, 1, kBody, 9, false, 0, 0);
}

void outline(PrintCanvas& c, int bottom) {
    PrintStyledLine(c, 100, 450, 2000, 450, 2, Qt::black, true, 0, 0);
    PrintStyledLine(c, 100, bottom, 2000, bottom, 2, Qt::black, true, 0, 0);
    PrintStyledLine(c, 100, 450, 100, bottom, 2, Qt::black, true, 0, 0);
    PrintStyledLine(c, 2000, 450, 2000, bottom, 2, Qt::black, true, 0, 0);
}

}  // namespace

PrintDocument AdvancesPrintout(const ReportTable& table, const AdvancePrintHeader& h, qint64 total) {
    RecordingCanvas c;
    const int rows = table.rowCount(), perPage = 50;
    // The second condition lets an empty table through once: m is 0, last is true, and the total
    // band sits directly under the captions. 120 rows give pages of 50, 50 and 20.
    for (int first = 0; first < rows || first == 0; first += perPage) {
        if (first > 0)
            c.newPage();
        const int m = std::min(perPage, rows - first);
        const bool last = first + perPage >= rows;
        if (first == 0) {
            PrintTextAt(c, 800, 150, "가 불 내 역", "견고딕", Qt::black, 20, 100, false, 0, 0);
            PrintTextAt(c, 1300, 300, "지급사원명: " + h.sellerText, kBody, Qt::black, 10, 100, false, 0, 0);
            PrintTextAt(c, 1300, 350, "지급일자: " + h.periodText, kBody, Qt::black, 10, 100, false, 0, 0);
            if (!h.amountText.isEmpty())
                PrintTextAt(c, 1300, 400, "지급금액: " + h.amountText, kBody, Qt::black, 10, 100, false, 0, 0);
        }
        titles(c);
        if (!last) {
            // 2760 is 510 + 45 * 50, the bottom of a full page; it must follow perPage and the row
            // height.
            outline(c, 2760);
            PrintLine(c, 100, 510, 2000, 510, 0, true, 0, 0);
            PrintLine(c, 200, 450, 200, 2760, 0, true, 0, 0);
        } else {
            // The band is drawn before the frame and the total text so that they lie on top. With
            // 20 rows on the page it spans 1410 to 1470.
            PrintBox(c, 100, 510 + 45 * m, 2000, 570 + 45 * m, true, kBand, 0, 0);
            outline(c, 570 + 45 * m);
            PrintLine(c, 100, 510, 2000, 510, 0, true, 0, 0);
            PrintLine(c, 100, 510 + 45 * m, 2000, 510 + 45 * m, 0, true, 0, 0);
            PrintLine(c, 200, 450, 200, 510 + 45 * m, 0, true, 0, 0);
        }
        for (int k = 0; k < m; ++k) {
            const int row = first + k, T = 510 + 45 * k, B = T + 45;
            // Drops the spaces numberColumn put in front; the box aligns the number instead.
            PrintBoxText(c, 100, T, 200, B, table.text(row, "No").trimmed(), 2, kBody, 9, false, 0, 0);
            PrintBoxText(c, 200, T, 570, B, table.text(row, "판매사원"), 0, kBody, 9, false, 0, 0);
            PrintBoxText(c, 570, T, 800, B, table.text(row, "지급일자"), 1, kBody, 9, false, 0, 0);
            PrintBoxText(c, 800, T, 1200, B, table.text(row, "지급금액"), 2, kBody, 9, false, 0, 0);
            PrintTextAt(c, 1215, T + 10, table.text(row, "지급내용"), kBody, Qt::black, 9, 100, false, 0, 0);
            PrintLine(c, 100, B, 200, B, 0, true, 0, 0);
            // Counts over the whole list, yet the lines fall at the same heights on each page
            // because 50 is a multiple of 5.
            if ((row + 1) % 5 == 0)
                PrintLine(c, 200, B, 2000, B, 1, false, 0, 0);
        }
        if (last) {
            const int T = 510 + 45 * m;
            PrintBoxText(c, 200, T, 570, T + 60, "(합 계)", 1, kBody, 10, true, 0, 0);
            PrintBoxText(c, 800, T, 1200, T + 60, Won(total).text(), 2, kBody, 10, true, 0, 0);
            break;
        }
    }
    PrintDocument doc = c.take();
    doc.title = "가 불 내 역";
    return doc;
}
