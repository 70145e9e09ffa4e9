// The customers newly registered for CMS auto-debit: customers received in
// a period whose note carries the account marker "★(bank-account)", as rows
// of the bank's 22-column registration list, with the bank's code from
// Bank.txt; and the list's .xlsx exports.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class DbConnection;

namespace imports {

// Bank.txt of the share folder (the program folder when none is set).
QString BankListPath();
// The lines of the bank list that are not blank after trimming, in file
// order (UTF-8 or CP949).  False with the message naming the file when it
// cannot be read, is no regular file or is larger than 1 MiB.
bool LoadBankList(const QString& path, QStringList* lines, QString* error = nullptr);

// The marker of a note: the text after the first "★(" up to the next ")",
// split at its first "-": the bank name, and the account's digits.
bool ParseCmsMarker(const QString& note, QString* bank, QString* account);
// The code after "=" of the first line that contains the bank name and "=";
// the bank name itself when no line does.
QString BankCode(const QStringList& banks, const QString& bankName);

// Titles and display widths of the 22 columns.
const QStringList& RegistrantTitles();
const QVector<int>& RegistrantWidths();

// The rows of customers whose 접수일 lies in [from, to] (both inclusive) and
// whose note carries a marker; `progress(row, rows)` before each row.
// Throws DbError.
QVector<QStringList> SearchRegistrants(DbConnection& db, const QDate& from, const QDate& to, const QStringList& banks,
                                       const std::function<void(int, int)>& progress = {});

// Sorts by a column (월인출액 as its amount), ascending; descending when the
// rows already were in ascending order.  Equal keys keep the rest of the row
// as the tie.
void SortRegistrants(QVector<QStringList>& rows, int column);

// Exports: the title row and `rows`, each "=" written as "-" (the full and
// the selected-rows exports); or the rows as they stand at their own sheet
// rows (`firstSheetRow`, from 1) with no title row (the copy of the whole
// selection).  False with *error when the file cannot be written.
bool ExportRegistrants(const QString& fileName, const QVector<QStringList>& rows, QString* error);
bool ExportRegistrantsAt(const QString& fileName, const QVector<QStringList>& rows, int firstSheetRow,
                         QString* error);

}  // namespace imports
