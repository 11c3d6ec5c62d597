#include "report/editortexto.h"

#include "charts/surfacepainter.h"
#include "common/comprobacionhtml.h"
#include "common/twips.h"
#include "common/vberror.h"
#include "report/documentotexto.h"
#include "report/paginador.h"

#include <QAtomicInteger>
#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLength>

#include <QTextTable>
#include <algorithm>
#include <array>
#include <cmath>
#include <future>

namespace report {

namespace {

// Block properties of the first paragraph of every section but the first.
constexpr int PropAnchoSeccion = QTextFormat::UserProperty + 1;
constexpr int PropAltoSeccion = QTextFormat::UserProperty + 2;
// Sections and page breaks carry an id of their own: a paragraph split off
// the one that starts them (Enter at its end) copies its format, id
// included, and is not a new section or page.
constexpr int PropIdSalto = QTextFormat::UserProperty + 3;

qint64 nuevoIdSalto()
{
    static QAtomicInteger<qint64> siguiente(0);
    return siguiente.fetchAndAddRelaxed(1) + 1;
}

// The format of a paragraph that follows another: no section, no break.
QTextBlockFormat formatoSiguiente(QTextBlockFormat f)
{
    f.clearProperty(PropAnchoSeccion);
    f.clearProperty(PropAltoSeccion);
    f.clearProperty(PropIdSalto);
    f.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    return f;
}

// The format a text written over the selection takes: that of the selection's
// first character (of the one before the caret without a selection).
QTextCharFormat formatoEscritura(const QTextCursor &c)
{
    QTextCharFormat f;
    if (c.hasSelection()) {
        QTextCursor primero(c.document());
        primero.setPosition(c.selectionStart() + 1);
        f = primero.charFormat();
    } else {
        f = c.charFormat();
    }
    if (f.isImageFormat())
        f = QTextCharFormat();
    f.clearProperty(QTextFormat::ObjectType);
    return f;
}

// A paragraph that holds pictures only (a chart on its line).
bool soloImagenes(const QTextBlock &b)
{
    bool alguna = false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.charFormat().isImageFormat())
            alguna = true;
        else if (!f.text().trimmed().isEmpty())
            return false;
    }
    return alguna;
}

// Text typed on a chart's line goes into a paragraph of its own, before the
// chart at the line's start and after it elsewhere, so that the chart keeps
// its line and the paragraph before it stays before it. The new paragraph
// takes the alignment and the letter of the text paragraph before the chart
// (the body's 11 pt without one), not the chart's centring and the default
// letter. Answers whether it made one.
bool parrafoJuntoAGrafico(QTextCursor &c, QTextCharFormat &formato)
{
    const QTextBlock grafico = c.block();
    if (c.hasSelection() || !soloImagenes(grafico))
        return false;
    QTextBlock previo = grafico.previous();
    while (previo.isValid() && soloImagenes(previo))
        previo = previo.previous();
    QTextBlockFormat parrafo;
    formato = QTextCharFormat();
    formato.setFontPointSize(11);
    if (previo.isValid()) {
        parrafo = formatoSiguiente(previo.blockFormat());
        QTextCursor fin(previo);
        fin.movePosition(QTextCursor::EndOfBlock);
        if (const QTextCharFormat letra = fin.charFormat(); !letra.isImageFormat() && previo.length() > 1)
            formato = letra;
        formato.clearProperty(QTextFormat::ObjectType);
    }
    if (c.position() == grafico.position()) {
        // The new paragraph goes before the chart and takes over the section
        // or page the chart's paragraph started.
        const QTextBlockFormat delGrafico = grafico.blockFormat();
        QTextBlockFormat antes = parrafo;
        for (int propiedad : { int(PropAnchoSeccion), int(PropAltoSeccion), int(PropIdSalto) }) {
            if (delGrafico.hasProperty(propiedad))
                antes.setProperty(propiedad, delGrafico.property(propiedad));
        }
        antes.setPageBreakPolicy(delGrafico.pageBreakPolicy());
        c.insertBlock(formatoSiguiente(delGrafico), formato);
        c.movePosition(QTextCursor::PreviousBlock);
        c.setBlockFormat(antes);
        c.setBlockCharFormat(formato);
    } else {
        c.movePosition(QTextCursor::EndOfBlock);
        c.insertBlock(parrafo, formato);
    }
    return true;
}

// Layout units are pixels at 96 dpi: 15 twips each.

const QString mimeFragmento = QStringLiteral("application/x-vennick-fragmento");

common::VbError valorNoValido()
{
    return common::VbError(380, QStringLiteral("El valor de la propiedad no es válido"));
}

// Folds letter case one character for one, so that offsets stay.
QString plegar(const QString &text)
{
    QString out = text;
    QChar *p = out.data();
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i].isHighSurrogate() && i + 1 < n && p[i + 1].isLowSurrogate()) {
            const char32_t u = QChar::surrogateToUcs4(p[i], p[i + 1]);
            const char32_t f = QChar::toCaseFolded(u);
            if (QChar::requiresSurrogates(f)) {
                p[i] = QChar(QChar::highSurrogate(f));
                p[i + 1] = QChar(QChar::lowSurrogate(f));
            }
            ++i;
            continue;
        }
        p[i] = p[i].toCaseFolded();
    }
    return out;
}

common::OleColor oleDe(const QColor &c)
{
    return common::rgbColor(c.red(), c.green(), c.blue());
}

void tablasDe(QTextFrame *frame, QList<QTextTable *> &out)
{
    for (QTextFrame *hijo : frame->childFrames()) {
        if (auto *t = qobject_cast<QTextTable *>(hijo))
            out.append(t);
        tablasDe(hijo, out);
    }
}

// What the editor copied last: the clipboard carries its serial, so a paste
// of our own copy keeps the pictures and formats.
struct CopiaInterna
{
    Fragmento fragmento;
    QString serie;
};

CopiaInterna &copiaInterna()
{
    static CopiaInterna c;
    return c;
}

} // namespace

struct EditorTexto::Privado
{
    explicit Privado(const EditorTexto &editor)
        : paginador(editor)
    { }

    DocumentoTexto documento;
    QTextCursor cursor { &documento };
    int anchoPrimera = 11906;
    int altoPrimera = 16837;
    double margenL = 1440, margenT = 1440, margenR = 1440, margenB = 1440;
    int zoom = 100;
    bool marcas = false;
    bool suspendido = false;
    int imagenes = 0;
    // Pictures being read ahead: the file's date and size when asked for.
    struct Precarga
    {
        QDateTime modificado;
        qint64 bytes = 0;
        std::shared_future<QImage> imagen;
    };
    QHash<QString, Precarga> precargas;
    Paginador paginador;

