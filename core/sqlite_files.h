// The folder and the files of the embedded database.  They hold resident
// numbers, telephone numbers and password hashes, so only their owner may
// read them.
#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

// The database files of one folder: the main one and the three attached.
QStringList SqliteFileNames();

// Readies the folder before the database is opened: makes it (mode 0700)
// when it is missing and `programFolder` says it is the program's own
// default folder (another desk making it at the same moment is fine);
// tightens that folder to 0700 when it is looser; creates each missing
// database file with mode 0600 wherever the folder is, tightens the files
// and journals of the program's folder to 0600, and a journal anywhere to
// what its database file allows.  An empty text when all is well, else the
// message for the user (a folder that is missing, or that may not be made).
QString PrepareSqliteFolder(const QString& folder, bool programFolder);

// The journal files SQLite may keep beside a database file.
QStringList JournalNames(const QString& databaseFile);

// Once per folder and program run: the message naming the database and
// journal files of the folder that others than their owner may read (a folder
// named by DBFolder= keeps the modes it was given); empty when there are none
// or when it was given before.
QString SqliteExposureWarning(const QString& folder);

// After the database is opened: an empty text when this desk may write it,
// else the message naming the files (or the folder) it may not write.
QString CheckSqliteWritable(const QSqlDatabase& db, const QString& folder);
