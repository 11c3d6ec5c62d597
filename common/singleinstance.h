#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace common {

// Room that the sockets of the suite need below userSocketFolder(): "/" and
// their names ("vennick-<program>-<hash>.sock", "postgresql/.s.PGSQL.<port>").
constexpr qsizetype socketNameBytes = 1 + 46;

// The folder of this user's local sockets (the single-instance channels, the
// local database server): the runtime folder, unless its path leaves less
// than socketNameBytes of a Unix socket address (107 bytes); then
// "/tmp/vennick-<uid>-<hash of the runtime folder>", short wherever the
// program or its runtime folder lie. The same folder for every program of
// the user on that runtime folder. Nothing is made here.
QString userSocketFolder();

// True when folder may hold this user's sockets: the runtime folder, or a
// real folder (no link) of this user closed to group and others. With
// create, a missing folder is made first (mode 0700); a folder there that is
// someone else's, or open to others, is never used.
bool usableSocketFolder(const QString &folder, bool create);

// How a running copy is asked to show itself.
enum class ShowRequest {
    None, // only ask whether the window exists
    Normal, // show it in its normal state and bring it to the front
    Maximised,
};

// The per-program single-instance channel: a lock file and a local socket
// under full paths in the user's runtime folder (see socketFolder), named after the program and
// a hash of its data root ("vennick-halvex-1a2b3c4d.lock" / ".sock"). The
// first copy of a program holds the lock for its whole run and listens on
// the socket; the programs register the titles of their main and marker
// windows with it, so that other copies and other programs of the suite can
// ask whether such a window exists and have it shown. No search of other
// programs' windows takes place.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // dataRoot empty: the default data root.
    explicit SingleInstance(const QString &programName, const QString &dataRoot = QString(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock and listens (a stale socket left by a crashed copy is
    // removed first). True when this is the first copy; false when another
    // copy holds the lock or the lock cannot be made.
    bool start();
    bool isPrimary() const { return m_primary; }
    // False when the lock is held but the socket could not be opened.
    bool isListening() const;

    void registerTitle(const QString &title);
    void unregisterTitle(const QString &title);
    QStringList titles() const { return m_titles; }

    // In a copy that is not the first: asks the first copy to show itself.
    // True when it answered, and this copy should then end.
    bool askFirstCopyToShow(bool maximised, int timeoutMs = 5000) const;
    // Asks the copy that holds this channel (this object need not have
    // started) whether it registered the title, showing nothing. False when
    // nobody holds the channel or it does not answer within timeoutMs.
    bool hasRegisteredTitle(const QString &title, int timeoutMs = 2000) const;

    QString programName() const { return m_programName; }
    QString lockFilePath() const;
    QString socketPath() const;

    // "vennick-<program>-<hash of the data root>".
    static QString channelName(const QString &programName, const QString &dataRoot);
    // The folder of the lock files: the user's runtime folder.
    static QString channelFolder();
    // The folder of the sockets: userSocketFolder(), made by the first copy
    // that listens.
    static QString socketFolder();

Q_SIGNALS:
    // Another copy or program asked this one to show itself.
    void showRequested(bool maximised);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);
    // Emits showRequested when a show is asked for.
    void requestShow(ShowRequest show);

    friend bool findRegisteredWindow(const QString &, ShowRequest, const QString &, int);

    QString m_programName;
    QString m_dataRoot;
    QStringList m_titles;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_primary = false;
};

// Asks the running programs of the suite on the data root (this process
// included) whether one of them registered a window with that title; the
// first that has it is asked to show itself as requested. dataRoot empty:
// the default data root. Channels that do not answer within timeoutMs are
// passed over.
bool findRegisteredWindow(const QString &title, ShowRequest show, const QString &dataRoot = QString(),
                          int timeoutMs = 2000);

} // namespace common
