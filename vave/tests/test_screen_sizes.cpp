// Every screen of the frame on the desktops clerks have: each fits a
// 1920x1080 desktop maximised, and at 1366x768 every tab of every screen can
// be reached (the tab strip and the page lie on the desktop or in a panel
// that scrolls).
#include "core/app_paths.h"
#include "core/db.h"
#include "imports/ui/register_screens.h"
#include "inquiry/ui/register_screen.h"
#include "inquiry/ui/view_custom_screen.h"
#include "ledger/ui/register_screen.h"
#include "payments/ui/register_screen.h"
#include "registers/ui/register_screens.h"
#include "reports/ui/register_screens.h"
#include "reports/ui/report_pages_registry.h"
#include "shell/main_frame.h"
#include "testing/test_database.h"
#include "tools/demo-data/demo_data.h"
#include "widgets/msgbox.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

// Each test builds its own frame at a desktop size, opens screens through the frame's buttons and
// measures real widgets, so a failed QVERIFY leaves the slot and the unique_ptr still destroys the
// frame. The database is the one thing the tests share: initTestCase fills it once, and
// bondValuesReadInFull changes it for whatever runs afterwards.
class TestScreenSizes : public QObject {
    Q_OBJECT
    TestDatabase tdb;

    // Stands in for the login by setting LoggedIn, the grade and the code directly. The screens
    // register before FormShow, and the geometry is set before show, so the frame first appears at
    // the size under test. RegisterReportPages is not called here because it takes no frame;
    // initTestCase calls it once.
    std::unique_ptr<TfrmMain> frame(const QSize& desktop) {
        auto f = std::make_unique<TfrmMain>(&tdb.db());
        f->LoggedIn = true;
        f->UserGrade = 1;
        f->UserCode = "0001";
        RegisterLedgerScreens(*f, f->session());
        RegisterInquiryScreens(*f, f->session());
        RegisterRegisterScreens(*f, f->session());
        RegisterPaymentScreens(*f, f->session());
        RegisterImportScreens(*f, f->session());
        RegisterReportScreens(*f, f->session());
        f->FormShow();
        f->setGeometry(QRect(QPoint(0, 0), desktop));
        f->show();
        return f;
    }

    // The screens the frame opens in its window area, by their buttons.
    static QList<QToolButton*> screenButtons(TfrmMain& f) {
        // Both screen tests walk this list, so a button added here is covered by the full HD test
        // and the 1366x768 test alike.
        return {f.btnRNCustom, f.btnViewCustom, f.btnReportAPay, f.btnSINY};
    }

