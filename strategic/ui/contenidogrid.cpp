/*
 * Holds the statements grid in memory as rows of text cells with their looks, marker state and
 * outline level, and announces changes by Qt signals. FormatoGrid fills it from the layout tables;
 * until then there is just the header row. Amounts are stored as text: textoImporte writes them,
 * leerImporte reads them back, and calcularFormulas adds up through both. The two row lookups and
 * the list of hidden rows are derived from the rows, so a change to what they are built from has
 * to be followed by indexar or calcularOcultas.
 */
#include "strategic/ui/contenidogrid.h"

#include "strategic/ui/columnastabla.h"

#include "common/currency.h"
#include "common/numberlocale.h"
#include "common/textcompare.h"
#include "common/variants.h"
#include "common/vbformat.h"
#include "data/oconexionbasedatos.h"
#include "data/sqldialect.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace strategic {

namespace {

constexpr int ColumnasDatosRejilla = columna::Editable; // caption, marker and five years
// 14 columns less the 7 visible ones leave 7. FormatoGrid refuses a definition row that gives
// other counts.
constexpr int ColumnasControlRejilla = columna::Total - columna::Editable;

// The layout tables a grid may name: the layout rows are data of a
// user-writable file, so the table name is one of these or nothing.
const QStringList &tablasRejilla()
{
    // Entries are in lower case because FormatoGrid lowers the requested name before it searches
    // here.
    static const QStringList tablas { QStringLiteral("karn_griddatos") };
    return tablas;
}

const QString &imagenApagada()
{
    // The same picture serves a freshly loaded marker and the states 0 and 1 of imagenDeMarca, so
    // restaurarMarca on a marker still at marca::Inicial changes nothing.
    static const QString s = QStringLiteral("\\datoslocales\\mask\\mod\\dps_off.xel");
    return s;
}

// A layout value as the grid's text: Null gives empty.
QString texto(const QVariant &v)
{
    return common::isNullValue(v) || !v.isValid() ? QString() : v.toString();
}

// A layout flag: a number other than 0, or the text "True".
bool verdadero(const QVariant &v)
{
    if (common::isNullValue(v) || !v.isValid())
        return false;
    // The number is tried first: -1 and 1 are true, 0 is false. Text is compared with "true" when
    // it does not convert to a number.
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d != 0.0 : v.toString().trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
}

struct Fila
{
    // Sized to all 14 columns from the start, so a cell of a new row can be reached by its column
    // index before anything is filled in.
    QStringList celdas = QStringList(columna::Total);
    AspectoFila aspecto;
    int marca = marca::Ninguna;
    int nivel = 0;
    bool nodo = false;
    bool colapsado = false;
};

} // namespace

struct ContenidoGrid::Datos
{
    Cabecera cabecera;
    // aspecto returns a reference, so the answer for the header and for rows out of range has to
    // be an object that lives as long as the grid.
    AspectoFila aspectoVacio;
    QString tag;
    QList<Fila> filas { Fila() }; // row 0: the header
    QList<bool> ocultas { false };
    QHash<QString, int> filaDeId; // ID text -> first row
    QHash<QString, int> filaDeCampo; // folded code -> first row

    // Rebuilds both lookups from the cells. Row 0 is left out, which frees 0 to mean "not found"
    // for filaDeCampo and calcularFormulas. When an ID or a code occurs twice, the first row keeps
    // it. IDs are keyed exactly as stored, codes trimmed and case-folded, so a search by code must
    // fold its key in the same way.
    void indexar()
    {
        filaDeId.clear();
        filaDeCampo.clear();
        for (int i = 1; i < filas.size(); ++i) {
            const QString &id = filas.at(i).celdas.at(columna::ID);
            if (!id.isEmpty() && !filaDeId.contains(id))
                filaDeId.insert(id, i);
            const QString campo = common::foldCase(filas.at(i).celdas.at(columna::Campo).trimmed());
            if (!campo.isEmpty() && !filaDeCampo.contains(campo))
                filaDeCampo.insert(campo, i);
        }
    }

    // A row is hidden when a collapsed node owns it: a node of level L owns
    // the rows after it up to the next node of level L or lower.
    void calcularOcultas()
    {
        ocultas = QList<bool>(filas.size(), false);
        QList<int> abiertos; // the nodes that own the current row
        for (int i = 1; i < filas.size(); ++i) {
            const Fila &f = filas.at(i);
            if (f.nodo) {
                // A node closes the open nodes of its own level or deeper. With row 1 a node of
                // level 0, row 2 a collapsed node of level 1, row 3 a separator and row 4 a node
                // of level 1: row 3 still has row 2 open and is hidden, row 4 first drops row 2
                // and is shown.
                while (!abiertos.isEmpty() && filas.at(abiertos.last()).nivel >= f.nivel)
                    abiertos.removeLast();
            }
            for (int n : std::as_const(abiertos)) {
                if (filas.at(n).colapsado) {
                    ocultas[i] = true;
                    break;
                }
            }
            // Added after the check above, so a collapsed node hides the rows it owns but not
            // itself.
            if (f.nodo)
                abiertos << i;
        }
    }
};

