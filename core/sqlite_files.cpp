#include "core/sqlite_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Looser than `mode` for the group or the others.
void tighten(const QString& path, mode_t mode) {
    struct stat st {};
    if (::stat(native(path).constData(), &st) == 0 && (st.st_mode & 077 & ~mode) != 0)
        ::chmod(native(path).constData(), (st.st_mode & 0700) | mode);
}

}  // namespace

QStringList SqliteFileNames() { return {"vave.db", "custom.db", "zip.db", "rule.db"}; }

QString PrepareSqliteFolder(const QString& folder, bool programFolder) {
    if (!QDir(folder).exists()) {
        if (!programFolder)
            return QString("SQLite 데이터 폴더가 없습니다: Environment.ini [SYSTEM] DBFolder=%1").arg(folder);
        const QString parent = QFileInfo(folder).absolutePath();
        if (!QDir().mkpath(parent) || ::mkdir(native(folder).constData(), kFolderMode) != 0)
            return QString("SQLite 데이터 폴더가 없습니다: Environment.ini [SYSTEM] DBFolder=%1").arg(folder);
    } else if (programFolder) {
        tighten(folder, kFolderMode);
    }
    for (const QString& name : SqliteFileNames()) {
        const QString path = QDir(folder).filePath(name);
        // An empty file is an empty database to SQLite; made here, it gets
        // this mode (and SQLite gives its journals the mode of the file).
        const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        if (fd >= 0)
            ::close(fd);
        else if (programFolder)
            tighten(path, kFileMode);
    }
    return QString();
}
