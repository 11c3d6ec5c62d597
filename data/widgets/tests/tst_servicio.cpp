// The server control window over a scripted database object: the diagnosis
// tables, start, stop and their refusals, show and hide of the console, the
// window's forms, the failure box of the periodic check shown once, the
// help page, "Cerrar Programa " and one window at a time.
#include "common/messagerecorder.h"
#include "common/sessioninfo.h"
#include "common/tests/support/scopedprogramcontext.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/ayudafrm.h"
#include "data/controlservidor.h"
#include "data/widgets/servicio.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <stdexcept>

using common::MessageIcon;
using data::Servicio;

namespace {

// The database object as a script: every answer set by the test, every call
// noted.
class Guion final : public data::ControlServidor
{
public:
    // Decides how setEstadoServidor stores a code, and so which computer the window believes it
    // runs on: true for the server, false for a client.
    bool soy = true;
    bool mysql = false;
    bool access = false;
    QString servidor = QStringLiteral("srv");
    QString base = QStringLiteral("vennick");
    QString error;
    // The code last stored. Tests also assign it directly, which skips the plus 8 that
    // setEstadoServidor adds on a client.
    qint32 estado = 0;
    bool eventos = true;
    bool errorFlag = false;
    // The process test's answer.
    bool corre = true;
    // The code a connection attempt stores (as given: plus 8 on a client).
    qint32 codigoIntento = 7;
    // The database object's failure box at each attempt.
    QString cajaFallo;
    // Start and stop change the process test's answer.
    bool arranca = true;
    // When false, ServidorBaseDatos_Apagar leaves corre true and still answers true, which scripts
    // a process that outlives the stop.
    bool para = true;
    // One answer shared by MostrarVentanaServidor and OcultarVentanaServidor.
    bool consola = true;
    // When not empty, KillPrograma throws with this text before it notes the call, so llamadas
    // gets no "Kill" for a failed attempt.
    QString falloKill;
    // Runs inside ServidorBaseDatos_Iniciar before corre changes, so a test can hold the start
    // open while the window waits for it.
    std::function<void()> alIniciar;
    // One time limit per connection attempt, so its size also counts the attempts.
    QList<int> tiempos;
    // The value of eventos seen inside each attempt, in step with tiempos. It shows whether the
    // events were off at that moment, which the final value of eventos can't tell.
    QList<bool> eventosEnIntento;
    // Calls in the order they came. The process test and the connection attempts are not noted
    // here, so a test can compare the whole list without counting diagnoses.
    QStringList llamadas;
    QString raiz;

    bool SoyServidor() const override { return soy; }
    bool MySQL() const override { return mysql; }
    bool Access() const override { return access; }
    QString BaseDatos_Servidor() const override { return servidor; }
    QString BaseDatos_NombreBaseDatos() const override { return base; }
    QString ErrorString() const override { return error; }
    qint32 EstadoServidor() const override { return estado; }
    // The same code is stored differently on the two kinds of computer: 8 stays 8 on the server
    // and becomes 16 on a client.
    void setEstadoServidor(qint32 codigo) override { estado = soy ? codigo : codigo + 8; }
    void setEventos(bool e) override { eventos = e; }
    void setError(bool e) override { errorFlag = e; }
    // More than a query: it overwrites estado. With corre true it stores 7 on the server and 15 on
    // a client; with corre false, 2 or 10.
    bool ServidorBaseDatos_Iniciado() override
    {
        setEstadoServidor(corre ? 7 : 2);
        return corre;
    }
    // Answers corre as it stands after the hook. With arranca false nothing changes, so a stopped
    // server stays stopped and the answer is false.
    bool ServidorBaseDatos_Iniciar(int ver) override
    {
        llamadas << QStringLiteral("Iniciar(%1)").arg(ver);
        if (alIniciar)
            alIniciar();
        if (arranca)
            corre = true;
        return corre;
    }
    // The answer is true even when the process still runs. A caller learns the real outcome only
    // by asking ServidorBaseDatos_Iniciado afterwards.
    bool ServidorBaseDatos_Apagar() override
    {
        llamadas << QStringLiteral("Apagar");
        if (para)
            corre = false;
        return true;
    }
    void ConexionPersistenteCerrar() override { llamadas << QStringLiteral("Cerrar"); }
    // Assigns estado without the setter, so a client test must script the code already raised: 15
    // for a working connection, not 7. The code is stored before the box is raised.
    void ConexionPersistenteCrear(int TimeOut) override
    {
        tiempos << TimeOut;
        eventosEnIntento << eventos;
        estado = codigoIntento;
        // Goes through common::msgBox and so reaches whichever message service is installed at
        // that moment. This lets a temporary filter hold the box back before it gets to the
        // recorder.
        if (!cajaFallo.isEmpty())
            common::msgBox(cajaFallo, common::vbOKOnly);
    }
    bool MostrarVentanaServidor() override
    {
        llamadas << QStringLiteral("Mostrar");
        return consola;
    }
    bool OcultarVentanaServidor() override
    {
        llamadas << QStringLiteral("Ocultar");
        return consola;
    }
    QString LocalPath() const override { return raiz; }
    // The throw comes first, so a noted "Kill" means that the call went through.
    void KillPrograma() override
    {
        if (!falloKill.isEmpty())
            throw std::runtime_error(falloKill.toStdString());
        llamadas << QStringLiteral("Kill");
    }
};

// The signed-in state and the administrator flag are independent, so a test can script the flag
// without a user and see which refusal comes first.
class Sesion final : public common::SessionInfo
{
public:
    bool dentro = true;
    bool admin = true;
    bool isSignedIn() const override { return dentro; }
    bool isAdministrator() const override { return admin; }
    qint64 userId() const override { return dentro ? 1 : 0; }
    QString userName() const override { return QStringLiteral("ana"); }
};

// What each test needs around a window. It is declared before the window, so the window is
// destroyed first and the script, the session and the handler's target outlive it.
struct Entorno
{
    Guion guion;
    Sesion sesion;
    common::MessageRecorder mensajes;
    // The message service found at construction, put back by the destructor so that one test's
    // recorder never serves the next.
    common::MessageService *previo = nullptr;
    QStringList perdidas;

