// Rows that the schedule tests put in before a schedule is saved: the
// collectors, a customer who owes and has collected nothing yet, and a
// customer's schedule stored through the engine.
#pragma once

#include "core/db.h"
#include "ledger/payment_posting.h"
#include "ledger/schedule_engine.h"
#include "ledger/schedule_grid.h"
#include "ledger/tests/grid_text.h"
#include "testing/test_database.h"

#include <QString>
#include <QStringList>

namespace scheduletest {

inline void AddCustomer(DbConnection& db, const QString& no, const QString& office = "0002") {
    Query q(db);
    q.sql("insert into 고객 (사업장코드, 고객번호, 고객명, 총금액, 잔액, 수금액) values (:o, :no, '홍길동', 0, 0, 0)")
        .bind("o", office)
        .bind("no", no)
        .exec();
}

inline void AddAgent(DbConnection& db, const QString& code, const QString& name) {
    Query q(db);
    q.sql("insert into 담당 (담당코드, 담당명) values (:c, :n)").bind("c", code).bind("n", name).exec();
}

// Before each test: every table empty but for the collectors 지로 (0001)
// and 김수금 (0100), in one commit.
inline void StartClean(TestDatabase& t) {
    Transaction tx(t.db());
    t.clearAll();
    AddAgent(t.db(), "0001", "지로");
    AddAgent(t.db(), "0100", "김수금");
    tx.commit();
}

// Stores `lines` ("|"-separated cells) as the customer's schedule through
// `engine`, loading first for the row version the save checks.  The
// customer's contract becomes the sum of the lines' amounts (총금액, nothing
// discounted or paid down), so that what the contract says is owed and what
// the lines say agree.
inline Result SaveScheduleLines(DbConnection& db, ScheduleEngine& engine, const QString& no,
                                      const QStringList& lines) {
    qint64 total = 0;
    for (const QString& line : lines) {
        if (const auto amount = Won::Parse(line.section('|', sched::Amount, sched::Amount), Won::Empty::Zero))
            total += amount->value();
    }
    Query(db).sql("update 고객 set 총금액 = :t where 고객번호 = :no").bind("t", total).bind("no", no).exec();
    TextGrid g = sched::MakeGrid();
    engine.LoadSchedule(db, g, no);
    g = GridOf(lines);
    return engine.SaveSchedule(db, g, no, 1);
}

// A customer of workplace 0002 with `lines` as its schedule, in one commit.
inline Result AddCustomerWithSchedule(DbConnection& db, const QString& no, const QStringList& lines) {
    Transaction tx(db);
    AddCustomer(db, no);
    ScheduleEngine e;
    e.ScheduleOfficeCode = "0002";
    const Result r = SaveScheduleLines(db, e, no, lines);
    tx.commit();
    return r;
}

// A giro receipt of `amount` (fee included) for the customer, paid on
// 2025-06-18 into workplace 0002's schedule.
inline PaymentToPost Giro(const QString& no, qint64 amount, qint64 fee) {
    PaymentToPost p;
    p.customerNo = no;
    p.officeCode = "0002";
    p.paidOn = QDate(2025, 6, 18);
    p.paid = amount - fee;
    p.fee = fee;
    p.collector = "지로";
    p.collectorCode = "0001";
    return p;
}

}  // namespace scheduletest
