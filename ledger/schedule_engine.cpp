/*
 * Reads a customer's instalment lines (고객할부) together with the customer's row version, spreads
 * payments over them, and writes them back only while that version still holds. A load, plain or
 * locked, leaves the customer number, version and stored rows in the engine. SaveLines relies on
 * that state, so a load of the same customer, or setSeenVersion(), has to come first. Allocation
 * exists once for the text grid and once for line values, and both take their decisions from
 * planAllocation(). Grid row 0 is the heading, so line i of a full load stands in grid row i + 1.
 */
#include "ledger/schedule_engine.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "ledger/customer_totals.h"
#include "ledger/ledger_sql.h"
#include "ledger/schedule_grid.h"

#include <QVarLengthArray>
#include <tuple>
#include <utility>

using namespace sched;

namespace {

// Gives the form under which a customer is queried and remembered: "12-345 " and "12345" both
// become "12345". Applying it twice changes nothing, so methods may pass on a number that has
// already been through it.
QString customerKey(const QString& number) {
    QString n = number;
    n.remove('-');
    return n.trimmed();
}

// A stored date: PostgreSQL gives a date, SQLite the text as it was bound
// ("yyyy-mm-dd", perhaps with a time after it).  Null: none; a text that is
// no date: false.
bool storedDate(const QVariant& v, QDate* date) {
    *date = QDate();
    if (v.isNull())
        return true;
    if (v.metaType().id() == QMetaType::QDate) {
        *date = v.toDate();
        return true;
    }
    // Only the first ten characters count, so "2024-03-05 00:00:00" reads as 2024-03-05.
    const QString text = v.toString();
    *date = IsoDate(QStringView(text).left(10));
    return date->isValid();
}

qint64 storedAmount(const QVariant& v) {
    if (v.isNull())
        return 0;
    bool ok = false;
    // Whole numbers end here. A text such as "1234.5" fails this conversion and goes through the
    // double below.
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    const double d = v.toDouble();
    // Rounds half away from zero, because the cast alone cuts toward zero: 2.5 becomes 3 and -2.5
    // becomes -3. A text that is no number gives 0.
    return qint64(d < 0 ? d - 0.5 : d + 0.5);
}

bool storedMark(const QVariant& v) {
    if (v.isNull())
        return false;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toLongLong() != 0;   // as its text: "0" is no mark
    default:
        break;
    }
    const QString t = v.toString().trimmed();
    // Any other text counts as set, "1" and "true" as well as a stray word.
    return !(t.isEmpty() || t == "0" || t.compare("false", Qt::CaseInsensitive) == 0);
}

// Compares text, not value: "0" and blanks qualify, while "00" or "0.0" do not.
bool zeroOrEmpty(const QString& text) {
    const QStringView t = QStringView(text).trimmed();
    return t.isEmpty() || t == u"0";
}

// keys of the kept statements
constexpr int kLoadStatement = 1, kLockedLoadStatement = 3;

}  // namespace

// ------------------------------------------------------------------ load

Result ScheduleEngine::LoadSchedule(DbConnection& db, TextGrid& grid, const QString& customerNo) {
    QVector<ScheduleLineValues> lines;
    const Result r = LoadLines(db, customerNo, &lines);
    // The grid is redrawn only after a complete read; on a refusal or a server failure it keeps
    // its old rows.
    if (r.ok())
        ShowLines(grid, lines);
    return r;
}

