// Balances: the customers received in a period with their stored balance
// and, on request, the balance recomputed from their instalment rows, marked
// "이상" where the two differ.
#pragma once

#include "reports/report_filters.h"

#include <QDate>
#include <QString>
#include <QVector>

class DbConnection;

struct BalancesFilter {
    QDate from, to;
    QString companyCode, sellerCode;
    NumberRange numbers;
    bool withInstalmentBalance = false;
};

struct BalanceRow {
    QString receiptDate, customerNumber, customerName, sellerName, productName;
    qint64 total = 0, deposit = 0, collected = 0, balance = 0;
    qint64 instalmentBalance = 0;     // with withInstalmentBalance only
    bool differs = false;
};

struct BalancesResult {
    QVector<BalanceRow> rows;
    qint64 total = 0, deposit = 0, collected = 0, balance = 0;
};

// One statement: the customers with their instalment sums joined when asked
// for.  Throws DbError.
BalancesResult RunBalances(DbConnection& db, const BalancesFilter& filter);
// 12 columns, or 14 with the instalment balance (column 12) and the mark
// (column 13, "이상").
ReportTable BalancesTable(const BalancesResult& result, bool withInstalmentBalance);