    Entorno() { previo = common::setMessageService(&mensajes); }
    // The body runs before the members are destroyed, so the global service stops pointing at
    // mensajes while the recorder still exists.
    ~Entorno() { common::setMessageService(previo); }
    // The handler keeps this pointer, so the object must stay where it is for as long as a window
    // holds the handler.
    Servicio::ConexionPerdida manejador()
    {
        return [this](const QString &texto) {
            perdidas << texto;
        };
    }
};

// Finds a control by its object name at any depth. A missing one ends the whole test program
// through qFatal, because QVERIFY can't be used in a function that returns a value; callers may
// therefore dereference the result unchecked.
template<typename T> T *hijo(const Servicio &w, const char *nombre)
{
    T *c = w.findChild<T *>(QString::fromLatin1(nombre));
    if (!c)
        qFatal("no control %s", nombre);
    return c;
}

QString frase(const Servicio &w)
{
    return hijo<QLabel>(w, "Label1")->text();
}

// Asks isHidden and not isVisible, because most tests never show the window. A child of an unshown
// window reports isVisible false even when nobody hid it, while isHidden tells only whether the
// control itself was hidden.
bool visible(const Servicio &w, const char *nombre)
{
    return !hijo<QWidget>(w, nombre)->isHidden();
}

// The controls of the lower row that do not lie whole inside the window or
// whose caption does not fit them.
QStringList filaCortada(const Servicio &w)
{
    // Collects names instead of a yes or no, so a failed comparison with the empty list prints
    // which controls are cut.
    QStringList cortados;
    for (const char *nombre :
         { "ver", "Command10", "Command7", "Command8", "Command9", "CerrarPrograma" }) {
        // May be null: Command9 exists in only one of the two forms, so an absent control is
        // passed over and not counted as cut.
        auto *c = w.findChild<QAbstractButton *>(QString::fromLatin1(nombre));
        if (!c)
            continue;
        // A control's geometry is in its parent's coordinates, so comparing it with the window's
        // own rectangle holds for controls laid directly on the window.
        const bool dentro = w.rect().contains(c->geometry());
        // The size hint is the room the style wants for caption and frame, so a hint larger than
        // the actual size in either direction means a clipped caption.
        const bool cabe = c->sizeHint().width() <= c->width() && c->sizeHint().height() <= c->height();
        if (!dentro || !cabe)
            cortados << QString::fromLatin1(nombre);
    }
    return cortados;
}

const QString kCorrecta = QStringLiteral(
    "El Servidor de Base de Datos está Ejecutándose en este equipo y la conexión con él es CORRECTA.");
// Names 'srv', the default server of the script, so a test that changes that name can't compare
// with this text.
const QString kIntentando
    = QStringLiteral("Intentando conectar con el servidor 'srv' para comprobar su estado. Por favor, espere");

} // namespace

// Qt Test runs the private slots in their declared order and feeds a slot from the one with the
// same name plus _data, once per row. Each slot builds its own Entorno, so no state passes from
// one test to the next.
class TestServicio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void diagnostico_data();
    void diagnostico();
    void codigoFueraDeTablaYLetraPequena();
    void iniciar_data();
    void iniciar();
    void iniciarFallido();
    void parar_data();
    void parar();
    void pararEnServidor();
    void formas();
    void formaDelGestorDeConexiones();
    void consola_data();
    void consola();
    void cajaDeFalloUnaVez();
    void ayudaCrearBaseDatos_data();
    void ayudaCrearBaseDatos();
    void ayudaYCerrarPrograma();
    void unaVentanaALaVez();
    void mirar();
};

