#pragma once

// A report saved as DOC and RTF, turned back into pages by the office
// converter and read as a client reads it, against the PDF of the same
// report: the page count, landscape pages, pictures clear of the text and of
// each other, the contents' numbers against the headings' pages, and no
// table row left alone at a page break.

#include "common/messagerecorder.h"
#include "report/editortexto.h"
#include "report/conversorresidente.h"
#include "report/guardarinforme.h"
#include "report/tests/pdfherramientas.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextCursor>
#include <QTextTable>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

namespace testsupport {

struct PaginaLeida
{
    QSizeF tamano;
    QList<std::pair<QRectF, QString>> textos; // the line boxes, in points
    QList<QRectF> imagenes;
    bool apaisada() const { return tamano.width() > tamano.height(); }
    QString texto() const
    {
        QStringList t;
        for (const auto &[r, s] : textos)
            t << s;
        return t.join(u' ');
    }
};

// The pages of a PDF with their text lines and pictures, as pdftohtml -xml
// places them (points, the page's top left the origin).
inline QList<PaginaLeida> leerPaginasPdf(const QString &pdf)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("paginas"));
    const QString ruta = QStandardPaths::findExecutable(QStringLiteral("pdftohtml"));
    QList<PaginaLeida> out;
    if (ruta.isEmpty())
        return out;
    QProcess p;
    p.start(ruta, { QStringLiteral("-xml"), QStringLiteral("-q"), QStringLiteral("-zoom"), QStringLiteral("1"),
                    QStringLiteral("-fmt"), QStringLiteral("png"), QStringLiteral("-nodrm"), pdf, base });
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return out;
    QFile xml(base + QStringLiteral(".xml"));
    if (!xml.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader r(&xml);
    auto caja = [&r] {
        const auto a = r.attributes();
        return QRectF(a.value(QLatin1String("left")).toDouble(), a.value(QLatin1String("top")).toDouble(), a.value(QLatin1String("width")).toDouble(),
                      a.value(QLatin1String("height")).toDouble());
    };
    while (!r.atEnd()) {
        if (!r.readNextStartElement())
            continue;
        if (r.name() == u"page") {
            PaginaLeida pagina;
            pagina.tamano
                = QSizeF(r.attributes().value(QLatin1String("width")).toDouble(), r.attributes().value(QLatin1String("height")).toDouble());
            out.append(pagina);
        } else if (r.name() == u"image" && !out.isEmpty()) {
            out.last().imagenes.append(caja());
        } else if (r.name() == u"text" && !out.isEmpty()) {
            const QRectF c = caja();
            // Ligatures (the PDF's "ﬁ") read as their letters.
            const QString s = r.readElementText(QXmlStreamReader::IncludeChildElements)
                                  .normalized(QString::NormalizationForm_KC)
                                  .simplified();
            if (!s.isEmpty())
                out.last().textos.append({ c, s });
        }
    }
    return out;
}

// Figures broken across lines (a cell too narrow for "-2.480.000,00" prints
// "-2.480.000,0" over "0"): a line that is only digits and separators right
// under a line of the same column that ends in a digit, a separator or a
// sign, with no cell border or padding between the two. One fault a text.
inline QStringList cifrasPartidas(const QList<PaginaLeida> &paginas, const QString &formato)
{
    static const QRegularExpression resto(QStringLiteral("^[0-9.,]+\\s*[%\u20ac]?$"));
    static const QRegularExpression principio(QStringLiteral("[0-9.,\u2212\u2011-]$"));
    QStringList fallos;
    for (int i = 0; i < paginas.size(); ++i) {
        const auto &lineas = paginas.at(i).textos;
        for (const auto &[abajo, textoAbajo] : lineas) {
            if (!resto.match(textoAbajo).hasMatch())
                continue;
            for (const auto &[arriba, textoArriba] : lineas) {
                if (arriba == abajo || !principio.match(textoArriba).hasMatch())
                    continue;
                const double hueco = abajo.top() - arriba.bottom();
                const double comun
                    = std::min(arriba.right(), abajo.right()) - std::max(arriba.left(), abajo.left());
                if (hueco > -0.5 && hueco < abajo.height() * 0.3 && comun > abajo.width() * 0.5)
                    fallos << QStringLiteral("%1 page %2: a figure broken across lines, \"%3\" over \"%4\"")
                                  .arg(formato)
                                  .arg(i + 1)
                                  .arg(textoArriba, textoAbajo);
            }
        }
    }
    return fallos;
}

