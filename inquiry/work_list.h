// A consultant's work list: the customers of one day's assignment file,
// ticked off as handled and saved back (the inquiry screen's "배당된 고객").
//
// The list keeps the file's text as it was loaded (written to the backup
// "<date>.~dat" by a save) and one normalised line per customer, whose
// second field is the done mark.  Ticking edits that field only; sorting
// reorders the lines; saving writes them, in their order, to "<date>.dat".
//
// A save never loses work: the backup is written first, the day's file is
// replaced in one step, and when the file changed on disk since it was
// loaded (another desk saved it) the save stops and asks to be confirmed.
#pragma once

#include "core/result.h"
#include "inquiry/assignment_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace worklist {

// Columns of the list: 0 the row number, then field k of the line in
// column k (1 the done mark, 2 the customer number, ...).
constexpr int kColumns = assignment::FieldCount;
// Columns that hold amounts and counts: sorted as numbers.
bool IsNumericColumn(int column);

// A consultant code may become part of a path: letters and digits, at most
// four.
bool ValidConsultantCode(const QString& code);

// The dates of the consultant folder's "*.dat" files, newest first, at most
// `limit` (backups "*.~dat" are not listed).
QStringList ListDates(const QString& consultantFolder, int limit = 11);

struct Row {
    QStringList cells;   // kColumns cells: the row number, then the fields
    bool done = false;
};

// A save: Ok; Refused when no list is loaded (`emptyList`) or the date
// picked is not the one loaded; Conflict when the file changed on disk since
// the load (the message asks whether to overwrite it); Failed when a file
// could not be written.
struct SaveFacts {
    bool emptyList = false;
};
using SaveResult = ResultOf<SaveFacts>;

class WorkList {
public:
    // Reads "<folder><date>.dat".  False with `error` ("배당파일을 찾을 수
    // 없습니다" when the file is missing); the list is then as it was.
    bool load(const QString& consultantFolder, const QString& date, QString* error);

    const QString& loadedDate() const { return date_; }
    const QString& loadedText() const { return loadedText_; }
    int rowCount() const { return int(lines_.size()); }
    Row row(int index) const;   // 0-based
    const QStringList& lines() const { return lines_; }
    int doneCount() const;
    // Ticks not saved yet (a load of another date would drop them).
    bool hasUnsavedChanges() const { return dirty_; }

    void toggle(int index);
    void setDone(int first, int last, bool done);   // inclusive range
    // Sorts by a column: ascending, or descending when the rows already
    // stand ascending (a second click on the same header).
    void sortByColumn(int column);

    // Writes the lines to "<folder><selectedDate>.dat" and the loaded text
    // to the backup.  `overwriteChanged` confirms a save over a file that
    // changed on disk since the load.
    SaveResult save(const QString& selectedDate, bool overwriteChanged = false);

private:
    QString fileName() const;
    QString folder_;
    QString date_;
    QString loadedText_;
    QByteArray loadedBytes_;   // the file as loaded: the backup's content
    QByteArray diskBytes_;     // the file as this list last saw it on disk
    QStringList lines_;        // normalised lines, ticks applied
    QVector<QStringList> shown_;   // the cells as loaded (or as last sorted)
    QVector<bool> done_;
    bool dirty_ = false;
};

}  // namespace worklist
