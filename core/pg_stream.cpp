#include "core/pg_stream.h"

#include "core/db.h"

#include <QDate>
#include <QDateTime>
#include <libpq-fe.h>

namespace {

// Type numbers of pg_type.
enum : Oid {
    kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
    kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184
};

QByteArray paramText(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString("yyyy-MM-dd").toUtf8();
    case QMetaType::QDateTime:
        return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz").toUtf8();
    case QMetaType::Bool:
        return v.toBool() ? "t" : "f";
    default:
        return v.toString().toUtf8();
    }
}

QVariant fieldValue(const char* text, Oid type) {
    const QByteArray b(text);
    switch (type) {
    case kBool:
        return QVariant(b == "t");
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QVariant(b.toLongLong());
    case kFloat4:
    case kFloat8:
        return QVariant(b.toDouble());
    case kDate:
        // "yyyy-mm-dd" (the server's ISO date style), read without a format
        // parser: a large walk reads millions of them.
        if (b.size() == 10 && b[4] == '-' && b[7] == '-')
            return QVariant(QDate(b.left(4).toInt(), b.mid(5, 2).toInt(), b.mid(8, 2).toInt()));
        return QVariant(QDate::fromString(QString::fromLatin1(b), Qt::ISODate));
    case kTime:
        return QVariant(QTime::fromString(QString::fromLatin1(b.left(12)), Qt::ISODateWithMs));
    case kTimestamp:
    case kTimestampTz:
        return QVariant(QDateTime::fromString(QString::fromLatin1(b), Qt::ISODateWithMs));
    default:
        return QVariant(QString::fromUtf8(b));
    }
}

QMetaType nullType(Oid type) {
    switch (type) {
    case kBool: return QMetaType::fromType<bool>();
    case kInt2: case kInt4: case kInt8: case kOid: return QMetaType::fromType<qlonglong>();
    case kFloat4: case kFloat8: return QMetaType::fromType<double>();
    case kDate: return QMetaType::fromType<QDate>();
    case kTime: return QMetaType::fromType<QTime>();
    case kTimestamp: case kTimestampTz: return QMetaType::fromType<QDateTime>();
    default: return QMetaType::fromType<QString>();
    }
}

// The server's text without its detail lines (which may quote values).
QString resultError(PGresult* r, PGconn* c) {
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (primary && *primary)
        return QString::fromUtf8(primary).trimmed();
    return QString::fromUtf8(PQerrorMessage(c)).trimmed();
}

QString resultState(PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return QString::fromLatin1(state ? state : "");
}

}  // namespace

QString PgStream::numberPlaceholders(const QString& sql, QStringList* names) {
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            continue;
        }
        const bool cast = i + 1 < sql.size() && sql[i + 1] == ':';
        if (c == ':' && cast) {   // "::type"
            out += "::";
            ++i;
            continue;
        }
        if (c == ':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == '_')) {
            int j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == '_'))
                ++j;
            const QString name = sql.mid(i, j - i);
            int k = names->indexOf(name);
            if (k < 0) {
                names->append(name);
                k = names->size() - 1;
            }
            out += "$" + QString::number(k + 1);
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

PgStream::PgStream(pg_conn* conn, const QString& sql, const QVector<QPair<QString, QVariant>>& params,
                   bool rowByRow)
    : conn_(conn), sql_(sql) {
    QStringList names;
    const QByteArray text = numberPlaceholders(sql, &names).toUtf8();
    QVector<QByteArray> values(names.size());
    QVector<const char*> pointers(names.size(), nullptr);
    for (int k = 0; k < names.size(); ++k) {
        bool found = false;
        for (const auto& p : params)
            if (p.first == names[k]) {
                found = true;
                if (!p.second.isNull()) {
                    values[k] = paramText(p.second);
                    pointers[k] = values[k].constData();
                }
            }
        if (!found)
            throw StatementFailure(QString("no value for the parameter %1").arg(names[k]), QString(), sql);
    }
    // Results a finished statement left unread would make the connection
    // refuse the next command ("another command is already in progress").
    while (PGresult* left = PQgetResult(conn_))
        PQclear(left);
    if (!PQsendQueryParams(conn_, text.constData(), int(names.size()), nullptr, pointers.constData(), nullptr,
                           nullptr, 0))
        throw StatementFailure(resultError(nullptr, conn_), QString(), sql);
    if (rowByRow)
        PQsetSingleRowMode(conn_);
    pending_ = PQgetResult(conn_);
    const ExecStatusType st = PQresultStatus(pending_);
    if (st != PGRES_SINGLE_TUPLE && st != PGRES_TUPLES_OK) {
        const QString e = resultError(pending_, conn_), state = resultState(pending_);
        PQclear(pending_);
        pending_ = nullptr;
        drain();
        throw StatementFailure(e, state, sql);
    }
    takeColumns(pending_);
    if (st == PGRES_TUPLES_OK && PQntuples(pending_) > 0) {
        whole_ = pending_;
        pending_ = nullptr;
    }
}

PgStream::~PgStream() {
    if (pending_)
        PQclear(pending_);
    if (whole_)
        PQclear(whole_);
    if (!done_)
        cancel();
}

void PgStream::takeColumns(pg_result* r) {
    const int n = PQnfields(r);
    for (int i = 0; i < n; ++i) {
        columns_ << QString::fromUtf8(PQfname(r, i));
        types_ << PQftype(r, i);
        boolColumns_ << (PQftype(r, i) == kBool);
    }
}

bool PgStream::next(QVector<QVariant>& row) {
    if (done_)
        return false;
    if (whole_) {
        if (++wholeRow_ < PQntuples(whole_)) {
            const int n = int(types_.size());
            row.resize(n);
            for (int i = 0; i < n; ++i)
                row[i] = PQgetisnull(whole_, wholeRow_, i) ? QVariant(nullType(types_[i]))
                                                           : fieldValue(PQgetvalue(whole_, wholeRow_, i), types_[i]);
            return true;
        }
        PQclear(whole_);
        whole_ = nullptr;
        drain();
        return false;
    }
    PGresult* r = pending_ ? pending_ : PQgetResult(conn_);
    pending_ = nullptr;
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st == PGRES_SINGLE_TUPLE) {
        const int n = int(types_.size());
        row.resize(n);
        for (int i = 0; i < n; ++i)
            row[i] = PQgetisnull(r, 0, i) ? QVariant(nullType(types_[i])) : fieldValue(PQgetvalue(r, 0, i), types_[i]);
        PQclear(r);
        return true;
    }
    const QString e = st == PGRES_TUPLES_OK ? QString() : resultError(r, conn_);
    const QString state = resultState(r);
    if (r)
        PQclear(r);
    drain();
    if (!e.isEmpty())
        throw StatementFailure(e, state, sql_);
    return false;
}

void PgStream::cancel() {
    if (done_)
        return;
    if (PGcancel* c = PQgetCancel(conn_)) {
        char buf[256];
        PQcancel(c, buf, sizeof buf);
        PQfreeCancel(c);
    }
    drain();
}

void PgStream::drain() {
    while (PGresult* r = PQgetResult(conn_))
        PQclear(r);
    done_ = true;
}
