// The PostgreSQL side of StreamQuery (core/stream_query.h): one statement
// sent with its parameters apart from the text and read back in libpq's
// single-row mode.  Internal to core.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct pg_conn;
struct pg_result;

class PgStream {
public:
    // `sql` with :name placeholders; the values by name.  Sends the
    // statement and reads up to the first row; throws DbError.
    // `rowByRow`: single-row mode (memory flat at any size); otherwise the
    // whole result comes in one piece and is walked from libpq's buffer
    // (faster for results of bounded size).
    PgStream(pg_conn* conn, const QString& sql, const QVector<QPair<QString, QVariant>>& params,
             bool rowByRow = true);
    ~PgStream();
    PgStream(const PgStream&) = delete;
    PgStream& operator=(const PgStream&) = delete;

    const QStringList& columns() const { return columns_; }
    const QVector<bool>& boolColumns() const { return boolColumns_; }
    // The next row into `row`; false at the end.  Throws DbError.
    bool next(QVector<QVariant>& row);
    // Stops the walk: a cancel request, then the rest is read and dropped.
    void cancel();

    // ":a and :b or :a" → "$1 and $2 or $1", the names in order of first use.
    static QString numberPlaceholders(const QString& sql, QStringList* names);

private:
    void takeColumns(pg_result* r);
    void drain();

    pg_conn* conn_;
    QString sql_;
    pg_result* pending_ = nullptr;   // the first row, read by the constructor
    pg_result* whole_ = nullptr;     // the whole result (not row by row)
    int wholeRow_ = -1;
    bool done_ = false;
    QStringList columns_;
    QVector<unsigned> types_;
    QVector<bool> boolColumns_;
};
