#pragma once

// merovane's workspace over a fixture company whose model (a whole year,
// period code 5) holds a full business plan: the plan row with both names,
// three jobs, service and tax lines, budget items of two element types, two
// loans and both descriptions; the program schema on the engine under test
// (loaded once) with the blocks and contents rows of the built desktop
// database; the header and the pictures of the built installation; a copy
// of the shipped local report database with the store over it, as the
// program makes them; the main window and the workspace, signed in, with
// merovane's road plugged in and a calculation object made as the program
// makes it.
#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/rellenotablasplan.h"
#include "businessplan/calc/tests/support/planfixture.h"
#include "businessplan/charts/graficosplan.h"
#include "businessplan/report/widgets/caminomerovane.h"
#include "charts/widgets/forecastwindowwidget.h"
#include "common/findings.h"
#include "common/messageservice.h"
#include "common/programcontext.h"
#include "common/sessioninfo.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/tests/support/programfixture.h"
#include "data/widgets/erroresfrm.h"
#include "data/xelcia4.h"
#include "shell/ologin.h"
#include "shell/widgets/form1.h"
#include "workspace/localreportvariables.h"
#include "workspace/widgets/empresas1.h"
#include "workspace/widgets/tests/support/recorridoinforme.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <functional>
#include <memory>

