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

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <stdexcept>

class QSqlQuery;

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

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

    // Runs a statement without parameters (DDL, pragmas); throws DbError.
    void execute(const QString& sql);

private:
    QString name_;
    DbConfig config_;
    int depth_ = 0;
    bool failed_ = false;    // an inner level rolled back: the outer must too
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
    void run(QSqlQuery& q);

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
    explicit Transaction(DbConnection& connection);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    DbConnection& conn_;
    bool done_ = false;
};
