#include "report/documentoinforme.h"

#include "common/vbconvert.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "data/sqldialect.h"
#include "data/transactionguard.h"
#include "report/documentoinforme_p.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace report {

namespace {

// One entry of the contents as toc holds it, with the page found for it.
struct EntradaToc
{
    QVariant idtoc;
    QString texto;
    QString textoToc;
    int pagina = 0;
    QString destino; // the heading's mark, when found
};

// Raises the editor's flag (repaints wait) for its lifetime.
class RedibujoSuspendido
{
public:
    explicit RedibujoSuspendido(EditorTexto &editor)
        : m_editor(editor)
        , m_antes(editor.redibujoSuspendido())
    {
        m_editor.setRedibujoSuspendido(true);
    }
    ~RedibujoSuspendido() { m_editor.setRedibujoSuspendido(m_antes); }
    RedibujoSuspendido(const RedibujoSuspendido &) = delete;
    RedibujoSuspendido &operator=(const RedibujoSuspendido &) = delete;

private:
    EditorTexto &m_editor;
    bool m_antes;
};

bool esBlanco(QChar c)
{
    return c == QLatin1Char(' ');
}

// The paragraph end at or after offset: the next line break, or the end.
int finDeParrafo(const QString &texto, int desde)
{
    const qsizetype n = texto.indexOf(QLatin1Char('\n'), desde);
    return n < 0 ? int(texto.size()) : int(n);
}

int inicioDeParrafo(const QString &texto, int desde)
{
    if (desde <= 0)
        return 0;
    const qsizetype n = texto.lastIndexOf(QLatin1Char('\n'), desde - 1);
    return n < 0 ? 0 : int(n) + 1;
}

// What follows an entry's text in its contents line: the stored " 0.  "
// (a number, its dot and up to two blanks) or the leader and tab of a line
// already numbered.
bool esColaNumerada(QStringView cola)
{
    static const QRegularExpression forma(QStringLiteral("^(?: \\d+\\. {0,2}| \\.*\\t\\d*)$"));
    return forma.match(cola).hasMatch();
}

// Rewrites the page number of the contents line of one entry: a dotted
// leader and the number flush right. False when the entry text is not in
// the document.
// With `numeradas` the numbered lines are only listed, else only the others
// are rewritten (the offsets listed stay good).
bool reescribirLinea(EditorTexto &texto, const EntradaToc &entrada,
                     QList<EditorTexto::NumeroConRelleno> *numeradas)
{
    const int a = entrada.textoToc.isEmpty() ? -1 : texto.buscar(entrada.textoToc, 0, true);
    if (a < 0)
        return false;
    const QString todo = texto.texto();
    const int despues = a + int(entrada.textoToc.size());
    const int finParrafo = finDeParrafo(todo, despues);
    if (esColaNumerada(QStringView(todo).mid(despues, finParrafo - despues))) {
        if (numeradas)
            numeradas->append({ despues, QString::number(entrada.pagina), entrada.destino });
        return true;
    }
    if (numeradas)
        return true;
    // The ". " after the entry text, inside its own paragraph.
    const qsizetype c = todo.indexOf(QLatin1String(". "), despues);
    if (c < 0 || c >= finParrafo)
        return true;
    // The dot and the two blanks behind it go.
    int quitar = 1;
    while (quitar < 3 && c + quitar < finParrafo && esBlanco(todo.at(c + quitar)))
        ++quitar;
    texto.setSelectionStart(int(c));
    texto.setSelectionLength(quitar);
    texto.setSelectedText(QString());

    // Widened to the left up to the blank before the number.
    const QString ahora = texto.texto();
    const int inicioParrafo = inicioDeParrafo(ahora, int(c));
    int inicio = int(c);
    while (inicio > inicioParrafo && (inicio == int(c) || !esBlanco(ahora.at(inicio))))
        --inicio;
    const QString numero = ahora.mid(inicio, int(c) - inicio);
    if (numero.isEmpty() || !esBlanco(numero.at(0)) || !common::IsNumeric(numero))
        return true;
    texto.setSelectionStart(inicio);
    texto.setSelectionLength(int(numero.size()));
    texto.setSelectedText(QLatin1Char(' ') + QString::number(entrada.pagina) + QStringLiteral(".  "));
    return true;
}

// Drops the contents line of an entry whose heading the document does not
// hold (a report without that analysis): its page would be 0. Only a line
// that the entry text opens and the stored " 0.  " ends.
void quitarLinea(EditorTexto &texto, const EntradaToc &entrada)
{
    const int a = entrada.textoToc.isEmpty() ? -1 : texto.buscar(entrada.textoToc, 0, true);
    if (a < 0)
        return;
    const QString todo = texto.texto();
    const int despues = a + int(entrada.textoToc.size());
    const int fin = finDeParrafo(todo, despues);
    if (inicioDeParrafo(todo, a) != a || !esColaNumerada(QStringView(todo).mid(despues, fin - despues)))
        return;
    // The line with its own line break; the last one takes the break before it.
    const bool ultima = fin >= int(todo.size());
    const int desde = ultima && a > 0 ? a - 1 : a;
    texto.setSelectionStart(desde);
    texto.setSelectionLength((ultima ? fin : fin + 1) - desde);
    texto.setSelectedText(QString());
}

// Where the entry's heading is in the document, -1 when it is not. A
// contents line may read as its heading: the hit in the entry's own
// contents line is not the heading.
int buscarTitulo(EditorTexto &texto, const EntradaToc &entrada)
{
    if (entrada.texto.isEmpty())
        return -1;
    const int p = texto.buscar(entrada.texto, 0, true);
    const int a = p < 0 || entrada.textoToc.isEmpty() ? -1 : texto.buscar(entrada.textoToc, 0, true);
    if (a < 0)
        return p;
    const QString todo = texto.texto();
    const int fin = finDeParrafo(todo, a + int(entrada.textoToc.size()));
    if (p < inicioDeParrafo(todo, a) || p >= fin)
        return p;
    return texto.buscar(entrada.texto, fin, true);
}

} // namespace

