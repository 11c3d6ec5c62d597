// The financing step's page on an opened model: the shares shown from the
// plan row, the own-funds and supplier-share limits and the minimum on
// leaving, the funding asked at each of its moments, the supplier button's
// refusal, the loan panel on either loan, the principal shown after a save,
// the bounded wait for the saved instalment and the panel's closing events,
// the keyboard back on the page once the panel is gone; and the window
// running the funding the page asks for.
#include "businessplan/entry/widgets/pasofinanciacion.h"
#include "businessplan/entry/widgets/tests/wizardfixture.h"
#include "common/tests/support/sesionprueba.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/numberbox.h"
#include "common/widgets/teclado.h"
#include "data/recordset.h"
#include "loans/cprestamos.h"
#include "loans/widgets/financieroanadirprestamofrm.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <optional>

using namespace asistentetest;
using businessplan::PasoFinanciacion;
using common::NumberBox;

namespace {

const QString kMensajeMinimo = QStringLiteral("Los fondos propios como mínimo deben ser de un 10 %");
const QString kMensajeCuota
    = QStringLiteral("Error en Guardar Prestamo: No se ha encontrado la cuota del préstamo guardado.");
const QString kBancario = QStringLiteral("Prestamos Bancarios");
const QString kProveedores = QStringLiteral("Prestamo a Proveedores");

// Types text into a box as the user does and takes it as the box's value.
bool escribir(NumberBox *c, const QString &texto)
{
    c->selectAll();
    QTest::keyClick(c, Qt::Key_Backspace);
    if (!texto.isEmpty())
        QTest::keyClicks(c, texto);
    return c->commitText();
}

// A clock the test moves on by hand.
class RelojManual final : public businessplan::RelojEspera
{
public:
    void iniciar(int ms, std::function<void()> tic) override
    {
        intervalo = ms;
        m_tic = std::move(tic);
        m_activo = true;
    }
    void parar() override { m_activo = false; }
    bool activo() const override { return m_activo; }
    void avanzar()
    {
        if (m_activo && m_tic)
            m_tic();
    }
    int intervalo = 0;

private:
    std::function<void()> m_tic;
    bool m_activo = false;
};

// A user signed in for the test's life: the panel saves only then.
struct ConSesion
{
    testsupport::SesionPrueba sesion;
    ConSesion() { common::ProgramContext::current().setSession(&sesion); }
    ~ConSesion() { common::ProgramContext::current().setSession(nullptr); }
    ConSesion(const ConSesion &) = delete;
    ConSesion &operator=(const ConSesion &) = delete;
};

// The page on a model opened by the entry, as the window sets it up; the
// funding it asks for is counted and, when `resultado` is set, answered as
// a run would answer it.
struct Pagina
{
    Mundo m;
    std::unique_ptr<businessplan::EntradaPlan> e;
    std::unique_ptr<PasoFinanciacion> paso;
    RelojManual *reloj = nullptr;
    int pedidas = 0;
    bool panelVisibleAlPedir = false;
    std::optional<businessplan::ResultadoFinanciacion> resultado;

    bool abrir(QString *error)
    {
        e = m.entrada();
        // The loan panel's loan object works on the program's database.
        common::ProgramContext::current().Miconexion = &m.plan().programa();
        paso = std::make_unique<PasoFinanciacion>(*e, m.mensajes());
        QObject::connect(paso.get(), &PasoFinanciacion::financiacionPedida, paso.get(), [this] {
            ++pedidas;
            panelVisibleAlPedir = paso->anadirPrestamo() && paso->anadirPrestamo()->isVisible();
            if (resultado)
                Q_EMIT e->totalesCalculados(*resultado);
        });
        auto r = std::make_unique<RelojManual>();
        reloj = r.get();
        paso->setReloj(std::move(r));
        if (!e->Inicializar(IdEmpresa, IdAno, error))
            return false;
        paso->enlazar();
        paso->resize(1100, 520);
        paso->show();
        if (!QTest::qWaitForWindowExposed(paso.get()))
            return false;
        // The first box takes the focus when the page shows; leaving it
        // asks for a run, as any leaving does.
        paso->activateWindow();
        paso->PrestamosBancarios()->setFocus();
        QCoreApplication::processEvents();
        pedidas = 0;
        return true;
    }
    ~Pagina() { common::ProgramContext::current().Miconexion = nullptr; }

