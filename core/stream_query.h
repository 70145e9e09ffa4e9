// A forward-only read for results that may be large (the instalment lines of
// every customer, a report's rows): rows are walked one at a time as the
// server delivers them and never held together, so memory stays flat however
// many rows come.  Query (core/db.h) stays the read for small results, which
// a screen steps back and forth in.
//
// On SQLite the walk steps a statement of the connection's own handle and
// converts a value only when it is read.  On PostgreSQL the walk talks to
// libpq itself (the Qt driver holds a prepared statement's whole result):
// the named parameters become $1, $2 ... sent apart from the text, and the
// server sends the rows in single-row mode.  A failure in the middle of the
// walk (a server error, a lost connection) throws DbError from next(): a
// result cut short is never taken for the whole.  While a walk is open on
// PostgreSQL the connection serves nothing else (another statement fails
// with "another command is already in progress"): read to the end or
// close() the walk (which cancels the rest) before the next statement.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class DbConnection;
class QSqlQuery;
class PgStream;
class SqliteStream;

class StreamQuery {
public:
    explicit StreamQuery(DbConnection& connection);
    ~StreamQuery();
    StreamQuery(const StreamQuery&) = delete;
    StreamQuery& operator=(const StreamQuery&) = delete;

    StreamQuery& sql(const QString& text);     // closes a walk; clears the parameters
    // For a result of bounded size (a search's rows, at most one per
    // customer): PostgreSQL sends it in one piece, which is faster than row
    // by row; the walk is the same.  SQLite is unaffected.
    StreamQuery& bounded(bool on = true) {
        bounded_ = on;
        return *this;
    }
    StreamQuery& bind(const QString& name, const QVariant& value);
    // Runs the statement; the walk stands before the first row.  Throws DbError.
    StreamQuery& open();
    // The next row; false at the end.  Throws DbError on a failure mid-walk.
    bool next();
    void close();
    bool isActive() const;
    qint64 rowsRead() const { return read_; }

    int columnCount() const { return columns_.size(); }
    const QStringList& columns() const { return columns_; }
    int columnIndex(const QString& name) const;   // -1 when absent

    // The current row's values, as Query reads them.
    QVariant value(int column) const;
    QVariant value(const QString& name) const;
    QString text(int column) const;
    QString text(const QString& name) const;
    qint64 number(int column) const;
    qint64 number(const QString& name) const;
    QDate date(const QString& name) const;
    bool isNull(const QString& name) const;

private:
    int indexOf(const QString& name) const;

    DbConnection* conn_;
    QString sql_;
    QVector<QPair<QString, QVariant>> params_;
    std::unique_ptr<SqliteStream> lite_; // SQLite
    std::unique_ptr<PgStream> pg_;       // PostgreSQL
    QVector<QVariant> row_;              // the current row (PostgreSQL)
    QStringList columns_;
    QVector<bool> boolColumns_;
    bool onRow_ = false;
    bool bounded_ = false;
    qint64 read_ = 0;
};
