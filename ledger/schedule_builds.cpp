// The schedule builds and returns of the contract sheet: each rebuilds or
// cuts the lines of the schedule grid from the sheet's cells.  Whatever the
// build, the last unpaid line takes what the other unpaid lines leave of the
// balance being spread, so the lines always add up to it.
#include "core/helpers.h"
#include "core/won.h"
#include "ledger/contract_sheet.h"
#include "ledger/schedule_grid.h"

using namespace sheet;
using namespace sched;

namespace {

qint64 cutToHundreds(qint64 v) { return v - v % 100; }

void setLineCount(TextGrid& g, qint64 lines) { g.setRowCount(int(std::max<qint64>(lines, 0)) + 1); }

QString pad14(qint64 v) { return Won(v).padded(14); }

bool zeroText(const QString& t) {
    const QString s = t.trimmed();
    return s.isEmpty() || s == "0";
}

}  // namespace

// Enter on a complete collection day: the paid lines are kept as lines
// 1..K, the balance is spread over the other 할부개월 − K lines from the
// collection day on.
SheetStep ContractSheet::buildFromCollectionDay(TextGrid& schedule) {
    const Saved before = save(schedule);
    try {
        const QDate day = dateCell(CollectionDay);
        const qint64 months = monthsForSpread();
        const qint64 balance = amount(Balance);
        QVector<QStringList> kept;
        for (int r = 1; r < schedule.rowCount(); ++r)
            if (IsPaidLine(schedule, r))
                kept.append(schedule.row(r));
        const qint64 k = kept.size();
        const qint64 left = months - k;
        if (left <= 0)
            throw LedgerInputError(MonthsMissingText());
        const qint64 monthly = cutToHundreds(balance / left);
        setText(Monthly, Won(monthly).text());
        setLineCount(schedule, 0);
        setLineCount(schedule, months);
        for (int n = 1; n <= k; ++n) {
            schedule.setRow(n, kept[n - 1]);
            schedule(n, No) = QString::number(n);
        }
        for (qint64 n = k + 1; n <= months; ++n) {
            const int r = int(n);
            schedule(r, No) = QString::number(n);
            schedule(r, Amount) = Won(n == months ? balance - monthly * (left - 1) : monthly).text();
            schedule(r, Due) = DateText(MonthsAfter(day, int(n - 1 - k)));
        }
        SheetStep s = SheetStep::go(SheetStep::Next::MoveDown);
        s.scheduleChanged = true;
        return s;
    } catch (const LedgerInputError& e) {
        restore(before, schedule);
        return SheetStep::refused(e.result());
    }
}

// Lines 1..months: paid lines stay as they are; every unpaid line n gets
// 회수 n, `monthly` and the due date n − 1 months after the collection day;
// the last unpaid line takes the rest of 잔액.  Lines beyond `months` are
// dropped unless they carry a payment.
void ContractSheet::rewriteUnpaidLines(TextGrid& schedule, qint64 months, qint64 monthly, const QDate& day) {
    const qint64 balance = amount(Balance);
    // When every line within 할부개월 is paid while money is still owed (the
    // remainder of a split line stands below them), the first unpaid line
    // below is kept to carry the balance, so that nothing owed is dropped.
    bool unpaidWithin = false;
    for (int r = 1; r < schedule.rowCount() && r <= months && !unpaidWithin; ++r)
        unpaidWithin = !IsPaidLine(schedule, r);
    int carrier = -1;
    if (!unpaidWithin && balance != 0 && schedule.rowCount() > months + 1)
        for (int r = int(months) + 1; r < schedule.rowCount() && carrier < 0; ++r)
            if (!IsPaidLine(schedule, r))
                carrier = r;
    for (int r = schedule.rowCount() - 1; r > months; --r)
        if (!IsPaidLine(schedule, r) && r != carrier) {
            schedule.removeRow(r);
            if (r < carrier)
                --carrier;
        }
    if (schedule.rowCount() < months + 1)
        setLineCount(schedule, months);
    QVector<int> unpaid;
    for (int r = 1; r <= months; ++r)
        if (!IsPaidLine(schedule, r))
            unpaid.append(r);
    if (carrier > 0)
        unpaid.append(carrier);
    for (int i = 0; i < unpaid.size(); ++i) {
        const int r = unpaid[i];
        const bool last = i == unpaid.size() - 1;
        schedule(r, No) = QString::number(r);
        schedule(r, Amount) = Won(last ? balance - monthly * (unpaid.size() - 1) : monthly).text();
        schedule(r, Due) = DateText(MonthsAfter(day, r - 1));
    }
}

