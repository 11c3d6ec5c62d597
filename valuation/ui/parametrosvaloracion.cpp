/*
 * Holds one model's valuation parameters in memory between an anomodelo row and one of the two
 * parameter windows. A fixed table ties each field to its column; leer fills the values from the
 * row, salirDeCampo checks and corrects a field as it is left, and escribir turns the values back
 * into their stored form. CargarDatos and GuardarDatos wrap those two so that a failure becomes a
 * message, and GuardarDatos does nothing until a load has succeeded. Live objects share one list,
 * through which a save makes loaded history panels of the same model reload.
 */
#include "valuation/ui/parametrosvaloracion.h"

#include "common/errortrap.h"
#include "common/textcompare.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/sqlfailure.h"
#include "valuation/engine/oprediccion.h"
#include "valuation/ui/fallo_p.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace valuation {

namespace {

// Texto has to remain the last enumerator: this count sizes m_valores, which is indexed directly
// by Campo.
constexpr int NumeroCampos = int(Campo::Texto) + 1;
constexpr double AnoSinActividad = 2009;

// The constructor adds each object here and the destructor takes it out, so GuardarDatos can reach
// the other live objects. The list doesn't own them.
QList<ParametrosValoracion *> &instancias()
{
    static QList<ParametrosValoracion *> lista;
    return lista;
}

// The position of each entry must equal the value of its Campo, because callers use at(int(campo))
// without comparing the campo member. That is why c5_1 stands before c5_0, as in the enum. A new
// field needs its entry at the same place in both.
const QList<CampoParametro> &todos()
{
    // Indexed by Campo.
    static const QList<CampoParametro> campos = [] {
        auto c = [](Campo campo, const char *control, const char *tag, int ayuda) {
            const QString t = QString::fromLatin1(tag);
            return CampoParametro { campo, QString::fromLatin1(control), t, common::foldCase(t), ayuda };
        };
        return QList<CampoParametro> {
            c(Campo::Objetivo, "Objetivo", "objetivo", 8),
            c(Campo::inicioActividad, "inicioActividad", "inicioactividad", 14),
            c(Campo::EmpresaValoradora, "EmpresaValoradora", "empresavaloradora", 9),
            c(Campo::compradora, "compradora", "empresacompradora", 10),
            c(Campo::T1, "T1", "t", 6),
            c(Campo::T2, "T2", "kd", 7),
            c(Campo::T3, "T3", "pr_superior", 5),
            c(Campo::T4, "T4", "pr_inferior", 4),
            c(Campo::ponderacion, "ponderacion", "MetodoPonderacion", 3),
            c(Campo::T5, "T5", "PorcentajePonderacion", 0),
            c(Campo::T6, "T6", "G", 2),
            c(Campo::T7, "T7", "bonos", 1),
            c(Campo::c5_1, "c5(1)", "activoextrafuncional", 11),
            c(Campo::c5_0, "c5(0)", "inversionesfinancieras", 12),
            c(Campo::c5_2, "c5(2)", "mediosliquidos", 13),
            c(Campo::Texto, "Texto", "descripcion", -1),
        };
    }();
    return campos;
}

// These two fields hold a position in a list, not the stored value, so leer and escribir convert
// them separately.
bool esLista(Campo c)
{
    return c == Campo::Objetivo || c == Campo::ponderacion;
}

// A string of blanks counts as empty, but a number 0 does not: 0 is a value that the checks still
// examine.
bool vacio(const QVariant &v)
{
    return !v.isValid() || common::isNullValue(v)
        || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// A null variant that still carries the type double, so that binding it writes SQL NULL to the
// column.
QVariant nulo()
{
    return QVariant(QMetaType::fromType<double>());
}

AvisoCampo negativo()
{
    return { QStringLiteral("No puede tomar valores negativos"), common::MessageIcon::Exclamation };
}

} // namespace

bool esCampoNumerico(Campo c)
{
    switch (c) {
    case Campo::T1:
    case Campo::T2:
    case Campo::T3:
    case Campo::T4:
    case Campo::T5:
    case Campo::T6:
    case Campo::T7:
    case Campo::c5_0:
    case Campo::c5_1:
    case Campo::c5_2:
        return true;
    default:
        return false;
    }
}

// The order returned sets the order of the SELECT columns and the order in which leer fills the
// fields. Both lists are built once, on first use, and the references stay valid afterwards.
const QList<CampoParametro> &camposParametros(VentanaParametros ventana)
{
    if (ventana == VentanaParametros::Finalidad) {
        // The load order of the purpose window.
        static const QList<CampoParametro> finalidad = [] {
            QList<CampoParametro> l;
            for (Campo c : { Campo::T1, Campo::T2, Campo::T3, Campo::T4, Campo::ponderacion, Campo::Objetivo,
                             Campo::EmpresaValoradora, Campo::compradora, Campo::T5, Campo::T6, Campo::T7,
                             Campo::inicioActividad, Campo::Texto, Campo::c5_0, Campo::c5_1, Campo::c5_2 })
                l << todos().at(int(c));
            return l;
        }();
        return finalidad;
    }
    static const QList<CampoParametro> historico = [] {
        QList<CampoParametro> l;
        for (Campo c : { Campo::T1, Campo::T2, Campo::T3, Campo::T4, Campo::ponderacion, Campo::T5, Campo::T6,
                         Campo::T7, Campo::Texto }) {
            // Works on a copy, so clearing the help icon for the history panel leaves the shared
            // table as it is for the purpose window.
            CampoParametro p = todos().at(int(c));
            p.ayuda = -1;
            l << p;
        }
        return l;
    }();
    return historico;
}

const CampoParametro &campoParametro(Campo campo)
{
    return todos().at(int(campo));
}

QString columnaDeTag(const QString &tag)
{
    const QString f = common::foldCase(tag.trimmed());
    for (const CampoParametro &p : todos()) {
        if (p.columna == f)
            return p.columna;
    }
    return QString();
}

// The order is part of the stored data: the row keeps position + 1, so "Último Año", at position
// 1, is stored as 2. Reordering the list would change the meaning of saved rows.
const QStringList &metodosPonderacion()
{
    static const QStringList l { QStringLiteral("Primer Año"), QStringLiteral("Último Año"),
                                 QStringLiteral("Sin Ponderar") };
    return l;
}

// Stored by position without an offset, unlike the weighting methods: "Venta de la Empresa" is 2
// both here and in the row. compradoraVisible also relies on position 1 being the purchase.
const QStringList &objetivosInforme()
{
    static const QStringList l { QStringLiteral("Valoración de la Empresa"),
                                 QStringLiteral("Compra de la Empresa"),
                                 QStringLiteral("Venta de la Empresa") };
    return l;
}

bool compradoraVisible(int posicionObjetivo)
{
    return posicionObjetivo == 1;
}

// Shows and stores nothing itself; it returns the notices and the value to keep, and salirDeCampo
// acts on them. Limits are exclusive: 25 passes for T5, while 24.9 gives a notice and becomes 25.
// Fields that are neither numeric nor the starting year come back unchanged.
ComprobacionCampo comprobarCampo(Campo campo, const QVariant &valor, const QVariant &otro)
{
    ComprobacionCampo r;
    r.valor = valor;
    if (campo == Campo::inicioActividad) {
        if (vacio(valor))
            r.valor = QStringLiteral("1905");
        return r;
    }
    if (!esCampoNumerico(campo) || vacio(valor))
        return r;
    const double v = common::CDbl(valor);
    auto cambiar = [&](AvisoCampo aviso, double nuevo) {
        r.avisos << aviso;
        r.valor = nuevo;
    };
    switch (campo) {
    case Campo::T1:
        if (v < 0)
            cambiar(negativo(), 30);
        break;
    case Campo::T2:
        if (v < 0)
            cambiar(negativo(), 3);
        break;
    // The premiums: the pair the wrong way round is said with both figures
    // and kept as typed, to be mended in either box.
    case Campo::T3:
    case Campo::T4: {
        if (v < 0)
            cambiar(negativo(), campo == Campo::T3 ? 10 : 3);
        // The pair is compared after a negative has been replaced: T3 typed as -5 is compared as
        // 10. One departure can therefore give two notices. primasInvertidas takes the lower
        // premium, T4, first.
        const QVariant actual = r.valor;
        const QString porque
            = campo == Campo::T3 ? primasInvertidas(otro, actual) : primasInvertidas(actual, otro);
        if (!porque.isEmpty())
            r.avisos << AvisoCampo { porque, common::MessageIcon::Exclamation };
        break;
    }
    case Campo::T5:
        if (v < 25)
            cambiar({ QStringLiteral("El valor mínimo del % de Ponderación debe ser 25%"),
                      common::MessageIcon::Information },
                    25);
        break;
    case Campo::T6: {
        double actual = v;
        if (actual < -99) {
            cambiar({ QStringLiteral("No puede ser menor de -99%"), common::MessageIcon::Exclamation }, -99);
            // Keeps the zero test below on the corrected figure: -120 becomes -99 and gives one
            // notice, while 0 becomes 1.
            actual = -99;
        }
        if (actual == 0)
            cambiar({ QStringLiteral("No puede ser 0 %"), common::MessageIcon::Exclamation }, 1);
        break;
    }
    case Campo::T7:
        if (v < 0)
            cambiar(negativo(), 3.75);
        break;
    default:
        break;
    }
    return r;
}

// --- ParametrosValoracion ----------------------------------------------------------

ParametrosValoracion::ParametrosValoracion(VentanaParametros ventana, data::OConexionBasedatos &empresa,
                                           common::MessageService &mensajes, QObject *parent)
    : QObject(parent)
    , m_ventana(ventana)
    , m_empresa(empresa)
    , m_mensajes(mensajes)
    , m_reloj([] { return QDate::currentDate(); })
{
    // numeroAnos is still 1 at this point, so a history panel starts with T5 at 0. A length set
    // later is taken into account when leer runs, not by this initial fill.
    for (int i = 0; i < NumeroCampos; ++i)
        m_valores << porDefecto(Campo(i));
    // Before a row loads the year box shows 2009.
    m_valores[int(Campo::inicioActividad)] = QString::number(int(AnoSinActividad));
    instancias().append(this);
}

ParametrosValoracion::~ParametrosValoracion()
{
    instancias().removeAll(this);
}

// leer calls the function when the stored year is 0, so it must not be empty: calling an empty
// std::function throws.
void ParametrosValoracion::setReloj(std::function<QDate()> reloj)
{
    m_reloj = std::move(reloj);
}

QVariant ParametrosValoracion::valor(Campo campo) const
{
    return m_valores.at(int(campo));
}

// Stores the value as given, with no check or conversion, and signals even when it equals the old
// one. Nothing reaches the database until a save.
void ParametrosValoracion::setValor(Campo campo, const QVariant &valor)
{
    m_valores[int(campo)] = valor;
    Q_EMIT valorCambiado(campo);
}

ComprobacionCampo ParametrosValoracion::salirDeCampo(Campo campo)
{
    // The history window's panel applies the weighting rule alone.
    if (m_ventana == VentanaParametros::Historico && campo != Campo::T5)
        return { {}, valor(campo) };
    const QVariant otro = campo == Campo::T3 ? valor(Campo::T4)
        : campo == Campo::T4                 ? valor(Campo::T3)
                                             : QVariant();
    ComprobacionCampo r = comprobarCampo(campo, valor(campo), otro);
    // With T3 at 5 and T4 at 8, leaving T3 gives the notice and leaving T4 finds the same text and
    // drops it. Changing a figure changes the text, so it is said again. A pair in the right order
    // empties m_primasAvisadas, and the same mistake made later is reported anew.
    if (campo == Campo::T3 || campo == Campo::T4) {
        // A pair the wrong way round is said once, not again on leaving the
        // other box untouched.
        const QVariant minima = campo == Campo::T4 ? r.valor : otro;
        const QVariant maxima = campo == Campo::T3 ? r.valor : otro;
        const QString porque = primasInvertidas(minima, maxima);
        if (!porque.isEmpty() && porque == m_primasAvisadas)
            r.avisos.removeAll(AvisoCampo { porque, common::MessageIcon::Exclamation });
        m_primasAvisadas = porque;
    }
    for (const AvisoCampo &a : r.avisos) {
        common::MessageRequest m;
        m.text = a.texto;
        m.icon = a.icono;
        m_mensajes.message(m);
    }
    // The comparison avoids a valorCambiado signal when the check changed nothing. The messages
    // above are shown while the field still holds the typed value.
    if (r.valor != valor(campo))
        setValor(campo, r.valor);
    return r;
}

// Also used by leer for Null columns. The figures for T3, T4 and T6 differ from the ones
// comprobarCampo substitutes: a Null T6 becomes 10, but a typed 0 becomes 1.
QVariant ParametrosValoracion::porDefecto(Campo campo) const
{
    switch (campo) {
    case Campo::Objetivo:
    case Campo::ponderacion:
        return 0;
    case Campo::inicioActividad:
        return QString::number(int(AnoSinActividad));
    case Campo::EmpresaValoradora:
    case Campo::compradora:
    case Campo::Texto:
        return QString();
    // The defaults pass the windows' own checks: the tax rate of its caption,
    // the cost of debt the check falls back to (a 0 % would be flagged by the
    // run), a weighting of 25 % at least.
    case Campo::T1:
        return 30.0;
    case Campo::T2:
        return 3.0;
    case Campo::T5:
        // The weight is shared among the years after the first, with a floor of 25: 4 years give
        // 100 / 3 = 33.33, 6 years give 20, raised to 25, and 1 year gives 0.
        if (m_ventana == VentanaParametros::Historico)
            return numeroAnos > 1 ? std::max(25.0, 100.0 / double(numeroAnos - 1)) : 0.0;
        return 25.0;
    case Campo::T6:
        return 10.0;
    case Campo::T7:
        return 3.75;
    default:
        return 0.0;
    }
}

void ParametrosValoracion::leer(const QSqlDatabase &db)
{
    // Cleared first, so an exception at any later step leaves the object unloaded and GuardarDatos
    // will not write a half-filled set. Slots called directly by valorCambiado during the fill
    // also see DatosCargados as false.
    m_cargados = false;
    const QList<CampoParametro> &campos = camposParametros(m_ventana);
    const data::SqlDialect &d = data::SqlDialect::forDatabase(db);
    QStringList columnas;
    for (const CampoParametro &p : campos)
        columnas << d.quoteIdentifier(p.columna);
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT %1 FROM anomodelo WHERE idano = ?").arg(columnas.join(u", "))))
        falloDatos(q);
    q.addBindValue(IdanoModelo);
    if (!q.exec())
        falloDatos(q);
    if (!q.next())
        falloDatos(QStringLiteral("No existe el modelo %1.").arg(IdanoModelo));
    // All columns are copied out before finish, since the query's values are gone afterwards and
    // the loop may run an UPDATE on the same connection.
    QList<QVariant> leidos;
    for (int i = 0; i < campos.size(); ++i)
        leidos << q.value(i);
    q.finish();

    // The fields fill in order; a value no list position matches stops the
    // load where it stands.
    for (int i = 0; i < campos.size(); ++i) {
        const Campo c = campos.at(i).campo;
        const QVariant v = leidos.at(i);
        const bool nulo = common::isNullValue(v) || !v.isValid();
        if (esLista(c)) {
            const QStringList &lista = c == Campo::ponderacion ? metodosPonderacion() : objetivosInforme();
            // A Null selects position 0. A stored weighting method counts from 1: 2 gives position
            // 1, 0 gives -1, meaning nothing selected, and 4 gives 3, which is past the end and
            // fails.
            int posicion = nulo ? 0 : int(std::lround(common::Val(v.toString())));
            if (c == Campo::ponderacion && !nulo)
                posicion -= 1;
            if (posicion < -1 || posicion >= lista.size())
                falloDatos(
                    c == Campo::ponderacion
                        ? QStringLiteral("El método de ponderación guardado (%1) no es ninguno de la lista.")
                              .arg(v.toString())
                        : QStringLiteral("El objetivo del informe guardado (%1) no es ninguno de la lista.")
                              .arg(v.toString()));
            setValor(c, posicion);
        } else if (c == Campo::inicioActividad) {
            QVariant ano = v;
            if (!nulo && common::Val(v.toString()) == 0) {
                // A year of 0 is the current year, stored at once.
                ano = QString::number(m_reloj().year());
                QSqlQuery u(db);
                if (!u.prepare(QStringLiteral("UPDATE anomodelo SET inicioactividad = ? WHERE idano = ?")))
                    falloDatos(u);
                u.addBindValue(ano);
                u.addBindValue(IdanoModelo);
                if (!u.exec())
                    falloDatos(u);
            }
            // A Null year shows as 2009 and, unlike a stored 0, is not written back here; the next
            // GuardarDatos stores it.
            setValor(c, nulo ? porDefecto(c) : QVariant(ano.toString().trimmed()));
        } else if (esCampoNumerico(c)) {
            QVariant numero = nulo ? porDefecto(c) : QVariant(common::CDbl(v));
            // A one-year period weighs nothing, whatever is stored.
            if (c == Campo::T5 && m_ventana == VentanaParametros::Historico && numeroAnos <= 1)
                numero = 0.0;
            setValor(c, numero);
        } else {
            setValor(c, nulo ? porDefecto(c) : QVariant(v.toString()));
        }
    }
    m_cargados = true;
}

bool ParametrosValoracion::CargarDatos()
{
    m_cargados = false;
    const bool cargado = common::trappedWithPrefix(m_mensajes, TextoErrorCargando, false, [&] {
        leer(conexionAbierta(m_empresa));
        return true;
    });
    // The signal goes out after the trap has returned, so listeners to cargados find the complete
    // set with DatosCargados already true.
    m_cargados = cargado;
    if (m_cargados)
        Q_EMIT cargados();
    return m_cargados;
}

// Column names and values are appended in step, because the placeholders are bound by position,
// with the model's id last. m_cargados is not tested here, so a direct caller has to make sure the
// values were loaded.
void ParametrosValoracion::escribir(const QSqlDatabase &db,
                                    const QList<QPair<QString, QVariant>> &extra) const
{
    const data::SqlDialect &d = data::SqlDialect::forDatabase(db);
    QStringList asignaciones;
    QVariantList valores;
    for (const CampoParametro &p : camposParametros(m_ventana)) {
        const Campo c = p.campo;
        // The history window reads the description, never writes it.
        if (m_ventana == VentanaParametros::Historico && c == Campo::Texto)
            continue;
        // A pair of premiums the wrong way round is not stored: the row keeps
        // the pair it had.
        if ((c == Campo::T3 || c == Campo::T4) && !primasInvertidas(valor(Campo::T4), valor(Campo::T3)).isEmpty())
            continue;
        const QVariant v = valor(c);
        QVariant escrito;
        // Undoes the shift made in leer; with nothing selected, -1 is stored as 0 and loads as -1
        // again.
        if (c == Campo::ponderacion)
            escrito = v.toInt() + 1;
        else if (c == Campo::Objetivo)
            escrito = QString::number(v.toInt());
        else if (c == Campo::inicioActividad)
            escrito = QString::number(qint64(common::Val(v.toString())));
        else if (esCampoNumerico(c))
            escrito = vacio(v) ? nulo() : QVariant(common::CDbl(v));
        else
            escrito = v.toString();
        asignaciones << d.quoteIdentifier(p.columna) + QStringLiteral(" = ?");
        valores << escrito;
    }
    // These names must not repeat a column already written above, or it would stand twice in the
    // SET list.
    for (const auto &[columna, v] : extra) {
        asignaciones << d.quoteIdentifier(columna) + QStringLiteral(" = ?");
        valores << v;
    }
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("UPDATE anomodelo SET %1 WHERE idano = ?").arg(asignaciones.join(u", "))))
        falloDatos(q);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    q.addBindValue(IdanoModelo);
    if (!q.exec())
        falloDatos(q);
}