    mutable bool textoValido = false;
    mutable QString plano;
    mutable QString plegado;
    // Where the folded text has an "@" or a "#", ascending: the merge's and
    // the zero rows' markers begin with one, so their finds look only there.
    // Each place is kept under the character after it (a bucket of it), so
    // that a marker's find looks only where its second character follows.
    struct Indice
    {
        static constexpr size_t Cubos = 64;
        static size_t cubo(QChar c) { return c.unicode() % Cubos; }
        QChar inicial;
        std::array<QList<qsizetype>, Cubos> posiciones;
        bool valido = false;
        // Files the places of inicial in texto[desde, hasta) (hasta at most
        // its length), each under the character after it.
        void anotar(const QString &texto, qsizetype desde, qsizetype hasta)
        {
            const QStringView zona = QStringView(texto).first(hasta);
            for (qsizetype i = zona.indexOf(inicial, desde); i >= 0; i = zona.indexOf(inicial, i + 1)) {
                if (i + 1 < texto.size())
                    posiciones[cubo(texto.at(i + 1))].append(i);
            }
        }
    };
    mutable std::array<Indice, 2> indices { { { QLatin1Char('@') }, { QLatin1Char('#') } } };
    void invalidarIndices() const
    {
        for (Indice &i : indices)
            i.valido = false;
    }
    mutable bool seccionesValidas = false;
    mutable QList<SeccionTexto> secciones;

    void cambiado()
    {
        textoValido = false;
        seccionesValidas = false;
        paginador.invalidar();
    }
    // Keeps the plain text (and its folded form) up to date with a change of
    // the characters [pos, pos + quitados) into puestos new ones, so that the
    // many finds of a merge do not read the whole document each time.
    void cambioEn(int pos, int quitados, int puestos)
    {
        const bool valido = textoValido;
        textoValido = false;
        seccionesValidas = false;
        paginador.cambio(pos, quitados, puestos);
        if (!valido || pos < 0 || quitados < 0 || puestos < 0 || pos + quitados > plano.size())
            return;
        const QString nuevo = textoEntre(pos, pos + puestos);
        plano.replace(pos, quitados, nuevo);
        if (plano.size() != longitud()) {
            plano.clear();
            plegado.clear();
            invalidarIndices();
            return;
        }
        if (!plegado.isNull()) {
            const QString nuevoPlegado = plegar(nuevo);
            plegado.replace(pos, quitados, nuevoPlegado);
            // The place just before the change may have another character
            // after it: it is filed again with the new ones.
            const qsizetype antes = std::max(0, pos - 1);
            for (Indice &indice : indices) {
                if (!indice.valido)
                    continue;
                Indice nuevas { indice.inicial };
                nuevas.anotar(plegado, antes, qsizetype(pos) + puestos);
                for (size_t k = 0; k < Indice::Cubos; ++k) {
                    QList<qsizetype> &l = indice.posiciones[k];
                    const QList<qsizetype> &puestas = nuevas.posiciones[k];
                    // An empty bucket stays without storage.
                    if (l.isEmpty() && puestas.isEmpty())
                        continue;
                    const auto desde = std::lower_bound(l.cbegin(), l.cend(), antes);
                    const auto hasta = std::lower_bound(desde, l.cend(), qsizetype(pos) + quitados);
                    const qsizetype i = desde - l.cbegin();
                    if (hasta != desde)
                        l.remove(i, hasta - desde);
                    if (puestos != quitados) {
                        for (qsizetype j = i; j < l.size(); ++j)
                            l[j] += puestos - quitados;
                    }
                    if (puestas.isEmpty())
                        continue;
                    l.insert(i, puestas.size(), 0);
                    std::copy(puestas.cbegin(), puestas.cend(), l.begin() + i);
                }
            }
        }
        textoValido = true;
    }
    // The plain text of the characters [desde, hasta) (hasta at most the
    // length), read paragraph by paragraph: each one's text and its end.
    QString textoEntre(int desde, int hasta) const
    {
        QString out;
        out.reserve(hasta - desde);
        for (QTextBlock b = documento.findBlock(desde); b.isValid() && desde < hasta; b = b.next()) {
            const QString t = b.text();
            const int inicio = b.position();
            const int finTexto = std::min(inicio + int(t.size()), hasta);
            for (; desde < finTexto; ++desde)
                out.append(caracterPlano(t.at(desde - inicio)));
            if (desde < hasta && desde == inicio + int(t.size())) {
                out.append(QLatin1Char('\n')); // its end (a frame's border too)
                ++desde;
            }
        }
        return out;
    }
    // A character of the document as its plain text shows it.
    static QChar caracterPlano(QChar c)
    {
        switch (c.unicode()) {
        case 0xFDD0: // a frame begins
        case 0xFDD1: // a frame ends
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            return QLatin1Char('\n');
        case QChar::Nbsp:
            return QLatin1Char(' ');
        default:
            return c;
        }
    }
    const QString &textoPlano() const
    {
        if (!textoValido) {
            plano = documento.toPlainText();
            plegado.clear();
            invalidarIndices();
            textoValido = true;
        }
        return plano;
    }
    const QString &textoPlegado() const
    {
        textoPlano();
        if (plegado.isNull()) {
            plegado = plegar(plano);
            invalidarIndices();
        }
        return plegado;
    }
    // The first place from desde where the folded text holds aguja (folded).
    qsizetype buscarPlegado(const QString &aguja, qsizetype desde) const
    {
        const QString &donde = textoPlegado();
        const auto indice = std::find_if(indices.begin(), indices.end(),
                                         [&](const Indice &i) { return aguja.startsWith(i.inicial); });
        if (indice == indices.end())
            return donde.indexOf(aguja, desde);
        if (aguja.size() < 2)
            return donde.indexOf(aguja, desde);
        if (!indice->valido) {
            for (QList<qsizetype> &l : indice->posiciones)
                l.clear();
            indice->anotar(donde, 0, donde.size());
            indice->valido = true;
        }
        const QList<qsizetype> &posiciones = indice->posiciones[Indice::cubo(aguja.at(1))];
        const QChar ultimo = aguja.back();
        for (auto it = std::lower_bound(posiciones.cbegin(), posiciones.cend(), desde);
             it != posiciones.cend(); ++it) {
            // Its last character first: most markers differ there.
            const qsizetype fin = *it + aguja.size() - 1;
            if (fin >= donde.size())
                return -1;
            if (donde.at(fin) == ultimo && QStringView(donde).sliced(*it).startsWith(aguja))
                return *it;
        }
        return -1;
    }
    int longitud() const { return documento.characterCount() - 1; }

