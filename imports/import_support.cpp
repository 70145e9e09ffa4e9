/*
 * Shared machinery of the imports: picks the runner for a kind, walks a sheet row by row, reads
 * dates and payer texts, and posts payments with a journal entry each. WalkAndPost drives
 * WalkRows; a handler can queue payments in BatchPoster, which reserves a line in the outcome,
 * posts a chunk in one transaction and falls back to PostJournaled row by row. Payment and journal
 * entry commit together, so a repeated import recognises rows already posted. Slots are indexes
 * into the outcome's lines, so no line may be inserted or removed before finish(). ImportStopped
 * carries a database loss up to WalkAndPost, which turns it into the closing message.
 */
#include "imports/import_support.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/safe_files.h"
#include "core/won.h"
#include "ledger/customer_numbers.h"
#include "ledger/payment_posting.h"
#include "workbook/workbook.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QThread>
#include <algorithm>

namespace imports {

// The match is exact and case-sensitive; on false *kind is left as it was. A new kind needs an
// entry here, in KindName and in RunImport.
bool KindFromName(const QString& name, ImportKind* kind) {
    static const QHash<QString, ImportKind> kinds = {
        {"cms", ImportKind::Cms},         {"ocr", ImportKind::Ocr},     {"ncms", ImportKind::Ncms},
        {"card", ImportKind::Card},       {"courier", ImportKind::Courier}, {"payer", ImportKind::Payer},
        {"returns", ImportKind::Returns},
    };
    const auto it = kinds.find(name);
    if (it == kinds.end())
        return false;
    *kind = it.value();
    return true;
}

// ImportJournal stores this name with each entry and searches by it. Changing a name would hide
// the entries already made under the old one, and their rows would be posted again.
QString KindName(ImportKind kind) {
    switch (kind) {
    case ImportKind::Cms: return "cms";
    case ImportKind::Ocr: return "ocr";
    case ImportKind::Ncms: return "ncms";
    case ImportKind::Card: return "card";
    case ImportKind::Courier: return "courier";
    case ImportKind::Payer: return "payer";
    case ImportKind::Returns: return "returns";
    }
    return {};
}

bool KindTakesFile(ImportKind kind) { return kind != ImportKind::Returns; }

ImportOutcome RunImport(ImportKind kind, ImportContext& context, const QString& path) {
    switch (kind) {
    case ImportKind::Cms: return RunCms(context, path);
    case ImportKind::Ocr: return RunOcr(context, path);
    case ImportKind::Ncms: return RunNcms(context, path);
    case ImportKind::Card: return RunCard(context, path);
    case ImportKind::Courier: return RunCourier(context, path);
    case ImportKind::Payer: return RunPayer(context, path);
    case ImportKind::Returns: return RunReturns(context);
    }
    return {};
}

// Gathers cells until the row number changes, so the reader must deliver the cells of a row
// together. Returns false only when `progress` asks to stop; a handler that returns false also
// ends the walk, but the result is then true.
bool WalkRows(const workbook::WorkbookReader& reader, int firstRow, const Progress& progress,
              const std::function<bool(const RowCells&)>& handle) {
    const int total = reader.cellCount();
    RowCells current;
    bool walking = true;
    auto flush = [&](int position) {
        // Rows before firstRow are gathered and dropped here. The first cell of the sheet also
        // lands here, with nothing gathered yet, so no handler runs for it.
        if (current.row >= firstRow && !current.cells.isEmpty())
            walking = handle(current);
        current.cells.clear();
        if (walking && progress && !progress(position, total))
            return false;
        return true;
    };
    for (int i = 0; i < total && walking; ++i) {
        const workbook::SheetCell cell = reader.cell(i);
        // The reader counts rows and columns from 0, RowCells from 1.
        if (cell.row + 1 != current.row) {
            if (!flush(i))
                return false;
            current.row = cell.row + 1;
            if (!walking)
                break;
        }
        current.cells.insert(cell.col + 1, cell.text.trimmed());
    }
    // No later cell announces the end of the last row, so it is flushed here.
    if (walking && !current.cells.isEmpty())
        return flush(total);
    return true;
}

// The digit check keeps signs and spaces away from the date parser. A day that does not exist,
// such as "20240230", also gives an invalid date.
QDate ReadCompactDate(const QString& text) {
    if (text.size() != 8)
        return {};
    for (QChar ch : text)
        if (ch < '0' || ch > '9')
            return {};
    return QDate::fromString(text, "yyyyMMdd");
}

// "2024-03-05" becomes "20240305". An extra dash leaves fewer than eight characters, which
// ReadCompactDate rejects.
QDate ReadDashedDate(const QString& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return {};
    return ReadCompactDate(QString(text).remove('-'));
}

// "홍길동(001-1234)" becomes "홍길동001-1234" with the dash at index 6: the three characters before it
// and the four after it give "0011234", and what precedes them gives "홍길동". Text after those four
// digits is ignored. The outputs are set only for Ok.
PayerSplit SplitPayer(const QString& text, QString* name, QString* customerNo) {
    QString t = text;
    t.remove('(').remove(')').remove(' ');
    const int dash = t.indexOf('-');
    // the first "-" at position 4 or later (counting from 1)
    if (dash < 3 || dash + 5 > t.size())
        return PayerSplit::Unreadable;
    const QString number = t.mid(dash - 3, 3) + t.mid(dash + 1, 4);
    for (QChar ch : number)
        if (ch < '0' || ch > '9')
            return PayerSplit::Unreadable;
    const QString n = t.left(dash - 3);
    if (n.isEmpty())
        return PayerSplit::NoName;
    *name = n;
    *customerNo = number;
    return PayerSplit::Ok;
}

// Hashes through the open device, so the caller need not load the file. A file that cannot be
// opened gives an empty string.
QString FileChecksum(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex());
}

