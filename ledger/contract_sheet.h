// The contract sheet of the customer entry screen (sgUserNY) as a model of
// its cells: a 10 × 6 text grid whose columns 0, 2, 5 and 7 hold captions
// and the others values, with the arithmetic that confirming a cell does and
// the schedule builds and returns that confirming the collection day, the
// months, a return date or a partial return does to the schedule grid.
//
// The screen keeps the cursor, the pick lists and the date picker; each step
// here changes cells only and says in its SheetStep what the screen does
// next.  A step that meets a cell that is not a number (or a date) where it
// needs one changes nothing, neither the sheet nor the schedule grid, and
// returns a message naming the cell.
#pragma once

#include "core/text_grid.h"
#include "ledger/customer_totals.h"
#include "ledger/ledger_result.h"

#include <QDate>
#include <QString>
#include <optional>

class DbConnection;

struct SheetCell {
    int column = 0;
    int row = 0;
    constexpr bool operator==(const SheetCell&) const = default;
};

namespace sheet {
// value cells (column, row)
inline constexpr SheetCell SaleDate{1, 0};           // 판매일
inline constexpr SheetCell ReceiptDate{1, 1};        // 접수일
inline constexpr SheetCell CollectionDay{1, 2};      // 수금일
inline constexpr SheetCell CollectorName{1, 3};      // 수금자 (code in CollectorCode)
inline constexpr SheetCell CompletionDate{1, 4};     // 완납일
inline constexpr SheetCell ReturnDate{1, 5};         // 반입일
inline constexpr SheetCell SellerName{3, 0};         // 판매자
inline constexpr SheetCell SellerCode{4, 0};
inline constexpr SheetCell ExtraSeller{3, 1};        // 추가판매자 (cbAgent)
inline constexpr SheetCell CanvasserName{3, 2};      // 섭외자
inline constexpr SheetCell CanvasserCode{4, 2};
inline constexpr SheetCell ProductName{3, 3};        // 품명
inline constexpr SheetCell ProductCode{4, 3};
inline constexpr SheetCell ExtraProduct{3, 4};       // 추가품명 (cbJepum)
inline constexpr SheetCell PartialReturnDate{3, 5};  // 반반입일
inline constexpr SheetCell PartialReturnAmount{4, 5};// 반반입액
inline constexpr SheetCell Total{6, 0};              // 총금액
inline constexpr SheetCell InitialDiscount{6, 1};    // 초기할인
inline constexpr SheetCell DownPayment{6, 2};        // 계약금
inline constexpr SheetCell Principal{6, 3};          // 할부원금
inline constexpr SheetCell Months{6, 4};             // 할부개월
inline constexpr SheetCell Monthly{6, 5};            // 월정액
inline constexpr SheetCell Collected{8, 0};          // 수금액
inline constexpr SheetCell Discounts{8, 1};          // 할인액
inline constexpr SheetCell Balance{8, 2};            // 잔액
inline constexpr SheetCell Extras{8, 3};             // 추가
inline constexpr SheetCell Overdue{8, 4};            // 연체액
inline constexpr SheetCell LumpSum{8, 5};            // 일시불금
inline constexpr SheetCell CollectorCode{9, 3};

// The sheet's columns: captions in 0, 2, 5 and 7; dates in 1; names in 3
// with their codes in 4; the contract's amounts in 6; the totals in 8; the
// collector's code in 9 (hidden).
inline constexpr int DateColumn = 1;
inline constexpr int NameColumn = 3;
inline constexpr int CodeColumn = 4;
inline constexpr int ContractColumn = 6;
inline constexpr int TotalsColumn = 8;
inline constexpr int ValueColumns[] = {DateColumn, NameColumn, CodeColumn, ContractColumn, TotalsColumn, 9};
constexpr bool IsCaptionColumn(int column) { return column == 0 || column == 2 || column == 5 || column == 7; }
}  // namespace sheet

// The caption of a value cell as the sheet shows it ("총 금 액"), and as a
// message names it ("총금액").
QString SheetCaption(SheetCell c);
QString SheetCellName(SheetCell c);

// The amount in a value cell of the sheet's cells (separators removed,
// empty = 0); throws LedgerInputError naming the cell by `caption`.
using SheetCaptionOf = QString (*)(SheetCell);
qint64 SheetAmount(const TextGrid& cells, SheetCell c, SheetCaptionOf caption = SheetCellName);
// The contract on the sheet's cells, with txtBI as the returned amount when
// 반입일 is set.  Amounts that are not numbers throw LedgerInputError; a
// date cell that holds no date counts as empty.
ContractAmounts SheetContract(const TextGrid& cells, const QString& txtBI, SheetCaptionOf caption = SheetCellName);
// Shows totals in the sheet's cells: 수금액, 할인액, 추가, 잔액 and 완납일
// (empty while anything is owed).  An amount cell that already reads the
// value keeps its text (its width).
void ShowTotals(TextGrid& cells, const CustomerTotals& totals);

