/*
 * Prepares the projection run, carries it out and stores its rows.
 * Inicializar_Calcular_Proyecciones must come first: it loads the statements, empties the run
 * table and creates the shared state in m_run. runProjections then reserves the row keys, opens
 * the writer and calculates the most probable case, the experiments, the statistics and a final
 * projection. GuardarProyecciones fills the one reused FilaRun for each projected year and hands
 * it to the writer held in m_run, keeping the row's measures in memory beside it. Both entry
 * points need the RunGuard to be held.
 */
#include "strategic/engine/cdatos.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/uniformsource.h"
#include "common/vberror.h"
#include "data/copiatrabajo.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "strategic/engine/cdatos_p.h"
#include "strategic/engine/runguard.h"
#include "strategic/engine/runprogress.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace strategic {

Q_LOGGING_CATEGORY(lcRun, "vennick.strategic.run")

namespace {

using statements::ListaFila;

// NumeroExperimentos is set through a qint16 cast, so 32767 is the highest count that survives it.
// The final projection is numbered n + 1, up to 32768, and travels as qint32.
constexpr int MaximoExperimentos = 32767;

const QString &tablaRun()
{
    static const QString tabla = QStringLiteral("contablebpgc");
    return tabla;
}

// Ends the preparation by throwing. It serves a closed connection, a failed delete and a table
// that still counts rows, so no run starts on leftovers.
[[noreturn]] void noSeVacia()
{
    throw common::VbError(common::VbError::InvalidProcedureCall,
                          QStringLiteral("No se ha podido vaciar la tabla de proyecciones."));
}

} // namespace

// --- the row of the run table ----------------------------------------------------

FilaRun::FilaRun()
{
    // These fixed columns come first because medidas() reads some of them by constant position,
    // such as m_valores[Ano]. A change of order here must be matched in those constants.
    m_columnas = { QStringLiteral("idcontablebpgc"), QStringLiteral("idempresa"),
                   QStringLiteral("proyeccion"),     QStringLiteral("ano"),
                   QStringLiteral("idano"),          QStringLiteral("idexperimento"),
                   QStringLiteral("masprobable") };
    // In the order the saving writes them; a column that two lists write
    // (pygb and PYGB) has one slot.
    for (const ListaFila lista :
         { ListaFila::PYG, ListaFila::Balance, ListaFila::Cashflow, ListaFila::PYGFinales }) {
        // Maps a position within one list to a slot of the whole row, so that poner() needs no
        // search by name while the run is saving.
        std::vector<int> &posiciones = m_posiciones[size_t(lista)];
        for (const QString &columna : statements::columnasLista(lista)) {
            const QString nombre = columna.toLower();
            // Names are compared in lower case. If pygb already has slot 40, a later PYGB gets
            // position 40 too and adds no column.
            qsizetype i = m_columnas.indexOf(nombre);
            if (i < 0) {
                i = m_columnas.size();
                m_columnas << nombre;
            }
            posiciones.push_back(int(i));
        }
    }
    // Each measure must name a column gathered above: indexOf gives -1 for an unknown name, and
    // medidas() uses the result as an index.
    for (int m = 0; m < NumeroMedidas; ++m)
        m_medidas[size_t(m)] = int(m_columnas.indexOf(columnasMedidas().at(m).toLower()));
    // Sized once, after the last column is known; from here on the slots and the column names stay
    // aligned by index.
    m_valores.resize(size_t(m_columnas.size()));
}

void FilaRun::nueva()
{
    // The row object is reused for every year, so old values must go first. A slot that no list
    // fills keeps the default value, which medidas() reports as NaN when it belongs to a measure.
    std::fill(m_valores.begin(), m_valores.end(), data::BulkWriter::Value());
}

void FilaRun::poner(statements::ListaFila lista, int posicion, double valor)
{
    // Infinity and NaN are refused here and raise the overflow error, so a result that cannot be
    // stored stops the saving of its projection before it reaches a row.
    if (!std::isfinite(valor))
        throw common::VbError::overflow();
    m_valores[size_t(m_posiciones[size_t(lista)][size_t(posicion)])] = data::BulkWriter::Value(valor);
}

