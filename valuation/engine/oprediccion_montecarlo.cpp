/*
 * Values the company by simulation and supplies column statistics of the history. A run reads each
 * projected year's flow limits from table tendencia, draws a flow between them for every
 * experiment, discounts it and stores one row per year in table montecarlo. The company values
 * collected on the way then give the mean, the deviation and the limits kept in members. The
 * public Montecarlo resets those members and traps errors, while the private montecarlo does the
 * work. Limits must exist in tendencia beforehand for every projected year.
 */
#include "valuation/engine/consulta_p.h"
#include "valuation/engine/oprediccion.h"

#include "common/errortrap.h"
#include "common/findings.h"
#include "common/messageservice.h"
#include "common/uniformsource.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "data/bulkwriter.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <cmath>
#include <vector>

namespace valuation {

namespace {

// The zero defaults matter: they stand for the last year when no year is projected.
struct Limites
{
    double inferior = 0;
    double superior = 0;
};

// The limits of years 0 to anos - 1: for each year the first row with its x
// after the row found for the year before, in the table's order.
std::vector<Limites> leerLimites(const QSqlDatabase &db, qint32 anos)
{
    std::vector<Limites> limites;
    if (anos <= 0)
        return limites;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT x, limiteinferior, limitesuperior FROM tendencia ORDER BY idgrafico")))
        throw falloSql(q);
    // The count of limits found is also the next x looked for. With x running 0, 0, 1, 2 and anos
    // = 3, the second 0 is skipped and rows one, three and four are taken.
    while (qint32(limites.size()) < anos && q.next()) {
        const QVariant x = q.value(0);
        if (x.isNull() || x.toLongLong() != qint64(limites.size()))
            continue;
        limites.push_back({ common::CDbl(q.value(1)), common::CDbl(q.value(2)) });
    }
    // next() returns false both at the end and on a failure. Testing the error first keeps a
    // database failure from being reported as a missing row.
    if (q.lastError().isValid())
        throw falloSql(q);
    // On return there is one element for each year, which lets the simulation index by year
    // without checking.
    if (qint32(limites.size()) < anos)
        throw common::VbError::noCurrentRecord();
    return limites;
}

} // namespace

// Only the number of experiments is used; the unnamed arguments are ignored. Returns true only if
// the whole run finished.
bool OPrediccion::Montecarlo(double, double, qint16 NumExperimentos, qint64)
{
    // Cleared before any check, so a rejected or failed run leaves zeros and not the figures of
    // the run before.
    Escenarios = 0;
    ValorMedioEmpresa = DispersionEmpresa = ValorMinimoEmpresa = ValorMaximoEmpresa = 0;
    ValorMedioEmpresa_menosPrestamos = ValorMinimoEmpresa_menosPrestamos = ValorMaximoEmpresa_menosPrestamos
        = 0;
    // Only the lower bound needs a test, since a qint16 cannot exceed 32767.
    if (NumExperimentos < 1) {
        m_entradas.mensajes.message({ .icon = common::MessageIcon::Exclamation,
                                      .title = QString(),
                                      .text = QStringLiteral("El número de escenarios de la valoración "
                                                             "Montecarlo debe estar entre 1 y 32767.") });
        return false;
    }
    return common::trapped(m_entradas.mensajes, u"Montecarlo", false, [&] {
        montecarlo(NumExperimentos);
        return true;
    });
}

void OPrediccion::montecarlo(qint16 NumExperimentos)
{
    const QSqlDatabase db = m_entradas.informes.ConexionPersistente();
    // Emptied on its own: a failed run leaves the table empty, not with the
    // rows of the run before.
    {
        QSqlQuery borrar(db);
        if (!borrar.exec(QStringLiteral("DELETE FROM montecarlo")))
            throw falloSql(borrar);
    }
    // One year less than NumeroAnos, and never negative: 6 gives 5 projected years, 0 gives none.
    const qint32 anos = qMax(0, NumeroAnos - 1);
    const std::vector<Limites> limites = leerLimites(db, anos);

    std::vector<double> valores; // the company value of every experiment
    valores.reserve(size_t(NumExperimentos));
    {
        data::TransactionGuard guarda(db);
        if (!guarda.isActive())
            throw falloSql(guarda.textoFallo());
        // addRow below passes its values by position, so this list and that call must keep the
        // same order and length.
        data::BulkWriter escritor(
            guarda, db, QStringLiteral("montecarlo"),
            { QStringLiteral("idexperimento"), QStringLiteral("idmontecarlo"),
              QStringLiteral("valorpronostico"), QStringLiteral("ts"), QStringLiteral("x"),
              QStringLiteral("limiteinferior"), QStringLiteral("limitesuperior"), QStringLiteral("flte"),
              QStringLiteral("wacc"), QStringLiteral("primariesgo"), QStringLiteral("pr_factorcorreccion"),
              QStringLiteral("kd"), QStringLiteral("rf"), QStringLiteral("t"), QStringLiteral("ke"),
              QStringLiteral("valorcontinuacion"), QStringLiteral("valorempresa") });
        if (!escritor.isValid())
            throw falloSql(escritor.lastErrorText());
        // Runs on across experiments from 1. Readers that sort by idmontecarlo depend on this
        // numbering to get the years of each experiment in order.
        qint64 fila = 0;
        // As many experiments as the report says it made.
        for (qint32 e = 0; e < NumExperimentos; ++e) {
            const double prima = PrimaRiesgo();
            // Ke and WACC are members rewritten in every experiment; after the run they hold the
            // values of the last one.
            Ke = prima + RF;
            // Debt after tax and equity, each by its share. With T = 0.25, Kd = 0.04, Prestamos =
            // 400, NETO = 600 and Ke = 0.10 it gives 0.012 + 0.06 = 0.072. A total of 0 would
            // divide by zero, so the rate is then 0.
            WACC = NETO + Prestamos != 0
                ? (1 - T) * Kd * Prestamos / (NETO + Prestamos) + NETO / (NETO + Prestamos) * Ke
                : 0.0;
            const double w = WACC;
            double vp = 0;
            // (1 + w)^-(c + 1), one division a year.
            double descuento = 1;
            for (qint32 c = 0; c < anos; ++c) {
                const Limites &l = limites[size_t(c)];
                // Moves from the lower limit towards the upper one by the drawn fraction: 0.25
                // between 100 and 200 gives 125. There is a new draw for each year.
                const double flte = l.inferior + double(fuente().nextSingle()) * (l.superior - l.inferior);
                // Updated before use, so the first year is already discounted once. At w = 0.10
                // the factors are 0.909, 0.826 and so on.
                descuento /= 1 + w;
                vp += flte * descuento;
                // Given a value only in the last year; the other rows keep these two as
                // constructed.
                data::BulkWriter::Value continuacion, empresa;
                if (c == anos - 1) {
                    // The last year's factor is the continuation's, (1 + w)^(1 - NumeroAnos).
                    const double vc = w != 0 ? descuento * flte / w : 0.0;
                    continuacion = vc;
                    // At this point vp already includes the last year's flow, so the company value
                    // is the sum of all discounted flows plus the continuation.
                    empresa = vc + vp;
                    valores.push_back(vc + vp);
                }
                // vp is stored as the running sum up to this year, not as the total of the
                // experiment.
                escritor.addRow({ qint64(e), ++fila, vp, w, qint64(c), l.inferior, l.superior, flte, w, prima,
                                  PR_factorcorreccion, Kd, RF, T, Ke, continuacion, empresa });
                if (!escritor.isValid())
                    throw falloSql(escritor.lastErrorText());
            }
            // Progress signal, counted from 0. It goes out while the transaction is still open, so
            // a receiver must not take the rows as committed.
            Q_EMIT Montecarlo(e);
        }
        // The writer is finished and checked before the commit, so a write that fails at the end
        // is not committed as complete.
        if (!escritor.finish())
            throw falloSql(escritor.lastErrorText());
        if (!guarda.commit())
            throw falloSql(guarda.textoFallo());
    }
    // Set only after the commit, so a value other than 0 means the rows are stored.
    Escenarios = NumExperimentos;

    common::Findings &hallazgos = m_entradas.hallazgos;
    const Limites ultimo = limites.empty() ? Limites {} : limites.back();
    // Inputs at 0 do not stop the run; they are only recorded as findings once the rows are
    // stored.
    if (T == 0)
        hallazgos.AñadirError(15, QString());
    if (Kd == 0)
        hallazgos.AñadirError(16, QString());
    if (ultimo.inferior == 0)
        hallazgos.AñadirError(17, QString());
    if (ultimo.superior == 0)
        hallazgos.AñadirError(18, QString());
    if (RF == 0)
        hallazgos.AñadirError(19, QString());

    // Mean and sample deviation of the values other than 0, in two passes.
    double suma = 0;
    qint64 n = 0;
    // Values of exactly 0 count neither in the sum nor in n, and the second pass has to skip them
    // in the same way.
    for (double v : valores) {
        if (v != 0) {
            suma += v;
            ++n;
        }
    }
    const double media = n > 0 ? suma / double(n) : 0.0;
    double desviacion = 0;
    // The sample deviation divides by n - 1, so it needs two values; with fewer it stays 0 and
    // both limits equal the mean.
    if (n > 1) {
        double cuadrados = 0;
        for (double v : valores) {
            if (v != 0)
                cuadrados += (v - media) * (v - media);
        }
        desviacion = std::sqrt(cuadrados / double(n - 1));
    }
    // With a deviation of 50 over 100 experiments this is 50 / 10 * 1.96 = 9.8, so a mean of 1000
    // gives limits of 990.2 and 1009.8.
    const double semiancho = desviacion / std::sqrt(double(NumExperimentos)) * 1.96;
    ValorMedioEmpresa = media;
    DispersionEmpresa = desviacion;
    ValorMinimoEmpresa = media - semiancho;
    ValorMaximoEmpresa = semiancho + media;
    ValorMedioEmpresa_menosPrestamos = ValorMedioEmpresa - Prestamos;
    ValorMinimoEmpresa_menosPrestamos = ValorMinimoEmpresa - Prestamos;
    ValorMaximoEmpresa_menosPrestamos = ValorMaximoEmpresa - Prestamos;
}

// Maximum, minimum and mean of one column of modelo over the valued years. The outputs are
// assigned only at the very end, so callers must preset them. Database failures are noted, not
// thrown.
void OPrediccion::ValoresVariables(qint64 IdanoModelo, const QDate &desde, const QDate &hasta,
                                   const QString &NombreCampoVariable, double &Maximo, double &Minimo,
                                   double &Media)
{
    try {
        const QSqlDatabase db = m_entradas.programa.ConexionPersistente();
        const QSqlRecord registro = db.record(QStringLiteral("modelo"));
        // No columns: the database did not answer (the results step fails).
        if (registro.isEmpty()) {
            anotarFallo(db.isOpen() ? data::textoFalloUsuario(db, db.lastError())
                                    : data::textoFalloSql(data::FalloSql::ConexionPerdida));
            return;
        }
        QStringList columnas;
        for (int i = 0; i < registro.count(); ++i)
            columnas << registro.fieldName(i);
        // Only a column of modelo, spelled as the table spells it.
        bool conocida = false;
        for (const QString &c : columnas)
            conocida = conocida || c.compare(NombreCampoVariable, Qt::CaseInsensitive) == 0;
        // An unknown column is not noted as a failure; the outputs simply keep the caller's
        // values.
        if (!conocida)
            return;
        // A column name cannot be bound as a parameter and has to be placed in the SQL text, hence
        // the check against the table's own columns first.
        const std::optional<QString> columna
            = data::SqlDialect::forDatabase(db).checkedIdentifier(NombreCampoVariable, columnas);
        if (!columna)
            return;
        QSqlQuery q(db);
        // A Null counts as 0 and still weighs in the mean: 10, Null and 20 average 10, not 15.
        if (!q.prepare(
                QStringLiteral("SELECT max(coalesce(%1, 0)) AS maximo, avg(coalesce(%1, 0)) AS media, min(coalesce(%1, 0)) AS minimo FROM modelo "
                               "WHERE idanomodelo = ? AND ano >= ? AND ano <= ?")
                    .arg(*columna))) {
            anotarFallo(data::textoFalloUsuario(q));
            return;
        }
        q.addBindValue(IdanoModelo);
        // The year of desde is left out: a period from 2018 to 2022 covers 2019 to 2022.
        q.addBindValue(desde.year() + 1);
        q.addBindValue(hasta.year());
        if (!q.exec()) {
            anotarFallo(data::textoFalloUsuario(q));
            return;
        }
        if (!q.next())
            return;
        // With no matching rows the aggregates come back as Null, which is turned into 0 here.
        const auto oCero = [](const QVariant &v) {
            return v.isNull() ? 0.0 : v.toDouble();
        };
        Maximo = oCero(q.value(0));
        // The query returns the mean before the minimum, so the minimum is column 2.
        Minimo = oCero(q.value(2));
        Media = oCero(q.value(1));
    } catch (...) {
        anotarFalloEnCurso();
    }
}

// Draws one rate and one flow, in that order, and keeps both for all NumeroAnos years. A flow of
// 100 at 0.10 over 2 years gives 90.91 + 82.64 = 173.55. If a draw throws, the result is 0.
double OPrediccion::ValorPronostico(double TasaDescuento1, double TasaDescuento2, double LimiteInferior,
                                    double LimiteSuperior)
{
    double suma = 0;
    try {
        const double r = TasaDescuento1 + double(fuente().nextSingle()) * (TasaDescuento2 - TasaDescuento1);
        const double f = LimiteInferior + double(fuente().nextSingle()) * (LimiteSuperior - LimiteInferior);
        for (qint32 i = 0; i < NumeroAnos; ++i)
            suma += f * std::pow(1 + r, -(i + 1));
    } catch (...) { }
    return suma;
}

} // namespace valuation