QString textoImporte(double importe, const QString &simboloMoneda)
{
    // The format ends in a space that sets the symbol apart. With an empty symbol that space stays
    // at the end of the text, and leerImporte trims it.
    return common::Format(importe, QStringLiteral("###,###,###,###,##0.00 ")) + simboloMoneda;
}

std::optional<double> leerImporte(const QString &texto, const QString &simboloMoneda)
{
    QString t = texto.trimmed();
    // The symbol is removed before the pattern is applied, and the second trim takes the space
    // that stood before it. Text without the symbol is accepted too.
    if (!simboloMoneda.isEmpty() && t.endsWith(simboloMoneda))
        t = t.chopped(simboloMoneda.size()).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const common::NumberLocale &locale = common::NumberLocale::current();
    // Digits grouped by three with the thousands separator, or not grouped;
    // made again only when the locale's separators change.
    thread_local QString separadores;
    thread_local QRegularExpression forma;
    // The "|" keeps this text from being empty, so the first call on a thread differs from the
    // empty separadores and builds the pattern.
    const QString actuales = locale.thousandsSeparator + u'|' + locale.decimalSeparator;
    if (actuales != separadores) {
        separadores = actuales;
        // With "." for thousands and "," for decimals, "1.234,50" and "1234,50" match, while
        // "12.34" does not: a separator must be followed by groups of exactly three digits. Group
        // 1 is the sign, 2 the whole part, 3 the decimals.
        forma = QRegularExpression(QStringLiteral("^(-)?(\\d{1,3}(?:%1\\d{3})+|\\d+)(?:%2(\\d+))?$")
                                       .arg(QRegularExpression::escape(locale.thousandsSeparator),
                                            QRegularExpression::escape(locale.decimalSeparator)));
    }
    const QRegularExpressionMatch m = forma.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    QString numero = m.captured(1) + m.captured(2).remove(locale.thousandsSeparator);
    if (m.hasCaptured(3))
        numero += u'.' + m.captured(3);
    bool ok = false;
    const double valor = numero.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return valor;
}

ContenidoGrid::ContenidoGrid(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Datos>())
{ }

ContenidoGrid::~ContenidoGrid() = default;

int ContenidoGrid::rowCount() const
{
    return int(d->filas.size());
}

QString ContenidoGrid::text(int row, int column) const
{
    if (row < 0 || row >= d->filas.size() || column < 0 || column >= columna::Total)
        return QString();
    return d->filas.at(row).celdas.at(column);
}

int ContenidoGrid::columnCount() const
{
    return columna::Total;
}

// An unchanged text sends no signal. The signal follows the write, so a slot that reads the cell
// back gets the new text. The lookups by ID and code are not rebuilt here; they reflect those
// cells as FormatoGrid loaded them.
void ContenidoGrid::setText(int row, int column, const QString &texto)
{
    if (row < 0 || row >= d->filas.size() || column < 0 || column >= columna::Total)
        return;
    QString &celda = d->filas[row].celdas[column];
    if (celda == texto)
        return;
    celda = texto;
    Q_EMIT textoCambiado(row, column);
}

const Cabecera &ContenidoGrid::cabecera() const
{
    return d->cabecera;
}

void ContenidoGrid::setTituloColumna(int column, const QString &titulo)
{
    if (column < 0 || column >= ColumnasDatosRejilla)
        return;
    // The list is empty until FormatoGrid has run, so it is filled up with empty captions as far
    // as the index needs. The caption is then kept twice, here and in the cell of row 0, and both
    // have to agree.
    while (d->cabecera.titulos.size() <= column)
        d->cabecera.titulos << QString();
    d->cabecera.titulos[column] = titulo;
    d->filas[0].celdas[column] = titulo;
    Q_EMIT cabeceraCambiada();
}

const AspectoFila &ContenidoGrid::aspecto(int row) const
{
    if (row <= 0 || row >= d->filas.size())
        return d->aspectoVacio;
    return d->filas.at(row).aspecto;
}

int ContenidoGrid::marca(int row) const
{
    if (row <= 0 || row >= d->filas.size())
        return marca::Ninguna;
    return d->filas.at(row).marca;
}

