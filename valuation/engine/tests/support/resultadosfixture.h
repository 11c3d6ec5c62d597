#pragma once

// The six-year model of the results step's tests (2017 to 2022, every year
// visible), its report-variable store over the copy of quintara's built
// "v2008.xel" and the rows of montecarlo the step reads.
#include "valuation/engine/tests/support/valoracionfixture.h"
#include "workspace/localreportvariables.h"

#include <QSqlError>
#include <QSqlQuery>

namespace valoraciontest {

// One row of montecarlo: experiment, x, FLTE and the two limits.
struct FilaMontecarlo
{
    int experimento = 1;
    int x = 0;
    double flte = 0;
    double superior = 0;
    double inferior = 0;
};

// Writes the rows with keys from 1 in list order, inserted last key first so
// that only the key orders them.
inline bool sembrarMontecarlo(const QSqlDatabase &informes, const QList<FilaMontecarlo> &filas)
{
    QSqlQuery q(informes);
    if (!q.exec(QStringLiteral("DELETE FROM montecarlo")))
        return false;
    for (qsizetype k = filas.size() - 1; k >= 0; --k) {
        const FilaMontecarlo &f = filas[k];
        q.prepare(QStringLiteral("INSERT INTO montecarlo (idmontecarlo, idexperimento, x, flte, "
                                 "limitesuperior, limiteinferior) VALUES (?, ?, ?, ?, ?, ?)"));
        for (const QVariant &v : QVariantList { k + 1, f.experimento, f.x, f.flte, f.superior, f.inferior })
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning("montecarlo: %s", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

// The model's figures beyond the history of valoracionfixture.h.
struct Resultados
{
    double g = 12.5;
    qint16 metodo = 1;
    double inversionesFinancieras = 290;
    double mediosLiquidos = 0;
    QString valorada = QStringLiteral("Conservas del Cantábrico, S.L.");
    QString valoradora = QStringLiteral("Asesores Norte, S.A.");
    QString solicitante = QStringLiteral("Banco del Ebro");
};

// 2017 to 2022: T 30, Kd 6, premium 4 to 9, bonds 4, weight 25 %, activity
// since 2001.
inline Modelo modeloResultados()
{
    Modelo m;
    m.fechaInicio = QDate(2017, 1, 1);
    m.fechaFinal = QDate(2022, 12, 31);
    m.porcentajePonderacion = 25;
    m.t = 30;
    m.kd = 6;
    m.prInferior = 4;
    m.prSuperior = 9;
    m.bonos = 4;
    m.inicioActividad = QStringLiteral("2001");
    const double intereses[] = { -50, -60, -70, -40, -30, -20 };
    const double inversiones[] = { 100, 100, 100, 200, 200, 200 };
    const double ext[] = { 400, 420, 450, 430, 470, 500 };
    const double cli[] = { 600, 650, 700, 680, 720, 760 };
    const double acreedores[] = { 500, 520, 560, 540, 600, 620 };
    const double resultado[] = { 200, 250, -50, 300, 250, 350 };
    m.anos.clear();
    for (int k = 0; k < 6; ++k)
        m.anos.append({ 2017 + k, intereses[k], -100.0 - 50 * k, 500.0 - 50 * k, 2000.0 + 100 * k,
                        -400.0 - 100 * k, inversiones[k], ext[k], cli[k], acreedores[k], resultado[k],
                        150.0 + 10 * k, 1000.0 + 100 * k, 3000.0 + 100 * k });
    return m;
}

// Writes the figures the history window keeps beside the amounts (working
// capital and net functional fixed assets) and the model's parameters.
inline bool completarResultados(const QSqlDatabase &db, const Modelo &m, const Resultados &r, QString *why)
{
    qint64 clave = m.primeraClave;
    for (const Ano &a : m.anos) {
        if (!datatest::ejecutar(
                db,
                QStringLiteral("UPDATE modelo SET cc_explotacion = ?, activofijofuncionalneto = ? "
                               "WHERE idmodelo = ?"),
                { a.ext + a.cli - a.acreedores,
                  a.activofijointangible + a.activofijomaterial + a.inversionescontrol, clave++ },
                why))
            return false;
    }
    return datatest::ejecutar(
        db,
        QStringLiteral("UPDATE anomodelo SET g = ?, metodoponderacion = ?, "
                       "inversionesfinancieras = ?, mediosliquidos = ?, empresavaloradora = ? "
                       "WHERE idano = ?"),
        { r.g, r.metodo, r.inversionesFinancieras, r.mediosLiquidos, r.valoradora, m.idano }, why);
}

// The store of the program over the world's copy of the built report
// database; a name the step writes that has no row there asks, and the
// recorder answers No, so the question shows among the messages.
inline std::unique_ptr<workspace::LocalReportVariables> almacenResultados(Mundo &mundo)
{
    auto store
        = std::make_unique<workspace::LocalReportVariables>(common::ProgramId::Quintara, mundo.informes());
    store->MostrarVariablesNoEncontradas = true;
    return store;
}

// A world with the results model loaded into `prediccion`, its company value
// set and the montecarlo rows whose flows average 230.
struct Valoracion
{
    Modelo modelo = modeloResultados();
    Resultados datos;
    Mundo mundo;
    std::unique_ptr<workspace::LocalReportVariables> store;
    std::unique_ptr<valuation::OPrediccion> prediccion;

    bool cargar()
    {
        store = almacenResultados(mundo);
        auto entradas = mundo.entradas({ 0.5 });
        entradas.variables = store.get();
        entradas.hoy = [] {
            return QDate(2026, 12, 16);
        };
        prediccion = std::make_unique<valuation::OPrediccion>(entradas);
        if (!prediccion->CargarDatos(modelo.idano, datos.metodo, float(datos.g), datos.valorada,
                                     datos.valoradora, datos.solicitante))
            return false;
        prediccion->ValorMinimoEmpresa = 5050;
        prediccion->ValorMaximoEmpresa = 6825;
        prediccion->ValorMedioEmpresa = 5937.5;
        prediccion->Escenarios = 500;
        QList<FilaMontecarlo> filas;
        for (int x = 0; x < 6; ++x)
            filas << FilaMontecarlo { 1, x, 230, 400, 250 };
        return sembrarMontecarlo(mundo.dbInformes(), filas);
    }

    QStringList preguntasSinFila()
    {
        QStringList sinFila;
        for (const QString &t : mundo.mensajes().texts())
            if (t.startsWith(QStringLiteral("Variable no encontrada")))
                sinFila << t;
        return sinFila;
    }
};

} // namespace valoraciontest

// Prepares `mundo` with the results model and its figures.
#define RESULTADOS_PREPARAR(mundo, modelo, resultados)                                                       \
    do {                                                                                                     \
        VALORACION_PREPARAR(mundo, modelo);                                                                  \
        QString porqueR_;                                                                                    \
        QVERIFY2(                                                                                            \
            valoraciontest::completarResultados((mundo).dbPrograma(), (modelo), (resultados), &porqueR_),    \
            qPrintable(porqueR_));                                                                           \
    } while (false)
