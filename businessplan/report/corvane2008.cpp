/*
 * Chooses which stored text blocks a business-plan report receives, by testing report variables
 * and appending pairs of group and number to a block list. RedactarInforme hands the stored
 * calculation object to ImponerTextoAnalisis2008, which walks the chosen analyses twice: once for
 * their openings, once to run the rules of each. Blocks land in the order of the calls, so moving
 * a call reorders the report. Failures stop at two levels: a rule procedure swallows its own and
 * the walk goes on, while a failure of the walk itself is shown as a message.
 */
#include "businessplan/report/corvane2008.h"

#include "businessplan/calc/epigrafecmi.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/reportvariables.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "data/recordset.h"

#include <QCoreApplication>
#include <QMetaType>

#include <optional>

namespace informenegocio {

namespace {

// Ends in a colon and a blank because the failure's description follows it directly.
constexpr QStringView PrefijoError = u"Error en la imposición del Texto del análisis 2008: ";

// The text groups of the report.
constexpr qint32 GrupoGeneral = 0;
// A block is found by group and number together, so 11 here and 11 in GrupoRentabilidad are
// different texts.
constexpr qint32 GrupoPlanNegocio = 1;
constexpr qint32 GrupoCMI = 2;
constexpr qint32 GrupoRentabilidad = 3;

// The bank-loan threshold of the financing blocks: a loan of exactly 1 gets
// none of them.
constexpr double UmbralPrestamo = 1.0;

// The report variables as the rules read them, each through the store's
// lookup (a missing name is warned about there and reads 0, empty or
// false). A figure that is not a number is a type mismatch.
class Lector
{
public:
    // Keeps a reference and a pointer without owning either, so a reader must not outlive the
    // table; each rule procedure builds its own on the stack.
    Lector(common::ReportVariableTable &variables, common::MessageService *mensajes)
        : m_variables(variables)
        , m_mensajes(mensajes)
    { }

    // A failed conversion throws, which ends the calling rule procedure through sinMensaje.
    double numero(const char16_t *nombre) { return common::CDbl(leer(nombre)); }

    // A text that was never written (the store's 0) reads empty, as a
    // missing one.
    QString texto(const char16_t *nombre)
    {
        const QVariant v = leer(nombre);
        if (common::isMissingValue(v))
            return QString();
        // Tested before the numeric check so that a stored text "0" comes back as written; only a
        // value of another type equal to 0 counts as never written.
        if (v.typeId() == QMetaType::QString)
            return v.toString();
        return common::CDbl(v) == 0.0 ? QString() : common::CStr(v);
    }

    // A list of years: its text with the blanks at both ends trimmed.
    QString lista(const char16_t *nombre) { return texto(nombre).trimmed(); }

    // Accepts a real boolean, the English or Spanish words in any case with blanks around them, or
    // a number: " Verdadero " is true, 0 is false, 2 is true. Any other text goes to the numeric
    // conversion and fails there.
    bool booleano(const char16_t *nombre)
    {
        const QVariant v = leer(nombre);
        if (common::isMissingValue(v))
            return false;
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        if (v.typeId() == QMetaType::QString) {
            const QString t = v.toString().trimmed().toLower();
            if (t == u"true" || t == u"verdadero")
                return true;
            if (t == u"false" || t == u"falso")
                return false;
        }
        return common::CDbl(v) != 0.0;
    }

private:
    QVariant leer(const char16_t *nombre)
    {
        QString n = QString::fromUtf16(nombre);
        return common::CorvaneModule::DevolverVariable(n, m_variables, m_mensajes);
    }