// Changes the state alone. The picture follows by setImagenMarca or restaurarMarca, which send the
// same signal for the row.
void ContenidoGrid::setMarca(int row, int estado)
{
    if (row <= 0 || row >= d->filas.size() || d->filas.at(row).marca == estado)
        return;
    d->filas[row].marca = estado;
    Q_EMIT marcaCambiada(row);
}

void ContenidoGrid::setImagenMarca(int row, const QString &imagen)
{
    if (row <= 0 || row >= d->filas.size() || d->filas.at(row).aspecto.imagenMarca == imagen)
        return;
    d->filas[row].aspecto.imagenMarca = imagen;
    Q_EMIT marcaCambiada(row);
}

QString ContenidoGrid::imagenDeMarca(int estado)
{
    switch (estado) {
    case 0:
    case 1:
        return imagenApagada();
    case 2:
    case 4:
        return QStringLiteral("\\datoslocales\\mask\\mod\\dps_2.xel");
    case 3:
    case 5:
        return QStringLiteral("\\datoslocales\\mask\\mod\\dps_3.xel");
    default:
        return QString();
    }
}

void ContenidoGrid::restaurarMarca(int row)
{
    // The header, rows out of range and rows without a marker read as marca::Ninguna, for which
    // there is no picture, so they are left untouched.
    const QString imagen = imagenDeMarca(marca(row));
    if (!imagen.isEmpty())
        setImagenMarca(row, imagen);
}

int ContenidoGrid::nivel(int row) const
{
    if (row <= 0 || row >= d->filas.size())
        return 0;
    return d->filas.at(row).nivel;
}

bool ContenidoGrid::esNodo(int row) const
{
    return row > 0 && row < d->filas.size() && d->filas.at(row).nodo;
}

bool ContenidoGrid::oculta(int row) const
{
    return row > 0 && row < d->ocultas.size() && d->ocultas.at(row);
}

void ContenidoGrid::mostrarNivel(int nivel)
{
    for (Fila &f : d->filas) {
        // With nivel 0, the nodes of level 0 open and those of level 1 and deeper close: the level
        // 1 nodes are seen, their contents are not. Earlier single changes by setColapsado are
        // overwritten.
        if (f.nodo)
            f.colapsado = f.nivel > nivel;
    }
    d->calcularOcultas();
    Q_EMIT contornoCambiado();
}

bool ContenidoGrid::colapsado(int row) const
{
    return esNodo(row) && d->filas.at(row).colapsado;
}

// Nodes inside a collapsed one keep their own flag, so opening the outer node again brings back
// the inner outline as it was.
void ContenidoGrid::setColapsado(int row, bool colapsado)
{
    if (!esNodo(row) || d->filas.at(row).colapsado == colapsado)
        return;
    d->filas[row].colapsado = colapsado;
    d->calcularOcultas();
    Q_EMIT contornoCambiado();
}

bool ContenidoGrid::FilaEditable(int row) const
{
    // A hidden row does not count as editable, which makes filaAbajo and filaArriba step over the
    // contents of collapsed nodes.
    return row > 0 && row < d->filas.size() && !oculta(row)
        && d->filas.at(row).celdas.at(columna::Editable) == u"-1";
}

int ContenidoGrid::filaDeCampo(const QString &campo) const
{
    return d->filaDeCampo.value(common::foldCase(campo.trimmed()), 0);
}

int ContenidoGrid::filaAbajo(int row) const
{
    // With six line rows of which 2 and 5 are editable, row 2 leads to 5, and 5 leads to 6
    // although 6 is not editable, because the search ends at the last row. The caller still has to
    // ask FilaEditable.
    const int ultima = rowCount() - 1;
    if (row + 1 > ultima)
        return row;
    int r = row + 1;
    while (r < ultima && !FilaEditable(r))
        ++r;
    return r;
}

int ContenidoGrid::filaArriba(int row) const
{
    // With the same rows, 5 leads back to 2, and 2 leads to 1 whether or not 1 is editable. Rows 0
    // and 1 are returned as they are.
    int r = row;
    if (r > 1)
        --r;
    while (r > 1 && !FilaEditable(r))
        --r;
    return r;
}