    // Drops the section and page break of paragraphs split off the one
    // that has them.
    void depurarSaltos() const
    {
        auto *doc = const_cast<DocumentoTexto *>(&documento);
        // Paragraphs share a few formats: each one's id is read once.
        QHash<int, QVariant> ids;
        QVariant anterior;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            auto id = ids.constFind(b.blockFormatIndex());
            if (id == ids.cend())
                id = ids.insert(b.blockFormatIndex(), b.blockFormat().property(PropIdSalto));
            if (id->isValid() && *id == anterior)
                QTextCursor(b).setBlockFormat(formatoSiguiente(b.blockFormat()));
            anterior = *id;
        }
    }

    const QList<SeccionTexto> &listaSecciones() const
    {
        if (seccionesValidas)
            return secciones;
        depurarSaltos();
        secciones.clear();
        SeccionTexto actual;
        actual.inicio = 0;
        actual.ancho = anchoPrimera;
        actual.alto = altoPrimera;
        QHash<int, bool> empiezan; // by paragraph format: whether it starts a section
        QTextFrame *raiz = documento.rootFrame();
        for (auto it = raiz->begin(); !it.atEnd(); ++it) {
            const QTextBlock b = it.currentBlock();
            if (!b.isValid() || b.position() == 0)
                continue;
            auto empieza = empiezan.constFind(b.blockFormatIndex());
            if (empieza == empiezan.cend())
                empieza
                    = empiezan.insert(b.blockFormatIndex(), b.blockFormat().hasProperty(PropAnchoSeccion));
            if (!*empieza)
                continue;
            const QTextBlockFormat f = b.blockFormat();
            actual.fin = b.position();
            secciones.append(actual);
            actual.inicio = b.position();
            actual.ancho = f.intProperty(PropAnchoSeccion);
            actual.alto = f.intProperty(PropAltoSeccion);
        }
        actual.fin = longitud();
        secciones.append(actual);
        seccionesValidas = true;
        return secciones;
    }
    int seccionEn(int offset) const
    {
        const auto &l = listaSecciones();
        int n = 1;
        for (int i = 1; i < l.size(); ++i) {
            if (l.at(i).inicio <= offset)
                n = i + 1;
        }
        return n;
    }
    // The width in pixels the text of the paragraph at offset has: its
    // section's page less the margins and the paragraph's indents, inside
    // the cell when the paragraph is in a table (its column's share).
    double anchoTextoEn(int offset) const
    {
        const SeccionTexto &s = listaSecciones().at(seccionEn(offset) - 1);
        double ancho = (s.ancho - margenL - margenR) / common::kTwipsPerPixel;
        QTextCursor c(const_cast<DocumentoTexto *>(&documento));
        c.setPosition(offset);
        if (QTextTable *t = c.currentTable()) {
            const QTextTableFormat tf = t->format();
            const QList<QTextLength> columnas = tf.columnWidthConstraints();
            const int col = t->cellAt(offset).column();
            const QTextLength l = col < columnas.size() ? columnas.at(col) : QTextLength();
            if (l.type() == QTextLength::PercentageLength)
                ancho *= l.rawValue() / 100.0;
            else if (l.type() == QTextLength::FixedLength)
                ancho = l.rawValue();
            else if (t->columns() > 0)
                ancho /= t->columns();
            ancho -= 2 * (tf.cellPadding() + tf.border());
        }
        const QTextBlockFormat f = c.blockFormat();
        return ancho - f.leftMargin() - f.rightMargin() - std::max(0.0, f.textIndent());
    }
    // A paragraph straight under a table keeps the space a paragraph keeps
    // under another (the stored blocks' 8 px), or its own top margin when
    // wider. The layout does not apply the top margin of a paragraph that
    // follows a table, so the table's bottom margin carries the space; the
    // paragraph keeps it too for the exports.
    void espaciarTrasTablas()
    {
        constexpr double EspacioTrasTabla = 8;
        QTextTable *tabla = nullptr;
        QTextFrame *raiz = documento.rootFrame();
        for (auto it = raiz->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *hijo = it.currentFrame()) {
                tabla = qobject_cast<QTextTable *>(hijo);
                continue;
            }
            const QTextBlock b = it.currentBlock();
            if (tabla && b.isValid()) {
                QTextBlockFormat f = b.blockFormat();
                const double espacio = std::max(EspacioTrasTabla, f.topMargin());
                if (f.topMargin() < espacio) {
                    f.setTopMargin(espacio);
                    QTextCursor(b).setBlockFormat(f);
                }
                QTextTableFormat tf = tabla->format();
                if (tf.bottomMargin() < espacio) {
                    tf.setBottomMargin(espacio);
                    tabla->setFormat(tf);
                }
            }
            tabla = nullptr;
        }
    }
    // The first block of section n (n > 1).
    QTextBlock bloqueSeccion(int n) const { return documento.findBlock(listaSecciones().at(n - 1).inicio); }

    void validarOffset(int offset) const
    {
        if (offset < 0 || offset > longitud())
            throw valorNoValido();
    }

    QTextTable *tabla(int n) const
    {
        QList<QTextTable *> tablas;
        tablasDe(documento.rootFrame(), tablas);
        if (n < 1 || n > tablas.size())
            throw valorNoValido();
        return tablas.at(n - 1);
    }

    // Inserts text at the cursor, turning "\r\n", "\r" into paragraph ends
    // and character 12 into a page break.
    static void escribir(QTextCursor &c, QString text, const QTextCharFormat &formato)
    {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        qsizetype desde = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const bool fin = i == text.size();
            const QChar ch = fin ? QChar() : text.at(i);
            if (!fin && ch != QLatin1Char('\n') && ch != common::TextEditor::PageBreak)
                continue;
            if (i > desde)
                c.insertText(text.mid(desde, i - desde), formato);
            if (!fin) {
                QTextBlockFormat f = formatoSiguiente(c.blockFormat());
                if (ch == common::TextEditor::PageBreak) {
                    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                    f.setProperty(PropIdSalto, nuevoIdSalto());
                }
                c.insertBlock(f, formato);
            }
            desde = i + 1;
        }
    }

    void insertar(QTextCursor &c, const Fragmento &f)
    {
        for (auto it = f.m_imagenes.cbegin(); it != f.m_imagenes.cend(); ++it)
            documento.addResource(QTextDocument::ImageResource, urlImagen(it.key()), QVariant(it.value()));
        // The paragraph it goes into keeps its section and page break.
        const int pos = c.position();
        const QTextBlockFormat antes = c.blockFormat();
        c.insertFragment(f.m_fragmento);
        QTextCursor inicio(&documento);
        inicio.setPosition(pos);
        QTextBlockFormat ahora = inicio.blockFormat();
        bool cambia = false;
        for (int prop :
             { PropAnchoSeccion, PropAltoSeccion, PropIdSalto, int(QTextFormat::PageBreakPolicy) }) {
            if (ahora.property(prop) != antes.property(prop)) {
                if (antes.hasProperty(prop))
                    ahora.setProperty(prop, antes.property(prop));
                else
                    ahora.clearProperty(prop);
                cambia = true;
            }
        }
        if (cambia)
            inicio.setBlockFormat(ahora);
    }
};

EditorTexto::EditorTexto(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Privado>(*this))
{
    connect(&d->documento, &QTextDocument::contentsChange, this, [this](int pos, int quitados, int puestos) {
        d->cambioEn(pos, quitados, puestos);
        if (!d->suspendido)
            Q_EMIT contenidoCambiado();
    });
    connect(&d->documento, &QTextDocument::cursorPositionChanged, this, [this](const QTextCursor &) {
        if (!d->suspendido)
            Q_EMIT caretCambiado();
    });
}

EditorTexto::~EditorTexto()
{
    // The document goes after the rest of Privado: it must not reach it.
    QObject::disconnect(&d->documento, nullptr, this, nullptr);
}

