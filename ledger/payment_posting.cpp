#include "ledger/payment_posting.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/customer_numbers.h"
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
// of the customer is read: postings and saves of one customer queue here
// instead of failing each other's row-version check.  SQLite's transaction
// holds the write lock from its start.
void lockCustomer(DbConnection& db, const QString& customerNo) {
    if (!db.isPostgres())
        return;
    DbStatement& q = db.prepared("select 행버전 from 고객 where 고객번호 = ? for update");
    q.bindValue(0, StoredCustomerNumber(customerNo));
    db.run(q);
    q.finish();
}

LedgerResult postOnce(DbConnection& db, ScheduleEngine& engine, TextGrid& grid, const PaymentToPost& p,
                      Transaction::Kind kind) {
    try {
        // inside a caller's transaction a savepoint: a payment that fails
        // takes back its own writes only
        Transaction tx(db, kind);
        lockCustomer(db, p.customerNo);
        engine.ScheduleOfficeCode = p.officeCode;
        // locked before the load: the save may take the rows as loaded
        struct Held {
            ScheduleEngine& e;
            explicit Held(ScheduleEngine& engine) : e(engine) { e.setRowsHeldFromLoad(true); }
            ~Held() { e.setRowsHeldFromLoad(false); }
        } held(engine);
        QVector<ScheduleLineValues> lines;
        LedgerResult r = engine.LoadLines(db, p.customerNo, &lines);
        if (!r.ok())
            return r;
        int line = -1;
        for (int i = 0; i < lines.size() && line < 0; ++i) {
            const ScheduleLineValues& v = lines[i];
            // a payment typed on the entry screen and saved without its
            // paid mark is kept, never written over
            if (v.paidMark || v.paid != 0)
                continue;
            if (p.line == PaymentToPost::OpenLine::NotPaidWithoutPayDate && v.paidDate.isValid())
                continue;
            line = i;
        }
        if (line < 0) {
            // nothing written: end the transaction normally, so that an
            // import's outer transaction goes on with its other payments
            tx.commit();
            ScheduleEngine::ShowLines(grid, lines);
            return LedgerResult::refused(
                QString("고객번호 %1: 납부할 회차가 없어 %2원을 입금하지 못했습니다.")
                    .arg(p.customerNo, FormatAmount(p.paid + p.fee)),
                NoticeCaption());
        }
        ScheduleLineValues& v = lines[line];
        v.paidDate = p.paidOn;
        v.postDate = Today();
        v.paid = p.paid;
        v.collector = p.collector;
        v.collectorCode = p.collectorCode;
        v.fee = p.fee;
        // after the load the grid's current row is row 1
        ScheduleEngine::AllocateLines(lines, 0, 0);
        r = engine.SaveLines(db, p.customerNo, lines);
        ScheduleEngine::ShowLines(grid, lines);
        if (r.status == LedgerResult::Status::Failed)
            return r;   // rolls back this payment's writes
        tx.commit();
        return r;
    } catch (const DbError& e) {
        return ScheduleEngine::ServerFailure("입금을 기록하지 못했습니다", e.message());
    }
}

}  // namespace

LedgerResult PostPayment(DbConnection& db, ScheduleEngine& engine, TextGrid& grid, const PaymentToPost& p) {
    for (int attempt = 1;; ++attempt) {
        const LedgerResult r = postOnce(db, engine, grid, p, Transaction::Kind::Savepoint);
        const QString state = db.lastErrorState();
        if (r.status != LedgerResult::Status::Failed || !DbError::IsRetryableState(state) ||
            attempt >= (state == "5" ? kBusyAttempts : kAttempts))
            return r;
    }
}

QVector<LedgerResult> PostPayments(DbConnection& db, ScheduleEngine& engine, TextGrid& grid,
                                   const QVector<PaymentToPost>& payments, int chunk) {
    chunk = std::max(chunk, 1);
    QVector<int> order(payments.size());
    std::iota(order.begin(), order.end(), 0);
    QStringList keys;
    for (const PaymentToPost& p : payments)
        keys << StoredCustomerNumber(p.customerNo);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    QVector<LedgerResult> results(payments.size());
    for (int start = 0; start < order.size(); start += chunk) {
        const int end = std::min(int(order.size()), start + chunk);
        // First the whole chunk without savepoints (each is a round trip on
        // PostgreSQL); when a payment fails, the chunk is taken back and
        // posted again with a savepoint per payment.
        if (db.transactionDepth() == 0) {
            bool clean = true;
            try {
                Transaction tx(db);
                for (int k = start; k < end && clean; ++k) {
                    results[order[k]] = postOnce(db, engine, grid, payments[order[k]], Transaction::Kind::Nested);
                    clean = results[order[k]].status != LedgerResult::Status::Failed;
                }
                if (clean)
                    tx.commit();
            } catch (const DbError&) {
                clean = false;
            }
            if (clean)
                continue;
        }
        for (int attempt = 1;; ++attempt) {
            try {
                Transaction tx(db);
                for (int k = start; k < end; ++k)
                    results[order[k]] = PostPayment(db, engine, grid, payments[order[k]]);
                tx.commit();
                break;
            } catch (const DbError& e) {
                // the chunk as a whole failed (its commit, a lost connection)
                if (e.retryable() && attempt < kAttempts)
                    continue;
                for (int k = start; k < end; ++k)
                    results[order[k]] = ScheduleEngine::ServerFailure("입금을 기록하지 못했습니다", e.message());
                break;
            }
        }
    }
    return results;
}
