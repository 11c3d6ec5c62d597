/*
 * Runs the Python FTP server script as a child process and controls it through its standard input
 * and output. arrancar checks the options, writes the certificate if TLS is on, passes the
 * password as the first input line and waits for a "PUERTO <n>" line in answer. From then on the
 * open input keeps the server alive, and detener closes it to end the server. The command log and
 * the standard error are files in a private temporary folder, which ordenes and registroErrores
 * read afresh at each call.
 */
#include "programs/vennickupdate/tests/support/servidorftp.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace testsupport {

namespace {

constexpr int kEsperaArranqueMs = 15000;
constexpr int kEsperaFinMs = 3000;

// A file that cannot be opened reads as empty text, so a log that was never created looks the same
// as one without lines.
QString leerTexto(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

// The private folder is made here and not in arrancar, so ordenes() and registroErrores() have a
// path to read even before a start.
ServidorFtpPrueba::ServidorFtpPrueba(const QString &carpeta, OpcionesFtp opciones)
    : m_carpeta(carpeta)
    , m_opciones(std::move(opciones))
    , m_privada(std::make_unique<QTemporaryDir>())
{ }

ServidorFtpPrueba::~ServidorFtpPrueba()
{
    detener();
}

QString ServidorFtpPrueba::interprete()
{
    // The system's interpreter holds pyftpdlib and pyOpenSSL; another one
    // earlier in PATH may not.
    const QString sistema = QStringLiteral("/usr/bin/python3");
    return QFileInfo(sistema).isExecutable() ? sistema : QStringLiteral("python3");
}

QString ServidorFtpPrueba::guion()
{
    return QStringLiteral(VENNICK_SERVIDORFTP_GUION);
}

// The cheap checks come first, so a wrong option is reported before a process exists. Every
// failure goes through falla, which sets error when one was given and returns false.
bool ServidorFtpPrueba::arrancar(QString *error)
{
    const auto falla = [error](const QString &texto) {
        if (error)
            *error = texto;
        return false;
    };
    // m_proceso stays set after a server was stopped or gave no valid port, so a further call is
    // refused in those cases too.
    if (m_proceso)
        return falla(QStringLiteral("the FTP server was started already"));
    if (!QFileInfo(m_carpeta).isDir())
        return falla(QStringLiteral("the FTP account's folder %1 does not exist").arg(m_carpeta));
    // The password travels as one line, so a line break inside it would cut it short for the
    // server.
    if (m_opciones.contrasena.contains(QLatin1Char('\n'))
        || m_opciones.contrasena.contains(QLatin1Char('\r')))
        return falla(QStringLiteral("the FTP password must be a single line"));
    if (m_opciones.usuario.isEmpty())
        return falla(QStringLiteral("the FTP account has no user name"));
    if (!m_privada->isValid())
        return falla(QStringLiteral("no private temporary folder: %1").arg(m_privada->errorString()));

    QStringList argumentos { guion(),
                             QStringLiteral("--carpeta"),
                             m_carpeta,
                             QStringLiteral("--usuario"),
                             m_opciones.usuario,
                             QStringLiteral("--segundos"),
                             QString::number(qMax(1, m_opciones.segundosMaximos)),
                             QStringLiteral("--registro"),
                             m_privada->filePath(QStringLiteral("ordenes.txt")) };
    if (m_opciones.tls) {
        if (!m_opciones.certificado)
            return falla(QStringLiteral("FTPS without a certificate"));
        // The key goes only into a file of this process's own folder.
        const QString ruta = m_privada->filePath(QStringLiteral("servidor.pem"));
        QByteArray pem(m_opciones.certificado);
        // Without a line end here the END line of the certificate and the BEGIN line of the key
        // would run together.
        if (!pem.endsWith('\n'))
            pem.append('\n');
        pem.append(pruebatls::kClave);
        QFile f(ruta);
        // NewOnly refuses a file that already exists, and the permissions let only the owner read
        // the key. The flush puts the whole text in the file before the child is started.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || f.write(pem) != pem.size() || !f.flush())
            return falla(QStringLiteral("cannot write the server's certificate to %1").arg(ruta));
        argumentos << QStringLiteral("--certificado") << ruta;
    } else {
        argumentos << QStringLiteral("--sin-tls");
    }
    // 0 is a real limit and is passed on; only a negative value leaves the option out.
    if (m_opciones.cortarTrasBytes >= 0)
        argumentos << QStringLiteral("--cortar") << QString::number(m_opciones.cortarTrasBytes);
    if (m_opciones.rechazarStor)
        argumentos << QStringLiteral("--rechazar-stor");
    if (m_opciones.sinMlsd)
        argumentos << QStringLiteral("--sin-mlsd");

    m_proceso = std::make_unique<QProcess>();
    m_proceso->setProgram(interprete());
    m_proceso->setArguments(argumentos);
    m_proceso->setProcessChannelMode(QProcess::SeparateChannels);
    // With a file there is no pipe to fill up, so the server cannot block on its log while the
    // test is busy elsewhere.
    m_proceso->setStandardErrorFile(m_privada->filePath(QStringLiteral("errores.txt")));
    m_proceso->start(QIODevice::ReadWrite);
    if (!m_proceso->waitForStarted(kEsperaArranqueMs)) {
        const QString por = m_proceso->errorString();
        m_proceso.reset();
        return falla(QStringLiteral("the FTP server (%1) did not start: %2").arg(interprete(), por));
    }

    // One deadline covers both loops: time spent sending the password is taken from the wait for
    // the port. Each wait gets at least 1 ms, even if the deadline passes just after the loop's
    // check.
    const QDeadlineTimer plazo(kEsperaArranqueMs);
    // The password's one line; standard input stays open, and its end ends
    // the server.
    m_proceso->write(m_opciones.contrasena.toUtf8() + '\n');
    while (m_proceso->bytesToWrite() > 0 && !plazo.hasExpired()) {
        if (!m_proceso->waitForBytesWritten(int(qMax<qint64>(1, plazo.remainingTime()))))
            break;
    }
    while (!m_proceso->canReadLine() && !plazo.hasExpired()) {
        if (!m_proceso->waitForReadyRead(int(qMax<qint64>(1, plazo.remainingTime()))))
            break;
    }
    const QByteArray linea = m_proceso->canReadLine() ? m_proceso->readLine().trimmed() : QByteArray();
    bool numero = false;
    // "PUERTO 2121" has its number from position 7 on, which gives 2121. The range is checked
    // before the cast to quint16, where 65536 would turn into 0.
    const uint puerto = linea.startsWith("PUERTO ") ? linea.mid(7).toUInt(&numero) : 0;
    if (!numero || puerto == 0 || puerto > 65535) {
        // The state is read before detener(), which ends the process and would make each case look
        // like a server that ended by itself.
        const bool acabo = m_proceso->state() == QProcess::NotRunning;
        detener();
        const QString que = acabo ? QStringLiteral("ended before it listened")
            : linea.isEmpty()
            ? QStringLiteral("did not tell its port within %1 s").arg(kEsperaArranqueMs / 1000)
            : QStringLiteral("wrote \"%1\" in place of its port").arg(QString::fromUtf8(linea));
        return falla(QStringLiteral("the FTP server %1; its log: %2").arg(que, registroErrores().trimmed()));
    }
    m_puerto = quint16(puerto);
    // Nothing more comes on standard output, and nobody reads it any more.
    m_proceso->closeReadChannel(QProcess::StandardOutput);
    return true;
}

// The object is returned even when the start failed, so that the test can read its log. Callers
// have to check puerto() != 0, not the pointer.
std::unique_ptr<ServidorFtpPrueba> ServidorFtpPrueba::enMarcha(const QString &carpeta, OpcionesFtp opciones)
{
    auto s = std::make_unique<ServidorFtpPrueba>(carpeta, std::move(opciones));
    QString error;
    if (!s->arrancar(&error))
        qWarning("%s", qPrintable(error));
    return s;
}

// May be called again, as the destructor does: a process that is not running returns true at once.
// False means the server outlived the 3 s and was killed. m_puerto keeps its value after the stop.
bool ServidorFtpPrueba::detener()
{
    if (!m_proceso || m_proceso->state() == QProcess::NotRunning)
        return true;
    m_proceso->closeWriteChannel();
    if (m_proceso->waitForFinished(kEsperaFinMs))
        return true;
    m_proceso->kill();
    m_proceso->waitForFinished(kEsperaFinMs);
    return false;
}

QString ServidorFtpPrueba::hostPuerto() const
{
    return QStringLiteral("127.0.0.1:") + QString::number(m_puerto);
}

quint16 ServidorFtpPrueba::puerto() const
{
    return m_puerto;
}

QString ServidorFtpPrueba::carpeta() const
{
    return m_carpeta;
}

qint64 ServidorFtpPrueba::idProceso() const
{
    return m_proceso && m_proceso->state() != QProcess::NotRunning ? m_proceso->processId() : 0;
}

// "LIST\nRET" gives only "LIST". An empty log splits into one empty string, so removeLast() always
// has something to remove.
QStringList ServidorFtpPrueba::ordenes() const
{
    QStringList lineas
        = leerTexto(m_privada->filePath(QStringLiteral("ordenes.txt"))).split(QLatin1Char('\n'));
    // The last line is whole only once its line end is there.
    lineas.removeLast();
    return lineas;
}

QString ServidorFtpPrueba::registroErrores() const
{
    return leerTexto(m_privada->filePath(QStringLiteral("errores.txt")));
}

} // namespace testsupport
