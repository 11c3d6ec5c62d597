#include "common/singleinstance.h"

#include "common/dataroot.h"
#include "common/textcompare.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <optional>

#include <cerrno>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace common {

namespace {

// One request line: "vennick1 <query|normal|maximised> <title>\n"; the
// answer is "1\n" (the window exists) or "0\n". An empty title asks for the
// program itself.
constexpr QByteArrayView protocolTag = "vennick1";
constexpr qsizetype maxRequestSize = 4096;

// A local socket's path has at most 107 bytes; channel file names have at
// most "vennick-" + 24 + "-" + 8 + ".sock".
constexpr qsizetype maxSocketPath = sizeof(sockaddr_un::sun_path) - 1;
constexpr qsizetype maxProgramName = 24;
constexpr qsizetype maxChannelFileName = 8 + maxProgramName + 1 + 8 + 5;
static_assert(1 + maxChannelFileName <= socketNameBytes);

QList<SingleInstance *> &livePrimaries()
{
    static QList<SingleInstance *> list;
    return list;
}

QString cleanRoot(const QString &dataRoot)
{
    return QDir::cleanPath(dataRoot.isEmpty() ? defaultDataRoot() : dataRoot);
}

QByteArray verbOf(ShowRequest show)
{
    switch (show) {
    case ShowRequest::Normal:
        return QByteArrayLiteral("normal");
    case ShowRequest::Maximised:
        return QByteArrayLiteral("maximised");
    case ShowRequest::None:
        break;
    }
    return QByteArrayLiteral("query");
}

std::optional<ShowRequest> showOf(QByteArrayView verb)
{
    if (verb == "query")
        return ShowRequest::None;
    if (verb == "normal")
        return ShowRequest::Normal;
    if (verb == "maximised")
        return ShowRequest::Maximised;
    return std::nullopt;
}

// Sends one request and waits for its answer; no value when the channel
// does not answer in time (a stale socket, a copy that hangs).
std::optional<bool> ask(const QString &socketPath, ShowRequest show, const QString &title, int timeoutMs)
{
    QDeadlineTimer deadline(qMax(timeoutMs, 0));
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return std::nullopt;
    const QByteArray request = protocolTag.toByteArray() + ' ' + verbOf(show) + ' ' + title.toUtf8() + '\n';
    socket.write(request);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return std::nullopt;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return std::nullopt;
    }
    return socket.readLine().trimmed() == "1";
}

// The first 8 hexadecimal digits of the SHA-256 of the cleaned data root.
QString rootHash(const QString &dataRoot)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(cleanRoot(dataRoot).toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
}

bool titleListed(const QStringList &titles, const QString &title)
{
    for (const QString &t : titles) {
        if (textEquals(t, title))
            return true;
    }
    return false;
}

} // namespace

QString userSocketFolder()
{
    const QString runtime = SingleInstance::channelFolder();
    if (QFile::encodeName(runtime).size() + socketNameBytes <= maxSocketPath)
        return runtime;
    return QStringLiteral("/tmp/vennick-%1-%2").arg(::geteuid()).arg(rootHash(runtime));
}

bool usableSocketFolder(const QString &folder, bool create)
{
    if (folder == SingleInstance::channelFolder())
        return true;
    const QByteArray name = QFile::encodeName(folder);
    if (create && ::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct ::stat info = {};
    return ::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 077) == 0;
}

SingleInstance::SingleInstance(const QString &programName, const QString &dataRoot, QObject *parent)
    : QObject(parent)
    , m_programName(programName)
    , m_dataRoot(cleanRoot(dataRoot))
{ }

SingleInstance::~SingleInstance()
{
    livePrimaries().removeAll(this);
    if (m_server) {
        m_server->close();
        // A socket folder of its own goes when its last socket goes.
        const QString folder = socketFolder();
        if (folder != channelFolder())
            QDir().rmdir(folder);
    }
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::channelName(const QString &programName, const QString &dataRoot)
{
    QString name;
    for (QChar c : programName.toLower().left(maxProgramName)) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
        name += plain ? c : QChar(u'_');
    }
    return QStringLiteral("vennick-") + name + u'-' + rootHash(dataRoot);
}

