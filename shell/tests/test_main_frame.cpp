// The main frame on a database: first show (greeting, colours, default
// workplace, shared cursors), the screen registry with its bottom bar, the
// share-folder chooser, report routing, and the settings it refuses.
#include "core/app_paths.h"
#include "core/helpers.h"
#include "shell/main_frame.h"
#include "shell/tests/shell_test_support.h"
#include "testing/hostile_files.h"
#include "testing/test_database.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// QVERIFY returns from this helper alone: on a failure the test is marked failed, but the calling
// test function runs on. The bytes are flushed when f goes out of scope, so the file is complete
// once the call returns.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A stand-in work screen: the workplace it took as the entry screen has it.
QWidget* stubScreen(const QString& title, const QString& office = "0009") {
    // Made without a parent; the frame that asked for the screen puts it into a subwindow of its
    // MDI area.
    auto* w = new QWidget;
    w->setWindowTitle(title);
    // A dynamic property, so the frame can read or set the workplace without knowing the screen's
    // class. The default "0009" differs from the codes the tests expect, so a value that was not
    // passed on shows up.
    w->setProperty("OfficeCode", office);
    auto* l = new QVBoxLayout(w);
    auto* prefix = new QSpinBox(w);
    prefix->setObjectName("txtFSNum");
    l->addWidget(prefix);
    return w;
}

// A stand-in report window with the page control and two of its tabs.
QWidget* stubReports() {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    auto* pc = new QTabWidget(w);
    pc->setObjectName("pcReport");
    // Each pair is a tab's object name and the object name of the field inside it that should get
    // the focus. tsAgent comes first and is therefore the current tab at the start; a test that
    // wants to see a switch has to ask for tsMisu.
    for (auto [tab, field] : {std::pair{"tsAgent", "dtAgentFDate"}, std::pair{"tsMisu", "seF"}}) {
        auto* page = new QWidget;
        page->setObjectName(tab);
        auto* pl = new QVBoxLayout(page);
        auto* edit = new QSpinBox(page);
        edit->setObjectName(field);
        pl->addWidget(new QSpinBox(page));   // not the first field
        pl->addWidget(edit);
        pc->addTab(page, tab);
    }
    l->addWidget(pc);
    return w;
}

}  // namespace

// One database serves all the tests here; init() brings tables, settings files, recorded boxes and
// registered screens back to empty before each test function and each data row.
class TestMainFrame : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;
    // Folder in which the tests place user.dat and Environment.ini.
    QString app;

    // Sets the outcome of a login directly, so neither FormCreate nor the login dialog runs. The
    // frame is returned unshown: the greeting, colours and default workplace come with show(), and
    // a test can still change fields before that.
    std::unique_ptr<TfrmMain> loggedInFrame(int grade = 1) {
        auto f = std::make_unique<TfrmMain>(&t->db());
        f->LoggedIn = true;
        f->UserGrade = grade;
        f->UserCode = "0001";
        return f;
    }
    // The name is built from the code; basic marks the row as the default workplace the frame
    // looks for at its first show.
    void addWorkplace(const QString& code, bool basic) {
        Query(t->db())
            .sql("insert into 사업장 (사업장코드, 사업장, 지역, 기본) values (:c, :n, '서울', :b)")
            .bind("c", code)
            .bind("n", "사업장" + code)
            .bind("b", basic)
            .exec();
    }

