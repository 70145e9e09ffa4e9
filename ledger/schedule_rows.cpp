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
#include "core/helpers.h"
#include "ledger/customer_totals.h"

#include <QHash>
#include <algorithm>
#include <deque>
#include <iterator>
#include <limits>

namespace {

// Rows per insert statement on PostgreSQL: well under its parameter limit.
constexpr int kRowsPerInsert = 200;

// What a save writes into a column of a 고객할부 row.
enum class LineValue { Office, No, Due, Amount, PaidDate, PostDate, Paid, Discount, Extra, CollectorCode, Zero,
                       PaidMark, Closed, Fee };

// The columns a save writes into a row (besides 고객번호, which an insert
// sets first), in the order of their values: every insert and update of a
// line, alone or within a larger statement, is built from this one list.
struct LineColumn {
    const char* name;
    LineValue value;
};
constexpr LineColumn kLineColumns[] = {
    {"사업장코드", LineValue::Office},   {"회수", LineValue::No},          {"예정일", LineValue::Due},
    {"금액", LineValue::Amount},         {"납부일자", LineValue::PaidDate}, {"정리일자", LineValue::PostDate},
    {"납부금액", LineValue::Paid},       {"할인", LineValue::Discount},    {"추가", LineValue::Extra},
    {"수금자코드", LineValue::CollectorCode}, {"통화여부", LineValue::Zero}, {"대기상태", LineValue::Zero},
    {"발송상태", LineValue::Zero},       {"통화상태", LineValue::Zero},    {"납부", LineValue::PaidMark},
    {"마감", LineValue::Closed},         {"수수료", LineValue::Fee}};

// A set of kLineColumns by their positions (bit k: kLineColumns[k]).
using LineColumnSet = quint32;
constexpr LineColumnSet kAllLineColumns = (LineColumnSet(1) << std::size(kLineColumns)) - 1;

// "a = ?, b = ?, c = 0, ..." of an update of the columns in `columns`
QString lineSetList(LineColumnSet columns = kAllLineColumns) {
    QString sql;
    for (size_t k = 0; k < std::size(kLineColumns); ++k) {
        const LineColumn& c = kLineColumns[k];
        if (!(columns & (LineColumnSet(1) << k)))
            continue;
        if (!sql.isEmpty())
            sql += QStringLiteral(", ");
        sql += QString::fromUtf8(c.name);
        sql += c.value == LineValue::Zero ? QStringLiteral(" = 0") : QStringLiteral(" = ?");
    }
    return sql;
}

// "a, b, ..." of the columns
QString lineColumnNames() {
    QString sql;
    for (const LineColumn& c : kLineColumns)
        sql += (sql.isEmpty() ? QString() : QStringLiteral(", ")) + QString::fromUtf8(c.name);
    return sql;
}

// "고객번호, a, b, ..." of an insert
QString lineInsertColumns() { return QStringLiteral("고객번호, ") + lineColumnNames(); }

// "?, ?, ?, 0, ..." of an insert, in the order of lineInsertColumns()
QString lineInsertValues() {
    QString sql = QStringLiteral("?");
    for (const LineColumn& c : kLineColumns)
        sql += c.value == LineValue::Zero ? QStringLiteral(", 0") : QStringLiteral(", ?");
    return sql;
}

QString insertSql(int rows) {
    QString sql = QStringLiteral("insert into 고객할부 (") + lineInsertColumns() + QStringLiteral(") values ");
    const QString values = QStringLiteral("(") + lineInsertValues() + QStringLiteral(")");
    for (int r = 0; r < rows; ++r) {
        if (r)
            sql += ',';
        sql += values;
    }
    return sql;
}

// Binds the line's values of lineSetList(columns) / lineInsertValues()
// (without the customer's number) from position `p` on.
void bindLineValues(DbStatement& q, int& p, const QString& office, const ScheduleLineValues& v,
                    LineColumnSet columns = kAllLineColumns) {
    for (size_t k = 0; k < std::size(kLineColumns); ++k) {
        const LineColumn& c = kLineColumns[k];
        if (!(columns & (LineColumnSet(1) << k)))
            continue;
        switch (c.value) {
        case LineValue::Office: q.bindValue(p++, TextParam(office)); break;
        case LineValue::No:
            q.bindValue(p++, v.no ? QVariant(qlonglong(*v.no)) : QVariant(QMetaType::fromType<qlonglong>()));
            break;
        case LineValue::Due: q.bindValue(p++, DateParam(v.due)); break;
        case LineValue::Amount: q.bindValue(p++, qlonglong(v.amount)); break;
        case LineValue::PaidDate: q.bindValue(p++, DateParam(v.paidDate)); break;
        case LineValue::PostDate: q.bindValue(p++, DateParam(v.postDate)); break;
        case LineValue::Paid: q.bindValue(p++, qlonglong(v.paid)); break;
        case LineValue::Discount: q.bindValue(p++, qlonglong(v.discount)); break;
        case LineValue::Extra: q.bindValue(p++, qlonglong(v.extra)); break;
        case LineValue::CollectorCode: q.bindValue(p++, TextParam(v.collectorCode)); break;
        case LineValue::Zero: break;
        case LineValue::PaidMark: q.bindValue(p++, v.paidMark); break;
        case LineValue::Closed: q.bindValue(p++, v.closed); break;
        case LineValue::Fee: q.bindValue(p++, qlonglong(v.fee)); break;
        }
    }
}

// ----- canonical forms: equal bytes mean equal stored values

// One field after another: numbers, dates (as day numbers) and flags as 8
// bytes, texts with their length; Null as a value of its own.
class Canon {
public:
    void number(qint64 v) { out_.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void null() { number(std::numeric_limits<qint64>::min()); }
    void date(const QDate& d) { d.isValid() ? number(d.toJulianDay()) : null(); }
    void text(const QString& t) {
        number(t.size());
        out_.append(reinterpret_cast<const char*>(t.constData()), t.size() * qsizetype(sizeof(QChar)));
    }
    void nullText() { number(-1); }
    void fail() { ok_ = false; }
    // empty when a field was not in the form a save writes
    QByteArray result() const { return ok_ ? out_ : QByteArray(); }
    int size() const { return int(out_.size()); }

private:
    QByteArray out_;
    bool ok_ = true;
};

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

void storedNumber(Canon& c, const QVariant& v, bool nullable) {
    if (v.isNull())
        nullable ? c.null() : c.fail();
    else if (integral(v))
        c.number(v.toLongLong());
    else
        c.fail();
}

void storedDate(Canon& c, const QVariant& v) {
    if (v.isNull()) {
        c.null();
        return;
    }
    const QDate d = v.metaType().id() == QMetaType::QDate ? v.toDate() : IsoDate(v.toString());
    d.isValid() ? c.date(d) : c.fail();
}

void storedFlag(Canon& c, const QVariant& v) {
    if (v.metaType().id() == QMetaType::Bool && !v.isNull())
        c.number(v.toBool() ? 1 : 0);
    else if (!v.isNull() && integral(v) && (v.toLongLong() == 0 || v.toLongLong() == 1))
        c.number(v.toLongLong());
    else
        c.fail();
}

void storedText(Canon& c, const QVariant& v) { v.isNull() ? c.nullText() : c.text(v.toString()); }

struct Target {
    QByteArray full;   // every stored column, the sort key first
    QByteArray key;    // the load's sort key
};

// The fields of the load's sort key: 회수, 납부, 정리일자, 납부일자, 납부금액.
constexpr int kKeyBytes = 5 * 8;

Target targetOf(const QString& office, const ScheduleLineValues& v) {
    Canon c;
    v.no ? c.number(*v.no) : c.null();
    c.number(v.paidMark ? 1 : 0);
    c.date(v.postDate);
    c.date(v.paidDate);
    c.number(v.paid);
    c.text(office);
    c.date(v.due);
    c.number(v.amount);
    c.number(v.discount);
    c.number(v.extra);
    c.text(v.collectorCode);
    for (int k = 0; k < 4; ++k)
        c.number(0);
    c.number(v.closed ? 1 : 0);
    c.number(v.fee);
    const QByteArray full = c.result();
    return {full, full.left(kKeyBytes)};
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
        DbStatement& q = db.prepared(insertSql(count));
        int p = 0;
        for (int i = start; i < start + count; ++i) {
            q.bindValue(p++, number);
            bindLineValues(q, p, officeCode, lines[i]);
        }
        db.run(q);
        q.finish();
    }
}

StoredScheduleRow ScheduleEngine::StoredRow(qint64 id, const QVariant (&v)[17]) {
    // v: 0 사업장코드, 1 회수, 2 예정일, 3 금액, 4 납부일자, 5 정리일자,
    // 6 납부금액, 7 할인, 8 추가, 9 수금자코드, 10-13 상태, 14 납부,
    // 15 마감, 16 수수료; the form of targetOf()
    Canon c;
    storedNumber(c, v[1], true);
    storedFlag(c, v[14]);
    storedDate(c, v[5]);
    storedDate(c, v[4]);
    storedNumber(c, v[6], false);
    storedText(c, v[0]);
    storedDate(c, v[2]);
    storedNumber(c, v[3], false);
    storedNumber(c, v[7], false);
    storedNumber(c, v[8], false);
    storedText(c, v[9]);
    for (int k = 10; k <= 13; ++k)
        storedNumber(c, v[k], false);
    storedFlag(c, v[15]);
    storedNumber(c, v[16], false);
    return {id, c.result()};
}

namespace {

// The stored values the load's order sorts by: 회수, 납부, 정리일자, 납부일자, 납부금액.
bool sameSortKey(const ScheduleLineValues& a, const ScheduleLineValues& b) {
    return a.no == b.no && a.paidMark == b.paidMark && a.postDate == b.postDate && a.paidDate == b.paidDate &&
           a.paid == b.paid;
}

// The columns whose stored values differ between a row that holds `from`
// exactly as a save writes it (stored under `fromOffice`) and `to`.
LineColumnSet changedColumns(const QString& fromOffice, const ScheduleLineValues& from, const QString& toOffice,
                             const ScheduleLineValues& to) {
    LineColumnSet changed = 0;
    for (size_t k = 0; k < std::size(kLineColumns); ++k) {
        bool same = true;
        switch (kLineColumns[k].value) {
        case LineValue::Office: same = fromOffice == toOffice; break;
        case LineValue::No: same = from.no == to.no; break;
        case LineValue::Due: same = from.due == to.due; break;
        case LineValue::Amount: same = from.amount == to.amount; break;
        case LineValue::PaidDate: same = from.paidDate == to.paidDate; break;
        case LineValue::PostDate: same = from.postDate == to.postDate; break;
        case LineValue::Paid: same = from.paid == to.paid; break;
        case LineValue::Discount: same = from.discount == to.discount; break;
        case LineValue::Extra: same = from.extra == to.extra; break;
        case LineValue::CollectorCode: same = from.collectorCode == to.collectorCode; break;
        case LineValue::Zero: break;
        case LineValue::PaidMark: same = from.paidMark == to.paidMark; break;
        case LineValue::Closed: same = from.closed == to.closed; break;
        case LineValue::Fee: same = from.fee == to.fee; break;
        }
        if (!same)
            changed |= LineColumnSet(1) << k;
    }
    return changed;
}

// "update 고객할부 set <columns> where id = ?", one text per set of columns
QString updateSql(LineColumnSet columns) {
    thread_local QHash<LineColumnSet, QString> texts;
    auto it = texts.find(columns);
    if (it == texts.end())
        it = texts.insert(columns,
                          QStringLiteral("update 고객할부 set ") + lineSetList(columns) + QStringLiteral(" where id = ?"));
    return *it;
}

// Updates the row's columns in `columns`: a row read exactly as stored is
// updated in the columns that change only (on SQLite an index is rewritten
// for every column set in an update, whether its value changes or not).
void updateRow(DbConnection& db, qint64 id, const QString& officeCode, const ScheduleLineValues& line,
               LineColumnSet columns) {
    DbStatement& u = db.prepared(updateSql(columns));
    int p = 0;
    bindLineValues(u, p, officeCode, line, columns);
    u.bindValue(p++, id);
    db.run(u);
    u.finish();
}

// The writes that make the stored rows hold the lines: rows deleted (ids),
// rows updated (id and line) and lines inserted, in line order.
struct RowWrites {
    QVector<qint64> deletes;
    struct Update {
        qint64 id;
        int line;
        LineColumnSet columns = kAllLineColumns;   // the columns to write
    };
    QVector<Update> updates;
    QVector<int> inserts;
    int count() const { return int(deletes.size() + updates.size() + inserts.size()); }
};

// The writes of ReplaceKnownRows().
RowWrites planKnownRows(const QString& officeCode, const QVector<ScheduleLineValues>& lines,
                        QVector<StoredScheduleRow> stored) {
    std::sort(stored.begin(), stored.end(),
              [](const StoredScheduleRow& a, const StoredScheduleRow& b) { return a.id < b.id; });
    const int n = int(lines.size());
    QVector<Target> targets(n);
    for (int i = 0; i < n; ++i)
        targets[i] = targetOf(officeCode, lines[i]);

    // 1. lines kept as they are: each to the first unused row (by id) of
    //    the same values
    constexpr int kInsert = -1;
    QVector<int> rowOf(n, kInsert);   // index into `stored`, or kInsert
    QVector<bool> used(stored.size(), false);
    QHash<QByteArray, std::deque<int>> byValues;
    for (int j = 0; j < stored.size(); ++j)
        if (!stored[j].values.isEmpty())
            byValues[stored[j].values].push_back(j);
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
    QHash<QByteArray, QVector<int>> groups;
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

    RowWrites w;
    for (int j = 0; j < stored.size(); ++j)
        if (!used[j])
            w.deletes.append(stored[j].id);
    for (int i = 0; i < n; ++i) {
        if (rowOf[i] == kInsert) {
            w.inserts.append(i);
            continue;
        }
        const StoredScheduleRow& row = stored[rowOf[i]];
        if (row.values != targets[i].full)
            w.updates.append({row.id, i});
    }
    return w;
}

// The writes of ReplaceLoadedRowsWithTotals().
RowWrites planLoadedRows(const QString& officeCode, const QVector<ScheduleLineValues>& lines,
                         const QVector<LoadedScheduleRow>& loaded) {
    const int n = int(lines.size());
    bool keep = n == loaded.size();
    // line i keeps row i: the load's order comes out the same when among
    // lines of one sort key the ids rise in line order
    for (int i = 0; i < n && keep; ++i)
        for (int j = i + 1; j < n && keep; ++j)
            if (sameSortKey(lines[i], lines[j]) && loaded[j].id < loaded[i].id)
                keep = false;
    if (keep) {
        RowWrites w;
        for (int i = 0; i < n; ++i) {
            const LoadedScheduleRow& row = loaded[i];
            if (!row.exact)
                w.updates.append({row.id, i});
            else if (const LineColumnSet changed = changedColumns(row.office, row.line, officeCode, lines[i]))
                w.updates.append({row.id, i, changed});
        }
        return w;
    }
    QVector<StoredScheduleRow> stored;
    stored.reserve(loaded.size());
    QHash<qint64, int> loadedAt;
    for (int j = 0; j < loaded.size(); ++j) {
        const LoadedScheduleRow& row = loaded[j];
        stored.append({row.id, row.exact ? targetOf(row.office, row.line).full : QByteArray()});
        loadedAt.insert(row.id, j);
    }
    RowWrites w = planKnownRows(officeCode, lines, std::move(stored));
    // a row read exactly is written in the columns that change
    for (RowWrites::Update& u : w.updates) {
        const LoadedScheduleRow& row = loaded[loadedAt.value(u.id)];
        if (const LineColumnSet changed = changedColumns(row.office, row.line, officeCode, lines[u.line]);
            row.exact && changed)
            u.columns = changed;
    }
    return w;
}

// Deletes, updates, then inserts in line order, a statement each (inserts
// as InsertRows()).
void writeRows(DbConnection& db, const QString& customerNo, const QString& officeCode,
               const QVector<ScheduleLineValues>& lines, const RowWrites& w) {
    for (qint64 id : w.deletes) {
        DbStatement& d = db.prepared("delete from 고객할부 where id = ?");
        d.bindValue(0, id);
        db.run(d);
        d.finish();
    }
    for (const RowWrites::Update& u : w.updates)
        updateRow(db, u.id, officeCode, lines[u.line], u.columns);
    QVector<ScheduleLineValues> inserts;
    inserts.reserve(w.inserts.size());
    for (int line : w.inserts)
        inserts.append(lines[line]);
    ScheduleEngine::InsertRows(db, customerNo, officeCode, inserts);
}

// Writes with the totals in one statement up to this many rows written
// (a posting writes a few); a larger save sends them one by one.
constexpr int kMostRowsWithTotals = 16;

// The statement of writesWithTotals() for `deletes` rows, rows updated in
// the columns of each of `updates`, and `inserts` rows: the totals update (with its row-version check) first,
// and every row write joined to its result, so that none happens when the
// row version does not match.  Inserts are chained one on another so that
// they run, and draw their ids, in line order.  It returns the number of
// customer rows updated (1 or 0).
QString writesWithTotalsSql(int deletes, const QVector<LineColumnSet>& updates, int inserts) {
    QString sql = QStringLiteral("with t as (") + CustomerTotalsUpdateSql() + QStringLiteral(" returning 1 as done)");
    for (int k = 0; k < deletes; ++k)
        sql += QStringLiteral(", d%1 as (delete from 고객할부 using t where id = ?)").arg(k);
    for (int k = 0; k < updates.size(); ++k)
        sql += QStringLiteral(", u%1 as (update 고객할부 set %2 from t where id = ?)").arg(k).arg(lineSetList(updates[k]));
    const QString columns = lineInsertColumns(), values = lineInsertValues();
    for (int k = 0; k < inserts; ++k)
        sql += QStringLiteral(", i%1 as (insert into 고객할부 (%2) select %3 from %4 returning 1 as done)")
                   .arg(k)
                   .arg(columns, values, k == 0 ? QStringLiteral("t") : QStringLiteral("i%1").arg(k - 1));
    return sql + QStringLiteral(" select count(*) from t");
}

}  // namespace

bool ScheduleEngine::ReplaceLoadedRowsWithTotals(DbConnection& db, const QString& customerNo,
                                                 const QString& officeCode, const QVector<ScheduleLineValues>& lines,
                                                 const QVector<LoadedScheduleRow>& loaded,
                                                 const CustomerTotals& totals, qint64 expectedVersion) {
    const RowWrites w = planLoadedRows(officeCode, lines, loaded);
    if (!db.isPostgres() || w.count() > kMostRowsWithTotals) {
        if (!WriteCustomerTotals(db, customerNo, totals, expectedVersion, true))
            return false;
        writeRows(db, customerNo, officeCode, lines, w);
        return true;
    }
    QVector<LineColumnSet> updated;
    for (const RowWrites::Update& u : w.updates)
        updated.append(u.columns);
    DbStatement& q = db.prepared(writesWithTotalsSql(int(w.deletes.size()), updated, int(w.inserts.size())));
    int p = 0;
    BindCustomerTotals(q, p, customerNo, totals, expectedVersion, true);
    for (qint64 id : w.deletes)
        q.bindValue(p++, id);
    for (const RowWrites::Update& u : w.updates) {
        bindLineValues(q, p, officeCode, lines[u.line], u.columns);
        q.bindValue(p++, u.id);
    }
    const QVariant number = TextParam(customerNo);
    for (int line : w.inserts) {
        q.bindValue(p++, number);
        bindLineValues(q, p, officeCode, lines[line]);
    }
    db.run(q);
    const bool matched = q.next() && q.value(0).toLongLong() == 1;
    q.finish();
    return matched;
}

void ScheduleEngine::ReplaceRows(DbConnection& db, const QString& customerNo, const QString& officeCode,
                                 const QVector<ScheduleLineValues>& lines, LedgerStatements*) {
    QVector<StoredScheduleRow> stored;
    static_assert(std::size(kLineColumns) == 17, "a stored row has StoredRow()'s 17 columns");
    static const QString select = QStringLiteral("select id, ") + lineColumnNames() +
                                  QStringLiteral(" from 고객할부 where 고객번호 = ? order by id");
    DbStatement& q = db.prepared(select);
    q.bindValue(0, customerNo);
    db.run(q);
    while (q.next()) {
        QVariant columns[17];
        for (int k = 0; k < 17; ++k)
            columns[k] = q.value(k + 1);
        stored.append(StoredRow(q.value(0).toLongLong(), columns));
    }
    q.finish();
    ReplaceKnownRows(db, customerNo, officeCode, lines, std::move(stored));
}

void ScheduleEngine::ReplaceKnownRows(DbConnection& db, const QString& customerNo, const QString& officeCode,
                                      const QVector<ScheduleLineValues>& lines, QVector<StoredScheduleRow> stored) {
    writeRows(db, customerNo, officeCode, lines, planKnownRows(officeCode, lines, std::move(stored)));
}