ImportJournal::ImportJournal(DbConnection& db, ImportKind kind, const QString& checksum, const QString& user)
    : db_(db), kind_(KindName(kind)), checksum_(checksum), user_(user) {}

// The second row with key "K" gets "K#2", the third "K#3", so equal rows of one file are not taken
// for repeats. The count lives in this journal: call it once per row, in file order, or a rerun of
// the file builds different keys and misses the entries.
QString ImportJournal::occurrenceKey(const QString& naturalKey) {
    const int n = ++seen_[naturalKey];
    return n == 1 ? naturalKey : naturalKey + "#" + QString::number(n);
}

bool ImportJournal::isPosted(const QString& key) {
    Query q(db_);
    q.sql("select 자연키 from 가져오기기록 where 종류 = :k and 자연키 = :n").bind("k", kind_).bind("n", key).open();
    return !q.isEmpty();
}

// Returns the subset of `keys` already journaled. Each key takes one bound parameter, so the
// caller's chunk size decides how large the statement gets.
QSet<QString> ImportJournal::postedOf(const QStringList& keys) {
    QSet<QString> posted;
    if (keys.isEmpty())
        return posted;
    QStringList marks;
    for (int i = 0; i < keys.size(); ++i)
        marks << ":n" + QString::number(i);
    Query q(db_);
    q.sql("select 자연키 from 가져오기기록 where 종류 = :k and 자연키 in (" + marks.join(", ") + ")").bind("k", kind_);
    for (int i = 0; i < keys.size(); ++i)
        q.bind(marks[i], keys[i]);
    q.open();
    for (bool more = q.first(); more; more = q.next())
        posted.insert(q.text(0));
    return posted;
}

// Opens no transaction of its own: the caller's must also cover the payment, so that entry and
// payment are kept or undone together.
void ImportJournal::record(const QString& key, const QString& customerNo) {
    Query q(db_);
    q.sql("insert into 가져오기기록 (종류, 자연키, 파일검사합, 고객번호, 사용자, 처리일시) "
          "values (:k, :n, :c, :no, :u, :at)")
        .bind("k", kind_)
        .bind("n", key)
        .bind("c", TextParam(checksum_))
        .bind("no", TextParam(customerNo))
        .bind("u", TextParam(user_))
        .bind("at", Now().toString("yyyy-MM-dd HH:mm:ss"))
        .exec();
}

