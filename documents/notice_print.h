// Printing notices: the page rectangle of merged letters (per kind, in
// user.dat [Print]), the run over the shown customer or the active list, and
// the 상황 rows of the merged letters, written only once the job printed
// (FinishSlipRun).
#pragma once

#include "documents/notice_compose.h"
#include "documents/slip_run.h"

#include <QRect>

class QTextDocument;

// The page rectangle of merged letters as the edges of the printer page in
// device pixels of a 600-dpi printer.
struct NoticeMargins {
    int left = 430;
    int top = 420;
    int right = 4480;
    int bottom = 6400;
    bool operator==(const NoticeMargins&) const = default;
    QString text() const;   // "left,top,right,bottom"
    QRect pageRect() const;   // in tenths of a millimetre
};

// The kind's saved margins, else those saved under "0", else the defaults;
// each part that is present and a number replaces its default.
NoticeMargins LoadNoticeMargins(int kind);
// Saves under the kind's key ("0" when none is chosen); false when user.dat
// is missing or cannot be written.
bool SaveNoticeMargins(int kind, const NoticeMargins& margins);

struct NoticeRunRequest {
    int kind = kNoNoticeKind;
    bool templateMode = false;
    bool shownCustomerOnly = true;
    QStringList customers;             // the shown customer, or the active list in its order
    std::optional<OwnCompany> company;
    QDate due;
    QDate today;
    OverdueTexts overdue;              // the edits, for the shown customer
    VisitorSettings visitor;
    PrintOffsets offsets;
    int copies = 1;
    NoticeMargins margins;
    // Template mode, shown customer: the letter as the user left it on
    // screen and the values of its composition.
    const QTextDocument* edited = nullptr;
    NoticeValues editedValues;
};

struct NoticeRun {
    PrintDocument document;
    QVector<StatusLogRow> log;
    int notices = 0;
};

// Prepares every page of the run before anything prints.  Customers of a
// list who hold mailings are passed over for the welcome notice (and, merged
// from templates, for every kind); each customer of a list gets his own
// overdue amounts.  False with the message when a customer cannot be read or
// a letter cannot be composed; the run is then empty.  Throws DbError.
bool PrepareNoticeRun(DbConnection& db, const NoticeRunRequest& request, NoticeRun* run, QString* message);
