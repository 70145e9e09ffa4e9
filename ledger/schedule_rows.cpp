// Writing a customer's schedule lines into 고객할부.
//
// A save stores exactly what deleting every row and inserting the lines in
// order would store, but writes only the rows that change: a posting of one
// payment updates one or two rows instead of rewriting all of them (fewer
// statements, and on PostgreSQL far fewer dead rows).
//
// The load orders rows by 회수, 납부, 정리일자, 납부일자, 납부금액 and then
// by id, so among lines with the same sort key the ids must rise in the
// lines' order, as fresh inserts would make them.  Kept rows are matched to
// lines so that this holds; new rows get ids above every existing one.
#include "ledger/schedule_engine.h"

#include "core/db.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <deque>

namespace {

// Rows per insert statement on PostgreSQL: well under its parameter limit.
constexpr int kRowsPerInsert = 200;

QString insertSql(int rows) {
    QString sql = QStringLiteral(
        "insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부일자, 정리일자, 납부금액, 할인, "
        "추가, 수금자코드, 통화여부, 대기상태, 발송상태, 통화상태, 납부, 마감, 수수료) values ");
    for (int r = 0; r < rows; ++r) {
        if (r)
            sql += ',';
        sql += QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, ?, ?, ?)");
    }
    return sql;
}

const QChar kSep(0x1f);
const QString kNull = QStringLiteral("\x01");

// ----- canonical texts: equal texts mean equal stored values

QString lineDate(const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : kNull; }

QString storedText(const QVariant& v) { return v.isNull() ? kNull : "t" + v.toString(); }

bool integral(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Empty when the stored value is not in the form a save writes.
QString storedNumber(const QVariant& v, bool nullable) {
    if (v.isNull())
        return nullable ? kNull : QString();
    return integral(v) ? QString::number(v.toLongLong()) : QString();
}

QString storedDate(const QVariant& v) {
    if (v.isNull())
        return kNull;
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    const QString t = v.toString();
    const QDate d = QDate::fromString(t, Qt::ISODate);
    return d.isValid() && t.size() == 10 && d.toString(Qt::ISODate) == t ? t : QString();
}

QString storedFlag(const QVariant& v) {
    if (v.isNull())
        return QString();
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? "1" : "0";
    if (integral(v) && (v.toLongLong() == 0 || v.toLongLong() == 1))
        return QString::number(v.toLongLong());
    return QString();
}

struct Target {
    QString full;   // every stored column
    QString key;    // the load's sort key
};

Target targetOf(const QString& office, const ScheduleLineValues& v) {
    const QString no = v.no ? QString::number(*v.no) : kNull;
    const QString paidMark = v.paidMark ? "1" : "0";
    const QString key = QStringList{no, paidMark, lineDate(v.postDate), lineDate(v.paidDate),
                                    QString::number(v.paid)}
                            .join(kSep);
    const QString full = QStringList{key,
                                     "t" + office,
                                     lineDate(v.due),
                                     QString::number(v.amount),
                                     QString::number(v.discount),
                                     QString::number(v.extra),
                                     "t" + v.collectorCode,
                                     "0",
                                     "0",
                                     "0",
                                     "0",
                                     v.closed ? "1" : "0",
                                     QString::number(v.fee)}
                             .join(kSep);
    return {full, key};
}

// The stored row in the same form; empty when a column is not in the form a
// save writes (the row is then rewritten).
QString storedOf(const QSqlQuery& q) {
    // columns: 0 id, 1 사업장코드, 2 회수, 3 예정일, 4 금액, 5 납부일자,
    // 6 정리일자, 7 납부금액, 8 할인, 9 추가, 10 수금자코드, 11-14 상태,
    // 15 납부, 16 마감, 17 수수료
    const QStringList parts{storedNumber(q.value(2), true), storedFlag(q.value(15)), storedDate(q.value(6)),
                            storedDate(q.value(5)),          storedNumber(q.value(7), false),
                            storedText(q.value(1)),          storedDate(q.value(3)),
                            storedNumber(q.value(4), false), storedNumber(q.value(8), false),
                            storedNumber(q.value(9), false), storedText(q.value(10)),
                            storedNumber(q.value(11), false), storedNumber(q.value(12), false),
                            storedNumber(q.value(13), false), storedNumber(q.value(14), false),
                            storedFlag(q.value(16)),         storedNumber(q.value(17), false)};
    for (const QString& p : parts)
        if (p.isEmpty())
            return QString();
    return parts.join(kSep);
}

void bindLine(QSqlQuery& q, int& p, const QString& office, const ScheduleLineValues& v) {
    q.bindValue(p++, TextParam(office));
    q.bindValue(p++, v.no ? QVariant(qlonglong(*v.no)) : QVariant(QMetaType::fromType<qlonglong>()));
    q.bindValue(p++, DateParam(v.due));
    q.bindValue(p++, qlonglong(v.amount));
    q.bindValue(p++, DateParam(v.paidDate));
    q.bindValue(p++, DateParam(v.postDate));
    q.bindValue(p++, qlonglong(v.paid));
    q.bindValue(p++, qlonglong(v.discount));
    q.bindValue(p++, qlonglong(v.extra));
    q.bindValue(p++, TextParam(v.collectorCode));
}

void bindMarks(QSqlQuery& q, int& p, const ScheduleLineValues& v) {
    q.bindValue(p++, v.paidMark);
    q.bindValue(p++, v.closed);
    q.bindValue(p++, qlonglong(v.fee));
}

}  // namespace

