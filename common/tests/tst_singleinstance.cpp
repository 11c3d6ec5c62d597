// The per-program single-instance channel: the first copy holds the lock and
// listens, a second start ends at once after asking the first copy to show
// itself maximised, and window titles are found through the channels only.
#include "common/dataroot.h"
#include "common/omiprograma.h"
#include "common/procesos.h"
#include "common/singleinstance.h"
#include "common/tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using common::SingleInstance;

namespace {

QString probe()
{
    return QStringLiteral(VENNICK_PROBE_PATH);
}

// One copy of the probe program, started as a program of the suite is.
class ProbeCopy
{
public:
    ProbeCopy(const QString &program, const QString &title)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(probe(), { QStringLiteral("instance"), program, title });
    }
    ~ProbeCopy() { end(); }

    // Closing its input ends the copy the normal way, so that it removes its
    // socket; a copy that does not end is killed.
    bool end()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.closeWriteChannel();
        if (m_process.waitForFinished(30000))
            return m_process.exitCode() == 0;
        m_process.kill();
        m_process.waitForFinished();
        return false;
    }

    QProcess &process() { return m_process; }

    // Waits for the next line of output; empty when the copy ends first.
    QByteArray nextLine(int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
            m_process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
        }
        return m_process.readLine().trimmed();
    }

private:
    QProcess m_process;
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartEndsAndFirstCopyShowsMaximised();
    void otherProgramsFindTheWindowThroughTheChannel();
    void channelPathsAreFullAndPrivate();
    void socketFolderChoice_data();
    void socketFolderChoice();
    void longRuntimeFolderStillWorks_data();
    void longRuntimeFolderStillWorks();
    void secondChannelInTheSameProcessIsRefused();
    void staleSocketIsReplaced();
    void titlesAnswerInTheOwnProcess_data();
    void titlesAnswerInTheOwnProcess();
    void otherDataRootIsAnotherChannel();
    void oneChannelIsAskedForItsTitle();
};

void TestSingleInstance::secondStartEndsAndFirstCopyShowsMaximised()
{
    testsupport::ScratchFolders scratch;
    const QString title = QStringLiteral("Halvex 2011 - Análisis");
    ProbeCopy first(QStringLiteral("probe"), title);
    QCOMPARE(first.nextLine(), QByteArray("ready"));

    ProbeCopy second(QStringLiteral("probe"), title);
    QVERIFY(second.process().waitForFinished(30000));
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    QCOMPARE(second.process().readAll().trimmed(), QByteArray("ending"));

    QCOMPARE(first.nextLine(), QByteArray("show 1"));
    QCOMPARE(first.process().state(), QProcess::Running);
}

void TestSingleInstance::otherProgramsFindTheWindowThroughTheChannel()
{
    testsupport::ScratchFolders scratch;
    const QString title = QStringLiteral("Vennick Update");
    ProbeCopy updater(QStringLiteral("vennickupdate"), title);
    QCOMPARE(updater.nextLine(), QByteArray("ready"));

    common::OMiPrograma programa;
    // Asking only shows nothing; titles match without regard to case.
    QVERIFY(programa.MaximizarVentana(QStringLiteral("VENNICK UPDATE"), false));
    QVERIFY(!common::TerminalServer::ExisteVentana(QStringLiteral("Vennick"), false));
    QVERIFY(!programa.MaximizarVentana(QStringLiteral("Otra ventana"), true));
    // Activating shows it in its normal state.
    QVERIFY(common::TerminalServer::ExisteVentana(title, true));
    QCOMPARE(updater.nextLine(), QByteArray("show 0"));
    QVERIFY(programa.MaximizarVentana(title, true));
    QCOMPARE(updater.nextLine(), QByteArray("show 1"));
    // The two quiet questions raised nothing.
    QVERIFY(!updater.process().canReadLine());
}

