/*
 * Holds the contract form as a grid of text cells and applies the amount, date and return rules
 * when a cell is confirmed, left or passed with an arrow key. The cell text is the state: each
 * rule parses the cells it needs, computes, and writes text back, and txtBI keeps the returned
 * amount beside the grid. A handler answers with a SheetStep that tells the screen where to go
 * next, and may also change the schedule grid passed to it. The handlers that catch
 * LedgerInputError save the sheet and schedule first and restore both, so a refused entry leaves
 * no partial change. The balance must be written before the zero-balance rule runs, because that
 * rule reads the cell.
 */
#include "ledger/contract_sheet.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "ledger/schedule_grid.h"

using namespace sheet;

namespace {

// One row per caption block and one entry per grid row; kCaptionColumns gives the grid column in
// which each block is drawn. SheetCaption uses the same table to name cells in messages.
const char* const kCaptions[4][6] = {
    {"판 매 일", "접 수 일", "수 금 일", "수 금 자", "완 납 일", "반 입 일"},
    {"판 매 자", "추가판매자", "섭외자", "품    명", "추가품명", "반반입일"},
    {"총 금 액", "초기할인", "계 약 금", "할부원금", "할부개월", "월 정 액"},
    {"수 금 액", "할 인 액", "잔    액", "추    가", "연 체 액", "일시불금"},
};
const int kCaptionColumns[4] = {0, 2, 5, 7};

// Row 3 of this column holds the collector's name, not a date. 반반입일 lies in another block, so
// enter() handles it separately.
bool isDateCell(SheetCell c) { return c.column == 1 && c.row != 3; }

QString pad14(qint64 v) { return Won(v).padded(14); }

// Works on the text, so an empty cell counts as zero and padding does not matter, while text that
// is not a number counts as not zero instead of raising an error.
bool zeroText(const QString& t) {
    const QString s = t.trimmed();
    return s.isEmpty() || s == "0";
}

}  // namespace

ContractSheet::ContractSheet() : cells_(10, 6) { clear(); }

// Replacing the grid drops every old value at once, so the captions have to be written again.
void ContractSheet::clear() {
    cells_ = TextGrid(10, 6);
    for (int k = 0; k < 4; ++k)
        for (int r = 0; r < 6; ++r)
            cells_.setCell(r, kCaptionColumns[k], QString::fromUtf8(kCaptions[k][r]));
    setText(Balance, "0");
    setText(ReceiptDate, TodayText());
    txtBI = "0";
}

// Value columns share the caption block to their left. 반반입액 is tested first because it has no
// entry in the caption table; a cell outside the blocks is named by its column and row.
QString SheetCaption(SheetCell c) {
    if (c == PartialReturnAmount)
        return QStringLiteral("반반입액");
    int k = -1;
    switch (c.column) {
    case 0: case 1: case 9: k = 0; break;
    case 2: case 3: case 4: k = 1; break;
    case 5: case 6: k = 2; break;
    case 7: case 8: k = 3; break;
    default: break;
    }
    if (k < 0 || c.row < 0 || c.row > 5)
        return QString("(%1,%2)").arg(c.column).arg(c.row);
    return QString::fromUtf8(kCaptions[k][c.row]).simplified();
}

QString SheetCellName(SheetCell c) { return SheetCaption(c).remove(' '); }

// An empty cell reads as 0. Text that does not parse, or an amount out of bounds, throws with the
// cell's caption, so callers never compute with a doubtful value.
qint64 SheetAmount(const TextGrid& cells, SheetCell c, SheetCaptionOf caption) {
    const QString& t = cells.cell(c.row, c.column);
    const auto v = Won::Parse(t, Won::Empty::Zero);
    if (!v)
        throw LedgerInputError(QString("%1 칸의 \"%2\"은(는) 금액이 아닙니다.").arg(caption(c), t.trimmed()));
    if (!v->inBound())
        throw LedgerInputError(QString("%1 칸: %2.").arg(caption(c), AmountBoundText()));
    return v->value();
}

