// The courier-new list of the customer entry screen (side tab "택배 신규
// 목록", grid sgHTH): the customers that a courier file created and nobody has
// completed yet (총금액 0), and the row bookkeeping of completing them one
// after another.
#pragma once

#include "core/text_grid.h"
#include "ledger/customer_loader.h"

#include <QString>
#include <QVector>
#include <optional>

class DbConnection;

namespace courier {

enum Column : int {
    No = 0,             // row number 1, 2, ...
    Number = 1,         // "123-0001"
    Name = 2,           // 고객명
    Address = 3,        // the address that 우송지's first digit names
    Workplace = 4,      // 직장명
    Mobile = 5,         // 휴대폰 (hidden)
    Note = 6,           // 참고
    RegisteredMail = 7, // 등기번호
    MailTo = 8,         // 우송지 (hidden)
    CanvasserCode = 9,  // 섭외자코드 (hidden)
    Zip = 10,           // postal code of the address shown (hidden)
    AreaCode = 11,      // its telephone area code (hidden)
    Phone = 12,         // its telephone number (hidden)
    ColumnCount = 13,
};

const QStringList& Header();
const QVector<int>& Widths();

// The list with its header and one blank row.
TextGrid EmptyList();

// Every customer whose 총금액 is 0, by number, in the layout above; the
// blank row when there is none.  Throws DbError.
TextGrid LoadList(DbConnection& db);

// The first data row whose number (column 1) is the number, stored or shown;
// -1 when none.
int FindRow(const TextGrid& list, const QString& number);

// Removes data row `row` (the list keeps one blank row at least) and numbers
// column 0 of the remaining rows 1, 2, 3 ... again.
void RemoveRow(TextGrid& list, int row);

// The row that becomes current after row `removed` left the list: the row
// that moved into its place, or the new last row.
int RowAfterRemoval(const TextGrid& list, int removed);

bool IsBlankRow(const TextGrid& list, int row);

// The customer of a list row, read whole from the database: completing a
// customer rewrites every column of its row, so the form must hold the stored
// row and its row version, not only the cells the list carries.  None for the
// blank row and for a customer that no longer exists.  Throws DbError.
std::optional<CustomerRecord> LoadRowCustomer(DbConnection& db, const TextGrid& list, int row);

}  // namespace courier
