/*
 * Builds the text of a valuation report by walking the chosen analyses twice: once for the
 * headings of group 0, once to hand each analysis to its section. Blocks pass through one append
 * helper into the container held by the object, which must be set before a section runs. Each
 * section runs inside its own trap within the driver's trap, so a section that fails loses only
 * its remaining blocks, while a failure in the driver ends the run. The variable reader gives the
 * sections numbers, text, amounts or error flags from the shared variables table.
 */
#include "valuation/report/corvane2008.h"

#include "common/errortrap.h"
#include "common/findings.h"
#include "common/messageservice.h"
#include "common/reportvariables.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "data/recordset.h"

#include <QCoreApplication>


namespace informevaloracion {

namespace {

constexpr QStringView PrefijoError = u"Error en la imposicion del Texto del análisis 2008: ";

// The heading block of group 0 of each analysis that has one.
qint32 encabezado(qint32 idanalisis)
{
    switch (idanalisis) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 4:
        return 3;
    default:
        // Zero cannot mean "no heading" because (0, 0) is a real block, so the driver tests for a
        // result of 0 or more.
        return -1;
    }
}

// A field as a 32-bit whole number; Null, Empty or an empty text is none.
std::optional<qint32> entero(const QVariant &campo)
{
    if (!campo.isValid() || common::isNullValue(campo))
        return std::nullopt;
    if (campo.typeId() == QMetaType::QString && campo.toString().trimmed().isEmpty())
        return std::nullopt;
    // The cast drops the fraction and does not round, so 4.9 becomes 4.
    return static_cast<qint32>(common::CDbl(campo));
}

} // namespace

LectorVariables::LectorVariables(common::ReportVariableTable &variables, common::MessageService *mensajes)
    : m_variables(variables)
    , m_mensajes(mensajes)
{ }

double LectorVariables::numero(QString nombre)
{
    return common::CDbl(common::CorvaneModule::DevolverVariable(nombre, m_variables, m_mensajes));
}

QString LectorVariables::texto(QString nombre)
{
    const QVariant v = common::CorvaneModule::DevolverVariable(nombre, m_variables, m_mensajes);
    if (!v.isValid())
        return QString();
    // A Null thus passes later tests for non-empty text, while an Empty value does not.
    if (common::isNullValue(v))
        return QStringLiteral("0");
    return common::CStr(v);
}

common::Currency LectorVariables::importe(QString nombre)
{
    // Rounding comes before any comparison the caller makes: 0.00004 becomes 0 and equals a zero
    // amount.
    return common::CCur(common::CorvaneModule::DevolverVariable(nombre, m_variables, m_mensajes));
}

bool LectorVariables::error(QString nombre)
{
    const QVariant v = common::CorvaneModule::DevolverErrorVariable(nombre, m_variables, m_mensajes);
    if (!v.isValid() || common::isNullValue(v))
        return false;
    // Testing against zero accepts a True stored as either 1 or -1.
    return common::CDbl(v) != 0;
}

Corvane2008::Corvane2008() = default;

// The service pointers inside are kept and not owned, so both services must outlive this object.
Corvane2008::Corvane2008(Entradas entradas)
    : m_entradas(std::move(entradas))
{ }

Corvane2008::~Corvane2008() = default;

void Corvane2008::setBloques(workspace::BloquesInforme *bloques)
{
    // The pointer stays set after a run, so a section called later on its own appends to the same
    // container, which must still exist.
    m_bloques = bloques;
}

common::MessageService &Corvane2008::mensajes() const
{
    // The fallback is looked up on each call and not cached, so a change of the current service
    // takes effect at once.
    return m_entradas.mensajes ? *m_entradas.mensajes : *common::messages();
}

void Corvane2008::anadir(qint32 idanalisis, qint32 epigrafe)
{
    workspace::AnadirTexto(m_bloques, idanalisis, epigrafe, m_entradas.mensajes);
}

void Corvane2008::aviso(int codigo)
{
    common::Findings &hallazgos = m_entradas.hallazgos ? *m_entradas.hallazgos : *common::findings();
    hallazgos.AñadirError(codigo, QString());
}

