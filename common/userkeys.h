#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace common {

class SealingKey;

// libsodium initialised for the process; the first call does it (thread-safe).
// False when the library cannot be used.
bool cryptoReady();

// The current user's keys: an Ed25519 signature pair and a secret key for the
// values kept for this user only (remembered passwords, passwords inside
// connection files). They live in one file, userConfigFolder() +
// "/vennick/userkeys", mode 0600 in a 0700 folder, written atomically and
// created on first use.
//
// A key file is used only when it is the user's own regular file (no symlink)
// that neither group nor others may access; otherwise it is refused and left
// as it is: its keys may have been read by someone else, and replacing it
// would lose every value enciphered with it. A file whose contents are not a
// key file of a known format is refused and left as well, since it may still
// be repaired or restored. Only an empty file (nothing in it to lose) is
// replaced by new keys. Refusals are logged with the path, never with a key.
class UserKeys
{
public:
    enum class State {
        Ready, // keys loaded (or created just now)
        Missing, // no key file, and none was to be created
        Unprotected, // refused: group or others may access it, or not the user's own regular file
        Damaged, // refused: not a key file of a known format
        Failed, // the file or its folder could not be read or written
    };

    // The key file of the current user (follows XDG_CONFIG_HOME).
    static QString filePath();
    // Reads the key file anew; when it is missing (or empty) and create is
    // true, makes new keys and writes them first. Safe against other threads
    // and processes doing the same at the same time.
    static UserKeys load(bool create = true);

    UserKeys(UserKeys &&other) noexcept;
    UserKeys &operator=(UserKeys &&other) noexcept;
    ~UserKeys();

    State state() const { return m_state; }
    bool isReady() const { return m_state == State::Ready; }
    // True when this load wrote a new key file.
    bool wasCreated() const { return m_created; }

    // 32 bytes; empty when not ready.
    QByteArray publicSigningKey() const;
    // Detached Ed25519 signature (64 bytes) of message; empty when not ready.
    QByteArray sign(const QByteArray &message) const;
    // True when signature is this user's signature of message.
    bool verify(const QByteArray &message, const QByteArray &signature) const;

    // Opaque: the keys in guarded memory, wiped when released.
    struct Secrets;
    struct SecretsDeleter
    {
        void operator()(Secrets *secrets) const;
    };

private:
    UserKeys() = default;
    // The key of the values kept for this user; invalid when not ready.
    SealingKey sealingKey() const;

    State m_state = State::Failed;
    bool m_created = false;
    std::unique_ptr<Secrets, SecretsDeleter> m_secrets;

    friend QString encipherForUser(const QString &plain, QString *problem);
    friend std::optional<QString> decipherForUser(const QString &cipher);
};

// Enciphers a value so that only the current user (his key file) can read it
// back: "vnkuser1:" followed by Base64 of a random nonce and the authenticated
// cipher text of the value's UTF-8 bytes. Different at every call. Empty text
// when the key file cannot be used (see UserKeys), with the cause in Spanish,
// naming the file, in *problem; the cipher of an empty value is never empty.
QString encipherForUser(const QString &plain, QString *problem = nullptr);

// The value of encipherForUser's text; nullopt when the text is not such a
// text, was altered, or was enciphered with another user's key. Never creates
// a key file.
std::optional<QString> decipherForUser(const QString &cipher);

// True when text has the form encipherForUser gives (to tell it from a value
// stored in the clear by earlier versions); says nothing about who can read it.
bool isEncipheredForUser(const QString &text);

} // namespace common
