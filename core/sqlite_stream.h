// The SQLite side of StreamQuery (core/stream_query.h): one statement on the
// connection's own sqlite3 handle, stepped row by row, each value converted
// only when it is read.  Internal to core.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

class SqliteStream {
public:
    // `sql` with :name placeholders; the values by name.  Throws DbError.
    SqliteStream(sqlite3* db, const QString& sql, const QVector<QPair<QString, QVariant>>& params);
    ~SqliteStream();
    SqliteStream(const SqliteStream&) = delete;
    SqliteStream& operator=(const SqliteStream&) = delete;

    const QStringList& columns() const { return columns_; }
    const QVector<bool>& boolColumns() const { return boolColumns_; }
    // The next row; false at the end.  Throws DbError.
    bool next();
    // A value of the current row, as the Qt driver gives it.
    QVariant value(int column) const;

private:
    sqlite3* db_;
    QString sql_;
    sqlite3_stmt* stmt_ = nullptr;
    QStringList columns_;
    QVector<bool> boolColumns_;
    bool done_ = false;
};
