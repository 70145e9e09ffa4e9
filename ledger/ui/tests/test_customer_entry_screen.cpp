// The customer entry screen, driven through its widgets offscreen against a
// seeded database.
#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "ledger/schedule_grid.h"
#include "ledger/tests/grid_fit.h"
#include "ledger/ui/customer_entry_screen.h"
#include "ledger/ui/tests/customer_screen_open.h"
#include "testing/test_database.h"
#include "tools/demo-data/demo_data.h"
#include "ui_customer_entry_screen.h"
#include "widgets/check_box_grid.h"
#include "widgets/msgbox.h"
#include "widgets/text_grid_model.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

// Korean text reaches a widget as a committed input-method string.
void typeKorean(QWidget* w, const QString& text) {
    // QTest::keyClicks builds key events from Latin-1 characters, so Hangul cannot be typed with
    // it. sendEvent is synchronous, so the text has reached the widget when this returns and
    // callers can check it straight away.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

}  // namespace

// Each test seeds the database, opens its own screen, works it with key and mouse events, and then
// reads the result from the widgets, the screen's grids, the stored rows or the list of message
// boxes. The database, the two cursors and the global ZRSys->Dlg are shared by all tests, so
// init() empties the tables and the box list before each one. Seed before calling open(), because
// that is where the cursors are opened.
class TestCustomerEntryScreen : public QObject {
    Q_OBJECT

    TestDatabase tdb;
    // The cursors are built from tdb.db(), so tdb has to stay declared above them. Members are
    // destroyed in reverse order, which also keeps the database alive until both cursors are gone.
    CustomerCursor qryCode{tdb.db(), CustomerCursor::ByNumber};
    CustomerCursor qryName{tdb.db(), CustomerCursor::ByName};

    // Returns a shown, active screen that the test owns; the screen is destroyed when the test's
    // pointer goes out of scope. Grade 1 is the default because gradeRights() expects every right
    // checked there for it.
    std::unique_ptr<TfrmRNCustom> open(int grade = 1) {
        auto s = MakeCustomerScreen(tdb.db(), qryCode, qryName, grade);
        s->show();
        QApplication::setActiveWindow(s.get());
        // QVERIFY expands to a bare return, which does not compile in a function that returns a
        // pointer, hence the lambda. A failed wait is recorded but leaves only the lambda, so the
        // screen is still returned. The wait matters because QApplication::focusWidget(), which
        // many tests compare, is null while no window of the program is active.
        [&] { QVERIFY(QTest::qWaitForWindowActive(s.get())); }();
        return s;
    }

    // The screen maximised on the desktops clerks have.
    static void desktops() {
        // Shared by the _data slots of the tests that depend on the screen size. The column name
        // has to match the variable in their QFETCH(QSize, desktop).
        QTest::addColumn<QSize>("desktop");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1366x768") << QSize(1366, 768);
    }

    // Types into a grid cell through its editor and confirms with Enter.
    void typeInCell(QTableView* view, const QModelIndex& index, const QString& text) {
        // Focus and current cell are set before edit(), because the editor is found below as the
        // widget that has the focus. A cell that opens no line edit gives a null cast and fails
        // the check. That check returns from this helper only, so the calling test runs on.
        view->setFocus();
        view->setCurrentIndex(index);
        view->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY2(editor, "no cell editor");
        editor->selectAll();
        // keyClicks with an empty string presses nothing, and Enter would then confirm the old
        // text. Delete removes the selection made just above, so an empty text really empties the
        // cell.
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The standard item delegate commits an editor on Return through a queued call, not inside
        // the key event. Running the event loop here lets the commit, and work queued behind it,
        // happen before the caller looks. Results that may take longer are awaited with
        // QTRY_COMPARE in the tests.
        QTest::qWait(0);
        QCoreApplication::processEvents();
    }
    // Takes the column first and then the row, the reverse of typeInSchedule(): typeInSheet(s, 6,
    // 0, ...) is column 6, row 0, which is 총금액.
    void typeInSheet(TfrmRNCustom& s, int column, int row, const QString& text) {
        typeInCell(s.ui()->sgUserNY, s.sheetModel()->index(row, column), text);
    }
    // Row numbers here are those of schedule(), where row 0 is the heading and row 3 is instalment
    // 3. cellIndex() takes the same numbers, although the model behind the view has no heading
    // row.
    void typeInSchedule(TfrmRNCustom& s, int row, int column, const QString& text) {
        typeInCell(s.ui()->sgHalbu, s.halbuModel()->cellIndex(row, column), text);
    }

    // A customer with 12 lines of 100,000 from 2025-01-10, lines 1 and 2 paid.
    void addScheduledCustomer(const QString& number) {
        // The amounts agree with the lines added below: 1,300,000 less 100,000 down is 12 times
        // 100,000, and 200,000 collected leaves a balance of 1,000,000. Change one and the totals
        // expected by the collection tests change too. The number is stored as seven digits
        // without the hyphen that ShowCustomer() is given.
        tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 총금액, 계약금, 개월, 월정액, 월정액2, 수금액, 할인액, "
                 "잔액, 추가, 반반입액, 수금일, 접수일) values ('0002', :p0, '김할부', 1300000, 100000, 12, 100000, 0, "
                 "200000, 0, 1000000, 0, 0, :p1, :p1)",
                 {number, QDate(2025, 1, 10)});
        for (int n = 1; n <= 12; ++n) {
            const bool paid = n <= 2;
            tdb.exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부일자, 정리일자, 납부금액, 할인, "
                     "추가, 수금자코드, 납부, 마감, 수수료) values ('0002', :p0, :p1, :p2, 100000, :p3, :p3, :p4, 0, 0, "
                     "'', :p5, false, 0)",
                     {number, n, MonthsAfter(QDate(2025, 1, 10), n - 1),
                      paid ? DateParam(MonthsAfter(QDate(2025, 1, 12), n - 1)) : DateParam(QString()),
                      paid ? 100000 : 0, paid});
        }
    }

