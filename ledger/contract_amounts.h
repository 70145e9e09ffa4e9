// The contract amounts of a customer that decide what is owed
// (customer_totals.h computes the totals from them).
#pragma once

#include <QDate>
#include <QtGlobal>

// The contract amounts that decide what is owed.
struct ContractAmounts {
    qint64 total = 0;             // 총금액
    qint64 initialDiscount = 0;   // 초기할인 (stored as 월정액2)
    qint64 downPayment = 0;       // 계약금
    qint64 partialReturn = 0;     // 반반입액
    qint64 returned = 0;          // 반입액: the balance a full return took back
    QDate returnDate;             // 반입일
    QDate partialReturnDate;      // 반반입일

    // 할부원금
    qint64 principal() const { return total - initialDiscount - downPayment - partialReturn; }
};
