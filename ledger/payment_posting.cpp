#include "ledger/payment_posting.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "core/write_keys.h"
#include "ledger/customer_numbers.h"
#include "ledger/customer_totals.h"
#include "ledger/schedule_engine.h"

#include <algorithm>
#include <numeric>

namespace {

// A deadlock or a serialization failure is tried again this many times in
// all before the payment is reported as not posted; a busy SQLite database
// (its write lock not had within the busy timeout, when many desks queue
// for it) more often.
constexpr int kAttempts = 5;
constexpr int kBusyAttempts = 20;

// Locks the customer's row for the rest of the transaction, before anything
// of the customer is read, and reads its contract with it: postings and
// saves of one customer queue here instead of failing each other's
// row-version check.  SQLite's transaction holds the write lock from its
// start.
std::optional<ContractAmounts> lockCustomer(DbConnection& db, const QString& customerNo) {
    return ReadContractForUpdate(db, StoredCustomerNumber(customerNo));
}

// The payment as the user's messages name it.
QString paymentName(const PaymentToPost& p) {
    return QString("고객번호 %1의 입금 %2원").arg(p.customerNo, Won(p.paid + p.fee).text());
}

Result withNotice(Result r, const QString& text) {
    r.message = {text, NoticeCaption()};
    return r;
}

// The answer to the COMMIT that stored the payment was lost: its key, looked
// up on a new connection, tells whether it was stored.  Without a key the
// outcome stays unknown.
Result afterLostCommit(DbConnection& db, const PaymentToPost& p, const DbError& e) {
    if (p.key.isEmpty())
        return ScheduleEngine::ServerFailure("입금을 기록하지 못했을 수 있습니다", e.message());
    const KeyCheck check = CheckWriteKey(db, p.key);
    switch (check.outcome) {
    case KeyCheck::Outcome::Stored:
        return withNotice(Result::done(), LostCommitStoredText(paymentName(p)));
    case KeyCheck::Outcome::NotStored:
        return Result::failed(LostCommitNotStoredText(paymentName(p)), QStringLiteral("Error"));
    case KeyCheck::Outcome::Unchecked:
        break;
    }
    return Result::failed(LostCommitUncheckedText(paymentName(p), check.error), QStringLiteral("Error"));
}

Result postOnce(DbConnection& db, ScheduleEngine& engine, const PaymentToPost& p, Transaction::Kind kind) {
    try {
        // inside a caller's transaction a savepoint: a payment that fails
        // takes back its own writes only
        Transaction tx(db, kind);
        // the customer locked and read with its contract and lines in one
        // statement; when that cannot be, locked first and loaded after
        LockedScheduleRead read = engine.ReadLocked(db, p.customerNo);
        std::optional<ContractAmounts> contract;
        if (!read.complete)
            contract = lockCustomer(db, p.customerNo);
        // a repeat of a payment already stored posts nothing
        if (!p.key.isEmpty() && FindWriteKey(db, p.key)) {
            tx.commit();
            return withNotice(Result::done(), AlreadyStoredText(paymentName(p)));
        }
        engine.ScheduleOfficeCode = p.officeCode;
        // locked before the load: the save may take the rows as loaded
        struct Held {
            ScheduleEngine& e;
            explicit Held(ScheduleEngine& engine) : e(engine) { e.setRowsHeldFromLoad(true); }
            ~Held() { e.setRowsHeldFromLoad(false); }
        } held(engine);
        QVector<ScheduleLineValues> lines;
        Result r;
        if (read.complete) {
            r = engine.TakeLockedRead(std::move(read), &lines);
        } else {
            // the save takes the contract read under the lock
            if (contract)
                engine.setHeldContract(StoredCustomerNumber(p.customerNo), *contract);
            r = engine.LoadLines(db, p.customerNo, &lines);
        }
        if (!r.ok())
            return r;
        // A line takes the payment when it is open: not marked paid and
        // holding no payment or fee (one typed on the entry screen and saved
        // without its paid mark is kept, never written over).
        auto open = [&p](const ScheduleLineValues& v) {
            if (v.paidMark || v.paid != 0 || v.fee != 0)
                return false;
            return p.line != PaymentToPost::OpenLine::NotPaidWithoutPayDate || !v.paidDate.isValid();
        };
        int line = -1;
        for (int i = 0; i < lines.size() && line < 0; ++i)
            if (open(lines[i]))
                line = i;
        if (line < 0) {
            // nothing written: end the transaction normally, so that an
            // import's outer transaction goes on with its other payments
            tx.commit();
            engine.setPostedLines(lines);
            return Result::refused(
                QString("고객번호 %1: 납부할 회차가 없어 %2원을 입금하지 못했습니다.")
                    .arg(p.customerNo, Won(p.paid + p.fee).text()),
                NoticeCaption());
        }
        ScheduleLineValues& v = lines[line];
        v.paidDate = p.paidOn;
        v.postDate = Today();
        v.paid = p.paid;
        v.collector = p.collector;
        v.collectorCode = p.collectorCode;
        v.fee = p.fee;
        // more than the line takes goes on into the open lines below it
        ScheduleEngine::SpreadPayment(lines, line, open);
        // allocated from the first line, as after a load on the screen
        ScheduleEngine::AllocateLines(lines, 0, 0);
        if (!p.key.isEmpty())
            RecordWriteKey(db, p.key, QStringLiteral("입금"), p.customerNo);
        r = engine.SaveLines(db, p.customerNo, lines);
        engine.setPostedLines(lines);
        if (r.status == Result::Status::Failed)
            return r;   // rolls back this payment's writes
        tx.commit();
        return r;
    } catch (const DbError& e) {
        if (e.outcomeUnknown())
            return afterLostCommit(db, p, e);
        return ScheduleEngine::ServerFailure("입금을 기록하지 못했습니다", e.message());
    }
}

}  // namespace

