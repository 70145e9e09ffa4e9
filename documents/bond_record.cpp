/*
 * Loads a customer's cases, limitation dates and cost stages, and writes each of the three tables
 * back separately. LoadBondRecord keeps the ids of the rows it read, and these ids are how a later
 * save detects that another desk has changed them. The three Save functions differ in their
 * checks, inserts and the fields they refresh; Replace runs the shared sequence of customer check,
 * deletes, inserts, commit and reload. A record must therefore be loaded before it is saved, and
 * the same object passed on to the next save. The court search at the end stands apart from this.
 */
#include "documents/bond_record.h"

#include "core/db.h"
#include "core/helpers.h"

// A cell holding nothing but blanks counts as empty, so such a row is skipped by both the check
// and the insert.
bool BondCase::isEmpty() const {
    for (const QString* s : {&title, &number, &name, &court, &served, &finalised, &entered, &other})
        if (!s->trimmed().isEmpty())
            return false;
    return true;
}

qint64 BondRecord::totalCosts() const {
    qint64 total = 0;
    for (const BondCostStage& s : costs)
        total += s.sum();
    return total;
}

// Works on a copy, because remove changes the string it is called on. Loading and saving rely on
// this one form to find the same rows.
QString BondCustomerNumber(const QString& number) { return QString(number).remove('-').trimmed(); }

BondRecord LoadBondRecord(DbConnection& db, const QString& customer) {
    BondRecord r;
    r.customer = BondCustomerNumber(customer);
    Query q(db);
    // The three tables here live in the database "rule", unlike 고객, which is read without this
    // setting.
    q.setDatabase("rule");
    q.sql("select id, 채무명의, 사건번호, 사건명, 법원, 송달일, 확정일, 기재일, 기타 from rule.사건 "
          "where 고객번호 = :c order by 사건번호, id")
        .bind("c", r.customer)
        .open();
    for (q.first(); !q.eof(); q.next()) {
        // Ids and rows are appended together, so caseIds[i] belongs to cases[i]; the two lists
        // below work likewise.
        r.caseIds << q.number("id");
        // The values fill BondCase by position. They are all strings, so a changed field order
        // would still compile and put texts in the wrong fields.
        r.cases.push_back({q.text("채무명의"), q.text("사건번호"), q.text("사건명"), q.text("법원"), q.text("송달일"),
                           q.text("확정일"), q.text("기재일"), q.text("기타")});
    }
    q.sql("select id, 소멸일, 연장일 from rule.시효 where 고객번호 = :c order by id").bind("c", r.customer).open();
    for (q.first(); !q.eof(); q.next()) {
        r.limitationIds << q.number("id");
        r.limitations.push_back({q.text("소멸일"), q.text("연장일")});
    }
    q.sql("select id, 차수, 송달료, 예납비, 추납비, 기타비 from rule.법비용 where 고객번호 = :c order by 차수, id")
        .bind("c", r.customer)
        .open();
    for (q.first(); !q.eof(); q.next()) {
        r.costIds << q.number("id");
        r.costs.push_back({int(q.number("차수")), q.number("송달료"), q.number("예납비"), q.number("추납비"),
                           q.number("기타비")});
    }
    return r;
}

