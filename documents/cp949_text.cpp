/*
 * Encodes text as CP949 and builds fixed-width fields from it; length and field both go through
 * ToCp949, fallback to Latin-1 included.
 */
#include "documents/cp949_text.h"

#include <QStringEncoder>

QByteArray ToCp949(const QString& text) {
    QStringEncoder enc("windows-949");
    return enc.isValid() ? QByteArray(enc(text)) : text.toLatin1();
}

int Cp949Length(const QString& text) { return int(ToCp949(text).size()); }

QByteArray Cp949Field(const QString& text, int bytes) {
    QByteArray out;
    // Character by character (surrogate pairs together), so a cut never
    // splits one.
    for (int i = 0; i < text.size();) {
        const int n = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray b = ToCp949(text.mid(i, n));
        // Three syllables in a 5-byte field: 4 bytes fit, the third would make 6, so one blank
        // follows.
        if (out.size() + b.size() > bytes)
            break;
        out += b;
        i += n;
    }
    return out + QByteArray(bytes - out.size(), ' ');
}
