// The customer a payment form is for, looked up by its seven-character
// number.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

class DbConnection;

namespace payments {

struct PaymentCustomer {
    QString officeCode;    // 사업장코드
    QString name;          // 고객명
    QString phone;         // 휴대폰, or 삐삐 when it is blank
    QDate saleDate;        // 판매일 (invalid when none)
    QString sellerCode;    // 판매자코드
};

std::optional<PaymentCustomer> LookupPaymentCustomer(DbConnection& db, const QString& customerNo);

// Whether any own company has a terminal number.
bool AnyOwnCompanyTerminal(DbConnection& db);

}  // namespace payments
