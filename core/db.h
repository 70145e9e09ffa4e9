// The data-server connection (the frame's acSocket) and the query helper that
// every screen uses.
//
// One program holds one connection.  The engine is a setting: an embedded
// SQLite database (one desk; the default) or a PostgreSQL server shared by
// several desks.  The three databases of the desk — "custom" (customers and
// ledger), "zip" (postal codes) and "rule" (legal records) — are schemas of one
// PostgreSQL database, or SQLite files attached under those names, so that one
// transaction spans all three and unqualified table names resolve in both.
// SQL is written once: Korean identifiers, every value a bound parameter.
#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <map>
#include <memory>
#include <stdexcept>

class QSqlQuery;
class QSqlError;
class DbConnection;
struct pg_conn;
struct pg_result;
struct sqlite3;
struct sqlite3_stmt;

// The engine's own handle of an open connection (libpq's or SQLite's), or
// nullptr when the connection is not open on that engine.
pg_conn* PgHandle(const QSqlDatabase& db);
sqlite3* SqliteHandle(const QSqlDatabase& db);

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& state = QString())
        : std::runtime_error(message.toStdString()), message_(message), state_(state) {}
    QString message() const { return message_; }
    // The server's SQLSTATE ("40P01"), or empty.
    QString state() const { return state_; }
    // A deadlock or a serialization failure: the same work may succeed when
    // run again from the start of its transaction (or savepoint).
    bool retryable() const { return IsRetryableState(state_); }
    bool connectionLost() const { return state_ == LostConnectionState(); }
    // The connection went while the server had the COMMIT: the work may or
    // may not be stored.  Only a look at the server can tell.
    bool outcomeUnknown() const { return state_ == UnknownOutcomeState(); }

    // PostgreSQL's deadlock and serialization failure; SQLite's busy
    // database (its lock not had within the busy timeout).
    static bool IsRetryableState(const QString& state) {
        return state == "40P01" || state == "40001" || state == "5";
    }
    static QString LostConnectionState() { return QStringLiteral("08006"); }
    // SQLSTATE transaction_resolution_unknown.
    static QString UnknownOutcomeState() { return QStringLiteral("08007"); }
    // An error that is not about the statement's data but about the
    // database as a whole: the connection is gone, the disk is full, the
    // database is read-only or its files cannot be read or written.  Work
    // that goes on after it fails the same way.  The cause as the user reads
    // it, or empty for any other error.  `state` is PostgreSQL's SQLSTATE
    // (08…, 57P0x, 53…, 58…, 25006) or SQLite's result code.
    static QString OutsideTheDataCause(const QString& state);

private:
    QString message_;
    QString state_;
};

// A failed statement as the clerk is told of it: what failed, in words, from
// the server's SQLSTATE (SQLite: its result code) and text.  The statement
// and the server's text go to the desk's log (core/desk_log.h), never into
// the message; the server's text is logged without its detail lines, which
// may quote a row's values.  Returns the error to throw.
DbError StatementFailure(const QString& serverText, const QString& state, const QString& sql);

// A text value with a NUL character cannot be stored (PostgreSQL refuses it;
// SQLite would keep a text that other programs read cut short).  Throws
// DbError with a message saying so when one of `values` holds one; nothing
// is sent.
void RefuseNulText(const QVariantList& values);
void RefuseNulText(const QVariant& value);

struct DbConfig {
    enum class Engine { SQLite, PostgreSQL };
    Engine engine = Engine::SQLite;
    // SQLite: the folder of vave.db, custom.db, zip.db and rule.db.
    QString folder;
    bool createFolder = false;      // the default folder is made when missing
    // PostgreSQL: libpq's conventions for everything not given here
    // (PGPASSWORD, ~/.pgpass, a service file); no password of ours.
    QString host;
    int port = 9001;
    QString database = "vave";
    QString user;
    QString service;
    QString options;                // further libpq options, "key=value;key=value"

    // Environment.ini [SYSTEM]: DBEngine ("SQLite" or "PostgreSQL"; without
    // it, PostgreSQL when DBSvrIP names a server, else SQLite), DBSvrIP,
    // DBDSPort (9001 when missing or empty), DBName, DBUser, DBService,
    // DBFolder (SQLite; default the program's data/ folder).
    // On a setting that cannot be used, `error` names the setting and value.
    static DbConfig fromSettings(QString* error);
    // A libpq connection text: "host=... port=... dbname=... user=...".
    static DbConfig fromConnInfo(const QString& conninfo);
    QString describe() const;
};

// A statement of a connection's cache (DbConnection::prepared): values are
// bound by position (0, 1, ... for "?") or by name (":name"), it runs by
// DbConnection::run(), its rows are walked with next() and value(), and
// finish() frees its result.  On PostgreSQL it is a statement prepared on
// the server and run with its values as protocol parameters: the values
// never become part of a statement text (nor of the server's log).
class DbStatement {
public:
    ~DbStatement();
    DbStatement(const DbStatement&) = delete;
    DbStatement& operator=(const DbStatement&) = delete;

