/*
 * Drives payment entry in the instalment grid: takes a confirmed cell, works out what follows from
 * it and answers with an EntryStep that tells the screen where to go. confirm() receives typed
 * cells, datePicked() and collectorPicked() receive chosen values, and changed payments flow into
 * the sheet's totals. An Extra amount spreads the payment over open lines; spreadFrom_ and
 * spreadRows_ remember them so that a collector entered later reaches them too. Bad input is
 * thrown as LedgerInputError and handed back as a result. save() stores totals and lines in one
 * transaction.
 */
#include "ledger/collection_entry.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "ledger/customer_totals.h"
#include "ledger/schedule_engine.h"
#include "ledger/schedule_grid.h"

using namespace sched;

namespace {

// A typed date in a grid cell: normalised; it must then be a date.
void normaliseDateCell(TextGrid& grid, int row, int column) {
    const QString t = NormalizeDate(grid.cell(row, column).trimmed());
    // The message quotes the cell as typed, so the grid is written only after the date has proved
    // valid.
    if (!TextDate(t).isValid())
        throw LedgerInputError(NotDateMessage(row, column, grid.cell(row, column)));
    grid(row, column) = t;
}

// The stored form of an amount cell ("1,234,500" → "1234500", empty → "0").
QString storedAmount(const QString& cell) {
    // Text that is not an amount comes back trimmed instead of raising an error, so start() can
    // run on a half-filled sheet.
    const auto amount = Won::Parse(cell, Won::Empty::Zero);
    return amount ? amount->plain() : cell.trimmed();
}

}  // namespace

EntryStep CollectionEntry::start() {
    ContractBefore.receiptDate = sheet_.text(sheet::ReceiptDate);
    ContractBefore.total = storedAmount(sheet_.text(sheet::Total));
    ContractBefore.downPayment = storedAmount(sheet_.text(sheet::DownPayment));
    ContractBefore.months = sheet_.text(sheet::Months);
    ContractBefore.monthly = storedAmount(sheet_.text(sheet::Monthly));
    ContractBefore.balance = storedAmount(sheet_.text(sheet::Balance));
    // Lines remembered from an earlier payment would otherwise still be waiting for a collector.
    spreadRows_.clear();
    for (int r = 1; r < grid_.rowCount(); ++r) {
        const QString& mark = grid_.cell(r, PaidMark);
        if (mark.isEmpty() || mark == FalseText())
            return EntryStep::go(EntryStep::Next::GoTo, r, PaidDate);
    }
    return {};
}

// Takes the collector, fee and marks off a line; its dates and its payment, discount and extra
// cells stay as they are.
void CollectionEntry::clearPaymentMarks(int row) {
    if (!validRow(row))
        return;
    grid_(row, Collector).clear();
    grid_(row, CollectorCode).clear();
    grid_(row, Fee) = "0";
    grid_(row, PaidMark) = FalseText();
    grid_(row, Closed) = FalseText();
    // The fee is gone from the line: gone from 수금액 too.  A cell that is
    // not an amount leaves the totals to the next confirmed cell, which
    // names it.
    try {
        totalsToSheet();
    } catch (const LedgerInputError&) {
    }
}

// A step that wrote a line's 납부금액: the sheet's totals follow at once,
// as after a confirmed amount.
void CollectionEntry::paymentWritten() { totalsToSheet(); }

namespace {

// The step after a line was given a payment: the cursor goes to the paid amount, already filled
// in, and sheetChanged reports that the totals were rewritten.
EntryStep paymentStep(int row) {
    EntryStep s = EntryStep::go(EntryStep::Next::GoTo, row, Paid);
    s.sheetChanged = true;
    return s;
}

}  // namespace

void CollectionEntry::setPaidMark(int row, bool paid) {
    if (validRow(row))
        grid_(row, PaidMark) = paid ? TrueText() : FalseText();
}