private slots:
    void initTestCase() {
        t = new TestDatabase;
        app = t->appFolder();
    }
    void cleanupTestCase() {
        // greeting() sets the test clock and does not put it back, so the tests declared after it
        // run with its last day, 2024-03-10. The null time ends that.
        SetClockForTests(QDateTime());
        delete t;
    }
    void init() {
        t->clearAll();
        // QFile::remove deletes files but not folders, so a test that puts a folder in the place
        // of one of these has to clear it away itself.
        for (const char* f : {"user.dat", "Environment.ini"})
            QFile::remove(app + "/" + f);
        AnswerBoxes();
        // Registrations are static and outlive the frame. Some factories capture a local counter
        // of their test by reference, so one left over would write to a variable that is gone.
        TfrmMain::clearRegistrations();
    }

    void greeting_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("line2");
        // Just the start of the third line is given, since the test compares it with startsWith;
        // the rest of the wording may change freely.
        QTest::addColumn<QString>("line3Start");
        QTest::newRow("tuesday") << QDate(2024, 3, 5) << "오늘은 2024년 3월 5일입니다. " << "화요일!";
        QTest::newRow("friday") << QDate(2024, 12, 13) << "오늘은 2024년 12월 13일입니다. " << "금요일 ";
        QTest::newRow("monday") << QDate(2024, 3, 4) << "오늘은 2024년 3월 4일입니다. " << "월요일입니다.";
        QTest::newRow("saturday") << QDate(2024, 8, 10) << "오늘은 2024년 8월 10일입니다. " << "토요일.";
        QTest::newRow("sunday") << QDate(2024, 3, 10) << "오늘은 2024년 3월 10일입니다. " << "일요일!";
    }
    void greeting() {
        QFETCH(QDate, day);
        QFETCH(QString, line2);
        QFETCH(QString, line3Start);
        addWorkplace("0001", true);
        // Set before show(), because the greeting takes its day from this clock when the frame
        // first appears.
        SetClockForTests(QDateTime(day, QTime(9, 0)));
        auto f = loggedInFrame();
        f->show();
        QCOMPARE(f->Label1->text(), QString("반갑습니다. 환영합니다.*^^*"));
        QCOMPARE(f->Label2->text(), line2);
        QVERIFY2(f->Label3->text().startsWith(line3Start), qPrintable(f->Label3->text()));
        QVERIFY(f->pnWait->isVisible());
        QVERIFY(f->tmrWelcome->isActive());
        QCOMPARE(f->tmrWelcome->interval(), 3500);
        // Calls the timer's handler directly instead of waiting out the 3.5 seconds; the interval
        // is checked separately above.
        f->tmrWelcomeTimer();
        QVERIFY(!f->pnWait->isVisible());
        QVERIFY(ZRSys->Dlg->shown().isEmpty());
    }

    // The frame's schedule routines are the engine's: load, post a payment
    // on the hidden grid, allocate, save; a change by another desk in between
    // is refused with a message and nothing is written.
    void scheduleEngineOnTheFrame() {
        DbConnection& db = t->db();
        Query q(db);
        // The figures have to agree with the instalments below: 12 months of 100,000 make the
        // total of 1,200,000, and with nothing paid the balance equals the total.
        q.sql("insert into 고객 (사업장코드, 고객번호, 고객명, 총금액, 계약금, 개월, 월정액, 월정액2, 수금액, 할인액, 잔액, 추가, 수수료) "
              "values ('0002', '1010001', '홍길동', 1200000, 0, 12, 100000, 0, 0, 0, 1200000, 0, 0)")
            .exec();
        for (int k = 1; k <= 12; ++k)
            q.sql("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부금액, 할인, 추가, 납부, 마감, 수수료) "
                  "values ('0002', '1010001', :k, :due, 100000, 0, 0, 0, :f, :f, 0)")
                .bind("k", k)
                .bind("due", DateParam(QDate(2025, 1, 10).addMonths(k - 1)))
                .bind("f", false)
                .exec();
        auto f = loggedInFrame();
        // LoadSchedule is given a customer number and no workplace, so the workplace of the
        // customer row, "0002", is set on the frame first. The number is accepted with the dash
        // here and without it further down.
        f->ScheduleOfficeCode = "0002";
        QVERIFY(f->LoadSchedule(f->sgHalbu, "101-0001").ok());
        // A heading row and the 12 instalments. Row 0 is the heading, so grid row k is instalment
        // k.
        QCOMPARE(f->sgHalbu.rowCount(), 13);
        // a giro payment of 150,000 on line 1
        f->sgHalbu.setCell(1, 3, "2025-01-12");
        f->sgHalbu.setCell(1, 4, "2025-01-13");
        f->sgHalbu.setCell(1, 5, "150,000");
        f->sgHalbu.setCell(1, 9, "0001");
        // Allocation works on the grid and the save writes the result, so the order matters. The
        // customer then has 150,000 paid and 1,200,000 - 150,000 = 1,050,000 open.
        QVERIFY(f->AllocatePayments(f->sgHalbu, 1, 0).ok());
        QVERIFY(f->SaveSchedule("1010001", 1).ok());
        q.sql("select 수금액, 잔액, 행버전 from 고객 where 고객번호 = '1010001'").open();
        QCOMPARE(q.number("수금액"), qint64(150000));
        QCOMPARE(q.number("잔액"), qint64(1050000));
        // Read after this desk's own save, so that the later comparison counts changes made from
        // here on.
        const qint64 version = q.number("행버전");

        // Another desk changes the customer: this desk's next save is refused.
        QVERIFY(f->LoadSchedule(f->sgHalbu, "1010001").ok());
        // A second connection plays the other desk. It raises the row version by one after the
        // frame has loaded the schedule, which leaves the frame holding an outdated version.
        auto other = t->openAnother();
        Query(*other).sql("update 고객 set 참고 = 'x', 행버전 = 행버전 + 1 where 고객번호 = '1010001'").exec();
        // Drops earlier boxes, so that the single one counted below belongs to the refused save.
        ZRSys->Dlg->clearShown();
        f->sgHalbu.setCell(2, 5, "999,999");
        QCOMPARE(f->SaveSchedule("1010001", 1).status, Result::Status::Conflict);
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        q.sql("select 수금액, 행버전 from 고객 where 고객번호 = '1010001'").open();
        QCOMPARE(q.number("수금액"), qint64(150000));
        // The one step up is the other desk's update; with the paid amount unchanged it shows that
        // the refused save left the customer row alone.
        QCOMPARE(q.number("행버전"), version + 1);
    }

    // The numbers in [Color] hold red in the lowest byte: 65535 is 0x00FFFF, red 255 and green
    // 255, so yellow; 16711680 is 0xFF0000, so blue; 255 is red. Key 1 sets oldData and key 3 sets
    // oldOffice.
    void colours_data() {
        QTest::addColumn<QByteArray>("userDat");
        QTest::addColumn<QColor>("panel1");
        QTest::addColumn<QColor>("oldOffice");
        QTest::addColumn<int>("messages");
        QTest::newRow("no section") << QByteArray("[Path]\nConDB=/x/\n") << QColor(233, 196, 244)
                                    << QColor(255, 255, 0) << 0;
        QTest::newRow("65535 is yellow") << QByteArray("[Color]\n1=65535\n3=16711680\n") << QColor(255, 255, 0)
                                         << QColor(0, 0, 255) << 0;
        // The bad key 1 falls back to its default and costs one message, while key 3 in the same
        // section is still taken.
        QTest::newRow("not a number") << QByteArray("[Color]\n1=blue\n3=255\n") << QColor(233, 196, 244)
                                      << QColor(255, 0, 0) << 1;
    }
    void colours() {
        QFETCH(QByteArray, userDat);
        QFETCH(QColor, panel1);
        QFETCH(QColor, oldOffice);
        QFETCH(int, messages);
        addWorkplace("0001", true);
        writeFile(app + "/user.dat", userDat);
        auto f = loggedInFrame();
        f->show();
        QCOMPARE(QColor::fromRgba(f->session().colours.oldData), panel1);
        QCOMPARE(QColor::fromRgba(f->session().colours.oldOffice), oldOffice);
        // None of the rows sets this colour, so the default is expected each time.
        QCOMPARE(QColor::fromRgba(f->session().colours.newData), QColor(207, 185, 217));
        QCOMPARE(ZRSys->Dlg->shown().size(), messages);
        if (messages)
            QVERIFY(ShownTexts().first().contains("user.dat [Color] 1=blue"));
        // The rest of the first show ran regardless.
        QCOMPARE(f->session().officeCode, QString("0001"));
        QVERIFY(f->pnWait->isVisible());
    }

    // A user.dat that cannot be read (here a folder of that name, which even
    // root cannot read as a file): one message naming it, then on.
    void unreadableUserDat() {
        addWorkplace("0001", true);
        QVERIFY(QDir().mkpath(app + "/user.dat"));
        auto f = loggedInFrame();
        f->show();
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(ShownTexts().first().contains("user.dat"));
        QCOMPARE(QColor::fromRgba(f->session().colours.oldData), QColor(233, 196, 244));
        QCOMPARE(f->session().officeCode, QString("0001"));
        // Removed here because the QFile::remove in init() cannot delete a folder, and the next
        // test would find it in place of its user.dat.
        QVERIFY(QDir(app + "/user.dat").removeRecursively());
    }

    // A pipe in place of user.dat is named, not waited for.
    void userDatThatIsAPipe() {
        addWorkplace("0001", true);
        // Opening a pipe for reading normally blocks until a writer comes. None does here, so a
        // frame that simply opened the file would hang in show().
        QVERIFY(hostile::Make("fifo", app + "/user.dat"));
        auto f = loggedInFrame();
        f->show();
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(ShownTexts().first().contains("user.dat"));
        QCOMPARE(f->session().officeCode, QString("0001"));
        QFile::remove(app + "/user.dat");
    }

    void defaultWorkplace() {
        auto f = loggedInFrame();
        // A marker value: without a default workplace the session's code stays empty, but the
        // frame's own OfficeCode must not be overwritten.
        f->OfficeCode = "keep";
        f->show();
        QCOMPARE(ShownTexts(), QStringList{"기본 사업장이 정해지지 않았습니다. 먼저 기본 사업장을 정하십시오."});
        QCOMPARE(ZRSys->Dlg->shown().first().caption, QString("고객 관리 3.0"));
        QCOMPARE(f->session().officeCode, QString());
        QCOMPARE(f->OfficeCode, QString("keep"));

        // Also clears the recorded boxes, so the empty list checked below speaks for the second
        // frame alone.
        AnswerBoxes();
        // The workplace that is not the default has the lower code and is inserted first, so
        // picking simply the first row would give "0001" and fail.
        addWorkplace("0001", false);
        addWorkplace("0002", true);
        auto g = loggedInFrame();
        g->show();
        QVERIFY(ZRSys->Dlg->shown().isEmpty());
        QCOMPARE(g->session().officeCode, QString("0002"));
        QCOMPARE(g->OfficeCode, QString("0002"));
    }

    // The frame tells through the session's sink: another sink takes its
    // messages and no box is shown.
    void messagesGoToTheSessionsSink() {
        // Declared before the frame and so destroyed after it, as the session keeps just a pointer
        // to it.
        struct Sink : MessageSink {
            QStringList told;
            void Tell(Kind, const QString& text, const QString&) override { told << text; }
            bool Ask(const QString&, const QString&) override { return false; }
        } sink;
        auto f = loggedInFrame();
        // Has to be in place before show(), since the message about the missing default workplace
        // comes during the first show.
        f->session().messages = &sink;
        f->show();
        QCOMPARE(sink.told, QStringList{"기본 사업장이 정해지지 않았습니다. 먼저 기본 사업장을 정하십시오."});
        QVERIFY(ZRSys->Dlg->shown().isEmpty());
    }

    void sharedCursors() {
        addWorkplace("0001", true);
        // Numbers and names run in different orders, and neither matches the order of insertion:
        // by number 1010001 "다" comes first, by name "가" with 1010003. A cursor with the wrong
        // order or none is caught.
        for (auto [no, name] : {std::pair{"1010002", "나"}, std::pair{"1010001", "다"}, std::pair{"1010003", "가"}})
            Query(t->db())
                .sql("insert into 고객 (사업장코드, 고객번호, 고객명) values ('0001', :no, :name)")
                .bind("no", QString(no))
                .bind("name", QString(name))
                .exec();
        auto f = loggedInFrame();
        f->show();
        QCOMPARE(f->qryCode.rowCount(), 3);
        f->qryCode.first();
        QCOMPARE(f->qryCode.text("고객번호"), QString("1010001"));
        f->qryName.first();
        QCOMPARE(f->qryName.text("고객명"), QString("가"));
        QCOMPARE(f->qryName.text("사업장코드"), QString("0001"));
    }

    // A frame whose login did not succeed shows no work and ends the program.
    void notLoggedIn() {
        // With a default workplace present, the lack of one cannot be what stops the frame;
        // LoggedIn, left as constructed, is the one thing missing.
        addWorkplace("0001", true);
        TfrmMain f(&t->db());
        f.show();
        QVERIFY(f.endRequested());
        QVERIFY(!f.pnWait->isVisible());
        QVERIFY(ZRSys->Dlg->shown().isEmpty());
    }

    void openCustomerEntryTwice() {
        // Counts the factory's calls: it must stay at 1 when the open screen is merely brought
        // back.
        int made = 0;
        TfrmMain::registerScreen("RNCustom", [&made](TfrmMain&) {
            ++made;
            return stubScreen("고객 입력", "0007");
        });
        auto f = loggedInFrame();
        f->lbForm.clear();
        f->command("ActNew")->trigger();
        // The code comes from the screen's OfficeCode property: the frame takes over the workplace
        // the entry screen chose.
        QCOMPARE(f->OfficeCode, QString("0007"));
        QWidget* first = f->CustomerEntryForm;
        QVERIFY(first);
        QTest::mouseClick(f->btnRNCustom, Qt::LeftButton);   // down: released, pressed again
        QCOMPARE(made, 1);
        QCOMPARE(f->CustomerEntryForm.data(), first);
        QCOMPARE(f->lbForm.count("RNCustom"), 1);
        QVERIFY(f->btnRNCustom->isChecked());
        QCOMPARE(f->mdiArea->subWindowList().size(), 1);
    }

    void closingScreens() {
        TfrmMain::registerScreen("RNCustom", [](TfrmMain&) { return stubScreen("고객 입력"); });
        TfrmMain::registerScreen("frmSINY", [](TfrmMain&) { return stubScreen("승인내역"); });
        TfrmMain::registerScreen("ReportAPay", [](TfrmMain&) { return stubReports(); });
        auto f = loggedInFrame();
        f->show();
        f->command("ActNew")->trigger();
        f->command("N23")->trigger();
        QTest::mouseClick(f->btnReportAPay, Qt::LeftButton);
        // The registry keeps the order of opening; closing a screen takes out its own name and
        // leaves the others in order.
        QCOMPARE(f->lbForm, (QStringList{"RNCustom", "frmSINY", "ReportAPay"}));
        // Bring the approvals forward, then close the front screen.
        f->mdiArea->setActiveSubWindow(f->windowOf(f->ApprovalsForm));
        // setChecked does not emit clicked, so this changes the button's look without a user's
        // press. Both start released, so a button found down afterwards was pressed by the frame.
        f->btnRNCustom->setChecked(false);   // so that pressing it shows
        f->btnReportAPay->setChecked(false);
        QVERIFY(f->windowOf(f->ApprovalsForm)->close());
        QCOMPARE(f->lbForm, (QStringList{"RNCustom", "ReportAPay"}));
        QVERIFY(!f->btnSINY->isChecked());
        // The report window, now in front, had its button pressed; the
        // customer entry's was not touched.
        QCOMPARE(f->mdiArea->subWindowList(QMdiArea::StackingOrder).last()->widget(), f->ReportForm.data());
        QVERIFY(f->btnReportAPay->isChecked());
        QVERIFY(!f->btnRNCustom->isChecked());
        QTest::qWait(0);
        // Closing the rest: all buttons up, registry empty.
        for (QMdiSubWindow* sub : f->mdiArea->subWindowList())
            sub->close();
        // A closed subwindow can stay in the list until the event loop has deleted it, so the
        // check is repeated instead of made once.
        QTRY_VERIFY(f->mdiArea->subWindowList().isEmpty());
        QVERIFY(f->lbForm.isEmpty());
        for (QToolButton* b : {f->btnRNCustom, f->btnViewCustom, f->btnReportAPay, f->btnSINY})
            QVERIFY(!b->isChecked());
    }

    void screensOfLaterVersions() {
        // init() has cleared the registrations and none is made here, so each of the four commands
        // meets a screen that is not there and answers with one message.
        auto f = loggedInFrame();
        f->command("ActNew")->trigger();
        f->command("ActProduct")->trigger();
        f->command("ActSerialOCR")->trigger();
        f->command("mnuClearBI")->trigger();
        const QStringList texts = ShownTexts();
        QCOMPARE(texts.size(), 4);
        for (const QString& s : texts)
            QVERIFY2(s.contains("이 버전에 아직 들어 있지 않습니다"), qPrintable(s));
        // The messages follow the order of the triggers, so index 1 belongs to ActProduct and must
        // name that screen.
        QVERIFY(texts[1].contains("품목 관리"));
        QVERIFY(f->lbForm.isEmpty());
        QVERIFY(!f->btnRNCustom->isChecked());
    }

    void reportRouting() {
        TfrmMain::registerScreen("ReportAPay", [](TfrmMain&) { return stubReports(); });
        auto f = loggedInFrame();
        f->show();
        f->command("ActMisu")->trigger();
        auto* pc = f->ReportForm->findChild<QTabWidget*>("pcReport");
        QCOMPARE(pc->currentWidget()->objectName(), QString("tsMisu"));
        // The focus may arrive after trigger() has returned, and focusWidget() is null while no
        // widget has it; hence the repeated check and the guard. The unnamed spin box ahead of seF
        // would fail it.
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                     QString("seF"));
        // The report window is already open with tsMisu in front: the second command must switch
        // the tab in that window and not open another.
        f->command("ActPerson")->trigger();
        QCOMPARE(pc->currentWidget()->objectName(), QString("tsAgent"));
        QCOMPARE(f->lbForm.count("ReportAPay"), 1);
    }

    // No share folder: the inquiry command asks for one and opens nothing;
    // after a folder is chosen the command opens the screen.
    void inquiryNeedsShareFolder() {
        int made = 0;
        TfrmMain::registerScreen("ViewCustom", [&made](TfrmMain&) {
            ++made;
            return stubScreen("고객 조회");
        });
        const QString share = app + "/공유";
        QDir().mkpath(share);
        // Must exist before the command runs: the chooser is modal, so trigger() does not return
        // until the driver's step has closed it.
        DialogDriver<QFileDialog> chooser;
        chooser.add([share](QFileDialog& d) {
            d.setDirectory(share);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(&d, "accept");
        });
        auto f = loggedInFrame();
        f->OfficeCode = "0003";
        f->command("ActView")->trigger();
        QCOMPARE(ShownTexts(), QStringList{"배당폴더 위치가 정해지지 않았습니다.\n배당폴더의 위치를 정해주세요"});
        QCOMPARE(ZRSys->Dlg->shown().first().caption, QString("Norvalis"));
        QCOMPARE(chooser.shows(), 1);
        QCOMPARE(made, 0);
        QVERIFY(!f->btnViewCustom->isChecked());
        const QString con = ReadIniValue("user", "Path", "ConDB");
        // The folder is stored with a slash at its end, and ShareFolder() returns the same text,
        // so a file name can be appended directly.
        QCOMPARE(con, QDir(share).absolutePath() + "/");
        QCOMPARE(ShareFolder(), con);

        f->command("ActView")->trigger();
        QCOMPARE(made, 1);
        // Still the one chooser from the first try: the stored folder is enough now.
        QCOMPARE(chooser.shows(), 1);
        QCOMPARE(f->InquiryForm->property("UserCode").toString(), QString("0001"));
        // The stub was made with "0009", so "0003" shows that the frame passes its own workplace
        // to the inquiry screen, the reverse of the customer entry.
        QCOMPARE(f->InquiryForm->property("OfficeCode").toString(), QString("0003"));
        QVERIFY(f->btnViewCustom->isChecked());
    }

    void shareFolderCancelled() {
        // The word Null is written out so that the test can tell an untouched value from one
        // replaced by an empty text.
        writeFile(app + "/user.dat", "[Path]\nConDB=Null\n");
        DialogDriver<QFileDialog> chooser;   // no step: the user cancels
        auto f = loggedInFrame();
        f->command("mnuShare")->trigger();
        QCOMPARE(chooser.shows(), 1);
        QCOMPARE(ReadIniValue("user", "Path", "ConDB"), QString("Null"));
    }

    void emptyPortIs9001() {
        // The key is there but has no value, which counts as the default port and not as an error,
        // unlike the text in badPort.
        writeFile(app + "/Environment.ini", "[SYSTEM]\nDBSvrIP=10.0.0.5\nDBDSPort=\n");
        QString error;
        const DbConfig c = DbConfig::fromSettings(&error);
        QVERIFY(error.isEmpty());
        QCOMPARE(c.port, 9001);
    }

    // A port that is not a number: one message naming the file and key, no
    // login dialog, the program ends.
    void badPort() {
        writeFile(app + "/Environment.ini", "[SYSTEM]\nDBEngine=PostgreSQL\nDBSvrIP=10.0.0.5\nDBDSPort=9oo1\n");
        // Matches any QDialog, the login dialog included, and would reject it, so even a dialog
        // opened by mistake could not block the test. Its count must stay at 0.
        DialogDriver<QDialog> anyDialog;
        // Made without a connection, so FormCreate has to take the server's address from
        // Environment.ini and meets the bad port.
        TfrmMain f;
        QVERIFY(!f.FormCreate());
        QCOMPARE(anyDialog.shows(), 0);
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(ShownTexts().first().contains("Environment.ini [SYSTEM] DBDSPort=9oo1"));
        QVERIFY(f.endRequested());
        QVERIFY(!f.LoggedIn);
    }
};

QTEST_MAIN(TestMainFrame)
#include "shell/tests/test_main_frame.moc"
