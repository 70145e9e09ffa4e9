// The prepared statements of the schedule engine: the connection's own, so
// that posting many payments prepares each statement once per connection (on
// PostgreSQL a prepare and a release are two extra round trips each time).
#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>

class DbConnection;

class LedgerStatements {
public:
    LedgerStatements() = default;
    LedgerStatements(const LedgerStatements&) = delete;
    LedgerStatements& operator=(const LedgerStatements&) = delete;

    // The connection's statement of the SQL text `sql` ("?" placeholders),
    // prepared once per connection (DbConnection::prepared); `key` names it
    // for the reader.  Throws DbError when it cannot be prepared.
    QSqlQuery& get(DbConnection& db, int key, const QString& sql);
    // Runs it; throws DbError with the server's message.
    static void exec(QSqlQuery& q);
    // Nothing to release: the connection owns its statements.
    void clear() {}
};
