// The data side of the statements entry: the grid layout, the save and
// load of the entered years, the formulas, the edit and the markers.
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/textcompare.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/xel.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"
#include "statements/filacontable.h"
#include "strategic/engine/runguard.h"
#include "strategic/ui/columnastabla.h"
#include "strategic/ui/entradaestados_p.h"
#include "strategic/ui/filaplan.h"
#include "strategic/ui/guardado.h"
#include "strategic/ui/listamodificado.h"

#include <QLoggingCategory>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcEntrada, "vennick.strategic.entrada")

namespace strategic {

namespace {

// Position i in this array stands for the calendar year desde.year() + i, and in the next one for
// desde.year() + 2 + i. With desde in 2023 the entered columns are 2023 and 2024 and the projected
// ones 2025 to 2027. Save and load depend on this order.
constexpr int ColumnasEntradas[] = { columna::AnoN_1, columna::AnoN };
constexpr int ColumnasProyectadas[] = { columna::AnoN1, columna::AnoN2, columna::AnoN3 };
// Upper bound for the number of experiments, applied both to a typed number and to one read from
// the plan row.
constexpr int ExperimentosMaximo = 10000;

// The amount columns of a statement row: every column of contablebpgc but
// its keys and flags. A line code of the layout (data of a user-writable
// file) names a column only when it is one of these.
const QSet<QString> &columnasImporte()
{
    // Built once, on first use. The key names are compared exactly, case included, so a key is
    // left out of the set when columnasContableBPGC spells it as it is spelled here.
    static const QSet<QString> columnas = [] {
        QSet<QString> s;
        const QStringList &todas = statements::columnasContableBPGC();
        static const QStringList claves { QStringLiteral("idcontablebpgc"), QStringLiteral("idempresa"),
                                          QStringLiteral("idano"),          QStringLiteral("ano"),
                                          QStringLiteral("proyeccion"),     QStringLiteral("idexperimento"),
                                          QStringLiteral("masprobable") };
        for (const QString &c : todas) {
            if (!claves.contains(c))
                s.insert(c);
        }
        return s;
    }();
    return columnas;
}

// The column of a line code, or none (empty code, "@" lines when not
// projected, a name that is no amount column).
std::optional<QString> columnaDeCodigo(const QString &codigo, bool proyectado)
{
    // Blanks around the code and after the "@" are dropped. "@ pyg1" gives pyg1 for a projected
    // column and nothing for an entered one, so an "@" line is neither loaded into nor saved from
    // the two entered years.
    QString c = codigo.trimmed();
    if (c.startsWith(u'@')) {
        if (!proyectado)
            return std::nullopt;
        c = c.mid(1).trimmed();
    }
    if (c.isEmpty())
        return std::nullopt;
    const QString nombre = common::foldCase(c);
    // This test decides which names from the layout may reach a recordset. Without it a line code
    // such as idano would let a typed amount overwrite a key of the row.
    if (!columnasImporte().contains(nombre)) {
        // Once per code: the layout is read at every load.
        static QSet<QString> avisados;
        if (!avisados.contains(nombre)) {
            avisados.insert(nombre);
            qCWarning(lcEntrada) << "grid line code without a column:" << codigo;
        }
        return std::nullopt;
    }
    return nombre;
}

// The entered row of a model and calendar year in the company database, the
// one the engine reads (the smallest key).
bool abrirAnoEntrado(data::Recordset &rs, const QSqlDatabase &db, qint64 idano, int ano)
{
    // A null proyeccion counts as entered. If a year has several entered rows, the order by key
    // with a limit of one makes load and save work on the same row.
    const data::SqlDialect &d = data::SqlDialect::forDatabase(db);
    return rs.open(db,
                   QStringLiteral("SELECT * FROM contablebpgc WHERE idano = ? AND ano = ? "
                                  "AND (proyeccion = 0 OR proyeccion IS NULL) ORDER BY idcontablebpgc")
                       + d.limitClause(1),
                   { idano, ano });
}

// The first row (by key) of a model in a table of its own.
bool abrirFilaModelo(data::Recordset &rs, const QSqlDatabase &db, const QString &tabla, const QString &clave,
                     qint64 idano)
{
    const data::SqlDialect &d = data::SqlDialect::forDatabase(db);
    // The quoted name hides the table from the recordset: named, so the row is written.
    if (!rs.setBaseTable(tabla, clave))
        return false;
    // A table or column name cannot be bound as a value, so both are quoted into the text, while
    // the model key is bound.
    return rs.open(db,
                   QStringLiteral("SELECT * FROM %1 WHERE idano = ? ORDER BY %2")
                           .arg(d.quoteIdentifier(tabla), d.quoteIdentifier(clave))
                       + d.limitClause(1),
                   { idano });
}

// Turns the false result of a recordset call into an exception carrying its last error. The
// callers go straight on to use the row, so falloDatos must not return.
void exigir(bool ok, const data::Recordset &rs)
{
    if (!ok)
        falloDatos(rs.lastErrorText());
}

// A null or absent amount reads as zero, which is how a freshly inserted year row fills its cells.
double importeDe(const data::Recordset &rs, const QString &columna)
{
    const QVariant v = rs.value(columna);
    return common::isNullValue(v) || !v.isValid() ? 0.0 : common::CDbl(v);
}

} // namespace

// --- layout and titles ---------------------------------------------------------

bool EntradaEstados::cargarRejilla()
{
    try {
        d->grid.FormatoGrid(d->entradas.informes, QStringLiteral("Karn_GridDatos"));
        return true;
    } catch (...) {
        common::MessageRequest m;
        m.text = QStringLiteral("Load Error:") + common::currentErrorDescription();
        d->tdatos->mensajes().message(m);
    }
    return false;
}

// Titles the five year columns and reloads the entered years. The titles rely on the column
// constants being consecutive from AnoN_1: with desde in 2023 they run from "Año 2023" to "Año
// 2027".
void EntradaEstados::Confirmar_Click()
{
    // A run works on the loaded years: no reload meanwhile.
    if (RunGuard::held()) {
        d->entradas.mensajes.beep();
        return;
    }
    try {
        const int y = desde.year();
        for (int k = 0; k < 5; ++k)
            d->grid.setTituloColumna(columna::AnoN_1 + k, QStringLiteral("Año ") + QString::number(y + k));
        // The box was left (and committed) before a reload; what it still
        // holds must not reach the reloaded cells.
        d->editando = false;
        CargarDatos();
        // With no value and no edit open this writes nothing to the grid or the database. It is
        // called for its other effect, the repeated formula passes with the projections covered.
        confirmarEdicion(std::nullopt);
    } catch (...) {
        common::MessageRequest m;
        m.text = QStringLiteral("Error en Confirmar_click:") + common::currentErrorDescription();
        d->tdatos->mensajes().message(m);
    }
}

// --- saving and loading ----------------------------------------------------------

bool EntradaEstados::GuardarDatos()
{
    data::OConexionBasedatos &empresa = d->entradas.empresa;
    // One transaction covers both year rows, the plan row and the start date of the model. A throw
    // at any step leaves the block before the commit, and the trap shows the message and makes the
    // result false.
    const bool guardado = common::trappedWithPrefix(d->tdatos->mensajes(), TextoNoGuardado, false, [&] {
        const QSqlDatabase db = empresa.ConexionPersistente();
        data::TransactionGuard transaccion(db);
        // Checked before the first write, because without an active transaction each update would
        // stand on its own and a later failure would leave the model half saved.
        if (!transaccion.isActive())
            falloDatos(transaccion);
        const QString simbolo = simboloMoneda();
        for (int i = 0; i < 2; ++i) {
            const int columna = ColumnasEntradas[i];
            data::Recordset rs;
            exigir(abrirAnoEntrado(rs, db, IdanoModelo, desde.year() + i), rs);
            // A year without a row is skipped here and does not fail the save. Creating the row is
            // the task of CargarDatos.
            if (empresa.EsTablaVacia(rs))
                continue;
            for (int fila = 1; fila < d->grid.rowCount(); ++fila) {
                const QString celda = d->grid.text(fila, columna);
                // An empty cell leaves the stored amount as it is; it does not set it to zero.
                if (celda.isEmpty())
                    continue;
                const std::optional<QString> destino
                    = columnaDeCodigo(d->grid.text(fila, columna::Campo), false);
                // The text is read with the same currency symbol that textoImporte wrote it with.
                // A cell that does not read as an amount is passed over, and its column keeps the
                // stored value.
                const std::optional<double> importe = leerImporte(celda, simbolo);
                if (destino && importe)
                    rs.setValue(*destino, *importe);
            }
            // One update for the whole year row, after all its cells have been set.
            exigir(rs.update(), rs);
        }

        data::Recordset plan;
        exigir(abrirFilaModelo(plan, db, QStringLiteral("mobe_datos"), QStringLiteral("idmobe_datos"),
                               IdanoModelo),
               plan);
        // Unlike a missing year, a missing plan row stops the save, and the year rows written
        // above are not committed either. CargarDatos makes this row through asegurarFilaPlan.
        if (empresa.EsTablaVacia(plan))
            falloDatos(QStringLiteral("El modelo no tiene fila de datos del plan."));
        plan.setValue(u"teststress", data::SqlDialect::booleanValue(d->testStress));
        // With the stress test off, 1 is stored whatever number is held in memory. On the next
        // load a 1 also keeps the check box clear, because setExperimentos ticks it for numbers
        // above 1.
        plan.setValue(u"experimentos", d->testStress ? d->experimentos : 1);
        exigir(plan.update(), plan);

        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("UPDATE anomodelo SET fechainicio = ? WHERE idano = ?")))
            falloDatos(q);
        q.addBindValue(desde);
        q.addBindValue(IdanoModelo);
        if (!q.exec())
            falloDatos(q);
        // Finished before the commit, so that no statement is still open on the connection when
        // the transaction ends.
        q.finish();
        if (!transaccion.commit())
            falloDatos(transaccion);
        return true;
    });
    // Told after the commit and outside the trap, so the listener sees saved data. The callback is
    // optional.
    if (guardado && d->modeloGuardado)
        d->modeloGuardado();
    return guardado;
}

