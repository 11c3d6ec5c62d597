#pragma once

// The staff and expense lines of a model for the entry's tests: the program
// database of the engine under test (plantest::MundoPlan) with the staff,
// expense and catalogue tables, and a copy of merovane's shipped local
// report database holding the payroll constants and brackets a test writes.
#include "businessplan/calc/tests/support/planfixture.h"
#include "businessplan/entry/sueldos.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "data/tests/support/programfixture.h"

#include <QFile>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace lineastest {

using plantest::Campos;

// sys_constantes' four columns, as stored (a Null or a text allowed).
struct Constantes
{
    QVariant minimo_personal = 5500.0;
    QVariant cuota_autonomos = 300.0;
    QVariant porcentaje_ss_trabajador = 0.065;
    QVariant porcentaje_ss_empresa = 0.30;
};

// One row of mobe_sys_cuotas: desde, hasta, cuota.
using Tramo = QVariantList;

// The brackets of the tests, ascending.
inline QList<Tramo> tramosGenerales()
{
    return {
        { 0.0, 12450.0, 19.0 }, { 12450.0, 20200.0, 24.0 }, { 20200.0, 35200.0, 30.0 }, { 35200.0, 0.0, 37.0 }
    };
}

// A copy of merovane's shipped local report database and a database object
// on it (desktop mode, as the program opens "datoslocales").
class InformesNomina
{
public:
    explicit InformesNomina(const QString &carpeta)
    {
        static int n = 0;
        m_ruta = carpeta + QStringLiteral("/v2008-nomina-%1.xel").arg(++n);
        const QString origen = qEnvironmentVariable("VENNICK_BUILD_DIR")
            + QStringLiteral("/installation/datoslocales/merovane/v2008.xel");
        QFile::remove(m_ruta);
        m_ok = QFile::copy(origen, m_ruta)
            && QFile::setPermissions(m_ruta, QFile::ReadOwner | QFile::WriteOwner);
        m_conexion.Eventos = false;
        m_conexion.setAccess(true);
        m_conexion.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        m_conexion.BaseDatos_NombreBaseDatos = m_ruta;
        m_ok = m_ok && db().isOpen();
    }
    ~InformesNomina() { m_conexion.ConexionPersistenteCerrar(); }
    InformesNomina(const InformesNomina &) = delete;
    InformesNomina &operator=(const InformesNomina &) = delete;

    bool ok() const { return m_ok; }
    data::OConexionBasedatos &conexion() { return m_conexion; }
    QSqlDatabase db() { return m_conexion.ConexionPersistente(); }

    // Replaces the constants record (none when not given) and the brackets,
    // stored in the order given.
    bool escribir(const std::optional<Constantes> &constantes, const QList<Tramo> &tramos, QString *why)
    {
        const QSqlDatabase d = db();
        if (!datatest::ejecutar(d, QStringLiteral("DELETE FROM sys_constantes"), {}, why)
            || !datatest::ejecutar(d, QStringLiteral("DELETE FROM mobe_sys_cuotas"), {}, why))
            return false;
        if (constantes
            && !plantest::insertar(
                d, QStringLiteral("sys_constantes"),
                { { QStringLiteral("idconstantes"), 1 },
                  { QStringLiteral("minimo_personal"), constantes->minimo_personal },
                  { QStringLiteral("cuota_autonomos"), constantes->cuota_autonomos },
                  { QStringLiteral("porcentaje_ss_trabajador"), constantes->porcentaje_ss_trabajador },
                  { QStringLiteral("porcentaje_ss_empresa"), constantes->porcentaje_ss_empresa } },
                why))
            return false;
        int clave = 0;
        for (const Tramo &t : tramos) {
            if (!plantest::insertar(d, QStringLiteral("mobe_sys_cuotas"),
                                    { { QStringLiteral("idcuota"), ++clave },
                                      { QStringLiteral("desde"), t.value(0) },
                                      { QStringLiteral("hasta"), t.value(1) },
                                      { QStringLiteral("cuota"), t.value(2) } },
                                    why))
                return false;
        }
        return true;
    }

    // Writes them and reads them back as the entry does.
    std::optional<businessplan::TablasNomina> tablas(const std::optional<Constantes> &constantes,
                                                     const QList<Tramo> &tramos, QString *why)
    {
        if (!escribir(constantes, tramos, why))
            return std::nullopt;
        return businessplan::leerTablasNomina(m_conexion);
    }

private:
    QString m_ruta;
    bool m_ok = false;
    data::OConexionBasedatos m_conexion;
};

// The program database with the tables of the staff and expense steps;
// every test takes a model of its own (nuevoModelo).
class MundoLineas
{
public:
    // Prepares the world; false with the reason, *sinServidor when the
    // engine's server is missing.
    bool preparar(QString *why, bool *sinServidor)
    {
        plantest::PlanPrueba plan;
        plan.presupuesto.clear();
        plan.prestamos.clear();
        if (!m_mundo.preparar(plan, why, sinServidor))
            return false;
        for (const QString &tabla :
             { QStringLiteral("mobe_sueldos_y_salarios"), QStringLiteral("mobe_otros_gastos"),
               QStringLiteral("mobe_otros_gastos_tipos"), QStringLiteral("anomodelo") }) {
            if (!datatest::crearTablaEsquema(db(), m_mundo.motor(), tabla, why))
                return false;
        }
        return true;
    }

