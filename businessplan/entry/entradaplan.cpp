// The wizard's data sources over one model, the new plan row, the plan
// loans, the term rules, the step help and the descriptions.

#include "entradaplan.h"
#include "entradaplan_p.h"

#include "businessplan/entry/otrosgastos.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/programcontext.h"
#include "common/variants.h"
#include "common/vberror.h"
#include "data/modelovigente.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"

#include <QMetaType>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <optional>
#include <utility>

namespace businessplan {

namespace {

// The plan loans are recognised by these exact names in mobe_prestamoshipotecarios. With another
// text here, prestamosQueFaltan would no longer find the loans of existing models, and
// CargarPrestamos would add new ones beside them.
const QString kNombreProveedores = QStringLiteral("Prestamo a Proveedores");
const QString kNombreBancarios = QStringLiteral("Prestamos Bancarios");

bool esTexto(QMetaType tipo)
{
    return tipo.id() == QMetaType::QString || tipo.id() == QMetaType::QChar;
}

// The text columns of a table (lower case). SQLite's driver reports a type
// it does not know (DOUBLE PRECISION among them) as text, so there the
// declared type's affinity decides; a failed read of it leaves its text in
// *error.
QSet<QString> columnasTexto(const QSqlDatabase &db, const QString &tabla, const QSqlRecord &columnas,
                            QString *error)
{
    QSet<QString> textos;
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
    if (dialecto.engine() == data::SqlDialect::Engine::SQLite) {
        // A declared VARCHAR(50) contains CHAR and counts as text, while DOUBLE PRECISION contains
        // none of the three words and is left out. The type is compared in upper case, as it may
        // be declared in either.
        for (const data::SqlDialect::DeclaredColumn &c : dialecto.declaredColumns(db, tabla, error)) {
            const QString tipo = c.type.toUpper();
            if (tipo.contains(u"CHAR") || tipo.contains(u"CLOB") || tipo.contains(u"TEXT"))
                textos.insert(c.name.toLower());
        }
        return textos;
    }
    // On the other engines the field types the driver reports decide. Names go in lower case
    // because crearFilaPlan looks them up that way.
    for (int i = 0; i < columnas.count(); ++i) {
        if (esTexto(columnas.field(i).metaType()))
            textos.insert(columnas.fieldName(i).toLower());
    }
    return textos;
}

// An HTML named or numeric entity at `i` (just after "&"): its length up to
// and with ";", 0 when it is none. *blanco tells whether it stands for a
// blank.
qsizetype entidad(QStringView html, qsizetype i, bool *blanco)
{
    const qsizetype fin = html.indexOf(u';', i);
    // At most ten characters may stand between "&" and ";", so that a bare "&" with a semicolon
    // much further on is not taken for an entity.
    if (fin < 0 || fin - i > 10)
        return 0;
    const QStringView nombre = html.sliced(i, fin - i);
    *blanco = nombre == u"nbsp" || nombre == u"#160" || nombre == u"#xa0" || nombre == u"#32"
        || nombre == u"#x20" || nombre == u"#9" || nombre == u"#10" || nombre == u"#13";
    // For "&nbsp;" `i` points at the "n" and `fin` lies 4 further on, so the answer is 5. The
    // caller adds 1 for the "&" and moves on 6 characters.
    return fin - i + 1;
}

} // namespace

// Tells whether markup shows nothing to a reader, in one pass that answers false at the first
// visible thing. "<p>&nbsp;</p>" is empty, "<p>a</p>" is not, and an empty string is empty too.
// CargarDescripcion relies on it to decide whether the model text replaces what is stored.
bool textoPlanoVacio(const QString &html)
{
    // The head (style sheet, title), scripts and comments are no text; a
    // picture is.
    const QString minusculas = html.toLower();
    // A view of the lowered copy, which has to outlive it. Tag and entity names can then be
    // compared in lower case alone.
    const QStringView h(minusculas);
    qsizetype i = 0;
    while (i < h.size()) {
        const QChar c = h.at(i);
        if (c == u'<') {
            // Comments are tested before tags because they may hold a ">" that would end a tag too
            // early. One that is not closed takes up the rest of the text.
            if (h.sliced(i).startsWith(u"<!--")) {
                const qsizetype fin = h.indexOf(u"-->", i + 4);
                i = fin < 0 ? h.size() : fin + 3;
                continue;
            }
            qsizetype j = i + 1;
            // The name ends at a blank, "/" or ">", so "<br/>" gives "br". A closing tag such as
            // "</p>" gives an empty name, which matches none of the names below and is just
            // skipped.
            while (j < h.size() && h.at(j) != u'>' && !h.at(j).isSpace() && h.at(j) != u'/')
                ++j;
            const QStringView etiqueta = h.sliced(i + 1, j - i - 1);
            if (etiqueta == u"img" || etiqueta == u"hr")
                return false;
            const qsizetype cierre = h.indexOf(u'>', i);
            if (cierre < 0)
                return true; // an unclosed tag holds no text
            i = cierre + 1;
            if (etiqueta == u"head" || etiqueta == u"style" || etiqueta == u"script"
                || etiqueta == u"title") {
                // The content of these elements is passed over whole, up to the ">" of the closing
                // tag; otherwise a style sheet's rules would count as visible text. Without a
                // closing tag nothing visible can follow.
                const QString fin = QStringLiteral("</") + etiqueta.toString();
                const qsizetype f = h.indexOf(fin, i);
                if (f < 0)
                    return true;
                const qsizetype g = h.indexOf(u'>', f);
                i = g < 0 ? h.size() : g + 1;
            }
            continue;
        }
        if (c == u'&') {
            bool blanco = false;
            const qsizetype n = entidad(h, i + 1, &blanco);
            if (n > 0 && blanco) {
                i += 1 + n;
                continue;
            }
            // Another entity, such as "&amp;", or an "&" that begins none is a visible character.
            return false;
        }
        // The non-breaking space and the byte order mark count as blank, like ordinary white
        // space.
        if (!c.isSpace() && c != QChar(0x00a0) && c != QChar(0xfeff))
            return false;
        ++i;
    }
    return true;
}

// The position in FormasCobroPago whose days equal the stored figure, or -1 for Null, for text
// that is not a number, for a figure that is not finite and for one that matches no entry. The
// comparison is exact, with no rounding to the nearest term.
int posicionFormaCobroPago(const QVariant &dias)
{
    if (common::isNullValue(dias))
        return -1;
    bool ok = false;
    const double d = dias.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return -1;
    for (int i = 0; i < int(std::size(FormasCobroPago)); ++i) {
        if (d == FormasCobroPago[i].dias)
            return i;
    }
    return -1;
}

// Lists 0 and 1 form one pair, 2 and 3 the other. These are the same pairs that share a column in
// columnaFormaCobroPago, so the two functions must be changed together. Another number has no
// partner and gives -1.
int listaPareja(int lista)
{
    switch (lista) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
        return 3;
    case 3:
        return 2;
    default:
        return -1;
    }
}

