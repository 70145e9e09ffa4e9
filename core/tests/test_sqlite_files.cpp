// The embedded database's folder: made by several desks at once, new files
// private wherever the folder is, journals no more open than their database,
// and one warning for files that others may read.
#include "core/sqlite_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <latch>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// A path that stat cannot read gives mode_t(-1), which lies outside the 07777 mask, so a missing
// file fails the comparison with any expected mode.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

// The mode is set by chmod after the file is closed because chmod ignores the umask, while the
// mode used at creation is cut by it.
void makeFile(const QString& path, mode_t mode) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// Clears the umask for one scope and puts the old one back on leaving it. With umask 0 a new file
// keeps every bit its creator asked for, so a 0600 seen later comes from the tested code and not
// from a strict umask. The umask belongs to the whole process, threads included.
struct OpenUmask {
    mode_t old = ::umask(0);
    ~OpenUmask() { ::umask(old); }
};

}  // namespace

class TestSqliteFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // 80 desks starting at once on a program without its data folder.
    void desksStartingTogetherMakeTheFolderOnce() {
        constexpr int kDesks = 80;
        for (int round = 0; round < 5; ++round) {
            // Neither programN nor data exists yet, so in every round the threads race to make
            // both levels.
            const QString folder = dir_.filePath(QString("program%1/data").arg(round));
            std::latch start(kDesks);
            // Each thread writes its own preallocated slot and the slots are read after the joins,
            // so no lock is needed. The checks stay on the main thread, where a failure can end
            // the test.
            std::vector<QString> errors(kDesks);
            std::vector<std::thread> desks;
            for (int i = 0; i < kDesks; ++i)
                desks.emplace_back([&, i] {
                    // Holds each thread until the last of the 80 has arrived; without it the early
                    // ones could finish before the late ones start.
                    start.arrive_and_wait();
                    errors[size_t(i)] = PrepareSqliteFolder(folder, true);
                });
            for (std::thread& t : desks)
                t.join();
            for (const QString& e : errors)
                QVERIFY2(e.isEmpty(), qPrintable(e));
            QCOMPARE(modeOf(folder), mode_t(0700));
        }
    }

    void programFolderJournalsAreTightened() {
        OpenUmask open;
        const QString folder = dir_.filePath("own");
        QVERIFY(QDir().mkpath(folder));
        makeFile(folder + "/custom.db", 0644);
        makeFile(folder + "/custom.db-journal", 0644);
        QCOMPARE(PrepareSqliteFolder(folder, true), QString());
        QCOMPARE(modeOf(folder + "/custom.db"), mode_t(0600));
        QCOMPARE(modeOf(folder + "/custom.db-journal"), mode_t(0600));
        // Nothing above made vave.db, so the call itself must have created it.
        QCOMPARE(modeOf(folder + "/vave.db"), mode_t(0600));
    }

    void namedFolderNewFilesPrivateOldOnesWarnedOnce() {
        OpenUmask open;
        const QString folder = dir_.filePath("named");
        QVERIFY(QDir().mkpath(folder));
        makeFile(folder + "/vave.db", 0644);            // the user's: left as found
        makeFile(folder + "/custom.db", 0600);
        makeFile(folder + "/custom.db-journal", 0644);  // more open than its database
        QCOMPARE(PrepareSqliteFolder(folder, false), QString());
        QCOMPARE(modeOf(folder + "/vave.db"), mode_t(0644));
        // The journal drops from 0644 to the 0600 of custom.db, although vave.db beside it stays
        // at 0644.
        QCOMPARE(modeOf(folder + "/custom.db-journal"), mode_t(0600));
        for (const char* made : {"zip.db", "rule.db"})
            QCOMPARE(modeOf(folder + "/" + made), mode_t(0600));

        const QString warning = SqliteExposureWarning(folder);
        QVERIFY2(warning.contains("vave.db (0644)") && warning.contains(folder), qPrintable(warning));
        // This also rules out custom.db-journal, whose name contains the same text.
        QVERIFY2(!warning.contains("custom.db"), qPrintable(warning));
        // vave.db is still 0644 here, so the silence comes from the earlier warning and not from a
        // changed mode.
        QCOMPARE(SqliteExposureWarning(folder), QString());   // once

        const QString tidy = dir_.filePath("tidy");
        QVERIFY(QDir().mkpath(tidy));
        QCOMPARE(PrepareSqliteFolder(tidy, false), QString());
        QCOMPARE(SqliteExposureWarning(tidy), QString());
    }
};

QTEST_GUILESS_MAIN(TestSqliteFiles)
#include "core/tests/test_sqlite_files.moc"