// Fills the two entered years, then the formulas, the plan data, the line markers and the stress
// settings, in that order. A failure in the first block or in making the plan row ends the load
// there, after its message.
void EntradaEstados::CargarDatos()
{
    data::OConexionBasedatos &empresa = d->entradas.empresa;
    const bool cargado
        = common::trappedWithPrefix(d->tdatos->mensajes(), u"Error en CargarDatos: ", false, [&] {
              const QSqlDatabase db = empresa.ConexionPersistente();
              const QString simbolo = simboloMoneda();
              for (int i = 0; i < 2; ++i) {
                  const int columna = ColumnasEntradas[i];
                  const int ano = desde.year() + i;
                  data::Recordset rs;
                  exigir(abrirAnoEntrado(rs, db, IdanoModelo, ano), rs);
                  // A missing year is inserted with its keys alone and read back, so that the
                  // cells show zeros and a later GuardarDatos finds a row to update.
                  if (empresa.EsTablaVacia(rs)) {
                      const qint64 clave = empresa.DameKey();
                      // A key of 0 means that none could be obtained; inserting with it would
                      // create a row under a false key.
                      if (clave == 0)
                          falloDatos(QStringLiteral("No se ha podido obtener una clave nueva."));
                      QSqlQuery q(db);
                      if (!q.prepare(QStringLiteral(
                              "INSERT INTO contablebpgc (idcontablebpgc, idempresa, idano, ano, "
                              "proyeccion) VALUES (?, ?, ?, ?, ?)")))
                          falloDatos(q);
                      // The values follow the column list of the statement one by one. The false
                      // proyeccion makes the new row match the filter of abrirAnoEntrado when it
                      // is reopened below.
                      for (const QVariant &v : { QVariant(clave), QVariant(idempresa), QVariant(IdanoModelo),
                                                 QVariant(ano), data::SqlDialect::falseValue() })
                          q.addBindValue(v);
                      if (!q.exec())
                          falloDatos(q);
                      q.finish();
                      exigir(abrirAnoEntrado(rs, db, IdanoModelo, ano), rs);
                  }
                  for (int fila = 1; fila < d->grid.rowCount(); ++fila) {
                      const std::optional<QString> origen
                          = columnaDeCodigo(d->grid.text(fila, columna::Campo), false);
                      // Lines without an amount column, such as headings or "@" lines, keep their
                      // present text.
                      if (origen)
                          d->grid.setText(
                              fila, columna,
                              textoImporte(rs.hasCurrentRow() ? importeDe(rs, *origen) : 0.0, simbolo));
                  }
              }
              return true;
          });
    if (!cargado)
        return;
    // Also covers the projected columns and turns the scenario view off, since what they showed
    // belongs to the state before this load.
    CalcularFormulas(true);
    // The policy window's routine makes a missing plan row, so that the
    // engine loads it and every save finds it.
    const bool plan = common::trappedWithPrefix(d->tdatos->mensajes(), u"Error en CargarDatos: ", false, [&] {
        asegurarFilaPlan(empresa, IdanoModelo, idempresa);
        return true;
    });
    if (!plan)
        return;
    d->tdatos->CargarDatos(IdanoModelo, idempresa, desde, false);
    CargarDPS();
    // Read after CDatos has loaded the model; before that the policies would still be those of the
    // earlier load.
    const C_politicasEstrategicas &p = d->tdatos->Politicas_Estrategicas;
    setTestStress(p.TestStress);
    setExperimentos(p.NumeroExperimentos);
    // The two setters affect each other, so the stored number is put back last. With 100 in
    // memory, the test stored as off and 50 experiments, setExperimentos takes 50, ticks the box,
    // and the tick sets 100; this restores 50. A stored 12000 ends as 10000.
    if (d->experimentos != p.NumeroExperimentos) {
        d->experimentos = qBound(0, int(p.NumeroExperimentos), ExperimentosMaximo);
        Q_EMIT ajustesEstresCambiados(d->testStress, d->experimentos);
    }
}

