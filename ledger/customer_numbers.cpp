#include "ledger/customer_numbers.h"

#include "core/db.h"
#include "core/prefix_range.h"
#include "core/stream_query.h"

QString DisplayCustomerNumber(const QString& stored) {
    const QString s = stored.trimmed();
    if (s.size() < 4 || s.contains('-'))
        return s;
    return s.left(3) + "-" + s.mid(3);
}

QString StoredCustomerNumber(const QString& shown) {
    QString s = shown.trimmed();
    s.remove('-');
    return s;
}

QString SequenceText(int sequence) {
    return QString::number(sequence).rightJustified(4, QLatin1Char('0'));
}

QString DisplayResidentNumber(const QString& stored) {
    if (stored.size() <= 6)
        return stored;
    return stored.left(6) + "-" + stored.mid(6, 7);
}

NumberProposal CustomerNumbers::propose(const QString& prefix) {
    NumberProposal result;
    if (prefix.size() != 3)
        return result;
    Query q(db_);
    q.sql("select 고객번호 from 고객 where " + PrefixCondition(db_, "고객번호", "p", prefix));
    BindPrefix(q, "p", prefix);
    q.open();
    // The highest numeric sequence: a stray number with letters or another
    // length under the prefix cannot push the proposal onto a used number.
    int highest = 0;
    for (q.first(); !q.eof(); q.next()) {
        const QString number = q.text(0).trimmed();
        bool ok = false;
        const int seq = number.mid(3, 4).toInt(&ok);
        if (ok && seq > highest)
            highest = seq;
    }
    if (highest >= 9999) {
        result.prefixFull = true;
        return result;
    }
    result.sequence = SequenceText(highest + 1);
    return result;
}

std::optional<NumberLookup> CustomerNumbers::find(const QString& number) {
    Query q(db_);
    q.sql("select 고객명, 총금액, 사업장코드 from 고객 where 고객번호 = :n")
        .bind("n", StoredCustomerNumber(number))
        .open();
    if (q.isEmpty())
        return std::nullopt;
    q.first();
    return NumberLookup{q.text("고객명"), q.number("총금액"), q.text("사업장코드")};
}

QVector<NumberSearchRow> CustomerNumbers::searchByPrefix(const QString& prefix) {
    // Up to a tenth of all customers under a 3-character prefix: walked once
    // and read by position, not held twice.  Sorted by code point (on
    // PostgreSQL a C-collation sort, several times faster than the
    // database's collation, and the order SQLite gives).
    QVector<NumberSearchRow> rows;
    StreamQuery q(db_);
    q.bounded();
    q.sql("select 고객번호, 고객명, 주민번호, 세대주, 직장명, 휴대폰, 주소1, 사업장코드, 총금액 "
          "from 고객 where " + PrefixCondition(db_, "고객번호", "p", prefix.trimmed()) + " order by " +
          PrefixColumn(db_, "고객명") + ", " + PrefixColumn(db_, "고객번호"));
    BindPrefix(q, "p", prefix.trimmed());
    q.open();
    while (q.next())
        rows.append({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.text(6), q.text(7),
                     q.number(8)});
    return rows;
}

PagedSelect CustomerNumbers::searchByPrefixPaged(const QString& prefix) const {
    const PrefixBounds b = PrefixBoundsOf(prefix.trimmed());
    PagedSelect s;
    s.select = "select 고객번호, 고객명, 주민번호, 세대주, 직장명, 휴대폰, 주소1, 사업장코드, 총금액, " +
               PrefixColumn(db_, "coalesce(고객명, '')") + " as 정렬명 from 고객 where " +
               PrefixCondition(db_, "고객번호", "p", prefix.trimmed());
    s.keys = {"정렬명", "고객번호"};
    s.params = {{"p_lo", TextParam(b.low)}};
    if (b.bounded)
        s.params.append({"p_hi", b.high});
    return s;
}

QVector<CustomerPickRow> CustomerNumbers::pick(const QString& column, const QString& text, const QString& order,
                                               const QString& after, const QVector<QVariant>& afterValues,
                                               int limit) {
    QVector<CustomerPickRow> rows;
    StreamQuery q(db_);
    q.bounded();
    q.sql("select 고객번호, 고객명, 주민번호, 세대주, 직장명, 휴대폰, 주소1, 사업장코드 from 고객 "
          "where " + PrefixCondition(db_, column, "p", text.trimmed()) + after + " order by " + order +
          (limit > 0 ? " limit " + QString::number(limit) : QString()));
    BindPrefix(q, "p", text.trimmed());
    for (int i = 0; i < afterValues.size(); ++i)
        q.bind(QString("after%1").arg(i), afterValues[i]);
    q.open();
    while (q.next())
        rows.append({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.text(6), q.text(7)});
    return rows;
}

QVector<CustomerPickRow> CustomerNumbers::pickByNumber(const QString& prefix) {
    return pick("고객번호", prefix, PrefixColumn(db_, "고객번호"));
}

QVector<CustomerPickRow> CustomerNumbers::pickByName(const QString& name) {
    return pick("고객명", name, PrefixColumn(db_, "고객명") + ", " + PrefixColumn(db_, "고객번호"));
}

QVector<CustomerPickRow> CustomerNumbers::pickByNamePage(const QString& name,
                                                         const std::optional<CustomerPickRow>& after, int limit) {
    // Keyset: the rows after the last one read, in the index's order (the
    // number is the tie of equal names), so that no row is read twice or
    // left out however many customers share a name.
    const QString byName = PrefixColumn(db_, "고객명"), number = PrefixColumn(db_, "고객번호");
    if (!after)
        return pick("고객명", name, byName + ", " + number, {}, {}, limit);
    return pick("고객명", name, byName + ", " + number,
                " and (" + byName + ", " + number + ") > (:after0, :after1)", {after->name, after->number}, limit);
}
