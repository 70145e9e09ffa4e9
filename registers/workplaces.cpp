/*
 * Reads and moves the default mark among the 사업장 rows; the setter confirms that the code exists
 * before it changes any mark.
 */
#include "registers/workplaces.h"

#include "core/db.h"

namespace registers {

QString DefaultWorkplace(DbConnection& db) {
    Query q(db);
    q.sql("select 사업장코드 from 사업장 where 기본 = :yes order by 사업장코드 desc").bind("yes", true).open();
    return q.first() ? q.text(0) : QString();
}

bool SetDefaultWorkplace(DbConnection& db, const QString& code) {
    const QString c = code.trimmed();
    Transaction tx(db);
    Query q(db);
    q.sql("select count(*) from 사업장 where 사업장코드 = :c").bind("c", c).open();
    if (!q.first() || q.number(0) == 0)
        return false;
    // Clears the other marks and turns a null 기본 into no; rows already at no stay untouched.
    q.sql("update 사업장 set 기본 = :no where 사업장코드 <> :c and (기본 is null or 기본 = :yes)")
        .bind("no", false)
        .bind("c", c)
        .bind("yes", true)
        .exec();
    q.sql("update 사업장 set 기본 = :yes where 사업장코드 = :c").bind("yes", true).bind("c", c).exec();
    tx.commit();
    return true;
}

}  // namespace registers
