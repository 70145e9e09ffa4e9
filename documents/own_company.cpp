/*
 * Loads the own companies as trimmed records and formats one as a single line for a list.
 */
#include "documents/own_company.h"

#include "core/db.h"

// Empty fields keep their separators, so the line has five parts whatever is filled in.
QString OwnCompany::accountLine() const {
    return QStringList{name, representative, bank, account, holder}.join(" | ");
}

QVector<OwnCompany> LoadOwnCompanies(DbConnection& db) {
    Query q(db);
    q.sql("select 업체명, 대표자, 은행, 계좌, 예금주, 사업장코드, 우편번호, 주소, DDD, 전화, 사업자번호 "
          "from 자사 order by 업체명, 사업장코드")
        .open();
    QVector<OwnCompany> out;
    // The values are matched to the OwnCompany fields by position; as all are strings, a changed
    // order would still compile.
    for (q.first(); !q.eof(); q.next())
        out.push_back({q.text("업체명").trimmed(), q.text("대표자").trimmed(), q.text("은행").trimmed(),
                       q.text("계좌").trimmed(), q.text("예금주").trimmed(), q.text("사업장코드").trimmed(),
                       q.text("우편번호").trimmed(), q.text("주소").trimmed(), q.text("DDD").trimmed(),
                       q.text("전화").trimmed(), q.text("사업자번호").trimmed()});
    return out;
}
