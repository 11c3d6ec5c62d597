#pragma once

// The report variables of the stress test as the tests see them: a results
// grid filled from a table, the rows of halvex's built report database
// copied into a store held in memory, and the names the engine and the
// charts write.
#include "common/memoryreportvariables.h"
#include "data/sqldialect.h"
#include "strategic/engine/resultgrid.h"

#include <QFile>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace variablestest {

// A results grid of fixed texts: one QStringList per row (row 0 the
// header); a cell beyond a row's list reads empty.
class TablaResultados final : public strategic::ResultGrid
{
public:
    QList<QStringList> filas;

    int rowCount() const override { return int(filas.size()); }
    QString text(int row, int column) const override
    {
        if (row < 0 || row >= filas.size() || column < 0 || column >= filas.at(row).size())
            return QString();
        return filas.at(row).at(column);
    }

    // A line: its field code in column 10, the amounts of N-1 to N+3 in
    // columns 2 to 6 and the editable flag "-1" in column 7.
    void linea(const QString &codigo, const QStringList &importes)
    {
        QStringList fila(11);
        for (int i = 0; i < importes.size() && i < 5; ++i)
            fila[2 + i] = importes.at(i);
        fila[7] = QStringLiteral("-1");
        fila[10] = codigo;
        filas << fila;
    }
};

// The built report database of halvex, below the build folder.
inline QString rutaBaseInstalada()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR")
        + QStringLiteral("/installation/datoslocales/halvex/v2008.xel");
}

// Copies every row (name and format) of the six tables of the built file
// into store; false with *why when the file cannot be read.
inline bool cargarFilasInstaladas(common::MemoryReportVariables &store, QString *why)
{
    const QString ruta = rutaBaseInstalada();
    const QString conexion = QStringLiteral("variables_instaladas");
    bool ok = QFile::exists(ruta);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        db.setDatabaseName(ruta);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ok = ok && db.open();
        const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
        for (int slot = 0; ok && slot < common::ReportVariableStore::Slots; ++slot) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("SELECT nombre, formato FROM ")
                        + dialecto.quoteIdentifier(common::ReportVariableStore::tableName(slot)));
            while (ok && q.next())
                store.addRow(slot, q.value(0).toString(), q.value(1).toString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conexion);
    if (!ok)
        *why = QStringLiteral("the built report database cannot be read: ") + ruta;
    return ok;
}

// The investment, financing and loan variables of every year slot.
inline const QStringList &nombresInversion()
{
    static const QStringList n { QStringLiteral("@IMPORTE_INVERSION@"),
                                 QStringLiteral("@anos_amortizacion_inversion@"),
                                 QStringLiteral("@%CRECIMIENTO_ESTIMADO_VENTAS@"),
                                 QStringLiteral("@%disminucion_gastos@"),
                                 QStringLiteral("@IMPORTE_A_FINANCIAR@"),
                                 QStringLiteral("@descripcion_INVERSION@"),
                                 QStringLiteral("@%FINANCIACION@"),
                                 QStringLiteral("@N_ANO_PRESTAMO@"),
                                 QStringLiteral("@INTERES_PRESTAMO@"),
                                 QStringLiteral("@CUOTA_PRESTAMO@"),
                                 QStringLiteral("@NABVI_ANO_n-1@"),
                                 QStringLiteral("@INCN_ESTIMADA_ANO_N+1_inversion@"),
                                 QStringLiteral("@INCN_ESTIMADA_ANO_N+2_inversion@"),
                                 QStringLiteral("@INCN_ESTIMADA_ANO_N+3_inversion@"),
                                 QStringLiteral("@NABVI_ANO_N@") };
    return n;
}

// "@" + a + j + b for j = 1, 2, 3.
inline QStringList porAno(const QString &a, const QString &b)
{
    QStringList n;
    for (int j = 1; j <= 3; ++j)
        n << a + QString::number(j) + b;
    return n;
}

// The thresholds, policy settings, years and projection settings of the
// table `variables`, in the order they are written.
inline const QStringList &nombresAjustes()
{
    static const QStringList n = [] {
        QStringList l;
        for (const char *raiz :
             { "@NABVI_MINIMA_EXIGIDA_ANO", "@INCN_MINIMA_EXIGIDA_ANO", "@GASTOS_EXPLOTACION_MIN_EXIGIDO_ANO",
               "@BAII_MINIMA_EXIGIDA_ANO", "@RF_MINIMA_EXIGIDA_ANO", "@RTO_FINAN_MINIMO_EXIGIDO_ANO",
               "@BN_MINIMA_EXIGIDA_ANO" })
            l << porAno(QLatin1String(raiz), QStringLiteral("@"));
        // Each target: set or not, its amount and its compliance as texts.
        for (const char *raiz : { "NABVI", "INCN", "GASTOS_EXPLOTACION", "BAII", "RF", "RTO_FINAN", "BN" }) {
            for (int j = 1; j <= 3; ++j) {
                const QString ano = QStringLiteral("_ANO%1@").arg(j);
                for (const char *forma : { "@OBJETIVO_FIJADO_", "@OBJETIVO_", "@CUMPLIMIENTO_" })
                    l << QLatin1String(forma) + QLatin1String(raiz) + ano;
            }
        }
        l << QStringLiteral("@PROB_MAX_DEFAULT@") << QStringLiteral("@PROB_MAX_QUIEBRA@")
          << QStringLiteral("@PROB_MAX_RED_CAPITAL@") << QStringLiteral("@LIMITE_REDUCCION_CAPITAL@")
          << QStringLiteral("@AC_FINANCIERO_VENDER@") << QStringLiteral("@N_ESCENARIOS@")
          << QStringLiteral("@ano_n-1@") << QStringLiteral("@ano_n@") << QStringLiteral("@ano_n+1@")
          << QStringLiteral("@ano_n+2@") << QStringLiteral("@ano_n+3@")
          << QStringLiteral("@media_historica_INCN@") << QStringLiteral("@1-%ponderacion_ano1@")
          << QStringLiteral("@%ponderacion_ano1@");
        for (int j = 1; j <= 3; ++j) {
            for (const char *raiz :
                 { "@%var_max_Q_incn_n+", "@%var_probable_Q_incn_n+", "@%var_min_Q_incn_n+",
                   "@%var_max_P_incn_n+", "@%var_probable_P_incn_n+", "@%var_min_P_incn_n+" })
                l << QLatin1String(raiz) + QString::number(j) + u'@';
        }
        return l;
    }();
    return n;
}