bool ParametrosValoracion::GuardarDatos()
{
    // True here means that nothing failed, not that a row was stored.
    if (!m_cargados)
        return true;
    // The same test in escribir leaves both premium columns out of the statement; the other fields
    // are still saved.
    if (const QString porque = primasInvertidas(valor(Campo::T4), valor(Campo::T3)); !porque.isEmpty()) {
        common::MessageRequest m;
        m.text = porque + QStringLiteral(" Las primas no se guardan: el modelo conserva las que tenía.");
        m.icon = common::MessageIcon::Exclamation;
        m_mensajes.message(m);
    }
    const bool guardado = common::trappedWithPrefix(m_mensajes, TextoErrorGuardando, false, [&] {
        escribir(conexionAbierta(m_empresa), {});
        return true;
    });
    if (guardado) {
        Q_EMIT guardados(IdanoModelo);
        // Iterates over a copy, so objects created or destroyed during the reloads don't alter the
        // list being walked.
        const QList<ParametrosValoracion *> otros = instancias();
        for (ParametrosValoracion *p : otros) {
            if (p != this)
                p->alGuardarseOtro(IdanoModelo, this);
        }
    }
    return guardado;
}

// The reload replaces everything the panel holds, including edits not yet saved. If it fails, the
// panel is left unloaded.
void ParametrosValoracion::alGuardarseOtro(qint64 idano, ParametrosValoracion *origen)
{
    Q_UNUSED(origen);
    // Only the history panel carries a copy that its next save writes back.
    if (m_ventana != VentanaParametros::Historico || !m_cargados || idano != IdanoModelo)
        return;
    CargarDatos();
}

} // namespace valuation