bool DocumentoInforme::Privado::crearToc()
{
    QSqlDatabase db = entradas.programa.ConexionPersistente();
    if (!db.isValid() || !db.isOpen())
        return false;
    const data::SqlDialect &dialecto = data::SqlDialect::forDatabase(db);
    const QString tabla = dialecto.quoteIdentifier(u"toc");
    const QString idtoc = dialecto.quoteIdentifier(u"idtoc");
    const QString numpagina = dialecto.quoteIdentifier(u"numpagina");

    data::Recordset rs;
    if (!rs.open(db,
                 QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %1")
                     .arg(idtoc, dialecto.quoteIdentifier(u"texto"), dialecto.quoteIdentifier(u"textotoc"),
                          tabla)))
        return false;
    QList<EntradaToc> entradasToc;
    for (; !rs.eof(); rs.moveNext()) {
        EntradaToc e;
        e.idtoc = rs.value(0);
        e.texto = rs.value(1).toString();
        e.textoToc = rs.value(2).toString();
        entradasToc.append(e);
    }
    rs.close();

    QSqlQuery actualizar(db);
    if (!actualizar.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(tabla, numpagina, idtoc)))
        return false;
    auto guardar = [&](const EntradaToc &e, int pagina) {
        actualizar.bindValue(0, pagina);
        actualizar.bindValue(1, e.idtoc);
        return actualizar.exec();
    };

    RedibujoSuspendido suspendido(texto);
    // First the lines of headings the document lacks go, so that the pages
    // below are those of the final contents.
    for (const EntradaToc &e : entradasToc) {
        if (!e.texto.isEmpty() && buscarTitulo(texto, e) < 0)
            quitarLinea(texto, e);
    }
    // The headings are marked all at once, so that a saved document numbers
    // its contents from its own pages; before the pages are asked for, as
    // the marks move no text: the pages are then laid out once, and only
    // the contents' own again for their leaders.
    QList<int> titulos;
    QList<std::pair<int, QString>> destinos;
    for (EntradaToc &e : entradasToc) {
        const int p = buscarTitulo(texto, e);
        titulos.append(p);
        if (p >= 0) {
            e.destino = QStringLiteral("_Toc%1").arg(titulos.size());
            destinos.append({ p, e.destino });
        }
    }
    texto.marcarDestinos(destinos);
    // Pages: the page of each heading's first occurrence, written exactly,
    // in one transaction (inside the caller's when one is open).
    for (qsizetype i = 0; i < entradasToc.size(); ++i) {
        const int p = titulos.at(i);
        entradasToc[i].pagina = p < 0 ? 0 : texto.posicionDe(p).pagina;
    }
    {
        data::TransactionGuard transaccion(db);
        for (const EntradaToc &e : std::as_const(entradasToc)) {
            if (!guardar(e, e.pagina))
                return false;
        }
        if (transaccion.isActive() && !transaccion.commit())
            return false;
    }
    // Contents: the number of each entry's line, the leaders all at once
    // when the other lines are done.
    QList<EditorTexto::NumeroConRelleno> numeradas;
    for (const EntradaToc &e : entradasToc) {
        if (!reescribirLinea(texto, e, nullptr) && !guardar(e, 0))
            return false;
    }
    for (const EntradaToc &e : entradasToc)
        reescribirLinea(texto, e, &numeradas);
    texto.escribirNumerosConRelleno(numeradas);
    texto.setSelectionStart(0);
    texto.setPosicionEntrada({ 1, 0, 0 });
    paginasToc = texto.paginas();
    return true;
}

void DocumentoInforme::CrearToc()
{
    // Any failure ends it silently; PaginasToc keeps its value and the next
    // output tries again.
    try {
        d->crearToc();
    } catch (...) { }
}

int DocumentoInforme::PaginasToc() const
{
    return d->paginasToc;
}

} // namespace report
