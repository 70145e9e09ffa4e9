// Reading files others put there (pipes, devices, huge files refused with one
// message naming the file) and writing the desk's own files (0600 in 0700
// folders whatever the umask).
#include "core/app_paths.h"
#include "core/safe_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <latch>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace files;

namespace {

// Returns the permission bits, with setuid, setgid and sticky. A failed stat gives mode_t(-1),
// which equals no mode expected here, so a missing file fails the comparison.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

// A failed QVERIFY returns from this helper only; the calling slot runs on, though the test is
// marked as failed. The file is closed, and so flushed, on return.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every test runs under umask 000, where a careless create gives 0666/0777.
struct OpenUmask {
    // The umask belongs to the whole process. The destructor puts the old one back even when a
    // failed check leaves the slot early.
    mode_t old = ::umask(0);
    ~OpenUmask() { ::umask(old); }
};

}  // namespace

// All slots share one temporary folder, so each uses names of its own inside it; a new slot must
// do the same.
class TestSafeFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void readsOnlyRegularFilesWithinTheLimit_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("small file") << "file" << int(ReadStatus::Ok);
        QTest::newRow("missing") << "missing" << int(ReadStatus::Missing);
        // An ordinary open for reading would wait here for a writer, so the call returning at all
        // is part of the check.
        QTest::newRow("pipe without a writer") << "fifo" << int(ReadStatus::NotRegular);
        // The device reports size 0 but never ends, so a check of the size alone would let it
        // through.
        QTest::newRow("/dev/zero") << "zero" << int(ReadStatus::NotRegular);
        QTest::newRow("folder") << "folder" << int(ReadStatus::NotRegular);
        QTest::newRow("sparse file over the limit") << "sparse" << int(ReadStatus::TooLarge);
    }
    void readsOnlyRegularFilesWithinTheLimit() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        const qint64 limit = kMiB;
        // The path is named after the row, so one row's pipe or folder is not in the way of the
        // next. No branch below handles "missing", which leaves the path absent.
        const QString path = dir_.filePath("in-" + kind);
        if (kind == "file")
            writeBytes(path, "a=1\n");
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "zero")
            QVERIFY(QFile::link("/dev/zero", path));
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "sparse") {
            writeBytes(path, "");
            // This sets the length to 2 GiB without writing data, so the file takes almost no disk
            // space.
            QCOMPARE(::truncate(QFile::encodeName(path).constData(), 2048 * kMiB), 0);
        }

        const FileRead r = ReadFile(path, limit);
        QCOMPARE(int(r.status), status);
        // The two functions must agree: the check gives an empty message exactly when the read
        // succeeds.
        QCOMPARE(CheckReadableFile(path, limit).isEmpty(), r.ok());
        if (r.ok()) {
            QCOMPARE(r.bytes, QByteArray("a=1\n"));
            QVERIFY(r.message.isEmpty());
        } else {
            QVERIFY(r.bytes.isEmpty());
            QVERIFY2(r.message.contains(path) && r.message.count('\n') == 1, qPrintable(r.message));
        }
    }

    void createsPrivateFilesAndFolders() {
        OpenUmask open;
        const QString folder = dir_.filePath("made/deeper");
        QVERIFY(MakePrivateFolder(folder));
        // The folder made on the way must be private too, not just the last one.
        QCOMPARE(modeOf(dir_.filePath("made")), mode_t(0700));
        QCOMPARE(modeOf(folder), mode_t(0700));

        const QString created = folder + "/created.xlsx";
        QVERIFY(CreatePrivateFile(created));
        QCOMPARE(modeOf(created), mode_t(0600));
        // CreatePrivateFile does not make missing folders, whereas OpenPrivateAppend below makes
        // logs itself.
        QVERIFY(!CreatePrivateFile(dir_.filePath("no/such/folder.xlsx")));

        const QString replaced = dir_.filePath("replaced.dat");
        writeBytes(replaced, "old");
        // This widens the file to 0644, so 0600 after the write shows that the old mode is not
        // carried over.
        QFile::setPermissions(replaced, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
        QVERIFY(WritePrivateFile(replaced, "new"));
        QCOMPARE(modeOf(replaced), mode_t(0600));
        QCOMPARE(ReadFile(replaced, kMiB).bytes, QByteArray("new"));
        QCOMPARE(QDir(dir_.path()).entryList({"replaced.dat.tmp*"}, QDir::Files | QDir::Hidden), QStringList());

        const QString log = dir_.filePath("logs/desk.log");
        // The first pass creates the file; the second finds it at 0644 and must append to it,
        // which the two lines read at the end confirm.
        for (int i = 0; i < 2; ++i) {
            const int fd = OpenPrivateAppend(log);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "x\n", 2), ssize_t(2));
            ::close(fd);
            QCOMPARE(modeOf(log), mode_t(0600));
            ::chmod(QFile::encodeName(log).constData(), 0644);   // the next open tightens it
        }
        QCOMPARE(ReadFile(log, kMiB).bytes, QByteArray("x\nx\n"));
    }

    void tightensTheProgramsTempFolder() {
        OpenUmask open;
        SetAppPath(dir_.filePath("program"));
        QVERIFY(QDir().mkpath(dir_.filePath("program/temp")));
        ::chmod(QFile::encodeName(dir_.filePath("program/temp")).constData(), 0755);
        // The path ends with a slash, so a file name can be joined straight on.
        QCOMPARE(PrivateTempFolder(), dir_.filePath("program/temp/"));
        QCOMPARE(modeOf(dir_.filePath("program/temp")), mode_t(0700));
    }

    // Desks starting together make the same folder: each finds it made.
    void manyMakeTheSameFolderAtOnce() {
        constexpr int kThreads = 80;
        // Each round needs a new folder, since threads can only collide while it does not exist
        // yet.
        for (int round = 0; round < 5; ++round) {
            const QString folder = dir_.filePath(QString("together%1/a/b").arg(round));
            // The latch holds the threads until all 80 have arrived. Many then try to create the
            // same level, and one that finds it already made must still report success.
            std::latch start(kThreads);
            // Each thread writes its own int without a lock. A vector<bool> packs its flags into
            // shared words, which would make these writes a data race.
            std::vector<int> ok(kThreads, 0);
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i)
                threads.emplace_back([&, i] {
                    start.arrive_and_wait();
                    ok[size_t(i)] = MakePrivateFolder(folder) ? 1 : 0;
                });
            // The results may be read only after every thread has been joined.
            for (std::thread& t : threads)
                t.join();
            QCOMPARE(std::count(ok.begin(), ok.end(), 1), kThreads);
        }
    }
};

QTEST_GUILESS_MAIN(TestSafeFiles)
#include "core/tests/test_safe_files.moc"
