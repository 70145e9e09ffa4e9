// The OCR import through the frame's action (the file dialog answered, the
// result panel read) and through import-run on the same file: the same lines.
#include "core/helpers.h"
#include "imports/tests/import_fixture.h"
#include "imports/ui/cms_form.h"
#include "imports/ui/import_runner.h"
#include "imports/ui/register_screens.h"
#include "workbook/workbook.h"
#include "core/app_paths.h"
#include "ledger/tests/schedule_test_rows.h"
#include "shell/main_frame.h"
#include "testing/hostile_files.h"
#include "testing/test_database.h"
#include "widgets/desktop_open.h"
#include "widgets/msgbox.h"

#include <QAction>
#include <QDateEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace importtest;
using namespace scheduletest;

namespace {

// Builds the 20-digit number of column B around the customer number, with a 0 put in after its
// third digit: 1010001 gives 20250618000 101 0 0001 7, that is 20250618000101000017.
QString giro(const QString& no) { return "20250618000" + no.left(3) + "0" + no.mid(3) + "7"; }

// The data rows of the sheet begin at row 5, so column A, the running number, is row - 4: row 5 is
// number 1.
SheetRow ocrRow(int row, const QString& no, const QString& gross) {
    return {row, {{"A", QString::number(row - 4)}, {"B", giro(no)}, {"C", gross}, {"D", "지로"},
                  {"F", "20250618"}, {"G", "0"}, {"H", "1"}}};
}

// Two unpaid instalments of 100,000 won. The payments posted below are 1,000 or 10,000 won, so
// none of them fills even the first.
const QString kUnpaid1 = "1|2025-05-10|100,000|||0|0|0|||0|False|False";
const QString kUnpaid2 = "2|2025-06-10|100,000|||0|0|0|||0|False|False";

}  // namespace