namespace merovanetest {

// A table of a document: its rows, each the plain text of its cells.
using Tabla = QList<QStringList>;

// The document's tables, nested ones after their table, in document order.
inline QList<Tabla> tablasDelDocumento(QTextDocument *documento)
{
    QList<Tabla> tablas;
    const std::function<void(QTextFrame *)> recorrer = [&](QTextFrame *marco) {
        for (QTextFrame *hijo : marco->childFrames()) {
            if (auto *tabla = qobject_cast<QTextTable *>(hijo)) {
                Tabla filas;
                for (int r = 0; r < tabla->rows(); ++r) {
                    QStringList celdas;
                    for (int c = 0; c < tabla->columns(); ++c) {
                        const QTextTableCell celda = tabla->cellAt(r, c);
                        QTextCursor a = celda.firstCursorPosition();
                        a.setPosition(celda.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                        celdas << (celda.column() == c ? a.selectedText().simplified() : QString());
                    }
                    filas << celdas;
                }
                tablas << filas;
            }
            recorrer(hijo);
        }
    };
    recorrer(documento->rootFrame());
    return tablas;
}

inline constexpr qint64 IdEmpresa = 8001;
// A model key as DameKey gives them: above the 32-bit range.
inline constexpr qint64 IdAno = data::OConexionBasedatos::SueloClavesInstalacion + 8002;
inline constexpr int AnoModelo = 2025;
inline const QString kEmpresa = QStringLiteral("Obrador Artesano del Duero, S.L.");
inline const QString kValorada = QStringLiteral("Obrador Artesano del Duero (proyecto)");
inline const QString kValoradora = QStringLiteral("Asesores Tierra de Campos, S.L.");
inline const QString kProyecto
    = QStringLiteral("<p>Obrador de pan y bollería de masa madre con venta directa en dos tiendas.</p>");
inline const QString kProducto
    = QStringLiteral("<p>Pan de fermentación lenta, bollería de mantequilla y encargos para hostelería.</p>");

// The four plans of the placeholder closure: an ordinary one (supplier
// credit and a bank loan, debts on the opening sheet), the same for a
// self-employed promoter, one wholly financed by its own funds, and one
// whose sales fall in years 2 and 4 so that its cash is negative in those
// years only.
enum class Escenario { Nominal, Autoempleo, FondosPropios, TesoreriaNegativa };

struct Trabajo
{
    qint64 clave;
    QString cargo;
    QVariant tipo; // 1 self-employed, 2 employee
    double personas;
    double liquidoMensual; // one worker's
    double brutoMensual; // the job's gross pay a month
    double ssMensual; // the employer's social security a month
};

// Three jobs, in key order (the fixture writes them last key first).
inline const QList<Trabajo> &plantilla()
{
    static const QList<Trabajo> t {
        { 8301, QStringLiteral("Maestro panadero"), 1, 1.0, 1100.0, 1250.0, 0.0 },
        { 8302, QStringLiteral("Oficial de obrador"), 2, 2.0, 950.0, 2300.0, 760.0 },
        { 8303, QStringLiteral("Dependienta"), 2, 1.0, 800.0, 950.0, 315.0 },
    };
    return t;
}

struct Gasto
{
    qint64 clave;
    qint64 idgasto;
    QString concepto;
    int tipogasto; // 1 services, 2 taxes
    int periodicidad;
    double importe;
    double iva;
};

// Two services (office supplies first, as the wizard keys them) and two
// taxes (the business tax first); the yearly sums are the plan row's.
inline const QList<Gasto> &gastos()
{
    static const QList<Gasto> g {
        { 8412, 2, QStringLiteral("Arrendamientos y cánones"), 1, 1, 900.0, 21.0 },
        { 8411, 1, QStringLiteral("Material de Oficina"), 1, 1, 100.0, 21.0 },
        { 8421, 11, QStringLiteral("Impuesto sobre Actividades Económicas"), 2, 6, 450.0, 0.0 },
        { 8422, 12, QStringLiteral("Impuesto sobre Bienes Inmuebles"), 2, 6, 150.0, 0.0 },
    };
    return g;
}

struct Elemento
{
    qint64 clave;
    int tipo;
    QString concepto;
    QString descripcion;
    double cantidad;
    double bi;
    double iva;
    double anos;
};

// Software (type 4) and two machines (type 8): two element tables, the
// second with an inserted row numbered 2.
inline const QList<Elemento> &presupuesto()
{
    static const QList<Elemento> p {
        { 8503, 8, QStringLiteral("Maquinaria"), QStringLiteral("Amasadora de espiral"), 2.0, 3000.0, 21.0,
          10.0 },
        { 8501, 8, QStringLiteral("Maquinaria"), QStringLiteral("Horno de convección"), 1.0, 12000.0, 21.0,
          10.0 },
        { 8502, 4, QStringLiteral("Aplicaciones informáticas"), QStringLiteral("Programa de gestión y TPV"),
          1.0, 1500.0, 21.0, 5.0 },
    };
    return p;
}

// The plan row and loans of a scenario; staff, lines and budget are the
// same in all four.
inline plantest::PlanPrueba plan(Escenario escenario)
{
    plantest::PlanPrueba p = plantest::planConDeudas();
    p.idempresa = IdEmpresa;
    p.idano = IdAno;
    p.presupuesto.clear(); // written with every column below
    double sys = 0.0;
    double ss = 0.0;
    for (const Trabajo &t : plantilla()) {
        sys += 12.0 * t.brutoMensual;
        ss += t.ssMensual;
    }
    double iva = 0.0;
    double dotacion = 0.0;
    for (const Elemento &e : presupuesto()) {
        iva += e.bi * e.iva / 100.0;
        dotacion += e.bi / e.anos / 12.0;
    }
    p.fijar(QStringLiteral("empresavalorada"), kValorada);
    p.fijar(QStringLiteral("empresavaloradora"), kValoradora);
    p.fijar(QStringLiteral("ventas_mensuales"), 25000.0);
    p.fijar(QStringLiteral("gastos_sys_anual_total"), sys);
    p.fijar(QStringLiteral("ss_mensual_total"), ss);
    p.fijar(QStringLiteral("servicios_exteriores_total"), 12000.0);
    p.fijar(QStringLiteral("tributos_total"), 600.0);
    p.fijar(QStringLiteral("iva_inversion"), iva);
    p.fijar(QStringLiteral("total_dotacion_mensual"), dotacion);
    p.fijar(QStringLiteral("mmp"), 2.0);
    p.fijar(QStringLiteral("gastos_generales"), 3.0);
    p.fijar(QStringLiteral("deudas_financieras"), 3.0);
    // The funding covers the needs, as the wizard's funding step makes it:
    // 16.500 of fixed assets, 3.465 of their VAT and 20.000 of cash, by
    // 13.965 of own funds, the bank loan's 20.000 and the supplier credit's
    // 6.000.
    p.fijar(QStringLiteral("fondos_propios"), 13965.0);
    // Each loan's principal of year 1 short-term, the rest long-term.
    p.fijar(QStringLiteral("prestamos_corto_plazo"), 3536.06);
    p.fijar(QStringLiteral("prestamos_largo_plazo"), 16463.94);
    p.fijar(QStringLiteral("proveedores_corto_plazo"), 2925.17);
    p.fijar(QStringLiteral("proveedores_largo_plazo"), 3074.83);
    p.fijar(QStringLiteral("min_de_grado_autonomia_exigido"), 34.94);
    p.fijar(QStringLiteral("activo_no_corriente_financiada"), 36.36);
    switch (escenario) {
    case Escenario::Nominal:
        break;
    case Escenario::Autoempleo:
        p.fijar(QStringLiteral("autoempleo"), -1);
        break;
    case Escenario::FondosPropios:
        for (const char *c : { "prestamos_largo_plazo", "prestamos_corto_plazo", "proveedores_largo_plazo",
                               "proveedores_corto_plazo", "activo_no_corriente_financiada" })
            p.fijar(QLatin1String(c), 0.0);
        p.fijar(QStringLiteral("fondos_propios"), 39965.0);
        p.fijar(QStringLiteral("min_de_grado_autonomia_exigido"), 100.0);
        p.prestamos.clear();
        break;
    case Escenario::TesoreriaNegativa:
        // Sales down to 30 % in years 2 and 4, up again in years 3 and 5.
        p.fijar(QStringLiteral("ventas1"), -70.0);
        p.fijar(QStringLiteral("ventas2"), 250.0);
        p.fijar(QStringLiteral("ventas3"), -70.0);
        p.fijar(QStringLiteral("ventas4"), 400.0);
        break;
    }
    return p;
}

// The data checks of a run: every code kept; listed on the program's
// data-check window only while `listar` (otherwise the road goes straight
// to the document, as a run without findings does).
class Hallazgos final : public common::Findings
{
public:
    bool listar = false;
    QList<int> codigos;
    void AñadirError(int numero, const QString &texto) override
    {
        codigos << numero;
        if (listar)
            m_lista.AñadirError(numero, texto);
    }
    bool HayError() const override { return listar && m_lista.HayError(); }

private:
    data::ListaErroresFindings m_lista;
};

class SesionPrueba final : public common::SessionInfo
{
public:
    bool isSignedIn() const override { return true; }
    bool isAdministrator() const override { return false; }
    qint64 userId() const override { return 7; }
    QString userName() const override { return QStringLiteral("ana"); }
};

// The built installation's folder.
inline QString instalacionConstruida()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
}

// What a test or the benchmark changes of the world.
struct Opciones
{
    Escenario escenario = Escenario::Nominal;
    // The chosen analyses, in their order.
    QList<int> analisis { 1, 2 };
    // The road's progress window; none: the program-wide forecast window.
    charts::ForecastWindow *progreso = nullptr;
    // The report window the workspace makes; empty: the real one.
    workspace::CreadorInforme creadorInforme;
    // Without the model's plan row.
    bool sinFilaPlan = false;
    // Only the company and its model: the plan is left for the wizard.
    bool soloModelo = false;
    // The company's name; empty: kEmpresa.
    QString nombreEmpresa;
    // What the program does before a report (its open wizard saved and
    // funded); none: nothing.
    std::function<bool(qint64 idano)> prepararPlan;
    // The data-entry windows of the workspace's steps; none: the steps say
    // they are not available.
    workspace::VentanasModelo *ventanas = nullptr;
};

class Merovane
{
public:
    using Opciones = merovanetest::Opciones;

