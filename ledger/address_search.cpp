#include "ledger/address_search.h"

#include "core/db.h"

QString PostRow::address() const {
    return QStringList{sido, gugun, dongri, bunji}.join(' ');
}

AddressEnter DecideAddressEnter(const QString& address, const QString& zipcode) {
    if (address.isEmpty())
        return AddressEnter::Nothing;
    if (!zipcode.isEmpty())
        return AddressEnter::GoToPhone;
    if (address.contains(' '))
        return AddressEnter::Nothing;
    return AddressEnter::Search;
}

QVector<PostRow> SearchPostalCodes(DbConnection& db, const QString& text) {
    QVector<PostRow> rows;
    Query q(db);
    q.setDatabase("zip");
    // A search for the text anywhere in the address: no index serves it, so
    // this reads the whole postal table (a scan by design).
    q.sql("select zipcode, sido, gugun, dongri, 번지, ddd from zip.post "
          "where addr like :p escape '\\' order by zipcode, dongri, 번지")
        .bind("p", LikeContains(text))
        .open();
    for (q.first(); !q.eof(); q.next())
        rows.append({q.text("zipcode"), q.text("sido"), q.text("gugun"), q.text("dongri"),
                     q.text("번지"), q.text("ddd")});
    return rows;
}
