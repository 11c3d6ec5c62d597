/*
 * Imports one accounting exchange text into the database: it reads entries of the form
 * "#key=value#", checks them and writes a company, a model, its two statement rows and the tax
 * form built from them. Reading goes from LeerficheroDatos through primerElementoDelimitado to
 * leerTextoIntercambio, which ends in either a filled DatosIntercambio or a refusal with its
 * message, and touches no database. IntroducirModeloContable then writes those data inside one
 * transaction, committed at the very end. The column lists tie both halves together, since the
 * same names serve as keys in the text and as columns of the statement tables.
 */
#include "workspace/intercambiocontable.h"

#include "common/messagerecorder.h"
#include "common/settingsfile.h"
#include "common/vbconvert.h"
#include "common/vberror.h"
#include "data/comprobacionvalores.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"
#include "workspace/modelo201.h"
#include "workspace/sqlcomun.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace workspace {

namespace {

// Prefix for failures of the file itself (absent, too large, not text). Refusals of the content
// come from leerTextoIntercambio and do not carry it.
const QString kErrorLectura = QStringLiteral("Error en LeerficheroDatos: ");

// The one clock shared by setRelojImportacion and hoyImportacion. As a local static it is built on
// first use, so it does not depend on the initialisation order of other globals; until one is set
// it is empty, which means the system date.
RelojImportacion &reloj()
{
    static RelojImportacion r;
    return r;
}

// Fills only the refusal and leaves the data unset, so a reading carries one or the other.
LecturaIntercambio rechazo(const QString &texto, common::MessageIcon icono = common::MessageIcon::Critical)
{
    LecturaIntercambio l;
    l.rechazo = { texto, icono };
    return l;
}

// A missing key: the line its entry starts on when it lacks its closing "#",
// else the last line read.
QString textoFalta(const QString &clave, const QString &ruta, qsizetype linea, bool sinCierre)
{
    // The arg() call binds to the parenthesised last piece alone, before the concatenation, so a
    // "%1" inside the path stays as it is.
    return QStringLiteral("La variable '") + clave
        + QStringLiteral("' no se encuentra en el fichero temporal de intercambio de contabilidad '") + ruta
        + (sinCierre ? QStringLiteral("' (línea %1, sin el '#' que la cierra)")
                     : QStringLiteral("' (leído hasta la línea %1)"))
              .arg(linea);
}

// The refused value as the message quotes it: at most this many characters,
// then "…", so that a value of megabytes still gives a readable message.
constexpr qsizetype MaxCaracteresCitados = 60;

// Built by concatenation and not with arg(), because the quoted value comes from the file and may
// itself contain "%1". A value of 100 characters is quoted as its first 60 and "…".
QString textoNoValido(const QString &valor, const QString &clave, qsizetype linea)
{
    const QString citado
        = valor.size() > MaxCaracteresCitados ? valor.left(MaxCaracteresCitados) + QChar(0x2026) : valor;
    return QStringLiteral("El valor '") + citado + QStringLiteral("' de la variable '") + clave
        + QStringLiteral("' (línea ") + QString::number(linea)
        + QStringLiteral(") del fichero temporal de intercambio de contabilidad no es válido. No se ha "
                         "importado ningún dato.");
}

// One entry's value and the line of the text it starts on (from 1).
struct EntradaIntercambio
{
    std::optional<QString> valor; // none: the entry lacks its closing "#"
    qsizetype linea = 1;
};

// Every entry "#" key "=" value "#" of the text whose key is one of `claves`
// (case-folded), in one pass in time linear in the text: the value trimmed;
// the first entry of a key counts, and one without its closing "#" has no
// value. Other keys are passed over without being copied.
QHash<QString, EntradaIntercambio> entradasIntercambio(const QString &texto, const QStringList &claves)
{
    QHash<QString, EntradaIntercambio> entradas;
    // The wanted keys are kept case-folded, as are the keys of the result, so a lookup in the
    // returned hash must fold its key too.
    QSet<QString> buscadas;
    qsizetype claveMasLarga = 0;
    for (const QString &c : claves) {
        buscadas.insert(c.toCaseFolded());
        claveMasLarga = std::max(claveMasLarga, c.size());
    }
    const QStringView t(texto);
    qsizetype linea = 1;
    qsizetype contado = 0; // line breaks are counted up to here
    qsizetype marca = t.indexOf(u'#');
    // The text is walked from one "#" to the next, and a closing "#" is also tried as the opening
    // of the next entry. Both "#a=1#b=2#" and "#a=1##b=2#" therefore give two entries; the empty
    // stretch between two marks has no "=" and is skipped. A "#" inside a value would end that
    // value.
    while (marca >= 0) {
        const qsizetype siguiente = t.indexOf(u'#', marca + 1);
        const qsizetype fin = siguiente < 0 ? t.size() : siguiente;
        // The key is short: look for "=" only as far as the longest key.
        const QStringView cabeza = t.mid(marca + 1, std::min(fin - marca - 1, claveMasLarga + 1));
        // One character beyond the longest key leaves room for its "=". With
        // "dividendosentregados" (20 characters) the search covers at most 21, so a long value
        // without "=" costs nothing extra.
        const qsizetype igual = cabeza.indexOf(u'=');
        if (igual >= 0) {
            const QString clave = cabeza.left(igual).toString().toCaseFolded();
            // The key is compared without trimming: a space or line break between "#" and the name
            // makes it a different key.
            if (buscadas.contains(clave) && !entradas.contains(clave)) {
                const qsizetype desde = marca + 1 + igual + 1;
                linea += t.mid(contado, desde - contado).count(u'\n');
                contado = desde;
                EntradaIntercambio e;
                e.linea = linea;
                // Without a further "#" the entry is still stored, with no value, so that the
                // caller can tell an unclosed entry from an absent one and name its line.
                if (siguiente >= 0)
                    e.valor = t.mid(desde, siguiente - desde).trimmed().toString();
                entradas.insert(clave, e);
            }
        }
        marca = siguiente;
    }
    return entradas;
}

// A number in the program's locale, as a double (for the activity test).
std::optional<double> numero(const QString &valor)
{
    const common::LocaleNumber n = common::parseLocaleNumber(valor);
    if (n.status != common::LocaleNumber::Ok)
        return std::nullopt;
    return n.value;
}

// An amount: the locale's number, exactly, to four decimals.
std::optional<common::Currency> importe(const QString &valor)
{
    // The locale check comes first, so text that numero() refuses never reaches CCur. An error
    // CCur throws for a number it cannot hold becomes "none" as well, and the caller reports the
    // value as not valid.
    if (!numero(valor))
        return std::nullopt;
    try {
        return common::CCur(valor);
    } catch (const common::VbError &) {
        return std::nullopt;
    }
}

// A whole decimal number within minimo and maximo, both included; text that is not entirely a
// number gives none.
std::optional<int> entero(const QString &valor, int minimo, int maximo)
{
    bool ok = false;
    const int n = valor.toInt(&ok, 10);
    if (!ok || n < minimo || n > maximo)
        return std::nullopt;
    return n;
}

// Day, month and four-digit year in that order, whatever the locale. A date that does not exist,
// such as 31/04/2024, gives none.
std::optional<QDate> fecha(const QString &valor)
{
    const QDate d = QDate::fromString(valor, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Whether a text fits its column of the program database.
data::FalloSql textoAdmitido(const QString &valor, QStringView tabla, QStringView columna)
{
    return data::comprobarTexto(valor, data::anchoColumna(tabla, columna));
}

// The first key of the query's rows, 0 when there is none; none on a failure.
std::optional<qint64> primeraClave(const QSqlDatabase &db, const QString &consulta,
                                   const QVariantList &valores, QString *error)
{
    // Three outcomes: no optional is a failed query, an invalid variant is a query without rows,
    // anything else is the key. Callers read 0 as "create it", so the failure must stay distinct
    // or an error would lead to a duplicate row.
    const std::optional<QVariant> v = sql::primerValor(db, consulta, valores, error);
    if (!v)
        return std::nullopt;
    return v->isValid() ? v->toLongLong() : 0;
}

// One statement row of the model, written from the file's amounts: the
// existing row (its key kept) or a new one with a fresh key. The recordset
// stays on the row for the tax form.
bool escribirEstado(data::Recordset &fila, const QString &tabla, const QString &claveFila,
                    const QList<QPair<QString, common::Currency>> &importes, const ModeloImportado &modelo,
                    data::OConexionBasedatos &conexion, QString *error)
{
    const QSqlDatabase db = conexion.ConexionPersistente();
    // Table and key names are joined into the statement, so they must be constants of the program,
    // as they are in the calls below; the model's key is bound. Of several rows for one model, the
    // one with the lowest key is used.
    const QString sql
        = QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" WHERE idano = ? ORDER BY ") + claveFila;
    if (!fila.setBaseTable(tabla, claveFila) || !fila.open(db, sql, { modelo.idano })) {
        *error = fila.lastErrorText();
        return false;
    }
    try {
        if (!fila.hasCurrentRow()) {
            // The key is obtained before addNew(), so a failure here returns with no half-built
            // row to cancel.
            const qint64 clave = conexion.DameKey();
            if (!clave) {
                *error = QStringLiteral("No se ha podido obtener una clave nueva.");
                return false;
            }
            fila.addNew();
            fila.setValue(claveFila, clave);
        }
        for (const auto &[columna, valor] : importes)
            fila.setValue(columna, valor.toDouble());
        fila.setValue(u"idempresa", modelo.idempresa);
        fila.setValue(u"idano", modelo.idano);
    } catch (const common::VbError &e) {
        // Drops the pending edit before returning, so that the recordset is not left in the middle
        // of a change.
        fila.cancelUpdate();
        *error = e.description();
        return false;
    }
    if (!fila.update()) {
        *error = fila.lastErrorText();
        fila.cancelUpdate();
        return false;
    }
    return true;
}

} // namespace

// Keys of the profit and loss amounts in the exchange text and, unchanged, columns of contablepyg.
// A name added here becomes compulsory in the file and must exist in the table.
const QStringList &columnasIntercambioPyG()
{
    static const QStringList c
        = QStringLiteral("d1 d2 d3a d3b d4 d5 d6 d7 d8 d9 d10 d11 d12 d13 d14 d15 d16 dvi h1 h2 h3 h4 "
                         "h5 h6 h7 h8 h9 h10 h11 h12 h13 hvi dividendosentregados prestamos")
              .split(u' ');
    return c;
}

// The same double role for contablebalance: key in the text and column in the table.
const QStringList &columnasIntercambioBalance()
{
    static const QStringList c
        = QStringLiteral(
              "aa abi abii abiii abiv abv abvi ac adi adii adiii adiv adv advi advii pai paii paiii "
              "paiv pav pavi pavii paviii pb pc pdi pe pf tgactivo totalfondospropios tgpasivo")
              .split(u' ');
    return c;
}

// The order matters: leerTextoIntercambio addresses the first ten keys by position (0 to 9) and
// takes the rest as amounts, profit and loss before balance. It is also the order in which a
// missing key is looked for.
QStringList clavesIntercambio()
{
    QStringList claves { QStringLiteral("Nombreprograma"),
                         QStringLiteral("nif"),
                         QStringLiteral("empresa"),
                         QStringLiteral("productosencurso"),
                         QStringLiteral("productosterminados"),
                         QStringLiteral("materiasprimas"),
                         QStringLiteral("fechainicio"),
                         QStringLiteral("fechafinal"),
                         QStringLiteral("trimestre"),
                         QStringLiteral("año") };
    claves << columnasIntercambioPyG() << columnasIntercambioBalance();
    return claves;
}

// Takes the first element of comma-separated text. Quoted, it runs to the next quote and may hold
// commas and line breaks; unquoted, it stops at the first comma or line end and is trimmed. So
// "#d1=1,5#" within quotes is kept whole, but without them is cut to #d1=1.
QString primerElementoDelimitado(const QString &texto)
{
    qsizetype i = 0;
    while (i < texto.size() && (texto.at(i) == u' ' || texto.at(i) == u'\t'))
        ++i;
    if (i < texto.size() && texto.at(i) == u'"') {
        // A missing closing quote takes the rest of the text, so a truncated file still reaches
        // the check of the keys.
        const qsizetype fin = texto.indexOf(u'"', i + 1);
        return fin < 0 ? texto.mid(i + 1) : texto.mid(i + 1, fin - i - 1);
    }
    qsizetype fin = i;
    while (fin < texto.size() && texto.at(fin) != u',' && texto.at(fin) != u'\r' && texto.at(fin) != u'\n')
        ++fin;
    return texto.mid(i, fin - i).trimmed();
}

LecturaIntercambio leerTextoIntercambio(const QString &texto, const QString &ruta)
{
    // Every key first: a truncated file names its first missing key.
    const QStringList claves = clavesIntercambio();
    const QHash<QString, EntradaIntercambio> entradas = entradasIntercambio(texto, claves);
    QStringList valores;
    QList<qsizetype> lineas;
    valores.reserve(claves.size());
    lineas.reserve(claves.size());
    // After this loop valores and lineas run parallel to claves: one index gives the key, its
    // value and its line.
    for (const QString &clave : claves) {
        const auto e = entradas.constFind(clave.toCaseFolded());
        if (e == entradas.cend())
            return rechazo(textoFalta(clave, ruta, texto.count(u'\n') + 1, false));
        if (!e->valor)
            return rechazo(textoFalta(clave, ruta, e->linea, true));
        valores << *e->valor;
        lineas << e->linea;
    }
    const auto valorDe = [&](int i) {
        return valores.at(i);
    };
    const auto noValido = [&](int i) {
        return rechazo(textoNoValido(valores.at(i), claves.at(i), lineas.at(i)));
    };
    // A name with a line break is refused for that reason, without quoting it.
    const auto textoRechazado
        = [&](int i, QStringView tabla, QStringView columna) -> std::optional<LecturaIntercambio> {
        const data::FalloSql fallo = textoAdmitido(valores.at(i), tabla, columna);
        if (fallo == data::FalloSql::Ninguno)
            return std::nullopt;
        if (fallo != data::FalloSql::NombreConSaltos)
            return noValido(i);
        return rechazo(
            QStringLiteral("La variable '") + claves.at(i) + QStringLiteral("' (línea ")
            + QString::number(lineas.at(i))
            + QStringLiteral(") del fichero temporal de intercambio de contabilidad no es válida: ")
            + data::textoValorRechazado(fallo) + QStringLiteral(" No se ha importado ningún dato."));
    };

    DatosIntercambio d;
    d.nombrePrograma = valorDe(0);
    d.nif = valorDe(1);
    d.empresa = valorDe(2);
    if (auto r = textoRechazado(0, u"empresas", u"observaciones"))
        return *r;
    if (auto r = textoRechazado(1, u"empresas", u"nif"))
        return *r;
    if (auto r = textoRechazado(2, u"empresas", u"nombre"))
        return *r;
    // The order of these targets must match keys 3, 4 and 5 of clavesIntercambio.
    double *productos[] = { &d.productosEnCurso, &d.productosTerminados, &d.materiasPrimas };
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> n = numero(valorDe(3 + i));
        if (!n)
            return noValido(3 + i);
        *productos[i] = *n;
    }
    const std::optional<QDate> inicio = fecha(valorDe(6));
    if (!inicio)
        return noValido(6);
    const std::optional<QDate> final = fecha(valorDe(7));
    if (!final)
        return noValido(7);
    d.fechaInicio = *inicio;
    d.fechaFinal = *final;
    // Only the 16-bit range is checked here, not that the number is a quarter from 1 to 4.
    const std::optional<int> trimestre
        = entero(valorDe(8), std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    if (!trimestre)
        return noValido(8);
    d.trimestre = *trimestre;
    const std::optional<int> ano = entero(valorDe(9), 1, 9999);
    if (!ano)
        return noValido(9);
    d.ano = *ano;
    const qsizetype primeraColumna = 10;
    for (qsizetype i = primeraColumna; i < claves.size(); ++i) {
        const std::optional<common::Currency> c = importe(valores.at(i));
        if (!c)
            return noValido(int(i));
        // The 34 profit and loss columns take positions 10 to 43 and the balance starts at 44:
        // "prestamos" gives 43 - 10 = 33, below 34, while "aa" gives 34 and goes to the balance.
        const bool esPyG = i - primeraColumna < columnasIntercambioPyG().size();
        (esPyG ? d.pyg : d.balance).append({ claves.at(i), *c });
    }
    // The NIF is what the import finds the company by, so an empty one is refused. The test comes
    // last: a malformed value elsewhere is reported first.
    if (d.nif.isEmpty())
        return rechazo(
            QStringLiteral("El fichero de intercambio no indica el NIF de la empresa (línea %1). No "
                           "se ha importado ningún dato.")
                .arg(lineas.at(1)),
            common::MessageIcon::Exclamation);
    LecturaIntercambio l;
    l.datos = std::move(d);
    return l;
}

LecturaIntercambio LeerficheroDatos(const QString &ruta)
{
    const QFileInfo info(ruta);
    if (!info.exists())
        return rechazo(kErrorLectura + QStringLiteral("No se encuentra el fichero."));
    // A FIFO or a device would block or never end.
    if (!info.isFile())
        return rechazo(kErrorLectura + QStringLiteral("No es un fichero."));
    // Checked before opening, so an oversized file is refused without being read into memory.
    if (info.size() > MaxBytesIntercambio)
        return rechazo(kErrorLectura + QStringLiteral("El fichero es demasiado grande."));
    QFile fichero(ruta);
    if (!fichero.open(QIODevice::ReadOnly))
        return rechazo(kErrorLectura + QStringLiteral("No se puede abrir el fichero."));
    // One byte past the limit tells a file that grew meanwhile.
    const QByteArray bytes = fichero.read(MaxBytesIntercambio + 1);
    fichero.close();
    if (bytes.size() > MaxBytesIntercambio)
        return rechazo(kErrorLectura + QStringLiteral("El fichero es demasiado grande."));
    QString texto;
    common::SettingsEncoding codificacion;
    if (!common::decodeSettingsText(bytes, texto, codificacion))
        return rechazo(kErrorLectura
                       + QStringLiteral("El fichero no es de texto (línea %1).")
                             .arg(common::undecodableSettingsLine(bytes)));
    // Only spaces and tabs are skipped before the element, so it starts on the file's first line
    // and the line numbers in the messages are those of the file.
    return leerTextoIntercambio(primerElementoDelimitado(texto), ruta);
}

// Finds or creates the company, then the model, then the two statement rows, each step needing the
// key of the one before. On failure the result is none, the reason goes to `error` when one is
// given, and the transaction is left uncommitted.
std::optional<ModeloImportado> IntroducirModeloContable(const DatosIntercambio &datos,
                                                        data::OConexionBasedatos &conexion, QDate hoy,
                                                        QString *error)
{
    QString fallo;
    const auto fallar = [&](const QString &texto) {
        if (error)
            *error = texto;
        return std::nullopt;
    };
    const std::optional<QSqlDatabase> abierta = sql::conexionAbierta(conexion, &fallo);
    if (!abierta)
        return fallar(fallo);
    const QSqlDatabase db = *abierta;
    // Imports of one NIF from several workstations find or create the same
    // company, model and statement rows one after another.
    data::TransactionGuard transaccion(db, data::TransactionGuard::Exclusiva { sql::ambitoNif(), datos.nif });
    if (!transaccion.isActive())
        return fallar(transaccion.textoFallo());

    ModeloImportado modelo;
    // The company: equality of the NIF, bound; the lowest key of several.
    const std::optional<qint64> empresa
        = primeraClave(db, QStringLiteral("SELECT idempresa FROM empresas WHERE nif = ? ORDER BY idempresa"),
                       { datos.nif }, &fallo);
    if (!empresa)
        return fallar(fallo);
    modelo.idempresa = *empresa;
    // Key 0 means no company has this NIF. A company already there keeps its name and activity;
    // the file's values are used only for a new one.
    if (!modelo.idempresa) {
        modelo.idempresa = conexion.DameKey();
        if (!modelo.idempresa)
            return fallar(QStringLiteral("No se ha podido obtener una clave nueva."));
        // Activity type 1 when the three product figures add up to zero, otherwise 0: 0, 0 and 0
        // give 1, while 0, 250.5 and 0 give 0.
        const bool sinProductos
            = datos.productosEnCurso + datos.productosTerminados + datos.materiasPrimas == 0;
        if (!sql::ejecutar(
                db,
                QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif, observacion, observaciones, "
                               "tipoactividad) VALUES (?, ?, ?, ?, ?, ?)"),
                { modelo.idempresa, datos.empresa, datos.nif, data::SqlDialect::trueValue(),
                  QString(QStringLiteral("Empresa Importada Automáticamente de '") + datos.nombrePrograma
                          + u'\''),
                  sinProductos ? 1 : 0 },
                &fallo))
            return fallar(fallo);
    }