// Converts the files to PDF beside them in one converter call, with a
// throw-away profile; the PDFs' paths, empty on failure.
inline QStringList convertirAPdf(const QStringList &ficheros, const QString &salida)
{
    QTemporaryDir perfil;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return {};
    QStringList argumentos { QStringLiteral("--headless"), QStringLiteral("--norestore"),
                             QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(perfil.path()).toString(),
                             QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                             salida };
    argumentos += ficheros;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice, argumentos);
    if (!p.waitForFinished(180000) || p.exitCode() != 0)
        return {};
    QStringList out;
    for (const QString &f : ficheros) {
        const QString pdf = QDir(salida).filePath(QFileInfo(f).completeBaseName() + QStringLiteral(".pdf"));
        if (!QFileInfo::exists(pdf))
            return {};
        out << pdf;
    }
    return out;
}

inline double areaComun(const QRectF &a, const QRectF &b)
{
    const QRectF i = a.intersected(b);
    return i.isValid() ? i.width() * i.height() : 0;
}

// A contents entry: its line's text and the heading it points to.
struct EntradaIndice
{
    QString linea;
    QString encabezado;
};

// The contents lines of the first pages (an entry, a dotted leader, a
// number) against the page where the entry's heading stands.
inline QStringList compararIndice(const QList<PaginaLeida> &paginas, const QList<EntradaIndice> &indice,
                                  const QString &formato)
{
    QStringList fallos;
    static const QRegularExpression entrada(QStringLiteral("^(.*\\S)\\s*\\.{3,}\\s*(\\d+)$"));
    int ultimaIndice = -1;
    QHash<QString, int> numeros;
    for (int i = 0; i < std::min<qsizetype>(paginas.size(), 4); ++i) {
        QString anterior;
        for (const auto &[r, s] : paginas.at(i).textos) {
            auto m = entrada.match(s);
            if (!m.hasMatch())
                m = entrada.match(anterior + u' ' + s); // an entry broken over two lines
            if (m.hasMatch()) {
                QString texto = m.captured(1);
                texto.remove(QRegularExpression(QStringLiteral("[ .]+$")));
                numeros.insert(texto.simplified(), m.captured(2).toInt());
                ultimaIndice = i;
                anterior.clear();
            } else {
                anterior = s;
            }
        }
    }
    for (const EntradaIndice &e : indice) {
        const QString linea = e.linea.normalized(QString::NormalizationForm_KC).simplified();
        const QString encabezado = e.encabezado.normalized(QString::NormalizationForm_KC).simplified();
        if (!numeros.contains(linea)) {
            fallos << QStringLiteral("%1: no contents line \"%2\"").arg(formato, linea);
            continue;
        }
        int pagina = 0;
        for (int i = ultimaIndice + 1; i < paginas.size() && pagina == 0; ++i) {
            QStringList lineas;
            for (const auto &[r, s] : paginas.at(i).textos)
                lineas << s;
            if (lineas.join(u' ').contains(encabezado))
                pagina = i + 1;
        }
        if (pagina != numeros.value(linea))
            fallos << QStringLiteral("%1: contents say \"%2\" on page %3, its heading is on page %4")
                          .arg(formato, linea)
                          .arg(numeros.value(linea))
                          .arg(pagina);
    }
    return fallos;
}