// An empty name stands for an unknown list; formaCobroPago and elegirFormaCobroPago test for it
// before they touch the plan row.
QString columnaFormaCobroPago(int lista)
{
    if (lista == 0 || lista == 1)
        return QStringLiteral("politica_cobros_pagos_clientes");
    if (lista == 2 || lista == 3)
        return QStringLiteral("politica_cobros_pagos_proveedores");
    return {};
}

EntradaPlan::EntradaPlan(Entradas entradas, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Privado>(entradas))
{ }

EntradaPlan::~EntradaPlan() = default;

// Null unless the program database, the report database and the message service are all there, as
// those three are dereferenced here. The help database may be missing: it goes on as a pointer,
// and the step help tests it at each use.
std::unique_ptr<EntradaPlan> EntradaPlan::delPrograma()
{
    common::ProgramContext &contexto = common::ProgramContext::current();
    common::MessageService *mensajes = common::messages();
    if (!contexto.Miconexion || !contexto.baseDatosInformes || !mensajes)
        return nullptr;
    return std::make_unique<EntradaPlan>(
        Entradas { *contexto.Miconexion, *contexto.baseDatosInformes, contexto.baseDatosAyuda, *mensajes });
}

const EntradaPlan::Entradas &EntradaPlan::entradas() const
{
    return d->publicas;
}

void EntradaPlan::retenerMensajes()
{
    d->retenedor.retener();
}

QList<common::MessageRequest> EntradaPlan::soltarMensajes()
{
    return d->retenedor.soltar();
}

qint64 EntradaPlan::idempresa() const
{
    return d->idempresa;
}

qint64 EntradaPlan::idano() const
{
    return d->idano;
}

