/*
 * Reads, edits and saves the projection definition of one line, found by idano and campo.
 * Inicializar comes first: it takes the line's level from the layout and its values from the
 * definitions table. Stored fractions become percentage points in memory, the mover and Ajustar
 * methods change those, and GuardarDPS writes them back as fractions, to the line's level-mates
 * too if asked. The values as loaded stay in m_cargado beside the edited ones, so that an
 * untouched range value returns unchanged. Failures inside are exceptions that end at
 * common::trappedWithPrefix.
 */
#include "strategic/ui/definiciondps.h"

#include "common/errortrap.h"
#include "common/textcompare.h"
#include "common/vbformat.h"
#include "common/variants.h"
#include "common/vbmath.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"
#include "statements/definicionproyeccion.h"
#include "strategic/ui/columnastabla.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace strategic {

namespace {

const QString kDefiniciones = QStringLiteral("karn_definicion_proyecciones");
const QString kRejilla = QStringLiteral("karn_griddatos");

// The range columns of year digit k (1 to 3): minimum, most probable, maximum.
std::array<QString, 3> columnasRango(int k, bool cantidad)
{
    const QString tipo = cantidad ? QStringLiteral("cantidad") : QStringLiteral("precio");
    // For k = 1 and prices: año1_precio_minimo, masprobable_precio1, año1_precio_maximo.
    // leerDefinicion and GuardarDPS use the positions 0, 1 and 2 as minimum, most probable and
    // maximum, so this order must stay.
    return { QStringLiteral("año%1_%2_minimo").arg(k).arg(tipo),
             QStringLiteral("masprobable_%1%2").arg(tipo).arg(k),
             QStringLiteral("año%1_%2_maximo").arg(k).arg(tipo) };
}

const QString kPonderacion = QStringLiteral("porcentaje_ponderacion");
const QString kVariabilidad = QStringLiteral("porcentaje_variabilidad_respecto_incn");
const QString kElasticidad = QStringLiteral("porcentaje_elasticidad");

// Every column the dialog reads and writes, after id and campo.
QStringList columnasDefinicion()
{
    // The order of this list fixes the column positions of the SELECT and the placeholders of the
    // UPDATE. It holds 4 names, then 3 years by 2 kinds by 3 values, then modificado: 23 in all.
    QStringList c { QStringLiteral("proyectar"), kPonderacion, kVariabilidad, kElasticidad };
    for (int k = 1; k <= 3; ++k) {
        for (bool cantidad : { false, true }) {
            for (const QString &n : columnasRango(k, cantidad))
                c << n;
        }
    }
    c << QStringLiteral("modificado");
    return c;
}

// The model's definition rows: key, code and the dialog's columns by name.
struct FilaDefinicion
{
    QVariant id;
    QString campo;
    QVariantHash valores;
};

std::vector<FilaDefinicion> leerDefiniciones(const QSqlDatabase &db, qint64 idano)
{
    // Each name goes through citada, so a column the table lacks stops the read with its name in
    // the message, before any statement runs.
    const ColumnasTabla columnas(db, kDefiniciones);
    const QStringList nombres = columnasDefinicion();
    QStringList lista { columnas.citada(QStringLiteral("id")), columnas.citada(QStringLiteral("campo")) };
    for (const QString &n : nombres)
        lista << columnas.citada(n);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                  .arg(lista.join(QStringLiteral(", ")), columnas.tablaCitada(),
                       columnas.citada(QStringLiteral("idano")), columnas.citada(QStringLiteral("id"))));
    q.addBindValue(idano);
    if (!q.exec())
        falloDatos(q);
    std::vector<FilaDefinicion> filas;
    while (q.next()) {
        FilaDefinicion f;
        f.id = q.value(0);
        f.campo = common::isMissingValue(q.value(1)) ? QString() : q.value(1).toString().trimmed();
        // The first two result columns are id and campo, so name i is found at i + 2.
        for (int i = 0; i < nombres.size(); ++i)
            f.valores.insert(nombres.at(i), q.value(i + 2));
        filas.push_back(std::move(f));
    }
    return filas;
}

