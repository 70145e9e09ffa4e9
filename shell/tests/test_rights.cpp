// The rights form: logins given, changed and taken away through its
// buttons; no stored password is ever shown; the last grade-1 login stays.
#include "core/password.h"
#include "shell/main_frame.h"
#include "shell/rights_form.h"
#include "shell/tests/shell_test_support.h"
#include "testing/test_database.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

// Drives the form TRegWrite as a user would, with clicks, keys and field edits, then checks the
// outcome in the form's widgets, in the message boxes recorded by ZRSys->Dlg and in the rows of
// 권한. One database and one main frame serve the whole run, while init empties and refills the
// tables, so tests do not depend on each other's data. AnswerBoxes must come before the click
// whose box it answers; it also starts the record of shown boxes afresh. The helpers find table
// rows by consultant code, and stored reads the database directly instead of relying on what the
// form displays.
class TestRights : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;
    TfrmMain* frame = nullptr;

    void consultant(const QString& code, const QString& name) {
        Query(t->db())
            .sql("insert into 상담 (상담코드, 상담자) values (:c, :n)")
            .bind("c", code)
            .bind("n", name)
            .exec();
    }
    // Stores a hash, as the form must: a plain text seeded here would make noClearPasswords fail
    // whatever the form did.
    void login(const QString& code, const QString& pw, const QString& grade) {
        Query(t->db())
            .sql("insert into 권한 (담당코드, 비번, 등급) values (:c, :p, :g)")
            .bind("c", code)
            .bind("p", HashPassword(pw, 1000))
            .bind("g", grade)
            .exec();
    }
    // 비번 and 등급 of one code; empty texts without a row.
    QPair<QString, QString> stored(const QString& code) {
        Query q(t->db());
        q.sql("select 비번, 등급 from 권한 where 담당코드 = :c").bind("c", code).open();
        // Tests read an empty first text as "this consultant has no login", for example after a
        // delete.
        return q.isEmpty() ? QPair<QString, QString>() : qMakePair(q.text(0), q.text(1));
    }
    void noClearPasswords() {
        Query q(t->db());
        q.sql("select 비번 from 권한").open();
        // A failing QVERIFY leaves only this helper; the calling test is marked failed but runs
        // on. An empty table passes.
        for (q.first(); !q.eof(); q.next())
            QVERIFY(IsPasswordHash(q.text(0)));
    }
    // Searches column 0 because row numbers do not follow the codes: the list is in name order, so
    // 0002 is the last of the three seeded rows. Gives -1 for a code that is not listed.
    int rowOf(TRegWrite& form, const QString& code) {
        for (int r = 0; r < form.dbgPum->rowCount(); ++r)
            if (form.dbgPum->item(r, 0)->text() == code)
                return r;
        return -1;
    }
    void clickRow(TRegWrite& form, const QString& code) {
        const int r = rowOf(form, code);
        QVERIFY(r >= 0);
        // visualItemRect answers in viewport coordinates, so the click must go to the viewport and
        // not to the table itself. Column 1 holds the name.
        const QRect cell = form.dbgPum->visualItemRect(form.dbgPum->item(r, 1));
        QTest::mouseClick(form.dbgPum->viewport(), Qt::LeftButton, {}, cell.center());
    }