namespace {

// The lines as far as the totals read them: the amounts of payments,
// discounts, extras and fees (a cell that is not an amount throws) and the
// payment date (one not typed to the end yet counts as none).
QVector<ScheduleLineValues> totalsLines(const TextGrid& grid) {
    QVector<ScheduleLineValues> lines(std::max(grid.rowCount() - 1, 0));
    for (int r = 1; r < grid.rowCount(); ++r) {
        // Grid row 0 is the header, so grid row r is lines[r - 1]; spreadPayment() uses the same
        // shift.
        ScheduleLineValues& v = lines[r - 1];
        v.paid = AmountAt(grid, r, Paid);
        v.discount = AmountAt(grid, r, Discount);
        v.extra = AmountAt(grid, r, Extra);
        v.fee = AmountAt(grid, r, Fee);
        v.paidDate = TextDate(grid.cell(r, PaidDate));
    }
    return lines;
}

}  // namespace

// The sheet shows the totals as a save would store them.
void CollectionEntry::totalsToSheet() {
    // A bad cell throws here, before the first setText, so the sheet does not end up with half of
    // the new totals.
    const CustomerTotals t = ComputeCustomerTotals(totalsLines(grid_), sheet_.contract());
    sheet_.setText(sheet::Collected, Won(t.collected).text());
    sheet_.setText(sheet::Discounts, Won(t.discounts).text());
    sheet_.setText(sheet::Extras, Won(t.extras).text());
    sheet_.setText(sheet::Balance, Won(t.balance).text());
    sheet_.setText(sheet::CompletionDate, DateText(t.completion));
    feeTotal = t.fees;
}

// Follows up a confirmed payment, discount, extra or fee. The order matters: the bound is checked
// before the totals are computed, and the totals come before the allocation, which is given the
// balance from the sheet. Errors are thrown, and confirm() undoes what was written so far.
EntryStep CollectionEntry::amountConfirmed(int row, int column) {
    if (column == Paid) {
        const QString t = grid_.cell(row, Paid).trimmed();
        if (t.isEmpty())
            grid_(row, Paid) = "0";
        if (t.isEmpty() || t == "0")   // an emptied amount is a "0": it unpays the line
            clearPaymentMarks(row);
    }
    const qint64 value = AmountAt(grid_, row, column);
    if (!AmountInBound(value))
        throw LedgerInputError(AmountTooLargeMessage(row, column));
    totalsToSheet();
    if (column == Paid && value == 0 && grid_.cell(row, Paid).trimmed() != "0" &&
        AmountAt(grid_, row, Fee) != 0) {
        // a fee line: this line keeps the fee with 금액 0, the instalment
        // moves to a copy below
        grid_.insertRow(row + 1);
        grid_.setRow(row + 1, grid_.row(row));
        // The sum of the Amount column stays the same: a line of 100,000 becomes 0 here and
        // 100,000 in the copy, which keeps the due date and starts out unpaid.
        grid_(row, Amount) = "0";
        const int c = row + 1;
        grid_(c, PaidDate).clear();
        grid_(c, PostDate).clear();
        grid_(c, Paid) = "0";
        grid_(c, Discount) = "0";
        grid_(c, Extra) = "0";
        grid_(c, Collector).clear();
        grid_(c, CollectorCode).clear();
        grid_(c, Fee) = "0";
        grid_(c, PaidMark) = FalseText();
    }
    if (column == Extra) {
        spreadPayment(row);
        int split = 0;
        // split stays 0 when no line was divided; otherwise it names the divided row, and the rows
        // below it have moved down by one.
        const Result r = ScheduleEngine::AllocatePayments(grid_, row, sheet_.amount(sheet::Balance), &split);
        if (!r.ok())
            throw LedgerInputError(r.message.text);
        if (split && split < row)
            ++row;   // a line above was split: the current line moved down
        // The remembered rows shift by the same rule as the current one. With split 2, current row
        // 4 becomes 5 and spread rows 5 and 6 become 6 and 7; without this the collector would
        // land on the wrong lines.
        if (split && split < spreadFrom_)
            ++spreadFrom_;
        for (int& r : spreadRows_)
            if (split && split < r)
                ++r;
    }
    // Written after the shifts so that it lands on the current line even if that has moved; value
    // was read before the grid was rearranged.
    grid_(row, column) = Won(value).text();
    EntryStep s;
    s.sheetChanged = true;
    if (column == Fee) {
        // A fee leads on to the next line below without a paid mark: from row 3, with 4 and 5
        // marked and 6 not, that is row 6. When the lines below are all marked, the focus goes to
        // the save button.
        const int last = grid_.rowCount() - 1;
        if (row < last) {
            int r = row + 1;
            while (r < last && IsTrue(grid_.cell(r, PaidMark)))
                ++r;
            if (r == last && IsTrue(grid_.cell(r, PaidMark))) {
                s.next = EntryStep::Next::FocusSaveButton;
                return s;
            }
            s.next = EntryStep::Next::GoTo;
            s.row = r;
            s.column = PaidDate;
        }
    } else {
        s.next = EntryStep::Next::MoveRight;
        s.row = row;
        s.column = column;
    }
    s.enableIncom = true;
    return s;
}

