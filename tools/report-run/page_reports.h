// The reports of the report window's list pages for report-run: sales by
// seller, advances, regions, returns, balances, discounts, income, calls,
// fees and the customer ledger, each printed as its grid's rows.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class DbConnection;

// The options that take no value.
QStringList PageReportFlags();
// The names this file knows, for the usage text.
QString PageReportUsage();
// Runs the named report and prints its rows; false when the name is not one
// of these reports.  A bad option value sets `error`.  Throws DbError.
bool RunPageReport(DbConnection& db, const QString& name, const QHash<QString, QString>& options,
                   const std::function<void(const QStringList&)>& print, QString* error);
