// Returns (반입) and double returns (반반입): the customers whose sale came
// back in a period, with their extra products and the amount totals.
#pragma once

#include "reports/report_filters.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>

class DbConnection;

struct ReturnsFilter {
    bool doubleReturns = false;
    QDate from, to;
    QString companyCode, sellerCode, canvasserCode;
    NumberRange numbers;
};

struct ReturnRow {
    QString date;                  // 반입일 or 반반입일
    QString saleDate, customerNumber, customerName, productName, extraProducts, address, sellerName, canvasser;
    // returns: total = 총금액 - 반반입액; double returns: 계약금 + 수금액 + 잔액 + 할인액 + 반반입액
    qint64 total = 0, deposit = 0, collected = 0, initialDiscount = 0, balance = 0, discount = 0,
           doubleReturnAmount = 0;
};

struct ReturnsResult {
    QVector<ReturnRow> rows;
    ReturnRow sums;
};

// Two statements: the customers, and the extra products of all of them.
// `progress` (may be empty) hears the number of rows read after each row.
// Throws DbError.
ReturnsResult RunReturns(DbConnection& db, const ReturnsFilter& filter,
                         const std::function<void(int rowsRead)>& progress = {});
// The progress text while the rows are read: "조회 중입니다." with one to
// eight dots, one more for every 20 rows.
QString ReturnsProgressText(int rowsRead);
ReportTable ReturnsTable(const ReturnsResult& result, bool doubleReturns);
