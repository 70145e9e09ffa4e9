// The inquiry screen offscreen: a search typed and clicked, a customer shown
// by a double click with its overdue amount, gifts added and deleted, the
// personal-data update refused for state 8 and after another desk's change,
// and the delete by grade.
#include "core/db.h"
#include "core/helpers.h"
#include "inquiry/ui/customer_detail.h"
#include "inquiry/ui/result_grid.h"
#include "documents/ui/bond_tab.h"
#include "documents/ui/notice_tab.h"
#include "inquiry/ui/view_custom_screen.h"
#include "payments/handoff.h"
#include "payments/sms_handoff.h"
#include "documents/ui/deposit_tab.h"
#include "documents/ui/giro_tab.h"
#include "ledger/customer_stepping.h"
#include "testing/test_database.h"
#include "tools/demo-data/demo_data.h"
#include "ui_view_custom_screen.h"
#include "widgets/check_box_grid.h"
#include "widgets/msgbox.h"
#include "widgets/pick_list.h"
#include "widgets/spin_button.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTableView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <QLabel>
#include <QMenu>
#include <QtTest>

// Drives the real widgets by mouse and keyboard and checks both what they show and what the tables
// hold. Every test starts from the rows, clock and answer set in init(). Message boxes do not wait
// for a person: the answerer returns `answer`, and the dialog object keeps the boxes shown, which
// bondQuestions() and shownTexts() read back.
class TestViewCustomScreen : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;
    // The answerer reads this member at each question, so a test changes the reply halfway through
    // by assigning to it.
    QMessageBox::StandardButton answer = QMessageBox::Yes;

    // Opens the screen as a desk of workplace 0002 with the given grade. The number cursor may
    // stay null for tests that do not use the spin button. The window is shown and activated
    // because the tests click at positions and depend on keyboard focus.
    std::unique_ptr<TfrmViewCustom> screen(int grade, CustomerCursor* byNumber = nullptr) {
        DeskSession c;
        c.qryCode = byNumber;
        c.db = &t->db();
        c.grade = grade;
        c.officeCode = "0002";
        auto s = std::make_unique<TfrmViewCustom>(c);
        s->resize(1600, 900);
        s->show();
        s->activateWindow();
        // QVERIFY returns without a value when it fails, which a function returning a pointer
        // cannot do, so it sits in a void lambda. A failure is recorded, but the screen is still
        // returned.
        [&] { QVERIFY(QTest::qWaitForWindowActive(s.get())); }();
        return s;
    }
    // Searches the name and opens the first row with a double click.
    void searchAndOpen(TfrmViewCustom& s, const QString& name) {
        auto& u = *s.ui();
        u.txtViewCustom->setText(name);
        QTest::mouseClick(u.cmdSearch, Qt::LeftButton);
        // A failure here leaves only this helper; the calling test goes on, already marked as
        // failed.
        QVERIFY(s.results()->hasRows());
        const QRect cell = u.cdbgSearchName->visualRect(u.cdbgSearchName->model()->index(0, 2));
        // The single click comes first, as it does when a person double-clicks, and makes the row
        // current.
        QTest::mouseClick(u.cdbgSearchName->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(u.cdbgSearchName->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Gives the first field of the first row as text. No row gives an empty string, which compares
    // equal to an empty field, so tests that must prove a row is gone use count(*).
    QString one(const QString& sql) {
        Query q(t->db());
        q.sql(sql).open();
        return q.first() ? q.text(0) : QString();
    }
    BondTab* bondTab(TfrmViewCustom& s) { return s.ui()->tsBond->findChild<BondTab*>(); }
    // Types into a cell of the bond tab's first case row (column 1: the case
    // number) as a person would: the tab brought to the front, the cell
    // editor opened, Enter.
    void typeBondCase(TfrmViewCustom& s, const QString& text, int column = 1) {
        s.ui()->pcSangse->setCurrentWidget(s.ui()->tsBond);
        QTableView* view = bondTab(s)->findChild<QTableView*>("sgAccident");
        const QModelIndex index = view->model()->index(0, column);
        view->setFocus();
        view->setCurrentIndex(index);
        view->edit(index);
        QLineEdit* editor = nullptr;
        // The viewport may hold more than one line edit, so the visible one is taken as the open
        // cell editor.
        for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        QVERIFY2(editor, "no cell editor");
        editor->selectAll();
        // The whole text is selected by now, so Delete empties the cell.
        if (text.isEmpty()) {
            QTest::keyClick(editor, Qt::Key_Delete);
        } else {
            // Korean text reaches a line edit through the input method and not as single key
            // presses, so the text is sent as one commit, which replaces the selection.
            QInputMethodEvent ime;
            ime.setCommitString(text);
            QApplication::sendEvent(editor, &ime);
        }
        // Return hands the text to the grid; the pending events are then run before the check that
        // the tab counts as edited.
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY(bondTab(s)->hasUnsavedEdits());
    }
    // Double-clicks a row of the search result.
    void openRow(TfrmViewCustom& s, int row) {
        auto& u = *s.ui();
        const QRect cell = u.cdbgSearchName->visualRect(u.cdbgSearchName->model()->index(row, 2));
        QTest::mouseClick(u.cdbgSearchName->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(u.cdbgSearchName->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The bond tab writes numbers with a dash, so customer 1230001 is compared as 123-0001. An
    // empty string means that the tab shows nobody.
    QString bondShown(TfrmViewCustom& s) {
        const auto letter = bondTab(s)->shownLetter();
        return letter ? letter->customerNumber : QString();
    }
    // Counts the questions about unsaved bond edits since the last clearShown(), so a test can
    // insist on exactly one and not just on some.
    int bondQuestions() {
        int n = 0;
        for (const ShownBox& b : ZRSys->Dlg->shown())
            n += b.text.contains("저장하지 않은 채권 정보") ? 1 : 0;
        return n;
    }
    QStringList shownTexts() {
        QStringList out;
        for (const ShownBox& b : ZRSys->Dlg->shown())
            out << b.text;
        return out;
    }

private slots:
    // One database serves the whole run; init() empties and refills it before each test.
    void initTestCase() { t = new TestDatabase; }
    void cleanupTestCase() { delete t; }
    void init() {
        t->clearAll();
        // The clock stands at 10:00 on 10 June 2024. The instalment due on 9 June is therefore
        // overdue, the one due on 10 June is not, and a call saved by a test carries the time
        // 10:00.
        SetClockForTests(QDateTime(QDate(2024, 6, 10), QTime(10, 0, 0)));
        answer = QMessageBox::Yes;
        ZRSys->Dlg->setAnswerer([this](const ShownBox&) { return answer; });
        ZRSys->Dlg->clearShown();
        t->exec("insert into 담당 (담당코드, 담당명) values ('0011', 'Seller')");
        // Both names begin with Kim, so a search for "Kim" gives two rows, with 1230001 first. The
        // two customers differ in workplace, state and seller, and the painting, stepping and
        // seller tests rely on that.
        t->exec("insert into 고객 (고객번호, 고객명, 사업장코드, 판매자코드, 통화결과, 잔액, 수금액, 총금액) values "
                "('1230001', 'Kim', '0001', '0011', '0', 16000, 4000, 20000), "
                "('1230002', 'Kimberly', '0002', '', '5', 100, 0, 100)");
        // Two instalments of 10000 make up the total of 20000. The 4000 paid on the first matches
        // the customer's paid amount and leaves 6000 open on it.
        t->exec("insert into 고객할부 (고객번호, 회수, 예정일, 금액, 납부금액) values "
                "('1230001', 1, '2024-06-09', 10000, 4000), ('1230001', 2, '2024-06-10', 10000, 0)");
        t->exec("insert into 통화 (고객번호, 통화날자, 통화시간, 통화내용) values ('1230001', '2024-06-01', '09:30', 'hello')");
    }

    // A search and a double click show the customer: its fields, the
    // schedule's sum and the overdue amount without the line due today.
    void showsCustomer() {
        auto s = screen(1);
        QString hooked;
        // Set before the search so that it catches the number when the double click shows the
        // customer.
        s->setCustomerShownHook([&hooked](const QString& number) { hooked = number; });
        searchAndOpen(*s, "Kim");
        QCOMPARE(hooked, QString("1230001"));
        auto& u = *s->ui();
        QCOMPARE(s->results()->rowCount(), 2);
        // The number is split over two fields, 123 and 0001, so the tests join them before
        // comparing.
        QCOMPARE(u.txtRegCFNum->text() + u.txtRegCLNum->text(), QString("1230001"));
        QCOMPARE(u.txtRegCName->text(), QString("Kim"));
        QCOMPARE(u.lbRegOffice->text(), QString("0001"));
        // The sum of the schedule, 10000 + 10000.
        QCOMPARE(s->detail()->summary().cell(3, 6), QString("20,000"));
        // The overdue amount is 10000 - 4000 = 6000. Counting the line due today as well would
        // give 16,000.
        QCOMPARE(s->detail()->summary().cell(4, 8), QString("6,000"));
        QCOMPARE(s->detail()->summary().cell(0, 3), QString("Seller"));
        // The heading row and the two instalments; in the calls grid, too, the first entry is row
        // 1.
        QCOMPARE(s->detail()->schedule().rowCount(), 3);
        QCOMPARE(s->detail()->calls().cell(1, 3), QString("hello"));
        QVERIFY(u.btnUserSave->isEnabled());
    }

    // The four document tabs are hosted (giro, deposit, notices, bond), each
    // in a panel of its tab that scrolls; a page plugged in later takes its
    // tab's place.
    void documentTabs() {
        auto s = screen(1);
        auto& u = *s->ui();
        QVERIFY(u.tsGiro->isAncestorOf(s->giroTab()));
        QVERIFY(u.tsPost->isAncestorOf(s->depositTab()));
        QVERIFY(u.tsHalbu->findChild<NoticeTab*>());
        QVERIFY(u.tsBond->findChild<BondTab*>());
        // Any widget will do as the page that is plugged in; the label only has to turn up inside
        // the tab.
        auto* notice = new QLabel("notices");
        s->setNoticeTab(notice);
        QVERIFY(u.tsHalbu->isAncestorOf(notice));
        // The replaced page may be deleted a little later, so the check polls until it is gone.
        QTRY_VERIFY(!u.tsHalbu->findChild<NoticeTab*>());
        // The new page goes into the existing tab, so the number of tabs stays at 7.
        QCOMPARE(u.pcSangse->count(), 7);
        QCOMPARE(u.pcSangse->tabText(4), QString("입금용지"));
    }

    // The buttons hand the shown customer to the payment and SMS forms.
    void handOffs() {
        auto s = screen(1);
        searchAndOpen(*s, "Kim");
        auto& u = *s->ui();
        QVector<payments::PaymentHandOff> card, cash;
        // The openers catch the handoffs in local vectors, so no payment form opens.
        payments::SetPaymentFormOpeners([&](const payments::PaymentHandOff& h) { card << h; },
                                        [&](const payments::PaymentHandOff& h) { cash << h; });
        QVector<payments::SmsHandOff> sms;
        payments::SetSendSmsFormOpener([&](const payments::SmsHandOff& h) { sms << h; });
        QTest::mouseClick(u.btnCARD, Qt::LeftButton);
        QTest::mouseClick(u.btnCASHYSJ, Qt::LeftButton);
        QTest::mouseClick(u.btnSendSMS, Qt::LeftButton);
        // The openers are taken off again before the first check. A failing check returns at once,
        // and the lambdas would then still point to vectors that no longer exist.
        payments::SetPaymentFormOpeners({}, {});
        payments::SetSendSmsFormOpener({});
        QCOMPARE(card.size(), 1);
        QCOMPARE(cash.size(), 1);
        QVERIFY(card[0].customerPreset());
        // The prefix and sequence handed over must join to the number on the screen.
        QCOMPARE(card[0].customerPrefix + card[0].customerSequence, u.txtRegCFNum->text() + u.txtRegCLNum->text());
        QCOMPARE(card[0].consultCode, s->UserCode);
        QVERIFY(cash[0].mobile.isEmpty());   // the card form alone takes the mobile number
        QCOMPARE(sms.size(), 1);
        // One customer is shown, so the message has exactly one target.
        QCOMPARE(sms[0].targets.size(), 1);
        QCOMPARE(sms[0].targets[0].name, QString("Kim"));
        QCOMPARE(sms[0].company, payments::SmsHandOff::Company::Workplace);
        QVERIFY(sms[0].templateToFront);
    }

    // Add two gifts, delete the first, add again: Rows 2 and 3 remain.
    void giftAddDeleteAdd() {
        auto s = screen(1);
        searchAndOpen(*s, "Kim");
        auto& u = *s->ui();
        for (const char* item : {"cup", "pen"}) {
            QTest::keyClicks(u.txtPresentPum, item);
            QTest::mouseClick(u.btnPresentSave, Qt::LeftButton);
        }
        QCOMPARE(s->detail()->gifts()->rowCount(), 2);
        const QRect first = u.dbgPresent->visualRect(u.dbgPresent->model()->index(0, 2));
        // The click picks the gift that the popup's delete acts on.
        QTest::mouseClick(u.dbgPresent->viewport(), Qt::LeftButton, {}, first.center());
        // The action is triggered directly; opening the popup would wait for a person to choose.
        s->findChild<QMenu*>("pmPresent")->actions().first()->trigger();
        QCOMPARE(s->detail()->gifts()->rowCount(), 1);
        // keyClicks adds to whatever the field holds, so the field is emptied first.
        u.txtPresentPum->clear();
        QTest::keyClicks(u.txtPresentPum, "hat");
        QTest::mouseClick(u.btnPresentSave, Qt::LeftButton);
        Query q(t->db());
        q.sql("select Row, 품목 from 사은품 where 고객번호 = '1230001' order by Row").open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << q.text(0) + ":" + q.text(1);
        // The third gift gets Row 3, one above the highest left. Numbering by count would give 1 +
        // 1 = 2 and collide with the pen's row.
        QCOMPARE(rows, (QStringList{"2:pen", "3:hat"}));
    }

    void stateEightRefusedForGradeThree() {
        auto s = screen(3);
        searchAndOpen(*s, "Kim");
        auto& u = *s->ui();
        // The box index equals the state code here, so index 8 asks for state 8.
        u.cbRegCState->setCurrentIndex(8);
        QTest::mouseClick(u.btnUserSave, Qt::LeftButton);
        QVERIFY(shownTexts().contains("귀하는 회송처리를 부여할 권한을 가지고 있지 않습니다"));
        // The refusal has to come before any write: the stored state is still the 0 from init().
        QCOMPARE(one("select 통화결과 from 고객 where 고객번호 = '1230001'"), QString("0"));
    }

    void updateRefusedAfterAnotherDesk() {
        auto s = screen(1);
        searchAndOpen(*s, "Kim");
        // A second connection plays the other desk, so its change goes past everything the screen
        // has read.
        auto other = t->openAnother();
        Query o(*other);
        // The row version goes up along with the name. The screen still holds the version from
        // when it opened the customer, and that mismatch is what makes its own save fail.
        o.sql("update 고객 set 고객명 = 'Other', 행버전 = 행버전 + 1 where 고객번호 = '1230001'").exec();
        auto& u = *s->ui();
        u.txtRegCName->setText("Mine");
        QTest::mouseClick(u.btnUserSave, Qt::LeftButton);
        // last() needs a list that is not empty, so this check has to come first.
        QVERIFY(!ZRSys->Dlg->shown().isEmpty());
        QVERIFY(ZRSys->Dlg->shown().last().text.contains("다른 곳에서 바뀌었습니다"));
        QCOMPARE(one("select 고객명 from 고객 where 고객번호 = '1230001'"), QString("Other"));
    }

    void deleteByGrade_data() {
        QTest::addColumn<int>("grade");
        QTest::addColumn<bool>("deleted");
        // Grade 4 may delete and grade 3 may not. The question is answered with Yes in both cases,
        // so the grade alone decides.
        QTest::newRow("grade 4") << 4 << true;
        QTest::newRow("grade 3") << 3 << false;
    }
    void deleteByGrade() {
        QFETCH(int, grade);
        QFETCH(bool, deleted);
        auto s = screen(grade);
        searchAndOpen(*s, "Kim");
        QTest::mouseClick(s->ui()->btnDelete, Qt::LeftButton);
        // Three counts joined into one string: customer, instalments, calls. The rows from init()
        // give "121", and "000" shows that the dependent rows went with the customer.
        const QString left = one("select count(*) from 고객 where 고객번호 = '1230001'") +
                             one("select count(*) from 고객할부 where 고객번호 = '1230001'") +
                             one("select count(*) from 통화 where 고객번호 = '1230001'");
        QCOMPARE(left, deleted ? QString("000") : QString("121"));
    }

    // The delete asks the screen's own question; afterwards the detail and
    // every tab are empty, and the save buttons write nothing for the
    // number that is gone.
    void deleteClearsTheScreen() {
        auto s = screen(1);
        searchAndOpen(*s, "Kim");
        auto& u = *s->ui();
        // Checked before the delete, so that the empty bond tab at the end proves a change.
        QCOMPARE(bondShown(*s), QString("123-0001"));
        // Leaves only the boxes of the delete itself to be counted.
        ZRSys->Dlg->clearShown();
        QTest::mouseClick(u.btnDelete, Qt::LeftButton);
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QCOMPARE(ZRSys->Dlg->shown()[0].text, QString("참으로 이 고객을 삭제하시겠습니까?"));
        QCOMPARE(ZRSys->Dlg->shown()[0].caption, QString("고객 삭제"));
        QCOMPARE(one("select count(*) from 고객 where 고객번호 = '1230001'"), QString("0"));
        QCOMPARE(u.txtRegCFNum->text() + u.txtRegCLNum->text() + u.txtRegCName->text(), QString());
        QCOMPARE(s->detail()->calls().cell(1, 3), QString());
        QVERIFY(!u.btnUserSave->isEnabled());
        QVERIFY(!u.btnDelete->isEnabled());
        QCOMPARE(bondShown(*s), QString());

        // From here each save button is pressed with something typed and no customer shown. A
        // button that still remembered the old number would leave a row behind.
        QTest::keyClicks(u.txtPresentPum, "cup");
        QTest::mouseClick(u.btnPresentSave, Qt::LeftButton);
        u.txtRef->setPlainText("note");
        QTest::mouseClick(u.cmdSaveRef, Qt::LeftButton);
        QTest::keyClicks(u.txtCallNY, "call");
        QTest::mouseClick(u.cmdSaveCall, Qt::LeftButton);
        u.pcSangse->setCurrentWidget(u.tsBond);
        QTest::mouseClick(bondTab(*s)->findChild<QPushButton*>("btnSaveAccident"), Qt::LeftButton);
        QTest::mouseClick(bondTab(*s)->findChild<QPushButton*>("btnNoEffect"), Qt::LeftButton);
        // Four counts in one string. The calls count is 0 as well because the only call from
        // init() was deleted with its customer.
        QCOMPARE(one("select count(*) from 사은품") + one("select count(*) from 통화") +
                     one("select count(*) from rule.사건") + one("select count(*) from rule.시효"),
                 QString("0000"));
    }

    // Unsaved bond edits and another customer picked: one question; Cancel
    // (or a save that is refused) keeps the whole screen on the customer
    // shown, the result row included; No drops the edits and shows the
    // pick.  A search asks the same way and, when it runs, empties the tab.
    void bondEditsAndAnotherCustomer() {
        auto s = screen(1);
        searchAndOpen(*s, "Kim");
        auto& u = *s->ui();
        QCOMPARE(s->results()->rowCount(), 2);
        typeBondCase(*s, "2024차9");
        // Checks that nothing moved: the fields, the bond tab, the current result row and the
        // unsaved edit all still belong to Kim. A failing check ends only the lambda, but the test
        // is marked as failed.
        auto stays = [&](int questions) {
            QCOMPARE(bondQuestions(), questions);
            QCOMPARE(u.txtRegCName->text(), QString("Kim"));
            QCOMPARE(u.txtRegCFNum->text() + u.txtRegCLNum->text(), QString("1230001"));
            QCOMPARE(bondShown(*s), QString("123-0001"));
            QCOMPARE(s->results()->current()->number, QString("1230001"));
            QVERIFY(bondTab(*s)->hasUnsavedEdits());
        };

        answer = QMessageBox::Cancel;
        ZRSys->Dlg->clearShown();
        // Row 1 is Kimberly. With Cancel as the answer, the result row has to go back to Kim too,
        // or the grid and the detail would name different customers.
        openRow(*s, 1);
        stays(1);
        QCOMPARE(bondTab(*s)->caseGrid().cell(1, 1), QString("2024차9"));

        // a refused save: a case named without its number
        typeBondCase(*s, "");
        // Column 1, the case number, has just been emptied, so text in column 2 leaves a case that
        // cannot be saved.
        typeBondCase(*s, "이름만", 2);
        // Yes asks for a save first; since that save is refused, the outcome has to equal Cancel.
        answer = QMessageBox::Yes;
        ZRSys->Dlg->clearShown();
        openRow(*s, 1);
        stays(1);
        QCOMPARE(one("select count(*) from rule.사건"), QString("0"));

        answer = QMessageBox::Cancel;
        ZRSys->Dlg->clearShown();
        // The search button asks the same question, and Cancel keeps the search from replacing the
        // result.
        QTest::mouseClick(u.cmdSearch, Qt::LeftButton);
        stays(1);

        answer = QMessageBox::No;
        ZRSys->Dlg->clearShown();
        // No drops the edit, so the pick goes through and the bond tab moves on to 123-0002 with
        // an empty case row.
        openRow(*s, 1);
        QCOMPARE(bondQuestions(), 1);
        QCOMPARE(u.txtRegCName->text(), QString("Kimberly"));
        QCOMPARE(bondShown(*s), QString("123-0002"));
        QCOMPARE(bondTab(*s)->caseGrid().cell(1, 1), QString());

        // A fresh edit on Kimberly; the answer is still No, so this time the search runs.
        typeBondCase(*s, "2024차10");
        ZRSys->Dlg->clearShown();
        QTest::mouseClick(u.cmdSearch, Qt::LeftButton);
        QCOMPARE(bondQuestions(), 1);
        // A search that runs leaves no customer shown, in the fields as well as in the bond tab.
        QCOMPARE(u.txtRegCFNum->text(), QString());
        QCOMPARE(bondShown(*s), QString());
        QVERIFY(!bondTab(*s)->hasUnsavedEdits());
        QCOMPARE(bondTab(*s)->caseGrid().cell(1, 1), QString());
    }

    // The notice and bond tabs show the same company: a choice on either
    // selects it on the other, and the bond notice is drawn for it.
    void companyChoiceSharedByNoticeAndBond() {
        // Two companies, so that one Down or Up key moves each box between index 0 and 1.
        t->exec("insert into 자사 (업체명, 대표자, 사업장코드) values ('Alpha', 'A', '0001'), ('Beta', 'B', '0002')");
        auto s = screen(1);
        searchAndOpen(*s, "Kim");
        auto& u = *s->ui();
        auto* notice = u.tsHalbu->findChild<QComboBox*>("cbOffice");
        auto* bond = u.tsBond->findChild<QComboBox*>("cbOfficeBond");
        QVERIFY(notice && bond);
        QCOMPARE(notice->currentIndex(), 0);
        QCOMPARE(bond->currentIndex(), 0);
        // The tab is brought to the front first, because a box on a hidden page cannot take the
        // focus.
        u.pcSangse->setCurrentWidget(u.tsHalbu);
        notice->setFocus();
        QTest::keyClick(notice, Qt::Key_Down);
        QCOMPARE(notice->currentIndex(), 1);
        QCOMPARE(bond->currentIndex(), 1);
        // It is not enough that the boxes agree: the letter itself has to be made out for the
        // newly chosen company.
        QCOMPARE(bondTab(*s)->shownLetter()->company.name, QString("Beta"));
        u.pcSangse->setCurrentWidget(u.tsBond);
        bondTab(*s)->findChild<QTabWidget*>("pcBond")->setCurrentIndex(1);   // the notices' page shows the list
        bond->setFocus();
        QTest::keyClick(bond, Qt::Key_Up);
        // The same check in the other direction, from the bond tab back to the notice tab.
        QCOMPARE(bond->currentIndex(), 0);
        QCOMPARE(notice->currentIndex(), 0);
        QCOMPARE(bondTab(*s)->shownLetter()->company.name, QString("Alpha"));
    }

    // Bringing the bond tab to the front reads the shown customer's record
    // again: a case another desk entered meanwhile is shown.
    void bondTabReloadsWhenBroughtToTheFront() {
        auto s = screen(1);
        searchAndOpen(*s, "Kim");
        auto& u = *s->ui();
        // Moves away from the bond tab, so that the click further down really changes the page.
        u.pcSangse->setCurrentWidget(u.tsHalbu);
        QCOMPARE(bondTab(*s)->caseGrid().cell(1, 1), QString());
        // Written straight to the table, so the screen gets no sign of the new case.
        t->exec("insert into rule.사건 (사업장코드, 고객번호, 채무명의, 사건번호) values ('0001', '1230001', '지급명령', '2024차1')");
        // The tab in the background still shows the old state; only bringing it forward reads
        // again.
        QCOMPARE(bondTab(*s)->caseGrid().cell(1, 1), QString());
        QTabBar* tabs = u.pcSangse->tabBar();
        // Clicks the tab itself at the centre of its rectangle, as a person would.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(u.pcSangse->indexOf(u.tsBond)).center());
        QCOMPARE(u.pcSangse->currentWidget(), u.tsBond);
        QCOMPARE(bondTab(*s)->caseGrid().cell(1, 1), QString("2024차1"));
    }

    // Captions and hints of the screen's buttons and labels.
    void captionsAndHints_data() {
        // Each row names a control, one of its properties and the Korean text expected there. A
        // control with both a caption and a hint has two rows.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("expected");
        QTest::newRow("list print") << "btnCPrint" << QByteArray("text") << "인 쇄";
        QTest::newRow("offsets label") << "lbPrintSet" << QByteArray("text") << "여백설정:";
        QTest::newRow("left offset") << "lbPrintLeft" << QByteArray("text") << "좌측:";
        QTest::newRow("top offset") << "lbPrintTop" << QByteArray("text") << "상단:";
        QTest::newRow("offsets save") << "btnSavePrintSet" << QByteArray("text") << "저 장";
        QTest::newRow("work list save") << "btnSaveShare" << QByteArray("toolTip") << "관리상황을 저장합니다";
        QTest::newRow("work list save caption") << "btnSaveShare" << QByteArray("text") << "관리 저장";
        QTest::newRow("assignment dates") << "btnReLoadBaedang" << QByteArray("toolTip") << "배당일자를 다시 불러들입니다";
        QTest::newRow("assignment dates caption") << "btnReLoadBaedang" << QByteArray("text") << "새로고침";
        QTest::newRow("search") << "cmdSearch" << QByteArray("toolTip") << "신자료 조회";
        QTest::newRow("notice print") << "btnInfoPrint" << QByteArray("text") << "인 쇄";
        QTest::newRow("bond print") << "btnPrintBond" << QByteArray("text") << "인 쇄";
    }
    void captionsAndHints() {
        QFETCH(QString, control);
        QFETCH(QByteArray, property);
        QFETCH(QString, expected);
        auto s = screen(1);
        QWidget* w = s->findChild<QWidget*>(control);
        QVERIFY2(w, qPrintable(control));
        // Reading the property by name lets one test cover texts and hints of any widget class. A
        // misspelt property gives an empty string and fails.
        QCOMPARE(w->property(property.constData()).toString(), expected);
    }

    // A new call and the customer's state in one save; a picked call gets
    // its text rewritten (found by number, date and time); a call deleted
    // from its popup is gone.
    void callsSavedAndRewritten() {
        auto s = screen(1);
        searchAndOpen(*s, "Kim");
        auto& u = *s->ui();
        u.cbUserState->setCurrentIndex(4);
        // The backtick is left out on saving: "no`answer" is stored as "noanswer", as the checks
        // below expect.
        QTest::keyClicks(u.txtCallNY, "no`answer");
        QTest::mouseClick(u.cmdSaveCall, Qt::LeftButton);
        QCOMPARE(one("select 통화결과 from 고객 where 고객번호 = '1230001'"), QString("4"));
        QCOMPARE(one("select count(*) from 통화 where 고객번호 = '1230001'"), QString("2"));
        // The time comes from the clock set in init(), not from the machine.
        QCOMPARE(one("select 통화시간 from 통화 where 통화내용 = 'noanswer'"), QString("10:00"));
        // The new call of 10 June stands above the one of 1 June, so the list runs from the newest
        // down.
        QCOMPARE(s->detail()->calls().cell(1, 3), QString("noanswer"));

        // The view's model does not count the heading: model row 1 is grid row 2, here the older
        // call "hello".
        const QRect old = u.sgCall->visualRect(u.sgCall->model()->index(1, 3));
        QTest::mouseClick(u.sgCall->viewport(), Qt::LeftButton, {}, old.center());
        QCOMPARE(u.txtCallNY->toPlainText(), QString("hello"));
        u.txtCallNY->setPlainText("hello again");
        QTest::mouseClick(u.cmdSaveCall, Qt::LeftButton);
        QCOMPARE(one("select 통화내용 from 통화 where 통화시간 = '09:30'"), QString("hello again"));
        // Still two calls, so the save rewrote the picked one and did not add a third.
        QCOMPARE(one("select count(*) from 통화 where 고객번호 = '1230001'"), QString("2"));

        // Picks the newest call, model row 0, for the popup's delete; the rewritten one moves up
        // to grid row 1.
        const QRect first = u.sgCall->visualRect(u.sgCall->model()->index(0, 3));
        QTest::mouseClick(u.sgCall->viewport(), Qt::LeftButton, {}, first.center());
        s->findChild<QMenu*>("pmCall")->actions().first()->trigger();
        QCOMPARE(one("select count(*) from 통화 where 고객번호 = '1230001'"), QString("1"));
        QCOMPARE(s->detail()->calls().cell(1, 3), QString("hello again"));
    }

    // Entering the seller field lists the agents above "0010" by name; Enter
    // in the list writes the pick, which the search takes as the code.
    void sellerPicker() {
        // Bank has code 0003 and must stay out of the list. Another, with code 0012, sorts before
        // Seller, which leaves two rows in name order.
        t->exec("insert into 담당 (담당코드, 담당명) values ('0003', 'Bank'), ('0012', 'Another')");
        auto s = screen(1);
        auto& u = *s->ui();
        u.txtAgent->setFocus();
        // The list is filled when the field gets the focus, so the test waits for that before
        // looking for the list.
        QVERIFY(QTest::qWaitFor([&] { return u.txtAgent->hasFocus(); }));
        auto* list = s->findChild<QTableView*>("sgAgent");
        QVERIFY(list && list->isVisible());
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->index(0, 0).data().toString(), QString("Another [0012]"));
        // The first Down moves from the field into the list, the second from "Another" to
        // "Seller", and Return takes that row.
        QTest::keyClick(u.txtAgent, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(u.txtAgent->text(), QString("Seller [0011]"));
        QVERIFY(!list->isVisible());
        QTest::mouseClick(u.cmdSearch, Qt::LeftButton);
        // Only Kim has seller code 0011, so one row shows that the search used the code from the
        // brackets.
        QCOMPARE(s->results()->rowCount(), 1);
        QCOMPARE(s->results()->text(0, "고객번호"), QString("1230001"));
    }

    // A long-term non-payer with extra sellers: silver above, red below; the
    // state cell's upper half in the colour of its workplace.
    void resultRowsPainted() {
        // Kimberly already has state 5, the long-term one. With the extra seller flag her row
        // qualifies for both colours and has to be split.
        t->exec("update 고객 set 추가담당 = '1' where 고객번호 = '1230002'");
        auto s = screen(1);
        auto& u = *s->ui();
        u.txtViewCustom->setText("Kim");
        QTest::mouseClick(u.cmdSearch, Qt::LeftButton);
        QCOMPARE(s->results()->text(1, "고객번호"), QString("1230002"));
        const QImage shot = u.cdbgSearchName->viewport()->grab().toImage();
        const QRect cell = u.cdbgSearchName->visualRect(u.cdbgSearchName->model()->index(1, 3));
        // The samples lie 2 pixels inside the cell's left edge and its top or bottom, away from
        // the grid lines and on either side of the split.
        QCOMPARE(QColor(shot.pixel(cell.left() + 2, cell.top() + 2)), QColor(192, 192, 192));
        QCOMPARE(QColor(shot.pixel(cell.left() + 2, cell.bottom() - 2)), QColor(Qt::red));
        // Column 2, the state, has its own painting: the workplace colour above and white below,
        // where the other cell shows silver and red.
        const QRect state = u.cdbgSearchName->visualRect(u.cdbgSearchName->model()->index(1, 2));
        QCOMPARE(QColor(shot.pixel(state.left() + 2, state.top() + 2)), QColor(200, 255, 200));
        QCOMPARE(QColor(shot.pixel(state.left() + 2, state.bottom() - 2)), QColor(Qt::white));
    }

    // Enter in a one-word address line looks up the postal table; Enter in
    // the list fills the line's code, address and area code.
    void postalLookup() {
        // The only postal row, so the first entry in the list is the one expected.
        t->exec("insert into zip.post (zipcode, sido, gugun, dongri, 번지, ddd, addr) values "
                "('100-010', 'Seoul', 'Jung', 'Myeong', '1', '02', 'Seoul Jung Myeong 1')");
        auto s = screen(1);
        searchAndOpen(*s, "Kim");
        auto& u = *s->ui();
        u.txtRegAdd2->setFocus();
        QTest::keyClicks(u.txtRegAdd2, "Myeong");
        QTest::keyClick(u.txtRegAdd2, Qt::Key_Return);
        QVERIFY(s->detail()->zipList()->isVisible());
        QTest::keyClick(s->detail()->zipList(), Qt::Key_Return);
        QCOMPARE(u.txtRegZip2->text(), QString("100-010"));
        QCOMPARE(u.txtRegAdd2->text(), QString("Seoul Jung Myeong 1"));
        QCOMPARE(u.txtRegDDD2->text(), QString("02"));
        QVERIFY(!s->detail()->zipList()->isVisible());
    }

    // A result longer than its first page: the rest comes in while the
    // screen runs; a double click before that still shows the customer (the
    // rest is read first), and the grid ends with every row.
    void longResult() {
        Query ins(t->db());
        // One transaction around all the inserts saves a commit for each of the 700 rows.
        t->db().begin();
        for (int i = 1; i <= 700; ++i)
            ins.sql("insert into 고객 (고객번호, 고객명, 사업장코드, 통화결과) values (:n, :name, '0001', '0')")
                .bind("n", QString("130%1").arg(i, 4, 10, QChar('0')))
                .bind("name", QString("Lee%1").arg(i, 4, 10, QChar('0')))
                .exec();
        t->db().commit();
        auto s = screen(1);
        auto& u = *s->ui();
        u.txtViewCustom->setText("Lee");
        QTest::mouseClick(u.cmdSearch, Qt::LeftButton);
        // Fewer than 700 rows shows that only part of the result is in when the click returns,
        // which the double click below depends on.
        QVERIFY(s->results()->rowCount() < 700);
        const QRect cell = u.cdbgSearchName->visualRect(u.cdbgSearchName->model()->index(0, 2));
        QTest::mouseClick(u.cdbgSearchName->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(u.cdbgSearchName->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(u.txtRegCFNum->text() + u.txtRegCLNum->text(), QString("1300001"));
        // Opening the customer needs the connection, so the rest was read first and the count is
        // now complete.
        QCOMPARE(s->results()->rowCount(), 700);
        // The index starts at 0, so row 699 is the last of the 700.
        QCOMPARE(s->results()->text(699, "고객성명"), QString("Lee0700"));
    }

    // The spin button steps through the shared cursor by number.
    void stepsByNumber() {
        // Declared before the screen, so it is destroyed after it; the screen holds only a pointer
        // to this cursor.
        CustomerCursor byNumber(t->db(), CustomerCursor::ByNumber);
        byNumber.open();
        auto s = screen(1, &byNumber);
        searchAndOpen(*s, "Kim");
        auto& u = *s->ui();
        // The down button goes to the next higher number, from 1230001 to 1230002, and the up
        // button goes back.
        QTest::mouseClick(u.sbCCode->downButton(), Qt::LeftButton);
        QCOMPARE(u.txtRegCFNum->text() + u.txtRegCLNum->text(), QString("1230002"));
        QCOMPARE(u.txtRegCName->text(), QString("Kimberly"));
        QCOMPARE(u.lbRegOffice->text(), QString("0002"));
        QTest::mouseClick(u.sbCCode->upButton(), Qt::LeftButton);
        QCOMPARE(u.txtRegCName->text(), QString("Kim"));
    }

    // ------------------------------------------------------------ pictures
    // The screen after a search over demo data with one customer shown.
    // Every cell of a result row opens its customer: the name and the
    // number (the grid's fixed columns) as well as the cells further right,
    // on a full-HD desktop and on a 1366x768 one.
    void everyCellOpensTheRow_data() {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("where");   // a column of the result
        QTest::addColumn<QString>("number");
        // Two desktop sizes with four cells each make eight rows, and the size is part of each
        // row's name.
        for (const QSize desktop : {QSize(1920, 1080), QSize(1366, 768)}) {
            const QByteArray at = QByteArray::number(desktop.width()) + "x" + QByteArray::number(desktop.height());
            QTest::newRow("name, " + at) << desktop << 1 << "고객성명" << "1230002";
            QTest::newRow("number, " + at) << desktop << 1 << "고객번호" << "1230002";
            QTest::newRow("state, " + at) << desktop << 0 << "상태" << "1230001";
            QTest::newRow("address, " + at) << desktop << 1 << "주소" << "1230002";
        }
    }
    void everyCellOpensTheRow() {
        QFETCH(QSize, desktop);
        QFETCH(int, row);
        QFETCH(QString, where);
        QFETCH(QString, number);
        auto s = screen(1);
        s->resize(desktop);
        auto& u = *s->ui();
        u.txtViewCustom->setText("Kim");
        QTest::mouseClick(u.cmdSearch, Qt::LeftButton);
        QCOMPARE(s->results()->rowCount(), 2);
        // The column is looked up by its name in the result, so the test still holds when columns
        // change places.
        const int column = int(SearchColumns().indexOf(where));
        u.cdbgSearchName->scrollTo(u.cdbgSearchName->model()->index(row, column));
        // Taken after scrollTo, which can move the cell; an earlier rectangle could point at a
        // different column.
        const QRect cell = u.cdbgSearchName->visualRect(u.cdbgSearchName->model()->index(row, column));
        // Guards the clicks below: a point outside the viewport would miss the cell and blame the
        // wrong code.
        QVERIFY(u.cdbgSearchName->viewport()->rect().contains(cell.center()));
        QTest::mouseClick(u.cdbgSearchName->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(u.cdbgSearchName->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(u.txtRegCFNum->text() + u.txtRegCLNum->text(), number);
        // The opened row has to be the current one as well, even when the click hit a fixed
        // column.
        QCOMPARE(u.cdbgSearchName->currentIndex().row(), row);
    }

    void screenshots() {
        // Pictures are taken only when the variable names a folder; otherwise the test is skipped.
        const QString dir = qEnvironmentVariable("VAVE_SCREENSHOTS");
        if (dir.isEmpty())
            QSKIP("set VAVE_SCREENSHOTS to a folder to take the pictures");
        // Removes the rows that init() has just put in, so that the picture holds demo customers
        // only.
        t->clearAll();
        SetClockForTests({});
        DemoOptions o;
        o.customers = 60;
        GenerateDemoData(t->db(), o);
        // Some long-term non-payers and some customers with extra sellers.
        t->exec("update 고객 set 통화결과 = '5' where 고객번호 in (select 고객번호 from 고객 where 잔액 > 0 "
                "order by 고객번호 limit 6)");
        t->exec("insert into 추가담당 (사업장코드, 고객번호, 담당코드) select 사업장코드, 고객번호, 판매자코드 "
                "from 고객 where 고객번호 in (select 고객번호 from 고객 order by 고객명 limit 8 offset 2)");
        // The flag on the customer is set from the table filled just above, so that the two agree.
        t->exec("update 고객 set 추가담당 = '1' where 고객번호 in (select 고객번호 from 추가담당)");
        auto s = screen(1);
        s->resize(1920, 1080);
        QTest::mouseClick(s->ui()->cmdSearch, Qt::LeftButton);
        Query q(t->db());
        // Picks a customer who has paid a part, still owes something and has instalments, so the
        // amounts and the schedule in the picture are not empty.
        q.sql("select 고객번호 from 고객 c where 수금액 > 0 and 잔액 > 0 and exists "
              "(select 1 from 고객할부 h where h.고객번호 = c.고객번호) order by 고객명").open();
        QVERIFY(q.first());
        const QString number = q.text(0);
        // The query's number is looked up in the grid, because the grid opens a customer by its
        // row.
        for (int r = 0; r < s->results()->rowCount(); ++r)
            if (s->results()->text(r, "고객번호") == number)
                s->ui()->cdbgSearchName->setCurrentIndex(s->ui()->cdbgSearchName->model()->index(r, 2));
        s->cdbgSearchNameDblClick();
        // Lets pending events and painting finish before the grab.
        QTest::qWait(100);
        QVERIFY(s->grab().save(dir + "/inquiry_1920x1080.png"));
    }
};

QTEST_MAIN(TestViewCustomScreen)
#include "inquiry/ui/tests/test_view_custom_screen.moc"