    void bindValue(int position, const QVariant& value);
    void bindValue(const QString& name, const QVariant& value);   // ":name" or "name"
    // The next row of the result; false after the last.  Throws DbError
    // when a row cannot be read.
    bool next();
    QVariant value(int column) const;
    void finish();
    bool isActive() const;
    int numRowsAffected() const;
    int columnCount() const;
    QString columnName(int column) const;
    bool isBoolColumn(int column) const;
    const QString& sql() const { return sql_; }
    DbConnection& connection() const { return *conn_; }

    // Typed reads of the current row for the hot paths (the posting's
    // loads): the engine's own value, without a QVariant in between.
    // A column's value as value() would give it, in the engine's terms:
    enum class Kind { Null, Integer, Real, Text, Bool, Date, Other };
    Kind kind(int column) const;
    bool isNull(int column) const { return kind(column) == Kind::Null; }
    // value(column).toLongLong() for an integer or a Boolean; 0 for Null.
    qint64 integer(int column) const;
    // value(column).toString() for a text (also a date or number as text).
    QString text(int column) const;
    // The first 10 characters of a text or the date of a date column as a
    // date ("yyyy-MM-dd"); an invalid date when not one.
    QDate date(int column) const;
    // The bytes of a text value (UTF-8), valid until the row moves on; an
    // empty view for anything else.
    QByteArrayView textBytes(int column) const;

private:
    friend class DbConnection;
    DbStatement(DbConnection* connection, const QString& sql);
    void resetValues();
    QVariantList values() const;
    int bindLite(int index, const QVariant& value);

    DbConnection* conn_;
    QString sql_;
    // SQLite: the statement prepared on the connection's own handle, the
    // values bound to it (kept for the NUL-text check), whether its last
    // step gave a row not yet taken by next(), and whether a run is open
    sqlite3_stmt* lite_ = nullptr;
    QVector<QVariant> liteValues_;
    bool litePending_ = false;
    bool liteRow_ = false;
    bool liteActive_ = false;
    // the type of each column of the current row (SQLITE_INTEGER, ...),
    // taken once per row: each sqlite3_column_type() takes the handle's lock
    QVector<signed char> liteTypes_;
    void takeLiteRow();
    // PostgreSQL: the server's statement, the name of each $n (":name", or
    // empty for a "?"), the values and the result of the last run
    QByteArray pgName_;
    QStringList pgParams_;
    QVector<QVariant> pgValues_;
    pg_result* result_ = nullptr;
    int row_ = -1;
    bool stale_ = false;   // to be prepared again before its next run
};

class DbConnection {
public:
    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens the connection; on failure a message naming the settings.
    bool open(const DbConfig& config, QString* error);
    void close();
    bool isOpen() const;
    const DbConfig& config() const { return config_; }
    bool isPostgres() const { return config_.engine == DbConfig::Engine::PostgreSQL; }
    QSqlDatabase database() const;

    // Turns the names the screens use into the engine's: the qualified names
    // db2.<table> and zipcode.<table> of the old server name custom and zip.
    QString mapSql(const QString& sql) const;

    // Transactions nest: only the outermost commits or rolls back.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return depth_; }
    // A transaction that holds the write lock of every database from its
    // start (SQLite "begin immediate"); on PostgreSQL a plain one.
    void beginImmediate();
    // A savepoint inside the open transaction (a transaction when none is
    // open): rolling it back undoes its own changes only, and the outer
    // transaction goes on.  Levels opened with begin() inside it that rolled
    // back spoil it, not the outer one.
    void beginSavepoint();

    // Runs a statement without parameters (DDL, pragmas); throws DbError.
    void execute(const QString& sql);

    // The statement of an SQL text, prepared once on this connection and
    // kept (on PostgreSQL a server-side prepared statement) until the
    // connection closes or fails; its bound values are reset to Null.  Run
    // it with run() and finish() it before the next statement of the same
    // text.  Throws DbError.
    DbStatement& prepared(const QString& sql);
    // Executes a statement from prepared(); throws DbError.
    void run(DbStatement& statement);
    // run() on the connection that the statement belongs to.
    static void Run(DbStatement& statement);
    int preparedStatementCount() const { return int(statements_.size()); }
    // Finishes every kept statement that still holds a result, so that the
    // connection is free for a statement sent past Qt (the streamed read).
    void finishStatements();
    // Throws the DbError of a failed statement.  A failure that lost the
    // server connection throws DbError with LostConnectionState() and a
    // message saying that the action did not run; the next use connects
    // again with the same settings (never inside the lost transaction).
    [[noreturn]] void fail(const QSqlError& error, const QString& sql = QString());
    // fail() for a failed COMMIT: a lost connection then throws DbError with
    // DbError::UnknownOutcomeState() (the work may have been stored).
    [[noreturn]] void failCommit(const QSqlError& error);
    // The SQLSTATE of the last failed statement (kept until the next one).
    QString lastErrorState() const { return lastState_; }

private:
    void ensureConnected();
    bool connectionBroken() const;
    void dropStatements();
    void endSavepointLevel(bool keep);
    [[noreturn]] void failWith(const QString& serverText, const QString& state, const QString& sql);
    [[noreturn]] void failPg(pg_result* result, const QString& sql);
    friend class DbStatement;