// Each row scripts one attempt and states the whole look of the window afterwards. The values must
// be streamed in the order of the columns and with their types. Client codes are the server's plus
// 8, so 7, 8, 13, 14 and 15 return as 15, 16, 21, 22 and 23.
void TestServicio::diagnostico_data()
{
    QTest::addColumn<bool>("soy");
    QTest::addColumn<bool>("corre");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("esperada");
    QTest::addColumn<int>("letra");
    QTest::addColumn<bool>("indicador");
    QTest::addColumn<QString>("imagen");
    QTest::addColumn<QString>("ayuda"); // empty: hidden
    QTest::addColumn<QString>("marca");
    // The code left in the database object after the diagnosis. It differs from the attempt's code
    // in two rows: 8 ends as 1 on the server, and 16 ends as 11 on a client.
    QTest::addColumn<int>("guardado");
    // Whether the periodic check goes on afterwards. Only the client row with code 16 expects it
    // to stop.
    QTest::addColumn<bool>("sigueComprobando");
    // The time limit handed to the attempt: 15 in the server rows, 5 in the client rows.
    QTest::addColumn<int>("tiempo"); // 0: no attempt

    const QString hba
        = QStringLiteral("El Servidor de Base de Datos está Ejecutándose en el equipo 'srv', pero no "
                         "admite esta conexión desde este equipo: revise sus reglas de acceso (el archivo "
                         "pg_hba.conf en PostgreSQL, los equipos de la cuenta en MySQL)");
    const QString crear = QStringLiteral("Deseo Crear la base de datos 'vennick'");
    const QString otro = QStringLiteral("¿Qué significa este error?");
    // A failed connection never reads as a working one.
    const QString fallida
        = QStringLiteral("No se ha podido conectar con el Servidor de Base de Datos en 'srv'.\nfallo x");
    // A working connection leaves nothing to explain, so the help button is hidden and both its
    // caption and its mark are empty.
    QTest::newRow("server, running, 7") << true << true << 7 << kCorrecta << 9 << true << "ejecutando"
                                        << ""
                                        << "" << 7 << true << 15;
    // The attempt stores 8, and the window then replaces it with 1, while the help mark keeps the
    // "8" of the attempt.
    QTest::newRow("server, 8")
        << true << true << 8
        << QStringLiteral(
               "El Servidor de Base de Datos está ejecutándose en este equipo, pero sin conexión "
               "permitida con él, posiblemente por un cortafuegos o un antivirus. Pulse sobre el botón de "
               "abajo para obtener ayuda")
        << 9 << true << "ejecutando"
        << "¿Cómo configuro mi cortafuegos o antivirus?"
        << "8" << 1 << true << 15;
    // The plus binds tighter than the stream operator, so the two strings join into one value of
    // the sentence column.
    QTest::newRow("server, 13") << true << true << 13
                                << kCorrecta
            + QStringLiteral(" Pero la base de datos 'vennick' no existe en el servidor.")
                                << 9 << true << "ejecutando" << crear << "13" << 13 << true << 15;
    QTest::newRow("server, 14") << true << true << 14 << hba << 9 << true << "ejecutando"
                                << "¿Cómo configuro el archivo PG_HBA?"
                                << "" << 14 << true << 15;
    // The text of the database object's error follows the sentence, in the smaller letter 8 and
    // with the warning picture.
    QTest::newRow("server, 15")
        << true << true << 15
        << fallida << 8 << true << "aviso" << otro << "" << 15 << true << 15;
    // Nothing answers at the port.
    QTest::newRow("server, not running")
        << true << false << 1
        << QStringLiteral("El Servidor de Base de Datos NO está Ejecutándose en este equipo") << 9 << false
        << "ejecutando"
        << "¿Cómo ejecuto el servidor?"
        << "1" << 1 << true << 15;
    // A server this installation did not start (its process is not the
    // one looked for) that answers runs.
    QTest::newRow("server, answering though not started here")
        << true << false << 7 << kCorrecta << 9 << true << "ejecutando"
        << ""
        << "" << 7 << true << 15;
    // 15 is the client's form of 7. The indicator is visible here, but its picture name is empty.
    QTest::newRow("client, 15")
        << false << false << 15
        << QStringLiteral(
               "El Servidor de Base de Datos está Ejecutándose en el equipo 'srv' y la conexión es "
               "CORRECTA")
        << 9 << true << ""
        << ""
        << "" << 15 << true << 5;
    // The stored 11 shows that the window wrote 3 through the setter, which adds 8 on a client.
    // The help mark is still the attempt's "16".
    QTest::newRow("client, 16")
        << false << false << 16
        << QStringLiteral(
               "No hay conexión con el servidor del equipo 'srv', debido a que un cortafuegos o un "
               "antivirus no lo permite, o a que el servidor PostgreSQL no se está ejecutando en ese "
               "equipo. Pulse el siguiente botón para obtener ayuda")
        << 9 << true << "aviso"
        << "¿Cómo configuro mi cortafuegos o antivirus y el servidor?"
        << "16" << 11 << false << 5;
    // The same case as 13 on the server and the same button, but here the help mark stays empty.
    QTest::newRow("client, 21")
        << false << false << 21
        << QStringLiteral(
               "El Servidor de Base de Datos está Ejecutándose en el equipo 'srv' y la conexión es "
               "CORRECTA. Pero la base de datos 'vennick' no existe en el servidor.")
        << 9 << true << "" << crear << "" << 21 << true << 5;
    QTest::newRow("client, 22") << false << false << 22 << hba << 9 << true << ""
                                << "¿Cómo configuro el archivo PG_HBA?"
                                << "" << 22 << true << 5;
    // The client's form of 15: same sentence, same small letter and same picture, with the
    // client's shorter time limit.
    QTest::newRow("client, 23")
        << false << false << 23
        << fallida << 8 << true << "aviso" << otro << "" << 23 << true << 5;
}

void TestServicio::diagnostico()
{
    QFETCH(bool, soy);
    QFETCH(bool, corre);
    QFETCH(int, codigo);
    QFETCH(QString, esperada);
    QFETCH(int, letra);
    QFETCH(bool, indicador);
    QFETCH(QString, imagen);
    QFETCH(QString, ayuda);
    QFETCH(QString, marca);
    QFETCH(int, guardado);
    QFETCH(bool, sigueComprobando);
    QFETCH(int, tiempo);
    Entorno e;
    e.guion.soy = soy;
    e.guion.corre = corre;
    // Stored by the attempt exactly as given, which is why the client rows carry codes already
    // raised by 8.
    e.guion.codigoIntento = codigo;
    e.guion.error = QStringLiteral("fallo x");
    Servicio w(e.guion, e.sesion, e.manejador());
    // A new window has made no diagnosis yet: its first-load flag is set, the timer runs and the
    // busy indicator shows.
    QVERIFY(w.CargadoPrimeraVez());
    QVERIFY(w.Timer1()->isActive());
    QVERIFY(visible(w, "fiu") && visible(w, "Shape1"));

    // The first activation makes the whole diagnosis before it returns, so the checks below need
    // no event loop. With code 16, for example, this call attempts once with limit 5, shows the
    // firewall sentence, stores 11 and stops the timer.
    w.Form_Activate();
    QVERIFY(!w.CargadoPrimeraVez());
    QCOMPARE(frase(w), esperada);
    QCOMPARE(hijo<QLabel>(w, "Label1")->font().pointSize(), letra);
    QCOMPARE(visible(w, "EjecutandoseImagen"), indicador);
    QCOMPARE(w.imagenIndicador(), imagen);
    QCOMPARE(visible(w, "Command6"), !ayuda.isEmpty());
    // A hidden help button must also have lost its caption, so the text is compared even when the
    // row expects nothing.
    QCOMPARE(hijo<QPushButton>(w, "Command6")->text(), ayuda);
    QCOMPARE(w.marcaAyuda(), marca);
    QCOMPARE(e.guion.estado, guardado);
    QCOMPARE(w.Timer1()->isActive(), sigueComprobando);
    // Compares the whole list, so a second attempt during the same activation would fail as surely
    // as a wrong time limit.
    QCOMPARE(e.guion.tiempos, tiempo ? QList<int> { tiempo } : QList<int> {});
    // A later activation (after a box) shows the waiting sentence until the
    // next tick; with the check stopped nothing would replace it, so the
    // diagnosis stays.
    w.Form_Activate();
    QCOMPARE(frase(w), sigueComprobando ? kIntentando : esperada);
    // The second activation must not connect again; the count stays where the first one left it.
    QCOMPARE(e.guion.tiempos.size(), tiempo ? 1 : 0);
    // Without events during the attempt, on again afterwards; the busy mark
    // cleared, the busy indicator hidden.
    QVERIFY(!e.guion.eventosEnIntento.contains(true));
    QVERIFY(e.guion.eventos);
    QVERIFY(w.marcaTimer().isEmpty());
    QVERIFY(!visible(w, "fiu") && !visible(w, "Shape1"));
    QCOMPARE(e.mensajes.count(), 0);
}

