#include "ledger/customer_loader.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/customer_numbers.h"

namespace {

QString amount(const Query& q, const QString& column) { return FormatAmount(q.number(column)); }

// "True"/"False" of a Boolean column; a null mark reads as not set.
QString mark(const Query& q, const QString& column) {
    return q.text(column) == QLatin1String("True") ? QStringLiteral("True") : QStringLiteral("False");
}

}  // namespace

const QStringList& CustomerRecord::ScheduleHeader() {
    static const QStringList header = {"",         "예정일", "금  액", "납부일자", "정리일자", "납부금액", "할  인",
                                       "추   가", "수금자", "",       "수수료",   "납부",     "마감"};
    return header;
}

TextGrid CustomerRecord::EmptySchedule() {
    TextGrid g(13, 2);
    g.setHeader(ScheduleHeader());
    return g;
}

void OpenScheduleLines(Query& q, const QString& storedNumber) {
    q.sql("select h.회수, h.예정일, h.금액, h.납부일자, h.정리일자, h.납부금액, h.할인, h.추가, "
          "d.담당명 as 수금자, h.수금자코드, h.납부, h.마감, h.수수료 from 고객할부 h "
          "left join 담당 d on d.담당코드 = h.수금자코드 where h.고객번호 = :n "
          // nulls placed alike on both engines, as the schedule engine's load
          "order by h.회수, h.납부, h.정리일자 nulls first, h.납부일자 nulls first, h.id")
        .bind("n", storedNumber)
        .open();
}

std::optional<CustomerRecord> LoadCustomerRecord(DbConnection& db, const QString& shownNumber) {
    const QString number = StoredCustomerNumber(shownNumber);
    CustomerRecord r;
    Query q(db);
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
    r.residentFront = resident.left(6);
    r.residentBack = resident.mid(6, 7);
    for (int i = 0; i < 3; ++i) {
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
    r.state = qBound(0, q.text("통화결과").trimmed().toInt(), 8);
    r.work = qBound(0, q.text("업무처리").trimmed().toInt(), 6);
    r.credit = q.boolean("신용조회");
    // A hold of any other length than two means neither hold, and an empty
    // one too: the marks of the customer shown before never carry over.
    const QString hold = q.text("보류");
    r.noDiscountSlip = hold.size() == 2 && hold[0] == QLatin1Char('1');
    r.holdMailings = hold.size() == 2 && hold[1] == QLatin1Char('1');
    r.legal = q.boolean("법처리");
    r.note = q.text("참고").trimmed();
    r.fee = q.number("수수료");
    r.rowVersion = q.number("행버전");

    TextGrid& s = r.sheet;
    auto put = [&](int col, int row, const QString& text) { s.setCell(row, col, text); };
    put(1, 0, q.text("판매일"));
    put(1, 1, q.text("접수일"));
    put(1, 2, q.text("수금일"));
    put(1, 4, q.text("완납일"));
    put(1, 5, q.text("반입일"));
    put(9, 3, q.text("수금자코드"));
    put(3, 0, q.text("판매자명"));
    put(4, 0, q.text("판매자코드"));
    put(3, 2, q.text("섭외자명"));
    put(4, 2, q.text("섭외자코드"));
    put(3, 3, q.text("품목이름"));
    put(4, 3, q.text("품명코드"));
    put(3, 5, q.text("반반입일"));
    put(4, 5, amount(q, "반반입액"));
    put(6, 0, amount(q, "총금액"));
    put(6, 1, amount(q, "월정액2"));
    put(6, 2, amount(q, "계약금"));
    put(6, 4, q.text("개월").trimmed());
    put(6, 5, amount(q, "월정액"));
    put(8, 0, amount(q, "수금액"));
    put(8, 1, amount(q, "할인액"));
    put(8, 2, amount(q, "잔액"));
    put(8, 3, amount(q, "추가"));
    put(8, 4, amount(q, "연체액"));
    put(8, 5, amount(q, "일시불"));
    // 할부원금 = 총금액 − (초기할인 + 계약금 + 반반입액)
    const qint64 principal =
        q.number("총금액") - (q.number("월정액2") + q.number("계약금") + q.number("반반입액"));
    put(6, 3, FormatAmount(principal));
    if (!q.text("반입일").isEmpty())
        r.returnedAmount =
            QString::number(principal - q.number("수금액") - q.number("할인액") - q.number("추가"));

    r.contractBefore = {q.text("접수일"),          q.text("총금액").trimmed(), q.text("계약금").trimmed(),
                        q.text("개월").trimmed(),  q.text("월정액").trimmed(), q.text("잔액").trimmed()};
    for (QString* v : {&r.contractBefore.total, &r.contractBefore.downPayment, &r.contractBefore.months,
                       &r.contractBefore.monthly, &r.contractBefore.balance})
        if (v->isEmpty())
            *v = "0";

    // Schedule lines.
    OpenScheduleLines(q, number);
    if (q.rowCount() > 0) {
        r.schedule.setRowCount(q.rowCount() + 1);
        int row = 1;
        for (q.first(); !q.eof(); q.next(), ++row)
            r.schedule.setRow(row, {QString::number(q.number("회수")), q.text("예정일"), amount(q, "금액"),
                                    q.text("납부일자"), q.text("정리일자"), amount(q, "납부금액"),
                                    amount(q, "할인"), amount(q, "추가"), q.text("수금자"),
                                    q.text("수금자코드"), amount(q, "수수료"), mark(q, "납부"),
                                    mark(q, "마감")});
    }

    // Extra products, in stored order.
    q.sql("select 품명코드, 품목명 from 추가품목 where 고객번호 = :n order by id").bind("n", number).open();
    for (q.first(); !q.eof(); q.next())
        r.extraProducts.append({q.text("품명코드"), q.text("품목명")});

    // The collector's name.
    const QString collector = s.cell(3, 9).trimmed();
    s.setCell(3, 1, QString());
    if (!collector.isEmpty()) {
        q.sql("select 담당명 from 담당 where 담당코드 = :c").bind("c", collector).open();
        if (q.first())
            s.setCell(3, 1, q.text(0));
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
    for (q.first(); !q.eof(); q.next())
        r.extraSellers.append({q.text("담당코드"), q.text("담당명")});
    return r;
}