void EditorTexto::setCarpetasRecursos(const QString &instalacion, const QString &usuario)
{
    d->documento.setCarpetas(instalacion, usuario);
}

QTextDocument *EditorTexto::documento()
{
    return &d->documento;
}

const QTextDocument *EditorTexto::documento() const
{
    return &d->documento;
}

QTextCursor EditorTexto::cursor() const
{
    return d->cursor;
}

void EditorTexto::setCursor(const QTextCursor &cursor)
{
    if (cursor.document() != &d->documento)
        throw valorNoValido();
    d->cursor = cursor;
    if (!d->suspendido)
        Q_EMIT caretCambiado();
}

// --- text, find and selection

int EditorTexto::find(const QString &text, int from)
{
    return buscar(text, from, false);
}

int EditorTexto::encontrar(const QString &text, int from, bool distinguirMayusculas) const
{
    if (text.isEmpty())
        return -1;
    if (from < 0)
        from = 0;
    const QString &donde = distinguirMayusculas ? d->textoPlano() : d->textoPlegado();
    if (from > donde.size())
        return -1;
    const qsizetype at
        = distinguirMayusculas ? donde.indexOf(text, from) : d->buscarPlegado(plegar(text), from);
    return at < 0 ? -1 : int(at);
}

int EditorTexto::buscar(const QString &text, int from, bool distinguirMayusculas)
{
    const int at = encontrar(text, from, distinguirMayusculas);
    if (at < 0)
        return -1;
    d->cursor.setPosition(int(at));
    d->cursor.setPosition(int(at + text.size()), QTextCursor::KeepAnchor);
    return int(at);
}

QList<bool> EditorTexto::contieneSeguidoDe(const QString &text, const QStringList &sufijos) const
{
    QList<bool> hay(sufijos.size(), false);
    const QString &donde = d->textoPlegado();
    const QString aguja = plegar(text);
    QStringList plegados;
    for (const QString &s : sufijos)
        plegados << plegar(s);
    for (qsizetype at = aguja.isEmpty() ? -1 : d->buscarPlegado(aguja, 0); at >= 0;
         at = d->buscarPlegado(aguja, at + 1)) {
        const QStringView resto = QStringView(donde).mid(at + aguja.size());
        for (qsizetype i = 0; i < plegados.size(); ++i)
            hay[i] = hay[i] || resto.startsWith(plegados.at(i));
    }
    return hay;
}

void EditorTexto::deleteSelection()
{
    d->cursor.removeSelectedText();
}

void EditorTexto::setSelectedText(const QString &text)
{
    QTextCharFormat formato = formatoEscritura(d->cursor);
    d->cursor.beginEditBlock();
    d->cursor.removeSelectedText();
    // Beside a chart: the paragraph made there is the first one Enter asks for.
    const bool aparte = !text.isEmpty() && parrafoJuntoAGrafico(d->cursor, formato);
    Privado::escribir(d->cursor, aparte && text.front() == u'\n' ? text.mid(1) : text, formato);
    d->cursor.endEditBlock();
}

void EditorTexto::escribirEn(int posicion, int longitud, const QString &texto,
                             std::optional<common::OleColor> color, QStringView unidades)
{
    const auto pasos = [&] {
        setSelectionStart(posicion);
        setSelectionLength(longitud);
        setSelectedText(texto);
        if (color && !texto.isEmpty()) {
            setSelectionStart(posicion);
            setSelectionLength(int(texto.size()));
            setSelectionColor(*color);
        }
        // Read from the document: the plain text follows at the edit's end.
        const int tras = posicion + int(texto.size());
        if (!texto.isEmpty() && texto.back().isDigit() && tras + 2 <= d->longitud()
            && Privado::caracterPlano(d->documento.characterAt(tras)) == QLatin1Char(' ')
            && unidades.contains(Privado::caracterPlano(d->documento.characterAt(tras + 1)))) {
            setSelectionStart(tras);
            setSelectionLength(1);
            setSelectedText(QString(QChar::Nbsp));
        }
        setSelectionStart(tras);
    };
    // Text that spans paragraphs (a table's cells, say) is written step by
    // step, so that each step sees the frames as they are after the one before.
    const QString &plano = d->textoPlano();
    const bool unaEdicion = posicion >= 0 && posicion <= plano.size()
        && !QStringView(plano).mid(posicion, std::max(0, longitud)).contains(QLatin1Char('\n'));
    if (!unaEdicion) {
        pasos();
        return;
    }
    d->cursor.beginEditBlock();
    const auto fin = qScopeGuard([this] { d->cursor.endEditBlock(); });
    pasos();
}

void EditorTexto::paste()
{
    accionPortapapeles(3);
}

int EditorTexto::selectionStart() const
{
    return d->cursor.selectionStart();
}

void EditorTexto::setSelectionStart(int start)
{
    d->validarOffset(start);
    d->cursor.setPosition(start);
}

int EditorTexto::selectionLength() const
{
    return d->cursor.selectionEnd() - d->cursor.selectionStart();
}

void EditorTexto::setSelectionLength(int length)
{
    const int start = d->cursor.selectionStart();
    if (length < 0)
        throw valorNoValido();
    const int end = std::min(start + length, d->longitud());
    d->cursor.setPosition(start);
    d->cursor.setPosition(end, QTextCursor::KeepAnchor);
}

QString EditorTexto::selectedText() const
{
    return d->textoPlano().mid(selectionStart(), selectionLength());
}

common::OleColor EditorTexto::selectionColor() const
{
    const QTextCharFormat f = d->cursor.charFormat();
    if (f.foreground().style() == Qt::NoBrush)
        return common::vbBlack;
    return oleDe(f.foreground().color());
}

void EditorTexto::setSelectionColor(common::OleColor color)
{
    QTextCharFormat f;
    f.setForeground(charts::qtColor(color));
    d->cursor.mergeCharFormat(f);
}

bool EditorTexto::caretInTable() const
{
    return d->cursor.currentTable() != nullptr;
}

void EditorTexto::deleteTableRowAtCaret()
{
    QTextTable *t = d->cursor.currentTable();
    if (!t)
        return;
    const QTextTableCell cell = t->cellAt(d->cursor);
    if (!cell.isValid())
        return;
    t->removeRows(cell.row(), 1);
}

bool EditorTexto::borrarColumnaEnCaret()
{
    QTextTable *t = d->cursor.currentTable();
    if (!t)
        return false;
    const QTextTableCell cell = t->cellAt(d->cursor);
    if (!cell.isValid())
        return false;
    QTextTableFormat formato = t->format();
    QList<QTextLength> anchos = formato.columnWidthConstraints();
    const int columna = cell.column();
    d->cursor.beginEditBlock();
    t->removeColumns(columna, 1);
    // Widths in percent are shared out again so the table keeps its width.
    if (anchos.size() == t->columns() + 1) {
        const bool enPorcentaje = std::all_of(anchos.cbegin(), anchos.cend(), [](const QTextLength &l) {
            return l.type() == QTextLength::PercentageLength;
        });
        const double quitado = anchos.at(columna).rawValue();
        anchos.removeAt(columna);
        double resto = 0;
        for (const QTextLength &l : anchos)
            resto += l.rawValue();
        if (enPorcentaje && resto > 0) {
            for (QTextLength &l : anchos)
                l = QTextLength(QTextLength::PercentageLength, l.rawValue() * (resto + quitado) / resto);
        }
        formato = t->format();
        formato.setColumnWidthConstraints(anchos);
        t->setFormat(formato);
    }
    d->cursor.endEditBlock();
    return true;
}

