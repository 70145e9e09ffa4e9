/*
 * Reads one customer from several tables into a CustomerRecord. LoadCustomerRecord runs its
 * queries one after another on a single Query object, so everything needed from the customer row
 * has to be copied out before the schedule query replaces that result. Displayed amounts pass
 * through Won, while sums are worked out from the numeric columns. The schedule is split into
 * opening the lines and turning them into a grid, which lets a caller choose how amounts are
 * written.
 */
#include "ledger/customer_loader.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "ledger/contract_sheet.h"
#include "ledger/customer_numbers.h"
#include "ledger/schedule_grid.h"

namespace {

QString amount(const Query& q, const QString& column) { return Won(q.number(column)).text(); }

// "True"/"False" of a Boolean column; a null mark reads as not set.
QString mark(const Query& q, const QString& column) {
    // The match is exact, so any text other than "True" gives "False" and the grid's mark cells
    // hold one of these two words.
    return q.text(column) == QLatin1String("True") ? QStringLiteral("True") : QStringLiteral("False");
}

}  // namespace

const QStringList& CustomerRecord::ScheduleHeader() {
    // Built at the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const QStringList header = sched::EntryHeader();
    return header;
}

// Serves both as the default of a blank record and as the start of ScheduleGridOf, so an empty
// form and a customer without lines show the same grid.
TextGrid CustomerRecord::EmptySchedule() {
    TextGrid g(sched::ColumnCount, 2);
    g.setHeader(ScheduleHeader());
    return g;
}

// Expects the query to be open already with the columns of OpenScheduleLines, and walks it to its
// end.
TextGrid ScheduleGridOf(Query& q, QString (*amountText)(qint64)) {
    using namespace sched;
    TextGrid g = CustomerRecord::EmptySchedule();
    if (q.isEmpty())
        return g;
    // Row 0 is the header, so three lines need four rows and fill rows 1 to 3.
    g.setRowCount(q.rowCount() + 1);
    // Hides the file's own amount function inside this one: amounts here go through the caller's
    // formatter.
    auto amount = [&](const char* column) { return amountText(q.number(column)); };
    int row = 1;
    for (q.first(); !q.eof(); q.next(), ++row) {
        // A null instalment number leaves the cell blank instead of showing a zero.
        g(row, No) = q.isNull("회수") ? QString() : QString::number(q.number("회수"));
        g(row, Due) = q.text("예정일");
        g(row, Amount) = amount("금액");
        g(row, PaidDate) = q.text("납부일자");
        g(row, PostDate) = q.text("정리일자");
        g(row, Paid) = amount("납부금액");
        g(row, Discount) = amount("할인");
        g(row, Extra) = amount("추가");
        g(row, Collector) = q.text("수금자");
        g(row, CollectorCode) = q.text("수금자코드");
        g(row, Fee) = amount("수수료");
        g(row, PaidMark) = mark(q, "납부");
        g(row, Closed) = mark(q, "마감");
    }
    return g;
}

void OpenScheduleLines(Query& q, const QString& storedNumber) {
    // The left join keeps a line whose collector code has no match in 담당; the code is still
    // listed, without a name. The id comes last in the order so that otherwise equal lines keep a
    // fixed sequence.
    q.sql("select h.회수, h.예정일, h.금액, h.납부일자, h.정리일자, h.납부금액, h.할인, h.추가, "
          "d.담당명 as 수금자, h.수금자코드, h.납부, h.마감, h.수수료 from 고객할부 h "
          "left join 담당 d on d.담당코드 = h.수금자코드 where h.고객번호 = :n "
          // the order of the schedule engine's load: the paid pieces of an
          // instalment above its open rest, nulls placed alike on both engines
          "order by h.회수, h.납부 desc, h.정리일자 nulls first, h.납부일자 nulls first, h.id")
        .bind("n", storedNumber)
        .open();
}