    QVariant fila(const QString &columna) const { return e->datos().value(columna); }
    bool enfocar(QWidget *w)
    {
        paso->activateWindow();
        w->setFocus();
        return QTest::qWaitFor([&] { return w->hasFocus(); });
    }
    loans::FinancieroAnadirPrestamoFRM *panel() const { return paso->anadirPrestamo(); }
    qint64 clavePrestamo(const QString &nombre) const
    {
        return m
            .valor(QStringLiteral("SELECT idprestamo FROM mobe_prestamoshipotecarios WHERE idano = ? AND "
                                  "nombre = ?"),
                   { IdAno, nombre })
            .toLongLong();
    }
};

#define ABRIR(p)                                                                                             \
    ASISTENTE_PREPARAR((p).m);                                                                               \
    do {                                                                                                     \
        QString error_;                                                                                      \
        QVERIFY2((p).abrir(&error_), qPrintable(error_));                                                    \
    } while (false)

} // namespace

class TestPasoFinanciacion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sharesShownFromThePlanRowAskForNothing();
    void ownFundsAtMostAHundredWithTheRestBorrowed_data();
    void ownFundsAtMostAHundredWithTheRestBorrowed();
    void supplierShareAtMostAHundred();
    void leavingTheOwnFunds_data();
    void leavingTheOwnFunds();
    void supplierButtonWithoutAShareOpensNoPanel();
    void loanButtonsFundThenOpenThePanel_data();
    void loanButtonsFundThenOpenThePanel();
    void savedLoanShowsTheComputedPrincipal();
    void waitForTheInstalmentIsBounded();
    void keyboardBackWhereItWasOnceThePanelCloses_data();
    void keyboardBackWhereItWasOnceThePanelCloses();
    void windowRunsTheFundingThePageAsks();
};

void TestPasoFinanciacion::sharesShownFromThePlanRowAskForNothing()
{
    Pagina p;
    ABRIR(p);
    // The new plan row's 39 % and no supplier share.
    QCOMPARE(p.paso->Porcentaje_fondos_propios()->value(), QVariant(39.0));
    QCOMPARE(p.paso->porcentajes_fondos_ajenos()->value(), QVariant(61.0));
    QCOMPARE(p.paso->c51()->value(), QVariant(100.0));
    QCOMPARE(p.paso->c51()->objectName(), QStringLiteral("c51(21)"));
    QCOMPARE(p.paso->activo_no_corriente_financiada()->valueOr(0.0), 0.0);
    // The row read again shows its values without a run.
    QVERIFY(p.e->datos().requery());
    QCOMPARE(p.pedidas, 0);
    QVERIFY(p.m.mensajes().texts().isEmpty());
    QCOMPARE(p.paso->PrestamosProveedores()->text(), QStringLiteral("Condiciones Préstamos de &Proveedores"));
    QCOMPARE(p.paso->PrestamosBancarios()->text(), QStringLiteral("Condiciones Préstamos &Bancarios"));
}

void TestPasoFinanciacion::ownFundsAtMostAHundredWithTheRestBorrowed_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<double>("propios");
    QTest::addColumn<double>("ajenos");
    QTest::newRow("150") << QStringLiteral("150") << 100.0 << 0.0;
    QTest::newRow("40") << QStringLiteral("40") << 40.0 << 60.0;
}

// The row holds what the box shows before the funding is asked, once.
void TestPasoFinanciacion::ownFundsAtMostAHundredWithTheRestBorrowed()
{
    QFETCH(QString, tecleado);
    QFETCH(double, propios);
    QFETCH(double, ajenos);
    Pagina p;
    ABRIR(p);
    QVariant enLaFila;
    QObject::connect(p.paso.get(), &PasoFinanciacion::financiacionPedida, p.paso.get(),
                     [&] { enLaFila = p.fila(QStringLiteral("min_de_grado_autonomia_exigido")); });
    QVERIFY(escribir(p.paso->Porcentaje_fondos_propios(), tecleado));
    QCOMPARE(p.paso->Porcentaje_fondos_propios()->value(), QVariant(propios));
    QCOMPARE(p.paso->porcentajes_fondos_ajenos()->value(), QVariant(ajenos));
    QCOMPARE(p.pedidas, 1);
    QCOMPARE(enLaFila.toDouble(), propios);
}

