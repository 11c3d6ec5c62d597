/*
 * Gives each test process, and each test that asks, its own folders and environment.
 * initTestProcess() sets a root named after the test and process id, then builds a process-wide
 * ScratchFolders below it; further sets get numbered folders beside that one. The root must be set
 * first, since the ScratchFolders constructor stops the program without it. cleanupTestProcess()
 * removes the process-wide set and then the whole root.
 */
#include "common/tests/support/testenvironment.h"

#include "common/numberlocale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdlib>

namespace testsupport {

namespace {

QString &processRoot()
{
    // Empty until initTestProcess() fills it, which is how the ScratchFolders constructor detects
    // being used too early.
    static QString root;
    return root;
}

std::unique_ptr<ScratchFolders> &processScratch()
{
    static std::unique_ptr<ScratchFolders> scratch;
    return scratch;
}

int nextScratchNumber()
{
    // Keeps sets with the same label apart. The process-wide set takes 1 as "process-1", so the
    // first unlabelled set of a test is "t-2".
    static int n = 0;
    return ++n;
}

void makeFolder(const QString &path, QFile::Permissions perms)
{
    if (!QDir().mkpath(path))
        qFatal("cannot create test folder %s", qPrintable(path));
    // Set explicitly so that the umask has no say in the result; parents that mkpath() made on the
    // way keep their default permissions.
    QFile::setPermissions(path, perms);
}

} // namespace

QString scratchBase()
{
    const QString configured = qEnvironmentVariable("VENNICK_TEST_SCRATCH");
    if (!configured.isEmpty())
        return configured;
    // applicationDirPath() needs the application object, so without VENNICK_TEST_SCRATCH this must
    // be called after it is constructed.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/test-scratch");
}

bool runningInCi()
{
    // "TRUE" counts as well as "true", but "1" does not.
    return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool writeTestFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Replaces any earlier content. A short write counts as failure too, because the count must
    // equal the full size.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readTestFile(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one give the same result, so a test that cares must check
    // existence itself.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ScratchFolders::ScratchFolders(const QString &label)
{
    if (processRoot().isEmpty())
        qFatal("ScratchFolders used before initTestProcess");
    const QString name = (label.isEmpty() ? QStringLiteral("t") : label) + QLatin1Char('-')
        + QString::number(nextScratchNumber());
    m_root = processRoot() + QLatin1Char('/') + name;
    QDir(m_root).removeRecursively();
    const auto owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Mode 0750. Home comes first because the data root and config folder lie inside it and would
    // otherwise bring it into being with default permissions.
    for (const QString &sub : { home(), dataRoot(), installDir(), configDir() })
        makeFolder(sub, owner | QFile::ReadGroup | QFile::ExeGroup);
    // Short wherever the build tree lies, so that sockets fit in it.
    QByteArray runtime = QByteArrayLiteral("/tmp/vnkrt-XXXXXX");
    // mkdtemp() makes the folder with mode 0700 and writes the chosen name over the X's, so it
    // needs the writable copy that data() provides; afterwards `runtime` holds the real path.
    if (!::mkdtemp(runtime.data()))
        qFatal("cannot create the test runtime folder below /tmp");
    m_runtime = QFile::decodeName(runtime);

    const QList<QPair<QByteArray, QString>> vars {
        { "HOME", home() },
        { "VENNICK_DATA_ROOT", dataRoot() },
        { "XDG_CONFIG_HOME", configDir() },
        { "XDG_RUNTIME_DIR", runtimeDir() },
    };
    // Each old value is saved before being replaced. A test's set thus saves the values of the
    // process-wide set, so nested sets must go in the reverse order of their making.
    for (const auto &[var, value] : vars) {
        m_saved.append({ var, qgetenv(var.constData()) });
        qputenv(var.constData(), QFile::encodeName(value));
    }
}

ScratchFolders::~ScratchFolders()
{
    for (const auto &[var, value] : m_saved)
        qputenv(var.constData(), value);
    QDir(m_root).removeRecursively();
    QDir(m_runtime).removeRecursively();
}

QString ScratchFolders::home() const
{
    return m_root + QStringLiteral("/home");
}

QString ScratchFolders::dataRoot() const
{
    return m_root + QStringLiteral("/home/VennickData");
}

QString ScratchFolders::installDir() const
{
    return m_root + QStringLiteral("/install");
}

QString ScratchFolders::configDir() const
{
    return m_root + QStringLiteral("/home/.config");
}

QString ScratchFolders::runtimeDir() const
{
    return m_runtime;
}

void initTestProcess(const char *testName)
{
    common::NumberLocale::setCurrent(common::NumberLocale::spanish());
    processRoot() = scratchBase() + QLatin1Char('/') + QString::fromLatin1(testName) + QLatin1Char('-')
        + QString::number(QCoreApplication::applicationPid());
    // Process ids are reused, so an earlier run that ended abruptly may have left a folder of the
    // same name.
    QDir(processRoot()).removeRecursively();
    makeFolder(processRoot(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    processScratch() = std::make_unique<ScratchFolders>(QStringLiteral("process"));
}

void cleanupTestProcess()
{
    // The set goes first because its runtime folder lies below /tmp, outside the root removed
    // next.
    processScratch().reset();
    QDir(processRoot()).removeRecursively();
}

void prepararEntornoBenchmark(const char *fuente, const char *build)
{
    // Built from the `build` argument, even if VENNICK_BUILD_DIR is already set to another folder:
    // "/b" gives "/b/test-scratch". Call this before initTestProcess(), whose scratchBase() reads
    // the variable.
    const QByteArray scratch = QByteArray(build) + "/test-scratch";
    for (const auto &[nombre, valor] : { std::pair { "VENNICK_SOURCE_DIR", QByteArray(fuente) },
                                         std::pair { "VENNICK_BUILD_DIR", QByteArray(build) },
                                         std::pair { "VENNICK_TEST_SCRATCH", scratch } }) {
        if (qEnvironmentVariableIsEmpty(nombre))
            qputenv(nombre, valor);
    }
}

} // namespace testsupport
