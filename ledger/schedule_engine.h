// The instalment schedule engine: loads a customer's schedule into a
// schedule grid, spreads what was paid over the instalments, and saves the
// grid back with the customer's totals.
//
// The main frame owns one engine and delegates to it on its hidden grid
// sgHalbu and its connection acSocket:
//     void TfrmMain::LoadSchedule(TextGrid& grid, const QString& no)
//         { report(engine_.LoadSchedule(acSocket, grid, no)); }
//     void TfrmMain::AllocatePayments(TextGrid& grid, int firstRow, qint64 balance)
//         { report(ScheduleEngine::AllocatePayments(grid, firstRow, balance)); }
//     void TfrmMain::SaveSchedule(const QString& no, int firstRow)
//         { report(engine_.SaveSchedule(acSocket, sgHalbu, no, firstRow)); }
// with ScheduleOfficeCode being engine_.ScheduleOfficeCode, the progress
// text going to pnAlim through setProgress(), and report() showing a
// non-empty result message with ZRSys->Dlg.
//
// Saving checks the customer's row version (고객.행버전) read by the last
// LoadSchedule of that customer: when another desk or an import changed the
// customer in between, nothing is written and the result is Conflict.
//
// The engine's statements are the connection's own (prepared once per
// connection, released when it closes).
#pragma once

#include "core/text_grid.h"
#include "ledger/contract_amounts.h"
#include "ledger/ledger_result.h"
#include "ledger/ledger_sql.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class DbConnection;
class DbStatement;
struct CustomerTotals;

// A stored 고객할부 row: its id and its values in the row writer's compact
// form (empty when a value is not in the form a save writes).
struct StoredScheduleRow {
    qint64 id = 0;
    QByteArray values;
};

// The values of one schedule line as they are stored.
struct ScheduleLineValues {
    std::optional<qint64> no;   // 회수 (empty cell: none)
    QDate due, paidDate, postDate;
    qint64 amount = 0, paid = 0, discount = 0, extra = 0, fee = 0;
    QString collectorCode;
    QString collector;          // the collector's name (담당명), as loaded; not stored
    bool paidMark = false, closed = false;
};

// A 고객할부 row as a load read it: its id, its line, its workplace, and
// whether every column is stored in the form a save writes (a row that is
// not is written again by the next save whatever its values).
struct LoadedScheduleRow {
    qint64 id = 0;
    ScheduleLineValues line;
    QString office;
    bool exact = false;
};

// What one read of a customer under its lock gives (ScheduleEngine::ReadLocked).
struct LockedScheduleRead {
    // false: the caller locks and loads step by step instead
    bool complete = false;
    QString requested;                        // the number as the caller gave it
    QString customerNo;                       // as stored
    std::optional<ContractAmounts> contract;
    std::optional<qint64> version;
    QVector<ScheduleLineValues> lines;
    QVector<LoadedScheduleRow> rows;
    QString badDate;                          // the message of a stored date that is no date
};

class ScheduleEngine {
public:
    // The workplace code written into every row a save inserts; the caller
    // sets it, the engine never does.
    QString ScheduleOfficeCode;

    // The progress text ("<number>의 할부 내역을 조회 중입니다"); the frame
    // shows it in pnAlim and repaints at once.
    void setProgress(std::function<void(const QString&)> progress) { progress_ = std::move(progress); }

    // Replaces the data rows of `grid` by the customer's 고객할부 rows (the
    // number with or without "-").  A customer without rows leaves the header
    // alone.  Remembers the customer's row version for the next save.  On a
    // data-server failure the grid is left as it was.
    Result LoadSchedule(DbConnection& db, TextGrid& grid, const QString& customerNo);

    // Spreads the paid total over the instalment amounts from row 1, marks the
    // covered lines paid, splits a partly covered one and appends the next
    // instalment when `firstRow` is the last row and money is still owed
    // (`balance`, or the schedule's own rest when it is 0).  The caller makes
    // `firstRow` its current row.  A cell that is not an amount (or the date
    // above the appended line that is not a date) gives a Refused result and
    // leaves the grid unchanged.  `splitRow`, when given, receives the row
    // that was split (its remainder inserted below it), or 0.
    static Result AllocatePayments(TextGrid& grid, int firstRow, qint64 balance, int* splitRow = nullptr);