    // A widget can be reached when the part of it that matters lies inside
    // every scrolling panel's content (which scrolls) or else inside the
    // window area.
    static bool reachable(QWidget* w, const QRect& part, QWidget* area) {
        // Everything is compared in the coordinates of the top-level window, because w and area
        // have different origins. For the same reason w must be a descendant of that window, which
        // mapTo requires.
        QRect r(w->mapTo(area->window(), part.topLeft()), part.size());
        // A QScrollArea between w and area settles the answer at once, and r is not looked at.
        // Only without one does the position count, and then the part must lie wholly inside area:
        // a tab that sticks out by one pixel is refused.
        for (QWidget* p = w->parentWidget(); p && p != area; p = p->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(p); scroll && scroll->widget())
                return true;
        const QRect visible(area->mapTo(area->window(), QPoint(0, 0)), area->size());
        return visible.contains(r);
    }

private slots:
    // Runs once before the tests. The order matters: the application path is set and user.dat,
    // whose ConDB points at the share folder in the test's own application folder, is written and
    // closed before any frame is made.
    void initTestCase() {
        qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8());
        // Boxes that go through Dlg are answered with Ok, as nobody is there to click them during
        // a test run.
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Ok; });
        SetAppPath(tdb.appFolder());
        QDir(tdb.appFolder()).mkpath("share");
        QFile dat(tdb.appFolder() + "/user.dat");
        QVERIFY(dat.open(QIODevice::WriteOnly));
        dat.write(QString("[Path]\nConDB=%1/share/\n").arg(tdb.appFolder()).toUtf8());
        dat.close();
        DemoOptions o;
        o.customers = 5;
        GenerateDemoData(tdb.db(), o);
        RegisterReportPages();
    }

    // Maximised at 1920x1080 (less a task bar) each screen fits.
    void everyScreenFitsFullHd() {
        auto f = frame({1920, 1080});
        for (QToolButton* b : screenButtons(*f)) {
            b->click();
            QMdiSubWindow* sub = f->mdiArea->activeSubWindow();
            QVERIFY2(sub, qPrintable(b->text()));
            // the screen's fields and panels, which scroll only on a smaller desktop
            QWidget* screen = sub->widget();
            // The lookup relies on a naming rule: the scrolled panel of a screen is called after
            // the screen's objectName with "Content" added. A screen that breaks the rule fails
            // here with its name.
            QWidget* content = screen->findChild<QWidget*>(screen->objectName() + "Content");
            QVERIFY2(content, qPrintable(screen->objectName()));
            // Takes the larger value in each direction, since a fixed minimum can exceed what the
            // layout asks for: a hint of 1500x900 with a minimum of 1600x700 gives 1600x900. The
            // height limit of 1040 leaves 40 of the 1080 pixels to the task bar.
            const QSize hint = content->minimumSizeHint().expandedTo(content->minimumSize());
            qInfo("%s: minimum %dx%d", qPrintable(sub->widget()->objectName()), hint.width(), hint.height());
            QVERIFY2(hint.width() <= 1920 && hint.height() <= 1040,
                     qPrintable(QString("%1 needs %2x%3").arg(sub->widget()->objectName()).arg(hint.width()).arg(hint.height())));
            // maximised, nothing is left to scroll sideways
            QApplication::processEvents();
            // A QScrollArea puts its widget inside a viewport, so the scroll area is the
            // grandparent of the content. Its bar has a maximum of 0 when the content is no wider
            // than the viewport; the events are processed first so that pending layout has
            // settled.
            auto* scroll = qobject_cast<QScrollArea*>(content->parentWidget()->parentWidget());
            QVERIFY(scroll);
            QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        }
    }

    // At 1366x768 each tab of each screen, once chosen, shows its page with
    // its tab where the clerk can get at it.
    void everyTabReachableAt1366() {
        auto f = frame({1366, 768});
        for (QToolButton* b : screenButtons(*f)) {
            b->click();
            QMdiSubWindow* sub = f->mdiArea->activeSubWindow();
            QVERIFY(sub);
            sub->showMaximized();
            QWidget* screen = sub->widget();
            // The search is recursive, so tab widgets nested in pages are found too. One that is
            // hidden within the screen at this moment is passed over, as its pages would fail the
            // visibility check below.
            for (QTabWidget* tabs : screen->findChildren<QTabWidget*>()) {
                if (!tabs->isVisibleTo(screen))
                    continue;
                for (int i = 0; i < tabs->count(); ++i) {
                    if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                        continue;
                    tabs->setCurrentIndex(i);
                    QApplication::processEvents();
                    const QString what = screen->objectName() + " / " + tabs->tabText(i);
                    QVERIFY2(tabs->widget(i)->isVisible(), qPrintable(what));
                    QTabBar* bar = tabs->tabBar();
                    // The tab is cut to the visible strip first, because a strip too narrow for
                    // its tabs scrolls them: a tab at x 300 that is 120 wide, in a strip of 400,
                    // is tested as its first 100 pixels.
                    QVERIFY2(reachable(bar, bar->tabRect(i).intersected(bar->rect()), f->mdiArea->viewport()),
                             qPrintable(what + " tab is off the desktop"));
                    // The top left corner, 40x20 pixels, stands for the page; its full size may
                    // exceed the desktop.
                    QVERIFY2(reachable(tabs->widget(i), QRect(0, 0, 40, 20), f->mdiArea->viewport()),
                             qPrintable(what + " page is off the desktop"));
                }
            }
            sub->close();
        }
    }

    // In the inquiry screen's grids (the result list, the summary, the
    // schedule, the calls) every date, customer number and amount is shown
    // whole in the grid's font, on either desktop and in a larger desktop font.
    void valuesReadInFull_data() {
        // A pointSize of 0 means that the frame keeps its own font. bondValuesReadInFull_data
        // calls this function too, so a row added here runs in both tests.
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<int>("pointSize");
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 0;
        QTest::newRow("1366x768") << QSize(1366, 768) << 0;
        QTest::newRow("1920x1080, 12 pt") << QSize(1920, 1080) << 12;
        QTest::newRow("1366x768, 12 pt") << QSize(1366, 768) << 12;
    }
    void valuesReadInFull() {
        QFETCH(QSize, desktop);
        QFETCH(int, pointSize);
        auto f = frame(desktop);
        // The font goes on the frame before the inquiry screen is opened, so the screen is created
        // under it and widgets without a font of their own inherit it.
        if (pointSize > 0) {
            QFont font = f->font();
            font.setPointSize(pointSize);
            f->setFont(font);
        }
        f->btnViewCustom->click();
        auto* s = qobject_cast<TfrmViewCustom*>(f->InquiryForm.data());
        QVERIFY(s);
        QTest::mouseClick(s->findChild<QPushButton*>("cmdSearch"), Qt::LeftButton);
        auto* results = s->findChild<QTableView*>("cdbgSearchName");
        QVERIFY(results);
        QVERIFY(results->model()->rowCount() > 0);
        // The first result is made current, then the double-click handler is called directly
        // instead of through a mouse event. The check above ensures that row 0 exists.
        results->setCurrentIndex(results->model()->index(0, 2));
        s->cdbgSearchNameDblClick();
        // Picks out the cells to measure: 2024-12-28, 123-0001 and 1,035,000 match, while empty
        // cells and texts with letters do not and may be cut off.
        const QRegularExpression value("^[-+]?[0-9][0-9,./: -]*$");
        int checked = 0;
        for (const char* name : {"cdbgSearchName", "sgUserNY", "sgHalbu", "sgCall"}) {
            auto* grid = s->findChild<QTableView*>(name);
            QVERIFY2(grid, name);
            QAbstractItemModel* m = grid->model();
            if (!m)
                continue;
            for (int c = 0; c < m->columnCount(); ++c) {
                if (grid->isColumnHidden(c))
                    continue;
                for (int r = 0; r < qMin(m->rowCount(), 200); ++r) {
                    const QString text = m->index(r, c).data().toString().trimmed();
                    if (!value.match(text).hasMatch())
                        continue;
                    ++checked;
                    // the text and the item's margins on either side
                    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
                    // Qt's item views keep the style's focus margin plus one pixel free on each
                    // side of a text. With a focus margin of 2, margin is 3 and a text 60 pixels
                    // wide needs a column of 66.
                    const int need = grid->fontMetrics().horizontalAdvance(text) + 2 * margin;
                    QVERIFY2(grid->columnWidth(c) >= need,
                             qPrintable(QString("%1 column %2: \"%3\" needs %4 px, has %5")
                                            .arg(grid->objectName()).arg(c).arg(text).arg(need).arg(grid->columnWidth(c))));
                }
            }
        }
        // Guards against an empty pass: if the grids held no matching values, the loops would
        // compare nothing and succeed.
        QVERIFY(checked > 20);
    }

    // In the bond tab's grids (the cases, the limitation dates, the legal
    // costs and both delay tables) every date and amount of a customer with
    // claims in the millions is shown whole, and every column lies inside its
    // grid, on either desktop and in a larger desktop font.
    void bondValuesReadInFull_data() { valuesReadInFull_data(); }
    void bondValuesReadInFull() {
        QFETCH(QSize, desktop);
        QFETCH(int, pointSize);
        // The test runs once per data row on the same database, so the rows of the previous run
        // are removed before the same ones are inserted again.
        for (const char* table : {"rule.사건", "rule.시효", "rule.법비용"})
            tdb.exec(QString("delete from %1").arg(table));
        QStringList numbers;
        {
            // The numbers are collected first and the block ends the query before the statements
            // below change the table it reads.
            Query q(tdb.db());
            q.sql("select 고객번호 from 고객 order by 고객번호").open();
            for (q.first(); !q.eof(); q.next())
                numbers << q.text("고객번호");
        }
        // Every customer gets the same claims, so it does not matter which one the search lists
        // first and the test opens.
        for (const QString& number : numbers) {
            tdb.exec("update 고객 set 잔액 = 1035000 where 고객번호 = :p0", {number});
            tdb.exec("insert into rule.사건 (사업장코드, 고객번호, 사건번호, 송달일, 확정일, 기재일) "
                     "values ('0002', :p0, '2024차전101', :p1, :p1, :p1)",
                     {number, QDate(2024, 12, 28)});
            tdb.exec("insert into rule.시효 (사업장코드, 고객번호, 소멸일, 연장일) values ('0002', :p0, :p1, :p2)",
                     {number, QDate(2034, 12, 28), QDate(2044, 12, 28)});
            for (int stage = 1; stage <= 3; ++stage)
                tdb.exec("insert into rule.법비용 (사업장코드, 고객번호, 차수, 송달료, 예납비, 추납비, 기타비) "
                         "values ('0002', :p0, :p1, 1035000, 2035000, 3035000, 4035000)",
                         {number, stage});
        }
        auto f = frame(desktop);
        if (pointSize > 0) {
            QFont font = f->font();
            font.setPointSize(pointSize);
            f->setFont(font);
        }
        f->btnViewCustom->click();
        auto* s = qobject_cast<TfrmViewCustom*>(f->InquiryForm.data());
        QVERIFY(s);
        QTest::mouseClick(s->findChild<QPushButton*>("cmdSearch"), Qt::LeftButton);
        auto* results = s->findChild<QTableView*>("cdbgSearchName");
        QVERIFY(results->model()->rowCount() > 0);
        results->setCurrentIndex(results->model()->index(0, 2));
        s->cdbgSearchNameDblClick();
        auto* tabs = s->findChild<QTabWidget*>("pcSangse");
        QWidget* bondPage = s->findChild<QWidget*>("tsBond");
        QVERIFY(tabs && bondPage);
        // The page must be the current one, with its events processed, before anything is
        // measured: a page not yet shown has not been given its final layout, and the viewport
        // widths would mean nothing.
        tabs->setCurrentWidget(bondPage);
        QApplication::processEvents();
        const QRegularExpression value("^[-+]?[0-9][0-9,./: -]*$");
        int checked = 0;
        for (const char* name : {"sgAccident", "sgNoEffect", "sgRuleMoney", "sgDelayAuto", "sgDelayStick"}) {
            auto* grid = bondPage->findChild<QTableView*>(name);
            QVERIFY2(grid, name);
            QAbstractItemModel* m = grid->model();
            const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
            for (int c = 0; c < m->columnCount(); ++c) {
                // The right edge is in viewport coordinates: a column at 400 that is 90 wide ends
                // at 490 and fails in a viewport of 480, where the clerk would have to scroll to
                // read it.
                const int right = grid->columnViewportPosition(c) + grid->columnWidth(c);
                QVERIFY2(right <= grid->viewport()->width(),
                         qPrintable(QString("%1 column %2 ends at %3 px, the grid shows %4")
                                        .arg(name).arg(c).arg(right).arg(grid->viewport()->width())));
                for (int r = 0; r < m->rowCount(); ++r) {
                    const QString text = m->index(r, c).data().toString().trimmed();
                    if (!value.match(text).hasMatch())
                        continue;
                    ++checked;
                    const int need = grid->fontMetrics().horizontalAdvance(text) + 2 * margin;
                    QVERIFY2(grid->columnWidth(c) >= need,
                             qPrintable(QString("%1 column %2: \"%3\" needs %4 px, has %5")
                                            .arg(name).arg(c).arg(text).arg(need).arg(grid->columnWidth(c))));
                }
            }
        }
        QVERIFY2(checked > 30, qPrintable(QString::number(checked)));
    }
};

// Creates the application object and runs the private slots in the order of their declaration. The
// moc output is included after it because the Q_OBJECT class is defined in a .cpp and not in a
// header.
QTEST_MAIN(TestScreenSizes)
#include "vave/tests/test_screen_sizes.moc"