namespace {

// The columns of a load, the customer's row version with every row.
constexpr const char* kLoadColumns =
    "select h.회수, h.예정일, h.금액, h.납부일자, h.정리일자, h.납부금액, h.할인, h.추가, "
    "d.담당명, h.수금자코드, h.납부, h.마감, h.수수료, "
    "(select v.행버전 from 고객 v where v.고객번호 = ?) as 행버전, "
    "h.id, h.사업장코드, h.통화여부, h.대기상태, h.발송상태, h.통화상태";
// the paid pieces of an instalment above its open rest, as the allocation
// walks them and a clerk reads them
constexpr const char* kLoadOrder =
    " order by h.회수, h.납부 desc, h.정리일자 nulls first, h.납부일자 nulls first, "
    "h.납부금액 desc nulls last, h.id";

// The values of the current row of a load, read as the engine gives them
// (no QVariant on the common path); each reader does what the QVariant
// readers above do with value(column).
using Kind = DbStatement::Kind;

bool rowDate(const DbStatement& q, int column, QDate* date) {
    switch (q.kind(column)) {
    case Kind::Null:
        *date = QDate();
        return true;
    case Kind::Date:
        *date = q.date(column);
        return true;
    // A text column can hold something that is no date, so here the validity of the result
    // decides, as it does in storedDate().
    case Kind::Text:
        *date = q.date(column);
        return date->isValid();
    default:
        return storedDate(q.value(column), date);
    }
}

qint64 rowAmount(const DbStatement& q, int column) {
    switch (q.kind(column)) {
    case Kind::Null: return 0;
    case Kind::Integer: return q.integer(column);
    // Fractions and amounts kept as text take the slower route, with the rounding of
    // storedAmount().
    default: return storedAmount(q.value(column));
    }
}

bool rowMark(const DbStatement& q, int column) {
    switch (q.kind(column)) {
    case Kind::Null: return false;
    case Kind::Bool:
    case Kind::Integer: return q.integer(column) != 0;
    default: return storedMark(q.value(column));
    }
}

// Whether the row's column holds what a save writes there (so that
// ScheduleEngine::StoredRow() would give its values): an integer, a flag of
// 0 or 1, a date of exactly "yyyy-mm-dd" (or Null where a save may write
// Null).
bool exactInteger(const DbStatement& q, int column, bool nullable) {
    const Kind k = q.kind(column);
    return k == Kind::Integer || (nullable && k == Kind::Null);
}

// Stricter than rowMark(): a stored 2 reads as set but is not exact, because a save would write 1
// in its place.
bool exactFlag(const DbStatement& q, int column) {
    switch (q.kind(column)) {
    case Kind::Bool: return true;
    case Kind::Integer: return q.integer(column) == 0 || q.integer(column) == 1;
    default: return false;
    }
}

bool exactDate(const DbStatement& q, int column) {
    switch (q.kind(column)) {
    case Kind::Null: return true;
    case Kind::Date: return q.date(column).isValid();
    // The length check rejects a date with a time after it. Such a text still loads as a date, but
    // it differs from the ten characters a save writes.
    case Kind::Text: return q.textBytes(column).size() == 10 && q.date(column).isValid();
    default: return IsoDate(q.value(column).toString()).isValid();
    }
}

// Appends the line of the current row of a load (its columns 0-19) to
// `lines` and `rows`; the first stored date that is no date gives `badDate`.
void readLoadedRow(const DbStatement& q, QVector<ScheduleLineValues>& lines, QVector<LoadedScheduleRow>& rows,
                   QString& badDate) {
    ScheduleLineValues v;
    if (!q.isNull(0))
        v.no = q.integer(0);
    // Counted from 1, so that the message about a bad date names the same row the grid shows.
    const int row = int(lines.size()) + 1;
    // The grid's column constants serve here as positions in the select list, so Due, PaidDate and
    // PostDate must stay in step with the order of kLoadColumns.
    for (auto [column, date] : {std::pair{Due, &v.due}, {PaidDate, &v.paidDate}, {PostDate, &v.postDate}}) {
        // rowDate() stands first in the condition so that each date is still read after a bad one
        // has been found; only the first message is kept.
        if (!rowDate(q, column, date) && badDate.isEmpty())
            badDate = NotDateMessage(row, column, q.value(column).toString());
    }
    v.amount = rowAmount(q, 2);
    v.paid = rowAmount(q, 5);
    v.discount = rowAmount(q, 6);
    v.extra = rowAmount(q, 7);
    v.collectorCode = q.text(9);
    v.paidMark = rowMark(q, 10);
    v.closed = rowMark(q, 11);
    v.fee = rowAmount(q, 12);
    // columns 15-19: 사업장코드, 통화여부, 대기상태, 발송상태, 통화상태
    bool exact = !q.isNull(15) && !q.isNull(9) && exactInteger(q, 0, true) && exactFlag(q, 10) &&
                 exactFlag(q, 11);
    for (int k : {int(Due), int(PaidDate), int(PostDate)})
        exact = exact && exactDate(q, k);
    for (int k : {2, 5, 6, 7, 12})
        exact = exact && exactInteger(q, k, false);
    // The four state columns must be 0 for the row to count as exact; any other value means the
    // row holds something the line values do not carry.
    for (int k = 16; k <= 19; ++k)
        exact = exact && exactInteger(q, k, false) && q.integer(k) == 0;
    // Stored before the collector's name is filled in: the name comes from the joined 담당 table and
    // is not part of the 고객할부 row. A row that is not exact gets an empty office code.
    rows.append(LoadedScheduleRow{q.integer(14), v, exact ? q.text(15) : QString(), exact});
    v.collector = q.text(8);
    lines.append(std::move(v));
}

}  // namespace

