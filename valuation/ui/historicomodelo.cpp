/*
 * Loads, edits and saves a grid of yearly amounts, held as one 20-cell column per year. The table
 * in filasHistorico fixes the cell positions and the order of the SQL fields; the other free
 * functions cover key moves, pictures and typed text. GuardarDatos writes nothing until
 * CargarDatos has succeeded, and it uses the period copied by that load, not the public dates. An
 * edit goes from iniciarEdicion to confirmarEdicion or cancelarEdicion, which hand the amount to
 * guardarEdicion unless the text is refused; that recalculates the column, signals its cells and
 * saves the year.
 */
#include "valuation/ui/historicomodelo.h"

#include "common/currency.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/numberlocale.h"
#include "common/numberreader.h"
#include "common/variants.h"
#include "common/vbconvert.h"
#include "common/vbformat.h"
#include "data/modelovigente.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"
#include "valuation/ui/fallo_p.h"
#include "valuation/ui/fechasmodelo.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace valuation {

namespace {

const QString FormatoImporte = QStringLiteral("###,###,###,###,##0.00");

using Columna = QList<std::optional<double>>; // 20 cells, row 0 unused

// The computed rows of a column from its input rows; a sum of empty cells
// stays empty.
void recalcular(Columna &c)
{
    // Adds through Currency rather than double, and records whether a cell held a figure, so that
    // a typed 0 gives a total of 0 and not an empty cell.
    const auto suma = [&](std::initializer_list<int> filas) -> std::optional<double> {
        common::Currency total;
        bool alguna = false;
        for (int f : filas) {
            if (c.at(f)) {
                total = total + common::Currency(*c.at(f));
                alguna = true;
            }
        }
        return alguna ? std::optional<double>(total.toDouble()) : std::nullopt;
    };
    // With 100 in row 2, row 4 empty and 50 in row 6, row 1 becomes 150. Rows 13 and 15 repeat one
    // input row each, so they are empty whenever that row is.
    c[1] = suma({ 2, 4, 6 });
    c[7] = suma({ 8, 9 });
    c[13] = c.at(14);
    c[15] = c.at(16);
}

// A cell's amount as stored: empty is Null.
QVariant almacenable(const std::optional<double> &importe)
{
    return importe ? QVariant(*importe) : QVariant(QMetaType::fromType<double>());
}

} // namespace

const QList<FilaHistorico> &filasHistorico()
{
    // Built once, on the first call, so the returned reference stays valid. A row's place in the
    // table is its number: moving or inserting an entry shifts the row numbers written out in
    // recalcular, imagenCelda, CargarDatos, GuardarDatos and guardarEdicion.
    static const QList<FilaHistorico> filas = [] {
        using enum TipoFila;
        const struct
        {
            const char *columna;
            TipoFila tipo;
        } t[FilasHistorico] = {
            { "", Cabecera },
            { "activofijofuncionalneto", Calculada },
            { "activofijointangible", Entrada },
            { "aaactivointangible", Entrada },
            { "activofijomaterial", Entrada },
            { "aaactivomaterial", Entrada },
            { "inversionescontrol", Entrada },
            { "acexplotacion", Calculada },
            { "ext", Entrada },
            { "cli", Entrada },
            { "", Separador },
            { "neto", Entrada },
            { "resultado", Entrada },
            { "", Calculada }, // the loans again, not stored
            { "prestamos", Entrada },
            { "pcexplotacion", Calculada },
            { "acreedores", Entrada },
            { "", Separador },
            { "dai", Entrada },
            { "intereses", Entrada },
        };
        QList<FilaHistorico> l;
        for (int i = 0; i < FilasHistorico; ++i)
            l << FilaHistorico { i, QString::fromLatin1(t[i].columna), t[i].tipo };
        return l;
    }();
    return filas;
}

bool EsFilaEditable(int fila)
{
    // The range test comes first because at() needs a valid index, and callers such as
    // iniciarEdicion pass the row on as they received it.
    return fila >= 0 && fila < FilasHistorico && filasHistorico().at(fila).tipo == TipoFila::Entrada;
}

QStringList columnasImporteModelo()
{
    // Table order is a contract here: CargarDatos reads its fields and GuardarDatos binds its
    // values by walking filasHistorico with the same test for an empty column name.
    QStringList l;
    for (const FilaHistorico &f : filasHistorico()) {
        if (!f.columna.isEmpty())
            l << f.columna;
    }
    return l;
}