// A code outside the table leaves the window as it was; the small letter of
// the other-error case stays; a tick that finds the busy mark does nothing.
void TestServicio::codigoFueraDeTablaYLetraPequena()
{
    Entorno e;
    e.guion.codigoIntento = 15;
    Servicio w(e.guion, e.sesion, e.manejador());
    w.Form_Activate();
    QCOMPARE(hijo<QLabel>(w, "Label1")->font().pointSize(), 8);
    const QString antes = frase(w);
    // 9 has no row in the table for the server, so the sentence and the help button of the
    // previous diagnosis must survive the tick.
    e.guion.codigoIntento = 9;
    w.Timer1_Timer();
    QCOMPARE(frase(w), antes);
    QVERIFY(visible(w, "Command6"));
    e.guion.codigoIntento = 7;
    w.Timer1_Timer();
    QCOMPARE(frase(w), kCorrecta);
    // A fresh window shows this sentence in letter 9. Here the earlier code 15 set 8, and a later
    // code 7 does not put it back.
    QCOMPARE(hijo<QLabel>(w, "Label1")->font().pointSize(), 8);
    // One attempt from the activation and one from each of the two ticks: the unknown code still
    // cost an attempt.
    QCOMPARE(e.guion.tiempos.size(), 3);
}

// An empty message marks the row in which the start goes ahead; the other rows expect a refusal
// with exactly that text.
void TestServicio::iniciar_data()
{
    QTest::addColumn<bool>("soy");
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("running") << true << 7 << QStringLiteral("El servidor ya se está ejecutando.");
    QTest::newRow("client")
        << false << 16
        << QStringLiteral(
               "Este equipo es un equipo cliente que se conecta al servidor de base de datos que debe "
               "ejecutarse en el equipo 'srv'; debe iniciar el servidor en el equipo 'srv'. Asegúrese "
               "de que tanto su ordenador como el equipo servidor 'srv' están conectados a la red y "
               "tienen configurado correctamente el cortafuegos o el antivirus para permitir el acceso "
               "a la red del servidor PostgreSQL y de los programas de Vennick. Si desea obtener "
               "información sobre cómo configurar su cortafuegos o su antivirus, pulse sobre '¿Cómo "
               "configuro mi cortafuegos o antivirus?'.");
    QTest::newRow("server, stopped") << true << 2 << QString();
}

void TestServicio::iniciar()
{
    QFETCH(bool, soy);
    QFETCH(int, estado);
    QFETCH(QString, mensaje);
    Entorno e;
    e.guion.soy = soy;
    // The process is down in every row, so the "running" refusal must rest on the stored code 7.
    // Asking the process test would have overwritten that 7 with 2.
    e.guion.corre = false;
    Servicio w(e.guion, e.sesion, e.manejador());
    // Stopped by hand, so finding it active at the end proves that the start itself turned the
    // periodic check on again.
    w.Timer1()->stop();
    // Set after the window is built and straight into the field, so the client row has exactly 16
    // and not 24.
    e.guion.estado = estado;
    // The checked box has to arrive as the argument 1 in the noted call "Iniciar(1)".
    hijo<QCheckBox>(w, "ver")->setChecked(true);
    w.Command11_Click();
    if (!mensaje.isEmpty()) {
        QCOMPARE(e.mensajes.texts(), QStringList { mensaje });
        QCOMPARE(e.mensajes.last().icon, MessageIcon::Information);
        QVERIFY(e.guion.llamadas.isEmpty());
        // A refusal must leave the stored code alone.
        QCOMPARE(e.guion.estado, estado);
        return;
    }
    QCOMPARE(e.mensajes.count(), 0);
    QCOMPARE(e.guion.llamadas, QStringList { QStringLiteral("Iniciar(1)") });
    QCOMPARE(frase(w), QStringLiteral("Servidor Iniciado"));
    QCOMPARE(e.guion.estado, 7);
    // A successful start makes exactly one connection attempt, with the server's time limit. It
    // leaves the 7 checked above, the script's default code.
    QCOMPARE(e.guion.tiempos, QList<int> { 15 });
    QVERIFY(w.Timer1()->isActive());
    QVERIFY(hijo<QPushButton>(w, "Command11")->isEnabled());
    QVERIFY(visible(w, "EjecutandoseImagen"));
    QVERIFY(!visible(w, "Command6"));
    QVERIFY(!visible(w, "fiu"));
}