std::optional<qint64> ScheduleEngine::readLines(DbConnection& db, const QString& no,
                                                QVector<ScheduleLineValues>& lines,
                                                QVector<LoadedScheduleRow>& rows, QString& badDate) {
    DbStatement& q = statements_.get(
        db, kLoadStatement,
        QString(kLoadColumns) + " from 고객할부 h left join 담당 d on d.담당코드 = h.수금자코드 "
                                "where h.고객번호 = ?" + kLoadOrder);
    // The number is bound twice, first for the row version subquery in the select list and then
    // for the where clause.
    q.bindValue(0, no);
    q.bindValue(1, no);
    LedgerStatements::exec(q);
    std::optional<qint64> version;
    // Kept apart from `version`, because a row may arrive whose version is null, and that must not
    // set off the second query below.
    bool versionRead = false;
    while (q.next()) {
        if (!versionRead) {
            if (!q.isNull(13))
                version = q.integer(13);
            versionRead = true;
        }
        readLoadedRow(q, lines, rows, badDate);
    }
    q.finish();
    // A customer without instalments gives no row and so no version. Asking separately tells an
    // existing customer with an empty schedule from a number that is not in 고객.
    if (!versionRead)
        version = ReadRowVersion(db, no);
    return version;
}

// `out` and the engine's state change only after the whole read has succeeded. A bad date or a
// database error leaves the previous load in place. A number without a customer still loads, but
// with no version, and SaveLines() then refuses it.
Result ScheduleEngine::LoadLines(DbConnection& db, const QString& customerNo,
                                       QVector<ScheduleLineValues>* out) {
    if (progress_)
        progress_(customerNo + "의 할부 내역을 조회 중입니다");
    const QString no = customerKey(customerNo);
    QVector<ScheduleLineValues> lines;
    std::optional<qint64> version;
    QVector<LoadedScheduleRow> rows;
    try {
        QString badDate;
        version = readLines(db, no, lines, rows, badDate);
        if (!badDate.isEmpty())
            return Result::refused(badDate, NoticeCaption());
    } catch (const DbError& e) {
        return ServerFailure("할부 내역을 읽지 못했습니다", e.message());
    }
    *out = std::move(lines);
    // Must come before the rows are stored: for a different customer setSeenVersion() clears
    // loadedRows_, and in the other order the rows just read would be lost.
    setSeenVersion(no, version);
    loadedRows_ = std::move(rows);
    return Result::done();
}

// Reads under a lock but leaves the remembered version, rows and contract alone; TakeLockedRead()
// takes those over. When `complete` is false only `requested` is filled.
LockedScheduleRead ScheduleEngine::ReadLocked(DbConnection& db, const QString& customerNo) {
    LockedScheduleRead read;
    read.requested = customerNo;
    read.customerNo = customerKey(customerNo);
    // The two engines need different ways to get contract and lines that belong together, hence
    // the branch.
    if (!db.isPostgres()) {
        // SQLite's transaction holds the write lock from its start: the
        // contract and then the lines, each read once (a join would repeat
        // the contract's columns on every line)
        read.contract = ReadContract(db, read.customerNo, &statements_);
        if (!read.contract) {
            read = LockedScheduleRead{};
            read.requested = customerNo;
            return read;
        }
        read.version = readLines(db, read.customerNo, read.lines, read.rows, read.badDate);
        read.complete = true;
        return read;
    }
    // PostgreSQL: one round trip for the lock, the contract and the lines.
    // The customer's row with its lines joined to it, locked as it is read.
    // The row version comes twice: from the row locked (the latest
    // committed) and from the statement's own view, which the lines come
    // from; when they differ, another desk's change committed while the
    // lock was waited for, and the lines read are older.
    static const QString sql = QString(kLoadColumns) + ", " + ContractColumns(QStringLiteral("c.")) +
                               ", c.행버전 from 고객 c left join 고객할부 h on h.고객번호 = c.고객번호 "
                               "left join 담당 d on d.담당코드 = h.수금자코드 where c.고객번호 = ?" +
                               kLoadOrder + " for update of c";
    // Columns 0 to 19 are those of a plain load, 20 to 26 the contract and 27 the version of the
    // locked row. The fixed indexes below hold only while ContractColumns() yields seven columns.
    DbStatement& q = statements_.get(db, kLockedLoadStatement, sql);
    q.bindValue(0, read.customerNo);
    q.bindValue(1, read.customerNo);
    LedgerStatements::exec(q);
    bool first = true, same = true;
    while (q.next()) {
        if (first) {
            first = false;
            read.contract = ContractFromRow(q, 20);
            // Example: with 5 in the statement's own view and 6 on the locked row, the lines
            // belong to version 5 and the read is given up as incomplete.
            same = !q.isNull(13) && !q.isNull(27) && q.integer(13) == q.integer(27);
            if (same)
                read.version = q.integer(27);
        }
        if (!same)
            continue;   // read to the end all the same: the lock holds every row
        // A customer without instalments still comes back as one row, its 고객할부 columns all null
        // from the left join. A null id therefore means there is no line to add.
        if (!q.isNull(14))
            readLoadedRow(q, read.lines, read.rows, read.badDate);
    }
    q.finish();
    // `first` is still true when no customer row came back, so a missing customer also ends up
    // incomplete.
    read.complete = !first && same;
    if (!read.complete) {
        // Drops the contract that may already have been filled in, so that no half-read data
        // reaches the caller.
        read = LockedScheduleRead{};
        read.requested = customerNo;
    }
    return read;
}