// What the screen does after a step.
struct SheetStep {
    enum class Next {
        Stay,
        MoveDown,             // send the Down key
        MoveRight,            // send the Right key
        GoTo,                 // put the cursor on `cell`
        OpenDatePicker,       // the date picker at the current cell, with `pickerDate`
        OpenSellerList,       // the agent list, codes above "0004"
        OpenCollectorList,    // the agent list, all agents
        OpenCanvasserList,    // the canvasser list (the cell's text, or the workplace's)
        OpenProductSearch,    // the product search with the cell's text
        FocusSaveOrModify,    // courier-new mode: btnModify; else btnSave, else btnModify
        FocusModify,          // btnModify
    };
    Result result;
    Next next = Next::Stay;
    SheetCell cell;
    QDate pickerDate;
    // The schedule grid changed (repaint it).
    bool scheduleChanged = false;

    static SheetStep go(Next n, SheetCell c = {}) {
        SheetStep s;
        s.next = n;
        s.cell = c;
        return s;
    }
    static SheetStep refused(const Result& r) {
        SheetStep s;
        s.result = r;
        return s;
    }
};

class ContractSheet {
public:
    ContractSheet();

    // The sheet of a new customer: captions, empty values, 잔액 "0",
    // 접수일 today, txtBI "0".
    void clear();

    TextGrid& grid() { return cells_; }
    const TextGrid& grid() const { return cells_; }
    QString text(SheetCell c) const { return cells_.cell(c.row, c.column); }
    void setText(SheetCell c, const QString& t) { cells_.setCell(c.row, c.column, t); }
    static QString Caption(SheetCell c) { return SheetCellName(c); }
    ContractAmounts contract() const { return SheetContract(cells_, txtBI); }

    // The hidden edit txtBI: the amount returned by a full return ("0" otherwise).
    QString txtBI = QStringLiteral("0");

    // ----- the sheet's events (Part of the entry screen's flow)
    // Enter on a cell.  `ask` answers the re-spread question.
    SheetStep enter(SheetCell c, TextGrid& schedule, const LedgerAsker& ask);
    // A date chosen with the date picker for a sheet cell.
    SheetStep datePicked(SheetCell target, const QDate& date, TextGrid& schedule);
    // Down, Up and Right keys, before the grid moves its cursor.
    SheetStep keyDown(SheetCell c, TextGrid& schedule);
    SheetStep keyUp(SheetCell c, TextGrid& schedule);
    SheetStep keyRight(SheetCell c, TextGrid& schedule);
    // The focus leaves the sheet while `c` is the current cell.
    SheetStep leave(SheetCell c, TextGrid& schedule);
    // An additional product was removed: its 금액 and 일시금액 come off the
    // amounts; `ask` answers "할부 내역도 수정할까요?".
    SheetStep removeProductAmounts(qint64 amount, qint64 lumpAmount, TextGrid& schedule, const LedgerAsker& ask);
    // 금액 and 일시금액 of a product code (none when there is no such product).
    static std::optional<std::pair<qint64, qint64>> ReadProductPrices(DbConnection& db, const QString& code);

    // ----- schedule builds and returns
    SheetStep buildFromCollectionDay(TextGrid& schedule);
    SheetStep buildFromDatePicker(TextGrid& schedule);
    SheetStep rebuildAfterProductRemoval(TextGrid& schedule);
    SheetStep respread(TextGrid& schedule, const LedgerAsker& ask);
    SheetStep partialReturn(TextGrid& schedule);
    SheetStep fullReturnOnEnter(TextGrid& schedule, bool leaving);
    SheetStep fullReturnByArrow(TextGrid& schedule);
    SheetStep returnAmountOnly();

    // ----- arithmetic shared with the collection entry
    // The value of an amount cell; throws LedgerInputError naming the cell.
    qint64 amount(SheetCell c) const;
    // 잔액 = 할부원금 − 수금액 − 할인액 − 추가.
    qint64 balanceByRule() const;
    // 할부원금 = 총금액 − 초기할인 − 계약금 − 반반입액.
    qint64 principalByRule() const;
    // 잔액 empty or "0": 완납일 := 반입일, else 반반입일, else today.
    void completionWhenPaidOff();
    bool balanceIsZero() const;

    static QString MonthsMissingText() { return QStringLiteral("할부개월을 넣어야 합니다"); }

private:
    struct Saved {
        TextGrid cells;
        QString txtBI;
        TextGrid schedule;
    };
    Saved save(const TextGrid& schedule) const { return {cells_, txtBI, schedule}; }
    void restore(const Saved& s, TextGrid& schedule) {
        cells_ = s.cells;
        txtBI = s.txtBI;
        schedule = s.schedule;
    }
    QDate dateCell(SheetCell c) const;         // throws when not a date (empty too)
    qint64 monthsForSpread() const;             // throws LedgerInputError; ≤ 0 / empty → MonthsMissing
    SheetStep amountsFromTotal(TextGrid& schedule, bool formatTotal, bool cut);
    SheetStep balanceConfirmed(SheetCell c, TextGrid& schedule);
    void zeroBalanceRule(TextGrid& schedule, bool cut);
    // The rebuild of the unpaid lines 1..months from the collection day with
    // `monthly`; the last unpaid line takes the rest of 잔액.
    void rewriteUnpaidLines(TextGrid& schedule, qint64 months, qint64 monthly, const QDate& day);

    TextGrid cells_;
};