    // The program schema on the engine under test.
    bool prepararBase(QString *why, bool *sinServidor)
    {
        m_base = recorridotest::basePrograma(why, sinServidor);
        return m_base != nullptr;
    }
    void soltarBase() { m_base.reset(); }

    bool abrir(QString *why, const Opciones &opciones = Opciones())
    {
        m_carpetas = std::make_unique<testsupport::ScratchFolders>();
        m_contexto = std::make_unique<common::ProgramContext>(common::ProgramId::Merovane);
        datatest::prepararPrograma(*m_contexto, *m_carpetas);
        common::OMiPrograma &programa = m_contexto->programa();
        programa.NombreAplicacion = QStringLiteral("merovane");
        programa.LocalPath_UAC = m_carpetas->dataRoot() + QStringLiteral("/merovane");
        common::ProgramContext::setCurrent(m_contexto.get());
        m_conexion = std::make_unique<data::OConexionBasedatos>();
        m_conexion->setPrograma(&programa);
        if (!datatest::cargarConexion(*m_conexion, *m_base, *m_carpetas, QStringLiteral("merovane.loconb"))) {
            *why = QStringLiteral("the program database object could not be set up");
            return false;
        }
        m_contexto->Miconexion = m_conexion.get();
        m_contexto->setSession(&m_sesion);
        plantest::PlanPrueba p = plan(opciones.escenario);
        p.filaPlan = !opciones.sinFilaPlan;
        if (!escribirModelo(p, opciones, why) || !cargarContenido(why) || !copiarInstalacion(why)
            || !abrirInformes(why))
            return false;

        common::setFindings(&m_hallazgos);
        m_login = std::make_unique<shell::OLogin>(m_conexion.get());
        m_almacen = std::make_unique<data::XelCIA4>();
        m_principal = std::make_unique<shell::Form1>(*m_contexto, *m_login, *m_almacen);
        m_principal->setMiconexion(m_conexion.get());
        m_contexto->variablesEntorno().GuardarClave(QStringLiteral("config"), QStringLiteral("capturardatos"),
                                                    QStringLiteral("0"));
        m_ventana = std::make_unique<workspace::Empresas1>(*m_principal, *m_contexto, *m_conexion,
                                                           m_store.get(), opciones.ventanas);
        m_ventana->ConectarDatos(QStringLiteral("empresas"), QStringLiteral(" order by nombre"));
        if (opciones.creadorInforme)
            m_ventana->setCreadorInforme(opciones.creadorInforme);

        // The road with a calculation object as the program makes it: the
        // fill over the local report database, the charts on the forecast
        // window, the store.
        m_relleno = std::make_unique<businessplan::RellenoTablasPlan>(m_informes.get());
        m_graficos = std::make_unique<businessplan::GraficosPlan>(charts::ForecastWindowWidget::instance());
        informenegocio::CaminoMerovane::Piezas piezas;
        piezas.crearCalculo = [this] {
            return nuevoCalculo();
        };
        piezas.ventanaProgreso = opciones.progreso;
        piezas.prepararPlan = opciones.prepararPlan;
        auto camino = std::make_unique<informenegocio::CaminoMerovane>(std::move(piezas));
        m_camino = camino.get();
        m_ventana->setCaminoInforme(std::move(camino));
        return elegirAnalisis(opciones.analisis, why);
    }