// Works in a fixed order: table name, definition row, header, line rows, column widths. A failure
// before the rows are cleared leaves the previous content in place; a later one leaves what was
// built so far. Views are told to reset in both cases, through the destructor of Fin.
void ContenidoGrid::FormatoGrid(data::OConexionBasedatos &informes, const QString &NombreGrid)
{
    // The tag goes back to empty however this ends; the views reset too.
    struct Fin
    {
        ContenidoGrid *grid;
        ~Fin()
        {
            // The lookups, the hidden rows and the tag are brought up to date before the signal,
            // since a slot may ask for them at once.
            grid->d->indexar();
            grid->d->calcularOcultas();
            grid->setTag(QString());
            Q_EMIT grid->reiniciado();
        }
    };
    setTag(QStringLiteral("Cancel"));
    const Fin fin { this };

    // The position in the list is kept, and the statement below takes its table name from there,
    // so the caller's text never becomes part of the SQL.
    const qsizetype conocida = tablasRejilla().indexOf(NombreGrid.trimmed().toLower());
    if (conocida < 0)
        falloDatos(QStringLiteral("La rejilla '%1' no es una de las conocidas.").arg(NombreGrid));

    const QSqlDatabase db = informes.ConexionPersistente();
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT columnascontrol, columnasdatos, formatstring, anchoscolumnas "
                                  "FROM karn_definiciongriddatos WHERE nombregrid = ?")))
        falloDatos(q);
    q.addBindValue(NombreGrid);
    if (!q.exec())
        falloDatos(q);
    if (!q.next())
        falloDatos(QStringLiteral("No se ha encontrado la definición de la rejilla '%1'.").arg(NombreGrid));
    const int columnasControl = q.value(0).toInt();
    const int columnasDatos = q.value(1).toInt();
    const QVariant formatString = q.value(2);
    const QVariant anchos = q.value(3);
    q.finish();
    // The column numbers are constants of this program, so a definition with another layout could
    // not be matched to them.
    if (columnasControl != ColumnasControlRejilla || columnasDatos != ColumnasDatosRejilla)
        falloDatos(
            QStringLiteral("La definición de la rejilla '%1' no tiene %2 columnas de datos y %3 de control.")
                .arg(NombreGrid)
                .arg(ColumnasDatosRejilla)
                .arg(ColumnasControlRejilla));
    if (common::isNullValue(formatString) || common::isNullValue(anchos))
        falloDatos(QStringLiteral("La definición de la rejilla '%1' no tiene títulos o anchos de columna.")
                       .arg(NombreGrid));

    // The header: seven captions separated by "|", each perhaps led by its
    // alignment ("<" left, "^" centre, ">" right).
    d->filas = { Fila() };
    // Captions, alignments and widths are appended below, so a second load must start from empty
    // lists.
    d->cabecera = Cabecera();
    const QStringList piezas = formatString.toString().split(u'|');
    for (int c = 0; c < columnasDatos; ++c) {
        // Missing pieces give empty captions and surplus ones are ignored. A piece "^" alone gives
        // an empty, centred caption.
        QString titulo = c < piezas.size() ? piezas.at(c) : QString();
        Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter;
        if (titulo.startsWith(u'<') || titulo.startsWith(u'^') || titulo.startsWith(u'>')) {
            alineacion = (titulo.at(0) == u'<'       ? Qt::AlignLeft
                              : titulo.at(0) == u'^' ? Qt::AlignHCenter
                                                     : Qt::AlignRight)
                | Qt::AlignVCenter;
            titulo.remove(0, 1);
        }
        d->cabecera.titulos << titulo;
        d->cabecera.alineaciones << alineacion;
        d->filas[0].celdas[c] = titulo;
    }

    QSqlQuery filas(db);
    filas.setForwardOnly(true);
    if (!filas.exec(QStringLiteral("SELECT nombre, editable, formula, id, campo, paso, tipodps, mostrarcero, "
                                   "nivel, dps, subtotal FROM %1 ORDER BY posicion, id")
                        .arg(dialecto.quoteIdentifier(tablasRejilla().at(conocida)))))
        falloDatos(filas);
    while (filas.next()) {
        Fila f;
        f.celdas[columna::Nombre] = texto(filas.value(0));
        const QVariant editable = filas.value(1);
        f.celdas[columna::Editable] = texto(editable);
        f.celdas[columna::Formula] = texto(filas.value(2));
        f.celdas[columna::ID] = texto(filas.value(3));
        f.celdas[columna::Campo] = texto(filas.value(4));
        f.celdas[columna::Paso] = texto(filas.value(5));
        f.celdas[columna::TipoDPS] = texto(filas.value(6));
        f.celdas[columna::MostrarCero] = texto(filas.value(7));
        // Kept as a variant because Null and 0 differ: a real 0 makes the row a top heading, while
        // both are stored as level 0.
        const QVariant nivel = filas.value(8);

        AspectoFila &a = f.aspecto;
        // 1: the lines the user does not type are grey (a Null flag is not such a line).
        if (!common::isNullValue(editable) && f.celdas.at(columna::Editable) != u"-1")
            a.fondo = 0xE3E3E3;
        // 2: the top headings are purple with white text of size 10.
        if (!common::isNullValue(nivel) && nivel.toInt() == 0) {
            a.tamanoFuente = 10.0;
            a.todaFuente = true;
            a.altoTwips = 290;
            a.fondo = 0x52004A;
            a.texto = 0xFFFFFF;
        } else {
            a.tamanoFuente = 8.25;
            a.altoTwips = 239;
        }
        // 3: a marker, in its initial state.
        if (verdadero(filas.value(9))) {
            a.imagenMarca = imagenApagada();
            f.marca = marca::Inicial;
        }
        // 4 and 5: an outline node, or a thin separator bar.
        f.nivel = common::isNullValue(nivel) ? 0 : nivel.toInt();
        f.nodo = verdadero(filas.value(10));
        if (!f.nodo) {
            // These replace the height and background chosen above; the font settings stay. The
            // level is of no use to the outline here, since calcularOcultas compares the levels of
            // nodes.
            a.altoTwips = 50;
            a.fondo = 0xA50073;
            f.nivel = 0;
        }
        d->filas << f;
    }
    // next() returns false on an error as well as at the end, so the end of the loop alone does
    // not show that the rows were read completely.
    if (filas.lastError().isValid())
        falloDatos(filas);

    d->cabecera.altoTwips = 500;
    const QStringList listaAnchos = anchos.toString().split(u'@');
    for (int c = 0; c < columnasDatos; ++c) {
        // First tells whether the list has an entry for the column, then whether that entry is a
        // number. Fractions are rounded: "1200.5" gives 1201.
        bool ok = c < listaAnchos.size();
        const double ancho = ok ? listaAnchos.at(c).trimmed().toDouble(&ok) : 0.0;
        if (!ok)
            falloDatos(
                QStringLiteral("La lista de anchos de la rejilla '%1' no da el ancho de la columna %2.")
                    .arg(NombreGrid)
                    .arg(c));
        d->cabecera.anchosTwips << int(std::lround(ancho));
    }
    d->cabecera.imagen = QStringLiteral("\\datoslocales\\mask\\dat\\cab1.gif");
}