// Gives the first row with the code, or null. The pointer goes into the caller's vector and is no
// longer valid once that vector is read again.
const FilaDefinicion *buscar(const std::vector<FilaDefinicion> &filas, const QString &campo)
{
    for (const FilaDefinicion &f : filas) {
        if (common::textEquals(f.campo, campo))
            return &f;
    }
    return nullptr;
}

// Fraction to percentage points: 0.125 gives 12.5. A missing value or one that is not a number
// gives none, which a range box keeps apart from 0.
std::optional<double> puntos(const QVariant &fraccion)
{
    if (common::isMissingValue(fraccion))
        return std::nullopt;
    bool ok = false;
    const double x = fraccion.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return x * 100.0;
}

int puntosEnteros(const QVariant &fraccion)
{
    // Halves go to the even number: 0.125 is 12.5 points and gives 12, 0.375 is 37.5 and gives 38.
    // A missing fraction counts as 0.
    return int(common::roundHalfEven(puntos(fraccion).value_or(0.0)));
}

bool verdadero(const QVariant &v)
{
    bool ok = false;
    return !common::isMissingValue(v) && v.toDouble(&ok) != 0.0 && ok;
}

} // namespace

// --- missing rows ---------------------------------------------------------------

bool asegurarFilasDefinicion(data::OConexionBasedatos &empresa, qint64 idano, const QString &campo,
                             common::MessageService &mensajes)
{
    // Looks for the code in one of the three tables of known definitions. The first table that has
    // it decides which whole set is registered before CargarDPS runs for the model. True means
    // that a table knew the code, not that a row now exists, so callers read the definitions again
    // and search once more.
    const auto tiene = [&](std::span<const statements::RegistroDefinicion> tabla) {
        return std::any_of(tabla.begin(), tabla.end(), [&](const statements::RegistroDefinicion &r) {
            return common::textEquals(r.campo, campo.trimmed());
        });
    };
    statements::c_Definicion_Proyecciones DPS;
    if (tiene(statements::tablaOperacionesContinuadas()))
        statements::registrarOperacionesContinuadas(DPS, mensajes);
    else if (tiene(statements::tablaIngresosFinancieros()))
        statements::registrarIngresosFinancieros(DPS);
    else if (tiene(statements::tablaGastosFinancieros()))
        statements::registrarGastosFinancieros(DPS, mensajes);
    else
        return false;
    DPS.CargarDPS(idano, empresa, mensajes);
    return true;
}

// --- the dialog's state ---------------------------------------------------------

struct DefinicionDPS::FilaRejilla
{
    QString campo;
    // None when the layout gives Null or no number. Such a row equals no level in the group copy
    // and so ends a group.
    std::optional<int> nivel;
    bool dps = false;
};

namespace {

// Fila is any type with campo, nivel and dps; the members pass FilaRejilla. The order by posicion
// matters, because GuardarDPS takes neighbouring rows as a group.
template<class Fila> std::vector<Fila> leerRejilla(data::OConexionBasedatos &informes)
{
    QSqlDatabase db = conexionAbierta(informes);
    const ColumnasTabla columnas(db, kRejilla);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %5")
                  .arg(columnas.citada(QStringLiteral("campo")), columnas.citada(QStringLiteral("nivel")),
                       columnas.citada(QStringLiteral("dps")), columnas.tablaCitada(),
                       columnas.citada(QStringLiteral("posicion"))));
    if (!q.exec())
        falloDatos(q);
    std::vector<Fila> filas;
    while (q.next()) {
        Fila f;
        f.campo = common::isMissingValue(q.value(0)) ? QString() : q.value(0).toString().trimmed();
        bool ok = false;
        const int nivel = q.value(1).toInt(&ok);
        if (!common::isMissingValue(q.value(1)) && ok)
            f.nivel = nivel;
        f.dps = verdadero(q.value(2));
        filas.push_back(std::move(f));
    }
    return filas;
}

} // namespace

DefinicionDPS::DefinicionDPS(data::OConexionBasedatos &empresa, data::OConexionBasedatos *informes,
                             common::MessageService &mensajes)
    : m_empresa(empresa)
    , m_informes(informes)
    , m_mensajes(mensajes)
{ }

// Uses m_idano, so Inicializar sets that before it builds a prefix. The code is filled in last, so
// a "%1" inside it would stay as text.
QString DefinicionDPS::prefijoError(const QString &procedimiento, const QString &campo) const
{
    return QStringLiteral("Error en %1: idano:%2. Campo: %3:: ").arg(procedimiento).arg(m_idano).arg(campo);
}

