// merovane's report road on a recording report window and a recording
// progress window, over the fixture plan on the engine under test: the
// steps in their order, the run's calculation object, the descriptions,
// the period titles, the plan row's names, the sixteen pictures, a model
// without a plan row, the run-time failures of each stage and the PDF name.
#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/runguard.h"
#include "businessplan/calc/tests/support/planfixture.h"
#include "businessplan/charts/tests/support/mundograficos.h"
#include "businessplan/report/widgets/caminomerovane.h"
#include "common/memoryreportvariables.h"
#include "common/tests/support/testenvironment.h"
#include "common/tests/support/widgetsmain.h"
#include "data/recordset.h"
#include "data/widgets/erroresfrm.h"
#include "workspace/widgets/caminoinforme.h"
#include "workspace/widgets/tests/support/caminoprueba.h"

#include <QFileInfo>
#include <QtTest>

#include <stdexcept>

using informenegocio::CaminoMerovane;

namespace {

// preparar inserts the empresas row under this key, descripcion files its rows under it, and the
// workspace answers "idempresa" with it, so the three have to stay the same value.
constexpr qint64 IdEmpresa = 8001;
// A model key as DameKey gives them: above the 32-bit range.
constexpr qint64 IdAno = data::OConexionBasedatos::SueloClavesInstalacion + 8002;
// Written to the empresas row and also answered by the workspace for "nombre"; the dots and the
// comma matter to nombrePdf, which expects them unchanged in the file name.
const QString kEmpresa = QStringLiteral("Panadería Ejemplo, S.L.");

using caminotest::InformeGrabador;

// The workspace as the road sees it: the fixture's company and model, the
// chosen analyses, one report window at a time (the previous one unloaded).
class EspacioPrueba final : public workspace::EspacioInforme
{
public:
    // Only a reference to the world is kept, so the world has to outlive this object; cleanup
    // destroys them in that order.
    explicit EspacioPrueba(plantest::MundoPlan &mundo)
        : m_mundo(mundo)
    { }

    // A field that is not listed gives an invalid QVariant rather than a failure, so a road that
    // asks for a new field gets an empty answer here until the field is added.
    QVariant empresa(QStringView campo) const override
    {
        if (campo == u"nombre")
            return kEmpresa;
        if (campo == u"idempresa")
            return IdEmpresa;
        if (campo == u"tipoactividad")
            return actividad;
        return {};
    }
    QVariant modelo(QStringView campo) const override
    {
        if (campo == u"idano")
            return idano;
        if (campo == u"trimestre")
            return trimestre;
        // A full date, not a number: the titles and the PDF name expected by the cases show just
        // its year, 2025.
        if (campo == u"ano")
            return QDate(2025, 1, 1);
        return {};
    }
    data::Recordset &Analisisdata() override { return analisis; }
    // The old window is told to unload before it is moved away, and is then kept in anteriores so
    // that its steps can still be read. The first call moves an empty pointer there: after two
    // reports anteriores holds null and the first window, and back() is the first window.
    workspace::InformeCamino *abrirInforme() override
    {
        if (informe)
            informe->descargar();
        anteriores.push_back(std::move(informe));
        informe = std::make_unique<InformeGrabador>();
        // The failing step and the set of present markers are copied when the window opens, so a
        // case has to set them before it calls generar; a later change reaches only the next
        // window.
        informe->fallaEn = fallaEn;
        informe->presentes = presentes;
        ++abiertos;
        return informe.get();
    }
    workspace::InformeCamino *Analisis() override { return informe.get(); }
    bool IncluirGraficosEvolucion() const override { return true; }
    bool GenerarTodosLosAnalisis() const override { return false; }
    // The text starts with a space of its own, which is why the title expected for period 6 has
    // two spaces before "del".
    QString TextoPeriodoModelo() override { return QStringLiteral(" del 01/01/2025 al 30/06/2025"); }
    qint32 NumeroDiasPeriodo() const override { return 360; }
    QWidget *ventana() override { return nullptr; }
    common::ProgramContext &contexto() override { return common::ProgramContext::current(); }
    data::OConexionBasedatos &conexion() override { return m_mundo.programa(); }

