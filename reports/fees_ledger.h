// The fee report (payments settled in a period with the fee each carried,
// optionally with the failed collections) and the customer ledger (per
// customer every instalment in groups of four columns, or the latest
// payment), both as banded tables.
#pragma once

#include "reports/banded_table.h"
#include "reports/discounts_income.h"
#include "reports/report_filters.h"

#include <QDate>
#include <QString>

class DbConnection;

struct FeeFilter {
    QDate from, to;
    QString companyCode;
    NumberRange numbers;
    QString collectorCode;            // empty for every kind
    bool withFailed = false;          // 수금불능 rows, for every kind or "0000"
};

// Throws DbError.
BandedTable RunFees(DbConnection& db, const FeeFilter& filter, const QVector<CollectionKind>& kinds);

struct LedgerFilter {
    QString sellerCode, productCode;
    bool byReceiptDate = true;
    QDate from, to;
    NumberRange numbers;
    // True when nothing narrows the ledger: every customer would be read.
    bool isUnbounded() const;
};
// How many customers the ledger would list (asked before an unbounded run).
qint64 CountLedgerCustomers(DbConnection& db, const LedgerFilter& filter);
// "할부내역보기": one row per customer, its instalments in groups of four
// columns ("예정일(회수)", amount, paid on, paid) after the customer band;
// at least `minGroups` groups, so that a wider earlier run keeps its columns.
BandedTable RunLedgerInstalments(DbConnection& db, const LedgerFilter& filter, int minGroups = 1);
// "최근납부보기": per customer the instalments of its latest payment date,
// or one row with no payment.
BandedTable RunLedgerRecent(DbConnection& db, const LedgerFilter& filter);
