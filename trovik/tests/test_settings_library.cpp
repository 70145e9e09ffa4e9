// The settings exports through libtrovik.so itself, loaded with dlopen from
// a folder of its own: the settings file and the log lie beside the library.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

// A single scenario run on one library handle. Each step depends on the settings file the earlier
// steps left behind, so the calls can't be reordered or split into separate slots without setting
// that state up again.
class TestSettingsLibrary : public QObject {
    Q_OBJECT

private slots:
    void besideTheLibrary() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString lib = dir.path() + "/libtrovik.so";
        // The library puts its files beside itself, so a copy in a fresh folder starts with no
        // settings file and no log.
        QVERIFY(QFile::copy(TROVIK_SO_PATH, lib));
        void* handle = dlopen(lib.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(handle, dlerror());
        auto create = reinterpret_cast<int (*)()>(dlsym(handle, "trv_CREATE_INI"));
        auto getPort = reinterpret_cast<int (*)()>(dlsym(handle, "trv_GET_SIGNPORT"));
        auto setPort = reinterpret_cast<int (*)(int)>(dlsym(handle, "trv_SET_SIGNPORT"));
        auto setFlag = reinterpret_cast<int (*)(const char*, char*)>(dlsym(handle, "trv_SET_Flag"));
        QVERIFY(create && getPort && setPort && setFlag);
        // Internal names stay inside the library.
        QVERIFY(!dlsym(handle, "_ZN6trovik9Write_LogEiiPKvm"));

        // There is no settings file yet, so the read fails with -33. It must not create the file
        // either, or the create() that follows would return -37.
        QCOMPARE(getPort(), -33);
        QCOMPARE(create(), 1);
        QVERIFY(QFile::exists(dir.path() + "/TrovikCfg.ini"));
        QCOMPARE(create(), -37);
        QCOMPARE(setPort(5), 1);
        QCOMPARE(getPort(), 5);
        char out[4];
        // Only the log flag is given. Each "?" comes back filled in, as N and 0, and adds no line
        // to the settings file compared below.
        QCOMPARE(setFlag("Y??", out), 1);
        QCOMPARE(QByteArray(out), QByteArray("YN0"));
        QCOMPARE(setPort(6), 1);  // logged now: LOG_FLAG=Y
        QVERIFY(dlclose(handle) == 0);

        QFile settings(dir.path() + "/TrovikCfg.ini");
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QCOMPARE(settings.readAll(), QByteArray("[CONFIG]\r\nTRV_SYSTEM=TEST\r\nSIGN_PORT=6\r\nLOG_FLAG=Y"));
        QDir logs(dir.path() + "/TrvLog");
        const QStringList files = logs.entryList({"trv_LOG.*"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile log(logs.filePath(files.first()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY(text.contains("(Error) File does not exist TrovikCfg.ini !"));
        QVERIFY(text.contains("(Error) File exist (TrovikCfg.ini) !"));
        QVERIFY(text.contains("[0   ] [POS_RECV: sign_port=6]"));
        // Port 5 was set before the log flag was on, so its call left no line, while the two
        // (Error) lines were logged even then.
        QVERIFY(!text.contains("sign_port=5"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsLibrary)
#include "trovik/tests/test_settings_library.moc"
