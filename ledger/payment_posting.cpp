#include "ledger/payment_posting.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/schedule_engine.h"
#include "ledger/schedule_grid.h"

using namespace sched;

LedgerResult PostPayment(DbConnection& db, ScheduleEngine& engine, TextGrid& grid, const PaymentToPost& p) {
    try {
        Transaction tx(db);
        engine.ScheduleOfficeCode = p.officeCode;
        LedgerResult r = engine.LoadSchedule(db, grid, p.customerNo);
        if (!r.ok())
            return r;
        int line = 0;
        for (int row = 1; row < grid.rowCount() && !line; ++row) {
            const QString& mark = grid.cell(row, PaidMark);
            if (!mark.isEmpty() && mark != FalseText())
                continue;
            // a payment typed on the entry screen and saved without its
            // paid mark is kept, never written over
            if (IsPaidLine(grid, row))
                continue;
            if (p.line == PaymentToPost::OpenLine::NotPaidWithoutPayDate && !grid.cell(row, PaidDate).isEmpty())
                continue;
            line = row;
        }
        if (!line) {
            // nothing written: end the transaction normally, so that an
            // import's outer transaction goes on with its other payments
            tx.commit();
            return LedgerResult::refused(
                QString("고객번호 %1: 납부할 회차가 없어 %2원을 입금하지 못했습니다.")
                    .arg(p.customerNo, FormatAmount(p.paid + p.fee)),
                NoticeCaption());
        }
        grid(line, PaidDate) = DateText(p.paidOn);
        grid(line, PostDate) = TodayText();
        grid(line, Paid) = FormatAmount(p.paid);
        grid(line, Collector) = p.collector;
        grid(line, CollectorCode) = p.collectorCode;
        grid(line, Fee) = FormatAmount(p.fee);
        // after the load the grid's current row is row 1
        r = ScheduleEngine::AllocatePayments(grid, 1, 0);
        if (r.ok())
            r = engine.SaveSchedule(db, grid, p.customerNo, 1);
        if (r.status == LedgerResult::Status::Failed)
            return r;   // rolls back (and spoils an outer transaction)
        tx.commit();
        return r;
    } catch (const DbError& e) {
        return ScheduleEngine::ServerFailure("입금을 기록하지 못했습니다", e.message());
    }
}