    // These three are public so that a case can change them between PREPARAR and generar. The
    // default period, 5, is the one whose title is "Año 2025"; the activity starts as a null of
    // type Int, not as an invalid value.
    QVariant idano = IdAno;
    QVariant trimestre = 5;
    QVariant actividad = QVariant(QMetaType(QMetaType::Int));
    QString fallaEn;
    QSet<QString> presentes;
    data::Recordset analisis;
    std::unique_ptr<InformeGrabador> informe;
    // Keeps the unloaded windows alive for the whole case, so the raw pointers that abrirInforme
    // gave out stay valid until the workspace itself goes.
    std::vector<std::unique_ptr<InformeGrabador>> anteriores;
    int abiertos = 0;

private:
    plantest::MundoPlan &m_mundo;
};

// The rule variables of a run, so that no name is missing.
void filasDeLasReglas(common::MemoryReportVariables &store)
{
    // A numeric variable is a row of type "M" with its figure in valor as Currency; a text one,
    // below, is of type "T" with its value in valortexto. A variable added with the wrong helper
    // would leave its value in the other field.
    const auto numero = [&](const char *nombre, double valor) {
        store.addRow(0, QLatin1String(nombre), QStringLiteral("M")).valor = common::Currency(valor);
    };
    const auto texto = [&](const char *nombre, const QString &valor) {
        store.addRow(0, QLatin1String(nombre), QStringLiteral("T")).valortexto = valor;
    };
    numero("@stock_seguridad@", 10);
    numero("@NpcIII@", 0);
    numero("@ventas_anuales1@", 120000);
    numero("@puntomuerto_anual@", 90000);
    numero("@PROV_0@", 6000);
    numero("@Prestamos@", 20000);
    numero("@%grado_autonomia_inicial@", 60);
    texto("@epi_cmi@", QStringLiteral("epi7"));
    numero("@posicion@", 60);
    numero("@%TASA_LIBRE_RIESGO@", 4.5);
    numero("@LIMITE_INFERIOR_RENTABILIDAD@", 9);
    numero("@LIMITE_SUPERIOR_RENTABILIDAD@", 18);
    numero("@RENTABILIDAD_MEDIA@", 12);
    // A text row holding the word "Falso", not a boolean.
    texto("@autoempleo@", QStringLiteral("Falso"));
    texto("@años_tesoreria_negativa@", QString());
    texto("@años_insolvencia@", QString());
}

// The text the simulated failure carries; fallos expects it right after the "Error en ...: "
// prefix of the failed stage, so it has to match what the recording window raises.
const QString kFallo = QStringLiteral("fallo de prueba");

} // namespace

// One object serves all the cases: QtTest calls init before and cleanup after each data row, so
// whatever a case changes in the members has to be put back there.
class TestCaminoMerovane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void caminoHastaElDocumento();
    void descripciones_data();
    void descripciones();
    void titulosDelPeriodo_data();
    void titulosDelPeriodo();
    void nombresDelPlan_data();
    void nombresDelPlan();
    void sinFilaDelPlan();
    void sinPresupuesto();
    void cifraVaciaGuardada_data();
    void cifraVaciaGuardada();
    void marcadoresSobrantes();
    void otroCalculoEnCurso();
    void fallos_data();
    void fallos();
    void nombrePdf();

private:
    // The fixture plan with both names, the analyses [1, 2] and the road.
    bool preparar(plantest::PlanPrueba plan = plantest::PlanPrueba());
    // Runs both halves of the road. When generar refuses it returns false at once and terminar is
    // not called, so the steps recorded are those of the first half.
    bool generarYTerminar();
    bool descripcion(int tipo, const QVariant &texto);
    // Gives a copy, so a list taken before a second report still shows the first one's steps.
    // Before any window has been opened the list is empty.
    QStringList pasos() const { return m_espacio->informe ? m_espacio->informe->pasos : QStringList(); }

    // The members below depend on this one: the workspace refers to it, its list of analyses is
    // open on its database, and the calculations are built from its entradas. It is made first and
    // released last.
    std::unique_ptr<plantest::MundoPlan> m_mundo;
    std::unique_ptr<common::MemoryReportVariables> m_store;
    std::unique_ptr<EspacioPrueba> m_espacio;
    std::unique_ptr<CaminoMerovane> m_camino;
    // The road is handed a plain pointer to this member. It lives as long as the test object,
    // longer than any road, and init empties its record for each case.
    graficostest::VentanaGrabada m_progreso;
    // Raised by the crearCalculo lambda, once for each calculation object made; a count of 0 after
    // a refusal proves that the road stopped before it created one.
    int m_calculos = 0;
    // Set by preparar when the world reports that there is no server. PREPARAR reads it to choose
    // between skipping and failing; it is a macro because QSKIP and QFAIL return from the function
    // they are written in, which has to be the test itself.
    bool m_sinServidor = false;
};

// Out of CI a missing server skips the case, as the other engine tests do.
#define PREPARAR(...)                                                                                        \
    do {                                                                                                     \
        if (!preparar(__VA_ARGS__)) {                                                                        \
            if (m_sinServidor && !testsupport::runningInCi())                                                \
                QSKIP("no test server");                                                                     \
            QFAIL("the fixture could not be prepared");                                                      \
        }                                                                                                    \
    } while (0)

void TestCaminoMerovane::init()
{
    // The world is only constructed here; preparar fills it, because each case chooses its own
    // plan.
    m_mundo = std::make_unique<plantest::MundoPlan>();
    m_calculos = 0;
    m_sinServidor = false;
    m_progreso.llamadas.clear();
}

