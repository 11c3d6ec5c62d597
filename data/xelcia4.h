#pragma once

#include "common/sealing.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

namespace data {

// The connection-settings store: every program reads and writes connection
// files only through it. Calling order of a writer: setFraseClave,
// setClaveSecundaria, resetOptions, Abrir, any number of Leer, Escribir and
// Contenido calls, Cerrar.
//
// Content: a list of entries (key, text value). Keys match without regard to
// case (non-ASCII letters folded too); a key keeps the spelling it was first
// written with. As text (Contenido) it is one line "[" key "]=" value "#" per
// entry, lines separated by CR LF. So that any value survives that form, the
// characters "%", "#", CR and LF of values (and also "[" and "]" of keys) are
// written as "%25", "%23", "%0D", "%0A", "%5B" and "%5D"; reading turns
// exactly these sequences back (hex digits in either case) and keeps every
// other "%" as it is. When a text holds a key twice, the first entry wins;
// lines that are not entries are dropped.
//
// On disk: a file that starts with the store's header is enciphered
// (libsodium secretbox, the key derived with Argon2id from the pass phrase,
// the second key and a random salt kept in the file). Any other file is read
// as plain text (the shipped template) only when it is valid text in the
// line form: UTF-8 or Windows-1252, no control character but tab, CR and LF,
// at least one entry, and every line that is not blank an entry "[" key "]="
// value "#" (blanks around it allowed). Anything else, and an enciphered file
// that does not open (a changed or missing byte, or other keys), is damaged:
// it is refused and never written over. Before the file is opened its type
// and size are checked: a FIFO, a device or a folder, and a file above
// common::MaxSettingsFileBytes, are refused at once.
//
// Every write goes to disk at once, enciphered, atomically (temporary file
// and rename) with mode 0600; a missing folder is made with mode 0700.
// Nothing waits for Cerrar. Two processes may write one file: a write holds
// "<file>.lock", reads the file again, applies its one change to what it
// read (so a key written by the other process meanwhile stays), and writes.
// Keys derived for a salt are kept for the whole process (see the key cache
// below), so that re-reading a file whose salt did not change, in this store
// or another, costs no new derivation; likewise a file that the key derived
// for it did not open is remembered (a keyed hash of the settings and its
// bytes) and refused again at once while its bytes and the settings stay.
//
// The values of "pwd" and "passprograma" are enciphered once more for the
// current user (common::encipherForUser): the shared pass phrase alone never
// yields a password. Leer gives them deciphered; a value enciphered for
// another user (or damaged) reads as empty text. Contenido shows and takes
// them in their stored form, so taking the content and giving it back loses
// nothing, also for values this user cannot read; a value of these keys
// given in the clear (a plain file, Contenido) is enciphered at the next
// write.
//
// Failures: the store never throws; Abrir's result, Escribir's answer and
// lastError() tell. lastError() never holds a value or a key of the store.
class XelCIA4
{
public:
    // Results of Abrir.
    enum ResultadoAbrir : qint32 {
        Abierto = 0, // read (enciphered or plain); see isPlainText()
        NoExiste = 1, // no file at the path: empty content, the first write creates it
        NoLegible = 2, // not a regular file, too large or unreadable: nothing can be read or written
        NoDescifrable = 3, // damaged, or enciphered with other keys: likewise
    };

    // The values enciphered for the current user inside the content.
    static bool isSecretKey(QStringView clave);
    // Text of Leer for a key the file does not hold.
    static QString missingValue() { return QStringLiteral("#Error#"); }

    XelCIA4();
    ~XelCIA4();
    XelCIA4(const XelCIA4 &) = delete;
    XelCIA4 &operator=(const XelCIA4 &) = delete;

    // The pass phrase and the second key (installation settings); written
    // only. With both empty the store reads plain files but writes nothing.
    void setFraseClave(const QString &frase);
    void setClaveSecundaria(const QString &clave);

