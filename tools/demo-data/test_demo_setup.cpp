// The demo desk's set-up as scripts/run does it: a share folder with a
// Bank.txt, the stand-in web office's link key in the settings and on the
// own companies (so that a message goes out), and the company the payment
// forms start on being the one most customers are registered at.
#include "core/app_paths.h"
#include "imports/cms_registrants.h"
#include "payments/own_company_line.h"
#include "payments/web_office.h"
#include "testing/test_database.h"
#include "tools/demo-data/demo_data.h"

#include <QFileInfo>
#include <QtTest>

using namespace payments;

class TestDemoSetup : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> t;

private slots:
    void initTestCase() { t = std::make_unique<TestDatabase>(); }

    void setUpDemoWorks() {
        DemoOptions options;
        options.customers = 40;
        GenerateDemoData(t->db(), options);
        DemoFolderOptions folder;
        folder.webOfficeLibrary = WEB_OFFICE_STANDIN;
        QString error;
        QVERIFY2(PrepareDemoFolder(folder, &error), qPrintable(error));

        // the share folder under the program folder, with a Bank.txt the CMS list reads
        QCOMPARE(ShareFolder(), AppPath() + "share/");
        QVERIFY(QFileInfo(ShareFolder()).isDir());
        QStringList banks;
        QVERIFY2(imports::LoadBankList(imports::BankListPath(), &banks, &error), qPrintable(error));
        QCOMPARE(imports::BankCode(banks, "국민은행"), QString("004"));

        // a link key of this desk, kept when the set-up runs again
        const QString key = ReadIniValue("Environment.ini", "WEBOFFICE", "DemoLinkKey");
        QVERIFY(key.startsWith("demo-") && key.size() > 20);
        // the settings file holds that key: others may not read it
        QVERIFY(!(QFileInfo(ResolveIniFile("Environment.ini")).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        QCOMPARE(ReadIniValue("Environment.ini", "WEBOFFICE", "Library"), QString(WEB_OFFICE_STANDIN));
        QVERIFY(PrepareDemoFolder(folder, &error));
        QCOMPARE(ReadIniValue("Environment.ini", "WEBOFFICE", "DemoLinkKey"), key);
        QCOMPARE(ApplyDemoLinkKey(t->db()), 2);
        QCOMPARE(ApplyDemoLinkKey(t->db()), 0);

        // the forms start on the main workplace's company, where most customers are
        const QStringList lines = OwnCompanyLines(t->db());
        QVERIFY(!lines.isEmpty());
        const OwnCompany first = OwnCompany::FromLine(lines[0]);
        Query q(t->db());
        q.sql("select 사업장코드, count(*) from 고객 group by 사업장코드 order by count(*) desc").open();
        QVERIFY(q.first());
        QCOMPARE(first.officeCode, q.text(0).trimmed());
        Query d(t->db());
        d.sql("select 사업장코드 from 사업장 where 기본 = :t").bind("t", true).open();
        QVERIFY(d.first());
        QCOMPARE(first.officeCode, d.text(0).trimmed());

        // the README's demo customer has payments and lines still to pay
        Query w(t->db());
        w.sql("select c.사업장코드, sum(case when h.납부금액 > :z1 then 1 else 0 end), "
              "sum(case when h.납부금액 > :z2 then 0 else 1 end) from 고객 c join 고객할부 h "
              "on h.고객번호 = c.고객번호 where c.고객번호 = :n group by c.사업장코드")
            .bind("z1", 0)
            .bind("z2", 0)
            .bind("n", QString("1010012"))
            .open();
        QVERIFY(w.first());
        QCOMPARE(w.text(0).trimmed(), first.officeCode);
        QVERIFY(w.number(1) > 0);
        QVERIFY(w.number(2) > 0);

        // every company sends through the stand-in with its account
        auto lib = LoadedWebOfficeLibrary::Load(WEB_OFFICE_STANDIN, &error);
        QVERIFY2(lib, qPrintable(error));
        for (const QString& line : lines) {
            const OwnCompany c = OwnCompany::FromLine(line);
            QCOMPARE(c.linkKey, key);
            QString why;
            QVERIFY2(SendSms(*lib, {c.groupAddress, c.linkKey, c.userId, {}}, c.phone, "010-1234-5678", "안내", &why),
                     qPrintable(c.name + ": " + why));
        }
    }
};

QTEST_GUILESS_MAIN(TestDemoSetup)
#include "tools/demo-data/test_demo_setup.moc"