// Fills the three projected years, uncovers them and computes their formulas. A nonzero
// idexperimento selects that experiment and MasProbable is then ignored; with 0, MasProbable
// chooses between the most probable row and the others of the company.
void EntradaEstados::CargarProyecciones(bool MasProbable, qint64 idexperimento)
{
    const bool cargado = common::trappedWithPrefix(
        d->tdatos->mensajes(), u"Error en CargarProyecciones: ", false, [&] {
            // Projections are read from the reports connection, whereas the entered years come
            // from the company connection.
            const QSqlDatabase db = d->entradas.informes.ConexionPersistente();
            const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
            const QString simbolo = simboloMoneda();
            for (int i = 0; i < 3; ++i) {
                const int columna = ColumnasProyectadas[i];
                const int ano = desde.year() + 2 + i;
                data::Recordset rs;
                bool ok = false;
                // The smallest key is taken when several rows match, so repeated loads show the
                // same row.
                const QString fin = QStringLiteral(" ORDER BY idcontablebpgc") + dialecto.limitClause(1);
                if (idexperimento != 0) {
                    ok = rs.open(
                        db,
                        QStringLiteral("SELECT * FROM contablebpgc WHERE idexperimento = ? AND ano = ? "
                                       "AND idano = ? AND proyeccion <> 0")
                            + fin,
                        { idexperimento, ano, IdanoModelo });
                } else {
                    ok = rs.open(db,
                                 QStringLiteral("SELECT * FROM contablebpgc WHERE idempresa = ? AND ano = ? "
                                                "AND idano = ? AND proyeccion <> 0 AND ")
                                     + (MasProbable
                                            ? QStringLiteral("masprobable <> 0")
                                            : QStringLiteral("(masprobable = 0 OR masprobable IS NULL)"))
                                     + fin,
                                 { idempresa, ano, IdanoModelo });
                }
                exigir(ok, rs);
                // A year without a row is no error: its coded lines are set to zero.
                const bool hayFila = rs.hasCurrentRow();
                for (int fila = 1; fila < d->grid.rowCount(); ++fila) {
                    const QString codigo = d->grid.text(fila, columna::Campo);
                    if (codigo.trimmed().isEmpty())
                        continue;
                    const std::optional<QString> origen = columnaDeCodigo(codigo, true);
                    // A code that names no column is also written as zero, so that no amount of a
                    // previously shown experiment stays in the cell. Lines with a blank code were
                    // passed over above and keep their text.
                    d->grid.setText(fila, columna,
                                    textoImporte(hayFila && origen ? importeDe(rs, *origen) : 0.0, simbolo));
                }
            }
            return true;
        });
    if (cargado)
        CalcularFormulas(false);
}

