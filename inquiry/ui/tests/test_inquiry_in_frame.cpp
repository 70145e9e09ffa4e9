// The inquiry screen inside the main frame: opened by its command on the
// frame's connection, grade and cursors, searching the demo data and
// stepping through the frame's number cursor; closing releases its slot.
#include "core/app_paths.h"
#include "core/db.h"
#include "inquiry/ui/customer_detail.h"
#include "inquiry/ui/register_screen.h"
#include "inquiry/ui/result_grid.h"
#include "inquiry/ui/view_custom_screen.h"
#include "shell/main_frame.h"
#include "testing/test_database.h"
#include "tools/demo-data/demo_data.h"
#include "ui_view_custom_screen.h"
#include "widgets/msgbox.h"
#include "widgets/spin_button.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QtTest>

// Runs one pass through the whole life of the screen on a real TfrmMain, sharing the test
// database's connection.
class TestInquiryInFrame : public QObject {
    Q_OBJECT
    TestDatabase tdb;

private slots:
    void initTestCase() {
        qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8());
        // Every message box is answered with Ok at once, so no modal box can hold up the run.
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Ok; });
        // A desk with its share folder chosen (the command asks for it first).
        SetAppPath(tdb.appFolder());
        QDir(tdb.appFolder()).mkpath("share");
        QFile dat(tdb.appFolder() + "/user.dat");
        QVERIFY(dat.open(QIODevice::WriteOnly));
        dat.write(QString("[Path]\nConDB=%1/share/\n").arg(tdb.appFolder()).toUtf8());
        dat.close();
        DemoOptions o;
        o.customers = 12;
        GenerateDemoData(tdb.db(), o);
    }

    void openSearchStepClose() {
        auto f = std::make_unique<TfrmMain>(&tdb.db());
        // The login state is set by hand before session() is taken and the screens are registered.
        f->LoggedIn = true;
        f->UserGrade = 1;
        f->UserCode = "0001";
        RegisterInquiryScreens(*f, f->session());
        f->FormShow();
        f->command("ActView")->trigger();
        auto* s = qobject_cast<TfrmViewCustom*>(f->InquiryForm.data());
        QVERIFY(s);
        QVERIFY(f->lbForm.contains("ViewCustom"));
        QCOMPARE(s->windowTitle(), QString("고객 조회"));
        QTest::mouseClick(s->ui()->cmdSearch, Qt::LeftButton);
        // No option is filled in, so the search finds all 12 demo customers.
        QCOMPARE(s->results()->rowCount(), 12);
        // The slot is called directly, without a mouse event, so the row it opens has to be made
        // current first.
        s->ui()->cdbgSearchName->setCurrentIndex(s->ui()->cdbgSearchName->model()->index(0, 2));
        s->cdbgSearchNameDblClick();
        const QString first = s->detail()->shownNumber();
        QCOMPARE(first, s->results()->text(0, "고객번호"));
        QTest::mouseClick(s->ui()->sbCCode->downButton(), Qt::LeftButton);
        // The comparison is between strings, which follows number order as long as the numbers
        // have equal length.
        QVERIFY(s->detail()->shownNumber() > first);
        // The frame's own cursor has moved along with the screen, which shows that both use the
        // same one.
        QCOMPARE(f->qryCode.text("고객번호"), s->detail()->shownNumber());
        f->windowOf(s)->close();
        // Closing may finish only in the event loop, so both checks poll: first the slot in
        // lbForm, then the pointer to the form.
        QTRY_VERIFY(!f->lbForm.contains("ViewCustom"));
        QTRY_VERIFY(!f->InquiryForm);
    }
};

QTEST_MAIN(TestInquiryInFrame)
#include "inquiry/ui/tests/test_inquiry_in_frame.moc"