void TestSingleInstance::channelPathsAreFullAndPrivate()
{
    testsupport::ScratchFolders scratch;
    SingleInstance channel(QStringLiteral("Halvex"));
    QVERIFY(channel.start());
    QVERIFY(channel.isListening());
    const QString name = SingleInstance::channelName(QStringLiteral("Halvex"), scratch.dataRoot());
    QVERIFY2(name.startsWith(QLatin1String("vennick-halvex-")), qPrintable(name));
    QCOMPARE(channel.lockFilePath(), scratch.runtimeDir() + u'/' + name + QStringLiteral(".lock"));
    QVERIFY(QFileInfo::exists(channel.lockFilePath()));
    // The socket lies in the runtime folder, or when that path is too long
    // for a socket, in a private folder of the user's own.
    const QFileInfo socket(channel.socketPath());
    QCOMPARE(socket.fileName(), name + QStringLiteral(".sock"));
    QVERIFY2(socket.absolutePath() == scratch.runtimeDir()
                 || socket.absolutePath().startsWith(QStringLiteral("/tmp/vennick-%1-").arg(::geteuid())),
             qPrintable(socket.absolutePath()));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(channel.socketPath()) & others, QFile::Permissions());
    QCOMPARE(QFile::permissions(socket.absolutePath()) & others, QFile::Permissions());
    QCOMPARE(QFile::permissions(scratch.runtimeDir()) & others, QFile::Permissions());
}

void TestSingleInstance::socketFolderChoice_data()
{
    QTest::addColumn<int>("length"); // bytes of the runtime folder's path
    QTest::addColumn<bool>("own"); // a folder of its own in /tmp
    // 107 bytes of a socket address less the room of the suite's names.
    const int longest = 107 - int(common::socketNameBytes);
    QTest::newRow("short") << 20 << false;
    QTest::newRow("longest that fits") << longest << false;
    QTest::newRow("one byte too long") << longest + 1 << true;
    QTest::newRow("120 characters") << 120 << true;
    QTest::newRow("300 characters") << 300 << true;
}

// The runtime folder when a socket path fits in it, else one short private
// folder in /tmp per user and runtime folder.
void TestSingleInstance::socketFolderChoice()
{
    QFETCH(int, length);
    QFETCH(bool, own);
    testsupport::ScratchFolders scratch;
    QString runtime = QStringLiteral("/tmp/vnsf-") + QString::number(::getpid());
    while (runtime.size() < length - 2)
        runtime += QStringLiteral("/c");
    runtime += QString(length - runtime.size(), u'x');
    QCOMPARE(runtime.size(), length);
    const auto cleanUp = qScopeGuard([&] {
        QDir(runtime.left(runtime.indexOf(u'/', 5))).removeRecursively();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(scratch.runtimeDir()));
    });
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    const QString folder = common::userSocketFolder();
    QCOMPARE(SingleInstance::socketFolder(), folder);
    QCOMPARE(folder != runtime, own);
    QVERIFY2(QFile::encodeName(folder).size() + common::socketNameBytes <= 107, qPrintable(folder));
    const QString socket = SingleInstance(QStringLiteral("quintara")).socketPath();
    QVERIFY2(QFile::encodeName(socket).size() <= 107, qPrintable(socket));
    if (!own) {
        QVERIFY(common::usableSocketFolder(folder, false));
        return;
    }
    QVERIFY2(folder.startsWith(QStringLiteral("/tmp/vennick-%1-").arg(::geteuid())), qPrintable(folder));
    const auto removeOwn = qScopeGuard([&] {
        QFile::remove(folder);
        QDir().rmdir(folder);
    });
    // The same choice every time; made private on request, refused when
    // someone could have put it there for us.
    QCOMPARE(common::userSocketFolder(), folder);
    QVERIFY(!common::usableSocketFolder(folder, false));
    QVERIFY(common::usableSocketFolder(folder, true));
    QCOMPARE(QFile::permissions(folder) & (QFile::ReadOther | QFile::ReadGroup | QFile::ExeOther),
             QFile::Permissions());
    QFile::setPermissions(
        folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    QVERIFY(!common::usableSocketFolder(folder, true));
    QVERIFY(QDir().rmdir(folder));
    QVERIFY(QFile::link(runtime, folder));
    QVERIFY(!common::usableSocketFolder(folder, true));
}