// Sets the line markers in two steps: first from the projection definitions, then from the accrual
// policies, which override the first for the lines they name.
void EntradaEstados::CargarDPS()
{
    common::trappedWithPrefix(d->tdatos->mensajes(), u"Error en CargarDPS: ", [&] {
        const QSqlDatabase db = d->entradas.empresa.ConexionPersistente();
        ContenidoGrid &g = d->grid;
        {
            data::Recordset rs;
            exigir(rs.open(db,
                           QStringLiteral("SELECT campo, modificado FROM karn_definicion_proyecciones "
                                          "WHERE idano = ? ORDER BY id"),
                           { IdanoModelo }),
                   rs);
            for (bool hay = rs.moveFirst(); hay && rs.hasCurrentRow(); hay = rs.moveNext()) {
                const int fila = g.filaDeCampo(
                    common::CStr(common::Xel::SiesNulo_Poner_valor(rs.value(u"campo"), QString())));
                // A line whose marker is Ninguna takes no projection marker, even when a
                // definition row names it. A null modificado counts as 0.
                if (fila > 0 && g.marca(fila) != marca::Ninguna) {
                    const QVariant m = rs.value(u"modificado");
                    g.setMarca(fila, common::isNullValue(m) ? 0 : m.toInt());
                    g.restaurarMarca(fila);
                }
            }
        }
        data::Recordset politica;
        exigir(abrirFilaModelo(politica, db, QStringLiteral("karn_politicas_estrategicas"),
                               QStringLiteral("idkarn_politicas_estrategicas"), IdanoModelo),
               politica);
        if (d->entradas.empresa.EsTablaVacia(politica))
            return;
        const QString modificado
            = common::CStr(common::Xel::SiesNulo_Poner_valor(politica.value(u"modificado"), QString()));
        const QStringList campos = politica.fieldNames();
        // The list and the field names are copied out first, then the row is closed, because
        // QuitarPoliticaPeriodificacion below opens and updates the same row.
        politica.close();
        for (const QString &columna : campos) {
            // Each policy has three columns, the line code prefixed with 1, 2 and 3. Taking those
            // with a 1 visits each policy once: "1pyg1" would give the code pyg1.
            if (!columna.startsWith(u'1'))
                continue;
            const QString codigo = columna.mid(1);
            const int fila = g.filaDeCampo(codigo);
            // The policy of this line is not kept: each load sets its three columns to zero and
            // removes its marker.
            if (codigo.compare(u"npbv", Qt::CaseInsensitive) == 0) {
                QuitarPoliticaPeriodificacion(IdanoModelo, codigo, fila);
                g.setMarca(fila, marca::Ninguna);
            } else if (fila > 0) {
                g.setMarca(fila,
                           listaContiene(modificado, codigo) ? marca::PeriodificacionModificada
                                                             : marca::Periodificacion);
                g.restaurarMarca(fila);
            }
        }
    });
}