// A payment typed on `row` that is more than the line takes goes on into
// the open lines below it before the payments are spread, as a posted one
// does; the lines that took a piece are kept, so that the collector typed
// next goes on all of them.
void CollectionEntry::spreadPayment(int row) {
    // the amounts and marks of every line (as the allocation reads them)
    // and the payment's own cells; the other cells stay as typed
    QVector<ScheduleLineValues> lines(grid_.rowCount() - 1);
    for (int r = 1; r < grid_.rowCount(); ++r) {
        ScheduleLineValues& v = lines[r - 1];
        v.amount = AmountAt(grid_, r, Amount);
        v.paid = AmountAt(grid_, r, Paid);
        v.discount = AmountAt(grid_, r, Discount);
        v.extra = AmountAt(grid_, r, Extra);
        v.fee = AmountAt(grid_, r, Fee);
        v.paidMark = IsTrue(grid_.cell(r, PaidMark));
    }
    ScheduleLineValues& typed = lines[row - 1];
    typed.paidDate = TextDate(grid_.cell(row, PaidDate));
    typed.postDate = TextDate(grid_.cell(row, PostDate));
    typed.collector = grid_.cell(row, Collector);
    typed.collectorCode = grid_.cell(row, CollectorCode);
    // A line is open when it has no paid mark, no payment and no fee. The engine counts lines from
    // 0, hence row - 1 here and i + 1 below.
    const QVector<int> pieces = ScheduleEngine::SpreadPayment(lines, row - 1, [](const ScheduleLineValues& v) {
        return !v.paidMark && v.paid == 0 && v.fee == 0;
    });
    spreadRows_.clear();
    static const int paymentCells[] = {PaidDate, PostDate, Collector, CollectorCode};
    for (int i : pieces) {
        const int r = i + 1;
        grid_(r, Paid) = Won(lines[i].paid).text();
        grid_(r, Fee) = Won(lines[i].fee).text();
        if (r == row)
            continue;
        // These lines hold pieces of the same payment, so they take its dates and collector.
        for (int c : paymentCells)
            grid_(r, c) = grid_.cell(row, c);
        spreadRows_.append(r);
    }
    // This has to follow the loop, which copies these cells from the typed line; cleared any
    // earlier, the lines below would receive blanks.
    if (!pieces.isEmpty() && typed.paid == 0 && typed.fee == 0)   // a line that takes nothing
        for (int c : paymentCells)
            grid_(row, c).clear();
    // When nothing was spread, spreadFrom_ keeps its old value, but the empty spreadRows_ leaves
    // collectorOfSpread() nothing to do.
    if (!spreadRows_.isEmpty())
        spreadFrom_ = row;
}

// Carries the collector to the lines that took pieces of the payment. It acts for the line the
// last spread started from; a collector entered on another line stays there.
void CollectionEntry::collectorOfSpread(int row) {
    if (row != spreadFrom_)
        return;
    for (int r : std::as_const(spreadRows_)) {
        if (!validRow(r))
            continue;
        grid_(r, Collector) = grid_.cell(row, Collector);
        grid_(r, CollectorCode) = grid_.cell(row, CollectorCode);
    }
}

// Undoes a step that threw half way. By then cells may be rewritten, a row inserted and totals
// shown, so the grid, the sheet and the fee total go back to the snapshot together.
EntryStep CollectionEntry::refused(const Before& b, const LedgerInputError& e) {
    grid_ = b.grid;
    sheet_.grid() = b.sheet;
    feeTotal = b.fee;
    EntryStep s;
    s.result = e.result();
    return s;
}

