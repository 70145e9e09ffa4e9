/*
 * Reads the calls of a period into plain rows, then lays those rows out as a report grid.
 * RunCallLog collects each condition together with its values in one WhereClause, which supplies
 * both the SQL text and the bindings; CallLogTable works from the rows alone and needs no
 * connection.
 */
#include "reports/call_log_report.h"

#include "core/db.h"
#include "core/helpers.h"

QVector<CallLogRow> RunCallLog(DbConnection& db, const CallLogFilter& f) {
    WhereClause w;
    if (!f.companyCode.isEmpty())
        w.add("c.사업장코드 = :company", {{"company", f.companyCode}});
    w.add("c.통화날자 between :f and :t", {{"f", DateParam(f.from)}, {"t", DateParam(f.to)}});
    if (!f.consultantCode.isEmpty())
        w.add("c.상담자코드 = :consultant", {{"consultant", f.consultantCode}});
    // A null date is never between two others, so this also drops calls without a promised date.
    if (f.byPromise)
        w.add("c.약속일자 between :pf and :pt", {{"pf", DateParam(f.promiseFrom)}, {"pt", DateParam(f.promiseTo)}});
    AddNumberRange(w, db, "c.고객번호", f.numbers);
    Query q(db);
    // The left joins keep a call whose consultant or customer has no record.
    q.sql("select c.고객번호, u.고객명, c.통화날자, c.통화시간, c.통화내용, c.약속일자, s.상담자 from 통화 c "
          "left join 상담 s on s.상담코드 = c.상담자코드 left join 고객 u on u.고객번호 = c.고객번호" +
          w.text() + " order by c.고객번호, c.통화날자, c.통화시간, c.id");
    w.bindTo(q);
    q.open();
    QVector<CallLogRow> out;
    // Values fill CallLogRow by position, so the select list must follow the order of its fields.
    // The time keeps five characters: 14:05:30 becomes 14:05.
    for (bool ok = q.first(); ok; ok = q.next())
        out.append({q.text(0), q.text(1), q.text(2), q.text(3).left(5), q.text(4), q.text(5), q.text(6)});
    return out;
}

ReportTable CallLogTable(const QVector<CallLogRow>& rows) {
    ReportTable t({{"번호", ColumnKind::Text, 35},
                   {"고객번호", ColumnKind::Text, 58},
                   {"고객명", ColumnKind::Text, 80},
                   {"통화일자", ColumnKind::Date, 65},
                   {"통화시간", ColumnKind::Text, 60},
                   {"내용", ColumnKind::Text, 600},
                   {"약속일자", ColumnKind::Date, 65},
                   {"상담자", ColumnKind::Text, 80},
                   {"구분", ColumnKind::Text, 0}});
    for (int i = 0; i < rows.size(); ++i) {
        const CallLogRow& r = rows[i];
        t.appendRow({i + 1, CustomerNumberText(r.customerNumber), r.customerName, DateCell(r.callDate), r.callTime,
                     r.text, DateCell(r.promiseDate), r.consultant, QString("New")});
    }
    // a list without calls keeps one empty row
    if (rows.isEmpty())
        t.appendRow();
    return t;
}