QString SingleInstance::channelFolder()
{
    const QString folder = userRuntimeFolder();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

QString SingleInstance::socketFolder()
{
    return userSocketFolder();
}

QString SingleInstance::lockFilePath() const
{
    return channelFolder() + u'/' + channelName(m_programName, m_dataRoot) + QStringLiteral(".lock");
}

QString SingleInstance::socketPath() const
{
    return socketFolder() + u'/' + channelName(m_programName, m_dataRoot) + QStringLiteral(".sock");
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::start()
{
    if (m_primary)
        return true;
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // The first copy holds the lock for its whole run: only a lock whose
    // owner has died counts as stale, never an old one.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    m_primary = true;
    livePrimaries().append(this);

    const QString path = socketPath();
    const QString folder = socketFolder();
    if (!usableSocketFolder(folder, true)) {
        qWarning("single-instance channel %s: the folder is not private", qPrintable(path));
        return true;
    }
    // Holding the lock, any socket file left there belongs to a dead copy.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (!m_server->listen(path))
        qWarning("single-instance channel %s: %s", qPrintable(path), qPrintable(m_server->errorString()));
    return true;
}

void SingleInstance::registerTitle(const QString &title)
{
    if (!title.isEmpty() && !titleListed(m_titles, title))
        m_titles.append(title);
}

void SingleInstance::unregisterTitle(const QString &title)
{
    m_titles.removeIf([&](const QString &t) { return textEquals(t, title); });
}

bool SingleInstance::askFirstCopyToShow(bool maximised, int timeoutMs) const
{
    return ask(socketPath(), maximised ? ShowRequest::Maximised : ShowRequest::Normal, QString(), timeoutMs)
        .value_or(false);
}

bool SingleInstance::hasRegisteredTitle(const QString &title, int timeoutMs) const
{
    if (title.isEmpty() || title.contains(u'\n') || title.contains(u'\r'))
        return false;
    // A holder in this process answers directly: a blocking request to the
    // own socket would wait for an event loop that is not running.
    const QString path = socketPath();
    for (const SingleInstance *instance : std::as_const(livePrimaries())) {
        if (instance->socketPath() == path)
            return titleListed(instance->m_titles, title);
    }
    return ask(path, ShowRequest::None, title, timeoutMs).value_or(false);
}

void SingleInstance::requestShow(ShowRequest show)
{
    if (show != ShowRequest::None)
        Q_EMIT showRequested(show == ShowRequest::Maximised);
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Data that came with the connection raises no further readyRead.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void SingleInstance::onReadyRead(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxRequestSize)
            socket->abort();
        return;
    }
    QByteArray line = socket->readLine(maxRequestSize);
    if (line.endsWith('\n'))
        line.chop(1);
    const QList<QByteArray> parts = line.split(' ');
    std::optional<ShowRequest> show;
    QString title;
    if (parts.size() >= 3 && parts[0] == protocolTag) {
        show = showOf(parts[1]);
        title = QString::fromUtf8(line.mid(parts[0].size() + parts[1].size() + 2));
    }
    if (!show) {
        socket->abort();
        return;
    }
    const bool found = title.isEmpty() || titleListed(m_titles, title);
    // Answer first: a program that ends on the request still answers.
    socket->write(found ? "1\n" : "0\n");
    socket->flush();
    socket->disconnectFromServer();
    if (found)
        requestShow(*show);
}

bool findRegisteredWindow(const QString &title, ShowRequest show, const QString &dataRoot, int timeoutMs)
{
    if (title.isEmpty() || title.contains(u'\n') || title.contains(u'\r'))
        return false;
    const QString root = cleanRoot(dataRoot);

    // The copies in this process answer directly: a blocking request to the
    // own socket would wait for an event loop that is not running.
    QStringList ownSockets;
    const QList<SingleInstance *> live = livePrimaries();
    for (SingleInstance *instance : live) {
        if (instance->m_dataRoot != root)
            continue;
        ownSockets.append(instance->socketPath());
        if (titleListed(instance->m_titles, title)) {
            instance->requestShow(show);
            return true;
        }
    }

    const QString suffix = u'-' + rootHash(root) + QStringLiteral(".sock");
    const QString socketFolder = SingleInstance::socketFolder();
    if (!usableSocketFolder(socketFolder, false))
        return false;
    const QDir folder(socketFolder);
    const QStringList sockets = folder.entryList({ QStringLiteral("vennick-*") + suffix },
                                                 QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : sockets) {
        const QString path = folder.filePath(name);
        if (ownSockets.contains(path))
            continue;
        if (ask(path, show, title, timeoutMs).value_or(false))
            return true;
    }
    return false;
}

} // namespace common
