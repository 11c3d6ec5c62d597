#pragma once

#include "data/bulkwriter.h"
#include "data/transactionguard.h"
#include "statements/filacontable.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/medidasrun.h"

#include <QStringList>

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace strategic {

// What the projection of the accounts resolved once per run.
struct CDatos::PlanPYG
{
};

// The row of the run table that the saving of a run fills: the columns of
// its one INSERT, with every writer's list mapped once to their positions,
// so that a value goes into its slot without a look-up by name.
class FilaRun final : public statements::DestinoFila
{
public:
    // The key and flag columns, first in the INSERT, in the order they are written.
    enum Clave { IdContable, IdEmpresa, Proyeccion, Ano, IdAno, IdExperimento, MasProbable, NumeroClaves };

    FilaRun();

    // The columns of the INSERT in lower case.
    const QStringList &columnas() const { return m_columnas; }
    // Starts a row: every column Null.
    void nueva();
    void ponerClave(Clave clave, qint64 valor) { m_valores[size_t(clave)] = data::BulkWriter::Value(valor); }
    // A value that is not finite is an overflow, as VB raises it on the sum.
    void poner(statements::ListaFila lista, int posicion, double valor) override;
    std::span<const data::BulkWriter::Value> valores() const { return m_valores; }
    // The measures of the row for the run's compact copy.
    MedidaRun medidas() const;

private:
    QStringList m_columnas;
    std::array<std::vector<int>, 4> m_posiciones;
    std::array<int, NumeroMedidas> m_medidas {};
    std::vector<data::BulkWriter::Value> m_valores;
};

// The run's key block, row writer and measures.
struct CDatos::EstadoRun
{
    FilaRun fila;
    // Shared with the statistics, which read it after the run.
    std::shared_ptr<MedidasRun> medidas = std::make_shared<MedidasRun>();
    // The keys of the block not used yet: [siguienteClave, finClaves).
    qint64 siguienteClave = 0;
    qint64 finClaves = 0;
    // Open while the run stores rows; without them a row is made and dropped.
    std::unique_ptr<data::TransactionGuard> transaccion;
    std::unique_ptr<data::BulkWriter> escritor;
};

} // namespace strategic
