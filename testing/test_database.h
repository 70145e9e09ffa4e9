// A fresh database for one test program, on the engine that CTest chose
// (VAVE_TEST_DB = "sqlite" or "postgresql").  SQLite lives in a temporary
// folder; PostgreSQL gets a database of its own on the server that
// VAVE_TEST_PG names (a libpq connection text), dropped at the end.  Without
// a server the program exits with 77, which CTest reports as skipped — unless
// VAVE_REQUIRE_PG is set (scripts/test sets it), which makes it a failure.
#pragma once

#include "core/db.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

class TestDatabase {
public:
    // Creates and migrates the database; exits the program (77 or 1) when it
    // cannot.
    TestDatabase();
    ~TestDatabase();

    DbConnection& db() { return *main_; }
    // Another desk on the same database.
    std::unique_ptr<DbConnection> openAnother();
    const DbConfig& config() const { return config_; }
    bool isPostgres() const { return config_.engine == DbConfig::Engine::PostgreSQL; }
    QString engineName() const { return isPostgres() ? "postgresql" : "sqlite"; }

    // Empties every table (between test functions).
    void clearAll();

    // Runs one statement on db(); the values bind to :p0, :p1, ... in order.
    void exec(const QString& sql, const QVariantList& values = {});

    // A program folder for settings files.
    QString appFolder() const { return appDir_.path(); }

private:
    QTemporaryDir dir_;
    QTemporaryDir appDir_;
    DbConfig config_;
    DbConfig admin_;
    std::unique_ptr<DbConnection> main_;
};
