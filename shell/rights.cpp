/*
 * Reads and maintains the login rows of 권한, which hold a code, a password hash and a grade,
 * alongside the consultants in 상담. Grade 1 marks an administrator, and changes to existing rows
 * must not remove the last one. For that, update and remove first ask isAdministrator and
 * otherAdministrators, and return a refusal instead of writing when the answer is no one else.
 * Combo box texts carry the code in brackets: itemText builds them and codeOf takes the code back
 * out.
 */
#include "shell/rights.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/password.h"

// The left join keeps consultants who have no login. Their 로그인 column is null, which turns the
// last field of the row false.
QVector<RightsRow> RightsStore::listing() {
    Query q(db_);
    q.setDatabase("custom")
        .sql("select 상담.상담코드, 상담.상담자, 권한.등급, 권한.담당코드 as 로그인 "
             "from 상담 left join 권한 on 권한.담당코드 = 상담.상담코드 "
             "order by 상담.상담자, 상담.상담코드")
        .open();
    QVector<RightsRow> rows;
    for (q.first(); !q.eof(); q.next())
        rows.append({q.text("상담코드"), q.text("상담자"), q.text("등급"), !q.isNull("로그인")});
    return rows;
}

QString RightsStore::itemText(const QString& name, const QString& code) { return name + " [" + code + "]"; }

QStringList RightsStore::consultantItems() {
    Query q(db_);
    q.setDatabase("custom").sql("select 상담코드, 상담자 from 상담 order by 상담자, 상담코드").open();
    QStringList items;
    // The query returns the code first, but itemText wants the name first, hence text(1) before
    // text(0).
    for (q.first(); !q.eof(); q.next())
        items << itemText(q.text(1), q.text(0));
    return items;
}

// "Kim [A01]" gives "A01"; text lacking either bracket gives an empty string.
QString RightsStore::codeOf(const QString& comboText) {
    if (!comboText.contains('[') || !comboText.contains(']'))
        return QString();
    return ExtractBetween('[', ']', comboText).trimmed();
}

bool RightsStore::hasLogin(const QString& code) {
    Query q(db_);
    q.setDatabase("custom").sql("select 담당코드 from 권한 where 담당코드 = :code").bind("code", code).open();
    return !q.isEmpty();
}

// Leaves the given code out of the count, so 0 means that no other login has grade 1.
int RightsStore::otherAdministrators(const QString& code) {
    Query q(db_);
    q.setDatabase("custom")
        .sql("select 등급 from 권한 where 담당코드 <> :code")
        .bind("code", code)
        .open();
    int n = 0;
    for (q.first(); !q.eof(); q.next())
        if (q.text(0).trimmed() == "1")
            ++n;
    return n;
}

bool RightsStore::isAdministrator(const QString& code) {
    Query q(db_);
    q.setDatabase("custom").sql("select 등급 from 권한 where 담당코드 = :code").bind("code", code).open();
    for (q.first(); !q.eof(); q.next())
        if (q.text(0).trimmed() == "1")
            return true;
    return false;
}

// Does not look for an existing row; hasLogin answers that beforehand.
void RightsStore::insert(const QString& code, const QString& password, int grade) {
    Query q(db_);
    q.setDatabase("custom")
        .sql("insert into 권한 (담당코드, 비번, 등급) values (:code, :pw, :grade)")
        .bind("code", code)
        .bind("pw", HashPassword(password.trimmed()))
        .bind("grade", QString::number(grade))
        .exec();
}

Result RightsStore::update(const QString& code, const QString& password, int grade) {
    Transaction t(db_);
    // With a single grade 1 login, changing it to grade 2 is refused, while saving it again with
    // grade 1 passes.
    if (grade != 1 && isAdministrator(code) && otherAdministrators(code) == 0)
        return Result::refused(lastAdministratorDowngradeMessage(), QStringLiteral("등급 변경"));
    Query q(db_);
    // A blank password means keep the present one, so only the grade is written.
    if (password.trimmed().isEmpty()) {
        q.setDatabase("custom")
            .sql("update 권한 set 등급 = :grade where 담당코드 = :code")
            .bind("grade", QString::number(grade))
            .bind("code", code)
            .exec();
    } else {
        q.setDatabase("custom")
            .sql("update 권한 set 비번 = :pw, 등급 = :grade where 담당코드 = :code")
            .bind("pw", HashPassword(password))
            .bind("grade", QString::number(grade))
            .bind("code", code)
            .exec();
    }
    t.commit();
    return Result::done();
}

// A code without a login passes the check, deletes nothing and still returns done.
Result RightsStore::remove(const QString& code) {
    Transaction t(db_);
    if (isAdministrator(code) && otherAdministrators(code) == 0)
        return Result::refused(lastAdministratorDeleteMessage(), QStringLiteral("권한자 삭제"));
    Query q(db_);
    q.setDatabase("custom").sql("delete from 권한 where 담당코드 = :code").bind("code", code).exec();
    t.commit();
    return Result::done();
}

QString RightsStore::lastAdministratorDeleteMessage() {
    return "마지막 1등급 사용자는 삭제할 수 없습니다.\n"
           "1등급 사용자가 없으면 아무도 권한을 관리할 수 없습니다. 먼저 다른 사용자에게 1등급을 주십시오.";
}

QString RightsStore::lastAdministratorDowngradeMessage() {
    return "마지막 1등급 사용자의 등급은 낮출 수 없습니다.\n"
           "1등급 사용자가 없으면 아무도 권한을 관리할 수 없습니다. 먼저 다른 사용자에게 1등급을 주십시오.";
}