int EditorTexto::tableAtCaret() const
{
    return tablaEnCaret();
}

int EditorTexto::tableRowAtCaret() const
{
    return filaEnCaret();
}

bool EditorTexto::insertTableRowAfterCaret()
{
    return insertarFilaTrasCaret();
}

void EditorTexto::setTableCellText(int table, int row, int column, const QString &text)
{
    setTextoCelda(table, row, column, text);
}

QString EditorTexto::texto() const
{
    return d->textoPlano();
}

int EditorTexto::longitud() const
{
    return d->longitud();
}

void EditorTexto::limpiar()
{
    const int ancho = PageWidth();
    const int alto = PageHeight();
    d->documento.clear();
    d->anchoPrimera = ancho;
    d->altoPrimera = alto;
    d->cursor = QTextCursor(&d->documento);
    d->cambiado();
}

// --- rich text

Fragmento EditorTexto::fragmento() const
{
    QTextCursor c(const_cast<DocumentoTexto *>(&d->documento));
    c.select(QTextCursor::Document);
    Fragmento f;
    f.m_fragmento = QTextDocumentFragment(c);
    f.m_imagenes = d->documento.imagenesEntre(0, d->longitud());
    // A copy of a whole document gives its first paragraph the format it
    // has, when it holds text; when it holds none, the copy starts with its
    // end and keeps the format a new document has. A list's paragraph
    // (an object's format) is left to a document made of the fragment.
    const QTextBlock primero = d->documento.begin();
    if (primero.length() == 1)
        f.m_primerParrafo = QTextDocument().begin().blockFormat();
    else if (primero.blockFormat().objectIndex() == -1)
        f.m_primerParrafo = primero.blockFormat();
    return f;
}

Fragmento EditorTexto::fragmentoSeleccion() const
{
    Fragmento f;
    f.m_fragmento = QTextDocumentFragment(d->cursor);
    f.m_imagenes = d->documento.imagenesEntre(d->cursor.selectionStart(), d->cursor.selectionEnd());
    return f;
}

void EditorTexto::insertarFragmento(const Fragmento &fragmento)
{
    d->cursor.beginEditBlock();
    d->cursor.removeSelectedText();
    d->insertar(d->cursor, fragmento);
    d->espaciarTrasTablas();
    d->cursor.endEditBlock();
}

void EditorTexto::insertarFragmentoComoParrafos(const Fragmento &fragmento)
{
    d->cursor.beginEditBlock();
    d->cursor.removeSelectedText();
    if (d->cursor.block().length() > 1)
        d->cursor.insertBlock(formatoSiguiente(QTextBlockFormat()), QTextCharFormat());
    const int inicio = d->cursor.position();
    d->insertar(d->cursor, fragmento);
    // The paragraph it went into takes the first paragraph's look, keeping
    // its section and page break.
    if (!fragmento.m_fragmento.isEmpty()) {
        QTextBlockFormat f;
        if (fragmento.m_primerParrafo) {
            f = *fragmento.m_primerParrafo;
        } else {
            QTextDocument origen;
            QTextCursor(&origen).insertFragment(fragmento.m_fragmento);
            f = origen.begin().blockFormat();
        }
        QTextCursor primero(&d->documento);
        primero.setPosition(inicio);
        const QTextBlockFormat actual = primero.blockFormat();
        for (int prop :
             { PropAnchoSeccion, PropAltoSeccion, PropIdSalto, int(QTextFormat::PageBreakPolicy) }) {
            if (actual.hasProperty(prop))
                f.setProperty(prop, actual.property(prop));
            else
                f.clearProperty(prop);
        }
        primero.setBlockFormat(f);
    }
    d->espaciarTrasTablas();
    d->cursor.endEditBlock();
}

namespace {

// Drops the links a document may not keep (javascript:, file: and the
// like, which a PDF would carry as actions); their text stays.
void quitarEnlacesNoAdmitidos(QTextDocument &documento)
{
    struct Trozo
    {
        int inicio;
        int longitud;
        QTextCharFormat formato;
    };
    QList<Trozo> trozos;
    for (QTextBlock b = documento.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QTextCharFormat formato = f.charFormat();
            if (!formato.hasProperty(QTextFormat::AnchorHref) || common::enlaceAdmitido(formato.anchorHref()))
                continue;
            formato.clearProperty(QTextFormat::AnchorHref);
            formato.setAnchor(!formato.anchorNames().isEmpty());
            trozos.append({ f.position(), f.length(), formato });
        }
    }
    for (const Trozo &t : std::as_const(trozos)) {
        QTextCursor c(&documento);
        c.setPosition(t.inicio);
        c.setPosition(t.inicio + t.longitud, QTextCursor::KeepAnchor);
        c.setCharFormat(t.formato);
    }
}

} // namespace

QString EditorTexto::insertarHtml(const QString &html)
{
    // Checked before the reader sees it: the reader and the layout have no
    // bound of their own. Refused, nothing goes in.
    const QString motivo = common::motivoRechazoHtml(html);
    if (!motivo.isEmpty())
        return motivo;
    insertarHtmlAdmitido(html);
    return QString();
}

void EditorTexto::insertarHtmlAdmitido(const QString &html)
{
    // Read in a document of its own that nothing lays out, so that its
    // pictures are taken only from the allowed folders.
    EditorTexto temporal;
    temporal.setCarpetasRecursos(d->documento.carpetaInstalacion(), d->documento.carpetaUsuario());
    temporal.d->documento.setHtml(html);
    temporal.d->documento.adoptarImagenes();
    quitarEnlacesNoAdmitidos(temporal.d->documento);
    insertarFragmento(temporal.fragmento());
}

void EditorTexto::insertarTextoPlano(const QString &text)
{
    setSelectedText(text);
}

QString EditorTexto::cargarHtml(const QString &html)
{
    const QString motivo = common::motivoRechazoHtml(html);
    if (!motivo.isEmpty())
        return motivo;
    limpiar();
    // Blanks around the document's elements (the line end after the last
    // one) would come in as a blank in the default format at the end of the
    // last paragraph, which what is typed after it would take.
    QStringView dentro(html);
    while (!dentro.isEmpty() && dentro.front().isSpace() && dentro.trimmed().startsWith(u'<'))
        dentro = dentro.mid(1);
    while (!dentro.isEmpty() && dentro.back().isSpace() && dentro.trimmed().endsWith(u'>'))
        dentro.chop(1);
    // The blanks trimmed leave what the check let through.
    insertarHtmlAdmitido(dentro.toString());
    d->cursor.setPosition(0);
    return QString();
}

