#include "ledger/payment_posting.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/schedule_engine.h"

LedgerResult PostPayment(DbConnection& db, ScheduleEngine& engine, TextGrid& grid, const PaymentToPost& p) {
    try {
        Transaction tx(db);
        engine.ScheduleOfficeCode = p.officeCode;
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
            return r;   // rolls back (and spoils an outer transaction)
        tx.commit();
        return r;
    } catch (const DbError& e) {
        return ScheduleEngine::ServerFailure("입금을 기록하지 못했습니다", e.message());
    }
}
