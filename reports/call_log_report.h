// The call log report: the calls logged with customers in a period, for one
// consultant, a range of customer numbers and promised payment dates.
#pragma once

#include "reports/report_filters.h"

#include <QDate>
#include <QString>
#include <QVector>

class DbConnection;

struct CallLogFilter {
    QDate from, to;
    QString companyCode, consultantCode;
    NumberRange numbers;
    bool byPromise = false;
    QDate promiseFrom, promiseTo;
};

struct CallLogRow {
    QString customerNumber, customerName, callDate, callTime, text, promiseDate, consultant;
};

QVector<CallLogRow> RunCallLog(DbConnection& db, const CallLogFilter& filter);
// 9 columns, no totals row (every data row sorts).
ReportTable CallLogTable(const QVector<CallLogRow>& rows);