// Opens the sources one after the other and stops at the first failure, with its text in *error
// when one was given. A false answer leaves the new ids set and the sources opened so far open,
// and datosEnlazados is not emitted.
bool EntradaPlan::Inicializar(qint64 idempresa, qint64 idano, QString *error)
{
    QString motivo;
    const auto fallo = [&](const QString &texto) {
        if (error)
            *error = texto;
        return false;
    };
    // Binding again writes what the description row holds first.
    if (d->descripciones.isOpen())
        guardarDescripcion();
    // The pending text above has to be written before the ids change, because guardarDescripcion
    // checks the model in d->idano. The description then stays closed until CargarDescripcion
    // binds one of the new model.
    d->descripciones.close();
    d->idempresa = idempresa;
    d->idano = idano;
    data::OConexionBasedatos &programa = d->e.programa;

    if (!AbrirOtrosGastos(d->servicios, programa, idempresa, idano, TipoServicios, d->e.mensajes))
        return fallo(d->servicios.lastErrorText());
    if (!d->abrirDelModelo(d->sueldos, QStringLiteral("mobe_sueldos_y_salarios"), &motivo))
        return fallo(motivo);
    if (!d->formas.open(programa.ConexionPersistente(),
                        QStringLiteral("SELECT * FROM mobe_formascobroypago ORDER BY dias")))
        return fallo(d->formas.lastErrorText());
    if (!AbrirOtrosGastos(d->tributos, programa, idempresa, idano, TipoTributos, d->e.mensajes))
        return fallo(d->tributos.lastErrorText());
    // By key: an older database may hold more than one plan row of the
    // model, and the same one is shown at every opening.
    if (!d->abrirDelModelo(d->datos, QStringLiteral("mobe_datos"), &motivo, QStringLiteral("idmobe_datos")))
        return fallo(motivo);
    d->elementos.setBaseTable(QStringLiteral("mobe_elementos_inversion"));
    if (!d->elementos.open(d->e.informes.ConexionPersistente(),
                           QStringLiteral("SELECT * FROM mobe_elementos_inversion ORDER BY idamortizacion")))
        return fallo(d->elementos.lastErrorText());
    // A model without a plan row gets one here. crearFilaPlan writes it through a recordset of its
    // own, so this one must be read again before it can show the row.
    if (programa.EsTablaVacia(d->datos)) {
        if (!crearFilaPlan(programa, idempresa, idano, &motivo))
            return fallo(motivo);
        if (!d->datos.requery())
            return fallo(d->datos.lastErrorText());
    }
    if (!d->abrirDelModelo(d->presupuesto, QStringLiteral("mobe_presupuesto_activo_fijo"), &motivo))
        return fallo(motivo);
    // CargarPrestamos can also fail without an error in the recordset, for instance when no keys
    // could be reserved; the fixed text covers that case.
    if (!CargarPrestamos(d->prestamos, programa, idempresa, idano, d->e.mensajes))
        return fallo(d->prestamos.hasError() ? d->prestamos.lastErrorText()
                                             : QStringLiteral("no se pudieron crear los préstamos del plan"));
    // The constants and brackets once per opening, not per staff row.
    d->tablas = leerTablasNomina(d->e.informes);
    Q_EMIT datosEnlazados();
    return true;
}

// This accessor and those below hand out the object's own recordsets, not copies. What a caller
// sets on them stays a pending edit until one of the save methods writes it, and Inicializar opens
// them again for another model.
data::Recordset &EntradaPlan::datos()
{
    return d->datos;
}
data::Recordset &EntradaPlan::sueldos()
{
    return d->sueldos;
}
data::Recordset &EntradaPlan::formasCobroPago()
{
    return d->formas;
}
data::Recordset &EntradaPlan::serviciosExteriores()
{
    return d->servicios;
}
data::Recordset &EntradaPlan::tributos()
{
    return d->tributos;
}
data::Recordset &EntradaPlan::elementosInversion()
{
    return d->elementos;
}
data::Recordset &EntradaPlan::presupuestoActivoFijo()
{
    return d->presupuesto;
}
data::Recordset &EntradaPlan::prestamosHipotecarios()
{
    return d->prestamos;
}
data::Recordset &EntradaPlan::descripciones()
{
    return d->descripciones;
}
const TablasNomina &EntradaPlan::tablasNomina() const
{
    return d->tablas;
}

namespace {

// The current row as the write leaves it, to be made a pending edit again
// should the transaction not commit: every value (of a new row, every one
// set). The rows held tell no more of what the edit changed.
struct EdicionPendiente
{
    bool nueva = false;
    QList<QPair<int, QVariant>> valores;
};

// Values are kept by field index, so they can only be put back on a recordset with the same
// columns in the same order.
EdicionPendiente tomarEdicion(const data::Recordset &rs)
{
    EdicionPendiente e;
    e.nueva = rs.editMode() == data::Recordset::EditMode::Add;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const QVariant v = rs.value(i);
        if (!e.nueva || !common::isMissingValue(v))
            e.valores.append({ i, v });
    }
    return e;
}

// The edit written by a transaction that did not commit, pending again: the
// rows held believe it stored. A new row is taken out of them (the database
// never had it) and added again.
void reponerEdicion(data::Recordset &rs, const EdicionPendiente &e)
{
    if (e.nueva) {
        // Its delete finds nothing, on the link opened again when lost
        // (as a transaction begun opens it).
        data::TransactionGuard(rs.database()).rollback();
        // When the row cannot be taken out or a new one begun, nothing is put back: the values
        // would otherwise land on whichever row is current.
        if (!rs.remove() || !rs.addNew())
            return;
    }
    for (const auto &[columna, valor] : e.valores)
        rs.setValue(columna, valor);
}

} // namespace

