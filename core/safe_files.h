// Files the desk reads from others and files it writes for itself.
//
// Reading: a file the desk did not write (the share folder's Bank.txt and
// assignment files, work lists, import files, templates, pictures, the local
// journal of approvals) may be a device, a pipe or huge.  It is opened without
// blocking, read only when it is a regular file no larger than its limit, and
// refused otherwise with one message that names it.
//
// Writing: what the desk writes holds customers' data (exports, notices, work
// lists, logs), so every file it creates is readable by its owner only (0600)
// and every folder it makes is 0700, whatever the umask.  A file that is
// replaced is replaced whole (a temporary file beside it, renamed over it).
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace files {

// The most the desk reads of each kind of file.
inline constexpr qint64 kMiB = qint64(1) << 20;
inline constexpr qint64 kBankListBytes = 1 * kMiB;            // Bank.txt
inline constexpr qint64 kPendingJournalBytes = 16 * kMiB;     // payments-pending.jsonl
inline constexpr qint64 kWorkListBytes = 64 * kMiB;           // assignment files and work lists
inline constexpr qint64 kImportFileBytes = 256 * kMiB;        // .xlsx/.xls of the imports
inline constexpr qint64 kTemplateBytes = 16 * kMiB;           // RTF templates
inline constexpr qint64 kPictureBytes = 257 * kMiB;           // pictures: 64 Mi pixels of 4 bytes, and a header

enum class ReadStatus {
    Ok,
    Missing,      // no such file (or folder)
    NotRegular,   // a device, a pipe, a folder
    TooLarge,     // over the limit (also when it grew past it while read)
    Unreadable,   // there, but opening or reading failed
};

struct FileRead {
    ReadStatus status = ReadStatus::Missing;
    QByteArray bytes;   // the whole file when Ok
    QString message;    // when not Ok: one message naming the file
    bool ok() const { return status == ReadStatus::Ok; }
};

// Reads the whole file when it is a regular file of at most `maxBytes`.
// Never blocks on a pipe and never reads a device.
FileRead ReadFile(const QString& path, qint64 maxBytes);

// The same checks without reading: an empty text when the file may be read
// (a regular file of at most `maxBytes`), else the message naming it.  For
// readers that open the file by name themselves.
QString CheckReadableFile(const QString& path, qint64 maxBytes, ReadStatus* status = nullptr);

// Makes the folder and its missing parents; each folder made gets 0700.  An
// existing folder is left as it is (another desk making it at the same moment
// is fine).  False with the reason in `error`.
bool MakePrivateFolder(const QString& folder, QString* error = nullptr);

// The program folder's temp/ (with a trailing "/"): made 0700, and tightened
// to 0700 when it is looser.  The exports that are opened at once go there.
QString PrivateTempFolder();

// Creates the file (or empties an existing one) with mode 0600, for a writer
// that then opens it by name (the .xlsx writer, the PDF printer).  Its folder
// must be there.
bool CreatePrivateFile(const QString& path, QString* error = nullptr);

// Writes the bytes to a new file of mode 0600 beside the target, flushes it
// to disk and renames it over the target: a reader sees the old file or the
// new one, never half of one.  Its folder must be there.
bool WritePrivateFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Opens the file for appending (a log); a new file gets 0600 and an existing
// one looser than that is tightened.  The descriptor, or -1 with `error`.
int OpenPrivateAppend(const QString& path, QString* error = nullptr);

}  // namespace files
