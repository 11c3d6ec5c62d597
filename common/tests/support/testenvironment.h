#pragma once

#include "common/tests/support/avisoshilos.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QtTest/QTest>

#include <memory>
#include <type_traits>

namespace testsupport {

// Fresh folders for one test: a home, a data root, an installation folder and
// a config folder below the build tree (a disk file system, not a tmpfs),
// and a runtime folder of mode 0700 made below /tmp, short wherever the build
// tree lies. While the object lives, HOME, VENNICK_DATA_ROOT, XDG_CONFIG_HOME
// and XDG_RUNTIME_DIR point into them; all go with the object.
class ScratchFolders
{
public:
    explicit ScratchFolders(const QString &label = QString());
    ~ScratchFolders();
    ScratchFolders(const ScratchFolders &) = delete;
    ScratchFolders &operator=(const ScratchFolders &) = delete;

    QString root() const { return m_root; }
    QString home() const;
    QString dataRoot() const;
    QString installDir() const;
    QString configDir() const;
    QString runtimeDir() const;

private:
    QString m_root;
    QString m_runtime;
    QList<QPair<QByteArray, QByteArray>> m_saved;
};

// Process-wide set-up done by VENNICK_TEST_MAIN before the tests run: the
// program locale pinned to Spanish and a scratch set for the whole executable.
void initTestProcess(const char *testName);
// A benchmark run by hand gets what CTest gives a test: the source and build
// folders and the scratch below the build, each unless already set.
void prepararEntornoBenchmark(const char *fuente, const char *build);
void cleanupTestProcess();

// The folder below which scratch sets are made.
QString scratchBase();

// True when running under CI, where a missing server is a failure.
bool runningInCi();

// Writes bytes to path, making its folder; false when that fails.
bool writeTestFile(const QString &path, const QByteArray &bytes);
// The file's bytes; empty when it cannot be read.
QByteArray readTestFile(const QString &path);

// Tests that paint or show windows run on the offscreen platform unless
// the caller chose another.
inline void preferOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace testsupport

// The main of a test executable on the application class given.
#define VENNICK_TEST_MAIN_OF(Application, TestObject)                                                        \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        if (!std::is_same_v<Application, QCoreApplication>)                                                  \
            testsupport::preferOffscreenPlatform();                                                          \
        Application app(argc, argv);                                                                         \
        testsupport::initTestProcess(#TestObject);                                                           \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        /* as QTest::qExec, with a thread warning failing the test */                                        \
        QTest::qInit(&tc, argc, argv);                                                                       \
        testsupport::vigilarAvisosDeHilos();                                                                 \
        int rc = QTest::qRun();                                                                              \
        QTest::qCleanup();                                                                                   \
        if (testsupport::avisosDeHilosSinFallo() && rc == 0)                                                 \
            rc = 1;                                                                                          \
        testsupport::cleanupTestProcess();                                                                   \
        return rc;                                                                                           \
    }

#define VENNICK_TEST_MAIN(TestObject) VENNICK_TEST_MAIN_OF(QCoreApplication, TestObject)
