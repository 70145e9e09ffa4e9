// What the report pages share: the condition builder that keeps every typed
// value a bound parameter, the customer-number range, the codes taken from
// the pick lists, the mailing address and the NNN-NNNN number form, and the
// table a report hands to its page, printout and export.
#pragma once

#include "core/row_table.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class DbConnection;
class Query;

// Condition parts joined with "and"; each part names its own parameters.
class WhereClause {
public:
    void add(const QString& condition, const QVector<QPair<QString, QVariant>>& values = {});
    bool isEmpty() const { return parts_.isEmpty(); }
    // " where a and b" (or "" without parts); `keyword` " and " to append.
    QString text(const QString& keyword = " where ") const;
    void bindTo(Query& q) const;

private:
    QStringList parts_;
    QVector<QPair<QString, QVariant>> values_;
};

// The four edits of a customer-number range: from prefix and sequence, to
// prefix and sequence.  The bounds are exact: a lone prefix stands for its
// numbers "0000" to "9999"; equal ends select the numbers that begin with the
// typed text.  Numbers compare in code-point order on both engines.
struct NumberRange {
    QString fromPrefix, fromSequence, toPrefix, toSequence;
    bool isEmpty() const;
};
void AddNumberRange(WhereClause& where, const DbConnection& db, const QString& column,
                    const NumberRange& range, const QString& param = "num");

// The workplace code of a company line ("업체명 | 대표자 | 사업장코드"); empty
// for "모두" or a line without a code.
QString CompanyCodeOf(const QString& companyLine);
// The code of a pick-list item "name [code]"; empty for "모두".
QString ItemCodeOf(const QString& item);

// "1230001" → "123-0001"; other lengths unchanged.
QString CustomerNumberText(const QString& number);
// "123-0001" → "1230001".
QString CustomerNumberValue(const QString& shown);
// The mailing address chosen by 우송지 (column names of 고객, qualified by
// `alias` when given): "1" 주소1, "2" 주소2, anything else 주소3.
QString MailingAddressSql(const QString& alias = QString());
QString MailingChoice(const QString& mailTo, const QString& a1, const QString& a2, const QString& a3);

// One finished report: its column description and typed rows, the blank
// row and the totals row last (the totals row keeps its place when the rows
// are sorted).
using ReportTable = RowTable;
