/*
 * Lists the contracts of a period with their sellers, as data, as a table and as a printout.
 * RunSellerSales runs one or two queries over the same field list, appends their rows to one
 * result, fills in the names of additional sellers and adds up the totals. SellerSalesTable
 * inserts a subtotal wherever the seller's name changes. SellerSalesPrintout works from the
 * finished table alone and tells records from sum rows by their "No" cell, so that cell has to
 * stay empty in sum rows.
 */
#include "reports/sales_by_seller.h"

#include "core/db.h"
#include "core/helpers.h"
#include "print/print_primitives.h"

#include <QHash>

// Serves both the running subtotal of a seller and the grand total, so the two cover the same five
// amounts.
void SellerSalesTotals::add(const SellerSaleRow& r) {
    total += r.total;
    deposit += r.deposit;
    initialDiscount += r.initialDiscount;
    collected += r.collected;
    doubleReturnAmount += r.doubleReturnAmount;
}

namespace {

// Shared by both queries of RunSellerSales, which therefore have to define the aliases u, a, p and
// s. readRow looks the columns up by name, including 추가수, the number of 추가담당 rows of the customer.
const char* kFields =
    "u.판매일, u.접수일, u.고객번호, u.고객명, a.담당명, u.판매자코드, p.품목명, u.총금액, u.계약금, "
    "u.월정액2, u.수금액, u.반입일, u.반반입일, u.반반입액, u.우송지, u.주소1, u.주소2, u.주소3, "
    "u.주소1전화DD, u.주소1전화, u.주소2전화DD, u.주소2전화, u.주소3전화DD, u.주소3전화, u.주민번호, "
    "u.통화결과, u.추가담당, s.섭외자, "
    "(select count(*) from 추가담당 c where c.고객번호 = u.고객번호) as 추가수";

SellerSaleRow readRow(const Query& q, bool additional, const QString& sellerCode) {
    SellerSaleRow r;
    r.saleDate = q.text("판매일");
    r.receiptDate = q.text("접수일");
    r.customerNumber = q.text("고객번호");
    r.customerName = q.text("고객명");
    r.sellerName = q.text("담당명");
    r.sellerCode = q.text("판매자코드");
    r.productName = q.text("품목명");
    r.total = q.number("총금액");
    r.deposit = q.number("계약금");
    r.initialDiscount = q.number("월정액2");
    r.collected = q.number("수금액");
    r.returnDate = q.text("반입일");
    r.doubleReturnDate = q.text("반반입일");
    r.doubleReturnAmount = q.number("반반입액");
    // The same 우송지 value picks the phone and the address, so both belong to the same one of the
    // three addresses. Area code and number are joined as in "02)555-0101".
    const QString mail = q.text("우송지");
    r.phone = MailingChoice(mail, q.text("주소1전화DD") + ")" + q.text("주소1전화"),
                            q.text("주소2전화DD") + ")" + q.text("주소2전화"),
                            q.text("주소3전화DD") + ")" + q.text("주소3전화"));
    r.address = MailingChoice(mail, q.text("주소1"), q.text("주소2"), q.text("주소3"));
    r.residentNumber = q.text("주민번호");
    r.state = q.text("통화결과");
    r.extraSellerField = q.text("추가담당");
    // Set just on the rows of the first query, which marks them as contracts where the chosen
    // seller is an additional one.
    r.additionalSellerCode = additional ? sellerCode : QString();
    r.canvasser = q.text("섭외자");
    r.additionalSellers = int(q.number("추가수"));
    return r;
}

// Appends to the rows already there, so the order of the calls is the order of the list.
void readAll(Query& q, bool additional, const QString& sellerCode, SellerSalesResult& out) {
    q.open();
    for (bool ok = q.first(); ok; ok = q.next())
        out.rows << readRow(q, additional, sellerCode);
}

// The names of the additional sellers of the listed customers, read in
// chunks of numbers rather than one query per customer.
void readAdditionalNames(DbConnection& db, SellerSalesResult& out) {
    // Each number is kept once, since a customer can appear in several rows. A number repeated in
    // two chunks would have its names collected twice.
    QStringList numbers;
    for (const SellerSaleRow& r : out.rows)
        if (r.additionalSellers > 0 && !numbers.contains(r.customerNumber))
            numbers << r.customerNumber;
    QHash<QString, QStringList> names;
    const int chunk = 200;
    // 450 numbers make three queries of 200, 200 and 50. With no numbers the loop does not run and
    // nothing is queried.
    for (int start = 0; start < numbers.size(); start += chunk) {
        QStringList marks;
        Query q(db);
        const int end = std::min<int>(start + chunk, numbers.size());
        // Placeholder names restart at n0 in each chunk, so the bind loop below has to use the
        // same i - start.
        for (int i = start; i < end; ++i)
            marks << QString(":n%1").arg(i - start);
        q.sql("select x.고객번호, b.담당명 from 추가담당 x join 담당 b on x.담당코드 = b.담당코드 "
              "where x.고객번호 in (" + marks.join(", ") + ") order by x.고객번호, x.id");
        for (int i = start; i < end; ++i)
            q.bind(QString("n%1").arg(i - start), numbers[i]);
        q.open();
        for (bool ok = q.first(); ok; ok = q.next())
            names[q.text(0)] << q.text(1);
    }
    // Runs over all rows, so repeated rows of a customer get the same names; a customer without an
    // entry gets an empty text.
    for (SellerSaleRow& r : out.rows)
        r.additionalSellerNames = names.value(r.customerNumber).join(", ");
}

}  // namespace

