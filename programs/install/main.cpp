// The per-user installation step: run by `make run` and by `cmake --install`.
#include "common/dataroot.h"
#include "shell/installstep.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

// The exit code tells the calling build step what happened: 0 when the step succeeded, 1 when it
// ran and failed, 2 when --installdir was not given and nothing was attempted.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vennick-install"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes each analysis program's settings below the data root; keeps existing values."));
    parser.addHelpOption();
    const QCommandLineOption installDir(QStringLiteral("installdir"),
                                        QStringLiteral("Installation folder of the suite."),
                                        QStringLiteral("folder"));
    const QCommandLineOption dataRoot(QStringLiteral("dataroot"),
                                      QStringLiteral("Data root (default: $HOME/VennickData)."),
                                      QStringLiteral("folder"));
    parser.addOption(installDir);
    parser.addOption(dataRoot);
    // For --help or an unknown option, process() ends the program itself, so the lines below see a
    // well-formed command line.
    parser.process(app);

    QTextStream err(stderr);
    if (!parser.isSet(installDir)) {
        err << "vennick-install: --installdir is required\n";
        return 2;
    }
    // A relative folder is taken from the current directory: "suite" given in /opt becomes
    // /opt/suite.
    const QString installation = QDir(parser.value(installDir)).absolutePath();
    const QString root
        = parser.isSet(dataRoot) ? QDir(parser.value(dataRoot)).absolutePath() : common::defaultDataRoot();

    shell::InstallStep step(installation, root);
    const bool ok = step.run();
    QTextStream out(stdout);
    // The files written are listed even when the step failed, on standard output, apart from the
    // errors on standard error.
    for (const QString &file : step.written())
        out << "vennick-install: wrote " << file << '\n';
    for (const QString &e : step.errors())
        err << "vennick-install: " << e << '\n';
    return ok ? 0 : 1;
}