void TestPasoFinanciacion::supplierShareAtMostAHundred()
{
    Pagina p;
    ABRIR(p);
    QVariant enLaFila;
    QObject::connect(p.paso.get(), &PasoFinanciacion::financiacionPedida, p.paso.get(),
                     [&] { enLaFila = p.fila(QStringLiteral("activo_no_corriente_financiada")); });
    QVERIFY(escribir(p.paso->activo_no_corriente_financiada(), QStringLiteral("120")));
    QCOMPARE(p.paso->activo_no_corriente_financiada()->value(), QVariant(100.0));
    QCOMPARE(p.pedidas, 1);
    QCOMPARE(enLaFila.toDouble(), 100.0);
}

void TestPasoFinanciacion::leavingTheOwnFunds_data()
{
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<double>("queda");
    QTest::addColumn<bool>("aviso");
    QTest::newRow("5: the minimum") << QStringLiteral("5") << 10.0 << true;
    QTest::newRow("emptied: the minimum") << QString() << 10.0 << true;
    QTest::newRow("nothing typed") << QStringLiteral("39") << 39.0 << false;
}

// Typed and left: one funding run, on the value that stays.
void TestPasoFinanciacion::leavingTheOwnFunds()
{
    QFETCH(QString, tecleado);
    QFETCH(double, queda);
    QFETCH(bool, aviso);
    Pagina p;
    ABRIR(p);
    NumberBox *propios = p.paso->Porcentaje_fondos_propios();
    QVERIFY(p.enfocar(propios));
    // Entering selects the whole text.
    QTRY_COMPARE(propios->selectedText(), propios->text());
    QTest::keyClick(propios, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(propios, Qt::Key_Delete);
    if (!tecleado.isEmpty())
        QTest::keyClicks(propios, tecleado);
    QVariant enLaFila;
    QObject::connect(p.paso.get(), &PasoFinanciacion::financiacionPedida, p.paso.get(),
                     [&] { enLaFila = p.fila(QStringLiteral("min_de_grado_autonomia_exigido")); });
    propios->clearFocus();
    QCOMPARE(propios->value(), QVariant(queda));
    QCOMPARE(p.paso->porcentajes_fondos_ajenos()->value(), QVariant(100.0 - queda));
    QCOMPARE(p.pedidas, 1);
    QCOMPARE(enLaFila.toDouble(), queda);
    if (aviso) {
        QCOMPARE(p.m.mensajes().texts(), QStringList { kMensajeMinimo });
        QCOMPARE(p.m.mensajes().last().icon, common::MessageIcon::Information);
    } else {
        QVERIFY(p.m.mensajes().texts().isEmpty());
    }
}

void TestPasoFinanciacion::supplierButtonWithoutAShareOpensNoPanel()
{
    Pagina p;
    ABRIR(p);
    QCOMPARE(
        p.paso->etiquetaFinanciada()->text(),
        QStringLiteral("% de inversión de Activo no Corriente Financiada por proveedores de inmovilizado "
                       "(Máximo 100%)"));
    QTest::mouseClick(p.paso->PrestamosProveedores(), Qt::LeftButton);
    QCOMPARE(
        p.m.mensajes().texts(),
        QStringList { QStringLiteral("El '% de inversión de Activo no Corriente Financiada por proveedores "
                                     "de inmovilizado (Máximo 100%)'. No puede ser cero") });
    QCOMPARE(p.m.mensajes().last().icon, common::MessageIcon::Information);
    QVERIFY(!p.panel());
    QCOMPARE(p.pedidas, 0);
    QTRY_VERIFY(p.paso->activo_no_corriente_financiada()->hasFocus());
}

void TestPasoFinanciacion::loanButtonsFundThenOpenThePanel_data()
{
    QTest::addColumn<bool>("proveedores");
    QTest::newRow("bank loan: with its opening commission") << false;
    QTest::newRow("supplier credit: without it") << true;
}

void TestPasoFinanciacion::loanButtonsFundThenOpenThePanel()
{
    QFETCH(bool, proveedores);
    Pagina p;
    ABRIR(p);
    if (proveedores) {
        QVERIFY(escribir(p.paso->activo_no_corriente_financiada(), QStringLiteral("30")));
        p.pedidas = 0;
    }
    QTest::mouseClick(proveedores ? p.paso->PrestamosProveedores() : p.paso->PrestamosBancarios(),
                      Qt::LeftButton);
    QCOMPARE(p.pedidas, 1);
    QVERIFY2(!p.panelVisibleAlPedir, "the funding runs before the panel shows");
    loans::FinancieroAnadirPrestamoFRM *panel = p.panel();
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->windowTitle(), QStringLiteral("Modificar el Préstamo"));
    const QString nombre = proveedores ? kProveedores : kBancario;
    QCOMPARE(panel->Prestamos()->Nombre, nombre);
    QCOMPARE(panel->Prestamos()->idprestamo, p.clavePrestamo(nombre));
    QCOMPARE(panel->comisionapertura()->isVisibleTo(panel), !proveedores);
    QCOMPARE(panel->etiquetaApertura()->isVisibleTo(panel), !proveedores);
    QCOMPARE(panel->etiquetaApertura()->text(), QStringLiteral("Apertura"));
    // A second press keeps the one panel over the rows.
    QTest::mouseClick(p.paso->PrestamosBancarios(), Qt::LeftButton);
    QCOMPARE(p.panel(), panel);
    QCOMPARE(p.pedidas, 1);
    // Closed with Escape: only Descargado, which releases it.
    QPointer<QWidget> liberado(panel);
    panel->close();
    QTRY_VERIFY(!liberado);
    QVERIFY(!p.panel());
    QCOMPARE(p.pedidas, 1);
}