SellerSalesResult RunSellerSales(DbConnection& db, const SellerSalesFilter& f) {
    SellerSalesResult out;
    // The company condition is the common start of both queries; each copies it and adds its own
    // conditions.
    WhereClause company;
    if (!f.companyCode.isEmpty())
        company.add("u.사업장코드 = :company", {{"company", f.companyCode}});
    // Runs first so that these rows lead the list. The seller condition is on 추가담당, while 담당명
    // still comes from the contract's main seller. The sale period applies here without a look at
    // bySaleDate, so saleFrom and saleTo have to be set whenever a seller is chosen; the receipt
    // period is not used.
    if (!f.sellerCode.isEmpty()) {
        WhereClause w = company;
        w.add("x.담당코드 = :seller", {{"seller", f.sellerCode}});
        w.add("u.판매일 between :sf and :st", {{"sf", DateParam(f.saleFrom)}, {"st", DateParam(f.saleTo)}});
        if (!f.productCode.isEmpty())
            w.add("u.품명코드 = :product", {{"product", f.productCode}});
        Query q(db);
        q.sql(QString("select %1 from 추가담당 x left join 고객 u on u.고객번호 = x.고객번호 "
                      "left join 품목 p on p.품명코드 = u.품명코드 join 담당 a on a.담당코드 = u.판매자코드 "
                      "left join 섭외 s on s.섭외코드 = u.섭외자코드%2 order by u.판매일, u.고객번호")
                  .arg(kFields, w.text()));
        w.bindTo(q);
        readAll(q, true, f.sellerCode, out);
    }
    // The main query applies each period just when its flag is set; with neither flag the
    // contracts of all dates are read.
    WhereClause w = company;
    if (!f.sellerCode.isEmpty())
        w.add("u.판매자코드 = :seller", {{"seller", f.sellerCode}});
    if (f.bySaleDate)
        w.add("u.판매일 between :sf and :st", {{"sf", DateParam(f.saleFrom)}, {"st", DateParam(f.saleTo)}});
    if (f.byReceiptDate)
        w.add("u.접수일 between :rf and :rt", {{"rf", DateParam(f.receiptFrom)}, {"rt", DateParam(f.receiptTo)}});
    if (!f.productCode.isEmpty())
        w.add("u.품명코드 = :product", {{"product", f.productCode}});
    Query q(db);
    // The inner joins leave out contracts whose product or seller is not found, while a missing
    // canvasser is allowed. Sorting by date before name means that one seller can form several
    // runs, each with its own subtotal in the table.
    q.sql(QString("select %1 from 고객 u join 품목 p on u.품명코드 = p.품명코드 join 담당 a on u.판매자코드 = a.담당코드 "
                  "left join 섭외 s on s.섭외코드 = u.섭외자코드%2 order by u.판매일, a.담당명, u.고객번호")
              .arg(kFields, w.text()));
    w.bindTo(q);
    readAll(q, false, QString(), out);
    // Needs the complete row list, so it follows both queries.
    readAdditionalNames(db, out);
    // Rows from both queries count. With a chosen seller who has one additional contract of
    // 1,000,000 and own contracts of 1,000,000 and 500,000, the total is 2,500,000.
    for (const SellerSaleRow& r : out.rows)
        out.totals.add(r);
    return out;
}