    // Everything `abrir` made, the last made first.
    void cerrar()
    {
        if (data::ErroresFRM::hayInstancia())
            data::ErroresFRM::instancia()->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_camino = nullptr;
        m_ventana.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        charts::ForecastWindowWidget::instance().hide();
        m_principal.reset();
        m_almacen.reset();
        m_login.reset();
        m_graficos.reset();
        m_relleno.reset();
        m_rellenoUsado = nullptr;
        m_graficosUsados = nullptr;
        common::setFindings(nullptr);
        m_hallazgos.listar = false;
        m_hallazgos.codigos.clear();
        m_store.reset();
        m_informes.reset();
        m_conexion.reset();
        common::ProgramContext::setCurrent(nullptr);
        m_contexto.reset();
        m_carpetas.reset();
    }

    // A calculation object over this world, as the program's nuevoCalculo
    // makes one.
    std::unique_ptr<businessplan::CDatos> nuevoCalculo()
    {
        common::OMiPrograma &programa = m_contexto->programa();
        businessplan::CDatos::Entradas e { *m_conexion,
                                           *common::messages(),
                                           *common::findings(),
                                           programa.LocalPath,
                                           programa.LocalPath_UAC,
                                           m_rellenoUsado ? m_rellenoUsado : m_relleno.get(),
                                           m_store.get(),
                                           m_graficosUsados ? m_graficosUsados : m_graficos.get(),
                                           programa.SimboloMoneda() };
        return std::make_unique<businessplan::CDatos>(e);
    }

    // Accepts the report-definition dialog as its OK button does.
    void aceptar(int objetivo = 1, QString valoradora = kValoradora)
    {
        QString idmodelos;
        qint32 periodos = 1;
        bool evolucion = true;
        m_ventana->DefinirInforme_Aceptar(idmodelos, periodos, evolucion, objetivo, valoradora);
    }