QString EditorTexto::html() const
{
    return d->documento.toHtml();
}

// --- clipboard

bool EditorTexto::puedeCopiar() const
{
    return d->cursor.hasSelection();
}

bool EditorTexto::puedePegar() const
{
    if (!qGuiApp)
        return !copiaInterna().fragmento.isEmpty();
    const QMimeData *m = QGuiApplication::clipboard()->mimeData();
    return m && (m->hasText() || m->hasHtml() || m->hasFormat(mimeFragmento));
}

void EditorTexto::accionPortapapeles(int accion)
{
    switch (accion) {
    case 1:
    case 2: {
        if (!puedeCopiar())
            return;
        CopiaInterna &copia = copiaInterna();
        copia.fragmento = fragmentoSeleccion();
        copia.serie = QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('-')
            + QString::number(quintptr(this), 16);
        if (qGuiApp) {
            auto *m = new QMimeData;
            m->setText(selectedText());
            m->setHtml(copia.fragmento.m_fragmento.toHtml());
            m->setData(mimeFragmento, copia.serie.toUtf8());
            QGuiApplication::clipboard()->setMimeData(m);
        }
        if (accion == 1)
            deleteSelection();
        return;
    }
    case 3: {
        const CopiaInterna &copia = copiaInterna();
        if (!qGuiApp) {
            insertarFragmento(copia.fragmento);
            return;
        }
        const QMimeData *m = QGuiApplication::clipboard()->mimeData();
        if (!m)
            return;
        if (m->hasFormat(mimeFragmento) && QString::fromUtf8(m->data(mimeFragmento)) == copia.serie)
            insertarFragmento(copia.fragmento);
        else if (m->hasHtml()) {
            const QString motivo = insertarHtml(m->html());
            if (!motivo.isEmpty())
                throw common::VbError(common::VbError::InvalidProcedureCall,
                                      QStringLiteral("No se pega el texto copiado: ") + motivo + u'.');
        } else if (m->hasText())
            insertarTextoPlano(m->text());
        return;
    }
    default:
        throw valorNoValido();
    }
}

// --- pictures

namespace {

QImage leerImagen(const QString &fichero)
{
    QImageReader lector(fichero);
    lector.setAutoTransform(true);
    return lector.read();
}

} // namespace

void EditorTexto::precargarImagenes(const QStringList &ficheros)
{
    d->precargas.clear();
    for (const QString &fichero : ficheros) {
        const QFileInfo info(fichero);
        if (!info.isFile() || d->precargas.contains(fichero))
            continue;
        d->precargas.insert(fichero,
                            { info.lastModified(), info.size(),
                              std::async(std::launch::async, leerImagen, fichero).share() });
    }
}

int EditorTexto::insertarImagen(const QString &fichero, int escalaX, int escalaY)
{
    const QFileInfo info(fichero);
    if (!info.isFile())
        throw common::VbError(53, QStringLiteral("No se encuentra la imagen"));
    const auto leida = d->precargas.constFind(fichero);
    const bool igual = leida != d->precargas.cend() && leida->modificado == info.lastModified()
        && leida->bytes == info.size();
    const QImage imagen = igual ? leida->imagen.get() : leerImagen(fichero);
    if (imagen.isNull())
        throw common::VbError(481, QStringLiteral("Imagen no válida"));
    return insertarImagen(imagen, escalaX, escalaY);
}

int EditorTexto::insertarImagen(const QImage &imagen, int escalaX, int escalaY)
{
    if (imagen.isNull())
        throw common::VbError(481, QStringLiteral("Imagen no válida"));
    if (escalaX <= 0 || escalaY <= 0)
        throw valorNoValido();
    QTextImageFormat fmt;
    fmt.setName(d->documento.anadirImagen(imagen));
    double ancho = imagen.width() * escalaX / 100.0;
    double alto = imagen.height() * escalaY / 100.0;
    const double maximo = d->anchoTextoEn(d->cursor.selectionStart());
    if (maximo > 0 && ancho > maximo) {
        alto *= maximo / ancho;
        ancho = maximo;
    }
    fmt.setWidth(ancho);
    fmt.setHeight(alto);
    d->cursor.beginEditBlock();
    d->cursor.removeSelectedText();
    d->cursor.insertImage(fmt);
    d->cursor.endEditBlock();
    return ++d->imagenes;
}

int EditorTexto::numeroImagenes() const
{
    int n = 0;
    for (QTextBlock b = d->documento.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                n += it.fragment().length();
        }
    }
    return n;
}

// --- sections

int EditorTexto::numeroSecciones() const
{
    return int(d->listaSecciones().size());
}

QList<SeccionTexto> EditorTexto::secciones() const
{
    return d->listaSecciones();
}

int EditorTexto::seccionActual() const
{
    return d->seccionEn(d->cursor.position());
}

void EditorTexto::setSeccionActual(int n)
{
    const auto &l = d->listaSecciones();
    if (n < 1 || n > l.size())
        throw valorNoValido();
    d->cursor.setPosition(l.at(n - 1).inicio);
}

void EditorTexto::insertarSaltoSeccion(int offset)
{
    d->validarOffset(offset);
    QTextCursor c(&d->documento);
    c.setPosition(offset);
    if (c.currentFrame() != d->documento.rootFrame())
        throw valorNoValido(); // not inside a table
    const SeccionTexto s = d->listaSecciones().at(d->seccionEn(offset) - 1);
    QTextBlockFormat f = c.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    f.setProperty(PropAnchoSeccion, s.ancho);
    f.setProperty(PropAltoSeccion, s.alto);
    f.setProperty(PropIdSalto, nuevoIdSalto());
    c.insertBlock(f);
}

int EditorTexto::orientacion() const
{
    return d->listaSecciones().at(seccionActual() - 1).orientacion();
}

void EditorTexto::setOrientacion(int orientacion)
{
    if (orientacion != 0 && orientacion != 1)
        throw valorNoValido();
    const int ancho = PageWidth();
    const int alto = PageHeight();
    if ((orientacion == 1 && ancho < alto) || (orientacion == 0 && ancho > alto)) {
        setPageWidth(alto);
        setPageHeight(ancho);
    }
}

int EditorTexto::PageWidth() const
{
    return d->listaSecciones().at(seccionActual() - 1).ancho;
}

int EditorTexto::PageHeight() const
{
    return d->listaSecciones().at(seccionActual() - 1).alto;
}

// Sets the width or height of the current section: the first section's
// lives in the editor, the others' in their first paragraph.
void EditorTexto::ponerTamano(int propiedad, int twips)
{
    if (twips <= 0)
        throw valorNoValido();
    const int n = seccionActual();
    if (n == 1) {
        (propiedad == PropAnchoSeccion ? d->anchoPrimera : d->altoPrimera) = twips;
        d->cambiado();
    } else {
        QTextCursor c(d->bloqueSeccion(n));
        QTextBlockFormat f;
        f.setProperty(propiedad, twips);
        c.mergeBlockFormat(f);
    }
    Q_EMIT vistaCambiada();
}

