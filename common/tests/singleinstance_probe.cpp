// A small program that the process tests start: the start-up steps of a
// program of the suite around the single-instance channel, and a few plain
// behaviours (write the arguments, wait for a file).
#include "common/omiprograma.h"
#include "common/singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool writeLines(const QString &path, const QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(lines.join(u'\n').toUtf8() + '\n');
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);

    // instance <program> <title>: as the start-up code, ask first whether a
    // copy runs (and end when it does), else become the first copy.
    if (mode == QLatin1String("instance") && args.size() == 3) {
        common::OMiPrograma programa;
        if (programa.MaximizarVentana(args[2], true)) {
            say("ending");
            programa.KillPrograma();
            return 4; // not reached
        }
        common::SingleInstance channel(args[1]);
        if (!channel.start()) {
            say("locked");
            return 3;
        }
        channel.registerTitle(args[2]);
        QObject::connect(&channel, &common::SingleInstance::showRequested,
                         [](bool maximised) { say(maximised ? "show 1" : "show 0"); });
        // The starter closes our input to end us the normal way.
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
            char buffer[256];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                input.setEnabled(false);
                QCoreApplication::quit();
            }
        });
        say(channel.isListening() ? "ready" : "not listening");
        return app.exec();
    }

    // args <file> [arguments...]: the working folder, then each argument.
    if (mode == QLatin1String("args") && args.size() >= 2)
        return writeLines(args[1], QStringList { QDir::currentPath() } + args.mid(2)) ? 0 : 1;

    // wait-then-write <trigger> <out>: waits (at most 60 s) until the trigger
    // file exists, then writes the out file.
    if (mode == QLatin1String("wait-then-write") && args.size() == 3) {
        for (int i = 0; i < 3000 && !QFileInfo::exists(args[1]); ++i)
            QThread::msleep(20);
        return writeLines(args[2], { QStringLiteral("done") }) ? 0 : 1;
    }

    std::fputs("usage: singleinstance_probe instance|args|wait-then-write ...\n", stderr);
    return 2;
}
