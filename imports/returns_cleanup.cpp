// The returns clean-up (반입 정리): the amount collected from a returned
// customer is moved into its return amount.  One statement in one
// transaction; only customers whose 반입액 is still 0 are moved, so a second
// run changes nothing.
#include "core/db.h"
#include "imports/import_support.h"

namespace imports {

ImportOutcome RunReturns(ImportContext& c) {
    ImportOutcome out;
    try {
        Transaction tx(c.db);
        Query q(c.db);
        out.count = q.sql("update 고객 set 반입액 = 수금액, 수금액 = 0, 행버전 = 행버전 + 1 "
                          "where 반입일 is not null and 수금액 <> 0 "
                          "and (반입액 is null or 반입액 = 0)")
                        .exec();
        tx.commit();
        out.closing = "작업이 성공적으로 끝났습니다";
    } catch (const DbError& e) {
        out.error = "작업 중 오류가 발생하였습니다";
        out.lines << e.message();
        out.count = 0;
    }
    return out;
}

}  // namespace imports
