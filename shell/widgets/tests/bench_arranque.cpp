// Start-up time of the three analysis programs: from the launch to their
// main window first painted, on a scratch data root that the installation
// step prepared: the first start (a data root no program has seen) and warm
// starts after it. The programs log that moment, with the moments of the
// start-up's steps, through the category vennick.shell.startup.timing
// (debug messages, off unless enabled as here). How long the program's splash
// process still runs after that paint is watched from here in /proc. Each program is ended by
// SIGTERM once its main window is up, and what it leaves running is counted
// and ended here: the benchmark adopts the orphans of the programs it starts,
// so a splash left behind is found and reported, never left for a minute.
// Runs offscreen unless DISPLAY is set. Built, not run by CTest.
//
//   bench_arranque [warm starts per program, 5 by default]
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <sys/prctl.h>
#include <sys/wait.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Programa
{
    const char *nombre;
    const char *ejecutable;
};

constexpr Programa programas[] = {
    { "halvex", VENNICK_HALVEX },
    { "merovane", VENNICK_MEROVANE },
    { "quintara", VENNICK_QUINTARA },
};

constexpr int EsperaMaximaMs = 60000;

QProcessEnvironment entorno(const QString &raiz)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("VENNICK_DATA_ROOT"), raiz + QStringLiteral("/datos"));
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), raiz + QStringLiteral("/config"));
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), raiz + QStringLiteral("/run"));
    e.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vennick.shell.startup.timing.debug=true"));
    if (!e.contains(QStringLiteral("DISPLAY")) && !e.contains(QStringLiteral("QT_QPA_PLATFORM")))
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return e;
}

bool instalar(const QString &raiz)
{
    QDir().mkpath(raiz + QStringLiteral("/run"));
    QFile::setPermissions(raiz + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess p;
    p.setProcessEnvironment(entorno(raiz));
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(VENNICK_INSTALL),
            { QStringLiteral("--installdir"), QStringLiteral(VENNICK_INSTALLATION),
              QStringLiteral("--dataroot"), raiz + QStringLiteral("/datos") });
    p.readAllStandardOutput();
    return p.waitForFinished(EsperaMaximaMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One start: the milliseconds from the launch to the main window painted
// (negative when it never came), how long the splash process was still
// there after that (negative: gone before), the steps it logged on the way,
// and how many processes the program left running once it had ended.
struct Arranque
{
    double ms = -1;
    double splashTrasVentana = 0;
    QStringList pasos;
    int dejados = 0;
};

// The splash processes that the program padre started and that still run.
int splashesDe(qint64 padre)
{
    int n = 0;
    const QStringList entradas = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entrada : entradas) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entrada));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray linea = stat.readAll();
        const QList<QByteArray> campos = linea.mid(linea.lastIndexOf(')') + 2).split(' ');
        if (campos.size() >= 2 && campos.at(0) != "Z" && campos.at(1).toLongLong() == padre
            && linea.contains("(splash)"))
            ++n;
    }
    return n;
}

// The processes whose parent is this one (adopted orphans included) and
// that are not the ones listed; zombies are reaped on the way.
std::vector<pid_t> hijosAdoptados()
{
    std::vector<pid_t> hijos;
    const QStringList entradas = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entrada : entradas) {
        bool numero = false;
        const pid_t pid = pid_t(entrada.toInt(&numero));
        if (!numero)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray linea = stat.readAll();
        const QList<QByteArray> campos = linea.mid(linea.lastIndexOf(')') + 2).split(' ');
        if (campos.size() < 2 || campos.at(1).toInt() != int(::getpid()))
            continue;
        if (campos.at(0) == "Z")
            ::waitpid(pid, nullptr, WNOHANG);
        else
            hijos.push_back(pid);
    }
    return hijos;
}

// Waits a little for the orphans of an ended program to go, then ends the
// rest; how many were still running after that wait.
int acabarDejados()
{
    QElapsedTimer reloj;
    reloj.start();
    std::vector<pid_t> quedan = hijosAdoptados();
    while (!quedan.empty() && reloj.elapsed() < 2000) {
        QThread::msleep(50);
        quedan = hijosAdoptados();
    }
    for (const pid_t pid : quedan) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return int(quedan.size());
}

