// The SMS target extraction: the customers who still owe on instalments due
// up to a reference day (the day before the form was opened) and whose
// latest such due date lies in a chosen range, optionally within a range of
// customer numbers; and the .xlsx files made of the list.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class DbConnection;

namespace payments {

struct ExtractionRange {
    QString fromPrefix, fromSequence;   // lower customer number (3 + 4)
    QString toPrefix, toSequence;       // upper customer number
    QDate dueFrom, dueTo;               // the range of the latest due date
    QDate reference;                    // instalments due up to this day count
};

struct ExtractionRow {
    QString name;
    QString customerNo;   // seven characters
    QString mobile;       // "'" + the number without "-" and "/"
    QString dueDate;      // yyyy-mm-dd
    qint64 owed = 0;
    bool hasMobile() const { return mobile.size() > 1; }
};

// One pass over the data server; customers owing nothing are left out.
QVector<ExtractionRow> ExtractSmsTargets(DbConnection& db, const ExtractionRange& range);

// The status line after a search: the rows of the old-data pass (O) and of
// the new-data pass (N).  The list is read once (a second pass over the
// same data would list every customer twice): its rows are the O rows and
// N is 0.
QString ExtractionStatusText(int oldRows, int newRows);

// The grid's eleven columns of a row (the hidden ones empty), and the titles.
QStringList ExtractionTitles();
QStringList ExtractionCells(const ExtractionRow& row);

// The rows as an .xlsx sheet, every cell a text.  `replaceEquals` turns
// every "=" into "-" (the two "엑셀 새시트로" entries); `firstRows` gives,
// per written row, the sheet row to write it in (from 0; empty: one after
// the other).  False with `error`.
bool WriteExtractionSheet(const QString& fileName, const QVector<QStringList>& rows, bool replaceEquals,
                          const QVector<int>& sheetRows, QString* error);

}  // namespace payments
