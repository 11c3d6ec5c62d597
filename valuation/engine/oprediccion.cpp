/*
 * Draws the random rates of a valuation and refills the trend table from the projected series. The
 * draws share one uniform source, so their order decides which number each one gets. Exceptions
 * stop at the public methods: a failed draw gives 0 and a failed refill gives false, while the
 * private refill throws its cause.
 */
#include "valuation/engine/oprediccion.h"
#include "valuation/engine/consulta_p.h"

#include "common/uniformsource.h"
#include "common/vberror.h"
#include "data/bulkwriter.h"
#include "data/oconexionbasedatos.h"
#include "data/transactionguard.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace valuation {

OPrediccion::OPrediccion(Entradas entradas, QObject *parent)
    : QObject(parent)
    , m_entradas(std::move(entradas))
{ }

OPrediccion::~OPrediccion() = default;

common::UniformSource &OPrediccion::fuente()
{
    // Made at the first draw if there is none yet; later draws continue the same sequence.
    if (!m_fuente)
        m_fuente = m_entradas.fuenteAleatoria();
    return *m_fuente;
}

double OPrediccion::PrimaRiesgo()
{
    try {
        // Limits of 0.04 and 0.06 with a factor of 0.5 become 6 and 9 percent; u = 0.5 then gives
        // 7.5, returned as 0.075.
        const double lo = (1 + PR_factorcorreccion) * Pr_inferior * 100;
        const double hi = (1 + PR_factorcorreccion) * Pr_superior * 100;
        const double u = fuente().nextSingle();
        return (lo + u * (hi - lo)) / 100;
    } catch (...) {
        return 0;
    }
}

double OPrediccion::Inflaccion()
{
    try {
        const double u = fuente().nextSingle();
        return Inflaccion_inferior + (Inflacion_superior - Inflaccion_inferior + 1) * u;
    } catch (...) {
        return 0;
    }
}

bool OPrediccion::RellenarTendencia(qint32 n)
{
    try {
        rellenarTendencia(n);
        return true;
    } catch (...) {
        return false;
    }
}

void OPrediccion::rellenarTendencia(qint32 n)
{
    data::OConexionBasedatos &informes = m_entradas.informes;
    // n = 6 gives five rows, x = 0 to 4; n of 1 or less gives none, and the table is just emptied.
    const qint64 filas = qMax<qint64>(0, qint64(n) - 1);
    // The keys first: the counter's own connection writes, and must not wait
    // on the transaction below.
    qint64 clave = 0;
    if (filas > 0) {
        clave = informes.reservarClaves(filas);
        if (clave == 0)
            throw falloSql(QStringLiteral("no se han podido reservar las claves de la tendencia"));
    }
    const QSqlDatabase db = informes.ConexionPersistente();
    // Covers both the delete and the inserts, so a failure midway keeps the old trend.
    data::TransactionGuard guarda(db);
    if (!guarda.isActive())
        throw falloSql(guarda.textoFallo());
    QSqlQuery borrar(db);
    if (!borrar.exec(QStringLiteral("DELETE FROM tendencia")))
        throw falloSql(borrar);
    if (filas > 0) {
        data::BulkWriter escritor(guarda, db, QStringLiteral("tendencia"),
                                  { QStringLiteral("idgrafico"), QStringLiteral("x"), QStringLiteral("y"),
                                    QStringLiteral("resultado") });
        // QList::value gives 0 past the end, so a series shorter than the row count is filled up
        // with zeros.
        for (qint64 x = 0; x < filas && escritor.isValid(); ++x)
            escritor.addRow({ clave + x, x, FlteEstimado.value(x), ResultadoEstimado.value(x) });
        if (!escritor.isValid() || !escritor.finish())
            throw falloSql(escritor.lastErrorText());
    }
    if (!guarda.commit())
        throw falloSql(guarda.textoFallo());
}

} // namespace valuation
