// The data-server layer on both engines: bound values of every kind, the
// three databases in one transaction, the schema, the settings that choose
// the engine and their error messages.
#include "core/app_paths.h"
#include "core/db.h"
#include "core/stream_query.h"
#include "schema/schema.h"
#include "testing/commit_drop_proxy.h"
#include "testing/test_database.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

void setMode(const QString& path, int mode) { QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0); }

// Runs as an ordinary user for a while: root may write anything, so a
// folder or a file it may not write is only seen as another user.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() : was_(::geteuid()) {
        if (was_ == 0 && ::seteuid(65534) != 0)
            qFatal("seteuid");
    }
    ~AsOrdinaryUser() {
        if (was_ == 0 && ::seteuid(0) != 0)
            qFatal("seteuid back");
    }

private:
    uid_t was_;
};

const QStringList kDbFiles = {"vave.db", "custom.db", "zip.db", "rule.db"};

}  // namespace

class TestDb : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

    void insertCustomer(DbConnection& db, const QString& number, const QString& name) {
        Query q(db);
        q.sql("insert into 고객 (사업장코드, 고객번호, 고객명, 판매일, 총금액, 법처리) "
              "values (:office, :no, :name, :sold, :total, :legal)")
            .bind("office", "0002")
            .bind("no", number)
            .bind("name", name)
            .bind("sold", DateParam(QString("2024-03-05")))
            .bind("total", qint64(1234567890123))
            .bind("legal", true)
            .exec();
    }

    int customers(DbConnection& db, const QString& number) {
        Query q(db);
        q.sql("select count(*) from 고객 where 고객번호 = :no").bind("no", number).open();
        return int(q.number(0));
    }
    qint64 backendOf(DbConnection& db) {
        Query q(db);
        q.sql("select pg_backend_pid()").open();
        return q.number(0);
    }
    // The server drops the backend of `db` (as a restart or a lost network
    // would) and this waits until it is gone.
    void dropBackend(DbConnection& db) {
        const qint64 pid = backendOf(db);
        Query q(t->db());
        q.sql("select pg_terminate_backend(:pid)").bind("pid", pid).open();
        for (int i = 0; i < 500; ++i) {
            q.sql("select count(*) from pg_stat_activity where pid = :pid").bind("pid", pid).open();
            if (q.number(0) == 0)
                return;
            QThread::msleep(10);
        }
        QFAIL("the backend did not go");
    }
    static bool saysNotRun(const DbError& e) {
        return e.connectionLost() && e.message().contains("마지막 작업은 실행되지 않았습니다");
    }

