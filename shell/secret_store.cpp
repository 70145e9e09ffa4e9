/*
 * Turns a secret into prefixed Base64 text and back with OpenSSL's AES-256-GCM. Both directions
 * take the key from loadKey, but only ProtectForUser lets it create one, since a new key could not
 * open an old text. They share the sizes, kAad and the order nonce, ciphertext, tag, so a change
 * to any of these makes texts already stored unreadable. Failures come back as an empty text or
 * false, without a reason.
 */
#include "shell/secret_store.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral("vave-gcm1:");
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
// Additional authenticated data: it goes into the tag but is not stored with the text, so both
// directions must feed exactly the same bytes.
const QByteArray kAad = QByteArrayLiteral("vave/Environment.ini/SYSTEMLogin/USERPW");

QString configFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + "/.config";
    return base + "/vave";
}

// The user's key; made on first use when `create` is set.
QByteArray loadKey(bool create) {
    const QString file = UserKeyFile();
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        // One byte more than a key is asked for, so that a longer file shows up as 33 bytes and is
        // refused instead of being cut to 32.
        QByteArray key = f.read(kKeyBytes + 1);
        if (key.size() == kKeyBytes)
            return key;
        return QByteArray();   // a damaged key file is left for the user to look at
    }
    // A key file that exists but cannot be opened is not replaced, because a new key would make
    // the texts protected with the old one unreadable.
    if (!create || QFileInfo::exists(file))
        return QByteArray();
    const QString folder = configFolder();
    if (!QDir().mkpath(folder))
        return QByteArray();
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    QByteArray key(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyBytes) != 1)
        return QByteArray();
    // Written with 0600 from the start: no moment in which others could read it.
    const QByteArray path = QFile::encodeName(file);
    // The key is written under a temporary name and renamed when complete, so the final name does
    // not show a half-written key.
    const QByteArray tmp = path + ".tmp";
    int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return QByteArray();
    bool ok = ::write(fd, key.constData(), size_t(key.size())) == kKeyBytes;
    // The data is flushed before the rename. A short write or a failed flush gives up the key, and
    // the temporary file is removed.
    ok = (::fsync(fd) == 0) && ok;
    ::close(fd);
    if (!ok || ::rename(tmp.constData(), path.constData()) != 0) {
        ::unlink(tmp.constData());
        return QByteArray();
    }
    return key;
}

}  // namespace

QString UserKeyFile() { return configFolder() + "/login.key"; }

bool IsProtected(const QString& stored) { return stored.startsWith(kPrefix); }

QString ProtectForUser(const QString& secret) {
    if (secret.isEmpty())
        return QString();
    const QByteArray key = loadKey(true);
    if (key.isEmpty())
        return QString();
    const QByteArray plain = secret.toUtf8();
    QByteArray nonce(kNonceBytes, '\0');
    // GCM must not use a nonce twice under one key, so each call draws a new one; the same secret
    // therefore gives a different text every time.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceBytes) != 1)
        return QString();
    QByteArray out(plain.size() + 16, '\0');
    QByteArray tag(kTagBytes, '\0');
    int len = 0, total = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The order matters: cipher, nonce length, key and nonce, additional data (null output), then
    // the text. The first failing step skips the rest, and a null ctx also ends as false;
    // EVP_CIPHER_CTX_free accepts null.
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                 reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
              EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kAad.constData()),
                                int(kAad.size())) == 1 &&
              EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                                reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) == 1;
    // Each call overwrites len; after the last update it is the ciphertext's length.
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
    total += len;
    // The tag can only be fetched after the final step.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return QString();
    out.truncate(total);
    // An 8 byte secret gives 12 + 8 + 16 = 36 bytes, 48 Base64 characters, and with the prefix a
    // text of 58.
    return kPrefix + QString::fromLatin1((nonce + out + tag).toBase64());
}

// `secret` must not be null. It is cleared first and set only on success, so a false result leaves
// it empty.
bool UnprotectForUser(const QString& stored, QString* secret) {
    secret->clear();
    if (!IsProtected(stored)) {
        *secret = stored;
        return true;
    }
    // fromBase64 skips characters that are not Base64 by default, so a damaged text is noticed by
    // the length check or the tag, not here.
    const QByteArray blob = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    if (blob.size() < kNonceBytes + kTagBytes)
        return false;
    const QByteArray key = loadKey(false);
    if (key.isEmpty())
        return false;
    const QByteArray nonce = blob.left(kNonceBytes);
    const QByteArray tag = blob.right(kTagBytes);
    // What lies between nonce and tag: 8 bytes of a 36 byte blob, none of the shortest accepted
    // one of 28.
    const QByteArray cipher = blob.mid(kNonceBytes, blob.size() - kNonceBytes - kTagBytes);
    QByteArray plain(cipher.size() + 16, '\0');
    int len = 0, total = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                                 reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
              EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kAad.constData()),
                                int(kAad.size())) == 1 &&
              EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                                reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size())) == 1;
    total = len;
    // The expected tag has to be set before the final step, which compares it and fails if key,
    // nonce, additional data, ciphertext or tag differ. Until then the decrypted bytes are
    // unverified and are not handed out.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes,
                                   const_cast<char*>(tag.constData())) == 1;
    ok = ok && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + total, &len) == 1;
    total += len;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return false;
    *secret = QString::fromUtf8(plain.left(total));
    return true;
}
