#include "core/db.h"

#include "core/app_paths.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <libpq-fe.h>

namespace {

QAtomicInt g_connectionSerial;

QString sqlError(const QSqlError& e) {
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return text;
}

bool isNullSetting(const QString& v) { return v == "Null" || v.trimmed().isEmpty(); }

}  // namespace

// ---------------------------------------------------------------- DbConfig

DbConfig DbConfig::fromSettings(QString* error) {
    DbConfig c;
    const QString file = "Environment.ini";
    const QString ip = ReadIniValue(file, "SYSTEM", "DBSvrIP");
    const QString portText = ReadIniValue(file, "SYSTEM", "DBDSPort");
    const QString engine = ReadIniValue(file, "SYSTEM", "DBEngine");
    if (!isNullSetting(engine)) {
        if (engine.compare("SQLite", Qt::CaseInsensitive) == 0)
            c.engine = Engine::SQLite;
        else if (engine.compare("PostgreSQL", Qt::CaseInsensitive) == 0)
            c.engine = Engine::PostgreSQL;
        else if (error) {
            *error = QString("Environment.ini [SYSTEM] DBEngine=%1: SQLite 또는 PostgreSQL 이어야 합니다.")
                         .arg(engine);
            return c;
        }
    } else {
        c.engine = isNullSetting(ip) ? Engine::SQLite : Engine::PostgreSQL;
    }
    c.host = ip == "Null" ? QString() : ip.trimmed();
    if (!isNullSetting(portText)) {
        bool ok = false;
        int port = portText.trimmed().toInt(&ok);
        if (!ok || port <= 0 || port > 65535) {
            if (error)
                *error = QString("Environment.ini [SYSTEM] DBDSPort=%1: 포트 번호가 아닙니다.").arg(portText);
            return c;
        }
        c.port = port;
    }
    auto opt = [&](const char* key) {
        QString v = ReadIniValue(file, "SYSTEM", key);
        return isNullSetting(v) ? QString() : v.trimmed();
    };
    if (QString db = opt("DBName"); !db.isEmpty())
        c.database = db;
    c.user = opt("DBUser");
    c.service = opt("DBService");
    c.folder = opt("DBFolder");
    if (c.folder.isEmpty()) {
        c.folder = AppPath() + "data";
        c.createFolder = true;
    } else if (QDir::isRelativePath(c.folder)) {
        c.folder = AppPath() + c.folder;
    }
    if (error)
        error->clear();
    return c;
}

DbConfig DbConfig::fromConnInfo(const QString& conninfo) {
    DbConfig c;
    c.engine = Engine::PostgreSQL;
    c.port = 5432;
    QStringList extra;
    for (const QString& part : conninfo.split(' ', Qt::SkipEmptyParts)) {
        int eq = part.indexOf('=');
        if (eq < 0)
            continue;
        QString k = part.left(eq), v = part.mid(eq + 1);
        if (k == "host")
            c.host = v;
        else if (k == "port")
            c.port = v.toInt();
        else if (k == "dbname")
            c.database = v;
        else if (k == "user")
            c.user = v;
        else if (k == "service")
            c.service = v;
        else
            extra << part;
    }
    c.options = extra.join(';');
    return c;
}

QString DbConfig::describe() const {
    if (engine == Engine::SQLite)
        return QString("SQLite %1").arg(folder);
    return QString("PostgreSQL %1:%2/%3").arg(host.isEmpty() ? "(local)" : host).arg(port).arg(database);
}

// ------------------------------------------------------------ DbConnection

