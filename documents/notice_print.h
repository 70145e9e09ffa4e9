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
    // Customers of the list to pass over (numbers without "-"): those the
    // clerk chose to leave out for want of an address.
    QStringList skip;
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

// Whether the kind's page carries the customer's mailing address: the
// letters and the envelopes do; the register application does not (it is
// what finds the address when there is none).
bool NoticeNeedsAddress(int kind);

// A customer whose letter or envelope would go out without an address.
struct AddresslessCustomer {
    QString number;   // 7 characters, no "-"
    QString shown;    // "123-4567 이름"
};
// The customers of the run that would be printed (passed over as
// PrepareNoticeRun passes them over) and whose mailing address is empty;
// none for a kind that carries no address.  Throws DbError.
QVector<AddresslessCustomer> NoticesWithoutAddress(DbConnection& db, const NoticeRunRequest& request);

// The warning before printing.  One customer: print anyway (Yes) or stop
// (No).  A list: every customer named; print them too (Yes), leave them out
// (No) or stop (Cancel).
QString AddresslessWarning(const QVector<AddresslessCustomer>& missing, bool oneCustomer);
