#pragma once

// A business plan for the engine tests and the benchmark: the program
// database (the engine under test) with a model's plan row, investment
// budget and two loans, written through bound SQL, and a database object on
// it. PlanPrueba says what goes in; its defaults are an ordinary plan.
#include "businessplan/calc/cdatos.h"
#include "businessplan/calc/lecturaplan.h"
#include "businessplan/calc/tests/support/lecturamemoria.h"
#include "common/findings.h"
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/tests/support/programfixture.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <memory>

namespace plantest {

using datatest::ejecutar;

// A column and its value.
using Campos = QList<QPair<QString, QVariant>>;

// A Null double, for a column left empty.
inline QVariant nulo()
{
    return QVariant(QMetaType::fromType<double>());
}

// One budget row.
struct FilaPresupuesto
{
    qint64 elemento = 0;
    QString concepto;
    double total = 0.0; // with VAT
    double cuotaiva = 0.0;
    double amortizacionMensual = 0.0;
};

// One loan row.
struct Prestamo
{
    QString nombre;
    double principal = 0.0;
    QVariant interesnominal = 6.0; // percent, Null allowed
    double anos = 4.0;
    int fraccionamiento = 12;
    qint64 clave = 0; // 0: the next key of the plan's rows
};

// One row of another table of the model (staff, other expenses): its
// columns besides the key, idempresa and idano.
struct OtraFila
{
    QString tabla;
    Campos columnas;
};

struct PlanPrueba
{
    qint64 idempresa = 8001;
    // A model key as DameKey gives them: above the 32-bit range.
    qint64 idano = data::OConexionBasedatos::SueloClavesInstalacion + 8002;
    qint64 clavePlan = 8101;
    qint64 primeraClave = 8201; // budget and loan rows from here
    bool filaPlan = true;

    // The plan row: every column the pipeline reads, an ordinary plan.
    Campos columnas {
        { QStringLiteral("tasa_libre_riesgo"), 4.5 },
        { QStringLiteral("porcentaje_umbral_insolvencia"), 20.0 },
        { QStringLiteral("autoempleo"), 0 },
        { QStringLiteral("ventas_mensuales"), 10000.0 },
        { QStringLiteral("ventas1"), 10.0 },
        { QStringLiteral("ventas2"), 8.0 },
        { QStringLiteral("ventas3"), 5.0 },
        { QStringLiteral("ventas4"), 5.0 },
        { QStringLiteral("margen_contribucion"), 40.0 },
        { QStringLiteral("stock_seguridad"), 10.0 },
        { QStringLiteral("gastos_sys_anual_total"), 30000.0 },
        { QStringLiteral("ss_mensual_total"), 750.0 },
        { QStringLiteral("personal1"), 3.0 },
        { QStringLiteral("personal2"), 3.0 },
        { QStringLiteral("personal3"), 2.0 },
        { QStringLiteral("personal4"), 2.0 },
        { QStringLiteral("tesoreria_gastos_iniciales"), 3000.0 },
        { QStringLiteral("servicios_exteriores_total"), 12000.0 },
        { QStringLiteral("generales1"), 2.0 },
        { QStringLiteral("generales2"), 2.0 },
        { QStringLiteral("generales3"), 2.0 },
        { QStringLiteral("generales4"), 2.0 },
        { QStringLiteral("tributos_total"), 600.0 },
        { QStringLiteral("total_dotacion_mensual"), 250.0 },
        { QStringLiteral("tasa_impositiva"), 25.0 },
        { QStringLiteral("iva_soportado"), 21.0 },
        { QStringLiteral("iva_repercutido"), 21.0 },
        { QStringLiteral("total_iva_mensual"), 210.0 },
        { QStringLiteral("politica_cobros_pagos_clientes"), 30.0 },
        { QStringLiteral("politica_cobros_pagos_proveedores"), 60.0 },
        { QStringLiteral("tesoreria_inicial_mmpp"), 6000.0 },
        { QStringLiteral("tesoreria_inicial_ciclo_explotacion"), 9000.0 },
        { QStringLiteral("tesoreria_inicial_pago_prestamo"), 2000.0 },
        { QStringLiteral("iva_inversion"), 4200.0 },
        { QStringLiteral("fondos_propios"), 30000.0 },
        { QStringLiteral("prestamos_largo_plazo"), 0.0 },
        { QStringLiteral("prestamos_corto_plazo"), 0.0 },
        { QStringLiteral("proveedores_largo_plazo"), 0.0 },
        { QStringLiteral("proveedores_corto_plazo"), 0.0 },
    };