// Moves a finished ReadLocked() into the engine, as LoadLines() does with its own read. It expects
// a complete read, since an incomplete one carries neither customer number nor version.
Result ScheduleEngine::TakeLockedRead(LockedScheduleRead&& read, QVector<ScheduleLineValues>* lines) {
    if (progress_)
        progress_(read.requested + "의 할부 내역을 조회 중입니다");
    // Checked before any state is touched, so a refused read leaves the earlier load as it was.
    if (!read.badDate.isEmpty())
        return Result::refused(read.badDate, NoticeCaption());
    // Version first, then rows, for the same reason as in LoadLines(): a change of customer clears
    // loadedRows_.
    setSeenVersion(read.customerNo, read.version);
    loadedRows_ = std::move(read.rows);
    // Lets a later SaveLines() use this contract instead of reading it again, provided rowsHeld_
    // is set then.
    if (read.contract)
        setHeldContract(read.customerNo, *read.contract);
    *lines = std::move(read.lines);
    return Result::done();
}

// Builds a new grid and swaps it in at the end, so no row or cell of the earlier customer stays
// behind. Only the heading row is carried over.
void ScheduleEngine::ShowLines(TextGrid& grid, const QVector<ScheduleLineValues>& lines) {
    TextGrid fresh(std::max(grid.columnCount(), int(ColumnCount)), int(lines.size()) + 1);
    if (grid.rowCount() > 0)
        fresh.setRow(0, grid.row(0));
    for (int i = 0; i < lines.size(); ++i) {
        const ScheduleLineValues& v = lines[i];
        const int r = i + 1;
        // A missing number shows as an empty cell and not as "0"; ReadLines() turns the empty cell
        // back into no number.
        fresh(r, No) = v.no ? QString::number(*v.no) : QString();
        fresh(r, Due) = DateText(v.due);
        fresh(r, Amount) = Won(v.amount).text();
        fresh(r, PaidDate) = DateText(v.paidDate);
        fresh(r, PostDate) = DateText(v.postDate);
        fresh(r, Paid) = Won(v.paid).text();
        fresh(r, Discount) = Won(v.discount).text();
        fresh(r, Extra) = Won(v.extra).text();
        fresh(r, Collector) = v.collector;
        fresh(r, CollectorCode) = v.collectorCode;
        fresh(r, Fee) = Won(v.fee).text();
        fresh(r, PaidMark) = v.paidMark ? TrueText() : FalseText();
        fresh(r, Closed) = v.closed ? TrueText() : FalseText();
    }
    grid = fresh;
}

// ------------------------------------------------------------ allocation

