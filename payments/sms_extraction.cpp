/*
 * Finds customers with an unpaid instalment balance in a due-date range and writes lists of text
 * rows to an .xlsx sheet. ExtractSmsTargets builds the customer-number condition, lets the server
 * sum by customer and drops those who owe nothing. ExtractionCells turns a result row into grid
 * cells in the column order of ExtractionTitles, and WriteExtractionSheet takes rows of such
 * cells.
 */
#include "payments/sms_extraction.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "workbook/xlsx_writer.h"

namespace payments {

QVector<ExtractionRow> ExtractSmsTargets(DbConnection& db, const ExtractionRange& r) {
    const QString fs = r.fromPrefix.trimmed(), fl = r.fromSequence.trimmed();
    const QString ts = r.toPrefix.trimmed(), tl = r.toSequence.trimmed();
    QString cond;
    QVariantList binds;   // :n0, :n1 in order
    if (fs.isEmpty() && fl.isEmpty() && ts.isEmpty() && tl.isEmpty()) {
    } else if (fs == ts && fl == tl) {
        // Equal ends mean a search by beginning: "012" with no sequence on both sides matches each
        // number starting with 012.
        cond = " and 고객번호 like :n0 escape '\\'";
        binds << LikeStartsWith(fs + fl);
    } else {
        QStringList parts;
        if (!fs.isEmpty()) {
            // The placeholder takes the list's size before the value is added, so name and index
            // agree: with an upper limit alone, that limit is :n0. A sequence without its prefix
            // sets no bound.
            parts << QString("고객번호 >= :n%1").arg(binds.size());
            binds << (fl.isEmpty() ? fs : fs + fl);
        }
        if (!ts.isEmpty()) {
            parts << QString("고객번호 <= :n%1").arg(binds.size());
            // Without a sequence the upper end covers the whole prefix: "012" becomes "012zzzz",
            // which sorts after 0129999.
            binds << (tl.isEmpty() ? ts + "zzzz" : ts + tl);
        }
        if (!parts.isEmpty())
            cond = " and " + parts.join(" and ");
    }
    Query q(db);
    // The inner query limits instalments to the reference day before summing, so later ones affect
    // neither the balance nor the latest due date. The chosen range is tested outside, on that
    // latest date per customer. For example, 100000 due less 30000 paid and 5000 discount leaves
    // 65000. The left join keeps customers that have no 고객 row.
    q.sql("select c.고객명, c.휴대폰, g.예정일, g.돈, g.고객번호 from ("
          "select 고객번호, coalesce(sum(금액), 0) - coalesce(sum(납부금액), 0) - coalesce(sum(할인), 0) "
          "- coalesce(sum(추가), 0) as 돈, max(예정일) as 예정일 from 고객할부 "
          "where 예정일 >= :early and 예정일 <= :ref" +
          cond +
          " group by 고객번호) g left join 고객 c on c.고객번호 = g.고객번호 "
          "where g.예정일 >= :from and g.예정일 <= :to order by g.예정일, c.고객명, g.고객번호");
    q.bind("early", DateParam(QDate(1950, 1, 1)))
        .bind("ref", DateParam(r.reference))
        .bind("from", DateParam(r.dueFrom))
        .bind("to", DateParam(r.dueTo));
    for (int i = 0; i < binds.size(); ++i)
        q.bind(QString("n%1").arg(i), binds[i]);
    q.open();
    QVector<ExtractionRow> out;
    for (q.first(); !q.eof(); q.next()) {
        ExtractionRow row;
        row.owed = q.number(3);
        if (row.owed <= 0)
            continue;
        row.name = q.text(0);
        QString m = q.text(1);
        m.remove('-');
        m.remove('/');
        // An empty number becomes a lone "'", which is why hasMobile asks for more than one
        // character.
        row.mobile = "'" + m;
        row.dueDate = q.text(2).left(10);
        row.customerNo = q.text(4);
        out << row;
    }
    return out;
}

QString ExtractionStatusText(int oldRows, int newRows) {
    return QStringLiteral("모두 %1개(O자료)와 + %2개(N자료)가 검색되었습니다.").arg(oldRows).arg(newRows);
}

QStringList ExtractionTitles() {
    return {"고객명", "고객번호", "", "", "", "휴대폰", "", "", "", "예정일", "금  액"};
}

// Positions must match ExtractionTitles: mobile at 5, due date at 9, amount at 10.
QStringList ExtractionCells(const ExtractionRow& row) {
    return {row.name, row.customerNo, "", "", "", row.mobile, "", "", "", row.dueDate,
            Won(row.owed).padded(14)};
}

bool WriteExtractionSheet(const QString& fileName, const QVector<QStringList>& rows, bool replaceEquals,
                          const QVector<int>& sheetRows, QString* error) {
    XlsxWriter w(fileName);
    if (!w.addSheet("Sheet1")) {
        if (error)
            *error = w.error();
        return false;
    }
    for (int i = 0; i < rows.size(); ++i) {
        // With sheetRows {0, 3} the second row finds one row written, adds two empty ones and
        // lands in row 3. A target already passed does not overwrite; the row goes after the last
        // one.
        const int target = i < sheetRows.size() ? sheetRows[i] : w.rowCount();
        while (w.rowCount() < target)
            w.appendRow({});
        // Works on a copy, so the caller's rows keep their "=".
        QStringList cells = rows[i];
        if (replaceEquals)
            for (QString& c : cells)
                c.replace('=', '-');
        w.appendRow(cells);
    }
    if (!w.close()) {
        if (error)
            *error = w.error();
        return false;
    }
    return true;
}

}  // namespace payments