private slots:
    void initTestCase() { t = new TestDatabase; }
    void cleanupTestCase() { delete t; }
    void init() { t->clearAll(); }

    void valuesRoundTrip() {
        insertCustomer(t->db(), "1010001", "홍길동");
        Query q(t->db());
        q.sql("select 고객명, 판매일, 총금액, 법처리, 수금일, 행버전 from 고객 where 고객번호 = :no")
            .bind("no", "1010001")
            .open();
        QCOMPARE(q.rowCount(), 1);
        QCOMPARE(q.text("고객명"), QString("홍길동"));
        QCOMPARE(q.text("판매일"), QString("2024-03-05"));
        QCOMPARE(q.date("판매일"), QDate(2024, 3, 5));
        QCOMPARE(q.number("총금액"), qint64(1234567890123));
        QCOMPARE(q.text("법처리"), QString("True"));
        QVERIFY(q.boolean("법처리"));
        QVERIFY(q.isNull("수금일"));
        QCOMPARE(q.text("수금일"), QString());
        QCOMPARE(q.number("행버전"), qint64(0));
    }

    // A value is never part of the SQL text: quotes and SQL in it are data.
    void hostileTextIsData() {
        const QString evil = "x'); delete from 고객; --\"";
        insertCustomer(t->db(), "1010002", evil);
        Query q(t->db());
        q.sql("select 고객명 from 고객 where 고객명 = :n").bind("n", evil).open();
        QCOMPARE(q.rowCount(), 1);
        QCOMPARE(q.text(0), evil);
    }

    void likePatternsEscapeWildcards() {
        insertCustomer(t->db(), "1010003", "50%할인");
        insertCustomer(t->db(), "1010004", "500할인");
        insertCustomer(t->db(), "1010005", "a_b");
        insertCustomer(t->db(), "1010006", "axb");
        Query q(t->db());
        q.sql("select 고객번호 from 고객 where 고객명 like :p escape '\\' order by 고객번호");
        q.bind("p", LikeContains("0%")).open();
        QCOMPARE(q.rowCount(), 1);
        QCOMPARE(q.text(0), QString("1010003"));
        q.sql("select 고객번호 from 고객 where 고객명 like :p escape '\\'").bind("p", LikeStartsWith("a_")).open();
        QCOMPARE(q.rowCount(), 1);
        QCOMPARE(q.text(0), QString("1010005"));
    }

    void walkingRows() {
        for (int i = 1; i <= 3; ++i)
            insertCustomer(t->db(), QString("101000%1").arg(i), QString("고객%1").arg(i));
        Query q(t->db());
        q.sql("select 고객번호 from 고객 order by 고객번호").open();
        QCOMPARE(q.rowCount(), 3);
        QStringList seen;
        for (q.first(); !q.eof(); q.next())
            seen << q.text("고객번호");
        QCOMPARE(seen, QStringList({"1010001", "1010002", "1010003"}));
        QVERIFY(q.prior());
        QCOMPARE(q.text(0), QString("1010003"));
    }

    void ownCompanyColumnsByPosition() {
        Query q(t->db());
        q.sql("select * from 자사").open();
        const QStringList expect = {"업체명", "대표자", "주소", "우편번호", "DDD", "전화", "주민번호",
                                    "사업자번호", "금융년도", "대리인", "사업장코드", "은행", "계좌",
                                    "예금주", "그룹주소", "사용자ID", "연동키", "단말기번호", "예비"};
        QCOMPARE(q.columns().join(',').toLower(), expect.join(',').toLower());
    }

    // The second statement fails: neither the "custom" row nor the "rule" row
    // stays.
    void transactionSpanningCustomAndRule() {
        DbConnection& db = t->db();
        try {
            Transaction tx(db);
            insertCustomer(db, "2020001", "김철수");
            Query q(db);
            q.setDatabase("rule");
            q.sql("insert into 사건 (사업장코드, 고객번호, 사건번호) values (:o, :n, :c)")
                .bind("o", "0002").bind("n", "2020001").bind("c", "2024가소1").exec();
            q.sql("insert into 시효 (사업장코드, 고객번호, 없는열) values (:o, :n, :x)")
                .bind("o", "0002").bind("n", "2020001").bind("x", 1).exec();
            tx.commit();
            QFAIL("the faulty statement did not fail");
        } catch (const DbError&) {
        }
        Query q(db);
        q.sql("select count(*) from 고객").open();
        QCOMPARE(q.number(0), qint64(0));
        q.sql("select count(*) from 사건").open();
        QCOMPARE(q.number(0), qint64(0));
        // and the connection is usable afterwards
        insertCustomer(db, "2020002", "이영희");
        q.sql("select count(*) from custom.고객").open();
        QCOMPARE(q.number(0), qint64(1));
    }

    void nestedTransactionFailureRollsBackTheWhole() {
        DbConnection& db = t->db();
        try {
            Transaction outer(db);
            insertCustomer(db, "3030001", "박");
            {
                Transaction inner(db);
                insertCustomer(db, "3030002", "최");
                // no commit: the inner level gives up
            }
            outer.commit();
            QFAIL("commit after a failed inner level must fail");
        } catch (const DbError&) {
        }
        Query q(db);
        q.sql("select count(*) from 고객").open();
        QCOMPARE(q.number(0), qint64(0));
    }

    void qualifiedOldNames() {
        Query q(t->db());
        q.sql("insert into zip.post (zipcode, sido, addr) values (:z, :s, :a)")
            .bind("z", "123-456").bind("s", "서울").bind("a", "서울 종로구").exec();
        insertCustomer(t->db(), "4040001", "정");
        q.sql("select count(*) from db2.고객 c, zipcode.post p where p.zipcode = :z").bind("z", "123-456").open();
        QCOMPARE(q.number(0), qint64(1));
    }

    // Bulk rows keep every awkward value exactly, on both engines.
    void bulkInsertKeepsValues() {
        const QString odd = "탭\t줄\n역\\슬래시 \\N 'x' \"y\"";
        {
            BulkInsert bulk(t->db(), "고객할부", {"고객번호", "회수", "예정일", "금액", "납부일자", "수금자코드", "납부"});
            bulk.add({"7070001", 1, DateParam(QDate(2025, 1, 31)), qint64(83300), DateParam(QDate()), odd, true});
            bulk.add({"7070001", 2, DateParam(QDate(2025, 2, 28)), qint64(-5), DateParam(QDate()), NullText(), false});
            bulk.flush();
        }
        Query q(t->db());
        q.sql("select 회수, 예정일, 금액, 납부일자, 수금자코드, 납부 from 고객할부 where 고객번호 = :n order by 회수")
            .bind("n", "7070001")
            .open();
        QCOMPARE(q.rowCount(), 2);
        QCOMPARE(q.text("예정일"), QString("2025-01-31"));
        QCOMPARE(q.number("금액"), qint64(83300));
        QVERIFY(q.isNull("납부일자"));
        QCOMPARE(q.text("수금자코드"), odd);
        QVERIFY(q.boolean("납부"));
        q.next();
        QCOMPARE(q.number("금액"), qint64(-5));
        QVERIFY(q.isNull("수금자코드"));
        QVERIFY(!q.boolean("납부"));
    }

    void bulkInsertFailureThrows() {
        // The error comes from add() or flush(), whichever writes the rows.
        auto write = [&] {
            BulkInsert bulk(t->db(), "고객", {"고객번호", "고객명"});
            bulk.add({"8080001", "a"});
            bulk.add({"8080001", "b"});   // the same number twice
            bulk.flush();
        };
        QVERIFY_THROWS_EXCEPTION(DbError, write());
    }

    // A row with fewer or more values than columns is refused on both
    // engines; nothing of it is written (SQLite would otherwise keep the
    // previous row's values in the columns the row leaves out).
    void bulkInsertRowOfWrongWidth_data() {
        QTest::addColumn<QVariantList>("row");
        QTest::newRow("one value short") << QVariantList{"8090001", 2};
        QTest::newRow("one value over") << QVariantList{"8090001", 2, qint64(100), qint64(5)};
    }
    void bulkInsertRowOfWrongWidth() {
        QFETCH(QVariantList, row);
        auto write = [&] {
            BulkInsert bulk(t->db(), "고객할부", {"고객번호", "회수", "금액"});
            bulk.add({"8090001", 1, qint64(83300)});
            bulk.add(row);
            bulk.flush();
        };
        QVERIFY_THROWS_EXCEPTION(DbError, write());
        Query q(t->db());
        q.sql("select count(*) from 고객할부 where 고객번호 = :n and 회수 = 2").bind("n", "8090001").open();
        QCOMPARE(q.number(0), qint64(0));
    }

    void uniqueCustomerNumber() {
        insertCustomer(t->db(), "5050001", "a");
        QVERIFY_THROWS_EXCEPTION(DbError, insertCustomer(t->db(), "5050001", "b"));
    }

    void migrationIsIdempotent() {
        QString err;
        QVERIFY2(schema::Migrate(t->db(), &err), qPrintable(err));
        QCOMPARE(schema::InstalledVersion(t->db()), schema::CurrentVersion());
        QCOMPARE(int(schema::Tables().size()), 30);
    }

    // The reports' indexes of the instalment lines are there after the
    // migration, on both engines: the due-date and settlement-date indexes
    // carry the columns the reports read, the uncounted-lines index is
    // partial.
    void reportIndexesOfTheLines() {
        Query q(t->db());
        if (t->isPostgres())
            q.sql("select indexname, indexdef from pg_indexes where schemaname = 'custom' and tablename = '고객할부'");
        else
            q.sql("select name, sql from custom.sqlite_master where type = 'index' and tbl_name = '고객할부'");
        q.open();
        QHash<QString, QString> found;
        for (q.first(); !q.eof(); q.next())
            found.insert(q.text(0), q.text(1));
        for (const char* name : {"고객할부_예정일", "고객할부_정리일자", "고객할부_미집계", "고객할부_고객정리"})
            QVERIFY2(found.contains(name), name);
        QVERIFY(found.value("고객할부_미집계").contains("where", Qt::CaseInsensitive));
        QVERIFY(found.value("고객할부_예정일").contains("금액"));
        QVERIFY(found.value("고객할부_정리일자").contains("수금자코드"));
        QVERIFY(found.value("고객할부_고객정리").contains("where", Qt::CaseInsensitive));
    }

    void twoDesksSeeEachOther() {
        auto other = t->openAnother();
        insertCustomer(*other, "6060001", "다른 데스크");
        Query q(t->db());
        q.sql("select 고객명 from 고객 where 고객번호 = :n").bind("n", "6060001").open();
        QCOMPARE(q.text(0), QString("다른 데스크"));
    }

    void settingsChooseTheEngine_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("no file") << "" << true << "SQLite" << 9001 << "";
        QTest::newRow("server named") << "[SYSTEM]\nDBSvrIP=10.0.0.5\n" << true << "PostgreSQL" << 9001 << "";
        QTest::newRow("empty port") << "[SYSTEM]\nDBSvrIP=10.0.0.5\nDBDSPort=\n" << true << "PostgreSQL" << 9001 << "";
        QTest::newRow("port") << "[SYSTEM]\nDBSvrIP=h\nDBDSPort=5433\n" << true << "PostgreSQL" << 5433 << "";
        QTest::newRow("bad port") << "[SYSTEM]\nDBSvrIP=h\nDBDSPort=90x1\n" << false << "" << 0 << "DBDSPort=90x1";
        QTest::newRow("explicit sqlite") << "[SYSTEM]\nDBSvrIP=h\nDBEngine=sqlite\n" << true << "SQLite" << 9001 << "";
        QTest::newRow("bad engine") << "[SYSTEM]\nDBEngine=oracle\n" << false << "" << 0 << "DBEngine=oracle";
        QTest::newRow("file not read") << "[SYSTEM]\nDBSvrIP=h\n" + QString(1 << 20, ';') << false << "" << 0
                                       << "Environment.ini";
    }
    void settingsChooseTheEngine() {
        QFETCH(QString, ini);
        QFETCH(bool, ok);
        QFETCH(QString, engine);
        QFETCH(int, port);
        QFETCH(QString, errorPart);
        QTemporaryDir home;
        SetAppPath(home.path());
        if (!ini.isEmpty()) {
            QFile f(home.filePath("Environment.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini.toUtf8());
        }
        QString err;
        DbConfig c = DbConfig::fromSettings(&err);
        SetAppPath(t->appFolder());
        QCOMPARE(err.isEmpty(), ok);
        if (!ok) {
            QVERIFY2(err.contains(errorPart), qPrintable(err));
            return;
        }
        QCOMPARE(c.engine == DbConfig::Engine::SQLite ? QString("SQLite") : QString("PostgreSQL"), engine);
        QCOMPARE(c.port, port);
    }

    void missingSqliteFolderIsNamed() {
        DbConfig c;
        c.folder = "/nonexistent/vave-data";
        DbConnection db;
        QString err;
        QVERIFY(!db.open(c, &err));
        QVERIFY2(err.contains("DBFolder=/nonexistent/vave-data"), qPrintable(err));
    }

    // The embedded database holds personal data: its folder and files are
    // the owner's alone, and the program's own folder is tightened when an
    // older version left it open.
    void sqliteFilesOnlyForTheOwner() {
        if (t->isPostgres())
            QSKIP("files of the embedded engine");
        QTemporaryDir home;
        DbConfig c;
        c.folder = home.filePath("data");
        c.createFolder = true;
        {
            DbConnection db;
            QString err;
            QVERIFY2(db.open(c, &err), qPrintable(err));
        }
        QCOMPARE(modeOf(c.folder), 0700);
        for (const QString& f : kDbFiles)
            QCOMPARE(modeOf(c.folder + "/" + f), 0600);
        setMode(c.folder, 0755);
        for (const QString& f : kDbFiles)
            setMode(c.folder + "/" + f, 0644);
        DbConnection again;
        QString err;
        QVERIFY2(again.open(c, &err), qPrintable(err));
        QCOMPARE(modeOf(c.folder), 0700);
        for (const QString& f : kDbFiles)
            QCOMPARE(modeOf(c.folder + "/" + f), 0600);
    }

    // A data folder that may not be made is reported as such, not as missing.
    void dataFolderNotPermitted() {
        if (t->isPostgres())
            QSKIP("files of the embedded engine");
        QTemporaryDir home;
        setMode(home.path(), 0555);
        DbConfig c;
        c.folder = home.filePath("data");
        c.createFolder = true;
        DbConnection db;
        QString err;
        {
            AsOrdinaryUser user;
            QVERIFY(!db.open(c, &err));
        }
        setMode(home.path(), 0700);
        QVERIFY2(err.contains("만들 수 없습니다") && err.contains("권한") && err.contains(c.folder), qPrintable(err));
        QVERIFY(!err.contains("폴더가 없습니다"));
    }

    // A database the desk may not write is reported when it is opened (at
    // the login), naming the file, not at the first save.
    void readOnlyDatabaseReportedAtOpen() {
        if (t->isPostgres())
            QSKIP("files of the embedded engine");
        QTemporaryDir home;
        setMode(home.path(), 0755);
        DbConfig c;
        c.folder = home.filePath("data");
        {
            QVERIFY(QDir().mkpath(c.folder));
            DbConnection db;
            QString err;
            QVERIFY2(db.open(c, &err), qPrintable(err));
        }
        setMode(c.folder, 0755);
        for (const QString& f : kDbFiles)
            setMode(c.folder + "/" + f, 0644);
        setMode(c.folder + "/custom.db", 0444);
        QString err;
        {
            AsOrdinaryUser user;
            DbConnection db;
            QVERIFY(!db.open(c, &err));
        }
        QVERIFY2(err.contains("읽기 전용") && err.contains("custom.db"), qPrintable(err));
    }

    void unreachableServerIsNamed() {
        DbConfig c;
        c.engine = DbConfig::Engine::PostgreSQL;
        c.host = "127.0.0.1";
        c.port = 1;   // nothing listens there
        DbConnection db;
        QString err;
        QVERIFY(!db.open(c, &err));
        QVERIFY2(err.contains("DBSvrIP=127.0.0.1") && err.contains("DBDSPort=1"), qPrintable(err));
        QVERIFY_THROWS_EXCEPTION(DbError, Query(db).sql("select 1").open());
    }

    // A statement text is prepared once per connection and reused; no value
    // of an earlier run stays bound; a failed statement leaves nothing
    // behind on the server.
    void oneStatementPerSqlText() {
        DbConnection& db = t->db();
        insertCustomer(db, "4040001", "갑");
        const int before = db.preparedStatementCount();
        const QString sql = "select count(*) from 고객 where 고객번호 = :a or 고객명 = :b";
        for (int i = 0; i < 50; ++i) {
            Query q(db);
            q.sql(sql).bind("a", QString::number(i)).bind("b", i % 2 ? "갑" : "을").open();
            QCOMPARE(q.number(0), qint64(i % 2));
        }
        QCOMPARE(db.preparedStatementCount(), before + 1);
        Query q(db);
        q.sql(sql).bind("a", "x").open();   // :b unbound: Null, not "갑" from before
        QCOMPARE(q.number(0), qint64(0));
        for (int i = 0; i < 20; ++i) {
            try {
                Transaction tx(db);
                insertCustomer(db, "4040001", "중복");
                tx.commit();
                QFAIL("a second customer under one number");
            } catch (const DbError&) {
            }
        }
        QCOMPARE(customers(db, "4040001"), 1);
        if (db.isPostgres()) {
            q.sql("select count(*) from pg_prepared_statements").open();
            QCOMPARE(q.number(0), qint64(db.preparedStatementCount()));
        }
    }

    // The server drops the connection: the next action fails once, saying
    // that it did not run; nothing of it is written, and the action after
    // it runs on a new connection with the same settings.
    void lostConnectionReportedOnceAndOpenedAgain() {
        if (!t->isPostgres())
            QSKIP("an embedded SQLite database has no server connection to lose");
        std::unique_ptr<DbConnection> desk = t->openAnother();
        insertCustomer(*desk, "5050001", "전");
        const qint64 backend = backendOf(*desk);
        dropBackend(*desk);
        try {
            insertCustomer(*desk, "5050002", "끊김");
            QFAIL("a write on a dropped connection cannot succeed");
        } catch (const DbError& e) {
            QVERIFY2(saysNotRun(e), qPrintable(e.message()));
        }
        QCOMPARE(customers(t->db(), "5050002"), 0);
        insertCustomer(*desk, "5050003", "후");
        QVERIFY(backendOf(*desk) != backend);
        QCOMPARE(customers(t->db(), "5050003"), 1);
        QCOMPARE(customers(t->db(), "5050002"), 0);   // never written again
        Query q(*desk);
        q.sql("select count(*) from pg_prepared_statements").open();
        QCOMPARE(q.number(0), qint64(desk->preparedStatementCount()));
    }

    // Inside a transaction the loss ends it: nothing more of it runs (not on
    // the new connection either), its commit fails, and the next
    // transaction works.
    void lostConnectionInsideATransaction() {
        if (!t->isPostgres())
            QSKIP("an embedded SQLite database has no server connection to lose");
        std::unique_ptr<DbConnection> desk = t->openAnother();
        {
            Transaction tx(*desk);
            insertCustomer(*desk, "5050011", "하나");
            dropBackend(*desk);
            for (const char* number : {"5050012", "5050013"}) {
                try {
                    insertCustomer(*desk, number, "둘");
                    QFAIL("a write of a lost transaction ran");
                } catch (const DbError& e) {
                    QVERIFY2(saysNotRun(e), qPrintable(e.message()));
                }
            }
            QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
        }
        QCOMPARE(desk->transactionDepth(), 0);
        {
            Transaction tx(*desk);
            insertCustomer(*desk, "5050014", "넷");
            tx.commit();
        }
        for (const char* gone : {"5050011", "5050012", "5050013"})
            QCOMPARE(customers(t->db(), gone), 0);
        QCOMPARE(customers(t->db(), "5050014"), 1);
    }

    // The server commits but its answer to COMMIT never arrives: the desk
    // cannot know whether the work was stored and says so (not "did not
    // run"); the next action runs on a new connection and sees the row.
    void lostCommitAnswerIsAnUnknownOutcome() {
        if (!t->isPostgres())
            QSKIP("an embedded SQLite database has no server connection to lose");
        CommitDropProxy relay(t->config());
        DbConnection desk;
        QString err;
        QVERIFY2(desk.open(relay.config(), &err), qPrintable(err));
        relay.dropNextCommitAnswer();
        try {
            Transaction tx(desk);
            insertCustomer(desk, "5050021", "커밋");
            tx.commit();
            QFAIL("the answer to the commit was not lost");
        } catch (const DbError& e) {
            QVERIFY2(e.outcomeUnknown(), qPrintable(e.state() + " " + e.message()));
            QVERIFY2(e.message().contains("저장되었는지 알 수 없습니다"), qPrintable(e.message()));
            QVERIFY(!e.message().contains("실행되지 않았습니다"));
        }
        QCOMPARE(relay.droppedAnswers(), 1);
        QCOMPARE(desk.transactionDepth(), 0);
        QCOMPARE(customers(t->db(), "5050021"), 1);
        QCOMPARE(customers(desk, "5050021"), 1);
    }

    // A savepoint takes back its own writes only; the outer transaction
    // goes on and commits the rest.
    void savepointKeepsTheOuterTransaction() {
        DbConnection& db = t->db();
        {
            Transaction outer(db);
            insertCustomer(db, "6060001", "갑");
            {
                Transaction step(db, Transaction::Kind::Savepoint);
                insertCustomer(db, "6060002", "을");
                QVERIFY_THROWS_EXCEPTION(DbError, insertCustomer(db, "6060001", "중복"));
                // no commit: the step is taken back
            }
            {
                Transaction step(db, Transaction::Kind::Savepoint);
                insertCustomer(db, "6060003", "병");
                step.commit();
            }
            outer.commit();
        }
        QCOMPARE(customers(db, "6060001"), 1);
        QCOMPARE(customers(db, "6060002"), 0);
        QCOMPARE(customers(db, "6060003"), 1);
    }

    // Values travel apart from the statement text: what the server keeps of
    // a statement (its activity row, the text of a failed statement in its
    // log) shows $1, never a customer's value.
    void valuesTravelApartFromTheStatement() {
        if (!t->isPostgres())
            QSKIP("an embedded SQLite database keeps no statement texts");
        std::unique_ptr<DbConnection> desk = t->openAnother();
        const qint64 backend = backendOf(*desk);
        const QString secret = "비밀주민-851231-1234567";
        auto lastStatement = [&] {
            Query q(t->db());
            q.sql("select query from pg_stat_activity where pid = :pid").bind("pid", backend).open();
            return q.text(0);
        };
        Query q(*desk);
        q.sql("select count(*) from 고객 where 주민번호 = :r").bind("r", secret).open();
        QCOMPARE(q.number(0), qint64(0));
        QString seen = lastStatement();
        QVERIFY2(seen.contains("$1") && !seen.contains("851231"), qPrintable(seen));

        insertCustomer(*desk, "5150001", "갑");
        try {
            Query w(*desk);
            w.sql("insert into 고객 (고객번호, 고객명, 주민번호) values (:no, :name, :r)")
                .bind("no", "5150001")
                .bind("name", "을")
                .bind("r", secret)
                .exec();
            QFAIL("a second customer under one number");
        } catch (const DbError&) {
        }
        seen = lastStatement();
        QVERIFY2(seen.contains("$3") && !seen.contains("851231"), qPrintable(seen));
        q.sql("select name, statement from pg_prepared_statements").open();
        for (bool more = q.first(); more; more = q.next())
            QVERIFY2(!q.text(1).contains("851231"), qPrintable(q.text(1)));
    }

    // A NUL character in a text is refused with a message before anything is
    // sent, on both engines and by every way of writing; nothing is written
    // and the connection goes on.
    void nulInTextRefused_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("query") << 0;
        QTest::newRow("streamed read") << 1;
        QTest::newRow("bulk insert") << 2;
        QTest::newRow("statement by position") << 3;
    }
    void nulInTextRefused() {
        QFETCH(int, way);
        const QString name = QString("홍") + QChar(0) + "길동";
        try {
            switch (way) {
            case 0:
                insertCustomer(t->db(), "5160001", name);
                break;
            case 1: {
                StreamQuery s(t->db());
                s.sql("select 고객번호 from 고객 where 고객명 = :n").bind("n", name).open();
                s.next();
                break;
            }
            case 2: {
                BulkInsert bulk(t->db(), "고객", {"고객번호", "고객명"});
                bulk.add({"5160001", name});
                bulk.flush();
                break;
            }
            case 3: {
                DbConnection& db = t->db();
                auto& st = db.prepared("insert into 고객 (고객번호, 고객명) values (?, ?)");
                st.bindValue(0, "5160001");
                st.bindValue(1, name);
                db.run(st);
                st.finish();
                break;
            }
            }
            QFAIL("a text with NUL was taken");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("NUL") && e.message().contains("저장할 수 없는"), qPrintable(e.message()));
        }
        QCOMPARE(customers(t->db(), "5160001"), 0);
        insertCustomer(t->db(), "5160002", "다음");
        QCOMPARE(customers(t->db(), "5160002"), 1);
    }

    // A failed statement tells the clerk what failed in words; the statement
    // and the server's text go to the desk's log file (the owner's only),
    // without the values.
    void failureInWordsStatementInTheLog() {
        const QString log = QDir(t->appFolder()).filePath("vave.log");
        QFile::remove(log);
        insertCustomer(t->db(), "5170001", "갑");
        const QString secret = "로그에없어야할이름-7781";
        QString message;
        try {
            insertCustomer(t->db(), "5170001", secret);
            QFAIL("a second customer under one number");
        } catch (const DbError& e) {
            message = e.message();
        }
        QVERIFY2(!message.contains("insert", Qt::CaseInsensitive) && !message.contains("values") &&
                     !message.contains(":no"),
                 qPrintable(message));
        QVERIFY2(message.contains("이미 있습니다"), qPrintable(message));
        QFile f(log);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(log));
        const QString logged = QString::fromUtf8(f.readAll());
        QVERIFY2(logged.contains("insert into 고객") && !logged.contains(secret) && !logged.contains("5170001"),
                 qPrintable(logged));
        QCOMPARE(modeOf(log), 0600);
    }

    // The typed reads of a kept statement give what value() gives, read as
    // the engine's own integers, texts and dates: Null, large integers,
    // Korean text, dates, Booleans (SQLite keeps 1, PostgreSQL sends "t").
    void typedReads_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("null");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("null date") << "수금일" << true << qint64(0) << QString() << QDate();
        QTest::newRow("large integer") << "총금액" << false << qint64(1234567890123) << QString() << QDate();
        QTest::newRow("negative large") << "-총금액" << false << qint64(-1234567890123) << QString() << QDate();
        QTest::newRow("Korean text") << "고객명" << false << qint64(0) << "홍길동 가나다 (주)" << QDate();
        QTest::newRow("date") << "판매일" << false << qint64(0) << QString() << QDate(2024, 3, 5);
        QTest::newRow("boolean") << "법처리" << false << qint64(1) << QString() << QDate();
        QTest::newRow("null text") << "주민번호" << true << qint64(0) << QString() << QDate();
    }
    void typedReads() {
        QFETCH(QString, column);
        QFETCH(bool, null);
        QFETCH(qint64, integer);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        insertCustomer(t->db(), "5190001", "홍길동 가나다 (주)");
        DbConnection& db = t->db();
        DbStatement& q = db.prepared("select " + column + " from 고객 where 고객번호 = ?");
        q.bindValue(0, "5190001");
        db.run(q);
        QVERIFY(q.next());
        const QVariant v = q.value(0);
        QCOMPARE(q.isNull(0), null);
        QCOMPARE(v.isNull(), null);
        if (!text.isEmpty()) {
            QCOMPARE(q.text(0), text);
            QCOMPARE(q.textBytes(0).toByteArray(), text.toUtf8());
            QCOMPARE(v.toString(), text);
        } else if (date.isValid()) {
            QCOMPARE(q.date(0), date);
            QCOMPARE(ValueText(v, false), date.toString("yyyy-MM-dd"));
        } else {
            QCOMPARE(q.integer(0), integer);
            QCOMPARE(v.isNull() ? 0 : v.toLongLong(), integer);
        }
        if (null)
            QVERIFY(q.text(0).isNull() && !q.date(0).isValid() && q.integer(0) == 0);
        QVERIFY(!q.next());
        q.finish();
    }

    // A statement that fails on a kept statement raises the DbError that the
    // Qt driver's error gives (the same words and state); the connection then
    // goes on, the failed statement too.
    void keptStatementFailureAsQtReportsIt_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("unique") << "insert into 고객 (고객번호, 고객명) values ('5200001', '을')";
        QTest::newRow("no column") << "select 없는열 from 고객 where 고객번호 = '5200001'";
        QTest::newRow("no table") << "select 고객번호 from 없는표 where 고객번호 = '5200001'";
    }
    void keptStatementFailureAsQtReportsIt() {
        QFETCH(QString, sql);
        DbConnection& db = t->db();
        insertCustomer(db, "5200001", "갑");
        DbError qt("");
        {
            QSqlQuery plain(db.database());
            QVERIFY(!plain.exec(sql));
            const QSqlError e = plain.lastError();
            qt = StatementFailure(e.databaseText().trimmed(), e.nativeErrorCode(), sql);
        }
        for (int round = 0; round < 2; ++round) {
            try {
                DbStatement& q = db.prepared(sql);
                db.run(q);
                QFAIL("the statement ran");
            } catch (const DbError& e) {
                QCOMPARE(e.message(), qt.message());
                QCOMPARE(e.state(), qt.state());
                QCOMPARE(db.lastErrorState(), qt.state());
            }
            QCOMPARE(customers(db, "5200001"), 1);
        }
    }

    // A busy SQLite database (another desk holds the write lock past the
    // wait) fails a kept statement with state "5", which the posting retries.
    void keptStatementOnABusyDatabase() {
        if (t->isPostgres())
            QSKIP("a server queues writers on its row locks");
        DbConnection& db = t->db();
        std::unique_ptr<DbConnection> other = t->openAnother();
        other->execute("begin immediate");
        db.execute("pragma busy_timeout = 0");
        try {
            DbStatement& q = db.prepared("insert into 고객 (고객번호, 고객명) values (?, ?)");
            q.bindValue(0, "5220001");
            q.bindValue(1, "갑");
            db.run(q);
            QFAIL("written past another desk's lock");
        } catch (const DbError& e) {
            QCOMPARE(e.state(), QString("5"));
            QVERIFY(e.retryable());
        }
        other->execute("rollback");
        db.execute("pragma busy_timeout = 15000");
        insertCustomer(db, "5220001", "갑");
        QCOMPARE(customers(db, "5220001"), 1);
    }

    // A kept statement's rows walked while Qt's own queries run on the same
    // connection in between.
    void keptStatementInterleavesWithQtQueries() {
        DbConnection& db = t->db();
        for (const char* no : {"5210001", "5210002", "5210003"})
            insertCustomer(db, no, "갑");
        DbStatement& q = db.prepared("select 고객번호 from 고객 where 고객번호 like ? order by 고객번호");
        q.bindValue(0, "521%");
        db.run(q);
        QStringList seen;
        while (q.next()) {
            seen << q.text(0);
            QSqlQuery plain(db.database());
            QVERIFY(plain.exec("select count(*) from 고객"));
            QVERIFY(plain.next());
            QCOMPARE(plain.value(0).toInt(), 3);
        }
        q.finish();
        QCOMPARE(seen, QStringList({"5210001", "5210002", "5210003"}));
        QCOMPARE(customers(db, "5210002"), 1);
    }

    // A kept statement whose table changed after it was prepared: SQLite
    // prepares it again by itself; PostgreSQL refuses the old plan once (an
    // error, as any failed statement) and the next use prepares it again.
    void keptStatementAfterTheTableChanged() {
        DbConnection& db = t->db();
        db.execute("create table 시험표 (a integer)");
        db.execute("insert into 시험표 (a) values (7)");
        const QString sql = "select * from 시험표 where a = ?";
        auto columns = [&]() -> int {
            DbStatement& q = db.prepared(sql);
            q.bindValue(0, 7);
            db.run(q);
            int n = -1;
            if (q.next() && q.integer(0) == 7)
                n = q.columnCount();
            q.finish();
            return n;
        };
        QCOMPARE(columns(), 1);
        db.execute("alter table 시험표 add column b text");
        if (db.isPostgres()) {
            try {
                columns();
                QFAIL("the old plan was taken");
            } catch (const DbError& e) {
                QCOMPARE(e.state(), QString("0A000"));
            }
        }
        QCOMPARE(columns(), 2);
        db.execute("drop table 시험표");
    }

    // Values come back with the types the screens have always read (on
    // PostgreSQL those of Qt's driver: a bigint that is not negative as an
    // unsigned number, a sum as a double, a null date as a null QDate).
    void resultTypes() {
        insertCustomer(t->db(), "5180001", "갑");
        Query q(t->db());
        q.sql("select 고객명, 판매일, 총금액, 법처리, 수금일, 행버전, sum(총금액) as s, count(*) as n, "
              "-총금액 as m from 고객 where 고객번호 = :no group by 고객명, 판매일, 총금액, 법처리, 수금일, 행버전")
            .bind("no", "5180001")
            .open();
        QCOMPARE(q.text("판매일"), QString("2024-03-05"));
        QCOMPARE(q.number("총금액"), qint64(1234567890123));
        QCOMPARE(q.number("m"), qint64(-1234567890123));
        QCOMPARE(q.text("법처리"), QString("True"));
        QVERIFY(q.value("수금일").isNull());
        QCOMPARE(q.number("s"), qint64(1234567890123));
        QCOMPARE(q.number("n"), qint64(1));
        if (!t->isPostgres())
            return;
        const QList<QPair<QString, int>> types = {
            {"고객명", QMetaType::QString}, {"판매일", QMetaType::QDate}, {"총금액", QMetaType::ULongLong},
            {"법처리", QMetaType::Bool},    {"수금일", QMetaType::QDate}, {"행버전", QMetaType::Int},
            {"s", QMetaType::Double},       {"n", QMetaType::ULongLong},  {"m", QMetaType::LongLong}};
        for (const auto& [column, type] : types)
            QVERIFY2(q.value(column).metaType().id() == type, qPrintable(column + ": " + q.value(column).metaType().name()));
    }
};

QTEST_GUILESS_MAIN(TestDb)
#include "core/tests/test_db.moc"
