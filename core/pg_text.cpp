/*
 * Turns libpq's error fields and date texts into Qt values, with a fallback for an absent result
 * or another date form.
 */
#include "core/pg_text.h"

#include <QByteArray>

namespace pgtext {

QString ServerText(PGresult* r, PGconn* c) {
    if (r) {
        const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
        if (primary && *primary)
            return QString::fromUtf8(primary).trimmed();
    }
    return QString::fromUtf8(c ? PQerrorMessage(c) : "").trimmed();
}

QString ResultState(PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return QString::fromLatin1(state ? state : "");
}

QDate IsoDate(const char* text, int length) {
    const QByteArray b = QByteArray::fromRawData(text, length);
    // The length is tested first, so b[4] and b[7] exist. The bytes are not copied, so text must
    // stay valid during the call.
    if (length == 10 && b[4] == '-' && b[7] == '-')
        return QDate(b.left(4).toInt(), b.mid(5, 2).toInt(), b.mid(8, 2).toInt());
    return QDate::fromString(QString::fromLatin1(b), Qt::ISODate);
}

}  // namespace pgtext