bool DefinicionDPS::Inicializar(qint64 idano, const QString &campo, qint16 modificado, qint16 TipoDPS)
{
    m_idano = idano;
    m_campo = campo.trimmed();
    m_modificado = modificado;
    m_tipoDPS = TipoDPS;
    // Set back before anything is read: if the definition then fails to load, GuardarDPS refuses
    // to write the values left from an earlier line.
    m_cargada = false;
    const QString prefijo = prefijoError(QStringLiteral("Inicializar"), m_campo);
    // The layout and the definition are read apart: a damaged layout (a
    // file the user can write) leaves only the group copy out.
    const bool nivel = common::trappedWithPrefix(m_mensajes, prefijo, false, [&] {
        leerNivel();
        return true;
    });
    const bool definicion = common::trappedWithPrefix(m_mensajes, prefijo, false, [&] {
        leerDefinicion();
        return true;
    });
    // Both reads have run by now, so a failed layout does not keep the definition from loading.
    // False with only the level missing still leaves a line that can be edited and saved.
    return nivel && definicion;
}

void DefinicionDPS::leerNivel()
{
    // Emptied first, so that a failure does not leave the level of the line shown before, which
    // would copy to the wrong group.
    m_nivel.reset();
    if (!m_informes)
        falloDatos(QStringLiteral("No hay base de datos de informes"));
    for (const FilaRejilla &f : leerRejilla<FilaRejilla>(*m_informes)) {
        if (common::textEquals(f.campo, m_campo)) {
            // May still be none when the layout has the line without a level; the group copy is
            // then left out.
            m_nivel = f.nivel;
            return;
        }
    }
    falloDatos(QStringLiteral("La partida no está en la rejilla %1").arg(kRejilla));
}

void DefinicionDPS::leerDefinicion()
{
    QSqlDatabase db = conexionAbierta(m_empresa);
    std::vector<FilaDefinicion> filas = leerDefiniciones(db, m_idano);
    // A line without a row gets one attempt at creating it, followed by a fresh read. The search
    // is repeated below because the vector was replaced.
    if (!buscar(filas, m_campo) && asegurarFilasDefinicion(m_empresa, m_idano, m_campo, m_mensajes))
        filas = leerDefiniciones(db, m_idano);
    const FilaDefinicion *f = buscar(filas, m_campo);
    if (!f)
        falloDatos(QStringLiteral("La partida no tiene definición de proyección"));
    const QVariantHash &v = f->valores;
    m_ponderacion = puntosEnteros(v.value(kPonderacion));
    m_variabilidad = puntosEnteros(v.value(kVariabilidad));
    m_elasticidad = puntosEnteros(v.value(kElasticidad));
    // The sliders hold whole points, so 0.125 is shown as 12 and would go back as 0.12. The loaded
    // fractions are kept for the short form, which writes them back untouched.
    m_cargado.variabilidad = v.value(kVariabilidad);
    m_cargado.elasticidad = v.value(kElasticidad);
    setProyectar(verdadero(v.value(QStringLiteral("proyectar"))));
    for (int i = 0; i < 3; ++i) {
        for (bool cantidad : { false, true }) {
            const std::array<QString, 3> nombres = columnasRango(i + 1, cantidad);
            auto &crudo = (cantidad ? m_cargado.cantidad : m_cargado.precio)[i];
            for (int j = 0; j < 3; ++j)
                crudo[j] = v.value(nombres[j]);
            // The same points are stored as the current range and as the loaded one. GuardarDPS
            // compares the two to tell which boxes were changed.
            const Rango r { puntos(crudo[0]), puntos(crudo[1]), puntos(crudo[2]) };
            (cantidad ? m_cantidad : m_precio)[i] = r;
            (cantidad ? m_cargado.cantidadPuntos : m_cargado.precioPuntos)[i] = r;
        }
    }
    // Comes last, so an exception anywhere above leaves the definition marked as not loaded.
    m_cargada = true;
}

void DefinicionDPS::setProyectar(bool proyectar)
{
    if (proyectar == m_proyectar)
        return;
    m_proyectar = proyectar;
    // GuardarDPS stores this number only while the line is projected and writes 0 otherwise.
    m_modificado = proyectar ? 3 : 1;
}

