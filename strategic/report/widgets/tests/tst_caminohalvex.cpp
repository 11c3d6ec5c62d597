// halvex's report road in the workspace on the engine under test, with a
// recording report window and the real statements entry over the fixture
// company (its progress window and chart step recorded): the steps in their
// order, the run's model and calculation object, the text step's routine,
// a refused run, the three run-time failures, the plan row and the company
// name, the data-check list's exits, the generation guard, the pictures
// found without regard to case and the PDF name. And the whole road with the
// keys alone, through halvex's own step windows and the real report, from a
// new company to the saved PDF.
#include "common/messagerecorder.h"
#include "common/tests/support/fakeeditor.h"
#include "common/tests/support/widgetsmain.h"
#include "common/widgets/retornofoco.h"
#include "common/widgets/teclado.h"
#include "data/widgets/erroresfrm.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/runguard.h"
#include "strategic/report/widgets/caminohalvex.h"
#include "strategic/report/widgets/tests/caminofixture.h"
#include "strategic/ui/contenidogrid.h"
#include "workspace/textoinforme.h"
#include "workspace/widgets/tests/support/empresaconteclas.h"
#include "workspace/widgets/tests/support/teclasinforme.h"

#include "programs/halvex/ventanashalvex.h"

#include <QTableView>
#include <QtTest>

#include <stdexcept>

using informeplan::CaminoHalvex;

namespace {

// A report window that writes down what the road asks of it; the step named
// in `fallaEn` throws.
class InformeGrabador final : public workspace::InformeCamino
{
public:
    QStringList pasos;
    bool panel = false;
    QString nombreEmpresa;
    QString fallaEn;

    void paso(const QString &texto)
    {
        pasos << texto;
        if (!fallaEn.isEmpty() && texto.startsWith(fallaEn))
            throw std::runtime_error("fallo de prueba");
    }
    void mostrar(QWidget *) override { paso(QStringLiteral("mostrar")); }
    void descargar() override
    {
        panel = false;
        pasos << QStringLiteral("descargar");
        Q_EMIT Descargado();
    }
    void mostrarPanel(bool visible) override
    {
        panel = visible;
        paso(QStringLiteral("panel %1").arg(visible));
    }
    bool cargarCabecera(const QString &fichero) override
    {
        paso(QStringLiteral("cabecera ") + QFileInfo(fichero).fileName());
        return false;
    }
    void setTipoActividad(int tipo) override { paso(QStringLiteral("actividad %1").arg(tipo)); }
    void setTituloPeriodo(const QString &titulo) override { paso(QStringLiteral("titulo ") + titulo); }
    void setIncluirGraficosEvolucion(bool incluir) override
    {
        paso(QStringLiteral("evolucion %1").arg(incluir));
    }
    void setNombreEmpresa(const QString &nombre) override { nombreEmpresa = nombre; }
    void InsertarFotografia(const QString &Posicion, const QString &NombreDibujo, qint16 ScaleX,
                            qint16 Scaley) override
    {
        paso(QStringLiteral("foto %1 %2 %3 %4").arg(Posicion, NombreDibujo).arg(ScaleX).arg(Scaley));
    }
    bool reemplazar(const QString &texto, const QString &treemplazar) override
    {
        paso(QStringLiteral("reemplazar %1=%2").arg(texto, treemplazar));
        return true;
    }
    bool ReemplazarTexto(const QString &Buscar, const QString &TextoReemplazar) override
    {
        paso(QStringLiteral("ReemplazarTexto %1=%2").arg(Buscar, TextoReemplazar));
        return true;
    }
    void Combinar_Click(bool saltos) override { paso(QStringLiteral("combinar %1").arg(saltos)); }
    void SaltosdePagina() override { paso(QStringLiteral("saltos")); }
    void Combinar_Finalizado(bool toc) override
    {
        panel = false;
        paso(QStringLiteral("finalizado %1").arg(toc));
    }
    void limpiarVD() override { paso(QStringLiteral("limpiarVD")); }
    void setMargenes(double izquierdo, double derecho, double superior) override
    {
        paso(QStringLiteral("margenes %1 %2 %3").arg(izquierdo).arg(derecho).arg(superior));
    }
    void setMargenInferior(double inferior) override { paso(QStringLiteral("inferior %1").arg(inferior)); }
    void CombinarVariasTablas(bool primera) override { paso(QStringLiteral("varias %1").arg(primera)); }
    void QuitarCerosEnTablasDinamicas() override { paso(QStringLiteral("ceros")); }
    void IncluirTextoenInforme(qint64 epigrafe, qint64 idanalisis) override
    {
        paso(QStringLiteral("bloque %1 %2").arg(idanalisis).arg(epigrafe));
    }
    void setZoom(int porcentaje) override { paso(QStringLiteral("zoom %1").arg(porcentaje)); }
    common::DrawingSurface *VD() override { return nullptr; }
    common::TextEditor *Texto() override { return &texto; }
    common::TextEditor *TXHidden() override { return &oculto; }
    data::Recordset *TextoData() override { return nullptr; }
    common::DrawingSurfaceOwner *propietarioSuperficie() override { return nullptr; }

