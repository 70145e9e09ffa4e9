// Prepared statements that the schedule engine keeps between calls, so that
// posting many payments prepares each statement once per connection (on
// PostgreSQL a prepare and a release are two extra round trips each time).
//
// The statements belong to one open connection; after that connection was
// closed or reopened they are prepared again.  Release them (clear(), or
// destroy the owner) before closing the connection: the frame declares its
// engine after acSocket, so that the engine goes first.
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>

class DbConnection;
class QSqlDriver;

class LedgerStatements {
public:
    LedgerStatements() = default;
    LedgerStatements(const LedgerStatements&) = delete;
    LedgerStatements& operator=(const LedgerStatements&) = delete;

    // The statement `key` with the SQL text `sql` ("?" placeholders),
    // prepared on `db`; throws DbError when it cannot be prepared.
    QSqlQuery& get(DbConnection& db, int key, const QString& sql);
    // Runs it; throws DbError with the server's message.
    static void exec(QSqlQuery& q);
    void clear();

private:
    const DbConnection* conn_ = nullptr;
    const QSqlDriver* driver_ = nullptr;
    std::map<int, std::unique_ptr<QSqlQuery>> queries_;
};