    // Replaces the customer's 고객할부 rows by the grid rows from `firstRow`
    // and recomputes the customer's totals in 고객 from those lines and the
    // stored contract (customer_totals.h), in one transaction; fills
    // the grid's empty amount cells with "0" and empty marks with "False".
    Result SaveSchedule(DbConnection& db, TextGrid& grid, const QString& customerNo, int firstRow);

    // ----- the same on typed lines, for callers that hold amounts as numbers
    // (a posted payment); line i is grid row i + 1.

    // The customer's lines as LoadSchedule reads them; a stored date that is
    // no date refuses the load.
    Result LoadLines(DbConnection& db, const QString& customerNo, QVector<ScheduleLineValues>* lines);
    // AllocatePayments on lines; `firstLine` counts from 0.
    static void AllocateLines(QVector<ScheduleLineValues>& lines, int firstLine, qint64 balance);
    // Spreads the payment written on line `line` (its 납부금액 and 수수료)
    // over that line and the open lines below it, in order, when it is more
    // than the line still takes (its 금액 less its 할인 and 추가): each line
    // covered takes that much, the last one the rest (the allocation then
    // splits it when the rest does not cover it).  Every piece carries the
    // payment's dates and collector; the fee stays on the first pieces,
    // with some payment beside it on each, so that the paid total counts
    // it.  What is more than all the open lines take stays on the last
    // piece (the customer is in credit).  `open` says which lines below may
    // take a piece.  Returns the lines that took a piece, `line` first, or
    // nothing when the payment stays on its line.
    static QVector<int> SpreadPayment(QVector<ScheduleLineValues>& lines, int line,
                                      const std::function<bool(const ScheduleLineValues&)>& open);
    // SaveSchedule of all `lines`.
    Result SaveLines(DbConnection& db, const QString& customerNo, const QVector<ScheduleLineValues>& lines);
    // The lines as the grid shows them (amounts "#,#0"), under its header row.
    static void ShowLines(TextGrid& grid, const QVector<ScheduleLineValues>& lines);
    // The lines of the last payment posted (or cancelled) through this
    // engine, as saved, or as loaded when no line took it: a screen that
    // shows the schedule refreshes its grid from them with ShowLines.
    // Posting paints no grid.
    const QVector<ScheduleLineValues>& postedLines() const { return postedLines_; }
    void setPostedLines(const QVector<ScheduleLineValues>& lines) { postedLines_ = lines; }

    // For a caller that locks the customer before the load and saves in the
    // same transaction (the payment posting): the save then takes the rows
    // as the load read them instead of reading them again.
    void setRowsHeldFromLoad(bool held) {
        rowsHeld_ = held;
        if (!held)
            heldContract_.reset();
    }
    // While the rows are held: the customer's contract, read by the caller
    // under the same lock (ReadContractForUpdate); the save takes it instead
    // of reading it again.  `customerNo` is the number as stored.
    void setHeldContract(const QString& customerNo, const ContractAmounts& contract);

    // For the payment posting, inside its transaction: one statement that
    // locks the customer's row (PostgreSQL; SQLite's transaction holds the
    // write lock from its start) and reads its contract, its row version and
    // its lines.  The read is not complete when that one statement cannot
    // stand for a lock taken before the load: no such customer, or (on
    // PostgreSQL) a change of the customer committed while the lock was
    // waited for, so that the lines read are older than the row locked.  The
    // caller then locks and loads step by step.  Nothing of the engine
    // changes until TakeLockedRead().  Throws DbError.
    LockedScheduleRead ReadLocked(DbConnection& db, const QString& customerNo);
    // Makes a complete read the engine's last load of that customer, as
    // LoadLines() with setHeldContract(): its lines go to `lines`.  A stored
    // date that is no date refuses it, as it refuses a load.
    Result TakeLockedRead(LockedScheduleRead&& read, QVector<ScheduleLineValues>* lines);