// --- formulas and the covered columns -----------------------------------------------

void EntradaEstados::CalcularFormulas(bool BorrarProyecciones)
{
    // The flag sets the state of the view as well as the calculation: true covers the projections
    // and disables the scenarios, false does the opposite. The signal goes out when the state
    // really changes, so the repeated passes of confirmarEdicion do not repeat it.
    if (BorrarProyecciones) {
        OcultarProyecciones(true);
        if (d->verEscenarios) {
            d->verEscenarios = false;
            Q_EMIT verEscenariosCambiado(false);
        }
    } else {
        OcultarProyecciones(false);
        if (!d->verEscenarios) {
            d->verEscenarios = true;
            Q_EMIT verEscenariosCambiado(true);
        }
    }
    d->grid.calcularFormulas(BorrarProyecciones, simboloMoneda());
}

bool EntradaEstados::proyeccionesOcultas() const
{
    return d->proyeccionesOcultas;
}

void EntradaEstados::OcultarProyecciones(bool ocultar)
{
    if (d->proyeccionesOcultas == ocultar)
        return;
    // Stored before the signal, so a receiver that asks proyeccionesOcultas gets the new state.
    d->proyeccionesOcultas = ocultar;
    Q_EMIT proyeccionesOcultasCambiado(ocultar);
}

