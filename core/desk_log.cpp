/*
 * Turns each message into one stamped line and appends it to the log file. The line is built
 * before the lock is taken; opening, the size check, the move and the write then run under one
 * mutex, so threads of this process neither mix their entries nor move the file twice. The file is
 * opened and closed for each entry, so no descriptor is kept between calls.
 */
#include "core/desk_log.h"

#include "core/app_paths.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A log past this size is moved to vave.log.1 (replacing an older one) and
// started again.
constexpr qint64 kLogCap = 8 * 1024 * 1024;

QMutex g_logLock;

int openLog(const QByteArray& path, struct stat* st) {
    // O_NONBLOCK keeps the open from hanging on a pipe, and the fstat below turns away whatever is
    // not a regular file.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        return -1;
    }
    if ((st->st_mode & 0077) != 0)
        ::fchmod(fd, 0600);
    return fd;
}

}  // namespace

QString DeskLogPath() { return AppPath() + "vave.log"; }

void DeskLog(const QString& topic, const QString& text) {
    static const QRegularExpression breaks("\\s*[\\r\\n]+\\s*");
    QString body = text;
    body.replace(breaks, " | ");
    const QByteArray line = (QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss ") + "[" + topic + "] " +
                             body.trimmed() + "\n")
                                .toUtf8();
    const QByteArray path = QFile::encodeName(DeskLogPath());
    QMutexLocker lock(&g_logLock);
    struct stat st {};
    int fd = openLog(path, &st);
    if (fd >= 0 && st.st_size > kLogCap) {
        ::close(fd);
        ::rename(path.constData(), (path + ".1").constData());
        // The old descriptor would follow the moved file, so the path is opened again. If the
        // rename failed, this reopens the large file and the entry still goes in.
        fd = openLog(path, &st);
    }
    if (fd < 0)
        return;
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
}