void EditorTexto::setPageWidth(int twips)
{
    ponerTamano(PropAnchoSeccion, twips);
}

void EditorTexto::setPageHeight(int twips)
{
    ponerTamano(PropAltoSeccion, twips);
}

double EditorTexto::PageMarginL() const
{
    return d->margenL;
}

double EditorTexto::PageMarginT() const
{
    return d->margenT;
}

double EditorTexto::PageMarginR() const
{
    return d->margenR;
}

double EditorTexto::PageMarginB() const
{
    return d->margenB;
}

void EditorTexto::ponerMargen(double &margen, double twips)
{
    if (twips < 0)
        throw valorNoValido();
    margen = twips;
    d->paginador.invalidar();
    Q_EMIT vistaCambiada();
}

void EditorTexto::setPageMarginL(double twips)
{
    ponerMargen(d->margenL, twips);
}

void EditorTexto::setPageMarginT(double twips)
{
    ponerMargen(d->margenT, twips);
}

void EditorTexto::setPageMarginR(double twips)
{
    ponerMargen(d->margenR, twips);
}

void EditorTexto::setPageMarginB(double twips)
{
    ponerMargen(d->margenB, twips);
}

double EditorTexto::anchoTexto() const
{
    return PageWidth() - d->margenL - d->margenR;
}

SangriasParrafo EditorTexto::sangriasParrafo() const
{
    const QTextBlockFormat f = d->cursor.blockFormat();
    return { f.leftMargin() * common::kTwipsPerPixel, f.rightMargin() * common::kTwipsPerPixel,
             f.textIndent() * common::kTwipsPerPixel };
}

// --- page breaks

void EditorTexto::insertarSaltoPagina()
{
    setSelectedText(QString(PageBreak));
}

// --- contents lines

namespace {

// Text all in bold, at least one character of it.
bool todoEnNegrita(const QTextBlock &b)
{
    bool texto = false;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.text().trimmed().isEmpty())
            continue;
        if (f.charFormat().fontWeight() < QFont::DemiBold)
            return false;
        texto = true;
    }
    return texto;
}

} // namespace

bool esTitulo(const QTextBlock &b)
{
    return b.isValid() && !b.textList() && (b.blockFormat().headingLevel() > 0 || todoEnNegrita(b));
}

int filasDeCabecera(const QTextTable *t)
{
    if (!t)
        return 0;
    if (t->format().headerRowCount() > 0)
        return std::min(t->format().headerRowCount(), t->rows());
    if (t->rows() < 3)
        return 0;
    bool texto = false;
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell celda = t->cellAt(0, c);
        if (celda.row() != 0 || celda.column() != c)
            continue;
        for (QTextBlock b = celda.firstCursorPosition().block();
             b.isValid() && b.position() <= celda.lastCursorPosition().position(); b = b.next()) {
            if (b.text().trimmed().isEmpty())
                continue;
            if (!todoEnNegrita(b))
                return 0;
            texto = true;
        }
    }
    return texto ? 1 : 0;
}

void EditorTexto::marcarDestinos(const QList<std::pair<int, QString>> &destinos)
{
    for (const auto &[offset, nombre] : destinos)
        d->validarOffset(offset);
    QHash<int, QString> nuevos;
    for (const auto &[offset, nombre] : destinos) {
        if (offset < d->documento.characterCount() - 1)
            nuevos.insert(offset, nombre);
    }
    // The marks there are, with what each one must become.
    QList<std::pair<int, int>> quitar;
    for (QTextBlock b = d->documento.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || f.charFormat().stringProperty(PropDestino).isEmpty())
                continue;
            if (f.length() == 1 && nuevos.value(f.position()) == f.charFormat().stringProperty(PropDestino))
                nuevos.remove(f.position()); // already so
            else
                quitar.append({ f.position(), f.length() });
        }
    }
    if (quitar.isEmpty() && nuevos.isEmpty())
        return;
    QTextCursor c(&d->documento);
    c.beginEditBlock();
    for (const auto &[inicio, longitud] : std::as_const(quitar)) {
        c.setPosition(inicio);
        c.setPosition(inicio + longitud, QTextCursor::KeepAnchor);
        QTextCharFormat sin;
        sin.setProperty(PropDestino, QString());
        c.mergeCharFormat(sin);
    }
    for (auto it = nuevos.cbegin(); it != nuevos.cend(); ++it) {
        c.setPosition(it.key());
        c.setPosition(it.key() + 1, QTextCursor::KeepAnchor);
        QTextCharFormat con;
        con.setProperty(PropDestino, it.value());
        c.mergeCharFormat(con);
    }
    c.endEditBlock();
}

void EditorTexto::escribirNumerosConRelleno(const QList<NumeroConRelleno> &lineas)
{
    // Dots of a trial leader, measured on the pages as laid out.
    constexpr int Prueba = 20;
    struct Linea
    {
        QTextCursor inicio; // at the leader's blank, following the edits
        QString numero;
        QString destino;
        double derecha = 0; // the tab stop, in twips from the page's left edge
        QTextCharFormat relleno;
    };
    QList<Linea> trabajo;
    for (const NumeroConRelleno &l : lineas) {
        d->validarOffset(l.desde);
        QTextCursor c(&d->documento);
        c.setPosition(l.desde);
        c.setKeepPositionOnInsert(true);
        trabajo.append({ c, l.numero, l.destino, 0, {} });
    }
    d->cursor.beginEditBlock();
    for (Linea &l : trabajo) {
        QTextCursor c(&d->documento);
        c.setPosition(l.inicio.position());
        const QTextBlock b = c.block();
        // A whole pixel inside the text's edge: a stop on the edge itself
        // may pass it by a rounding and send the number to the next line.
        const double ancho = std::max(0.0, std::floor(d->anchoTextoEn(c.position())) - 1);
        const QTextBlockFormat bf = b.blockFormat();
        l.derecha = d->margenL + (bf.leftMargin() + ancho) * common::kTwipsPerPixel;
        QTextCharFormat normal = c.charFormat();
        normal.clearProperty(PropRelleno);
        l.relleno = normal;
        l.relleno.setProperty(PropRelleno, true);
        c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        c.insertText(QLatin1Char(' ') + QString(Prueba, u'.'), l.relleno);
        c.insertText(QStringLiteral("\t"), normal);
        QTextCharFormat numero = normal;
        numero.clearProperty(PropReferencia);
        if (!l.destino.isEmpty())
            numero.setProperty(PropReferencia, l.destino);
        c.insertText(l.numero, numero);
        QTextBlockFormat conTab = bf;
        conTab.setTabPositions({ QTextOption::Tab(ancho, QTextOption::RightTab) });
        c.setBlockFormat(conTab);
    }
    d->cursor.endEditBlock();
    // The dots that leave a dot's play before the number.
    QList<int> cuantos;
    for (const Linea &l : std::as_const(trabajo)) {
        const int p = l.inicio.position() + 1;
        const double x0 = d->paginador.rectanguloCaret(p).left();
        const double punto = (d->paginador.rectanguloCaret(p + Prueba).left() - x0) / Prueba;
        const int n = p + Prueba + 1;
        const double numero = d->paginador.rectanguloCaret(n + int(l.numero.size())).left()
            - d->paginador.rectanguloCaret(n).left();
        cuantos << (punto > 0 ? std::max(0, int((l.derecha - x0 - numero) / punto) - 2) : 0);
    }
    d->cursor.beginEditBlock();
    for (qsizetype i = 0; i < trabajo.size(); ++i) {
        QTextCursor c(&d->documento);
        c.setPosition(trabajo.at(i).inicio.position() + 1);
        c.setPosition(c.position() + Prueba, QTextCursor::KeepAnchor);
        c.insertText(QString(cuantos.at(i), u'.'), trabajo.at(i).relleno);
    }
    d->cursor.endEditBlock();
}

