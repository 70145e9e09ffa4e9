// The inquiry screen offscreen: a search typed and clicked, a customer shown
// by a double click with its overdue amount, gifts added and deleted, the
// personal-data update refused for state 8 and after another desk's change,
// and the delete by grade.
#include "core/db.h"
#include "core/helpers.h"
#include "inquiry/ui/customer_detail.h"
#include "inquiry/ui/result_grid.h"
#include "inquiry/ui/view_custom_screen.h"
#include "ledger/customer_stepping.h"
#include "testing/test_database.h"
#include "ui_view_custom_screen.h"
#include "widgets/check_box_grid.h"
#include "widgets/msgbox.h"

#include <QMenu>
#include <QtTest>

class TestViewCustomScreen : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;
    QMessageBox::StandardButton answer = QMessageBox::Yes;

    std::unique_ptr<TfrmViewCustom> screen(int grade) {
        ViewCustomContext c;
        c.db = &t->db();
        c.grade = grade;
        c.officeCode = "0002";
        auto s = std::make_unique<TfrmViewCustom>(c);
        s->resize(1600, 900);
        s->show();
        return s;
    }
    // Searches the name and opens the first row with a double click.
    void searchAndOpen(TfrmViewCustom& s, const QString& name) {
        auto& u = *s.ui();
        u.txtViewCustom->setText(name);
        QTest::mouseClick(u.cmdSearch, Qt::LeftButton);
        QVERIFY(s.results()->hasRows());
        const QRect cell = u.cdbgSearchName->visualRect(u.cdbgSearchName->model()->index(0, 2));
        QTest::mouseClick(u.cdbgSearchName->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(u.cdbgSearchName->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QString one(const QString& sql) {
        Query q(t->db());
        q.sql(sql).open();
        return q.first() ? q.text(0) : QString();
    }
    QStringList shownTexts() {
        QStringList out;
        for (const ShownBox& b : ZRSys->Dlg->shown())
            out << b.text;
        return out;
    }

private slots:
    void initTestCase() { t = new TestDatabase; }
    void cleanupTestCase() { delete t; }
    void init() {
        t->clearAll();
        SetClockForTests(QDateTime(QDate(2024, 6, 10), QTime(10, 0, 0)));
        answer = QMessageBox::Yes;
        ZRSys->Dlg->setAnswerer([this](const ShownBox&) { return answer; });
        ZRSys->Dlg->clearShown();
        t->exec("insert into 담당 (담당코드, 담당명) values ('0011', 'Seller')");
        t->exec("insert into 고객 (고객번호, 고객명, 사업장코드, 판매자코드, 통화결과, 잔액, 수금액, 총금액) values "
                "('1230001', 'Kim', '0001', '0011', '0', 16000, 4000, 20000), "
                "('1230002', 'Kimberly', '0002', '', '5', 100, 0, 100)");
        t->exec("insert into 고객할부 (고객번호, 회수, 예정일, 금액, 납부금액) values "
                "('1230001', 1, '2024-06-09', 10000, 4000), ('1230001', 2, '2024-06-10', 10000, 0)");
        t->exec("insert into 통화 (고객번호, 통화날자, 통화시간, 통화내용) values ('1230001', '2024-06-01', '09:30', 'hello')");
    }

    // A search and a double click show the customer: its fields, the
    // schedule's sum and the overdue amount without the line due today.
    void showsCustomer() {
        auto s = screen(1);
        searchAndOpen(*s, "Kim");
        auto& u = *s->ui();
        QCOMPARE(s->results()->rowCount(), 2);
        QCOMPARE(u.txtRegCFNum->text() + u.txtRegCLNum->text(), QString("1230001"));
        QCOMPARE(u.txtRegCName->text(), QString("Kim"));
        QCOMPARE(u.lbRegOffice->text(), QString("0001"));
        QCOMPARE(s->detail()->summary().cell(3, 6), QString("20,000"));
        QCOMPARE(s->detail()->summary().cell(4, 8), QString("6,000"));
        QCOMPARE(s->detail()->summary().cell(0, 3), QString("Seller"));
        QCOMPARE(s->detail()->schedule().rowCount(), 3);
        QCOMPARE(s->detail()->calls().cell(1, 3), QString("hello"));
        QVERIFY(u.btnUserSave->isEnabled());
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
        QTest::mouseClick(u.dbgPresent->viewport(), Qt::LeftButton, {}, first.center());
        s->findChild<QMenu*>("pmPresent")->actions().first()->trigger();
        QCOMPARE(s->detail()->gifts()->rowCount(), 1);
        u.txtPresentPum->clear();
        QTest::keyClicks(u.txtPresentPum, "hat");
        QTest::mouseClick(u.btnPresentSave, Qt::LeftButton);
        Query q(t->db());
        q.sql("select Row, 품목 from 사은품 where 고객번호 = '1230001' order by Row").open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << q.text(0) + ":" + q.text(1);
        QCOMPARE(rows, (QStringList{"2:pen", "3:hat"}));
    }

    void stateEightRefusedForGradeThree() {
        auto s = screen(3);
        searchAndOpen(*s, "Kim");
        auto& u = *s->ui();
        u.cbRegCState->setCurrentIndex(8);
        QTest::mouseClick(u.btnUserSave, Qt::LeftButton);
        QVERIFY(shownTexts().contains("귀하는 회송처리를 부여할 권한을 가지고 있지 않습니다"));
        QCOMPARE(one("select 통화결과 from 고객 where 고객번호 = '1230001'"), QString("0"));
    }

    void updateRefusedAfterAnotherDesk() {
        auto s = screen(1);
        searchAndOpen(*s, "Kim");
        auto other = t->openAnother();
        Query o(*other);
        o.sql("update 고객 set 고객명 = 'Other', 행버전 = 행버전 + 1 where 고객번호 = '1230001'").exec();
        auto& u = *s->ui();
        u.txtRegCName->setText("Mine");
        QTest::mouseClick(u.btnUserSave, Qt::LeftButton);
        QVERIFY(!ZRSys->Dlg->shown().isEmpty());
        QVERIFY(ZRSys->Dlg->shown().last().text.contains("다른 곳에서 바뀌었습니다"));
        QCOMPARE(one("select 고객명 from 고객 where 고객번호 = '1230001'"), QString("Other"));
    }

    void deleteByGrade_data() {
        QTest::addColumn<int>("grade");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("grade 4") << 4 << true;
        QTest::newRow("grade 3") << 3 << false;
    }
    void deleteByGrade() {
        QFETCH(int, grade);
        QFETCH(bool, deleted);
        auto s = screen(grade);
        searchAndOpen(*s, "Kim");
        QTest::mouseClick(s->ui()->btnDelete, Qt::LeftButton);
        const QString left = one("select count(*) from 고객 where 고객번호 = '1230001'") +
                             one("select count(*) from 고객할부 where 고객번호 = '1230001'") +
                             one("select count(*) from 통화 where 고객번호 = '1230001'");
        QCOMPARE(left, deleted ? QString("000") : QString("121"));
    }
};

QTEST_MAIN(TestViewCustomScreen)
#include "test_view_custom_screen.moc"
