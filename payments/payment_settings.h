// Settings of the payment forms, read from Environment.ini [VAN] at each use:
//   VanLibrary        the card VAN library (default libfdikpos43.so)
//   SignPadLibrary    the card-terminal library with trv_PAD (default libtrovik.so)
//   VanDeveloperCode  the program maker's code at the VAN (6 characters)
//   VanMerchantInfo   the merchant free information (5 characters)
//   DefaultOfficeCode the workplace written by a card payment when no own
//                     company is chosen (default "0002")
// A bare library name is looked for in the program folder, then on the
// system's library path.
#pragma once

#include <QString>

namespace payments {

struct PaymentSettings {
    QString vanLibrary = QStringLiteral("libfdikpos43.so");
    QString signPadLibrary = QStringLiteral("libtrovik.so");
    QString developerCode;    // padded to 6 with blanks when passed
    QString merchantInfo;     // padded to 5 with blanks when passed
    QString defaultOfficeCode = QStringLiteral("0002");

    static PaymentSettings Read();
    QByteArray developerField() const;
    QByteArray merchantField() const;
};

// The local journal of approvals whose rows could not be stored.
QString PendingJournalPath();

}  // namespace payments
