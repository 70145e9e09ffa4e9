#include "ledger/customer_stepping.h"

#include "core/db.h"

std::optional<SteppedCustomer> StepCustomerCursor(Query& cursor, const QString& typed, int direction) {
    if (typed.isEmpty() || cursor.isEmpty())
        return std::nullopt;
    const int here = qBound(0, cursor.at(), cursor.rowCount() - 1);
    int found = -1;
    for (int r = 0; r < cursor.rowCount() && found < 0; ++r) {
        cursor.seek(r);
        if (cursor.text("고객번호").startsWith(typed))
            found = r;
    }
    const int from = found >= 0 ? found : here;
    const int to = qBound(0, from + (direction < 0 ? -1 : 1), cursor.rowCount() - 1);
    cursor.seek(to);
    return SteppedCustomer{cursor.text("고객번호").trimmed(), cursor.text("사업장코드").trimmed()};
}

namespace {

void reopen(Query& cursor, const QString& sql, const QString& number) {
    cursor.sql(sql).open();
    for (int r = 0; r < cursor.rowCount(); ++r) {
        cursor.seek(r);
        if (cursor.text("고객번호").trimmed() == number)
            return;
    }
    cursor.first();
}

}  // namespace

void RefreshCustomerCursors(DbConnection&, Query& byNumber, Query& byName, const QString& currentNumber) {
    reopen(byNumber, "select 고객번호, 사업장코드 from 고객 order by 고객번호", currentNumber);
    reopen(byName, "select 고객명, 고객번호, 사업장코드 from 고객 order by 고객명, 고객번호", currentNumber);
}
