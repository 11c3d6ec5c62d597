#pragma once

#include "common/vbmath.h"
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

namespace statements {
class C_PYG;
class c_Definicion_Proyeccion;
} // namespace statements

namespace strategic {

// A projected amount carried as money: rounded to the cent as the statements
// print it (half away from zero on its decimal value), so that every total
// is the sum of its lines as shown. -0.00 comes out as 0.
inline double aCentimos(double importe)
{
    return common::roundToCent(importe);
}

// What the projection of the accounts resolved once per run: the accounts of
// the five years and, for every projected year, the definition of each line
// it projects, so that an experiment looks up no path.
struct CDatos::PlanPYG
{
    // The lines set by a line procedure, in the order of the projection.
    static constexpr int kLineas = 31;

    // A block's collection as it was when resolved: its count and first
    // definition. A changed block makes the plan be resolved again.
    struct Huella
    {
        qint32 cuenta = -1;
        const void *primera = nullptr;
    };

    bool preparado = false;
    // The accounts of positions 1 to 5.
    std::array<statements::C_PYG *, 5> pygs {};
    // Per projected year (index k - 3): the turnover definition and the
    // definition of each line (null where the block lacks it).
    std::array<statements::c_Definicion_Proyeccion *, 3> cifraNegocios {};
    std::array<std::array<statements::c_Definicion_Proyeccion *, kLineas>, 3> lineas {};
    // Per projected year: the operating, financial-income and
    // financial-expense blocks.
    std::array<std::array<Huella, 3>, 3> huellas {};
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