// Checks that the model still stands, runs `escribir` and commits, all in one transaction. Inside
// a caller's transaction it neither commits nor calls `antesDeConfirmar`, and a later failed
// commit is the caller's to handle. `error` is written without a null test, so a real string must
// be passed.
bool escribirFilaDelModelo(data::Recordset &rs, qint64 idano, QString *error,
                           const std::function<bool(QString *error)> &escribir,
                           const std::function<void()> &antesDeConfirmar)
{
    const QSqlDatabase db = rs.database();
    // Inside the caller's transaction when one is open on the connection.
    std::optional<data::TransactionGuard> transaccion;
    if (!data::TransactionGuard::openOn(db)) {
        transaccion.emplace(db);
        if (!transaccion->isActive()) {
            *error = transaccion->textoFallo();
            return false;
        }
    }
    // The check comes after the transaction has begun and before the write, so that a row is not
    // stored for a model found to be gone.
    if (!data::modeloVigente(db, idano, error))
        return false;
    // Read before the write, because the edit mode afterwards need not tell that the row was new.
    const bool nueva = rs.editMode() == data::Recordset::EditMode::Add;
    if (!escribir(error))
        return false;
    if (transaccion) {
        // The values are taken before the commit, so that they are at hand if it fails.
        // reponerEdicion then makes them a pending edit again, and the user can save once more
        // without typing them anew.
        EdicionPendiente edicion = tomarEdicion(rs);
        edicion.nueva = nueva;
        if (antesDeConfirmar)
            antesDeConfirmar();
        if (!transaccion->commit()) {
            *error = transaccion->textoFallo();
            reponerEdicion(rs, edicion);
            return false;
        }
    }
    return true;
}

// Saves the pending edit of the current row. With nothing pending it answers true without opening
// a transaction or checking the model, so it can be called freely before closing or rebinding.
bool guardarFilaDelModelo(data::Recordset &rs, qint64 idano, QString *error,
                          const std::function<void()> &antesDeConfirmar)
{
    if (rs.editMode() == data::Recordset::EditMode::None)
        return true;
    const auto escribir = [&rs](QString *motivo) {
        if (rs.update())
            return true;
        *motivo = rs.lastErrorText();
        return false;
    };
    return escribirFilaDelModelo(rs, idano, error, escribir, antesDeConfirmar);
}

// Reads `rs` again only after the same query with the same binds has opened on a copy. If that
// trial fails, `rs` is not touched and keeps the rows it holds.
bool releerSiSePuede(data::Recordset &rs)
{
    if (!rs.isOpen() || rs.sql().isEmpty())
        return false;
    data::Recordset copia;
    return copia.open(rs.database(), rs.sql(), rs.binds()) && rs.requery();
}

// False without a message when there is no plan row; a failed write is told to the user here, so
// callers need not show it again.
bool EntradaPlan::guardarDatos()
{
    if (!d->datos.hasCurrentRow())
        return false;
    QString error;
    if (guardarFilaDelModelo(d->datos, d->idano, &error, d->pruebaAntesDeConfirmar))
        return true;
    common::showErrorWithPrefix(d->e.mensajes, u"Error en UPDATE: ", error);
    return false;
}

// --- staff ---------------------------------------------------------------------

bool EntradaPlan::AnadirTrabajador()
{
    QString error;
    // The qualifier is needed: inside the class the plain name finds the member function, which
    // hides the free one. The same holds for the other calls written this way below.
    if (businessplan::AnadirTrabajador(d->sueldos, d->e.programa, d->idempresa, d->idano, &error,
                                       d->pruebaAntesDeConfirmar))
        return true;
    common::showErrorWithPrefix(d->e.mensajes, u"No se ha podido añadir el trabajador: ", error);
    return false;
}

// Lines that are closed or have no pending edit count as saved, which lets guardarLineasPendientes
// go through all three sources without testing them first.
bool EntradaPlan::guardarLinea(data::Recordset &lineas)
{
    if (!lineas.isOpen() || lineas.editMode() == data::Recordset::EditMode::None)
        return true;
    return escribirLinea(lineas, [&lineas](QString *error) {
        if (lineas.update())
            return true;
        *error = lineas.lastErrorText();
        return false;
    });
}

// Runs `escribir` for a staff, service or tax line under the model check and tells a failure with
// the prefix of its source.
bool EntradaPlan::escribirLinea(data::Recordset &lineas, const std::function<bool(QString *error)> &escribir)
{
    QString error;
    if (escribirFilaDelModelo(lineas, d->idano, &error, escribir, d->pruebaAntesDeConfirmar))
        return true;
    // A write that failed with nothing to add has told its failure.
    if (error.isEmpty())
        return false;
    // The source is recognised by its address, so `lineas` must be the object's own recordset and
    // not a copy. One that is neither staff nor taxes gets the services text.
    const QStringView prefijo = &lineas == &d->sueldos ? u"No se ha podido guardar el trabajador: "
        : &lineas == &d->tributos                      ? u"No se ha podido guardar el tributo: "
                                                       : u"No se ha podido guardar el servicio exterior: ";
    common::showErrorWithPrefix(d->e.mensajes, prefijo, error);
    return false;
}

// Staff, then services, then taxes. Each is written by its own call, so lines saved before a
// failure are not undone by it, unless a caller's transaction surrounds them all.
bool EntradaPlan::guardarLineasPendientes()
{
    // The first that fails ends it: its message is the one the close shows.
    for (data::Recordset *lineas : { &d->sueldos, &d->servicios, &d->tributos }) {
        if (!guardarLinea(*lineas))
            return false;
    }
    return true;
}

// The function runs just before the commit in the saves that open their own transaction. An empty
// one turns it off.
void EntradaPlan::ponerPruebaAntesDeConfirmar(std::function<void()> prueba)
{
    d->pruebaAntesDeConfirmar = std::move(prueba);
}