    // The row version read by the last load (or save) of this customer.
    std::optional<qint64> seenVersion(const QString& customerNo) const;
    // For a caller that filled the grid by its own query: the row version it
    // read together with those rows.
    void setSeenVersion(const QString& customerNo, std::optional<qint64> version);

    // ----- shared with the entry screen's collection save

    // The customer's row version, or none when there is no such customer.
    static std::optional<qint64> ReadRowVersion(DbConnection& db, const QString& customerNo);
    // Reads rows first.. of the grid; throws LedgerInputError naming the line
    // and column of a cell that is not an amount, a date or a number.
    static QVector<ScheduleLineValues> ReadLines(const TextGrid& grid, int firstRow);
    // Empty amount cells become "0", empty marks "False".
    static void FillEmptyCells(TextGrid& grid, int firstRow);
    // Makes the customer's 고객할부 rows hold `lines` (inside the caller's
    // transaction), with the stored result of deleting every row and
    // inserting the lines in order (the same rows, loaded in the same order)
    // but writing only what changed: rows that differ are updated, missing
    // ones inserted, extra ones deleted.  Throws DbError.
    static void ReplaceRows(DbConnection& db, const QString& customerNo, const QString& officeCode,
                            const QVector<ScheduleLineValues>& lines, LedgerStatements* statements = nullptr);
    // The same with the customer's rows as they are stored (by id), known to
    // the caller (read under the lock that the save holds).
    static void ReplaceKnownRows(DbConnection& db, const QString& customerNo, const QString& officeCode,
                                 const QVector<ScheduleLineValues>& lines, QVector<StoredScheduleRow> stored);
    // A stored row from its columns in the order 사업장코드, 회수, 예정일,
    // 금액, 납부일자, 정리일자, 납부금액, 할인, 추가, 수금자코드, 통화여부,
    // 대기상태, 발송상태, 통화상태, 납부, 마감, 수수료.
    static StoredScheduleRow StoredRow(qint64 id, const QVariant (&columns)[17]);
    // ReplaceKnownRows() with the rows as a load under the same lock read
    // them (in the load's order), together with WriteCustomerTotals(db,
    // customerNo, totals, expectedVersion, true), the totals first.  When the
    // lines are as many as the rows, line i keeps row i and only the rows
    // whose values change are written, provided the load's order comes out
    // the same; otherwise the rows are matched as ReplaceKnownRows() matches
    // them.  False, and nothing written, when the customer's row version is
    // not `expectedVersion` (or there is no such customer).  On PostgreSQL
    // the totals and the rows of a posting go as one statement (one round
    // trip).  Throws DbError.
    static bool ReplaceLoadedRowsWithTotals(DbConnection& db, const QString& customerNo, const QString& officeCode,
                                            const QVector<ScheduleLineValues>& lines,
                                            const QVector<LoadedScheduleRow>& loaded, const CustomerTotals& totals,
                                            qint64 expectedVersion);
    // Inserts `lines` for the customer, in order.  Throws DbError.
    static void InsertRows(DbConnection& db, const QString& customerNo, const QString& officeCode,
                           const QVector<ScheduleLineValues>& lines);
    // Nothing to release any more: the connection owns the statements.
    void releaseStatements() { statements_.clear(); }
    // The messages of a refused save.
    static Result ConflictResult(const QString& customerNo);
    static Result NoCustomerResult(const QString& customerNo);
    static Result ServerFailure(const QString& what, const QString& serverMessage);

private:
    // The customer's lines (number as stored) as a load reads them, with
    // the row version read with them.  Throws DbError.
    std::optional<qint64> readLines(DbConnection& db, const QString& no, QVector<ScheduleLineValues>& lines,
                                    QVector<LoadedScheduleRow>& rows, QString& badDate);

    std::function<void(const QString&)> progress_;
    LedgerStatements statements_;
    QString seenCustomer_;
    std::optional<qint64> seenVersion_;
    QVector<LoadedScheduleRow> loadedRows_;   // of seenCustomer_, in the load's order
    bool rowsHeld_ = false;
    QString heldContractCustomer_;
    std::shared_ptr<const ContractAmounts> heldContract_;   // while rowsHeld_
    QVector<ScheduleLineValues> postedLines_;
};
