// What the import jobs share: the row walk over a worksheet, the reading of
// amounts, dates and payer texts, and the import journal.
#pragma once

#include "core/result.h"
#include "imports/imports.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>
#include <memory>

class DbError;

namespace workbook {
class WorkbookReader;
}

namespace imports {

// The cells of one worksheet row by column (column A is 1), texts trimmed.
struct RowCells {
    int row = 0;   // worksheet row, the first is 1
    QHash<int, QString> cells;
    bool has(int col) const { return cells.contains(col); }
    QString text(int col) const { return cells.value(col); }
};

// Walks the rows of the first worksheet from `firstRow` on, each row whole
// (a row is handled once all of its cells are read, so that no field of a
// row is taken from the row above).  `handle` returns false to end the walk.
// Progress is the index of the cell.  Returns false when the progress
// callback stopped the walk.
bool WalkRows(const workbook::WorkbookReader& reader, int firstRow, const Progress& progress,
              const std::function<bool(const RowCells&)>& handle);

// YYYYMMDD (or YYYY-MM-DD when `dashed`) that names a real date.
QDate ReadCompactDate(const QString& text);
QDate ReadDashedDate(const QString& text);

// "name(123-4567)": the name and the 7-character customer number.
enum class PayerSplit { Ok, NoName, Unreadable };
PayerSplit SplitPayer(const QString& text, QString* name, QString* customerNo);

// The file's SHA-256 in hex (empty when it cannot be read).
QString FileChecksum(const QString& path);

// The import journal.
class ImportJournal {
public:
    ImportJournal(DbConnection& db, ImportKind kind, const QString& checksum, const QString& user);
    // Natural keys repeated within one file are told apart by their
    // occurrence: the second identical payment of a file is a payment too.
    QString occurrenceKey(const QString& naturalKey);
    bool isPosted(const QString& key);
    // Which of `keys` are posted (one statement).
    QSet<QString> postedOf(const QStringList& keys);
    // Inside the row's transaction; throws DbError (a row that another
    // import has just posted fails on the key and is rolled back).
    void record(const QString& key, const QString& customerNo);
    // The same for many rows at once: (key, customer number) pairs, in
    // their order.
    void recordAll(const QVector<QPair<QString, QString>>& rows);

private:
    DbConnection& db_;
    QString kind_;
    QString checksum_;
    QString user_;
    QHash<QString, int> seen_;
};

// A database error that is not about the row (the connection is gone, the
// disk is full, the database is read-only or cannot be read or written):
// every row after it would fail the same way, so the job stops at once.
// What was posted stays posted; a run again posts the rest.
struct ImportStopped {
    QString cause;
};
// Throws ImportStopped when `e` is such an error.
void StopOnDatabaseLoss(const DbError& e);
// The same for the last failed statement of the connection.
void StopOnDatabaseLoss(DbConnection& db);
// The text that ends a stopped job: the cause and the rows posted so far.
QString StoppedText(const ImportStopped& stop, int posted);

// A customer as the imports post to it: the workplace and the stored totals.
struct CustomerOnFile {
    QString office;        // 사업장코드
    qint64 collected = 0;  // 수금액
    qint64 balance = 0;    // 잔액
    // A payment of `amount` keeps 수금액 and 잔액 within kMaxTotal.
    bool takes(qint64 amount) const;
};
// "고객" of the number; false when there is no such customer.
bool CustomerOffice(DbConnection& db, const QString& customerNo, QString* office);
bool ReadCustomerOnFile(DbConnection& db, const QString& customerNo, CustomerOnFile* customer);
// Those of the customers that 고객 holds (one statement).
QHash<QString, CustomerOnFile> CustomersOnFile(DbConnection& db, const QStringList& customerNos);
// Why a payment that would carry a customer's totals past kMaxTotal is not posted.
QString TotalBoundText();
// Number of the customer's 고객할부 rows.
int ScheduleLineCount(DbConnection& db, const QString& customerNo);

// Closing text "모두 N건의 자료가 처리되었습니다."
QString ProcessedText(int count);

ImportOutcome RunOcr(ImportContext& c, const QString& path);
ImportOutcome RunCms(ImportContext& c, const QString& path);
ImportOutcome RunNcms(ImportContext& c, const QString& path);
ImportOutcome RunCard(ImportContext& c, const QString& path);
ImportOutcome RunCourier(ImportContext& c, const QString& path);
ImportOutcome RunPayer(ImportContext& c, const QString& path);
ImportOutcome RunReturns(ImportContext& c);

}  // namespace imports