    // Software 6000 (VAT 1260) over four years, installations 14000 (VAT 2940).
    QList<FilaPresupuesto> presupuesto {
        { 4, QStringLiteral("Aplicaciones informáticas"), 7260.0, 1260.0, 125.0 },
        { 8, QStringLiteral("Instalaciones técnicas"), 16940.0, 2940.0, 125.0 },
    };

    QList<Prestamo> prestamos {
        { QStringLiteral("Prestamo a Proveedores"), 6000.0, 5.0, 2.0, 12 },
        { QStringLiteral("Prestamos Bancarios"), 20000.0, 6.0, 5.0, 12 },
    };

    // Rows of the model's other tables, which the statements do not read.
    QList<OtraFila> otrasFilas;

    // The n-th further model of one database (n from 1): the same plan under
    // a model key and row keys of its own.
    static PlanPrueba modelo(int n)
    {
        PlanPrueba p;
        p.idano += 1000 * n;
        p.clavePlan += 1000 * n;
        p.primeraClave += 1000 * n;
        return p;
    }

    // Sets (or adds) a plan column.
    void fijar(const QString &columna, const QVariant &valor)
    {
        for (auto &[nombre, v] : columnas) {
            if (nombre == columna) {
                v = valor;
                return;
            }
        }
        columnas << qMakePair(columna, valor);
    }
    QVariant valor(const QString &columna) const
    {
        for (const auto &[nombre, v] : columnas) {
            if (nombre == columna)
                return v;
        }
        return {};
    }
    // Drops the loan of that name.
    void quitarPrestamo(const QString &nombre)
    {
        prestamos.removeIf([&](const Prestamo &p) { return p.nombre == nombre; });
    }
    Prestamo *prestamo(const QString &nombre)
    {
        for (Prestamo &p : prestamos) {
            if (p.nombre == nombre)
                return &p;
        }
        return nullptr;
    }
};

// The plan of most tests: the fixture's, with debts on the opening sheet.
inline PlanPrueba planConDeudas()
{
    PlanPrueba p;
    p.fijar(QStringLiteral("prestamos_largo_plazo"), 16000.0);
    p.fijar(QStringLiteral("prestamos_corto_plazo"), 4000.0);
    p.fijar(QStringLiteral("proveedores_largo_plazo"), 3000.0);
    p.fijar(QStringLiteral("proveedores_corto_plazo"), 3000.0);
    return p;
}

// One row into a table, every value bound, the column names quoted.
inline bool insertar(const QSqlDatabase &db, const QString &tabla, const Campos &campos, QString *why = nullptr)
{
    const data::SqlDialect &d = data::SqlDialect::forDatabase(db);
    QStringList nombres;
    QStringList marcas;
    QVariantList valores;
    for (const auto &[nombre, valor] : campos) {
        nombres << d.quoteIdentifier(nombre);
        marcas << QStringLiteral("?");
        valores << valor;
    }
    return ejecutar(db,
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(d.quoteIdentifier(tabla), nombres.join(QStringLiteral(", ")),
                             marcas.join(QStringLiteral(", "))),
                    valores, why);
}

inline bool insertarPlan(const QSqlDatabase &db, const PlanPrueba &p, QString *why = nullptr)
{
    qint64 clave = p.primeraClave;
    if (p.filaPlan) {
        Campos c { { QStringLiteral("idmobe_datos"), p.clavePlan },
                   { QStringLiteral("idempresa"), p.idempresa },
                   { QStringLiteral("idano"), p.idano } };
        c << p.columnas;
        if (!insertar(db, QStringLiteral("mobe_datos"), c, why))
            return false;
    }
    for (const FilaPresupuesto &f : p.presupuesto) {
        const Campos c { { QStringLiteral("idmobe_presupuesto_activo_fijo"), clave++ },
                         { QStringLiteral("idempresa"), p.idempresa },
                         { QStringLiteral("idano"), p.idano },
                         { QStringLiteral("idelemento_inversion"), f.elemento },
                         { QStringLiteral("concepto"), f.concepto },
                         { QStringLiteral("total"), f.total },
                         { QStringLiteral("cuotaiva"), f.cuotaiva },
                         { QStringLiteral("amortizacion_mensual"), f.amortizacionMensual } };
        if (!insertar(db, QStringLiteral("mobe_presupuesto_activo_fijo"), c, why))
            return false;
    }
    for (const Prestamo &l : p.prestamos) {
        const Campos c { { QStringLiteral("idprestamo"), l.clave ? l.clave : clave++ },
                         { QStringLiteral("idempresa"), p.idempresa },
                         { QStringLiteral("idano"), p.idano },
                         { QStringLiteral("nombre"), l.nombre },
                         { QStringLiteral("principal"), l.principal },
                         { QStringLiteral("fraccionamiento"), l.fraccionamiento },
                         { QStringLiteral("tipoprestamo"), 0 },
                         { QStringLiteral("interesvariable"), 0 },
                         { QStringLiteral("diferencial"), 0.0 },
                         { QStringLiteral("interesnominal"), l.interesnominal },
                         { QStringLiteral("anosprestamo"), l.anos },
                         { QStringLiteral("porcentajehipoteca"), 0.0 },
                         { QStringLiteral("porcentajecomisionapertura"), 0.0 },
                         { QStringLiteral("comisioncancelacionparcial"), 0.0 },
                         { QStringLiteral("comisioncancelaciontotal"), 0.0 },
                         { QStringLiteral("idbanco"), 0 },
                         { QStringLiteral("prestamopersonal"), 0 },
                         { QStringLiteral("desgravacionfiscal"), 0 } };
        if (!insertar(db, QStringLiteral("mobe_prestamoshipotecarios"), c, why))
            return false;
    }
    for (const OtraFila &f : p.otrasFilas) {
        Campos c { { QStringLiteral("id") + f.tabla, clave++ },
                   { QStringLiteral("idempresa"), p.idempresa },
                   { QStringLiteral("idano"), p.idano } };
        c << f.columnas;
        if (!insertar(db, f.tabla, c, why))
            return false;
    }
    return true;
}

// What a run reads of `p`, made in memory as LecturaPlan::leer makes it from
// the rows: the plan row's columns, the budget summed by element with its
// rows, and the first loan of each name, scheduled.
inline businessplan::LecturaPlan lecturaEnMemoria(const PlanPrueba &p, common::MessageService &mensajes)
{
    using businessplan::Col;
    businessplan::LecturaPlan lectura;
    lectura.idano = p.idano;
    if (p.filaPlan) {
        lectura.fila.fijar(Col::idano, p.idano);
        for (const auto &[nombre, valor] : p.columnas) {
            for (int c = 0; c < int(Col::Count); ++c) {
                if (businessplan::nombreColumna(Col(c)) == nombre)
                    lectura.fila.fijar(Col(c), valor);
            }
        }
    }
    QMap<qint64, businessplan::PresupuestoInversion::Elemento> elementos;
    for (const FilaPresupuesto &f : p.presupuesto) {
        businessplan::PresupuestoInversion::Elemento &e = elementos[f.elemento];
        e.idelemento = f.elemento;
        e.total += f.total;
        e.cuotaiva += f.cuotaiva;
        e.amortizacionMensual += f.amortizacionMensual;
        e.partidas.append({ f.total - f.cuotaiva, f.amortizacionMensual });
    }
    lectura.presupuesto.elementos = elementos.values();
    for (const QString &nombre : { businessplan::LecturaPlan::NombrePrestamoProveedores,
                                   businessplan::LecturaPlan::NombrePrestamoBancario }) {
        const auto l = std::find_if(p.prestamos.begin(), p.prestamos.end(),
                                    [&](const Prestamo &x) { return x.nombre == nombre; });
        if (l != p.prestamos.end())
            planmemoria::anadirPrestamo(lectura, mensajes, nombre, l->principal, l->interesnominal, l->anos,
                                        l->fraccionamiento);
    }
    return lectura;
}

// Scratch folders, a program context, a message recorder, a findings sink
// and the program database (the engine under test) with its plan tables and
// a database object on it. The test database is declared before its
// object, so that the connection closes before the database is dropped.
class MundoPlan
{
public:
    MundoPlan()
        : m_contexto(common::ProgramId::Merovane)
    {
        datatest::prepararPrograma(m_contexto, m_carpetas);
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
        m_programa = std::make_unique<data::OConexionBasedatos>();
        m_programa->Eventos = false;
    }
    ~MundoPlan()
    {
        m_programa.reset();
        m_bd.reset();
        common::ProgramContext::setCurrent(m_previo);
    }
    MundoPlan(const MundoPlan &) = delete;
    MundoPlan &operator=(const MundoPlan &) = delete;

