// A customer's totals in 고객 (수금액, 할인액, 추가, 수수료, 잔액, 완납일):
// one value, computed in one place from the schedule lines and the contract,
// and written by one statement, whichever way a schedule is saved (the
// engine's save of a posted payment, the collection save on the entry screen,
// a customer saved or modified).
//
// What is owed follows the contract, not the sum of the lines:
//     잔액 = 할부원금 − 수금액 − 할인액 − 추가 − 반입액
// with 할부원금 = 총금액 − 초기할인 − 계약금 − 반반입액.  The lines are the
// plan by which the principal is paid; they may not add up to it (a line
// appended for the next instalment before its amount is typed, an amount
// typed over, a partial return that left the unpaid lines as they were), and
// then a balance from the lines would call a customer paid off who still owes.
// 수금액 counts every line's payment and fee, fee lines included.
#pragma once

#include "ledger/contract_amounts.h"
#include "ledger/schedule_engine.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

class DbConnection;
class DbStatement;
class LedgerStatements;

struct CustomerTotals {
    qint64 collected = 0;   // 수금액: payments plus fees
    qint64 discounts = 0;   // 할인액
    qint64 extras = 0;      // 추가
    qint64 fees = 0;        // 수수료
    qint64 balance = 0;     // 잔액
    QDate completion;       // 완납일; invalid while anything is owed
    bool operator==(const CustomerTotals&) const = default;
};

// The totals of `lines` under `contract`.  완납일, once nothing is owed: the
// return date, else the partial-return date, else the latest payment date;
// none when the lines carry no payment date either.
CustomerTotals ComputeCustomerTotals(const QVector<ScheduleLineValues>& lines, const ContractAmounts& contract);

// The stored contract of a customer (number as stored), none when there is
// no such customer.  Throws DbError.
std::optional<ContractAmounts> ReadContract(DbConnection& db, const QString& customerNo,
                                            LedgerStatements* statements = nullptr);

// The contract from the columns first.. of the current row of `q`, selected
// as ContractColumns() lists them ("총금액, 월정액2, ...", each name after
// `prefix`, e.g. "c.").
ContractAmounts ContractFromRow(const DbStatement& q, int first);
QString ContractColumns(const QString& prefix);

// ReadContract that also locks the customer's row for the rest of the
// transaction on PostgreSQL (SQLite's transaction holds the write lock from
// its start): the contract cannot change before the transaction ends.
std::optional<ContractAmounts> ReadContractForUpdate(DbConnection& db, const QString& customerNo);

// Writes `totals` into the customer's row when its row version is
// `expectedVersion`, raising the version by one when `bumpVersion` (a write
// of its own) and leaving it when the caller's statement in the same
// transaction already did.  False when no row matched (another desk changed
// the customer, or there is none).  Throws DbError.
bool WriteCustomerTotals(DbConnection& db, const QString& customerNo, const CustomerTotals& totals,
                         qint64 expectedVersion, bool bumpVersion, LedgerStatements* statements = nullptr);

// The statement of WriteCustomerTotals() ("?" placeholders), for a caller
// that sends it as part of a larger statement, and its nine values bound
// from position `p` on (advanced past them): the totals, the version step,
// the customer's number and the expected row version.
QString CustomerTotalsUpdateSql();
void BindCustomerTotals(DbStatement& q, int& p, const QString& customerNo, const CustomerTotals& totals,
                        qint64 expectedVersion, bool bumpVersion);