namespace {

// What an allocation does, worked out from the amounts before anything
// changes.  Index r is grid row r (index 0 unused).
struct AllocationPlan {
    // Marks the rows paid in full; the partly paid row is not among them, and whoever applies the
    // plan marks it separately.
    QVarLengthArray<bool, 128> covered;
    int splitRow = -1;          // the partly covered row, or -1
    qint64 splitCovered = 0;    // its covered part
    bool append = false;        // the next instalment is appended
};

// `amounts[r]` the 금액 of row r; `paidTotal` 납부금액 + 할인 + 추가 + 수수료
// over the rows whose 납부금액 is not 0.
AllocationPlan planAllocation(const QVarLengthArray<qint64, 128>& amounts, qint64 paidTotal, int firstRow,
                              qint64 balance) {
    const int n = int(amounts.size());
    AllocationPlan p;
    p.covered.resize(n);
    // `f` is the money not yet used up. With three rows of 100 and 150 paid, row 1 is covered, row
    // 2 is split at 50, and `f` drops to -50, so row 3 gets nothing. With amounts above zero there
    // is thus at most one split.
    qint64 scheduleTotal = 0, f = paidTotal;
    for (int r = 1; r < n; ++r) {
        const qint64 g = amounts[r];
        scheduleTotal += g;
        p.covered[r] = false;
        if (f >= g) {
            p.covered[r] = true;
        } else if (f > 0) {
            p.splitRow = r;
            p.splitCovered = f;
        }
        f -= g;
    }
    // Counts the remainder row that a split will insert, although it does not exist yet. With
    // three rows and a split, the last row is 4, and the next instalment is appended only if
    // firstRow is 4.
    const int lastRow = n - 1 + (p.splitRow > 0 ? 1 : 0);
    // A balance other than 0 takes precedence; 0 means it is worked out here, which gives 300 -
    // 150 = 150 for the example above.
    const qint64 owed = balance != 0 ? balance : scheduleTotal - paidTotal;
    p.append = lastRow >= 1 && firstRow == lastRow && owed > 0;
    return p;
}

}  // namespace

Result ScheduleEngine::AllocatePayments(TextGrid& grid, int firstRow, qint64 balance, int* split) {
    const int n = grid.rowCount();
    if (firstRow < 1)
        firstRow = 1;
    // Read everything first, so that a bad cell stops the step before any
    // cell has changed.
    QVarLengthArray<qint64, 128> amounts(std::max(n, 1));
    qint64 paidTotal = 0;
    QDate lastDue;
    AllocationPlan plan;
    try {
        for (int r = 1; r < n; ++r) {
            amounts[r] = AmountAt(grid, r, Amount);
            const qint64 p = AmountAt(grid, r, Paid);
            // Discount, extra and fee count only on a row with a payment, so a discount on an
            // unpaid row covers nothing.
            if (p != 0)
                paidTotal += p + AmountAt(grid, r, Discount) + AmountAt(grid, r, Extra) + AmountAt(grid, r, Fee);
        }
        plan = planAllocation(amounts, paidTotal, firstRow, balance);
        // The due date is read only when it is needed, so an unreadable one does not stop an
        // allocation that appends nothing.
        if (plan.append)
            lastDue = DateAt(grid, n - 1, Due);   // the remainder row of a split keeps this date
    } catch (const LedgerInputError& e) {
        return e.result();
    }

    // Reports the grid row that was split, or 0 for none.
    if (split)
        *split = std::max(plan.splitRow, 0);
    // Marks are cleared from firstRow down, but covered rows are marked from the top. A row above
    // firstRow therefore keeps its mark even if the payments no longer reach it.
    for (int r = firstRow; r < n; ++r)
        grid(r, PaidMark) = FalseText();
    for (int r = 1; r < n; ++r)
        if (plan.covered[r])
            grid(r, PaidMark) = TrueText();
    // Comes after the marks are set, because the inserted row shifts those below it and the plan's
    // row numbers fit only the old layout.
    if (plan.splitRow > 0) {
        const int r = plan.splitRow;
        const qint64 g = amounts[r];
        grid.insertRow(r + 1);
        grid(r + 1, No) = grid.cell(r, No);
        grid(r + 1, Due) = grid.cell(r, Due);
        // A row of 300 with 120 covered becomes a paid row of 120, which keeps the payment, and a
        // new row of 180 with the same number and due date.
        grid(r + 1, Amount) = Won(g - plan.splitCovered).text();
        grid(r + 1, Paid) = QStringLiteral("0");
        grid(r + 1, Discount) = QStringLiteral("0");
        grid(r + 1, Extra) = QStringLiteral("0");
        grid(r + 1, Closed) = TrueText();
        grid(r, Amount) = Won(plan.splitCovered).text();
        grid(r, PaidMark) = TrueText();
    }
    if (plan.append) {
        AddGridRow(grid);
        const int r = grid.rowCount() - 1;
        // The number is the row's position in the grid, not the previous number plus one.
        grid(r, No) = QString::number(r);
        grid(r, Due) = lastDue.isValid() ? DateText(OneMonthAfter(lastDue)) : QString();
        grid(r, Paid) = QStringLiteral("0");
        grid(r, Discount) = QStringLiteral("0");
        grid(r, Extra) = QStringLiteral("0");
        grid(r, Fee) = QStringLiteral("0");
        grid(r, PaidMark) = FalseText();
    }
    for (int r = 1; r < grid.rowCount(); ++r) {
        // A collector belongs to a payment, so rows without one lose both name and code, including
        // rows above firstRow.
        if (zeroOrEmpty(grid.cell(r, Paid))) {
            if (!grid.cell(r, Collector).isEmpty())
                grid(r, Collector).clear();
            if (!grid.cell(r, CollectorCode).isEmpty())
                grid(r, CollectorCode).clear();
        }
    }
    return Result::done();
}

