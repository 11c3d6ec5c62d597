// Loading and saving the split rows and the report variables, and saving
// the chart's picture.
#include "breakeven/puntomuerto.h"

#include "common/drawingsurface.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/reportvariables.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbmath.h"
#include "common/xel.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace breakeven {

namespace {

// The resolution of the saved picture: the 12 cm page is 945 pixels wide.
constexpr double PuntosPorPulgada = 200.0;

// A report-variable table that was never opened: every read fails, and the
// store's reading reports it.
class TablaCerrada final : public common::ReportVariableTable
{
public:
    int slot() const override { return -1; }
    QString tableName() const override { return QString(); }
    bool isEmpty() const override { throw cerrada(); }
    std::optional<common::ReportVariableRow> find(const QString &) const override { throw cerrada(); }
    bool write(const QString &, const std::optional<common::Currency> &, const std::optional<QString> &, bool,
               QString *) override
    {
        throw cerrada();
    }
    QList<common::ReportVariableRow> rows() const override { throw cerrada(); }
    bool reset(bool, QString *, bool) override { throw cerrada(); }

private:
    // Returns the error instead of throwing it, so each override has a visible throw and needs no
    // return value.
    static common::VbError cerrada()
    {
        return common::VbError(3704,
                               QStringLiteral("La operación no está permitida si el objeto está cerrado"));
    }
};

// Carries the failed query's text in a VbError, the same type the arithmetic and the checks here
// raise, so one handler serves them all.
common::VbError falloSql(const QSqlQuery &q)
{
    return common::VbError(-2147467259, data::textoFalloUsuario(q));
}

// Turns a null database pointer into a VbError before anything is dereferenced. CargarVariables
// shows that error, while GuardarVariables swallows it.
data::OConexionBasedatos &programa(const EntornoPuntoMuerto &entorno)
{
    if (!entorno.programa)
        throw common::VbError(91, QStringLiteral("No hay base de datos del programa"));
    return *entorno.programa;
}

// With no service in the environment the current one is dereferenced, so one must exist by then.
common::MessageService &servicio(const EntornoPuntoMuerto &entorno)
{
    return entorno.mensajes ? *entorno.mensajes : *common::messages();
}

// Stores true as -1, the Visual Basic value of True.
QVariant bandera(bool valor)
{
    return QVariant(valor ? -1 : 0);
}

// Accepts any non-zero number, so 1 reads as true as well as -1. A null or a column absent from
// the record reads as false.
bool leerBandera(const QVariant &valor)
{
    return !common::isNullValue(valor) && valor.isValid() && valor.toLongLong() != 0;
}

// Nulls and absent columns count as 0.0, so a share never filled in makes its item wholly fixed.
double leerDoble(const QVariant &valor)
{
    return common::isNullValue(valor) || !valor.isValid() ? 0.0 : valor.toDouble();
}

// The split row of a model year and scenario: the one with the lowest key.
struct FilaReparto
{
    QSqlRecord registro;
    // While this is false, registro is empty and must not be read.
    bool hay = false;
};

// Reads and writes the split table named by the plan. It holds references to the database object
// and the plan, so it is meant for use within one call, as a local.
class Reparto
{
public:
    Reparto(data::OConexionBasedatos &bd, const PlanPuntoMuerto &plan)
        : m_db(bd.ConexionPersistente())
        , m_dialecto(data::SqlDialect::forDatabase(m_db))
        , m_bd(bd)
        , m_plan(plan)
    { }

    // Table and column names cannot be bound as parameters, so they enter the SQL text through
    // this quoting.
    QString q(const QString &nombre) const { return m_dialecto.quoteIdentifier(nombre); }

    FilaReparto leer(qint64 idano, qint32 escenario)
    {
        QSqlQuery query(m_db);
        // Duplicate rows for a year and scenario are allowed for: sorting by key and taking the
        // first result picks the same row each time.
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ? ORDER BY %4")
                                .arg(q(m_plan.tabla), q(QStringLiteral("idano")),
                                     q(QStringLiteral("escenario")), q(m_plan.clave));
        if (!query.prepare(sql))
            throw falloSql(query);
        query.addBindValue(idano);
        query.addBindValue(escenario);
        if (!query.exec())
            throw falloSql(query);
        FilaReparto fila;
        // Finding no row is a normal outcome, reported through hay; only a failing prepare or exec
        // throws. The record is a copy and remains usable after the query is gone.
        if (query.next()) {
            fila.registro = query.record();
            fila.hay = true;
        }
        return fila;
    }