SheetStep ContractSheet::buildFromDatePicker(TextGrid& schedule) {
    const Saved before = save(schedule);
    try {
        const QDate day = dateCell(CollectionDay);
        const qint64 months = monthsForSpread();
        rewriteUnpaidLines(schedule, months, amount(Monthly), day);
        SheetStep s = SheetStep::go(SheetStep::Next::GoTo, CollectorName);
        s.scheduleChanged = true;
        return s;
    } catch (const LedgerInputError& e) {
        restore(before, schedule);
        return SheetStep::refused(e.result());
    }
}

SheetStep ContractSheet::rebuildAfterProductRemoval(TextGrid& schedule) {
    const Saved before = save(schedule);
    try {
        const QDate day = dateCell(CollectionDay);
        const qint64 months = monthsForSpread();
        rewriteUnpaidLines(schedule, months, amount(Monthly), day);
        completionWhenPaidOff();
        SheetStep s;   // the cursor stays on 추가품명
        s.scheduleChanged = true;
        return s;
    } catch (const LedgerInputError& e) {
        restore(before, schedule);
        return SheetStep::refused(e.result());
    }
}

SheetStep ContractSheet::respread(TextGrid& schedule, const LedgerAsker& ask) {
    const Saved before = save(schedule);
    try {
        const qint64 m = monthsForSpread();
        int lastPaid = 1;
        for (int r = schedule.rowCount() - 1; r >= 1; --r)
            if (IsTrue(schedule.cell(r, PaidMark))) {
                lastPaid = r;
                break;
            }
        setText(Months, Won(m).text());
        if (m < lastPaid) {
            const QString q = QString("잔액이 있을 때는 할부개월이 이미 납부한 개월인 %1보다 큰 수여야 합니다.\r\n"
                                      "그래도 강제로 수정하시겠습니까?\r\n"
                                      "[예]: 강제수정.\r\n"
                                      "[아니요]: 할부원금만 정정.\r\n"
                                      "[취소]: 중지.")
                                  .arg(lastPaid);
            const LedgerAnswer a = ask ? ask({q, ProgramCaption(), true}) : LedgerAnswer::Cancel;
            if (a == LedgerAnswer::Cancel) {
                restore(before, schedule);
                return {};
            }
            setText(Principal, Won(amount(Collected) + amount(Discounts) + amount(Balance) + amount(Extras)).text());
            if (a == LedgerAnswer::No)
                return {};
        }
        // the unbroken run of paid lines from line 1
        qint64 q = 0, r0 = 0;
        int k = 0;
        for (int r = 1; r < schedule.rowCount() && IsPaidLine(schedule, r); ++r, ++k) {
            q += AmountAt(schedule, r, Paid) + AmountAt(schedule, r, Discount) + AmountAt(schedule, r, Extra);
            const QString no = schedule.cell(r, No).trimmed();
            bool ok = no.isEmpty();
            r0 = no.isEmpty() ? 0 : no.toLongLong(&ok);
            if (!ok)
                throw LedgerInputError(QString("%1번째 줄의 회수 \"%2\"은(는) 숫자가 아닙니다.").arg(r).arg(no));
        }
        const qint64 left = m - r0;
        if (left <= 0)
            throw LedgerInputError(MonthsMissingText());
        const qint64 monthly = cutToHundreds((amount(Principal) - q) / left);
        setText(Monthly, Won(monthly).text());
        if (text(PartialReturnAmount).isEmpty())
            setText(PartialReturnAmount, "0");
        const qint64 balance = balanceByRule();
        setText(Balance, Won(balance).text());
        const QDate day = dateCell(CollectionDay);
        // Even a forced cut keeps every line that carries money: a payment,
        // a discount, an extra or a fee recorded there is never dropped.
        int lastWithMoney = 0;
        for (int r = schedule.rowCount() - 1; r >= 1 && !lastWithMoney; --r)
            if (AmountAt(schedule, r, Paid) || AmountAt(schedule, r, Discount) || AmountAt(schedule, r, Extra) ||
                AmountAt(schedule, r, Fee))
                lastWithMoney = r;
        setLineCount(schedule, std::max<qint64>(m - r0 + k, lastWithMoney));
        int lastUnpaid = 0;
        for (int r = schedule.rowCount() - 1; r >= 1 && !lastUnpaid; --r)
            if (!IsPaidLine(schedule, r))
                lastUnpaid = r;
        qint64 no = r0, given = 0;
        for (int r = 1; r < schedule.rowCount(); ++r) {
            if (IsPaidLine(schedule, r))
                continue;
            ++no;
            const qint64 a = r == lastUnpaid ? balance - given : monthly;
            given += monthly;
            schedule(r, No) = QString::number(no);
            schedule(r, Amount) = Won(a).text();
            schedule(r, Paid) = "0";
            schedule(r, Discount) = "0";
            schedule(r, Extra) = "0";
            schedule(r, Fee) = "0";
            schedule(r, Due) = DateText(MonthsAfter(day, int(no - 1)));
        }
        completionWhenPaidOff();
        SheetStep s = SheetStep::go(SheetStep::Next::FocusSaveOrModify, Monthly);
        s.scheduleChanged = true;
        return s;
    } catch (const LedgerInputError& e) {
        restore(before, schedule);
        return SheetStep::refused(e.result());
    }
}