// A principal typed in the panel is replaced by the funding's after the
// save: the stored instalment is found at once, then the funding runs.
void TestPasoFinanciacion::savedLoanShowsTheComputedPrincipal()
{
    Pagina p;
    ABRIR(p);
    const ConSesion sesion;

    QTest::mouseClick(p.paso->PrestamosBancarios(), Qt::LeftButton);
    loans::FinancieroAnadirPrestamoFRM *panel = p.panel();
    QVERIFY(panel);
    auto *principal = panel->findChild<NumberBox *>(QStringLiteral("Principal"));
    QVERIFY(principal);
    principal->setValue(50000.0);
    businessplan::ResultadoFinanciacion r;
    r.estado = businessplan::ResultadoFinanciacion::Estado::Financiado;
    r.bancario.Principal = common::Currency(18889.5918);
    r.proveedores.Principal = common::Currency(6000.0);
    p.resultado = r;
    p.pedidas = 0;
    QPointer<QWidget> liberado(panel);
    QVERIFY(panel->Aceptar_Click());
    QCOMPARE(p.pedidas, 1);
    QVERIFY(!p.reloj->activo());
    QCOMPARE(p.paso->PrincipalBancos()->value(), QVariant(18889.5918));
    QCOMPARE(p.paso->PrincipalProveedores()->value(), QVariant(6000.0));
    QVERIFY2(p.m.mensajes().texts().isEmpty(), qPrintable(p.m.mensajes().texts().join(u'\n')));
    QTRY_VERIFY(!liberado);
    QVERIFY(!p.panel());

    // A run that stored nothing leaves the principals shown.
    businessplan::ResultadoFinanciacion fallida;
    fallida.estado = businessplan::ResultadoFinanciacion::Estado::NoConverge;
    Q_EMIT p.e->totalesCalculados(fallida);
    QCOMPARE(p.paso->PrincipalBancos()->value(), QVariant(18889.5918));
}

// The stored row never shows the saved instalment: ten tries 500 ms apart
// on the clock, then the message and no funding.
void TestPasoFinanciacion::waitForTheInstalmentIsBounded()
{
    Pagina p;
    ABRIR(p);
    QTest::mouseClick(p.paso->PrestamosBancarios(), Qt::LeftButton);
    loans::FinancieroAnadirPrestamoFRM *panel = p.panel();
    QVERIFY(panel);
    const qint64 clave = panel->Prestamos()->idprestamo;
    const double cuota = panel->Prestamos()->ImporteCuota();
    QVERIFY(plantest::ejecutar(
        p.m.db(),
        QStringLiteral("UPDATE mobe_prestamoshipotecarios SET importecuota = ? WHERE idprestamo = ?"),
        { cuota + 1.0, clave }));
    p.pedidas = 0;
    Q_EMIT panel->GuardarPrestamo(panel->Prestamos());
    // Raised twice, as the panel does: released once, the wait goes on.
    QPointer<QWidget> liberado(panel);
    Q_EMIT panel->Descargado();
    Q_EMIT panel->Descargado();
    QVERIFY(!p.panel());
    QTRY_VERIFY(!liberado);

    QVERIFY(p.reloj->activo());
    QCOMPARE(p.reloj->intervalo, 500);
    for (int tic = 2; tic <= 9; ++tic)
        p.reloj->avanzar();
    QVERIFY(p.m.mensajes().texts().isEmpty());
    QVERIFY(p.reloj->activo());
    p.reloj->avanzar(); // the tenth try
    QCOMPARE(p.m.mensajes().texts(), QStringList { kMensajeCuota });
    QCOMPARE(p.m.mensajes().last().icon, common::MessageIcon::Critical);
    QVERIFY(!p.reloj->activo());
    p.reloj->avanzar();
    QCOMPARE(p.m.mensajes().texts().size(), 1);
    QCOMPARE(p.pedidas, 0);
}