// What a converted document does differently from the PDF.
inline QStringList compararConPdf(const QList<PaginaLeida> &pdf, const QList<PaginaLeida> &otro,
                                  const QList<EntradaIndice> &indice, const QString &formato)
{
    QStringList fallos;
    if (otro.isEmpty())
        return { formato + QStringLiteral(": could not be read back") };
    if (std::abs(otro.size() - pdf.size()) > 1)
        fallos << QStringLiteral("%1: %2 pages, the PDF %3").arg(formato).arg(otro.size()).arg(pdf.size());
    qsizetype imagenesPdf = 0, imagenesOtro = 0;
    for (const PaginaLeida &p : pdf)
        imagenesPdf += p.imagenes.size();
    for (int i = 0; i < otro.size(); ++i) {
        const PaginaLeida &p = otro.at(i);
        imagenesOtro += p.imagenes.size();
        for (int a = 0; a < p.imagenes.size(); ++a) {
            const QRectF img = p.imagenes.at(a).adjusted(1, 1, -1, -1);
            for (const auto &[r, s] : p.textos) {
                if (areaComun(img, r) > 4)
                    fallos << QStringLiteral("%1 page %2: a picture covers \"%3\"").arg(formato).arg(i + 1).arg(s);
            }
            for (int b = a + 1; b < p.imagenes.size(); ++b) {
                if (areaComun(img, p.imagenes.at(b)) > 4)
                    fallos << QStringLiteral("%1 page %2: two pictures overlap").arg(formato).arg(i + 1);
            }
        }
    }
    if (imagenesOtro != imagenesPdf)
        fallos << QStringLiteral("%1: %2 pictures, the PDF %3").arg(formato).arg(imagenesOtro).arg(imagenesPdf);
    // Every landscape page of the PDF is landscape in the other: found by its
    // longest line.
    for (int i = 0; i < pdf.size(); ++i) {
        if (!pdf.at(i).apaisada())
            continue;
        // The first words of its longest line, which any width keeps together.
        QString clave;
        for (const auto &[r, s] : pdf.at(i).textos)
            if (s.size() > clave.size())
                clave = s;
        clave = clave.section(u' ', 0, 3);
        bool hallada = false;
        for (const PaginaLeida &p : otro) {
            if (p.texto().contains(clave)) {
                hallada = true;
                if (!p.apaisada())
                    fallos << QStringLiteral("%1: \"%2\" stands on a portrait page").arg(formato, clave);
                break;
            }
        }
        if (!hallada && !clave.isEmpty())
            fallos << QStringLiteral("%1: the landscape line \"%2\" is missing").arg(formato, clave);
    }
    // Numbered as the PDF: every page after the cover carries its number,
    // a line of its own in the lower part of the page.
    QList<int> sinNumero;
    for (int i = 1; i < otro.size(); ++i) {
        const PaginaLeida &p = otro.at(i);
        bool numerada = false;
        for (const auto &[r, s] : p.textos)
            numerada = numerada || (s.trimmed() == QString::number(i + 1) && r.top() > p.tamano.height() * 0.8);
        if (!numerada)
            sinNumero << i + 1;
    }
    if (!sinNumero.isEmpty()) {
        QStringList t;
        for (int n : std::as_const(sinNumero))
            t << QString::number(n);
        fallos << QStringLiteral("%1: no page number on pages %2").arg(formato, t.join(u' '));
    }
    fallos += compararIndice(otro, indice, formato);
    return fallos;
}

// The contents rows of the report's database that have a page.
inline QList<EntradaIndice> indiceDe(const QSqlDatabase &db)
{
    QList<EntradaIndice> out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT texto, textotoc FROM toc WHERE numpagina > 0 ORDER BY idtoc")))
        return out;
    while (q.next())
        out.append({ q.value(1).toString(), q.value(0).toString() });
    return out;
}

