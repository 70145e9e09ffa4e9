// "Begins with a typed text" as a range of the column: low <= column < high,
// where high is the first text after every text that begins with the prefix.
// An index on the column serves the range on both engines (SQLite's LIKE is
// case-insensitive and cannot use a binary index; PostgreSQL's LIKE needs the
// C collation or a pattern index).  The match is exact and case-sensitive.
//
// The order is that of the code points (SQLite's binary collation; on
// PostgreSQL the comparison is made in the C collation, whatever the
// database's own collation is, and the schema keeps indexes in that
// collation).  The typed text is always a bound value, never SQL text.
#pragma once

#include <QString>

class DbConnection;
class Query;
class StreamQuery;

struct PrefixBounds {
    QString low;               // the prefix itself
    QString high;              // the first text after the range
    bool bounded = false;      // false: no text follows (empty prefix, or only the last code point)
};

PrefixBounds PrefixBoundsOf(const QString& prefix);

// "column >= :param_lo and column < :param_hi" (without the upper half when
// the prefix has no bound).  `column` and `param` are names from the
// program, never typed text.
QString PrefixCondition(const DbConnection& db, const QString& column, const QString& param,
                        const QString& prefix);
// Binds the values the condition above names.
void BindPrefix(Query& q, const QString& param, const QString& prefix);
void BindPrefix(StreamQuery& q, const QString& param, const QString& prefix);
// The column as it is compared in a prefix condition: an order by this text
// is the range's order and the index's.
QString PrefixColumn(const DbConnection& db, const QString& column);