    // Appends a row of the columns and values given; its key first.
    qint64 anadir(QStringList columnas, QVariantList valores)
    {
        // A key of 0 means none could be obtained, and it is refused before any SQL runs.
        const qint64 clave = m_bd.DameKey();
        if (clave == 0)
            throw common::VbError(-2147467259, QStringLiteral("No se pudo obtener una clave nueva"));
        // Both lists are the function's own copies. Prepending to each keeps column and value at
        // the same position, which the positional binding below relies on.
        columnas.prepend(m_plan.clave);
        valores.prepend(clave);
        QStringList citadas;
        QStringList marcas;
        for (const QString &c : columnas) {
            citadas << q(c);
            marcas << QStringLiteral("?");
        }
        QSqlQuery query(m_db);
        if (!query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(q(m_plan.tabla), citadas.join(QStringLiteral(", ")),
                                    marcas.join(QStringLiteral(", ")))))
            throw falloSql(query);
        for (const QVariant &v : valores)
            query.addBindValue(v);
        if (!query.exec())
            throw falloSql(query);
        return clave;
    }

    void actualizar(const QVariant &clave, const QStringList &columnas, const QVariantList &valores)
    {
        // The column list must not be empty and must match the values one to one, since the
        // placeholders are filled by position.
        QStringList asignaciones;
        for (const QString &c : columnas)
            asignaciones << q(c) + QStringLiteral(" = ?");
        QSqlQuery query(m_db);
        if (!query.prepare(
                QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                    .arg(q(m_plan.tabla), asignaciones.join(QStringLiteral(", ")), q(m_plan.clave))))
            throw falloSql(query);
        for (const QVariant &v : valores)
            query.addBindValue(v);
        // Bound last because the WHERE placeholder follows those of the SET list.
        query.addBindValue(clave);
        if (!query.exec())
            throw falloSql(query);
    }

private:
    // Declared before m_dialecto because the dialect is chosen from this connection, and members
    // are initialized in declaration order.
    QSqlDatabase m_db;
    const data::SqlDialect &m_dialecto;
    data::OConexionBasedatos &m_bd;
    const PlanPuntoMuerto &m_plan;
};

// The year slot of the store that a selector opens: 1 to 5 are four years
// back to the current year; anything else opens none.
int ranuraDe(qint16 tablavariables)
{
    // Selector 5 gives slot 0, the current year, and selector 1 gives slot 4; 0 or 6 gives -1.
    return tablavariables >= 1 && tablavariables <= 5 ? 5 - tablavariables : -1;
}

const QStringList &columnasEtiquetas()
{
    // The order must match the label array in GuardarVariables, which picks the column by index.
    static const QStringList c { QStringLiteral("labelct"), QStringLiteral("labelcv"),
                                 QStringLiteral("labelbeneficio"), QStringLiteral("labelprevision") };
    return c;
}

} // namespace

QString Corvanevalorespuntomuertobase::textoPosicion(const XelLabel &label)
{
    // Where the locale writes a decimal comma, x 1.5 and y 3 give 1,5@3, so the separator stays
    // distinct from the decimal mark.
    return common::CStr(QVariant::fromValue(label.x())) + QLatin1Char('@')
        + common::CStr(QVariant::fromValue(label.y()));
}

