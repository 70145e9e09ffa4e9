// What the two PostgreSQL paths of core (the statements of core/db.cpp and
// the streamed read of core/pg_stream.cpp) read alike from libpq: the type
// numbers of pg_type, the server's text and SQLSTATE of a failure, and a
// date in the server's ISO text.  Internal to core.
#pragma once

#include <QDate>
#include <QString>
#include <libpq-fe.h>

namespace pgtext {

// Type numbers of pg_type.
enum : Oid {
    kBoolOid = 16, kByteaOid = 17, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kOidOid = 26,
    kFloat4Oid = 700, kFloat8Oid = 701, kDateOid = 1082, kTimeOid = 1083, kTimestampOid = 1114,
    kTimestampTzOid = 1184, kTimeTzOid = 1266, kNumericOid = 1700
};

// The server's text of a failed result without its detail lines (a key's
// values, a row's values) and without the "ERROR:" prefix; without a result,
// the connection's last message.
QString ServerText(PGresult* r, PGconn* c);

// The result's SQLSTATE; empty without one.
QString ResultState(PGresult* r);

// "yyyy-mm-dd" (the server's ISO date style), read without a format parser:
// a large walk reads millions of them.  Other texts go to Qt's ISO reader.
QDate IsoDate(const char* text, int length);

}  // namespace pgtext