void TestCaminoMerovane::cleanup()
{
    // A case that makes errors on purpose may leave the error window open; it is unloaded here so
    // that the next case starts without it.
    if (data::ErroresFRM::hayInstancia())
        data::ErroresFRM::instancia()->Unload();
    // Objects released with deleteLater wait for an event loop, and none runs between here and the
    // resets. Delivering those events now destroys them while the road, the workspace and the
    // database still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // From the user to the used: the road first, then the workspace, then the variables, and the
    // world at the end. Another order would leave one of them holding a pointer or reference to
    // something already destroyed.
    m_camino.reset();
    m_espacio.reset();
    // The program context holds a bare pointer to the store, so it is cleared before the store is
    // freed; otherwise it would dangle into the next case.
    common::ProgramContext::current().variablesInformes = nullptr;
    m_store.reset();
    m_mundo.reset();
}

// The plan is taken by value, so fixing the two names here leaves the caller's plan as it was.
// Each step that fails logs its reason and returns false.
bool TestCaminoMerovane::preparar(plantest::PlanPrueba plan)
{
    plan.fijar(QStringLiteral("empresavalorada"), QStringLiteral("Panadería Ejemplo"));
    plan.fijar(QStringLiteral("empresavaloradora"), QStringLiteral("Asesores del Sur"));
    QString why;
    bool sinServidor = false;
    if (!m_mundo->preparar(plan, &why, &sinServidor)) {
        // Only this first step can report a missing server. A failure further down leaves the flag
        // false, so PREPARAR fails the case even outside CI.
        m_sinServidor = sinServidor;
        qWarning("%s", qPrintable(why));
        return false;
    }
    // These tables are created beside what the world prepared: empresas receives the row below and
    // feeds the list of analyses, and mobe_descripciones receives the rows of descripcion.
    for (const char *tabla :
         { "empresas", "mobe_sueldos_y_salarios", "mobe_otros_gastos", "mobe_descripciones" }) {
        if (!datatest::crearTablaEsquema(m_mundo->db(), m_mundo->motor(), QLatin1String(tabla), &why)) {
            qWarning("%s", qPrintable(why));
            return false;
        }
    }
    // Exactly one company is inserted, and the list of analyses further down relies on it.
    if (!plantest::ejecutar(m_mundo->db(),
                            QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (?, ?)"),
                            { IdEmpresa, kEmpresa }, &why)) {
        qWarning("%s", qPrintable(why));
        return false;
    }
    m_store = std::make_unique<common::MemoryReportVariables>(common::ProgramId::Merovane);
    filasDeLasReglas(*m_store);
    // The store is filled before it is published, and m_store keeps the ownership; the context
    // only points to it.
    common::ProgramContext::current().variablesInformes = m_store.get();
    m_espacio = std::make_unique<EspacioPrueba>(*m_mundo);
    // Each half of the union gives one row per company, so with the single company inserted above
    // the list is 1 and 2. A second company would make it four rows, with each analysis twice.
    if (!m_espacio->analisis.open(m_mundo->db(),
                                  QStringLiteral("SELECT 1 AS idanalisis FROM empresas UNION ALL "
                                                 "SELECT 2 AS idanalisis FROM empresas"))) {
        qWarning("the list of analyses could not be opened");
        return false;
    }
    CaminoMerovane::Piezas piezas;
    // Builds a real calculation on the fixture's data and counts it. The lambda captures this,
    // which is sound because the road that stores it is destroyed in cleanup, before the test
    // object.
    piezas.crearCalculo = [this] {
        ++m_calculos;
        return std::make_unique<businessplan::CDatos>(m_mundo->entradas());
    };
    piezas.ventanaProgreso = &m_progreso;
    m_camino = std::make_unique<CaminoMerovane>(piezas);
    // Anything the preparation said is dropped, so that the cases can compare the whole list of
    // messages with what the road alone produced.
    m_mundo->mensajes().clear();
    return true;
}

bool TestCaminoMerovane::generarYTerminar()
{
    workspace::DefinicionInforme definicion;
    definicion.Objetivo = 1;
    if (!m_camino->generar(*m_espacio, definicion))
        return false;
    m_camino->terminar(*m_espacio);
    return true;
}

bool TestCaminoMerovane::descripcion(int tipo, const QVariant &texto)
{
    // The key is derived from the type, 8300 for type 0 and 8301 for type 1, so the two
    // descriptions of a model can be stored together; the same type twice in one case would repeat
    // the key.
    return plantest::insertar(m_mundo->db(), QStringLiteral("mobe_descripciones"),
                              { { QStringLiteral("idmobe_descripciones"), 8300 + tipo },
                                { QStringLiteral("idempresa"), IdEmpresa },
                                { QStringLiteral("idano"), IdAno },
                                { QStringLiteral("tipo"), tipo },
                                { QStringLiteral("descripcion"), texto } });
}

