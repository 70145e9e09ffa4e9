// The agents register beyond the register pattern: the collection kind by
// its place in the list of kinds, and the teams kept in admin.dat [Team].
#pragma once

#include "registers/admin_file.h"
#include "registers/register_store.h"

namespace registers {

// A team list entry: 담당명 + "[" + 담당코드 + "]".
QString MemberEntry(const QString& name, const QString& code);
// The code of an entry: the text between its last "]" and the "[" before it.
QString MemberCode(const QString& entry);
// Whether an agent row stands for a person who can join a team: not retired
// and its name naming no collection channel (카드, 은행, CMS, 농협, 현금,
// 연체, 지로, 우체국).
bool CanJoinTeam(const QString& name, bool retired);

class AgentStore {
public:
    AgentStore(DbConnection& db, AdminFile& admin);

    // The collection kinds as the drop-down shows them: 코드 + " - " + 명칭,
    // by 코드; an agent stores the position in this list.
    QStringList collectionKinds();

    // The list: 담당코드, 담당명, 전화, 수금구분, 퇴사, 기본급, 팀장수당 and the
    // team members (entries joined by ","; codes no longer in 담당 left out).
    RowTable list();

    // The entries of every agent who can join a team, in code order.
    QStringList teamCandidates();

    // The typed 담당코드, 담당명, 전화, the kind's position ("-1": none), the
    // retired flag ("True"/"False"), 기본급, 팀장수당, and the member entries.
    // The team entry is written with the row (an empty list removes it).
    SaveResult save(const QStringList& typed, const QStringList& members, const Ask& ask);
    DeleteResult remove(const QString& typedCode, const Ask& ask);

private:
    DbConnection& db_;
    AdminFile& admin_;
    RegisterStore store_;
};

}  // namespace registers