namespace {

// Blank passes because these dates are optional; any other text must be one that TextDate can
// read.
bool IsDateOrEmpty(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() || TextDate(t).isValid();
}

// Deletes the loaded rows of one table; false when one of them is gone.
bool DeleteLoaded(DbConnection& db, const QString& table, const QString& customer, const QVector<qint64>& ids) {
    // The table name is joined into the SQL because a name cannot be bound as a parameter; the
    // callers pass fixed literals. An empty id list succeeds at once, which is the case for a
    // first save.
    Query q(db);
    q.setDatabase("rule");
    for (qint64 id : ids) {
        const int n = q.sql("delete from rule." + table + " where id = :id and 고객번호 = :c")
                          .bind("id", id)
                          .bind("c", customer)
                          .exec();
        // Stops at the first missing row, when earlier ones may already be deleted. The caller
        // must then leave its transaction uncommitted so that those deletes do not take effect. An
        // id stored under another customer also counts as missing.
        if (n != 1)
            return false;
    }
    return true;
}

const QString kChanged = QStringLiteral("다른 자리에서 이 고객의 채권 정보를 바꾸었습니다. 다시 불러온 뒤 저장하십시오.");
const QString kGone = QStringLiteral("등록되지 않은 고객입니다. 채권 정보를 저장하지 않았습니다.");

// Inside the save's transaction: whether the customer's 고객 row is there.
// It stays there until the commit: PostgreSQL locks the row (a delete at
// another desk waits, and then removes what this save stored), a SQLite
// transaction holds the write lock from its start.
bool CustomerExists(DbConnection& db, const QString& customer) {
    Query q(db);
    // SQLite has no "for update" clause, so it is added for PostgreSQL alone.
    q.sql(QString("select 고객번호 from 고객 where 고객번호 = :c") + (db.isPostgres() ? " for update" : ""))
        .bind("c", customer)
        .open();
    return !q.isEmpty();
}

// Runs one save: the deletes and inserts in a transaction, then the reload
// of that table only (the record's other tables stay as they were loaded, so
// that their own saves replace what the screen showed).
template <typename Insert, typename Keep>
bool Replace(DbConnection& db, BondRecord& record, const QString& table, const QVector<qint64>& ids, Insert insert,
             Keep keep, QString* message) {
    // Message must point to a string; it is cleared first so that a text from an earlier save
    // cannot linger.
    message->clear();
    if (record.customer.isEmpty())
        return false;
    try {
        Transaction tx(db);
        // The customer row is checked, and on PostgreSQL locked, before anything is deleted, so it
        // cannot vanish between this check and the commit. Both early returns below leave the
        // transaction uncommitted.
        if (!CustomerExists(db, record.customer)) {
            *message = kGone;
            return false;
        }
        if (!DeleteLoaded(db, table, record.customer, ids)) {
            *message = kChanged;
            return false;
        }
        insert();
        tx.commit();
        // Reloads after the commit to pick up the ids of the new rows and any rows another desk
        // added. The parameter ids refers to a list inside record that keep overwrites, so it must
        // not be used after this call.
        keep(LoadBondRecord(db, record.customer));
    } catch (const DbError& e) {
        *message = QStringLiteral("채권 정보를 저장하지 못했습니다: ") + e.message();
        return false;
    }
    return true;
}

}  // namespace

// Returns the first problem found. Empty rows are passed over but still counted, so the message
// matches the screen: if row 1 is empty and row 2 lacks its number, it names row 2.
QString ValidateBondCases(const QVector<BondCase>& cases) {
    for (int i = 0; i < cases.size(); ++i) {
        const BondCase& c = cases[i];
        if (c.isEmpty())
            continue;
        const QString row = QString::number(i + 1) + QStringLiteral("번째 사건");
        if (c.number.trimmed().isEmpty())
            return row + QStringLiteral("의 사건번호가 비어 있습니다. 사건번호를 넣거나 그 줄을 비우십시오.");
        const QPair<const QString*, const char*> dates[] = {
            {&c.served, "송달일"}, {&c.finalised, "확정(선고)일"}, {&c.entered, "판결문기재일"}};
        // Both texts go into the message in a single arg call, so a "%1" typed into the date cell
        // is not taken for a placeholder.
        for (const auto& [text, title] : dates)
            if (!IsDateOrEmpty(*text))
                return row + QStringLiteral("의 %1이 날짜(yyyy-mm-dd)가 아닙니다: %2")
                                 .arg(QString::fromUtf8(title), text->trimmed());
    }
    return QString();
}

// A wholly blank row needs no special case, as both of its dates pass as empty.
QString ValidateBondLimitations(const QVector<BondLimitation>& rows) {
    for (const BondLimitation& l : rows) {
        if (!IsDateOrEmpty(l.expires))
            return QStringLiteral("시효 소멸일이 날짜(yyyy-mm-dd)가 아닙니다: ") + l.expires.trimmed();
        if (!IsDateOrEmpty(l.extended))
            return QStringLiteral("시효 소멸 연장일이 날짜(yyyy-mm-dd)가 아닙니다: ") + l.extended.trimmed();
    }
    return QString();
}

