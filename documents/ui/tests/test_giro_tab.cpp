#include "core/app_paths.h"
#include "core/helpers.h"
#include "documents/giro_settings.h"
#include "documents/ui/giro_tab.h"
#include "documents/ui/tests/tab_test_support.h"
#include "ui_giro_tab.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QtTest>

namespace {

TestDatabase* t = nullptr;

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestGiroTab : public QObject {
    Q_OBJECT

    std::unique_ptr<GiroSlipTab> tab;
    int pages = 0;
    bool printed = true;
    // Unlike printed, this is not reset by init: a test that changes it has to put it back.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QString noticeFolder;

private slots:
    void initTestCase() {
        t = new TestDatabase;
        SetAppPath(t->appFolder());
        SetClockForTests(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        QString error;
        QVERIFY(SaveGiroSettings({"1234567", "AB", "바베상사"}, 1, &error));
        noticeFolder = t->appFolder() + "/temp";
    }
    void cleanupTestCase() {
        // The tab works on the database of t, so it goes first.
        tab.reset();
        delete t;
    }
    void init() {
        t->clearAll();
        // A notice file left by the previous test would count as an earlier notice in the next
        // one.
        QDir(noticeFolder).removeRecursively();
        // The last number sets how much a customer prints: 4 gives two pages and five notice
        // records, 2 gives one page and three records, 1 gives one page and one record.
        AddSlipCustomer(*t, "1230001", "김하나", 4);
        AddSlipCustomer(*t, "1230002", "이두리", 2);
        AddSlipCustomer(*t, "1230003", "박세나", 1);
        tab = std::make_unique<GiroSlipTab>(t->db());
        tab->setUserCode("0001");
        tab->setOutputFactory([this](QWidget*) { return std::make_unique<StandInOutput>(printed, &pages); });
        tab->setSaveAsPrompt([](const QString&) { return QString(); });
        tab->setActiveListProvider([] {
            return ActiveCustomerList{ActiveCustomerList::Kind::Send, {"123-0001", "123-0002", "123-0003"}};
        });
        tab->ui()->dtgiroPost->setDate(QDate(2024, 3, 31));
        pages = 0;
        printed = true;
        ZRSys->Dlg->clearShown();
        ZRSys->Dlg->setAnswerer([this](const ShownBox&) { return answer; });
    }

    void printRunOverTheListLogsAndSavesTheNotice() {
        tab->ui()->cbgiroOnlySelPrint->setChecked(false);
        QTest::mouseClick(tab->ui()->btngiroPrint, Qt::LeftButton);
        QVERIFY2(ZRSys->Dlg->shown().isEmpty(), qPrintable(BoxTexts().join(" / ")));
        QCOMPARE(pages, 2 + 1 + 1);
        QCOMPARE(CountRows(*t, "상황"), 3);
        const QByteArray file = FileBytes(noticeFolder + "/GR6503150001.txt");
        QCOMPARE(file.size(), (1 + 5 + 3 + 1 + 1) * 320);    // header, L,1,2,3,4 ; L,1,2 ; L, trailer
        QCOMPARE(file, tab->notice().bytes());
        QVERIFY(tab->ui()->txtGiro->text().startsWith("<1234567+  +"));
        QVERIFY(!tab->ui()->btnAddGDB->isEnabled());
    }

    void cancelledPreviewLogsAndSavesNothing() {
        printed = false;
        tab->setShownCustomer("123-0001");
        QTest::mouseClick(tab->ui()->btngiroPrint, Qt::LeftButton);
        // The two pages were drawn for the output, yet its false result must keep both the log and
        // the file from being written.
        QCOMPARE(pages, 2);
        QCOMPARE(CountRows(*t, "상황"), 0);
        QVERIFY(!QFile::exists(noticeFolder + "/GR6503150001.txt"));
    }

    void aNoticeByHandTakesNothingAfterItsSave() {
        tab->setShownCustomer("123-0002");
        QVERIFY(!tab->ui()->btnAddGDB->isEnabled());
        QTest::mouseClick(tab->ui()->btnNewGDB, Qt::LeftButton);
        QVERIFY(tab->ui()->btnAddGDB->isEnabled());
        QTest::mouseClick(tab->ui()->btnAddGDB, Qt::LeftButton);
        // recordCount leaves out the header and the trailer: three here, while the saved file
        // holds 3 + 2 = 5 records of 320 bytes.
        QCOMPARE(tab->notice().recordCount(), 3);
        QTest::mouseClick(tab->ui()->btnSaveGDB, Qt::LeftButton);
        const QString path = noticeFolder + "/GR6503150001.txt";
        const QByteArray saved = FileBytes(path);
        QCOMPARE(saved.size(), 5 * 320);
        QTest::mouseClick(tab->ui()->btnAddGDB, Qt::LeftButton);
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(BoxTexts().first().contains("새로하기"));
        QTest::mouseClick(tab->ui()->btnSaveGDB, Qt::LeftButton);   // the same text again, no question
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QCOMPARE(FileBytes(path), saved);
        QCOMPARE(CountRows(*t, "상황"), 0);
    }

    void anEarlierNoticeIsKeptUnlessReplaced() {
        QDir().mkpath(noticeFolder);
        QFile old(noticeFolder + "/GR6503150001.txt");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier notice");
        old.close();
        // No keeps the earlier file: its text moves to the name with (1), and the new notice takes
        // the plain name.
        answer = QMessageBox::No;
        tab->setShownCustomer("123-0003");
        QTest::mouseClick(tab->ui()->btngiroPrint, Qt::LeftButton);
        QCOMPARE(FileBytes(noticeFolder + "/GR6503150001(1).txt"), QByteArray("earlier notice"));
        QCOMPARE(FileBytes(noticeFolder + "/GR6503150001.txt").size(), 3 * 320);
        answer = QMessageBox::Yes;
    }

    void typedAmountIsFormattedAndABadOneStopsTheRun() {
        tab->ui()->rbgiroStatic->setChecked(true);
        tab->ui()->txtgiroMoney->setFocus();
        QTest::keyClicks(tab->ui()->txtgiroMoney, "1500000");
        // Nine characters, padded on the left to a width of 14.
        QCOMPARE(tab->ui()->txtgiroMoney->text(), QString("     1,500,000"));
        // setText bypasses the key handling, so the bad amount is still there when the run checks
        // it.
        tab->ui()->txtgiroMoney->setText("15만");
        tab->setShownCustomer("123-0003");
        QTest::mouseClick(tab->ui()->btngiroPrint, Qt::LeftButton);
        QCOMPARE(pages, 0);
        QCOMPARE(CountRows(*t, "상황"), 0);
        QVERIFY(BoxTexts().join("").contains("고정 금액"));
    }
};

QTEST_MAIN(TestGiroTab)
#include "documents/ui/tests/test_giro_tab.moc"