    bool ejecutar(const QString &sql, const QVariantList &valores = {}, QString *why = nullptr)
    {
        return datatest::ejecutar(m_base->database(), sql, valores, why);
    }

    // Stand-ins of the fill and the charts that the next calculation objects
    // get (the benchmark times them); not owned.
    void setRelleno(businessplan::RellenoTablas *relleno) { m_rellenoUsado = relleno; }
    void setGraficos(businessplan::PasoGraficosPlan *graficos) { m_graficosUsados = graficos; }

    QSqlDatabase db() const { return m_base->database(); }
    testsupport::Engine motor() const { return m_base->engine(); }
    common::ProgramContext &contexto() { return *m_contexto; }
    data::OConexionBasedatos &conexion() { return *m_conexion; }
    data::OConexionBasedatos &informes() { return *m_informes; }
    workspace::LocalReportVariables &store() { return *m_store; }
    shell::Form1 &principal() { return *m_principal; }
    workspace::Empresas1 &ventana() { return *m_ventana; }
    informenegocio::CaminoMerovane &camino() { return *m_camino; }
    businessplan::RellenoTablas &relleno() { return *m_relleno; }
    businessplan::PasoGraficosPlan &graficos() { return *m_graficos; }
    Hallazgos &hallazgos() { return m_hallazgos; }

private:
    bool escribirModelo(const plantest::PlanPrueba &p, const Opciones &opciones, QString *why)
    {
        const QSqlDatabase db = m_base->database();
        for (const char *tabla : { "empresas", "anomodelo", "mobe_datos", "mobe_presupuesto_activo_fijo",
                                   "mobe_prestamoshipotecarios", "mobe_sueldos_y_salarios",
                                   "mobe_otros_gastos", "mobe_descripciones" }) {
            if (!datatest::ejecutar(db, QStringLiteral("DELETE FROM ") + QLatin1String(tabla), {}, why))
                return false;
        }
        bool ok = plantest::insertar(db, QStringLiteral("empresas"),
                                     { { QStringLiteral("idempresa"), IdEmpresa },
                                       { QStringLiteral("nombre"),
                                         opciones.nombreEmpresa.isEmpty() ? kEmpresa : opciones.nombreEmpresa },
                                       { QStringLiteral("nif"), QStringLiteral("B47000001") },
                                       { QStringLiteral("tipoactividad"), 0 },
                                       { QStringLiteral("observacion"), 0 } },
                                     why)
            && plantest::insertar(db, QStringLiteral("anomodelo"),
                                  { { QStringLiteral("idano"), IdAno },
                                    { QStringLiteral("idempresa"), IdEmpresa },
                                    { QStringLiteral("tipomodelo"), 2 },
                                    { QStringLiteral("ano"), QDate(AnoModelo, 1, 1) },
                                    { QStringLiteral("trimestre"), 5 },
                                    { QStringLiteral("fechainicio"), QDate(AnoModelo, 1, 1) },
                                    { QStringLiteral("fechafinal"), QDate(AnoModelo, 12, 31) } },
                                  why);
        if (opciones.soloModelo)
            return ok;
        ok = ok && plantest::insertarPlan(db, p, why);
        const auto fila = [&](const char *tabla, const plantest::Campos &campos) {
            plantest::Campos c { { QStringLiteral("idempresa"), IdEmpresa },
                                 { QStringLiteral("idano"), IdAno } };
            return ok && plantest::insertar(db, QLatin1String(tabla), c + campos, why);
        };
        // Written last key first: the report shows them in key order all the same.
        for (auto t = plantilla().crbegin(); t != plantilla().crend(); ++t)
            ok = fila("mobe_sueldos_y_salarios",
                      { { QStringLiteral("idmobe_sueldos_y_salarios"), t->clave },
                        { QStringLiteral("cargo"), t->cargo },
                        { QStringLiteral("tipo"), t->tipo },
                        { QStringLiteral("personas"), t->personas },
                        { QStringLiteral("sueldo_liquido_mensual"), t->liquidoMensual },
                        { QStringLiteral("gastos_sys_mensual"), t->brutoMensual },
                        { QStringLiteral("gastos_sys_anual"), 12.0 * t->brutoMensual },
                        { QStringLiteral("ss_mensual"), t->ssMensual },
                        { QStringLiteral("ss_anual"), 12.0 * t->ssMensual } });
        for (const Gasto &g : gastos()) {
            const double cuota = g.importe * g.iva / 100.0;
            const double veces = g.periodicidad == 6 ? 1.0 : 12.0;
            ok = fila("mobe_otros_gastos",
                      { { QStringLiteral("idmobe_otros_gastos"), g.clave },
                        { QStringLiteral("idgasto"), g.idgasto },
                        { QStringLiteral("concepto"), g.concepto },
                        { QStringLiteral("tipogasto"), g.tipogasto },
                        { QStringLiteral("periodicidad"), g.periodicidad },
                        { QStringLiteral("importe"), g.importe },
                        { QStringLiteral("iva"), g.iva },
                        { QStringLiteral("cuotaiva"), cuota },
                        { QStringLiteral("prorrateo_mensual_bi"), g.importe * veces / 12.0 },
                        { QStringLiteral("prorrateo_mensual_iva"), cuota * veces / 12.0 },
                        { QStringLiteral("total_anual_bi"), g.importe * veces },
                        { QStringLiteral("total_con_iva"), (g.importe + cuota) * veces } });
        }
        for (const Elemento &e : presupuesto()) {
            const double cuota = e.bi * e.iva / 100.0;
            ok = fila("mobe_presupuesto_activo_fijo",
                      { { QStringLiteral("idmobe_presupuesto_activo_fijo"), e.clave },
                        { QStringLiteral("idelemento_inversion"), e.tipo },
                        { QStringLiteral("concepto"), e.concepto },
                        { QStringLiteral("descripcion"), e.descripcion },
                        { QStringLiteral("cantidad"), e.cantidad },
                        { QStringLiteral("bi"), e.bi },
                        { QStringLiteral("iva"), e.iva },
                        { QStringLiteral("periodo_amortizacion"), e.anos },
                        { QStringLiteral("cuotaiva"), cuota },
                        { QStringLiteral("total"), e.bi + cuota },
                        { QStringLiteral("dotacion_amortizacion"), e.bi / e.anos },
                        { QStringLiteral("amortizacion_mensual"), e.bi / e.anos / 12.0 } });
        }
        ok = fila("mobe_descripciones",
                  { { QStringLiteral("idmobe_descripciones"), 8601 },
                    { QStringLiteral("tipo"), 0 },
                    { QStringLiteral("descripcion"), kProyecto } })
            && fila("mobe_descripciones",
                    { { QStringLiteral("idmobe_descripciones"), 8602 },
                      { QStringLiteral("tipo"), 1 },
                      { QStringLiteral("descripcion"), kProducto } });
        return ok;
    }

