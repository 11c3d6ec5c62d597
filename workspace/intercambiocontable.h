#pragma once

#include "common/currency.h"
#include "common/messageservice.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace data {
class OConexionBasedatos;
}

namespace workspace {

// The company, model and statement rows that another program hands over in
// an exchange file: entries "#" key "=" value "#", keys without regard to
// case, values trimmed.
struct DatosIntercambio
{
    QString nombrePrograma;
    QString nif;
    QString empresa;
    double productosEnCurso = 0;
    double productosTerminados = 0;
    double materiasPrimas = 0;
    QDate fechaInicio;
    QDate fechaFinal;
    int trimestre = 0;
    int ano = 0;
    // Column of contablepyg / contablebalance and its amount, in the order
    // of columnasIntercambioPyG() / columnasIntercambioBalance().
    QList<QPair<QString, common::Currency>> pyg;
    QList<QPair<QString, common::Currency>> balance;
};

// Why a file was refused: the message as the user reads it and its icon.
struct RechazoIntercambio
{
    QString texto;
    common::MessageIcon icono = common::MessageIcon::Critical;
};

struct LecturaIntercambio
{
    std::optional<DatosIntercambio> datos;
    RechazoIntercambio rechazo; // when datos is empty
};

// The largest exchange file read.
inline constexpr qint64 MaxBytesIntercambio = 16 * 1024 * 1024;

// The statement columns the file carries, one key each: every column of the
// table but its keys.
const QStringList &columnasIntercambioPyG();
const QStringList &columnasIntercambioBalance();
// Every key read, in the order in which a missing one is reported.
QStringList clavesIntercambio();

// The first item of a delimited text: a value in double quotes whole,
// without them; otherwise up to the first comma or the end of the line.
QString primerElementoDelimitado(const QString &texto);

// The strict reading of an exchange text (`ruta` names the file in the
// messages): every key present with its closing "#", every value readable
// (numbers in the program's locale, whole numbers for "trimestre" and "año",
// dates "dd/MM/yyyy") and a NIF; otherwise the refusal of the first fault.
LecturaIntercambio leerTextoIntercambio(const QString &texto, const QString &ruta);

// The file `ruta`: its first item read as above; a file that cannot be read
// or is larger than MaxBytesIntercambio is refused.
LecturaIntercambio LeerficheroDatos(const QString &ruta);

struct ModeloImportado
{
    qint64 idempresa = 0;
    qint64 idano = 0;
};

// The import's writes, one transaction on the shared connection of
// `conexion`: the company (the one whose nif equals the file's, the lowest
// key of several, or a new one), its model of type 1 for the file's dates
// and period (`Ano` is `hoy`'s day and month in the file's year, 29 February
// becoming 28 in a year without it), the two statement rows (overwritten,
// keeping their keys) and the tax form 201 rows. None, with nothing written
// and the description in *error, on any failure.
std::optional<ModeloImportado> IntroducirModeloContable(const DatosIntercambio &datos,
                                                        data::OConexionBasedatos &conexion, QDate hoy,
                                                        QString *error);

// Today for the import; tests set another day. Returns the one set before.
using RelojImportacion = std::function<QDate()>;
RelojImportacion setRelojImportacion(RelojImportacion reloj);
QDate hoyImportacion();

} // namespace workspace
