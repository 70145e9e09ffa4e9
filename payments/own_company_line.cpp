/*
 * Packs each 자사 row into one text and reads it back by field number. BuildOwnCompanyLine fixes the
 * field order and the readers rely on it, so its positions and OwnCompanyLineField must change
 * together.
 */
#include "payments/own_company_line.h"

#include "core/db.h"
#include "core/helpers.h"

namespace payments {

QString BuildOwnCompanyLine(const QStringList& columns) {
    // The place in this list is the field number, the value is the table column: column 7 lands in
    // field 3, column 10 in field 11.
    static const int positions[] = {0, 1, 2, 7, 4, 5, 14, 15, 16, 17, 18, 10};
    QStringList fields;
    for (int p : positions)
        fields << columns.value(p);
    return fields.join(" | ");
}

QStringList OwnCompanyLines(DbConnection& db) {
    Query q(db);
    q.sql("select * from 자사").open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next()) {
        QStringList cols;
        for (int c = 0; c < q.columnCount(); ++c)
            cols << q.text(c);
        lines.prepend(BuildOwnCompanyLine(cols));
    }
    return lines;
}

OwnCompany OwnCompany::FromLine(const QString& line) {
    auto f = [&line](int n) { return GetDelimitedField(line, '|', n); };
    OwnCompany c;
    c.name = f(olName);
    c.boss = f(olBoss);
    c.address = f(olAddress);
    c.businessNumber = f(olBusinessNumber).remove('-');
    c.phone = f(olDDD) + "-" + f(olPhone);
    c.groupAddress = f(olGroupAddress);
    c.userId = f(olUserId);
    c.linkKey = f(olLinkKey);
    c.terminal = f(olTerminal);
    c.officeCode = f(olOfficeCode);
    return c;
}

QStringList OwnCompanyShownTexts(const QStringList& lines) {
    QStringList shown;
    for (const QString& line : lines) {
        const OwnCompany c = OwnCompany::FromLine(line);
        // Both texts go in with one arg call, so a "%2" inside a company name is left as it is.
        shown << QString("%1 (%2)").arg(c.name, c.officeCode);
    }
    return shown;
}

int LineIndexForWorkplace(const QStringList& lines, const QString& code) {
    // When two lines share a code the lower index wins, which is the row read later.
    for (int i = 0; i < lines.size(); ++i)
        if (GetDelimitedField(lines[i], '|', olOfficeCode) == code)
            return i;
    return -1;
}

}  // namespace payments