void TestServicio::iniciarFallido()
{
    Entorno e;
    e.guion.corre = false;
    // Together with corre false this makes ServidorBaseDatos_Iniciar answer false: the call is
    // made and nothing starts.
    e.guion.arranca = false;
    Servicio w(e.guion, e.sesion, e.manejador());
    e.guion.estado = 2;
    w.Command11_Click();
    QCOMPARE(frase(w), QStringLiteral("No se puede iniciar el Servidor de Base de datos"));
    // The script itself would store only 2 or 7 here, so a 4 can only have been written by the
    // window.
    QCOMPARE(e.guion.estado, 4);
    QCOMPARE(w.marcaAyuda(), QStringLiteral("4"));
    QCOMPARE(hijo<QPushButton>(w, "Command6")->text(),
             QStringLiteral("¿Por qué no se puede iniciar el Servidor?"));
    QVERIFY(visible(w, "Command6"));
    QVERIFY(!visible(w, "EjecutandoseImagen"));
    // The periodic check stays stopped until a later press.
    QVERIFY(!w.Timer1()->isActive());
    // The button must be usable again after a failure, since a press is what gets the check going
    // again.
    QVERIFY(hijo<QPushButton>(w, "Command11")->isEnabled());
}

void TestServicio::parar_data()
{
    QTest::addColumn<bool>("soy");
    QTest::addColumn<bool>("dentro");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("mensaje");
    // Held as a plain number and compared after a cast, so the column needs nothing more than the
    // built-in int type.
    QTest::addColumn<int>("icono");
    QTest::newRow("not an administrator")
        << true << true << false
        << QStringLiteral(
               "Un usuario que no tiene privilegios de administrador no puede detener el servidor, "
               "sólo puede iniciarlo.")
        << int(MessageIcon::Exclamation);
    QTest::newRow("nobody signed in, administrator flag")
        << true << false << true
        << QStringLiteral("Un usuario no autentificado no puede detener el servidor. Sólo puede iniciarlo.")
        << int(MessageIcon::Exclamation);
    // With the row before it, this fixes the order of the refusals: both conditions fail here, and
    // the one about privileges must win.
    QTest::newRow("nobody signed in and no rights: the privileges first")
        << true << false << false
        << QStringLiteral(
               "Un usuario que no tiene privilegios de administrador no puede detener el servidor, "
               "sólo puede iniciarlo.")
        << int(MessageIcon::Exclamation);
    // Full rights don't help on a client, and the refusal is a plain information where the others
    // are exclamations.
    QTest::newRow("client computer")
        << false << true << true
        << QStringLiteral(
               "Este equipo es un equipo cliente, por lo tanto no puede detener el servidor de base de "
               "datos.")
        << int(MessageIcon::Information);
}

// Every refusal stops nothing, signs nobody out, keeps the stored code and
// lets the periodic check run again (also after it had stopped).
void TestServicio::parar()
{
    QFETCH(bool, soy);
    QFETCH(bool, dentro);
    QFETCH(bool, admin);
    QFETCH(QString, mensaje);
    QFETCH(int, icono);
    Entorno e;
    e.guion.soy = soy;
    e.sesion.dentro = dentro;
    e.sesion.admin = admin;
    Servicio w(e.guion, e.sesion, e.manejador());
    // Stands for a check that had already stopped, so the final comparison shows that the refusal
    // itself starts the timer.
    w.Timer1()->stop();
    // Put in place even for the server rows, so that a code written during the press would show up
    // as a difference.
    e.guion.estado = 16;
    w.Command10_Click();
    QCOMPARE(e.mensajes.texts(), QStringList { mensaje });
    QCOMPARE(int(e.mensajes.last().icon), icono);
    // Neither the persistent connection was closed nor the shutdown asked for: the refusal comes
    // before both.
    QVERIFY(e.guion.llamadas.isEmpty());
    QVERIFY(e.perdidas.isEmpty());
    QCOMPARE(e.guion.estado, 16);
    QVERIFY(w.Timer1()->isActive());
}

// Runs with the default session, signed in and administrator, on the server computer, so none of
// the refusals applies and the press reaches the shutdown.
void TestServicio::pararEnServidor()
{
    Entorno e;
    {
        // The process outlives the stop: nobody signed out.
        e.guion.para = false;
        // The shutdown call answers true although the process lives on, so the failure sentence
        // below must come from asking whether the server still runs.
        Servicio w(e.guion, e.sesion, e.manejador());
        w.Command10_Click();
        QCOMPARE(frase(w), QStringLiteral("El servidor no se ha podido detener"));
        QVERIFY(visible(w, "EjecutandoseImagen"));
        // The order matters here: the program's own persistent connection is closed before the
        // server is asked to stop.
        QCOMPARE(e.guion.llamadas, (QStringList { QStringLiteral("Cerrar"), QStringLiteral("Apagar") }));
        QVERIFY(e.perdidas.isEmpty());
        // The error mark and the lost-connection handler belong to a stop that worked; neither may
        // be touched when the process survives.
        QVERIFY(!e.guion.errorFlag);
        QVERIFY(w.Timer1()->isActive());
        QVERIFY(hijo<QPushButton>(w, "Command10")->isEnabled());
    }
    e.guion.para = true;
    // Only the notes are emptied. corre is still true after the failed stop, so the second window
    // also starts with a running server.
    e.guion.llamadas.clear();
    Servicio w(e.guion, e.sesion, e.manejador());
    w.Command10_Click();
    QCOMPARE(frase(w), QStringLiteral("Servidor Detenido"));
    QVERIFY(!visible(w, "EjecutandoseImagen"));
    // The handler is called exactly once, and its text is empty after a stop that the user asked
    // for.
    QCOMPARE(e.perdidas, QStringList { QString() });
    QVERIFY(e.guion.errorFlag);
    // The process test stores 2 for a stopped server, so the 5 shows that the window wrote its own
    // code after that test.
    QCOMPARE(e.guion.estado, 5);
    QCOMPARE(e.mensajes.count(), 0);
}