// What the eight charts write into `variables`.
inline const QStringList &nombresGraficos()
{
    static const QStringList n = [] {
        QStringList l;
        // The outcome charts: prefix, the word of the estimates, whether the
        // investment case is written for every year (else for N+3 only),
        // year-of-extreme variables, compliance and negative-result rows.
        struct Resultado
        {
            const char *prefijo;
            const char *estimada;
            bool inversionCadaAno;
            bool anosExtremos;
            bool cumplimiento;
            bool negativos;
        };
        const Resultado resultados[] = {
            { "BAII", "ESTIMADA", false, true, true, true },
            { "INCN", "ESTIMADA", false, true, true, false },
            { "BN", "ESTIMADA", true, true, true, true },
            { "GASTOS_EXPLOTACION", "ESTIMADA", true, true, true, false },
            { "RTO_FINAN", "ESTIMADO", true, false, true, true },
            { "RF", "ESTIMADA", true, true, true, true },
        };
        for (const Resultado &r : resultados) {
            const QString p = QLatin1String(r.prefijo);
            const QString estimada = u'@' + p + u'_' + QLatin1String(r.estimada) + QStringLiteral("_ANO_N+");
            if (p == u"RF")
                l << QStringLiteral("@RF_ANO_N@");
            l << porAno(estimada, QStringLiteral("@"));
            if (r.inversionCadaAno)
                l << porAno(estimada, QStringLiteral("_inversion@"));
            else if (p == u"BAII")
                l << estimada + QStringLiteral("3_inversion@");
            l << QStringLiteral("@MAX_%1_ESCENARIOS@").arg(p);
            if (r.anosExtremos)
                l << QStringLiteral("@ANO_MAX_%1_ESCENARIOS@").arg(p);
            l << QStringLiteral("@MIN_%1_ESCENARIOS@").arg(p);
            if (r.anosExtremos)
                l << QStringLiteral("@ANO_MIN_%1_ESCENARIOS@").arg(p);
            if (p == u"RF")
                l << QStringLiteral("@max_rf_estimada@") << QStringLiteral("@max_rf_inversion@");
            else
                l << QStringLiteral("@%1_ANO_N@").arg(p);
            if (r.cumplimiento)
                l << porAno(QStringLiteral("@PROB_CUMPLIMIENTO_%1_ANO").arg(p), QStringLiteral("@"));
            if (r.negativos)
                l << porAno(QStringLiteral("@PROB_%1_ANO").arg(p), QStringLiteral("<0@"));
        }
        // The threshold charts.
        for (const char *p : { "NABVI", "NPA" }) {
            const QString prefijo = QLatin1String(p);
            l << porAno(u'@' + prefijo + QStringLiteral("_ESTIMADA_ANO"), QStringLiteral("@"))
              << porAno(u'@' + prefijo + QStringLiteral("_ESTIMADA_ANO"), QStringLiteral("_inversion@"))
              << QStringLiteral("@MAX_%1_ESCENARIOS@").arg(prefijo)
              << QStringLiteral("@ANO_MAX_%1_ESCENARIOS@").arg(prefijo)
              << QStringLiteral("@MIN_%1_ESCENARIOS@").arg(prefijo)
              << QStringLiteral("@ANO_MIN_%1_ESCENARIOS@").arg(prefijo)
              << QStringLiteral("@%1_ESTIMADOS_ULTIMO_ANO@").arg(prefijo);
        }
        l << porAno(QStringLiteral("@PROB_CUMPLIMIENTO_NABVI_ANO"), QStringLiteral("@"))
          << QStringLiteral("@NABVI_PROB_MAX_DEFAULT@") << QStringLiteral("@PROB_DEFAULT@")
          << QStringLiteral("@LIM_INF_PROB_DEFAULT@") << QStringLiteral("@LIM_SUP_PROB_DEFAULT@")
          << QStringLiteral("@NPA_ANO_N@") << QStringLiteral("@lim_obli_red_capital@")
          << QStringLiteral("@NPA_PROB_MAX_RED_CAPITAL@") << QStringLiteral("@NPA_PROB_MAX_QUIEBRA@")
          << QStringLiteral("@PROB_QUIEBRA@") << QStringLiteral("@PROB_RED_CAPITAL@")
          << QStringLiteral("@LIM_INF_PROB_RED_CAPITAL@") << QStringLiteral("@LIM_SUP_PROB_RED_CAPITAL@");
        return l;
    }();
    return n;
}

} // namespace variablestest
