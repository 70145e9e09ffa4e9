// The customer entry screen inside the main frame: opened by its command,
// on the frame's connection, grade and shared cursors.
#include "core/db.h"
#include "ledger/ui/customer_entry_screen.h"
#include "ledger/ui/entry_drill_down.h"
#include "ledger/ui/register_screen.h"
#include "shell/main_frame.h"
#include "testing/test_database.h"
#include "tools/demo-data/demo_data.h"
#include "ui_customer_entry_screen.h"
#include "widgets/msgbox.h"
#include "widgets/text_grid_model.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Runs the entry screen as the main frame hosts it, on one generated database. The customers and
// the sorted numbers list are set up once, then each test builds its own frame with a grade and
// opens the screen through the drill-down or a command. The checks read both sides, the screen's
// widgets and the frame's own state, to show that the two stay in step.
class TestEntryInFrame : public QObject {
    Q_OBJECT

    TestDatabase tdb;
    // Ascending, so numbers[i + 1] is the customer one step after numbers[i].
    QStringList numbers;

    // Login state, grade and user code are set by hand, with no login step; the screens are
    // registered before FormShow runs.
    std::unique_ptr<TfrmMain> frame(int grade) {
        auto f = std::make_unique<TfrmMain>(&tdb.db());
        f->LoggedIn = true;
        f->UserGrade = grade;
        f->UserCode = "0001";
        RegisterLedgerScreens(*f, f->session());
        f->FormShow();
        return f;
    }

private slots:
    void initTestCase() {
        qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8());
        // Answers every box with Ok, so a message cannot leave the run waiting for a user.
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Ok; });
        DemoOptions o;
        // The tests index numbers up to 3, so fewer than four customers would break them.
        o.customers = 12;
        GenerateDemoData(tdb.db(), o);
        Query q(tdb.db());
        q.sql("select 고객번호 from 고객 order by 고객번호").open();
        for (q.first(); !q.eof(); q.next())
            numbers << q.text(0);
    }

    void openLoadAndStep() {
        auto f = frame(1);
        // The stored number has no dash; the drill-down is given it with one after the third
        // digit, as 1230001 becomes 123-0001.
        QVERIFY(OpenCustomerInEntryScreen(*f, numbers[2].left(3) + "-" + numbers[2].mid(3)));
        auto* s = qobject_cast<TfrmRNCustom*>(f->CustomerEntryForm.data());
        QVERIFY(s);
        QVERIFY(f->lbForm.contains("RNCustom"));
        QCOMPARE(s->session().officeCode, f->session().officeCode);
        QCOMPARE(s->ui()->txtRegCFNum->text() + s->ui()->txtRegCLNum->text(), numbers[2]);
        QVERIFY(s->ui()->btnIncom->isEnabled() && s->sheetModel()->isEditable());
        // The spin button steps through the frame's cursor by number.
        QTest::mouseClick(s->ui()->sbCCode->findChild<QWidget*>("down"), Qt::LeftButton);
        // Down moves to the next higher number. The frame's qryCode is compared as well, which
        // shows that the screen moved the shared cursor.
        QCOMPARE(s->ui()->txtRegCFNum->text() + s->ui()->txtRegCLNum->text(), numbers[3]);
        QCOMPARE(f->qryCode.text("고객번호"), numbers[3]);
        // The command finds the open screen again.
        f->ActNewExecute();
        // The same pointer and a single entry in lbForm together show that the second command
        // built no second screen.
        QCOMPARE(f->CustomerEntryForm.data(), static_cast<QWidget*>(s));
        QCOMPARE(f->lbForm.count("RNCustom"), 1);
    }

    // The clerk types the number prefix first: opened by its menu command,
    // its tool bar button or its bottom button, the screen has the focus
    // in txtRegCFNum.
    void firstShownWithTheFocusInTheNumberPrefix_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("menu") << "menu";
        QTest::newRow("tool bar") << "tool bar";
        QTest::newRow("bottom button") << "bottom button";
    }
    void firstShownWithTheFocusInTheNumberPrefix() {
        QFETCH(QString, way);
        auto f = frame(1);
        f->show();
        f->activateWindow();
        // Qt reports no focus widget while no window of the application is active, so the focus
        // checks below need this wait.
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        if (way == "menu") {
            QMenu* custom = f->MainMenu1->findChild<QMenu*>("mnuCustom");
            QVERIFY(custom);
            QVERIFY(custom->actions().contains(f->command("ActNew")));
            f->command("ActNew")->trigger();
        } else if (way == "tool bar") {
            auto* button = qobject_cast<QToolButton*>(f->tbCommonTool->widgetForAction(f->command("ActNew")));
            QVERIFY(button);
            // Puts the focus on the button first, so the check below proves that the opened screen
            // took it away.
            button->setFocus();
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            f->btnRNCustom->setFocus();
            QTest::mouseClick(f->btnRNCustom, Qt::LeftButton);
        }
        auto* s = qobject_cast<TfrmRNCustom*>(f->CustomerEntryForm.data());
        QVERIFY(s);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s->ui()->txtRegCFNum));
        // the screen already open keeps the clerk's place
        s->ui()->txtRegCName->setFocus();
        f->command("ActNew")->trigger();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(s->ui()->txtRegCName));
    }

    void gradeFiveReadsOnly() {
        auto f = frame(5);
        QVERIFY(OpenCustomerInEntryScreen(*f, numbers[0].left(3) + "-" + numbers[0].mid(3)));
        auto* s = qobject_cast<TfrmRNCustom*>(f->CustomerEntryForm.data());
        QVERIFY(s);
        QVERIFY(!s->sheetModel()->isEditable());
        QVERIFY(!s->halbuModel()->isEditable());
        QVERIFY(!s->ui()->btnSave->isEnabled() && !s->ui()->btnIncom->isEnabled());
        // A filled name proves that the customer was loaded, so the locked fields above are not
        // those of an empty screen.
        QVERIFY(!s->ui()->txtRegCName->text().isEmpty());
    }
};

QTEST_MAIN(TestEntryInFrame)
#include "ledger/ui/tests/test_entry_in_frame.moc"