void TestServicio::formas()
{
    Entorno e;
    // With MySQL the start button and the button for the advanced row are both hidden.
    e.guion.mysql = true;
    {
        Servicio w(e.guion, e.sesion, e.manejador());
        QCOMPARE(w.windowTitle(), QStringLiteral("Control Servidor de Base de Datos"));
        QVERIFY(!visible(w, "Command11"));
        QVERIFY(!visible(w, "Command12"));
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(w.isModal());
        QCOMPARE(w.height(), 165);
    }
    e.guion.mysql = false;
    e.guion.access = true;
    Servicio w(e.guion, e.sesion, e.manejador());
    QCOMPARE(w.windowTitle(), QStringLiteral("Acceso a Datos de Escritorio Monopuesto"));
    QVERIFY(visible(w, "Command11") && visible(w, "Command12"));
    QCOMPARE(hijo<QPushButton>(w, "Command11")->toolTip(),
             QStringLiteral("Inicia el Servidor de Base de Datos PostgreSQL"));
    // "Opciones Avanzadas" reveals the lower row.
    QPushButton *parar = hijo<QPushButton>(w, "Command10");
    // The lower row is not hidden but lies below the window's bottom edge, so its place is
    // compared with the height and isHidden would tell nothing.
    QVERIFY(parar->geometry().top() >= w.height());
    QTest::mouseClick(hijo<QPushButton>(w, "Command12"), Qt::LeftButton);
    // The bottom of a QRect is top plus height minus 1, so a value below the window's height means
    // that the last row of pixels is inside too.
    QVERIFY(parar->geometry().bottom() < w.height());
    QCOMPARE(filaCortada(w), QStringList {});

    // Activations after the first: the waiting sentence, no diagnosis.
    w.Form_Activate();
    // This first activation makes the only attempt of the test; the next one must leave the count
    // at 1.
    QCOMPARE(e.guion.tiempos.size(), 1);
    w.Form_Activate();
    QCOMPARE(frase(w), kIntentando);
    QCOMPARE(e.guion.tiempos.size(), 1);

    // The events are on again once the window unloads.
    e.guion.eventos = false;
    w.reject();
    QVERIFY(e.guion.eventos);
    QVERIFY(!w.Timer1()->isActive());
}

// Only the connection manager's form has "Crear Base de Datos", in the lower
// row; its opener reaches it before the window shows, and the button does
// nothing.
void TestServicio::formaDelGestorDeConexiones()
{
    Entorno e;
    {
        Servicio w(e.guion, e.sesion, e.manejador());
        QCOMPARE(w.forma(), Servicio::Forma::Programas);
        // The accessor gives null in this form, so callers must test it before use, as mirar does.
        QVERIFY(!w.Command9());
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("Command9")));
    }
    // These start with values that the final checks reject, such as -1 messages or a list with one
    // entry. If the lambda never ran, the test would fail instead of passing unnoticed.
    bool preparada = false;
    bool visibleAlPreparar = true;
    QString texto;
    bool habilitado = true;
    bool abajo = false;
    QStringList llamadasDelBoton;
    qsizetype mensajesDelBoton = -1;
    QStringList cortados { QStringLiteral("not looked at") };
    // mostrar does not return until the window closes, so the inspection is queued beforehand and
    // runs inside the window's own event loop. Results are carried out in variables and compared
    // afterwards, because a check macro inside the lambda leaves only the lambda.
    QTimer::singleShot(0, [&] {
        Servicio *abierta = Servicio::abierta();
        QVERIFY(abierta && abierta->isVisible());
        QPushButton *crear = abierta->findChild<QPushButton *>(QStringLiteral("Command9"));
        QVERIFY(crear && crear == abierta->Command9());
        // The caption is broken over two lines on the button; the break becomes a space for the
        // comparison.
        texto = crear->text().replace(u'\n', u' ');
        habilitado = crear->isEnabled();
        // Has to be read before the advanced row is opened, since the taller window then contains
        // the button.
        abajo = crear->geometry().top() >= abierta->height();
        QTest::mouseClick(abierta->findChild<QPushButton *>(QStringLiteral("Command12")), Qt::LeftButton);
        cortados = filaCortada(*abierta);
        // Without ticks, any call or message that appears between the two counts can only come
        // from the click.
        abierta->Timer1()->stop();
        const QStringList antes = e.guion.llamadas;
        const qsizetype mensajes = e.mensajes.count();
        QTest::mouseClick(crear, Qt::LeftButton);
        // The notes only grow, so whatever follows the earlier size was added by the click.
        llamadasDelBoton = e.guion.llamadas.mid(antes.size());
        mensajesDelBoton = e.mensajes.count() - mensajes;
        // Ends the modal loop, which lets mostrar return to the test.
        abierta->reject();
    });
    QVERIFY(Servicio::mostrar(e.guion, e.sesion, e.manejador(), nullptr, Servicio::Forma::Tessaly,
                              [&](Servicio &w) {
                                  preparada = true;
                                  visibleAlPreparar = w.isVisible();
                                  // Done before the window is first shown; habilitado then checks
                                  // that showing the window doesn't enable the button again.
                                  w.Command9()->setEnabled(false);
                              }));
    QVERIFY(preparada);
    QVERIFY(!visibleAlPreparar);
    QCOMPARE(texto, QStringLiteral("Crear Base de Datos"));
    QVERIFY(!habilitado);
    QVERIFY(abajo);
    QCOMPARE(cortados, QStringList {});
    QVERIFY(llamadasDelBoton.isEmpty());
    QCOMPARE(mensajesDelBoton, 0);
}

