// The settings reader of the payment forms and the login.
#pragma once

#include <QString>

// One value as the payment forms and the login read it: a name with "." is
// that file in the program folder, another non-empty name gets ".dat" (in
// the program folder, "admin" too), an empty name is Vorla.dat.  Blanks and
// control characters go at both ends; at most 254 characters; "Null" when
// the file, the section or the key is missing.
QString ReadPosIniValue(const QString& fileName, const QString& section, const QString& key);
