/*
 * Keeps the register of own companies, with the company name as key. One table of fields, indexed
 * by the OwnCompanyField values, drives the column lists, the bindings and the length check, so
 * select, insert and update stay in the same order. Saving decides between changing and adding
 * from the typed name, the name last loaded and the user's answer. Deleting works only on the
 * loaded company.
 */
#include "registers/own_companies.h"

#include "core/db.h"

namespace registers {

namespace {

RegisterField field(const char* column, int maxBytes, Prep prep) {
    RegisterField f;
    f.column = column;
    f.maxBytes = maxBytes;
    f.onInsert = f.onUpdate = prep;
    return f;
}

// The entries must stand in the order of OwnCompanyField, since they are picked by that number;
// the titles in list() follow the same order. The vector is built on the first call and then
// reused.
const std::vector<RegisterField>& fields() {
    static const std::vector<RegisterField> list = [] {
        std::vector<RegisterField> f = {
            field("업체명", 30, Prep::Trim),       field("대표자", 20, Prep::Trim),
            field("주민번호", 20, Prep::NoBlanks), field("사업자번호", 20, Prep::NoBlanks),
            field("우편번호", 7, Prep::NoBlanks),  field("주소", 100, Prep::Trim),
            field("DDD", 4, Prep::NoBlanks),       field("전화", 9, Prep::NoBlanks),
            field("대리인", 20, Prep::Trim),       field("은행", 20, Prep::Trim),
            field("계좌", 30, Prep::Trim),         field("예금주", 30, Prep::Trim),
            field("사업장코드", 4, Prep::NoBlanks), field("그룹주소", 60, Prep::Trim),
            field("사용자ID", 30, Prep::Trim),     field("연동키", 100, Prep::Trim),
            field("단말기번호", 20, Prep::NoBlanks),
        };
        // Only the name is given a message for being missing and only the workplace code one for
        // being too long, so save() refuses just these two cases.
        f[ocName].missing = {"회사명을 입력하십시오", "회사명 없음"};
        f[ocOfficeCode].tooLong = {"사업장코드가 너무 깁니다. 4자 이하로 조정해 주십시오", "사업장코드 길이"};
        return f;
    }();
    return list;
}

QString columnList() {
    QStringList cols;
    for (const RegisterField& f : fields())
        cols << f.column;
    return cols.join(", ");
}

}  // namespace

// The number is used as an index without a range check: it must lie between ocName and ocTerminal.
const RegisterField& OwnCompanyFieldOf(int field) { return fields()[size_t(field)]; }

Message OwnCompanyStore::ChangeQuestion() {
    return {"기존 자사를 입력된 자사로 변경할까요?\n(예: 이전의 동일 회사명 삭제 후 등록)\n(아니오: 새로 등록)", "자사 변경"};
}

Message OwnCompanyStore::Duplicate() {
    return {"이미 등록된 회사명입니다. 목록에서 그 회사를 골라 변경하십시오", "회사명 중복"};
}

RowTable OwnCompanyStore::list() {
    Query q(db_);
    q.sql("select " + columnList() + " from 자사 order by 업체명").open();
    QList<ColumnSpec> columns;
    for (const char* title : {"회 사 명", "대표자", "주민번호", "사업자번호", "우편번호", "주  소", "DDD", "전화번호",
                              "대리인", "은행명", "계좌번호", "예금주", "사업장코드", "그룹주소", "사용자ID", "연동키",
                              "단말기번호"})
        columns.append(ColumnSpec(QString::fromUtf8(title)));
    RowTable t(columns);
    for (q.first(); !q.eof(); q.next()) {
        QList<QVariant> cells;
        // The link key's cell is blanked but its column stays, so column numbers still equal field
        // numbers.
        for (int c = 0; c < ocFieldCount; ++c)
            cells << (c == ocLinkKey ? QString() : q.text(c));
        t.appendRow(cells);
    }
    if (t.rowCount() == 0)
        t.appendRow();
    return t;
}

// Returns the values in field order, so the result can be indexed with the OwnCompanyField values.
QStringList OwnCompanyStore::load(const QString& name) {
    Query q(db_);
    q.sql("select " + columnList() + " from 자사 where 업체명 = :n").bind("n", name.trimmed()).open();
    QStringList out;
    if (q.first())
        for (int c = 0; c < ocFieldCount; ++c)
            out << q.text(c);
    return out;
}

bool OwnCompanyStore::exists(const QString& name) {
    Query q(db_);
    q.sql("select count(*) from 자사 where 업체명 = :n").bind("n", name.trimmed()).open();
    return q.first() && q.number(0) > 0;
}

void OwnCompanyStore::insert(const QStringList& typed) {
    QStringList marks;
    Query q(db_);
    for (int i = 0; i < ocFieldCount; ++i)
        marks << QString(":f%1").arg(i);
    // The placeholders run from :f0 to :f16 in step with columnList(); 금융년도 is no field of the
    // register and is bound separately.
    q.sql("insert into 자사 (" + columnList() + ", 금융년도) values (" + marks.join(", ") + ", :year)");
    for (int i = 0; i < ocFieldCount; ++i)
        q.bind(QString("f%1").arg(i), RegisterStore::param(fields()[size_t(i)], typed.value(i), fields()[size_t(i)].onInsert));
    q.bind("year", QStringLiteral("yy"));
    q.exec();
}

int OwnCompanyStore::update(const QStringList& typed) {
    QStringList sets;
    for (int i = 0; i < ocFieldCount; ++i)
        sets << QString("%1 = :f%2").arg(fields()[size_t(i)].column).arg(i);
    Query q(db_);
    // The typed name is both the key and the new value of 업체명, so this cannot rename a company.
    q.sql("update 자사 set " + sets.join(", ") + " where 업체명 = :key");
    for (int i = 0; i < ocFieldCount; ++i)
        q.bind(QString("f%1").arg(i), RegisterStore::param(fields()[size_t(i)], typed.value(i), fields()[size_t(i)].onUpdate));
    q.bind("key", typed.value(ocName).trimmed());
    return q.exec();
}

SaveResult OwnCompanyStore::save(const QStringList& typed, const QString& loaded, const AskThree& ask) {
    const QString name = typed.value(ocName).trimmed();
    if (name.isEmpty())
        return SaveRefused(fields()[ocName].missing, ocName);
    for (int i = 0; i < ocFieldCount; ++i) {
        const RegisterField& f = fields()[size_t(i)];
        // The length is measured in CP949 bytes, where a Hangul syllable takes two: "1234" fits
        // the workplace code's 4, "가나다" with 6 does not.
        if (!f.tooLong.isEmpty() && Cp949Length(typed.value(i).trimmed()) > f.maxBytes)
            return SaveRefused(f.tooLong, i);
    }
    bool change = false;
    // The question comes before the transaction begins, so none stays open while the user decides.
    if (name == loaded.trimmed()) {
        const Answer a = ask(ChangeQuestion());
        if (a == Answer::Cancel)
            return Saved(SaveDone::Declined);
        change = a == Answer::Yes;
    }
    Transaction tx(db_);
    // The lookup decides anew what happens: after a Yes the row is updated in place if it is still
    // there, and inserted if it has gone in the meantime.
    const bool there = exists(name);
    if (change && there) {
        update(typed);
        tx.commit();
        return Saved(SaveDone::Updated);
    }
    // Reached with a name already in the table, either after a No or because another company's
    // name was typed. Nothing has been written at this point.
    if (there)
        return SaveRefused(Duplicate(), ocName);
    insert(typed);
    tx.commit();
    return Saved(SaveDone::Inserted);
}

DeleteResult OwnCompanyStore::remove(const QString& typedName, const QString& loaded, const Ask& ask) {
    const QString name = typedName.trimmed();
    if (name.isEmpty() || name != loaded.trimmed())
        return Removed(DeleteDone::Nothing);
    // Another desk may have deleted the company since it was loaded, so this is checked before
    // asking.
    if (!exists(name))
        return DeleteRefused({"자사에 없는 회사명입니다", "자사 삭제"});
    if (!ask({"참으로 이 자사를 삭제하시겠습까?", "자사 삭제"}))
        return Removed(DeleteDone::Declined);
    Query q(db_);
    const int n = q.sql("delete from 자사 where 업체명 = :n").bind("n", name).exec();
    return Removed(DeleteDone::Deleted, n);
}

}  // namespace registers