    plantest::MundoPlan &mundo() { return m_mundo; }
    QSqlDatabase db() const { return m_mundo.db(); }
    data::OConexionBasedatos &programa() { return m_mundo.programa(); }
    common::ScopedMessageRecorder &mensajes() { return m_mundo.mensajes(); }
    static constexpr qint64 idempresa = 8001;

    // A model no other test has used: its row of anomodelo (the saves check
    // that it exists) and its key.
    qint64 nuevoModelo()
    {
        const qint64 idano = m_siguienteModelo++;
        QString why;
        if (!datatest::ejecutar(db(), QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (?, ?)"),
                                { idano, idempresa }, &why))
            qWarning("anomodelo: %s", qPrintable(why));
        return idano;
    }
    // A row key of the fixture's own range (below the database object's keys).
    qint64 nuevaClave() { return m_siguienteClave++; }

    // One staff row of a model; its key.
    qint64 trabajador(qint64 idano, const QVariant &tipo, const QVariant &liquido, bool prorrateo,
                      const QVariant &personas, QString *why)
    {
        const qint64 clave = nuevaClave();
        const bool ok
            = plantest::insertar(db(), QStringLiteral("mobe_sueldos_y_salarios"),
                                 { { QStringLiteral("idmobe_sueldos_y_salarios"), clave },
                                   { QStringLiteral("idempresa"), idempresa },
                                   { QStringLiteral("idano"), idano },
                                   { QStringLiteral("tipo"), tipo },
                                   { QStringLiteral("cargo"), QStringLiteral("Técnico") },
                                   { QStringLiteral("prorrateo"), data::SqlDialect::booleanValue(prorrateo) },
                                   { QStringLiteral("personas"), personas },
                                   { QStringLiteral("sueldo_liquido_mensual"), liquido } },
                                 why);
        return ok ? clave : 0;
    }

    // One expense line of a model with its amounts; its key.
    qint64 linea(qint64 idano, int tipogasto, qint64 idgasto, const Campos &importes, QString *why)
    {
        const qint64 clave = nuevaClave();
        Campos c { { QStringLiteral("idmobe_otros_gastos"), clave },
                   { QStringLiteral("idempresa"), idempresa },
                   { QStringLiteral("idano"), idano },
                   { QStringLiteral("idgasto"), idgasto },
                   { QStringLiteral("concepto"), QStringLiteral("Concepto %1").arg(idgasto) },
                   { QStringLiteral("tipogasto"), tipogasto } };
        c << importes;
        return plantest::insertar(db(), QStringLiteral("mobe_otros_gastos"), c, why) ? clave : 0;
    }

    // The catalogue replaced by these (idgasto, concepto, tipogasto) rows, stored in that order.
    bool catalogo(const QList<QVariantList> &filas, QString *why)
    {
        if (!datatest::ejecutar(db(), QStringLiteral("DELETE FROM mobe_otros_gastos_tipos"), {}, why))
            return false;
        for (const QVariantList &f : filas) {
            if (!plantest::insertar(db(), QStringLiteral("mobe_otros_gastos_tipos"),
                                    { { QStringLiteral("idgasto"), f.value(0) },
                                      { QStringLiteral("concepto"), f.value(1) },
                                      { QStringLiteral("tipogasto"), f.value(2) } },
                                    why))
                return false;
        }
        return true;
    }

    // The model's staff as the entry binds it, ordered by key.
    bool abrirSueldos(data::Recordset &rs, qint64 idano)
    {
        return rs.open(programa().ConexionPersistente(),
                       QStringLiteral("SELECT * FROM mobe_sueldos_y_salarios WHERE idano = ? "
                                      "ORDER BY idmobe_sueldos_y_salarios"),
                       { idano });
    }

    // One stored row by its key, columns by lower-case name.
    QVariantMap fila(const QString &tabla, qint64 clave)
    {
        return datatest::unaFila(db(), QStringLiteral("SELECT * FROM %1 WHERE id%1 = ?").arg(tabla),
                                 { clave });
    }

private:
    plantest::MundoPlan m_mundo;
    qint64 m_siguienteModelo = 90001;
    qint64 m_siguienteClave = 100001;
};

} // namespace lineastest

// Prepares `mundo` (a lineastest::MundoLineas); skips when the engine's
// server is missing, except under CI.
#define LINEAS_PREPARAR(mundo)                                                                               \
    do {                                                                                                     \
        QString porque_;                                                                                     \
        bool sinServidor_ = false;                                                                           \
        if (!(mundo).preparar(&porque_, &sinServidor_)) {                                                    \
            if (sinServidor_ && !testsupport::runningInCi())                                                 \
                QSKIP(qPrintable(porque_));                                                                  \
            QFAIL(qPrintable(porque_));                                                                      \
        }                                                                                                    \
    } while (false)
