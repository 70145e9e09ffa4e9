/*
 * Checks which giro settings are accepted and who may store them, using a temporary folder as the
 * application path. That path is set before the first test, so loading and saving work on a store
 * that starts out empty.
 */
#include "documents/giro_settings.h"

#include "core/app_paths.h"

#include <QTemporaryDir>
#include <QtTest>

class TestGiroSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { SetAppPath(dir.path()); }

    void forms_data() {
        QTest::addColumn<GiroSettings>("settings");
        QTest::addColumn<bool>("valid");
        QTest::newRow("good") << GiroSettings{"1234567", "AB", "바베상사 수금부"} << true;
        QTest::newRow("six digits") << GiroSettings{"123456", "AB", "바베상사"} << false;
        QTest::newRow("letter in number") << GiroSettings{"12345a7", "AB", "바베상사"} << false;
        QTest::newRow("code of three") << GiroSettings{"1234567", "ABC", "바베상사"} << false;
        // Length is measured in bytes: nine syllables at two bytes each make 18, which is too
        // long, while the 15 bytes of the first row still fit.
        QTest::newRow("name of 18 bytes") << GiroSettings{"1234567", "AB", "가나다라마바사아자"} << false;
        QTest::newRow("no name") << GiroSettings{"1234567", "AB", "  "} << false;
    }
    void forms() {
        QFETCH(GiroSettings, settings);
        QFETCH(bool, valid);
        QCOMPARE(ValidateGiroSettings(settings).isEmpty(), valid);
    }

    void onlyAnAdministratorSaves() {
        const GiroSettings s{"7654321", "C9", "바베상사"};
        QString error;
        // The second argument is the user's level; 2 is refused and 1 may save.
        QVERIFY(!SaveGiroSettings(s, 2, &error));
        QVERIFY(error.contains("관리자"));
        // Loading gives default settings as long as nothing has been stored, which proves that the
        // refused save wrote nothing.
        QCOMPARE(LoadGiroSettings(), GiroSettings());
        // An administrator's settings are validated as well: six digits are refused.
        QVERIFY(!SaveGiroSettings({"765432", "C9", "바베상사"}, 1, &error));
        QCOMPARE(LoadGiroSettings(), GiroSettings());
        QVERIFY2(SaveGiroSettings(s, 1, &error), qPrintable(error));
        QCOMPARE(LoadGiroSettings(), s);
    }
};

QTEST_GUILESS_MAIN(TestGiroSettings)
#include "documents/tests/test_giro_settings.moc"