namespace {

// Cells are addressed by column title, so renaming one of these five columns in SellerSalesTable
// requires the same change here.
void writeSums(ReportTable& t, int row, const SellerSalesTotals& s) {
    t.setValue(row, "총금액", WonCell(s.total));
    t.setValue(row, "계약금", WonCell(s.deposit));
    t.setValue(row, "초기할인", WonCell(s.initialDiscount));
    t.setValue(row, "수금액", WonCell(s.collected));
    t.setValue(row, "반반입액", WonCell(s.doubleReturnAmount));
}

// Puts a hyphen after the sixth character and drops anything past the thirteenth. An empty number
// stays empty instead of becoming a lone hyphen.
QString residentText(const QString& n) { return n.isEmpty() ? n : n.left(6) + "-" + n.mid(6, 7); }

}  // namespace

ReportTable SellerSalesTable(const SellerSalesResult& result) {
    const auto text = [](const char* title, int width) { return ColumnSpec{title, ColumnKind::Text, width}; };
    const auto date = [](const char* title, int width) { return ColumnSpec{title, ColumnKind::Date, width}; };
    const auto amount = [](const char* title, int width) { return ColumnSpec{title, ColumnKind::Amount, width}; };
    ReportTable t({text("No", 35),         date("판매일자", 70),    date("접수일자", 70),    text("고객번호", 58),
                   text("고객성명", 80),   text("판매자", 100),     text("판매자코드", 0),   text("품목명", 120),
                   amount("총금액", 110),  amount("계약금", 80),    amount("초기할인", 90),  amount("수금액", 110),
                   date("반입일", 60),     date("반반입일", 60),    amount("반반입액", 100), text("전화번호", 80),
                   text("주소", 280),      text("주민번호", 90),    text("상태", 30),        text("추가담당", 0),
                   text("담당코드", 0),    text("추가담당명", 0),   text("섭외자", 60),
                   ColumnSpec{"담당수", ColumnKind::Number, 40},    text("담당자명", 40)},
                  1);
    // The first row is added before the loop. An empty result therefore still has three rows: a
    // blank one, a zero subtotal and the total.
    int row = t.appendRow();
    SellerSalesTotals group;
    for (int i = 0; i < result.rows.size(); ++i) {
        const SellerSaleRow& r = result.rows[i];
        if (i > 0) {
            row = t.appendRow();
            // The row just added becomes the subtotal of the previous seller, and another is added
            // for the record. Sellers A, A, B give the rows A, A, subtotal, B, subtotal, total.
            // Names are compared, not codes, so neighbouring sellers with the same name share a
            // subtotal.
            if (r.sellerName != result.rows[i - 1].sellerName) {
                writeSums(t, row, group);
                group = {};
                row = t.appendRow();
            }
        }
        // a record's 반반입액 shows without separators, as this list always
        // showed it; its subtotals and total with them
        t.rows[row] = {i + 1,
                       DateCell(r.saleDate),
                       DateCell(r.receiptDate),
                       CustomerNumberText(r.customerNumber),
                       r.customerName,
                       r.sellerName,
                       r.sellerCode,
                       r.productName,
                       WonCell(r.total),
                       WonCell(r.deposit),
                       WonCell(r.initialDiscount),
                       WonCell(r.collected),
                       DateCell(r.returnDate),
                       DateCell(r.doubleReturnDate),
                       r.doubleReturnAmount,
                       r.phone,
                       r.address,
                       residentText(r.residentNumber),
                       r.state,
                       r.extraSellerField,
                       r.additionalSellerCode,
                       QString(),
                       r.canvasser,
                       r.additionalSellers,
                       r.additionalSellerNames};
        group.add(r);
    }
    // No change of name follows the last seller, so that subtotal is written after the loop.
    writeSums(t, t.appendRow(), group);
    const int last = t.appendRow();
    t.setValue(last, "고객성명", QString("합 계"));
    writeSums(t, last, result.totals);
    return t;
}

