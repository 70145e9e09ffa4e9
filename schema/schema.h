// The database of the desk: 30 tables in the three databases "custom", "zip"
// and "rule", defined once and created on SQLite and PostgreSQL alike by
// numbered migrations recorded in custom.schema_version.
//
// Names with ASCII capitals ("DDD", "사용자ID", "SEQ", "Row", "주소1전화DD") are
// created in lower case: write them unquoted in SQL (PostgreSQL folds them),
// never quoted with capitals.  Result columns come back in lower case on
// PostgreSQL; Query reads columns by name without regard to case.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class DbConnection;

namespace schema {

enum class Kind {
    Text,      // characters
    Won,       // whole won (64-bit integer)
    Integer,   // a count or a number
    Real,      // a number with a fraction
    Date,      // a calendar date ("yyyy-mm-dd")
    Time,      // "HH:MM" or "HH:MM:SS", kept as text
    Boolean,
};

struct Column {
    Column(QString n, Kind k, QString def = QString(), bool nn = false)
        : name(std::move(n)), kind(k), defaultValue(std::move(def)), notNull(nn) {}
    QString name;
    Kind kind;
    QString defaultValue;   // SQL literal, or empty
    bool notNull = false;
};

struct Index {
    QString name;
    QStringList columns;
    bool unique = false;
};

struct Table {
    QString database;          // "custom", "zip" or "rule"
    QString name;
    std::vector<Column> columns;
    QStringList primaryKey;    // empty: a surrogate "id" column is added last
    std::vector<Index> indexes;
    QString qualified() const { return database + ".\"" + name + "\""; }
    const Column* column(const QString& name) const;
};

// The tables as the current schema version defines them.
const std::vector<Table>& Tables();
const Table* FindTable(const QString& name);

// The version the program expects.
int CurrentVersion();

// Applies the migrations that the database has not seen yet, each in its own
// transaction.  Returns false with a message on failure (nothing of the failed
// migration stays).
bool Migrate(DbConnection& db, QString* error);

// Opens the database that Environment.ini names (DbConfig::fromSettings) and
// brings its schema up to date; false with one message naming the setting or
// the failure.
bool OpenDatabase(DbConnection& db, QString* error);

// The version recorded in the database (0 for an empty one).
int InstalledVersion(DbConnection& db);

// CREATE TABLE / CREATE INDEX statements of one table for the connection's engine.
QStringList CreateStatements(const Table& table, bool postgres);

// The instalment lines that carry an amount (a payment, a discount, an extra
// or a fee) which a month-end balance does not count: no settlement date, or
// a fee without a payment.  A partial index holds them; a query that writes
// these two terms in its condition reads them through it.
QString UncountedLinesCondition();

}  // namespace schema