void DefinicionDPS::moverPonderacion(int valor)
{
    // Kept within 0 to 100 so that the stored fraction stays within 0 to 1. Any move sets the
    // state to 3, even one that ends on the same value.
    m_ponderacion = std::clamp(valor, 0, 100);
    m_modificado = 3;
}

void DefinicionDPS::moverVariabilidad(int valor)
{
    m_variabilidad = std::clamp(valor, 0, 100);
    m_modificado = 3;
}

void DefinicionDPS::moverElasticidad(int valor)
{
    // The elasticity may reach 200 points, a stored fraction of 2.
    m_elasticidad = std::clamp(valor, 0, 200);
    m_modificado = 3;
}

QString DefinicionDPS::textoPonderacion() const
{
    return QStringLiteral("Peso del segundo año para la realización de la proyección: %1 % ")
        .arg(m_ponderacion);
}

QString DefinicionDPS::textoVariabilidad() const
{
    return QStringLiteral("Porcentaje de Variabilidad de la Partida con respecto a los Ingresos Netos de la "
                          "Cifra de Negocio: %1 % ")
        .arg(m_variabilidad);
}

QString DefinicionDPS::textoElasticidad() const
{
    return QStringLiteral("Porcentaje de Elasticidad de la parte Variable: %1 % ").arg(m_elasticidad);
}

DefinicionDPS::Rango DefinicionDPS::ajustado(const Rango &rango)
{
    // An incomplete range is returned as it is, since there is nothing to compare an empty box
    // with.
    if (!rango.minimo || !rango.probable || !rango.maximo)
        return rango;
    Rango r = rango;
    // The interval is settled before the most probable value is fitted into it. 10 / 5 / 8 has its
    // maximum below its minimum and becomes 10 / 10 / 10; 10 / 2 / 20 becomes 10 / 10 / 20, and 10
    // / 30 / 20 becomes 10 / 20 / 20.
    if (*r.maximo < *r.minimo) {
        r.maximo = r.minimo;
        r.probable = r.maximo;
    }
    if (*r.probable < *r.minimo)
        r.probable = r.minimo;
    if (*r.probable > *r.maximo)
        r.probable = r.maximo;
    return r;
}

namespace {

QString porcentaje(double v)
{
    // The value is already in points, so the sign is added as plain text and nothing is
    // multiplied.
    return common::Format(v, QStringLiteral("#,##0.00")) + QStringLiteral(" %");
}

// The range's order and the notice of what it changed.
QString ordenar(DefinicionDPS::Rango &rango, const QString &que)
{
    // The typed figures are copied before the range is overwritten, because the notice shows both.
    const DefinicionDPS::Rango tecleado = rango;
    rango = DefinicionDPS::ajustado(rango);
    // Besides giving no notice for an incomplete range, this keeps the dereferences below from
    // reaching an empty value.
    if (!tecleado.minimo || !tecleado.probable || !tecleado.maximo)
        return QString();
    return avisoRangoOrdenado(que, { *tecleado.minimo, *tecleado.probable, *tecleado.maximo },
                              { *rango.minimo, *rango.probable, *rango.maximo });
}

} // namespace

QString avisoRangoOrdenado(const QString &que, const std::array<double, 3> &tecleado,
                           const std::array<double, 3> &tomado)
{
    // Equal figures mean that nothing was moved, and the empty text tells the caller there is
    // nothing to show.
    if (tecleado == tomado)
        return QString();
    const QString cifras = QStringLiteral("%1 / %2 / %3");
    QString causa;
    // Tested first, as in ajustado: with a reversed interval the most probable value is usually
    // outside it as well, but the reversal is what closed the range. For 10 / 5 / 8 the notice
    // names the maximum 8 and the minimum 10, then the change to 10 / 10 / 10.
    if (tecleado[2] < tecleado[0])
        causa = QStringLiteral("el máximo (%1) es menor que el mínimo (%2), así que el intervalo se cierra en la "
                               "primera cifra")
                    .arg(porcentaje(tecleado[2]), porcentaje(tecleado[0]));
    else
        causa = QStringLiteral("el valor más probable (%1) queda fuera del intervalo de %2 a %3")
                    .arg(porcentaje(tecleado[1]), porcentaje(tecleado[0]), porcentaje(tecleado[2]));
    QString texto = que;
    if (!texto.isEmpty())
        texto[0] = texto[0].toUpper();
    // The pieces are joined with + because the cause already contains percent signs, which a
    // further arg call could take for place markers.
    return texto + QStringLiteral(": ") + causa + QStringLiteral(". Mínimo, más probable y máximo pasan de ")
        + cifras.arg(porcentaje(tecleado[0]), porcentaje(tecleado[1]), porcentaje(tecleado[2]))
        + QStringLiteral(" a ") + cifras.arg(porcentaje(tomado[0]), porcentaje(tomado[1]), porcentaje(tomado[2]))
        + QStringLiteral(".");
}

