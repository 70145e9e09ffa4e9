/*
 * Walks the customers in number or name order by asking the database for one neighbouring row at a
 * time, and steps on from a typed number. The row getters build a condition and a sort order for
 * fetch(), and take() makes the row it returns the current one. first() and last() drop the
 * current customer before they read, while locate(), moveTo() and a failed step leave it in place.
 * StepCustomerCursor() and RefreshCustomerCursors() rely on that difference when a number is not
 * found or a customer is gone.
 */
#include "ledger/customer_stepping.h"

#include "core/db.h"
#include "core/prefix_range.h"

// Every query reads at most one row through an index: by number the primary
// key (on PostgreSQL its C-collation twin), by name the index of name and
// number.  A customer without a name stands in a group of its own before the
// named ones, so that no comparison meets a Null.

QString CustomerCursor::num() const { return PrefixColumn(*db_, "고객번호"); }
QString CustomerCursor::name() const { return PrefixColumn(*db_, "고객명"); }

std::optional<CustomerCursor::Row> CustomerCursor::fetch(const QString& where, const QString& order,
                                                         const QString& a, const QString& b,
                                                         const QString& prefix) const {
    Query q(*db_);
    q.sql("select 고객번호, 고객명, 사업장코드 from 고객" + (where.isEmpty() ? QString() : " where " + where) +
          " order by " + order + " limit 1");
    // Only placeholders present in the condition are bound, so a caller passes {} for :a when its
    // condition names :b alone.
    if (where.contains(":a"))
        q.bind("a", a);
    if (where.contains(":b"))
        q.bind("b", b);
    if (where.contains(":p_lo"))
        BindPrefix(q, "p", prefix);
    q.open();
    if (!q.first())
        return std::nullopt;
    // An empty name that is not Null belongs to the named group, so the Null is remembered apart
    // from the text.
    return Row{q.text(0), q.text(1), q.text(2), q.isNull("고객명")};
}

bool CustomerCursor::take(const std::optional<Row>& row) {
    if (!row)
        return false;
    row_ = *row;
    has_ = true;
    return true;
}

std::optional<CustomerCursor::Row> CustomerCursor::firstRow() const {
    if (order_ == ByNumber)
        return fetch({}, num());
    if (auto r = fetch(name() + " is null", num()))
        return r;
    return fetch(name() + " is not null", name() + ", " + num());
}

std::optional<CustomerCursor::Row> CustomerCursor::lastRow() const {
    if (order_ == ByNumber)
        return fetch({}, num() + " desc");
    if (auto r = fetch(name() + " is not null", name() + " desc, " + num() + " desc"))
        return r;
    return fetch(name() + " is null", num() + " desc");
}

std::optional<CustomerCursor::Row> CustomerCursor::nextRow() const {
    if (order_ == ByNumber)
        return fetch(num() + " > :a", num(), row_.number);
    if (row_.nameNull) {
        // After the last unnamed customer the order continues with the lowest name, which needs a
        // second query.
        if (auto r = fetch(name() + " is null and " + num() + " > :a", num(), row_.number))
            return r;
        return fetch(name() + " is not null", name() + ", " + num());
    }
    // Equal names come first, by number. With (A, 0010001), (A, 0010005) and (B, 0010002), the
    // step from 0010001 finds 0010005; the next step finds no higher number under A and reaches B,
    // although its number is lower.
    if (auto r = fetch(name() + " = :b and " + num() + " > :a", num(), row_.number, row_.name))
        return r;
    return fetch(name() + " > :b", name() + ", " + num(), {}, row_.name);
}

std::optional<CustomerCursor::Row> CustomerCursor::priorRow() const {
    if (order_ == ByNumber)
        return fetch(num() + " < :a", num() + " desc", row_.number);
    // The mirror of nextRow(): lower numbers of the same name, then the highest number of the
    // nearest lower name, then the last unnamed customer. Both sort columns must be descending, or
    // the row furthest away would be returned.
    if (!row_.nameNull) {
        if (auto r = fetch(name() + " = :b and " + num() + " < :a", num() + " desc", row_.number, row_.name))
            return r;
        if (auto r = fetch(name() + " < :b", name() + " desc, " + num() + " desc", {}, row_.name))
            return r;
        return fetch(name() + " is null", num() + " desc");
    }
    return fetch(name() + " is null and " + num() + " < :a", num() + " desc", row_.number);
}

// Clearing has_ first leaves the cursor empty when the table is, instead of on a customer that no
// longer exists.
bool CustomerCursor::first() {
    has_ = false;
    return take(firstRow());
}

bool CustomerCursor::last() {
    has_ = false;
    return take(lastRow());
}

bool CustomerCursor::next() { return has_ ? take(nextRow()) : first(); }

bool CustomerCursor::prior() { return has_ ? take(priorRow()) : first(); }

bool CustomerCursor::locate(const QString& text) {
    const QString range = PrefixCondition(*db_, "고객번호", "p", text);
    // The numbers that begin with the text are read from the key's range;
    // by name, the first of them in the name order.
    const QString order = order_ == ByNumber
                              ? num()
                              : "case when 고객명 is null then 0 else 1 end, " + name() + ", " + num();
    // By default PostgreSQL sorts Nulls last and SQLite first; the case expression puts unnamed
    // customers first on both, as firstRow() does.
    return take(fetch(range, order, {}, {}, text));
}

bool CustomerCursor::moveTo(const QString& number) {
    return take(fetch("고객번호 = :a", "고객번호", number));
}

QString CustomerCursor::text(const QString& column) const {
    if (!has_)
        return QString();
    if (column == "고객번호")
        return row_.number;
    if (column == "고객명")
        return row_.name;
    if (column == "사업장코드")
        return row_.office;
    throw DbError(QString("no column %1 in the customer cursor").arg(column));
}

int CustomerCursor::rowCount() const {
    Query q(*db_);
    q.sql("select count(*) from 고객").open();
    return q.first() ? int(q.number(0)) : 0;
}

std::optional<SteppedCustomer> StepCustomerCursor(CustomerCursor& cursor, const QString& typed, int direction) {
    if (typed.isEmpty())
        return std::nullopt;
    // Without a match the step starts from the customer the cursor already holds. An empty cursor
    // goes to the first customer and is then stepped from there; only when that fails too is there
    // nothing to return.
    if (!cursor.locate(typed) && cursor.isEmpty() && !cursor.first())
        return std::nullopt;
    const bool moved = direction < 0 ? cursor.prior() : cursor.next();
    // No neighbour was found, so the current customer is read again: this refreshes its office
    // code and shows whether it still exists.
    if (!moved && !cursor.moveTo(cursor.text("고객번호"))) {
        // At an end, on a customer deleted since: the end of the order.
        if (!(direction < 0 ? cursor.first() : cursor.last()))
            return std::nullopt;
    }
    return SteppedCustomer{cursor.text("고객번호").trimmed(), cursor.text("사업장코드").trimmed()};
}

void RefreshCustomerCursors(DbConnection&, CustomerCursor& byNumber, CustomerCursor& byName,
                            const QString& currentNumber) {
    for (CustomerCursor* c : {&byNumber, &byName})
        if (currentNumber.isEmpty() || !c->moveTo(currentNumber))
            c->first();
}
