/*
 * Proposes default amounts from a price and a rate, and keeps a product in two places: its row
 * through RegisterStore, its four defaults in the admin file under the product code. A save parses
 * the defaults first, then hands the admin write to RegisterStore::save as its extra step, so it
 * runs inside the row's transaction. The list joins the two again by code.
 */
#include "registers/products.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "registers/register_tables.h"

namespace registers {

namespace {

// Division truncates toward zero and the remainder keeps the sign, hence a test for each sign:
// 12345 at 15 per cent is 185175, so q is 1851, r is 75 and the result 1852.
qint64 roundedShare(qint64 price, int percent) {
    // Whole-number arithmetic: price × percent / 100, halves away from zero.
    const qint64 scaled = price * percent;
    const qint64 q = scaled / 100, r = scaled % 100;
    if (r >= 50)
        return q + 1;
    if (r <= -50)
        return q - 1;
    return q;
}

}  // namespace

ProductDefaults ProposeDefaults(qint64 price, int rate) {
    rate = qBound(1, rate, 100);
    const qint64 commission = roundedShare(price, rate);
    // The shares are rounded separately and need not add up to the price: 50 at rate 1 gives 50
    // and 1.
    return {roundedShare(price, 100 - rate), commission, commission, commission};
}

bool ProductSaveEnabled(ProductEdit changed, const QString& code, const QString& name) {
    if (changed != ProductEdit::LumpSum)
        return true;
    return !code.trimmed().isEmpty() && !name.trimmed().isEmpty();
}

ProductStore::ProductStore(DbConnection& db, AdminFile& admin)
    : db_(db), admin_(admin), store_(db, ProductsTable()) {}

RowTable ProductStore::list() {
    RowTable t = store_.list();
    const int base = t.columnCount();
    for (const char* title : {"출고단가", "지로수당", "카드수당", "현금수당"})
        t.columns.append(ColumnSpec(QString::fromUtf8(title), ColumnKind::Amount));
    for (int r = 0; r < t.rowCount(); ++r) {
        // An empty table still lists one empty row, which has no code to look up.
        if (t.text(r, 0).isEmpty())
            continue;
        if (const auto d = ReadDanka(admin_, t.text(r, 0))) {
            const qint64 values[] = {d->release, d->giro, d->card, d->cash};
            for (int i = 0; i < 4; ++i)
                t.setValue(r, base + i, WonCell(values[i]));
        }
    }
    return t;
}

SaveResult ProductStore::save(const QStringList& typed, const QStringList& defaults, const Ask& ask) {
    qint64 values[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const QString t = i < defaults.size() ? defaults[i].trimmed() : QString();
        const auto amount = Won::Parse(t, Won::Empty::Zero);
        // The product's own fields take indexes 0 to 4, so default i is reported as field 5 + i.
        if (!amount)
            return SaveRefused(NotANumber(t), 5 + i);
        values[i] = amount->value();
    }
    const ProductDefaults d{values[0], values[1], values[2], values[3]};
    const QString code = typed.value(0).trimmed();
    return store_.save(typed, ask, [&] {
        if (!WriteDanka(admin_, code, d))
            throw DbError("admin.dat에 기본값을 쓸 수 없습니다: " + admin_.path());
    });
}

DeleteResult ProductStore::remove(const QString& typedCode, const Ask& ask) { return store_.remove(typedCode, ask); }

}  // namespace registers
