/*
 * Keeps a Python helper and its office ready, sends it conversions as lines on its input and reads
 * one-line answers from its output. iniciar writes the script and starts it; the first line,
 * "listo", moves the state from Arrancando to Listo, read by leer on a signal or from
 * esperarListo. After that convertir reads the answers itself through esperarLinea, and m_ocupado
 * keeps leer away from them. Both readers share m_pendiente, which holds bytes not yet made into a
 * line. parar undoes everything iniciar made, and must run before a new start.
 */
#include "report/conversorresidente.h"

#include "common/procesos.h"
#include "report/conversor.h"
#include "report/guardarinforme.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

namespace report {

namespace {

// The helper: starts the office on the profile and pipe it is given, answers
// "listo" once connected and its filters are loaded, then one line per request ("entrada\tsalida\tformato"):
// "hecho" or "error <why>". At the end of its input it closes the office.
const char kGuion[] = R"PY(import os, subprocess, sys, time
try:
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.connection import NoConnectException
except Exception as e:
    print("error sin el puente UNO de Python: %s" % e, flush=True)
    sys.exit(2)

soffice, perfil, tubo = sys.argv[1:4]
cadena = "pipe,name=%s;urp;StarOffice.ComponentContext" % tubo
office = subprocess.Popen([soffice, "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
                           "--nolockcheck", "-env:UserInstallation=" + perfil, "--accept=" + cadena],
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

def cerrar():
    try:
        office.wait(5)
    except Exception:
        office.kill()

local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
contexto = None
limite = time.monotonic() + 50
while contexto is None:
    if office.poll() is not None:
        print("error el conversor terminó al arrancar", flush=True)
        sys.exit(3)
    try:
        contexto = resolver.resolve("uno:" + cadena)
    except NoConnectException:
        if time.monotonic() > limite:
            office.kill()
            print("error el conversor no respondió", flush=True)
            sys.exit(4)
        time.sleep(0.1)
escritorio = contexto.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", contexto)

def propiedad(nombre, valor):
    p = PropertyValue()
    p.Name = nombre
    p.Value = valor
    return p

filtros = {"rtf": "Rich Text Format", "doc": "MS Word 97"}

def convertir(entrada, salida, formato):
    # The document alone, without a frame or a view: nothing lays its pages
    # out, which on a long report took most of the time and is not needed to
    # write RTF or DOC (the reader numbers the pages itself).
    documento = contexto.ServiceManager.createInstanceWithContext("com.sun.star.text.TextDocument", contexto)
    documento.load((propiedad("URL", uno.systemPathToFileUrl(entrada)),
                    propiedad("FilterName", "OpenDocument Text Flat XML")))
    try:
        documento.storeToURL(uno.systemPathToFileUrl(salida), (propiedad("FilterName", filtros[formato]),))
    finally:
        documento.close(True)

# The filters load on their first use: here, on an empty document, so that
# the first save does not wait for them.
vacio = os.path.abspath("vacio.fodt")
with open(vacio, "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document '
            'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" '
            'office:mimetype="application/vnd.oasis.opendocument.text">'
            '<office:body><office:text><text:p/></office:text></office:body></office:document>\n')
for formato in filtros:
    try:
        convertir(vacio, vacio + "." + formato, formato)
    except Exception:
        pass

print("listo", flush=True)
for linea in sys.stdin:
    try:
        entrada, salida, formato = linea.rstrip("\n").split("\t")
        convertir(entrada, salida, formato)
        print("hecho", flush=True)
    except Exception as e:
        print("error " + str(e).replace("\n", " "), flush=True)
try:
    escritorio.terminate()
except Exception:
    pass
cerrar()
)PY";

} // namespace

ConversorResidente::ConversorResidente(QObject *parent)
    : QObject(parent)
{ }

ConversorResidente::~ConversorResidente()
{
    parar();
}

QByteArray ConversorResidente::guion()
{
    return QByteArray(kGuion);
}

QString ConversorResidente::python()
{
    // Debian's python3-uno serves Debian's Python, which a python3 of the
    // user's own on PATH may not be.
    const QString debian = QStringLiteral("/usr/bin/python3");
    if (QFileInfo(debian).isExecutable())
        return debian;
    return common::ToolRun::findProgram(QStringLiteral("python3"));
}

qint64 ConversorResidente::proceso() const
{
    return m_proceso && m_proceso->state() != QProcess::NotRunning ? m_proceso->processId() : 0;
}

// Signals only a real change. A failure that goes through parar is seen as two changes, Parado and
// then Fallido.
void ConversorResidente::ponerEstado(Estado e)
{
    if (m_estado == e)
        return;
    m_estado = e;
    Q_EMIT estadoCambiado(e);
}

void ConversorResidente::iniciar(const QString &soffice, const QString &carpeta)
{
    // A helper that ended by itself still holds m_proceso, so a new start needs parar first.
    if (m_proceso)
        return;
    // Kept for convertir, which starts a fresh helper with the same values after a time-out.
    m_soffice = soffice;
    m_carpetaBase = carpeta;
    const QString py = python();
    if (py.isEmpty() || soffice.isEmpty() || !QDir().mkpath(carpeta)) {
        ponerEstado(Estado::Fallido);
        return;
    }
    // Holds the script, the office's profile and the helper's trial documents, and is deleted with
    // the object. A new folder for each start means a new profile, so no other office can be
    // holding it.
    m_carpeta = std::make_unique<QTemporaryDir>(QDir(carpeta).filePath(QStringLiteral("residente-XXXXXX")));
    if (!m_carpeta->isValid()
        || !QFile::setPermissions(m_carpeta->path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || !guardarBytes(m_carpeta->filePath(QStringLiteral("conversor.py")), guion())) {
        m_carpeta.reset();
        ponerEstado(Estado::Fallido);
        return;
    }
    const QString perfil = QUrl::fromLocalFile(m_carpeta->filePath(QStringLiteral("perfil"))).toString();
    // The process id and 64 random bits, padded to 16 hex digits, keep pipe names apart: process
    // 4321 with the value 255 gives vennick_4321_00000000000000ff.
    const QString tubo = QStringLiteral("vennick_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    m_proceso = std::make_unique<QProcess>();
    m_proceso->setProgram(py);
    m_proceso->setArguments({ m_carpeta->filePath(QStringLiteral("conversor.py")), soffice, perfil, tubo });
    m_proceso->setWorkingDirectory(m_carpeta->path());
    // Standard output carries the answers, one per line; a Python warning mixed into it would be
    // read as an answer.
    m_proceso->setProcessChannelMode(QProcess::SeparateChannels);
    m_proceso->setStandardErrorFile(QProcess::nullDevice());
    connect(m_proceso.get(), &QProcess::readyReadStandardOutput, this, &ConversorResidente::leer);
    // Catches a helper that ends unasked. parar disconnects this before it ends the process, so a
    // wanted stop is not taken for a failure.
    connect(m_proceso.get(), &QProcess::finished, this, [this] {
        if (m_estado != Estado::Parado)
            ponerEstado(Estado::Fallido);
    });
    // A session of its own: its process group holds the office it starts.
    m_proceso->setChildProcessModifier([] { ::setsid(); });
    // Bytes left by an earlier helper would otherwise be read as the first answer of this one.
    m_pendiente.clear();
    // Set before the start because leer ignores output in any other state.
    ponerEstado(Estado::Arrancando);
    m_proceso->start();
    // Waits only for the Python process to exist, not for the office; that is ready later, when
    // "listo" arrives.
    if (!m_proceso->waitForStarted(5000)) {
        m_proceso.reset();
        m_carpeta.reset();
        ponerEstado(Estado::Fallido);
        return;
    }
    // After setsid the helper leads its own group, so its process id names the group that matar
    // ends.
    m_grupo = m_proceso->processId();
}

void ConversorResidente::matar()
{
    common::matarGrupoProcesos(m_grupo);
    m_grupo = 0;
}

void ConversorResidente::leer()
{
    // Answers to a conversion are read by convertir itself.
    if (m_ocupado || !m_proceso || m_estado != Estado::Arrancando)
        return;
    // A line may come in pieces: "lis" alone has no line end and stays in m_pendiente, and "to"
    // with its line end completes it on the next call.
    m_pendiente += m_proceso->readAllStandardOutput();
    const qsizetype fin = m_pendiente.indexOf('\n');
    if (fin < 0)
        return;
    const QByteArray linea = m_pendiente.left(fin).trimmed();
    m_pendiente.remove(0, fin + 1);
    if (linea == "listo")
        ponerEstado(Estado::Listo);
    else {
        // Any other first line means the start failed, such as the helper's "error" when the UNO
        // bridge is missing. parar leaves Parado, so Fallido is set after it.
        parar();
        ponerEstado(Estado::Fallido);
    }
}

void ConversorResidente::parar()
{
    const Estado antes = m_estado;
    // Set directly and not through ponerEstado, so that the signal waits until the process and
    // folder are gone and a listener finds everything stopped.
    m_estado = Estado::Parado;
    if (m_proceso) {
        m_proceso->disconnect(this);
        // The end of its input closes the office.
        if (m_proceso->state() != QProcess::NotRunning)
            m_proceso->closeWriteChannel();
        // The helper gives its office 5 s to close before killing it; 8 s here leave it room to do
        // so.
        terminarProceso(*m_proceso, 8000);
        m_proceso.reset();
    }
    // Whatever of its group outlived it (an office the helper could not close).
    matar();
    // Last, because the office's profile lies in this folder and is in use until its processes
    // have ended.
    m_carpeta.reset();
    if (antes != Estado::Parado)
        Q_EMIT estadoCambiado(Estado::Parado);
}

bool ConversorResidente::esperarListo(int limiteMs, bool procesarEventos)
{
    QElapsedTimer t;
    t.start();
    // Ends as soon as leer or the finished handler changes the state, whether to ready or failed.
    while (m_estado == Estado::Arrancando && t.elapsed() < limiteMs) {
        if (procesarEventos)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (m_proceso && m_estado == Estado::Arrancando) {
            // waitForReadyRead takes in output even when no event loop runs. Calling leer again
            // after its signal does no harm: it returns at once when the state is no longer
            // Arrancando.
            m_proceso->waitForReadyRead(50);
            leer();
        }
    }
    // Out of time while still starting: it is marked as failed, so the next save does not wait for
    // it again.
    if (m_estado == Estado::Arrancando) {
        parar();
        ponerEstado(Estado::Fallido);
    }
    return m_estado == Estado::Listo;
}

// False means either that the time ran out or that the helper ended; convertir tells them apart by
// the state of the process.
bool ConversorResidente::esperarLinea(int limiteMs, bool procesarEventos, QByteArray *linea)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limiteMs) {
        if (!m_proceso || m_proceso->state() == QProcess::NotRunning)
            break;
        m_pendiente += m_proceso->readAllStandardOutput();
        const qsizetype fin = m_pendiente.indexOf('\n');
        if (fin >= 0) {
            *linea = m_pendiente.left(fin).trimmed();
            // Only the line and its end are taken; what follows stays for the next call.
            m_pendiente.remove(0, fin + 1);
            return true;
        }
        if (procesarEventos)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Short waits of 20 ms keep the window responsive when events are run; otherwise 100 ms
        // means fewer rounds.
        m_proceso->waitForReadyRead(procesarEventos ? 20 : 100);
    }
    return false;
}

bool ConversorResidente::convertir(const QString &entrada, const QString &salida, const QString &formato,
                                   int limiteMs, bool procesarEventos, QString *detalle)
{
    // Always gives false, so that a return can store the reason and report the failure in one
    // step.
    auto fallo = [&](const QString &por) {
        if (detalle)
            *detalle = por;
        return false;
    };
    // Events run during the wait can lead back here; m_ocupado refuses a second request while the
    // first has no answer.
    if (m_estado != Estado::Listo || m_ocupado || !m_proceso)
        return fallo(QStringLiteral("el conversor residente no está listo"));
    // Tab and line end are the separators of the request: a path with a tab would give the helper
    // four fields instead of three, and one with a line end two requests.
    for (const QString &r : { entrada, salida, formato }) {
        if (r.contains(u'\t') || r.contains(u'\n'))
            return fallo(QStringLiteral("nombre de fichero no admitido"));
    }
    m_agotado = false;
    m_ocupado = true;
    m_proceso->write((entrada + u'\t' + salida + u'\t' + formato + u'\n').toUtf8());
    QByteArray linea;
    const bool respondio = esperarLinea(limiteMs, procesarEventos, &linea);
    m_ocupado = false;
    if (!respondio && m_proceso && m_proceso->state() != QProcess::NotRunning) {
        // Stuck: the helper and its office end at once, and a fresh one
        // starts for the next conversion.
        m_agotado = true;
        // Before parar, which would otherwise give the stuck helper up to 8 s to end by itself.
        matar();
        parar();
        // Returns once the helper's process has started, leaving the state at Arrancando; the next
        // conversion waits for it in esperarListo.
        iniciar(m_soffice, m_carpetaBase);
        return fallo(QStringLiteral("el conversor no respondió a tiempo"));
    }
    if (!respondio) {
        // Gone: it is not trusted again.
        parar();
        ponerEstado(Estado::Fallido);
        return fallo(QStringLiteral("el conversor residente no respondió"));
    }
    // The helper's whole line, "error" included, becomes the detail.
    if (linea != "hecho") {
        parar();
        ponerEstado(Estado::Fallido);
        return fallo(QString::fromUtf8(linea));
    }
    // "hecho" alone is not enough: size() is 0 for a missing file as well as for an empty one, and
    // both count as failure.
    return QFileInfo(salida).size() > 0 || fallo(QStringLiteral("el conversor no escribió el fichero"));
}

} // namespace report
