#pragma once

// merovane's wizard on a fixture model: the program database (SQLite) with
// the plan tables, a company, the expense kinds and the two model texts; a
// copy of the shipped local report database; the program database's own
// `ayuda` as the help database; and the window over an entry on them.
#include "businessplan/calc/tests/support/planfixture.h"
#include "businessplan/entry/entradaplan.h"
#include "businessplan/entry/widgets/introducirdatosfrm1.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace asistentetest {

inline constexpr qint64 IdEmpresa = 8001;
inline constexpr qint64 IdAno = 8002;
inline const QString NombreEmpresa = QStringLiteral("Talleres Ejemplo, S.L.");

class Mundo
{
public:
    // The plan row is left for the wizard to make unless `conFila`.
    bool preparar(QString *why, bool conFila = false)
    {
        plantest::PlanPrueba plan;
        plan.idempresa = IdEmpresa;
        plan.idano = IdAno;
        plan.filaPlan = conFila;
        if (!m_plan.preparar(plan, why))
            return false;
        for (const char *tabla :
             { "empresas", "mobe_sueldos_y_salarios", "mobe_otros_gastos", "mobe_otros_gastos_tipos",
               "mobe_formascobroypago", "mobe_descripciones", "cuerpoanalisis", "ayuda", "anomodelo" }) {
            if (!datatest::crearTablaEsquema(db(), m_plan.motor(), QString::fromLatin1(tabla), why))
                return false;
        }
        // The model the saves check for.
        bool ok = plantest::ejecutar(db(),
                                     QStringLiteral("INSERT INTO empresas (idempresa, nombre) VALUES (?, ?)"),
                                     { IdEmpresa, NombreEmpresa }, why)
            && plantest::ejecutar(db(), QStringLiteral("INSERT INTO anomodelo (idano, idempresa) VALUES (?, ?)"),
                                  { IdAno, IdEmpresa }, why);
        const QList<QPair<int, QString>> tipos {
            { 1, QStringLiteral("Material de Oficina") },
            { 1, QStringLiteral("Arrendamientos") },
            { 2, QStringLiteral("Impuesto sobre Actividades Económicas") }
        };
        for (int i = 0; ok && i < tipos.size(); ++i)
            ok = plantest::ejecutar(
                db(),
                QStringLiteral("INSERT INTO mobe_otros_gastos_tipos (idgasto, concepto, tipogasto) "
                               "VALUES (?, ?, ?)"),
                { i + 1, tipos[i].second, tipos[i].first }, why);
        for (int epigrafe = 1; ok && epigrafe <= 2; ++epigrafe)
            ok = plantest::ejecutar(
                db(),
                QStringLiteral("INSERT INTO cuerpoanalisis (idcuerpoanalisis, idanalisis, epigrafe, "
                               "analisis) VALUES (?, 4, ?, ?)"),
                { 9000 + epigrafe, epigrafe, textoModelo(epigrafe) }, why);
        if (!ok)
            return false;
        // The shipped local report database, copied.
        const QString origen = qEnvironmentVariable("VENNICK_BUILD_DIR")
            + QStringLiteral("/installation/datoslocales/merovane/v2008.xel");
        const QString ruta = m_dir.path() + QStringLiteral("/v2008.xel");
        if (!QFile::copy(origen, ruta)
            || !QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner)) {
            *why = QStringLiteral("no copy of ") + origen;
            return false;
        }
        m_informes.Eventos = false;
        m_informes.setAccess(true);
        m_informes.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        m_informes.BaseDatos_NombreBaseDatos = ruta;
        return true;
    }

    static QString textoModelo(int epigrafe)
    {
        return epigrafe == 1 ? QStringLiteral("<p>El proyecto consiste en...</p>")
                             : QStringLiteral("<p>El producto es...</p>");
    }

    // Its messages go to `mensajes`, the fixture's recorder without one.
    std::unique_ptr<businessplan::EntradaPlan> entrada(common::MessageService *mensajes = nullptr)
    {
        return std::make_unique<businessplan::EntradaPlan>(businessplan::EntradaPlan::Entradas {
            m_plan.programa(), m_informes, &m_plan.programa(), mensajes ? *mensajes : m_plan.mensajes() });
    }
    // A window over a new entry, with the installation folder of the fixture
    // and a help right the test sets.
    std::unique_ptr<businessplan::IntroducirDatosFRM1> ventana(common::MessageService *mensajes = nullptr)
    {
        auto v = std::make_unique<businessplan::IntroducirDatosFRM1>(entrada(mensajes), nullptr);
        v->setCarpetas(m_plan.carpetaInstalacion(), m_dir.path());
        v->setDerechoAyuda([this] { return derechoAyuda; });
        return v;
    }

    QSqlDatabase db() const { return m_plan.db(); }
    plantest::MundoPlan &plan() { return m_plan; }
    data::OConexionBasedatos &informes() { return m_informes; }
    common::ScopedMessageRecorder &mensajes() { return m_plan.mensajes(); }
    QString carpeta() const { return m_dir.path(); }

    // One value of the database; invalid when there is no row.
    QVariant valor(const QString &sql, const QVariantList &binds = {}) const
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant &b : binds)
            q.addBindValue(b);
        if (!q.exec() || !q.next())
            return {};
        return q.value(0);
    }

    bool derechoAyuda = false;

