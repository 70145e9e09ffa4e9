// The returns clean-up (반입 정리): the amount collected from a returned
// customer is moved into its return amount.  One transaction; a customer
// whose 반입액 is already recorded is never written over but listed, so a
// second run changes nothing and the clerk sees who was passed over.
#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "imports/import_support.h"

namespace imports {

ImportOutcome RunReturns(ImportContext& c) {
    ImportOutcome out;
    try {
        Transaction tx(c.db);
        Query q(c.db);
        q.sql("select 고객번호, 고객명, 수금액, 반입액 from 고객 where 반입일 is not null and 수금액 <> 0 "
              "and 반입액 is not null and 반입액 <> 0 order by 고객번호")
            .open();
        for (bool more = q.first(); more; more = q.next())
            out.lines << QString("고객번호 %1 %2: 반입액 %3원이 이미 있어 수금액 %4원을 옮기지 않았습니다")
                             .arg(q.text(0), q.text(1).trimmed(), Won(q.number(3)).text(), Won(q.number(2)).text());
        out.count = q.sql("update 고객 set 반입액 = 수금액, 수금액 = 0, 행버전 = 행버전 + 1 "
                          "where 반입일 is not null and 수금액 <> 0 "
                          "and (반입액 is null or 반입액 = 0)")
                        .exec();
        tx.commit();
        out.closing = "작업이 성공적으로 끝났습니다";
        if (!out.lines.isEmpty()) {
            out.title = "반입 정리에서 건너뛴 고객";
            out.closing += QString("\n반입액으로 옮긴 고객: %1명\n반입액이 이미 있어 건너뛴 고객: %2명 (목록을 확인하십시오)")
                               .arg(out.count)
                               .arg(out.lines.size());
        }
    } catch (const DbError& e) {
        out.error = "작업 중 오류가 발생하였습니다";
        out.lines = QStringList{e.message()};
        out.title.clear();
        out.count = 0;
    }
    return out;
}

}  // namespace imports