// Fills each row that has a formula with the sums, year by year, of the rows whose IDs it names.
// Sums are written at once, in row order, so a formula may build on the totals of rows above it;
// for a row below, it reads the text that was there before.
void ContenidoGrid::calcularFormulas(bool BorrarProyecciones, const QString &simboloMoneda)
{
    if (BorrarProyecciones) {
        // Row 1 is cleared by itself, since the loop below passes over rows without a formula.
        for (int c = columna::AnoN1; c <= columna::AnoN3; ++c)
            setText(1, c, QString());
    }
    constexpr int Anos = columna::AnoN3 - columna::AnoN_1 + 1;
    for (int i = 1; i < d->filas.size(); ++i) {
        const QString formula = d->filas.at(i).celdas.at(columna::Formula);
        if (formula.isEmpty())
            continue;
        common::Currency sumas[Anos];
        for (const QString &termino : formula.split(u'+')) {
            // An empty or unknown ID gives 0, the header's number, and the term is skipped. IDs
            // are not trimmed, so "3+7" finds both rows and "3 + 7" finds neither unless the
            // stored IDs have those spaces.
            const int j = termino.isEmpty() ? 0 : d->filaDeId.value(termino, 0);
            if (j == 0)
                continue;
            for (int k = 0; k < Anos; ++k) {
                const std::optional<double> v
                    = leerImporte(d->filas.at(j).celdas.at(columna::AnoN_1 + k), simboloMoneda);
                // An empty cell or one that is not an amount adds nothing. A formula whose terms
                // are all empty still shows 0.00, not an empty cell.
                if (v)
                    sumas[k] += common::Currency(*v);
            }
        }
        for (int k = 0; k < Anos; ++k) {
            const int c = columna::AnoN_1 + k;
            // When the projections are being cleared, the columns N+1 to N+3 become empty, and the
            // two entered years still get their sums.
            const bool proyectada = c >= columna::AnoN1;
            setText(i, c,
                    proyectada && BorrarProyecciones ? QString()
                                                     : textoImporte(sumas[k].toDouble(), simboloMoneda));
        }
    }
}

QString ContenidoGrid::tag() const
{
    return d->tag;
}

void ContenidoGrid::setTag(const QString &tag)
{
    d->tag = tag;
}

} // namespace strategic
