/*
 * Turns a password into one text that carries all that is needed to check it again, and checks a
 * typed password against such a text. Hashing and checking share one derivation, so the iteration
 * count and salt are read back from the stored text instead of assumed. A stored text without the
 * prefix is compared as clear text and gets a result of its own.
 */
#include "core/password.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr int kDefaultIterations = 600000;
constexpr int kHashBytes = 32;
const QString kPrefix = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QByteArray& password, const QByteArray& salt, int iterations) {
    QByteArray out(kHashBytes, '\0');
    // An empty array stands for a failed derivation; a successful one has kHashBytes bytes.
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return QByteArray();
    return out;
}

}  // namespace

bool IsPasswordHash(const QString& stored) { return stored.startsWith(kPrefix + "$"); }

bool PasswordNeedsRehash(const QString& stored) {
    if (!IsPasswordHash(stored))
        return true;
    const QStringList parts = stored.split('$');
    bool ok = false;
    // value(1) gives an empty string when the part is absent, so toInt fails and the text counts
    // as due for a rehash. A count of 100000 is due too, 600000 is not.
    const int iterations = parts.value(1).toInt(&ok);
    return !ok || iterations < kDefaultIterations;
}

QString HashPassword(const QString& password, int iterations) {
    if (iterations <= 0)
        iterations = kDefaultIterations;
    QByteArray salt(16, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size()));
    QByteArray hash = derive(password.toUtf8(), salt, iterations);
    return QStringList{kPrefix, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(hash.toBase64())}
        .join('$');
}

PasswordCheck VerifyPassword(const QString& stored, const QString& password) {
    if (!IsPasswordHash(stored)) {
        // A clear value left by the old desks; an empty one never matches.
        if (!stored.isEmpty() && stored == password)
            return PasswordCheck::MatchLegacyClear;
        return PasswordCheck::Mismatch;
    }
    const QStringList parts = stored.split('$');
    if (parts.size() != 4)
        return PasswordCheck::Mismatch;
    bool ok = false;
    int iterations = parts[1].toInt(&ok);
    // The count comes from the stored text, so the upper limit bounds how long one check can run.
    if (!ok || iterations <= 0 || iterations > 10'000'000)
        return PasswordCheck::Mismatch;
    QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    QByteArray expect = QByteArray::fromBase64(parts[3].toLatin1());
    QByteArray got = derive(password.toUtf8(), salt, iterations);
    // The comparison below reads got.size() bytes from both arrays, so the sizes must agree first.
    // The empty test keeps a failed derivation from matching an empty stored hash.
    if (got.isEmpty() || got.size() != expect.size())
        return PasswordCheck::Mismatch;
    return CRYPTO_memcmp(got.constData(), expect.constData(), size_t(got.size())) == 0
               ? PasswordCheck::Match
               : PasswordCheck::Mismatch;
}

QString RandomPassword(int length) {
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    unsigned char buf[64];
    RAND_bytes(buf, sizeof buf);
    // One random byte serves one character, so the length stops at 64; the -1 leaves out the
    // terminating zero of the alphabet.
    for (int i = 0; i < length && i < 64; ++i)
        out += QChar(alphabet[buf[i] % (sizeof alphabet - 1)]);
    return out;
}