void ImportJournal::recordAll(const QVector<QPair<QString, QString>>& rows) {
    // few statements of many rows (well under either engine's parameter
    // limit), each prepared once per size
    constexpr int kRowsPerInsert = 100;
    // Taken once, so all rows of a call carry the same time.
    const QVariant kind = kind_, checksum = TextParam(checksum_), user = TextParam(user_);
    const QVariant at = Now().toString("yyyy-MM-dd HH:mm:ss");
    for (int start = 0; start < rows.size(); start += kRowsPerInsert) {
        const int count = std::min(kRowsPerInsert, int(rows.size()) - start);
        QString sql = QStringLiteral("insert into 가져오기기록 (종류, 자연키, 파일검사합, 고객번호, 사용자, 처리일시) values ");
        for (int i = 0; i < count; ++i)
            sql += i ? QStringLiteral(", (?, ?, ?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?, ?, ?)");
        // 250 rows run as 100, 100 and 50: two statement texts, the first used twice.
        DbStatement& q = db_.prepared(sql);
        int p = 0;
        for (int i = start; i < start + count; ++i) {
            // Positional binding: these six must keep the order of the column list above.
            q.bindValue(p++, kind);
            q.bindValue(p++, rows[i].first);
            q.bindValue(p++, checksum);
            q.bindValue(p++, TextParam(rows[i].second));
            q.bindValue(p++, user);
            q.bindValue(p++, at);
        }
        db_.run(q);
        q.finish();
    }
}

// Separates two sorts of error. An empty cause means that the row's own data failed, and the
// caller goes on to report that row; otherwise each later row would fail as well, so the whole job
// stops.
void StopOnDatabaseLoss(const DbError& e) {
    const QString cause = DbError::OutsideTheDataCause(e.state());
    if (!cause.isEmpty())
        throw ImportStopped{cause};
}

// For calls that report failure in a Result and not by an exception. It reads the connection's
// last error, so call it directly after the failed call.
void StopOnDatabaseLoss(DbConnection& db) {
    const QString cause = DbError::OutsideTheDataCause(db.lastErrorState());
    if (!cause.isEmpty())
        throw ImportStopped{cause};
}

QString StoppedText(const ImportStopped& stop, int posted) {
    return QString("데이터베이스 오류로 작업을 멈췄습니다: %1.\n"
                   "멈추기 전까지 %2건이 처리되었습니다. 원인을 해결한 뒤 같은 작업을 다시 하면 "
                   "나머지 자료를 처리합니다.")
        .arg(stop.cause)
        .arg(posted);
}

// Returns false only when the progress callback stopped the walk. A database loss returns true and
// is told in out.error. `poster` may be null for imports that commit their own rows.
bool WalkAndPost(ImportOutcome& out, const workbook::WorkbookReader& reader, int firstRow, const ImportContext& c,
                 const std::function<bool(const RowCells&)>& handle, BatchPoster* poster) {
    LiveLines live(c, out);
    const Progress progress = [&](int position, int maximum) {
        // Lines from the first pending slot on may still be empty placeholders, so only those
        // before it are shown.
        live.upTo(poster ? poster->firstPendingLine() : int(out.lines.size()));
        return !c.progress || c.progress(position, maximum);
    };
    try {
        const bool finished = WalkRows(reader, firstRow, progress, handle);
        // Also runs after the user has stopped the walk, so rows already queued are still posted.
        // It stays inside the try because its flush can throw ImportStopped.
        if (poster)
            poster->finish();
        return finished;
    } catch (const ImportStopped& stop) {
        if (poster)
            poster->abandon();
        out.error = StoppedText(stop, out.count);
        return true;
    }
}

// shown_ only moves forward, so a line is passed on once. Empty lines are skipped, as finish()
// removes them from the outcome later.
void LiveLines::upTo(int end) {
    if (!c_.shown)
        return;
    end = std::min(end, int(out_.lines.size()));
    QStringList lines;
    for (; shown_ < end; ++shown_)
        if (!out_.lines[shown_].isEmpty())
            lines << out_.lines[shown_];
    if (!lines.isEmpty())
        c_.shown(lines);
}

// A payment raises the collected total and lowers the balance by the same amount; both results
// must stay within the bound.
bool CustomerOnFile::takes(qint64 amount) const {
    return TotalStaysInBound(collected, amount) && TotalStaysInBound(balance, -amount);
}

QString TotalBoundText() {
    return QString("입금하면 고객의 수금액이나 잔액이 %1원을 넘게 됩니다").arg(Won(kMaxTotal).text());
}

bool CustomerOffice(DbConnection& db, const QString& customerNo, QString* office) {
    CustomerOnFile c;
    if (!ReadCustomerOnFile(db, customerNo, &c))
        return false;
    *office = c.office;
    return true;
}

bool ReadCustomerOnFile(DbConnection& db, const QString& customerNo, CustomerOnFile* customer) {
    const QHash<QString, CustomerOnFile> found = CustomersOnFile(db, {customerNo});
    if (!found.contains(customerNo))
        return false;
    *customer = found.value(customerNo);
    return true;
}

