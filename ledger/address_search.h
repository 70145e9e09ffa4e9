// The postal search of the customer entry screen's address lines: a place
// name typed into an address field finds the rows of zip.post whose full
// address contains it; a picked row gives the line its postal code, the
// beginning of the address and the telephone area code.
#pragma once

#include <QString>
#include <QVector>

class DbConnection;

struct PostRow {
    QString zipcode, sido, gugun, dongri, bunji, ddd;
    // 시도, 구군, 동 and 번지 joined by single blanks.
    QString address() const;
};

// What Enter in an address field does.
enum class AddressEnter {
    Nothing,       // empty text, or a text with a blank (a full address)
    GoToPhone,     // the line already has a postal code
    Search,        // one word: search the postal table
};
AddressEnter DecideAddressEnter(const QString& address, const QString& zipcode);

// Rows of zip.post whose addr contains the text (escaped LIKE, bound).
QVector<PostRow> SearchPostalCodes(DbConnection& db, const QString& text);