    QString name_;
    DbConfig config_;
    int depth_ = 0;
    bool failed_ = false;    // an inner level rolled back: the outer must too
    bool lost_ = false;      // the open transaction went with the connection
    bool broken_ = false;    // the server ended the session
    // The levels that are savepoints, innermost last, with the failed_
    // flag as it stood when each was opened.
    QVector<QPair<int, bool>> savepoints_;
    std::map<QString, std::unique_ptr<DbStatement>> statements_;
    quint64 statementSerial_ = 0;
    QString lastState_;
};

// A LIKE pattern that finds `text` anywhere, with %, _ and \ escaped; use it
// with "like :p escape '\'".
QString LikeContains(const QString& text);
QString LikeStartsWith(const QString& text);

// A date parameter: the date, or a typed null when the text is empty or not a
// date, so that an empty date is stored as Null.
QVariant DateParam(const QString& text);
QVariant DateParam(const QDate& date);
QVariant TextParam(const QString& text);       // an empty text stays ""
QVariant NullText();

// A query: set the database, the SQL text and the parameters, open (rows come
// back and are held) or execute (a change).  Rows are read by position or by
// column name.  Failures throw DbError with the server's message.
// Sets the value of a named parameter (":name" or "name") in a list of
// bound values, adding it when it is not there yet.
void BindNamed(QVector<QPair<QString, QVariant>>& params, const QString& name, const QVariant& value);

// A stored value as the screens show it: dates "yyyy-MM-dd", times
// "yyyy-MM-dd HH:mm:ss", booleans (or the integers of a boolean column)
// "True"/"False", Null empty.
QString ValueText(const QVariant& value, bool boolColumn);

class Query {
public:
    explicit Query(DbConnection& connection);

    Query& setDatabase(const QString& name);   // "custom", "zip", "rule"
    Query& sql(const QString& text);           // clears parameters and rows
    Query& bind(const QString& name, const QVariant& value);   // name with or without ':'

    Query& open();
    int exec();                                // rows affected
    void close();

    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    bool first();
    bool next();                               // false at the end (eof)
    bool prior();
    bool seek(int row);
    bool eof() const { return pos_ >= rows_.size(); }
    int at() const { return pos_; }

    int columnCount() const { return columns_.size(); }
    const QStringList& columns() const { return columns_; }
    int columnIndex(const QString& name) const;   // -1 when absent

    QVariant value(int column) const;
    QVariant value(const QString& name) const;
    // The value as the program's text: dates "yyyy-mm-dd", Booleans "True" /
    // "False", Null "".
    QString text(int column) const;
    QString text(const QString& name) const;
    qint64 number(const QString& name) const;      // Null and non-numbers → 0
    qint64 number(int column) const;
    double real(const QString& name) const;
    bool boolean(const QString& name) const;
    QDate date(const QString& name) const;
    bool isNull(const QString& name) const;

private:
    QString asText(int column, const QVariant& v) const;
    int indexOf(const QString& name) const;        // throws when absent
    DbStatement& run();

    DbConnection* conn_;
    QString database_;
    QString sql_;
    QVector<QPair<QString, QVariant>> params_;
    QStringList columns_;
    QVector<bool> boolColumns_;
    QVector<QVector<QVariant>> rows_;
    int pos_ = 0;
};

// Appends many rows to one table: COPY on PostgreSQL, one prepared insert
// executed per row on SQLite.  Values are data, never SQL text.  Rows are
// buffered and written by flush() (and by the destructor, which must then not
// fail: call flush() yourself to see errors).  Throws DbError.
class BulkInsert {
public:
    BulkInsert(DbConnection& connection, const QString& table, const QStringList& columns);
    ~BulkInsert();
    void add(const QVariantList& row);
    void flush();

private:
    DbConnection& conn_;
    QString table_;
    QStringList columns_;
    QVector<QVariantList> pending_;
    std::unique_ptr<QSqlQuery> insert_;
};

// A transaction for a multi-statement write: commit() at the end; any exit
// before it (an exception, an early return) rolls back.
class Transaction {
public:
    enum class Kind { Nested, Immediate, Savepoint };
    explicit Transaction(DbConnection& connection, Kind kind = Kind::Nested);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    DbConnection& conn_;
    bool done_ = false;
};