EntryStep CollectionEntry::confirm(int row, int column, DbConnection& db) {
    if (!validRow(row))
        return {};
    // Taken before the switch, since several cases change cells first and meet the bad amount
    // later, while adding up the totals.
    const Before saved = before();
    try {
        switch (column) {
        case Due: {
            const QString t = grid_.cell(row, Due);
            // A text of 6, 8 or 10 characters is read as a date; other lengths stay as typed and
            // give no step.
            if (t.size() == 6 || t.size() == 8 || t.size() == 10) {
                normaliseDateCell(grid_, row, Due);
                return EntryStep::go(EntryStep::Next::GoTo, row, Amount);
            }
            return {};
        }
        case Amount:
            if (!AmountInBound(AmountAt(grid_, row, Amount)))
                throw LedgerInputError(AmountTooLargeMessage(row, Amount));
            grid_(row, Amount) = Won(AmountAt(grid_, row, Amount)).padded(11);
            return EntryStep::go(EntryStep::Next::GoTo, row, PaidDate);
        case PaidDate:
        case PostDate:
            // Left empty: the picker, on today.  A typed paid date also sets the
            // posting date to today.
            if (grid_.cell(row, column).trimmed().isEmpty()) {
                EntryStep s = EntryStep::go(EntryStep::Next::OpenDatePicker, row, column);
                s.pickerDate = Today();
                return s;
            }
            normaliseDateCell(grid_, row, column);
            if (column == PaidDate)
                grid_(row, PostDate) = TodayText();
            // The line is first taken as paid in full: with an Amount of 50,000 the paid cell
            // becomes 50,000, and the cursor goes there in case the sum was different.
            grid_(row, Paid) = grid_.cell(row, Amount);
            paymentWritten();
            return paymentStep(row);
        case Paid:
        case Discount:
        case Extra:
        case Fee:
            return amountConfirmed(row, column);
        case Collector: {
            const QString code = grid_.cell(row, Collector).trimmed();
            if (code.isEmpty()) {
                grid_(row, CollectorCode).clear();
                return EntryStep::go(EntryStep::Next::OpenAgentList, row, Collector);
            }
            Query q(db);
            q.sql("select 담당명, 담당코드 from 담당 where 담당코드 = :code").bind("code", code).open();
            if (q.first()) {
                // The cell held the typed code; now the code moves to CollectorCode and the name
                // takes its place.
                grid_(row, CollectorCode) = code;
                grid_(row, Collector) = q.text(0);
                collectorOfSpread(row);
            }
            return EntryStep::go(EntryStep::Next::GoTo, row, Fee);
        }
        default:
            return {};
        }
    } catch (const LedgerInputError& e) {
        return refused(saved, e);
    } catch (const DbError& e) {
        // The collector lookup is the one case here that uses the database, and it does not touch
        // the totals, so putting back the grid is enough.
        grid_ = saved.grid;
        EntryStep s;
        s.result = ScheduleEngine::ServerFailure("수금자를 찾지 못했습니다", e.message());
        return s;
    }
}

EntryStep CollectionEntry::datePicked(int row, int column, const QDate& date) {
    if (!validRow(row))
        return {};
    if (column == PaidDate) {
        // The same follow-up as for a typed paid date in confirm(), so the two should change
        // together. The snapshot is needed because a bad amount on another line can make the
        // totals fail after this line was filled.
        const Before saved = before();
        grid_(row, PaidDate) = DateText(date);
        grid_(row, PostDate) = TodayText();
        grid_(row, Paid) = grid_.cell(row, Amount);
        try {
            paymentWritten();
        } catch (const LedgerInputError& e) {
            return refused(saved, e);
        }
        return paymentStep(row);
    }
    // The totals do not read the posting date, so nothing is recomputed.
    if (column == PostDate)
        grid_(row, PostDate) = DateText(date);
    return EntryStep::go(EntryStep::Next::GoTo, row, column);
}