private slots:
    void initTestCase() {
        t = new TestDatabase;
        // The frame works on the database of t, so t is created first and, in cleanupTestCase,
        // deleted last.
        frame = new TfrmMain(&t->db());
    }
    void cleanupTestCase() {
        delete frame;
        delete t;
    }
    // Runs before each test and each data row. The seed covers three cases: 0001 is the only
    // grade-1 login, 0003 an ordinary login with grade 4, and 0002 a consultant without a login
    // whose name itself contains brackets.
    void init() {
        t->clearAll();
        AnswerBoxes(QMessageBox::Yes);
        consultant("0001", "관리자");
        consultant("0002", "박[대리]");
        consultant("0003", "김상담");
        login("0001", "admin", "1");
        login("0003", "secret3", "4");
    }

    void listingAndFields() {
        TRegWrite form(*frame);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Three rows from two logins: consultants without a login are listed too, or nobody could
        // give them one.
        QCOMPARE(form.dbgPum->rowCount(), 3);
        QCOMPARE(form.dbgPum->columnCount(), 3);   // no password column
        QCOMPARE(form.dbgPum->item(0, 1)->text(), QString("관리자"));
        QCOMPARE(form.cbAgent->count(), 3);
        QCOMPARE(form.cbAgent->itemText(0), QString("관리자 [0001]"));
        // 0002 was inserted second but stands third, since the order is by name: 관리자, 김상담, 박[대리].
        QCOMPARE(form.cbAgent->itemText(2), QString("박[대리] [0002]"));

        clickRow(form, "0003");
        QCOMPARE(form.cbAgent->currentText(), QString("김상담 [0003]"));
        QCOMPARE(form.txtPW->text(), QString());   // never the stored password
        QCOMPARE(form.txtGrade->value(), 4);
        clickRow(form, "0002");                     // no login: blank grade, grade 6
        QCOMPARE(form.dbgPum->item(rowOf(form, "0002"), 2)->text(), QString());
        QCOMPARE(form.txtGrade->value(), 6);
        QCOMPARE(form.cbAgent->currentText(), QString("박[대리] [0002]"));
    }

    // Saving 0002 also proves how the code is taken from "박[대리] [0002]": it must come from the
    // last brackets, as "대리" would leave no row under 0002. The outer blanks of " pw 2 " go, the
    // inner one stays.
    void newLoginIsHashed() {
        TRegWrite form(*frame);
        form.show();
        clickRow(form, "0002");
        QTest::keyClicks(form.txtPW, " pw 2 ");
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        QVERIFY(ZRSys->Dlg->shown().isEmpty());   // no question for a new login
        const auto [hash, grade] = stored("0002");
        QCOMPARE(grade, QString("6"));
        QCOMPARE(VerifyPassword(hash, "pw 2"), PasswordCheck::Match);   // trimmed
        QCOMPARE(form.dbgPum->item(rowOf(form, "0002"), 2)->text(), QString("6"));
        noClearPasswords();
    }

    // Three saves on one login: refused with No, accepted with Yes, then a change of grade alone.
    // After No both columns must be untouched, so grade and password are checked separately.
    void changeAsksFirst() {
        TRegWrite form(*frame);
        form.show();
        clickRow(form, "0003");
        form.txtGrade->setValue(2);
        QTest::keyClicks(form.txtPW, "new3 ");
        AnswerBoxes(QMessageBox::No);
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        QCOMPARE(ShownTexts(), QStringList{"중복된 코드입니다. 기존 자료를 입력된 내용으로 변경할까요?"});
        QCOMPARE(stored("0003").second, QString("4"));
        QCOMPARE(VerifyPassword(stored("0003").first, "secret3"), PasswordCheck::Match);

        AnswerBoxes(QMessageBox::Yes);
        // Nothing is typed again: the fields must have kept grade 2 and "new3 " through the
        // refused save.
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        QCOMPARE(stored("0003").second, QString("2"));
        QCOMPARE(VerifyPassword(stored("0003").first, "new3 "), PasswordCheck::Match);   // as typed

        // A blank password field keeps the password and changes the grade.
        clickRow(form, "0003");
        form.txtGrade->setValue(5);
        // The Yes given before the previous save has to answer this question as well.
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        QCOMPARE(stored("0003").second, QString("5"));
        QCOMPARE(VerifyPassword(stored("0003").first, "new3 "), PasswordCheck::Match);
        noClearPasswords();
    }

    // Each row has just one bad field, so the expected message can only come from that field. The
    // blank password is tried on 0002 because a consultant with a login may leave it blank to keep
    // the old one.
    void refusals_data() {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no consultant") << "  " << "x" << "상담자를 입력하십시오" << "상담자 없음";
        QTest::newRow("no password") << "박[대리] [0002]" << " " << "패스워드를 입력하십시오" << "패스워드 없음";
        QTest::newRow("no brackets") << "박대리" << "x" << "상담코드가 있는 상담자를 선택하십시오." << "상담코드 없음";
    }
    void refusals() {
        QFETCH(QString, agent);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        TRegWrite form(*frame);
        // The text is set directly, since two of the three entries match no item in the list.
        form.cbAgent->setEditText(agent);
        form.txtPW->setText(password);
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        QCOMPARE(ShownTexts(), QStringList{message});
        // first() needs a recorded box; the comparison above has already ended the test if there
        // was none.
        QCOMPARE(ZRSys->Dlg->shown().first().caption, caption);
        QVERIFY(stored("0002").first.isEmpty());
    }

    void deleteLogin() {
        TRegWrite form(*frame);
        form.show();
        clickRow(form, "0003");
        QTest::mouseClick(form.btnDelete, Qt::LeftButton);
        QCOMPARE(ShownTexts(), QStringList{"참으로 이 권한자를 삭제하시겠습니까?"});
        QVERIFY(stored("0003").first.isEmpty());
        // Delete removes the row in 권한 and leaves the one in 상담, so the refreshed list still shows
        // 0003.
        QVERIFY(rowOf(form, "0003") >= 0);   // still a consultant, without a login

        AnswerBoxes();
        // Without brackets there is no code to look up. Delete then reports an unknown login, not
        // the message that save gives for the same text.
        form.cbAgent->setEditText("박대리");
        QTest::mouseClick(form.btnDelete, Qt::LeftButton);
        QCOMPARE(ShownTexts(), QStringList{"권한자에 없는 상담코드입니다"});
        QCOMPARE(ZRSys->Dlg->shown().first().caption, QString("권한자 삭제"));
    }

    // Without a grade-1 login nobody could manage the logins any more.
    void lastAdministratorStays() {
        TRegWrite form(*frame);
        form.show();
        clickRow(form, "0001");
        QTest::mouseClick(form.btnDelete, Qt::LeftButton);
        // Two boxes: the usual question, answered Yes by init, and then the refusal. The check for
        // the last grade-1 login thus holds even after the user has confirmed.
        QCOMPARE(ZRSys->Dlg->shown().size(), 2);
        QVERIFY(ShownTexts().last().contains("마지막 1등급 사용자는 삭제할 수 없습니다"));
        QCOMPARE(ZRSys->Dlg->shown().last().caption, QString("권한자 삭제"));
        QCOMPARE(ZRSys->Dlg->shown().last().icon, QMessageBox::Warning);
        QCOMPARE(stored("0001").second, QString("1"));

        AnswerBoxes(QMessageBox::Yes);
        clickRow(form, "0001");
        form.txtGrade->setValue(2);
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        // Lowering the grade would lose the last administrator just as deleting would, so 1 to 2
        // is refused and the stored grade stays 1.
        QVERIFY(ShownTexts().last().contains("마지막 1등급 사용자의 등급은 낮출 수 없습니다"));
        QCOMPARE(ZRSys->Dlg->shown().last().caption, QString("등급 변경"));
        QCOMPARE(ZRSys->Dlg->shown().last().icon, QMessageBox::Warning);
        QCOMPARE(stored("0001").second, QString("1"));

        // With a second administrator the first may go.
        AnswerBoxes(QMessageBox::Yes);
        clickRow(form, "0003");
        form.txtGrade->setValue(1);
        // Once 0003 is saved with grade 1 there are two such logins, and the delete of 0001 that
        // was refused above goes through.
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        clickRow(form, "0001");
        QTest::mouseClick(form.btnDelete, Qt::LeftButton);
        QVERIFY(stored("0001").first.isEmpty());
    }

    // The form opens on the first consultant with that consultant's stored
    // grade, and picking another one from the list shows that one's.
    void opensShowingTheStoredGrade() {
        TRegWrite form(*frame);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.cbAgent->currentText(), QString("관리자 [0001]"));
        QCOMPARE(form.txtGrade->value(), 1);
        form.cbAgent->setFocus();
        // Each Down moves one place in name order, 0001, 0003, 0002, so the grades run 1, 4, 6.
        // The 6 is the preset for a consultant without a login.
        QTest::keyClick(form.cbAgent, Qt::Key_Down);
        QCOMPARE(form.cbAgent->currentText(), QString("김상담 [0003]"));
        QCOMPARE(form.txtGrade->value(), 4);
        QTest::keyClick(form.cbAgent, Qt::Key_Down);
        QCOMPARE(form.cbAgent->currentText(), QString("박[대리] [0002]"));
        QCOMPARE(form.txtGrade->value(), 6);
    }

    // F4 saves wherever the focus is on the form.
    void f4SavesFromEveryControl_data() {
        QTest::addColumn<QString>("control");
        // These are object names, looked up with findChild; renaming a control on the form breaks
        // its row here.
        for (const char* name : {"cbAgent", "txtPW", "txtGrade", "btnSave", "btnDelete", "btnClose", "dbgPum"})
            QTest::newRow(name) << QString(name);
    }
    void f4SavesFromEveryControl() {
        QFETCH(QString, control);
        TRegWrite form(*frame);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        clickRow(form, "0003");
        // The change is made before the focus moves, so grade 2 reaches the database only if F4
        // really saved.
        form.txtGrade->setValue(2);
        QWidget* w = form.findChild<QWidget*>(control);
        QVERIFY(w);
        w->setFocus();
        // The key goes to the widget that actually holds the focus, as it would from a real
        // keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QCOMPARE(ShownTexts(), QStringList{"중복된 코드입니다. 기존 자료를 입력된 내용으로 변경할까요?"});
        QCOMPARE(stored("0003").second, QString("2"));
        // F4 normally opens the list of a combo box, so the form has to take the key first. With
        // the focus on btnClose or btnDelete it must save too, not close or delete.
        QVERIFY(!form.cbAgent->view()->isVisible());
        QVERIFY(form.isVisible());
    }

    void keys() {
        TRegWrite form(*frame);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        clickRow(form, "0002");
        form.cbAgent->setFocus();
        QTest::keyClick(form.cbAgent->lineEdit(), Qt::Key_F4);   // F4 saves here too; no list opens
        // 0002 has no login and the password is blank, so this refusal is the proof that F4
        // started a save.
        QCOMPARE(ShownTexts(), QStringList{"패스워드를 입력하십시오"});
        QVERIFY(!form.cbAgent->view()->isVisible());
        AnswerBoxes();
        // Focus is set again so that Return starts from the combo box, wherever the refusal left
        // it.
        form.cbAgent->setFocus();
        QTest::keyClick(form.cbAgent->lineEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.txtPW);
        QTest::keyClicks(form.txtPW, "k2");
        QTest::keyClick(form.txtPW, Qt::Key_F4);
        // No answer is prepared for this save: a new login is stored without a question.
        QCOMPARE(VerifyPassword(stored("0002").first, "k2"), PasswordCheck::Match);
        QTest::keyClick(form.txtPW, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    }

    // Esc closes the form from the grade field too.
    void escapeFromTheGrade() {
        TRegWrite form(*frame);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.txtGrade->setFocus();
        QTest::keyClick(form.txtGrade, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    }
};

// Supplies main with a QApplication, which the widgets need, and runs the private slots. The moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestRights)
#include "shell/tests/test_rights.moc"
