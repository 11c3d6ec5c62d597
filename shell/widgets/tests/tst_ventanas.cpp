// The habits every dialog of the shell and the shared windows keeps: opened
// over an owner window it is centred over it by the centring helper's rule,
// it has a close button in its title bar (or, shaped without a frame, its
// own) and Escape, like the title-bar close, does what its cancel command
// does: closes it, or leaves it up while a run goes on or when it has no
// cancel command.
#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/widgets/introducirdatosfrm1.h"
#include "common/definicionesgenerales.h"
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"
#include "common/widgets/ayudafrm.h"
#include "common/widgets/buscarempresafrm.h"
#include "common/widgets/esperar.h"
#include "common/widgets/imprimirmodelo.h"
#include "common/widgets/margins.h"
#include "common/widgets/progresofrm1.h"
#include "common/widgets/widgetmessageservice.h"
#include "data/compactacion.h"
#include "data/widgets/avisocompactando.h"
#include "data/widgets/backupmysql.h"
#include "data/widgets/backuppostgres.h"
#include "data/widgets/crearbasededatos.h"
#include "data/widgets/erroresfrm.h"
#include "data/widgets/frm_email.h"
#include "data/widgets/limpiarmodelos.h"
#include "data/widgets/mysql2accesfrm.h"
#include "data/widgets/reindexarfrm.h"
#include "data/widgets/seleccionconexion.h"
#include "data/widgets/serverlogviewer.h"
#include "data/widgets/tablagenericasql.h"
#include "data/xelcia4.h"
#include "loans/widgets/financieroanadirprestamofrm.h"
#include "loans/widgets/financieropregunta0.h"
#include "shell/tests/support/sesionfixture.h"
#include "shell/widgets/cambiarclave.h"
#include "shell/widgets/conexion.h"
#include "shell/widgets/crearempresa.h"
#include "shell/widgets/firewall.h"
#include "shell/widgets/loginfrm.h"
#include "shell/widgets/privilegiosfrm.h"
#include "shell/widgets/tests/support/ventanasprueba.h"

#include <QInputDialog>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What Escape and the title-bar close do to a window.
enum class AlCancelar {
    Cierra, // the window closes
    SigueAbierta, // a run goes on, or there is nothing to cancel
    TerminaPrograma, // its cancel command ends the program
};

struct Entorno
{
    shelltest::SesionFixture &f;
    data::XelCIA4 &almacen;
    data::Mysql2Acces &copia;
};

using Abrir = std::function<QWidget *(Entorno &, QWidget *propietario)>;

struct Caso
{
    const char *nombre;
    Abrir abrir; // makes and shows the window as its owner does
    bool botonCerrar;
    AlCancelar alCancelar;
    // Centred on its screen, whoever owns it.
    bool enPantalla = false;
};

template<typename T> QWidget *mostrar(T *ventana)
{
    ventana->show();
    return ventana;
}

// A run going on: the buttons that start one are disabled while it lasts.
QWidget *conTrabajoEnCurso(QWidget *ventana, const char *boton)
{
    ventana->findChild<QPushButton *>(QString::fromLatin1(boton))->setEnabled(false);
    return ventana;
}