ContractAmounts SheetContract(const TextGrid& cells, const QString& txtBI, SheetCaptionOf caption) {
    auto date = [&](SheetCell c) { return TextDate(NormalizeDate(cells.cell(c.row, c.column).trimmed())); };
    ContractAmounts k;
    k.total = SheetAmount(cells, Total, caption);
    k.initialDiscount = SheetAmount(cells, InitialDiscount, caption);
    k.downPayment = SheetAmount(cells, DownPayment, caption);
    k.partialReturn = SheetAmount(cells, PartialReturnAmount, caption);
    k.returnDate = date(ReturnDate);
    k.partialReturnDate = date(PartialReturnDate);
    // The returned amount counts only together with a valid return date. Without one it stays 0,
    // and txtBI is not even parsed, so bad text there does no harm.
    if (k.returnDate.isValid()) {
        const auto returned = Won::Parse(txtBI, Won::Empty::Zero);
        if (!returned)
            throw LedgerInputError(QString("반입액 \"%1\"은(는) 금액이 아닙니다.").arg(txtBI.trimmed()));
        k.returned = returned->value();
    }
    return k;
}

void ShowTotals(TextGrid& cells, const CustomerTotals& t) {
    auto show = [&](SheetCell c, qint64 v) {
        // A cell is rewritten only when its value differs, which keeps the existing layout: a
        // balance padded to 14 places that already equals the total stays padded. Text that is not
        // an amount is replaced.
        const auto shown = Won::Parse(cells.cell(c.row, c.column), Won::Empty::Zero);
        if (!shown || shown->value() != v)
            cells.setCell(c.row, c.column, Won(v).text());
    };
    show(Collected, t.collected);
    show(Discounts, t.discounts);
    show(Extras, t.extras);
    show(Balance, t.balance);
    cells.setCell(CompletionDate.row, CompletionDate.column, DateText(t.completion));
}

qint64 ContractSheet::amount(SheetCell c) const { return SheetAmount(cells_, c); }

QDate ContractSheet::dateCell(SheetCell c) const {
    const QDate d = TextDate(text(c));
    if (!d.isValid())
        throw LedgerInputError(
            QString("%1 칸의 \"%2\"은(는) 날짜(yyyy-mm-dd)가 아닙니다.").arg(Caption(c), text(c).trimmed()));
    return d;
}

// Empty, zero and negative months all give the same message, so a caller gets at least 1 and may
// divide by the result.
qint64 ContractSheet::monthsForSpread() const {
    if (text(Months).trimmed().isEmpty())
        throw LedgerInputError(MonthsMissingText());
    const qint64 m = amount(Months);
    if (m <= 0)
        throw LedgerInputError(MonthsMissingText());
    return m;
}

qint64 ContractSheet::principalByRule() const {
    return amount(Total) - amount(InitialDiscount) - amount(DownPayment) - amount(PartialReturnAmount);
}

// Starts from the 할부원금 cell as it stands and does not derive it again from 총금액; principalByRule
// does that.
qint64 ContractSheet::balanceByRule() const {
    return amount(Principal) - amount(Collected) - amount(Discounts) - amount(Extras);
}

bool ContractSheet::balanceIsZero() const { return zeroText(text(Balance)); }

// The completion date is taken from the full return first, then from the partial return, and only
// without either from today. A balance other than zero leaves the cell as it is.
void ContractSheet::completionWhenPaidOff() {
    if (!balanceIsZero())
        return;
    if (!text(ReturnDate).isEmpty())
        setText(CompletionDate, text(ReturnDate));
    else if (!text(PartialReturnDate).isEmpty())
        setText(CompletionDate, text(PartialReturnDate));
    else
        setText(CompletionDate, TodayText());
}

// The zero-balance rule; with the cut, the schedule keeps 할부개월 lines.
// Lines beyond are dropped unless they carry a payment, so that the cut never
// loses a recorded payment.
void ContractSheet::zeroBalanceRule(TextGrid& schedule, bool cut) {
    if (!balanceIsZero())
        return;
    // The months are read before the completion date is written, so a missing or unreadable value
    // throws with nothing changed by this rule. A negative count is treated as 0.
    qint64 months = 0;
    if (cut) {
        if (text(Months).trimmed().isEmpty())
            throw LedgerInputError(MonthsMissingText());
        months = std::max<qint64>(amount(Months), 0);
    }
    completionWhenPaidOff();
    if (!cut)
        return;
    for (int r = schedule.rowCount() - 1; r > months; --r)
        if (!sched::IsPaidLine(schedule, r))
            schedule.removeRow(r);
    // The extra row is the heading; a schedule that is too short gets empty lines up to the month
    // count.
    if (schedule.rowCount() < months + 1)
        schedule.setRowCount(int(months) + 1);
}