// Each list holds the answer to the show button first and then the answer to the hide button, in
// the order in which the test presses them.
void TestServicio::consola_data()
{
    QTest::addColumn<bool>("soy");
    QTest::addColumn<bool>("consola");
    QTest::addColumn<QStringList>("mensajes");
    QTest::newRow("client")
        << false << true
        << QStringList { QStringLiteral("Este equipo es un equipo cliente, por lo tanto no puede mostrar la "
                                        "ventana de servidor de base de datos."),
                         QStringLiteral("Este equipo es un equipo cliente, por lo tanto no puede ocultar la "
                                        "ventana de servidor de base de datos.") };
    QTest::newRow("server without log")
        << true << false
        << QStringList {
               QStringLiteral("El servidor no se está ejecutando en este equipo, por lo tanto no se "
                              "puede mostrar su ventana. Pulse sobre 'Iniciar Servidor' para iniciar "
                              "el servidor de base de datos."),
               QStringLiteral("El servidor no se está ejecutando en este equipo, por lo tanto no se "
                              "puede ocultar su ventana. Pulse sobre 'Iniciar Servidor' para iniciar "
                              "el servidor de base de datos.")
           };
    // When the console can be shown and hidden, both presses are silent.
    QTest::newRow("server with log") << true << true << QStringList {};
}

void TestServicio::consola()
{
    QFETCH(bool, soy);
    QFETCH(bool, consola);
    QFETCH(QStringList, mensajes);
    Entorno e;
    e.guion.soy = soy;
    e.guion.consola = consola;
    Servicio w(e.guion, e.sesion, e.manejador());
    w.Command7_Click();
    w.Command8_Click();
    QCOMPARE(e.mensajes.texts(), mensajes);
    // On a client the refusal comes before the database object is asked. On the server both calls
    // are made, even when they answer false and a message follows.
    const QStringList llamadas
        = soy ? QStringList { QStringLiteral("Mostrar"), QStringLiteral("Ocultar") } : QStringList {};
    QCOMPARE(e.guion.llamadas, llamadas);
}

// The database object's box at each failed attempt: the periodic check shows
// it once, a press of a button shows it again.
void TestServicio::cajaDeFalloUnaVez()
{
    Entorno e;
    e.guion.codigoIntento = 14;
    e.guion.cajaFallo = QStringLiteral("No se ha podido conectar con la base de datos. Rechazada por pg_hba.conf");
    Servicio w(e.guion, e.sesion, e.manejador());
    // The ticks are called directly, so the outcome doesn't depend on the timer's interval.
    for (int i = 0; i < 3; ++i)
        w.Timer1_Timer();
    QCOMPARE(e.guion.tiempos.size(), 3);
    // Three attempts each raised the box, yet only one reached the recorder.
    QCOMPARE(e.mensajes.texts(), QStringList { e.guion.cajaFallo });
    QVERIFY(w.Timer1()->isActive());
    // The first diagnosis and the ticks share what was shown.
    w.Form_Activate();
    QCOMPARE(e.mensajes.count(), 1);
    // A press of "Iniciar Servidor" shows its attempt's box.
    w.Command11_Click();
    QCOMPARE(e.mensajes.count(), 2);
    // The filter is gone once the diagnosis is over.
    QCOMPARE(common::messages(), &e.mensajes);
}

// "Deseo Crear la base de datos" says how the database is made, on the
// server computer and on a client.
void TestServicio::ayudaCrearBaseDatos_data()
{
    QTest::addColumn<bool>("soy");
    QTest::newRow("server") << true;
    QTest::newRow("client") << false;
}

void TestServicio::ayudaCrearBaseDatos()
{
    QFETCH(bool, soy);
    Entorno e;
    e.guion.soy = soy;
    // 21 is the client's 13 plus 8, added here by hand because the attempt stores its code
    // unchanged.
    e.guion.codigoIntento = soy ? 13 : 21;
    Servicio w(e.guion, e.sesion, e.manejador());
    w.Form_Activate();
    QCOMPARE(hijo<QPushButton>(w, "Command6")->text(), QStringLiteral("Deseo Crear la base de datos 'vennick'"));
    // A real mouse click, so the connection between the button and its handler is tested as well.
    QTest::mouseClick(hijo<QPushButton>(w, "Command6"), Qt::LeftButton);
    QCOMPARE(e.mensajes.texts(),
             QStringList { QStringLiteral("La base de datos 'vennick' todavía no existe en el servidor 'srv'. El "
                                          "programa la crea la primera vez que se inicia con esta conexión; para "
                                          "ello la cuenta de la conexión debe tener derecho a crear bases de "
                                          "datos.") });
    // This answer is a message box only; no help window may be left behind.
    QVERIFY(!w.ayuda());
}