// False without a message when there is no current worker.
bool EntradaPlan::EliminarTrabajador()
{
    return d->sueldos.hasCurrentRow() && d->sueldos.remove();
}

// Works with the constants and brackets that Inicializar read into d->tablas, so it has to come
// after it.
void EntradaPlan::CalcularTablaSueldos()
{
    businessplan::CalcularTablaSueldos(d->sueldos, d->tablas, d->e.mensajes);
}

// --- services and taxes ----------------------------------------------------------

bool EntradaPlan::CalculoServiciosExteriores(double *totalMensualBi)
{
    // The totals are worked out over the service lines first; when that fails, the plan row keeps
    // its former figures.
    TotalesServicios totales;
    if (!businessplan::CalculoServiciosExteriores(d->servicios, &totales, d->e.mensajes))
        return false;
    // Handed over before the plan row is looked at, so the caller has the monthly figure even when
    // the answer is false because there is no row or the save failed.
    if (totalMensualBi)
        *totalMensualBi = totales.mensualBi;
    if (!d->datos.hasCurrentRow())
        return false;
    d->datos.setValue(u"servicios_exteriores_total", totales.totalAnualBi);
    d->datos.setValue(u"total_iva_mensual", totales.ivaMensual);
    return guardarDatos();
}

bool EntradaPlan::Calculotributos()
{
    double total = 0.0;
    // The total is set on the plan row only when the sum succeeded and there is a row to hold it.
    if (!businessplan::Calculotributos(d->tributos, &total, d->e.mensajes) || !d->datos.hasCurrentRow())
        return false;
    d->datos.setValue(u"tributos_total", total);
    return guardarDatos();
}

// --- terms -------------------------------------------------------------------------

QVariant EntradaPlan::formaCobroPago(int lista) const
{
    // An unknown list or a missing plan row gives an invalid value. What comes back otherwise is
    // the stored number of days, not a position in the list; posicionFormaCobroPago turns one into
    // the other.
    const QString columna = columnaFormaCobroPago(lista);
    if (columna.isEmpty() || !d->datos.hasCurrentRow())
        return {};
    return d->datos.value(columna);
}

bool EntradaPlan::elegirFormaCobroPago(int lista, int posicion)
{
    const QString columna = columnaFormaCobroPago(lista);
    if (columna.isEmpty() || posicion < 0 || posicion >= int(std::size(FormasCobroPago))
        || !d->datos.hasCurrentRow())
        return false;
    // The days are stored, not the position. Both lists of a pair read this column, so a choice in
    // list 0 also changes what formaCobroPago gives for list 1, and the partner has to be shown
    // again.
    d->datos.setValue(columna, FormasCobroPago[posicion].dias);
    return guardarDatos();
}

// --- step help ---------------------------------------------------------------------

QString EntradaPlan::claveAyuda(int paso, int subpaso)
{
    // Step 3 with substep 1 gives "paso31". The digits are joined with no separator, so keys are
    // sure to differ only while both numbers have one digit.
    return QStringLiteral("paso") + QString::number(paso) + QString::number(subpaso);
}

// Without a help database, after a failed read, with no row or with Null the answer is the same
// empty text; a caller cannot tell these cases apart.
QString EntradaPlan::textoAyuda(int paso, int subpaso) const
{
    if (!d->e.ayuda)
        return {};
    data::Recordset rs;
    if (!rs.open(d->e.ayuda->ConexionPersistente(),
                 QStringLiteral("SELECT texto FROM ayuda WHERE nombreformulario = ?"),
                 { claveAyuda(paso, subpaso) })
        || !rs.hasCurrentRow())
        return {};
    const QVariant texto = rs.value(0);
    return common::isNullValue(texto) ? QString() : texto.toString();
}

// Updates the row of the step's key when there is one and inserts it otherwise. It shows no
// message: false covers a missing help database and a failed statement alike.
bool EntradaPlan::guardarTextoAyuda(int paso, int subpaso, const QString &texto)
{
    if (!d->e.ayuda)
        return false;
    const QSqlDatabase db = d->e.ayuda->ConexionPersistente();
    const QString clave = claveAyuda(paso, subpaso);
    data::Recordset rs;
    if (!rs.open(db, QStringLiteral("SELECT idayuda FROM ayuda WHERE nombreformulario = ?"), { clave }))
        return false;
    QSqlQuery q(db);
    if (rs.hasCurrentRow()) {
        // The key is the pair: a help icon's row may share the number.
        if (!q.prepare(
                QStringLiteral("UPDATE ayuda SET texto = ? WHERE idayuda = ? AND nombreformulario = ?")))
            return false;
        q.addBindValue(texto);
        q.addBindValue(rs.value(0));
        q.addBindValue(clave);
    } else {
        // The key of a new help row comes from the program database, although the row goes into
        // the help database. 0 means that no key was obtained, and nothing is inserted.
        const qint64 idayuda = d->e.programa.DameKey();
        if (idayuda == 0
            || !q.prepare(
                QStringLiteral("INSERT INTO ayuda (idayuda, nombreformulario, texto) VALUES (?, ?, ?)")))
            return false;
        q.addBindValue(idayuda);
        q.addBindValue(clave);
        q.addBindValue(texto);
    }
    return q.exec();
}