const QList<Caso> &casos()
{
    using A = AlCancelar;
    static const QList<Caso> lista {
        // shell
        { "LoginFRM",
          [](Entorno &e, QWidget *p) {
              return mostrar(new shell::LoginFRM(e.f.sesion(), e.f.conexion(), e.almacen, p));
          },
          true, A::Cierra },
        { "CambiarClave",
          [](Entorno &e, QWidget *p) { return mostrar(new shell::CambiarClave(e.f.sesion(), p)); }, true,
          A::Cierra },
        { "PrivilegiosFRM",
          [](Entorno &e, QWidget *p) -> QWidget * {
              auto *w = new shell::PrivilegiosFRM(e.f.sesion(), e.f.conexion());
              w->animacionMostrar(p);
              return w;
          },
          true, A::Cierra },
        { "CrearEmpresa",
          [](Entorno &e, QWidget *p) { return mostrar(new shell::CrearEmpresa(p, &e.f.conexion())); }, true,
          A::Cierra },
        { "FireWall", [](Entorno &, QWidget *p) { return mostrar(new shell::FireWall(p)); }, true,
          A::Cierra },
        // shared windows of common
        { "AyudaFRM", [](Entorno &, QWidget *p) { return mostrar(new common::AyudaFRM(p)); }, true,
          A::Cierra },
        { "BuscarEmpresaFRM", [](Entorno &, QWidget *p) { return mostrar(new common::BuscarEmpresaFRM(p)); },
          true, A::Cierra },
        { "Margenes", [](Entorno &, QWidget *p) { return mostrar(new common::Margenes(p)); }, true,
          A::Cierra },
        { "ImprimirModelo", [](Entorno &, QWidget *p) { return mostrar(new common::ImprimirModelo(p)); },
          true, A::Cierra },
        // Notices of a step that cannot be cancelled.
        { "ProgresoFRM1", [](Entorno &, QWidget *p) { return mostrar(new common::ProgresoFRM1(p)); }, false,
          A::SigueAbierta },
        { "Esperar",
          [](Entorno &, QWidget *p) { return mostrar(new common::Esperar(common::ProgramId::Halvex, p)); },
          false, A::SigueAbierta },
        { "AvisoCompactando", [](Entorno &, QWidget *p) { return mostrar(new data::AvisoCompactando(p)); },
          false, A::SigueAbierta },
        // shared windows of data
        { "BackUPPostgres",
          [](Entorno &e, QWidget *p) { return mostrar(new data::BackUPPostgres(e.f.conexion(), p)); }, true,
          A::Cierra },
        { "BackUPPostgres, copia en curso",
          [](Entorno &e, QWidget *p) {
              return conTrabajoEnCurso(mostrar(new data::BackUPPostgres(e.f.conexion(), p)), "Command1");
          },
          true, A::SigueAbierta },
        { "BackupMySQL",
          [](Entorno &e, QWidget *p) { return mostrar(new data::BackupMySQL(e.f.conexion(), p)); }, true,
          A::Cierra },
        { "CrearBasedeDatos",
          [](Entorno &, QWidget *p) -> QWidget * {
              auto *w = new data::CrearBasedeDatos(p);
              w->show();
              // Its first run starts by itself and ends at once: no server here.
              if (!QTest::qWaitFor([w] { return w->ejecuciones() == 1; }, 5000))
                  return nullptr;
              return w;
          },
          true, A::Cierra },
        { "CrearBasedeDatos, creación en curso",
          [](Entorno &, QWidget *p) -> QWidget * {
              auto *w = new data::CrearBasedeDatos(p);
              w->show();
              if (!QTest::qWaitFor([w] { return w->ejecuciones() == 1; }, 5000))
                  return nullptr;
              return conTrabajoEnCurso(w, "Crear");
          },
          true, A::SigueAbierta },
        { "ReindexarFRM",
          [](Entorno &e, QWidget *p) {
              return mostrar(new data::ReindexarFRM(e.f.conexion(), e.f.sesion(), p));
          },
          true, A::Cierra },
        { "ErroresFRM, cálculo en curso",
          [](Entorno &, QWidget *p) -> QWidget * {
              auto *w = new data::ErroresFRM(nullptr, p);
              w->AñadirError(10, QStringLiteral("aviso"));
              return w;
          },
          true, A::SigueAbierta },
        { "ErroresFRM, cálculo terminado",
          [](Entorno &, QWidget *p) -> QWidget * {
              auto *w = new data::ErroresFRM(nullptr, p);
              w->AñadirError(10, QStringLiteral("aviso"));
              w->HabilitarBotones();
              return w;
          },
          true, A::Cierra },
        { "frm_EMail", [](Entorno &, QWidget *p) { return mostrar(new data::frm_EMail(p)); }, true,
          A::Cierra },
        // No close button; Escape closes it before its run.
        { "LimpiarModelos",
          [](Entorno &e, QWidget *p) { return mostrar(new data::LimpiarModelos(e.f.conexion(), p)); }, false,
          A::Cierra },
        { "Mysql2AccesFRM",
          [](Entorno &e, QWidget *p) { return mostrar(new data::Mysql2AccesFRM(e.copia, p)); }, true,
          A::Cierra },
        { "SeleccionConexion", [](Entorno &, QWidget *p) { return mostrar(new data::SeleccionConexion(p)); },
          true, A::TerminaPrograma },
        { "ServerLogViewer", [](Entorno &, QWidget *p) { return mostrar(new data::ServerLogViewer(p)); },
          true, A::Cierra },
        { "TablaGenericaSQL", [](Entorno &, QWidget *p) { return mostrar(new data::TablaGenericaSQL(p)); },
          true, A::Cierra },
        // merovane's business-plan wizard, before any model is bound
        { "IntroducirDatosFRM1 (plan de empresa)",
          [](Entorno &e, QWidget *p) {
              return mostrar(new businessplan::IntroducirDatosFRM1(
                  std::make_unique<businessplan::EntradaPlan>(businessplan::EntradaPlan::Entradas {
                      e.f.conexion(), e.f.conexion(), nullptr, *common::messages() }),
                  p));
          },
          true, A::Cierra, true },
        // loans
        { "FinancieroAnadirPrestamoFRM",
          [](Entorno &, QWidget *p) -> QWidget * {
              auto *w = new loans::FinancieroAnadirPrestamoFRM;
              w->animacionMostrar(p);
              return w;
          },
          true, A::Cierra },
        { "FinancieroPregunta0",
          [](Entorno &, QWidget *p) -> QWidget * {
              auto *w = new loans::FinancieroPregunta0;
              w->animacionMostrar(p);
              return w;
          },
          true, A::Cierra },
    };
    return lista;
}

