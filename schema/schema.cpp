#include "schema/schema.h"

#include "core/db.h"

namespace schema {

namespace {

using K = Kind;

Column T(const char* n) { return {n, K::Text}; }
Column W(const char* n) { return {n, K::Won}; }
Column I(const char* n) { return {n, K::Integer}; }
Column D(const char* n) { return {n, K::Date}; }
Column Tm(const char* n) { return {n, K::Time}; }
Column B(const char* n) { return {n, K::Boolean}; }
Column R(const char* n) { return {n, K::Real}; }

std::vector<Table> define() {
    std::vector<Table> t;

    // ------------------------------------------------ customer and ledger
    t.push_back({"custom", "고객",
                 {T("사업장코드"), T("고객번호"), T("고객명"), T("주민번호"),
                  T("주소1"), T("주소1우편"), T("주소1전화DD"), T("주소1전화"),
                  T("주소2"), T("주소2우편"), T("주소2전화DD"), T("주소2전화"),
                  T("주소3"), T("주소3우편"), T("주소3전화DD"), T("주소3전화"),
                  T("휴대폰"), T("삐삐"), T("세대주"), T("직장명"), T("우송지"),
                  D("판매일"), D("접수일"), D("수금일"),
                  T("품명코드"), T("판매자코드"), T("수금자코드"),
                  {"총금액", K::Won, "0"}, W("계약금"), I("개월"), W("월정액"), W("월정액2"),
                  W("수금액"), W("할인액"), W("잔액"), W("일시불"), W("추가"), W("연체액"),
                  I("재발송"), T("통화결과"), I("할부F"), I("할부T"), T("신규전화여부"),
                  T("수당지급여부"), W("납부잔액"), W("반반입액"), I("카드출력"), T("보류"),
                  I("연체일"), B("법처리"), T("참고"), T("섭외자코드"), T("납부자번호"),
                  T("등기번호"), T("추가담당"), T("업무처리"), B("신용조회"), W("반입액"),
                  W("수수료"),
                  // columns the full insert leaves empty
                  D("반입일"), D("반반입일"), D("완납일"), T("통화상태"), T("대기자"), T("재접수"),
                  T("마감"), I("반입수량"),
                  // row version: every change of the row adds one, so that a
                  // desk can tell that another desk changed the customer
                  {"행버전", K::Integer, "0", true}},
                 {"고객번호"},
                 {{"고객_고객명", {"고객명"}}, {"고객_사업장", {"사업장코드"}}}});

    t.push_back({"custom", "고객할부",
                 {T("사업장코드"), T("고객번호"), I("회수"), D("예정일"), W("금액"), D("납부일자"),
                  D("정리일자"), W("납부금액"), W("할인"), W("추가"), T("수금자코드"), I("통화여부"),
                  I("대기상태"), I("발송상태"), I("통화상태"), B("납부"), B("마감"), W("수수료")},
                 {},
                 {{"고객할부_고객회수", {"고객번호", "회수"}}, {"고객할부_정리일자", {"정리일자"}}}});

    t.push_back({"custom", "추가담당", {T("사업장코드"), T("고객번호"), T("담당코드")}, {},
                 {{"추가담당_고객", {"고객번호"}}}});
    t.push_back({"custom", "추가품목", {T("고객번호"), T("품목명"), T("품명코드"), T("사업장코드")}, {},
                 {{"추가품목_고객", {"고객번호"}}}});
    t.push_back({"custom", "사은품",
                 {T("고객번호"), I("Row"), D("발송일"), T("품목"), I("수량"), T("비고"), T("사업장코드")}, {},
                 {{"사은품_고객", {"고객번호"}}}});
    t.push_back({"custom", "통화",
                 {T("사업장코드"), T("고객번호"), D("통화날자"), Tm("통화시간"), T("상담자코드"),
                  T("통화내용"), D("약속일자"), T("통화결과")},
                 {},
                 {{"통화_고객", {"고객번호", "통화날자", "통화시간"}}, {"통화_날자", {"통화날자"}}}});
    t.push_back({"custom", "상황", {T("사업장코드"), T("고객번호"), D("작업일"), T("작업상황")}, {},
                 {{"상황_고객", {"고객번호"}}}});
    t.push_back({"custom", "수정기록",
                 {T("사업장코드"), T("수정일자"), T("시간"), T("컴퓨터"), T("고객번호"), T("고객명"),
                  T("접수일"), T("총금액"), T("계약금"), T("개월"), T("월정액"), T("잔액"), T("접수일2"),
                  T("총금액2"), T("계약금2"), T("개월2"), T("월정액2"), T("잔액2")},
                 {},
                 {{"수정기록_고객", {"고객번호"}}, {"수정기록_일자", {"수정일자"}}}});
    t.push_back({"custom", "강제집행",
                 {T("사업장코드"), T("고객번호"), D("발송일"), T("사건번호"), D("선고일"), W("소송경비"),
                  D("청구기일"), T("지방법원"), T("지원"), T("법원"), B("출력")},
                 {},
                 {{"강제집행_고객", {"고객번호"}}}});
    t.push_back({"custom", "카드",
                 {T("사업장코드"), T("고객번호"), T("결제구분"), T("승인구분"), T("거래구분"),
                  T("단말기번호"), T("카드번호"), T("유효년월"), T("카드사"), T("매입사"), W("금액"),
                  W("공급가"), W("세액"), T("할부"), T("승인일시"), T("승인번호"), T("입력번호"),
                  T("메시지"), T("상담코드"), T("담당코드"), B("확인")},
                 {},
                 {{"카드_승인번호", {"승인번호"}}, {"카드_고객", {"고객번호"}}, {"카드_승인일시", {"승인일시"}}}});
    t.push_back({"custom", "수금불능",
                 {T("고객번호"), D("납부일자"), D("정리일자"), W("납부금액"), W("수수료")}, {},
                 {{"수금불능_고객", {"고객번호"}}}});

    // ------------------------------------------------ masters and sides
    t.push_back({"custom", "권한", {T("담당코드"), T("비번"), T("등급")}, {"담당코드"}, {}});
    t.push_back({"custom", "담당",
                 {T("담당코드"), T("담당명"), T("전화"), I("수금구분"), B("퇴사"), W("기본급"), W("팀장수당")},
                 {"담당코드"},
                 {}});
    t.push_back({"custom", "상담", {T("상담코드"), T("상담자"), T("전화"), B("퇴사")}, {"상담코드"}, {}});
    t.push_back({"custom", "섭외", {T("섭외코드"), T("섭외자"), T("전화"), T("사업장코드")}, {"섭외코드"}, {}});
    t.push_back({"custom", "품목", {T("품명코드"), T("품목명"), W("금액"), W("일시금액"), T("제조회사")},
                 {"품명코드"},
                 {}});
    t.push_back({"custom", "수당", {T("담당코드"), T("품명코드"), R("수당율")}, {}, {}});
    t.push_back({"custom", "수금구분", {T("코드"), T("명칭")}, {"코드"}, {}});
    // "select * from 자사" is read by position: keep this order.
    t.push_back({"custom", "자사",
                 {T("업체명"), T("대표자"), T("주소"), T("우편번호"), T("DDD"), T("전화"), T("주민번호"),
                  T("사업자번호"), T("금융년도"), T("대리인"), T("사업장코드"), T("은행"), T("계좌"),
                  T("예금주"), T("그룹주소"), T("사용자ID"), T("연동키"), T("단말기번호"), T("예비")},
                 {"업체명"},
                 {}});
    t.push_back({"custom", "사업장", {T("사업장코드"), T("사업장"), T("지역"), {"기본", K::Boolean, "false"}},
                 {"사업장코드"},
                 {}});
    t.push_back({"zip", "post",
                 {T("zipcode"), T("sido"), T("gugun"), T("dongri"), T("번지"), T("ddd"), T("addr"), I("bub")},
                 {},
                 {{"post_zipcode", {"zipcode"}}, {"post_dongri", {"dongri"}}}});
    t.push_back({"custom", "법원", {T("지방"), T("지원"), T("법원"), T("주소"), T("우편번호"), I("일련번호")},
                 {"주소"},
                 {}});
    t.push_back({"custom", "대리인", {T("성명"), T("주민번호")}, {"주민번호"}, {}});
    t.push_back({"custom", "미상",
                 {T("성명"), T("은행명"), W("금액"), D("입금일"), D("정리일"), T("기타"), D("입력일"),
                  Tm("시간"), T("사업장코드")},
                 {},
                 {}});
    t.push_back({"custom", "가불", {T("담당코드"), D("지급일자"), W("지급금액"), T("지급내용"), T("사업장코드")},
                 {},
                 {}});
    t.push_back({"custom", "이모티콘", {T("분류"), T("제목"), T("내용"), I("SEQ")}, {}, {}});
    t.push_back({"custom", "발송", {T("사업장코드"), D("일자"), T("고객번호"), T("내용")}, {},
                 {{"발송_고객", {"고객번호"}}}});

    // ------------------------------------------------ legal ("rule")
    t.push_back({"rule", "사건",
                 {T("사업장코드"), T("고객번호"), T("채무명의"), T("사건번호"), T("사건명"), T("법원"),
                  D("송달일"), D("확정일"), D("기재일"), T("기타")},
                 {},
                 {{"사건_고객", {"고객번호"}}}});
    t.push_back({"rule", "시효", {T("사업장코드"), T("고객번호"), D("소멸일"), D("연장일")}, {},
                 {{"시효_고객", {"고객번호"}}}});
    t.push_back({"rule", "법비용",
                 {T("사업장코드"), T("고객번호"), I("차수"), W("송달료"), W("예납비"), W("추납비"), W("기타비")},
                 {},
                 {{"법비용_고객", {"고객번호"}}}});
    return t;
}

QString typeName(Kind k, bool pg) {
    switch (k) {
    case K::Text:
    case K::Time:
        return pg ? "text" : "TEXT";
    case K::Won:
        return pg ? "bigint" : "INTEGER";
    case K::Integer:
        return pg ? "integer" : "INTEGER";
    case K::Real:
        return pg ? "double precision" : "REAL";
    case K::Date:
        return pg ? "date" : "DATE";
    case K::Boolean:
        return pg ? "boolean" : "BOOLEAN";
    }
    return "TEXT";
}

// PostgreSQL folds unquoted names to lower case and SQLite ignores case, so
// the names are created in lower case: SQL may then write "DDD" or "사용자ID"
// unquoted (or quoted in lower case) and it runs on both engines.
QString quoted(const QString& name) { return "\"" + name.toLower() + "\""; }

// One migration: statements for the engine at hand.
struct Migration {
    int version;
    QStringList (*statements)(bool postgres);
};

QStringList migration1(bool pg) {
    QStringList out;
    if (pg)
        for (const char* s : {"custom", "zip", "rule"})
            out << QString("create schema if not exists %1").arg(s);
    for (const Table& table : Tables())
        out << CreateStatements(table, pg);
    return out;
}

// Indexes of the ledger's hot reads at many customers.
// - Customers by name with the number as the tie: the name pick list, the
//   number search's order and stepping by name read it in this order.  It
//   replaces the index of the name alone.
// - On PostgreSQL, customer numbers and names in the C collation: prefix
//   ranges and stepping compare in code-point order (core/prefix_range.h),
//   the order SQLite's binary indexes keep, whatever the database's
//   collation is.
// - Unpaid instalment lines by customer and due date, partial (both engines
//   support it): a query reaches it with the same "납부 is not true" term.
QStringList migration2(bool pg) {
    QStringList out;
    if (pg) {
        out << "create index if not exists \"고객_고객명번호\" on custom.\"고객\" "
               "(\"고객명\" collate \"C\", \"고객번호\" collate \"C\")"
            << "create index if not exists \"고객_고객번호_c\" on custom.\"고객\" (\"고객번호\" collate \"C\")"
            << "drop index if exists custom.\"고객_고객명\""
            << "create index if not exists \"고객할부_미납\" on custom.\"고객할부\" (\"고객번호\", \"예정일\") "
               "where \"납부\" is not true";
    } else {
        out << "create index if not exists custom.\"고객_고객명번호\" on \"고객\" (\"고객명\", \"고객번호\")"
            << "drop index if exists custom.\"고객_고객명\""
            << "create index if not exists custom.\"고객할부_미납\" on \"고객할부\" (\"고객번호\", \"예정일\") "
               "where \"납부\" is not true";
    }
    return out;
}

// The import journal: one row per posted file row, keyed by the job's kind
// and the row's natural key, so that a file imported again (or an import run
// again after an interruption) posts nothing twice.  Kept apart from the
// desk's tables: only the imports read it.
QStringList migration13(bool pg) {
    static const Table journal{"custom", "가져오기기록",
                               {T("종류"), T("자연키"), T("파일검사합"), T("고객번호"), T("사용자"), T("처리일시")},
                               {"종류", "자연키"},
                               {}};
    return CreateStatements(journal, pg);
}

// The keys of the desk's writes that a repeat could store twice (a
// payment, a new customer, a card approval): each write stores its key here
// in its own transaction, and the key is unique, so that a repeat of a write
// whose answer was lost finds it instead of storing the write again.
QStringList migration14(bool pg) {
    static const Table keys{"custom", "저장기록", {T("키"), T("종류"), T("고객번호"), T("처리일시")}, {"키"}, {}};
    return CreateStatements(keys, pg);
}

// Indexes of the month's reports at many customers.
// - Instalment lines by due date, with the customer and the amount: the
//   daily summary's expected amounts of a period read only that period's
//   index entries, not a line of every customer's table page.
// - The settlement-date index with the customer, the collector and the
//   amounts: the collected amounts of a period and the lines settled after
//   a date read from the index alone.
// - Lines that carry an amount the summary's month-end balance does not
//   count (UncountedLinesCondition, schema.h): few or none, so that the
//   balance is derived from the customers' totals less these and the lines
//   settled after the month, without reading every line.
// - Settled lines by customer and settlement date: whether a customer had
//   anything settled by a date is one probe.
QStringList migration15(bool pg) {
    const QString on = pg ? "on custom.\"고객할부\"" : "on \"고객할부\"";
    const QString prefix = pg ? "" : "custom.";
    return {"create index if not exists " + prefix + "\"고객할부_예정일\" " + on +
                " (\"예정일\", \"고객번호\", \"금액\")",
            "drop index if exists custom.\"고객할부_정리일자\"",
            "create index if not exists " + prefix + "\"고객할부_정리일자\" " + on +
                " (\"정리일자\", \"고객번호\", \"수금자코드\", \"납부금액\", \"수수료\", \"할인\", \"추가\")",
            "create index if not exists " + prefix + "\"고객할부_미집계\" " + on + " (\"고객번호\") where " +
                UncountedLinesCondition(),
            "create index if not exists " + prefix + "\"고객할부_고객정리\" " + on +
                " (\"고객번호\", \"정리일자\") where \"정리일자\" is not null"};
}

const std::vector<Migration>& migrations() {
    static const std::vector<Migration> list = {
        {1, migration1},
        {2, migration2},
        {13, migration13},
        {14, migration14},
        {15, migration15},
    };
    return list;
}

// The advisory lock of schema changes (PostgreSQL): any fixed number that
// nothing else of the program uses.
constexpr qint64 kMigrationLock = 0x7661766500000001LL;

void ensureVersionTable(DbConnection& db) {
    db.execute("create table if not exists custom.schema_version (version integer not null, applied text)");
}

}  // namespace

const Column* Table::column(const QString& n) const {
    for (const Column& c : columns)
        if (c.name == n)
            return &c;
    return nullptr;
}

const std::vector<Table>& Tables() {
    static const std::vector<Table> tables = define();
    return tables;
}

const Table* FindTable(const QString& name) {
    for (const Table& t : Tables())
        if (t.name == name)
            return &t;
    return nullptr;
}

int CurrentVersion() { return migrations().back().version; }

QStringList CreateStatements(const Table& table, bool pg) {
    QStringList cols;
    for (const Column& c : table.columns) {
        QString def = quoted(c.name) + " " + typeName(c.kind, pg);
        if (c.notNull)
            def += " not null";
        if (!c.defaultValue.isEmpty())
            def += " default " + c.defaultValue;
        cols << def;
    }
    if (table.primaryKey.isEmpty()) {
        cols << (pg ? "id bigint generated by default as identity primary key"
                    : "id INTEGER PRIMARY KEY AUTOINCREMENT");
    } else {
        QStringList pk;
        for (const QString& k : table.primaryKey)
            pk << quoted(k);
        cols << "primary key (" + pk.join(", ") + ")";
    }
    QStringList out;
    out << QString("create table if not exists %1 (%2)").arg(table.qualified(), cols.join(", "));
    for (const Index& ix : table.indexes) {
        QStringList ic;
        for (const QString& c : ix.columns)
            ic << quoted(c);
        const QString kind = ix.unique ? "create unique index" : "create index";
        if (pg)
            out << QString("%1 if not exists %2 on %3 (%4)").arg(kind, quoted(ix.name), table.qualified(), ic.join(", "));
        else
            out << QString("%1 if not exists %2.%3 on %4 (%5)")
                       .arg(kind, table.database, quoted(ix.name), quoted(table.name), ic.join(", "));
    }
    return out;
}

int InstalledVersion(DbConnection& db) {
    ensureVersionTable(db);
    Query q(db);
    q.sql("select max(version) as v from custom.schema_version").open();
    return q.first() ? int(q.number(0)) : 0;
}

bool OpenDatabase(DbConnection& db, QString* error) {
    QString err;
    DbConfig config = DbConfig::fromSettings(&err);
    if (err.isEmpty())
        db.open(config, &err);
    if (err.isEmpty())
        Migrate(db, &err);
    if (error)
        *error = err;
    return err.isEmpty();
}

bool Migrate(DbConnection& db, QString* error) {
    try {
        // Each migration under a lock that every desk takes, with the
        // version read inside it: of several desks starting at once on an
        // empty database one applies it and the others find it applied.
        for (const Migration& m : migrations()) {
            Transaction tx(db, Transaction::Kind::Immediate);
            if (db.isPostgres()) {
                Query lock(db);
                lock.sql("select pg_advisory_xact_lock(:key)").bind("key", kMigrationLock).open();
                db.execute("create schema if not exists custom");
            }
            if (InstalledVersion(db) >= m.version) {
                tx.commit();
                continue;
            }
            for (const QString& s : m.statements(db.isPostgres()))
                db.execute(s);
            Query q(db);
            q.sql("insert into custom.schema_version (version, applied) values (:v, :at)")
                .bind("v", m.version)
                .bind("at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
                .exec();
            tx.commit();
        }
    } catch (const DbError& e) {
        if (error)
            *error = "데이터베이스 구조를 만들 수 없습니다: " + e.message();
        return false;
    }
    if (error)
        error->clear();
    return true;
}

QString UncountedLinesCondition() {
    return "(정리일자 is null or (납부금액 <> 0 or 수수료 = 0) is not true) and "
           "(납부금액 <> 0 or 할인 <> 0 or 추가 <> 0 or 수수료 <> 0)";
}

}  // namespace schema