EntryStep CollectionEntry::collectorPicked(int row, const QString& code, const QString& name) {
    if (!validRow(row))
        return {};
    // Code and name arrive together from the list, so no lookup is needed here.
    grid_(row, Collector) = name;
    grid_(row, CollectorCode) = code;
    collectorOfSpread(row);
    return EntryStep::go(EntryStep::Next::GoTo, row, Collector);
}

Result CollectionEntry::ComputeOverdue() {
    if (sheet_.text(sheet::Balance).trimmed() == "0")
        return Result::done();
    const QDate today = Today();
    qint64 a = 0, b = 0;
    try {
        for (int r = 1; r < grid_.rowCount(); ++r) {
            const QDate due = DateAt(grid_, r, Due);
            // A line due today is not overdue yet, and a line without a valid due date is passed
            // over.
            if (!due.isValid() || due >= today)
                continue;
            a += AmountAt(grid_, r, Amount);
            b += AmountAt(grid_, r, Paid) + AmountAt(grid_, r, Discount) + AmountAt(grid_, r, Extra) +
                 AmountAt(grid_, r, Fee);
        }
    } catch (const LedgerInputError& e) {
        return e.result();
    }
    // a is what has fallen due and b what was credited against it. Two past lines of 100,000 with
    // payments of 100,000 and 30,000 give 200,000 - 130,000 = 70,000; a surplus shows as "0".
    sheet_.setText(sheet::Overdue, a - b < 0 ? QStringLiteral("0") : Won(a - b).text());
    return Result::done();
}

// Reads and checks the grid before the transaction opens, and updates the sheet and grid after the
// commit, so a refused or failed save leaves the entry on screen as it was.
Result CollectionEntry::save(DbConnection& db, const SaveInput& in, SaveOutput* out) {
    const QString no = (in.firstNumber + in.lastNumber).trimmed();
    if (no.size() <= 6)
        return Result::refused("고객번호를 입력하십시오", "고객번호");
    QString customerOffice = in.customerOfficeCode.isEmpty() ? QStringLiteral("0001") : in.customerOfficeCode;
    // The lines are stored under the first of these that is filled: regOffice, officeCode, the
    // customer's office.
    QString office = in.regOffice;
    if (office.isEmpty())
        office = in.officeCode.isEmpty() ? customerOffice : in.officeCode;
    QVector<ScheduleLineValues> lines;
    CustomerTotals totals;
    try {
        lines = ScheduleEngine::ReadLines(grid_, 1);
        totals = ComputeCustomerTotals(lines, sheet_.contract());
    } catch (const LedgerInputError& e) {
        return e.result();
    }
    if (!in.seenVersion)
        return ScheduleEngine::NoCustomerResult(no);
    try {
        Transaction tx(db);
        // Goes first because it carries the version check: on an outdated version neither the name
        // nor the lines may be replaced.
        if (!WriteCustomerTotals(db, no, totals, *in.seenVersion, true)) {   // nothing was written
            // Reading the version tells a customer changed elsewhere from one that does not exist.
            // The commit merely ends a transaction that wrote nothing.
            const Result refused = ScheduleEngine::ReadRowVersion(db, no)
                                             ? ScheduleEngine::ConflictResult(no)
                                             : ScheduleEngine::NoCustomerResult(no);
            tx.commit();
            return refused;
        }
        Query(db)
            .sql("update 고객 set 고객명 = :name where 고객번호 = :no")
            .bind("name", TextParam(in.customerName.trimmed()))
            .bind("no", no)
            .exec();
        // Shares the transaction with the totals, so new totals cannot be stored beside old lines.
        ScheduleEngine::ReplaceRows(db, no, office, lines);
        tx.commit();
    } catch (const DbError& e) {
        return ScheduleEngine::ServerFailure("할부 내역을 저장하지 못했습니다. 이전 내역이 그대로 남아 있습니다",
                                             e.message());
    }
    ShowTotals(sheet_.grid(), totals);
    feeTotal = totals.fees;
    ScheduleEngine::FillEmptyCells(grid_, 1);
    if (out) {
        out->regOffice = office;
        out->customerOfficeCode = customerOffice;
        // The version after this save, for the caller to hand in as seenVersion the next time.
        out->rowVersion = *in.seenVersion + 1;
    }
    return Result::done();
}