// Where the centring helper puts `ventana` over `propietario`, from their
// frames.
QPoint sitioCentrado(const QWidget &ventana, const QWidget &propietario)
{
    using common::pixelsToTwips;
    const QRect f = ventana.frameGeometry();
    const QRect o = propietario.frameGeometry();
    const QPointF t = common::DefinicionesGenerales::posicionCentrada(
        QSizeF(pixelsToTwips(f.width()), pixelsToTwips(f.height())),
        QRectF(pixelsToTwips(o.x()), pixelsToTwips(o.y()), pixelsToTwips(o.width()),
               pixelsToTwips(o.height())));
    return { qRound(common::twipsToPixels(t.x())), qRound(common::twipsToPixels(t.y())) };
}

// Whether `ventana` stands where the centring helper puts it over
// `propietario`, give or take its frame: a window placed before the window
// system told its frame is off by up to half of it.
bool centrada(const QWidget &ventana, const QWidget &propietario, QString *detalle)
{
    const QRect f = ventana.frameGeometry();
    const QRect g = ventana.geometry();
    const int tolerancia = qMax(f.width() - g.width(), f.height() - g.height()) / 2 + 1;
    const QPoint esperado = sitioCentrado(ventana, propietario);
    *detalle = QStringLiteral("at %1,%2, centred over its owner at %3,%4")
                   .arg(f.x())
                   .arg(f.y())
                   .arg(esperado.x())
                   .arg(esperado.y());
    return (f.topLeft() - esperado).manhattanLength() <= 2 * tolerancia;
}

// Records the end of the program instead of ending the test.
struct TerminacionRegistrada
{
    TerminacionRegistrada()
        : previo(common::setProcessTerminator([this](int codigo) { codigos.append(codigo); }))
    { }
    ~TerminacionRegistrada() { common::setProcessTerminator(previo); }
    QList<int> codigos;
    common::ProcessTerminator previo;
};

} // namespace

class TestVentanas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void centredClosableAndCancelledByEscape_data();
    void centredClosableAndCancelledByEscape();
    void inputBoxCentredAndCancelledByEscape();
};

void TestVentanas::init()
{
    // Off the development mode, the end of the program goes to the terminator.
    qunsetenv("VENNICK_DEPURACION");
}

void TestVentanas::centredClosableAndCancelledByEscape_data()
{
    QTest::addColumn<int>("caso");
    QTest::addColumn<bool>("conTitulo"); // false: Escape; true: the title-bar close
    for (int i = 0; i < casos().size(); ++i) {
        const Caso &c = casos().at(i);
        QTest::newRow(qPrintable(QStringLiteral("%1, Escape").arg(QString::fromUtf8(c.nombre))))
            << i << false;
        if (c.botonCerrar)
            QTest::newRow(
                qPrintable(QStringLiteral("%1, cierre del título").arg(QString::fromUtf8(c.nombre))))
                << i << true;
    }
}