    // The model of type 1 for the file's dates and period.
    const std::optional<qint64> idano = primeraClave(
        db,
        QStringLiteral(
            "SELECT idano FROM anomodelo WHERE idempresa = ? AND tipomodelo = 1 AND fechainicio = ? "
            "AND fechafinal = ? AND trimestre = ? ORDER BY idano"),
        { modelo.idempresa, datos.fechaInicio, datos.fechaFinal, datos.trimestre }, &fallo);
    if (!idano)
        return fallar(fallo);
    modelo.idano = *idano;
    // The search went by dates and period, not by the year of the file. A second import for the
    // same period therefore reuses the model, leaves its `ano` as stored and only marks it
    // validated.
    if (!modelo.idano) {
        modelo.idano = conexion.DameKey();
        if (!modelo.idano)
            return fallar(QStringLiteral("No se ha podido obtener una clave nueva."));
        // The file gives just a year, so month and day come from `hoy`. On 29 February 2024 a file
        // for 2023 would give a date that does not exist, and 28 February 2023 is stored instead.
        QDate ano(datos.ano, hoy.month(), hoy.day());
        if (!ano.isValid())
            ano = QDate(datos.ano, 2, 28);
        if (!sql::ejecutar(
                db,
                QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, trimestre, "
                               "fechainicio, fechafinal, observacion, observaciones, validado) "
                               "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?)"),
                { modelo.idano, modelo.idempresa, ano, datos.trimestre, datos.fechaInicio, datos.fechaFinal,
                  data::SqlDialect::trueValue(),
                  QString(QStringLiteral("Modelo importado automáticamente por ") + datos.nombrePrograma),
                  data::SqlDialect::trueValue() },
                &fallo))
            return fallar(fallo);
    } else if (!sql::ejecutar(db, QStringLiteral("UPDATE anomodelo SET validado = ? WHERE idano = ?"),
                              { data::SqlDialect::trueValue(), modelo.idano }, &fallo)) {
        return fallar(fallo);
    }

    // Both recordsets are declared out here because they must outlive the writing: the tax form is
    // generated from the rows they stand on.
    data::Recordset pyg;
    data::Recordset balance;
    if (!escribirEstado(pyg, QStringLiteral("contablepyg"), QStringLiteral("idcontablepyg"), datos.pyg,
                        modelo, conexion, &fallo)
        || !escribirEstado(balance, QStringLiteral("contablebalance"), QStringLiteral("idcontablebalance"),
                           datos.balance, modelo, conexion, &fallo))
        return fallar(fallo);

    // The tax form joins this transaction; its message becomes the description.
    common::MessageRecorder mensajes;
    if (!CorvaneModule::GenerarModelo201Dual(balance, pyg, conexion, mensajes))
        return fallar(mensajes.count() ? mensajes.last().text
                                       : QStringLiteral("No se ha podido generar el Modelo 201."));
    // Last step, after the tax form: a failure there leaves no company, model or statement
    // committed without its form. The keys are returned only once the commit has succeeded.
    if (!transaccion.commit())
        return fallar(transaccion.textoFallo());
    return modelo;
}

// Installs a clock and hands back the previous one, so a caller can put it back afterwards; an
// empty one restores the system date.
RelojImportacion setRelojImportacion(RelojImportacion nuevo)
{
    return std::exchange(reloj(), std::move(nuevo));
}

// IntroducirModeloContable does not consult this clock itself: the date has to be passed to it as
// `hoy`.
QDate hoyImportacion()
{
    return reloj() ? reloj()() : QDate::currentDate();
}

} // namespace workspace