void TestPasoFinanciacion::keyboardBackWhereItWasOnceThePanelCloses_data()
{
    QTest::addColumn<bool>("guardar");
    QTest::newRow("Esc") << false;
    QTest::newRow("Salir, saved") << true;
}

// The panel is a window of its own: once it is gone, left by Esc or saved
// by Enter on its "Salir", the page's window is active again with the
// keyboard in the box it was in when Alt+B opened the panel.
void TestPasoFinanciacion::keyboardBackWhereItWasOnceThePanelCloses()
{
    QFETCH(bool, guardar);
    common::instalarEnterEnBotones(*QCoreApplication::instance());
    Pagina p;
    ABRIR(p);
    const ConSesion sesion;
    NumberBox *propios = p.paso->Porcentaje_fondos_propios();
    QVERIFY(p.enfocar(propios));
    QTest::keyClick(propios, Qt::Key_B, Qt::AltModifier);
    QTRY_VERIFY(p.panel() && p.panel()->isActiveWindow());
    QPointer<QWidget> panel(p.panel());
    if (guardar) {
        for (int i = 0; i < 40 && QApplication::focusWidget()->objectName() != u"Command1"; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Command1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    QTRY_VERIFY(!panel);
    QTRY_VERIFY(p.paso->isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), propios);
    QVERIFY2(p.m.mensajes().texts().isEmpty(), qPrintable(p.m.mensajes().texts().join(u'|')));
}

// The window's own page: its request runs the window's funding, at once.
void TestPasoFinanciacion::windowRunsTheFundingThePageAsks()
{
    Mundo mundo;
    ASISTENTE_PREPARAR(mundo);
    auto v = mundo.ventana();
    QVERIFY(v->Inicializar(IdEmpresa, IdAno));
    auto *paso = v->findChild<PasoFinanciacion *>(QStringLiteral("TabControlPage4"));
    QVERIFY(paso);
    QCOMPARE(v->findChild<QTabWidget *>(QStringLiteral("TabControl1"))->widget(4),
             static_cast<QWidget *>(paso));
    QSignalSpy corridas(&v->entrada(), &businessplan::EntradaPlan::totalesCalculados);
    QVERIFY(escribir(paso->Porcentaje_fondos_propios(), QStringLiteral("45")));
    QCOMPARE(corridas.size(), 1);
    QVERIFY(escribir(paso->activo_no_corriente_financiada(), QStringLiteral("20")));
    QCOMPARE(corridas.size(), 2);

    // A value committed in the own-funds box runs the funding once; the box,
    // disabled during the run, has the focus again after it and was not left.
    v->show();
    QVERIFY(QTest::qWaitForWindowExposed(v.get()));
    v->findChild<QTabWidget *>(QStringLiteral("TabControl1"))->setCurrentIndex(4);
    v->activateWindow();
    NumberBox *propios = paso->Porcentaje_fondos_propios();
    propios->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return propios->hasFocus(); }));
    corridas.clear();
    propios->selectAll();
    QTest::keyClicks(propios, QStringLiteral("55"));
    QVERIFY(propios->commitText());
    QCoreApplication::processEvents();
    QCOMPARE(corridas.size(), 1);
    QVERIFY(propios->hasFocus());
}

VENNICK_TEST_WIDGETS_MAIN(TestPasoFinanciacion)
#include "tst_pasofinanciacion.moc"
