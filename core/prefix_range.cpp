#include "core/prefix_range.h"

#include "core/db.h"
#include "core/stream_query.h"

#include <QList>

PrefixBounds PrefixBoundsOf(const QString& prefix) {
    PrefixBounds b;
    b.low = prefix;
    QList<uint> points = prefix.toUcs4();
    // The next code point a text can hold: over the surrogate block, and
    // over the noncharacters U+xFFFE and U+xFFFF at the end of each plane
    // (SQLite turns them into U+FFFD, so no stored text holds them); none
    // after the last one.
    auto successor = [](uint c) -> uint {
        uint n = c + 1;
        if (n >= 0xD800 && n <= 0xDFFF)
            n = 0xE000;
        if ((n & 0xFFFE) == 0xFFFE)
            n = (n | 0xFFFF) + 1;
        return n > 0x10FFFF ? 0 : n;
    };
    // Drop trailing code points without a successor, then step the last one up.
    while (!points.isEmpty() && successor(points.last()) == 0)
        points.removeLast();
    if (points.isEmpty())
        return b;
    points.last() = successor(points.last());
    b.high = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
    b.bounded = true;
    return b;
}

QString PrefixColumn(const DbConnection& db, const QString& column) {
    return db.isPostgres() ? column + " collate \"C\"" : column;
}

QString PrefixCondition(const DbConnection& db, const QString& column, const QString& param,
                        const QString& prefix) {
    const QString c = PrefixColumn(db, column);
    QString s = QString("%1 >= :%2_lo").arg(c, param);
    if (PrefixBoundsOf(prefix).bounded)
        s += QString(" and %1 < :%2_hi").arg(c, param);
    return s;
}

namespace {

template <class Q>
void bindPrefix(Q& q, const QString& param, const QString& prefix) {
    const PrefixBounds b = PrefixBoundsOf(prefix);
    q.bind(param + "_lo", TextParam(b.low));
    if (b.bounded)
        q.bind(param + "_hi", b.high);
}

}  // namespace

void BindPrefix(Query& q, const QString& param, const QString& prefix) { bindPrefix(q, param, prefix); }
void BindPrefix(StreamQuery& q, const QString& param, const QString& prefix) { bindPrefix(q, param, prefix); }
