// The schedule grid: one customer's instalment lines as a 13-column text
// grid.  Row 0 is the header; rows 1.. hold one line each.  Amounts are
// "#,#0", dates "yyyy-mm-dd", the two marks "True" or "False".  Several lines
// may share one 회수 (a split instalment, a fee line).
#pragma once

#include "core/text_grid.h"
#include "ledger/ledger_result.h"

#include <QDate>
#include <QString>
#include <QStringView>

namespace sched {

enum Column : int {
    No = 0,            // 회수
    Due = 1,           // 예정일
    Amount = 2,        // 금액
    PaidDate = 3,      // 납부일자
    PostDate = 4,      // 정리일자
    Paid = 5,          // 납부금액
    Discount = 6,      // 할인
    Extra = 7,         // 추가
    Collector = 8,     // 수금자 (name)
    CollectorCode = 9, // 수금자코드
    Fee = 10,          // 수수료
    PaidMark = 11,     // 납부
    Closed = 12,       // 마감
    ColumnCount = 13,
};

// The column's name as the messages show it.
QString ColumnName(int column);

// An empty schedule grid (header and no data row).
TextGrid MakeGrid();
// The header texts of the entry screen's grid.
QStringList EntryHeader();

inline const QString& TrueText() {
    static const QString t = QStringLiteral("True");
    return t;
}
inline const QString& FalseText() {
    static const QString f = QStringLiteral("False");
    return f;
}
inline bool IsTrue(const QString& mark) { return mark == TrueText(); }

// Amount and date cells of a grid line; on a text that is not an amount (or
// not a date) they throw LedgerInputError naming the line and the column.
qint64 AmountAt(const TextGrid& grid, int row, int column);
// Empty → invalid date; a text that is not "yyyy-mm-dd" throws.
QDate DateAt(const TextGrid& grid, int row, int column);
QString NotAmountMessage(int row, int column, const QString& text);
QString NotDateMessage(int row, int column, const QString& text);
// A typed amount above kMaxAmount, named by line and column.
QString AmountTooLargeMessage(int row, int column);

// A paid line as the schedule builds see it: 납부금액 neither empty nor "0"
// after trimming, or 납부 "True".
bool IsPaidLine(const TextGrid& grid, int row);

// The day one month after `date` by the due-date rule (the day kept, clamped
// to 28 in February and from 31 to 30 in 30-day months).
QDate OneMonthAfter(const QDate& date);

}  // namespace sched
