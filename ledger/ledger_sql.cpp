#include "ledger/ledger_sql.h"

#include "core/db.h"

QSqlQuery& LedgerStatements::get(DbConnection& db, int, const QString& sql) { return db.prepared(sql); }

void LedgerStatements::exec(QSqlQuery& q) { DbConnection::Run(q); }
