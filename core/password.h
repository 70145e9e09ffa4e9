// Login passwords are kept as salted PBKDF2-HMAC-SHA256 hashes:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".
#pragma once

#include <QString>

QString HashPassword(const QString& password, int iterations = 0);   // 0: the default

enum class PasswordCheck {
    Mismatch,
    Match,
    // The stored value is a clear password of the old desks and it matched:
    // the caller replaces it with HashPassword(password).
    MatchLegacyClear,
};
PasswordCheck VerifyPassword(const QString& stored, const QString& password);
bool IsPasswordHash(const QString& stored);
// True when a stored value should be replaced by HashPassword() once the
// password is known to match: a clear value, or a hash made with fewer
// iterations than new hashes get.
bool PasswordNeedsRehash(const QString& stored);

// A random password for the demo administrator (letters and digits).
QString RandomPassword(int length = 10);