void TestCaminoMerovane::caminoHastaElDocumento()
{
    PREPARAR();
    QVERIFY(generarYTerminar());
    // Only messages with the error prefix fail the case; other notices are let through here, and
    // marcadoresSobrantes checks the one about placeholders.
    for (const QString &t : m_mundo->mensajes().texts())
        QVERIFY2(!t.startsWith(QStringLiteral("Error en")), qPrintable(t));
    // A new calculation object, loaded and run with the forecast window as progress.
    QCOMPARE(m_calculos, 1);
    // The calculation stays reachable after terminar, so its state can be examined when the report
    // is finished.
    QVERIFY(m_camino->TDatos());
    QVERIFY(m_camino->TDatos()->cargado());
    QCOMPARE(m_progreso.llamadas.first(), QStringLiteral("pos 0"));
    QVERIFY(m_progreso.llamadas.contains(QStringLiteral("max 2")));
    // The last two calls are compared as a pair: the progress has to reach its maximum, 2, and the
    // window has to be hidden right after it.
    QCOMPARE(m_progreso.llamadas.mid(m_progreso.llamadas.size() - 2),
             (QStringList { QStringLiteral("pos 2"), QStringLiteral("hide") }));
    QVERIFY(!businessplan::RunGuard::held());

    const QStringList p = pasos();
    // The window prepared, then the text: the opening first, then the rules'
    // blocks and the closing.
    QCOMPARE(
        p.mid(0, 5),
        (QStringList { QStringLiteral("panel 1"), QStringLiteral("cabecera"), QStringLiteral("derecho 850.5"),
                       QStringLiteral("actividad 1"), QStringLiteral("panel 1") }));
    QCOMPARE(p.at(5), QStringLiteral("bloque 0 -2"));
    QVERIFY(p.contains(QStringLiteral("bloque 0 0")));
    QVERIFY(p.contains(QStringLiteral("bloque 0 1")));
    // Being greater than 5 also rules out the -1 that indexOf gives when the closing block is
    // missing.
    const qsizetype cierre = p.indexOf(QStringLiteral("bloque 0 -1"));
    QVERIFY(cierre > 5);
    // The completion in its order.
    const QStringList orden { QStringLiteral("limpiarVD"),
                              QStringLiteral("ReemplazarTexto @graficopuntomuerto@="),
                              QStringLiteral("titulo Año 2025"),
                              QStringLiteral("reemplazar @empresavalorada@="),
                              QStringLiteral("reemplazar @empresa@="),
                              QStringLiteral("varias 1"),
                              QStringLiteral("combinar 1"),
                              QStringLiteral("foto @portada@ "),
                              QStringLiteral("evolucion 1"),
                              QStringLiteral("finalizado 1"),
                              QStringLiteral("zoom 100"),
                              QStringLiteral("maximizar") };
    // Each entry is looked for from the place where the previous one was found, starting after the
    // closing block. Other steps may lie in between, so this checks the order and not adjacency.
    qsizetype desde = cierre;
    for (const QString &s : orden) {
        qsizetype i = desde;
        // Steps are compared by their beginning, since many carry a value or a path after it. The
        // "=" in the entries keeps "@empresa@" and "@empresavalorada@" apart.
        while (i < p.size() && !p.at(i).startsWith(s))
            ++i;
        QVERIFY2(i < p.size(), qPrintable(s + QStringLiteral(" after ") + p.value(desde)));
        desde = i;
    }
    // The sixteen pictures in their order, at full size.
    QStringList fotos;
    for (const QString &s : p) {
        // A step reads "foto", the marker and the path, parted by spaces. Only the marker and the
        // bare file name are kept, so "foto @portada@ <folder>/titulo.png" becomes "@portada@
        // titulo.png" and the folder of the pictures does not matter.
        if (s.startsWith(QStringLiteral("foto ")))
            fotos << s.section(u' ', 1, 1) + u' ' + QFileInfo(s.section(u' ', 2, 2)).fileName();
    }
    QCOMPARE(fotos,
             (QStringList { "@portada@ titulo.png", "@portada2@ proyecciones.png", "@anexo1@ anexo1.png",
                            "@grafico_cmi@ cmivaloracion_dc.png",
                            "@Grafico_Evolucion_gastos@ Grafico_Evolucion_gastos_dc.png",
                            "@Grafico_evolucion_ventas@ Grafico_evolucion_ventas_dc.png",
                            "@grafico_rentabilidades@ grafico_rentabilidades_dc.png",
                            "@grafico_solvencia@ grafico_solvencia_dc.png", "@f_rf@ r_rf.png",
                            "@f_rf_1@ r_rf_1.png", "@re1@ re.png",
                            "@f_RENTABILIDAD_MEDIA@ f_RENTABILIDAD_MEDIA.png",
                            "@f_RENTABILIDAD_MEDIA_1@ f_RENTABILIDAD_MEDIA_1.png", "@f_pm@ f_pm.png",
                            "@f_mc@ f_mc.png", "@capitalizacion_compuesta@ capitalizacion_compuesta.png" }));
    QVERIFY(!m_espacio->informe->panel);

    // A second report: a fresh window and a fresh calculation object.
    businessplan::CDatos *primero = m_camino->TDatos();
    Q_UNUSED(primero)
    QVERIFY(generarYTerminar());
    QCOMPARE(m_espacio->abiertos, 2);
    QCOMPARE(m_calculos, 2);
    // The first window has to be unloaded by the opening of the second, and nothing may be
    // recorded on it afterwards.
    QCOMPARE(m_espacio->anteriores.back()->pasos.last(), QStringLiteral("descargar"));
}

