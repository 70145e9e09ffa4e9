/*
 * Adds agent teams to the general register store: the agent rows live in the database, the team
 * members in the shared admin file. Listing joins the two by agent code, and saving hands the
 * store a callback that writes the team entry. Members travel as "name[code]" entries, of which
 * only the code is stored.
 */
#include "registers/agents.h"

#include "core/db.h"
#include "core/helpers.h"
#include "registers/register_tables.h"

#include <QHash>

namespace registers {

QString MemberEntry(const QString& name, const QString& code) { return name.trimmed() + "[" + code.trimmed() + "]"; }

QString MemberCode(const QString& entry) { return ExtractBetween('[', ']', entry).trimmed(); }

bool CanJoinTeam(const QString& name, bool retired) {
    if (retired)
        return false;
    // The words are matched anywhere in the name and case counts, so "카드수금" is kept out by "카드".
    static const QStringList channels = {"카드", "은행", "CMS", "농협", "현금", "연체", "지로", "우체국"};
    for (const QString& word : channels)
        if (name.contains(word))
            return false;
    return true;
}

AgentStore::AgentStore(DbConnection& db, AdminFile& admin) : db_(db), admin_(admin), store_(db, AgentsTable()) {}

QStringList AgentStore::collectionKinds() {
    Query q(db_);
    q.sql("select 코드, 명칭 from 수금구분 order by 코드").open();
    QStringList kinds;
    for (q.first(); !q.eof(); q.next())
        kinds << q.text(0) + " - " + q.text(1);
    return kinds;
}

RowTable AgentStore::list() {
    RowTable t = store_.list();
    t.columns[1].title = "담당명(팀명)";
    t.columns[4].title = "재직여부";
    t.columns.append(ColumnSpec("팀구성원"));
    const int team = t.columnCount() - 1;
    // All names are gathered before any team is resolved, because a team may list an agent who
    // stands further down.
    QHash<QString, QString> names;
    for (int r = 0; r < t.rowCount(); ++r)
        if (!t.text(r, 0).isEmpty())
            names.insert(t.text(r, 0), t.text(r, 1));
    for (int r = 0; r < t.rowCount(); ++r) {
        if (t.text(r, 0).isEmpty())
            continue;
        QStringList entries;
        for (const QString& code : ReadTeam(admin_, t.text(r, 0)))
            if (names.contains(code))
                entries << MemberEntry(names.value(code), code);
        t.setValue(r, team, entries.join(','));
    }
    return t;
}

QStringList AgentStore::teamCandidates() {
    Query q(db_);
    q.sql("select 담당코드, 담당명, 퇴사 from 담당 order by 담당코드").open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        if (CanJoinTeam(q.text(1), q.boolean("퇴사")))
            out << MemberEntry(q.text(1), q.text(0));
    return out;
}

SaveResult AgentStore::save(const QStringList& typed, const QStringList& members, const Ask& ask) {
    QStringList codes;
    // The codes keep the order of the entries; entries without a code and repeated codes are
    // dropped.
    for (const QString& entry : members) {
        const QString c = MemberCode(entry);
        if (!c.isEmpty() && !codes.contains(c))
            codes << c;
    }
    const QString code = typed.value(0).trimmed();
    // The callback returns nothing, so a failed team write is reported by throwing. It refers to
    // local variables and must therefore run within this call.
    return store_.save(typed, ask, [&] {
        if (!WriteTeam(admin_, code, codes))
            throw DbError("admin.dat에 팀 구성원을 쓸 수 없습니다: " + admin_.path());
    });
}

// The team entries stay untouched; list() no longer shows a deleted agent as a member because the
// code has no name there.
DeleteResult AgentStore::remove(const QString& typedCode, const Ask& ask) { return store_.remove(typedCode, ask); }

}  // namespace registers
