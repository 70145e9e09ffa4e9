/*
 * Loads all that the notices need of one customer into a plain NoticeCustomer and answers the
 * questions the letters ask of it. LoadNoticeCustomer reads the customer row first, because its
 * product code leads to the product; the extra products and the schedule follow by customer
 * number. After that no further database access is needed: the address choice, the product texts
 * and FindFirstUnpaid work on the loaded fields, the last one relying on the row order set by the
 * load.
 */
#include "documents/notice_customer.h"

#include "core/db.h"

QString NoticeCustomer::residentNumber() const {
    const QString f = residentFront.trimmed(), b = residentBack.trimmed();
    return f.isEmpty() || b.isEmpty() ? QString() : f + "-" + b;
}

int NoticeCustomer::mailingIndex() const {
    // "121" gives index 0 and "123" index 2; a text of fewer than three marks yields a null
    // character and so index 2 as well.
    const QChar c = mailTo.size() >= 3 ? mailTo[2] : QChar();
    return c == QLatin1Char('1') ? 0 : c == QLatin1Char('2') ? 1 : 2;
}

QString NoticeCustomer::productWithEtc() const {
    return extraProducts.isEmpty() ? productName : productName + QStringLiteral(" 등");
}

QString NoticeCustomer::productList() const {
    if (extraProducts.isEmpty())
        return productName;
    return productName.trimmed() + ", " + extraProducts.join(", ");
}

// The number is the position in the list, not a stored 회수. Paid amounts of 30000, 0, 0 give number
// 2, with the amount of row 3 as nextAmount. A part-paid row is passed over, as its paid amount is
// not 0.
FirstUnpaid FindFirstUnpaid(const NoticeCustomer& c) {
    FirstUnpaid f;
    const int n = int(c.rows.size());
    for (int i = 0; i < n; ++i)
        if (c.rows[i].paid == 0) {
            f.number = i + 1;
            f.amount = c.rows[i].amount;
            f.nextAmount = i + 1 < n ? c.rows[i + 1].amount : 0;
            f.found = true;
            return f;
        }
    f.number = n;
    return f;
}

std::optional<NoticeCustomer> LoadNoticeCustomer(DbConnection& db, const QString& number) {
    // "123-4567" becomes "1234567", the form that the queries compare with.
    const QString stored = QString(number).remove('-').trimmed();
    Query q(db);
    q.sql("select 고객번호, 고객명, 주민번호, 주소1, 주소2, 주소3, 주소1우편, 주소2우편, 주소3우편, 납부자번호, "
          "우송지, 사업장코드, 보류, 판매일, 수금일, 품명코드, 총금액, 개월, 수금액, 잔액 "
          "from 고객 where 고객번호 = :n")
        .bind("n", stored)
        .open();
    if (!q.first())
        return std::nullopt;
    NoticeCustomer c;
    c.number = q.text("고객번호").trimmed();
    c.name = q.text("고객명");
    const QString rrn = q.text("주민번호").trimmed();
    const qsizetype dash = rrn.indexOf('-');
    // Without a dash the first six characters are the front and the rest is the back; a shorter
    // text leaves the back empty.
    c.residentFront = dash >= 0 ? rrn.left(dash) : rrn.left(6);
    c.residentBack = dash >= 0 ? rrn.mid(dash + 1) : rrn.mid(6);
    // Columns 1 to 3 go to indexes 0 to 2, the numbering that mailingIndex returns.
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        c.address[i] = q.text("주소" + n).trimmed();
        c.zip[i] = q.text("주소" + n + "우편").trimmed();
    }
    c.payerNumber = q.text("납부자번호").trimmed();
    c.mailTo = q.text("우송지").trimmed();
    c.office = q.text("사업장코드").trimmed();
    // Not trimmed, because the marks count by position: a blank first mark must not move the
    // second.
    const QString hold = q.text("보류");
    c.holdMailings = hold.size() >= 2 && hold[1] == QLatin1Char('1');
    // Dates stay as stored text; a bad one matters only when a letter prints it.
    c.saleDate = q.text("판매일");
    c.collectDate = q.text("수금일");
    c.productCode = q.text("품명코드").trimmed();
    c.total = q.number("총금액");
    c.months = int(q.number("개월"));
    c.collected = q.number("수금액");
    c.balance = q.number("잔액");

    q.sql("select 품목명, 제조회사 from 품목 where 품명코드 = :c").bind("c", c.productCode).open();
    // With no such product the name and the maker stay empty and the load still succeeds.
    if (q.first()) {
        c.productFound = true;
        c.productName = q.text("품목명").trimmed();
        c.maker = q.text("제조회사").trimmed();
    }
    q.sql("select 품목명 from 추가품목 where 고객번호 = :n order by 품목명").bind("n", stored).open();
    for (q.first(); !q.eof(); q.next())
        c.extraProducts << q.text("품목명").trimmed();
    // FindFirstUnpaid counts positions, so the order has to be the same on each load; the keys
    // after 회수, down to id, settle rows that share one.
    q.sql("select 예정일, 금액, 납부금액 from 고객할부 where 고객번호 = :n "
          "order by 회수, 납부, 정리일자 nulls first, 납부일자 nulls first, 납부금액 desc, id")
        .bind("n", stored)
        .open();
    for (q.first(); !q.eof(); q.next())
        c.rows.push_back({q.text("예정일"), q.number("금액"), q.number("납부금액")});
    return c;
}

QStringList LoadConsultantItems(DbConnection& db) {
    Query q(db);
    q.sql("select 상담코드, 상담자 from 상담 order by 상담코드").open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.text("상담자").trimmed() + " [" + q.text("상담코드").trimmed() + "]";
    return out;
}
