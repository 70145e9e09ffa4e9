// The prepared statements of the schedule engine: the connection's own, so
// that posting many payments prepares each statement once per connection (on
// PostgreSQL a prepare and a release are two extra round trips each time).
#pragma once

#include "core/db.h"

#include <QString>
#include <QVariant>


class LedgerStatements {
public:
    LedgerStatements() = default;
    LedgerStatements(const LedgerStatements&) = delete;
    LedgerStatements& operator=(const LedgerStatements&) = delete;

    // The connection's statement of the SQL text `sql` ("?" placeholders),
    // prepared once per connection (DbConnection::prepared); `key` names it
    // for the reader.  Throws DbError when it cannot be prepared.
    DbStatement& get(DbConnection& db, int key, const QString& sql);
    // Runs it; throws DbError with the server's message.
    static void exec(DbStatement& q);
    // Nothing to release: the connection owns its statements.
    void clear() {}
};