// Finds or creates the split row, reads amounts and sales from the report variables, takes shares
// and forecast sales from the row, then recalculates and signals. Errors are shown here and not
// passed on, so a caller learns of success only through VariablesCargadas.
void Corvanevalorespuntomuertobase::CargarVariables(qint64 &idano, qint64 &idEmpresa,
                                                    qint32 &numeroDiasPeriodo, qint32 &escenario,
                                                    qint16 &Tablavariables)
{
    const PlanPuntoMuerto &p = *m_plan;
    try {
        // Selector 0 follows the scenario and is written back to the caller: scenario 3 becomes
        // selector 3, which opens slot 2.
        if (Tablavariables == 0)
            Tablavariables = qint16(escenario);
        // Set before anything can fail, so after an error the object already carries the new
        // identifiers together with earlier amounts.
        NumeroDiasPeriodo = numeroDiasPeriodo;
        Idano = idano;
        idempresa = idEmpresa;
        Escenario = escenario;

        Reparto reparto(programa(m_entorno), p);
        FilaReparto fila = reparto.leer(Idano, Escenario);
        bool creadaDesdeActual = false;
        if (!fila.hay) {
            QStringList columnas { QStringLiteral("idano") };
            QVariantList valores { Idano };
            // Scenario 1 starts from the plan's shares. Any other scenario starts from the shares
            // and forecast sales now held in memory, that is, from whatever was loaded or edited
            // before this call.
            const bool inicial = Escenario == 1;
            for (int i = 0; i < Partidas; ++i) {
                columnas << p.columnas[i];
                valores << (inicial ? p.repartoInicial[i] : compartido[i]);
            }
            columnas << QStringLiteral("ventasfuturas") << QStringLiteral("escenario")
                     << QStringLiteral("baiiescenario") << QStringLiteral("margen")
                     << QStringLiteral("eliminado") << QStringLiteral("guardado");
            valores << (inicial ? 0.0 : PrevisionVentas) << Escenario << 0.0 << 0.0 << bandera(false)
                    << bandera(false);
            reparto.anadir(columnas, valores);
            // Remembered rather than signalled at once, because NuevoEscenario has to wait until
            // the new row is loaded and calculated.
            creadaDesdeActual = !inicial;
            // Read back so that new and existing rows go through the same loading code below.
            fila = reparto.leer(Idano, Escenario);
            if (!fila.hay)
                throw common::VbError(-2147467259, QStringLiteral("No se encuentra la fila añadida"));
        }

        // The report variables of the year the selector names.
        common::ReportVariableStore *almacen = m_entorno.variables;
        // Owns the opened table until the function ends; rst below only refers to it.
        std::unique_ptr<common::ReportVariableTable> tabla;
        // With no slot, tabla stays null and the reads go to the closed table. With a slot, a
        // missing store or a failed open ends the load.
        const int ranura = ranuraDe(Tablavariables);
        if (ranura >= 0) {
            if (!almacen)
                throw common::VbError(91, QStringLiteral("No hay tablas de variables"));
            QString error;
            tabla = almacen->open(ranura, &error);
            if (!tabla)
                throw common::VbError(-2147467259, error);
        }
        TablaCerrada cerrada;
        common::ReportVariableTable &rst
            = tabla ? *tabla : static_cast<common::ReportVariableTable &>(cerrada);
        common::MessageService &mensajes = servicio(m_entorno);
        const auto leer = [&](const QString &nombre) {
            // DevolverVariable gets a local copy of the name, which keeps the shared plan's text
            // out of its reach. An empty or invalid result counts as 0.
            QString n = nombre;
            const QVariant valor = common::CorvaneModule::DevolverVariable(n, rst, &mensajes);
            return common::isEmptyValue(valor) || !valor.isValid() ? 0.0 : common::CDbl(valor);
        };
        for (int i : p.ordenLectura) {
            const double valor = leer(p.variables[i]);
            // For marked items a reading of -500 stays -500, while 500 becomes 0.
            importe[i]
                = p.soloNegativo[i] ? common::CDbl(common::Xel::SiesNegativo_poner_valor(valor, 0.0)) : valor;
        }
        // A plan without this variable leaves ResultadosFinancieros at its earlier value.
        if (!p.variableFinanciero.isEmpty())
            ResultadosFinancieros = leer(p.variableFinanciero);
        ventas = leer(p.variableVentas);

        const QSqlRecord &r = fila.registro;
        Guardado = leerBandera(r.value(QStringLiteral("guardado")));
        BaiiEscenario = common::roundHalfEven(leerDoble(r.value(QStringLiteral("baiiescenario"))), 2);
        for (int i = 0; i < Partidas; ++i)
            compartido[i] = leerDoble(r.value(p.columnas[i]));
        const double futuras = leerDoble(r.value(QStringLiteral("ventasfuturas")));
        // A stored 0 means no forecast has been entered. Taking the current sales makes the growth
        // figure 100, so the variable parts are carried over unchanged.
        PrevisionVentas = futuras == 0.0 ? ventas : futuras;
        Eliminado = leerBandera(r.value(QStringLiteral("eliminado")));
        const QVariant escenarioFila = r.value(QStringLiteral("escenario"));
        Escenario = common::isNullValue(escenarioFila) ? 0 : escenarioFila.toInt();

        CargarEtiquetas(r);
        // Needs the amounts, shares and both sales figures set above. It comes before the signal
        // so that listeners find the finished results.
        CalcularVariables();
        Q_EMIT VariablesCargadas(Idano, idempresa);
        if (creadaDesdeActual)
            Q_EMIT NuevoEscenario();
    } catch (...) {
        common::showErrorWithPrefix(servicio(m_entorno), u"Error en CargarVaraibles: ",
                                    common::currentErrorDescription());
    }
}