void TestCaminoMerovane::descripciones_data()
{
    QTest::addColumn<QVariant>("proyecto");
    QTest::addColumn<QVariant>("producto");
    // An invalid value means that no row is stored for that description, which is different from
    // storing an empty one.
    const QVariant ninguna;
    QTest::newRow("both") << QVariant(QStringLiteral("<p>Obrador con @ventas_anuales1@</p>"))
                          << QVariant(QStringLiteral("<p>Pan de masa madre</p>"));
    QTest::newRow("only the product's") << ninguna << QVariant(QStringLiteral("<p>Pan de masa madre</p>"));
    QTest::newRow("neither") << ninguna << ninguna;
}

void TestCaminoMerovane::descripciones()
{
    QFETCH(QVariant, proyecto);
    QFETCH(QVariant, producto);
    PREPARAR();
    // The rows go in after PREPARAR, which creates their table, and before the report reads them.
    if (proyecto.isValid())
        QVERIFY(descripcion(0, proyecto));
    if (producto.isValid())
        QVERIFY(descripcion(1, producto));
    QVERIFY(generarYTerminar());
    const QStringList p = pasos();
    // A private-use character that stands in for the user's "@" during the merge. Without it
    // "@ventas_anuales1@" in the first row's description would look like a placeholder and be
    // filled with the figure.
    const QString arroba(QChar(0xE002));
    const auto puesta = [&](const QString &marca, const QVariant &texto) {
        return p.contains(QStringLiteral("html %1=%2").arg(marca, texto.toString().replace(u'@', arroba)));
    };
    const auto quitada = [&](const QString &marca) {
        return p.contains(QStringLiteral("ReemplazarTexto %1=").arg(marca));
    };
    // A stored description stands at its placeholder, as the user wrote it
    // (its "@" kept from the merge); a missing one's placeholder goes.
    QCOMPARE(puesta(QStringLiteral("@descripcionproyecto@"), proyecto), proyecto.isValid());
    QCOMPARE(puesta(QStringLiteral("@descripcionproducto@"), producto), producto.isValid());
    // The removal of both placeholders is expected in all three rows, including those where a
    // description was put in its place.
    QVERIFY(quitada(QStringLiteral("@descripcionproyecto@")));
    QVERIFY(quitada(QStringLiteral("@descripcionproducto@")));
    // The user's "@" back only after the merge and the pictures.
    const qsizetype vuelta = p.indexOf(QStringLiteral("ReemplazarTexto %1=@").arg(arroba));
    // Only the first row's project text has an "@", so the step that restores it has to appear
    // there and be absent in the other two.
    QCOMPARE(vuelta >= 0, proyecto.toString().contains(u'@'));
    if (vuelta >= 0)
        QVERIFY(vuelta > p.indexOf(QStringLiteral("combinar 1")));
}

void TestCaminoMerovane::titulosDelPeriodo_data()
{
    QTest::addColumn<QVariant>("trimestre");
    QTest::addColumn<QString>("titulo");
    QTest::newRow("0") << QVariant(0) << QStringLiteral("trimestre inicial del Año 2025");
    QTest::newRow("1") << QVariant(1) << QStringLiteral("Primer trimestre del Año 2025");
    QTest::newRow("2") << QVariant(2) << QStringLiteral("Segundo trimestre del Año 2025");
    QTest::newRow("3") << QVariant(3) << QStringLiteral("Tercer trimestre del Año 2025");
    QTest::newRow("4") << QVariant(4) << QStringLiteral("Cuarto trimestre del Año 2025");
    QTest::newRow("5") << QVariant(5) << QStringLiteral("Año 2025");
    QTest::newRow("6") << QVariant(6) << QStringLiteral("Periodo de Análisis  del 01/01/2025 al 30/06/2025");
    // A period outside the known ones gives no title. The null row after it matters because a null
    // Int converts to 0, which would otherwise produce the title of the opening quarter.
    QTest::newRow("8: none") << QVariant(8) << QString();
    QTest::newRow("null: none") << QVariant(QMetaType(QMetaType::Int)) << QString();
}