// The tables of a laid-out report that end badly, as the editor's pages
// place them: a row that runs over two pages, a header left alone at a
// page's foot, or a page that holds a single body row of a table that runs
// over more than one.
inline QStringList tablasQueAcabanMal(const report::EditorTexto &e)
{
    QStringList fallos;
    const QTextDocument *doc = e.documento();
    const auto pagina = [&](int offset) { return e.posicionDe(offset).pagina; };
    for (QTextFrame *f : doc->rootFrame()->childFrames()) {
        const auto *t = qobject_cast<const QTextTable *>(f);
        if (!t || t->rows() < 2)
            continue;
        const QString nombre = t->cellAt(0, 0).firstCursorPosition().block().text().left(40);
        const int cabecera = report::filasDeCabecera(t);
        // Per row: its first page, or -1 when it runs over two.
        QList<int> paginas;
        for (int fila = 0; fila < t->rows(); ++fila) {
            int arriba = -1;
            bool partida = false;
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell celda = t->cellAt(fila, c);
                if (celda.row() != fila || celda.column() != c || celda.rowSpan() > 1)
                    continue;
                const int p = pagina(celda.firstCursorPosition().position());
                if (arriba < 0)
                    arriba = p;
                partida = partida || p != arriba || pagina(celda.lastCursorPosition().position()) != p;
            }
            if (partida)
                fallos << QStringLiteral("table \"%1\": row %2 (\"%3\") runs over two pages")
                              .arg(nombre)
                              .arg(fila + 1)
                              .arg(t->cellAt(fila, 0).firstCursorPosition().block().text());
            paginas << arriba;
        }
        if (cabecera > 0 && cabecera < t->rows() && paginas.at(cabecera) > paginas.at(cabecera - 1))
            fallos << QStringLiteral("table \"%1\": its header alone at the foot of page %2")
                          .arg(nombre)
                          .arg(paginas.at(cabecera - 1));
        if (paginas.at(cabecera) == paginas.last())
            continue;
        for (int fila = cabecera, desde = cabecera; fila <= t->rows(); ++fila) {
            if (fila < t->rows() && paginas.at(fila) == paginas.at(desde))
                continue;
            if (fila - desde < 2)
                fallos << QStringLiteral("table \"%1\": row %2 (\"%3\") alone on page %4")
                              .arg(nombre)
                              .arg(desde + 1)
                              .arg(t->cellAt(desde, 0).firstCursorPosition().block().text())
                              .arg(paginas.at(desde));
            desde = fila;
        }
    }
    return fallos;
}

// The tables of the report that end badly in another laying out of it (its
// DOC or RTF converted back to PDF): a page that holds a single body row of
// a table that runs over more than one. Each row is found, in order, by the
// words its first cell begins with; a table whose rows are not all found
// within two pages of the row before is passed over.
inline QStringList tablasQueAcabanMalEn(const report::EditorTexto &e, const QList<PaginaLeida> &paginas,
                                        const QString &formato)
{
    const auto legible = [](const QString &t) { return t.normalized(QString::NormalizationForm_KC).simplified(); };
    QString todo;
    QList<qsizetype> inicios;
    for (const PaginaLeida &p : paginas) {
        inicios << todo.size();
        todo += legible(p.texto()) + u' ';
    }
    const auto pagina = [&](qsizetype en) {
        return int(std::upper_bound(inicios.begin(), inicios.end(), en) - inicios.begin());
    };
    // The first words of a row's first cell with text, at most 24 characters.
    const auto clave = [&](const QTextTable *t, int fila) {
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell celda = t->cellAt(fila, c);
            if (celda.row() != fila || celda.column() != c)
                continue;
            QTextCursor cursor(celda.firstCursorPosition());
            cursor.setPosition(celda.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            QString texto = legible(cursor.selectedText().replace(QChar::ParagraphSeparator, u' '));
            if (texto.isEmpty())
                continue;
            if (texto.size() > 24) {
                const qsizetype corte = texto.lastIndexOf(u' ', 24);
                texto.truncate(corte > 0 ? corte : 24);
            }
            return texto;
        }
        return QString();
    };
    QStringList fallos;
    qsizetype desde = 0;
    for (QTextFrame *f : e.documento()->rootFrame()->childFrames()) {
        const auto *t = qobject_cast<const QTextTable *>(f);
        if (!t || t->rows() < 2)
            continue;
        const int cabecera = report::filasDeCabecera(t);
        QList<int> enPagina; // per body row
        qsizetype en = desde;
        bool hallada = true;
        for (int fila = cabecera; fila < t->rows() && hallada; ++fila) {
            const QString c = clave(t, fila);
            if (c.size() < 4) {
                // Too short to tell: the page of the row before.
                enPagina << (enPagina.isEmpty() ? -1 : enPagina.last());
                continue;
            }
            const qsizetype hit = todo.indexOf(c, en);
            const int antes = enPagina.isEmpty() ? -1 : enPagina.last();
            hallada = hit >= 0 && (antes < 0 || pagina(hit) <= antes + 2);
            if (hallada) {
                enPagina << pagina(hit);
                en = hit + c.size();
            }
        }
        if (!hallada || enPagina.isEmpty() || enPagina.first() < 0)
            continue;
        desde = en;
        if (enPagina.first() == enPagina.last())
            continue;
        const QString nombre = legible(t->cellAt(0, 0).firstCursorPosition().block().text()).left(40);
        for (qsizetype i = 0, inicio = 0; i <= enPagina.size(); ++i) {
            if (i < enPagina.size() && enPagina.at(i) == enPagina.at(inicio))
                continue;
            if (i - inicio < 2)
                fallos << QStringLiteral("%1: table \"%2\": row %3 (\"%4\") alone on page %5")
                              .arg(formato, nombre)
                              .arg(cabecera + inicio + 1)
                              .arg(clave(t, cabecera + int(inicio)))
                              .arg(enPagina.at(inicio));
            inicio = i;
        }
    }
    return fallos;
}

