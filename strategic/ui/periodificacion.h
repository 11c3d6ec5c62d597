#pragma once

#include "common/currency.h"

#include <QString>
#include <QtGlobal>

#include <array>

namespace common {
class MessageService;
}

namespace data {
class OConexionBasedatos;
}

namespace strategic {

// The balances of one balance line at the end of years N to N+3 and the
// amounts accrued (taken out of the line) in N+1 to N+3. No year's amount
// exceeds the balance left at the end of the year before: a larger one is
// cut down to it, which leaves that year's balance at 0.
class SaldosPeriodificacion
{
public:
    // The balance at the end of year N; the caps run.
    void setSaldoN(common::Currency saldoN);
    // The amount of year k (1 to 3); the caps run.
    void setImporte(int k, common::Currency importe);

    // k = 0 is year N, 1 to 3 the projected years.
    common::Currency saldo(int k) const { return m_saldos.at(k); }
    common::Currency importe(int k) const { return m_importes.at(k); }

private:
    void recalcular();

    std::array<common::Currency, 4> m_saldos {};
    std::array<common::Currency, 4> m_importes {}; // [0] unused
};

// What the accrual dialog of one balance line reads and writes: its three
// yearly amounts in the model's row of karn_politicas_estrategicas (the
// columns "1", "2" and "3" followed by the line's code) and the row's
// "Modificado" list, with the line's marker (4 not changed, 5 changed).
class PoliticaPeriodificacion
{
public:
    PoliticaPeriodificacion(data::OConexionBasedatos &empresa, common::MessageService &mensajes);

    // Keeps the model, the code and the marker, puts saldoN as the year-N
    // balance and loads the stored amounts (an empty column is 0), which
    // the caps may cut. Loading never marks the line as changed. False
    // after "Error en Inicializar: " and the description (no policy row, a
    // code without columns, a database failure): the amounts stay 0.
    bool Inicializar(double saldoN, qint64 idano, const QString &campo, qint16 modificado);

    qint64 idano() const { return m_idano; }
    QString campo() const { return m_campo; }
    // The line's marker as the dialog hands it back.
    qint16 marca() const { return m_marca; }
    bool cargada() const { return m_cargada; }

    const SaldosPeriodificacion &saldos() const { return m_saldos; }
    double importe(int k) const { return m_saldos.importe(k).toDouble(); }
    double saldo(int k) const { return m_saldos.saldo(k).toDouble(); }

    // The user's amount for year k (1 to 3): the caps run; the marker
    // becomes 5 when the amount differs from the one shown.
    void cambiarImporte(int k, double valor);

    // Writes the three amounts and, when the marker is 5, lists the code in
    // "Modificado" once, in one transaction. False after "Error en
    // GuardarDatos: " and the description; nothing is then written.
    [[nodiscard]] bool GuardarDatos();

private:
    data::OConexionBasedatos &m_empresa;
    common::MessageService &m_mensajes;
    qint64 m_idano = 0;
    QString m_campo;
    qint16 m_marca = 4;
    bool m_cargada = false;
    SaldosPeriodificacion m_saldos;
};

} // namespace strategic