DbConnection::DbConnection() : name_(QString("vave-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1))) {}

DbConnection::~DbConnection() { close(); }

QSqlDatabase DbConnection::database() const { return QSqlDatabase::database(name_, false); }

bool DbConnection::isOpen() const {
    return QSqlDatabase::contains(name_) && database().isOpen();
}

bool DbConnection::open(const DbConfig& config, QString* error) {
    close();
    config_ = config;
    QString err;
    if (config.engine == DbConfig::Engine::SQLite) {
        QDir dir(config.folder);
        if (!dir.exists()) {
            if (!config.createFolder || !QDir().mkpath(config.folder)) {
                err = QString("SQLite 데이터 폴더가 없습니다: Environment.ini [SYSTEM] DBFolder=%1")
                          .arg(config.folder);
            }
        }
        if (err.isEmpty()) {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name_);
            db.setDatabaseName(dir.filePath("vave.db"));
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=15000");
            if (!db.open()) {
                err = QString("SQLite 데이터베이스를 열 수 없습니다 (%1): %2")
                          .arg(dir.filePath("vave.db"), sqlError(db.lastError()));
            } else {
                try {
                    for (const char* schema : {"custom", "zip", "rule"}) {
                        QSqlQuery q(db);
                        q.prepare(QString("attach database :file as %1").arg(schema));
                        q.bindValue(":file", dir.filePath(QString(schema) + ".db"));
                        if (!q.exec())
                            throw DbError(sqlError(q.lastError()));
                    }
                    execute("pragma foreign_keys = off");
                    // A page cache of 32 MB for the ledger: a batch import
                    // changes many customers in one transaction, and a
                    // smaller cache spills changed pages to the file before
                    // the commit (a journal sync each time).
                    execute("pragma custom.cache_size = -32000");
                } catch (const DbError& e) {
                    err = QString("SQLite 데이터베이스를 열 수 없습니다 (%1): %2").arg(config.folder, e.message());
                }
            }
        }
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name_);
        if (!config.host.isEmpty())
            db.setHostName(config.host);
        db.setPort(config.port);
        db.setDatabaseName(config.database);
        if (!config.user.isEmpty())
            db.setUserName(config.user);
        QStringList opts;
        opts << "connect_timeout=5" << "application_name=고객관리";
        if (!config.service.isEmpty())
            opts << "service=" + config.service;
        if (!config.options.isEmpty())
            opts << config.options;
        db.setConnectOptions(opts.join(';'));
        if (!db.open()) {
            err = QString("데이터 서버에 연결할 수 없습니다: Environment.ini [SYSTEM] DBSvrIP=%1, DBDSPort=%2 "
                          "(데이터베이스 %3): %4")
                      .arg(config.host.isEmpty() ? "Null" : config.host)
                      .arg(config.port)
                      .arg(config.database, sqlError(db.lastError()));
        } else {
            try {
                execute("set search_path to custom, zip, rule, public");
                execute("set client_min_messages to warning");
            } catch (const DbError& e) {
                err = e.message();
            }
        }
    }
    if (!err.isEmpty()) {
        close();
        if (error)
            *error = err;
        return false;
    }
    if (error)
        error->clear();
    return true;
}

void DbConnection::close() {
    if (!QSqlDatabase::contains(name_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    depth_ = 0;
    failed_ = false;
}

QString DbConnection::mapSql(const QString& sql) const {
    static const QRegularExpression db2(R"((?<![\w.])db2\.)");
    static const QRegularExpression zipcode(R"((?<![\w.])zipcode\.)");
    QString s = sql;
    if (s.contains("db2."))
        s.replace(db2, "custom.");
    if (s.contains("zipcode."))
        s.replace(zipcode, "zip.");
    return s;
}

void DbConnection::execute(const QString& sql) {
    QSqlQuery q(database());
    if (!q.exec(sql))
        throw DbError(sqlError(q.lastError()));
}

void DbConnection::begin() {
    if (depth_++ > 0)
        return;
    failed_ = false;
    if (isPostgres()) {
        if (!database().transaction()) {
            depth_ = 0;
            throw DbError(sqlError(database().lastError()));
        }
    } else {
        // Take the write lock of "custom" now: two desks that both read and
        // then write would otherwise meet a busy error at their first write.
        // Not "begin immediate": that puts all four attached files into a
        // write transaction, and SQLite then commits every transaction as a
        // multi-file one (a super-journal and about twice the syncs) even
        // when only one file changed.  A write statement that changes nothing
        // locks "custom" alone; "zip" and "rule" are locked when first written,
        // and a transaction that writes several files still commits them
        // atomically through the super-journal.
        try {
            execute("begin");
            try {
                execute("delete from custom.schema_version where 0 = 1");
            } catch (const DbError& e) {
                // before the first migration the lock comes with the first
                // write; a busy database is an error as before
                if (!e.message().contains("no such table"))
                    throw;
            }
        } catch (...) {
            depth_ = 0;
            QSqlQuery q(database());
            q.exec("rollback");
            throw;
        }
    }
}

void DbConnection::commit() {
    if (depth_ <= 0)
        throw DbError("commit without a transaction");
    if (--depth_ > 0)
        return;
    if (failed_) {
        rollback();
        throw DbError("an inner step of the transaction failed; nothing was saved");
    }
    if (isPostgres()) {
        if (!database().commit()) {
            QString e = sqlError(database().lastError());
            database().rollback();
            throw DbError(e);
        }
    } else {
        try {
            execute("commit");
        } catch (...) {
            try {
                execute("rollback");
            } catch (...) {
            }
            throw;
        }
    }
}

void DbConnection::rollback() {
    if (depth_ > 1) {
        --depth_;
        failed_ = true;
        return;
    }
    depth_ = 0;
    failed_ = false;
    if (!isOpen())
        return;
    if (isPostgres()) {
        database().rollback();
    } else {
        QSqlQuery q(database());
        q.exec("rollback");
    }
}

// ------------------------------------------------------------- parameters

QString LikeContains(const QString& text) {
    QString t = text;
    t.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_");
    return "%" + t + "%";
}

QString LikeStartsWith(const QString& text) {
    QString t = text;
    t.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_");
    return t + "%";
}

QVariant DateParam(const QDate& date) {
    return date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>());
}

QVariant DateParam(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() == 10 && t[4] == '-' && t[7] == '-') {
        QDate d = QDate::fromString(t, "yyyy-MM-dd");
        if (d.isValid())
            return d;
    }
    return QVariant(QMetaType::fromType<QDate>());
}