// One query for the whole chunk. A number without a customer is simply absent from the result,
// which is how callers recognise an unknown customer; a number listed twice does no harm.
QHash<QString, CustomerOnFile> CustomersOnFile(DbConnection& db, const QStringList& customerNos) {
    QHash<QString, CustomerOnFile> customers;
    if (customerNos.isEmpty())
        return customers;
    QStringList marks;
    for (int i = 0; i < customerNos.size(); ++i)
        marks << ":n" + QString::number(i);
    Query q(db);
    q.sql("select 고객번호, 사업장코드, 수금액, 잔액 from 고객 where 고객번호 in (" + marks.join(", ") + ")");
    for (int i = 0; i < customerNos.size(); ++i)
        q.bind(marks[i], customerNos[i]);
    q.open();
    for (bool more = q.first(); more; more = q.next())
        customers.insert(q.text(0), CustomerOnFile{q.text(1), q.number(2), q.number(3)});
    return customers;
}

// Zero tells a customer without any schedule from one whose instalments are all paid; the posting
// refusal reads the same for both.
int ScheduleLineCount(DbConnection& db, const QString& customerNo) {
    Query q(db);
    q.sql("select count(*) from 고객할부 where 고객번호 = :no").bind("no", customerNo).open();
    return int(q.number(0));
}

QString ProcessedText(int count) { return QString("모두 %1건의 자료가 처리되었습니다.").arg(count); }

}  // namespace imports