void ScheduleEngine::InsertRows(DbConnection& db, const QString& customerNo, const QString& officeCode,
                                const QVector<ScheduleLineValues>& lines) {
    // PostgreSQL: few statements of many rows (each statement is a round
    // trip).  SQLite: one prepared single-row statement run per line (its
    // parser is slow on statements with hundreds of parameters).
    const int perStatement = db.isPostgres() ? kRowsPerInsert : 1;
    const QVariant number = TextParam(customerNo);
    for (int start = 0; start < lines.size(); start += perStatement) {
        const int count = std::min(perStatement, int(lines.size()) - start);
        QSqlQuery& q = db.prepared(insertSql(count));
        int p = 0;
        for (int i = start; i < start + count; ++i) {
            const ScheduleLineValues& v = lines[i];
            q.bindValue(p++, TextParam(officeCode));
            q.bindValue(p++, number);
            q.bindValue(p++, v.no ? QVariant(qlonglong(*v.no)) : QVariant(QMetaType::fromType<qlonglong>()));
            q.bindValue(p++, DateParam(v.due));
            q.bindValue(p++, qlonglong(v.amount));
            q.bindValue(p++, DateParam(v.paidDate));
            q.bindValue(p++, DateParam(v.postDate));
            q.bindValue(p++, qlonglong(v.paid));
            q.bindValue(p++, qlonglong(v.discount));
            q.bindValue(p++, qlonglong(v.extra));
            q.bindValue(p++, TextParam(v.collectorCode));
            bindMarks(q, p, v);
        }
        db.run(q);
        q.finish();
    }
}

void ScheduleEngine::ReplaceRows(DbConnection& db, const QString& customerNo, const QString& officeCode,
                                 const QVector<ScheduleLineValues>& lines, LedgerStatements*) {
    struct Stored {
        qint64 id;
        QString full;
    };
    QVector<Stored> stored;
    {
        QSqlQuery& q = db.prepared(
            "select id, 사업장코드, 회수, 예정일, 금액, 납부일자, 정리일자, 납부금액, 할인, 추가, 수금자코드, "
            "통화여부, 대기상태, 발송상태, 통화상태, 납부, 마감, 수수료 from 고객할부 where 고객번호 = ? order by id");
        q.bindValue(0, customerNo);
        db.run(q);
        while (q.next())
            stored.append({q.value(0).toLongLong(), storedOf(q)});
        q.finish();
    }
    const int n = int(lines.size());
    QVector<Target> targets(n);
    for (int i = 0; i < n; ++i)
        targets[i] = targetOf(officeCode, lines[i]);

    // 1. lines kept as they are: each to the first unused row (by id) of
    //    the same values
    constexpr int kInsert = -1;
    QVector<int> rowOf(n, kInsert);   // index into `stored`, or kInsert
    QVector<bool> used(stored.size(), false);
    QHash<QString, std::deque<int>> byValues;
    for (int j = 0; j < stored.size(); ++j)
        if (!stored[j].full.isEmpty())
            byValues[stored[j].full].push_back(j);
    for (int i = 0; i < n; ++i) {
        auto it = byValues.find(targets[i].full);
        if (it != byValues.end() && !it->empty()) {
            rowOf[i] = it->front();
            used[it->front()] = true;
            it->pop_front();
        }
    }
    // 2. the other lines take the other rows in id order; more lines are
    //    inserted, more rows deleted
    int free = 0;
    for (int i = 0; i < n; ++i) {
        if (rowOf[i] != kInsert)
            continue;
        while (free < stored.size() && used[free])
            ++free;
        if (free < stored.size()) {
            rowOf[i] = free;
            used[free] = true;
        }
    }
    // 3. among lines of one sort key the ids rise in line order (rows are
    //    in id order, so indexes into `stored` rise with the ids; inserted
    //    rows come after all of them); where not, the group's rows are dealt
    //    out again in line order
    QHash<QString, QVector<int>> groups;
    for (int i = 0; i < n; ++i)
        groups[targets[i].key].append(i);
    for (const QVector<int>& g : std::as_const(groups)) {
        bool rising = true;
        for (int k = 1; k < g.size() && rising; ++k) {
            const int a = rowOf[g[k - 1]], b = rowOf[g[k]];
            if (a == kInsert ? b != kInsert : (b != kInsert && b < a))
                rising = false;
        }
        if (rising)
            continue;
        QVector<int> rows;
        for (int i : g)
            if (rowOf[i] != kInsert)
                rows.append(rowOf[i]);
        std::sort(rows.begin(), rows.end());
        for (int k = 0; k < g.size(); ++k)
            rowOf[g[k]] = k < rows.size() ? rows[k] : kInsert;
    }

    // write: deletes, updates, then inserts in line order
    for (int j = 0; j < stored.size(); ++j) {
        if (used[j])
            continue;
        QSqlQuery& d = db.prepared("delete from 고객할부 where id = ?");
        d.bindValue(0, stored[j].id);
        db.run(d);
        d.finish();
    }
    QVector<ScheduleLineValues> inserts;
    for (int i = 0; i < n; ++i) {
        if (rowOf[i] == kInsert) {
            inserts.append(lines[i]);
            continue;
        }
        const Stored& row = stored[rowOf[i]];
        if (row.full == targets[i].full)
            continue;
        QSqlQuery& u = db.prepared(
            "update 고객할부 set 사업장코드 = ?, 회수 = ?, 예정일 = ?, 금액 = ?, 납부일자 = ?, 정리일자 = ?, "
            "납부금액 = ?, 할인 = ?, 추가 = ?, 수금자코드 = ?, 통화여부 = 0, 대기상태 = 0, 발송상태 = 0, "
            "통화상태 = 0, 납부 = ?, 마감 = ?, 수수료 = ? where id = ?");
        int p = 0;
        bindLine(u, p, officeCode, lines[i]);
        bindMarks(u, p, lines[i]);
        u.bindValue(p++, row.id);
        db.run(u);
        u.finish();
    }
    InsertRows(db, customerNo, officeCode, inserts);
}
