// The imports' registration and jobs on a stand-in screen host: no frame,
// no shell.  What the registration offers, the modal form's parent, and a
// file job and the returns clean-up reporting through the batch panel.
#include "core/db.h"
#include "core/desk_session.h"
#include "core/helpers.h"
#include "imports/tests/import_fixture.h"
#include "imports/ui/cms_form.h"
#include "imports/ui/import_runner.h"
#include "imports/ui/register_screens.h"
#include "ledger/tests/schedule_test_rows.h"
#include "testing/test_database.h"
#include "widgets/msgbox.h"
#include "widgets/screen_host.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <memory>

using namespace importtest;
using namespace scheduletest;

namespace {

// Records what the registration and the jobs do with the host and its panel.
class StandInHost : public ScreenHost, public BatchPanel {
public:
    QMap<QString, ScreenFactory> screens;
    QMap<QString, FileJob> fileJobs;
    QMap<QString, Job> jobs;
    QWidget window;
    // the panel
    bool shown = false, titleShown = true, progressShown = false;
    QString title, closing;
    QStringList lines;
    int progress = -1, maximum = -1;
    std::function<void()> onClose;

    void addScreen(const QString& key, ScreenFactory factory) override { screens.insert(key, std::move(factory)); }
    void addFileJob(const QString& name, FileJob job) override { fileJobs.insert(name, std::move(job)); }
    void addJob(const QString& name, Job job) override { jobs.insert(name, std::move(job)); }
    QWidget* deskWindow() override { return &window; }
    QWidget* openScreen(const QString&) override { return nullptr; }
    BatchPanel& batchPanel() override { return *this; }

    void showPanel() override { shown = true; }
    void hidePanel() override { shown = false; }
    void setTitle(const QString& text) override { title = text; }
    void setTitleShown(bool on) override { titleShown = on; }
    void clearLines() override { lines.clear(); }
    void addLines(const QStringList& more) override { lines << more; }
    void showClosing(const QString& text) override { closing = text; }
    void hideClosing() override { closing.clear(); }
    void showProgress(int position, int max) override {
        progressShown = true;
        progress = position;
        maximum = max;
    }
    void hideProgress() override { progressShown = false; }
    void setCloseHandler(std::function<void()> handler) override { onClose = std::move(handler); }
};

const QString kUnpaid = "1|2025-05-10|100,000|||0|0|0|||0|False|False";

}  // namespace

class TestImportsOnAStandInHost : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;
    QTemporaryDir dir;
    DeskSession session;

    std::unique_ptr<StandInHost> registered() {
        auto host = std::make_unique<StandInHost>();
        RegisterImportScreens(*host, session);
        return host;
    }

private slots:
    void initTestCase() {
        t = new TestDatabase;
        SetClockForTests(QDateTime(QDate(2025, 6, 20), QTime(10, 0)));
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Ok; });
        session.db = &t->db();
        session.userCode = "0001";
        session.officeCode = "0001";
        session.messages = ZRSys->Dlg.get();
    }
    void cleanupTestCase() { delete t; }

    void registersTheJobsAndTheRegistrantForm() {
        auto host = registered();
        QCOMPARE(host->fileJobs.keys(), (QStringList{"ImportCardPurchaseFile", "ImportCmsFile", "ImportCourierFile",
                                                     "ImportNcmsFile", "ImportOcrFile", "ImportPayerNumbers"}));
        QCOMPARE(host->jobs.keys(), QStringList{"ClearReturns"});
        QCOMPARE(host->screens.keys(), QStringList{"TCMSForm"});
        // the modal form belongs to the desk's window
        std::unique_ptr<QWidget> form(host->screens.value("TCMSForm")(*host));
        QVERIFY(qobject_cast<TCMSForm*>(form.get()));
        QCOMPARE(form->parentWidget(), &host->window);
        // the runner takes over the panel's close button
        QVERIFY(host->onClose);
        host->shown = true;
        host->onClose();
        QVERIFY(!host->shown);
    }

    // The OCR job through the host's file job: its lines, closing text and
    // progress reach the panel; the bar goes when the job ends.
    void aFileJobReportsInThePanel() {
        StartClean(*t);
        t->exec("delete from 가져오기기록");
        QVERIFY(AddCustomerWithSchedule(t->db(), "1010001", {kUnpaid}).ok());
        const QString path = dir.filePath("ocr.xlsx");
        WriteXlsx(path, {{1, {{"A", "수납명세서"}}},
                         {5,
                          {{"A", "1"}, {"B", "20250618000101000017"}, {"C", "10,000"}, {"D", "지로"},
                           {"F", "20250618"}, {"G", "0"}, {"H", "1"}}}});
        auto host = registered();
        QSignalSpy ended(&ImportRunner::of(*host), &ImportRunner::finished);
        host->fileJobs.value("ImportOcrFile")(*host, path);
        QVERIFY(host->shown && host->progressShown);
        QVERIFY(ended.wait(60000));
        QCOMPARE(host->lines, QStringList{"고객번호 1010001의 10,000원을 납부일자 2025-06-18로 입금 처리 되었습니다."});
        QCOMPARE(host->title, QString("OCR 입금 처리 결과"));
        QCOMPARE(host->closing, QString("모두 1건의 자료가 처리되었습니다."));
        QVERIFY(host->shown);
        QVERIFY(!host->progressShown);
        // the bar went to the end of the walk
        QVERIFY(host->maximum > 0);
        QCOMPARE(host->progress, host->maximum);
    }

    // 반입 정리: the customer passed over is listed under the title shown,
    // the box says how many were moved.
    void theReturnsCleanUpListsThoseItPassesOver() {
        StartClean(*t);
        AddCustomer(t->db(), "1010001");
        AddCustomer(t->db(), "1010002");
        t->exec("update 고객 set 수금액 = 50000, 반입일 = :p0, 반입액 = 0 where 고객번호 = '1010001'", {QDate(2025, 6, 1)});
        t->exec("update 고객 set 고객명 = '이반입', 수금액 = 40000, 반입일 = :p0, 반입액 = 7000 where 고객번호 = '1010002'",
                {QDate(2025, 6, 1)});
        auto host = registered();
        host->titleShown = false;
        host->lines = QStringList{"앞 작업의 줄"};
        ZRSys->Dlg->clearShown();
        host->jobs.value("ClearReturns")(*host);
        QCOMPARE(host->lines,
                 QStringList{"고객번호 1010002 이반입: 반입액 7,000원이 이미 있어 수금액 40,000원을 옮기지 않았습니다"});
        QCOMPARE(host->title, QString("반입 정리에서 건너뛴 고객"));
        QVERIFY(host->titleShown && host->shown);
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(ZRSys->Dlg->shown().first().text.startsWith("작업이 성공적으로 끝났습니다\n반입액으로 옮긴 고객: 1명"));
    }
};

QTEST_MAIN(TestImportsOnAStandInHost)
#include "imports/ui/tests/test_imports_on_a_stand_in_host.moc"