bool EntradaEstados::verEscenariosHabilitado() const
{
    return d->verEscenarios;
}

// --- accrual policies ------------------------------------------------------------------

void EntradaEstados::AnularPoliticaPeriodificacion(qint64 idano, const QString &campo, int fila)
{
    try {
        const QSqlDatabase db = d->entradas.empresa.ConexionPersistente();
        data::Recordset rs;
        exigir(abrirFilaModelo(rs, db, QStringLiteral("karn_politicas_estrategicas"),
                               QStringLiteral("idkarn_politicas_estrategicas"), idano),
               rs);
        const QString codigo = campo.trimmed();
        // The columns are those of the row: a code without them is refused
        // by the recordset (error 3265) before anything is written.
        for (int k = 1; k <= 3; ++k)
            rs.setValue(QString(QString::number(k) + codigo), 0.0);
        // The code leaves the list of modified policies in the same update that zeroes its three
        // columns, so the two cannot disagree in the stored row.
        rs.setValue(
            u"modificado",
            listaQuitar(common::CStr(common::Xel::SiesNulo_Poner_valor(rs.value(u"modificado"), QString())),
                        codigo));
        exigir(rs.update(), rs);
    } catch (...) {
        // Ends silently, as the line's reset always did; the row stays as it was.
        qCWarning(lcEntrada) << "AnularPoliticaPeriodificacion" << campo << common::currentErrorDescription();
    }
    d->grid.setImagenMarca(fila, ContenidoGrid::imagenDeMarca(marca::Inicial));
}

void EntradaEstados::QuitarPoliticaPeriodificacion(qint64 idano, const QString &campo, int fila)
{
    // The order matters: the reset puts the initial picture on the line, and the next step clears
    // it.
    AnularPoliticaPeriodificacion(idano, campo, fila);
    d->grid.setImagenMarca(fila, QString());
}

// --- the edit --------------------------------------------------------------------------

void EntradaEstados::iniciarEdicion(int fila, int columna)
{
    // Amounts can be typed in the two entered years alone, on editable lines and while no run
    // holds the guard. A refusal beeps and leaves any edit already open as it was.
    const bool entrada = columna == columna::AnoN_1 || columna == columna::AnoN;
    if (RunGuard::held() || !entrada || !d->grid.FilaEditable(fila)) {
        d->entradas.mensajes.beep();
        return;
    }
    d->editando = true;
    d->filaEditada = fila;
    d->columnaEditada = columna;
}

bool EntradaEstados::edicionEnCurso() const
{
    return d->editando;
}

int EntradaEstados::filaEditada() const
{
    return d->filaEditada;
}