    // Opens the database, creates the plan tables (and those of the plan's
    // other rows) and writes `plan`. False with the reason in *why;
    // *sinServidor tells that the engine's server is missing (a skip outside
    // CI).
    bool preparar(const PlanPrueba &plan, QString *why, bool *sinServidor = nullptr)
    {
        m_bd = testsupport::TestDatabase::create(testsupport::engineUnderTest(), why);
        if (sinServidor)
            *sinServidor = !m_bd;
        if (!m_bd)
            return false;
        if (!datatest::cargarConexion(*m_programa, *m_bd, m_carpetas, QStringLiteral("programa.loconb"))) {
            *why = QStringLiteral("the database object could not be set up");
            return false;
        }
        QStringList tablas { QStringLiteral("contadorclaves"), QStringLiteral("mobe_datos"),
                             QStringLiteral("mobe_presupuesto_activo_fijo"),
                             QStringLiteral("mobe_prestamoshipotecarios") };
        for (const OtraFila &f : plan.otrasFilas) {
            if (!tablas.contains(f.tabla))
                tablas << f.tabla;
        }
        for (const QString &tabla : tablas) {
            if (!datatest::crearTablaEsquema(db(), m_bd->engine(), tabla, why))
                return false;
        }
        return insertarPlan(db(), plan, why);
    }
    // Writes one more model into the prepared database (its other rows'
    // tables made already).
    bool añadir(const PlanPrueba &plan, QString *why) { return insertarPlan(db(), plan, why); }

