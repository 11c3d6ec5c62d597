/*
 * Builds the calculation object and fills it with the two entered years of a model. The public
 * CargarDatos only turns callers away while a run is held; the private cargarDatos does the
 * loading inside an error trap. It loads the policies first, then reads each year's contablebpgc
 * row into a balance sheet and an account. The statements are added in year order, which makes N-1
 * position 1 and N position 2, the places the projection reads them from.
 */
#include "strategic/engine/cdatos.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "strategic/engine/cdatos_p.h"
#include "strategic/engine/filanueva_p.h"
#include "strategic/engine/runguard.h"

namespace strategic {

namespace {

// The entered row of a model and calendar year, the one with the smallest
// key when there are several.
bool abrirAno(data::Recordset &rs, const QSqlDatabase &db, qint64 idano, qint32 ano)
{
    const data::SqlDialect &d = data::SqlDialect::forDatabase(db);
    return rs.open(
        db,
        QStringLiteral("SELECT * FROM contablebpgc WHERE idano = ? AND ano = ? ORDER BY idcontablebpgc")
            + d.limitClause(1),
        { idano, ano });
}

void abrirAnoOFallar(data::Recordset &rs, const QSqlDatabase &db, qint64 idano, qint32 ano)
{
    // Finding no row counts as success here, so callers must test for an empty result themselves;
    // only a query that cannot be opened throws.
    if (!abrirAno(rs, db, idano, ano))
        throw common::VbError(-2147467259, rs.lastErrorText());
}

// The model of the current row: Null is an "invalid use of Null".
qint64 modeloDeFila(const data::Recordset &rs)
{
    const QVariant v = rs.value(u"idano");
    // Without this test a Null would convert to 0 and pass as a model number.
    if (common::isNullValue(v))
        throw common::VbError::invalidUseOfNull();
    return v.toLongLong();
}

} // namespace

// Members are initialised in the order the class declares them, so m_entradas must stay declared
// before m_mensajes, and both before the policies that take them. The parameter has been moved
// from by then, hence the reads from m_entradas.
CDatos::CDatos(Entradas entradas)
    : m_entradas(std::move(entradas))
    , m_mensajes(m_entradas.mensajes)
    , Politicas_Estrategicas(m_entradas.empresa, m_mensajes, m_entradas.carpetaInstalacion)
    , LabelMoneda(QStringLiteral("{value|2.,} ") + m_entradas.simboloMoneda)
    , LabelPorcentaje(QStringLiteral("{value|2.,} %"))
{
    for (int i = 1; i <= 5; ++i)
        Analisis_PM.Add(std::make_shared<C_AnalisisPM>(), QStringLiteral("Año %1").arg(i));
}

// Defined here because the unique_ptr members point to structs the header only declares, and
// deleting them needs the full definitions.
CDatos::~CDatos() = default;

void CDatos::CargarDatos(qint64 Idano, qint64 idempresa1, const QDate &FechaInicio_Ano_N, bool MostrarError)
{
    Q_UNUSED(MostrarError);
    if (RunGuard::held()) {
        common::MessageRequest aviso;
        aviso.icon = common::MessageIcon::Exclamation;
        aviso.text = QStringLiteral("Ya hay un cálculo en curso. Espere a que termine.");
        m_mensajes.message(aviso);
        return;
    }
    cargarDatos(Idano, idempresa1, FechaInicio_Ano_N);
}

void CDatos::cargarDatos(qint64 Idano1, qint64 idempresa1, const QDate &FechaInicio_Ano_N)
{
    common::trappedWithPrefix(
        m_mensajes, u"Error en CargarDatos CDATOS: ",
        [&] {
            Idano = Idano1;
            // The date's year is the one loaded as N-1: a date in 2020 reads row 2020 as N-1 and,
            // after the increment, row 2021 as N.
            qint32 ano = FechaInicio_Ano_N.year();
            desde = FechaInicio_Ano_N;
            CargarPoliticasEstrategicas(Idano, ano);
            idempresa = idempresa1;

            data::OConexionBasedatos &empresa = m_entradas.empresa;
            const QSqlDatabase db = empresa.ConexionPersistente();
            c_estados_financieros &ef = Estados_Financieros;

            // Year N-1: without its row the read of its model ends the load.
            data::Recordset rs;
            abrirAnoOFallar(rs, db, Idano, ano);
            // Emptied only once the row's query has opened, so a failed query leaves the old
            // statements in place. Nothing is rolled back after this point.
            ef.CFIs.Clear();
            ef.Balances.Clear();
            auto balance = std::make_shared<statements::C_Balance_Situacion>();
            balance->Cargar_Datos(rs, Idano, m_mensajes);
            ef.Balances.Add(balance, QStringLiteral("Año N-1"));
            const qint64 idanoFila = modeloDeFila(rs);
            auto pyg = std::make_shared<statements::C_PYG>(m_mensajes);
            pyg->Cargar_Datos(rs, idanoFila, ano, empresa, m_mensajes);
            ef.pygs.Clear();
            ef.pygs.Add(pyg, QStringLiteral("Año N-1"));
            rs.close();

            // Year N, its row added when missing.
            ++ano;
            abrirAnoOFallar(rs, db, Idano, ano);
            // The new row holds just its key and the three values given, and the open recordset
            // predates it, so the query is repeated to read it.
            if (empresa.EsTablaVacia(rs)) {
                detail::insertarFilaNueva(empresa, db, QStringLiteral("contablebpgc"),
                                          QStringLiteral("idcontablebpgc"),
                                          { { QStringLiteral("idano"), Idano },
                                            { QStringLiteral("idempresa"), idempresa },
                                            { QStringLiteral("ano"), ano } });
                abrirAnoOFallar(rs, db, Idano, ano);
            }
            balance = std::make_shared<statements::C_Balance_Situacion>();
            balance->Cargar_Datos(rs, Idano, m_mensajes);
            ef.Balances.Add(balance, QStringLiteral("Año N"));
            const qint64 idanoFilaN = modeloDeFila(rs);
            pyg = std::make_shared<statements::C_PYG>(m_mensajes);
            pyg->Cargar_Datos(rs, idanoFilaN, ano, empresa, m_mensajes);
            ef.pygs.Add(pyg, QStringLiteral("Año N"));
        },
        common::MessageIcon::Exclamation);
}

void CDatos::CargarPoliticasEstrategicas(qint64 Idano1, qint32 ano_N)
{
    // The policies report their own errors with the same text; this trap
    // catches what their trap cannot.
    common::trappedWithPrefix(m_mensajes, u"Error en CargarPoliticasEstrategicas: ",
                              [&] { Politicas_Estrategicas.CargarPoliticasEstrategicas(Idano1, ano_N); });
}

} // namespace strategic