std::optional<CustomerRecord> LoadCustomerRecord(DbConnection& db, const QString& shownNumber) {
    const QString number = StoredCustomerNumber(shownNumber);
    CustomerRecord r;
    Query q(db);
    // Left joins keep the customer even when a seller, product or canvasser code finds no match.
    // Only the first row of the result is used.
    q.sql("select a.*, d.담당명 as 판매자명, p.품목명 as 품목이름, s.섭외자 as 섭외자명 from 고객 a "
          "left join 담당 d on d.담당코드 = a.판매자코드 "
          "left join 품목 p on p.품명코드 = a.품명코드 "
          "left join 섭외 s on s.섭외코드 = a.섭외자코드 "
          "where a.고객번호 = :n")
        .bind("n", number)
        .open();
    if (q.isEmpty())
        return std::nullopt;
    q.first();

    r.number = q.text("고객번호").trimmed();
    r.officeCode = q.text("사업장코드");
    r.name = q.text("고객명");
    const QString resident = q.text("주민번호");
    // Split by position: six characters, then up to seven. This relies on the number being stored
    // without a hyphen.
    r.residentFront = resident.left(6);
    r.residentBack = resident.mid(6, 7);
    for (int i = 0; i < 3; ++i) {
        // Index 0 reads the columns numbered 1, such as 주소1 and 주소1우편, and index 2 those numbered
        // 3.
        const QString n = QString::number(i + 1);
        r.address[i] = q.text("주소" + n);
        r.zipcode[i] = q.text("주소" + n + "우편");
        r.areaCode[i] = q.text("주소" + n + "전화DD");
        r.phone[i] = q.text("주소" + n + "전화");
    }
    r.mobile = q.text("휴대폰");
    r.mobile2 = q.text("삐삐");
    r.head = q.text("세대주");
    r.workplace = q.text("직장명");
    r.mailTo = q.text("우송지");
    r.payerNumber = q.text("납부자번호");
    r.registeredMail = q.text("등기번호");
    // Empty or non-numeric text converts to 0, and the bounds keep the rest in range: "9" becomes
    // 8 here and 6 for the field below.
    r.state = qBound(0, q.text("통화결과").trimmed().toInt(), 8);
    r.work = qBound(0, q.text("업무처리").trimmed().toInt(), 6);
    r.credit = q.boolean("신용조회");
    // A hold of any other length than two means neither hold, and an empty
    // one too: the marks of the customer shown before never carry over.
    const QString hold = q.text("보류");
    // "10" sets this mark and leaves the next one off. The length is tested first because indexing
    // a shorter string would be out of range.
    r.noDiscountSlip = hold.size() == 2 && hold[0] == QLatin1Char('1');
    r.holdMailings = hold.size() == 2 && hold[1] == QLatin1Char('1');
    r.legal = q.boolean("법처리");
    r.note = q.text("참고").trimmed();
    r.fee = q.number("수수료");
    // Comes from the same row as the values above, so it identifies the state of the row that they
    // show.
    r.rowVersion = q.number("행버전");

    TextGrid& s = r.sheet;
    auto put = [&](SheetCell c, const QString& text) { s.setCell(c.row, c.column, text); };
    put(sheet::SaleDate, q.text("판매일"));
    put(sheet::ReceiptDate, q.text("접수일"));
    put(sheet::CollectionDay, q.text("수금일"));
    put(sheet::CompletionDate, q.text("완납일"));
    put(sheet::ReturnDate, q.text("반입일"));
    put(sheet::CollectorCode, q.text("수금자코드"));
    put(sheet::SellerName, q.text("판매자명"));
    put(sheet::SellerCode, q.text("판매자코드"));
    put(sheet::CanvasserName, q.text("섭외자명"));
    put(sheet::CanvasserCode, q.text("섭외자코드"));
    put(sheet::ProductName, q.text("품목이름"));
    put(sheet::ProductCode, q.text("품명코드"));
    put(sheet::PartialReturnDate, q.text("반반입일"));
    put(sheet::PartialReturnAmount, amount(q, "반반입액"));
    put(sheet::Total, amount(q, "총금액"));
    put(sheet::InitialDiscount, amount(q, "월정액2"));
    put(sheet::DownPayment, amount(q, "계약금"));
    put(sheet::Months, q.text("개월").trimmed());
    put(sheet::Monthly, amount(q, "월정액"));
    put(sheet::Collected, amount(q, "수금액"));
    put(sheet::Discounts, amount(q, "할인액"));
    put(sheet::Balance, amount(q, "잔액"));
    put(sheet::Extras, amount(q, "추가"));
    put(sheet::Overdue, amount(q, "연체액"));
    put(sheet::LumpSum, amount(q, "일시불"));
    ContractAmounts contract;
    contract.total = q.number("총금액");
    contract.initialDiscount = q.number("월정액2");
    contract.downPayment = q.number("계약금");
    contract.partialReturn = q.number("반반입액");
    const qint64 principal = contract.principal();
    put(sheet::Principal, Won(principal).text());
    // Without a return date the default "0" stays. With a principal of 500000, 200000 collected,
    // 50000 discount and 10000 extra, the result is 240000, written as plain digits rather than
    // through Won.
    if (!q.text("반입일").isEmpty())
        r.returnedAmount =
            QString::number(principal - q.number("수금액") - q.number("할인액") - q.number("추가"));

    // The values follow the member order of LoadedContract and must change with it. They are the
    // column texts, not the Won texts of the sheet.
    r.contractBefore = {q.text("접수일"),          q.text("총금액").trimmed(), q.text("계약금").trimmed(),
                        q.text("개월").trimmed(),  q.text("월정액").trimmed(), q.text("잔액").trimmed()};
    // The assignment above overwrote the "0" defaults, so empty amounts get them back; the receipt
    // date may stay empty.
    for (QString* v : {&r.contractBefore.total, &r.contractBefore.downPayment, &r.contractBefore.months,
                       &r.contractBefore.monthly, &r.contractBefore.balance})
        if (v->isEmpty())
            *v = "0";

    // Schedule lines.
    OpenScheduleLines(q, number);
    // The lambda has to stay without captures, or it no longer converts to the function pointer
    // that ScheduleGridOf takes.
    r.schedule = ScheduleGridOf(q, [](qint64 v) { return Won(v).text(); });

    // Extra products, in stored order.
    q.sql("select 품명코드, 품목명 from 추가품목 where 고객번호 = :n order by id").bind("n", number).open();
    for (q.first(); !q.eof(); q.next())
        r.extraProducts.append({q.text("품명코드"), q.text("품목명")});

    // The collector's name.
    const QString collector = s.cell(sheet::CollectorCode.row, sheet::CollectorCode.column).trimmed();
    // Cleared first, so a missing or unknown code leaves the name empty. The lookup uses the
    // trimmed code, while the sheet keeps it as stored.
    put(sheet::CollectorName, QString());
    if (!collector.isEmpty()) {
        q.sql("select 담당명 from 담당 where 담당코드 = :c").bind("c", collector).open();
        if (q.first())
            put(sheet::CollectorName, q.text(0));
    }

    // Status board, newest first.
    q.sql("select 작업일, 작업상황 from 상황 where 고객번호 = :n order by 작업일 desc, id desc")
        .bind("n", number)
        .open();
    for (q.first(); !q.eof(); q.next())
        r.status.append({q.text("작업일"), q.text("작업상황")});

    // Calls, newest first.
    q.sql("select t.통화날자, t.통화시간, t.통화내용, c.상담자, t.약속일자 from 통화 t "
          "left join 상담 c on c.상담코드 = t.상담자코드 where t.고객번호 = :n "
          "order by t.통화날자 desc, t.통화시간 desc, t.id desc")
        .bind("n", number)
        .open();
    // The time is cut to five characters, "14:05:30" to "14:05", but the query sorts by the full
    // value, so calls within one minute stay in order.
    for (q.first(); !q.eof(); q.next())
        r.calls.append({q.text("통화날자"), q.text("통화시간").left(5), q.text("통화내용"), q.text("상담자"),
                        q.text("약속일자")});

    // Presents.
    q.sql("select 발송일, 품목, 수량, 비고 from 사은품 where 고객번호 = :n order by id").bind("n", number).open();
    for (q.first(); !q.eof(); q.next())
        r.presents.append({q.text("발송일"), q.text("품목"), q.text("수량"), q.text("비고")});

    // Extra sellers.
    q.sql("select x.담당코드, d.담당명 from 추가담당 x left join 담당 d on d.담당코드 = x.담당코드 "
          "where x.고객번호 = :n order by x.id")
        .bind("n", number)
        .open();
    // An extra seller whose code has no match in 담당 is still listed, with the code alone.
    for (q.first(); !q.eof(); q.next())
        r.extraSellers.append({q.text("담당코드"), q.text("담당명")});
    return r;
}