bool SaveBondCases(DbConnection& db, BondRecord& record, const QString& office, const QVector<BondCase>& cases,
                   QString* message) {
    const QString problem = ValidateBondCases(cases);
    // Without a customer the problem is not reported; Replace then returns false with an empty
    // message, which callers can tell from a real refusal.
    if (!problem.isEmpty() && !record.customer.isEmpty()) {
        *message = problem;
        return false;
    }
    return Replace(
        db, record, "사건", record.caseIds,
        [&] {
            Query q(db);
            q.setDatabase("rule");
            // Skips the same empty rows as the check did, so each row inserted has a 사건번호.
            for (const BondCase& c : cases) {
                if (c.isEmpty())
                    continue;
                q.sql("insert into rule.사건 (사업장코드, 고객번호, 채무명의, 사건번호, 사건명, 법원, 송달일, 확정일, "
                      "기재일, 기타) values (:o, :c, :t, :n, :m, :court, :s, :f, :e, :x)")
                    .bind("o", office.trimmed())
                    .bind("c", record.customer)
                    .bind("t", c.title.trimmed())
                    .bind("n", c.number.trimmed())
                    .bind("m", c.name.trimmed())
                    .bind("court", c.court.trimmed())
                    .bind("s", DateParam(c.served.trimmed()))
                    .bind("f", DateParam(c.finalised.trimmed()))
                    .bind("e", DateParam(c.entered.trimmed()))
                    .bind("x", c.other.trimmed())
                    .exec();
            }
        },
        [&](const BondRecord& fresh) {
            // Rows and ids must be taken over together. With the old ids kept, the next save would
            // try to delete rows that this one has already removed, and would be refused.
            record.cases = fresh.cases;
            record.caseIds = fresh.caseIds;
        },
        message);
}

// Follows the same course as SaveBondCases. An empty list is valid and simply removes the loaded
// rows.
bool SaveBondLimitations(DbConnection& db, BondRecord& record, const QString& office,
                         const QVector<BondLimitation>& rows, QString* message) {
    const QString problem = ValidateBondLimitations(rows);
    if (!problem.isEmpty() && !record.customer.isEmpty()) {
        *message = problem;
        return false;
    }
    return Replace(
        db, record, "시효", record.limitationIds,
        [&] {
            Query q(db);
            q.setDatabase("rule");
            for (const BondLimitation& l : rows) {
                if (l.isEmpty())
                    continue;
                q.sql("insert into rule.시효 (사업장코드, 고객번호, 소멸일, 연장일) values (:o, :c, :x, :e)")
                    .bind("o", office.trimmed())
                    .bind("c", record.customer)
                    .bind("x", DateParam(l.expires.trimmed()))
                    .bind("e", DateParam(l.extended.trimmed()))
                    .exec();
            }
        },
        [&](const BondRecord& fresh) {
            record.limitations = fresh.limitations;
            record.limitationIds = fresh.limitationIds;
        },
        message);
}

// Has no check beforehand and skips no row: a stage whose amounts are all zero is stored too, and
// makes CustomerDelayTable set hasCosts.
bool SaveBondCosts(DbConnection& db, BondRecord& record, const QString& office, const QVector<BondCostStage>& stages,
                   QString* message) {
    return Replace(
        db, record, "법비용", record.costIds,
        [&] {
            Query q(db);
            q.setDatabase("rule");
            for (const BondCostStage& s : stages)
                q.sql("insert into rule.법비용 (사업장코드, 고객번호, 차수, 송달료, 예납비, 추납비, 기타비) "
                      "values (:o, :c, :n, :a, :b, :d, :e)")
                    .bind("o", office.trimmed())
                    .bind("c", record.customer)
                    .bind("n", s.stage)
                    .bind("a", s.service)
                    .bind("b", s.advance)
                    .bind("d", s.additional)
                    .bind("e", s.other)
                    .exec();
        },
        [&](const BondRecord& fresh) {
            record.costs = fresh.costs;
            record.costIds = fresh.costIds;
        },
        message);
}

// The branch is tested after trimming, so a blank one does not leave a double space. The outer
// trim removes the leading space when the region is empty.
QString Court::label() const {
    const QString b = branch.trimmed();
    return (b.isEmpty() ? region.trimmed() + " " + court.trimmed()
                        : region.trimmed() + " " + b + " " + court.trimmed())
        .trimmed();
}

QVector<Court> FindCourts(DbConnection& db, const QString& text) {
    QVector<Court> out;
    const QString t = text.trimmed();
    // A blank search returns no courts rather than running a query whose pattern holds no text to
    // narrow it.
    if (t.isEmpty())
        return out;
    Query q(db);
    // The doubled backslash is one backslash in the SQL; it names the escape character for the
    // pattern and must agree with the one LikeContains writes.
    q.sql("select 지방, 지원, 법원, 주소 from 법원 where 지방 like :p escape '\\' order by 지방, 지원, 법원")
        .bind("p", LikeContains(t))
        .open();
    for (q.first(); !q.eof(); q.next())
        out.push_back({q.text("지방"), q.text("지원"), q.text("법원"), q.text("주소")});
    return out;
}