MedidaRun FilaRun::medidas() const
{
    // Takes the measures from the row just filled, so the figures in memory agree with those given
    // to the writer.
    MedidaRun m;
    m.ano = qint16(m_valores[Ano].toInteger());
    m.experimento = qint32(m_valores[IdExperimento].toInteger());
    // Tested against zero because true is stored as -1.
    m.masProbable = m_valores[MasProbable].toInteger() != 0;
    for (int i = 0; i < NumeroMedidas; ++i) {
        const data::BulkWriter::Value &v = m_valores[size_t(m_medidas[size_t(i)])];
        // A slot that holds no double becomes NaN, which keeps a missing value apart from a real
        // 0.
        m.valor[size_t(i)] = v.kind() == data::BulkWriter::Value::Kind::Double ? v.toDouble() : std::nan("");
    }
    return m;
}

// --- preparation ---------------------------------------------------------------

void CDatos::Inicializar_Calcular_Proyecciones(RunProgress &progress)
{
    // Here a missing guard is an error that throws; runProjections logs it and returns false
    // instead.
    if (!RunGuard::held())
        throw common::VbError::invalidProcedureCall();
    statements::C_Cashflows_indirectos &cfis = Estados_Financieros.CFIs;
    statements::C_Balances_Situacion &balances = Estados_Financieros.Balances;
    statements::C_PYGs &pygs = Estados_Financieros.pygs;

    cfis.Clear();
    progress.step(QStringLiteral("Cargando Datos"));
    cargarDatos(Idano, idempresa, desde);
    // The order of the additions fixes the positions used everywhere else: 1 is N-1, 2 is N, and 3
    // to 5 are N+1 to N+3.
    cfis.Add(std::make_shared<statements::C_Cashflow_indirecto>(), QStringLiteral("Año N-1"));
    cfis.Add(std::make_shared<statements::C_Cashflow_indirecto>(), QStringLiteral("Año N"));
    for (int k = 1; k <= 3; ++k) {
        const QString clave = QStringLiteral("Año N+%1").arg(k);
        balances.Add(std::make_shared<statements::C_Balance_Situacion>(), clave);
        pygs.Add(std::make_shared<statements::C_PYG>(mensajes()), clave);
        cfis.Add(std::make_shared<statements::C_Cashflow_indirecto>(), clave);
        progress.step(QStringLiteral("Cargando Estados Financieros Año N+%1").arg(k));
    }
    // Needs the three profit and loss accounts added in the loop above, since it fetches them by
    // position.
    CargarDefinicionesProyeccion(progress);
    prepararProyeccionPYG();
    progress.step(QStringLiteral("Cargando Políticas Estratégicas"));
    // The year of desde is N-1, so the policies are asked for with year N.
    Politicas_Estrategicas.CargarPoliticasEstrategicas(Idano, desde.year() + 1);

    if (!m_run)
        m_run = std::make_unique<EstadoRun>();
    // The writer was built on the transaction, so it is released before it.
    m_run->escritor.reset();
    m_run->transaccion.reset();
    // Equal bounds mean an empty key block; runProjections sets the real one.
    m_run->siguienteClave = m_run->finClaves = 0;
    progress.step(QStringLiteral("Borrando Datos Temporales"));

    // Emptied in one statement and counted once, on the working copy's
    // settings (for the run's writes too) from the first run on.
    const QSqlDatabase db = baseInformes().ConexionPersistente();
    if (!db.isOpen())
        noSeVacia();
    data::sinEsperaDeDisco(db);
    const QString tabla = data::SqlDialect::forDatabase(db).quoteIdentifier(tablaRun());
    {
        // The block ends the transaction's scope before the count below. The chained test deletes
        // only in an active transaction and commits only after a successful delete.
        data::TransactionGuard transaccion(db);
        QSqlQuery borrar(db);
        if (!transaccion.isActive() || !borrar.exec(QStringLiteral("DELETE FROM ") + tabla)
            || !transaccion.commit()) {
            qCWarning(lcRun) << "emptying the run table:" << borrar.lastError().text()
                             << transaccion.lastError().text();
            noSeVacia();
        }
    }
    QSqlQuery contar(db);
    // A delete that reports success is still not taken as proof: a failed count, or any row left,
    // ends the preparation.
    if (!contar.exec(QStringLiteral("SELECT COUNT(*) FROM ") + tabla) || !contar.next()
        || contar.value(0).toLongLong() != 0)
        noSeVacia();
    // Cleared once the table is known to be empty, so that the measures in memory and the stored
    // rows start together.
    m_run->medidas->filas.clear();
}