Result PostPayment(DbConnection& db, ScheduleEngine& engine, const PaymentToPost& p) {
    for (int attempt = 1;; ++attempt) {
        const Result r = postOnce(db, engine, p, Transaction::Kind::Savepoint);
        const QString state = db.lastErrorState();
        if (r.status != Result::Status::Failed || !DbError::IsRetryableState(state) ||
            attempt >= (state == "5" ? kBusyAttempts : kAttempts))
            return r;
    }
}

Result PostPaymentInCallersTransaction(DbConnection& db, ScheduleEngine& engine, const PaymentToPost& p) {
    return postOnce(db, engine, p, Transaction::Kind::Nested);
}

QVector<Result> PostPayments(DbConnection& db, ScheduleEngine& engine,
                             const QVector<PaymentToPost>& payments, int chunk) {
    chunk = std::max(chunk, 1);
    QVector<int> order(payments.size());
    std::iota(order.begin(), order.end(), 0);
    QStringList keys;
    for (const PaymentToPost& p : payments)
        keys << StoredCustomerNumber(p.customerNo);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    QVector<Result> results(payments.size());
    for (int start = 0; start < order.size(); start += chunk) {
        const int end = std::min(int(order.size()), start + chunk);
        // First the whole chunk without savepoints (each is a round trip on
        // PostgreSQL); when a payment fails, the chunk is taken back and
        // posted again with a savepoint per payment.
        if (db.transactionDepth() == 0) {
            bool clean = true;
            bool unknown = false;
            try {
                Transaction tx(db);
                for (int k = start; k < end && clean; ++k) {
                    results[order[k]] = postOnce(db, engine, payments[order[k]], Transaction::Kind::Nested);
                    clean = results[order[k]].status != Result::Status::Failed;
                }
                if (clean)
                    tx.commit();
            } catch (const DbError& e) {
                clean = false;
                // the chunk's COMMIT lost its answer: posting it again
                // could store it twice; each payment's key tells
                if (e.outcomeUnknown()) {
                    unknown = true;
                    for (int k = start; k < end; ++k)
                        results[order[k]] = afterLostCommit(db, payments[order[k]], e);
                }
            }
            if (clean || unknown)
                continue;
        }
        for (int attempt = 1;; ++attempt) {
            try {
                Transaction tx(db);
                for (int k = start; k < end; ++k)
                    results[order[k]] = PostPayment(db, engine, payments[order[k]]);
                tx.commit();
                break;
            } catch (const DbError& e) {
                // the chunk as a whole failed (its commit, a lost connection)
                if (e.retryable() && attempt < kAttempts)
                    continue;
                for (int k = start; k < end; ++k)
                    results[order[k]] = e.outcomeUnknown()
                                            ? afterLostCommit(db, payments[order[k]], e)
                                            : ScheduleEngine::ServerFailure("입금을 기록하지 못했습니다", e.message());
                break;
            }
        }
    }
    return results;
}
