/*
 * Holds an editor's text with its pictures as resources of the document, and decides which picture
 * files HTML may bring in. setCarpetas has to come before the HTML is read and adoptarImagenes
 * right after it: that call passes foreign picture names through ficheroPermitido, reads the files
 * and renames the references to "imagen:<n>". From then on the pictures are found in the document
 * under those names, and loadResource is asked just for what the document does not hold.
 */
#include "report/documentotexto.h"

#include "common/paths.h"
#include "common/textcompare.h"

#include <QAbstractTextDocumentLayout>
#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextImageFormat>

namespace report {

namespace {

const QString esquemaImagen = QStringLiteral("imagen");

bool esPropia(const QString &nombre)
{
    return nombre.startsWith(esquemaImagen + QLatin1Char(':'));
}

// The folder below root whose name is nombre without regard to case; empty
// when there is none.
QString subcarpeta(const QString &root, const QString &nombre)
{
    if (root.isEmpty())
        return {};
    const QString ruta = common::findInstalledFile(root, nombre);
    const QFileInfo info(ruta);
    if (!info.isDir())
        return {};
    // Canonical, like the file path debajoDe compares with it, so that links and ".." are resolved
    // on both sides.
    return info.canonicalFilePath();
}

// A layout that lays nothing out: the document reports its changes only
// while it has a layout, and the pages are laid out by the paginator. A view
// may put a real layout in its place.
class SinMaquetacion : public QAbstractTextDocumentLayout
{
public:
    using QAbstractTextDocumentLayout::QAbstractTextDocumentLayout;
    void draw(QPainter *, const PaintContext &) override { }
    int hitTest(const QPointF &, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame *) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock &) const override { return {}; }

protected:
    void documentChanged(int, int, int) override { }
};

bool debajoDe(const QString &canonica, const QString &carpeta)
{
    // The added slash keeps "/a/preview2/x.png" from passing as below "/a/preview". An empty
    // folder, meaning one not found, is refused first, as otherwise a path that starts with a
    // slash would match.
    return !carpeta.isEmpty() && canonica.startsWith(carpeta + QLatin1Char('/'));
}

} // namespace

QUrl urlImagen(const QString &nombre)
{
    return QUrl(nombre);
}

DocumentoTexto::DocumentoTexto(QObject *parent)
    : QTextDocument(parent)
{
    setUndoRedoEnabled(false);
    setDocumentLayout(new SinMaquetacion(this));
}

void DocumentoTexto::setCarpetas(const QString &instalacion, const QString &usuario)
{
    m_instalacion = instalacion;
    m_usuario = usuario;
}

QString DocumentoTexto::ficheroPermitido(const QString &referencia) const
{
    QString ruta = referencia.trimmed();
    const QUrl url(ruta);
    const QString esquema = url.scheme().toLower();
    if (esquema == QLatin1String("file"))
        ruta = url.toLocalFile();
    else if (!esquema.isEmpty())
        return {}; // http, ftp, data, qrc, a drive letter...: nothing
    // Without an installation folder nothing is allowed, not even below the user's preview folder.
    if (ruta.isEmpty() || m_instalacion.isEmpty())
        return {};

    const QString datos = subcarpeta(m_instalacion, QStringLiteral("datoslocales"));
    const QString preview = subcarpeta(m_usuario, QStringLiteral("preview"));

    // "\datoslocales\..." and relative references lie below the installation
    // folder; absolute paths are taken as they stand, matched without regard
    // to case below the two folders.
    QString candidato;
    if (ruta.startsWith(QLatin1Char('\\')) || !QDir::isAbsolutePath(ruta)) {
        candidato = common::findInstalledFile(m_instalacion, ruta);
    } else {
        const QString base = QDir::cleanPath(ruta);
        candidato = base;
        for (const QString &root : { m_instalacion, m_usuario }) {
            const QString r = QDir::cleanPath(root);
            // Root "C:/App" has 6 characters: "C:/APP/datoslocales/a.png" equals it in its first 6
            // apart from case and has a slash at index 6, so "/datoslocales/a.png" is looked up
            // below the root. The size test keeps that index in range.
            if (!root.isEmpty() && base.size() > r.size() && common::textEquals(base.left(r.size()), r)
                && base.at(r.size()) == QLatin1Char('/')) {
                candidato = common::findInstalledFile(root, base.mid(r.size()));
                break;
            }
        }
    }

    const QFileInfo info(candidato);
    if (!info.isFile())
        return {};
    // The canonical path decides, not the one written: a reference that starts in an allowed
    // folder and leads out of it through ".." or a link is refused.
    const QString canonica = info.canonicalFilePath();
    if (debajoDe(canonica, datos) || debajoDe(canonica, preview))
        return canonica;
    return {};
}