// --- descriptions -------------------------------------------------------------------

QString EntradaPlan::CargarDescripcion(int tipo)
{
    // The only two types; each has a row of its own per model. The type also picks the model text
    // further down, as tipo + 1.
    if (tipo != 0 && tipo != 1)
        return {};
    data::Recordset &rs = d->descripciones;
    // A rebind writes the row's pending text first, as the binding does.
    if (rs.isOpen())
        guardarDescripcion();
    data::OConexionBasedatos &programa = d->e.programa;
    const QSqlDatabase db = programa.ConexionPersistente();
    rs.setBaseTable(QStringLiteral("mobe_descripciones"));
    if (!rs.open(db, QStringLiteral("SELECT * FROM mobe_descripciones WHERE idano = ? AND tipo = ?"),
                 { d->idano, tipo }))
        return {};
    try {
        if (programa.EsTablaVacia(rs)) {
            const qint64 clave = programa.DameKey();
            if (clave == 0)
                return {};
            // Read again and made in one transaction held for the model and
            // type, the model checked there: none for a deleted one.
            const auto falta = [&] {
                if (!rs.requery())
                    throw common::VbError::providerError(rs.lastErrorText());
                return programa.EsTablaVacia(rs);
            };
            // Failures are thrown rather than returned, so that they leave crearUnaVez and reach
            // the catch below with their text.
            const auto crear = [&] {
                if (!rs.addNew())
                    throw common::VbError::providerError(rs.lastErrorText());
                rs.setValue(u"idmobe_descripciones", clave);
                rs.setValue(u"idempresa", d->idempresa);
                rs.setValue(u"idano", d->idano);
                rs.setValue(u"tipo", tipo);
                if (!rs.update())
                    throw common::VbError::providerError(rs.lastErrorText());
            };
            QString fallo;
            data::CreacionUnica hecho = data::CreacionUnica::Fallida;
            try {
                // The lock key joins model and type: model 12 with type 1 gives "12/1", so
                // creating one description of a model does not share a key with creating the
                // other.
                hecho = data::crearUnaVez(
                    db,
                    { QStringLiteral("mobe_descripciones"), QStringLiteral("%1/%2").arg(d->idano).arg(tipo) },
                    falta, crear, &fallo, d->idano);
            } catch (...) {
                // `hecho` is still Fallida here, so a thrown failure takes the same way out as a
                // returned one.
                fallo = common::currentErrorDescription();
            }
            if (hecho == data::CreacionUnica::Fallida) {
                if (rs.editMode() != data::Recordset::EditMode::None)
                    rs.cancelUpdate();
                // Once closed, the recordset counts as not bound: guardarDescripcion finds nothing
                // to store and cambiarDescripcion has no row to change.
                rs.close();
                // Told once: the window binds the description again at each
                // activation, which the message itself brings about.
                if (std::exchange(d->falloDescripcion, fallo) != fallo)
                    common::showErrorWithPrefix(d->e.mensajes, u"No se ha podido crear la descripción: ",
                                                fallo);
                return {};
            }
        }
        // Forgotten once a row is there, so that the same failure would be told again if it came
        // back later.
        d->falloDescripcion.clear();
        const QVariant guardado = rs.value(u"descripcion");
        QString texto = common::isNullValue(guardado) ? QString() : guardado.toString();
        if (!textoPlanoVacio(texto))
            return texto;
        // Type 0 reads epigrafe 1 and type 1 reads epigrafe 2 of analysis 4. This is reached only
        // when the stored text shows nothing, so a description the user has written is not
        // replaced.
        data::Recordset bloque;
        if (bloque.open(
                programa.ConexionPersistente(),
                QStringLiteral("SELECT analisis FROM cuerpoanalisis WHERE idanalisis = ? AND epigrafe = ?"),
                { 4, tipo + 1 })
            && bloque.hasCurrentRow()) {
            const QVariant modelo = bloque.value(0);
            if (!common::isNullValue(modelo)) {
                texto = modelo.toString();
                // The model text becomes the description itself and is saved at once; from then on
                // it is read back like a text the user wrote.
                rs.setValue(u"descripcion", texto);
                QString ignorado; // a failure leaves it pending, for the next save
                guardarFilaDelModelo(rs, d->idano, &ignorado, d->pruebaAntesDeConfirmar);
            }
        }
        // Without a model text this is the stored markup, which may hold tags though it shows
        // nothing.
        return texto;
    } catch (...) {
        return {};
    }
}

// Leaves the text as a pending edit. guardarDescripcion writes it, and so does the next binding,
// which calls that method first.
void EntradaPlan::cambiarDescripcion(const QString &texto)
{
    if (d->descripciones.hasCurrentRow())
        d->descripciones.setValue(u"descripcion", texto);
}

