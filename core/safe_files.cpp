/*
 * Reads files under a size limit, and creates folders and files that only their owner may open.
 * Both readers go through openChecked, which judges the opened descriptor and not the path, and
 * readMessage words the outcome for the user. On the writing side, MakePrivateFolder builds the
 * folders that the temp folder and the append file need, while WritePrivateFile fills a temporary
 * file and renames it over the target. Failures come back as a status or as a path with the
 * system's error text, not as exceptions.
 */
#include "core/safe_files.h"

#include "core/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// Owner only. The folder mode has the execute bit because a folder cannot be entered without it.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString limitText(qint64 bytes) {
    // Only whole multiples are shown in MiB: 2097152 gives "2 MiB", while 1572864 is shown in
    // bytes.
    if (bytes >= kMiB && bytes % kMiB == 0)
        return QString("%1 MiB").arg(bytes / kMiB);
    return QString("%1 바이트").arg(bytes);
}

QString readMessage(const QString& path, ReadStatus status, qint64 maxBytes, int error) {
    QString why;
    switch (status) {
    case ReadStatus::Ok:
        return QString();
    case ReadStatus::Missing:
        why = "파일이 없습니다";
        break;
    case ReadStatus::NotRegular:
        why = "일반 파일이 아닙니다";
        break;
    case ReadStatus::TooLarge:
        why = QString("%1보다 큽니다").arg(limitText(maxBytes));
        break;
    case ReadStatus::Unreadable:
        why = errnoText(error);
        break;
    }
    return QString("파일을 읽지 않았습니다: %1\n%2.").arg(QDir::toNativeSeparators(path), why);
}

// Opens without blocking and checks what it is; the descriptor when it may
// be read (the caller closes it), else -1 with the status.
int openChecked(const QString& path, qint64 maxBytes, ReadStatus* status, int* error) {
    *error = 0;
    // Without O_NONBLOCK, opening a named pipe that has no writer would wait for one. O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // A path that leads through something other than a folder (ENOTDIR) counts as missing too; a
    // denied permission, for one, is Unreadable.
    if (fd < 0) {
        *error = errno;
        *status = (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Unreadable;
        return -1;
    }
    struct stat st {};
    // Asking the descriptor ties the answer to the file that will be read, even if the path is
    // replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        *error = errno;
        *status = ReadStatus::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        *status = ReadStatus::NotRegular;
    } else if (st.st_size > maxBytes) {
        *status = ReadStatus::TooLarge;
    } else {
        *status = ReadStatus::Ok;
        return fd;
    }
    ::close(fd);
    return -1;
}

// Sets the mode exactly (the umask takes bits away only when a file is made).
void setMode(int fd, mode_t mode) { ::fchmod(fd, mode); }

}  // namespace

FileRead ReadFile(const QString& path, qint64 maxBytes) {
    FileRead r;
    int error = 0;
    const int fd = openChecked(path, maxBytes, &r.status, &error);
    if (fd >= 0) {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // An interrupted read has not failed; it is simply tried again.
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n < 0) {
                error = errno;
                r.status = ReadStatus::Unreadable;
                break;
            }
            if (n == 0)
                break;
            // Tested before the append, so r.bytes never exceeds the limit; a file of exactly
            // maxBytes still passes.
            if (r.bytes.size() + n > maxBytes) {   // grew while being read
                r.status = ReadStatus::TooLarge;
                break;
            }
            r.bytes.append(buf, qsizetype(n));
        }
        ::close(fd);
    }
    if (!r.ok()) {
        // What was read before the failure is dropped, so the caller never gets part of a file as
        // if it were whole.
        r.bytes.clear();
        r.message = readMessage(path, r.status, maxBytes, error);
    }
    return r;
}

QString CheckReadableFile(const QString& path, qint64 maxBytes, ReadStatus* status) {
    ReadStatus s = ReadStatus::Missing;
    int error = 0;
    const int fd = openChecked(path, maxBytes, &s, &error);
    if (fd >= 0)
        ::close(fd);
    if (status)
        *status = s;
    // Empty when the file may be read. The file can still change afterwards, and ReadFile makes
    // the same checks anew.
    return readMessage(path, s, maxBytes, error);
}

