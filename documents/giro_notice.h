// The electronic giro notice ("전자수납 고지DB"): 320-byte CP949 records, no
// separators: one header (type 11), one data record (type 22) per giro slip,
// one trailer (type 33) with the count and the total.
//
// A notice is started, collects records, and is completed once: the trailer
// is appended at completion and only then, so the text holds exactly one
// trailer, at its end.  A completed notice takes no more records; the next
// notice starts afresh.
#pragma once

#include "documents/giro_settings.h"

#include <QByteArray>
#include <QDate>
#include <QString>

inline constexpr int kGiroRecordBytes = 320;

// One slip as the notice records it.
struct GiroNoticeSlip {
    QString prefix;      // 3 digits
    QString sequence;    // 4 digits
    QString name;
    int instalment = 0;  // 0: lump sum
    QDate date;          // due date, or the lump-sum deadline
    qint64 amount = 0;   // whole won
};

// The slip date plus 5 days as the giro service's file counts it: months of
// 30 and 31 days, February always 28; YYYYMMDD.
QString GiroDatePlus5(const QDate& date);

// "GR65" + MMDD of the notice date + the user's code + ".txt"; characters
// of the code that a file name cannot hold are left out.
QString GiroNoticeFileName(const QDate& noticeDate, const QString& userCode);

class GiroNotice {
public:
    enum class State { NotStarted, Collecting, Completed };

    void start(const QDate& noticeDate, const GiroSettings& settings);
    // Appends one data record; false with the message to show when the
    // notice is not collecting or the slip cannot be written (nothing added).
    bool add(const GiroNoticeSlip& slip, QString* error);
    // Appends the trailer, once; a completed notice stays as it is.
    void complete();

    State state() const { return state_; }
    int recordCount() const { return count_; }
    qint64 total() const { return total_; }
    QDate noticeDate() const { return date_; }
    const QByteArray& bytes() const { return bytes_; }
    QString lastScanLine() const { return scanLine_; }
    // The text for the screen: one record a line.
    QString displayText() const;

private:
    State state_ = State::NotStarted;
    GiroSettings settings_;
    QDate date_;
    QByteArray bytes_;
    int count_ = 0;
    qint64 total_ = 0;
    QString scanLine_;
};

// Checks a slip before anything is printed or recorded: empty when it can be
// written, else the message (naming the customer).
QString ValidateGiroSlip(const GiroNoticeSlip& slip);

// Writes the notice into `folder` (made when missing).  When a different
// file of that name is there, `replace` false keeps it under a numbered name
// ("GR650315x(1).txt") which `keptAs` returns.  False with the message.
bool SaveGiroNoticeFile(const QString& folder, const QString& fileName, const QByteArray& bytes,
                        bool replace, QString* keptAs, QString* error);

// True when a file of that name exists with other contents.
bool GiroNoticeFileDiffers(const QString& path, const QByteArray& bytes);