// The same allocation on line values. firstLine counts from 0, and a negative one means the first
// line. With no cells to parse, it has no input error to report.
void ScheduleEngine::AllocateLines(QVector<ScheduleLineValues>& lines, int firstLine, qint64 balance) {
    const int n = int(lines.size()) + 1;   // as grid rows
    const int firstRow = std::max(firstLine, 0) + 1;
    QVarLengthArray<qint64, 128> amounts(n);
    qint64 paidTotal = 0;
    for (int r = 1; r < n; ++r) {
        const ScheduleLineValues& v = lines[r - 1];
        amounts[r] = v.amount;
        if (v.paid != 0)
            paidTotal += v.paid + v.discount + v.extra + v.fee;
    }
    const AllocationPlan plan = planAllocation(amounts, paidTotal, firstRow, balance);
    const QDate lastDue = n > 1 ? lines.last().due : QDate();
    for (int r = firstRow; r < n; ++r)
        lines[r - 1].paidMark = false;
    for (int r = 1; r < n; ++r)
        if (plan.covered[r])
            lines[r - 1].paidMark = true;
    if (plan.splitRow > 0) {
        ScheduleLineValues& covered = lines[plan.splitRow - 1];
        ScheduleLineValues rest;
        rest.no = covered.no;
        rest.due = covered.due;
        rest.amount = covered.amount - plan.splitCovered;
        rest.closed = true;
        // Overwritten only after the remainder has been worked out from the full amount, and
        // before the insert, which can move the elements and leave the reference `covered`
        // dangling.
        covered.amount = plan.splitCovered;
        covered.paidMark = true;
        // splitRow counts from 1, so used as an index it is the place right after the covered
        // line: row 2 is lines[1], and the remainder goes to index 2.
        lines.insert(plan.splitRow, rest);
    }
    if (plan.append) {
        ScheduleLineValues next;
        next.no = lines.size() + 1;
        next.due = OneMonthAfter(lastDue);
        lines.append(next);
    }
    for (ScheduleLineValues& v : lines)
        if (v.paid == 0) {
            v.collector.clear();
            v.collectorCode.clear();
        }
}

// Passes on what a payment exceeds its line by to the lines below and returns the indexes of those
// that hold a piece; an empty list means nothing changed. `open` must reject lines whose payment
// is to be kept, since paid, fee, dates and collector of a taker are overwritten.
QVector<int> ScheduleEngine::SpreadPayment(QVector<ScheduleLineValues>& lines, int line,
                                           const std::function<bool(const ScheduleLineValues&)>& open) {
    if (line < 0 || line >= lines.size())
        return {};
    // What a line can still take of payment and fee together; discount and extra have already used
    // up their part of the amount.
    auto room = [](const ScheduleLineValues& v) { return std::max<qint64>(v.amount - v.discount - v.extra, 0); };
    // A copy, because the last loop overwrites this line first and still needs its dates and
    // collector for the others.
    const ScheduleLineValues payment = lines[line];
    const qint64 net = payment.paid, fee = payment.fee;
    if (net <= 0 || fee < 0 || net + fee <= room(payment))
        return {};
    // the lines that take a piece: every one but the last is covered
    QVector<int> takers{line};
    qint64 left = net + fee - room(payment);
    for (int i = line + 1; i < lines.size() && left > 0; ++i) {
        if (!open(lines[i]) || room(lines[i]) == 0)
            continue;
        takers.append(i);
        left -= room(lines[i]);
    }
    if (takers.size() == 1)
        return {};   // no open line below: all of it stays here
    struct Piece {
        qint64 paid, fee;
    };
    QVector<Piece> pieces;
    qint64 netLeft = net, feeLeft = fee;
    // Fills each taker but the last to its room, fee first. With rooms of 100 and 100, a payment
    // of 150 and a fee of 10, the first line gets 90 + 10 and the second the remaining 60.
    for (int k = 0; k + 1 < takers.size(); ++k) {
        const qint64 r = room(lines[takers[k]]);
        if (netLeft == 0)
            break;   // a fee larger than the payment: the rest of it below
        // Holds back at least 1 for the payment where there is room, because the allocation
        // ignores the fee of a line whose paid amount is 0.
        const qint64 f = std::min(feeLeft, std::max<qint64>(r - 1, 0));
        const qint64 p = r - f;
        pieces.append({p, f});
        netLeft -= p;
        feeLeft -= f;
    }
    if (netLeft > 0) {
        // The last line takes all that is left, even beyond its room when the open lines do not
        // suffice, so the pieces add up to the original payment and fee.
        pieces.append({netLeft, feeLeft});
    } else {
        // nothing of the payment left to carry the fee's rest: it stays on
        // the last piece, which counts it
        pieces.last().fee += feeLeft;
        takers.resize(pieces.size());
    }
    for (int k = 0; k < takers.size(); ++k) {
        ScheduleLineValues& v = lines[takers[k]];
        v.paid = pieces[k].paid;
        v.fee = pieces[k].fee;
        // A first line with no room ends up with 0 and 0; its dates and collector go too, since
        // the payment now lies wholly below.
        const bool carries = v.paid != 0 || v.fee != 0;
        v.paidDate = carries ? payment.paidDate : QDate();
        v.postDate = carries ? payment.postDate : QDate();
        v.collector = carries ? payment.collector : QString();
        v.collectorCode = carries ? payment.collectorCode : QString();
    }
    return takers;
}