void TestCaminoMerovane::titulosDelPeriodo()
{
    QFETCH(QVariant, trimestre);
    QFETCH(QString, titulo);
    PREPARAR();
    // Set after PREPARAR, which builds a new workspace with period 5, and before generar reads it.
    m_espacio->trimestre = trimestre;
    QVERIFY(generarYTerminar());
    QStringList titulos;
    for (const QString &s : pasos()) {
        // The step is "titulo " followed by the title; the 7 characters cut off are that word and
        // its space.
        if (s.startsWith(QStringLiteral("titulo ")))
            titulos << s.mid(7);
    }
    // An empty expected title means that no title step is recorded at all, not one with an empty
    // text.
    QCOMPARE(titulos, titulo.isEmpty() ? QStringList() : QStringList { titulo });
}

void TestCaminoMerovane::nombresDelPlan_data()
{
    QTest::addColumn<QVariant>("valorada");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("a name") << QVariant(QStringLiteral("Panadería Ejemplo"))
                            << QStringLiteral("Panadería Ejemplo");
    QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString)) << QString();
    // The name is itself written like a placeholder and has to reach the document as plain text
    // instead of being acted on. In the row after it, the form feed and U+202E between the words
    // leave a single space, and the closing U+202C leaves nothing.
    QTest::newRow("a placeholder typed")
        << QVariant(QStringLiteral("@saltodepagina@")) << QStringLiteral("@saltodepagina@");
    // A page break would break the report, an override would show the name reversed.
    QTest::newRow("control and direction characters")
        << QVariant(QString::fromUtf16(u"Panadería\f\u202EEjemplo\u202C"))
        << QStringLiteral("Panadería Ejemplo");
}

void TestCaminoMerovane::nombresDelPlan()
{
    QFETCH(QVariant, valorada);
    QFETCH(QString, esperado);
    plantest::PlanPrueba plan;
    PREPARAR(plan);
    // The value is written straight into the row, over the name that preparar fixed, so that null
    // and odd characters are stored exactly as the data row gives them.
    QVERIFY(plantest::ejecutar(m_mundo->db(),
                               QStringLiteral("UPDATE mobe_datos SET empresavalorada = ? WHERE idano = ?"),
                               { valorada, IdAno }));
    QVERIFY(generarYTerminar());
    // The name reaches the document after the merge, as typed; an empty one at once.
    const QStringList p = pasos();
    const qsizetype combinar = p.indexOf(QStringLiteral("combinar 1"));
    bool puesto = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QString &s = p.at(i);
        // A name that is not empty is accepted under any marker, as long as its replacement comes
        // after the merge. An empty one has to be the direct replacement of @empresavalorada@ by
        // nothing, wherever it stands.
        if (s.startsWith(QStringLiteral("reemplazar ")) && s.endsWith(QLatin1Char('=') + esperado)
            && (esperado.isEmpty() ? s.startsWith(QStringLiteral("reemplazar @empresavalorada@="))
                                   : i > combinar))
            puesto = true;
    }
    QVERIFY2(puesto, qPrintable(p.join(u'\n')));
}

void TestCaminoMerovane::sinFilaDelPlan()
{
    plantest::PlanPrueba plan;
    // The company and the model key still exist; what is absent is the model's row in the plan.
    plan.filaPlan = false;
    PREPARAR(plan);
    workspace::DefinicionInforme definicion;
    QVERIFY(!m_camino->generar(*m_espacio, definicion));
    // The load's message and the engine's refusal; no box of the road's own.
    const QStringList textos = m_mundo->mensajes().texts();
    // The exact count is the point: a third message would mean that the road had added one to the
    // two the engine already gave.
    QVERIFY2(textos.size() == 2, qPrintable(textos.join(u'\n')));
    QVERIFY(textos.at(0).startsWith(QStringLiteral("Error en CargarDatos: ")));
    QVERIFY(textos.at(1).startsWith(QStringLiteral("Error en CalcularVariables: ")));
    // The window unloaded before any text.
    const QStringList p = pasos();
    QCOMPARE(p.last(), QStringLiteral("descargar"));
    QVERIFY(!p.contains(QStringLiteral("bloque 0 -2")));
    QVERIFY(!m_espacio->informe->panel);
    QVERIFY(!businessplan::RunGuard::held());
}