void TestVentanas::centredClosableAndCancelledByEscape()
{
    QFETCH(int, caso);
    QFETCH(bool, conTitulo);
    const Caso &c = casos().at(caso);
    SHELL_PREPARE_SESSION(f);
    data::XelCIA4 almacen;
    data::Mysql2Acces copia;
    Entorno e { f, almacen, copia };
    TerminacionRegistrada terminacion;

    // An owner away from the middle of the screen, as large as the largest
    // window.
    QWidget propietario;
    propietario.setGeometry(60, 40, 1100, 800);
    propietario.show();
    QVERIFY(QTest::qWaitForWindowExposed(&propietario));

    QPointer<QWidget> ventana = c.abrir(e, &propietario);
    QVERIFY(ventana);
    const auto borrar = qScopeGuard([&ventana] { delete ventana.data(); });
    QVERIFY(ventana->isVisible());
    QVERIFY(ventana->isWindow());

    QString detalle;
    if (c.enPantalla) {
        QWidget pantalla;
        pantalla.setGeometry(ventana->screen()->geometry());
        QVERIFY2(centrada(*ventana, pantalla, &detalle), qPrintable(detalle));
    } else {
        QVERIFY2(centrada(*ventana, propietario, &detalle), qPrintable(detalle));
    }

    const Qt::WindowFlags flags = ventana->windowFlags();
    // A shaped window without a frame draws a close button of its own.
    const QString propio = ventana->property("botonCerrarPropio").toString();
    if (flags.testFlag(Qt::FramelessWindowHint)) {
        QWidget *cerrar = propio.isEmpty() ? nullptr : ventana->findChild<QWidget *>(propio);
        QVERIFY2(cerrar && cerrar->isVisible(), "frameless without a close button of its own");
        QVERIFY(c.botonCerrar);
    } else {
        QCOMPARE(flags.testFlag(Qt::WindowCloseButtonHint), c.botonCerrar);
    }

    // Escape reaches the active window (a transient child counts as active
    // before it is).
    ventana->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), ventana.data());
    if (conTitulo)
        shelltest::cerrarDesdeTitulo(ventana);
    else
        QTest::keyClick(ventana, Qt::Key_Escape);
    const bool abierta = ventana && ventana->isVisible();
    switch (c.alCancelar) {
    case AlCancelar::Cierra:
        QVERIFY2(!abierta, "the window stays open");
        QCOMPARE(terminacion.codigos, QList<int>());
        break;
    case AlCancelar::SigueAbierta:
        QVERIFY2(abierta, "the window closed");
        break;
    case AlCancelar::TerminaPrograma:
        QCOMPARE(terminacion.codigos, QList<int> { 0 });
        break;
    }
}

// The message service's input box: centred over the active window, and
// Escape answers as "Cancelar" (an empty text).
void TestVentanas::inputBoxCentredAndCancelledByEscape()
{
    QWidget propietario;
    propietario.setGeometry(60, 40, 1100, 800);
    propietario.show();
    propietario.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&propietario));

    bool visto = false;
    bool enSitio = false;
    QString detalle;
    // The box is reached from inside its own event loop.
    QTimer reloj;
    reloj.setInterval(10);
    connect(&reloj, &QTimer::timeout, &propietario, [&] {
        auto *caja = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!caja || !caja->isVisible() || visto)
            return;
        visto = true;
        enSitio = centrada(*caja, propietario, &detalle);
        QTest::keyClick(caja, Qt::Key_Escape);
    });
    reloj.start();
    common::WidgetMessageService servicio;
    common::InputRequest peticion;
    peticion.prompt = QStringLiteral("Nombre");
    peticion.defaultText = QStringLiteral("texto");
    QCOMPARE(servicio.inputBox(peticion), QString());
    QVERIFY(visto);
    QVERIFY2(enSitio, qPrintable(detalle));
}

VENNICK_TEST_WIDGETS_MAIN(TestVentanas)
#include "tst_ventanas.moc"