// One database serves all the tests of the class; those that post or search rows clear it first,
// so they do not depend on the order they run in.
class TestImportScreens : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;
    QTemporaryDir dir;

    // Points import-run at the test database: the tool is a process of its own and finds its
    // database through Environment.ini in the folder given as --home. The file is closed, and so
    // written out, when f goes out of scope, before a caller starts the tool.
    void writeEnvironment(const QString& home) {
        const DbConfig& c = t->config();
        QString ini = "[SYSTEM]\n";
        if (t->isPostgres())
            ini += QString("DBEngine=PostgreSQL\nDBSvrIP=%1\nDBDSPort=%2\nDBName=%3\nDBUser=%4\n")
                       .arg(c.host)
                       .arg(c.port)
                       .arg(c.database, c.user);
        else
            ini += "DBEngine=SQLite\nDBFolder=" + c.folder + "\n";
        QFile f(home + "/Environment.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini.toUtf8());
    }
    // Runs the tool to its end and returns its output without the empty lines, so that callers can
    // pick lines by index. On a timeout exitCode and errors stay as the caller set them.
    QStringList importRun(const QString& home, const QString& path, int* exitCode = nullptr,
                          QString* errors = nullptr) {
        QProcess p;
        p.start(IMPORT_RUN_PATH, {"--home", home, "ocr", path});
        if (!p.waitForFinished(60000))
            return {"timed out"};
        // A crash has no exit code of its own to report, so it becomes -1 and cannot pass for a
        // success.
        if (exitCode)
            *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        if (errors)
            *errors = QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    // A file of `n` OCR rows of 1,000 won, one for each of n new customers.
    QString manyRows(const QString& name, int n) {
        // Customer numbers run from 1010001 upwards in step with the rows: i = 1 is customer
        // 1010001 in row 5, i = 80 is customer 1010080 in row 84.
        QVector<SheetRow> rows = {{1, {{"A", "수납명세서"}}}};
        for (int i = 1; i <= n; ++i) {
            const QString no = QString("10%1").arg(10000 + i);
            // QVERIFY returns without a value, which a function returning a QString cannot do,
            // hence the lambda. A failure is recorded but does not end the loop.
            [&] { QVERIFY(AddCustomerWithSchedule(t->db(), no, {kUnpaid1, kUnpaid2}).ok()); }();
            rows << ocrRow(4 + i, no, "1,000");
        }
        const QString path = dir.filePath(name);
        WriteXlsx(path, rows);
        return path;
    }
    qint64 number(const QString& sql) {
        Query q(t->db());
        q.sql(sql).open();
        return q.number(0);
    }
    // Holds the import at the first row past three quarters of the walk
    // until `go` is released; `held` is released when it gets there.
    struct Gate {
        // Shared with the hook, which runs on the job's thread and may still be in use there when
        // the Gate itself is gone.
        std::shared_ptr<QSemaphore> held = std::make_shared<QSemaphore>(), go = std::make_shared<QSemaphore>();
        Gate() {
            // The flag is shared as well, so that copies of the hook agree on it. It makes the
            // gate hold once: a second import in the same test runs straight through.
            ImportRunner::setRowHookForTests(
                [held = held, go = go, once = std::make_shared<bool>(false)](int position, int maximum) {
                    // Three quarters in whole numbers: with a maximum of 80, positions up to 59
                    // pass (59 * 4 = 236 < 240) and position 60 is held.
                    if (*once || position * 4 < maximum * 3)
                        return;
                    *once = true;
                    // The order matters: the test has to learn that the job is here before the job
                    // goes to sleep on go.
                    held->release();
                    go->acquire();
                });
        }
        // a test that failed half-way does not leave the job waiting
        ~Gate() {
            // The hook is taken away before the job is let go, so a later job does not meet it.
            // Tests declare the Gate after the frame; it is therefore destroyed first, and the job
            // is free again before the frame goes.
            ImportRunner::setRowHookForTests({});
            go->release();
        }
    };
    static bool reached(QSemaphore& held) {
        // the desk goes on taking events while the job runs
        for (int i = 0; i < 6000; ++i) {
            // Each round waits up to 10 ms, so the 6000 rounds give the job about a minute. A
            // plain blocking wait would keep the lines and progress of the job from reaching the
            // panel.
            if (held.tryAcquire(1, 10))
                return true;
            QCoreApplication::processEvents();
        }
        return false;
    }

private slots:
    void initTestCase() {
        t = new TestDatabase;
        // The registrant form takes its default period from this day, 1 to 20 June 2025, and the
        // tests check those dates.
        SetClockForTests(QDateTime(QDate(2025, 6, 20), QTime(10, 0)));
        // Message boxes are answered at once instead of waiting for a user. A test that needs
        // another answer sets its own and puts Ok back at its end.
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Ok; });
    }
    void cleanupTestCase() { delete t; }

    void actionAndToolShowTheSameLines() {
        StartClean(*t);
        // The journal decides what counts as already posted; entries left by an earlier test would
        // make the same rows be skipped here.
        t->exec("delete from 가져오기기록");
        QVERIFY(AddCustomerWithSchedule(t->db(), "1010001", {kUnpaid1, kUnpaid2}).ok());
        QVERIFY(AddCustomerWithSchedule(t->db(), "1010002", {kUnpaid1, kUnpaid2}).ok());
        const QString path = dir.filePath("ocr.xlsx");
        // Customer 1019999 is never added, so row 6 gives the line for an unknown customer and
        // only row 5 is posted.
        const QVector<SheetRow> rows = {{1, {{"A", "수납명세서"}}}, ocrRow(5, "1010001", "10,000"),
                                        ocrRow(6, "1019999", "20,000")};
        WriteXlsx(path, rows);
        const QString toolPath = dir.filePath("ocr2.xlsx");
        // Another customer for the tool, since both imports write to the same database and a
        // repeat of the first file would be reported as already posted.
        WriteXlsx(toolPath, {{1, {{"A", "수납명세서"}}}, ocrRow(5, "1010002", "10,000"), ocrRow(6, "1019999", "20,000")});

        TfrmMain frame(&t->db());
        frame.UserCode = "0001";
        TfrmMain::clearRegistrations();
        // The registration keeps a reference to the session it is given, so each frame needs a
        // registration of its own.
        RegisterImportScreens(frame, frame.session());
        bool answered = false;
        // The action blocks in the modal file dialog. The timer is set beforehand and fires in the
        // dialog's own event loop, where the dialog can be found and answered.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), QString("OCR 수납명세서 선택"));
            dlg->selectFile(path);
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(dlg, "accept");
            answered = true;
        });
        // The spy is in place before the action, since the job may end soon after it is started.
        QSignalSpy ended(&ImportRunner::of(frame), &ImportRunner::finished);
        frame.command("ActSerialOCR")->trigger();
        // A failed check in the timer's lambda only leaves the lambda; this flag shows that it ran
        // to its end.
        QVERIFY(answered);
        QVERIFY(ended.wait(60000));
        QStringList shown;
        for (int i = 0; i < frame.lbNoCustom->count(); ++i)
            shown << frame.lbNoCustom->item(i)->text();
        QCOMPARE(shown, (QStringList{"고객번호 1010001의 10,000원을 납부일자 2025-06-18로 입금 처리 되었습니다.",
                                     "6행의 고객번호 1019999의 정보를 고객 테이블에서 찾을 수 없습니다"}));
        QCOMPARE(frame.Panel14->text(), QString("OCR 입금 처리 결과"));
        QCOMPARE(frame.lbAlim->text(), QString("모두 1건의 자료가 처리되었습니다."));
        QVERIFY(!frame.pbBill->isVisible());
        QVERIFY(!frame.pnSerialIncom->isHidden());

        // import-run on a file of the same shape prints the same panel
        const QString home = dir.filePath("home");
        QDir().mkpath(home);
        writeEnvironment(home);
        const QStringList printed = importRun(home, toolPath);
        // The tool prints the title in brackets, then the panel's lines and closing text, then its
        // counts. Index 0 is thus the title and index 1 the first row's line, which the checks
        // further down rely on.
        QCOMPARE(printed, (QStringList{"[OCR 입금 처리 결과]",
                                       "고객번호 1010002의 10,000원을 납부일자 2025-06-18로 입금 처리 되었습니다.",
                                       "6행의 고객번호 1019999의 정보를 고객 테이블에서 찾을 수 없습니다",
                                       "모두 1건의 자료가 처리되었습니다.", "posted 1, already posted 0"}));
        // again: nothing posted, and it says so
        const QStringList again = importRun(home, toolPath);
        // value gives an empty string past the end, so output that is too short fails the
        // comparison instead of stopping the program. Index 3 is the closing text, after the title
        // and the lines of the two rows.
        QCOMPARE(again.value(1), QString("5행: 고객번호 1010002의 10,000원(납부일자 2025-06-18)은 이미 입금 처리된 자료입니다."));
        QCOMPARE(again.value(3), QString("모두 0건의 자료가 처리되었습니다."));
        Query q(t->db());
        q.sql("select 수금액 from 고객 where 고객번호 = '1010002'").open();
        // One payment of 10,000 won although the file was run twice; a second posting would have
        // made it 20,000.
        QCOMPARE(q.number(0), qint64(10000));
    }

    // The result panel's close button: "닫 기" in the top bar, right of the title.
    void resultPanelCloseButton() {
        TfrmMain frame(&t->db());
        QCOMPARE(frame.btnExit->text(), QString("닫 기"));
        QWidget* bar = frame.btnExit->parentWidget();
        QCOMPARE(bar->objectName(), QString("Panel3"));
        QCOMPARE(frame.Panel14->parentWidget(), bar);
        QCOMPARE(bar->parentWidget(), frame.pnSerialIncom);
        frame.pnSerialIncom->resize(521, 530);
        // The frame is never shown here, so no layout pass happens by itself. The panel's layout
        // comes first because it gives the bar the size that the bar's own layout then divides up.
        frame.pnSerialIncom->layout()->activate();
        bar->layout()->activate();
        // Button and title are children of the same bar, so their x positions can be compared
        // directly.
        QVERIFY(frame.btnExit->x() > frame.Panel14->x() + frame.Panel14->width() - 1);
        QVERIFY(bar->y() < frame.lbNoCustom->y());
    }

    // The import runs on a thread of its own: the action returns at once, the
    // panel shows the lines of each chunk as it is posted and the progress
    // bar moves.  "닫 기" during the job asks; Yes stops it after the rows
    // read so far, posted and journaled, and the same file again posts the rest.
    void importKeepsTheDeskAliveAndStopsWhenThePanelIsClosed() {
        StartClean(*t);
        t->exec("delete from 가져오기기록");
        // More than one chunk of 50 rows but less than two: the gate, at three quarters, then
        // holds the job within the second chunk.
        const int n = 80;
        const QString path = manyRows("many.xlsx", n);
        TfrmMain frame(&t->db());
        frame.LoggedIn = true;
        frame.UserGrade = 1;
        frame.UserCode = "0001";
        frame.show();
        TfrmMain::clearRegistrations();
        RegisterImportScreens(frame, frame.session());
        ImportRunner& runner = ImportRunner::of(frame);
        QSignalSpy ended(&runner, &ImportRunner::finished);
        // Set before the job starts, as the hook is called from the job's thread.
        Gate gate;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            dlg->selectFile(path);
            QMetaObject::invokeMethod(dlg, "accept");
        });
        frame.command("ActSerialOCR")->trigger();
        QVERIFY(runner.busy());
        QVERIFY(reached(*gate.held));
        // Delivers what the job handed to the panel just before it was held.
        QCoreApplication::processEvents();
        // the first chunk is posted and shown; the job goes on
        QVERIFY(runner.busy());
        QVERIFY(!frame.pnSerialIncom->isHidden());
        QVERIFY(!frame.pbBill->isHidden());
        QVERIFY2(frame.pbBill->value() > frame.pbBill->maximum() / 2 && frame.pbBill->value() < frame.pbBill->maximum(),
                 qPrintable(QString::number(frame.pbBill->value())));
        // Read on the desk's connection, which sees only what the job's own connection has
        // committed. The job is held past row 50, yet the rows read since are neither journaled
        // nor listed until their chunk is posted.
        QCOMPARE(number("select count(*) from 가져오기기록"), qint64(50));
        QCOMPARE(frame.lbNoCustom->count(), 50);
        QCOMPARE(frame.lbNoCustom->item(0)->text(),
                 QString("고객번호 1010001의 1,000원을 납부일자 2025-06-18로 입금 처리 되었습니다."));
        // another import meanwhile is refused
        ZRSys->Dlg->clearShown();
        // The job is still held at the gate, so the runner is certain to be busy when the second
        // start comes.
        QVERIFY(!runner.start(imports::ImportKind::Ocr, path));
        QCOMPARE(ZRSys->Dlg->shown().value(0).text, ImportRunner::BusyText());

        // "닫 기": asked, No: nothing changes
        ZRSys->Dlg->clearShown();
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::No; });
        QTest::mouseClick(frame.btnExit, Qt::LeftButton);
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY2(ZRSys->Dlg->shown().first().text.contains("작업을 멈추시겠습니까?"),
                 qPrintable(ZRSys->Dlg->shown().first().text));
        QVERIFY(!frame.pnSerialIncom->isHidden());
        // Yes: the job stops after the rows it has read
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Yes; });
        QTest::mouseClick(frame.btnExit, Qt::LeftButton);
        // The panel goes at once, while the job is still held; it does not wait for the job to
        // end.
        QVERIFY(frame.pnSerialIncom->isHidden());
        // Released only after Yes, so the request to stop is already set when the job goes on.
        gate.go->release();
        QVERIFY(ended.wait(60000));
        QVERIFY(!runner.busy());
        // The outcome arriving at the end must not bring back a panel the user has closed.
        QVERIFY(frame.pnSerialIncom->isHidden());
        const imports::ImportOutcome stopped = runner.lastOutcome();
        QVERIFY(stopped.stopped);
        // Above 50 shows that the rows read after the first chunk were posted too; below n shows
        // that the job did not run to the end of the file.
        QVERIFY2(stopped.count > 50 && stopped.count < n, qPrintable(QString::number(stopped.count)));
        QVERIFY(stopped.error.isEmpty());
        QCOMPARE(number("select count(*) from 가져오기기록"), qint64(stopped.count));
        // Each customer has one row of 1,000 won, so this counts those paid exactly once; a
        // customer posted twice would hold 2,000 and drop out.
        QCOMPARE(number("select count(*) from 고객 where 수금액 = 1000"), qint64(stopped.count));

        // the same file again posts the rest
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Ok; });
        const imports::ImportOutcome rest = RunImportOnFrame(frame, imports::ImportKind::Ocr, path);
        // The two runs share the file without overlap: had the first stopped after 61 rows, this
        // one would post 19 and pass over 61.
        QCOMPARE(rest.count, n - stopped.count);
        QCOMPARE(rest.alreadyPosted, stopped.count);
        QCOMPARE(number("select count(*) from 고객 where 수금액 = 1000"), qint64(n));
        QCOMPARE(number("select count(*) from 가져오기기록"), qint64(n));
        QCOMPARE(frame.lbAlim->text(), QString("모두 %1건의 자료가 처리되었습니다.").arg(n - stopped.count));
    }

    // Closing the program during a job asks; No keeps it running, Yes stops
    // the job after the rows read and then closes.
    void closingTheProgramDuringAnImportAsks() {
        StartClean(*t);
        t->exec("delete from 가져오기기록");
        const int n = 80;
        const QString path = manyRows("close.xlsx", n);
        TfrmMain frame(&t->db());
        frame.LoggedIn = true;
        frame.UserGrade = 1;
        frame.UserCode = "0001";
        frame.show();
        TfrmMain::clearRegistrations();
        RegisterImportScreens(frame, frame.session());
        ImportRunner& runner = ImportRunner::of(frame);
        QSignalSpy ended(&runner, &ImportRunner::finished);
        Gate gate;
        QVERIFY(runner.start(imports::ImportKind::Ocr, path));
        QVERIFY(reached(*gate.held));
        ZRSys->Dlg->clearShown();
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::No; });
        QVERIFY(!frame.close());
        // Refusing the close took one question, and the window stays.
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(frame.isVisible());
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Yes; });
        // Even with Yes the close is refused for now, because the job is still held; the window
        // closes by itself after the job has ended.
        QVERIFY(!frame.close());   // once the job has stopped
        QVERIFY(frame.isVisible());
        gate.go->release();
        QVERIFY(ended.wait(60000));
        // Lets the pending close of the window take place after the end of the job.
        QCoreApplication::processEvents();
        QVERIFY(!frame.isVisible());
        // One question for No and one for Yes: the close that follows the job does not ask again.
        QCOMPARE(ZRSys->Dlg->shown().size(), 2);
        const qint64 posted = number("select count(*) from 가져오기기록");
        QVERIFY2(posted > 50 && posted < n, qPrintable(QString::number(posted)));
        QCOMPARE(number("select count(*) from 고객 where 수금액 = 1000"), posted);
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Ok; });
    }

    // A database that takes no writes stops the job: import-run says why and
    // how much was posted, and exits non-zero; run again, it posts the rest.
    void importRunFailsWhenTheDatabaseTakesNoWrites() {
        StartClean(*t);
        t->exec("delete from 가져오기기록");
        QVERIFY(AddCustomerWithSchedule(t->db(), "1010001", {kUnpaid1, kUnpaid2}).ok());
        const QString path = dir.filePath("stopped.xlsx");
        WriteXlsx(path, {{1, {{"A", "수납명세서"}}}, ocrRow(5, "1010001", "10,000")});
        const QString home = dir.filePath("home-stopped");
        QDir().mkpath(home);
        writeEnvironment(home);
        // PostgreSQL: the server refuses the import's writes as a read-only
        // database does; SQLite: the journal cannot be made
        const QString journal = t->config().folder + "/custom.db-journal";
        if (t->isPostgres()) {
            // 25006 is the code PostgreSQL itself gives for a write in a read-only transaction, so
            // the import meets the same error as on a read-only server.
            t->db().execute("create function custom.refuse_writes() returns trigger language plpgsql as "
                            "$$ begin raise exception using errcode = '25006', "
                            "message = 'cannot execute INSERT in a read-only transaction'; end $$");
            t->db().execute("create trigger refuse_writes before insert on custom.\"가져오기기록\" for each row "
                            "execute function custom.refuse_writes()");
        } else {
            // A journal file left over would make mkdir fail.
            QFile::remove(journal);
            QVERIFY(QDir().mkdir(journal));
        }
        int code = 0;
        QString errors;
        const QStringList printed = importRun(home, path, &code, &errors);
        // The obstacle is removed before the results are checked, since a failed check leaves the
        // test and the later tests need a database that can be written. The trigger goes first, as
        // the function cannot be dropped while the trigger uses it.
        if (t->isPostgres()) {
            t->db().execute("drop trigger refuse_writes on custom.\"가져오기기록\"");
            t->db().execute("drop function custom.refuse_writes()");
        } else {
            QVERIFY(QDir().rmdir(journal));
        }
        QVERIFY2(code != 0, qPrintable(printed.join("\n")));
        // The failure belongs to the database, not to a row, so no row may be listed as
        // unprocessed.
        QVERIFY2(printed.filter("미처리").isEmpty(), qPrintable(printed.join("\n")));
        if (t->isPostgres()) {
            QVERIFY2(errors.contains("데이터베이스 오류로 작업을 멈췄습니다: 데이터베이스가 읽기 전용입니다") &&
                         errors.contains("0건이 처리되었습니다"),
                     qPrintable(errors));
        }
        const QStringList again = importRun(home, path, &code);
        QCOMPARE(code, 0);
        // Posted, not reported as already posted: the run that failed left no journal entry for
        // the row.
        QCOMPARE(again.value(1), QString("고객번호 1010001의 10,000원을 납부일자 2025-06-18로 입금 처리 되었습니다."));
    }

    // 반입 정리 from the menu: the customers passed over for their recorded
    // 반입액 are listed in the result panel, the box says how many.
    void returnsCleanUpShowsTheCustomersPassedOver() {
        StartClean(*t);
        AddCustomer(t->db(), "1010001");
        AddCustomer(t->db(), "1010002");
        // 1010001 has no 반입액 yet, so its 50,000 won are moved; 1010002 below already has 7,000 won
        // there and is passed over with its 40,000 won untouched.
        t->exec("update 고객 set 수금액 = 50000, 반입일 = :p0, 반입액 = 0 where 고객번호 = '1010001'", {QDate(2025, 6, 1)});
        t->exec("update 고객 set 고객명 = '이반입', 수금액 = 40000, 반입일 = :p0, 반입액 = 7000 where 고객번호 = '1010002'",
                {QDate(2025, 6, 1)});
        TfrmMain frame(&t->db());
        TfrmMain::clearRegistrations();
        RegisterImportScreens(frame, frame.session());
        ZRSys->Dlg->clearShown();
        // The clean-up runs within the action itself, so the result can be read as soon as trigger
        // returns.
        frame.command("mnuClearBI")->trigger();
        QCOMPARE(frame.lbNoCustom->count(), 1);
        QCOMPARE(frame.lbNoCustom->item(0)->text(),
                 QString("고객번호 1010002 이반입: 반입액 7,000원이 이미 있어 수금액 40,000원을 옮기지 않았습니다"));
        // The frame is not shown in this test, which makes isVisible false for all its children;
        // isHidden tells whether the panel itself was hidden.
        QVERIFY(!frame.pnSerialIncom->isHidden());
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY2(ZRSys->Dlg->shown().first().text.startsWith("작업이 성공적으로 끝났습니다\n반입액으로 옮긴 고객: 1명"),
                 qPrintable(ZRSys->Dlg->shown().first().text));
    }

    // The registrant list through the frame's action: search, then the export.
    void registrantFormSearchesAndExports() {
        t->clearAll();
        // The form looks up the code for a bank's name in this file: 신한은행 gives the 088 expected
        // below.
        QFile bank(AppPath() + "Bank.txt");
        QVERIFY(bank.open(QIODevice::WriteOnly));
        bank.write("\n국민은행=004\n신한은행=088\n");
        bank.close();
        // The account is written with a dash and a stray = in it, 110-22=3; the export has to
        // reduce it to the digits 110223.
        t->exec("insert into 고객 (사업장코드, 고객번호, 고객명, 접수일, 참고, 수금일, 월정액) "
                "values ('0002', '1010001', '홍길동', :p0, '★(신한은행-110-22=3)', :p1, 50000)",
                {QDate(2025, 6, 3), QDate(2025, 7, 25)});
        // The export of resident numbers and accounts goes to the program's
        // temp/, made its owner's only even when it was left open before.
        hostile::OpenUmask open;
        QVERIFY(QDir().mkpath(AppPath() + "temp"));
        // The folder starts as 0705, open to others, so the 0700 found at the end is the work of
        // the export.
        QFile::setPermissions(AppPath() + "temp", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther);
        TfrmMain frame(&t->db());
        TfrmMain::clearRegistrations();
        RegisterImportScreens(frame, frame.session());
        QString exported;
        int rows = -1;
        QString code;
        // no program for .xlsx here: the box says where the file is and the
        // folder is opened on yes
        QStringList tried;
        // Saying false to every request makes the form go on from the file to its folder; both
        // paths are kept in the order they were tried.
        SetDesktopOpener([&tried](const QUrl& u) {
            tried << u.toLocalFile();
            return false;
        });
        ZRSys->Dlg->clearShown();
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Yes; });
        // The action blocks in the modal form, so the form is driven from a timer set beforehand.
        // What the checks need is copied out, because the form is closed before they run; rows
        // stays -1 if the lambda never got that far.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TCMSForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            QCOMPARE(form->dtTCMS->date(), QDate(2025, 6, 20));
            QCOMPARE(form->dtFCMS->date(), QDate(2025, 6, 1));
            form->btnSearchCMS->click();
            rows = form->sgCMS->rowCount();
            code = form->sgCMS->item(0, 13)->text();
            form->btnExcel->click();
            exported = form->lastExport();
            form->reject();
        });
        frame.command("ActOutputCMS")->trigger();
        // The opener refers to the local list tried, so it is taken out before a failed check can
        // leave the test.
        SetDesktopOpener({});
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Ok; });
        QCOMPARE(rows, 1);
        QCOMPARE(code, QString("088"));
        QCOMPARE(tried, QStringList({exported, QFileInfo(exported).absolutePath()}));
        QVERIFY(!ZRSys->Dlg->shown().isEmpty());
        QVERIFY(ZRSys->Dlg->shown().last().text.contains(QDir::toNativeSeparators(exported)));
        QString error;
        auto reader = workbook::openWorkbook(exported, &error);
        QVERIFY2(reader, qPrintable(error));
        // The name and the customer number share one cell, the number split after its third digit:
        // 1010001 becomes 101-0001.
        QCOMPARE(reader->cellText(1, 2), QString("홍길동101-0001"));
        QCOMPARE(reader->cellText(1, 14), QString("110223"));
        QCOMPARE(hostile::ModeOf(AppPath() + "temp"), 0700);
        QCOMPARE(hostile::ModeOf(exported), 0600);
    }

    // Enter in either period date only brings the focus to "조 회"; Enter
    // there runs the search.
    void registrantPeriodEnterMovesToSearch_data() {
        QTest::addColumn<bool>("toDate");
        QTest::newRow("from date") << false;
        QTest::newRow("to date") << true;
    }
    void registrantPeriodEnterMovesToSearch() {
        QFETCH(bool, toDate);
        t->clearAll();
        QFile bank(AppPath() + "Bank.txt");
        QVERIFY(bank.open(QIODevice::WriteOnly));
        bank.write("신한은행=088\n");
        bank.close();
        t->exec("insert into 고객 (사업장코드, 고객번호, 고객명, 접수일, 참고, 수금일, 월정액) "
                "values ('0002', '1010001', '홍길동', :p0, '★(신한은행-110-223)', :p1, 50000)",
                {QDate(2025, 6, 3), QDate(2025, 7, 25)});
        TCMSForm form(t->db());
        form.show();
        // Keyboard focus needs an active window; without it focusWidget would return null below.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QDateEdit* field = toDate ? form.dtTCMS : form.dtFCMS;
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.btnSearchCMS));
        // A cell that was never filled has no item, so a null pointer here means that Enter in the
        // date field did not start the search.
        QVERIFY(!form.sgCMS->item(0, 13));   // nothing searched yet
        QTest::keyClick(form.btnSearchCMS, Qt::Key_Return);
        // Checked first because the next line uses the item.
        QVERIFY(form.sgCMS->item(0, 13));
        QCOMPARE(form.sgCMS->item(0, 13)->text(), QString("088"));
    }
};

QTEST_MAIN(TestImportScreens)
#include "imports/ui/tests/test_import_screens.moc"
