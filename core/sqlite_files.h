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
// default folder; tightens that folder to 0700 when it is looser; creates
// each missing database file with mode 0600 and tightens the files of the
// program's folder to 0600.  An empty text when all is well, else the
// message for the user (a folder that is missing, or that may not be made).
QString PrepareSqliteFolder(const QString& folder, bool programFolder);

// After the database is opened: an empty text when this desk may write it,
// else the message naming the files (or the folder) it may not write.
QString CheckSqliteWritable(const QSqlDatabase& db, const QString& folder);