SheetStep ContractSheet::amountsFromTotal(TextGrid& schedule, bool formatTotal, bool cut) {
    // Every amount is read before the first is written, so one bad cell throws while the sheet is
    // still untouched.
    const qint64 total = amount(Total), initial = amount(InitialDiscount), down = amount(DownPayment);
    const qint64 partial = amount(PartialReturnAmount);
    const qint64 collected = amount(Collected), discounts = amount(Discounts), extras = amount(Extras);
    const qint64 overdue = amount(Overdue);
    if (formatTotal)
        setText(Total, Won(total).text());
    setText(InitialDiscount, Won(initial).text());
    setText(DownPayment, Won(down).text());
    // For example, total 1,200,000 less initial discount 100,000 and down payment 200,000 gives a
    // principal of 900,000; with 300,000 collected and 50,000 discounted the balance becomes
    // 550,000.
    const qint64 principal = total - initial - down - partial;
    setText(Principal, pad14(principal));
    // The lump sum follows the principal only while it is empty or 0, so an amount entered there
    // is kept.
    if (zeroText(text(LumpSum)))
        setText(LumpSum, text(Principal));
    setText(Collected, Won(collected).text());
    setText(Discounts, Won(discounts).text());
    setText(Balance, pad14(principal - collected - discounts - extras));
    zeroBalanceRule(schedule, cut);
    setText(Extras, Won(extras).text());
    setText(Overdue, Won(overdue).text());
    SheetStep s = SheetStep::go(SheetStep::Next::MoveDown);
    // Reports a change whenever the cut was asked for, even if the balance was not zero and no
    // line was touched.
    s.scheduleChanged = cut;
    return s;
}

SheetStep ContractSheet::balanceConfirmed(SheetCell c, TextGrid& schedule) {
    // Computed before any cell is written. When the confirmed cell is 잔액 itself, whatever was
    // typed there is replaced by this result.
    const qint64 balance = balanceByRule();
    if (c == Collected || c == Discounts) {
        setText(c, Won(amount(c)).text());
        setText(Balance, Won(balance).text());
    } else if (c == Balance) {
        setText(Balance, pad14(balance));
    } else {   // 추가
        setText(Balance, Won(balance).text());
        setText(Extras, Won(amount(Extras)).text());
    }
    zeroBalanceRule(schedule, true);
    SheetStep s = SheetStep::go(SheetStep::Next::MoveDown);
    s.scheduleChanged = true;
    return s;
}

