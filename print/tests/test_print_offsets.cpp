/*
 * Checks saving and loading of the print offsets against a User.dat in a temporary folder, which
 * also serves as the program folder.
 */
#include "print/print_offsets.h"

#include "core/app_paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPrintOffsets : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // QtTest runs this before each test, so a test starts without the file and creates it if
    // needed.
    void init() {
        SetAppPath(dir.path());
        QFile::remove(dir.filePath("User.dat"));
    }

    void savedOffsetsComeBack() {
        QFile f(dir.filePath("User.dat"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Color]\n1=255\n");
        f.close();
        QVERIFY(SavePrintOffsets({15, -20}));
        QCOMPARE(ReadIniValue("user", "PrintSet", "Left"), QString("15"));
        QCOMPARE(ReadIniValue("user", "PrintSet", "Top"), QString("-20"));
        // Saving must leave the other sections of the file alone.
        QCOMPARE(ReadIniValue("user", "Color", "1"), QString("255"));
        QCOMPARE(LoadPrintOffsets(), (PrintOffsets{15, -20}));
        // One past the limit: the save is refused and the earlier pair stays.
        QVERIFY(!SavePrintOffsets({501, 0}));
        QCOMPARE(LoadPrintOffsets(), (PrintOffsets{15, -20}));
    }

    void withoutUserDatNothingIsWritten() {
        QVERIFY(!SavePrintOffsets({15, -20}));
        // Both spellings are checked, as they are two different files where names are
        // case-sensitive.
        QVERIFY(!QFile::exists(dir.filePath("User.dat")));
        QVERIFY(!QFile::exists(dir.filePath("user.dat")));
        QCOMPARE(LoadPrintOffsets(), (PrintOffsets{0, 0}));
    }
};

QTEST_MAIN(TestPrintOffsets)
#include "print/tests/test_print_offsets.moc"
