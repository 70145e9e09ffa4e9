// The page panels on the report window: kept by grade, the window's date
// fields driving the panels, a search and a drill-down through the window.
#include "reports/tests/report_fixture.h"
#include "reports/ui/banded_pages.h"
#include "reports/ui/list_pages.h"
#include "reports/ui/report_pages_registry.h"
#include "reports/ui/report_window.h"
#include "reports/ui/sales_pages.h"
#include "core/app_paths.h"
#include "widgets/desktop_open.h"
#include "widgets/msgbox.h"
#include "testing/sheet_cells.h"
#include "workbook/xlsx_reader.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace reportfixture;

// Checks that the registered page panels work inside the report window, which is built here
// without the main frame. initTestCase fills the fixture data and registers the pages before any
// window exists; window() then supplies a context whose callbacks stand for the frame. Dates go in
// through the window or the page, a search runs from the page's button, and the results are read
// from the page's table, the exported file or the customer numbers kept in `opened`.
class TestReportWindowPages : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;
    // Customer numbers passed to openCustomer, in order of the calls. The object is shared by all
    // tests, so it's cleared before use.
    QStringList opened;

    // The folder chooser and the closing callback do nothing, and openCustomer notes the number
    // and reports success. The window keeps a lambda that uses this test object, which outlives
    // it.
    std::unique_ptr<TfrmReportAPay> window(int grade) {
        ReportWindowContext c;
        c.db = &t->db();
        c.grade = grade;
        c.officeCode = "0001";
        c.chooseShareFolder = [] {};
        c.closing = [](QObject*) {};
        c.openCustomer = [this](const QString& n) {
            opened << n;
            return true;
        };
        return std::make_unique<TfrmReportAPay>(c);
    }