namespace {

const QColor kBand(174, 215, 238);
const QString kBody = "돋움체";

// Draws the heading (400 to 520, split at 460) and the outer border down to `bottom`. The filled
// band comes first so that it does not cover lines and titles.
void pageFrame(PrintCanvas& c, int bottom) {
    PrintBox(c, 100, 400, 2000, 520, true, kBand, 0, 0);
    PrintStyledLine(c, 100, 400, 2000, 400, 2, Qt::black, true, 0, 0);
    PrintStyledLine(c, 100, bottom, 2000, bottom, 2, Qt::black, true, 0, 0);
    PrintStyledLine(c, 100, 400, 100, bottom, 2, Qt::black, true, 0, 0);
    PrintStyledLine(c, 2000, 400, 2000, bottom, 2, Qt::black, true, 0, 0);
    PrintLine(c, 100, 520, 2000, 520, 0, true, 0, 0);
    PrintLine(c, 180, 460, 2000, 460, 0, true, 0, 0);
    // These edges are shared by both lines of a record, so they run down to the bottom. The other
    // verticals stop inside the heading: 330, 530 and 1830 divide its upper line, 915 its lower
    // line, and 1100, 1300 and 1500 both.
    for (int x : {180, 730, 1650})
        PrintLine(c, x, 400, x, bottom, 0, true, 0, 0);
    for (int x : {330, 530, 1830})
        PrintLine(c, x, 400, x, 460, 0, true, 0, 0);
    PrintLine(c, 915, 460, 915, 520, 0, true, 0, 0);
    for (int x : {1100, 1300, 1500})
        PrintLine(c, x, 400, x, 520, 0, true, 0, 0);
    PrintBoxText(c, 100, 400, 180, 520, "No", 1, kBody, 9, false, 0, 0);
    const struct {
        int x1, x2;
        const char* t;
    } upper[] = {{180, 330, "고객번호"}, {330, 530, "고객명"},  {530, 730, "전화번호"},  {730, 1100, "품  명"},
                 {1100, 1300, "판매일"}, {1300, 1500, "총금액"}, {1500, 1650, "계약금"}, {1650, 1830, "판매자"},
                 {1830, 2000, "섭외자"}},
      lower[] = {{180, 730, "주       소"}, {730, 915, "할인"},     {915, 1100, "수금액"},    {1100, 1300, "반입일"},
                 {1300, 1500, "반반입액"},   {1500, 1650, "반반입일"}, {1650, 2000, "추가판매자"}};
    for (const auto& u : upper)
        PrintBoxText(c, u.x1, 400, u.x2, 460, u.t, 1, kBody, 9, false, 0, 0);
    for (const auto& l : lower)
        PrintBoxText(c, l.x1, 460, l.x2, 520, l.t, 1, kBody, 9, false, 0, 0);
}

// Draws table row `row` in slot k of the page. Slots are 90 high and start below the heading: k =
// 0 covers 520 to 610, k = 24 covers 2680 to 2770. M is the border between the two lines of the
// record.
void record(PrintCanvas& c, const ReportTable& t, int row, int k) {
    const int T = 520 + 90 * k, M = T + 45, B = T + 90;
    const bool last = row == t.rowCount() - 1;
    // An empty "No" marks a sum row, and the last row of the table gets yellow as the grand total.
    // The total therefore has to stay last if the table is sorted before printing. The fill is
    // drawn before the texts it lies behind.
    if (t.text(row, "No").isEmpty())
        PrintBox(c, 100, T, 2000, B, true, last ? QColor(Qt::yellow) : kBand, 0, 0);
    // Fields are table column titles, which can differ from the printed heading: 담당자명 appears
    // under 추가판매자. `top` chooses the upper or lower line.
    const struct {
        int x1, x2;
        const char* field;
        int align, size;
        bool top;
    } boxes[] = {{180, 330, "고객번호", 1, 9, true},    {330, 530, "고객성명", 0, 9, true},
                 {530, 730, "전화번호", 0, 8, true},    {730, 1100, "품목명", 0, 9, true},
                 {1100, 1300, "판매일자", 1, 9, true},  {1300, 1500, "총금액", 2, 9, true},
                 {1500, 1650, "계약금", 2, 9, true},    {1650, 1830, "판매자", 0, 9, true},
                 {1830, 2000, "섭외자", 1, 9, true},    {730, 915, "초기할인", 2, 9, false},
                 {915, 1100, "수금액", 2, 9, false},    {1100, 1300, "반입일", 1, 9, false},
                 {1300, 1500, "반반입액", 2, 9, false}, {1500, 1650, "반반입일", 1, 9, false},
                 {1650, 2000, "담당자명", 0, 9, false}};
    PrintBoxText(c, 100, T, 180, B, t.text(row, "No"), 2, kBody, 9, false, 0, 0);
    for (const auto& b : boxes) {
        // the total's four sums of the contract in bold
        const QString field = QString::fromUtf8(b.field);
        const bool boldAmount = last && QStringList{"총금액", "계약금", "초기할인", "수금액"}.contains(field);
        PrintBoxText(c, b.x1, b.top ? T : M, b.x2, b.top ? M : B, t.text(row, field), b.align, kBody,
                     boldAmount ? 10 : b.size, boldAmount, 0, 0);
    }
    // The address is printed from a point rather than in a box, in smaller type, in the space of
    // the lower line left of 730.
    PrintTextAt(c, 195, T + 55, t.text(row, "주소"), kBody, Qt::black, 7, 100, false, 0, 0);
    PrintLine(c, 180, M, 2000, M, 1, false, 0, 0);
    PrintLine(c, 100, B, 2000, B, 0, true, 0, 0);
}

}  // namespace