SheetStep ContractSheet::enter(SheetCell c, TextGrid& schedule, const LedgerAsker& ask) {
    const Saved before = save(schedule);
    try {
        if (isDateCell(c)) {
            QString t = text(c);
            // Six or eight characters are a date typed in short form and ten a full one; all are
            // normalized. An empty cell opens the picker at today's date instead.
            if (t.size() == 6 || t.size() == 8 || t.size() == 10) {
                setText(c, NormalizeDate(t));
                if (c == CollectionDay) {
                    // With nothing left to pay there is no schedule to build, so the cursor stays.
                    // Without months the code falls through and moves down like any other date
                    // cell.
                    if (balanceIsZero())
                        return {};
                    if (!text(Months).isEmpty())
                        return buildFromCollectionDay(schedule);
                }
            } else if (t.isEmpty()) {
                SheetStep s = SheetStep::go(SheetStep::Next::OpenDatePicker);
                s.pickerDate = Today();
                return s;
            }
            // An empty return date has already gone to the picker above, so the return starts only
            // with text in the cell.
            if (c == ReturnDate)
                return fullReturnOnEnter(schedule, false);
            return SheetStep::go(SheetStep::Next::MoveDown);
        }
        if (c == PartialReturnDate) {
            const QString t = text(c);
            if (t.size() == 6 || t.size() == 8) {
                setText(c, NormalizeDate(t));
                // The old amount is cleared so that a new one is entered for the new date; until
                // then the empty cell counts as 0.
                setText(PartialReturnAmount, QString());
                return SheetStep::go(SheetStep::Next::GoTo, PartialReturnAmount);
            }
            SheetStep s = SheetStep::go(SheetStep::Next::OpenDatePicker);
            s.pickerDate = Today();
            return s;
        }
        // Only confirming the total reformats its own cell and lets a zero balance cut the
        // schedule. The initial discount and down payment recompute the same amounts but leave the
        // schedule lines alone.
        if (c == Total)
            return amountsFromTotal(schedule, true, true);
        if (c == InitialDiscount || c == DownPayment)
            return amountsFromTotal(schedule, false, false);
        if (c == Principal) {
            setText(Principal, Won(amount(Principal)).text());
            return SheetStep::go(SheetStep::Next::MoveDown);
        }
        if (c == Months)
            return balanceIsZero() ? SheetStep{} : respread(schedule, ask);
        if (c == Monthly)
            return SheetStep::go(SheetStep::Next::GoTo, Collected);
        if (c == Collected || c == Discounts || c == Balance || c == Extras)
            return balanceConfirmed(c, schedule);
        if (c == Overdue)
            return SheetStep::go(SheetStep::Next::FocusSaveOrModify);
        // The cursor was sent to this cell by the partial return date, and confirming the amount
        // here is what carries out the partial return.
        if (c == PartialReturnAmount)
            return partialReturn(schedule);
        if (c == SellerName)
            return SheetStep::go(SheetStep::Next::OpenSellerList);
        if (c == CollectorName)
            return SheetStep::go(SheetStep::Next::OpenCollectorList);
        if (c == CanvasserName)
            return SheetStep::go(SheetStep::Next::OpenCanvasserList);
        if (c == ProductName)
            return SheetStep::go(SheetStep::Next::OpenProductSearch);
        return {};
    } catch (const LedgerInputError& e) {
        restore(before, schedule);
        return SheetStep::refused(e.result());
    }
}

SheetStep ContractSheet::datePicked(SheetCell target, const QDate& date, TextGrid& schedule) {
    const Saved before = save(schedule);
    try {
        setText(target, DateText(date));
        if (target == SaleDate)
            return SheetStep::go(SheetStep::Next::GoTo, ReceiptDate);
        if (target == ReceiptDate)
            return SheetStep::go(SheetStep::Next::GoTo, CollectionDay);
        if (target == CollectionDay) {
            // This step is the answer only while no months are entered; otherwise the schedule is
            // built and the builder's own step replaces it.
            SheetStep s = SheetStep::go(SheetStep::Next::GoTo, CollectorName);
            if (!text(Months).isEmpty()) {
                s = buildFromDatePicker(schedule);
                // The builder can report a refusal in its result instead of throwing, so the catch
                // below would not see it and the restore has to be done here as well.
                if (!s.result.ok()) {
                    restore(before, schedule);
                    return s;
                }
            }
            return s;
        }
        if (target == ReturnDate)
            return text(ReturnDate).isEmpty() ? SheetStep{} : fullReturnOnEnter(schedule, false);
        if (target == PartialReturnDate)
            return SheetStep::go(SheetStep::Next::GoTo, PartialReturnAmount);
        return SheetStep::go(SheetStep::Next::MoveDown);
    } catch (const LedgerInputError& e) {
        restore(before, schedule);
        return SheetStep::refused(e.result());
    }
}

// On a short date the key only normalizes the text, even in 반입일. The full return runs when the key
// is pressed on a return date that is already in long form, so it takes a second press after
// typing a short one.
SheetStep ContractSheet::keyDown(SheetCell c, TextGrid& schedule) {
    if (!isDateCell(c))
        return {};
    const QString t = text(c);
    if (t.size() == 6 || t.size() == 8) {
        setText(c, NormalizeDate(t));
        return {};
    }
    if (t.isEmpty()) {
        SheetStep s = SheetStep::go(SheetStep::Next::OpenDatePicker);
        s.pickerDate = Today();
        return s;
    }
    if (c == ReturnDate)
        return fullReturnByArrow(schedule);
    return {};
}

