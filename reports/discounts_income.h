// Discounts and income: the instalment rows settled in a period, those paid
// with a discount, and every payment with its collection kind.
#pragma once

#include "reports/report_filters.h"

#include <QDate>
#include <QString>
#include <QVector>

class DbConnection;

// A collection kind as the lists show it: code, name and the collector code
// of its 담당 row ("코드 - 명칭[담당코드]").
struct CollectionKind {
    QString code, name, collectorCode;
    QString item() const { return code + " - " + name + "[" + collectorCode + "]"; }
};
QVector<CollectionKind> CollectionKinds(DbConnection& db);
// The name of the first kind whose collector code equals `collector`.
QString CollectionKindName(const QVector<CollectionKind>& kinds, const QString& collector);

struct DiscountsFilter {
    QDate from, to;
    QString companyCode;
};
struct DiscountRow {
    QString settledOn, customerNumber, customerName;
    qint64 total = 0, collected = 0, discount = 0, balance = 0;
};
struct DiscountsResult {
    QVector<DiscountRow> rows;
    DiscountRow sums;
};
DiscountsResult RunDiscounts(DbConnection& db, const DiscountsFilter& filter);
ReportTable DiscountsTable(const DiscountsResult& result);

struct IncomeFilter {
    QDate from, to;
    QString companyCode;
    NumberRange numbers;
    QString collectorCode;        // empty for every kind
};
struct IncomeRow {
    QString customerNumber, customerName, paidOn, settledOn, kindName, payerNumber;
    qint64 income = 0;            // 납부금액 + 수수료
    qint64 total = 0, balance = 0;
};
struct IncomeResult {
    QVector<IncomeRow> rows;      // rows paid with 0 left out
    qint64 income = 0;
};
IncomeResult RunIncome(DbConnection& db, const IncomeFilter& filter, const QVector<CollectionKind>& kinds);
ReportTable IncomeTable(const IncomeResult& result);