int EntradaEstados::columnaEditada() const
{
    return d->columnaEditada;
}

// Ends the edit. Without a value the cell keeps its text; with one, a changed amount is written,
// the formulas are recalculated, the model is saved and the accrual policy of the line is dropped.
void EntradaEstados::confirmarEdicion(const std::optional<double> &valor)
{
    // Copied at the start, because the signals and the save callback below may lead to another
    // edit that moves filaEditada.
    const int fila = d->filaEditada;
    bool cambiado = false;
    if (d->editando && valor) {
        const QString texto = textoImporte(common::Currency(*valor).toDouble(), simboloMoneda());
        // The formatted texts are compared, so an amount that displays the same counts as
        // unchanged and causes neither a save nor the loss of the policy.
        if (texto != d->grid.text(fila, d->columnaEditada)) {
            d->grid.setText(fila, d->columnaEditada, texto);
            cambiado = true;
        }
    }
    d->editando = false;
    OcultarProyecciones(true);
    // Formula rows that use formula rows settle three levels deep.
    for (int pasada = 0; pasada < 3; ++pasada)
        CalcularFormulas(true);
    if (!cambiado)
        return;
    // A failed save has said so; the typed amount stays in the grid for the
    // next save (the run's or the closing's).
    static_cast<void>(GuardarDatos());
    const int m = d->grid.marca(fila);
    if (m == marca::Periodificacion || m == marca::PeriodificacionModificada) {
        // A changed balance amount discards the line's accrual policy.
        d->entradas.mensajes.beep();
        AnularPoliticaPeriodificacion(IdanoModelo, d->grid.text(fila, columna::Campo), fila);
    }
}

// --- stress-test settings and the year box -----------------------------------------------

bool EntradaEstados::testStress() const
{
    return d->testStress;
}

int EntradaEstados::experimentos() const
{
    return d->experimentos;
}

// Ticking the box sets 100 experiments; clearing it leaves the number in memory. Both values are
// settled before the signal, so receivers get a matching pair.
void EntradaEstados::setTestStress(bool marcado)
{
    if (d->testStress == marcado)
        return;
    d->testStress = marcado;
    if (marcado)
        d->experimentos = 100;
    Q_EMIT ajustesEstresCambiados(d->testStress, d->experimentos);
}

void EntradaEstados::setExperimentos(int numero)
{
    // Out of range numbers are clamped, not refused: -5 becomes 0 and 12000 becomes 10000.
    numero = qBound(0, numero, ExperimentosMaximo);
    if (d->experimentos == numero)
        return;
    // Stored before the signal, so a receiver that sets the same number again returns at the test
    // above. With the box clear, entering 50 signals 50, then ticks the box and signals 100; with
    // the box ticked, 50 stays.
    d->experimentos = numero;
    Q_EMIT ajustesEstresCambiados(d->testStress, d->experimentos);
    // The check box follows the number; checking it sets 100.
    setTestStress(numero > 1);
}

void EntradaEstados::cambiarAno(const QDate &nuevo)
{
    // Tested before desde changes. Confirmar_Click refuses during a run too, but by then the dates
    // would no longer match the years in the grid.
    if (RunGuard::held()) {
        d->entradas.mensajes.beep();
        return;
    }
    const QDate fecha = nuevo.isValid() ? nuevo : QDate::currentDate();
    // Another day of the same year changes nothing, desde included. An invalid date has already
    // been replaced by today.
    if (fecha.year() == desde.year())
        return;
    desde = fecha;
    // Five years on, 29 February may not exist: 2024-02-29 would give 2029-02-29, which is
    // invalid, so the 28th is used.
    hasta = QDate(fecha.year() + 5, fecha.month(), fecha.day());
    if (!hasta.isValid())
        hasta = QDate(fecha.year() + 5, fecha.month(), 28);
    // The years are reloaded before the signal, so receivers find the grid already on the new
    // year.
    Confirmar_Click();
    Q_EMIT anoCambiado(desde);
}

} // namespace strategic
