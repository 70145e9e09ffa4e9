// The register forms on the offscreen platform: keys, the Enter chain, the
// list and its pick, saving and deleting through the real buttons, and the
// frame opening each form by its command for the grades allowed.
#include "core/db.h"
#include "ledger/pick_lists.h"
#include "registers/admin_file.h"
#include "registers/ui/register_forms.h"
#include "registers/ui/register_screens.h"
#include "registers/workplaces.h"
#include "shell/main_frame.h"
#include "testing/test_database.h"
#include "widgets/desktop_open.h"
#include "widgets/msgbox.h"
#include "widgets/row_table_model.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace registers;

namespace {

// Korean text reaches a widget as a committed input-method string.
void typeKorean(QWidget* w, const QString& text) {
    // QTest::keyClicks turns characters into Latin-1 keys, so Hangul cannot be typed that way.
    // sendEvent delivers at once, and the text is in the widget when this returns.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// Both the name and the type must match. A miss ends the whole run through qFatal, so callers use
// the result without a null check.
template <class T = QLineEdit>
T* child(QWidget* form, const char* name) {
    T* w = form->findChild<T*>(name);
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Row and column count from 0. visualRect answers in viewport coordinates, which is why the click
// goes to the viewport and not to the view; the cell has to be scrolled into sight.
void clickCell(QTableView* view, int modelRow, int column) {
    const QRect r = view->visualRect(view->model()->index(modelRow, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

// The value is bound as :p only when one is given. No row gives -1, which cannot be mistaken for
// an expected count of 0.
int count(DbConnection& db, const QString& sql, const QVariant& v = {}) {
    Query q(db);
    q.sql(sql);
    if (v.isValid())
        q.bind("p", v);
    q.open();
    return q.first() ? int(q.number(0)) : -1;
}

}  // namespace

// Drives real forms against a test database. The slots share the database, the list of boxes shown
// and the answer to give; init() resets them, so each test brings its own rows and may change the
// answer freely.
class TestRegisterForms : public QObject {
    Q_OBJECT

    TestDatabase tdb;
    // In the order shown, so last() is the box raised by the latest step. A size that stays the
    // same proves that a key raised no box.
    QVector<ShownBox> boxes;
    // Given to boxes that offer Yes; the others are answered with Ok.
    QMessageBox::StandardButton answer = QMessageBox::Yes;

    // The products and agents tests pass this path to their forms, which would otherwise work on
    // the default AdminFile.
    QString adminPath() const { return tdb.appFolder() + "/admin.dat"; }

private slots:
    void initTestCase() {
        qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8());
        // Installed once for the whole run. Boxes are recorded and answered in code, so no test
        // stops to wait for a user.
        ZRSys->Dlg->setAnswerer([this](const ShownBox& b) {
            boxes << b;
            return b.buttons.testFlag(QMessageBox::Yes) ? answer : QMessageBox::Ok;
        });
    }
    // Runs before each test function and before each row of a data-driven one.
    void init() {
        tdb.clearAll();
        boxes.clear();
        answer = QMessageBox::Yes;
    }

    // One long pass over a single form: each step builds on the rows, edits and focus left by the
    // step before.
    void canvassersKeysChainAndWheel() {
        TRegContact form(tdb.db());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QString("섭외자 관리"));
        auto* code = child(&form, "txtPumCode");
        auto* name = child(&form, "txtPum");
        auto* phone = child(&form, "txtPumCo");
        code->setFocus();
        QTest::keyClicks(code, "S01");
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(name));
        typeKorean(name, "홍길동");
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(phone));
        QTest::keyClicks(phone, "010");
        // The phone is the last edit of the chain, so Enter leads to the save button and does not
        // save by itself.
        QTest::keyClick(phone, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(child<QPushButton>(&form, "btnSave")));
        // keyClick delivers to the widget it is given, so F4 reaches the phone edit although the
        // focus is on the button.
        QTest::keyClick(phone, Qt::Key_F4);
        QCOMPARE(count(tdb.db(), "select count(*) from 섭외 where 섭외자 = :p", "홍길동"), 1);
        QCOMPARE(form.table().text(0, 0), QString("S01"));
        // A code edit holds at most four bytes: a third Hangul syllable is refused.
        code->clear();
        // A Hangul syllable takes two bytes in the Korean code page: two fill the four bytes and a
        // third would need six. The check allows for the edit dropping the whole commit or only
        // its end.
        typeKorean(code, "가나다");
        QVERIFY(code->text().size() < 3);
        // F4 on an existing code asks; No writes nothing.
        code->setText("S01");
        name->setText("임꺽정");
        // Refuses the overwrite question. The old name still being found below shows that the row
        // was not changed.
        answer = QMessageBox::No;
        QTest::mouseClick(child<QPushButton>(&form, "btnSave"), Qt::LeftButton);
        QCOMPARE(boxes.last().text, QString("중복된 코드입니다. 기존 자료를 입력된 내용으로 변경할까요?"));
        QCOMPARE(count(tdb.db(), "select count(*) from 섭외 where 섭외자 = :p", "홍길동"), 1);
        // F8 on a code that is not there says so and selects the code.
        code->setText("X9");
        QTest::keyClick(code, Qt::Key_F8);
        QCOMPARE(boxes.last().text, QString("섭외에 없는 섭외코드입니다"));
        QCOMPARE(code->selectedText(), QString("X9"));
        // Two more rows; the wheel moves the grid one row per notch only
        // while the grid has the focus; F4 there does nothing.
        for (const char* c : {"S02", "S03"}) {
            // The answer is still No, so these saves get through only because a new code raises no
            // overwrite question.
            code->setText(c);
            name->setText("갑");
            QTest::keyClick(code, Qt::Key_F4);
        }
        QTableView* view = form.gridView();
        clickCell(view, 0, 0);
        QCOMPARE(code->text(), QString("S01"));
        view->setFocus();
        // An angle delta of 120 is one wheel notch, and the minus sign means downwards.
        QWheelEvent down(QPointF(5, 5), view->viewport()->mapToGlobal(QPointF(5, 5)), {}, {0, -120}, Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &down);
        QCOMPARE(view->currentIndex().row(), 1);
        // Moving the grid's cursor by wheel also picks the row, just as a click does.
        QCOMPARE(code->text(), QString("S02"));
        // Had F4 saved from the grid, the existing code S02 would have raised the overwrite
        // question and added a box.
        const int shown = boxes.size();
        QTest::keyClick(view, Qt::Key_F4);
        QCOMPARE(boxes.size(), shown);
        code->setFocus();
        // The same wheel event as before, now with the focus on the code edit: the cursor stays on
        // row 1.
        QApplication::sendEvent(view->viewport(), &down);
        QCOMPARE(view->currentIndex().row(), 1);
        // Esc closes the register.
        QTest::keyClick(code, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    }

    void courtsEmptyTheirEditsAndRequireTheAddress() {
        TRegCourt form(tdb.db());
        form.show();
        child(&form, "txtPumCode")->setText("서울중앙");
        // Only the code is filled, so the save is refused for the missing address and nothing
        // reaches the table.
        QTest::mouseClick(child<QPushButton>(&form, "btnSave"), Qt::LeftButton);
        QCOMPARE(boxes.last().text, QString("법원주소를 입력하십시오"));
        QCOMPARE(count(tdb.db(), "select count(*) from 법원"), 0);
        child(&form, "txtAdd")->setText("서초동 1");
        child(&form, "txtZipcode")->setText("137-737");
        QTest::mouseClick(child<QPushButton>(&form, "btnSave"), Qt::LeftButton);
        QCOMPARE(count(tdb.db(), "select count(*) from 법원"), 1);
        QVERIFY(child(&form, "txtPumCode")->text().isEmpty() && child(&form, "txtAdd")->text().isEmpty());
        // The edits were just emptied by the save, so what they show after this click can only
        // come from the stored row.
        clickCell(form.gridView(), 0, 0);
        QCOMPARE(child(&form, "txtAdd")->text(), QString("서초동 1"));
        QCOMPARE(child(&form, "txtZipcode")->text(), QString("137-737"));
    }

    void consultantsRetiredBox() {
        TRegConsult form(tdb.db());
        form.show();
        child(&form, "txtPumCode")->setText("0007");
        child(&form, "txtPum")->setText("나상담");
        // The click is aimed at the left end, at half height, where the box is drawn. The middle
        // of a wide check box may lie beyond its label, where a click does not toggle it.
        QTest::mouseClick(child<QCheckBox>(&form, "cbOut"), Qt::LeftButton, {}, QPoint(6, child<QCheckBox>(&form, "cbOut")->height() / 2));
        QTest::mouseClick(child<QPushButton>(&form, "btnSave"), Qt::LeftButton);
        // Column 0 shows 1 and not the typed code 0007.
        QCOMPARE(form.table().text(0, 0), QString("1"));
        QCOMPARE(form.table().text(0, 4), QString("True"));
        // The same cell answers twice: as the text True and, being a check column, as a ticked
        // box.
        QCOMPARE(form.tableModel()->data(form.tableModel()->index(0, 4), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Unticked by hand first, so that a tick after the pick must come from the row.
        child<QCheckBox>(&form, "cbOut")->setChecked(false);
        clickCell(form.gridView(), 0, 1);
        QVERIFY(child<QCheckBox>(&form, "cbOut")->isChecked());
    }

    void workplacesDefaultSwitchReachesTheFrame() {
        // Two workplaces, with 0001 as the default at the start.
        tdb.exec("insert into 사업장 (사업장코드, 사업장, 지역, 기본) values (:p0, :p1, :p2, :p3), (:p4, :p5, :p6, :p7)",
                 {"0001", "서울", "02", true, "0002", "부산", "051", false});
        TfrmMain frame(&tdb.db());
        frame.LoggedIn = true;
        frame.UserGrade = 1;
        // The frame is the screen host. The forms must be registered before a command can open
        // one.
        RegisterRegisterScreens(frame, frame.session());
        frame.FormShow();
        QCOMPARE(frame.session().officeCode, QString("0001"));
        bool ran = false;
        // trigger() below does not return while the modal form is open. The timer is therefore set
        // beforehand and fires inside the form's own event loop, where the lambda works the form
        // and closes it with Esc.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TRegOffice*>(QApplication::activeModalWidget());
            QVERIFY(form);
            QCOMPARE(form->DefaultCode(), QString("0001"));
            // Column 3 is the 기본 column. The click moves the default from 0001 to 0002.
            clickCell(form->gridView(), 1, 3);
            QCOMPARE(form->DefaultCode(), QString("0002"));
            // Row 0 reads False and row 1 True, so the old default was taken away as the new one
            // was set.
            QCOMPARE(form->table().text(0, 3) + form->table().text(1, 3), QString("FalseTrue"));
            // Deleting the default leaves no default to hand over.
            child(form, "txtPumCode")->setText("0002");
            // The delete question is answered with Yes by the answerer.
            QTest::keyClick(child(form, "txtPumCode"), Qt::Key_F8);
            QCOMPARE(form->DefaultCode(), QString());
            ran = true;
            QTest::keyClick(child(form, "txtPumCode"), Qt::Key_Escape);
        });
        frame.command("ActOffice")->trigger();
        // Set towards the end of the lambda, so this shows that the steps on the open form were
        // carried out.
        QVERIFY(ran);
        // Closing the form handed its empty default code to the session through the finished
        // signal.
        QCOMPARE(frame.session().officeCode, QString());
        QCOMPARE(DefaultWorkplace(tdb.db()), QString());
        // The frame's own OfficeCode is separate from the session's and keeps the value from the
        // start.
        QCOMPARE(frame.OfficeCode, QString("0001"));
    }

    void productsRateAndDefaults() {
        TRegPum form(tdb.db(), nullptr, AdminFile(adminPath()));
        form.show();
        child(&form, "txtPumCode")->setText("0100");
        typeKorean(child(&form, "txtPum"), "정수기");
        auto* price = child(&form, "txtPumPrice");
        price->setFocus();
        // Each key reformats the amount, so 30000 ends as 30,000. The comparisons trim blanks
        // around the text.
        QTest::keyClicks(price, "30000");
        QCOMPARE(price->text().trimmed(), QString("30,000"));
        QCOMPARE(child(&form, "txtPumOnePrice")->text().trimmed(), QString("30,000"));
        // From 30,000 the release price becomes 18,000, three fifths, and the cash commission
        // 12,000, the other two fifths.
        QCOMPARE(child(&form, "txtRPrice")->text().trimmed(), QString("18,000"));
        QCOMPARE(child(&form, "txtCashAllow")->text().trimmed(), QString("12,000"));
        QTest::keyClick(child<QSpinBox>(&form, "spPresentNum"), Qt::Key_F4);   // nothing from the rate
        QCOMPARE(count(tdb.db(), "select count(*) from 품목"), 0);
        QTest::keyClick(price, Qt::Key_F4);
        // The four defaults are stored under the product code in one comma-separated line, the
        // release price first. They are written without thousands separators, which would clash
        // with the commas between them.
        QCOMPARE(AdminFile(adminPath()).read("danka", "0100"), std::optional<QString>("18000,12000,12000,12000"));
        QCOMPARE(form.table().text(0, 6), QString("18,000"));
        // The pick list finds the new product by the start of its name. value(0) gives an empty
        // entry when nothing is found, so a miss fails the comparison instead of reading past the
        // list.
        QCOMPARE(PickLists(tdb.db()).productsByName("정수").value(0).code, QString("0100"));
        // A pick brings the defaults back.
        child(&form, "txtRPrice")->clear();
        clickCell(form.gridView(), 0, 1);
        QCOMPARE(child(&form, "txtRPrice")->text().trimmed(), QString("18,000"));
        // A click on the title "금액" sorts by amount: 9,000 before 30,000.
        child(&form, "txtPumCode")->setText("0200");
        price->setText("9,000");
        // Set after the price, because a change of the price runs the rate rule, which writes this
        // edit too.
        child(&form, "txtPumOnePrice")->setText("9,000");
        QTest::keyClick(price, Qt::Key_F4);
        QCOMPARE(form.table().text(0, 1), QString("0100"));
        QHeaderView* header = form.gridView()->horizontalHeader();
        // A point inside the title of column 3, five pixels from its left edge, in the coordinates
        // of the header's viewport.
        const QPoint title(header->sectionViewportPosition(3) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        // By value 9,000 comes first. Compared as text, 30,000 would stay ahead because 3 sorts
        // before 9, and 0100 would still be on top.
        QCOMPARE(form.table().text(0, 1), QString("0200"));
        // A second click on the same title reverses the order.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(form.table().text(0, 1), QString("0100"));
    }

    // "F4 저장": a change of 일시금액 while 품명코드 or 품목명 is empty turns
    // it off; 일시금액 changed with both filled, or a change of 금액 or of a
    // default, turns it on again; other edits leave it as it is.
    void productsSaveButton_data() {
        // The code and name are put in before the one key that is tested; typedIn names the edit
        // that receives it.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typedIn");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("lump sum, no code") << "" << "정수기" << "txtPumOnePrice" << false;
        QTest::newRow("lump sum, no name") << "0100" << "" << "txtPumOnePrice" << false;
        QTest::newRow("lump sum, both filled") << "0100" << "정수기" << "txtPumOnePrice" << true;
        // Here the button comes on with code and name both empty: a change of the price does not
        // look at them.
        QTest::newRow("price, no code") << "" << "" << "txtPumPrice" << true;
        QTest::newRow("release price") << "" << "" << "txtRPrice" << true;
        QTest::newRow("giro commission") << "" << "" << "txtGAllow" << true;
        QTest::newRow("card commission") << "" << "" << "txtCAllow" << true;
        QTest::newRow("cash commission") << "" << "" << "txtCashAllow" << true;
        // Every row starts with the button off, so false means here that the edit left it off
        // although code and name are filled.
        QTest::newRow("maker") << "0100" << "정수기" << "txtPumCo" << false;
        // The key typed makes the code 7, and both fields are then filled. The button stays off
        // all the same, since only a change of the lump sum looks at them.
        QTest::newRow("code") << "" << "정수기" << "txtPumCode" << false;
    }
    void productsSaveButton() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, typedIn);
        QFETCH(bool, enabled);
        TRegPum form(tdb.db(), nullptr, AdminFile(adminPath()));
        form.show();
        auto* save = child<QPushButton>(&form, "btnSave");
        QVERIFY(save->isEnabled());
        auto* lumpSum = child(&form, "txtPumOnePrice");
        lumpSum->setFocus();
        // The code and name of a fresh form are empty, so this first digit turns the button off
        // and gives each data row the same start.
        QTest::keyClicks(lumpSum, "5");
        QVERIFY(!save->isEnabled());
        child(&form, "txtPumCode")->setText(code);
        child(&form, "txtPum")->setText(name);
        // Filling the two fields is not enough, which leaves the key below as the only change that
        // can switch the button.
        QVERIFY(!save->isEnabled());
        auto* edit = child(&form, typedIn.toUtf8().constData());
        edit->setFocus();
        // In the lump sum rows this makes 57 out of the 5 typed earlier, a second change judged by
        // the code and name now present.
        QTest::keyClicks(edit, "7");
        QCOMPARE(save->isEnabled(), enabled);
    }
    // F4 saves whatever the button's state; the button itself does nothing
    // while it is off.
    void productsF4SavesWithTheButtonOff() {
        TRegPum form(tdb.db(), nullptr, AdminFile(adminPath()));
        form.show();
        // The price goes in before the lump sum, because a change of the price would turn the
        // button on again.
        child(&form, "txtPumPrice")->setText("9,000");
        auto* lumpSum = child(&form, "txtPumOnePrice");
        lumpSum->setFocus();
        QTest::keyClicks(lumpSum, "9000");
        auto* save = child<QPushButton>(&form, "btnSave");
        QVERIFY(!save->isEnabled());
        // Code and name are now filled, yet the button is still off. The click that follows writes
        // nothing because of the button, not because of a missing field.
        child(&form, "txtPumCode")->setText("0300");
        child(&form, "txtPum")->setText("Filter");
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(count(tdb.db(), "select count(*) from 품목"), 0);
        QTest::keyClick(child(&form, "txtPumCo"), Qt::Key_F4);
        QCOMPARE(count(tdb.db(), "select count(*) from 품목 where 품명코드 = :p", "0300"), 1);
    }

    void agentsTeamLists() {
        AdminFile admin(adminPath());
        // 0005 is the card channel; 0011 and 0012 are the two agents who can join a team.
        tdb.exec("insert into 담당 (담당코드, 담당명, 퇴사) values (:p0, :p1, :p2), (:p3, :p4, :p5), (:p6, :p7, :p8)",
                 {"0005", "카드", false, "0011", "김영업", false, "0012", "박영업", false});
        TRegAgent form(tdb.db(), nullptr, admin);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* rest = child<QListWidget>(&form, "lbAllList");
        auto* members = child<QListWidget>(&form, "lbSelectedList");
        QCOMPARE(rest->count(), 2);   // the card channel is no candidate
        child(&form, "txtAgentCode")->setText("0020");
        typeKorean(child(&form, "txtAgent"), "1팀");
        // Moves both candidates into the member list. Nothing is stored until the save.
        QTest::mouseClick(child<QPushButton>(&form, "btnAllAdd"), Qt::LeftButton);
        QCOMPARE(members->count(), 2);
        // F4 in a team list does nothing.
        members->setFocus();
        QTest::keyClick(members, Qt::Key_F4);
        // Still the three rows inserted above: the new team 0020 has not been written.
        QCOMPARE(count(tdb.db(), "select count(*) from 담당"), 3);
        QTest::mouseClick(child<QPushButton>(&form, "btnSave"), Qt::LeftButton);
        // The members are kept in the admin file under the team's code, while the team itself is a
        // row of the agents table.
        QCOMPARE(ReadTeam(admin, "0020"), (QStringList{"0011", "0012"}));
        // Picking a row without members empties the member list.
        clickCell(form.gridView(), 1, 1);
        QCOMPARE(members->count(), 0);
        // Row 3 is the new team, listed after the three agents inserted at the start.
        clickCell(form.gridView(), 3, 1);
        QCOMPARE(members->count(), 2);
        // Emptying the team and saving empties it.
        QTest::mouseClick(child<QPushButton>(&form, "btnAllDel"), Qt::LeftButton);
        // The code exists by now; if the form asks before overwriting, the answer is Yes.
        QTest::mouseClick(child<QPushButton>(&form, "btnSave"), Qt::LeftButton);
        QVERIFY(ReadTeam(admin, "0020").isEmpty());
        // Only the member list was emptied. The team is still found as an agent.
        QCOMPARE(PickLists(tdb.db()).agentName("0020"), std::optional<QString>("1팀"));
    }

    void depositsBlankRowAndDelete() {
        // No colour is passed, so the stored deposits keep the list's own background.
        TRegNoInputBill form(tdb.db(), "0001");
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        clickCell(form.gridView(), 0, 1);   // the blank row of an empty list
        QVERIFY(child(&form, "txtPumCode")->text().isEmpty());
        child(&form, "txtPumCode")->setText("홍길동");
        child(&form, "txtPum")->setText("국민");
        auto* amount = child(&form, "txtPumPrice");
        amount->setFocus();
        QTest::keyClicks(amount, "1500");
        QCOMPARE(amount->text().trimmed(), QString("1,500"));
        QTest::keyClick(amount, Qt::Key_F4);
        QCOMPARE(count(tdb.db(), "select count(*) from 미상 where 사업장코드 = :p", "0001"), 1);
        QVERIFY(!child<QPushButton>(&form, "btnSave")->isEnabled());
        // Row 0 was the blank row before the save and is now the stored deposit, whose time
        // appears in the label.
        clickCell(form.gridView(), 0, 1);
        QVERIFY(!child<QLabel>(&form, "lbTime")->text().isEmpty());
        // With the amount changed after the pick, F8 finds no record to delete and asks for a row
        // to be chosen. Picking the row again makes the delete possible.
        amount->setText("2,000");
        QTest::keyClick(amount, Qt::Key_F8);
        QCOMPARE(boxes.last().text, QString("지울 입금 미상 기록이 없습니다. 목록에서 기록을 골라 주십시오"));
        clickCell(form.gridView(), 0, 1);
        QTest::keyClick(amount, Qt::Key_F8);
        QCOMPARE(boxes.last().text, QString("참으로 이 기록을 삭제하시겠습니까?"));
        // The confirmation was answered with Yes, so the one deposit is gone.
        QCOMPARE(count(tdb.db(), "select count(*) from 미상"), 0);
        // Ctrl+S on the list writes the whole list to a sheet and opens it;
        // with no program for .xlsx the box says where the file is and opens
        // its folder when asked.
        QTest::keyClick(amount, Qt::Key_F4);
        QStringList tried;
        // Notes each path and returns false, which reports that no program could open it.
        SetDesktopOpener([&](const QUrl& url) {
            tried << url.toLocalFile();
            return false;
        });
        answer = QMessageBox::Yes;
        form.gridView()->setFocus();
        QTest::keySequence(form.gridView(), QKeySequence("Ctrl+S"));
        // Takes the opener out again, as it refers to the local list. No check stands between the
        // two calls, because a failing one would return with the opener still set.
        SetDesktopOpener({});
        // First the sheet, then its folder, because the question about opening the folder was
        // answered with Yes.
        QCOMPARE(tried.size(), 2);
        QVERIFY(tried[0].endsWith(".xlsx") && QFile::exists(tried[0]));
        QVERIFY2(boxes.last().text.contains(QDir::toNativeSeparators(tried[0])), qPrintable(boxes.last().text));
        QVERIFY(boxes.last().text.contains("폴더를 열까요?"));
        QCOMPARE(tried[1], QFileInfo(tried[0]).absolutePath());
        // The export leaves a real file on disk, so the test removes it.
        QFile::remove(tried[0]);
        QCOMPARE(child<QTableView>(&form, "sgNoOne")->actions().size(), 4);
    }

    // "F4 저장" is off after a save; a change of the amount turns it on
    // exactly when the name and the amount are both filled (and off when
    // not); a change of the name turns it on.
    void depositsSaveButton() {
        TRegNoInputBill form(tdb.db(), "0001");
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* save = child<QPushButton>(&form, "btnSave");
        auto* name = child(&form, "txtPumCode");
        auto* amount = child(&form, "txtPumPrice");
        name->setText("홍길동");
        child(&form, "txtPum")->setText("국민");
        amount->setFocus();
        QTest::keyClicks(amount, "1500");
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(count(tdb.db(), "select count(*) from 미상"), 1);
        QVERIFY(!save->isEnabled());
        // The save left name and amount in the edits. The added digit turns 1,500 into 15,000, and
        // the button comes on because both are filled.
        QTest::keyClicks(amount, "0");
        QCOMPARE(amount->text().trimmed(), QString("15,000"));
        QVERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        // The same name and bank again make a second deposit: a save from the edits adds a row
        // here and does not replace the first.
        QCOMPARE(count(tdb.db(), "select count(*) from 미상"), 2);
        QVERIFY(!save->isEnabled());
        name->clear();   // a change of the name turns it on, whatever the name
        QVERIFY(save->isEnabled());
        amount->setFocus();
        // Takes the amount back from 15,000 to 1,500. It is still filled, but the name is empty,
        // so the button goes off.
        QTest::keyClick(amount, Qt::Key_Backspace);
        QVERIFY(!save->isEnabled());
        name->setText("임꺽정");
        QVERIFY(save->isEnabled());
        amount->selectAll();
        QTest::keyClick(amount, Qt::Key_Delete);   // emptied: shows 0, which is an amount
        QCOMPARE(amount->text().trimmed(), QString("0"));
        QVERIFY(save->isEnabled());
    }

    // Every stored deposit is painted in the desk's new-workplace colour; the blank
    // row below them keeps the list's own colour.
    void depositsPaintedInTheFramesNewColour() {
        // The three dates share the one value bound as :p2, which is why four values serve seven
        // columns.
        tdb.exec("insert into 미상 (성명, 은행명, 금액, 입금일, 정리일, 입력일, 시간) "
                 "values (:p0, :p1, 1000, :p2, :p2, :p2, :p3)",
                 {"홍길동", "국민", DateParam(QDate(2024, 5, 1)), "10:00:00"});
        TfrmMain frame(&tdb.db());
        frame.LoggedIn = true;
        frame.UserGrade = 1;
        RegisterRegisterScreens(frame, frame.session());
        frame.FormShow();
        // Set after the registration on purpose: the form has to take the colour from the session
        // as it opens.
        frame.session().colours.newOffice = QColor(12, 34, 56).rgba();
        // Kept outside the lambda because the form and its model are done with once trigger()
        // returns.
        QVariant stored, blank;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TRegNoInputBill*>(QApplication::activeModalWidget());
            // Without the form both values stay invalid, and the colour comparison at the end
            // fails.
            if (!form)
                return;
            stored = form->tableModel()->index(0, 1).data(Qt::BackgroundRole);
            blank = form->tableModel()->index(1, 1).data(Qt::BackgroundRole);
            QTest::keyClick(form, Qt::Key_Escape);
        });
        frame.command("ActNoneIncom")->trigger();
        QCOMPARE(stored.value<QColor>(), QColor(12, 34, 56));
        // No value for the background role means that the list paints the row in its own colour.
        QVERIFY(!blank.isValid());
    }

    void postalSearchPickAndSave() {
        tdb.exec("insert into zip.post (zipcode, sido, gugun, dongri, ddd) values (:p0, :p1, :p2, :p3, :p4)",
                 {"135-080", "서울", "강남구", "역삼동", "02"});
        TRegZipcode form(tdb.db());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* first = child(&form, "txtFZip");
        first->setFocus();
        QTest::keyClicks(first, "135");
        // Enter in the first part of the code runs the search with 135 as the prefix.
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(form.table().rowCount(), 1);
        clickCell(form.gridView(), 0, 0);
        // The stored code 135-080 is split at the hyphen between the two edits.
        QCOMPARE(child(&form, "txtLZip")->text(), QString("080"));
        QCOMPARE(child(&form, "txtDong")->text(), QString("역삼동"));
        child(&form, "txtLZip")->setText("081");
        // Saves 135-081 beside 135-080. Both begin with 135, so the repeated search shows the two
        // of them.
        QTest::keyClick(child(&form, "txtDDD"), Qt::Key_F4);
        QCOMPARE(form.table().rowCount(), 2);   // a new row: the whole address is the key
        child(&form, "txtDDD")->setFocus();
        QTest::keyClick(child(&form, "txtDDD"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(child(&form, "txtDong")));
    }

    void ownCompanyEditsThePaymentFields() {
        TRegOurCompany form(tdb.db());
        form.show();
        child(&form, "txtCompany")->setText("가나상사");
        child(&form, "txtOfficeCode")->setText("0001");
        child(&form, "txtLinkKey")->setText("secret");
        child(&form, "txtTerminal")->setText("T100");
        QCOMPARE(child(&form, "txtLinkKey")->echoMode(), QLineEdit::Password);
        QTest::keyClick(child(&form, "txtTerminal"), Qt::Key_F4);
        QCOMPARE(count(tdb.db(), "select count(*) from 자사 where 사업장코드 = :p", "0001"), 1);
        // LoadedName is filled by a pick and not by a save, so it is still empty here.
        QCOMPARE(form.LoadedName, QString());
        QVERIFY(form.gridView()->isColumnHidden(16));   // the link key is not listed
        QCOMPARE(form.table().columns[1].title, QString("회 사 명"));
        // The same name again is a duplicate: warned, nothing written.
        QTest::mouseClick(child<QPushButton>(&form, "btnSave"), Qt::LeftButton);
        QCOMPARE(boxes.last().caption, QString("회사명 중복"));
        // F8 does nothing here; a pick loads the company, link key included.
        clickCell(form.gridView(), 0, 1);
        QCOMPARE(form.LoadedName, QString("가나상사"));
        // The key is hidden in the grid and masked in its edit, yet the pick brings back its full
        // value.
        QCOMPARE(child(&form, "txtLinkKey")->text(), QString("secret"));
        // A delete would first ask for confirmation, so an unchanged number of boxes shows that F8
        // did not start one.
        const int shown = boxes.size();
        QTest::keyClick(child(&form, "txtCompany"), Qt::Key_F8);
        QCOMPARE(boxes.size(), shown);
        // The button still deletes, after its question, although the key is off.
        QTest::mouseClick(child<QPushButton>(&form, "btnDelete"), Qt::LeftButton);
        QCOMPARE(boxes.last().text, QString("참으로 이 자사를 삭제하시겠습까?"));
        QCOMPARE(count(tdb.db(), "select count(*) from 자사"), 0);
    }

    void frameOpensEveryRegisterForItsGrades_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("allowedGrade");
        // 0 stands for no refused grade to try, as in the deposits row.
        QTest::addColumn<int>("refusedGrade");
        QTest::newRow("collection kinds") << "ActIncomL" << "수금구분 관리" << 3 << 4;
        QTest::newRow("canvassers") << "ActContact" << "섭외자 관리" << 1 << 5;
        QTest::newRow("consultants") << "ActConsult" << "상담자 관리" << 2 << 6;
        QTest::newRow("proxies") << "ActProxy" << "대리인 관리" << 3 << 4;
        QTest::newRow("workplaces") << "ActOffice" << "사업장 관리" << 1 << 4;
        QTest::newRow("postal codes") << "ActZipcode" << "우편번호 관리" << 1 << 5;
        QTest::newRow("courts") << "ActCourt" << "법원 관리" << 2 << 4;
        QTest::newRow("own companies") << "ActZasa" << "자사 관리" << 3 << 4;
        QTest::newRow("products") << "ActProduct" << "품목 관리" << 6 << 3;
        QTest::newRow("agents") << "ActAgent" << "담당 관리" << 4 << 3;
        QTest::newRow("deposits") << "ActNoneIncom" << "입금 미상 관리" << 6 << 0;
    }
    void frameOpensEveryRegisterForItsGrades() {
        QFETCH(QString, action);
        QFETCH(QString, caption);
        QFETCH(int, allowedGrade);
        QFETCH(int, refusedGrade);
        for (int grade : {allowedGrade, refusedGrade}) {
            if (grade == 0)
                continue;
            // A fresh frame for each grade, since the grade has to be set before FormShow.
            TfrmMain frame(&tdb.db());
            frame.LoggedIn = true;
            frame.UserGrade = grade;
            RegisterRegisterScreens(frame, frame.session());
            frame.FormShow();
            // The command is enabled for the allowed grade and disabled for the refused one, which
            // needs no opening.
            QCOMPARE(frame.command(action)->isEnabled(), grade == allowedGrade);
            if (grade != allowedGrade)
                continue;
            QString seen;
            // Queued before trigger() so that it runs while the form is open. With no form, seen
            // stays empty and the comparison with the caption fails.
            QTimer::singleShot(0, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal)
                    return;
                seen = modal->windowTitle();
                // Closes the form, which lets trigger() return and the loop go on.
                QTest::keyClick(modal, Qt::Key_Escape);
            });
            frame.command(action)->trigger();
            QCOMPARE(seen, caption);
        }
    }
};

// The test class with its Q_OBJECT stands in this .cpp, so its moc file has to be included below.
QTEST_MAIN(TestRegisterForms)
#include "registers/ui/tests/test_register_forms.moc"
