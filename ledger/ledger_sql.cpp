#include "ledger/ledger_sql.h"

#include "core/db.h"

#include <QSqlDriver>
#include <QSqlError>

namespace {

QString serverText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

}  // namespace

QSqlQuery& LedgerStatements::get(DbConnection& db, int key, const QString& sql) {
    if (!db.isOpen())
        throw DbError("데이터 서버에 연결되어 있지 않습니다.");
    const QSqlDatabase database = db.database();
    if (conn_ != &db || driver_ != database.driver()) {
        clear();
        conn_ = &db;
        driver_ = database.driver();
    }
    auto it = queries_.find(key);
    if (it != queries_.end()) {
        if (it->second->driver() == driver_)
            return *it->second;
        // the driver went away under the statement (the connection was
        // reopened): prepare everything again
        clear();
        conn_ = &db;
        driver_ = database.driver();
    }
    auto q = std::make_unique<QSqlQuery>(database);
    q->setForwardOnly(true);
    if (!q->prepare(sql))
        throw DbError(serverText(q->lastError()) + "\n" + sql);
    return *queries_.emplace(key, std::move(q)).first->second;
}

void LedgerStatements::exec(QSqlQuery& q) {
    if (!q.exec()) {
        const QString e = serverText(q.lastError());
        q.finish();
        throw DbError(e);
    }
}

void LedgerStatements::clear() {
    queries_.clear();
    conn_ = nullptr;
    driver_ = nullptr;
}
