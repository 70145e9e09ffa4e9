/*
 * Clicks the print button of a DepositSlipTab and checks the pages, the log rows and the boxes
 * that follow. Before each test the database is cleared and given one customer with three
 * instalments, and the pages go to a StandInOutput that only counts them. The tests load the
 * companies themselves, because the result depends on whether an own company is stored by then.
 */
#include "core/helpers.h"
#include "documents/ui/deposit_tab.h"
#include "documents/ui/tests/tab_test_support.h"
#include "ui_deposit_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
TestDatabase* t = nullptr;
}

class TestDepositTab : public QObject {
    Q_OBJECT

    std::unique_ptr<DepositSlipTab> tab;
    int pages = 0;

private slots:
    void initTestCase() {
        t = new TestDatabase;
        SetClockForTests(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    }
    void cleanupTestCase() {
        tab.reset();
        delete t;
    }
    void init() {
        t->clearAll();
        AddSlipCustomer(*t, "1230001", "김하나", 3);
        tab = std::make_unique<DepositSlipTab>(t->db());
        tab->setOutputFactory([this](QWidget*) { return std::make_unique<StandInOutput>(true, &pages); });
        // The tab is given the number with its dash, while the table holds it without.
        tab->setShownCustomer("123-0001");
        pages = 0;
        ZRSys->Dlg->clearShown();
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Ok; });
    }

    void withoutAnOwnCompanyNothingPrints() {
        tab->loadCompanies();
        QTest::mouseClick(tab->ui()->btnPostPrint, Qt::LeftButton);
        QCOMPARE(pages, 0);
        QCOMPARE(CountRows(*t, "상황"), 0);
        QVERIFY(BoxTexts().join("").contains("자사 설정"));
    }

    void printsIntoTheChosenAccountAndLogs() {
        t->exec("insert into 자사 (업체명, 대표자, 은행, 계좌, 예금주) values ('바베상사', '김대표', '국민', '123-45', '바베')");
        tab->loadCompanies();
        QCOMPARE(tab->ui()->cbZasa->currentText(), QString("바베상사 | 김대표 | 국민 | 123-45 | 바베"));
        // Connected before the click, since a spy records only signals sent after it was made.
        QSignalSpy spy(tab.get(), &DepositSlipTab::printed);
        QTest::mouseClick(tab->ui()->btnPostPrint, Qt::LeftButton);
        QVERIFY2(ZRSys->Dlg->shown().isEmpty(), qPrintable(BoxTexts().join(" / ")));
        // The lump sum and three instalments are four slips, two to a page.
        QCOMPARE(pages, 2);   // L,1 | 2,3
        QCOMPARE(spy.count(), 1);
        Query q(t->db());
        q.sql("select 작업상황 from 상황").open();
        q.first();
        QCOMPARE(q.text("작업상황"), QString("입금용지 출력(일시불 포함): %1까지").arg(TodayText()));
    }
};

QTEST_MAIN(TestDepositTab)
#include "documents/ui/tests/test_deposit_tab.moc"
