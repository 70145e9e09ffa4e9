// Secrets that the desk keeps for one OS user only (the remembered login
// password): encrypted with AES-256-GCM under a random key that lives in the
// user's config folder ($XDG_CONFIG_HOME/vave, else ~/.config/vave) in a file
// that only the user may read (mode 0600).  Another user, or the same
// settings file on another machine, cannot read them back.
#pragma once

#include <QString>

// The protected form: "vave-gcm1:" + Base64(nonce | ciphertext | tag).  An
// empty text stays empty.  Empty result when no key can be made.
QString ProtectForUser(const QString& secret);

// True when the text has the protected form.
bool IsProtected(const QString& stored);

// The secret back.  A text that is not in the protected form is returned as
// it stands (a value written by hand); a protected text that cannot be opened
// (another user's, tampered, key missing) gives false and an empty text.
bool UnprotectForUser(const QString& stored, QString* secret);

// The key file; tests point the config folder elsewhere with XDG_CONFIG_HOME.
QString UserKeyFile();