void TestCaminoMerovane::sinPresupuesto()
{
    // The whole budget deleted: the plan row still holds the funding of the
    // rows that were there. The report refuses as the wizard's run does,
    // before anything is computed.
    plantest::PlanPrueba plan;
    plan.presupuesto.clear();
    PREPARAR(plan);
    workspace::DefinicionInforme definicion;
    QVERIFY(!m_camino->generar(*m_espacio, definicion));
    QCOMPARE(m_mundo->mensajes().texts(), QStringList { businessplan::MensajeSinPresupuesto() });
    QCOMPARE(m_mundo->mensajes().records().first().icon, common::MessageIcon::Exclamation);
    // Unlike the case without a plan row, where the loading itself reports the error, this refusal
    // comes before the calculation object is made.
    QCOMPARE(m_calculos, 0);
    QVERIFY(m_progreso.llamadas.isEmpty());
    const QStringList p = pasos();
    QCOMPARE(p.last(), QStringLiteral("descargar"));
    QVERIFY(!p.contains(QStringLiteral("bloque 0 -2")));
    QVERIFY(!businessplan::RunGuard::held());
}

void TestCaminoMerovane::cifraVaciaGuardada_data()
{
    QTest::addColumn<QString>("columna");
    QTest::addColumn<QString>("falta");
    // The number in the column is one less than the year named to the user: ventas2 is the growth
    // of year 3, and generales4 below that of year 5.
    QTest::newRow("a sales growth") << QStringLiteral("ventas2")
                                    << QStringLiteral("el crecimiento de ventas del año 3 (paso 3, Ventas)");
    QTest::newRow("a general-expense growth")
        << QStringLiteral("generales4")
        << QStringLiteral("el crecimiento de gastos generales del año 5 (paso 3, Gastos generales)");
    QTest::newRow("the safety stock")
        << QStringLiteral("stock_seguridad")
        << QStringLiteral("el stock de seguridad (paso 1, Estructura de Costes)");
}

void TestCaminoMerovane::cifraVaciaGuardada()
{
    // A figure the run needs stored as Null, as earlier versions of the
    // wizard stored an emptied box: the report names it before anything is
    // computed and leaves the row as it is; with 0 stored the report is made.
    QFETCH(QString, columna);
    QFETCH(QString, falta);
    PREPARAR();
    // A column name cannot be a bound parameter, so it is put into the text; the value stays
    // bound, and the same statement stores first the Null and later the 0.
    const QString poner = QStringLiteral("UPDATE mobe_datos SET %1 = ? WHERE idano = ?").arg(columna);
    QVERIFY(plantest::ejecutar(m_mundo->db(), poner, { plantest::nulo(), IdAno }));
    workspace::DefinicionInforme definicion;
    QVERIFY(!m_camino->generar(*m_espacio, definicion));
    QCOMPARE(m_mundo->mensajes().texts(),
             QStringList {
                 QStringLiteral("Falta %1. Escriba una cifra, aunque sea 0, en «2. Datos del Proyecto» y "
                                "vuelva a generar el informe.")
                     .arg(falta) });
    QCOMPARE(m_mundo->mensajes().records().first().icon, common::MessageIcon::Exclamation);
    QCOMPARE(m_calculos, 0);
    QVERIFY(m_progreso.llamadas.isEmpty());
    QCOMPARE(pasos().last(), QStringLiteral("descargar"));
    QVERIFY(!pasos().contains(QStringLiteral("bloque 0 -2")));
    // One row still Null proves two things at once: the plan row is there, and the refusal did not
    // write a 0 in place of the empty figure.
    QCOMPARE(
        datatest::primerValor(
            m_mundo->db(),
            QStringLiteral("SELECT COUNT(*) FROM mobe_datos WHERE idano = ? AND %1 IS NULL").arg(columna),
            { IdAno })
            .toInt(),
        1);

    QVERIFY(plantest::ejecutar(m_mundo->db(), poner, { 0.0, IdAno }));
    // The refusal's own message begins with "Falta" and would fail the loop below if it were left
    // in the list.
    m_mundo->mensajes().clear();
    QVERIFY(generarYTerminar());
    for (const QString &t : m_mundo->mensajes().texts())
        QVERIFY2(!t.startsWith(QStringLiteral("Error")) && !t.startsWith(QStringLiteral("Falta")),
                 qPrintable(t));
    // The refused attempt made no calculation, so the count is 1 although generar was called
    // twice.
    QCOMPARE(m_calculos, 1);
}

