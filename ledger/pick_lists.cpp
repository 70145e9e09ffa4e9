/*
 * Answers each lookup with one query on the connection held by the class and copies the result
 * into plain rows. The list lookups hand their opened query to one of two shared readers, which
 * fetch columns by name. Agents and canvassers share a reader because their queries rename the
 * code column to 코드 and pass the name column along.
 */
#include "ledger/pick_lists.h"

#include "core/db.h"

// The master tables (담당, 섭외, 품목) hold tens of rows: their name pick
// lists keep LIKE with the typed text escaped (a scan of a small table), and
// keep SQLite's case-insensitive match of Latin letters in product names.

namespace {

// The query must already be open and must deliver 코드, 전화 and the column named by nameColumn.
QVector<PickRow> readPicks(Query& q, const QString& nameColumn) {
    QVector<PickRow> rows;
    for (q.first(); !q.eof(); q.next())
        rows.append({q.text("코드"), q.text(nameColumn), q.text("전화")});
    return rows;
}

QVector<ProductRow> readProducts(Query& q) {
    QVector<ProductRow> rows;
    for (q.first(); !q.eof(); q.next())
        rows.append({q.text("품명코드"), q.text("품목명"), q.text("제조회사"), q.number("금액"),
                     q.number("일시금액")});
    return rows;
}

}  // namespace

QVector<PickRow> PickLists::agentsByName(const QString& text) {
    Query q(db_);
    // The code as second sort key keeps agents with the same name in a fixed order.
    q.sql("select 담당코드 as 코드, 담당명, 전화 from 담당 where 담당명 like :p escape '\\' "
          "order by 담당명, 담당코드")
        .bind("p", LikeStartsWith(text))
        .open();
    return readPicks(q, "담당명");
}

QVector<PickRow> PickLists::agentsByCode(bool sellersOnly) {
    Query q(db_);
    // The bound is exclusive: "0004" itself is left out, "0005" is kept.
    if (sellersOnly)
        q.sql("select 담당코드 as 코드, 담당명, 전화 from 담당 where 담당코드 > :c order by 담당코드")
            .bind("c", QStringLiteral("0004"));
    else
        q.sql("select 담당코드 as 코드, 담당명, 전화 from 담당 order by 담당코드");
    q.open();
    return readPicks(q, "담당명");
}

QVector<PickRow> PickLists::canvassersByName(const QString& text) {
    Query q(db_);
    q.sql("select 섭외코드 as 코드, 섭외자, 전화 from 섭외 where 섭외자 like :p escape '\\' "
          "order by 섭외자, 섭외코드")
        .bind("p", LikeStartsWith(text))
        .open();
    return readPicks(q, "섭외자");
}

QVector<PickRow> PickLists::canvassersOfOffice(const QString& officeCode) {
    Query q(db_);
    q.sql("select 섭외코드 as 코드, 섭외자, 전화 from 섭외 where 사업장코드 = :o order by 섭외자, 섭외코드")
        .bind("o", officeCode)
        .open();
    return readPicks(q, "섭외자");
}

QVector<ProductRow> PickLists::productsByName(const QString& text) {
    Query q(db_);
    q.sql("select 품명코드, 품목명, 금액, 제조회사, 일시금액 from 품목 where 품목명 like :p escape '\\' "
          "order by 품목명, 품명코드")
        .bind("p", LikeStartsWith(text))
        .open();
    return readProducts(q);
}

std::optional<ProductRow> PickLists::product(const QString& code) {
    Query q(db_);
    q.sql("select 품명코드, 품목명, 금액, 제조회사, 일시금액 from 품목 where 품명코드 = :c").bind("c", code).open();
    // Goes through the list reader although one row is wanted; should several rows match, the
    // first is taken.
    const QVector<ProductRow> rows = readProducts(q);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<QString> PickLists::agentName(const QString& code) {
    Query q(db_);
    // The code is trimmed here, so surrounding blanks do not prevent a match; product() binds its
    // code as given.
    q.sql("select 담당명 from 담당 where 담당코드 = :c").bind("c", code.trimmed()).open();
    if (q.isEmpty())
        return std::nullopt;
    q.first();
    return q.text(0);
}