void TestSingleInstance::longRuntimeFolderStillWorks_data()
{
    QTest::addColumn<bool>("tooLong");
    QTest::newRow("short runtime folder") << false;
    QTest::newRow("runtime folder too long for a socket path") << true;
}

void TestSingleInstance::longRuntimeFolderStillWorks()
{
    QFETCH(bool, tooLong);
    testsupport::ScratchFolders scratch;
    QTemporaryDir shortFolder(QStringLiteral("/tmp/vnrt-XXXXXX"));
    QVERIFY(shortFolder.isValid());
    QString runtime = tooLong ? scratch.root() + QStringLiteral("/r") : shortFolder.path();
    while (tooLong && runtime.size() < 120)
        runtime += QStringLiteral("/carpeta");
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    const QString title = QStringLiteral("Merovane 2011");
    ProbeCopy first(QStringLiteral("merovane"), title);
    const QByteArray line = first.nextLine();
    const bool found = line == "ready" && common::findRegisteredWindow(title, common::ShowRequest::None);
    const QString socketPath = SingleInstance(QStringLiteral("merovane")).socketPath();
    const bool ended = first.end();
    const bool socketGone = !QFileInfo::exists(socketPath);
    const bool ownFolder = !socketPath.startsWith(runtime);
    const bool folderGone = !QFileInfo::exists(QFileInfo(socketPath).absolutePath());
    qputenv("XDG_RUNTIME_DIR", saved);

    QVERIFY2(found, qPrintable(socketPath));
    QVERIFY2(QFile::encodeName(socketPath).size() <= 107, qPrintable(socketPath));
    QVERIFY(ended);
    QVERIFY2(socketGone, qPrintable(socketPath));
    QCOMPARE(ownFolder, tooLong);
    // The folder of its own goes with the last socket in it.
    if (ownFolder)
        QVERIFY2(folderGone, qPrintable(socketPath));
}

void TestSingleInstance::secondChannelInTheSameProcessIsRefused()
{
    testsupport::ScratchFolders scratch;
    {
        SingleInstance first(QStringLiteral("merovane"));
        QVERIFY(first.start());
        SingleInstance second(QStringLiteral("merovane"));
        QVERIFY(!second.start());
        QVERIFY(!second.isPrimary());
        // Another program of the suite has a channel of its own.
        SingleInstance other(QStringLiteral("quintara"));
        QVERIFY(other.start());
    }
    // Once the first copy is gone the next start is the first copy.
    SingleInstance again(QStringLiteral("merovane"));
    QVERIFY(again.start());
}

