// Stepping through customers with the frame's shared cursors (qryCode by
// number, qryName by name, each with 고객번호 and 사업장코드), and refreshing
// those cursors after this desk added or removed a customer.
#pragma once

#include <QString>
#include <optional>

class DbConnection;
class Query;

struct SteppedCustomer {
    QString number;      // 고객번호
    QString officeCode;  // 사업장코드
};

// Finds the first row whose 고객번호 begins with `typed` (the cursor stays
// where it was when none does), moves one row down (+1) or up (−1), staying on
// the last or first row at the ends, and returns that row.  Nothing for an
// empty text or an empty cursor.
std::optional<SteppedCustomer> StepCustomerCursor(Query& cursor, const QString& typed, int direction);

// Reopens the two cursors with the customers as they are now, each on the row
// of `currentNumber` (or its first row when that number is gone).
void RefreshCustomerCursors(DbConnection& db, Query& byNumber, Query& byName, const QString& currentNumber);
