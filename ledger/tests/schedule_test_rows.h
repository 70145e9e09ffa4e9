// Rows that the schedule tests put in before a schedule is saved: a customer
// who owes and has collected nothing yet, and the collectors.
#pragma once

#include "core/db.h"

#include <QString>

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

}  // namespace scheduletest