    // The blocks, contents and expense-concept rows of the built desktop database, copied
    // with bound inserts into the database under test.
    bool cargarContenido(QString *why)
    {
        const QSqlDatabase db = m_base->database();
        const QString vista = instalacionConstruida() + QStringLiteral("/datos/merovanevista");
        if (!QFile::exists(vista)) {
            *why = QStringLiteral("the built desktop database is missing: ") + vista;
            return false;
        }
        const QString nombre = QStringLiteral("merovanevista_contenido");
        bool ok = true;
        {
            QSqlDatabase origen = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
            origen.setDatabaseName(vista);
            origen.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            ok = origen.open();
            if (!ok)
                *why = QStringLiteral("the built desktop database cannot be opened: ") + vista;
            for (const char *tabla : { "cuerpoanalisis", "toc", "mobe_otros_gastos_tipos" }) {
                if (!ok
                    || !datatest::ejecutar(db, QStringLiteral("DELETE FROM ") + QLatin1String(tabla), {},
                                           why))
                    break;
                QSqlQuery q(origen);
                if (!q.exec(QStringLiteral("SELECT * FROM ") + QLatin1String(tabla))) {
                    *why = QStringLiteral("the built desktop database has no table ") + QLatin1String(tabla);
                    ok = false;
                    break;
                }
                while (ok && q.next()) {
                    plantest::Campos campos;
                    const QSqlRecord r = q.record();
                    for (int i = 0; i < r.count(); ++i)
                        campos << qMakePair(r.fieldName(i).toLower(), q.value(i));
                    ok = plantest::insertar(db, QLatin1String(tabla), campos, why);
                }
            }
            origen.close();
        }
        QSqlDatabase::removeDatabase(nombre);
        return ok;
    }

