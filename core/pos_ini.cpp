/*
 * Settles the file name, has ReadIniValue fetch the value, then trims and shortens it.
 */
#include "core/pos_ini.h"

#include "core/app_paths.h"

QString ReadPosIniValue(const QString& fileName, const QString& section, const QString& key) {
    QString file = fileName;
    if (file.isEmpty())
        file = QStringLiteral("Vorla.dat");
    else if (!file.contains('.'))
        file += QStringLiteral(".dat");
    const QString v = ReadIniValue(file, section, key);
    int b = 0, e = int(v.size());
    while (b < e && v[b].unicode() <= 0x20)
        ++b;
    while (e > b && v[e - 1].unicode() <= 0x20)
        --e;
    // The cut follows the trim, so leading blanks use up none of the 254 characters.
    return v.mid(b, e - b).left(254);
}