QString textoImporte(std::optional<double> importe)
{
    return importe ? common::Format(*importe, FormatoImporte) : QString();
}

std::optional<double> valorImporte(const QString &texto)
{
    // IsNumeric is asked first so that CDbl gets text it can convert; text that is no number gives
    // the same result as empty text.
    if (texto.trimmed().isEmpty() || !common::IsNumeric(texto))
        return std::nullopt;
    return common::CDbl(texto);
}

QString imagenCelda(int fila, double valor, bool actual)
{
    if (fila == 0)
        return actual ? QStringLiteral("cabsel.gif") : QStringLiteral("cab.gif");
    if (fila == 10 || fila == 17)
        return QStringLiteral("line.gif");
    if (!EsFilaEditable(fila))
        return QString();
    // The name is put together from its parts: a current cell with -5 gives "parselneg.gif",
    // another cell with 0 gives "par.gif". Zero, and so an empty cell read through valor(), counts
    // as not negative.
    return QStringLiteral("par") + (actual ? QStringLiteral("sel") : QString())
        + (valor < 0 ? QStringLiteral("neg") : QString()) + QStringLiteral(".gif");
}

namespace {

// The first input row after `fila` going by `paso` (1 or -1); -1: none.
int entradaSiguiente(int fila, int paso)
{
    // The starting row itself is not tested, so callers may start just outside the rows: 0 going
    // down gives row 2, and FilasHistorico going up gives row 19.
    for (int f = fila + paso; f > 0 && f < FilasHistorico; f += paso) {
        if (EsFilaEditable(f))
            return f;
    }
    return -1;
}

} // namespace

Celda mover(Celda c, Tecla tecla, int columnas)
{
    // Stays -1 for the sideways keys and when no input row lies that way; the test after the
    // switch then leaves the row as it was.
    int fila = -1;
    switch (tecla) {
    case Tecla::Derecha:
        if (c.columna < columnas - 1)
            ++c.columna;
        break;
    case Tecla::Izquierda:
        if (c.columna > 0)
            --c.columna;
        break;
    // Up and Down go to the next input row that way; with none, the cursor
    // stays (a total row cannot be typed into). From a row without input
    // Down reaches the first input row.
    case Tecla::Arriba:
    case Tecla::Abajo:
        fila = entradaSiguiente(c.fila, tecla == Tecla::Abajo ? 1 : -1);
        break;
    case Tecla::Primera:
        fila = entradaSiguiente(0, 1);
        c.columna = 0;
        break;
    case Tecla::Ultima:
        fila = entradaSiguiente(FilasHistorico, -1);
        // With no columns loaded the result is column 0, not -1.
        c.columna = std::max(columnas - 1, 0);
        break;
    }
    if (fila > 0)
        c.fila = fila;
    return c;
}

Celda moverPagina(Celda c, int filas)
{
    if (filas == 0)
        return c;
    const int paso = filas > 0 ? 1 : -1;
    // Back from the page's end towards the current row.
    const int fin = std::clamp(c.fila + filas, 1, FilasHistorico - 1);
    // Multiplying by paso lets one loop serve both directions, and the current row ends the
    // search. From row 2 with filas 8 the page ends at 10, a separator, so the cursor lands on 9.
    for (int f = fin; f * paso > c.fila * paso; f -= paso) {
        if (EsFilaEditable(f))
            return { f, c.columna };
    }
    // Reached when the page held no input row: from row 9 with filas 1 the page is row 10 alone,
    // and the search goes on to row 11.
    if (const int f = entradaSiguiente(c.fila, paso); f > 0)
        c.fila = f;
    return c;
}

AperturaEditor abrirEditor(std::optional<double> importe, int tecla)
{
    AperturaEditor a;
    a.texto = textoImporte(importe);
    // Space keeps the amount and puts the cursor after it; codes below 32, 0 included, select the
    // whole amount so that typing replaces it; higher codes discard it and start the text with the
    // typed character.
    if (tecla == 32) {
        a.cursor = int(a.texto.size());
    } else if (tecla < 32) {
        a.cursor = 0;
        a.seleccion = int(a.texto.size());
    } else {
        a.texto = tecla == 45 ? QStringLiteral("-") : QString(QChar(tecla));
        a.cursor = 1;
    }
    return a;
}

common::TypedNumber valorEditor(const QString &texto)
{
    return common::readTypedNumber(texto);
}

