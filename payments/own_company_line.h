// The own-company line: one text per 자사 row that the payment forms list in
// their company box and read the terminal number, business number, phone,
// web-office account and workplace code from.  Twelve fields joined by
// " | ", taken by column position from "select * from 자사" (0, 1, 2, 7, 4,
// 5, 14, 15, 16, 17, 18, 10); a Null column is an empty field; values are
// not trimmed when built and are trimmed when read.
#pragma once

#include <QString>
#include <QStringList>

class DbConnection;

namespace payments {

enum OwnCompanyLineField {
    olName = 0, olBoss = 1, olAddress = 2, olBusinessNumber = 3, olDDD = 4, olPhone = 5,
    olGroupAddress = 6, olUserId = 7, olLinkKey = 8, olTerminal = 9, olSpare = 10, olOfficeCode = 11,
};

// The line of one row given as its columns in table order.
QString BuildOwnCompanyLine(const QStringList& columns);
// Every row of 자사 as a line, the last row read first (as the forms list
// them).
QStringList OwnCompanyLines(DbConnection& db);

// The fields a payment form takes from a chosen line.
struct OwnCompany {
    QString name, boss, address;
    QString businessNumber;     // every "-" removed
    QString phone;              // DDD + "-" + phone
    QString groupAddress, userId, linkKey;
    QString terminal;
    QString officeCode;
    static OwnCompany FromLine(const QString& line);
};

// What a company box shows for each line (the line itself stays the item's
// data): the company's name, which is the key of 자사, and its workplace
// code, "본사 (0001)".  The web-office account and its link key are never
// shown.
QStringList OwnCompanyShownTexts(const QStringList& lines);

// The first line from index 0 whose workplace code equals `code`; -1 when none.
int LineIndexForWorkplace(const QStringList& lines, const QString& code);

}  // namespace payments