SheetStep ContractSheet::partialReturn(TextGrid& schedule) {
    const Saved before = save(schedule);
    try {
        const qint64 partial = amount(PartialReturnAmount);
        const qint64 total = amount(Total);
        setText(PartialReturnAmount, Won(partial).text());
        qint64 principal = 0;
        if (!text(ReturnDate).isEmpty()) {
            setText(Principal, "0");
            setText(Balance, "0");
        } else {
            principal = principalByRule();
            setText(Principal, Won(principal).text());
            setText(Balance, Won(balanceByRule()).text());
        }
        if (const auto balance = Won::Parse(text(Balance), Won::Empty::Zero); balance && balance->isZero()) {
            if (total == partial) {
                SheetStep s = SheetStep::go(SheetStep::Next::GoTo, PartialReturnAmount);
                s.result = Result::refused("총금액과 반반입액이 같을 수 없습니다", ProgramCaption());
                return s;
            }
            setText(CompletionDate, text(PartialReturnDate));
            int f = schedule.rowCount();
            for (int r = 1; r < schedule.rowCount(); ++r)
                if (schedule.cell(r, PaidMark) == FalseText()) {
                    f = r;
                    break;
                }
            if (f > 1) {
                const QDate day = dateCell(CollectionDay);
                const qint64 months = f - 1;
                const qint64 monthly = cutToHundreds(principal / months);
                setText(Months, QString::number(months));
                setText(Monthly, Won(monthly).text());
                setLineCount(schedule, months);
                for (int n = 1; n <= months; ++n) {
                    schedule(n, No) = QString::number(n);
                    schedule(n, Due) = DateText(MonthsAfter(day, n - 1));
                    if (!IsTrue(schedule.cell(n, PaidMark)))
                        schedule(n, Amount) =
                            Won(n == months ? principal - (months - 1) * monthly : monthly).text();
                }
            }
        }
        SheetStep s = SheetStep::go(SheetStep::Next::GoTo, Months);
        s.scheduleChanged = true;
        return s;
    } catch (const LedgerInputError& e) {
        restore(before, schedule);
        return SheetStep::refused(e.result());
    }
}

// The whole sale returned: the balance becomes the return amount; the lines
// from the first one without payment on are dropped (a line further down
// that carries a payment stays), the others are closed.
SheetStep ContractSheet::fullReturnOnEnter(TextGrid& schedule, bool leaving) {
    setText(CompletionDate, text(ReturnDate));
    txtBI = text(Balance);
    setText(Balance, pad14(0));
    int cut = schedule.rowCount();
    for (int r = 1; r < schedule.rowCount(); ++r)
        if (schedule.cell(r, Paid).trimmed() == "0") {
            cut = r;
            break;
        }
    for (int r = schedule.rowCount() - 1; r >= 1; --r) {
        const QString paid = schedule.cell(r, Paid).trimmed();
        const bool payment = !paid.isEmpty() && paid != "0";
        if (r >= cut && !payment)
            DeleteGridRow(schedule, r);
        else
            schedule(r, Closed) = TrueText();
    }
    SheetStep s = leaving ? SheetStep{} : SheetStep::go(SheetStep::Next::FocusModify);
    s.scheduleChanged = true;
    return s;
}

SheetStep ContractSheet::fullReturnByArrow(TextGrid& schedule) {
    txtBI = text(Balance);
    setText(Balance, pad14(0));
    completionWhenPaidOff();
    for (int r = 1; r < schedule.rowCount(); ++r)
        schedule(r, PaidMark) = TrueText();
    SheetStep s = SheetStep::go(SheetStep::Next::FocusModify);
    s.scheduleChanged = true;
    return s;
}

SheetStep ContractSheet::returnAmountOnly() {
    txtBI = zeroText(text(PartialReturnAmount)) ? text(Total) : text(Principal);
    setText(Balance, pad14(0));
    completionWhenPaidOff();
    return {};
}
