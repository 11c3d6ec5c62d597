/*
 * Loads, edits and saves the three yearly amounts that are taken out of one balance line.
 * SaldosPeriodificacion holds the arithmetic and recomputes every year after each change, while
 * PoliticaPeriodificacion moves the amounts between it and the model's policy row. Inicializar
 * comes first, since it sets the model and code that GuardarDatos uses to find the row and its
 * columns. Edits stay in memory until GuardarDatos writes them together with the list of changed
 * codes.
 */
#include "strategic/ui/periodificacion.h"

#include "common/errortrap.h"
#include "common/variants.h"
#include "data/oconexionbasedatos.h"
#include "data/transactionguard.h"
#include "strategic/ui/columnastabla.h"
#include "strategic/ui/listamodificado.h"

#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace strategic {

using common::Currency;

namespace {

const QString kTabla = QStringLiteral("karn_politicas_estrategicas");
const QString kClave = QStringLiteral("idkarn_politicas_estrategicas");
const QString kModificado = QStringLiteral("modificado");

// The model's policy row: its key, the three amount columns of the code
// and "Modificado". The first row by key when there are several.
struct FilaPolitica
{
    QVariant clave;
    std::array<QVariant, 4> importes; // [1] to [3]
    QVariant modificado;
};

// The result is read by position: 0 is the key, 1 to 3 the amounts, 4 the list. A change to the
// order of the selected columns must be made in both places.
FilaPolitica leerFila(const QSqlDatabase &db, const ColumnasTabla &columnas, qint64 idano,
                      const QString &campo)
{
    QStringList lista { columnas.citada(kClave) };
    for (int k = 1; k <= 3; ++k)
        lista << columnas.citada(QString::number(k) + campo.trimmed());
    lista << columnas.citada(kModificado);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                  .arg(lista.join(QStringLiteral(", ")), columnas.tablaCitada(),
                       columnas.citada(QStringLiteral("idano")), columnas.citada(kClave)));
    q.addBindValue(idano);
    if (!q.exec())
        falloDatos(q);
    if (!q.next())
        falloDatos(QStringLiteral("El modelo no tiene fila de políticas estratégicas"));
    FilaPolitica f;
    f.clave = q.value(0);
    for (int k = 1; k <= 3; ++k)
        f.importes[k] = q.value(k);
    f.modificado = q.value(4);
    return f;
}

} // namespace

void SaldosPeriodificacion::setSaldoN(Currency saldoN)
{
    m_saldos[0] = saldoN;
    recalcular();
}

void SaldosPeriodificacion::setImporte(int k, Currency importe)
{
    m_importes.at(k) = importe;
    recalcular();
}

// Runs forward because each cap needs the final balance of the year before. With a balance of 100
// and amounts 60, 70 and 10, the amounts become 60, 40 and 0 and the balances 40, 0 and 0. A cut
// overwrites the amount, so raising the balance later does not bring the old figure back.
void SaldosPeriodificacion::recalcular()
{
    for (int k = 1; k <= 3; ++k) {
        // An amount equal to the balance left is accepted.
        if (m_importes[k] > m_saldos[k - 1])
            m_importes[k] = m_saldos[k - 1];
        m_saldos[k] = m_saldos[k - 1] - m_importes[k];
    }
}

PoliticaPeriodificacion::PoliticaPeriodificacion(data::OConexionBasedatos &empresa,
                                                 common::MessageService &mensajes)
    : m_empresa(empresa)
    , m_mensajes(mensajes)
{ }

bool PoliticaPeriodificacion::Inicializar(double saldoN, qint64 idano, const QString &campo,
                                          qint16 modificado)
{
    m_idano = idano;
    m_campo = campo.trimmed();
    m_marca = modificado;
    // The flag and the balances are reset before anything can fail, so a failed load does not show
    // the amounts of an earlier line.
    m_cargada = false;
    m_saldos = SaldosPeriodificacion();
    return common::trappedWithPrefix(m_mensajes, u"Error en Inicializar: ", false, [&] {
        // The opening balance must be in place before the amounts: against a balance of 0,
        // positive amounts would all be cut to 0.
        m_saldos.setSaldoN(Currency(saldoN));
        QSqlDatabase db = conexionAbierta(m_empresa);
        const ColumnasTabla columnas(db, kTabla);
        const FilaPolitica f = leerFila(db, columnas, m_idano, m_campo);
        for (int k = 1; k <= 3; ++k) {
            const QVariant &v = f.importes[k];
            m_saldos.setImporte(k, common::isMissingValue(v) ? Currency() : Currency(v.toDouble()));
        }
        m_cargada = true;
        return true;
    });
}

void PoliticaPeriodificacion::cambiarImporte(int k, double valor)
{
    if (k < 1 || k > 3)
        return;
    const Currency antes = m_saldos.importe(k);
    m_saldos.setImporte(k, Currency(valor));
    // The comparison uses the value entered, not the one left after the cap. With 100 stored and
    // 100 available, entering 150 leaves 100 but still sets the marker to 5. Entering the old
    // amount again does not set it back.
    if (Currency(valor) != antes)
        m_marca = 5;
}

bool PoliticaPeriodificacion::GuardarDatos()
{
    return common::trappedWithPrefix(m_mensajes, u"Error en GuardarDatos: ", false, [&] {
        QSqlDatabase db = conexionAbierta(m_empresa);
        const ColumnasTabla columnas(db, kTabla);
        data::TransactionGuard transaccion(db);
        if (!transaccion.isActive())
            falloDatos(transaccion);
        // The row is read again inside the transaction, so the code is added to the list as stored
        // now and not as it was at loading. The read also supplies the key for the UPDATE.
        const FilaPolitica f = leerFila(db, columnas, m_idano, m_campo);
        QString lista = common::isMissingValue(f.modificado) ? QString() : f.modificado.toString();
        if (m_marca == 5)
            lista = listaAnadir(lista, m_campo);
        QStringList asignaciones;
        for (int k = 1; k <= 3; ++k)
            asignaciones << columnas.citada(QString::number(k) + m_campo) + QStringLiteral(" = ?");
        asignaciones << columnas.citada(kModificado) + QStringLiteral(" = ?");
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                      .arg(columnas.tablaCitada(), asignaciones.join(QStringLiteral(", ")),
                           columnas.citada(kClave)));
        // Values are bound in the order of the placeholders: three amounts, the list, the key.
        for (int k = 1; k <= 3; ++k)
            q.addBindValue(m_saldos.importe(k).toDouble());
        // An empty list is stored as a single "@", the same start listaAnadir gives to a new one.
        q.addBindValue(lista.isEmpty() ? QStringLiteral("@") : lista);
        q.addBindValue(f.clave);
        if (!q.exec())
            falloDatos(q);
        q.finish();
        if (!transaccion.commit())
            falloDatos(transaccion);
        return true;
    });
}

} // namespace strategic
