/*
 * Sends one statement with its parameters through libpq and hands out its rows one at a time as
 * typed values. The constructor numbers the placeholders, sends the text and reads the first
 * result, which fixes the columns; next() then walks that whole result or fetches one result per
 * row. libpq takes no new command until PQgetResult has returned null, so the end of the rows, a
 * failed result and cancel() all go through drain(), which also sets done_.
 */
#include "core/pg_stream.h"

#include "core/db.h"
#include "core/pg_text.h"

#include <QDate>
#include <QDateTime>
#include <libpq-fe.h>

namespace {

using namespace pgtext;

// Parameters travel as text. The year-first form of dates reads the same under any DateStyle of
// the server.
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

// Reads the server's text format, where a bool is "t" or "f". Types without a case, numeric among
// them, stay text and so keep their digits.
QVariant fieldValue(const char* text, Oid type) {
    const QByteArray b(text);
    switch (type) {
    case kBoolOid:
        return QVariant(b == "t");
    case kInt2Oid:
    case kInt4Oid:
    case kInt8Oid:
    case kOidOid:
        return QVariant(b.toLongLong());
    case kFloat4Oid:
    case kFloat8Oid:
        return QVariant(b.toDouble());
    case kDateOid:
        return QVariant(IsoDate(b.constData(), int(b.size())));
    case kTimeOid:
        // Twelve characters reach to the milliseconds: "12:34:56.789012" is read as
        // "12:34:56.789".
        return QVariant(QTime::fromString(QString::fromLatin1(b.left(12)), Qt::ISODateWithMs));
    case kTimestampOid:
    case kTimestampTzOid:
        return QVariant(QDateTime::fromString(QString::fromLatin1(b), Qt::ISODateWithMs));
    default:
        return QVariant(QString::fromUtf8(b));
    }
}

// Must stay in step with fieldValue, so that a null cell has the same type as a filled one in its
// column.
QMetaType nullType(Oid type) {
    switch (type) {
    case kBoolOid: return QMetaType::fromType<bool>();
    case kInt2Oid: case kInt4Oid: case kInt8Oid: case kOidOid: return QMetaType::fromType<qlonglong>();
    case kFloat4Oid: case kFloat8Oid: return QMetaType::fromType<double>();
    case kDateOid: return QMetaType::fromType<QDate>();
    case kTimeOid: return QMetaType::fromType<QTime>();
    case kTimestampOid: case kTimestampTzOid: return QMetaType::fromType<QDateTime>();
    default: return QMetaType::fromType<QString>();
    }
}

}  // namespace

QString PgStream::numberPlaceholders(const QString& sql, QStringList* names) {
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            // A doubled quote closes the literal and reopens it at the next character, so in
            // 'it''s :x' the :x stays text.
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
            // Both colons are taken at once; otherwise the second one in "x::date" would start a
            // placeholder named :date.
            ++i;
            continue;
        }
        if (c == ':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == '_')) {
            int j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == '_'))
                ++j;
            // The colon stays part of the name, so the names in the constructor's params must
            // carry it too.
            const QString name = sql.mid(i, j - i);
            int k = names->indexOf(name);
            if (k < 0) {
                names->append(name);
                k = names->size() - 1;
            }
            out += "$" + QString::number(k + 1);
            // The loop's own ++i then lands on the first character after the name.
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
    // values owns the bytes that pointers refers to, so it must keep its size and stay alive until
    // the statement is sent. A pointer left null is sent as SQL NULL.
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
        // A name without a value is an error, unlike a name with a null value. It is raised before
        // anything is sent.
        if (!found)
            throw StatementFailure(QString("no value for the parameter %1").arg(names[k]), QString(), sql);
    }
    // Results a finished statement left unread would make the connection
    // refuse the next command ("another command is already in progress").
    while (PGresult* left = PQgetResult(conn_))
        PQclear(left);
    // Without given types the server infers each parameter's type from its place in the statement.
    // The last 0 asks for results as text, which fieldValue expects.
    if (!PQsendQueryParams(conn_, text.constData(), int(names.size()), nullptr, pointers.constData(), nullptr,
                           nullptr, 0))
        throw StatementFailure(ServerText(nullptr, conn_), QString(), sql);
    // libpq accepts this only after the send and before the first PQgetResult.
    if (rowByRow)
        PQsetSingleRowMode(conn_);
    pending_ = PQgetResult(conn_);
    const ExecStatusType st = PQresultStatus(pending_);
    // A command that returns no row set, such as a plain update, ends in the exception as well.
    if (st != PGRES_SINGLE_TUPLE && st != PGRES_TUPLES_OK) {
        // Text and state are copied before PQclear frees the result. The clean-up is done by hand
        // because the destructor does not run when a constructor throws.
        const QString e = ServerText(pending_, conn_), state = ResultState(pending_);
        PQclear(pending_);
        pending_ = nullptr;
        drain();
        throw StatementFailure(e, state, sql);
    }
    takeColumns(pending_);
    // An empty result stays in pending_, and the first next() finds the end there.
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
    // A walk left midway is cancelled here, so that the connection can take its next command.
    if (!done_)
        cancel();
}

void PgStream::takeColumns(pg_result* r) {
    const int n = PQnfields(r);
    for (int i = 0; i < n; ++i) {
        columns_ << QString::fromUtf8(PQfname(r, i));
        types_ << PQftype(r, i);
        boolColumns_ << (PQftype(r, i) == kBoolOid);
    }
}

bool PgStream::next(QVector<QVariant>& row) {
    if (done_)
        return false;
    if (whole_) {
        // wholeRow_ starts at -1, so the first call reads row 0.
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
    // r now owns the result; clearing the member keeps the destructor from freeing it a second
    // time.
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
    // In single-row mode a PGRES_TUPLES_OK result without rows closes the walk. An error can still
    // arrive after rows have been handed out.
    const QString e = st == PGRES_TUPLES_OK ? QString() : ServerText(r, conn_);
    const QString state = ResultState(r);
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
    // The cancel is only a request and the server may have finished already, so the remaining
    // results must be read either way.
    drain();
}

void PgStream::drain() {
    while (PGresult* r = PQgetResult(conn_))
        PQclear(r);
    done_ = true;
}
