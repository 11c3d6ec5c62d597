// Start-up time of the three analysis programs: from the launch to their
// main window first painted, on a scratch data root that the installation
// step prepared: the first start (a data root no program has seen) and warm
// starts after it. The programs log that moment, with the moments of the
// start-up's steps, through the category vennick.shell.startup.timing
// (debug messages, off unless enabled as here). Each program is ended once
// its main window is up. Runs offscreen unless DISPLAY is set. Built, not
// run by CTest.
//
//   bench_arranque [warm starts per program, 5 by default]
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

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
// (negative when it never came), and the steps it logged on the way.
struct Arranque
{
    double ms = -1;
    QStringList pasos;
};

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
    while (!visto && reloj.elapsed() < EsperaMaximaMs && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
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
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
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
        Arranque ultimo;
        for (int i = 0; i < veces; ++i) {
            ultimo = arrancar(programa, raiz.path());
            calientes.push_back(ultimo.ms);
        }
        const bool bien = primero.ms >= 0
            && std::all_of(calientes.begin(), calientes.end(), [](double ms) { return ms >= 0; });
        if (!bien)
            salida = 1;
        std::printf("%s: first start %.0f ms; warm start median %.0f ms (min %.0f, max %.0f, %d starts)%s\n",
                    programa.nombre, primero.ms, mediana(calientes),
                    *std::min_element(calientes.begin(), calientes.end()),
                    *std::max_element(calientes.begin(), calientes.end()), veces,
                    bien ? "" : " - a main window never came");
        std::printf("  steps of the first start (ms from launch):\n");
        for (const QString &paso : primero.pasos)
            std::printf("    %s\n", qPrintable(paso));
        std::printf("  steps of the last warm start:\n");
        for (const QString &paso : ultimo.pasos)
            std::printf("    %s\n", qPrintable(paso));
    }
    return salida;
}
