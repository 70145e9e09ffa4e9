// Password hashes: salted, verified in constant time, legacy clear values
// recognised once.
#include "core/password.h"

#include <QtTest>

// Checks how passwords are stored and judged. HashPassword makes the stored text, VerifyPassword
// compares a typed password with it, and PasswordNeedsRehash tells whether the stored text should
// be replaced. Most hashes here that only need to be valid use 1,000 rounds, which keeps them
// quick to make.
class TestPassword : public QObject {
    Q_OBJECT
private slots:
    void hashAndVerify() {
        const QString h = HashPassword("비밀1234", 1000);
        QVERIFY(IsPasswordHash(h));
        QVERIFY(!h.contains("비밀1234"));
        QCOMPARE(VerifyPassword(h, "비밀1234"), PasswordCheck::Match);
        QCOMPARE(VerifyPassword(h, "비밀1235"), PasswordCheck::Mismatch);
        QCOMPARE(VerifyPassword(h, ""), PasswordCheck::Mismatch);
        // Equal passwords give different texts, so stored hashes cannot be compared with each
        // other; VerifyPassword has to judge.
        QVERIFY(HashPassword("x", 1000) != HashPassword("x", 1000));   // salted
    }
    // New hashes take 600,000 rounds; a stored hash with fewer, or a clear
    // value, is due to be replaced.
    void defaultStrengthAndRehash() {
        const QString h = HashPassword("pw");
        // The parts are separated by $, with the rounds at index 1.
        QCOMPARE(h.split('$').value(1), QString("600000"));
        QCOMPARE(VerifyPassword(h, "pw"), PasswordCheck::Match);
        QVERIFY(!PasswordNeedsRehash(h));
        QVERIFY(PasswordNeedsRehash(HashPassword("pw", 120000)));
        QVERIFY(PasswordNeedsRehash("clear"));
        // More rounds than the default are left alone, so a stronger hash is not weakened.
        QVERIFY(!PasswordNeedsRehash(HashPassword("pw", 700000)));
    }
    void legacyAndDamaged_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::newRow("legacy clear") << "1234" << "1234" << int(PasswordCheck::MatchLegacyClear);
        QTest::newRow("legacy wrong") << "1234" << "4321" << int(PasswordCheck::Mismatch);
        // The two texts are equal, yet a blank stored value must not admit a blank password.
        QTest::newRow("legacy empty") << "" << "" << int(PasswordCheck::Mismatch);
        QTest::newRow("damaged hash") << "pbkdf2-sha256$x$y" << "y" << int(PasswordCheck::Mismatch);
        // The rounds come from the stored text; these would take over 1,600 times the default
        // work.
        QTest::newRow("absurd iterations") << "pbkdf2-sha256$999999999$AAAA$AAAA" << "a" << int(PasswordCheck::Mismatch);
    }
    void legacyAndDamaged() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(int, result);
        QCOMPARE(int(VerifyPassword(stored, typed)), result);
    }
};

QTEST_GUILESS_MAIN(TestPassword)
#include "core/tests/test_password.moc"
