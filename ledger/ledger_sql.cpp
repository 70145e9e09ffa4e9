/*
 * Runs ledger statements through the connection, whose prepared() supplies them by SQL text.
 */
#include "ledger/ledger_sql.h"

#include "core/db.h"

DbStatement& LedgerStatements::get(DbConnection& db, int, const QString& sql) { return db.prepared(sql); }

void LedgerStatements::exec(DbStatement& q) { DbConnection::Run(q); }