std::optional<double> milesConComa(const QString &texto)
{
    const common::NumberLocale &l = common::NumberLocale::current();
    if (l.decimalSeparator != QStringLiteral(",") || l.thousandsSeparator != QStringLiteral("."))
        return std::nullopt;
    // One group of one to three digits, a comma and exactly three more: "12,50" and "1,234,567" do
    // not match and raise no doubt.
    static const QRegularExpression patron(QStringLiteral("^\\s*([-+]?)(\\d{1,3}),(\\d{3})\\s*€?\\s*$"));
    const QRegularExpressionMatch m = patron.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    // "-2,500 €" gives 2 * 1000 + 500 = 2500, and the sign, captured apart, is applied afterwards.
    const double v = m.captured(2).toDouble() * 1000 + m.captured(3).toDouble();
    return m.captured(1) == u"-" ? -v : v;
}

// --- HistoricoModelo -------------------------------------------------------------------

struct HistoricoModelo::Datos
{
    Datos(data::OConexionBasedatos &e, common::MessageService &m)
        : empresa(e)
        , mensajes(m)
        , parametros(VentanaParametros::Historico, e, m)
    { }

    // Both are references to the caller's objects, which must outlive this model.
    data::OConexionBasedatos &empresa;
    common::MessageService &mensajes;
    ParametrosValoracion parametros;
    bool cargados = false;
    // The loaded period.
    QDate desde;
    QDate hasta;
    // Index 0 is the year of desde above, so the two must change together; CargarDatos replaces
    // them side by side.
    QList<Columna> columnas;
    bool editando = false;
    // The last commit refused its text (no number, or the question cancelled).
    bool rechazada = false;
    // The edited position outlives the edit: guardarEdicion clears editando first, and
    // GuardarDatos(true) still takes the column to save from here.
    int filaEdicion = 0;
    int columnaEdicion = 0;
    std::function<void()> modeloGuardado;
    std::function<void(int)> antesDeGuardarAno;
    std::function<QDate()> reloj = [] {
        return QDate::currentDate();
    };

    int primerAno() const { return desde.year(); }
    // A period box changed (inicio: desde, else hasta).
    bool cambiarPeriodo(HistoricoModelo &h, const QDate &nuevo, bool inicio);
    // The first row (by key) of each year from primero to ultimo.
    static QHash<int, qint64> claves(const QSqlDatabase &db, qint64 idempresa, qint64 idano, int primero,
                                     int ultimo);
};

QHash<int, qint64> HistoricoModelo::Datos::claves(const QSqlDatabase &db, qint64 idempresa, qint64 idano,
                                                  int primero, int ultimo)
{
    QSqlQuery q(db);
    ejecutar(q,
             QStringLiteral("SELECT idmodelo, ano FROM modelo WHERE idempresa = ? AND idanomodelo = ? "
                            "AND ano >= ? AND ano <= ? ORDER BY ano, idmodelo"),
             { idempresa, idano, primero, ultimo });
    QHash<int, qint64> r;
    while (q.next()) {
        const int ano = q.value(1).toInt();
        // The first row met wins, and the query orders by key: keys 41 and 57 for the same year
        // give 41. The load skips duplicates in the same order, so the row shown is also the row a
        // save updates.
        if (!r.contains(ano))
            r.insert(ano, q.value(0).toLongLong());
    }
    return r;
}

HistoricoModelo::HistoricoModelo(data::OConexionBasedatos &empresa, common::MessageService &mensajes,
                                 QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Datos>(empresa, mensajes))
{ }

HistoricoModelo::~HistoricoModelo() = default;

ParametrosValoracion &HistoricoModelo::parametros()
{
    return d->parametros;
}

bool HistoricoModelo::DatosCargados() const
{
    return d->cargados;
}

int HistoricoModelo::columnas() const
{
    return int(d->columnas.size());
}

int HistoricoModelo::ano(int columna) const
{
    return d->primerAno() + columna;
}

std::optional<double> HistoricoModelo::importe(int fila, int columna) const
{
    // Row 0 is the heading and holds no amount, so it counts as out of range here. Callers can
    // pass any position without checking it first.
    if (columna < 0 || columna >= columnas() || fila < 1 || fila >= FilasHistorico)
        return std::nullopt;
    return d->columnas.at(columna).at(fila);
}