// ------------------------------------------------------------------ save

QVector<ScheduleLineValues> ScheduleEngine::ReadLines(const TextGrid& grid, int firstRow) {
    // Starts at firstRow, so the first element is that row and not necessarily grid row 1. A
    // number that cannot be read throws LedgerInputError, which SaveSchedule() turns into a
    // result.
    QVector<ScheduleLineValues> lines;
    lines.reserve(std::max(0, grid.rowCount() - firstRow));
    for (int r = std::max(firstRow, 1); r < grid.rowCount(); ++r) {
        ScheduleLineValues v;
        const QString no = grid.cell(r, No).trimmed();
        if (!no.isEmpty()) {
            bool ok = false;
            const qint64 k = no.toLongLong(&ok);
            if (!ok)
                throw LedgerInputError(QString("%1번째 줄의 회수 \"%2\"은(는) 숫자가 아닙니다.").arg(r).arg(no));
            v.no = k;
        }
        v.due = DateAt(grid, r, Due);
        v.paidDate = DateAt(grid, r, PaidDate);
        v.postDate = DateAt(grid, r, PostDate);
        v.amount = AmountAt(grid, r, Amount);
        v.paid = AmountAt(grid, r, Paid);
        v.discount = AmountAt(grid, r, Discount);
        v.extra = AmountAt(grid, r, Extra);
        v.fee = AmountAt(grid, r, Fee);
        v.collectorCode = grid.cell(r, CollectorCode).trimmed();
        v.collector = grid.cell(r, Collector);
        v.paidMark = IsTrue(grid.cell(r, PaidMark));
        v.closed = IsTrue(grid.cell(r, Closed));
        lines.append(v);
    }
    return lines;
}

// Writes out the zeros and false marks that empty cells stand for. SaveSchedule() calls it only
// after a successful save, so a failed one leaves the user's cells as typed.
void ScheduleEngine::FillEmptyCells(TextGrid& grid, int firstRow) {
    static const int amountColumns[] = {Amount, Paid, Discount, Extra, Fee};
    for (int r = std::max(firstRow, 1); r < grid.rowCount(); ++r) {
        for (int c : amountColumns)
            if (QStringView(grid.cell(r, c)).trimmed().isEmpty())
                grid(r, c) = QStringLiteral("0");
        for (int c : {int(PaidMark), int(Closed)})
            if (QStringView(grid.cell(r, c)).trimmed().isEmpty())
                grid(r, c) = FalseText();
    }
}

Result ScheduleEngine::SaveSchedule(DbConnection& db, TextGrid& grid, const QString& customerNo, int firstRow) {
    if (firstRow < 1)
        firstRow = 1;
    QVector<ScheduleLineValues> lines;
    try {
        // All cells are read before the database is touched, so an input error costs no
        // transaction.
        lines = ReadLines(grid, firstRow);
    } catch (const LedgerInputError& e) {
        return e.result();
    }
    const Result r = SaveLines(db, customerNo, lines);
    if (r.ok())
        FillEmptyCells(grid, firstRow);
    return r;
}