void CDatos::CargarDefinicionesProyeccion(RunProgress &progress)
{
    // Positions 3 to 5 are the projected years, hence k - 2 in the text: position 3 is shown as
    // N+1.
    for (qint32 k = 3; k <= 5; ++k) {
        progress.step(QStringLiteral("Cargando Definición de Proyecciones Año N+%1").arg(k - 2));
        const auto pyg = Estados_Financieros.pygs.Item(k);
        pyg->Operaciones_continuadas.CargarDPS(Idano, baseEmpresa(), mensajes());
        pyg->Ingresos_Financieros.CargarDPS(Idano, baseEmpresa(), mensajes());
        pyg->Gastos_financieros.CargarDPS(Idano, baseEmpresa(), mensajes());
    }
}

// --- the run -------------------------------------------------------------------

bool CDatos::runProjections(int n, RunProgress &progress)
{
    // Returns false when the run cannot start or when a batch of rows could not be written or
    // committed. After the start, a failed batch does not stop the remaining calculations.
    if (!RunGuard::held()) {
        qCWarning(lcRun) << "runProjections without its guard";
        return false;
    }
    if (n < 1 || n > MaximoExperimentos) {
        common::MessageRequest aviso;
        aviso.icon = common::MessageIcon::Exclamation;
        aviso.text
            = QStringLiteral("El número de experimentos del test de estrés debe estar entre 1 y 32767.");
        mensajes().message(aviso);
        return false;
    }
    if (!m_run) {
        qCWarning(lcRun) << "runProjections without a prepared run";
        return false;
    }
    Politicas_Estrategicas.NumeroExperimentos = qint16(n);

    // One block for every row of the run; without it the run does not start.
    const qint64 filas = 3 * (qint64(n) + 2);
    const qint64 primera = baseInformes().reservarClaves(filas);
    if (primera == 0)
        return false;
    m_run->siguienteClave = primera;
    // The end is exclusive: a first key of 501 and 3006 rows give 3507, and the last key handed
    // out is 3506.
    m_run->finClaves = primera + filas;

    const QSqlDatabase db = baseInformes().ConexionPersistente();
    EstadoRun &run = *m_run;
    // The writer of the run's rows, open with its transaction.
    const auto abrirEscritor = [&] {
        // An old writer must go before the assignment below destroys the transaction it was built
        // on.
        run.escritor.reset();
        run.transaccion = std::make_unique<data::TransactionGuard>(db);
        run.escritor
            = std::make_unique<data::BulkWriter>(*run.transaccion, db, tablaRun(), run.fila.columnas());
        if (run.escritor->isValid())
            return true;
        common::showErrorWithPrefix(mensajes(), u"Error en GuardarProyecciones: ",
                                    run.escritor->lastErrorText());
        run.escritor.reset();
        run.transaccion.reset();
        return false;
    };
    // Writes the rows still held and commits; the writer is closed either way.
    const auto cerrarEscritor = [&] {
        // The commit is tried only if finish() has written the held rows. With no open writer the
        // result is false.
        bool hecho = run.escritor && run.escritor->finish();
        if (hecho && !run.transaccion->commit()) {
            hecho = false;
            qCWarning(lcRun) << "committing the run rows:" << run.transaccion->lastError().text();
            common::showErrorWithPrefix(
                mensajes(), u"Error en GuardarProyecciones: ",
                data::textoFalloSql(data::clasificarFalloSql(db, run.transaccion->lastError())));
        }
        run.escritor.reset();
        run.transaccion.reset();
        return hecho;
    };

    // The run table is a working copy remade at every run, on the working
    // copy's settings since the preparation emptied it.
    if (!abrirEscritor())
        return false;

    bool ok = true;
    {
        // The experiments' draws in one batch: no lock per draw.
        const common::UniformSource::Batch sorteos(aleatorios());
        // GuardarProyecciones copies this flag into each row, so it must be set before the
        // calculation. Experiment 0 is the most probable case.
        MasProbable = true;
        Calcular_Proyecciones(0);
        progress.mostProbableDone();
        for (int i = 1; i <= n; ++i) {
            MasProbable = false;
            Calcular_Proyecciones(i);
            progress.experimentDone(i, n);
        }
    }
    // Closed before the statistics, so the rows of the experiments are committed by then.
    ok = cerrarEscritor();
    progress.experimentsDone();

    // The statistics and the final projection work with the flag set again after the last
    // experiment cleared it.
    MasProbable = true;
    progress.beforeStatistics();
    CalcularEstadisticos();

    progress.beforeFinalProjection();
    // The call stands on the left of && so that the writer is opened even when the first batch
    // failed. If it does not open, the projection is still calculated and its rows are dropped.
    ok = abrirEscritor() && ok;
    Calcular_Proyecciones(n + 1);
    ok = cerrarEscritor() && ok;
    return ok;
}