void TestSingleInstance::staleSocketIsReplaced()
{
    testsupport::ScratchFolders scratch;
    SingleInstance channel(QStringLiteral("pellora"));
    // The socket file of a copy that crashed: bound, never removed.
    const QString folder = QFileInfo(channel.socketPath()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = QFile::encodeName(channel.socketPath());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    QVERIFY(std::size_t(path.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(channel.socketPath()));

    QVERIFY(channel.start());
    QVERIFY(channel.isListening());
    channel.registerTitle(QStringLiteral("Pellora"));
    // The new socket answers: a copy started now would find this one.
    QLocalSocket client;
    client.connectToServer(channel.socketPath());
    QVERIFY(client.waitForConnected(5000));
}

void TestSingleInstance::titlesAnswerInTheOwnProcess_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("show");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QList<bool>>("signals");
    const int none = int(common::ShowRequest::None);
    const int normal = int(common::ShowRequest::Normal);
    const int maximised = int(common::ShowRequest::Maximised);
    QTest::newRow("main window, maximised") << "Quintara" << maximised << true << QList<bool> { true };
    QTest::newRow("marker window, normal") << "Testigo Quintara" << normal << true << QList<bool> { false };
    QTest::newRow("only asking raises nothing") << "quintara" << none << true << QList<bool>();
    QTest::newRow("unregistered title") << "Dravo Splash" << maximised << false << QList<bool>();
    QTest::newRow("empty title matches nothing") << "" << maximised << false << QList<bool>();
}

void TestSingleInstance::titlesAnswerInTheOwnProcess()
{
    QFETCH(QString, asked);
    QFETCH(int, show);
    QFETCH(bool, found);
    QFETCH(QList<bool>, signals);
    testsupport::ScratchFolders scratch;
    SingleInstance channel(QStringLiteral("quintara"));
    QVERIFY(channel.start());
    channel.registerTitle(QStringLiteral("Quintara"));
    channel.registerTitle(QStringLiteral("Testigo Quintara"));
    QSignalSpy spy(&channel, &SingleInstance::showRequested);
    QCOMPARE(common::findRegisteredWindow(asked, common::ShowRequest(show)), found);
    QList<bool> raised;
    for (const QList<QVariant> &arguments : spy)
        raised.append(arguments.at(0).toBool());
    QCOMPARE(raised, signals);

    channel.unregisterTitle(QStringLiteral("QUINTARA"));
    QVERIFY(!common::findRegisteredWindow(QStringLiteral("Quintara"), common::ShowRequest::None));
}

void TestSingleInstance::otherDataRootIsAnotherChannel()
{
    testsupport::ScratchFolders scratch;
    const QString title = QStringLiteral("Halvex 2011");
    ProbeCopy first(QStringLiteral("probe"), title);
    QCOMPARE(first.nextLine(), QByteArray("ready"));
    // The same program on another data root runs beside it.
    QVERIFY(!common::findRegisteredWindow(title, common::ShowRequest::None,
                                          scratch.root() + QStringLiteral("/otra")));
    QVERIFY(common::findRegisteredWindow(title, common::ShowRequest::None));
    qputenv("VENNICK_DATA_ROOT", QFile::encodeName(scratch.root() + QStringLiteral("/otra")));
    ProbeCopy second(QStringLiteral("probe"), title);
    const QByteArray line = second.nextLine();
    qputenv("VENNICK_DATA_ROOT", QFile::encodeName(scratch.dataRoot()));
    QCOMPARE(line, QByteArray("ready"));
}

// A copy's own channel answers for its titles alone, shows nothing, and
// the process that holds it is known to run until it ends.
void TestSingleInstance::oneChannelIsAskedForItsTitle()
{
    testsupport::ScratchFolders scratch;
    const QString title = QStringLiteral("Vennick Update");
    ProbeCopy first(QStringLiteral("vennickupdate-1"), title);
    QCOMPARE(first.nextLine(), QByteArray("ready"));
    ProbeCopy second(QStringLiteral("vennickupdate-2"), QStringLiteral("Otra"));
    QCOMPARE(second.nextLine(), QByteArray("ready"));

    QVERIFY(common::SingleInstance(QStringLiteral("vennickupdate-1")).hasRegisteredTitle(title));
    QVERIFY(!common::SingleInstance(QStringLiteral("vennickupdate-2")).hasRegisteredTitle(title));
    QVERIFY(!common::SingleInstance(QStringLiteral("vennickupdate-3")).hasRegisteredTitle(title, 200));
    QVERIFY(!first.process().canReadLine());

    const qint64 pid = first.process().processId();
    QVERIFY(common::procesoEnMarcha(pid));
    QVERIFY(first.end());
    QVERIFY(!common::procesoEnMarcha(pid));
    QVERIFY(!common::SingleInstance(QStringLiteral("vennickupdate-1")).hasRegisteredTitle(title, 200));
    QVERIFY(!common::procesoEnMarcha(0));
}

VENNICK_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
