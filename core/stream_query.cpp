/*
 * Gives one forward-only walk over a query's rows, whichever engine the connection uses. sql() and
 * bind() collect the statement and its values, open() creates either a PgStream or a SqliteStream,
 * and next() moves it on. The readers work on the current row only: PostgreSQL rows are copied
 * into row_, while SQLite cells are fetched from the statement on demand. At most one of the two
 * streams exists at a time, and onRow_ guards every read.
 */
#include "core/stream_query.h"

#include "core/db.h"
#include "core/pg_stream.h"
#include "core/sqlite_stream.h"

#include <QSqlDriver>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// The type of the driver's handle, for the message when it is not the engine's.
const char* handleType(const QSqlDatabase& db) { return db.driver() ? db.driver()->handle().typeName() : "none"; }

}  // namespace

StreamQuery::StreamQuery(DbConnection& connection) : conn_(&connection) {}

StreamQuery::~StreamQuery() { close(); }

// The bounded_ setting is not cleared here, so it carries over to the next statement unless
// bounded(false) is called.
StreamQuery& StreamQuery::sql(const QString& text) {
    close();
    sql_ = conn_->mapSql(text);
    params_.clear();
    return *this;
}

StreamQuery& StreamQuery::bind(const QString& name, const QVariant& value) {
    BindNamed(params_, name, value);
    return *this;
}

// The text and the parameters survive a walk, so calling this again runs the same statement from
// the start. Null characters are refused before the kept statements are finished or anything is
// sent.
StreamQuery& StreamQuery::open() {
    close();
    if (!conn_->isOpen())
        throw DbError("데이터 서버에 연결되어 있지 않습니다.");
    for (const auto& p : params_)
        RefuseNulText(p.second);
    // A kept statement that was read only in part still holds its result
    // (on PostgreSQL the connection stays busy until it is finished).
    conn_->finishStatements();
    if (conn_->isPostgres()) {
        PGconn* pg = PgHandle(conn_->database());
        if (!pg)
            throw DbError(QString("no PostgreSQL connection handle (%1)").arg(handleType(conn_->database())));
        pg_ = std::make_unique<PgStream>(pg, sql_, params_, !bounded_);
        columns_ = pg_->columns();
        boolColumns_ = pg_->boolColumns();
        return *this;
    }
    sqlite3* lite = SqliteHandle(conn_->database());
    if (!lite)
        throw DbError(QString("no SQLite connection handle (%1)").arg(handleType(conn_->database())));
    lite_ = std::make_unique<SqliteStream>(lite, sql_, params_);
    columns_ = lite_->columns();
    boolColumns_ = lite_->boolColumns();
    return *this;
}

// The stream is dropped at the end and on a failure, which frees the connection without waiting
// for close(). The column names and the row count stay readable until the next close(), sql() or
// open().
bool StreamQuery::next() {
    // Cleared first, so that after the end or an exception value() throws instead of reading a row
    // that is gone.
    onRow_ = false;
    if (pg_) {
        bool more = false;
        try {
            more = pg_->next(row_);
        } catch (const DbError&) {
            pg_.reset();
            throw;
        }
        if (!more) {
            pg_.reset();
            return false;
        }
        onRow_ = true;
        ++read_;
        return true;
    }
    if (!lite_)
        return false;
    bool more = false;
    try {
        more = lite_->next();
    } catch (const DbError&) {
        lite_.reset();
        throw;
    }
    if (!more) {
        lite_.reset();
        return false;
    }
    onRow_ = true;
    ++read_;
    return true;
}

void StreamQuery::close() {
    lite_.reset();
    pg_.reset();
    row_.clear();
    columns_.clear();
    boolColumns_.clear();
    onRow_ = false;
    read_ = 0;
}

bool StreamQuery::isActive() const { return lite_ != nullptr || pg_ != nullptr; }

// Case is ignored, and when two columns share a name the first one is found.
int StreamQuery::columnIndex(const QString& name) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int StreamQuery::indexOf(const QString& name) const {
    const int i = columnIndex(name);
    if (i < 0)
        throw DbError(QString("no column %1 in the result").arg(name));
    return i;
}

QVariant StreamQuery::value(int column) const {
    if (!onRow_)
        throw DbError("no current row");
    if (column < 0 || column >= columns_.size())
        throw DbError(QString("no column %1 in the result").arg(column));
    return lite_ ? lite_->value(column) : row_[column];
}

QVariant StreamQuery::value(const QString& name) const { return value(indexOf(name)); }

QString StreamQuery::text(int column) const { return ValueText(value(column), boolColumns_[column]); }

QString StreamQuery::text(const QString& name) const { return text(indexOf(name)); }

// Text such as "12.5" does not convert as an integer, so it goes through double and is rounded
// half away from zero: 12.5 gives 13, -12.5 gives -13. NULL and text that is no number give 0.
qint64 StreamQuery::number(int column) const {
    const QVariant v = value(column);
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    const double d = v.toDouble(&ok);
    return ok ? qint64(d < 0 ? d - 0.5 : d + 0.5) : 0;
}

qint64 StreamQuery::number(const QString& name) const { return number(indexOf(name)); }

QDate StreamQuery::date(const QString& name) const {
    const QVariant v = value(name);
    if (v.isNull())
        return QDate();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    // SQLite returns dates as text, so the first ten characters are parsed: "2024-03-05T10:00:00"
    // gives 2024-03-05. Text in another form gives an invalid date, not an error.
    return QDate::fromString(v.toString().left(10), "yyyy-MM-dd");
}

bool StreamQuery::isNull(const QString& name) const { return value(name).isNull(); }
