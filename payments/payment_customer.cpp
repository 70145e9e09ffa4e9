/*
 * Answers two questions for the payment forms from the database: who a customer number belongs to,
 * and whether a terminal number is on file.
 */
#include "payments/payment_customer.h"

#include "core/db.h"

namespace payments {

std::optional<PaymentCustomer> LookupPaymentCustomer(DbConnection& db, const QString& customerNo) {
    Query q(db);
    q.sql("select 사업장코드, 고객명, 휴대폰, 삐삐, 판매일, 판매자코드 from 고객 where 고객번호 = :no")
        .bind("no", customerNo)
        .open();
    if (!q.first())
        return std::nullopt;
    PaymentCustomer c;
    c.officeCode = q.text("사업장코드");
    c.name = q.text("고객명");
    // Trimming serves the blank test only; the number is returned as stored.
    c.phone = q.text("휴대폰").trimmed().isEmpty() ? q.text("삐삐") : q.text("휴대폰");
    c.saleDate = q.date("판매일");
    c.sellerCode = q.text("판매자코드");
    return c;
}

bool AnyOwnCompanyTerminal(DbConnection& db) {
    Query q(db);
    q.sql("select 단말기번호 from 자사").open();
    for (q.first(); !q.eof(); q.next())
        if (!q.text(0).trimmed().isEmpty())
            return true;
    return false;
}

}  // namespace payments