Result ScheduleEngine::SaveLines(DbConnection& db, const QString& customerNo,
                                       const QVector<ScheduleLineValues>& lines) {
    const QString no = customerKey(customerNo);
    // Without a version from a load of this same customer there is nothing to check against, so
    // the save ends before a transaction is opened.
    const std::optional<qint64> seen = seenVersion(no);
    if (!seen)
        return NoCustomerResult(no);
    try {
        Transaction tx(db);
        // The contract kept from the locked read is used only while rowsHeld_ is set and the
        // number matches; otherwise it is read again inside this transaction.
        const std::optional<ContractAmounts> contract = rowsHeld_ && heldContract_ && heldContractCustomer_ == no
                                                             ? std::optional<ContractAmounts>(*heldContract_)
                                                             : ReadContract(db, no, &statements_);
        bool written = false;
        if (contract) {
            const CustomerTotals totals = ComputeCustomerTotals(lines, *contract);
            // With the rows held, the loaded rows are handed over along with the new lines;
            // otherwise the rows are replaced without them.
            if (rowsHeld_ && seenCustomer_ == no) {
                written = ReplaceLoadedRowsWithTotals(db, no, ScheduleOfficeCode, lines, loadedRows_, totals, *seen);
            } else {
                // The totals go first because this write checks the version seen. If it fails,
                // ReplaceRows() is not called and the stored lines stay as they are.
                written = WriteCustomerTotals(db, no, totals, *seen, true, &statements_);
                if (written)
                    ReplaceRows(db, no, ScheduleOfficeCode, lines, &statements_);
            }
        }
        if (!written) {
            // nothing was written: end the transaction without spoiling a
            // caller's outer one
            const Result refused = contract && ReadRowVersion(db, no) ? ConflictResult(no) : NoCustomerResult(no);
            tx.commit();
            return refused;
        }
        // These rows describe the state before this save and must not be used for the next one.
        loadedRows_.clear();
        tx.commit();
    } catch (const DbError& e) {
        return ServerFailure("할부 내역을 저장하지 못했습니다. 이전 내역이 그대로 남아 있습니다", e.message());
    }
    // Counts on the save having raised the row version by exactly one, so the same engine can save
    // again without a reload. It runs only after the commit; a failed save keeps the old version.
    setSeenVersion(no, *seen + 1);
    return Result::done();
}

void ScheduleEngine::setHeldContract(const QString& customerNo, const ContractAmounts& contract) {
    heldContractCustomer_ = customerNo;   // as stored: the save takes it only for that same number
    // The engine keeps its own copy, so the caller's contract may change or go away afterwards.
    heldContract_ = std::make_shared<const ContractAmounts>(contract);
}

// ------------------------------------------------------- versions, texts

std::optional<qint64> ScheduleEngine::ReadRowVersion(DbConnection& db, const QString& customerNo) {
    Query q(db);
    q.sql("select 행버전 from 고객 where 고객번호 = :no").bind("no", customerKey(customerNo)).open();
    // No row means no such customer, which callers must tell apart from a version number.
    if (!q.first())
        return std::nullopt;
    return q.number(0);
}

// Empty in two cases: another customer was loaded last, or the load found no version for this one.
std::optional<qint64> ScheduleEngine::seenVersion(const QString& customerNo) const {
    return customerKey(customerNo) == seenCustomer_ ? seenVersion_ : std::nullopt;
}

void ScheduleEngine::setSeenVersion(const QString& customerNo, std::optional<qint64> version) {
    // Compared before seenCustomer_ is overwritten. Rows of another customer are dropped, while a
    // new version for the same customer leaves them in place.
    if (customerKey(customerNo) != seenCustomer_)
        loadedRows_.clear();
    seenCustomer_ = customerKey(customerNo);
    seenVersion_ = version;
}

// Uses its own kind of result, so that a caller can tell a change made elsewhere, which calls for
// a reload, from a plain refusal.
Result ScheduleEngine::ConflictResult(const QString& customerNo) {
    return Result::conflict(
        QString("고객번호 %1 의 자료가 그 사이에 다른 곳에서 바뀌었습니다.\r\n"
                "저장하지 않았습니다. 고객을 다시 불러온 뒤 입력하십시오.")
            .arg(customerNo),
        NoticeCaption());
}

Result ScheduleEngine::NoCustomerResult(const QString& customerNo) {
    return Result::refused(
        QString("고객번호 %1 의 고객을 찾을 수 없습니다. 저장하지 않았습니다.").arg(customerNo), NoticeCaption());
}

// Puts the server's own text on a separate line below the sentence for the user.
Result ScheduleEngine::ServerFailure(const QString& what, const QString& serverMessage) {
    return Result::failed(what + ".\r\n" + serverMessage, QStringLiteral("Error"));
}
