// Every list page on the demo data: it opens, runs over a wide period and
// exports a workbook that our own reader reads back with the page's titles.
#include "reports/report_window_lists.h"
#include "reports/ui/banded_pages.h"
#include "reports/ui/list_pages.h"
#include "reports/ui/sales_pages.h"
#include "testing/test_database.h"
#include "tools/demo-data/demo_data.h"
#include "widgets/msgbox.h"
#include "workbook/xlsx_reader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// Generated demo data fills one database before the first test, and the filter lists are then read
// from that same database, so the pages and the expected list entries agree. A test builds its
// page from the shared lists, stretches the dates with wide(), presses the page's own button and
// compares the saved workbook with the table still in memory through firstCell(). Nothing is
// compared with fixed amounts; the checks rest on row counts, first titles and the names of
// collection kinds.
class TestReportPagesDemo : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;
    ReportLists lists;
    QTemporaryDir dir;

    // Widens every period of the page and runs it.
    void wide(QWidget* page) {
        // The object name alone decides which end of the period a field is: dtTCall matches "dtT"
        // and gets 2030-12-31, while dtFCall matches none of the three patterns and gets
        // 2000-01-01. A new "to" field named otherwise would be set as a start.
        for (QDateEdit* d : page->findChildren<QDateEdit*>()) {
            const QString n = d->objectName();
            const bool to = n.startsWith("dtT") || n.endsWith("To") || n.endsWith("TDate");
            d->setDate(to ? QDate(2030, 12, 31) : QDate(2000, 1, 1));
        }
    }
    // Packs the top left cell and the row count into one text such as "No|13", so a single
    // comparison covers both. If the file can't be opened the reader's error takes its place and
    // shows up in the failed comparison.
    QString firstCell(const QString& file) {
        workbook::XlsxReader reader;
        return reader.open(file) ? reader.cellText(0, 0) + "|" + QString::number(reader.rowCount()) : reader.errorMessage();
    }

private slots:
    void initTestCase() {
        t = new TestDatabase;
        DemoOptions o;
        o.customers = 60;
        GenerateDemoData(t->db(), o);
        // The values are matched to the fields of ReportLists by position, so their order must
        // follow the struct. They are read after the data is generated, or the demo entries would
        // be absent.
        lists = {CompanyFilterLines(t->db()), SellerLines(t->db()), CanvasserLines(t->db()), ProductLines(t->db()),
                 CollectionKindLines(t->db()), {"모두"}};
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Yes; });
    }
    void cleanupTestCase() { delete t; }

    void gridPages_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        // Titles, names and the kind numbers in the switch of gridPages() run in parallel. A
        // further page needs an entry in both arrays, a higher loop limit and its own case, since
        // default builds the call log.
        const char* titles[] = {"No", "No", "No", "No", "No", "No", "No", "No", "번호"};
        const char* names[] = {"seller", "advances", "region", "returns", "double returns", "balances", "discounts", "income", "calls"};
        for (int i = 0; i < 9; ++i)
            QTest::newRow(names[i]) << i << titles[i];
    }
    void gridPages() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        std::unique_ptr<ReportGridPage> page;
        DbConnection& db = t->db();
        switch (kind) {
        case 0: page.reset(new SellerSalesPage(db, lists)); break;
        case 1: page.reset(new AdvancesPage(db, lists, "0001")); break;
        case 2: page.reset(new RegionSalesPage(db, lists)); break;
        case 3: page.reset(new ReturnsPage(db, lists, false)); break;
        case 4: page.reset(new ReturnsPage(db, lists, true)); break;
        case 5: page.reset(new BalancesPage(db, lists)); break;
        case 6: page.reset(new DiscountsPage(db, lists)); break;
        case 7: page.reset(new IncomePage(db, lists)); break;
        default: page.reset(new CallLogPage(db, lists)); break;
        }
        wide(page.get());
        // Cleared after the page is built, so the next check counts just the boxes raised by the
        // search.
        ZRSys->Dlg->clearShown();
        QTest::mouseClick(page->searchButton(), Qt::LeftButton);
        QCOMPARE(ZRSys->Dlg->shown().size(), 0);
        // the seller, region, balances and income pages have rows on any demo data
        if (kind == 0 || kind == 2 || kind == 5 || kind == 7)
            QVERIFY(page->table().rowCount() + 1 > 10);
        const QString file = dir.filePath(QString("page%1.xlsx").arg(kind));
        QVERIFY(page->exportTo(file));
        // The title row is the one extra: a table of 12 rows must read back as "No|13".
        QCOMPARE(firstCell(file), title + "|" + QString::number(page->table().rowCount() + 1));   // titles and rows
    }

    void bandedPages() {
        FeePage fee(t->db(), lists);
        wide(&fee);
        fee.cbSGBN->setChecked(true);
        QTest::mouseClick(fee.btnFee, Qt::LeftButton);
        QVERIFY(fee.table().rows.size() > 10);
        QVERIFY(fee.exportTo(dir.filePath("fee.xlsx")));
        // Banded pages put three rows above or around their data, so 20 fee rows read back as 23.
        QCOMPARE(firstCell(dir.filePath("fee.xlsx")), "고객정보|" + QString::number(fee.table().rows.size() + 3));
        LedgerPage ledger(t->db(), lists);
        wide(&ledger);
        QVERIFY(ledger.search());
        QVERIFY(ledger.table().rows.size() > 10);
        QVERIFY(ledger.exportTo(dir.filePath("ledger.xlsx")));
        QCOMPARE(firstCell(dir.filePath("ledger.xlsx")), "고객정보|" + QString::number(ledger.table().rows.size() + 3));
    }

    // The collection kinds are 담당.수금구분 read as a position in the kinds
    // ordered by code: the 수금방법 lists offer them with their collectors,
    // and the income and fee rows of the channels name their kind.
    void collectionKindsFilled() {
        for (const char* item : {"02 - 지로[0001]", "03 - CMS[0000]", "04 - 카드[0005]"})
            QVERIFY2(lists.collectionKinds.contains(item), item);
        IncomePage income(t->db(), lists);
        QCOMPARE(income.cbIncom->count(), lists.collectionKinds.size());
        wide(&income);
        QTest::mouseClick(income.searchButton(), Qt::LeftButton);
        QSet<QString> incomeKinds;
        const ReportTable& g = income.table();
        // The last two rows are left out, so a kind has to be named by a row before them to count.
        for (int row = 0; row < g.rowCount() - 2; ++row)
            incomeKinds << g.text(row, "수금구분");
        QVERIFY(incomeKinds.contains("CMS") && incomeKinds.contains("지로") && incomeKinds.contains("카드"));

        FeePage fee(t->db(), lists);
        QCOMPARE(fee.cbFee->count(), lists.collectionKinds.size());
        wide(&fee);
        const int cms = fee.cbFee->findText("03 - CMS[0000]");
        // Rejects -1, which findText gives for a missing entry, and also the first position.
        QVERIFY(cms > 0);
        fee.cbFee->setCurrentIndex(cms);
        QTest::mouseClick(fee.btnFee, Qt::LeftButton);
        // Without this check the loop below would pass on an empty table.
        QVERIFY(!fee.table().rows.isEmpty());
        for (int r = 0; r < fee.table().rows.size(); ++r)
            QCOMPARE(fee.table().shown(r, 11), QString("CMS"));
    }
};

QTEST_MAIN(TestReportPagesDemo)
#include "reports/ui/tests/test_report_pages_demo.moc"
