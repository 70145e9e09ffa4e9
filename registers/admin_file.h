// admin.dat: the settings that every desk of one installation shares through
// the share folder — product defaults per product code in [danka], agent
// teams per team code in [Team].  Several desks write it: each write takes a
// lock beside the file, reads the file afresh, changes its one entry and
// replaces the file atomically, so no desk's entry is lost to another's and
// no reader sees half a file.  Values are read whole (no length cut).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace registers {

class AdminFile {
public:
    // The file that the short name "admin" names (share folder, else the
    // program folder).
    AdminFile();
    explicit AdminFile(const QString& path);

    const QString& path() const { return path_; }
    // How long a write waits for another desk's lock (10 seconds).
    void setLockWait(int ms) { lockWaitMs_ = ms; }

    // The trimmed value; nothing when the file, the section or the key is
    // missing, or the value is empty or "Null".
    std::optional<QString> read(const QString& section, const QString& key) const;
    // Sets one entry, keeping every other line; false when the lock or the
    // write failed.
    bool write(const QString& section, const QString& key, const QString& value);
    // Removes one entry; true when the file is as asked afterwards.
    bool remove(const QString& section, const QString& key);

private:
    template <typename Change>
    bool change(Change&& edit);
    QString path_;
    int lockWaitMs_ = 10000;
};

// The four product defaults of [danka]: 출고단가, 지로수당, 카드수당, 현금수당.
struct ProductDefaults {
    qint64 release = 0, giro = 0, card = 0, cash = 0;
    bool operator==(const ProductDefaults&) const = default;
};

// "18000,12000,12000,12000"
QString DankaValue(const ProductDefaults& d);
// The stored defaults of a product; a missing number reads 0; nothing when
// the product has no entry.
std::optional<ProductDefaults> ReadDanka(const AdminFile& file, const QString& productCode);
bool WriteDanka(AdminFile& file, const QString& productCode, const ProductDefaults& d);

// The member codes of a team in stored order (empty pieces left out).
QStringList ReadTeam(const AdminFile& file, const QString& teamCode);
// Stores the members; an empty list removes the entry, so a team can be
// emptied.
bool WriteTeam(AdminFile& file, const QString& teamCode, const QStringList& memberCodes);

}  // namespace registers