// Saves the report as <base>.doc and <base>.rtf in carpeta (beside the
// PDF <base>.pdf already written there), converts both back to pages and
// answers what differs from the PDF; the converted PDFs stay beside them as
// <base>_doc.pdf and <base>_rtf.pdf for review. With cifras, the three
// are also read for figures broken across lines.
inline QStringList guardarYCompararFormatos(const report::EditorTexto &e, const QList<EntradaIndice> &indice,
                                            const QString &carpeta, const QString &base, bool cifras = false)
{
    QStringList fallos = tablasQueAcabanMal(e);
    common::MessageRecorder mensajes;
    QStringList guardados;
    // Saved as the report window saves: through the office kept running,
    // which lays no pages out.
    QTemporaryDir carpetaConversor;
    report::ConversorResidente residente;
    residente.iniciar(QStandardPaths::findExecutable(QStringLiteral("soffice")), carpetaConversor.path());
    if (!residente.esperarListo(report::ConversorResidente::LimiteArranqueMs, false))
        return { QStringLiteral("the office kept running did not start") };
    report::OpcionesConversor opciones;
    opciones.residente = &residente;
    for (const char *ext : { "doc", "rtf" }) {
        QString fichero = QDir(carpeta).filePath(base + u'.' + QLatin1String(ext));
        if (!report::guardarInforme(e, fichero, mensajes, opciones))
            return { QStringLiteral("%1 not saved: %2")
                         .arg(QLatin1String(ext), mensajes.last().text) };
        guardados << fichero;
    }
    QTemporaryDir trabajo;
    // The two files under names of their own, so that their PDFs do not meet.
    QStringList copias;
    for (const QString &f : std::as_const(guardados)) {
        const QString copia = trabajo.filePath(QFileInfo(f).completeBaseName() + u'_' + QFileInfo(f).suffix()
                                               + u'.' + QFileInfo(f).suffix());
        QFile::copy(f, copia);
        copias << copia;
    }
    const QStringList pdfs = convertirAPdf(copias, trabajo.path());
    if (pdfs.size() != 2)
        return { QStringLiteral("the office converter did not turn DOC and RTF back into PDF") };
    const QList<PaginaLeida> original = leerPaginasPdf(QDir(carpeta).filePath(base + QStringLiteral(".pdf")));
    if (original.isEmpty())
        return { QStringLiteral("the PDF could not be read") };
    if (cifras)
        fallos += cifrasPartidas(original, QStringLiteral("PDF"));
    for (int i = 0; i < 2; ++i) {
        const QString revision = QDir(carpeta).filePath(QFileInfo(pdfs.at(i)).fileName());
        QFile::remove(revision);
        QFile::copy(pdfs.at(i), revision);
        const QString formato = i == 0 ? QStringLiteral("DOC") : QStringLiteral("RTF");
        const QList<PaginaLeida> leidas = leerPaginasPdf(pdfs.at(i));
        fallos += compararConPdf(original, leidas, indice, formato);
        fallos += tablasQueAcabanMalEn(e, leidas, formato);
        if (cifras)
            fallos += cifrasPartidas(leidas, formato);
    }
    return fallos;
}

} // namespace testsupport
