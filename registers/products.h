// The products register beyond the register pattern: the four defaults per
// product in admin.dat and the commission rate that proposes them.
#pragma once

#include "registers/admin_file.h"
#include "registers/register_store.h"

namespace registers {

// The defaults that a commission rate (1 to 100 per cent) proposes from a
// price: 출고단가 = price × (100 − rate) / 100, the three commissions price ×
// rate / 100, each rounded to whole won, halves away from zero.
ProductDefaults ProposeDefaults(qint64 price, int rate);

// Which edit of the products form changed, for the save button's rule.
enum class ProductEdit { LumpSum, Price, Default };
// The save button's state after a change: a change of 일시금액 leaves it on
// only while 품명코드 and 품목명 are both filled; a change of 금액 or of one of
// the four defaults turns it on.  (F4 saves whatever the state.)
bool ProductSaveEnabled(ProductEdit changed, const QString& code, const QString& name);

class ProductStore {
public:
    ProductStore(DbConnection& db, AdminFile& admin);

    // The list: 품명코드, 품목명, 금액, 제조회사, 일시금액 and the four
    // defaults (empty for a product without an entry).
    RowTable list();

    // The typed 품명코드, 품목명, 금액, 일시금액, 제조회사 and the four typed
    // defaults (an empty one counts 0).  After the row the [danka] entry is
    // written; when admin.dat cannot be written the row is not saved either.
    SaveResult save(const QStringList& typed, const QStringList& defaults, const Ask& ask);
    DeleteResult remove(const QString& typedCode, const Ask& ask);

private:
    DbConnection& db_;
    AdminFile& admin_;
    RegisterStore store_;
};

}  // namespace registers
