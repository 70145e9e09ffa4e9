// Postal codes (zip.post) and the court each town belongs to.  A postal row
// is known by its postal code, province, district and town together: a town
// name repeats across districts.  The register shows and renames the linked
// court but does not link or unlink it.
#pragma once

#include "registers/register_store.h"

namespace registers {

// The edits of the register in their order.
enum PostalField {
    pfZipFirst, pfZipLast, pfSido, pfGugun, pfDDD, pfDong, pfCourtDistrict, pfCourtBranch, pfCourtName,
    pfFieldCount
};

struct PostalRow {
    QStringList typed;              // one text per PostalField, as typed
    QString zipcode() const;        // "135-080"
};

class PostalStore {
public:
    explicit PostalStore(DbConnection& db) : db_(db) {}

    // The rows whose postal code begins with the typed text, each with its
    // court (empty court columns when none): 우편번호, 시  (도), 구  (군),
    // 동  (면), 지역번호, 지방법원, 지원, 법원, 일련번호; by postal code.
    RowTable search(const QString& prefix);
    // The edits of a search row (the court number is the grid's column 8).
    static QStringList PickRow(const RowTable& list, int row);

    // A row that is not there is added without a court; one that is there
    // gets its area code.  When the court edits name the linked court other
    // than it is named, the caller is asked first, since every town of that
    // court and the courts register see the new names; the postal row and
    // the court change together.
    SaveResult save(const PostalRow& row, const Ask& ask);
    DeleteResult remove(const PostalRow& row, const Ask& ask);

    static Message RenameCourtQuestion();

private:
    DbConnection& db_;
};

}  // namespace registers
