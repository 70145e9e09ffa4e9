/*
 * Reads amounts and dates out of the schedule grid's text cells; a reader that meets bad text
 * throws LedgerInputError with a message built here from the row, the column's name and the text.
 */
#include "ledger/schedule_grid.h"

#include "core/helpers.h"

namespace sched {

QString ColumnName(int column) {
    // Indexed by Column, so the order must follow that enum.
    static const char* const names[ColumnCount] = {"회수", "예정일", "금액", "납부일자", "정리일자",
                                                  "납부금액", "할인", "추가", "수금자", "수금자코드",
                                                  "수수료", "납부", "마감"};
    // An out-of-range column gives its number as text, 13 giving "13".
    if (column < 0 || column >= ColumnCount)
        return QString::number(column);
    return QString::fromUtf8(names[column]);
}

TextGrid MakeGrid() { return TextGrid(ColumnCount, 1); }

QStringList EntryHeader() {
    return {QString(), "예정일", "금  액", "납부일자", "정리일자", "납부금액", "할  인", "추   가", "수금자",
            QString(), "수수료", "납부", "마감"};
}

QString AmountTooLargeMessage(int row, int column) {
    return QString("%1번째 줄의 %2 칸: %3.").arg(row).arg(ColumnName(column), AmountBoundText());
}

QString NotAmountMessage(int row, int column, const QString& text) {
    // The two-string arg() fills %2 and %3 in one pass, so a "%3" typed in the cell is shown as
    // typed.
    return QString("%1번째 줄의 %2 칸 \"%3\"은(는) 금액이 아닙니다.").arg(row).arg(ColumnName(column), text.trimmed());
}

QString NotDateMessage(int row, int column, const QString& text) {
    return QString("%1번째 줄의 %2 칸 \"%3\"은(는) 날짜(yyyy-mm-dd)가 아닙니다.")
        .arg(row)
        .arg(ColumnName(column), text.trimmed());
}

qint64 AmountAt(const TextGrid& grid, int row, int column) {
    const QString& t = grid.cell(row, column);
    // An empty cell counts as 0 and does not throw.
    const auto amount = Won::Parse(t, Won::Empty::Zero);
    if (!amount)
        throw LedgerInputError(NotAmountMessage(row, column, t));
    return amount->value();
}

QDate DateAt(const TextGrid& grid, int row, int column) {
    const QString& t = grid.cell(row, column);
    if (t.trimmed().isEmpty())
        return QDate();
    QDate d = TextDate(t);
    if (!d.isValid())
        throw LedgerInputError(NotDateMessage(row, column, t));
    return d;
}

bool IsPaidLine(const TextGrid& grid, int row) {
    const QString paid = grid.cell(row, Paid).trimmed();
    // The comparison is textual: " 0 " is unpaid, but "00" counts as paid; the mark is not
    // trimmed.
    return (!paid.isEmpty() && paid != "0") || IsTrue(grid.cell(row, PaidMark));
}

QDate OneMonthAfter(const QDate& date) { return MonthsAfter(date, 1); }

}  // namespace sched
