/*
 * Reads and changes single entries of an INI file that several desks share, and converts the
 * product defaults and team lists kept there to and from comma-separated text. Reading opens the
 * file anew for each call and takes no lock. Both kinds of change, setting and removing, go
 * through one routine that locks, reads, edits and replaces the file. The product and team
 * functions are thin layers over read, write and remove.
 */
#include "registers/admin_file.h"

#include "core/app_paths.h"
#include "core/ini/ini_file.h"

#include <QLockFile>
#include <QStringDecoder>

namespace registers {

namespace {

// The file is UTF-8; one carried over from an old desk may be CP949.
QString decode(const std::string& bytes) {
    const QByteArray raw = QByteArray::fromStdString(bytes);
    // Stateless makes a multi-byte character cut off at the end count as an error instead of being
    // held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens on assignment to the QString, so hasError() means something only
    // after this line.
    const QString text = utf8(raw);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp949("windows-949");
    return cp949.isValid() ? cp949(raw) : QString::fromLatin1(raw);
}

}  // namespace

AdminFile::AdminFile() : path_(ResolveIniFile("admin")) {}
AdminFile::AdminFile(const QString& path) : path_(path) {}

std::optional<QString> AdminFile::read(const QString& section, const QString& key) const {
    const auto bytes = ini::readFile(path_.toStdString());
    if (!bytes)
        return std::nullopt;
    const auto v = ini::Document(*bytes).get(section.toStdString(), key.toStdString());
    if (!v)
        return std::nullopt;
    const QString value = decode(*v).trimmed();
    if (value.isEmpty() || value == "Null")
        return std::nullopt;
    return value;
}

// The edit returns whether it changed the document; on false the file is left unwritten and the
// call still succeeds. The lock is held until return, so it covers the reading as well as the
// replacing.
template <typename Change>
bool AdminFile::change(Change&& edit) {
    QLockFile lock(path_ + ".lock");
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(lockWaitMs_))
        return false;
    const auto bytes = ini::readFile(path_.toStdString());
    // Without a file the edit starts from an empty document, so the first entry creates it.
    ini::Document doc(bytes ? std::string_view(*bytes) : std::string_view());
    if (!edit(doc))
        return true;   // nothing to change
    return ini::writeFileAtomic(path_.toStdString(), doc.serialize());
}

bool AdminFile::write(const QString& section, const QString& key, const QString& value) {
    return change([&](ini::Document& doc) {
        doc.set(section.toStdString(), key.trimmed().toStdString(), value.toStdString());
        return true;
    });
}

bool AdminFile::remove(const QString& section, const QString& key) {
    return change([&](ini::Document& doc) { return doc.remove(section.toStdString(), key.trimmed().toStdString()); });
}

QString DankaValue(const ProductDefaults& d) {
    return QString("%1,%2,%3,%4").arg(d.release).arg(d.giro).arg(d.card).arg(d.cash);
}

std::optional<ProductDefaults> ReadDanka(const AdminFile& file, const QString& productCode) {
    const auto v = file.read("danka", productCode.trimmed());
    if (!v)
        return std::nullopt;
    const QStringList parts = v->split(',');
    // Short or unreadable lists are filled with zeros: "18000,12000" gives 18000, 12000, 0, 0.
    // Parts after the fourth are ignored.
    auto part = [&](int i) { return i < parts.size() ? parts[i].trimmed().toLongLong() : 0; };
    return ProductDefaults{part(0), part(1), part(2), part(3)};
}

bool WriteDanka(AdminFile& file, const QString& productCode, const ProductDefaults& d) {
    return file.write("danka", productCode.trimmed(), DankaValue(d));
}

QStringList ReadTeam(const AdminFile& file, const QString& teamCode) {
    QStringList codes;
    if (const auto v = file.read("Team", teamCode.trimmed()))
        for (const QString& piece : v->split(','))
            if (!piece.trimmed().isEmpty())
                codes << piece.trimmed();
    return codes;
}

bool WriteTeam(AdminFile& file, const QString& teamCode, const QStringList& memberCodes) {
    if (memberCodes.isEmpty())
        return file.remove("Team", teamCode);
    return file.write("Team", teamCode, memberCodes.join(','));
}

}  // namespace registers