private slots:
    // Runs once, before the first test. The clock and the answerer set here stay in force for all
    // tests, so a test that replaces either has to put it back.
    void initTestCase() {
        qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8());
        // A fixed today makes dates filled in by the screen predictable:
        // collectionOnLine3SavedWithF4() expects 2025-06-20 in the schedule.
        SetClockForTests(QDateTime(QDate(2025, 6, 20), QTime(10, 0)));
        // Boxes are answered by this function instead of waiting for a click: Yes where the box
        // offers it, otherwise Ok. Questions are therefore answered in favour of going on, and
        // tests check through shown() which boxes came up.
        ZRSys->Dlg->setAnswerer([](const ShownBox& b) {
            return b.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
    }

    // Runs before each test and before each data row of a test. Emptying the box list lets tests
    // compare shown().size() with absolute numbers.
    void init() {
        tdb.clearAll();
        ZRSys->Dlg->clearShown();
        // The codes matter. The seller list leaves out 0001 and shows the two agents above 0004,
        // and 박 matches one name only. Another agent here changes the row counts in
        // sheetPickLists().
        tdb.exec("insert into 담당 (담당코드, 담당명, 전화) values ('0001', '지로', ''), ('0005', '김영업', '010-1'), "
                 "('0007', '박수금', '010-3')");
        // Office 0002 is the one the screen is opened for. Office 0001 exists so that
        // loadFullThenBare() can load a customer belonging to another office.
        tdb.exec("insert into 자사 (업체명, 대표자, 주소, 우편번호, DDD, 전화, 사업장코드) values "
                 "('구회사', '갑', '서울', '100-100', '02', '111', '0001'), ('새회사', '을', '서울', '100-200', '02', '222', '0002')");
    }

    // ------------------------------------------------------------ numbers
    void proposal_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("no number under the prefix") << QStringList{"1230001"} << "987" << "0001";
        QTest::newRow("0001 → 0002") << QStringList{"1230001"} << "123" << "0002";
        // The proposal is the highest stored number plus one; the gap from 0003 to 0009 is not
        // filled.
        QTest::newRow("0001, 0002, 0010 → 0011") << QStringList{"1230001", "1230002", "1230010"} << "123" << "0011";
        // After 9999 there is no four-digit number left. The empty expected value also tells
        // proposal() to look for the message instead of a free number.
        QTest::newRow("9999: empty, one message") << QStringList{"1239999"} << "123" << "";
    }
    void proposal() {
        QFETCH(QStringList, stored);
        QFETCH(QString, prefix);
        QFETCH(QString, proposed);
        for (const QString& n : stored)
            tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 총금액) values ('0002', :p0, '기존', 500000)", {n});
        auto s = open();
        // No Enter is pressed: the proposal has to appear from typing the three digits alone.
        QTest::keyClicks(s->ui()->txtRegCFNum, prefix);
        QCOMPARE(s->ui()->txtRegCLNum->text(), proposed);
        const int boxes = int(ZRSys->Dlg->shown().size());
        // The box count is compared before first() is read, so that a missing box fails the test
        // instead of reading an empty list.
        if (proposed.isEmpty()) {
            QCOMPARE(boxes, 1);
            QCOMPARE(ZRSys->Dlg->shown().first().text, QString("고객번호 앞 3자리의 숫자를 다른 것으로 바꾸십시오"));
            QCOMPARE(ZRSys->Dlg->shown().first().caption, QString("고객번호 초과"));
        } else {
            QCOMPARE(boxes, 0);
            QVERIFY(s->ui()->btnSave->isEnabled());    // a free number: a new customer
            QVERIFY(!s->ui()->btnDel->isEnabled());
        }
    }

    void numberSearchListsEachCustomerOnce() {
        // The names run against the numbers (1230002 is 가, 1230001 is 나), which shows that the
        // list is sorted by name. 1240001 has another prefix and must not appear. The resident
        // numbers, one with 13 digits, one with 6 and one empty, exercise the formatting.
        tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 주민번호, 총금액) values ('0002', '1230001', '나', "
                 "'8501011234567', 100), ('0002', '1230002', '가', '850101', 100), ('0002', '1240001', '다', '', 100)");
        auto s = open();
        s->ui()->txtRegCFNum->setText("123");
        s->ui()->txtRegCFNum->setFocus();
        QTest::keyClick(s->ui()->txtRegCFNum, Qt::Key_Return);
        const TextGrid& g = s->numberSearchRows();
        // The heading plus the two customers under 123.
        QCOMPARE(g.rowCount(), 3);
        QCOMPARE(g.cell(1, 2), QString("가"));
        // Six digits are shown as stored; the 13 digits of the other customer get a hyphen after
        // the sixth.
        QCOMPARE(g.cell(1, 3), QString("850101"));
        QCOMPARE(g.cell(2, 1), QString("123-0001"));
        QCOMPARE(g.cell(2, 3), QString("850101-1234567"));
        QVERIFY(s->numberSearchList()->isVisible());
        // Enter on a row loads that customer.
        s->numberSearchList()->setCurrentIndex(s->numberSearchList()->model()->index(1, 1));
        // The view's model has no heading row, so its row 1 is row 2 of numberSearchRows(), the
        // customer 나.
        QTest::keyClick(s->numberSearchList(), Qt::Key_Return);
        QCOMPARE(s->ui()->txtRegCName->text(), QString("나"));
        QVERIFY(!s->numberSearchList()->isVisible());
    }

    // ------------------------------------------------------------ resident number
    void residentNumberOnScreen() {
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        u.txtRegFZumin->setFocus();
        // The sixth digit fills the front half, and the focus has to move to the back half by
        // itself.
        QTest::keyClicks(u.txtRegFZumin, "850315");
        QCOMPARE(QApplication::focusWidget(), u.txtRegLZumin);
        // Under the standard rule the first twelve digits are weighted 2 to 9 and then 2 to 5.
        // Here they add up to 132, which leaves 0 modulo 11; 11 - 0 = 11, whose last digit 1 is
        // the check digit. The 3 typed here is therefore wrong, and the number ending in 1 further
        // down is right. The check runs on the seventh digit, without Enter.
        QTest::keyClicks(u.txtRegLZumin, "1082033");     // wrong check digit
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QCOMPARE(ZRSys->Dlg->shown().first().text, QString("주민등록번호가 잘못되었습니다."));
        QCOMPARE(QApplication::focusWidget(), u.txtRegFZumin);
        // Enter in the wrong back half: back to the front, no message.
        u.txtRegLZumin->setFocus();
        QTest::keyClick(u.txtRegLZumin, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), u.txtRegFZumin);
        // Still the one box from typing the number: Enter sends the focus back without asking
        // again.
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        // A right number moves on to the first address line.
        u.txtRegLZumin->clear();
        u.txtRegLZumin->setFocus();
        // The field was cleared first, so these seven digits are a fresh entry and not an attempt
        // to type into a full field.
        QTest::keyClicks(u.txtRegLZumin, "1082031");
        QCOMPARE(QApplication::focusWidget(), u.txtRegAdd1);
        // A month of 13 in the front half warns and keeps the focus.
        u.txtRegFZumin->setText("851301");
        u.txtRegFZumin->setFocus();
        QTest::keyClick(u.txtRegFZumin, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), u.txtRegFZumin);
        QVERIFY(ZRSys->Dlg->shown().last().text.contains("잘못된 월(月)"));
    }

    // The wrong-number box comes once per change of the back half: not again
    // for a key pressed elsewhere whose release lands there (Tab from the
    // front half), nor for keys that change nothing (ctrl+a, arrows).
    void residentWarningOncePerChange_data() { desktops(); }
    void residentWarningOncePerChange() {
        QFETCH(QSize, desktop);
        auto s = open();
        s->resize(desktop);
        Ui::TfrmRNCustom& u = *s->ui();
        u.txtRegFZumin->setFocus();
        QTest::keyClicks(u.txtRegFZumin, "850315");
        QCOMPARE(QApplication::focusWidget(), u.txtRegLZumin);
        QTest::keyClicks(u.txtRegLZumin, "1082033");
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QCOMPARE(QApplication::focusWidget(), u.txtRegFZumin);
        // The whole front half is selected, so the next digit typed replaces it.
        QCOMPARE(u.txtRegFZumin->selectedText(), QString("850315"));
        // Press and release are sent to different fields on purpose. With a real Tab the focus
        // moves on the press, so the release arrives at the back half, which still holds the wrong
        // number. A check made on any key release there would warn a second time.
        QTest::keyPress(u.txtRegFZumin, Qt::Key_Tab);
        u.txtRegLZumin->setFocus();
        QTest::keyRelease(u.txtRegLZumin, Qt::Key_Tab);
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        u.txtRegLZumin->setFocus();
        QTest::keyClick(u.txtRegLZumin, Qt::Key_A, Qt::ControlModifier);
        // Left also drops the selection made by ctrl+a. Without it the 9 below would replace the
        // selected text, which is a change, instead of being turned away by the full field.
        QTest::keyClick(u.txtRegLZumin, Qt::Key_Left);
        QTest::keyClick(u.txtRegLZumin, Qt::Key_9);   // full: nothing changes
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        // Another wrong seventh digit is a change: the box once more.
        u.txtRegLZumin->setFocus();
        u.txtRegLZumin->setCursorPosition(7);
        // Removing the seventh digit leaves six, which brings no box. The 4 completes the number
        // again, still wrong because the check digit is 1, so the count goes from 1 to 2.
        QTest::keyClick(u.txtRegLZumin, Qt::Key_Backspace);
        QTest::keyClick(u.txtRegLZumin, Qt::Key_4);
        QCOMPARE(u.txtRegLZumin->text(), QString("1082034"));
        QCOMPARE(ZRSys->Dlg->shown().size(), 2);
    }

    // ------------------------------------------------------------ postal search
    void postalSearchFillsLine() {
        // The search text below is only the beginning of the place name 역삼동, and one matching row
        // is enough for the list to open.
        tdb.exec("insert into zip.post (zipcode, sido, gugun, dongri, 번지, ddd, addr) values "
                 "('135-080', '서울', '강남구', '역삼동', '1~100', '02', '서울 강남구 역삼동 1~100')");
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        u.txtRegAdd2->setFocus();
        typeKorean(u.txtRegAdd2, "역삼");
        QCOMPARE(u.txtRegAdd2->text(), QString("역삼"));
        QTest::keyClick(u.txtRegAdd2, Qt::Key_Return);
        QVERIFY(s->zipPickList()->isVisible());
        // AddressLine holds the address line that opened the list. The pick then fills the postal
        // code, address and dialling code fields of that same line.
        QCOMPARE(s->AddressLine, 2);
        QTest::keyClick(s->zipPickList(), Qt::Key_Return);
        QCOMPARE(u.txtRegZip2->text(), QString("135-080"));
        QCOMPARE(u.txtRegAdd2->text(), QString("서울 강남구 역삼동 1~100"));
        QCOMPARE(u.txtRegDDD2->text(), QString("02"));
        // The cursor stands at the end, so further typing continues the address instead of
        // splitting it.
        QCOMPARE(u.txtRegAdd2->cursorPosition(), u.txtRegAdd2->text().size());
        QVERIFY(!s->zipPickList()->isVisible());
        // No match: straight to the telephone field; a postal code present: the same.
        u.txtRegAdd3->setFocus();
        // The seeded table has no such place, so Enter opens no list and moves on within the same
        // address line, to its own telephone field.
        typeKorean(u.txtRegAdd3, "없는동");
        QTest::keyClick(u.txtRegAdd3, Qt::Key_Return);
        QVERIFY(!s->zipPickList()->isVisible());
        QCOMPARE(QApplication::focusWidget(), u.txtRegTel3);
    }

    // ------------------------------------------------------------ loading
    void loadFullThenBare() {
        // Loads a customer with data in every part checked, then one with almost none, on the same
        // screen. Anything the second load does not reset shows up as a leftover of the first.
        addScheduledCustomer("1230001");
        // These columns are set for the first customer and not given for the second, so the second
        // half of the test can tell a cleared widget from one that was never filled.
        tdb.exec("update 고객 set 보류 = '11', 삐삐 = '010-9', 업무처리 = '4', 신용조회 = true, 참고 = '메모' "
                 "where 고객번호 = '1230001'");
        tdb.exec("insert into 추가품목 (고객번호, 품목명, 품명코드, 사업장코드) values ('1230001', '비데', 'P2', '0002')");
        tdb.exec("insert into 추가담당 (사업장코드, 고객번호, 담당코드) values ('0002', '1230001', '0005')");
        tdb.exec("insert into 통화 (사업장코드, 고객번호, 통화날자, 통화시간, 통화내용) values ('0002', '1230001', :p0, '09:00', '약속')",
                 {QDate(2025, 5, 1)});
        tdb.exec("insert into 사은품 (고객번호, 발송일, 품목, 수량, 사업장코드) values ('1230001', :p0, '수건', 1, '0002')",
                 {QDate(2025, 5, 2)});
        tdb.exec("insert into 상황 (사업장코드, 고객번호, 작업일, 작업상황) values ('0002', '1230001', :p0, '독촉')",
                 {QDate(2025, 5, 3)});
        // Belongs to office 0001 while the session is for 0002: loading by number still finds it,
        // and the office label follows the customer.
        tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 총금액, 보류) values ('0001', '1230002', '빈고객', 0, '')");
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        s->ShowCustomer("123-0001");
        QCOMPARE(u.txtRegCName->text(), QString("김할부"));
        // The heading row and 12 instalments.
        QCOMPARE(s->schedule().rowCount(), 13);
        QVERIFY(u.cbDC->isChecked() && u.cbNew->isChecked() && u.cbCredit->isChecked());
        QCOMPARE(s->cbJepum->count(), 1);
        QCOMPARE(s->cbAgent->count(), 1);
        QCOMPARE(s->calls().rowCount(), 2);
        QCOMPARE(s->presents().rowCount(), 2);
        QCOMPARE(s->statusBoard().cell(1, 2), QString("독촉"));
        QCOMPARE(u.lbRegOffice->text(), QString("0002"));
        // A loaded customer can be deleted but not saved as new, the opposite of the state after a
        // free number in proposal().
        QVERIFY(!u.btnSave->isEnabled());
        QVERIFY(u.btnDel->isEnabled());

        s->ShowCustomer("123-0002");
        QCOMPARE(u.txtRegCName->text(), QString("빈고객"));
        // An empty grid keeps its heading and one blank row, so the count is 2 and not 1. The
        // calls grid below also has 2 rows in both cases, so its row is compared cell by cell.
        QCOMPARE(s->schedule().rowCount(), 2);
        for (int c = 0; c < 13; ++c)
            QCOMPARE(s->schedule().cell(1, c), QString());
        QVERIFY(!u.cbDC->isChecked() && !u.cbNew->isChecked() && !u.cbCredit->isChecked());
        QCOMPARE(u.txtRegCP2->text(), QString());
        QCOMPARE(u.cbDoWork->currentIndex(), 0);
        QCOMPARE(u.txtRef->toPlainText(), QString());
        QCOMPARE(s->cbJepum->count(), 0);
        QCOMPARE(s->cbAgent->count(), 0);
        QCOMPARE(s->calls().rowCount(), 2);
        QCOMPARE(s->calls().row(1), QStringList(6, QString()));
        QCOMPARE(s->presents().row(1), QStringList(5, QString()));
        QCOMPARE(s->statusBoard().row(1), QStringList(3, QString()));
        QCOMPARE(u.lbRegOffice->text(), QString("0001"));
        // Clearing after a load leaves nothing of it either.
        s->ShowCustomer("123-0001");
        // The full customer is loaded again first, so that clearing has something to remove.
        s->ActNewExecute();
        QCOMPARE(u.txtRegCName->text(), QString());
        QCOMPARE(s->schedule().rowCount(), 2);
        QCOMPARE(s->sheet().text(sheet::Total), QString());
        QVERIFY(!u.cbDC->isChecked());
    }

    void steppingThroughCursors() {
        // The number is used as the name as well, so the name field tells which customer a step
        // has loaded. The rows are in place before open() opens the cursors.
        for (const char* n : {"1230001", "1230002", "1230003"})
            tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 총금액) values ('0002', :p0, :p0, 100)", {QString(n)});
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        // The lower button steps to the next higher number, the upper one to the one before.
        QTest::mouseClick(u.sbCCode->findChild<QWidget*>("down"), Qt::LeftButton);
        QCOMPARE(u.txtRegCName->text(), QString());      // both fields empty: nothing
        s->ShowCustomer("123-0002");
        QTest::mouseClick(u.sbCCode->findChild<QWidget*>("down"), Qt::LeftButton);
        QCOMPARE(u.txtRegCName->text(), QString("1230003"));
        QTest::mouseClick(u.sbCCode->findChild<QWidget*>("down"), Qt::LeftButton);
        QCOMPARE(u.txtRegCName->text(), QString("1230003"));   // the last stays
        QTest::mouseClick(u.sbCCode->findChild<QWidget*>("up"), Qt::LeftButton);
        QCOMPARE(u.txtRegCName->text(), QString("1230002"));
    }

    // ------------------------------------------------------------ contract sheet
    void contractSheetPrincipal() {
        auto s = open();
        // 초기할인 and 계약금 typed (not yet confirmed), then 총금액 with Enter.
        QVERIFY(s->sheetModel()->setData(s->sheetModel()->index(1, 6), "50000", Qt::EditRole));
        QVERIFY(s->sheetModel()->setData(s->sheetModel()->index(2, 6), "100000", Qt::EditRole));
        // Column 6 holds 총금액, 초기할인 and 계약금 in rows 0, 1 and 2. setData() above only stored raw
        // text in rows 1 and 2. Confirming row 0 has to take them in: 1,000,000 - 50,000 - 100,000
        // = 850,000, and both texts come out with thousands separators.
        typeInSheet(*s, 6, 0, "1000000");
        QTRY_COMPARE(s->sheet().text(sheet::Principal), Won(850000).padded(14));
        // The stored text is padded on the left to 14 characters, seven blanks and seven for the
        // amount. Comparisons elsewhere trim or parse such texts for this reason.
        QCOMPARE(s->sheet().text(sheet::Principal), QString("       850,000"));
        QCOMPARE(s->sheet().text(sheet::Balance), QString("       850,000"));
        QCOMPARE(s->sheet().text(sheet::LumpSum).trimmed(), QString("850,000"));
        // The cursor moved down after each confirmation.
        QCOMPARE(s->sheet().text(sheet::InitialDiscount), QString("50,000"));
        QCOMPARE(s->sheet().text(sheet::DownPayment), QString("100,000"));
        QCOMPARE(s->ui()->sgUserNY->currentIndex(), s->sheetModel()->index(1, 6));
    }

    void scheduleFromCollectionDay() {
        auto s = open();
        typeInSheet(*s, 6, 0, "1000000");
        // Each entry is awaited before the next one is typed, because the next one builds on its
        // result.
        QTRY_COMPARE(s->sheet().text(sheet::Total), QString("1,000,000"));
        typeInSheet(*s, 6, 4, "12");
        QTRY_COMPARE(s->sheet().text(sheet::Months), QString("12"));
        typeInSheet(*s, 1, 2, "20250310");
        QTRY_COMPARE(s->schedule().rowCount(), 13);
        const TextGrid& g = s->schedule();
        QCOMPARE(g.cell(1, 1), QString("2025-03-10"));
        QCOMPARE(g.cell(12, 1), QString("2026-02-10"));
        QCOMPARE(g.cell(1, 2), QString("83,300"));
        QCOMPARE(g.cell(12, 0), QString("12"));
        QCOMPARE(s->sheet().text(sheet::CollectionDay), QString("2025-03-10"));
        QCOMPARE(s->sheet().text(sheet::Monthly), QString("83,300"));
        qint64 sum = 0;
        for (int r = 1; r <= 12; ++r)
            sum += Won::Parse(g.cell(r, 2), Won::Empty::Zero).value().value();
        QCOMPARE(sum, 1000000);       // the last line takes the rest
        // The model counts instalments only, while schedule() counts its heading row too.
        QCOMPARE(s->halbuModel()->rowCount(), 12);
    }

    // The sheet in its own order (수금일 before 할부개월): Enter on the months
    // spreads the schedule, puts the cursor on 월정액 and hands over to "저 장".
    void monthsAfterCollectionDay() {
        auto s = open();
        typeInSheet(*s, 6, 0, "1000000");
        QTRY_COMPARE(s->sheet().text(sheet::Total), QString("1,000,000"));
        // Here the day is entered while the number of months is still missing; the schedule is
        // awaited only after the months are typed.
        typeInSheet(*s, 1, 2, "20250310");
        QTRY_COMPARE(s->sheet().text(sheet::CollectionDay), QString("2025-03-10"));
        typeInSheet(*s, 6, 4, "12");
        QTRY_COMPARE(s->schedule().rowCount(), 13);
        QCOMPARE(s->schedule().cell(12, 1), QString("2026-02-10"));
        QCOMPARE(ZRSys->Dlg->shown().size(), 0);
        // The sheet's current cell and the keyboard focus are two separate things here: the cell
        // stays on row 5 of column 6 while the focus goes on to the button.
        QCOMPARE(s->ui()->sgUserNY->currentIndex(), s->sheetModel()->index(5, 6));
        QTRY_COMPARE(QApplication::focusWidget(), s->ui()->btnSave);
    }

    void sheetPickLists() {
        // The price and the lump sum differ, so the checks below can tell which of the two ended
        // up in which sheet cell.
        tdb.exec("insert into 품목 (품명코드, 품목명, 금액, 일시금액, 제조회사) values ('P1', '정수기', 1200000, 1000000, '한결')");
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        QTableView* sheetView = u.sgUserNY;
        // Enter on the empty product cell: the product list; Enter takes the product.
        sheetView->setFocus();
        sheetView->setCurrentIndex(s->sheetModel()->index(3, 3));
        QTest::keyClick(sheetView, Qt::Key_Return);
        QVERIFY(s->productPickList()->isVisible());
        // Opened from the sheet, the list pads the price to 10 characters, one blank before the
        // nine of 1,200,000.
        QCOMPARE(s->productList().cell(1, 2), Won(1200000).padded(10));
        QCOMPARE(ClippedCells(s->productPickList()), QStringList());
        QTest::keyClick(s->productPickList(), Qt::Key_Return);
        QCOMPARE(s->sheet().text(sheet::ProductName), QString("정수기"));
        QCOMPARE(s->sheet().text(sheet::ProductCode), QString("P1"));
        QCOMPARE(s->sheet().text(sheet::Total), QString("1,200,000"));
        QCOMPARE(s->sheet().text(sheet::LumpSum), QString("1,000,000"));
        QCOMPARE(QApplication::focusWidget(), u.btnAddJepum);
        // The same product as an additional product adds its amounts.
        QTest::mouseClick(u.btnAddJepum, Qt::LeftButton);
        // PickTarget remembers which field asked for the list. The same list serves the sheet and
        // the combo, and this value decides where the chosen row goes.
        QVERIFY(s->PickTarget == PickTarget::ExtraProduct);
        QTest::keyClick(s->cbJepum, Qt::Key_Return);
        QVERIFY(s->productPickList()->isVisible());
        QCOMPARE(s->productList().cell(1, 2), QString("1,200,000"));   // unpadded from the combo
        QTest::keyClick(s->productPickList(), Qt::Key_Return);
        QCOMPARE(s->cbJepum->count(), 1);
        // Name and code of an additional product sit in two combos at the same index, so the two
        // have to be filled together.
        QCOMPARE(u.cbJepumCode->itemText(0), QString("P1"));
        // Extra products are added to the sheet and do not replace its amounts: 1,200,000 twice
        // for the total and 1,000,000 twice for the lump sum.
        QCOMPARE(s->sheet().text(sheet::Total), QString("2,400,000"));
        QCOMPARE(s->sheet().text(sheet::LumpSum), QString("2,000,000"));
        // Enter on the seller cell: agents above 0004 only.
        sheetView->setFocus();
        sheetView->setCurrentIndex(s->sheetModel()->index(0, 3));
        QTest::keyClick(sheetView, Qt::Key_Return);
        QVERIFY(s->agentPickList()->isVisible());
        // Three agents are seeded; 0001 is left out.
        QCOMPARE(s->agentPickList()->model()->rowCount(), 2);
        QTest::keyClick(s->agentPickList(), Qt::Key_Return);
        QCOMPARE(s->sheet().text(sheet::SellerName), QString("김영업"));
        QCOMPARE(s->sheet().text(sheet::SellerCode), QString("0005"));
        QVERIFY(!s->agentPickList()->isVisible());
        // Typing a name in the seller cell lists the agents of that name.
        sheetView->setFocus();
        sheetView->setCurrentIndex(s->sheetModel()->index(0, 3));
        sheetView->edit(s->sheetModel()->index(0, 3));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->clear();
        // The text is put into the open editor and never confirmed: the list has to open and
        // narrow down while the name is being typed.
        typeKorean(editor, "박");
        QVERIFY(s->agentPickList()->isVisible());
        QCOMPARE(s->agentPickList()->model()->rowCount(), 1);
        QCOMPARE(s->agentPickList()->model()->index(0, 1).data().toString(), QString("박수금"));
    }

    // Each list hands the focus back to where it was opened from.
    void pickListsReturnWhereOpened() {
        tdb.exec("insert into 품목 (품명코드, 품목명, 금액, 일시금액, 제조회사) values ('P1', '정수기', 1200000, 1000000, '한결')");
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        QTableView* sheetView = u.sgUserNY;
        // Up on the first seller of the list opened from the extra-seller combo: back to the combo.
        s->cbAgent->setFocus();
        QTest::keyClick(s->cbAgent, Qt::Key_Return);
        QVERIFY(s->agentPickList()->isVisible());
        QCOMPARE(QApplication::focusWidget(), s->agentPickList());
        QVERIFY(s->PickTarget == PickTarget::ExtraSeller);
        // Up on the first row has nowhere to go within the list, so it closes the list without a
        // choice.
        QTest::keyClick(s->agentPickList(), Qt::Key_Up);
        QVERIFY(!s->agentPickList()->isVisible());
        QCOMPARE(QApplication::focusWidget(), s->cbAgent);
        // From the seller cell: back to that cell.
        sheetView->setFocus();
        sheetView->setCurrentIndex(s->sheetModel()->index(0, 3));
        QTest::keyClick(sheetView, Qt::Key_Return);
        QVERIFY(s->PickTarget == PickTarget::Seller);
        QTest::keyClick(s->agentPickList(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), sheetView);
        QCOMPARE(sheetView->currentIndex(), s->sheetModel()->index(0, 3));
        // Down in the product combo changes nothing; Esc goes to 총금액.
        s->cbJepum->setFocus();
        QTest::keyClick(s->cbJepum, Qt::Key_Down);
        // The combo is still empty, so its index has to stay at -1, with nothing selected.
        QCOMPARE(s->cbJepum->currentIndex(), -1);
        QTest::keyClick(s->cbJepum, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), sheetView);
        QCOMPARE(sheetView->currentIndex(), s->sheetModel()->index(0, 6));
        // Up on the product list opened from the combo: back to the combo.
        s->cbJepum->setFocus();
        QTest::keyClick(s->cbJepum, Qt::Key_Return);
        QVERIFY(s->productPickList()->isVisible());
        QTest::keyClick(s->productPickList(), Qt::Key_Up);
        QVERIFY(!s->productPickList()->isVisible());
        QCOMPARE(QApplication::focusWidget(), s->cbJepum);
        // Up on the first row of the number search: the sequence field, emptied.
        tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 총금액) values ('0002', '1230001', '나', 100)");
        u.txtRegCFNum->setText("123");
        u.txtRegCFNum->setFocus();
        // The customer was added after the screen opened, so the search has to find rows that came
        // later than the cursors.
        QTest::keyClick(u.txtRegCFNum, Qt::Key_Return);
        QVERIFY(s->numberSearchList()->isVisible());
        QTest::keyClick(s->numberSearchList(), Qt::Key_Up);
        QVERIFY(!s->numberSearchList()->isVisible());
        QCOMPARE(QApplication::focusWidget(), u.txtRegCLNum);
        QCOMPARE(u.txtRegCLNum->text(), QString());
    }

    // A refused amount in the schedule: after its box (a real one, closed
    // with its button) the focus is back in the schedule on the cell that
    // was refused, and keys reach the grid again without a click.
    void scheduleAmountErrorKeepsTheFocus_data() { desktops(); }
    void scheduleAmountErrorKeepsTheFocus() {
        QFETCH(QSize, desktop);
        addScheduledCustomer("1230001");
        auto s = open();
        s->resize(desktop);
        Ui::TfrmRNCustom& u = *s->ui();
        s->ShowCustomer("123-0001");
        // Without an answerer, and with offscreen modal boxes switched on, a real box runs its own
        // event loop and waits for a click. That is what takes the focus away from the grid.
        ZRSys->Dlg->setAnswerer({});
        ZRSys->Dlg->setModalOffscreen(true);
        bool boxSeen = false;
        // The timer has to be started before typing, because typeInSchedule() can be held up
        // inside the box's loop and then cannot close it itself. A failed check in here leaves
        // only the lambda; boxSeen stays false and the wait further down fails the test.
        QTimer::singleShot(50, [&boxSeen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            boxSeen = true;
            box->button(QMessageBox::Ok)->click();
        });
        typeInSchedule(*s, 3, sched::Paid, "12abc");
        QTRY_VERIFY(boxSeen);
        QTest::qWait(20);
        // Puts back what initTestCase() set, since the dialog object is shared and the next test
        // would otherwise meet a real box that nobody closes.
        ZRSys->Dlg->setModalOffscreen(false);
        ZRSys->Dlg->setAnswerer([](const ShownBox& b) {
            return b.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
        QVERIFY(ZRSys->Dlg->shown().last().text.contains("금액"));
        // Both are checked: the grid has the focus, and its current cell is the refused one and
        // not the next.
        QTRY_COMPARE(QApplication::focusWidget(), u.sgHalbu);
        QCOMPARE(u.sgHalbu->currentIndex(), s->halbuModel()->cellIndex(3, sched::Paid));
    }

    // An empty 수금자 asks for the collector under the cell; the pick fills
    // the line, Up returns to the grid.
    void scheduleCollectorPick() {
        addScheduledCustomer("1230001");
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        s->ShowCustomer("123-0001");
        u.sgHalbu->setFocus();
        u.sgHalbu->setCurrentIndex(s->halbuModel()->cellIndex(3, sched::Collector));
        QTest::keyClick(u.sgHalbu, Qt::Key_Return);
        QTRY_VERIFY(s->agentPickList()->isVisible());
        QVERIFY(s->PickTarget == PickTarget::Schedule);
        QTest::keyClick(s->agentPickList(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), u.sgHalbu);
        QTest::keyClick(u.sgHalbu, Qt::Key_Return);
        QTRY_VERIFY(s->agentPickList()->isVisible());
        // Unlike the seller list, where the first row is 0005, this list has another agent ahead
        // of it, so one step down reaches 김영업.
        QTest::keyClick(s->agentPickList(), Qt::Key_Down);
        QTest::keyClick(s->agentPickList(), Qt::Key_Return);
        QCOMPARE(s->schedule().cell(3, sched::Collector), QString("김영업"));
        QCOMPARE(s->schedule().cell(3, sched::CollectorCode), QString("0005"));
        QVERIFY(!s->agentPickList()->isVisible());
    }

    // ------------------------------------------------------------ collection entry
    void collectionOnLine3SavedWithF4() {
        addScheduledCustomer("1230001");
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        s->ShowCustomer("123-0001");
        QCOMPARE(s->schedule().rowCount(), 13);
        // Column 3 is the payment date. Six digits are read as year, month and day, and confirming
        // them also fills in the settlement date with today and the payment with the line's own
        // amount.
        typeInSchedule(*s, 3, 3, "250315");
        QTRY_COMPARE(s->schedule().cell(3, 3), QString("2025-03-15"));
        QCOMPARE(s->schedule().cell(3, 4), QString("2025-06-20"));     // today
        QCOMPARE(s->schedule().cell(3, 5), QString("100,000"));
        QTRY_COMPARE(u.sgHalbu->currentIndex(), s->halbuModel()->cellIndex(3, 5));
        QTest::keyClick(u.sgHalbu, Qt::Key_Return);
        // The 200,000 already paid plus this line's 100,000. The balance is 1,200,000 - 300,000 =
        // 900,000.
        QTRY_COMPARE(s->sheet().text(sheet::Collected).trimmed(), QString("300,000"));
        QCOMPARE(Won::Parse(s->sheet().text(sheet::Balance), Won::Empty::Zero).value().value(), 900000);
        u.sgHalbu->setFocus();
        QTest::keyClick(u.sgHalbu, Qt::Key_F4);
        // Saving asks and reports nothing when it succeeds, so any box here means trouble.
        QCOMPARE(ZRSys->Dlg->shown().size(), 0);

        // The stored rows are the grid's lines.
        Query q(tdb.db());
        // The order matches the grid's, so the rows can be compared by position.
        q.sql("select 회수, 예정일, 금액, 납부일자, 정리일자, 납부금액, 할인, 추가, 수수료, 납부 from 고객할부 "
              "where 고객번호 = '1230001' order by 회수, id")
            .open();
        // One less for the heading row.
        QCOMPARE(q.rowCount(), s->schedule().rowCount() - 1);
        int row = 1;
        for (q.first(); !q.eof(); q.next(), ++row) {
            const TextGrid& g = s->schedule();
            QCOMPARE(q.text("회수"), g.cell(row, 0));
            QCOMPARE(q.text("예정일"), g.cell(row, 1));
            // Grid amounts may be padded on the left, so they are trimmed before being compared
            // with the plain formatted number.
            QCOMPARE(Won(q.number("금액")).text(), g.cell(row, 2).trimmed());
            QCOMPARE(q.text("납부일자"), g.cell(row, 3));
            QCOMPARE(Won(q.number("납부금액")).text(), g.cell(row, 5).trimmed());
            QCOMPARE(q.text("납부"), g.cell(row, 11));
        }
        q.sql("select 수금액, 할인액, 잔액 from 고객 where 고객번호 = '1230001'").open();
        q.first();
        QCOMPARE(q.number("수금액"), 300000);
        QCOMPARE(q.number("잔액"), 900000);
        QCOMPARE(Won(q.number("수금액")).text(), s->sheet().text(sheet::Collected).trimmed());
        // After saving, the focus is back on the number prefix, ready for the next customer.
        QCOMPARE(QApplication::focusWidget(), u.txtRegCFNum);
    }

    // A number typed over the loaded customer's that the number handler did
    // not load (it swallows every other change of the sequence field) leaves
    // the loaded customer's schedule on screen: F4 must not write it onto the
    // other customer, even when both rows have the same row version.
    void collectionSaveRefusedForNumberNotLoaded() {
        addScheduledCustomer("1230001");
        // Both customers get identical schedules, so a write to the wrong one would show only as
        // changed amounts, which is what the queries at the end look for.
        addScheduledCustomer("1230002");
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        s->ShowCustomer("123-0001");
        typeInSchedule(*s, 3, 3, "250315");
        QTRY_COMPARE(s->schedule().cell(3, 5), QString("100,000"));
        QTRY_COMPARE(u.sgHalbu->currentIndex(), s->halbuModel()->cellIndex(3, 5));
        QTest::keyClick(u.sgHalbu, Qt::Key_Return);
        QTRY_COMPARE(s->sheet().text(sheet::Collected).trimmed(), QString("300,000"));

        u.txtRegCLNum->setFocus();
        u.txtRegCLNum->selectAll();
        QTest::keyClicks(u.txtRegCLNum, "0002");
        QCOMPARE(u.txtRegCLNum->text(), QString("0002"));
        // The test needs the first customer's 300,000 still on screen. If typing loaded the other
        // customer, the totals read 200,000 and there is no mismatch left to refuse.
        if (s->sheet().text(sheet::Collected).trimmed() != "300,000")
            QSKIP("the typed number was loaded: nothing of the other customer is on screen");
        ZRSys->Dlg->clearShown();
        u.sgHalbu->setFocus();
        QTest::keyClick(u.sgHalbu, Qt::Key_F4);
        // The box is the sign of the refusal; in collectionOnLine3SavedWithF4() the same key saves
        // without one.
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);

        Query q(tdb.db());
        q.sql("select 수금액, 잔액 from 고객 where 고객번호 = '1230002'").open();
        q.first();
        // The other customer keeps what was seeded: 200,000 collected, 1,000,000 open and two paid
        // lines. A wrong save would have made these 300,000, 900,000 and three.
        QCOMPARE(q.number("수금액"), 200000);
        QCOMPARE(q.number("잔액"), 1000000);
        q.sql("select count(*) from 고객할부 where 고객번호 = '1230002' and 납부금액 <> 0").open();
        q.first();
        QCOMPARE(q.number(0), 2);
    }

    // Typing the number of a customer with a long, mostly paid schedule
    // starts collection entry on the first unpaid line, and that line is in
    // sight.
    void collectionStartsOnVisibleLine() {
        tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 총금액, 계약금, 개월, 월정액, 월정액2, 수금액, 할인액, "
             "잔액, 추가, 반반입액, 수금일, 접수일) values ('0002', '1230001', '김할부', 4000000, 0, 40, 100000, 0, "
             "3500000, 0, 500000, 0, 0, :p0, :p0)",
             {QDate(2022, 1, 10)});
        for (int n = 1; n <= 40; ++n) {
            const bool paid = n <= 35;
            tdb.exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부일자, 정리일자, 납부금액, 할인, "
                 "추가, 수금자코드, 납부, 마감, 수수료) values ('0002', '1230001', :p0, :p1, 100000, :p2, :p2, :p3, 0, "
                 "0, '', :p4, false, 0)",
                 {n, MonthsAfter(QDate(2022, 1, 10), n - 1),
                  paid ? DateParam(MonthsAfter(QDate(2022, 1, 12), n - 1)) : DateParam(QString()), paid ? 100000 : 0,
                  paid});
        }
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        // The number is typed, not given to ShowCustomer(), because typing it is what starts
        // collection entry.
        QTest::keyClicks(u.txtRegCFNum, "123");
        QTest::keyClicks(u.txtRegCLNum, "0001");
        QCOMPARE(u.txtRegCName->text(), QString("김할부"));
        QTRY_COMPARE(u.sgHalbu->currentIndex(), s->halbuModel()->cellIndex(36, 3));
        // visualRect() is in viewport coordinates, so the whole cell, not just a part, has to lie
        // within the visible area.
        QTRY_VERIFY(u.sgHalbu->viewport()->rect().contains(u.sgHalbu->visualRect(u.sgHalbu->currentIndex())));
        // Enter on the empty 납부일자: the date picker stands over that cell.
        QTest::keyClick(u.sgHalbu, Qt::Key_Return);
        QTRY_VERIFY(s->datePicker()->isVisible());
        // The cell is mapped from the viewport to the screen's coordinates so that it can be
        // compared with the picker's geometry.
        const QRect cell(u.sgHalbu->viewport()->mapTo(s.get(), u.sgHalbu->visualRect(u.sgHalbu->currentIndex()).topLeft()),
                         u.sgHalbu->visualRect(u.sgHalbu->currentIndex()).size());
        const QRect picker = s->datePicker()->geometry();
        // Tests a point two pixels inside the cell's left edge at half its height, so the picker
        // may be larger than the cell or a little shifted.
        QVERIFY2(picker.contains(QPoint(cell.left() + 2, cell.center().y())),
                 qPrintable(QString("picker %1,%2 cell %3,%4").arg(picker.x()).arg(picker.y()).arg(cell.x()).arg(cell.y())));
    }

    // Emptying a paid line's 납부금액 and confirming it unpays the line as
    // typing "0" does: no collector, no fee, no marks, not counted, not saved.
    void emptiedPaymentUnpaysLine_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("0") << "0";
        QTest::newRow("emptied") << "";
    }
    void emptiedPaymentUnpaysLine() {
        QFETCH(QString, typed);
        addScheduledCustomer("1230001");
        tdb.exec("update 고객할부 set 수금자코드 = '0007', 수수료 = 5000, 마감 = true where 고객번호 = '1230001' and "
                 "회수 = 2");
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        s->ShowCustomer("123-0001");
        QCOMPARE(s->schedule().cell(2, sched::Collector), QString("박수금"));
        QCOMPARE(s->schedule().cell(2, sched::PaidMark), QString("True"));
        typeInSchedule(*s, 2, sched::Paid, typed);
        const TextGrid& g = s->schedule();
        QTRY_COMPARE(g.cell(2, sched::Paid), QString("0"));
        QCOMPARE(g.cell(2, sched::Collector), QString());
        QCOMPARE(g.cell(2, sched::CollectorCode), QString());
        QCOMPARE(g.cell(2, sched::Fee), QString("0"));
        QCOMPARE(g.cell(2, sched::PaidMark), QString("False"));
        QCOMPARE(g.cell(2, sched::Closed), QString("False"));
        QCOMPARE(g.rowCount(), 13);   // no fee line
        QCOMPARE(Won::Parse(s->sheet().text(sheet::Collected), Won::Empty::Zero).value().value(), 100000);
        QCOMPARE(Won::Parse(s->sheet().text(sheet::Balance), Won::Empty::Zero).value().value(), 1100000);
        QCOMPARE(u.txtFee->text(), QString("0"));
        u.sgHalbu->setFocus();
        QTest::keyClick(u.sgHalbu, Qt::Key_F4);
        QCOMPARE(ZRSys->Dlg->shown().size(), 0);
        Query q(tdb.db());
        // Reads the stored line after F4, because the grid could be right while the saved row kept
        // the old collector or marks.
        q.sql("select 납부금액, 수수료, 수금자코드, 납부, 마감 from 고객할부 where 고객번호 = '1230001' and 회수 = 2")
            .open();
        QVERIFY(q.first());
        QCOMPARE(q.number("납부금액"), 0);
        QCOMPARE(q.number("수수료"), 0);
        QCOMPARE(q.text("수금자코드"), QString());
        QCOMPARE(q.text("납부"), QString("False"));
        QCOMPARE(q.text("마감"), QString("False"));
        q.sql("select 수금액, 잔액 from 고객 where 고객번호 = '1230001'").open();
        QVERIFY(q.first());
        QCOMPARE(q.number("수금액"), 100000);
        QCOMPARE(q.number("잔액"), 1100000);
    }

    // A cell refused on Enter (not a date, not an amount) keeps the refused
    // text; Delete or Backspace on it empties it.
    void refusedCellCanBeEmptied_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<int>("key");
        // The column values are passed as int because the _data table and QFETCH have to agree on
        // the type.
        QTest::newRow("date, Delete") << int(sched::PaidDate) << "2025-13-45" << int(Qt::Key_Delete);
        QTest::newRow("date, Backspace") << int(sched::PaidDate) << "abc" << int(Qt::Key_Backspace);
        QTest::newRow("amount, Delete") << int(sched::Discount) << "1x" << int(Qt::Key_Delete);
        QTest::newRow("amount, Backspace") << int(sched::Discount) << "abc" << int(Qt::Key_Backspace);
    }
    void refusedCellCanBeEmptied() {
        QFETCH(int, column);
        QFETCH(QString, bad);
        QFETCH(int, key);
        addScheduledCustomer("1230001");
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        s->ShowCustomer("123-0001");
        typeInSchedule(*s, 4, column, bad);
        QTRY_COMPARE(ZRSys->Dlg->shown().size(), 1);
        QCOMPARE(s->schedule().cell(4, column), bad);
        QCOMPARE(u.sgHalbu->currentIndex(), s->halbuModel()->cellIndex(4, column));
        u.sgHalbu->setFocus();
        // The keys go to whichever widget has the focus at that moment, so the test holds whether
        // the first key empties the cell directly or opens an editor on it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(s->schedule().cell(4, column) != bad);
        // The two kinds of cell treat empty differently: an amount becomes 0, while a date stays
        // empty and brings up the picker.
        if (column == sched::PaidDate) {
            QCOMPARE(s->schedule().cell(4, column), QString());
            QTRY_VERIFY(s->datePicker()->isVisible());   // an empty date asks for one
        } else {
            QCOMPARE(s->schedule().cell(4, column), QString("0"));
        }
        // Still the one box from the refused text; emptying the cell is not a second error.
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
    }

    void refusedSheetCellCanBeEmptied_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Delete") << int(Qt::Key_Delete);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    }
    void refusedSheetCellCanBeEmptied() {
        QFETCH(int, key);
        auto s = open();
        typeInSheet(*s, 6, 0, "1x");
        QTRY_COMPARE(ZRSys->Dlg->shown().size(), 1);
        QCOMPARE(s->sheet().text(sheet::Total), QString("1x"));
        s->ui()->sgUserNY->setFocus();
        s->ui()->sgUserNY->setCurrentIndex(s->sheetModel()->index(0, 6));
        // The key goes to the grid itself, with no editor opened by the test. The text has to be
        // gone at once, without Enter.
        QTest::keyClick(s->ui()->sgUserNY, Qt::Key(key));
        QCOMPARE(s->sheet().text(sheet::Total), QString());
    }

    // ------------------------------------------------------------ rights
    void gradeRights_data() {
        QTest::addColumn<int>("grade");
        QTest::addColumn<bool>("newSave");     // btnNew, btnSave, the sheet
        QTest::addColumn<bool>("del");
        QTest::addColumn<bool>("incom");       // btnIncom, btnSaveHalbu
        QTest::addColumn<bool>("history");     // page 수정기록
        QTest::newRow("1") << 1 << true << true << true << true;
        QTest::newRow("2") << 2 << true << true << true << true;
        // Grade 3 may enter customers but neither delete, nor book collections, nor see the
        // history. Grade 4 lacks only the collections.
        QTest::newRow("3") << 3 << true << false << false << false;
        QTest::newRow("4") << 4 << true << true << false << true;
        // Grades 5 and 6 cannot change anything checked here, yet they see the history that grade
        // 3 does not.
        QTest::newRow("5") << 5 << false << false << false << true;
        QTest::newRow("6") << 6 << false << false << false << true;
    }
    void gradeRights() {
        QFETCH(int, grade);
        QFETCH(bool, newSave);
        QFETCH(bool, del);
        QFETCH(bool, incom);
        QFETCH(bool, history);
        auto s = open(grade);
        Ui::TfrmRNCustom& u = *s->ui();
        // Checked before any customer is loaded, because loading one or typing a free number also
        // switches btnSave and btnDel, and would hide what the grade alone does.
        QCOMPARE(u.btnNew->isEnabled(), newSave);
        QCOMPARE(u.btnSave->isEnabled(), newSave);
        QCOMPARE(s->sheetModel()->isEditable(), newSave);
        QCOMPARE(u.btnAddAgent->isEnabled(), newSave);
        QCOMPARE(s->cbJepum->isEnabled(), newSave);
        // Not tied to a column of the table: this button is expected to be enabled for every
        // grade.
        QVERIFY(u.btnModify->isEnabled());
        QCOMPARE(u.btnDel->isEnabled(), del);
        QCOMPARE(u.btnIncom->isEnabled(), incom);
        QCOMPARE(u.btnSaveHalbu->isEnabled(), incom);
        QCOMPARE(s->halbuModel()->isEditable(), incom);
        QCOMPARE(u.pcBuga->isTabVisible(u.pcBuga->indexOf(u.tsModify)), history);
        // Grades 5 and 6: typing in the sheet changes nothing.
        if (!newSave) {
            s->ui()->sgUserNY->setCurrentIndex(s->sheetModel()->index(0, 6));
            // The model itself has to refuse the value by returning false; a disabled editor in
            // the view would not stop a direct call.
            QVERIFY(!s->sheetModel()->setData(s->sheetModel()->index(0, 6), "1", Qt::EditRole));
        }
    }

    // ------------------------------------------------------------ pictures
    void screenshots() {
        // Skipped in normal runs; the environment variable names the folder for the pictures. The
        // folder has to exist, since saving an image does not create it.
        const QString dir = qEnvironmentVariable("VAVE_SCREENSHOTS");
        if (dir.isEmpty())
            QSKIP("set VAVE_SCREENSHOTS to a folder to take the pictures");
        // Removes the agents and offices that init() added, so the generated data starts from
        // empty tables.
        tdb.clearAll();
        DemoOptions o;
        o.customers = 40;
        GenerateDemoData(tdb.db(), o);
        Query q(tdb.db());
        // A partly paid customer with calls and status rows.
        q.sql("select c.고객번호 from 고객 c where c.수금액 > 0 and c.잔액 > 0 and c.수금액 * 3 > c.잔액 "
              "and exists (select 1 from 통화 t where t.고객번호 = c.고객번호) order by c.고객번호")
            .open();
        // Takes the lowest matching number and fails if the generated data has none. The condition
        // on three times the collected sum asks for more than a quarter paid: 300,000 against
        // 850,000 open passes, since 900,000 is more.
        QVERIFY(q.first());
        const QString number = q.text(0);
        for (QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
            auto s = open();
            s->resize(size);
            // The stored seven digits are turned into the hyphenated form, 1230001 into 123-0001.
            s->ShowCustomer(number.left(3) + "-" + number.mid(3));
            // Lets pending layout and painting finish, so the picture shows the loaded customer at
            // the new size.
            QTest::qWait(50);
            QVERIFY(s->grab().save(QString("%1/customer_entry_%2x%3.png").arg(dir).arg(size.width()).arg(size.height())));
        }
    }
};

// Generates main() with a QApplication and runs the private slots in the order they are declared.
// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestCustomerEntryScreen)
#include "ledger/ui/tests/test_customer_entry_screen.moc"
