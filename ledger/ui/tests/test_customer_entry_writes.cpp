// The writing half of the customer entry screen, driven through its
// widgets offscreen: a new customer saved and the next number proposed, the
// customer modified with its log row, a call logged, the history searched,
// the customer deleted; the courier-new list completed row after row; a
// modify refused after another desk changed the customer.
#include "core/db.h"
#include "core/helpers.h"
#include "ledger/tests/entry_test_support.h"
#include "ledger/tests/grid_fit.h"
#include "ledger/ui/customer_entry_screen.h"
#include "ledger/ui/tests/customer_screen_open.h"
#include "testing/test_database.h"
#include "ui_customer_entry_screen.h"
#include "widgets/msgbox.h"
#include "widgets/text_grid_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace entrytest;

class TestCustomerEntryWrites : public QObject {
    Q_OBJECT

    TestDatabase tdb;
    CustomerCursor qryCode{tdb.db(), CustomerCursor::ByNumber};
    CustomerCursor qryName{tdb.db(), CustomerCursor::ByName};

    std::unique_ptr<TfrmRNCustom> open(int grade = 1) {
        auto s = MakeCustomerScreen(tdb.db(), qryCode, qryName, grade);
        s->ConsultName = "이상담";
        s->ConsultCode = "C01";
        s->show();
        return s;
    }
    // The contract of a typed new customer, put on the sheet and the grid.
    void fillContract(TfrmRNCustom& s) {
        const CustomerRecord typed = NewForm();
        for (int row = 0; row < 6; ++row)
            for (int col : {1, 3, 4, 6, 8, 9})
                s.sheet().grid().setCell(row, col, typed.sheet.cell(row, col));
        s.schedule() = typed.schedule;
        s.sheetModel()->refresh();
        s.halbuModel()->refresh();
    }
    // Customers 5550001 (가) and 5550002 (나).
    void insertTwoCustomers() {
        InsertCourierCustomer(tdb.db(), "5550001", "가", "1");
        InsertCourierCustomer(tdb.db(), "5550002", "나", "2");
    }
    // A number typed as the user types it: 555, then the sequence confirmed
    // with Enter (which loads the customer).
    static void enterNumber(Ui::TfrmRNCustom& u, const QString& sequence) {
        QTest::keyClicks(u.txtRegCFNum, "555");
        u.txtRegCLNum->setText(sequence);
        QTest::keyClick(u.txtRegCLNum, Qt::Key_Return);
    }
    // Another sequence typed over the one shown, not confirmed.
    static void typeSequenceOver(Ui::TfrmRNCustom& u, const QString& sequence) {
        u.txtRegCLNum->setFocus();
        u.txtRegCLNum->selectAll();
        QTest::keyClicks(u.txtRegCLNum, sequence);
    }
    // 고객명 of the customer as stored.
    QString customerName(const QString& number) {
        Query q(tdb.db());
        q.sql("select 고객명 from 고객 where 고객번호 = :n").bind("n", number).open();
        q.first();
        return q.text(0);
    }
    QStringList boxTexts() const {
        QStringList t;
        for (const ShownBox& b : ZRSys->Dlg->shown())
            t << b.text;
        return t;
    }

private slots:
    void initTestCase() {
        qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8());
        SetClockForTests(QDateTime(QDate(2025, 6, 20), QTime(10, 0, 30)));
        ZRSys->Dlg->setAnswerer([](const ShownBox& b) {
            return b.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
    }
    void init() {
        tdb.clearAll();
        ZRSys->Dlg->clearShown();
        tdb.exec("insert into 자사 (업체명, 사업장코드) values ('새회사', '0002')");
        tdb.exec("insert into 상담 (상담코드, 상담자) values ('C01', '이상담')");
    }

    void newCustomerThroughDelete() {
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        QTest::keyClicks(u.txtRegCFNum, "123");
        QCOMPARE(u.txtRegCLNum->text(), QString("0001"));
        u.txtRegCName->setText("홍길동");
        u.txtRegCP2->setText("010-3333-4444");
        fillContract(*s);
        u.btnSave->click();
        QVERIFY2(ZRSys->Dlg->shown().isEmpty(), qPrintable(boxTexts().join(" / ")));
        QCOMPARE(Count(tdb.db(), "고객", "1230001"), 1);
        QCOMPARE(Count(tdb.db(), "고객할부", "1230001"), 3);
        QCOMPARE(u.txtRegCLNum->text(), QString("0002"));   // the next number, fields emptied
        QVERIFY(u.txtRegCName->text().isEmpty());

        // Load it and modify the name.
        u.txtRegCLNum->setText("0001");
        QTest::keyClick(u.txtRegCLNum, Qt::Key_Return);
        QCOMPARE(u.txtRegCName->text(), QString("홍길동"));
        u.txtRegCName->setText("홍길순");
        u.btnModify->click();
        QVERIFY2(ZRSys->Dlg->shown().isEmpty(), qPrintable(boxTexts().join(" / ")));
        Query q(tdb.db());
        q.sql("select 고객명, 삐삐, 행버전 from 고객 where 고객번호 = '1230001'").open();
        q.first();
        QCOMPARE(q.text("고객명"), QString("홍길순"));
        QCOMPARE(q.text("삐삐"), QString("010-3333-4444"));
        QCOMPARE(q.number("행버전"), qint64(1));
        q.sql("select 컴퓨터 from 수정기록 where 고객번호 = '1230001'").open();
        QCOMPARE(q.rowCount(), 1);
        q.first();
        QCOMPARE(q.text(0), QString("이상담"));
        // The schedule shown again after the modify: every figure readable.
        QCOMPARE(ClippedCells(u.sgHalbu), QStringList());

        // A call with the customer's new state.
        s->pnInputCall->click();
        QVERIFY(u.gbCall->isVisible());
        // The panel: the promise tick beside its day, the two states with
        // their captions, the call's own date and time not shown, nothing
        // over anything else.
        QVERIFY(!u.dtCallDate->isVisible());
        QVERIFY(!u.dtCallTime->isVisible());
        QCOMPARE(u.lbCallPromise->text(), QString("약속일자"));
        QVERIFY(s->cbCall->isVisible());
        const QRect promise = u.dtCallPromise->geometry(), tick = s->cbCall->geometry();
        QVERIFY(tick.left() >= promise.right() && tick.top() < promise.bottom() && tick.bottom() > promise.top());
        for (const char* caption : {"Label32", "Label33"}) {
            auto* l = u.gbCall->findChild<QLabel*>(caption);
            QVERIFY2(l && l->isVisible(), caption);
        }
        QCOMPARE(u.gbCall->findChild<QLabel*>("Label32")->text(), QString("통화상태"));
        QCOMPARE(u.gbCall->findChild<QLabel*>("Label33")->text(), QString("통화결과"));
        QCOMPARE(OverlappingChildren(u.gbCall), QStringList());
        s->txtCallNY->setPlainText("  다음 주 입금 약속`  ");
        s->cbCall->setChecked(true);
        u.dtCallPromise->setDate(QDate(2025, 6, 27));
        u.cbUserState->setCurrentIndex(4);
        u.cmdSaveCall->click();
        QVERIFY2(ZRSys->Dlg->shown().isEmpty(), qPrintable(boxTexts().join(" / ")));
        q.sql("select 통화내용, 통화시간, 약속일자, 상담자코드 from 통화 where 고객번호 = '1230001'").open();
        QCOMPARE(q.rowCount(), 1);
        q.first();
        QCOMPARE(q.text("통화내용"), QString("다음 주 입금 약속"));
        QCOMPARE(q.text("통화시간"), QString("10:00"));
        QCOMPARE(q.text("약속일자"), QString("2025-06-27"));
        QCOMPARE(s->calls().cell(1, 3), QString("다음 주 입금 약속"));
        QVERIFY(s->txtCallNY->toPlainText().isEmpty());
        q.sql("select 통화결과 from 고객 where 고객번호 = '1230001'").open();
        q.first();
        QCOMPARE(q.text(0), QString("4"));

        // A second modify goes through: the call moved the row version on
        // and the screen follows it.
        u.txtRegCName->setText("홍길동");
        u.btnModify->click();
        QVERIFY2(ZRSys->Dlg->shown().isEmpty(), qPrintable(boxTexts().join(" / ")));

        // History: one prefix typed searches that prefix.
        u.pcBuga->setCurrentWidget(u.tsModify);
        u.cbViewDate->setChecked(false);
        QTest::keyClicks(u.txtFSNum, "123");
        QVERIFY(u.cbCNum->isChecked());
        QCOMPARE(u.txtTSNum->text(), QString("123"));
        u.cmdSearch->click();
        QCOMPARE(s->historyRows().rowCount(), 2 + 2 * 2);
        QCOMPARE(s->historyRows().cell(2, 4), QString("123-0001"));
        QCOMPARE(ClippedCells(u.sgModify), QStringList());
        QVERIFY(!s->Panel9->isVisible());

        // Delete: the question, then nothing of the customer is left.
        u.btnDel->click();
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QCOMPARE(ZRSys->Dlg->shown().first().text, CustomerWriter::DeleteQuestion());
        QCOMPARE(Count(tdb.db(), "고객", "1230001"), 0);
        QCOMPARE(Count(tdb.db(), "통화", "1230001"), 0);
        QCOMPARE(Count(tdb.db(), "수정기록", "1230001"), 0);
        QCOMPARE(u.txtRegCName->text(), QString("홍길동"));   // still on view
    }

    // "택배 신규" lists the courier customers and puts the first into the
    // form whole; a modify completes it and the next one comes up.
    void courierListCompletedRowAfterRow() {
        InsertCourierCustomer(tdb.db(), "7000001", "가택배", "111");
        InsertCourierCustomer(tdb.db(), "7000002", "나택배", "212");
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        u.btnInputNew->click();
        QCOMPARE(u.pcBuga->currentWidget(), u.tsHTH);
        QCOMPARE(s->courierList().rowCount(), 3);
        QCOMPARE(u.txtRegCName->text(), QString("가택배"));
        QCOMPARE(u.txtRegNabbuNum->text(), QString("PAYER-9"));
        QCOMPARE(s->CourierCustomerNo, QString("700-0001"));
        QVERIFY(!u.btnSave->isEnabled());
        fillContract(*s);
        u.btnModify->click();
        QVERIFY2(ZRSys->Dlg->shown().isEmpty(), qPrintable(boxTexts().join(" / ")));
        Query q(tdb.db());
        q.sql("select 총금액, 납부자번호 from 고객 where 고객번호 = '7000001'").open();
        q.first();
        QCOMPARE(q.number("총금액"), qint64(1000000));
        QCOMPARE(q.text("납부자번호"), QString("PAYER-9"));
        // The list lost the row; the next customer is in the form.
        QCOMPARE(s->courierList().rowCount(), 2);
        QCOMPARE(s->courierList().cell(1, 0), QString("1"));
        QCOMPARE(u.txtRegCName->text(), QString("나택배"));
        QCOMPARE(u.txtRegAdd2->text(), QString("주소 둘"));
        // The last one completed: the blank row empties the form.
        fillContract(*s);
        u.btnModify->click();
        QVERIFY(u.txtRegCFNum->text().isEmpty());
        QVERIFY(u.txtRegCLNum->text().isEmpty());
        QVERIFY(u.txtRegCName->text().isEmpty());
    }

    void modifyRefusedAfterAnotherDesk() {
        InsertCourierCustomer(tdb.db(), "5550001", "가", "1");
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        enterNumber(u, "0001");
        QCOMPARE(u.txtRegCName->text(), QString("가"));
        tdb.exec("update 고객 set 고객명 = '다른 책상', 행버전 = 행버전 + 1 where 고객번호 = '5550001'");
        ZRSys->Dlg->clearShown();
        u.txtRegCName->setText("이 책상");
        fillContract(*s);
        u.btnModify->click();
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(ZRSys->Dlg->shown().first().text.contains("다시 불러온"));
        QCOMPARE(customerName("5550001"), QString("다른 책상"));
        QCOMPARE(Count(tdb.db(), "수정기록", "5550001"), 0);
    }
    // Another customer's number typed over the loaded one and not loaded
    // (the number handler swallows every other change of the sequence
    // field): the modify must not write the customer on screen onto it.
    void modifyRefusedForNumberNotLoaded() {
        insertTwoCustomers();
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        enterNumber(u, "0001");
        QCOMPARE(u.txtRegCName->text(), QString("가"));
        fillContract(*s);
        typeSequenceOver(u, "0002");
        QCOMPARE(u.txtRegCLNum->text(), QString("0002"));
        if (u.txtRegCName->text() != "가")
            QSKIP("the typed number was loaded: nothing of the other customer is on screen");
        ZRSys->Dlg->clearShown();
        u.btnModify->click();
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(ZRSys->Dlg->shown().first().text.contains("다시 불러온"));
        QCOMPARE(customerName("5550002"), QString("나"));
        QCOMPARE(Count(tdb.db(), "수정기록", "5550002"), 0);
    }
    // The same for a call: a call typed while another customer is on screen
    // is not logged under a number typed over it and not loaded.
    void callRefusedForNumberNotLoaded() {
        insertTwoCustomers();
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        enterNumber(u, "0001");
        QCOMPARE(u.txtRegCName->text(), QString("가"));
        typeSequenceOver(u, "0002");
        if (u.txtRegCName->text() != "가")
            QSKIP("the typed number was loaded: nothing of the other customer is on screen");
        s->pnInputCall->click();
        s->txtCallNY->setPlainText("가 고객과 통화");
        ZRSys->Dlg->clearShown();
        u.cmdSaveCall->click();
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(ZRSys->Dlg->shown().first().text.contains("다시 불러온"));
        QCOMPARE(Count(tdb.db(), "통화", "5550002"), 0);
    }
    // Nor is the typed-over customer deleted while another one is on screen:
    // the question names no customer, and the user answers it for the one
    // they see.
    void deleteRefusedForNumberNotLoaded() {
        insertTwoCustomers();
        auto s = open();
        Ui::TfrmRNCustom& u = *s->ui();
        enterNumber(u, "0001");
        QCOMPARE(u.txtRegCName->text(), QString("가"));
        typeSequenceOver(u, "0002");
        if (u.txtRegCName->text() != "가")
            QSKIP("the typed number was loaded: nothing of the other customer is on screen");
        QVERIFY(u.btnDel->isEnabled());
        ZRSys->Dlg->clearShown();
        u.btnDel->click();
        QVERIFY(!boxTexts().isEmpty());
        QVERIFY(boxTexts().last().contains("불러온"));
        QCOMPARE(Count(tdb.db(), "고객", "5550002"), 1);
        QCOMPARE(Count(tdb.db(), "고객", "5550001"), 1);
    }
};

QTEST_MAIN(TestCustomerEntryWrites)
#include "ledger/ui/tests/test_customer_entry_writes.moc"
