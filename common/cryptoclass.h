#pragma once

#include <QString>

namespace common {

// Enciphers and deciphers a text with a password, and signs and verifies a
// text with the current user's signature key (the key file of UserKeys). Set
// the inputs, call one operation, read status and the results; no failure
// reaches the caller other than through them (and a message box).
//
// Texts are read and written as UTF-8. OutBuffer of Encrypt and Signature
// hold their bytes as Base64 text. The key is derived from the whole PassWord
// (Argon2id with a random salt) and the text enciphered with a random nonce
// and an authenticator, so the cipher text is longer than the plain text,
// differs at every Encrypt, and a wrong password or an altered cipher text is
// detected: Decrypt then ends with an empty OutBuffer and status 1.
class CryptoClass
{
public:
    // Prepares the user's key file (InitUser), creating it on first use.
    CryptoClass();

    // Input of every operation.
    QString InBuffer() const { return m_inBuffer; }
    void setInBuffer(const QString &text) { m_inBuffer = text; }
    // Result of Encrypt or Decrypt.
    QString OutBuffer() const { return m_outBuffer; }
    // Made by Sign, checked by Validate.
    QString Signature() const { return m_signature; }
    void setSignature(const QString &text) { m_signature = text; }

    void Sign();
    // status 2 when Signature is the user's signature of InBuffer, else 1.
    void Validate();
    void Encrypt();
    void Decrypt();

    // 0 before the first operation and while one runs; 1 when one has ended
    // (Validate: no valid signature); 2 when Validate found it valid.
    qint32 status() const { return m_status; }

    // The password the cipher key is derived from.
    QString PassWord() const { return m_passWord; }
    void setPassWord(const QString &text) { m_passWord = text; }

private:
    bool InitUser();

    QString m_inBuffer;
    QString m_outBuffer;
    QString m_signature;
    QString m_passWord;
    qint32 m_status = 0;
};

} // namespace common
