#pragma once

#include <QString>

namespace common {

// Salted, slow hashes of user passwords (Argon2id), kept as self-describing
// text: "$argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$<salt>$<hash>". The
// password counts as its UTF-8 bytes.

// The form in which a password is compared and hashed: surrounding spaces
// removed, lower case, characters of code 0 removed. "  Secret " and
// "secret" are the same password.
QString normalizarContrasena(const QString &password);

// A new hash with a random salt; empty text when it cannot be made (the
// library unusable or out of memory).
QString hashPassword(const QString &password);

// True when password matches hash (constant-time check). False for anything
// that is no Argon2id hash, and for a hash whose cost lies beyond what this
// program would ever make (more than 1 GiB times 4 passes), so that a planted
// row cannot stall the sign-in.
bool verifyPassword(const QString &hash, const QString &password);

// True when text has the form of a hash (to tell it from a password stored in
// the clear by earlier versions); says nothing about whether it verifies.
bool isPasswordHash(const QString &text);

// True when hash was made with other parameters than hashPassword uses now
// (or is no hash): after a successful check the caller stores a new hash.
bool needsRehash(const QString &hash);

} // namespace common
