#include "core/sqlite_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// SQLite's result code as the driver reports it.
const QString kSqliteReadOnly = QStringLiteral("8");

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString reason(int error) {
    if (error == EACCES || error == EPERM)
        return QStringLiteral("권한이 없습니다");
    if (error == EROFS)
        return QStringLiteral("읽기 전용 파일 시스템입니다");
    return QString::fromLocal8Bit(std::strerror(error));
}

// Looser than `mode` for the group or the others.
void tighten(const QString& path, mode_t mode) {
    struct stat st {};
    if (::stat(native(path).constData(), &st) == 0 && (st.st_mode & 077 & ~mode) != 0)
        ::chmod(native(path).constData(), (st.st_mode & 0700) | mode);
}

bool writable(const QString& path) { return ::faccessat(AT_FDCWD, native(path).constData(), W_OK, AT_EACCESS) == 0; }

}  // namespace

QStringList SqliteFileNames() { return {"vave.db", "custom.db", "zip.db", "rule.db"}; }

QString PrepareSqliteFolder(const QString& folder, bool programFolder) {
    if (!QDir(folder).exists()) {
        if (!programFolder)
            return QString("SQLite 데이터 폴더가 없습니다: Environment.ini [SYSTEM] DBFolder=%1").arg(folder);
        const QString parent = QFileInfo(folder).absolutePath();
        errno = 0;
        bool made = QDir().mkpath(parent) && ::mkdir(native(folder).constData(), kFolderMode) == 0;
        int error = errno != 0 ? errno : EACCES;
        // Another desk starting at the same moment made it first: that is fine.
        if (!made && error == EEXIST && QFileInfo(folder).isDir())
            made = true;
        if (!made)
            return QString("SQLite 데이터 폴더를 만들 수 없습니다 (%1): %2").arg(reason(error), folder);
    } else if (programFolder) {
        tighten(folder, kFolderMode);
    }
    for (const QString& name : SqliteFileNames()) {
        const QString path = QDir(folder).filePath(name);
        // An empty file is an empty database to SQLite; made here, it gets
        // this mode (and SQLite gives its journals the mode of the file).
        const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        if (fd >= 0) {
            ::fchmod(fd, kFileMode);
            ::close(fd);
        } else if (programFolder) {
            tighten(path, kFileMode);
        }
        // SQLite makes a journal with the mode of its database file, but one
        // that is already there (the ledger's journal is kept between
        // transactions) keeps its own: it holds the same pages, so it may be
        // read by no one the database file does not allow.
        struct stat db {};
        const bool haveDb = ::stat(native(path).constData(), &db) == 0;
        for (const QString& journal : JournalNames(name)) {
            const QString jpath = QDir(folder).filePath(journal);
            if (programFolder)
                tighten(jpath, kFileMode);
            struct stat st {};
            if (haveDb && ::stat(native(jpath).constData(), &st) == 0 && (st.st_mode & 077 & ~db.st_mode) != 0)
                ::chmod(native(jpath).constData(), st.st_mode & 07777 & (db.st_mode | 0700));
        }
    }
    return QString();
}

QStringList JournalNames(const QString& databaseFile) {
    return {databaseFile + "-journal", databaseFile + "-wal", databaseFile + "-shm"};
}

QString SqliteExposureWarning(const QString& folder) {
    static QMutex mutex;
    static QSet<QString> warned;
    const QString key = QFileInfo(folder).absoluteFilePath();
    {
        QMutexLocker lock(&mutex);
        if (warned.contains(key))
            return QString();
    }
    QStringList open;
    for (const QString& name : SqliteFileNames())
        for (const QString& file : QStringList{name} + JournalNames(name)) {
            struct stat st {};
            if (::stat(native(QDir(folder).filePath(file)).constData(), &st) == 0 && (st.st_mode & 044) != 0)
                open << QString("%1 (%2)").arg(file).arg(st.st_mode & 0777, 4, 8, QChar('0'));
        }
    if (open.isEmpty())
        return QString();
    {
        QMutexLocker lock(&mutex);
        if (warned.contains(key))
            return QString();
        warned.insert(key);
    }
    return QString("SQLite 데이터 파일을 이 사용자 말고도 읽을 수 있습니다: %1\n폴더: %2\n"
                   "고객의 주민번호와 전화번호가 들어 있으니 소유자만 읽도록 권한을 바꾸십시오 (chmod 600).")
        .arg(open.join(", "), folder);
}

QString CheckSqliteWritable(const QSqlDatabase& db, const QString& folder) {
    // Ask for the write lock of every file without waiting for another desk
    // that holds it: a file opened read-only refuses at once.
    QSqlQuery q(db);
    const int wait = q.exec("pragma busy_timeout") && q.next() ? q.value(0).toInt() : 0;
    q.exec("pragma busy_timeout = 0");
    bool readOnly = false;
    if (q.exec("begin immediate"))
        q.exec("rollback");
    else
        readOnly = q.lastError().nativeErrorCode() == kSqliteReadOnly;
    q.exec(QString("pragma busy_timeout = %1").arg(wait));
    QStringList denied;
    for (const QString& name : SqliteFileNames())
        if (!writable(QDir(folder).filePath(name)))
            denied << name;
    // Journals are made next to the files.
    if (!writable(folder))
        denied << folder;
    if (!readOnly && denied.isEmpty())
        return QString();
    return QString("SQLite 데이터베이스가 읽기 전용입니다. 이 사용자는 %1 에 쓸 수 없습니다 (%2). "
                   "파일과 폴더의 권한을 확인하십시오.")
        .arg(denied.isEmpty() ? folder : denied.join(", "), folder);
}