double HistoricoModelo::valor(int fila, int columna) const
{
    // An empty cell and a position outside the grid both give 0; where the difference matters, as
    // for cc_explotacion in GuardarDatos, importe() is asked instead.
    return importe(fila, columna).value_or(0.0);
}

QString HistoricoModelo::texto(int fila, int columna) const
{
    if (fila == 0)
        return columna >= 0 && columna < columnas() ? QStringLiteral("Año ") + QString::number(ano(columna))
                                                    : QString();
    return textoImporte(importe(fila, columna));
}

void HistoricoModelo::Confirmar_Click()
{
    CargarDatos();
}

bool HistoricoModelo::CargarDatos()
{
    // Lowered before anything can fail. After a failed load the previous columns are still held,
    // but GuardarDatos does not write them.
    d->cargados = false;
    const bool cargado = common::trappedWithPrefix(d->mensajes, TextoErrorCargando, false, [&] {
        if (!desde.isValid() || !hasta.isValid())
            falloDatos(QStringLiteral(
                "El periodo del modelo no tiene fechas: escriba el primer año en la casilla de inicio."));
        if (hasta.year() < desde.year())
            falloDatos(QStringLiteral("El último año del periodo es anterior al primero."));
        const QSqlDatabase db = conexionAbierta(d->empresa);
        // Both end years count: 2010 to 2015 makes 6 columns.
        const int n = hasta.year() - desde.year() + 1;

        QSqlQuery modelo(db);
        ejecutar(modelo,
                 QStringLiteral("SELECT empresavaloradora, empresacompradora FROM anomodelo WHERE idano = ?"),
                 { IdanoModelo });
        if (!modelo.next())
            falloDatos(QStringLiteral("No existe el modelo %1.").arg(IdanoModelo));
        const QString valoradora = modelo.value(0).toString();
        const QString solicitante = modelo.value(1).toString();
        modelo.finish();

        // The years without a row get one, all in one transaction held for
        // the model: a second workstation opening it at the same time finds
        // them made and adds none; a model deleted meanwhile gets none.
        QHash<int, qint64> existentes = Datos::claves(db, idempresa, IdanoModelo, desde.year(), hasta.year());
        QList<int> faltan;
        for (int c = 0; c < n; ++c) {
            if (!existentes.contains(desde.year() + c))
                faltan << desde.year() + c;
        }
        if (!faltan.isEmpty()) {
            // One block of consecutive keys is reserved for all the missing years. The later check
            // can only shorten faltan, so primera + i stays inside the block.
            const qint64 primera = d->empresa.reservarClaves(faltan.size());
            if (primera == 0)
                falloDatos(QStringLiteral("No se ha podido obtener una clave nueva."));
            QString fallo;
            // Reads the years again and drops those that have gained a row since the first look.
            // It also refreshes existentes, on which the blanking of new columns further down
            // depends.
            const auto siguenFaltando = [&] {
                existentes = Datos::claves(db, idempresa, IdanoModelo, desde.year(), hasta.year());
                faltan.removeIf([&](int a) { return existentes.contains(a); });
                return !faltan.isEmpty();
            };
            const auto crear = [&] {
                QSqlQuery q(db);
                for (int i = 0; i < faltan.size(); ++i)
                    ejecutar(q,
                             QStringLiteral("INSERT INTO modelo (idmodelo, idanomodelo, idempresa, ano) "
                                            "VALUES (?, ?, ?, ?)"),
                             { primera + i, IdanoModelo, idempresa, faltan.at(i) });
            };
            if (data::crearUnaVez(db, { QStringLiteral("modelo"), QString::number(IdanoModelo) },
                                  siguenFaltando, crear, &fallo, IdanoModelo)
                == data::CreacionUnica::Fallida)
                falloDatos(fallo);
        }

        const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
        QStringList citadas;
        for (const QString &col : columnasImporteModelo())
            citadas << dialecto.quoteIdentifier(col);
        QSqlQuery q(db);
        ejecutar(q,
                 QStringLiteral("SELECT ano, %1 FROM modelo WHERE idempresa = ? AND idanomodelo = ? "
                                "AND ano >= ? AND ano <= ? ORDER BY ano, idmodelo")
                     .arg(citadas.join(u", ")),
                 { idempresa, IdanoModelo, desde.year(), hasta.year() });
        QList<Columna> columnasLeidas(n);
        QList<bool> leida(n, false);
        while (q.next()) {
            const int c = q.value(0).toInt() - desde.year();
            // Skips a second row for a year already read, so a duplicate with a higher key never
            // replaces the first one.
            if (c < 0 || c >= n || leida.at(c))
                continue;
            leida[c] = true;
            Columna col(FilasHistorico);
            // Field 0 is the year, so the amounts start at 1. The counter advances only for rows
            // with a stored column, in step with the list the SELECT was built from.
            int campo = 1;
            for (const FilaHistorico &f : filasHistorico()) {
                if (f.columna.isEmpty())
                    continue;
                const QVariant v = q.value(campo++);
                // A Null leaves the cell empty instead of turning it into 0.
                if (!common::isNullValue(v) && v.isValid()) {
                    const double x = v.toDouble();
                    // Rows 18 and 19 are held as positive amounts whatever sign the database has:
                    // -300 is read as 300. guardarEdicion applies the same rule to typed amounts.
                    col[f.fila] = (f.fila == 18 || f.fila == 19) ? std::abs(x) : x;
                }
            }
            // Row 13 has no column of its own and is filled from row 14. Rows 1, 7 and 15 stay as
            // they were stored until an edit recalculates the column.
            col[13] = col.at(14);
            columnasLeidas[c] = col;
        }
        q.finish();
        // Rows created now are empty: nothing typed, no year of history.
        for (int c = 0; c < n; ++c) {
            // Years still absent from existentes are those this load created; a year added
            // meanwhile by another workstation is in it and keeps its amounts. The assignment also
            // gives an unread year its 20 cells, which importe() needs before it can index the
            // column.
            if (!leida.at(c) || !existentes.contains(desde.year() + c))
                columnasLeidas[c] = Columna(FilasHistorico);
        }

        // The model and the number of years are set before leer(db) is called.
        d->parametros.IdanoModelo = IdanoModelo;
        d->parametros.numeroAnos = n;
        d->parametros.leer(db);

        QSqlQuery empresa(db);
        ejecutar(empresa, QStringLiteral("SELECT nombre FROM empresas WHERE idempresa = ?"), { idempresa });
        EmpresaValorada = empresa.next() ? empresa.value(0).toString() : QString();
        EmpresaValoradora = valoradora;
        EmpresaSolicitante = solicitante;
        // The loaded period and its columns are replaced together, after the last query, so an
        // earlier failure leaves the old pair consistent.
        d->desde = desde;
        d->hasta = hasta;
        d->columnas = columnasLeidas;
        d->editando = false;
        return true;
    });
    d->cargados = cargado;
    // Emitted after a failed load too, so listeners should ask DatosCargados() before treating the
    // content as loaded.
    Q_EMIT reiniciado();
    return cargado;
}

