#include "ledger/schedule_grid.h"

#include "core/helpers.h"

#include <charconv>

namespace sched {

QString ColumnName(int column) {
    static const char* const names[ColumnCount] = {"회수", "예정일", "금액", "납부일자", "정리일자",
                                                  "납부금액", "할인", "추가", "수금자", "수금자코드",
                                                  "수수료", "납부", "마감"};
    if (column < 0 || column >= ColumnCount)
        return QString::number(column);
    return QString::fromUtf8(names[column]);
}

TextGrid MakeGrid() { return TextGrid(ColumnCount, 1); }

QStringList EntryHeader() {
    return {QString(), "예정일", "금  액", "납부일자", "정리일자", "납부금액", "할  인", "추   가", "수금자",
            QString(), "수수료", "납부", "마감"};
}

bool ParseAmount(QStringView text, qint64* value) {
    // Fast path for the Latin-1 texts the grid holds; anything else goes the
    // general way so that both always agree.
    char buf[40];
    int n = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == ',')
            continue;
        if (u > 0x7f || n >= int(sizeof buf))
            return TryAmountValue(text.toString(), value);
        buf[n++] = char(u);
    }
    int b = 0, e = n;
    auto space = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
    while (b < e && space(buf[b]))
        ++b;
    while (e > b && space(buf[e - 1]))
        --e;
    if (b == e) {
        if (value)
            *value = 0;
        return true;
    }
    if (buf[b] == '+')
        ++b;
    qint64 v = 0;
    auto r = std::from_chars(buf + b, buf + e, v);
    if (r.ec != std::errc() || r.ptr != buf + e || b == e)
        return false;
    if (value)
        *value = v;
    return true;
}

QString FormatWon(qint64 value) {
    char16_t buf[32];
    int i = 32;
    const bool negative = value < 0;
    quint64 m = negative ? quint64(-(value + 1)) + 1 : quint64(value);
    int digits = 0;
    do {
        if (digits && digits % 3 == 0)
            buf[--i] = u',';
        buf[--i] = char16_t(u'0' + m % 10);
        m /= 10;
        ++digits;
    } while (m);
    if (negative)
        buf[--i] = u'-';
    return QString(reinterpret_cast<const QChar*>(buf + i), 32 - i);
}

QString AmountTooLargeMessage(int row, int column) {
    return QString("%1번째 줄의 %2 칸: %3.").arg(row).arg(ColumnName(column), AmountBoundText());
}

QString NotAmountMessage(int row, int column, const QString& text) {
    return QString("%1번째 줄의 %2 칸 \"%3\"은(는) 금액이 아닙니다.").arg(row).arg(ColumnName(column), text.trimmed());
}

QString NotDateMessage(int row, int column, const QString& text) {
    return QString("%1번째 줄의 %2 칸 \"%3\"은(는) 날짜(yyyy-mm-dd)가 아닙니다.")
        .arg(row)
        .arg(ColumnName(column), text.trimmed());
}

qint64 AmountAt(const TextGrid& grid, int row, int column) {
    qint64 v = 0;
    const QString& t = grid.cell(row, column);
    if (!ParseAmount(t, &v))
        throw LedgerInputError(NotAmountMessage(row, column, t));
    return v;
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
    return (!paid.isEmpty() && paid != "0") || IsTrue(grid.cell(row, PaidMark));
}

QDate OneMonthAfter(const QDate& date) { return MonthsAfter(date, 1); }

}  // namespace sched