private:
    QTemporaryDir m_dir;
    plantest::MundoPlan m_plan;
    data::OConexionBasedatos m_informes;
};

// What the fixture model lacks for its funding and its data checks to pass
// (it has a budget): one worker, one service line and one tax line, 40 % of
// own funds and 30 % from the suppliers in the plan row when there is one.
inline bool completarParaFinanciar(const QSqlDatabase &db, QString *why = nullptr)
{
    const auto linea = [&](qint64 clave, int tipogasto, double importe, double iva) {
        const double cuota = importe * iva / 100.0;
        return plantest::insertar(db, QStringLiteral("mobe_otros_gastos"),
                                  { { QStringLiteral("idmobe_otros_gastos"), clave },
                                    { QStringLiteral("idempresa"), IdEmpresa },
                                    { QStringLiteral("idano"), IdAno },
                                    { QStringLiteral("idgasto"), clave },
                                    { QStringLiteral("concepto"), QStringLiteral("Concepto %1").arg(clave) },
                                    { QStringLiteral("tipogasto"), tipogasto },
                                    { QStringLiteral("importe"), importe },
                                    { QStringLiteral("iva"), iva },
                                    { QStringLiteral("periodicidad"), 1 },
                                    { QStringLiteral("cuotaiva"), cuota },
                                    { QStringLiteral("prorrateo_mensual_bi"), importe },
                                    { QStringLiteral("prorrateo_mensual_iva"), cuota },
                                    { QStringLiteral("total_anual_bi"), importe * 12.0 },
                                    { QStringLiteral("total_con_iva"), (importe + cuota) * 12.0 } },
                                  why);
    };
    return plantest::insertar(db, QStringLiteral("mobe_sueldos_y_salarios"),
                              { { QStringLiteral("idmobe_sueldos_y_salarios"), 8101 },
                                { QStringLiteral("idempresa"), IdEmpresa },
                                { QStringLiteral("idano"), IdAno },
                                { QStringLiteral("cargo"), QStringLiteral("Gerente") },
                                { QStringLiteral("gastos_sys_anual"), 30000.0 },
                                { QStringLiteral("ss_mensual"), 750.0 } },
                              why)
        && linea(8111, 1, 1000.0, 21.0) && linea(8112, 2, 50.0, 0.0)
        && plantest::ejecutar(db,
                              QStringLiteral("UPDATE mobe_datos SET min_de_grado_autonomia_exigido = ?, "
                                             "activo_no_corriente_financiada = ? WHERE idano = ?"),
                              { 40.0, 30.0, IdAno }, why);
}

} // namespace asistentetest

#define ASISTENTE_PREPARAR(mundo, ...)                                                                       \
    do {                                                                                                     \
        QString porque_;                                                                                     \
        if (!(mundo).preparar(&porque_ __VA_OPT__(, ) __VA_ARGS__))                                          \
            QFAIL(qPrintable(porque_));                                                                      \
    } while (false)
