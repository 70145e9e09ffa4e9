// Handing arrears customers to consultants through the share folder: the
// pending file of each consultant ("Shr" + code), filled in turn or at
// random, completed into the dated file that the work lists read, or thrown
// away.  The file format is the one codec of inquiry/assignment_file.h.
#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

struct AssignOutcome {
    bool ok = true;
    QString message;       // what went wrong (or was refused), for the user
    int filesWritten = 0;
    int filesMoved = 0;
    int filesLeft = 0;     // completion: pending files kept (a dated file exists)
};

// A consultant code may become part of a file name only when it is 1 to 20
// letters, digits, "_" or "-".
bool IsSafeConsultantCode(const QString& code);

// Sequential dealing: for `rowCount` rows in order and `consultants` ticked
// consultants, the rows (0-based) of each consultant: blocks of `blockSize`
// in turn.  Empty when blockSize or consultants is below 1.
QVector<QVector<int>> DealInBlocks(int rowCount, int consultants, int blockSize);

// One assignment line from the 21 cells of a list row (done mark empty).
QString AssignmentLine(const QStringList& cells);

// Writes the pending files of the ticked consultants (codes in table order)
// from the rows (each the 21 cells), dealt in blocks; each file is replaced
// as a whole.  A block size below 1, no consultant, or an unsafe code is
// refused with a message and nothing is written.
AssignOutcome AssignInTurn(const QString& shareFolder, const QStringList& codes,
                           const QVector<QStringList>& rows, int blockSize);

// Appends the rows to the consultant's pending file (an empty line between
// the lines already there and the new ones); with no row and no file, an
// empty file is made.
AssignOutcome AssignToOne(const QString& shareFolder, const QString& code, const QVector<QStringList>& rows);

// Moves every pending file to Share/<code>/<today>.dat; a consultant who
// already has today's file keeps the pending one.
AssignOutcome CompleteAssignments(const QString& shareFolder, const QDate& today);

// Deletes every pending file (finished files are not touched).
AssignOutcome DeletePendingAssignments(const QString& shareFolder);

// The pending files of the share folder (names beginning with "shr" in any
// case), sorted.
QStringList PendingFiles(const QString& shareFolder);

// Lines of each consultant's pending file, 0 when there is none.
QMap<QString, int> PendingCounts(const QString& shareFolder, const QStringList& codes);