private slots:
    void initTestCase() {
        t = new TestDatabase;
        fill(*t);
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Ok; });
        // Starts from an empty registry, so the window gets the pages registered on the next line
        // and no others.
        TfrmReportAPay::clearPagePanels();
        RegisterReportPages();
    }
    void cleanupTestCase() {
        TfrmReportAPay::clearPagePanels();
        delete t;
    }

    void pagesByGrade() {
        auto manager = window(1);
        QVERIFY(manager->findChild<AdvancesPage*>());
        QVERIFY(manager->findChild<SellerSalesPage*>());
        QVERIFY(manager->findChild<FeePage*>());
        // Single and double returns are two objects of one class, so other tests pick the one they
        // need by its object name.
        QCOMPARE(manager->findChildren<ReturnsPage*>().size(), 2);
        auto clerk = window(4);
        // findChild also finds hidden widgets, so a null here means the page wasn't built for this
        // grade at all.
        QVERIFY(!clerk->findChild<AdvancesPage*>());
        QVERIFY(!clerk->findChild<SellerSalesPage*>());
        QVERIFY(!clerk->findChild<BalancesPage*>());
        QVERIFY(clerk->findChild<LedgerPage*>());
        QVERIFY(clerk->findChild<CallLogPage*>());
    }

    void windowDatesDriveThePanel() {
        auto w = window(1);
        w->show();
        auto* from = w->findChild<QDateEdit*>("dtFBanpum");
        auto* to = w->findChild<QDateEdit*>("dtTBanpum");
        // isHidden tells whether the field itself was hidden. isVisible would also be false for a
        // shown field on a tab that isn't in front.
        QVERIFY(from && to && !from->isHidden());
        from->setDate(QDate(2024, 7, 1));
        to->setDate(QDate(2024, 7, 31));
        ReturnsPage* page = nullptr;
        for (ReturnsPage* p : w->findChildren<ReturnsPage*>())
            if (p->objectName() == "Banpum")
                page = p;
        QVERIFY(page);
        // The panel hides its own date field in favour of the window's, but the value must still
        // follow, as the search reads the period from the page.
        QVERIFY(page->dtFrom->isHidden());
        QCOMPARE(page->dtFrom->date(), QDate(2024, 7, 1));
        QTest::mouseClick(page->searchButton(), Qt::LeftButton);
        QCOMPARE(page->table().rowCount(), 4);
        opened.clear();
        QTableView* v = page->grid();
        const QPoint at = v->visualRect(v->model()->index(1, 3)).center();
        // The view reports a double click only on the cell that was pressed before, so a full
        // press and release on the same spot comes first.
        QTest::mousePress(v->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(opened, QStringList{"101-0002"});
    }

    void exportMenuServesThePageGrid() {
        QTemporaryDir home;
        SetAppPath(home.path());
        SetDesktopOpener([](const QUrl&) { return true; });
        auto w = window(1);
        auto* tabs = w->findChild<QTabWidget*>("pcReport");
        // exportActiveGrid takes the grid of the current tab, so the tab has to be chosen before
        // the export.
        tabs->setCurrentWidget(w->findChild<QWidget*>("tsCall"));
        w->findChild<QDateEdit*>("dtFCall")->setDate(QDate(2024, 7, 1));
        w->findChild<QDateEdit*>("dtTCall")->setDate(QDate(2024, 7, 31));
        auto* page = w->findChild<CallLogPage*>();
        QTest::mouseClick(page->searchButton(), Qt::LeftButton);
        QCOMPARE(page->grid()->contextMenuPolicy(), Qt::CustomContextMenu);
        const QString file = w->exportActiveGrid(GridExport::AllRows);
        QVERIFY(!file.isEmpty());
        workbook::XlsxReader reader;
        QVERIFY(reader.open(file));
        QCOMPARE(reader.cellText(0, 5), QString("내용"));
        // An empty cell must come back as an empty text.
        QCOMPARE(reader.cellText(3, 2), QString(""));
        QCOMPARE(reader.cellText(1, 1), QString("101-0001"));
    }

    // The export menu writes a page's rows by their values, not by what
    // their texts look like: the state code "1" stays a text, the amounts
    // and dates are numbers and dates.
    void exportMenuWritesThePageValues() {
        QTemporaryDir home;
        SetAppPath(home.path());
        SetDesktopOpener([](const QUrl&) { return true; });
        auto w = window(1);
        w->findChild<QTabWidget*>("pcReport")->setCurrentWidget(w->findChild<QWidget*>("tsAgent"));
        auto* page = w->findChild<SellerSalesPage*>();
        // This page is given its period through its own date fields, unlike the returns and call
        // pages, which are set through the window's.
        page->dtAgentFDate->setDate(QDate(2024, 7, 1));
        page->dtAgentTDate->setDate(QDate(2024, 7, 31));
        QTest::mouseClick(page->searchButton(), Qt::LeftButton);
        const QString file = w->exportActiveGrid(GridExport::AllRows);
        QVERIFY(!file.isEmpty());
        // Sheet addresses count from A1 and the reader from 0, so S2 is the cell read below as row
        // 1, column 18. "inlineStr" is the xlsx type of a text cell, so the code "1" hasn't become
        // a number.
        QCOMPARE(sheetcells::CellAt(file, "S2").type, QString("inlineStr"));
        QCOMPARE(sheetcells::CellAt(file, "I2").format, QString("#,##0"));
        QCOMPARE(sheetcells::CellAt(file, "B2").format, QString("yyyy-mm-dd"));
        QVERIFY(sheetcells::CellAt(file, "S1").bold);
        workbook::XlsxReader reader;
        QVERIFY(reader.open(file));
        QCOMPARE(reader.cellText(1, 18), QString("1"));
        QCOMPARE(reader.cellText(1, 3), QString("101-0001"));
    }

    // The window's own date fields take part: Enter goes from the shown
    // "from" date to the shown "to" date, then to the page's button, whose
    // Enter searches; the page's progress reaches the window's panel.
    void enterThroughTheWindowDates() {
        auto w = window(1);
        w->findChild<QTabWidget*>("pcReport")->setCurrentWidget(w->findChild<QWidget*>("tsBanpum"));
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto* from = w->findChild<QDateEdit*>("dtFBanpum");
        auto* to = w->findChild<QDateEdit*>("dtTBanpum");
        from->setDate(QDate(2024, 7, 1));
        to->setDate(QDate(2024, 7, 31));
        ReturnsPage* page = nullptr;
        for (ReturnsPage* p : w->findChildren<ReturnsPage*>())
            if (p->objectName() == "Banpum")
                page = p;
        QVERIFY(page);
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(to));
        QTest::keyClick(to, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(page->searchButton()));
        // Moving through the dates with Enter must not search: the table still has the 2 rows it
        // had before, and the button's Enter brings it to 4.
        QCOMPARE(page->table().rowCount(), 2);
        QStringList texts;
        // Connected after the focus steps, so the list holds just the texts of the search itself.
        connect(w.get(), &TfrmReportAPay::progressShown, this, [&texts](const QString& t) { texts << t; });
        QTest::keyClick(page->searchButton(), Qt::Key_Return);
        QCOMPARE(page->table().rowCount(), 4);
        QCOMPARE(texts, (QStringList{"조회 중입니다.", "조회 중입니다..", ""}));
    }
};

QTEST_MAIN(TestReportWindowPages)
#include "reports/ui/tests/test_report_window_pages.moc"