namespace imports {

// Posts one row in its own transaction. The journal is asked first, so a row posted earlier is
// reported as such whatever has since happened to its customer. The payment takes its office from
// the customer's record, not from the caller. Returns before the commit leave nothing posted.
PostOutcome PostJournaled(ImportContext& c, ImportJournal& journal, const QString& key, const PaymentToPost& p) {
    try {
        if (journal.isPosted(key))
            return RowPosted(RowPosting::Kind::AlreadyPosted);
        PaymentToPost payment = p;
        CustomerOnFile customer;
        if (!ReadCustomerOnFile(c.db, p.customerNo, &customer))
            return RowOfUnknownCustomer();
        payment.officeCode = customer.office;
        if (!customer.takes(p.paid + p.fee))
            return RowNotPosted(TotalBoundText());
        if (ScheduleLineCount(c.db, p.customerNo) == 0)
            return RowNotPosted("할부 내역이 없는 고객입니다");
        Transaction tx(c.db);
        journal.record(key, p.customerNo);
        const Result r = PostPayment(c.db, c.engine, payment);
        // A failure may be a lost connection; this throws ImportStopped before the row could be
        // reported as merely not posted.
        if (r.status == Result::Status::Failed)
            StopOnDatabaseLoss(c.db);
        // Customers without a schedule were turned away above, so this refusal means that
        // everything is paid. It is recognised by its wording: a changed message in the ledger
        // must be changed here and in flush() too.
        if (!r.ok()) {
            // the journal entry goes back with the row
            return RowNotPosted(r.status == Result::Status::Refused && r.message.text.contains("납부할 회차가 없")
                                    ? QString("납부할 회차가 없는 고객입니다 (완납)")
                                    : r.message.text,
                                r.status);
        }
        tx.commit();
        return RowPosted(RowPosting::Kind::Posted);
    } catch (const DbError& e) {
        StopOnDatabaseLoss(e);
        return RowNotPosted("데이터베이스 오류: " + e.message(), Result::Status::Failed);
    }
}

// A queued row. `slot` is the index of its reserved line in the outcome, and `line` makes that
// line's text from the result once it is known.
struct BatchPoster::Pending {
    QString key;
    PaymentToPost payment;
    LineOf line;
    int slot = 0;
    PostOutcome result;
};

BatchPoster::BatchPoster(ImportContext& c, ImportJournal& journal, ImportOutcome& out, int chunk)
    : c_(c), journal_(journal), out_(out), chunk_(chunk) {}

// The empty line appended here keeps the row's place in file order, although its text comes only
// after a later flush. The result is therefore not available when this returns.
void BatchPoster::post(const QString& key, const PaymentToPost& payment, LineOf line) {
    auto p = std::make_shared<Pending>();
    p->key = key;
    p->payment = payment;
    p->line = std::move(line);
    p->slot = int(out_.lines.size());
    out_.lines.append(QString());
    pending_.append(p);
    if (pending_.size() >= chunk_)
        flush();
}

namespace {
// Leaves flush()'s transaction block without a commit when one row fails; caught in the same
// function.
struct ChunkFailed {};
}  // namespace

// Tries the whole chunk in one transaction. If that fails because of a row, all rows are posted
// again one by one through PostJournaled, so that only the bad row is refused. If it fails because
// the database is lost, ImportStopped is thrown.
void BatchPoster::flush() {
    if (pending_.isEmpty())
        return;
    // The customers in number order (a customer's own rows in the file's
    // order), as every desk and import takes them: two imports of
    // overlapping files then wait for each other instead of deadlocking.
    QVector<std::shared_ptr<Pending>> order = pending_;
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return StoredCustomerNumber(a->payment.customerNo) < StoredCustomerNumber(b->payment.customerNo);
    });
    bool chunkDone = false;
    QString stopCause;
    try {
        Transaction tx(c_.db);
        QStringList keys;
        for (const auto& p : order)
            keys << p->key;
        const QSet<QString> posted = journal_.postedOf(keys);
        QStringList customers;
        for (const auto& p : order)
            customers << p->payment.customerNo;
        // Kept changeable because the totals are carried forward below. With two payments of
        // 30,000 for one customer in a chunk, the second is checked against totals that already
        // include the first.
        QHash<QString, CustomerOnFile> found = CustomersOnFile(c_.db, customers);
        // written together before the commit: a row's entry and its payment
        // stand or fall with the chunk
        QVector<QPair<QString, QString>> journaled;
        for (const auto& p : order) {
            if (posted.contains(p->key)) {
                p->result = RowPosted(RowPosting::Kind::AlreadyPosted);
                continue;
            }
            const auto customer = found.find(p->payment.customerNo);
            if (customer == found.end()) {
                p->result = RowOfUnknownCustomer();
                continue;
            }
            // `order` shares the Pending objects with pending_, so the office and result set here
            // belong to the queued row itself.
            p->payment.officeCode = customer->office;
            const qint64 amount = p->payment.paid + p->payment.fee;
            if (!customer->takes(amount)) {
                p->result = RowNotPosted(TotalBoundText());
                continue;
            }
            // no savepoint per row: a row that fails takes the whole chunk
            // back, and its rows are posted again one by one below
            const Result r = PostPaymentInCallersTransaction(c_.db, c_.engine, p->payment);
            if (r.ok()) {
                journaled.append({p->key, p->payment.customerNo});
                p->result = RowPosted(RowPosting::Kind::Posted);
                customer->collected += amount;
                customer->balance -= amount;
            } else if (r.status == Result::Status::Refused && r.message.text.contains("납부할 회차가 없")) {
                // nothing was written
                p->result = RowNotPosted(ScheduleLineCount(c_.db, p->payment.customerNo) == 0
                                             ? QString("할부 내역이 없는 고객입니다")
                                             : QString("납부할 회차가 없는 고객입니다 (완납)"));
            } else {
                // Read before the throw, while the last error is still that of the failed payment
                // and not of whatever ends the transaction.
                stopCause = DbError::OutsideTheDataCause(c_.db.lastErrorState());
                throw ChunkFailed{};
            }
        }
        journal_.recordAll(journaled);
        tx.commit();
        chunkDone = true;
    } catch (const DbError& e) {
        stopCause = DbError::OutsideTheDataCause(e.state());
    } catch (const ChunkFailed&) {
    }
    // The chunk was not committed and pending_ is still full; abandon() then takes those rows off
    // the list of lines.
    if (!stopCause.isEmpty())
        throw ImportStopped{stopCause};
    // Called between transactions: a pause inside one would keep the write lock that others are
    // waiting for.
    letOthersWrite();
    // one transaction per row; a row that meets a lost database stops the
    // job, with the rows posted before it counted
    int done = 0;
    try {
        if (!chunkDone)
            for (; done < order.size(); ++done)
                order[done]->result = PostJournaled(c_, journal_, order[done]->key, order[done]->payment);
        else
            done = int(order.size());
    } catch (const ImportStopped&) {
        // `done` is the index of the row that met the loss. The rows before it are committed and
        // must be counted before the exception goes on.
        account(order, done);
        throw;
    }
    account(order, done);
}

