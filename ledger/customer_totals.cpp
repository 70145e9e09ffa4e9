/*
 * Reads a customer's contract, works out the totals from it and the schedule lines, and writes
 * them back under a row version check. ComputeCustomerTotals() touches no database, so a caller
 * can compute first, adjust the contract and compute again before it writes. ContractColumns() and
 * ContractFromRow() are tied by column position and must change together. Reads and writes that
 * take a LedgerStatements use the caller's statements, or a local set for the one call.
 */
#include "ledger/customer_totals.h"

#include "core/db.h"
#include "ledger/ledger_sql.h"

namespace {

// keys of the statements kept in a caller's LedgerStatements
constexpr int kReadContractStatement = 40, kWriteTotalsStatement = 41;

// A text may carry a time after the date: "2024-03-05 00:00:00" is cut to its first ten characters
// and gives 2024-03-05. Null or unreadable text gives an invalid date.
QDate storedDate(const QVariant& v) {
    if (v.isNull())
        return QDate();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// storedDate() of the statement's column, without a QVariant when the
// value is a date or a text of one.
QDate rowDate(const DbStatement& q, int column) {
    switch (q.kind(column)) {
    case DbStatement::Kind::Null:
        return QDate();
    case DbStatement::Kind::Date:
        return q.date(column);
    case DbStatement::Kind::Text:
        // A text that date() cannot read is not given up yet: it goes on to storedDate(), which
        // tries its first ten characters.
        if (const QDate d = q.date(column); d.isValid())
            return d;
        break;
    default:
        break;
    }
    return storedDate(q.value(column));
}

const QString& contractSql() {
    static const QString sql = QStringLiteral("select ") + ContractColumns(QString()) +
                               QStringLiteral(" from 고객 where 고객번호 = ?");
    return sql;
}

// The contract of the statement's first row, if any; the statement finished.
std::optional<ContractAmounts> firstContract(DbStatement& q) {
    std::optional<ContractAmounts> c;
    if (q.next())
        c = ContractFromRow(q, 0);
    q.finish();
    return c;
}

}  // namespace

QString ContractColumns(const QString& prefix) {
    QString sql;
    // ContractFromRow() reads by this order, with 반입액 at first + 4 and 반입일 at first + 5.
    for (const char* name : {"총금액", "월정액2", "계약금", "반반입액", "반입액", "반입일", "반반입일"})
        sql += (sql.isEmpty() ? QString() : QStringLiteral(", ")) + prefix + QString::fromUtf8(name);
    return sql;
}

ContractAmounts ContractFromRow(const DbStatement& q, int first) {
    ContractAmounts c;
    c.total = q.integer(first);
    c.initialDiscount = q.integer(first + 1);
    c.downPayment = q.integer(first + 2);
    c.partialReturn = q.integer(first + 3);
    c.returnDate = rowDate(q, first + 5);
    // a return amount counts only together with its date
    c.returned = c.returnDate.isValid() ? q.integer(first + 4) : 0;
    c.partialReturnDate = rowDate(q, first + 6);
    return c;
}

CustomerTotals ComputeCustomerTotals(const QVector<ScheduleLineValues>& lines, const ContractAmounts& contract) {
    CustomerTotals t;
    QDate lastPaid;
    for (const ScheduleLineValues& v : lines) {
        // A fee is part of collected and is also summed in fees; the balance subtracts collected
        // only, so the fee is not taken off twice.
        t.collected += v.paid + v.fee;
        t.discounts += v.discount;
        t.extras += v.extra;
        t.fees += v.fee;
        if (v.paidDate.isValid() && (!lastPaid.isValid() || v.paidDate > lastPaid))
            lastPaid = v.paidDate;
    }
    // A principal of 600,000 with 500,000 collected, 20,000 discounts, no extras and 80,000
    // returned leaves 0, and the completion date is then the return date.
    t.balance = contract.principal() - t.collected - t.discounts - t.extras - contract.returned;
    // An overpaid customer counts as settled too, and the negative balance is kept.
    if (t.balance <= 0) {
        if (contract.returnDate.isValid())
            t.completion = contract.returnDate;
        else if (contract.partialReturnDate.isValid())
            t.completion = contract.partialReturnDate;
        else
            t.completion = lastPaid;
    }
    return t;
}

std::optional<ContractAmounts> ReadContract(DbConnection& db, const QString& customerNo,
                                            LedgerStatements* statements) {
    LedgerStatements local;
    LedgerStatements& st = statements ? *statements : local;
    DbStatement& q = st.get(db, kReadContractStatement, contractSql());
    q.bindValue(0, customerNo);
    LedgerStatements::exec(q);
    return firstContract(q);
}

std::optional<ContractAmounts> ReadContractForUpdate(DbConnection& db, const QString& customerNo) {
    // SQLite has no "for update" clause. The PostgreSQL row lock lasts only as long as the
    // transaction, so the caller must have one open.
    DbStatement& q = db.prepared(db.isPostgres() ? contractSql() + " for update" : contractSql());
    q.bindValue(0, customerNo);
    db.run(q);
    return firstContract(q);
}

QString CustomerTotalsUpdateSql() {
    return QStringLiteral("update 고객 set 수금액 = ?, 할인액 = ?, 추가 = ?, 수수료 = ?, 잔액 = ?, 완납일 = ?, "
                          "행버전 = 행버전 + ? where 고객번호 = ? and 행버전 = ?");
}

// The binds follow the placeholders of CustomerTotalsUpdateSql() one for one; a column added there
// needs its value at the same place here.
void BindCustomerTotals(DbStatement& u, int& p, const QString& customerNo, const CustomerTotals& t,
                        qint64 expectedVersion, bool bumpVersion) {
    u.bindValue(p++, qlonglong(t.collected));
    u.bindValue(p++, qlonglong(t.discounts));
    u.bindValue(p++, qlonglong(t.extras));
    u.bindValue(p++, qlonglong(t.fees));
    u.bindValue(p++, qlonglong(t.balance));
    u.bindValue(p++, DateParam(t.completion));
    // With a step of 1, a row at version 7 becomes 8, and a second write still expecting 7 matches
    // nothing. With 0 the caller passes the version its own update left, as Modify() does with
    // rowVersion + 1.
    u.bindValue(p++, bumpVersion ? 1 : 0);
    u.bindValue(p++, customerNo);
    u.bindValue(p++, qlonglong(expectedVersion));
}

bool WriteCustomerTotals(DbConnection& db, const QString& customerNo, const CustomerTotals& t,
                         qint64 expectedVersion, bool bumpVersion, LedgerStatements* statements) {
    LedgerStatements local;
    LedgerStatements& st = statements ? *statements : local;
    DbStatement& u = st.get(db, kWriteTotalsStatement, CustomerTotalsUpdateSql());
    int p = 0;
    BindCustomerTotals(u, p, customerNo, t, expectedVersion, bumpVersion);
    LedgerStatements::exec(u);
    return u.numRowsAffected() == 1;
}