bool EntradaPlan::guardarDescripcion()
{
    // No description bound: nothing to store.
    if (!d->descripciones.isOpen() || !d->descripciones.hasCurrentRow())
        return true;
    QString error;
    if (guardarFilaDelModelo(d->descripciones, d->idano, &error, d->pruebaAntesDeConfirmar))
        return true;
    common::showErrorWithPrefix(d->e.mensajes, u"No se ha podido guardar la descripción: ", error);
    return false;
}

// --- the new plan row and the plan loans --------------------------------------------

bool crearFilaPlan(data::OConexionBasedatos &programa, qint64 idempresa, qint64 idano, QString *error)
{
    const auto fallo = [&](const QString &texto) {
        if (error)
            *error = texto;
        return false;
    };
    const QSqlDatabase db = programa.ConexionPersistente();
    const QString tabla = QStringLiteral("mobe_datos");
    // The columns are read from the database itself, so columns not named in this function also
    // get a starting value below.
    const QSqlRecord columnas = db.record(tabla);
    if (columnas.isEmpty())
        return fallo(QStringLiteral("no se puede leer la tabla %1").arg(tabla));
    QString falloColumnas;
    const QSet<QString> textos = columnasTexto(db, tabla, columnas, &falloColumnas);
    if (!falloColumnas.isEmpty())
        return fallo(QStringLiteral("No se pueden leer las columnas de la tabla %1: %2").arg(tabla, falloColumnas));

    QString valorada = QStringLiteral(""); // empty, not Null
    data::Recordset empresa;
    // A failed read ends the creation, but a company without a row or with a Null name does not:
    // the name then stays empty.
    if (!empresa.open(db, QStringLiteral("SELECT nombre FROM empresas WHERE idempresa = ?"), { idempresa }))
        return fallo(empresa.lastErrorText());
    if (empresa.hasCurrentRow() && !common::isNullValue(empresa.value(0)))
        valorada = empresa.value(0).toString();

    const qint64 clave = programa.DameKey();
    if (clave == 0)
        return fallo(QStringLiteral("no se pudo obtener una clave nueva"));
    data::Recordset fila;
    // Names the table and its key column before `fila` is opened; the row is written through this
    // recordset.
    if (!fila.setBaseTable(tabla, QStringLiteral("idmobe_datos")))
        return fallo(fila.lastErrorText());
    // Read again and written in one transaction held for the model: a second
    // workstation opening it at the same time finds the row made.
    const auto falta = [&] {
        // This also opens `fila`, which `crear` then adds to, so the test has to run before the
        // creation.
        if (!fila.open(db, QStringLiteral("SELECT * FROM mobe_datos WHERE idano = ? ORDER BY idmobe_datos"),
                       { idano }))
            throw common::VbError::providerError(fila.lastErrorText());
        return !fila.hasCurrentRow();
    };
    const auto crear = [&] {
        fila.addNew();
        // Each column first gets an empty text or 0, so that the row does not start with Nulls,
        // which datoQueFalta would report as missing figures.
        for (int i = 0; i < columnas.count(); ++i) {
            const QString nombre = columnas.fieldName(i);
            if (fila.hasField(nombre))
                fila.setValue(nombre,
                              textos.contains(nombre.toLower()) ? QVariant(QStringLiteral("")) : QVariant(0));
        }
        // Set after the loop, which has just put 0 or an empty text in these columns too.
        // porcentaje_umbral_insolvencia, for one, goes from 0 to 10; the other way round the keys
        // and defaults would be lost.
        fila.setValue(u"idmobe_datos", clave);
        fila.setValue(u"idempresa", idempresa);
        fila.setValue(u"idano", idano);
        fila.setValue(u"porcentaje_umbral_insolvencia", 10);
        fila.setValue(u"autoempleo", false);
        fila.setValue(u"politica_cobros_pagos_clientes", 1);
        fila.setValue(u"politica_cobros_pagos_proveedores", 1);
        fila.setValue(u"tasa_libre_riesgo", 3.75);
        fila.setValue(u"min_de_grado_autonomia_exigido", 39);
        fila.setValue(u"empresavaloradora", QStringLiteral(""));
        fila.setValue(u"empresavalorada", valorada);
        if (!fila.update())
            throw common::VbError::providerError(fila.lastErrorText());
    };
    QString motivo;
    try {
        // A result other than Fallida is a success, whether the row was made here or found already
        // made by another workstation.
        if (data::crearUnaVez(db, { tabla, QString::number(idano) }, falta, crear, &motivo, idano)
            == data::CreacionUnica::Fallida)
            return fallo(motivo);
    } catch (...) {
        // Drops the half-filled new row before the failure is told.
        if (fila.editMode() != data::Recordset::EditMode::None)
            fila.cancelUpdate();
        return fallo(common::currentErrorDescription());
    }
    return true;
}