    // The header, the shared covers and merovane's own pictures and local
    // databases, as installed.
    bool copiarInstalacion(QString *why)
    {
        const QString construida = instalacionConstruida();
        const QString local = m_contexto->programa().LocalPath;
        for (const char *carpeta : { "/datoslocales/mask", "/datoslocales/merovane" }) {
            if (!recorridotest::copiarCarpeta(construida + QLatin1String(carpeta),
                                              local + QLatin1String(carpeta))) {
                *why
                    = QStringLiteral("the built installation could not be copied: ") + QLatin1String(carpeta);
                return false;
            }
        }
        return true;
    }

    // The shipped local report database, copied into the user's folder as
    // the start-up copies it, its object and the store over it.
    bool abrirInformes(QString *why)
    {
        const QString origen = instalacionConstruida() + QStringLiteral("/datoslocales/merovane/v2008.xel");
        const QString copia
            = m_contexto->programa().LocalPath_UAC + QStringLiteral("/datoslocales/v2008.xel");
        QDir().mkpath(QFileInfo(copia).absolutePath());
        QFile::remove(copia);
        if (!QFile::copy(origen, copia)
            || !QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner)) {
            *why = QStringLiteral("no copy of the built report database ") + origen;
            return false;
        }
        m_informes = std::make_unique<data::OConexionBasedatos>();
        m_informes->Eventos = false;
        m_informes->setAccess(true);
        m_informes->Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        m_informes->BaseDatos_NombreBaseDatos = copia;
        m_store = std::make_unique<workspace::LocalReportVariables>(common::ProgramId::Merovane, *m_informes);
        m_contexto->baseDatosInformes = m_informes.get();
        m_contexto->variablesInformes = m_store.get();
        return true;
    }

    // The chosen analyses, in the order given, as the workspace lists them.
    bool elegirAnalisis(const QList<int> &analisis, QString *why)
    {
        const QSqlDatabase informes = m_informes->ConexionPersistente();
        if (!datatest::ejecutar(informes, QStringLiteral("DROP TABLE IF EXISTS prueba_analisis"), {}, why)
            || !datatest::ejecutar(informes,
                                   QStringLiteral("CREATE TABLE prueba_analisis (orden INTEGER PRIMARY KEY, "
                                                  "idanalisis INTEGER)"),
                                   {}, why))
            return false;
        for (qsizetype i = 0; i < analisis.size(); ++i) {
            if (!datatest::ejecutar(
                    informes, QStringLiteral("INSERT INTO prueba_analisis (orden, idanalisis) VALUES (?, ?)"),
                    { i + 1, analisis.at(i) }, why))
                return false;
        }
        if (!m_ventana->Analisisdata().open(
                informes, QStringLiteral("SELECT idanalisis FROM prueba_analisis ORDER BY orden"))) {
            *why = QStringLiteral("the list of analyses could not be opened");
            return false;
        }
        return true;
    }

    std::unique_ptr<testsupport::TestDatabase> m_base;
    SesionPrueba m_sesion;
    Hallazgos m_hallazgos;
    std::unique_ptr<testsupport::ScratchFolders> m_carpetas;
    std::unique_ptr<common::ProgramContext> m_contexto;
    std::unique_ptr<data::OConexionBasedatos> m_conexion;
    std::unique_ptr<data::OConexionBasedatos> m_informes;
    std::unique_ptr<workspace::LocalReportVariables> m_store;
    std::unique_ptr<businessplan::RellenoTablasPlan> m_relleno;
    std::unique_ptr<businessplan::GraficosPlan> m_graficos;
    businessplan::RellenoTablas *m_rellenoUsado = nullptr;
    businessplan::PasoGraficosPlan *m_graficosUsados = nullptr;
    std::unique_ptr<shell::OLogin> m_login;
    std::unique_ptr<data::XelCIA4> m_almacen;
    std::unique_ptr<shell::Form1> m_principal;
    std::unique_ptr<workspace::Empresas1> m_ventana;
    informenegocio::CaminoMerovane *m_camino = nullptr;
};

} // namespace merovanetest
