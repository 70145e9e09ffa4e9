// Test support for the desk's file readers and writers: files that must not
// crash or hang a reader (a pipe without a writer, a link to /dev/zero, a
// sparse file of 2 GiB), and the mode a written file or folder ended up with.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

namespace hostile {

// The kinds of file a reader must refuse with a message.
inline QStringList Kinds() { return {"fifo", "zero", "huge"}; }

// Puts a file of that kind at `path` (replacing what is there); false when
// it could not be made.
inline bool Make(const QString& kind, const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    ::unlink(p.constData());
    if (kind == "fifo")
        return ::mkfifo(p.constData(), 0600) == 0;
    if (kind == "zero")
        return ::symlink("/dev/zero", p.constData()) == 0;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.resize(qint64(2) << 30);
}

// The permission bits of a file or folder; -1 when it is not there.
inline int ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Sets the umask to 000 for its lifetime, where a careless create gives
// files anyone may read.
struct OpenUmask {
    mode_t old = ::umask(0);
    ~OpenUmask() { ::umask(old); }
    OpenUmask() = default;
    OpenUmask(const OpenUmask&) = delete;
    OpenUmask& operator=(const OpenUmask&) = delete;
};

}  // namespace hostile
