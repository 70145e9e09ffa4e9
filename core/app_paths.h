// The program folder and the desk's settings files.
#pragma once

#include <QString>

// The folder of the running program, ending with "/".  The desk's settings
// files (Environment.ini, user.dat), ico/, Rsc/ and temp/ live there.  The
// environment variable VAVE_HOME overrides it (scripts/run points it at the
// run folder; tests at a temporary folder).
QString AppPath();
void SetAppPath(const QString& folder);   // tests and tools

// The file that a settings short name names:
//  - a name with "." is that file in the program folder ("Environment.ini");
//  - "admin" (exactly) is admin.dat in the share folder (user.dat [Path] ConDB,
//    the program folder when that is missing or empty);
//  - any other name is that name + ".dat" in the program folder ("user").
// File names compare without regard to case: an existing "User.dat" is found
// for "user".
QString ResolveIniFile(const QString& shortName);

// One value: trimmed, at most 254 characters; "Null" when the file, the
// section or the key is missing; an empty text for a key with nothing after "=".
QString ReadIniValue(const QString& fileName, const QString& section, const QString& key);

// Writes one value (creating the file, section or key); true when written.
// The file is replaced atomically and every other line is kept; the value
// goes in the file's own encoding (UTF-8, CP949 or UTF-16).
bool WriteIniValue(const QString& fileName, const QString& section, const QString& key,
                   const QString& value);

// Why a settings file that is there is not read (larger than 1 MiB, not a
// regular file, in no encoding a settings file has, or unreadable), as one
// message naming the file; empty when it is read or missing.  Such a file
// reads as missing and is never written.
QString SettingsFileProblem(const QString& fileName);

// The share folder of this desk (user.dat [Path] ConDB) with a trailing "/",
// or an empty text when it is not set.
QString ShareFolder();