struct PaymentToPost;

namespace imports {

// Posting one row of a file: the journal entry and the payment in one
// transaction, through the schedule engine.
// Done when the row is posted or the journal knew it already; refused
// (failed, on a database error) when it is not posted, the message saying
// why (none for a customer that is not on file).
struct RowPosting {
    enum class Kind { Posted, AlreadyPosted, NotPosted, UnknownCustomer };
    Kind kind = Kind::NotPosted;
};
using PostOutcome = ResultOf<RowPosting>;
inline PostOutcome RowPosted(RowPosting::Kind kind) { return {Result::done(), {kind}}; }
inline PostOutcome RowNotPosted(const QString& reason, Result::Status status = Result::Status::Refused) {
    return {Result(status, {reason, QString()}), {RowPosting::Kind::NotPosted}};
}
inline PostOutcome RowOfUnknownCustomer() {
    return {Result(Result::Status::Refused, {}), {RowPosting::Kind::UnknownCustomer}};
}
// The payment's workplace is the customer's own, read here (a customer that
// 고객 does not hold gives UnknownCustomer).  A customer without instalment lines, or whose lines are all paid, is not
// posted; nothing of a row that fails stays written.
PostOutcome PostJournaled(ImportContext& c, ImportJournal& journal, const QString& key, const PaymentToPost& payment);

// Posts the rows of a file in chunks: one transaction per chunk, each row's
// payment and journal entry together; when any row of a chunk fails, the
// chunk is taken back whole and its rows are posted again one transaction
// each, so a failing row is rolled back alone and listed.  The line of each
// row keeps its place in the outcome's list: `line` gives it once the row's
// fate is known (an empty text lists nothing).
class BatchPoster {
public:
    using LineOf = std::function<QString(const PostOutcome&)>;
    BatchPoster(ImportContext& c, ImportJournal& journal, ImportOutcome& out, int chunk = 50);
    // Throws ImportStopped (see there).
    void post(const QString& key, const PaymentToPost& payment, LineOf line);
    // Posts what is pending and drops the places of rows that list nothing.
    // Throws ImportStopped; then call abandon().
    void finish();
    // After ImportStopped: the rows not posted list nothing.
    void abandon();
    // The place in the outcome's list of the first row still waiting for
    // its chunk (the list's size when none waits).
    int firstPendingLine() const;

private:
    struct Pending;
    void flush();
    // Counts and lists the first `done` rows of the chunk (in posting
    // order); the others list nothing.
    void account(const QVector<std::shared_ptr<Pending>>& order, int done);
    void letOthersWrite();
    QElapsedTimer sincePause_;
    qint64 stretch_ = 0;        // ms of posting between two pauses
    qint64 lastVersion_ = -1;   // the ledger's data version after the last pause
    ImportContext& c_;
    ImportJournal& journal_;
    ImportOutcome& out_;
    int chunk_;
    QVector<std::shared_ptr<Pending>> pending_;
    QVector<int> unlisted_;
};

// Hands the outcome's lines to the context's `shown` callback as they
// become known: those before `end` that were not handed yet (the empty
// places of rows that list nothing are left out).
class LiveLines {
public:
    LiveLines(const ImportContext& c, const ImportOutcome& out) : c_(c), out_(out) {}
    void upTo(int end);

private:
    const ImportContext& c_;
    const ImportOutcome& out_;
    int shown_ = 0;
};

// Opens the workbook; false with outcome.error set.
std::unique_ptr<workbook::WorkbookReader> OpenFor(const QString& path, ImportOutcome* outcome);

// Walks the rows as WalkRows does, then posts what `poster` (may be null)
// still holds; the lines are shown as they become known.  An ImportStopped
// ends the job: outcome.error names the cause and the rows posted so far.
// False when the progress callback stopped the walk (the rows read by then
// are posted).
bool WalkAndPost(ImportOutcome& out, const workbook::WorkbookReader& reader, int firstRow, const ImportContext& c,
                 const std::function<bool(const RowCells&)>& handle, BatchPoster* poster);

}  // namespace imports
