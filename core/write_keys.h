// Keys of the writes that a desk may repeat: a payment, a new customer, a
// card approval.  The caller makes the key once, before the first try, and
// keeps it across its tries; the write stores it in 저장기록 (the key
// unique) in its own transaction.  A repeat of the same write finds the key
// and stores nothing more; after the connection went during COMMIT (the
// outcome unknown) the desk connects again and looks the key up to tell the
// user whether the write was stored.
#pragma once

#include <QString>
#include <optional>

class DbConnection;

// 32 hex digits of a random 128-bit number.
QString NewWriteKey();

struct StoredWrite {
    QString kind;         // 종류: "입금", "신규고객", "승인"
    QString customerNo;   // 고객번호
};

// The write stored under `key`, if any.  Throws DbError.
std::optional<StoredWrite> FindWriteKey(DbConnection& db, const QString& key);
// Stores `key` with the write, inside its transaction.  Throws DbError (a
// key stored already fails on the unique index).
void RecordWriteKey(DbConnection& db, const QString& key, const QString& kind, const QString& customerNo);

// After a COMMIT whose answer was lost: the key looked up on the connection,
// which connects again.
struct KeyCheck {
    enum class Outcome { Stored, NotStored, Unchecked } outcome = Outcome::Unchecked;
    StoredWrite stored;   // Stored: what the key holds
    QString error;        // Unchecked: why the server could not be asked
};
KeyCheck CheckWriteKey(DbConnection& db, const QString& key);

// The user's texts for the three outcomes and for a repeat; `what` names the
// write ("입금 50,000원", "고객 123-0001", "승인번호 12345678").
QString LostCommitStoredText(const QString& what);
QString LostCommitNotStoredText(const QString& what);
QString LostCommitUncheckedText(const QString& what, const QString& error);
QString AlreadyStoredText(const QString& what);