void TestCaminoMerovane::marcadoresSobrantes()
{
    // What the composition could not fill is taken out and named once each,
    // in the order met; the rest of the text stays.
    PREPARAR();
    workspace::DefinicionInforme definicion;
    // The two halves are called separately so that the text can be exchanged between them;
    // terminar then works on a document whose leftovers are known.
    QVERIFY(m_camino->generar(*m_espacio, definicion));
    // Covers a marker used twice, one with spaces inside, a paragraph separator and a single "@"
    // without a partner, which is no marker and has to stay.
    m_espacio->informe->texto.text = QStringLiteral("Plantilla: @cargo_1@ con @perioricidad_Material de Oficina@"
                                                    " y otra vez @cargo_1@.\u2029Fin @");
    m_mundo->mensajes().clear();
    m_camino->terminar(*m_espacio);
    // Only the markers go; the spaces around them remain, hence the two spaces after "Plantilla:"
    // and before "y".
    QCOMPARE(m_espacio->informe->texto.text, QStringLiteral("Plantilla:  con  y otra vez .\u2029Fin @"));
    const QStringList textos = m_mundo->mensajes().texts();
    QVERIFY2(textos.size() == 1, qPrintable(textos.join(u'\n')));
    QCOMPARE(textos.first(),
             QStringLiteral("El informe tiene datos que no se han podido rellenar y se han dejado en blanco: "
                            "@cargo_1@, @perioricidad_Material de Oficina@. Revise los datos del modelo y genere "
                            "de nuevo el informe."));
    QCOMPARE(m_mundo->mensajes().records().first().icon, common::MessageIcon::Exclamation);

    // A finished document without any: no message.
    QVERIFY(m_camino->generar(*m_espacio, definicion));
    // The second generar opened another window, so the text is set on that new one.
    m_espacio->informe->texto.text = QStringLiteral("Sin marcadores.");
    m_mundo->mensajes().clear();
    m_camino->terminar(*m_espacio);
    QVERIFY2(m_mundo->mensajes().texts().isEmpty(), qPrintable(m_mundo->mensajes().texts().join(u'\n')));
}

void TestCaminoMerovane::otroCalculoEnCurso()
{
    PREPARAR();
    businessplan::CDatos otro(m_mundo->entradas());
    businessplan::RunGuard guarda(otro);
    // If the guard had not been taken there would be nothing for the road to collide with, and the
    // refusal below would prove nothing. It is held until the end of the case.
    QVERIFY(guarda.acquired());
    workspace::DefinicionInforme definicion;
    QVERIFY(!m_camino->generar(*m_espacio, definicion));
    QCOMPARE(m_mundo->mensajes().texts(),
             QStringList { QStringLiteral("Ya hay un cálculo en curso. Espere a que termine.") });
    QCOMPARE(pasos().last(), QStringLiteral("descargar"));
    QVERIFY(m_progreso.llamadas.isEmpty());
}

void TestCaminoMerovane::fallos_data()
{
    QTest::addColumn<QString>("paso");
    QTest::addColumn<QString>("mensaje");
    // True where the failure has to leave the window unloaded; false where the text composed so
    // far has to remain open.
    QTest::addColumn<bool>("descargada");
    QTest::newRow("preparing the window")
        << QStringLiteral("cabecera") << QStringLiteral("Error en IniciarInformePlanNegocio: ") << true;
    QTest::newRow("composing") << QStringLiteral("varias")
                               << QStringLiteral("Error en ComponerInformePlanNegocio: ") << false;
    QTest::newRow("a picture") << QStringLiteral("foto @grafico_cmi@")
                               << QStringLiteral("Error en InsertarGraficosInforme: ") << false;
}

void TestCaminoMerovane::fallos()
{
    QFETCH(QString, paso);
    QFETCH(QString, mensaje);
    QFETCH(bool, descargada);
    PREPARAR();
    m_espacio->fallaEn = paso;
    // The result is not looked at, as a failure may come in either half of the road; the messages
    // and the steps decide.
    generarYTerminar();
    const QStringList textos = m_mundo->mensajes().texts();
    QVERIFY2(textos.contains(mensaje + kFallo), qPrintable(textos.join(u'\n')));
    // The check before this one would also pass if two levels of the road each reported the same
    // failure, so the count is compared as well.
    QCOMPARE(textos.count(mensaje + kFallo), 1);
    const QStringList p = pasos();
    // The road can always be left: the panel down, the window gone in the
    // preparation; what was composed stays.
    QVERIFY(!m_espacio->informe->panel);
    // Comparing the two truth values checks both directions: unloaded when it should be, and still
    // open when it should not.
    QCOMPARE(p.last() == QStringLiteral("descargar"), descargada);
    QVERIFY(!p.contains(QStringLiteral("finalizado 1")));
    QVERIFY(!businessplan::RunGuard::held());
}

void TestCaminoMerovane::nombrePdf()
{
    PREPARAR();
    m_espacio->trimestre = 3;
    // No report is generated first: the name comes from the workspace alone, with company, period
    // 3 and the year 2025. The space before ".pdf" is part of the expected name.
    QCOMPARE(m_camino->nombrePdf(*m_espacio),
             QStringLiteral("Analisis_Empresa_Panadería Ejemplo, S.L._Periodo_3_Año_2025 .pdf"));
}

// The test class is declared in a .cpp with Q_OBJECT, so the code moc generates for it has to be
// included here, after the class is complete.
VENNICK_TEST_WIDGETS_MAIN(TestCaminoMerovane)
#include "tst_caminomerovane.moc"