Arranque arrancar(const Programa &programa, const QString &raiz)
{
    Arranque a;
    QProcess p;
    p.setProcessEnvironment(entorno(raiz));
    p.setWorkingDirectory(raiz);
    p.setStandardOutputFile(QProcess::nullDevice());
    static const QRegularExpression linea(QStringLiteral("startup timing: (.*) at (\\d+)$"));
    QByteArray pendiente;
    const qint64 lanzado = QDateTime::currentMSecsSinceEpoch();
    p.start(QString::fromUtf8(programa.ejecutable), {});
    QElapsedTimer reloj;
    reloj.start();
    bool visto = false;
    qint64 ultimoSplash = -1;
    while (!visto && reloj.elapsed() < EsperaMaximaMs && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(5);
        if (splashesDe(p.processId()) > 0)
            ultimoSplash = QDateTime::currentMSecsSinceEpoch();
        pendiente += p.readAllStandardError();
        qsizetype fin;
        while ((fin = pendiente.indexOf('\n')) >= 0) {
            const QString texto = QString::fromUtf8(pendiente.left(fin)).trimmed();
            pendiente.remove(0, fin + 1);
            const QRegularExpressionMatch m = linea.match(texto);
            if (!m.hasMatch())
                continue;
            const double ms = double(m.captured(2).toLongLong() - lanzado);
            a.pasos << QStringLiteral("%1 %2").arg(ms, 7, 'f', 0).arg(m.captured(1));
            if (m.captured(1) == u"main window painted") {
                a.ms = ms;
                visto = true;
            }
        }
    }
    // The splash is watched until it goes, for a few seconds at most.
    while (visto && reloj.elapsed() < 5000 && splashesDe(p.processId()) > 0) {
        ultimoSplash = QDateTime::currentMSecsSinceEpoch();
        QThread::msleep(5);
    }
    if (visto && ultimoSplash >= 0)
        a.splashTrasVentana = double(ultimoSplash - lanzado) - a.ms;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    a.dejados = acabarDejados();
    return a;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The orphans of the programs started here become children of this
    // process, where they are found and ended.
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::fprintf(stderr, "cannot adopt the programs' orphans\n");
        return 1;
    }
    const int veces = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    int salida = 0;
    for (const Programa &programa : programas) {
        QTemporaryDir raiz;
        if (!raiz.isValid() || !instalar(raiz.path())) {
            std::fprintf(stderr, "%s: the installation step failed\n", programa.nombre);
            return 1;
        }
        const Arranque primero = arrancar(programa, raiz.path());
        std::vector<double> calientes;
        std::vector<double> splash { primero.splashTrasVentana };
        Arranque ultimo;
        int dejados = primero.dejados;
        for (int i = 0; i < veces; ++i) {
            ultimo = arrancar(programa, raiz.path());
            calientes.push_back(ultimo.ms);
            splash.push_back(ultimo.splashTrasVentana);
            dejados += ultimo.dejados;
        }
        const bool bien = primero.ms >= 0
            && std::all_of(calientes.begin(), calientes.end(), [](double ms) { return ms >= 0; });
        if (!bien || dejados > 0)
            salida = 1;
        std::printf("%s: first start %.0f ms; warm start median %.0f ms (min %.0f, max %.0f, %d starts)%s\n",
                    programa.nombre, primero.ms, mediana(calientes),
                    *std::min_element(calientes.begin(), calientes.end()),
                    *std::max_element(calientes.begin(), calientes.end()), veces,
                    bien ? "" : " - a main window never came");
        std::printf("  splash still running after the main window painted: median %.0f ms, max %.0f ms "
                    "(0 or less: gone before)\n",
                    mediana(splash), *std::max_element(splash.begin(), splash.end()));
        std::printf("  processes left running by the ended program: %d (ended here)\n", dejados);
        std::printf("  steps of the first start (ms from launch):\n");
        for (const QString &paso : primero.pasos)
            std::printf("    %s\n", qPrintable(paso));
        std::printf("  steps of the last warm start:\n");
        for (const QString &paso : ultimo.pasos)
            std::printf("    %s\n", qPrintable(paso));
    }
    return salida;
}
