// Settings files: the value rules, the short-name rules and writes that keep
// every other line of the file.
#include "core/app_paths.h"
#include "core/ini/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir home;

private slots:
    void init() {
        SetAppPath(home.path());
        for (const QString& f : QDir(home.path()).entryList(QDir::Files | QDir::System | QDir::Hidden))
            QFile::remove(home.filePath(f));
    }

    void readRules_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expect");
        const QByteArray f = "; comment\r\n[SYSTEM]\r\nDBSvrIP =  10.1.2.3  \r\nEmpty=\r\nDup=first\r\nDup=second\r\n"
                             "[system]\r\nOther=x\r\n[Path]\r\nConDB=/srv/share/\r\n";
        QTest::newRow("trimmed") << f << "SYSTEM" << "DBSvrIP" << "10.1.2.3";
        QTest::newRow("case-insensitive") << f << "system" << "dbsvrip" << "10.1.2.3";
        QTest::newRow("empty value is empty, not Null") << f << "SYSTEM" << "Empty" << "";
        QTest::newRow("first key wins") << f << "SYSTEM" << "Dup" << "first";
        QTest::newRow("first section wins") << f << "SYSTEM" << "Other" << "Null";
        QTest::newRow("missing key") << f << "SYSTEM" << "Nope" << "Null";
        QTest::newRow("missing section") << f << "Nope" << "DBSvrIP" << "Null";
        QTest::newRow("missing file") << QByteArray() << "SYSTEM" << "DBSvrIP" << "Null";
        QTest::newRow("cp949 value") << QByteArray("[A]\nname=\xC8\xAB\xB1\xE6\xB5\xBF\n") << "A" << "name" << "홍길동";
        QTest::newRow("utf-8 value") << QByteArray("[A]\nname=홍길동\n") << "A" << "name" << "홍길동";
        QTest::newRow("cut to 254") << QByteArray("[A]\nk=" + QByteArray(300, 'x') + "\n") << "A" << "k"
                                    << QString(254, 'x');
    }
    void readRules() {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expect);
        if (!file.isNull())
            writeFile(home.filePath("Environment.ini"), file);
        QCOMPARE(ReadIniValue("Environment.ini", section, key), expect);
    }

    void shortNames() {
        // "user" and "User" both name user.dat; an existing User.dat is found.
        writeFile(home.filePath("User.dat"), "[Color]\n1=65535\n");
        QCOMPARE(ReadIniValue("user", "Color", "1"), QString("65535"));
        QCOMPARE(ReadIniValue("User", "Color", "1"), QString("65535"));
        QCOMPARE(ReadIniValue("user.dat", "Color", "1"), QString("65535"));
        // "admin" is admin.dat of the share folder, else of the program folder.
        writeFile(home.filePath("admin.dat"), "[danka]\nP001=local\n");
        QCOMPARE(ReadIniValue("admin", "danka", "P001"), QString("local"));
        QTemporaryDir share;
        writeFile(share.filePath("admin.dat"), "[danka]\nP001=shared\n");
        QVERIFY(WriteIniValue("user", "Path", "ConDB", share.path() + "/"));
        QCOMPARE(ReadIniValue("admin", "danka", "P001"), QString("shared"));
        // A folder stored the old way, with a backslash at the end.
        QVERIFY(WriteIniValue("user", "Path", "ConDB", share.path() + "\\"));
        QCOMPARE(ReadIniValue("admin", "danka", "P001"), QString("shared"));
        QVERIFY(WriteIniValue("user", "Path", "ConDB", ""));
        QCOMPARE(ReadIniValue("admin", "danka", "P001"), QString("local"));
        // Any other name is that name + ".dat".
        writeFile(home.filePath("set.dat"), "[X]\ny=1\n");
        QCOMPARE(ReadIniValue("Set", "X", "y"), QString("1"));
    }

    // A write changes one line and keeps comments, other sections, key order
    // and line ends as they were.
    void writeKeepsTheRest() {
        const QByteArray before = "; desk settings\r\n[SYSTEM]\r\nDBSvrIP=1.2.3.4\r\nDBDSPort=9001\r\n\r\n"
                                  "[SYSTEMLogin]\r\nUSERID=0001\r\nSAVEID=Y\r\n\r\n[CALLNUM]\r\ncount=1\r\n0=02-123-4567\r\n";
        writeFile(home.filePath("Environment.ini"), before);
        QVERIFY(WriteIniValue("Environment.ini", "systemlogin", "SAVEID", "N"));
        QByteArray expect = before;
        expect.replace("SAVEID=Y", "SAVEID=N");
        QCOMPARE(readAll(home.filePath("Environment.ini")), expect);
        // A new key goes to the end of its section, above the blank line.
        QVERIFY(WriteIniValue("Environment.ini", "SYSTEM", "DBEngine", "SQLite"));
        expect.replace("DBDSPort=9001\r\n\r\n", "DBDSPort=9001\r\nDBEngine=SQLite\r\n\r\n");
        QCOMPARE(readAll(home.filePath("Environment.ini")), expect);
        // A new section at the end; an empty value reads back empty.
        QVERIFY(WriteIniValue("Environment.ini", "SYSSETUP", "PrtBaud", ""));
        QCOMPARE(ReadIniValue("Environment.ini", "SYSSETUP", "PrtBaud"), QString(""));
        QVERIFY(readAll(home.filePath("Environment.ini")).startsWith(expect));
    }

    void writeCreatesFileAndKeepsMode() {
        QVERIFY(WriteIniValue("user", "Color", "2", "255"));
        QCOMPARE(ReadIniValue("user", "Color", "2"), QString("255"));
        ::chmod(QFile::encodeName(home.filePath("user.dat")).constData(), 0600);
        QVERIFY(WriteIniValue("user", "Color", "3", "1"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(home.filePath("user.dat")).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        // no temporary files left behind
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList{"user.dat"});
    }

    // A settings file that is there but cannot be read (here a link that
    // points at itself) is not replaced by a file holding only the new key.
    void unreadableFileIsLeftAlone() {
        const QString path = home.filePath("user.dat");
        QVERIFY(QFile::link(path, path));
        QVERIFY(!WriteIniValue("user", "Color", "1", "255"));
        QCOMPARE(QFileInfo(path).symLinkTarget(), path);
        QFile::remove(path);
    }

    // A settings file shared through a link stays shared: the write goes to
    // the file the link names (through a chain of links too).
    void linkedFileWrittenThrough() {
        QTemporaryDir shared;
        const QString target = shared.filePath("Environment.ini");
        writeFile(target, "[SYSTEM]\r\nDBSvrIP=10.0.0.1\r\n");
        QVERIFY(QFile::link(target, home.filePath("middle.ini")));
        QVERIFY(QFile::link("middle.ini", home.filePath("Environment.ini")));   // relative to its folder
        QVERIFY(WriteIniValue("Environment.ini", "SYSTEM", "DBDSPort", "5432"));
        QVERIFY(QFileInfo(home.filePath("Environment.ini")).isSymLink());
        QVERIFY(QFileInfo(home.filePath("middle.ini")).isSymLink());
        QCOMPARE(readAll(target), QByteArray("[SYSTEM]\r\nDBSvrIP=10.0.0.1\r\nDBDSPort=5432\r\n"));
        QCOMPARE(ReadIniValue("Environment.ini", "SYSTEM", "DBDSPort"), QString("5432"));
        QCOMPARE(QDir(shared.path()).entryList(QDir::Files), QStringList{"Environment.ini"});
    }

    // A UTF-16 file (with its byte-order mark) is read, and a write keeps it
    // UTF-16 from the first byte to the last.
    void utf16FileReadAndKept_data() {
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("little-endian") << false;
        QTest::newRow("big-endian") << true;
    }
    void utf16FileReadAndKept() {
        QFETCH(bool, bigEndian);
        auto utf16 = [&](const QString& text) {
            QStringEncoder enc(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                               QStringConverter::Flag::WriteBom);
            return QByteArray(enc(text));
        };
        writeFile(home.filePath("Environment.ini"), utf16("[SYSTEMLogin]\r\nUSERID=홍길동\r\n"));
        QCOMPARE(ReadIniValue("Environment.ini", "SYSTEMLogin", "USERID"), QString("홍길동"));
        QVERIFY(SettingsFileProblem("Environment.ini").isEmpty());
        QVERIFY(WriteIniValue("Environment.ini", "SYSTEM", "DBSvrIP", "서버"));
        QCOMPARE(readAll(home.filePath("Environment.ini")),
                 utf16("[SYSTEMLogin]\r\nUSERID=홍길동\r\n\r\n[SYSTEM]\r\nDBSvrIP=서버\r\n"));
        QCOMPARE(ReadIniValue("Environment.ini", "SYSTEM", "DBSvrIP"), QString("서버"));
    }

    // A CP949 file of the old desks gets its new values in CP949 too.
    void cp949FileKeepsItsEncoding() {
        const QByteArray before("[A]\nname=\xC8\xAB\xB1\xE6\xB5\xBF\n");   // 홍길동
        writeFile(home.filePath("user.dat"), before);
        QVERIFY(WriteIniValue("user", "A", "other", "김철수"));
        QCOMPARE(readAll(home.filePath("user.dat")), before + QByteArray("other=\xB1\xE8\xC3\xB6\xBC\xF6\n"));
        QCOMPARE(ReadIniValue("user", "A", "other"), QString("김철수"));
    }

    // Files that are not read: too large, not a file, or in no encoding a
    // settings file has.  Each reads as missing, is never written, and gets
    // one message that names it.
    void refusedFiles_data() {
        QTest::addColumn<QByteArray>("bytes");   // empty: a link to /dev/zero
        QTest::addColumn<QString>("reason");
        QTest::newRow("over 1 MiB") << QByteArray("[SYSTEM]\nDBSvrIP=h\n" + QByteArray(1 << 20, ';')) << "1 MiB";
        QTest::newRow("/dev/zero") << QByteArray() << "일반 파일이 아닙니다";
        QTest::newRow("UTF-16 cut short") << QByteArray("\xFF\xFE[\0S\0Y", 7) << "인코딩";
        QTest::newRow("UTF-16 without its mark") << QByteArray("[\0S\0]\0\n\0", 8) << "인코딩";
    }
    void refusedFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = home.filePath("Environment.ini");
        if (bytes.isEmpty())
            QVERIFY(QFile::link("/dev/zero", path));
        else
            writeFile(path, bytes);
        QCOMPARE(ReadIniValue("Environment.ini", "SYSTEM", "DBSvrIP"), QString("Null"));
        QVERIFY(!WriteIniValue("Environment.ini", "SYSTEM", "DBSvrIP", "x"));
        const QString problem = SettingsFileProblem("Environment.ini");
        QVERIFY2(problem.contains(path) && problem.contains(reason), qPrintable(problem));
        if (bytes.isEmpty())
            QVERIFY(QFileInfo(path).isSymLink());
        else
            QCOMPARE(readAll(path), bytes);
        QVERIFY(SettingsFileProblem("user.dat").isEmpty());   // missing is no problem
        QFile::remove(path);
    }

    void writeFailureIsReported() {
        SetAppPath("/proc/vave-no-such-folder");
        QVERIFY(!WriteIniValue("user", "Color", "1", "1"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "core/tests/test_settings.moc"
