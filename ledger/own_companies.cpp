/*
 * Loads the own-company table into plain text rows and turns one such row into a single line of
 * text.
 */
#include "ledger/own_companies.h"

#include "core/db.h"

QString EntryCompany::line() const {
    return QStringList{name,    representative, zipcode,      address, areaCode, phone,    bank,  account,
                       holder,  businessNumber, groupAddress, userId,  linkKey,  terminal, spare, officeCode}
        .join(" | ");
}

QVector<EntryCompany> ReadOwnCompanies(DbConnection& db) {
    Query q(db);
    q.sql("select 업체명, 대표자, 우편번호, 주소, DDD, 전화, 은행, 계좌, 예금주, 사업자번호, 그룹주소, 사용자ID, "
          "연동키, 단말기번호, 예비, 사업장코드 from 자사")
        .open();
    QVector<EntryCompany> rows;
    // The braces fill EntryCompany by position, so these values must follow its declared field
    // order; all are strings, so a swapped pair would still compile.
    for (q.first(); !q.eof(); q.next())
        rows.append({q.text("업체명"), q.text("대표자"), q.text("우편번호"), q.text("주소"), q.text("DDD"),
                     q.text("전화"), q.text("은행"), q.text("계좌"), q.text("예금주"), q.text("사업자번호"),
                     q.text("그룹주소"), q.text("사용자ID"), q.text("연동키"), q.text("단말기번호"), q.text("예비"),
                     q.text("사업장코드")});
    return rows;
}