bool HistoricoModelo::GuardarDatos(bool SoloColumnaActual)
{
    // With nothing loaded there is nothing to write, and that counts as success: true does not
    // prove that a row was stored.
    if (!d->cargados)
        return true;
    const bool guardado = common::trappedWithPrefix(d->mensajes, TextoErrorGuardando, false, [&] {
        const QSqlDatabase db = conexionAbierta(d->empresa);
        data::TransactionGuard transaccion(db);
        if (!transaccion.isActive())
            falloDatos(transaccion);
        // A model deleted from another workstation takes no rows.
        QString motivo;
        if (!data::modeloVigente(db, IdanoModelo, &motivo))
            falloDatos(motivo);
        QSqlQuery q(db);
        // A full save first hides every row of the model, and the update of each saved year shows
        // it again, so years outside the loaded period end up hidden. A single-column save leaves
        // the other years' visibility alone.
        if (!SoloColumnaActual)
            ejecutar(q, QStringLiteral("UPDATE modelo SET visible = ? WHERE idanomodelo = ?"),
                     { data::SqlDialect::falseValue(), IdanoModelo });
        QList<int> aGuardar;
        if (SoloColumnaActual) {
            // The position may date from a longer period than the one now loaded. Out of range, no
            // year is written, but the parameters below still are.
            if (d->columnaEdicion >= 0 && d->columnaEdicion < columnas())
                aGuardar << d->columnaEdicion;
        } else {
            for (int c = 0; c < columnas(); ++c)
                aGuardar << c;
        }
        // Takes the loaded period, because the public desde and hasta may already hold dates that
        // no load has used.
        const QHash<int, qint64> claves
            = Datos::claves(db, idempresa, IdanoModelo, d->desde.year(), d->hasta.year());
        const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
        QStringList asignaciones;
        for (const QString &col : columnasImporteModelo())
            asignaciones << dialecto.quoteIdentifier(col) + QStringLiteral(" = ?");
        // The placeholders must be bound in this order: the stored amounts in table order,
        // cc_explotacion, visible and last the key.
        const QString actualizar = QStringLiteral("UPDATE modelo SET %1, cc_explotacion = ?, visible = ? "
                                                  "WHERE idmodelo = ?")
                                       .arg(asignaciones.join(u", "));
        for (int c : aGuardar) {
            const int a = ano(c);
            if (d->antesDeGuardarAno)
                d->antesDeGuardarAno(a);
            qint64 clave = claves.value(a);
            // A missing year reads as 0 from the hash, so 0 means no row here. The INSERT writes
            // just the identifying fields, and the UPDATE below fills the amounts for new and old
            // rows alike.
            if (clave == 0) {
                clave = d->empresa.DameKey();
                if (clave == 0)
                    falloDatos(QStringLiteral("No se ha podido obtener una clave nueva."));
                ejecutar(q,
                         QStringLiteral("INSERT INTO modelo (idmodelo, idanomodelo, idempresa, ano) "
                                        "VALUES (?, ?, ?, ?)"),
                         { clave, IdanoModelo, idempresa, a });
            }
            QVariantList valores;
            for (const FilaHistorico &f : filasHistorico()) {
                if (!f.columna.isEmpty())
                    valores << almacenable(importe(f.fila, c));
            }
            // Tests whether a figure is present, not whether it differs from 0. With 500 in row 7
            // and 200 in row 15 the stored difference is 300; with row 15 empty it is 500; with
            // both empty it is Null.
            const bool circulante = importe(7, c) || importe(15, c);
            valores << almacenable(circulante ? std::optional<double>((common::Currency(valor(7, c))
                                                                        - common::Currency(valor(15, c)))
                                                                           .toDouble())
                                              : std::nullopt)
                    << data::SqlDialect::trueValue() << clave;
            ejecutar(q, actualizar, valores);
        }
        // Part of the same transaction, so the stored dates and the amounts of the years change
        // together or not at all.
        d->parametros.escribir(
            db, { { QStringLiteral("fechainicio"), d->desde }, { QStringLiteral("fechafinal"), d->hasta } });
        q.finish();
        if (!transaccion.commit())
            falloDatos(transaccion);
        return true;
    });
    // Called after the commit, so a listener that reads the model again finds the saved values. It
    // runs outside the trap above, which therefore does not catch an exception it throws.
    if (guardado && d->modeloGuardado)
        d->modeloGuardado();
    return guardado;
}