namespace {

// A new plan loan with key `clave` written through `prestamos`; false after
// telling why.
bool CrearPrestamo(data::Recordset &prestamos, qint64 clave, qint64 idempresa, qint64 idano,
                   const QString &nombre, common::MessageService &mensajes)
{
    // Shows the text and answers false, so that each failure below can tell and return in one
    // statement.
    const auto aviso = [&](const QString &texto) {
        common::showErrorWithPrefix(mensajes, u"Error en CrearPrestamo: ", texto,
                                    common::MessageIcon::Exclamation);
        return false;
    };
    try {
        if (!prestamos.addNew())
            return aviso(prestamos.lastErrorText());
        prestamos.setValue(u"idano", idano);
        prestamos.setValue(u"idempresa", idempresa);
        prestamos.setValue(u"idprestamo", clave);
        prestamos.setValue(u"nombre", nombre);
        prestamos.setValue(u"fraccionamiento", 12);
        prestamos.setValue(u"tipoprestamo", 0);
        prestamos.setValue(u"interesvariable", false);
        prestamos.setValue(u"diferencial", 0);
        prestamos.setValue(u"interesnominal", 5);
        prestamos.setValue(u"anosprestamo", 5);
    } catch (...) {
        // Without this the unfinished loan would stay pending in the caller's recordset, which
        // goes on being used after the failure.
        prestamos.cancelUpdate();
        return aviso(common::currentErrorDescription());
    }
    if (!prestamos.update()) {
        // The text is copied before the cancel, so the message does not depend on what
        // cancelUpdate leaves of the error.
        const QString texto = prestamos.lastErrorText();
        prestamos.cancelUpdate();
        return aviso(texto);
    }
    return true;
}

// The plan loans that `prestamos` does not hold.
QStringList prestamosQueFaltan(data::Recordset &prestamos)
{
    QStringList faltan;
    for (const QString &nombre : { kNombreProveedores, kNombreBancarios }) {
        // Each search starts from the first row, wherever the one before ended. The recordset is
        // left on another row than it had, so callers must place it again.
        prestamos.moveFirst();
        if (!prestamos.find(data::Recordset::fieldEquals(QStringLiteral("nombre"), nombre)))
            faltan << nombre;
    }
    return faltan;
}

// A loan already told to the user: the transaction goes back.
struct PrestamoNoCreado
{
};

} // namespace

// Opens the model's loans in `prestamos` and creates the plan loans that are missing. On success
// it stands on the first row by name. It is false when the loans cannot be read or made, and then
// the recordset may still be open on the rows that exist.
bool CargarPrestamos(data::Recordset &prestamos, data::OConexionBasedatos &programa, qint64 idempresa,
                     qint64 idano, common::MessageService &mensajes)
{
    const QSqlDatabase db = programa.ConexionPersistente();
    prestamos.setBaseTable(QStringLiteral("mobe_prestamoshipotecarios"), QStringLiteral("idprestamo"));
    if (!prestamos.open(
            db, QStringLiteral("SELECT * FROM mobe_prestamoshipotecarios WHERE idano = ? ORDER BY nombre"),
            { idano }))
        return false;
    QStringList faltan = prestamosQueFaltan(prestamos);
    if (!faltan.isEmpty()) {
        // One key per missing loan, reserved as a run: with both missing and 41 as the first, the
        // loans get 41 and 42.
        const qint64 primera = programa.reservarClaves(faltan.size());
        if (primera == 0)
            return false;
        // Read again and written in one transaction held for the model: a
        // second workstation opening it at the same time finds them made.
        const auto siguenFaltando = [&] {
            if (!prestamos.requery())
                throw common::VbError::providerError(prestamos.lastErrorText());
            // `faltan` is replaced by what is missing now, and `crear` goes by this newer list. If
            // another workstation has made one of two loans meanwhile, a single loan is written
            // and the second reserved key goes unused.
            faltan = prestamosQueFaltan(prestamos);
            return !faltan.isEmpty();
        };
        const auto crear = [&] {
            qint64 clave = primera;
            for (const QString &nombre : std::as_const(faltan)) {
                // The throw ends the creation at the first loan that fails, so that one plan loan
                // is not kept without the other.
                if (!CrearPrestamo(prestamos, clave++, idempresa, idano, nombre, mensajes))
                    throw PrestamoNoCreado {};
            }
        };
        QString fallo;
        data::CreacionUnica hecho = data::CreacionUnica::Fallida;
        try {
            hecho = data::crearUnaVez(
                db, { QStringLiteral("mobe_prestamoshipotecarios"), QString::number(idano) }, siguenFaltando,
                crear, &fallo, idano);
        } catch (const PrestamoNoCreado &) {
            // Reads the rows again, because the recordset may hold a loan whose transaction went
            // back. No second message is shown, as CrearPrestamo has told the failure.
            prestamos.requery();
            return false;
        } catch (...) {
            fallo = common::currentErrorDescription();
        }
        if (hecho == data::CreacionUnica::Fallida) {
            // Reached for failures not told yet: those of the transaction, the model check or the
            // reading again.
            common::showErrorWithPrefix(mensajes, u"Error en CrearPrestamo: ", fallo,
                                        common::MessageIcon::Exclamation);
            prestamos.requery();
            return false;
        }
        // Ordered by name again: the supplier credit first.
        if (!prestamos.requery())
            return false;
    }
    prestamos.moveFirst();
    return true;
}

} // namespace businessplan