PrintDocument SellerSalesPrintout(const ReportTable& table, const QString& sellerText, const QString& productText) {
    RecordingCanvas c;
    const int records = table.rowCount();
    const int perPage = 25;
    // Subtotal and total rows take up slots too, so 26 table rows need a second page with one
    // record. The break comes before each later page, which avoids an empty page at the end. A
    // table without rows draws nothing.
    for (int first = 0; first < records; first += perPage) {
        if (first > 0)
            c.newPage();
        const int onPage = std::min(perPage, records - first);
        const bool lastPage = first + perPage >= records;
        // The title and the chosen filters stand above the frame on the first page. Later pages
        // leave that space blank, so records start at 520 everywhere.
        if (first == 0) {
            PrintBoxText(c, 100, 200, 2000, 280, "개인 판매 내역", 1, "견고딕", 20, false, 0, 0);
            PrintTextAt(c, 1300, 300, "판매자명: " + sellerText, kBody, Qt::black, 12, 100, false, 0, 0);
            if (!productText.isEmpty())
                PrintTextAt(c, 1300, 350, "제 품 명: " + productText, kBody, Qt::black, 10, 100, false, 0, 0);
        }
        // A full page ends at 520 + 90 * 25 = 2770. The last page closes under its last record:
        // five records end at 970.
        pageFrame(c, lastPage ? 520 + 90 * onPage : 2770);
        for (int k = 0; k < onPage; ++k)
            record(c, table, first + k, k);
    }
    PrintDocument doc = c.take();
    doc.title = "개인 판매 내역";
    return doc;
}