bool HistoricoModelo::cambiarDesde(const QDate &nuevo)
{
    return d->cambiarPeriodo(*this, nuevo, true);
}

bool HistoricoModelo::cambiarHasta(const QDate &nuevo)
{
    return d->cambiarPeriodo(*this, nuevo, false);
}

bool HistoricoModelo::Datos::cambiarPeriodo(HistoricoModelo &h, const QDate &nuevo, bool inicio)
{
    // An invalid date becomes today's before the comparison, so clearing a box that already shows
    // the current year changes nothing.
    const QDate fecha = nuevo.isValid() ? nuevo : reloj();
    const QDate &actual = inicio ? h.desde : h.hasta;
    // Just the year is compared: another day of the same year is not stored and starts no reload.
    if (actual.isValid() && fecha.year() == actual.year())
        return false;
    const PeriodoHistorico p
        = inicio ? periodoDesdeInicio(fecha, h.hasta, reloj()) : periodoDesdeFinal(h.desde, fecha, reloj());
    h.desde = p.desde;
    h.hasta = p.hasta;
    // The result of the load is not passed on: true tells the caller that the period moved and a
    // load ran, and DatosCargados() whether it succeeded.
    h.Confirmar_Click();
    return true;
}

void HistoricoModelo::setReloj(std::function<QDate()> reloj)
{
    d->reloj = std::move(reloj);
}

void HistoricoModelo::iniciarEdicion(int fila, int columna)
{
    // guardarEdicion indexes the column without a check and relies on this test. A refused
    // position leaves the previous edit state untouched.
    if (!EsFilaEditable(fila) || columna < 0 || columna >= columnas())
        return;
    d->editando = true;
    d->filaEdicion = fila;
    d->columnaEdicion = columna;
}