    QSqlDatabase db() const { return m_bd->database(); }
    testsupport::Engine motor() const { return m_bd->engine(); }
    data::OConexionBasedatos &programa() { return *m_programa; }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }
    common::MemoryFindings &hallazgos() { return m_hallazgos; }
    QString carpetaInstalacion() const { return m_carpetas.installDir(); }

    businessplan::CDatos::Entradas entradas(businessplan::RellenoTablas *relleno = nullptr)
    {
        return { *m_programa, m_mensajes, m_hallazgos, carpetaInstalacion(), m_carpetas.dataRoot(), relleno };
    }

private:
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    common::ScopedMessageRecorder m_mensajes;
    common::MemoryFindings m_hallazgos;
    std::unique_ptr<testsupport::TestDatabase> m_bd;
    std::unique_ptr<data::OConexionBasedatos> m_programa;
};

} // namespace plantest

// Prepares `mundo` (a plantest::MundoPlan) with plan `plan`; skips the test
// when the engine's server is missing, except under CI.
#define PLAN_PREPARAR(mundo, plan)                                                                           \
    do {                                                                                                     \
        QString porque_;                                                                                     \
        bool sinServidor_ = false;                                                                           \
        if (!(mundo).preparar((plan), &porque_, &sinServidor_)) {                                            \
            if (sinServidor_ && !testsupport::runningInCi())                                                 \
                QSKIP(qPrintable(porque_));                                                                  \
            QFAIL(qPrintable(porque_));                                                                      \
        }                                                                                                    \
    } while (false)