// Writes shares, forecast and moved labels to the row of the given year and the object's current
// scenario, creating that row if needed.
void Corvanevalorespuntomuertobase::GuardarVariables(qint64 &idano, qint64 &idEmpresa)
{
    const PlanPuntoMuerto &p = *m_plan;
    try {
        // Zero arguments are replaced by the object's own identifiers and so returned to the
        // caller; the object's Idano itself is not changed.
        if (idano == 0)
            idano = Idano;
        if (idEmpresa == 0)
            idEmpresa = idempresa;
        Reparto reparto(programa(m_entorno), p);
        FilaReparto fila = reparto.leer(idano, Escenario);
        if (!fila.hay) {
            QStringList columnas { QStringLiteral("idano") };
            QVariantList valores { idano };
            for (int i = 0; i < Partidas; ++i) {
                columnas << p.columnas[i];
                // These shares last only until the update below writes the current ones. What
                // remains from the insert are columns the update leaves out, such as pyg12 and the
                // labels.
                valores << p.repartoGuardar[i];
            }
            if (p.columnaPyg12) {
                columnas << QStringLiteral("pyg12");
                valores << 0.0;
            }
            columnas << QStringLiteral("ventasfuturas") << QStringLiteral("escenario")
                     << QStringLiteral("baiiescenario") << QStringLiteral("margen") << QStringLiteral("pm")
                     << QStringLiteral("eliminado") << QStringLiteral("guardado") << columnasEtiquetas();
            // Eleven values for the eleven columns just added, the last four being the label
            // texts; the two lists must change together.
            valores << 0.0 << Escenario << 0.0 << 0.0 << 0.0 << bandera(false) << bandera(false) << QString()
                    << QString() << QString() << QString();
            reparto.anadir(columnas, valores);
            fila = reparto.leer(idano, Escenario);
            // Ends quietly here, whereas the same situation in CargarVariables raises an error.
            if (!fila.hay)
                return;
        }
        QStringList columnas;
        QVariantList valores;
        for (int i = 0; i < Partidas; ++i) {
            columnas << p.columnas[i];
            valores << compartido[i];
        }
        columnas << QStringLiteral("ventasfuturas") << QStringLiteral("escenario")
                 << QStringLiteral("eliminado") << QStringLiteral("baiiescenario") << QStringLiteral("margen")
                 << QStringLiteral("pm") << QStringLiteral("guardado");
        // The margin is stored in the plan's own unit, 40 or 0.4 for the same case. The row is
        // marked as saved, while the Guardado member follows only at the next load.
        valores << PrevisionVentas << Escenario << bandera(Eliminado)
                << common::roundHalfEven(BaiiEscenario, 2) << m_previsionMargen << PrevisionPuntoMuerto
                << bandera(true);
        const XelLabel *etiquetas[]
            = { LabelCT.get(), LabelCV.get(), LabelBeneficio.get(), LabelPrevision.get() };
        for (int i = 0; i < 4; ++i) {
            // Labels do not exist before Inicializar, hence the null test. An unmoved label adds
            // no column, so its stored position is preserved.
            if (etiquetas[i] && etiquetas[i]->ModificadaPosicion) {
                columnas << columnasEtiquetas().at(i);
                valores << textoPosicion(*etiquetas[i]);
            }
        }
        // Updates by the key of the row just read, so duplicates for the same year and scenario
        // stay untouched.
        reparto.actualizar(fila.registro.value(p.clave), columnas, valores);
    } catch (const std::exception &) {
        // Ends silently.
    }
}

void Corvanevalorespuntomuertobase::GuardarGraficoPM(qint64 &idano, qint64 &idEmpresa,
                                                     qint32 &numeroDiasPeriodo, qint32 &escenario,
                                                     qint16 &Tablavariables)
{
    try {
        Idano = idano;
        idempresa = idEmpresa;
        NumeroDiasPeriodo = numeroDiasPeriodo;
        Escenario = escenario;
        // Passes the object's own members, so the caller's identifiers are not altered; only
        // Tablavariables can be written back. CargarVariables handles its own errors and returns
        // normally, so drawing goes ahead even after a failed load.
        CargarVariables(Idano, idempresa, NumeroDiasPeriodo, Escenario, Tablavariables);
        DibujarPuntoMuerto();
        // VD stays null until a surface is bound, which Inicializar does.
        if (!VD)
            throw common::VbError(91, QStringLiteral("No hay superficie de dibujo"));
        if (!m_entorno.objetoPrograma)
            throw common::VbError(91, QStringLiteral("No hay objeto del programa"));
        const QString ruta = common::breakEvenPicturePath(*m_entorno.objetoPrograma, Escenario);
        // Creates missing parent folders too, and succeeds if the folder is already there.
        if (!QDir().mkpath(QFileInfo(ruta).absolutePath()))
            throw common::VbError(
                75, QStringLiteral("No se pudo crear la carpeta %1").arg(QFileInfo(ruta).absolutePath()));
        const common::DrawingPainter *pintor = common::drawingPainter();
        if (!pintor)
            throw common::VbError(91, QStringLiteral("No hay ningún medio para guardar el gráfico"));
        QString error;
        if (!pintor->writePng(*VD, ruta, PuntosPorPulgada, &error))
            throw common::VbError(75, error);
    } catch (...) {
        // Catches everything thrown above, including the checks for surface, program object and
        // painter, and shows it with this method's prefix.
        common::showErrorWithPrefix(servicio(m_entorno), u"Error en GuardarGraficoPM: ",
                                    common::currentErrorDescription());
    }
}

} // namespace breakeven