void Corvane2008::RedactarInforme(const workspace::ValoresTextoInforme &valores)
{
    // This must come before the first append, since the sections take their target from the member
    // and not from an argument.
    setBloques(valores.bloques);
    common::trappedWithPrefix(mensajes(), PrefijoError, [&] {
        anadir(0, 0);
        anadir(0, 4);
        data::Recordset &elegidos = workspace::analisisElegidos(valores.Analisisdata);
        workspace::moverAnalisis(elegidos, true);
        while (!elegidos.eof()) {
            // A row without an id is skipped in both passes, so it gets neither heading nor
            // section.
            if (const std::optional<qint32> id = entero(elegidos.value(u"idanalisis"))) {
                if (const qint32 e = encabezado(*id); e >= 0)
                    anadir(0, e);
            }
            workspace::moverAnalisis(elegidos, false);
        }
        // The first loop left the cursor at the end; without this restart the second loop would
        // not run at all.
        workspace::moverAnalisis(elegidos, true);
        if (m_entradas.eventosPendientes)
            m_entradas.eventosPendientes();
        else
            QCoreApplication::processEvents();

        // Purpose and period are converted once, after the headings are in. Text that is no number
        // raises here, and the report then keeps its headings but gets no sections.
        const qint16 objetivo = static_cast<qint16>(common::CDbl(QVariant(valores.Objetivo)));
        // Method 3 is the only one treated as unweighted.
        const bool ponderado = valores.MetodoPonderacion != 3;
        const std::optional<qint32> trimestre = entero(valores.trimestre);
        while (!elegidos.eof()) {
            const std::optional<qint32> id = entero(elegidos.value(u"idanalisis"));
            // The rules need the variables table; without it only the fixed
            // sections run.
            common::ReportVariableTable *v = valores.variables;
            if (id) {
                switch (*id) {
                case 1:
                    if (v)
                        Analisis_Objeto_y_Finalidad(objetivo, *v, ponderado);
                    break;
                case 2:
                    Analisis_Metodologia();
                    break;
                case 3:
                    Analisis_Descripcion();
                    break;
                case 4:
                    if (!v)
                        break;
                    // The call order is the order of the blocks in the report. Each phase traps
                    // its own failure, so the later ones still run.
                    Analisis_Fase1(*v);
                    Analisis_Fase11(*v);
                    Analisis_Fase12(*v);
                    Analisis_Fase13(*v);
                    Analisis_Fase14(*v);
                    Analisis_Fase15(*v);
                    Analisis_Fase16(*v, valores.MetodoPonderacion);
                    Analisis_Fase17(*v);
                    Analisis_Fase2(*v, ponderado);
                    Analisis_Fase3(*v);
                    Analisis_Fase4(*v);
                    Analisis_Fase5(*v);
                    Analisis_Fase6(*v);
                    break;
                case 5:
                    if (v)
                        AnalisisCapitalCirculante(*v);
                    break;
                case 6:
                    if (v)
                        AnalisisRatioRentabilidad(*v);
                    break;
                case 7:
                    if (v)
                        AnalisisRatioseconomicos(*v);
                    break;
                case 8:
                    if (v)
                        AnalisisCuentaExplotacion(*v);
                    break;
                case 9:
                    TablaCuentaExplotacion();
                    break;
                case 10:
                    // An absent period does not equal 5, so analyses 10 and 15 are then skipped.
                    if (trimestre == 5)
                        AnalisisdeRotaciones();
                    break;
                case 11:
                    TablaVariablesyRatios(valores.trimestre, valores.TipoActividad);
                    break;
                case 15:
                    if (trimestre == 5) {
                        if (!comercial(valores.TipoActividad))
                            AnalisisFondoManiobraNecesarioIndustrial();
                        else if (v)
                            AnalisisFondoManiobraNecesarioComercial(*v);
                    }
                    break;
                case 23:
                    // No section wraps this append, so a failure here reaches the driver's trap
                    // and ends the run.
                    anadir(23, 1);
                    break;
                default:
                    break;
                }
            }
            // The step stands outside the id test; a row without an id would otherwise hold the
            // loop forever.
            workspace::moverAnalisis(elegidos, false);
        }
    });
}

bool Corvane2008::comercial(const QVariant &TipoActividad)
{
    const std::optional<qint32> tipo = entero(TipoActividad);
    return !tipo || *tipo == 1;
}

void Corvane2008::seccion(QStringView prefijo, const std::function<void()> &cuerpo)
{
    // A return inside the body leaves only that body, which is how the rules end a section early
    // without stopping the driver.
    common::trappedWithPrefix(mensajes(), prefijo, cuerpo);
}

void Corvane2008::Analisis_Metodologia()
{
    seccion(u"Error en Analisis_Metodologia:", [&] { anadir(2, 1); });
}

void Corvane2008::Analisis_Descripcion()
{
    seccion(u"Error en Analisis_Descripcion:", [&] { anadir(3, 1); });
}

void Corvane2008::TablaCuentaExplotacion()
{
    seccion(u"Error en TablaCuentaExplotacion:", [&] { anadir(9, 1); });
}

void Corvane2008::AnalisisdeRotaciones()
{ }

void Corvane2008::TablaVariablesyRatios(const QVariant &trimestre, const QVariant &TipoActividad)
{
    seccion(u"Error en TablaVariablesyRatios:", [&] {
        // Period 2 gives block 3 whatever the activity. Period 5, or none, goes by activity: Null
        // gives block 2, activity 3 gives block 1.
        const std::optional<qint32> t = entero(trimestre);
        if (t && *t < 5)
            anadir(11, 3);
        else
            anadir(11, comercial(TipoActividad) ? 2 : 1);
    });
}

void Corvane2008::AnalisisFondoManiobraNecesarioIndustrial()
{ }

} // namespace informevaloracion