QString DocumentoTexto::nombreImagen()
{
    // One counter for the whole process, its first name being "imagen:1": fragments carry pictures
    // from one editor to another under the same name, and a repeated name would replace the
    // picture already there.
    static QAtomicInteger<quint64> siguiente(0);
    return esquemaImagen + QLatin1Char(':') + QString::number(siguiente.fetchAndAddRelaxed(1) + 1);
}

QString DocumentoTexto::anadirImagen(const QImage &imagen)
{
    const QString nombre = nombreImagen();
    addResource(QTextDocument::ImageResource, urlImagen(nombre), QVariant(imagen));
    return nombre;
}

QImage DocumentoTexto::imagenPermitida(const QString &referencia) const
{
    // An own name never leads to a file: its pixels are in the document or nowhere.
    const QString fichero = esPropia(referencia) ? QString() : ficheroPermitido(referencia);
    if (fichero.isEmpty())
        return {};
    QImageReader lector(fichero);
    lector.setAutoTransform(true);
    return lector.read();
}

void DocumentoTexto::adoptarImagenes()
{
    // Found first, changed afterwards: a format change may merge fragments.
    struct Cambio
    {
        int inicio;
        int longitud;
        QTextImageFormat formato;
    };
    QList<Cambio> cambios;
    for (QTextBlock b = begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().isImageFormat())
                cambios.append({ f.position(), f.length(), f.charFormat().toImageFormat() });
        }
    }
    QHash<QString, QString> nuevos; // original name -> own name
    for (Cambio &c : cambios) {
        const QString nombre = c.formato.name();
        // An own name whose picture the document lacks, as pasted HTML may hold, is not kept: it
        // goes on and gets the transparent dot.
        if (esPropia(nombre) && resource(QTextDocument::ImageResource, urlImagen(nombre)).isValid())
            continue;
        // A file shown several times is read once, and its references share one resource.
        auto hit = nuevos.constFind(nombre);
        if (hit == nuevos.constEnd()) {
            QImage imagen = imagenPermitida(nombre);
            if (imagen.isNull()) {
                // Loads nothing: a transparent dot, sized as the format says.
                imagen = QImage(1, 1, QImage::Format_ARGB32);
                // The pixels of a new QImage are undefined until filled.
                imagen.fill(Qt::transparent);
            }
            hit = nuevos.insert(nombre, anadirImagen(imagen));
        }
        QTextCursor cursor(this);
        cursor.setPosition(c.inicio);
        cursor.setPosition(c.inicio + c.longitud, QTextCursor::KeepAnchor);
        // Just the name changes in the stored format, so width and height stay. No text is added
        // or removed, so the positions collected above hold for the later changes.
        c.formato.setName(hit.value());
        cursor.setCharFormat(c.formato);
    }
}

QHash<QString, QImage> DocumentoTexto::imagenesEntre(int desde, int hasta) const
{
    QHash<QString, QImage> out;
    for (QTextBlock b = findBlock(desde); b.isValid() && b.position() < hasta; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Ranges are half open: with desde at 13, a fragment at 10 of length 3 ends at 13 and
            // is left out, while one of length 4 counts.
            if (!f.isValid() || f.position() >= hasta || f.position() + f.length() <= desde)
                continue;
            if (!f.charFormat().isImageFormat())
                continue;
            const QString nombre = f.charFormat().toImageFormat().name();
            if (out.contains(nombre))
                continue;
            const QVariant v = resource(QTextDocument::ImageResource, urlImagen(nombre));
            if (v.userType() == QMetaType::QImage)
                out.insert(nombre, v.value<QImage>());
        }
    }
    return out;
}

QVariant DocumentoTexto::loadResource(int type, const QUrl &name)
{
    if (type != QTextDocument::ImageResource)
        return {}; // no style sheets, no frames
    const QImage imagen = imagenPermitida(name.toString());
    if (imagen.isNull())
        return {}; // own pictures come only from what was added
    return QVariant(imagen);
}

} // namespace report