QVariant TextParam(const QString& text) { return text.isNull() ? QVariant(QString("")) : QVariant(text); }

QVariant NullText() { return QVariant(QMetaType::fromType<QString>()); }

// ------------------------------------------------------------------ Query

Query::Query(DbConnection& connection) : conn_(&connection) {}

Query& Query::setDatabase(const QString& name) {
    database_ = name;
    return *this;
}

Query& Query::sql(const QString& text) {
    close();
    sql_ = conn_->mapSql(text);
    params_.clear();
    return *this;
}

Query& Query::bind(const QString& name, const QVariant& value) {
    QString n = name.startsWith(':') ? name : ":" + name;
    for (auto& p : params_)
        if (p.first == n) {
            p.second = value;
            return *this;
        }
    params_.append({n, value});
    return *this;
}

void Query::run(QSqlQuery& q) {
    if (!conn_->isOpen())
        throw DbError("데이터 서버에 연결되어 있지 않습니다.");
    q.setForwardOnly(true);
    if (!q.prepare(sql_))
        throw DbError(sqlError(q.lastError()) + "\n" + sql_);
    for (const auto& p : params_)
        q.bindValue(p.first, p.second);
    if (!q.exec())
        throw DbError(sqlError(q.lastError()) + "\n" + sql_);
}

Query& Query::open() {
    close();
    QSqlQuery q(conn_->database());
    run(q);
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        columns_ << rec.fieldName(i);
        boolColumns_ << (rec.field(i).metaType().id() == QMetaType::Bool);
    }
    const int n = rec.count();
    while (q.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = q.value(i);
        rows_.append(std::move(row));
    }
    // A step that failed ends the loop like the last row: not a result.
    if (q.lastError().isValid()) {
        const QString e = sqlError(q.lastError());
        close();
        throw DbError(e + "\n" + sql_);
    }
    pos_ = 0;
    return *this;
}

int Query::exec() {
    close();
    QSqlQuery q(conn_->database());
    run(q);
    return q.numRowsAffected();
}

void Query::close() {
    columns_.clear();
    boolColumns_.clear();
    rows_.clear();
    pos_ = 0;
}

bool Query::first() {
    pos_ = 0;
    return !rows_.isEmpty();
}

bool Query::next() {
    if (pos_ < rows_.size())
        ++pos_;
    return pos_ < rows_.size();
}

bool Query::prior() {
    if (pos_ <= 0)
        return false;
    --pos_;
    return true;
}

bool Query::seek(int row) {
    if (row < 0 || row >= rows_.size())
        return false;
    pos_ = row;
    return true;
}

int Query::columnIndex(const QString& name) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Query::indexOf(const QString& name) const {
    int i = columnIndex(name);
    if (i < 0)
        throw DbError(QString("no column %1 in the result").arg(name));
    return i;
}

QVariant Query::value(int column) const {
    if (pos_ < 0 || pos_ >= rows_.size())
        throw DbError("no current row");
    if (column < 0 || column >= columns_.size())
        throw DbError(QString("no column %1 in the result").arg(column));
    return rows_[pos_][column];
}

QVariant Query::value(const QString& name) const { return value(indexOf(name)); }

QString Query::asText(int column, const QVariant& v) const {
    if (v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString("yyyy-MM-dd");
    case QMetaType::QDateTime:
        return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
    case QMetaType::Bool:
        return v.toBool() ? "True" : "False";
    default:
        break;
    }
    if (column >= 0 && column < boolColumns_.size() && boolColumns_[column])
        return v.toLongLong() != 0 ? "True" : "False";
    return v.toString();
}

QString Query::text(int column) const { return asText(column, value(column)); }
QString Query::text(const QString& name) const {
    int i = indexOf(name);
    return asText(i, value(i));
}

