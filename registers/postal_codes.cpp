/*
 * Searches and maintains postal addresses and the names of the courts linked to them. An address
 * is identified by its zip code, province, district and neighbourhood together; the area code is
 * plain data that a save can change. Saving inserts an unknown address or updates a known one, and
 * may rename the linked court after a question. Courts are shared between addresses, which is why
 * a rename is asked about.
 */
#include "registers/postal_codes.h"

#include "core/db.h"

namespace registers {

namespace {

// Indexed by the field number from pfZipFirst to pfDong, so the order must follow those fields;
// both halves of the zip code share one message.
const Message kMissing[] = {
    {"우편번호를 입력하십시오", "우편번호 없음"}, {"우편번호를 입력하십시오", "우편번호 없음"},
    {"시[도]를 입력하십시오", "시[도] 없음"},     {"구[군]를 입력하십시오", "구[군] 없음"},
    {"지역번호를 입력하십시오", "지역번호 없음"}, {"동[면]을 입력하십시오", "동[면] 없음"},
};

const QString kKey = " zipcode = :zip and sido = :sido and gugun = :gugun and dongri = :dong";

void bindKey(Query& q, const PostalRow& row) {
    q.bind("zip", row.zipcode())
        .bind("sido", row.typed.value(pfSido).trimmed())
        .bind("gugun", row.typed.value(pfGugun).trimmed())
        .bind("dong", row.typed.value(pfDong).trimmed());
}

}  // namespace

QString PostalRow::zipcode() const {
    return typed.value(pfZipFirst).trimmed() + "-" + typed.value(pfZipLast).trimmed();
}

Message PostalStore::RenameCourtQuestion() {
    return {"이 주소에 연결된 법원의 이름을 바꿉니다. 같은 법원에 연결된 다른 주소에도 적용됩니다. 바꿀까요?",
            "법원 이름 변경"};
}

RowTable PostalStore::search(const QString& prefix) {
    Query q(db_);
    q.setDatabase("zip");
    // The left join keeps addresses without a court, whose court cells stay empty. The query runs
    // with zip as its database, so the court table is named with its own database custom.
    q.sql("select p.zipcode, p.sido, p.gugun, p.dongri, p.ddd, c.지방, c.지원, c.법원, c.일련번호 "
          "from zip.post p left join custom.법원 c on c.일련번호 = p.bub "
          "where p.zipcode like :p escape '\\' order by p.zipcode, p.sido, p.gugun, p.dongri")
        .bind("p", LikeStartsWith(prefix))
        .open();
    QList<ColumnSpec> columns;
    for (const char* title : {"우편번호", "시  (도)", "구  (군)", "동  (면)", "지역번호", "지방법원", "지원", "법원", "일련번호"})
        columns.append(ColumnSpec(QString::fromUtf8(title)));
    RowTable t(columns);
    for (q.first(); !q.eof(); q.next()) {
        QList<QVariant> cells;
        for (int c = 0; c < 9; ++c)
            cells << q.text(c);
        t.appendRow(cells);
    }
    if (t.rowCount() == 0)
        t.appendRow();
    return t;
}

// For "123-456" the halves are "123" and "456", the dash at position 3 being skipped. The area
// code comes before the neighbourhood here, as in the typed fields, though the list shows them the
// other way round.
QStringList PostalStore::PickRow(const RowTable& list, int row) {
    const QString zip = list.text(row, "우편번호");
    return {zip.left(3),
            zip.mid(4, 3),
            list.text(row, "시  (도)"),
            list.text(row, "구  (군)"),
            list.text(row, "지역번호"),
            list.text(row, "동  (면)"),
            list.text(row, "지방법원"),
            list.text(row, "지원"),
            list.text(row, "법원")};
}

SaveResult PostalStore::save(const PostalRow& row, const Ask& ask) {
    for (int f = pfZipFirst; f <= pfDong; ++f)
        if (row.typed.value(f).trimmed().isEmpty())
            return SaveRefused(kMissing[f], f == pfZipLast ? int(pfZipFirst) : f);
    Query q(db_);
    q.sql("select bub from zip.post where" + kKey);
    bindKey(q, row);
    q.open();
    // A new address is stored without a court link, so court names typed along with it are not
    // used.
    if (q.isEmpty()) {
        q.sql("insert into zip.post (zipcode, sido, gugun, dongri, ddd) values (:zip, :sido, :gugun, :dong, :ddd)");
        bindKey(q, row);
        q.bind("ddd", row.typed.value(pfDDD).trimmed()).exec();
        return Saved(SaveDone::Inserted);
    }
    q.first();
    // The court number is taken out now because the same query object is given another statement
    // below.
    const QVariant court = q.value(0);
    const QStringList names = {row.typed.value(pfCourtDistrict).trimmed(), row.typed.value(pfCourtBranch).trimmed(),
                               row.typed.value(pfCourtName).trimmed()};
    bool rename = false;
    // No question is asked when the address has no court, when the three names are all blank, or
    // when they equal the stored ones. A declined rename still lets the area code be saved.
    if (!court.isNull() && !names.join("").isEmpty()) {
        Query c(db_);
        c.sql("select 지방, 지원, 법원 from 법원 where 일련번호 = :n").bind("n", court).open();
        if (c.first() && QStringList({c.text(0), c.text(1), c.text(2)}) != names)
            rename = ask(RenameCourtQuestion());
    }
    // The area code and the court names are committed together, so neither is stored without the
    // other.
    Transaction tx(db_);
    q.sql("update zip.post set ddd = :ddd where" + kKey);
    bindKey(q, row);
    q.bind("ddd", row.typed.value(pfDDD).trimmed()).exec();
    if (rename)
        q.sql("update 법원 set 지방 = :a, 지원 = :b, 법원 = :c where 일련번호 = :n")
            .bind("a", names[0])
            .bind("b", names[1])
            .bind("c", names[2])
            .bind("n", court)
            .exec();
    tx.commit();
    return Saved(SaveDone::Updated);
}

DeleteResult PostalStore::remove(const PostalRow& row, const Ask& ask) {
    for (int f = pfZipFirst; f <= pfDong; ++f)
        if (f != pfDDD && row.typed.value(f).trimmed().isEmpty())
            return Removed(DeleteDone::Nothing);
    Query q(db_);
    q.sql("select count(*) from zip.post where" + kKey);
    bindKey(q, row);
    q.open();
    if (!q.first() || q.number(0) == 0)
        return DeleteRefused({"우편번호에 없는 주소입니다", "우편번호 삭제"});
    if (!ask({"참으로 이 우편번호를 삭제하시겠습니까?", "우편번호 삭제"}))
        return Removed(DeleteDone::Declined);
    q.sql("delete from zip.post where" + kKey);
    bindKey(q, row);
    return Removed(DeleteDone::Deleted, q.exec());
}

}  // namespace registers
