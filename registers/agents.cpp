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

TextGrid AgentStore::list() {
    TextGrid grid = store_.list();
    const int team = grid.columnCount();
    grid.setColumnCount(team + 1);
    grid.setCell(0, team, "팀구성원");
    grid.setCell(0, 1, "담당명(팀명)");
    grid.setCell(0, 4, "재직여부");
    QHash<QString, QString> names;
    for (int r = 1; r < grid.rowCount(); ++r)
        if (!grid.cell(r, 0).isEmpty())
            names.insert(grid.cell(r, 0), grid.cell(r, 1));
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (grid.cell(r, 0).isEmpty())
            continue;
        QStringList entries;
        for (const QString& code : ReadTeam(admin_, grid.cell(r, 0)))
            if (names.contains(code))
                entries << MemberEntry(names.value(code), code);
        grid.setCell(r, team, entries.join(','));
    }
    return grid;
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
    for (const QString& entry : members) {
        const QString c = MemberCode(entry);
        if (!c.isEmpty() && !codes.contains(c))
            codes << c;
    }
    const QString code = typed.value(0).trimmed();
    return store_.save(typed, ask, [&] {
        if (!WriteTeam(admin_, code, codes))
            throw DbError("admin.dat에 팀 구성원을 쓸 수 없습니다: " + admin_.path());
    });
}

DeleteResult AgentStore::remove(const QString& typedCode, const Ask& ask) { return store_.remove(typedCode, ask); }

}  // namespace registers
