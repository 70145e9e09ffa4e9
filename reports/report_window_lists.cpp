#include "reports/report_window_lists.h"

#include "core/db.h"
#include "core/helpers.h"

#include <QCollator>
#include <algorithm>

QStringList CompanyFilterLines(DbConnection& db) {
    Query q(db);
    q.sql("select * from 자사").open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next())
        lines.prepend(q.text(0) + " | " + q.text(1) + " | " + (q.columnCount() > 10 ? q.text(10) : QString()));
    lines.prepend("모두");
    return lines;
}

QString CompanyFilterCode(const QString& line) {
    if (line == "모두")
        return {};
    return GetDelimitedField(line, '|', 2);
}

QStringList SellerLines(DbConnection& db) {
    Query q(db);
    q.sql("select 담당코드, 담당명 from 담당 where 담당코드 > :c order by 담당명").bind(":c", "0004").open();
    QStringList out{"모두"};
    for (q.first(); !q.eof(); q.next())
        out << q.text(1) + " [" + q.text(0) + "]";
    return out;
}

QStringList CanvasserLines(DbConnection& db) {
    Query q(db);
    q.sql("select 섭외코드, 섭외자 from 섭외 order by 섭외자").open();
    QStringList out{"모두"};
    for (q.first(); !q.eof(); q.next())
        out << q.text(1) + " [" + q.text(0) + "]";
    return out;
}

QStringList ProductLines(DbConnection& db) {
    Query q(db);
    q.sql("select 품목명, 금액, 품명코드 from 품목 order by 품목명").open();
    QStringList out{"모두"};
    for (q.first(); !q.eof(); q.next())
        out << q.text(0) + " : " + QString::number(q.number(1)) + " [" + q.text(2) + "]";
    return out;
}

QStringList CollectionKindLines(DbConnection& db) {
    Query q(db);
    q.sql("select a.코드, a.명칭, b.담당코드 from 수금구분 a left join 담당 b on a.코드 = "
          "cast(b.수금구분 as text) where b.담당코드 <= :c or b.수금구분 <> 0 order by a.코드")
        .bind(":c", "0010")
        .open();
    QStringList out{"모두"};
    for (q.first(); !q.eof(); q.next())
        out << q.text(0) + " - " + q.text(1) + "[" + q.text(2) + "]";
    return out;
}

QVector<Consultant> Consultants(DbConnection& db) {
    Query q(db);
    q.sql("select 상담코드, 상담자 from 상담 order by 상담코드").open();
    QVector<Consultant> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.text(0), q.text(1)});
    return out;
}

QDate DefaultPeriodStart(const QDate& today) { return QDate(today.year(), today.month(), 1); }

QVector<int> SortOrder(const QVector<QStringList>& rows, int column, bool amount) {
    QVector<int> order(rows.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    QVector<qint64> values;
    if (amount) {
        values.resize(rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            qint64 v = 0;
            TryAmountValue(rows[i].value(column), &v);
            values[i] = v;
        }
    }
    QCollator coll;
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    auto less = [&](int a, int b) {
        if (amount && values[a] != values[b])
            return values[a] < values[b];
        if (!amount) {
            const int c = coll.compare(rows[a].value(column), rows[b].value(column));
            if (c != 0)
                return c < 0;
        }
        // equal cells: by the rest of the row
        return coll.compare(rows[a].join('\n'), rows[b].join('\n')) < 0;
    };
    QVector<int> sorted = order;
    std::stable_sort(sorted.begin(), sorted.end(), less);
    if (sorted == order)
        std::reverse(sorted.begin(), sorted.end());
    return sorted;
}