    common::ReportVariableTable &m_variables;
    common::MessageService *m_mensajes;
};

// Whether a row of the chosen analyses is analysis `id`: a Null or Empty
// field is none; a text that is not a number is a type mismatch.
bool esAnalisis(const QVariant &campo, double id)
{
    // Tested before the conversion, so a row without an id is passed over and never reaches CDbl.
    if (common::isEmptyValue(campo) || common::isNullValue(campo))
        return false;
    return common::CDbl(campo) == id;
}

// Runs one rule procedure: a failure ends it without a message.
template<class F>
void sinMensaje(F &&reglas)
{
    // Catching everything here keeps a bad figure in one analysis from ending the walk: the next
    // row still gets its rules and the report its closing.
    try {
        reglas();
    } catch (...) {
        // What was appended stays.
    }
}

} // namespace

Corvane2008::Corvane2008() = default;

Corvane2008::Corvane2008(Entradas entradas)
    : m_entradas(std::move(entradas))
{ }

Corvane2008::~Corvane2008() = default;

void Corvane2008::setDatos(const businessplan::CDatos *datos)
{
    m_datos = datos;
}

const businessplan::CDatos *Corvane2008::datos() const
{
    return m_datos;
}

// Resolves the service for the walk's own error message; the calls that append blocks pass the
// configured pointer on as it is, null included.
common::MessageService &Corvane2008::mensajes() const
{
    return m_entradas.mensajes ? *m_entradas.mensajes : *common::messages();
}

void Corvane2008::RedactarInforme(const workspace::ValoresTextoInforme &valores)
{
    ImponerTextoAnalisis2008(m_datos, valores);
}

void Corvane2008::ImponerTextoAnalisis2008(const businessplan::CDatos *datos,
                                           const workspace::ValoresTextoInforme &valores)
{
    // The trap covers the whole walk, so a failure in it also skips the closing block, the final
    // rewind and the pending events.
    common::trappedWithPrefix(mensajes(), PrefijoError, [&] {
        workspace::BloquesInforme *bloques = valores.bloques;
        data::Recordset &elegidos = workspace::analisisElegidos(valores.Analisisdata);

        // The openings of every chosen analysis first.
        workspace::moverAnalisis(elegidos, true);
        // With the ids 2 and 1 in the list, this pass appends (0, 1) and (0, 0); the second then
        // adds the group 3 texts before those of group 1.
        while (!elegidos.eof()) {
            const QVariant id = elegidos.value(u"idanalisis");
            if (esAnalisis(id, 1))
                workspace::AnadirTexto(bloques, GrupoGeneral, 0, m_entradas.mensajes);
            else if (esAnalisis(id, 2))
                workspace::AnadirTexto(bloques, GrupoGeneral, 1, m_entradas.mensajes);
            // Must run for every row, whatever its id, or the loop would never reach the end.
            workspace::moverAnalisis(elegidos, false);
        }

        // Then their texts in the order of the list. Without the variables
        // table a rule ends at once, as on any failure of its own.
        workspace::moverAnalisis(elegidos, true);
        while (!elegidos.eof()) {
            // Rows are not checked for duplicates: an id listed twice gets its texts twice.
            const QVariant id = elegidos.value(u"idanalisis");
            if (esAnalisis(id, 1)) {
                if (valores.variables)
                    SeleccionarTextosPlanNegocio(*valores.variables, bloques, datos);
            } else if (esAnalisis(id, 2)) {
                if (valores.variables)
                    SeleccionarTextosRentabilidadSolvencia(*valores.variables, bloques);
            }
            workspace::moverAnalisis(elegidos, false);
        }

        // Appended even when the list is empty or a rule procedure ended early.
        workspace::AnadirTexto(bloques, GrupoGeneral, -1, m_entradas.mensajes);
        // Rewound before the pending events, so whatever they run finds the list on its first row.
        workspace::moverAnalisis(elegidos, true);
        if (m_entradas.eventosPendientes)
            m_entradas.eventosPendientes();
        else
            QCoreApplication::processEvents();
    });
}

void Corvane2008::SeleccionarTextosPlanNegocio(common::ReportVariableTable &variables,
                                               workspace::BloquesInforme *bloques,
                                               const businessplan::CDatos *datos)
{
    sinMensaje([&] {
        Lector lector(variables, m_entradas.mensajes);
        const auto anadir = [&](qint32 epigrafe) {
            workspace::AnadirTexto(bloques, GrupoPlanNegocio, epigrafe, m_entradas.mensajes);
        };
        // These six figures are read before the first block is appended, so a bad one leaves the
        // report without any text of this procedure.
        const double stock = lector.numero(u"@stock_seguridad@");
        const double deudasCorto = lector.numero(u"@NpcIII@");
        const double ventas = lector.numero(u"@ventas_anuales1@");
        const double puntoMuerto = lector.numero(u"@puntomuerto_anual@");
        const double proveedores = lector.numero(u"@PROV_0@");
        const double prestamo = lector.numero(u"@Prestamos@");

        for (const qint32 e : { 1, 2, 3, 4 })
            anadir(e);
        anadir(stock != 0 ? 5 : 6);
        anadir(7);
        anadir(deudasCorto != 0 ? 8 : 9);
        anadir(10);
        // The comparison is exact: sales of 120000 against a break-even of 100000 give 11, and two
        // missing figures, both read as 0, give 12.
        if (ventas > puntoMuerto)
            anadir(11);
        else if (ventas == puntoMuerto)
            anadir(12);
        else
            anadir(13);
        anadir(14);
        anadir(15);

        // Read only now, so a bad value here keeps the blocks up to 15 but loses the rest, the
        // scorecard paragraph included.
        const double autonomia = lector.numero(u"@%grado_autonomia_inicial@");
        // The four tests exclude one another, so at most one block is added. With autonomy 60 and
        // a loan of 3000, supplier credit of 500 gives 16 and none gives 23; with that credit and
        // no loan it is 22.
        if (autonomia < 100 && proveedores != 0 && prestamo > UmbralPrestamo)
            anadir(16);
        if (autonomia < 100 && proveedores != 0 && prestamo < UmbralPrestamo)
            anadir(22);
        if (autonomia < 100 && proveedores == 0 && prestamo > UmbralPrestamo)
            anadir(23);
        if (autonomia == 100)
            anadir(17);
        anadir(19);
        anadir(18);
        SeleccionarTextoCMI(variables, bloques, datos);
    });
}

void Corvane2008::SeleccionarTextoCMI(common::ReportVariableTable &variables, workspace::BloquesInforme *bloques,
                                      const businessplan::CDatos *)
{
    sinMensaje([&] {
        Lector lector(variables, m_entradas.mensajes);
        // Both variables are read before the lookup, so a position that is not a number adds
        // nothing even when the key is valid.
        const QString clave = lector.texto(u"@epi_cmi@");
        const double posicion = lector.numero(u"@posicion@");
        if (const std::optional<qint32> e = businessplan::bloqueEpigrafeCMI(clave, posicion))
            workspace::AnadirTexto(bloques, GrupoCMI, *e, m_entradas.mensajes);
    });
}

void Corvane2008::SeleccionarTextosRentabilidadSolvencia(common::ReportVariableTable &variables,
                                                         workspace::BloquesInforme *bloques)
{
    sinMensaje([&] {
        Lector lector(variables, m_entradas.mensajes);
        const auto anadir = [&](qint32 epigrafe) {
            workspace::AnadirTexto(bloques, GrupoRentabilidad, epigrafe, m_entradas.mensajes);
        };
        const double tasa = lector.numero(u"@%TASA_LIBRE_RIESGO@");
        const double inferior = lector.numero(u"@LIMITE_INFERIOR_RENTABILIDAD@");
        const double superior = lector.numero(u"@LIMITE_SUPERIOR_RENTABILIDAD@");
        const double media = lector.numero(u"@RENTABILIDAD_MEDIA@");
        const bool autoempleo = lector.booleano(u"@autoempleo@");

        for (const qint32 e : { 0, 14, 15, 16, 17 })
            anadir(e);
        // The self-employment paragraphs are 1 to 5, a company's 6 to 10.
        const qint32 base = autoempleo ? 0 : 5;
        // With a rate of 3 and limits of 5 and 10, a mean of 8 adds 4 for self-employment or 9 for
        // a company. A mean of 3 only equals the rate and gives 2 or 7; a mean of -1 gives 1 or 6.
        if (media >= 0 && media > tasa) {
            if (media < inferior)
                anadir(base + 3);
            if (media >= inferior && media <= superior)
                anadir(base + 4);
            if (media > superior)
                anadir(base + 5);
        } else if (media >= 0) {
            anadir(base + 2);
        } else {
            anadir(base + 1);
        }

        const QString tesoreriaNegativa = lector.lista(u"@años_tesoreria_negativa@");
        const QString insolvencia = lector.lista(u"@años_insolvencia@");
        anadir(18);
        // Trimming makes a list of blanks count as no years. Negative cash outranks insufficient
        // cash: when both lists hold years, 13 is added and 12 is not.
        if (tesoreriaNegativa.isEmpty() && insolvencia.isEmpty())
            anadir(11);
        else if (tesoreriaNegativa.isEmpty())
            anadir(12);
        else
            anadir(13);
    });
}

} // namespace informenegocio
