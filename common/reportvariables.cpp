/*
 * Moves report values between callers and a variable table, and turns figures into display text.
 * The row's format code, not the type of the value, decides whether a read takes the text or the
 * number field, and it steers writes too. Saving and reading run inside a trap that shows a
 * failure with its prefix, the reads then giving Empty; DevolverFormato catches its own. The table
 * does the storing, while the store supplies the program and the flags that alter a save.
 */
#include "common/reportvariables.h"

#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "common/vbformat.h"
#include "common/xel.h"

namespace common {

QString ReportVariableStore::tableName(int slot)
{
    if (slot == 0)
        return QStringLiteral("variables");
    if (slot > 0 && slot < Slots)
        return QStringLiteral("variablesn_") + QString::number(slot);
    return QString();
}

QString ReportVariableStore::noSuchSlotText(int slot)
{
    return QStringLiteral("No hay tabla de variables para el año ") + QString::number(slot);
}

QString ReportVariableStore::missingRowText(const QString &nombre, const QString &table)
{
    return QStringLiteral("La variable ") + nombre + QStringLiteral(" no está en la tabla ") + table;
}

namespace CorvaneModule {

namespace {

constexpr QStringView PrefijoGuardar = u"Error al guardar variables :";
constexpr QStringView PrefijoDevolver = u"Error en DevolverVariable: ";

MessageService &servicioDe(MessageService *mensajes)
{
    // The current service is looked up at each call, so one must exist whenever the caller passes
    // null.
    return mensajes ? *mensajes : *messages();
}

void avisar(MessageService &mensajes, const QString &texto)
{
    MessageRequest request;
    request.icon = MessageIcon::Exclamation;
    request.text = texto;
    mensajes.message(request);
}

// Steps 1 to 3 of the reads: the empty table, `nombre` upper-cased, the
// missing name, each with its warning.
std::optional<ReportVariableRow> filaLeida(QString &nombre, ReportVariableTable &rst,
                                           MessageService &mensajes)
{
    if (rst.isEmpty()) {
        avisar(mensajes, QStringLiteral("La tabla de variables está vacía"));
        return std::nullopt;
    }
    // Done after the empty-table check, so an empty table leaves the caller's spelling as it was.
    nombre = nombre.toUpper();
    std::optional<ReportVariableRow> fila = rst.find(nombre);
    if (!fila)
        avisar(mensajes,
               QStringLiteral("Variable ") + nombre
                   + QStringLiteral(" no encontrada en la tabla de variables "));
    return fila;
}

// A text-kept code: "T" a text, "E" a whole count kept as its digits.
bool guardaTexto(const QString &formato)
{
    // The comparison is exact; any other code, an unknown one included, counts as a number.
    return formato == u"T" || formato == u"E";
}

} // namespace

} // namespace CorvaneModule

// Codes match in upper case only, so a caller with "m6" must upper-case it first, as
// DevolverFormato does.
QString patronFormato(QStringView formato)
{
    // The negative sections carry the minus sign joined to the figure.
    if (formato == u"%" || formato == u"M")
        return QStringLiteral("###,###,##0.00;\u2212###,###,##0.00");
    if (formato == u"D")
        return QStringLiteral("###,###,##0.0;\u2212###,###,##0.0");
    if (formato == u"M6")
        return QStringLiteral("###,###,##0.0000;\u2212###,###,##0.0000");
    if (formato == u"E")
        return QStringLiteral("###,###,##0;\u2212###,###,##0");
    return QString();
}

QString textoConFormato(double valor, QStringView formato)
{
    const QString patron = patronFormato(formato);
    return patron.isEmpty() ? QString() : Format(valor, patron);
}

QString textoLegible(QString texto)
{
    texto.replace(QChar(0x2212), u'-');
    texto.replace(QChar(0x00A0), u' ');
    // Removed rather than replaced by a blank, which would split a figure in two.
    texto.remove(QChar(0x2060));
    return texto;
}

namespace CorvaneModule {

void GuardarVariable(ReportVariableStore &store, QString &nombre, QVariant &valor, ReportVariableTable &rst,
                     bool &err, MessageService *mensajes)
{
    MessageService &servicio = servicioDe(mensajes);
    trappedWithPrefix(servicio, PrefijoGuardar, [&] {
        // A local copy: unlike the reads, a save leaves the caller's nombre alone.
        const QString buscado = nombre.toUpper();
        const std::optional<ReportVariableRow> fila = rst.find(buscado);
        // Comes before the missing-row check, so the caller's Null turns into 0 even when nothing
        // is saved. In a text row it is stored as "0".
        if (isNullValue(valor))
            valor = QVariant(0);
        if (!fila) {
            if (store.MostrarVariablesNoEncontradas) {
                MessageRequest pregunta;
                pregunta.icon = MessageIcon::Exclamation;
                pregunta.buttons = MessageButtons::YesNo;
                pregunta.text
                    = QStringLiteral("Variable no encontrada: ") + buscado
                    + QStringLiteral(
                          ". ¿Seguir mostrando mensajes de error, para cada variable no encontrada?");
                // Any answer but Yes clears the flag on the store, which silences later missing
                // names in all its tables, not just this one.
                store.MostrarVariablesNoEncontradas = servicio.message(pregunta) == MessageAnswer::Yes;
            }
            return;
        }
        // Each branch below fills exactly one of the two, and that choice tells write which field
        // to change.
        std::optional<Currency> numero;
        std::optional<QString> texto;
        if (guardaTexto(fila->formato)) {
            texto = CStr(valor);
        } else if (IsNumeric(valor)) {
            // The product is taken as a double before narrowing to four decimals: 0.123456 is
            // stored as 12.3456, where rounding first would give 12.35.
            numero = fila->formato == u"%" && store.BPGC ? Currency(CDbl(valor) * 100.0) : CCur(valor);
        } else if (store.program() == ProgramId::Halvex) {
            // The text goes to valortexto although the row has a number format. DevolverVariable
            // goes by the format and still returns valor.
            texto = CStr(valor);
        } else {
            // In the other programs a value that is not numeric is saved as zero, without a
            // warning.
            numero = Currency();
        }
        QString error;
        // Uses the stored spelling from the row found, not the upper-cased one. A refusal is shown
        // and skips the event processing below.
        if (!rst.write(fila->nombre, numero, texto, err, &error)) {
            showErrorWithPrefix(servicio, PrefijoGuardar, error);
            return;
        }
        if (store.ProcesarEventosAlGuardar)
            Xel::ProcesarEventos();
    });
}

QVariant DevolverVariable(QString &nombre, ReportVariableTable &rst, MessageService *mensajes)
{
    MessageService &servicio = servicioDe(mensajes);
    return trappedWithPrefix(servicio, PrefijoDevolver, emptyValue(), [&]() -> QVariant {
        const std::optional<ReportVariableRow> fila = filaLeida(nombre, rst, servicio);
        if (!fila)
            return emptyValue();
        // A null text reads as the number 0, while an empty but non-null one comes back as text.
        if (guardaTexto(fila->formato))
            return fila->valortexto.isNull() ? QVariant(0) : QVariant(fila->valortexto);
        // A "%" saved under BPGC is not scaled back: 0.125 went in and 12.5 comes out.
        return QVariant(fila->valor.toDouble());
    });
}

QVariant DevolverErrorVariable(QString &nombre, ReportVariableTable &rst, MessageService *mensajes)
{
    MessageService &servicio = servicioDe(mensajes);
    return trappedWithPrefix(servicio, PrefijoDevolver, emptyValue(), [&]() -> QVariant {
        const std::optional<ReportVariableRow> fila = filaLeida(nombre, rst, servicio);
        if (!fila)
            return emptyValue();
        // An unset flag is reported as Null, not False; Empty is left to mean that no row was
        // read.
        return isNullValue(fila->err) || isEmptyValue(fila->err) ? nullValue() : QVariant(fila->err.toBool());
    });
}

QString DevolverFormato(const QVariant &valor, QString &formato, ProgramId programa, MessageService *mensajes)
{
    formato = formato.toUpper();
    QString texto;
    try {
        const QString patron = patronFormato(formato);
        // Set before the checks that can throw, so after a warning the caller still gets whatever
        // Format returned.
        if (!patron.isEmpty())
            texto = Format(valor, patron);
        if (isNullValue(valor))
            throw VbError::invalidUseOfNull();
        // A text that is no number fails here. Without a pattern a zero is a
        // lone blank, the merge's missing value.
        const bool cero = CDbl(valor) == 0.0;
        // With code "T", 0 gives one blank and 5 gives empty text; with "M", 0 keeps its formatted
        // figure.
        if (patron.isEmpty() && cero)
            texto = QStringLiteral(" ");
    } catch (...) {
        // The two prefixes differ only in the capital F.
        const QStringView prefijo
            = programa == ProgramId::Quintara ? u"Error en DevolverFormato: " : u"Error en Devolverformato: ";
        showErrorWithPrefix(servicioDe(mensajes), prefijo, currentErrorDescription(),
                            MessageIcon::Exclamation);
    }
    return texto;
}

QString CodigoPeriodo(qint32 trimestre)
{
    if (trimestre == 0)
        return QStringLiteral("TI");
    // The digit comes first, so 3 gives "3T"; numbers outside 0 to 4 get empty text and no
    // warning.
    if (trimestre >= 1 && trimestre <= 4)
        return QString::number(trimestre) + u'T';
    return QString();
}

} // namespace CorvaneModule

} // namespace common
