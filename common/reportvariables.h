#pragma once

#include "common/currency.h"
#include "common/programcontext.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace common {

class MessageService;

// One row of a report-variable table, as the store keeps it.
struct ReportVariableRow
{
    QString nombre; // as stored, with its at signs
    QString formato; // "%", "M", "D", "M6", "E" (a count kept as text) or "T"
    Currency valor; // four decimal places
    QString valortexto;
    QVariant err; // true, false or Null
    bool rellena = false;
    bool pastel = false;
};

// One open table of one year (the engines' recordset over "variables" or
// "variablesn_1".."variablesn_5"). Names are found without regard to case
// (foldCase), non-ASCII letters included. Handles on the same table of one
// store share one index: a value written through one reads back through any
// other.
class ReportVariableTable
{
public:
    virtual ~ReportVariableTable() = default;

    // 0 for "variables", n for "variablesn_n".
    virtual int slot() const = 0;
    virtual QString tableName() const = 0;
    virtual bool isEmpty() const = 0;

    // The row of that name; none when the table has no such row.
    virtual std::optional<ReportVariableRow> find(const QString &nombre) const = 0;

    // Writes the row of that name: `valor` when given, else `valortexto`;
    // `err` as given and `rellena` true. False with a Spanish description in
    // *error when the row is missing or the database refuses; nothing is
    // written then.
    virtual bool write(const QString &nombre, const std::optional<Currency> &valor,
                       const std::optional<QString> &valortexto, bool err, QString *error)
        = 0;

    // Every row, in name order (folded).
    virtual QList<ReportVariableRow> rows() const = 0;

    // The run's reset: `err` to the writer's mark, `rellena` and `pastel`
    // false, `valor` 0, on every row; with `vaciarTextos` also `valortexto`
    // to the empty text, so a text the run does not write reads empty
    // rather than an earlier model's.
    virtual bool reset(bool err, QString *error, bool vaciarTextos = false) = 0;
};

// The six tables of the local report database of one program. The two
// program-wide flags live on the store, so the procedures read no global.
class ReportVariableStore
{
public:
    static constexpr int Slots = 6;

    explicit ReportVariableStore(ProgramId program)
        : m_program(program)
    { }
    virtual ~ReportVariableStore() = default;

    ProgramId program() const { return m_program; }

    // The table of year slot 0 ("variables") to 5 ("variablesn_5"); null
    // when it cannot be opened (with a Spanish description in *error).
    virtual std::unique_ptr<ReportVariableTable> open(int slot, QString *error = nullptr) = 0;

    // Forgets every loaded index, for a caller that replaced the file.
    virtual void dropIndexes() = 0;

    // The table names, slot 0 to 5 ("variables", "variablesn_1".."variablesn_5");
    // empty text for any other slot.
    static QString tableName(int slot);
    // The descriptions every store gives for a slot outside 0 to 5 and for a
    // name without a row.
    static QString noSuchSlotText(int slot);
    static QString missingRowText(const QString &nombre, const QString &table);

    // While true, a "%" value arrives as a fraction and is stored ×100.
    bool BPGC = false;
    // Whether a write to a missing variable asks the user.
    bool MostrarVariablesNoEncontradas = false;
    // Whether each write lets pending window events run; a caller writing a
    // whole table lets them run between its parts instead.
    bool ProcesarEventosAlGuardar = true;

private:
    ProgramId m_program;
};

// The number pattern of a format code ("%" and "M" two decimals, "D" one,
// "M6" four, "E" none): thousands grouped, a negative with the minus sign
// U+2212 joined to its figure, so no line breaks between them and no blank
// stands before a positive one. Empty for "T" and unknown codes.
QString patronFormato(QStringView formato);
// `valor` in the pattern of `formato`; empty when the code has none. The one
// text of a figure wherever the report shows it.
QString textoConFormato(double valor, QStringView formato);
// A report amount as the number readers take it: the minus sign as "-",
// no-break blanks as blanks, word joiners gone.
QString textoLegible(QString texto);

// The store's procedures, written once over the interface above. Messages
// go to the service given (the current one when null).
namespace CorvaneModule {

// Writes `valor` under `nombre` into `rst`; a Null `valor` becomes 0 in the
// caller's variable. Missing names ask while the store's
// MostrarVariablesNoEncontradas holds. Failures are shown, never thrown.
void GuardarVariable(ReportVariableStore &store, QString &nombre, QVariant &valor, ReportVariableTable &rst,
                     bool &err, MessageService *mensajes = nullptr);

// The value of `nombre` (upper-cased in the caller's variable): its text for
// a "T" row, else its number; 0 for a missing value; Empty with a warning
// when the table is empty or the name has no row.
QVariant DevolverVariable(QString &nombre, ReportVariableTable &rst, MessageService *mensajes = nullptr);

// The row's `err` (True, False or Null), Empty as DevolverVariable.
QVariant DevolverErrorVariable(QString &nombre, ReportVariableTable &rst, MessageService *mensajes = nullptr);

// `valor` in the pattern of `formato` (upper-cased in the caller's
// variable); the failure text names `programa`'s spelling.
QString DevolverFormato(const QVariant &valor, QString &formato, ProgramId programa,
                        MessageService *mensajes = nullptr);

// "TI", "1T".."4T" for 0..4; empty text otherwise.
QString CodigoPeriodo(qint32 trimestre);

} // namespace CorvaneModule

// The engines' writes of a table's values: GuardarVariable on one table of
// one store, the messages to one service, the error flag false unless given.
class EscritorVariables
{
public:
    EscritorVariables(ReportVariableStore &store, ReportVariableTable &tabla, MessageService &mensajes)
        : m_store(store)
        , m_tabla(tabla)
        , m_mensajes(mensajes)
    { }

    void operator()(const QString &nombre, const QVariant &valor, bool err = false)
    {
        QString n = nombre;
        QVariant v = valor;
        bool e = err;
        CorvaneModule::GuardarVariable(m_store, n, v, m_tabla, e, &m_mensajes);
    }
    void moneda(const QString &nombre, Currency valor) { (*this)(nombre, QVariant::fromValue(valor)); }
    void doble(const QString &nombre, double valor) { (*this)(nombre, QVariant(valor)); }
    void simple(const QString &nombre, float valor) { (*this)(nombre, QVariant(valor)); }
    void entero(const QString &nombre, qint32 valor) { (*this)(nombre, QVariant(valor)); }
    void texto(const QString &nombre, const QString &valor) { (*this)(nombre, QVariant(valor)); }

private:
    ReportVariableStore &m_store;
    ReportVariableTable &m_tabla;
    MessageService &m_mensajes;
};

} // namespace common