QString DefinicionDPS::AjustarPrecios(int i)
{
    // i runs from 0 to 2 and the notice speaks of the years N+1 to N+3. The range is changed in
    // place, so the dialog has to show it again when the text is not empty.
    return ordenar(m_precio.at(i), QStringLiteral("año N+%1, variación del precio").arg(i + 1));
}

QString DefinicionDPS::AjustarCantidades(int i)
{
    return ordenar(m_cantidad.at(i), QStringLiteral("año N+%1, variación de la cantidad").arg(i + 1));
}

namespace {

QVariant fraccion(const std::optional<double> &p)
{
    // An emptied box is stored as Null, not as 0.
    return p ? QVariant(*p / 100.0) : common::nullValue();
}

// A box's fraction: the loaded one while the box shows what was loaded.
QVariant fraccionDeCaja(const std::optional<double> &ahora, const std::optional<double> &cargado,
                        const QVariant &crudo)
{
    // Multiplying by 100 and dividing again can change the last digits of a double, so an
    // untouched box returns the raw value. Two empty boxes are equal too, and what was loaded goes
    // back; a box the user emptied differs and gives Null.
    return ahora == cargado ? crudo : fraccion(ahora);
}

} // namespace

// Writes the edited definition, and with copiarGrupo the same values to the line's group, in one
// transaction. The name of the current line is held outside the lambda's steps so that the handler
// can report it. The outer prefix is empty because it would be fixed before the work starts, when
// the failing line is not yet known.
bool DefinicionDPS::GuardarDPS(bool copiarGrupo)
{
    QString campoActual = m_campo;
    return common::trappedWithPrefix(m_mensajes, QString(), false, [&] {
        try {
            if (!m_cargada)
                falloDatos(QStringLiteral("La definición de la partida no se pudo leer; no se guarda"));

            // The lines to write: the edited one and, with the group copy,
            // its level-mates of the layout that have a definition.
            QStringList lineas { m_campo };
            // Without a layout or a level the copy is skipped silently and the edited line is
            // still saved.
            if (copiarGrupo && m_informes && m_nivel) {
                const std::vector<FilaRejilla> rejilla = leerRejilla<FilaRejilla>(*m_informes);
                const auto propia = std::find_if(rejilla.begin(), rejilla.end(), [&](const FilaRejilla &f) {
                    return common::textEquals(f.campo, m_campo);
                });
                if (propia != rejilla.end()) {
                    auto inicio = propia;
                    // The group is the unbroken run of rows with the same level around the edited
                    // line. With levels 1, 2, 2, 2, 1 and the middle 2 edited, the walk goes back
                    // to the first 2 and then forward over all three. Equal levels beyond a
                    // different one are not reached.
                    while (inicio != rejilla.begin() && std::prev(inicio)->nivel == m_nivel)
                        --inicio;
                    for (auto it = inicio; it != rejilla.end() && it->nivel == m_nivel; ++it) {
                        // Rows without a marker flag or a code are passed over but do not end the
                        // run. The edited line is already in the list, and the check keeps it and
                        // repeated codes from being added again.
                        if (it->dps && !it->campo.isEmpty()
                            && !lineas.contains(it->campo, Qt::CaseInsensitive))
                            lineas << it->campo;
                    }
                }
            }

            QSqlDatabase db = conexionAbierta(m_empresa);
            std::vector<FilaDefinicion> filas = leerDefiniciones(db, m_idano);
            bool faltan = false;
            for (const QString &l : lineas) {
                // The call is made just for lines with no row. One new read after the loop serves
                // them all, however many were missing.
                if (!buscar(filas, l) && asegurarFilasDefinicion(m_empresa, m_idano, l, m_mensajes))
                    faltan = true;
            }
            if (faltan)
                filas = leerDefiniciones(db, m_idano);

            // The values every line receives.
            QVariantHash valores;
            valores.insert(QStringLiteral("proyectar"), data::SqlDialect::booleanValue(m_proyectar));
            valores.insert(kPonderacion, m_ponderacion / 100.0);
            // In the short form the loaded fractions are written back, not the rounded points of
            // the sliders.
            valores.insert(kVariabilidad,
                           formaCorta() ? m_cargado.variabilidad : QVariant(m_variabilidad / 100.0));
            valores.insert(kElasticidad,
                           formaCorta() ? m_cargado.elasticidad : QVariant(m_elasticidad / 100.0));
            for (int i = 0; i < 3; ++i) {
                for (bool cantidad : { false, true }) {
                    // Year i of the arrays has the column digit i + 1, as in leerDefinicion.
                    const std::array<QString, 3> nombres = columnasRango(i + 1, cantidad);
                    const Rango &r = (cantidad ? m_cantidad : m_precio)[i];
                    const Rango &c = (cantidad ? m_cargado.cantidadPuntos : m_cargado.precioPuntos)[i];
                    const auto &crudo = (cantidad ? m_cargado.cantidad : m_cargado.precio)[i];
                    valores.insert(nombres[0], fraccionDeCaja(r.minimo, c.minimo, crudo[0]));
                    valores.insert(nombres[1], fraccionDeCaja(r.probable, c.probable, crudo[1]));
                    valores.insert(nombres[2], fraccionDeCaja(r.maximo, c.maximo, crudo[2]));
                }
            }
            // A line that is not projected gets 0, whatever state the edits have left.
            valores.insert(QStringLiteral("modificado"), m_proyectar ? int(m_modificado) : 0);

            const ColumnasTabla columnas(db, kDefiniciones);
            const QStringList nombres = columnasDefinicion();
            QStringList asignaciones;
            for (const QString &n : nombres)
                asignaciones << columnas.citada(n) + QStringLiteral(" = ?");
            // Begun after the reading and checking are done. All lines are written before the
            // single commit, so a failure on a later line leaves by exception without committing
            // the earlier ones.
            data::TransactionGuard transaccion(db);
            if (!transaccion.isActive())
                falloDatos(transaccion);
            QSqlQuery q(db);
            // Prepared once and run for each row with new values.
            if (!q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                               .arg(columnas.tablaCitada(), asignaciones.join(QStringLiteral(", ")),
                                    columnas.citada(QStringLiteral("id")))))
                falloDatos(q);
            for (const QString &l : lineas) {
                // Kept up to date before the row is written, so that a failure message names this
                // line and not the one being edited.
                campoActual = l;
                bool escrita = false;
                for (const FilaDefinicion &f : filas) {
                    // A code can have several rows in the model; each of them is updated by its
                    // own id.
                    if (!common::textEquals(f.campo, l))
                        continue;
                    // Placeholders 0 to 22 follow the order of columnasDefinicion, the same list
                    // that built the assignments. The id takes the last one, 23.
                    for (int i = 0; i < nombres.size(); ++i)
                        q.bindValue(i, valores.value(nombres.at(i)));
                    q.bindValue(int(nombres.size()), f.id);
                    if (!q.exec())
                        falloDatos(q);
                    escrita = true;
                }
                // A level-mate without a definition is no projected line.
                if (!escrita && l == m_campo)
                    falloDatos(QStringLiteral("La partida no tiene definición de proyección"));
            }
            q.finish();
            // The lines are done, so a failing commit is reported under the edited line again.
            campoActual = m_campo;
            if (!transaccion.commit())
                falloDatos(transaccion);
            return true;
        } catch (...) {
            // The message names the line being written.
            const QString texto
                = prefijoError(QStringLiteral("GuardarDPS"), campoActual) + common::currentErrorDescription();
            // Thrown again as a runtime_error with the line's prefix, so that trappedWithPrefix
            // reports it and GuardarDPS returns false.
            throw std::runtime_error(texto.toStdString());
        }
    });
}

} // namespace strategic
