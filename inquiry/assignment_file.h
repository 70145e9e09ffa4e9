// Assignment files: the lists of arrears customers that the arrears report
// hands to consultants and that the inquiry screen's work lists tick off.
// One codec for both sides.
//
// A file is CP949 text, one line per customer, every line (the last one
// too) ended by CR LF.  A line is the comma text of 21 fields: a field is
// written in double quotes (an inner quote doubled) when it holds a blank, a
// control character, a comma or a double quote; otherwise bare; an empty
// field is nothing between its commas.  Readers skip lines that are blank.
//
// Names, under the share folder S (ending with a separator):
//   pending  S + "Shr" + consultant code            (no extension)
//   finished S + "Share/" + code + "/" + "yyyy-MM-dd.dat"
//   backup   the finished name with ".~dat": the text as it was loaded
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace assignment {

// The fields of a line, in order.
enum Field {
    No,            // the row's number in the arrears list
    Done,          // "1" handled, empty not yet (a single blank counts as empty)
    CustomerNo,    // "123-4567"
    Name,
    ResidentNo,    // "yymmdd-nnnnnnn" or empty
    Address,
    Collected,     // amounts with thousands separators
    Balance,
    Monthly,
    SaleDate,      // yyyy-mm-dd
    DueDate,
    PaidDate,      // or empty
    PaidRound,
    OverdueDays,
    SellerName,
    SellerCode,
    OfficeCode,
    ExtraSellers,  // names joined by ", "
    Canvasser,
    Kind,          // "New"
    Mobile,
    FieldCount
};

// One field as written, and a whole line (without its CR LF).
QString QuoteField(const QString& field);
QString EncodeLine(const QStringList& fields);
// Splits a line as comma text: a quoted field may hold blanks and commas,
// "" inside it stands for one quote; a bare field runs to the next comma.
// Missing trailing fields are not added.
QStringList DecodeLine(const QString& line);

// The file's text, lines joined and each ended by CR LF, as CP949 bytes.
QByteArray EncodeText(const QStringList& lines);
// CP949 bytes as text (the loaded text the work lists keep for the backup).
QString DecodeText(const QByteArray& bytes);
// The non-blank lines of a text, in order, without their line ends.
QStringList NonBlankLines(const QString& text);
// Lines as a text editor counts them: a final line break opens no line;
// empty lines before the last one count.
int CountLines(const QString& text);

QString PendingFileName(const QString& shareFolder, const QString& consultantCode);
QString ConsultantFolder(const QString& shareFolder, const QString& consultantCode);
QString FinishedFileName(const QString& shareFolder, const QString& consultantCode, const QDate& day);
QString BackupFileName(const QString& finishedFileName);

// Reads a whole file (bounded to 64 MiB: no assignment file comes near).
// False with `error` when it cannot be read.
bool ReadFile(const QString& path, QString* text, QString* error);
// Replaces a file with `bytes` in one step (temporary file, then rename), so
// that a desk reading the share folder sees the old file or the new one,
// never half of one.  False with `error`.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error);

// The work lists' reading of a line: the done field made explicit (see the
// rules in the source); `hadNoDoneField` tells that the line lacked one.
QString NormaliseWorkLine(const QString& line, bool* hadNoDoneField);
// The line with its done field set ("1") or cleared.
QString SetDoneMark(const QString& line, bool done);
// Whether a normalised line counts as done.
bool IsDone(const QString& normalisedLine, bool hadNoDoneField);

}  // namespace assignment