void TestServicio::ayudaYCerrarPrograma()
{
    testsupport::ScopedProgramContext contexto(common::ProgramId::Quintara);
    // Declared before the window, so the folder and the page in it exist for as long as the window
    // does. It removes itself with its contents at the end.
    QTemporaryDir raiz;
    Entorno e;
    e.guion.raiz = raiz.path();
    // This code shows the help button with the PG_HBA caption, which is then expected as the title
    // of the help window.
    e.guion.codigoIntento = 14;
    Servicio w(e.guion, e.sesion, e.manejador());
    w.Form_Activate();
    // Without the installed page: a warning naming it.
    w.Command6_Click();
    QCOMPARE(e.mensajes.count(), 1);
    QVERIFY(e.mensajes.last().text.startsWith(QStringLiteral("No se encuentra la ayuda del servidor")));
    QVERIFY(!w.ayuda());

    // The path is made under raiz, which the script hands out as LocalPath, and only after the
    // first press, so that the same window meets both cases.
    QVERIFY(QDir(raiz.path()).mkpath(QStringLiteral("datoslocales/mask/pref/help")));
    QFile pagina(raiz.path() + QStringLiteral("/datoslocales/mask/pref/help/postgres.htm"));
    QVERIFY(pagina.open(QIODevice::WriteOnly));
    pagina.write("<html><body><p>Servidor PostgreSQL</p></body></html>");
    // Closing writes out the buffered text, so the page is complete on disk before the window
    // reads it.
    pagina.close();
    // The page is looked for again at each press: the earlier failure must not be remembered.
    w.Command6_Click();
    QVERIFY(w.ayuda());
    // The plain text has no tags in it, so the page's own text is found whatever the markup around
    // it.
    QVERIFY(w.ayuda()->texto()->toPlainText().contains(QStringLiteral("Servidor PostgreSQL")));
    QCOMPARE(w.ayuda()->windowTitle(), QStringLiteral("¿Cómo configuro el archivo PG_HBA?"));

    w.CerrarPrograma_Click();
    QCOMPARE(e.guion.llamadas.last(), QStringLiteral("Kill"));
    // From here on KillPrograma throws. The window must catch the exception and put its text after
    // the fixed part of the message; otherwise it would leave the test.
    e.guion.falloKill = QStringLiteral("denegado");
    w.CerrarPrograma_Click();
    QCOMPARE(e.mensajes.texts().last(), QStringLiteral("No se puede matar el programa: denegado"));
    QCOMPARE(e.mensajes.last().icon, MessageIcon::Critical);
}

// A second opening while one is shown does nothing; the window's own
// connection-lost handler may ask for one (the main window's does).
void TestServicio::unaVentanaALaVez()
{
    Entorno e;
    // Takes two answers in order: the one asked directly from the timer, and the one asked by the
    // lost-connection handler during the stop.
    QList<bool> segunda;
    int vistas = 0;
    QTimer::singleShot(0, [&] {
        Servicio *abierta = Servicio::abierta();
        QVERIFY(abierta && abierta->isVisible());
        ++vistas;
        // Must come back at once with false. A second window would start its own modal loop here
        // and hold up the lines below.
        segunda << Servicio::mostrar(e.guion, e.sesion, {});
        // With the default script the stop succeeds, so the handler runs inside this call, while
        // the first window is still open.
        abierta->Command10_Click();
        abierta->reject();
    });
    QVERIFY(Servicio::mostrar(e.guion, e.sesion,
                              [&](const QString &) { segunda << Servicio::mostrar(e.guion, e.sesion, {}); }));
    QCOMPARE(vistas, 1);
    // Two entries also prove that the handler was really called, not just that nothing opened.
    QCOMPARE(segunda, (QList<bool> { false, false }));
    QVERIFY(!Servicio::abierta());
}

// For looking at the window: SERVICIO_MIRAR=<ms> shows it over a stand-in
// main window with the installed pictures of VENNICK_BUILD_DIR for that
// long; SERVICIO_CODIGO the code of the attempt, SERVICIO_CLIENTE a client
// computer, SERVICIO_AVANZADAS the lower row, SERVICIO_INICIAR a start that
// lasts that long, SERVICIO_TESSALY the connection manager's form.
void TestServicio::mirar()
{
    // An unset or non-numeric variable reads as 0, so the test is skipped in an ordinary run.
    const int espera = qEnvironmentVariableIntValue("SERVICIO_MIRAR");
    if (espera <= 0)
        QSKIP("SERVICIO_MIRAR not set");
    Entorno e;
    e.guion.raiz = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
    // Only the presence of the variable counts: even the value 0 makes it a client.
    e.guion.soy = !qEnvironmentVariableIsSet("SERVICIO_CLIENTE");
    // Used as given, so together with SERVICIO_CLIENTE the code must already include the 8, for
    // example 16 and not 8.
    e.guion.codigoIntento = qEnvironmentVariableIntValue("SERVICIO_CODIGO");
    e.guion.error = QStringLiteral("FATAL: la autentificación falló para el usuario «ana»");
    QWidget principal;
    principal.setWindowTitle(QStringLiteral("Quintara"));
    principal.resize(1100, 700);
    principal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&principal));
    // Declared after its parent and so destroyed before it; in the opposite order the parent would
    // try to delete an object that lives on the stack.
    Servicio w(e.guion, e.sesion, e.manejador(), &principal,
               qEnvironmentVariableIsSet("SERVICIO_TESSALY") ? Servicio::Forma::Tessaly
                                                             : Servicio::Forma::Programas);
    if (w.Command9())
        w.Command9()->setEnabled(false);
    if (qEnvironmentVariableIsSet("SERVICIO_AVANZADAS"))
        w.Command12_Click();
    if (qEnvironmentVariableIsSet("SERVICIO_INICIAR")) {
        e.guion.corre = false;
        // The wait keeps processing events, so the window goes on painting while the start is
        // pending. The time is captured by value and doesn't depend on the local variable.
        e.guion.alIniciar = [espera] {
            QTest::qWait(espera);
        };
        // Waits until the first diagnosis is likely over, since that one stores its own code. The
        // 2 is set just before the press, because a stored 7 would have the start refused. With
        // the window as context, the call is dropped if the window is gone.
        QTimer::singleShot(300, &w, [&w, &e] {
            e.guion.estado = 2;
            w.Command11_Click();
        });
    }
    // Shown without mostrar, so control returns here and the wait below sets how long the window
    // stays.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(espera);
}

// Supplies the program's main for this class. The moc output is included after it because a
// Q_OBJECT class declared in a .cpp file needs its generated code in the same file.
VENNICK_TEST_WIDGETS_MAIN(TestServicio)
#include "tst_servicio.moc"