    testsupport::FakeEditor texto;
    testsupport::FakeEditor oculto;
};

// The progress window of the run: shown and hidden.
class PantallaGrabada final : public strategic::PantallaCalculo
{
public:
    explicit PantallaGrabada(QStringList &registro)
        : m_registro(registro)
    { }
    void mostrar() override { m_registro << QStringLiteral("pantalla mostrar"); }
    void ocultar() override { m_registro << QStringLiteral("pantalla ocultar"); }
    void setTextoSuperior(const QString &) override { }
    void setTextoInferior(const QString &) override { }
    void setMaximo(int m) override { m_max = m; }
    void setValor(int v) override { m_val = v; }
    int maximo() const override { return m_max; }
    int valor() const override { return m_val; }
    void processEvents() override { }

private:
    QStringList &m_registro;
    int m_max = 0;
    int m_val = 0;
};

// The chart step: records the calculation object; may list a data error.
class PasoGrabado final : public strategic::PasoGraficos
{
public:
    PasoGrabado(QStringList &registro, const bool &conError)
        : m_registro(registro)
        , m_conError(conError)
    { }
    bool dibujar(strategic::CDatos &datos) override
    {
        ultimo = &datos;
        listaAlDibujar = data::ErroresFRM::hayInstancia();
        m_registro << QStringLiteral("graficos");
        if (m_conError)
            data::ErroresFRM::instancia()->AñadirError(8, QStringLiteral("dato de prueba"));
        return true;
    }
    strategic::CDatos *ultimo = nullptr;
    // Whether the data-check list was there when the charts were drawn.
    bool listaAlDibujar = false;

private:
    QStringList &m_registro;
    const bool &m_conError;
};

// Any routine installed before the road: it must come back and not run.
class RutinaPrevia final : public workspace::RutinaTextoInforme
{
public:
    int llamadas = 0;
    void RedactarInforme(const workspace::ValoresTextoInforme &) override { ++llamadas; }
};

const QString kFallo = QStringLiteral("fallo de prueba");

// What holds the keyboard: the focused widget, else the active window.
QWidget *aLaVista()
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

// A key sequence, and a text key by key, each key where the focus is then.
void tecla(const QKeySequence &k)
{
    QTest::keySequence(aLaVista(), k);
}

void teclear(const QString &texto)
{
    for (const QChar c : texto)
        QTest::keyClick(aLaVista(), c.toLatin1());
}

QString enFoco()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Tab until the field named `nombre` holds the keyboard (once round the window at most).
bool irACampo(const QString &nombre)
{
    for (int i = 0; i < 60 && enFoco() != nombre; ++i)
        tecla(QKeySequence(Qt::Key_Tab));
    return enFoco() == nombre;
}

// The statements of a nursery that turned a profit in N-1 and a loss in N,
// by grid field: N-1 and N as typed (empty: left blank). Other income and
// the tax of the loss year are left blank.
struct Partida
{
    const char *campo;
    const char *anoNmenos1;
    const char *anoN;
};
constexpr Partida kViveros[] = {
    { "naaii", "180000", "156500" },  { "nabi", "42000", "47800" },    { "nabii1", "58300", "51200" },
    { "nabvi", "31625", "12375" },    { "npa1i1", "60000", "60000" },  { "npa1iii", "95500", "129925" },
    { "npa1vii", "34425", "-26600" }, { "npbii1", "80000", "65000" },  { "npcv1", "42000", "39550" },
    { "pyg1", "612400", "548900" },   { "600", "-298000", "-281300" }, { "pyg6", "-186500", "-204750" },
    { "621", "-36000", "-38400" },    { "628", "-14200", "-16350" },   { "681", "-22000", "-23500" },
    { "662", "-9800", "-11200" },     { "pyg19", "-11475", "" },
};

} // namespace

class TestCaminoHalvex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void caminoHastaElDocumento();
    void calculoRechazado();
    void otroCalculoEnCurso();
    void fallos_data();
    void fallos();
    void filaDelPlanYNombre_data();
    void filaDelPlanYNombre();
    void listaDeErrores_data();
    void listaDeErrores();
    void imagenesSinMayusculas();
    void nombrePdf();
    void conLasTeclasDesdeUnaEmpresaNueva();

private:
    // The workspace over the fixture with the road plugged in.
    bool abrir(const caminotest::Modelo &modelo, const QVariant &nombre = caminotest::kEmpresa,
               const QVariant &actividad = QVariant(QMetaType(QMetaType::Int)));
    void aceptar()
    {
        QString idmodelos;
        qint32 periodos = 1;
        bool evolucion = true;
        int objetivo = 1;
        QString valoradora;
        m_mundo.ventana().DefinirInforme_Aceptar(idmodelos, periodos, evolucion, objetivo, valoradora);
    }
    QStringList pasosSinBloquesDeReglas() const
    {
        QStringList p;
        for (const QString &s : m_informe->pasos) {
            if (!s.startsWith(QStringLiteral("bloque ")) || s == QStringLiteral("bloque 0 -2"))
                p << s;
        }
        return p;
    }

    caminotest::Halvex m_mundo;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
    CaminoHalvex *m_camino = nullptr;
    QPointer<InformeGrabador> m_informe;
    QString m_fallaEn;
    bool m_entradaFalla = false;
    bool m_conError = false;
    int m_entradas = 0;
    QStringList m_run;
    PasoGrabado *m_paso = nullptr;
    RutinaPrevia m_previa;
};

