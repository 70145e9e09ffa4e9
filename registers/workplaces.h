// The default workplace: the one 사업장 row whose 기본 is yes.
#pragma once

#include <QString>

class DbConnection;

namespace registers {

// The code of the default workplace; empty when none is marked.  With
// several marked (data of an old desk) the highest code, as a list read in
// code order would end on.
QString DefaultWorkplace(DbConnection& db);

// Makes the workplace the only default in one transaction; false (nothing
// changed) when no workplace has that code.
bool SetDefaultWorkplace(DbConnection& db, const QString& code);

}  // namespace registers