    // The two Boolean options and the whole-number option that callers reset
    // before opening; accepted and kept, nothing depends on them.
    void resetOptions();
    void setFlagOption1(bool on) { m_flagOption1 = on; }
    void setFlagOption2(bool on) { m_flagOption2 = on; }
    void setNumberOption(qint32 value) { m_numberOption = value; }
    bool flagOption1() const { return m_flagOption1; }
    bool flagOption2() const { return m_flagOption2; }
    qint32 numberOption() const { return m_numberOption; }

    // Opens the file at the full path and makes it the current file (a file
    // already open is closed first). The mode is 0 to write, 2 to list: a
    // listing opens every file of the folder, so an enciphered file asking
    // more than twice the passes or four times the memory of what the store
    // writes is refused there (NoDescifrable) without deriving its key. Reads
    // the file once; see ResultadoAbrir.
    qint32 Abrir(const QString &fichero, qint32 modo = 0);
    // The value of the key in the current file, "#Error#" when absent or
    // when no file is open.
    QString Leer(const QString &clave) const;
    // Sets the key (replacing the value of the key present in any case, else
    // adding an entry at the end) in the file as it is on disk now and writes
    // it. True when done; afterwards the content is the file's. On False the
    // content and the file are as they were.
    bool Escribir(const QString &clave, const QString &valor);
    // The whole content in the line form; empty when no file is open.
    QString Contenido() const;
    // Replaces the content by the entries of text and writes the file (under
    // its lock; a file found damaged is not written). Check lastError() to
    // learn whether it was done; on failure nothing changes.
    void setContenido(const QString &texto);
    // Ends the work on the current file; everything written is on disk.
    void Cerrar();

    // The current file's path; empty when none is open.
    QString fileName() const { return m_fileName; }
    bool isOpen() const { return !m_fileName.isEmpty(); }
    // True when the current file was read as plain text.
    bool isPlainText() const { return m_plain; }
    // Description of the last failure, empty after a success.
    QString lastError() const { return m_lastError; }

    struct Entry
    {
        QString key;
        QString value; // as stored: secret values enciphered
    };

    // The process's cache of derived keys, shared by every store: up to
    // keyCacheCapacity keys, the least recently used dropped first, each
    // found by its salt, its costs and the pass phrase and second key it was
    // derived with (through a keyed hash; the settings themselves are not
    // kept). The keys lie in guarded memory and are wiped when dropped, when
    // cleared and at exit. Only a key that opened or sealed a file is kept.
    static constexpr qsizetype keyCacheCapacity = 256;
    // Wipes every kept key and forgets the files that did not open: the next
    // open of each file derives again.
    static void clearKeyCache();
    // Keys kept now.
    static qsizetype cachedKeyCount();
    // Argon2id derivations the process has run so far (for tests).
    static quint64 keyDerivations();
    // Lowers (or restores) the cache's bound, dropping what exceeds it; for
    // tests of the eviction. Clamped to 1 .. keyCacheCapacity.
    static void setKeyCacheLimit(qsizetype limit);

private:
    // A file as read: the result of Abrir, its entries and, when enciphered,
    // its salt and costs.
    struct Loaded;
    // listing: a file asking more derivation work than a listing allows is
    // refused without deriving.
    Loaded load(bool listing = false);
    // Under the file's lock: reads the file again, lets change alter its
    // entries and writes them.
    template<typename Change> bool update(Change change);
    bool canWrite();
    bool save(QList<Entry> entries, const QByteArray &fileSalt, quint32 opsLimit, quint32 memLimitKiB);
    // The key of the store's settings for the salt and costs, from the
    // process's cache or derived (then kept only once it has proved right).
    common::SealingKeyCache::Lookup cipherKey(const QByteArray &salt, quint32 opsLimit,
                                              quint32 memLimitKiB) const;
    void clearContent();

    QString m_passPhrase;
    QString m_secondKey;
    bool m_flagOption1 = false;
    bool m_flagOption2 = false;
    qint32 m_numberOption = 0;

    QString m_fileName;
    bool m_writable = false;
    bool m_plain = false;
    QList<Entry> m_entries;
    // Of the current file, when read enciphered with the keys in use: its
    // salt and costs, kept by a rewrite.
    QByteArray m_salt;
    quint32 m_ops = 0;
    quint32 m_memKiB = 0;
    QString m_lastError;
};

} // namespace data