// --- tables

void EditorTexto::insertarTabla(int filas, int columnas)
{
    if (filas < 1 || columnas < 1)
        throw valorNoValido();
    QTextTableFormat f;
    f.setBorder(1);
    f.setCellPadding(2);
    f.setCellSpacing(0);
    f.setBorderCollapse(true);
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    d->cursor.beginEditBlock();
    d->cursor.removeSelectedText();
    d->cursor.insertTable(filas, columnas, f);
    d->cursor.endEditBlock();
}

int EditorTexto::numeroTablas() const
{
    QList<QTextTable *> tablas;
    tablasDe(d->documento.rootFrame(), tablas);
    return int(tablas.size());
}

int EditorTexto::tablaEnCaret() const
{
    QTextTable *t = d->cursor.currentTable();
    if (!t)
        return 0;
    QList<QTextTable *> tablas;
    tablasDe(d->documento.rootFrame(), tablas);
    return int(tablas.indexOf(t)) + 1;
}

int EditorTexto::filaEnCaret() const
{
    QTextTable *t = d->cursor.currentTable();
    return t ? t->cellAt(d->cursor).row() + 1 : 0;
}

int EditorTexto::columnaEnCaret() const
{
    QTextTable *t = d->cursor.currentTable();
    return t ? t->cellAt(d->cursor).column() + 1 : 0;
}

namespace {

QTextTableCell celda(QTextTable *t, int fila, int columna)
{
    if (fila < 1 || columna < 1 || fila > t->rows() || columna > t->columns())
        throw valorNoValido();
    return t->cellAt(fila - 1, columna - 1);
}

} // namespace

QString EditorTexto::textoCelda(int tabla, int fila, int columna) const
{
    const QTextTableCell c = celda(d->tabla(tabla), fila, columna);
    return d->textoPlano().mid(c.firstPosition(), c.lastPosition() - c.firstPosition());
}

void EditorTexto::setTextoCelda(int tabla, int fila, int columna, const QString &text)
{
    const QTextTableCell c = celda(d->tabla(tabla), fila, columna);
    QTextCursor cur = c.firstCursorPosition();
    cur.setPosition(c.lastPosition(), QTextCursor::KeepAnchor);
    const QTextCharFormat formato = formatoEscritura(cur);
    cur.beginEditBlock();
    cur.removeSelectedText();
    Privado::escribir(cur, text, formato);
    cur.endEditBlock();
}

bool EditorTexto::insertarFilaTrasCaret()
{
    QTextTable *t = d->cursor.currentTable();
    if (!t)
        return false;
    const QTextTableCell actual = t->cellAt(d->cursor);
    if (!actual.isValid())
        return false;
    const int fila = actual.row();
    d->cursor.beginEditBlock();
    t->insertRows(fila + 1, 1);
    // Qt gives the new cells the look of the row below them (a totals row,
    // say): they take that of the row they follow.
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell arriba = t->cellAt(fila, c);
        QTextTableCell nueva = t->cellAt(fila + 1, c);
        if (!arriba.isValid() || !nueva.isValid() || nueva.row() != fila + 1 || nueva.column() != c)
            continue;
        nueva.setFormat(arriba.format());
        // The paragraph of the cell's start and the look of its first character.
        const QTextBlock b = arriba.firstCursorPosition().block();
        QTextCharFormat letra = b.charFormat();
        if (b.length() > 1 && !b.begin().atEnd() && !b.begin().fragment().charFormat().isImageFormat())
            letra = b.begin().fragment().charFormat();
        letra.clearProperty(QTextFormat::ObjectType);
        QTextCursor destino = nueva.firstCursorPosition();
        destino.setBlockFormat(formatoSiguiente(b.blockFormat()));
        destino.setBlockCharFormat(letra);
    }
    d->cursor.endEditBlock();
    d->cursor.setPosition(t->cellAt(fila + 1, 0).firstPosition());
    return true;
}

void EditorTexto::irACelda(int tabla, int fila, int columna)
{
    const QTextTableCell c = celda(d->tabla(tabla), fila, columna);
    d->cursor.setPosition(c.firstPosition());
}

// --- pages

const Paginador &EditorTexto::paginador() const
{
    return d->paginador;
}

int EditorTexto::paginas() const
{
    return d->paginador.paginas();
}

PosicionPagina EditorTexto::posicionDe(int offset) const
{
    d->validarOffset(offset);
    return d->paginador.posicionDe(offset);
}

int EditorTexto::offsetDe(const PosicionPagina &posicion) const
{
    return d->paginador.offsetDe(posicion);
}

PosicionPagina EditorTexto::posicionEntrada() const
{
    return d->paginador.posicionDe(d->cursor.position());
}

void EditorTexto::setPosicionEntrada(const PosicionPagina &posicion)
{
    d->cursor.setPosition(d->paginador.offsetDe(posicion));
}

// --- display

int EditorTexto::zoom() const
{
    return d->zoom;
}

void EditorTexto::setZoom(int porcentaje)
{
    if (porcentaje < 10 || porcentaje > 400)
        throw valorNoValido();
    d->zoom = porcentaje;
    Q_EMIT vistaCambiada();
}

bool EditorTexto::marcasFormato() const
{
    return d->marcas;
}

void EditorTexto::setMarcasFormato(bool visibles)
{
    d->marcas = visibles;
    Q_EMIT vistaCambiada();
}

bool EditorTexto::redibujoSuspendido() const
{
    return d->suspendido;
}

void EditorTexto::setRedibujoSuspendido(bool suspendido)
{
    if (d->suspendido == suspendido)
        return;
    d->suspendido = suspendido;
    if (!suspendido) {
        Q_EMIT contenidoCambiado();
        Q_EMIT caretCambiado();
    }
    Q_EMIT vistaCambiada();
}

void EditorTexto::notificarFallo()
{
    try {
        throw;
    } catch (const common::VbError &e) {
        Q_EMIT error(e.number(), e.description());
    } catch (const std::exception &e) {
        Q_EMIT error(int(common::VbError::InvalidProcedureCall), QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Q_EMIT error(int(common::VbError::InvalidProcedureCall),
                     QStringLiteral("Llamada a procedimiento o argumento no válido"));
    }
}

} // namespace report