// --- saving the projected years --------------------------------------------------

void CDatos::GuardarProyecciones(qint32 idexperimento)
{
    if (!m_run)
        m_run = std::make_unique<EstadoRun>();
    EstadoRun &run = *m_run;
    // An error at any year ends the loop, so the later years of this projection are not saved.
    common::trappedWithPrefix(mensajes(), u"Error en GuardarProyecciones: ", [&] {
        // The first projected year is N+1: a desde in 2020 gives 2022, 2023 and 2024 for positions
        // 3 to 5.
        qint16 ano = qint16(desde.year() + 2);
        for (qint32 k = 3; k <= 5; ++k, ++ano) {
            FilaRun &fila = run.fila;
            fila.nueva();
            qint64 clave = 0;
            if (run.escritor) {
                // Keys come from the reserved block alone. More rows than runProjections counted
                // raise an error instead of running into keys outside it.
                if (run.siguienteClave >= run.finClaves)
                    throw common::VbError::subscriptOutOfRange();
                clave = run.siguienteClave++;
            }
            fila.ponerClave(FilaRun::IdContable, clave);
            fila.ponerClave(FilaRun::IdEmpresa, idempresa);
            // Booleans as -1 and 0 (SqlDialect::booleanValue).
            fila.ponerClave(FilaRun::Proyeccion, -1);
            fila.ponerClave(FilaRun::Ano, ano);
            fila.ponerClave(FilaRun::IdAno, Idano);
            fila.ponerClave(FilaRun::IdExperimento, idexperimento);
            fila.ponerClave(FilaRun::MasProbable, MasProbable ? -1 : 0);

            const auto pyg = Estados_Financieros.pygs.Item(k);
            statements::GuardarColumnasPYG(*pyg, fila);
            Estados_Financieros.Balances.Item(k)->Guardar_Datos(fila, Idano, mensajes());
            Estados_Financieros.CFIs.Item(k)->Guardar_Datos(fila, Idano, mensajes());
            // Written last, as in the constructor's list order; where two lists share a slot, the
            // later value stays.
            statements::GuardarColumnasPYGFinales(
                *pyg, fila, Estados_Financieros.RentabilidadFinanciera(qint16(k), mensajes()));

            // Outside a run the row is made and dropped.
            if (!run.escritor)
                continue;
            if (!run.escritor->addRow(fila.valores()))
                throw common::VbError(common::VbError::InvalidProcedureCall, run.escritor->lastErrorText());
            // Added after the writer has accepted the row, so a refused row leaves no measure
            // behind.
            run.medidas->filas.push_back(fila.medidas());
        }
    });
}

} // namespace strategic
