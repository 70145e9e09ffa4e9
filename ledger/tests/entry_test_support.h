// Shared by the tests of the customer entry screen's writes: a snapshot of
// every table (to prove that a refused or failed write changed nothing), a
// typed new-customer form, the screen's context of a write, and a few
// direct inserts.
#pragma once

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/customer_loader.h"
#include "ledger/customer_writer.h"
#include "schema/schema.h"

#include <QMap>
#include <QStringList>

namespace entrytest {

// Every row of every table as text, sorted, by table.
inline QMap<QString, QStringList> Snapshot(DbConnection& db) {
    QMap<QString, QStringList> all;
    for (const schema::Table& t : schema::Tables()) {
        Query q(db);
        q.sql("select * from " + t.qualified()).open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c)
                cells << q.text(c);
            rows << cells.join("|");
        }
        rows.sort();
        all.insert(t.name, rows);
    }
    return all;
}

inline int Count(DbConnection& db, const QString& table, const QString& number) {
    Query q(db);
    q.sql("select count(*) from " + table + " where 고객번호 = :no").bind("no", number).open();
    return int(q.number(0));
}

// The screen around a customer number typed as `prefix` and `sequence`:
// workplace 0002, user 김상담, the whole record written.
inline EntryContext WriteContext(const QString& prefix, const QString& sequence) {
    EntryContext c;
    c.prefix = prefix;
    c.sequence = sequence;
    c.registeredOffice = "0002";
    c.customerOffice = "0002";
    c.userName = "김상담";
    return c;
}

// Sheet cells by (column, row) as the screen names them.
inline void Put(TextGrid& sheet, int column, int row, const QString& text) { sheet.setCell(row, column, text); }
inline QString Cell(const TextGrid& sheet, int column, int row) { return sheet.cell(row, column); }

// A new customer as typed: contract of 1,000,000 in 9 months, two extra
// products, one extra seller, a schedule whose first line is paid (98,000
// and a fee of 500) and whose second carries a blank 할인 and an 추가 of
// 1,500, and the grid's empty line; the sheet's totals are those of the lines.
inline CustomerRecord NewForm() {
    CustomerRecord f;
    f.name = "홍길동";
    f.residentFront = "850101";
    f.residentBack = "1234567";
    f.address[0] = "서울 종로구 청운동 1";
    f.zipcode[0] = "110-011";
    f.areaCode[0] = "02";
    f.phone[0] = "123-4567";
    f.address[1] = "경기 수원시 정자동 2";
    f.mobile = "010-1111-2222";
    f.mobile2 = "010-3333-4444";
    f.head = "홍판서";
    f.workplace = "한빛상사";
    f.mailTo = "121";
    f.payerNumber = "PAY-77";
    f.registeredMail = "R-123";
    f.credit = true;
    f.legal = true;
    f.noDiscountSlip = true;
    f.note = "참고 메모";
    f.work = 2;
    f.fee = 500;
    TextGrid& s = f.sheet;
    Put(s, 1, 0, "2024-03-05");
    Put(s, 1, 1, "2024-03-06");
    Put(s, 1, 2, "2024-04-10");
    Put(s, 3, 0, "김판매");
    Put(s, 4, 0, "0006");
    Put(s, 4, 2, "S001");
    Put(s, 4, 3, "P001");
    Put(s, 9, 3, "0007");
    Put(s, 6, 0, "1,000,000");
    Put(s, 6, 2, "100,000");
    Put(s, 6, 3, "900,000");
    Put(s, 6, 4, "9");
    Put(s, 6, 5, "100,000");
    Put(s, 8, 0, "98,500");
    Put(s, 8, 2, "800,000");
    Put(s, 8, 3, "1,500");
    Put(s, 8, 5, "0");
    f.extraProducts = {{"P002", "정수기 필터"}, {"P003", "비데"}};
    f.extraSellers = {{"0008", "박추가"}};
    f.schedule.setRowCount(5);
    f.schedule.setRow(1, {"1", "2024-04-10", "100,000", "2024-04-10", "2024-04-12", "98,000", "0", "0", "",
                          "0007", "500", "True", "False"});
    f.schedule.setRow(2, {"2", "2024-05-10", "100,000", "", "", "", "", "1,500", "", "0007", "", "", ""});
    f.schedule.setRow(3, {"3", "2024-06-10", "100,000", "", "", "0", "0", "0", "", "0007", "0", "False", "False"});
    // row 4 stays empty: the grid's blank line
    return f;
}

// A customer as the courier import leaves it: no contract, 총금액 0.
inline void InsertCourierCustomer(DbConnection& db, const QString& number, const QString& name,
                                  const QString& mailTo) {
    Query q(db);
    q.sql("insert into 고객 (사업장코드, 고객번호, 고객명, 주소1, 주소2, 주소2우편, 주소2전화DD, 주소2전화, 주소3, "
          "휴대폰, 참고, 등기번호, 우송지, 섭외자코드, 납부자번호, 통화결과) values ('0002', :no, :name, '주소 하나', "
          "'주소 둘', '200-001', '031', '222-2222', '주소 셋', '010-9', '택배 메모', 'REG-1', :mail, 'S001', "
          "'PAYER-9', '0')")
        .bind("no", number)
        .bind("name", name)
        .bind("mail", mailTo)
        .exec();
}

}  // namespace entrytest