int HistoricoModelo::FilaEdicion() const
{
    return d->filaEdicion;
}

int HistoricoModelo::ColumnaEdicion() const
{
    return d->columnaEdicion;
}

bool HistoricoModelo::confirmarEdicion(const QString &textoEditor)
{
    d->rechazada = false;
    // Without an open edit nothing is saved; a second commit of the same edit ends here.
    if (!d->editando)
        return true;
    const common::TypedNumber n = valorEditor(textoEditor);
    if (n.status == common::TypedNumber::NotNumeric) {
        // Refused, named in the message; the cell keeps its amount.
        d->editando = false;
        d->rechazada = true;
        common::MessageRequest aviso;
        aviso.icon = common::MessageIcon::Exclamation;
        aviso.text = common::typedNumberMessage(textoEditor);
        d->mensajes.message(aviso);
        // True because no save failed; rechazada() is how the caller learns that the text was not
        // taken.
        return true;
    }
    double valor = n.value;
    // For "101,000" n.value is 101 and miles is 101000. Both readings are shown in the question,
    // and No keeps the 101 already in valor.
    if (const std::optional<double> miles = milesConComa(textoEditor)) {
        // "101,000": thousands typed with a comma, or three decimals? Asked.
        const auto euros = [](double v) -> QString {
            return common::Format(v, QStringLiteral("#,##0.00")) + u" €";
        };
        common::MessageRequest pregunta;
        pregunta.icon = common::MessageIcon::Question;
        pregunta.buttons = common::MessageButtons::YesNoCancel;
        pregunta.text
            = QStringLiteral("Ha escrito «%1». En los importes el punto separa los millares y la coma "
                             "los decimales, así que se leería %2.\n\n"
                             "Pulse Sí para guardar %3, No para guardar %2 o Cancelar para dejar "
                             "el importe que tenía la casilla.")
                  .arg(textoEditor.trimmed(), euros(n.value), euros(*miles));
        switch (d->mensajes.message(pregunta)) {
        case common::MessageAnswer::Yes:
            valor = *miles;
            break;
        case common::MessageAnswer::No:
            break;
        // Any answer other than Yes or No counts as a cancel: the cell keeps its amount and
        // nothing is saved.
        default:
            d->editando = false;
            d->rechazada = true;
            return true;
        }
    }
    // Empty text is passed on as no amount, since n.value alone could not tell it from a typed 0.
    return guardarEdicion(n.isEmpty() ? std::nullopt : std::optional<double>(valor));
}

bool HistoricoModelo::rechazada() const
{
    return d->rechazada;
}

bool HistoricoModelo::guardarEdicion(std::optional<double> nuevo)
{
    d->editando = false;
    const int r = d->filaEdicion;
    const int c = d->columnaEdicion;
    Columna &col = d->columnas[c];
    if (nuevo) {
        double v = *nuevo;
        // Rows 3 and 5 are held as negative amounts and rows 18 and 19 as positive ones, whichever
        // sign was typed: 250 in row 3 becomes -250.
        if (r == 3 || r == 5)
            v = -std::abs(v);
        else if (r == 18 || r == 19)
            v = std::abs(v);
        try {
            col[r] = common::Currency(v).toDouble();
        } catch (...) {
            // Beyond the Currency range: the amount stays.
        }
    } else {
        // An emptied cell: no figure, not 0.
        col[r] = std::nullopt;
    }
    // Comes before the signals, so a listener that reads the cells while handling them gets the
    // new totals.
    recalcular(col);
    // The edited row and the four computed ones are announced whether or not their amounts
    // changed.
    for (int f : { r, 1, 7, 13, 15 })
        Q_EMIT celdaCambiada(f, c);
    // A failed save does not undo the edit: the column in memory keeps the new amount although the
    // database does not have it.
    return GuardarDatos(true);
}

bool HistoricoModelo::cancelarEdicion()
{
    if (!d->editando)
        return true;
    // Sends the cell's present amount through the same path as a commit, so the sign rules, the
    // recalculation and the save run here too.
    return guardarEdicion(importe(d->filaEdicion, d->columnaEdicion));
}

void HistoricoModelo::setModeloGuardado(std::function<void()> releer)
{
    d->modeloGuardado = std::move(releer);
}

void HistoricoModelo::setAntesDeGuardarAno(std::function<void(int)> hook)
{
    d->antesDeGuardarAno = std::move(hook);
}

} // namespace valuation
