/*
 * Reads the payment settings and pads the two codes that go into VAN requests; nothing is cached
 * here, so each Read asks the ini reader again.
 */
#include "payments/payment_settings.h"

#include "core/app_paths.h"
#include "payments/pos_util.h"

namespace payments {

namespace {
QString value(const QString& key, const QString& fallback) {
    const QString v = ReadPosIniValue("Environment.ini", "VAN", key);
    return v == "Null" || v.isEmpty() ? fallback : v;
}
}  // namespace

PaymentSettings PaymentSettings::Read() {
    PaymentSettings s;
    // The struct's own initial value is passed as the fallback, so the defaults stand in the
    // header alone.
    s.vanLibrary = value("VanLibrary", s.vanLibrary);
    s.signPadLibrary = value("SignPadLibrary", s.signPadLibrary);
    s.developerCode = value("VanDeveloperCode", QString());
    s.merchantInfo = value("VanMerchantInfo", QString());
    s.defaultOfficeCode = value("DefaultOfficeCode", s.defaultOfficeCode);
    return s;
}

QByteArray PaymentSettings::developerField() const { return PadRightSpace(developerCode, 6).toLatin1(); }
QByteArray PaymentSettings::merchantField() const { return PadRightSpace(merchantInfo, 5).toLatin1(); }

// Joined without a separator, so AppPath must end with one.
QString PendingJournalPath() { return AppPath() + "payments-pending.jsonl"; }

}  // namespace payments
