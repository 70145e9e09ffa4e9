/*
 * Reads the company table once into CompanyProfile records and renders them as " | " lines for
 * lists to show. LoadCompanyProfiles fills the records, the line functions turn a loaded vector
 * into strings, and ProfileField takes one field back out of such a line by its position. The
 * records hold the data and the lines are derived from them, so a change to the field order in a
 * line changes the index that readers must pass to ProfileField.
 */
#include "ledger/company_profiles.h"

#include "core/db.h"
#include "core/helpers.h"

#include <algorithm>

namespace {
// The spaces around the bar are for display only: ProfileField splits at the bare "|" and trims
// each piece.
QString joined(std::initializer_list<QString> fields) { return QStringList(fields).join(QStringLiteral(" | ")); }
}  // namespace

QString CompanyProfile::fullLine() const {
    return joined({name, representative, zipcode, address, areaCode, phone, bank, account, holder, businessNumber,
                   groupAddress, userId, linkKey, terminal, spare, office});
}

QString CompanyProfile::shortLine() const {
    return joined({name, representative, zipcode, address, areaCode, phone, bank, account, holder, businessNumber});
}

QString CompanyProfile::accountLine() const { return joined({name, representative, bank, account, holder}); }

QString CompanyProfile::searchLine() const { return joined({name, representative, office}); }

QVector<CompanyProfile> LoadCompanyProfiles(DbConnection& db, CompanyOrder order) {
    Query q(db);
    q.sql("select 업체명, 대표자, 우편번호, 주소, DDD, 전화, 은행, 계좌, 예금주, 사업자번호, 그룹주소, 사용자ID, "
          "연동키, 단말기번호, 예비, 사업장코드 from 자사" +
          QString(order == CompanyOrder::ByName ? " order by 업체명" : ""))
        .open();
    QVector<CompanyProfile> out;
    for (q.first(); !q.eof(); q.next()) {
        CompanyProfile c;
        // The pointers stand in the order of the select list, and column i goes to fields[i]. A
        // column added or moved in the query must be added or moved here too, along with the
        // loop's bound of 16.
        QString* fields[] = {&c.name,    &c.representative, &c.zipcode, &c.address,        &c.areaCode, &c.phone,
                             &c.bank,    &c.account,        &c.holder,  &c.businessNumber, &c.groupAddress,
                             &c.userId,  &c.linkKey,        &c.terminal, &c.spare,         &c.office};
        for (int i = 0; i < 16; ++i)
            *fields[i] = q.text(i);
        out.append(c);
    }
    return out;
}

// Only mode 1 gives the short lines; any other value gives the full ones.
QStringList ProfileLines(const QVector<CompanyProfile>& companies, int mode) {
    QStringList out;
    for (auto it = companies.crbegin(); it != companies.crend(); ++it)
        out << (mode == 1 ? it->shortLine() : it->fullLine());
    return out;
}

QStringList AccountLines(const QVector<CompanyProfile>& companies) {
    QStringList out;
    for (auto it = companies.crbegin(); it != companies.crend(); ++it)
        out << it->accountLine();
    return out;
}

QStringList SearchCompanyItems(const QVector<CompanyProfile>& companies) {
    // The fixed item takes index 0, so with three companies item 1 is the last record and item 3
    // the first.
    QStringList out{QStringLiteral("모두")};
    for (auto it = companies.crbegin(); it != companies.crend(); ++it)
        out << it->searchLine();
    return out;
}

QString ProfileField(const QString& line, int index) { return GetDelimitedField(line, '|', index).trimmed(); }