bool MakePrivateFolder(const QString& folder, QString* error) {
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The missing folders from the top down.
    QStringList missing;
    // With only /a present, /a/b/c gives the list /a/b, /a/b/c, so that each parent is made before
    // its child.
    for (QString p = absolute; !p.isEmpty() && !QFileInfo::exists(p); p = QFileInfo(p).absolutePath()) {
        missing.prepend(p);
        // The root is its own parent, and the walk up would not end there.
        if (p == QFileInfo(p).absolutePath())
            break;
    }
    for (const QString& p : missing) {
        // Only folders made here get the private mode; one that exists already keeps its own.
        if (::mkdir(native(p).constData(), kFolderMode) == 0) {
            ::chmod(native(p).constData(), kFolderMode);
        } else if (errno != EEXIST || !QFileInfo(p).isDir()) {
            // EEXIST: another desk made it a moment ago, which is fine.
            if (error)
                *error = QString("%1 (%2)").arg(QDir::toNativeSeparators(p), errnoText(errno));
            return false;
        }
    }
    // Catches a path that exists as a file: the list is then empty and the loop above did nothing.
    if (!QFileInfo(absolute).isDir()) {
        if (error)
            *error = QString("%1 (%2)").arg(QDir::toNativeSeparators(absolute), errnoText(ENOTDIR));
        return false;
    }
    return true;
}

QString PrivateTempFolder() {
    const QString folder = AppPath() + "temp";
    MakePrivateFolder(folder);
    struct stat st {};
    // lstat does not follow a link, so a link named temp is left alone. A folder with mode 0755
    // has bits under 077 and is set to 0700.
    if (::lstat(native(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 077) != 0)
        ::chmod(native(folder).constData(), kFolderMode);
    return folder + "/";
}

bool CreatePrivateFile(const QString& path, QString* error) {
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, kFileMode);
    if (fd < 0) {
        if (error)
            *error = QString("%1 (%2)").arg(QDir::toNativeSeparators(path), errnoText(errno));
        return false;
    }
    struct stat st {};
    // The mode given to open counts only for a new file, so an existing one is set here. Devices
    // and other special files keep theirs.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        setMode(fd, kFileMode);
    ::close(fd);
    return true;
}

bool WritePrivateFile(const QString& path, const QByteArray& bytes, QString* error) {
    auto fail = [&](const QString& name, int e) {
        if (error)
            *error = QString("%1 (%2)").arg(QDir::toNativeSeparators(name), errnoText(e));
        return false;
    };
    // The temporary file lies beside the target because rename cannot cross file systems. mkostemp
    // writes the final name into tmp, which unlink and rename use later.
    QByteArray tmp = native(path) + ".tmpXXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(path, errno);
    setMode(fd, kFileMode);
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t w = ::write(fd, p, size_t(left));
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0) {
            // Saved first, because close and unlink may overwrite errno.
            const int e = errno;
            ::close(fd);
            ::unlink(tmp.constData());
            return fail(path, e);
        }
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        p += w;
        left -= w;
    }
    // The data goes to disk before the rename; otherwise a crash could leave the target's name on
    // an incomplete file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int e = errno;
        ::unlink(tmp.constData());
        return fail(path, e);
    }
    // The rename replaces the target in one step, so a reader finds either the old content or the
    // new, whole.
    if (::rename(tmp.constData(), native(path).constData()) != 0) {
        const int e = errno;
        ::unlink(tmp.constData());
        return fail(path, e);
    }
    return true;
}

int OpenPrivateAppend(const QString& path, QString* error) {
    QString why;
    if (!MakePrivateFolder(QFileInfo(path).absolutePath(), &why)) {
        if (error)
            *error = why;
        return -1;
    }
    // O_APPEND puts each write at the current end, also when several processes have the file open.
    // The caller owns the returned descriptor and closes it.
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, kFileMode);
    if (fd < 0) {
        if (error)
            *error = QString("%1 (%2)").arg(QDir::toNativeSeparators(path), errnoText(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
        setMode(fd, kFileMode);
    return fd;
}

}  // namespace files