// A return needs its date: on an empty 반입일 the arrow keys only move.
SheetStep ContractSheet::keyUp(SheetCell c, TextGrid& schedule) {
    if (c == ReturnDate && !text(ReturnDate).trimmed().isEmpty())
        return fullReturnByArrow(schedule);
    return {};
}

// The schedule parameter is unnamed because this key never touches the lines: on a filled return
// date it handles the return amount alone. The step from that is kept while the text is normalized
// afterwards.
SheetStep ContractSheet::keyRight(SheetCell c, TextGrid&) {
    SheetStep s;
    if (c == ReturnDate && !text(ReturnDate).trimmed().isEmpty())
        s = returnAmountOnly();
    const QString t = text(c);
    if (t.size() == 6 || t.size() == 8)
        setText(c, NormalizeDate(t));
    return s;
}

// Catches a return date that was typed but not confirmed. A txtBI other than 0 means that an
// amount has already been taken back, so leaving the cell again must not run the return twice; a
// zero balance leaves nothing to take back.
SheetStep ContractSheet::leave(SheetCell c, TextGrid& schedule) {
    if (c != ReturnDate || text(ReturnDate).isEmpty() || balanceIsZero())
        return {};
    const auto bi = Won::Parse(txtBI, Won::Empty::Zero);
    if (!bi || !bi->isZero())
        return {};
    return fullReturnOnEnter(schedule, true);
}

SheetStep ContractSheet::removeProductAmounts(qint64 price, qint64 lumpPrice, TextGrid& schedule,
                                              const LedgerAsker& ask) {
    const Saved before = save(schedule);
    try {
        // The old values are held in variables because the cells are overwritten below and the
        // monthly amount still needs the old principal.
        const qint64 total = amount(Total), principal = amount(Principal), balance = amount(Balance);
        const qint64 lump = amount(LumpSum);
        const bool hasMonths = !text(Months).trimmed().isEmpty() && amount(Months) > 0;
        // The same price comes off total, principal and balance, since removing a product leaves
        // the payments as they are. With a price of 300,000, a total of 1,200,000, principal of
        // 900,000 and balance of 600,000 become 900,000, 600,000 and 300,000.
        setText(Total, Won(total - price).text());
        setText(Principal, Won(principal - price).text());
        setText(Balance, Won(balance - price).text());
        setText(LumpSum, Won(lump - lumpPrice).text());
        if (!hasMonths) {   // nothing to spread over: the amounts only, and a word why
            SheetStep s;
            s.result.message = {MonthsMissingText(), NoticeCaption()};
            return s;
        }
        // Whole-number division drops the remainder: 600,000 over 7 months gives 85,714. hasMonths
        // has already ruled out a divisor of 0.
        setText(Monthly, Won((principal - price) / amount(Months)).text());
        // Without an asker, or with any answer but Yes, the schedule lines stay as they are while
        // the new amounts on the sheet are kept.
        if (ask && ask({"할부 내역도 수정할까요?", NoticeCaption(), false}) == LedgerAnswer::Yes) {
            SheetStep s = rebuildAfterProductRemoval(schedule);
            // A failed rebuild also takes back the amounts changed above, so sheet and schedule go
            // back together.
            if (!s.result.ok())
                restore(before, schedule);
            return s;
        }
        return {};
    } catch (const LedgerInputError& e) {
        restore(before, schedule);
        return SheetStep::refused(e.result());
    }
}

// The pair is the regular price and then the lump-sum price, the order in which
// removeProductAmounts takes them. An unknown code gives nullopt, which a caller can tell apart
// from a product priced at 0.
std::optional<std::pair<qint64, qint64>> ContractSheet::ReadProductPrices(DbConnection& db, const QString& code) {
    Query q(db);
    q.sql("select 금액, 일시금액 from 품목 where 품명코드 = :code").bind("code", code).open();
    if (!q.first())
        return std::nullopt;
    return std::make_pair(q.number(0), q.number(1));
}
