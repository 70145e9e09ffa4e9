/*
 * Runs one SQL statement on a borrowed sqlite3 handle and hands out its rows one at a time. The
 * constructor prepares the text, binds the named parameters and notes the column names and which
 * columns are Boolean. next() then steps the statement, and value() converts one cell of the row
 * it stands on, so value() is for use after a next() that returned true. The destructor finalizes
 * the statement but leaves the connection open.
 */
#include "core/sqlite_stream.h"

#include "core/db.h"

#include <QDate>
#include <QDateTime>
#include <sqlite3.h>

namespace {

QString lastError(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// As the Qt driver binds: dates and times as ISO texts, Booleans as 0 and 1.
int bindValue(sqlite3_stmt* st, int at, const QVariant& v) {
    // Tested before the type: a null variant may still carry a type, and an integer one would
    // otherwise be bound as 0.
    if (v.isNull())
        return sqlite3_bind_null(st, at);
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return sqlite3_bind_int64(st, at, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, at, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDate:
        return sqlite3_bind_text(st, at, v.toDate().toString(Qt::ISODate).toUtf8().constData(), -1,
                                 SQLITE_TRANSIENT);
    case QMetaType::QDateTime:
        return sqlite3_bind_text(st, at, v.toDateTime().toString(Qt::ISODateWithMs).toUtf8().constData(), -1,
                                 SQLITE_TRANSIENT);
    case QMetaType::QTime:
        return sqlite3_bind_text(st, at, v.toTime().toString(Qt::ISODateWithMs).toUtf8().constData(), -1,
                                 SQLITE_TRANSIENT);
    default: {
        const QString s = v.toString();
        // The length is in bytes, so a text of 3 UTF-16 units passes 6. SQLite must copy it,
        // because s is gone on return.
        return sqlite3_bind_text16(st, at, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    }
    }
}

}  // namespace

SqliteStream::SqliteStream(sqlite3* db, const QString& sql, const QVector<QPair<QString, QVariant>>& params)
    : db_(db) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK) {
        const QString e = lastError(db_);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw StatementFailure(e, QString::number(sqlite3_errcode(db_)), sql);
    }
    sql_ = sql;
    const int n = sqlite3_bind_parameter_count(stmt_);
    for (int at = 1; at <= n; ++at) {
        // SQLite gives the name with its leading colon, so params must hold it in that form. A
        // name repeated in the text has one index and is bound once.
        const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(stmt_, at));
        bool found = false;
        for (const auto& p : params)
            if (p.first == name) {
                found = true;
                if (bindValue(stmt_, at, p.second) != SQLITE_OK)
                    throw StatementFailure(lastError(db_), QString::number(sqlite3_errcode(db_)), sql);
            }
        // SQLite would run an unbound parameter as NULL, so a forgotten value is refused here.
        if (!found)
            throw StatementFailure(QString("no value for the parameter %1").arg(name), QString(), sql);
    }
    for (int i = 0; i < sqlite3_column_count(stmt_); ++i) {
        columns_ << QString::fromUtf8(sqlite3_column_name(stmt_, i));
        // An expression such as count(*) has no declared type; the null pointer becomes an empty
        // type, hence not Boolean.
        const QByteArray type = QByteArray(sqlite3_column_decltype(stmt_, i)).toLower();
        boolColumns_ << (type == "boolean" || type == "bool");
    }
}

SqliteStream::~SqliteStream() {
    if (stmt_)
        sqlite3_finalize(stmt_);
}

bool SqliteStream::next() {
    // Stepping after the reset would run the statement again from its first row, so the end or a
    // failure is remembered.
    if (done_)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    done_ = true;
    if (rc == SQLITE_DONE) {
        sqlite3_reset(stmt_);
        return false;
    }
    const QString e = lastError(db_);
    sqlite3_reset(stmt_);
    // Keeps only the primary result code: 2067, a broken unique constraint, becomes 19.
    throw StatementFailure(e, QString::number(rc & 0xff), sql_);
}

QVariant SqliteStream::value(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                                   sqlite3_column_bytes(stmt_, column)));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                                          sqlite3_column_bytes(stmt_, column)));
    }
}
