/*
 * Builds one migrated database per object and removes it again. The constructor sets the program
 * folder, picks the engine from the environment, creates a PostgreSQL database through a
 * short-lived admin connection or uses a temporary SQLite folder, and then opens and migrates
 * main_. A failed open, create or migration ends the process through giveUp instead of reaching
 * the caller.
 */
#include "testing/test_database.h"

#include "core/app_paths.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QUuid>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// _Exit runs no destructors or exit handlers, so a half-built TestDatabase is not torn down on the
// way out.
[[noreturn]] void giveUp(int code, const QString& why) {
    std::fprintf(stderr, "test database: %s\n", why.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(code);
}

}  // namespace

TestDatabase::TestDatabase() {
    SetAppPath(appDir_.path());
    const QString engine = qEnvironmentVariable("VAVE_TEST_DB", "sqlite");
    if (engine == "postgresql") {
        const QString conninfo = qEnvironmentVariable("VAVE_TEST_PG");
        if (conninfo.isEmpty()) {
            if (qEnvironmentVariableIsSet("VAVE_REQUIRE_PG"))
                giveUp(1, "VAVE_TEST_PG is not set but VAVE_REQUIRE_PG is");
            giveUp(77, "no PostgreSQL server (VAVE_TEST_PG); skipped");
        }
        admin_ = DbConfig::fromConnInfo(conninfo);
        config_ = admin_;
        // The process id and eight random hex digits, as in vave_t_4321_9f3c01ab, keep apart the
        // test programs that share one server.
        config_.database = QString("vave_t_%1_%2")
                               .arg(::getpid())
                               .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        DbConnection admin;
        QString err;
        if (!admin.open(admin_, &err))
            giveUp(1, err);
        try {
            admin.execute(QString("create database %1").arg(config_.database));
        } catch (const DbError& e) {
            giveUp(1, e.message());
        }
    } else {
        config_.engine = DbConfig::Engine::SQLite;
        config_.folder = dir_.path();
    }
    main_ = std::make_unique<DbConnection>();
    QString err;
    if (!main_->open(config_, &err))
        giveUp(1, err);
    if (!schema::Migrate(*main_, &err))
        giveUp(1, err);
}

TestDatabase::~TestDatabase() {
    // The main connection goes first, so that it is closed before the database is dropped or, for
    // SQLite, before the member dir_ deletes its folder. The force option of the drop also ends
    // connections from openAnother that are still open.
    main_.reset();
    if (isPostgres()) {
        DbConnection admin;
        QString err;
        if (admin.open(admin_, &err)) {
            try {
                admin.execute(QString("drop database if exists %1 with (force)").arg(config_.database));
            } catch (const DbError&) {
            }
        }
    }
}

std::unique_ptr<DbConnection> TestDatabase::openAnother() {
    auto c = std::make_unique<DbConnection>();
    QString err;
    if (!c->open(config_, &err))
        giveUp(1, err);
    return c;
}

void TestDatabase::clearAll() {
    for (const schema::Table& t : schema::Tables())
        main_->execute("delete from " + t.qualified());
    // the keys of stored writes go with the rows they were stored with
    main_->execute("delete from custom.저장기록");
}

void TestDatabase::exec(const QString& sql, const QVariantList& values) {
    Query q(*main_);
    q.sql(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bind(QString("p%1").arg(i), values[i]);
    q.exec();
}
