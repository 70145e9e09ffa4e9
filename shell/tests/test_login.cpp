// The login: the dialog driven like a person, the three tries with their
// messages, the remembered code and password, the legacy clear password,
// grades that are not 1-6, an unreachable server.
#include "core/app_paths.h"
#include "core/password.h"
#include "shell/login.h"
#include "shell/login_dialog.h"
#include "shell/main_frame.h"
#include "shell/secret_store.h"
#include "shell/tests/shell_test_support.h"
#include "testing/test_database.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

using Driver = DialogDriver<TLogForm>;

// One try: type the code and the password, set the boxes, press "로그인".
Driver::Step typeAndLogin(const QString& code, const QString& pw, bool saveId = false, bool savePw = false) {
    return [=](TLogForm& d) {
        d.txtSWNO->clear();
        QTest::keyClicks(d.txtSWNO, code);
        d.txtPW->clear();
        QTest::keyClicks(d.txtPW, pw);
        if (d.cbID->isChecked() != saveId)
            QTest::mouseClick(d.cbID, Qt::LeftButton);
        if (d.cbPW->isChecked() != savePw)
            QTest::mouseClick(d.cbPW, Qt::LeftButton);
        QTest::mouseClick(d.btnSelect, Qt::LeftButton);
    };
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestLogin : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;
    QTemporaryDir config;
    QString adminHash;

    void addLogin(const QString& code, const QString& stored, const QString& grade) {
        Query(t->db())
            .sql("insert into 권한 (담당코드, 비번, 등급) values (:c, :p, :g)")
            .bind("c", code)
            .bind("p", stored)
            .bind("g", grade)
            .exec();
    }
    void verifyNoClearPasswords() {
        Query q(t->db());
        q.sql("select 담당코드, 비번 from 권한").open();
        for (q.first(); !q.eof(); q.next())
            QVERIFY2(IsPasswordHash(q.text("비번")), qPrintable(q.text("담당코드")));
    }
    QString env() const { return t->appFolder() + "/Environment.ini"; }

private slots:
    void initTestCase() {
        adminHash = HashPassword("pass word");   // full strength: a login does not replace it
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        t = new TestDatabase;
    }
    void cleanupTestCase() { delete t; }
    void init() {
        t->clearAll();
        QFile::remove(env());
        AnswerBoxes();
        addLogin("0001", adminHash, "1");
        Query(t->db())
            .sql("insert into 상담 (상담코드, 상담자, 전화) values ('0001', '김상담', '010-1234-5678')")
            .exec();
    }

    // A missing key shows as an empty field, and a login leaves no "Null" in
    // the file; one that an older desk wrote there is shown empty too.
    void firstStartShowsEmptyFields_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("Null written by an older desk") << QByteArray("[SYSTEM]\nDBSvrIP=Null\n[SYSTEMLogin]\nUSERID=Null\n");
    }
    void firstStartShowsEmptyFields() {
        QFETCH(QByteArray, before);
        if (!before.isEmpty()) {
            QFile f(env());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        {
            TLogForm d;
            QCOMPARE(d.txtSWNO->text(), QString());
            QCOMPARE(d.txtServerIP->text(), QString());
            QCOMPARE(d.txtPW->text(), QString());
            QVERIFY(!d.cbID->isChecked() && !d.cbPW->isChecked());
            QVERIFY(!d.btnSelect->isDefault() && !d.mrCancel->isDefault());
        }
        Driver driver;
        driver.add(typeAndLogin("0001", "pass word"));
        TfrmMain f(&t->db());
        QVERIFY(f.FormCreate());
        const QByteArray ini = fileBytes(env());
        QVERIFY2(!ini.isEmpty() && !ini.contains("Null"), ini.constData());
        QCOMPARE(ReadIniValue("Environment.ini", "SYSTEM", "DBSvrIP"), QString());
    }

    // Values read with control characters around them (a file edited on
    // another desk) show without them, as the payment forms read theirs.
    void controlCharactersAroundValuesAreTrimmed() {
        {
            QFile f(env());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[SYSTEM]\nDBSvrIP=\x01" "10.0.0.5\x1b\n[SYSTEMLogin]\nUSERID=\x02" "0001\x03\n"
                    "SAVEID=Y\x04\nUSERPW=\x05" + ProtectForUser("pass word").toUtf8() + "\x06\nSAVEPW=\x07Y\n");
        }
        TLogForm d;
        QCOMPARE(d.txtServerIP->text(), QString("10.0.0.5"));
        QCOMPARE(d.txtSWNO->text(), QString("0001"));
        QCOMPARE(d.txtPW->text(), QString("pass word"));
        QVERIFY(d.cbID->isChecked());
        QVERIFY(d.cbPW->isChecked());
    }

    // The code typed with blanks matches without them and is remembered
    // trimmed; the frame learns grade, code, name and phone.
    void codeWithBlanks() {
        Driver driver;
        driver.add(typeAndLogin("  0001  ", "pass word", true, false));
        TfrmMain f(&t->db());
        QVERIFY(f.FormCreate());
        QCOMPARE(driver.shows(), 1);
        QVERIFY(ZRSys->Dlg->shown().isEmpty());
        QCOMPARE(f.UserGrade, 1);
        QCOMPARE(f.UserCode, QString("0001"));
        QCOMPARE(f.session().userCode, QString("0001"));
        QCOMPARE(f.session().userName, QString("김상담"));
        QCOMPARE(f.session().userPhone, QString("010-1234-5678"));
        QCOMPARE(ReadIniValue("Environment.ini", "SYSTEMLogin", "USERID"), QString("0001"));
        QCOMPARE(ReadIniValue("Environment.ini", "SYSTEMLogin", "SAVEID"), QString("Y"));
        QCOMPARE(ReadIniValue("Environment.ini", "SYSTEMLogin", "USERPW"), QString());
        QCOMPARE(ReadIniValue("Environment.ini", "SYSTEMLogin", "SAVEPW"), QString("N"));
    }

    void threeWrongTries() {
        Driver driver;
        driver.add(typeAndLogin("0001", "wrong"));
        driver.add(typeAndLogin("9999", "pass word"));
        driver.add(typeAndLogin("0001", "pass word "));   // a trailing blank does not match
        TfrmMain f(&t->db());
        QVERIFY(!f.FormCreate());
        QCOMPARE(driver.shows(), 3);
        QCOMPARE(ShownTexts(), (QStringList{"패스워드가 일치하지 않습니다. 1번 틀렸습니다.",
                                             "패스워드가 일치하지 않습니다. 2번 틀렸습니다.",
                                             "패스워드가 일치하지 않습니다. 3번 틀렸으므로 프로그램을 종료합니다."}));
        for (const ShownBox& b : ZRSys->Dlg->shown()) {
            QCOMPARE(b.caption, QString("고객 관리 3.0"));
            QCOMPARE(b.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
        QVERIFY(f.endRequested());
        QVERIFY(!f.LoggedIn);
        QCOMPARE(f.UserGrade, 6);
        // The settings of the last try remain.
        QCOMPARE(ReadIniValue("Environment.ini", "SYSTEMLogin", "SAVEID"), QString("N"));
    }

    void cancelEndsAtOnce() {
        Driver driver;
        driver.add([](TLogForm& d) { QTest::mouseClick(d.mrCancel, Qt::LeftButton); });
        TfrmMain f(&t->db());
        QVERIFY(!f.FormCreate());
        QVERIFY(f.endRequested());
        QVERIFY(ZRSys->Dlg->shown().isEmpty());
        QVERIFY(!QFile::exists(env()));
    }

    // The remembered password is not readable in Environment.ini, and the
    // next start fills it in; clearing the box forgets it.
    void rememberedPassword() {
        Driver driver;
        driver.add(typeAndLogin("0001", "pass word", true, true));
        {
            TfrmMain f(&t->db());
            QVERIFY(f.FormCreate());
        }
        const QByteArray ini = fileBytes(env());
        QVERIFY(!ini.isEmpty());
        QVERIFY(!ini.contains("pass word"));
        QVERIFY(!ini.contains(QByteArray("pass word").toBase64()));
        const QString stored = ReadIniValue("Environment.ini", "SYSTEMLogin", "USERPW");
        QVERIFY(IsProtected(stored));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(UserKeyFile()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);

        TLogForm next;
        QCOMPARE(next.txtSWNO->text(), QString("0001"));
        QCOMPARE(next.txtPW->text(), QString("pass word"));
        QVERIFY(next.cbID->isChecked() && next.cbPW->isChecked());

        driver.add([](TLogForm& d) {
            QTest::mouseClick(d.cbPW, Qt::LeftButton);   // forget the password
            QTest::mouseClick(d.btnSelect, Qt::LeftButton);
        });
        TfrmMain g(&t->db());
        QVERIFY(g.FormCreate());
        QCOMPARE(ReadIniValue("Environment.ini", "SYSTEMLogin", "USERPW"), QString());
        QCOMPARE(ReadIniValue("Environment.ini", "SYSTEMLogin", "SAVEPW"), QString("N"));
    }

    void protectedTextIsBoundToTheKey() {
        const QString sealed = ProtectForUser("geheim");
        QString back;
        QVERIFY(UnprotectForUser(sealed, &back));
        QCOMPARE(back, QString("geheim"));
        QVERIFY(ProtectForUser("geheim") != sealed);   // a fresh nonce each time
        // One bit of the ciphertext changed.
        const QString prefix = sealed.left(sealed.indexOf(':') + 1);
        QByteArray blob = QByteArray::fromBase64(sealed.mid(prefix.size()).toLatin1());
        blob[14] = char(blob[14] ^ 0x01);
        const QString tampered = prefix + QString::fromLatin1(blob.toBase64());
        QVERIFY(!UnprotectForUser(tampered, &back));
        QVERIFY(back.isEmpty());
        // Another user's config folder (another key) cannot open it.
        QTemporaryDir other;
        qputenv("XDG_CONFIG_HOME", other.path().toLocal8Bit());
        QVERIFY(!UnprotectForUser(sealed, &back));
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        // A value written by hand is taken as it stands.
        QVERIFY(UnprotectForUser("plain", &back));
        QCOMPARE(back, QString("plain"));
    }

    // A clear password of the old desks works once and is replaced by its hash.
    void legacyClearPassword() {
        addLogin("0002", "old pw", "3");
        Driver driver;
        driver.add(typeAndLogin("0002", "old pw"));
        TfrmMain f(&t->db());
        QVERIFY(f.FormCreate());
        QCOMPARE(f.UserGrade, 3);
        QCOMPARE(f.session().userName, QString("아무개"));   // no 상담 row: the design text stays
        Query q(t->db());
        q.sql("select 비번 from 권한 where 담당코드 = '0002'").open();
        QVERIFY(IsPasswordHash(q.text(0)));
        QCOMPARE(VerifyPassword(q.text(0), "old pw"), PasswordCheck::Match);
        verifyNoClearPasswords();
    }

    // A hash made with fewer rounds than today's stays through a wrong try
    // and is replaced by a full-strength one at the next successful login.
    void weakHashReplacedAtLogin() {
        const QString weak = HashPassword("pw4", 1000);
        addLogin("0004", weak, "2");
        Driver driver;
        driver.add(typeAndLogin("0004", "wrong"));
        driver.add(typeAndLogin("0004", "pw4"));
        TfrmMain f(&t->db());
        QVERIFY(f.FormCreate());
        QCOMPARE(driver.shows(), 2);
        QCOMPARE(f.UserGrade, 2);
        Query q(t->db());
        q.sql("select 비번 from 권한 where 담당코드 = :c").bind("c", "0004").open();
        const QString stored = q.text(0);
        QVERIFY(stored != weak);
        QVERIFY(!PasswordNeedsRehash(stored));
        QCOMPARE(VerifyPassword(stored, "pw4"), PasswordCheck::Match);
    }

    void gradeNotOneToSix_data() {
        QTest::addColumn<QString>("grade");
        QTest::newRow("text") << "x";
        QTest::newRow("zero") << "0";
        QTest::newRow("seven") << "7";
        QTest::newRow("empty") << "";
        QTest::newRow("fraction") << "1.5";
    }
    void gradeNotOneToSix() {
        QFETCH(QString, grade);
        addLogin("0003", HashPassword("pw"), grade);
        Driver driver;
        driver.add(typeAndLogin("0003", "pw"));
        TfrmMain f(&t->db());
        QVERIFY(!f.FormCreate());
        QCOMPARE(driver.shows(), 1);
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(ShownTexts().first().contains("권한.등급"));
        QVERIFY(f.endRequested());
        QVERIFY(!f.LoggedIn);
    }

    // The server cannot be reached: the dialog still comes (the address can
    // be corrected for the next start); the try reports it and the program
    // ends.
    void unreachableServer() {
        QFile f(env());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[SYSTEM]\nDBEngine=PostgreSQL\nDBSvrIP=127.0.0.1\nDBDSPort=1\n");
        f.close();
        Driver driver;
        driver.add([](TLogForm& d) {
            d.txtServerIP->setText(" 10.1.2.3 ");
            typeAndLogin("0001", "pass word")(d);
        });
        TfrmMain frame;
        QVERIFY(!frame.FormCreate());
        QCOMPARE(driver.shows(), 1);
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(ShownTexts().first().contains("DBSvrIP=127.0.0.1"));
        QVERIFY(frame.endRequested());
        QCOMPARE(ReadIniValue("Environment.ini", "SYSTEM", "DBSvrIP"), QString("10.1.2.3"));
    }

    // user.dat is not needed to log in: one that is not read is named once,
    // and the login goes on.
    void unreadSettingsFileNamed() {
        const QString userDat = t->appFolder() + "/user.dat";
        QFile f(userDat);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2 << 20, ';'));
        f.close();
        Driver driver;
        driver.add(typeAndLogin("0001", "pass word"));
        TfrmMain frame(&t->db());
        const bool loggedIn = frame.FormCreate();
        QFile::remove(userDat);
        QVERIFY(loggedIn);
        QCOMPARE(ShownTexts().size(), 1);
        QVERIFY2(ShownTexts().first().contains(userDat), qPrintable(ShownTexts().first()));
    }

    // A server that takes no writes is reported at the login, not at the
    // first save.  (The embedded engine reports a file it may not write when
    // it opens the database.)
    void readOnlyServerReportedAtLogin() {
        if (!t->isPostgres())
            QSKIP("a read-only server");
        DbConfig c = t->config();
        c.options += QString(c.options.isEmpty() ? "" : ";") + "options=-cdefault_transaction_read_only=on";
        DbConnection readOnly;
        QString err;
        QVERIFY2(readOnly.open(c, &err), qPrintable(err));
        const LoginResult r = CheckLogin(readOnly, "0001", "pass word");
        QCOMPARE(int(r.status), int(LoginResult::Failure));
        QVERIFY2(r.message.contains("읽기 전용"), qPrintable(r.message));
        QCOMPARE(int(CheckLogin(t->db(), "0001", "pass word").status), int(LoginResult::Granted));
    }

    void enterMovesThroughTheFields() {
        TLogForm d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.txtSWNO->setFocus();
        QTest::keyClick(d.txtSWNO, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.txtPW);
        QTest::keyClick(d.txtPW, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.btnSelect);
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(d.isVisible());   // Esc closes nothing
        QTest::keyClick(d.btnSelect, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestLogin)
#include "shell/tests/test_login.moc"