void TestCaminoHalvex::initTestCase()
{
    QString why;
    bool sinServidor = false;
    if (!m_mundo.prepararBase(&why, &sinServidor)) {
        if (sinServidor && !testsupport::runningInCi())
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
}

void TestCaminoHalvex::cleanupTestCase()
{
    m_mundo.soltarBase();
}

void TestCaminoHalvex::init()
{
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
    m_fallaEn.clear();
    m_entradaFalla = false;
    m_conError = false;
    m_entradas = 0;
    m_run.clear();
    m_paso = nullptr;
    m_previa.llamadas = 0;
    workspace::RutinaTextoInforme::instalar(&m_previa);
}

void TestCaminoHalvex::cleanup()
{
    workspace::RutinaTextoInforme::instalar(nullptr);
    if (data::ErroresFRM::hayInstancia())
        data::ErroresFRM::instancia()->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_camino = nullptr;
    m_mundo.cerrar();
    m_mensajes.reset();
    QCoreApplication::processEvents();
}

bool TestCaminoHalvex::abrir(const caminotest::Modelo &modelo, const QVariant &nombre,
                             const QVariant &actividad)
{
    QString why;
    if (!m_mundo.abrir(modelo, caminotest::Rejilla::Pequena, &why, nombre, actividad)) {
        qWarning("%s", qPrintable(why));
        return false;
    }
    workspace::Empresas1 &w = m_mundo.ventana();
    w.setCreadorInforme([this](QWidget *) {
        auto informe = std::make_unique<InformeGrabador>();
        informe->fallaEn = m_fallaEn;
        m_informe = informe.get();
        return std::unique_ptr<workspace::InformeCamino>(std::move(informe));
    });
    CaminoHalvex::Piezas piezas;
    piezas.crearEntrada = [this]() -> std::unique_ptr<strategic::EntradaEstados> {
        ++m_entradas;
        if (m_entradaFalla)
            throw std::runtime_error("fallo de prueba");
        return m_mundo.crearEntrada();
    };
    piezas.crearPantalla = [this](QWidget *) -> std::unique_ptr<strategic::PantallaCalculo> {
        return std::make_unique<PantallaGrabada>(m_run);
    };
    piezas.crearPasoGraficos = [this](QWidget *) -> std::unique_ptr<strategic::PasoGraficos> {
        auto paso = std::make_unique<PasoGrabado>(m_run, m_conError);
        m_paso = paso.get();
        return paso;
    };
    auto camino = std::make_unique<CaminoHalvex>(piezas);
    m_camino = camino.get();
    w.setCaminoInforme(std::move(camino));
    // The chosen analyses: the strategic plan.
    if (!w.Analisisdata().open(m_mundo.conexion().ConexionPersistente(),
                               QStringLiteral("SELECT 1 AS idanalisis FROM empresas"))) {
        qWarning("the list of analyses could not be opened");
        return false;
    }
    m_mensajes->clear();
    return true;
}

void TestCaminoHalvex::caminoHastaElDocumento()
{
    const auto marca = [](int n) -> QString {
        return QChar(0xE000) + QString::number(n) + QChar(0xE001);
    };
    caminotest::Modelo modelo;
    modelo.experimentos = 5;
    QVERIFY(abrir(modelo));
    QVERIFY(m_mundo.ejecutar(QStringLiteral("UPDATE mobe_datos SET empresavaloradora = ? WHERE idano = ?"),
                             { QStringLiteral("Asesores del Cantábrico"), modelo.idano }));
    workspace::Empresas1 &w = m_mundo.ventana();
    aceptar();
    QVERIFY2(m_mensajes->texts().isEmpty(), qPrintable(m_mensajes->texts().join(u'|')));
    QVERIFY(!w.generando());
    QVERIFY(m_informe);
    QCOMPARE(m_informe->nombreEmpresa, caminotest::kEmpresa);
    // A run without findings makes no data-check list.
    QVERIFY(m_paso && !m_paso->listaAlDibujar);
    QVERIFY(!data::ErroresFRM::hayInstancia());

    // The window, the header and margins, the run, the text, the completion.
    const common::OMiPrograma &programa = m_mundo.contexto().programa();
    QStringList esperados { QStringLiteral("mostrar"), QStringLiteral("panel 1"),
                            QStringLiteral("cabecera cabeza"), QStringLiteral("margenes 963.9 850.5 850.5"),
                            QStringLiteral("inferior 850.5"), QStringLiteral("actividad 1"),
                            QStringLiteral("panel 1"), QStringLiteral("bloque 0 -2"),
                            // What the user typed goes in after every template pass.
                            QStringLiteral("reemplazar @empresavaloradora@=") + marca(0),
                            QStringLiteral("reemplazar @nombre_empresa@=") + marca(1),
                            QStringLiteral("evolucion 1"), QStringLiteral("varias 1"),
                            QStringLiteral("combinar 1"), QStringLiteral("ceros") };
    const QList<CaminoHalvex::Imagen> imagenes
        = CaminoHalvex::imagenesInforme(programa.LocalPath, programa.LocalPath_UAC);
    QCOMPARE(imagenes.size(), 11);
    for (const CaminoHalvex::Imagen &i : imagenes)
        esperados << QStringLiteral("foto %1 %2 %3 %3").arg(i.marca, i.fichero).arg(i.escala);
    esperados << QStringLiteral("reemplazar ") + marca(0) + QStringLiteral("=Asesores del Cantábrico")
              << QStringLiteral("reemplazar ") + marca(1) + QStringLiteral("=") + caminotest::kEmpresa
              << QStringLiteral("finalizado 1");
    QCOMPARE(pasosSinBloquesDeReglas(), esperados);
    // Covers at full size below the installation, charts at 60 in the preview folder.
    const QStringList marcas { "@portada@",
                               "@portada2@",
                               "@anexo1@",
                               "@GRAFICO_BAII@",
                               "@GRAFICO_BN@",
                               "@GRAFICO_SOLVENCIA@",
                               "@grafico_incn@",
                               "@GRAFICO_RF@",
                               "@GRAFICO_CAPITALIZACION@",
                               "@GRAFICO_GASTOS_EXPLOTACION@",
                               "@GRAFICO_RTO_FINANCIERO@" };
    for (int i = 0; i < imagenes.size(); ++i) {
        QCOMPARE(imagenes.at(i).marca, marcas.at(i));
        QCOMPARE(imagenes.at(i).escala, i < 3 ? 100 : 60);
        QVERIFY(imagenes.at(i).fichero.startsWith(
            i < 3 ? programa.LocalPath + QStringLiteral("/datoslocales/mask/gra/")
                  : programa.LocalPath_UAC + QStringLiteral("/preview/")));
    }

    // One run, windowless, its object kept for the rules and the completion.
    QCOMPARE(m_entradas, 1);
    QCOMPARE(m_run.count(QStringLiteral("graficos")), 1);
    QVERIFY(m_run.contains(QStringLiteral("pantalla mostrar")));
    QVERIFY(m_camino->Tdatos);
    QCOMPARE(m_paso->ultimo, m_camino->Tdatos);
    QCOMPARE(m_camino->rutina().datos(), m_camino->Tdatos);
    QCOMPARE(m_camino->Tdatos->Politicas_Estrategicas.NumeroExperimentos, 5);
    // The road's rules ran instead of the one installed, which is back.
    QCOMPARE(workspace::RutinaTextoInforme::instalada(), &m_previa);
    QCOMPARE(m_previa.llamadas, 0);
    QVERIFY(m_mundo.store().BPGC);
    QVERIFY(m_mundo.store().MostrarVariablesNoEncontradas);

    // A second report reuses the entry and closes the first window.
    QPointer<InformeGrabador> primero = m_informe;
    aceptar();
    QVERIFY(primero.isNull() || primero->pasos.contains(QStringLiteral("descargar")));
    QCOMPARE(m_entradas, 1);
    QCOMPARE(m_run.count(QStringLiteral("graficos")), 2);
    QVERIFY(m_informe && m_informe->pasos.endsWith(QStringLiteral("finalizado 1")));
}

void TestCaminoHalvex::calculoRechazado()
{
    // No statements entered: the run refuses with its own message; the report
    // window goes, the list is not shown, the command is free again.
    caminotest::Modelo modelo;
    modelo.filaNmenos1 = modelo.filaN = false;
    QVERIFY(abrir(modelo));
    workspace::Empresas1 &w = m_mundo.ventana();
    aceptar();
    QCOMPARE(m_mensajes->count(), 1);
    QVERIFY(!m_mensajes->texts().first().startsWith(QStringLiteral("Error en")));
    QVERIFY(!w.generando());
    QVERIFY(!w.Analisis());
    QVERIFY(m_informe.isNull() || m_informe->pasos.endsWith(QStringLiteral("descargar")));
    QVERIFY(m_informe.isNull() || !m_informe->panel);
    QVERIFY(m_informe.isNull() || !m_informe->pasos.contains(QStringLiteral("bloque 0 -2")));
    QVERIFY(!data::ErroresFRM::hayInstancia() || !data::ErroresFRM::instancia()->isVisible());
    QVERIFY(!m_camino->Tdatos);
}

// A run of the statements window in progress: the road refuses with the
// run's message and leaves the kept entry alone, so nothing is saved over
// the model's stress-test settings.
void TestCaminoHalvex::otroCalculoEnCurso()
{
    caminotest::Modelo modelo;
    QVERIFY(abrir(modelo));
    workspace::Empresas1 &w = m_mundo.ventana();
    aceptar();
    QVERIFY(m_camino->Tdatos);
    QVERIFY(m_mundo.ejecutar(QStringLiteral("UPDATE mobe_datos SET teststress = 0, experimentos = 777")));
    m_mensajes->clear();
    {
        strategic::RunGuard otro(*m_camino->Tdatos);
        QVERIFY(otro.acquired());
        aceptar();
    }
    // The open report may be replaced (the recorder's Sí); then the refusal.
    QCOMPARE(m_mensajes->texts(),
             QStringList({ QStringLiteral("Al generar el nuevo informe se cerrará el informe abierto. ¿Desea "
                                          "generar el nuevo informe?"),
                           QStringLiteral("Ya hay un cálculo en curso. Espere a que termine.") }));
    QVERIFY(!w.generando());
    QVERIFY(!w.Analisis());
    QSqlQuery q(m_mundo.db());
    QVERIFY(q.exec(QStringLiteral("SELECT experimentos FROM mobe_datos")) && q.next());
    QCOMPARE(q.value(0).toInt(), 777);
}

void TestCaminoHalvex::fallos_data()
{
    QTest::addColumn<QString>("fallaEn"); // the report window's step that throws
    QTest::addColumn<bool>("entradaFalla");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<bool>("descargado");
    QTest::newRow("inicio") << QStringLiteral("cabecera") << false
                            << QStringLiteral("Error en IniciarInformePlanEstrategico: ") + kFallo << true;
    QTest::newRow("calculo") << QString() << true
                             << QStringLiteral("Error en CalcularPlanEstrategico: ") + kFallo << true;
    QTest::newRow("composicion") << QStringLiteral("combinar") << false
                                 << QStringLiteral("Error en ComponerInformePlanEstrategico: ") + kFallo
                                 << false;
    QTest::newRow("texto") << QStringLiteral("bloque 0 -2") << false
                           << QStringLiteral("Error en AñadirTexto: ") + kFallo << false;
}

void TestCaminoHalvex::fallos()
{
    QFETCH(QString, fallaEn);
    QFETCH(bool, entradaFalla);
    QFETCH(QString, mensaje);
    QFETCH(bool, descargado);
    caminotest::Modelo modelo;
    modelo.experimentos = 2;
    m_fallaEn = fallaEn;
    m_entradaFalla = entradaFalla;
    QVERIFY(abrir(modelo));
    workspace::Empresas1 &w = m_mundo.ventana();
    aceptar();
    QCOMPARE(m_mensajes->texts(), QStringList { mensaje });
    QCOMPARE(m_mensajes->last().icon, common::MessageIcon::Critical);
    // The guard is free whichever way the road ended.
    QVERIFY(!w.generando());
    QVERIFY(m_informe);
    if (descargado) {
        QVERIFY(!w.Analisis());
        QVERIFY(m_informe.isNull() || m_informe->pasos.endsWith(QStringLiteral("descargar")));
        QVERIFY(m_informe.isNull() || !m_informe->pasos.contains(QStringLiteral("bloque 0 -2")));
    } else {
        // The document stays as far as it got, its panel down so it can close.
        QCOMPARE(w.Analisis(), m_informe.data());
        QVERIFY(!m_informe->panel);
        QVERIFY(!m_informe->pasos.contains(QStringLiteral("descargar")));
    }
    if (fallaEn == QStringLiteral("combinar")) {
        QVERIFY(m_informe->pasos.contains(QStringLiteral("varias 1")));
        for (const QString &p : m_informe->pasos)
            QVERIFY2(!p.startsWith(QStringLiteral("foto ")) && !p.startsWith(QStringLiteral("finalizado")),
                     qPrintable(p));
    }
    if (fallaEn.startsWith(QStringLiteral("bloque")))
        QVERIFY(m_informe->pasos.endsWith(QStringLiteral("finalizado 1")));
    m_mensajes->clear();
    m_fallaEn.clear();
    m_entradaFalla = false;
    aceptar();
    QVERIFY(!m_mensajes->texts().contains(workspace::Empresas1::TextoGenerando.toString()));
}

void TestCaminoHalvex::filaDelPlanYNombre_data()
{
    QTest::addColumn<int>("plan"); // 0 no plan row, 1 its valuing company Null, 2 a name
    QTest::addColumn<QVariant>("nombre");
    QTest::addColumn<QStringList>("reemplazos");
    QTest::addColumn<QVariant>("actividad"); // the company's activity type; Null gives 1
    QTest::addColumn<int>("tipo");
    const QVariant nula(QMetaType(QMetaType::Int));
    const QString valoradora = QStringLiteral("reemplazar @empresavaloradora@=");
    const QString empresa = QStringLiteral("reemplazar @nombre_empresa@=");
    QTest::newRow("sin fila del plan")
        << 0 << QVariant(caminotest::kEmpresa) << QStringList { empresa + caminotest::kEmpresa } << nula << 1;
    QTest::newRow("valoradora nula") << 1 << QVariant(caminotest::kEmpresa)
                                     << QStringList { valoradora, empresa + caminotest::kEmpresa }
                                     << QVariant(3) << 3;
    QTest::newRow("valoradora") << 2 << QVariant(caminotest::kEmpresa)
                                << QStringList { valoradora + QStringLiteral("Peritos SL"),
                                                 empresa + caminotest::kEmpresa }
                                << nula << 1;
    QTest::newRow("empresa sin nombre")
        << 2 << QVariant(QString()) << QStringList { valoradora + QStringLiteral("Peritos SL"), empresa }
        << QVariant(2) << 2;
}

void TestCaminoHalvex::filaDelPlanYNombre()
{
    QFETCH(int, plan);
    QFETCH(QVariant, nombre);
    QFETCH(QStringList, reemplazos);
    QFETCH(QVariant, actividad);
    QFETCH(int, tipo);
    caminotest::Modelo modelo;
    modelo.experimentos = 2;
    QVERIFY(abrir(modelo, nombre, actividad));
    workspace::Empresas1 &w = m_mundo.ventana();
    aceptar();
    QVERIFY2(m_mensajes->texts().isEmpty(), qPrintable(m_mensajes->texts().join(u'|')));
    QVERIFY(m_informe);
    QVERIFY(m_informe->pasos.contains(QStringLiteral("actividad %1").arg(tipo)));
    // The run read the plan row; the completion reads it again, keyed by idano.
    if (plan == 0)
        QVERIFY(m_mundo.ejecutar(QStringLiteral("DELETE FROM mobe_datos")));
    else
        QVERIFY(m_mundo.ejecutar(
            QStringLiteral("UPDATE mobe_datos SET empresavaloradora = ? WHERE idano = ?"),
            { plan == 2 ? QVariant(QStringLiteral("Peritos SL")) : QVariant(QMetaType(QMetaType::QString)),
              modelo.idano }));
    // Another model's row never counts.
    QVERIFY(m_mundo.ejecutar(QStringLiteral("INSERT INTO mobe_datos (idmobe_datos, idempresa, idano, "
                                            "empresavaloradora) VALUES (?, ?, ?, ?)"),
                             { 9901, modelo.idempresa, modelo.idano + 1, QStringLiteral("Otra") }));
    m_informe->pasos.clear();
    m_camino->ComponerInformePlanEstrategico(w.espacioInforme());
    // The replacements as the document ends up with them: a mark left for a
    // user's text stands for the text put in over it at the end.
    QHash<QString, QString> textoDe;
    for (const QString &p : std::as_const(m_informe->pasos)) {
        if (p.startsWith(QStringLiteral("reemplazar ") + QChar(0xE000)))
            textoDe.insert(p.mid(11, p.indexOf(u'=') - 11), p.mid(p.indexOf(u'=') + 1));
    }
    QStringList hechos;
    for (QString p : std::as_const(m_informe->pasos)) {
        if (!p.startsWith(QStringLiteral("reemplazar ")) || textoDe.contains(p.mid(11, p.indexOf(u'=') - 11)))
            continue;
        for (auto it = textoDe.cbegin(); it != textoDe.cend(); ++it)
            p.replace(it.key(), it.value());
        hechos << p;
    }
    QCOMPARE(hechos, reemplazos);
}

void TestCaminoHalvex::listaDeErrores_data()
{
    QTest::addColumn<int>("salida"); // 0 Continuar, 1 SaliryRevisar, 2 the title bar's close
    QTest::newRow("continuar") << 0;
    QTest::newRow("salir y revisar") << 1;
    QTest::newRow("cierre de la ventana") << 2;
}

void TestCaminoHalvex::listaDeErrores()
{
    QFETCH(int, salida);
    caminotest::Modelo modelo;
    modelo.experimentos = 2;
    m_conError = true;
    QVERIFY(abrir(modelo));
    workspace::Empresas1 &w = m_mundo.ventana();
    aceptar();
    QVERIFY(w.generando());
    QVERIFY(data::ErroresFRM::hayInstancia());
    QVERIFY(m_informe && m_informe->panel);
    QVERIFY(!m_informe->pasos.contains(QStringLiteral("finalizado 1")));
    // A second acceptance waits for the list.
    aceptar();
    QCOMPARE(m_mensajes->texts(), QStringList { workspace::Empresas1::TextoGenerando.toString() });

    data::ErroresFRM *errores = data::ErroresFRM::instancia();
    if (salida == 0)
        Q_EMIT errores->Continuar();
    else if (salida == 1)
        Q_EMIT errores->SaliryRevisar();
    else
        errores->close();
    QCoreApplication::processEvents();
    QVERIFY(!w.generando());
    if (salida == 0) {
        QVERIFY(m_informe);
        const QStringList directos = pasosSinBloquesDeReglas();
        QVERIFY(directos.endsWith(QStringLiteral("finalizado 1")));
        QCOMPARE(directos.count(QStringLiteral("ceros")), 1);
    } else {
        QVERIFY(!w.Analisis());
        QVERIFY(m_informe.isNull() || m_informe->pasos.endsWith(QStringLiteral("descargar")));
        QVERIFY(m_informe.isNull() || !m_informe->panel);
    }
    QVERIFY(!data::ErroresFRM::hayInstancia());
}

void TestCaminoHalvex::imagenesSinMayusculas()
{
    // Installed with other cases than the road writes: the files as they are.
    QTemporaryDir carpeta;
    QVERIFY(carpeta.isValid());
    const QString instalacion = carpeta.filePath(QStringLiteral("instalacion"));
    const QString usuario = carpeta.filePath(QStringLiteral("usuario"));
    const QStringList ficheros { instalacion + QStringLiteral("/DatosLocales/Mask/GRA/Titulo.PNG"),
                                 instalacion + QStringLiteral("/DatosLocales/Mask/GRA/proyecciones.png"),
                                 usuario + QStringLiteral("/Preview/resultado_explotacion_1_DC.png") };
    for (const QString &f : ficheros) {
        QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
        QFile fichero(f);
        QVERIFY(fichero.open(QIODevice::WriteOnly));
    }
    const QList<CaminoHalvex::Imagen> imagenes = CaminoHalvex::imagenesInforme(instalacion, usuario);
    QCOMPARE(imagenes.at(0).fichero, ficheros.at(0));
    QCOMPARE(imagenes.at(1).fichero, ficheros.at(1));
    QCOMPARE(imagenes.at(3).fichero, ficheros.at(2));
}

void TestCaminoHalvex::nombrePdf()
{
    caminotest::Modelo modelo;
    QVERIFY(abrir(modelo));
    m_mundo.ventana().espacioInforme();
    QString nombre = QStringLiteral("Analisis.pdf");
    m_mundo.ventana().Analisis_AntesGrabarFicheroAdjuntoPDF(&nombre);
    QCOMPARE(nombre,
             QStringLiteral("Analisis_Empresa_%1_Año_%2.pdf")
                 .arg(caminotest::kEmpresa)
                 .arg(modelo.anoNmenos1 + 1));
}

// A new company walked to its saved report with the keys alone, each key
// sent where the focus is: Alt+A in the list over the main window and the
// wizard; the policies window the program opens next (plan type, a few
// experiments, financial-result targets, the market's ranges, terms and
// rates), left by Alt+S; Alt+2 and the statements typed cell by cell, the
// projections run by Alt+C, their charts' viewer left by Escape, the window
// by Alt+S; then the report step, "Definir Informe" and the save. The PDF
// holds the company, figures as typed and one recomputed from them.
void TestCaminoHalvex::conLasTeclasDesdeUnaEmpresaNueva()
{
    // As the program's start-up installs them.
    common::instalarEnterEnBotones(*QCoreApplication::instance());
    common::seguirVentanasActivas(*QCoreApplication::instance());
    halvex::VentanasHalvex ventanas;
    m_mundo.setVentanas(&ventanas);
    const auto sinVentanas = qScopeGuard([this] { m_mundo.setVentanas(nullptr); });
    QString why;
    QVERIFY2(m_mundo.abrir(caminotest::Modelo(), caminotest::Rejilla::Instalada, &why), qPrintable(why));
    QVERIFY2(m_mundo.cargarContenido(&why), qPrintable(why));
    m_mundo.contexto().baseDatosLocal = &m_mundo.conexion();
    workspace::Empresas1 &lista = m_mundo.ventana();
    lista.setCaminoInforme(std::make_unique<CaminoHalvex>());
    const auto mensajes = [this] {
        return m_mensajes->texts().join(u'|');
    };
    const auto activa = [](const QString &nombre) {
        return QApplication::activeWindow() && QApplication::activeWindow()->objectName() == nombre;
    };

    m_mundo.principal().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_mundo.principal()));
    lista.show();
    lista.raise();
    lista.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&lista));
    m_mensajes->clear();
    const QString nombre = QStringLiteral("Viveros del Segura SL");
    const recorridotest::EmpresaTecleada r
        = recorridotest::empresaNuevaConTeclas(nombre, QStringLiteral("B30555123"));
    QVERIFY2(r.tecleado && !r.cerradoAMano, qPrintable(mensajes()));

    // The policies window, opened next, holds the keyboard: the plan type
    // one up (a plain projection), 12 experiments, the financial-result
    // targets of N+1 and N+2 (N+3's left unset), N+1's range of the
    // quantities sold on the next tab, the terms and the rates.
    QTRY_VERIFY2(activa(QStringLiteral("PoliticasEstrategicas")), qPrintable(mensajes()));
    QPointer<strategic::PoliticasEstrategicas> politicas = ventanas.ventanaPoliticas();
    QCOMPARE(enFoco(), QStringLiteral("Combo2"));
    tecla(QKeySequence(Qt::Key_Up));
    const auto escribir = [](const QString &campo, const QString &texto) {
        if (!irACampo(campo))
            return false;
        teclear(texto);
        return true;
    };
    QVERIFY(escribir(QStringLiteral("Experimentos"), QStringLiteral("12")));
    QVERIFY(escribir(QStringLiteral("RentabilidadFinanciera(6)"), QStringLiteral("-9500")));
    QVERIFY(escribir(QStringLiteral("RentabilidadFinanciera(7)"), QStringLiteral("-8250,5")));
    tecla(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    QVERIFY(escribir(QStringLiteral("MinCantidad(0)"), QStringLiteral("-4")));
    QVERIFY(escribir(QStringLiteral("ProbableCantidad(0)"), QStringLiteral("1,5")));
    QVERIFY(escribir(QStringLiteral("MaxCantidad(0)"), QStringLiteral("6")));
    // Collection at 60 days, payment at 90.
    QVERIFY(irACampo(QStringLiteral("Combo1(0)")));
    tecla(QKeySequence(Qt::Key_Down));
    tecla(QKeySequence(Qt::Key_Down));
    QVERIFY(irACampo(QStringLiteral("Combo1(2)")));
    for (int i = 0; i < 3; ++i)
        tecla(QKeySequence(Qt::Key_Down));
    QVERIFY(escribir(QStringLiteral("tasa_impositiva"), QStringLiteral("25")));
    QVERIFY(escribir(QStringLiteral("TDBNumber1"), QStringLiteral("21")));
    QVERIFY(escribir(QStringLiteral("TDBNumber2"), QStringLiteral("21")));
    tecla(QKeySequence(Qt::ALT | Qt::Key_S));
    QTRY_VERIFY2(!politicas || !politicas->isVisible(), qPrintable(mensajes()));

    // The list again, and its step 2: the statements window.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&lista));
    tecla(QKeySequence(Qt::ALT | Qt::Key_2));
    QTRY_VERIFY2(activa(QStringLiteral("IntroducirDatosFRM1")), qPrintable(mensajes()));
    QPointer<strategic::IntroducirDatosFRM1> datos = ventanas.ventanaDatos();
    // Into the grid, on N-1 of its first editable row; each line of the nursery's
    // typed in N-1, Right to N, typed, Enter down, Left back; the lines
    // between passed by Down.
    QVERIFY(irACampo(QStringLiteral("grid")));
    auto *vista = datos->findChild<QTableView *>(QStringLiteral("grid"));
    const strategic::ContenidoGrid &grid = datos->entrada().grid();
    QCOMPARE(vista->currentIndex().column(), strategic::columna::AnoN_1);
    QStringList pendientes;
    for (const Partida &p : kViveros)
        pendientes << QLatin1String(p.campo);
    for (int i = 0; i < 4 * grid.rowCount() && !pendientes.isEmpty(); ++i) {
        const QString campo
            = grid.text(vista->currentIndex().row() + 1, strategic::columna::Campo).trimmed().toLower();
        if (!pendientes.removeOne(campo)) {
            tecla(QKeySequence(Qt::Key_Down));
            continue;
        }
        const Partida &p
            = *std::find_if(std::begin(kViveros), std::end(kViveros),
                            [&campo](const Partida &x) { return campo == QLatin1String(x.campo); });
        teclear(QLatin1String(p.anoNmenos1));
        tecla(QKeySequence(Qt::Key_Right));
        teclear(QLatin1String(p.anoN));
        tecla(QKeySequence(*p.anoN ? Qt::Key_Return : Qt::Key_Down));
        tecla(QKeySequence(Qt::Key_Left));
    }
    QVERIFY2(pendientes.isEmpty(), qPrintable(pendientes.join(u',')));
    tecla(QKeySequence(Qt::ALT | Qt::Key_C));
    QTRY_VERIFY2_WITH_TIMEOUT(activa(QStringLiteral("GraficosCMI")), qPrintable(mensajes()), 20000);
    QVERIFY(!datos->entrada().proyeccionesOcultas());
    tecla(QKeySequence(Qt::Key_Escape));
    QTRY_VERIFY(datos->isActiveWindow());
    tecla(QKeySequence(Qt::ALT | Qt::Key_S));
    QTRY_VERIFY2(!datos || !datos->isVisible(), qPrintable(mensajes()));
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&lista));
    for (const QString &t : m_mensajes->texts())
        QVERIFY2(!t.startsWith(QStringLiteral("Error")), qPrintable(t));

    QString texto;
    recorridotest::informeConTeclas({ m_mundo.db(), &lista, m_mensajes.get(), QStringLiteral("halvex"),
                                      Qt::Key_3, testsupport::engineName(m_mundo.motor()) },
                                    &texto);
    if (QTest::currentTestFailed())
        return;
    texto.replace(QChar(0x2212), u'-');
    const auto leido = [&texto](const QString &frase) -> QString {
        return frase + QStringLiteral(" not in: ") + texto.left(3000);
    };
    QVERIFY2(!texto.contains(u'@'), qPrintable(texto.left(3000)));
    QVERIFY2(texto.contains(nombre), qPrintable(leido(nombre)));
    // As typed: the turnover of both years, the targets, the range, the
    // experiments, the terms and the tax rate. The wizard's model has N the
    // last closed year.
    const QStringList tecleados { QStringLiteral(
                                      "Importe neto de la cifra de negocios 612.400,00 548.900,00"),
                                  QStringLiteral("-9.500,00 -8.250,50 sin fijar"),
                                  QStringLiteral("%1 -4,00 1,50 6,00").arg(QDate::currentDate().year()),
                                  QStringLiteral("se repite en 12 escenarios"),
                                  QStringLiteral("cobro a clientes a 60 días, pago a proveedores a 90 días"),
                                  QStringLiteral("un tipo impositivo del 25,00 %") };
    for (const QString &t : tecleados)
        QVERIFY2(texto.contains(t), qPrintable(leido(t)));
    // N's operating result from the typed lines: a loss.
    double baii = 0;
    for (const Partida &p : kViveros) {
        if (QStringList { "pyg1", "600", "pyg6", "621", "628", "681" }.contains(QLatin1String(p.campo)))
            baii += QString::fromLatin1(p.anoN).toDouble();
    }
    QCOMPARE(baii, -15400.0);
    const QString resultado
        = QStringLiteral("Año %1 (€) Importe neto de la cifra de negocios 548.900,00 Gastos de "
                         "explotación 564.300,00 Resultado de explotación (BAII) %2")
              .arg(QDate::currentDate().year() - 1)
              .arg(QLocale(QLocale::Spanish, QLocale::Spain).toString(baii, 'f', 2));
    QVERIFY2(texto.contains(resultado), qPrintable(leido(resultado)));
}

VENNICK_TEST_WIDGETS_MAIN(TestCaminoHalvex)
#include "tst_caminohalvex.moc"