// Writes each result into its reserved line and counts it. Rows from `done` on were not completed;
// their slots, and those whose text is empty, are noted for removal in finish(). Nothing is
// removed here, because slots handed out later would shift.
void BatchPoster::account(const QVector<std::shared_ptr<Pending>>& order, int done) {
    for (int i = 0; i < order.size(); ++i) {
        const auto& p = order[i];
        if (i < done && p->result.value.kind == RowPosting::Kind::Posted)
            ++out_.count;
        else if (i < done && p->result.value.kind == RowPosting::Kind::AlreadyPosted)
            ++out_.alreadyPosted;
        out_.lines[p->slot] = i < done ? p->line(p->result) : QString();
        if (out_.lines[p->slot].isEmpty())
            unlisted_.append(p->slot);
    }
    pending_.clear();
}

// SQLite has one writer at a time, and a desk that waits for the write lock
// polls for it only every so often (up to 100 ms apart): an import that
// commits chunk after chunk would keep it out for the whole file.  Every so
// often the import leaves the database alone long enough for a waiting desk
// to get in.  While other connections write (the ledger's data version moved
// since the last pause) that is after each second of posting; while none
// does, the stretch between pauses doubles up to a few seconds, well within
// the time a desk waits for the lock, so that an import nobody waits for
// loses little time to pauses and a desk that comes along still gets in.
void BatchPoster::letOthersWrite() {
    if (c_.db.isPostgres())
        return;
    constexpr qint64 kShortestStretch = 1000, kLongestStretch = 4000;
    constexpr unsigned long kPause = 120;
    // -1 when it cannot be read: then a pause comes after each second
    const auto ledgerVersion = [this]() -> qint64 {
        try {
            // SQLite changes this number when another connection commits, not for this
            // connection's own commits, so a difference means that someone else wrote.
            DbStatement& q = c_.db.prepared(QStringLiteral("pragma custom.data_version"));
            c_.db.run(q);
            const qint64 version = q.next() ? q.value(0).toLongLong() : -1;
            q.finish();
            return version;
        } catch (const DbError&) {
            return -1;
        }
    };
    // The first call only starts the clock. If nobody else writes, the stretches then run 1, 2, 4,
    // 4 seconds; a foreign write brings them back to 1.
    if (!sincePause_.isValid()) {
        sincePause_.start();
        stretch_ = kShortestStretch;
        lastVersion_ = ledgerVersion();
        return;
    }
    if (sincePause_.elapsed() < stretch_)
        return;
    // Longer than the 100 ms between two polls, so a waiting desk tries at least once during the
    // pause.
    QThread::msleep(kPause);
    // Read after the pause, so a write that got in during it counts too.
    const qint64 version = ledgerVersion();
    const bool othersWrote = version < 0 || version != lastVersion_;
    stretch_ = othersWrote ? kShortestStretch : std::min(stretch_ * 2, kLongestStretch);
    lastVersion_ = version;
    sincePause_.restart();
}

// pending_ stays in file order, since flush() sorts a copy, so its first entry has the lowest
// slot.
int BatchPoster::firstPendingLine() const {
    return pending_.isEmpty() ? int(out_.lines.size()) : pending_.first()->slot;
}

// Drops the queued rows without posting them. Clearing pending_ first makes the flush inside
// finish() do nothing, so the lost database is not tried again.
void BatchPoster::abandon() {
    for (const auto& p : pending_)
        unlisted_.append(p->slot);
    pending_.clear();
    finish();
}

void BatchPoster::finish() {
    flush();
    // Removal runs from the highest index down: with slots 2 and 5, removing 2 first would move
    // the other to 4. From here on, earlier slot numbers no longer fit the lines.
    std::sort(unlisted_.begin(), unlisted_.end());
    for (int i = int(unlisted_.size()) - 1; i >= 0; --i)
        out_.lines.removeAt(unlisted_[i]);
    unlisted_.clear();
}

// Returns null with outcome->error set when the file cannot be used. The size limit is checked
// before the workbook reader sees the file.
std::unique_ptr<workbook::WorkbookReader> OpenFor(const QString& path, ImportOutcome* outcome) {
    files::ReadStatus status;
    QString error = files::CheckReadableFile(path, files::kImportFileBytes, &status);
    // A missing file is let through on purpose: openWorkbook then fails, and its message or the
    // "not found" text below is reported.
    if (status != files::ReadStatus::Ok && status != files::ReadStatus::Missing) {
        outcome->error = error;
        return nullptr;
    }
    std::unique_ptr<workbook::WorkbookReader> reader = workbook::openWorkbook(path, &error);
    if (!reader)
        outcome->error = error.isEmpty() ? QString("File %1 not found").arg(path) : error;
    return reader;
}

}  // namespace imports