qint64 Query::number(int column) const {
    QVariant v = value(column);
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    double d = v.toDouble(&ok);
    return ok ? qint64(d < 0 ? d - 0.5 : d + 0.5) : 0;
}
qint64 Query::number(const QString& name) const { return number(indexOf(name)); }

double Query::real(const QString& name) const { return value(name).toDouble(); }

bool Query::boolean(const QString& name) const {
    QVariant v = value(name);
    if (v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    QString t = v.toString().trimmed();
    return !(t.isEmpty() || t == "0" || t.compare("false", Qt::CaseInsensitive) == 0);
}

QDate Query::date(const QString& name) const {
    QVariant v = value(name);
    if (v.isNull())
        return QDate();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), "yyyy-MM-dd");
}

bool Query::isNull(const QString& name) const { return value(name).isNull(); }

// ------------------------------------------------------------ Transaction

Transaction::Transaction(DbConnection& connection) : conn_(connection) { conn_.begin(); }

Transaction::~Transaction() {
    if (!done_)
        conn_.rollback();
}

void Transaction::commit() {
    done_ = true;
    conn_.commit();
}

// ------------------------------------------------------------- BulkInsert

namespace {

// One value in COPY's text format.
void appendCopyValue(QByteArray& out, const QVariant& v) {
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    QByteArray text;
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        text = v.toDate().toString("yyyy-MM-dd").toUtf8();
        break;
    case QMetaType::Bool:
        text = v.toBool() ? "t" : "f";
        break;
    default:
        text = v.toString().toUtf8();
    }
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

}  // namespace

BulkInsert::BulkInsert(DbConnection& connection, const QString& table, const QStringList& columns)
    : conn_(connection), table_(table), columns_(columns) {}

BulkInsert::~BulkInsert() {
    try {
        flush();
    } catch (const DbError&) {
    }
}

void BulkInsert::add(const QVariantList& row) {
    // SQLite would keep the previous row's values in the columns a short row
    // leaves out; PostgreSQL refuses it.  Refuse it on both, before buffering.
    if (row.size() != columns_.size())
        throw DbError(QString("%1: a row of %2 values for %3 columns").arg(table_).arg(row.size()).arg(columns_.size()));
    pending_.append(row);
    if (pending_.size() >= (conn_.isPostgres() ? 5000 : 1))
        flush();
}

void BulkInsert::flush() {
    if (pending_.isEmpty())
        return;
    QVector<QVariantList> rows;
    rows.swap(pending_);
    if (!conn_.isPostgres()) {
        if (!insert_) {
            insert_ = std::make_unique<QSqlQuery>(conn_.database());
            const QString sql = conn_.mapSql("insert into " + table_ + " (" + columns_.join(", ") + ") values (" +
                                              QString("?, ").repeated(columns_.size() - 1) + "?)");
            if (!insert_->prepare(sql))
                throw DbError(sqlError(insert_->lastError()));
        }
        for (const QVariantList& row : rows) {
            for (int i = 0; i < row.size(); ++i)
                insert_->bindValue(i, row[i]);
            if (!insert_->exec())
                throw DbError(sqlError(insert_->lastError()));
        }
        return;
    }
    QVariant handle = conn_.database().driver()->handle();
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        throw DbError(QString("no PostgreSQL connection handle (%1)").arg(handle.typeName()));
    PGconn* pg = *static_cast<PGconn* const*>(handle.constData());
    const QByteArray copy = conn_.mapSql("copy " + table_ + " (" + columns_.join(", ") + ") from stdin").toUtf8();
    PGresult* res = PQexec(pg, copy.constData());
    const bool started = PQresultStatus(res) == PGRES_COPY_IN;
    PQclear(res);
    if (!started)
        throw DbError(QString::fromUtf8(PQerrorMessage(pg)));
    QByteArray buf;
    buf.reserve(1 << 20);
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            if (i)
                buf += '\t';
            appendCopyValue(buf, row[i]);
        }
        buf += '\n';
    }
    bool ok = PQputCopyData(pg, buf.constData(), int(buf.size())) == 1;
    ok = PQputCopyEnd(pg, ok ? nullptr : "write failed") == 1 && ok;
    QString failure;
    while ((res = PQgetResult(pg)) != nullptr) {
        if (PQresultStatus(res) != PGRES_COMMAND_OK)
            failure = QString::fromUtf8(PQresultErrorMessage(res));
        PQclear(res);
    }
    if (!ok || !failure.isEmpty())
        throw DbError(failure.isEmpty() ? QString::fromUtf8(PQerrorMessage(pg)) : failure.trimmed());
}
