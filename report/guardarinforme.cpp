#include "report/guardarinforme.h"

#include "charts/imagewriter.h"
#include "common/comprobacionhtml.h"
#include "common/messageservice.h"
#include "report/conversor.h"
#include "report/editortexto.h"
#include "report/odfplano.h"
#include "report/renderizadorpaginas.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <memory>

namespace report {

QString textoSalidaEnCurso()
{
    return QStringLiteral("Espere a que termine la operación en curso con el informe.");
}

namespace {

void ponerError(QString *error, const QString &texto)
{
    if (error)
        *error = texto;
}

bool confirmar(QSaveFile &fichero, QString *error)
{
    if (!fichero.commit()) {
        ponerError(error, fichero.errorString());
        return false;
    }
    return true;
}

QString direccionDatos(const QImage &imagen)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(charts::pngBytes(imagen).toBase64());
}

} // namespace

QString causaEscrituraPrevista(const QString &fichero)
{
    if (fichero.trimmed().isEmpty())
        return QStringLiteral("no se ha indicado el nombre del fichero.");
    const QFileInfo info(fichero);
    const QFileInfo carpeta(info.absolutePath());
    if (!carpeta.exists())
        return QStringLiteral("la carpeta '") + carpeta.absoluteFilePath() + QStringLiteral("' no existe.");
    if (!carpeta.isDir())
        return QStringLiteral("'") + carpeta.absoluteFilePath() + QStringLiteral("' no es una carpeta.");
    if (info.exists() && info.isDir())
        return QStringLiteral("ya existe una carpeta con ese nombre.");
    if (!carpeta.isWritable() || (info.exists() && !info.isWritable()))
        return QStringLiteral("no tiene permiso para escribir en la carpeta '") + carpeta.absoluteFilePath()
            + QStringLiteral("'.");
    const QStorageInfo disco(carpeta.absoluteFilePath());
    if (disco.isValid() && disco.isReady() && disco.bytesAvailable() == 0)
        return QStringLiteral("no queda espacio libre en el disco.");
    return QString();
}

QString causaEscritura(const QString &fichero, const QString &razon)
{
    const QString prevista = causaEscrituraPrevista(fichero);
    if (!prevista.isEmpty())
        return prevista;
    // Failures of the write itself: a full disk, a file over the size limit.
    const QString r = razon.trimmed();
    if (r.contains(QLatin1String("No space left"), Qt::CaseInsensitive)
        || r.contains(QLatin1String("File too large"), Qt::CaseInsensitive)
        || r.contains(QLatin1String("quota"), Qt::CaseInsensitive))
        return QStringLiteral("no queda espacio libre en el disco o el fichero es demasiado grande para él.");
    if (r.isEmpty())
        return QStringLiteral("no se ha podido escribir el fichero.");
    return QStringLiteral("no se ha podido escribir el fichero (") + r + QStringLiteral(").");
}

FormatoGuardado formatoDeNombre(const QString &nombre)
{
    const QString n = nombre.trimmed().toUpper();
    if (n.endsWith(u"HTML"))
        return FormatoGuardado::Html;
    const QString ext = n.right(3);
    if (ext == u"RTF")
        return FormatoGuardado::Rtf;
    if (ext == u"HTM")
        return FormatoGuardado::Html;
    if (ext == u"TXT")
        return FormatoGuardado::Texto;
    if (ext == u"DOC")
        return FormatoGuardado::Doc;
    if (ext == u"PDF")
        return FormatoGuardado::Pdf;
    return FormatoGuardado::Editor;
}

QString tituloInforme(const EditorTexto &editor)
{
    const QTextDocument *doc = editor.documento();
    // Control and direction characters (a company name's) neither cut nor
    // disguise the title.
    const QString titulo
        = common::nombreImprimible(doc->metaInformation(QTextDocument::DocumentTitle)).simplified();
    if (!titulo.isEmpty())
        return titulo;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QString texto = b.text();
        texto.remove(QChar::ObjectReplacementCharacter);
        texto = common::nombreImprimible(texto).simplified();
        if (!texto.isEmpty())
            return texto;
    }
    return QString();
}

bool escribirPdf(const EditorTexto &editor, QIODevice &destino, QString *error)
{
    QPdfWriter pdf(&destino);
    pdf.setCreator(QStringLiteral("Vennick"));
    pdf.setTitle(tituloInforme(editor));
    if (!RenderizadorPaginas(editor).imprimir(pdf)) {
        ponerError(error, QStringLiteral("no se pudieron escribir las páginas"));
        return false;
    }
    return true;
}

bool guardarPdf(const EditorTexto &editor, const QString &fichero, QString *error)
{
    QSaveFile salida(fichero);
    if (!salida.open(QIODevice::WriteOnly)) {
        ponerError(error, salida.errorString());
        return false;
    }
    if (!escribirPdf(editor, salida, error)) {
        salida.cancelWriting();
        return false;
    }
    return confirmar(salida, error);
}

QString htmlAutonomo(const EditorTexto &editor)
{
    const QTextDocument *original = editor.documento();
    std::unique_ptr<QTextDocument> copia(original->clone());
    struct Trozo
    {
        int inicio;
        int longitud;
        QTextImageFormat formato;
    };
    QList<Trozo> trozos;
    QHash<QString, QString> direcciones;
    for (QTextBlock b = copia->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || !f.charFormat().isImageFormat())
                continue;
            QTextImageFormat formato = f.charFormat().toImageFormat();
            const QString nombre = formato.name();
            auto hit = direcciones.constFind(nombre);
            if (hit == direcciones.constEnd()) {
                const QVariant v = original->resource(QTextDocument::ImageResource, QUrl(nombre));
                const QImage imagen = v.userType() == QMetaType::QImage ? v.value<QImage>() : QImage();
                hit = direcciones.insert(nombre, imagen.isNull() ? QString() : direccionDatos(imagen));
            }
            if (hit.value().isEmpty())
                continue;
            formato.setName(hit.value());
            trozos.append({ f.position(), f.length(), formato });
        }
    }
    for (const Trozo &t : std::as_const(trozos)) {
        QTextCursor c(copia.get());
        c.setPosition(t.inicio);
        c.setPosition(t.inicio + t.longitud, QTextCursor::KeepAnchor);
        c.setCharFormat(t.formato);
    }
    return copia->toHtml();
}

bool guardarBytes(const QString &fichero, const QByteArray &datos, QString *error)
{
    // Unbuffered, written to the end: a short write (a disk that fills up, a
    // file-size limit) is seen here, not lost inside a buffered flush that
    // would leave a cut file behind a reported success.
    QSaveFile salida(fichero);
    if (!salida.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        ponerError(error, salida.errorString());
        return false;
    }
    qint64 escritos = 0;
    while (escritos < datos.size()) {
        const qint64 n = salida.write(datos.constData() + escritos, datos.size() - escritos);
        if (n <= 0) {
            ponerError(error, salida.errorString());
            salida.cancelWriting();
            return false;
        }
        escritos += n;
    }
    return confirmar(salida, error);
}

bool guardarHtml(const EditorTexto &editor, const QString &fichero, QString *error)
{
    return guardarBytes(fichero, htmlAutonomo(editor).toUtf8(), error);
}

bool guardarTexto(const EditorTexto &editor, const QString &fichero, QString *error)
{
    return guardarBytes(fichero, editor.texto().toUtf8(), error);
}

namespace {

void avisoEscritura(common::MessageService &mensajes, const QString &fichero, const QString &razon)
{
    common::MessageRequest r;
    r.icon = common::MessageIcon::Exclamation;
    r.text = QStringLiteral("No se puede guardar el informe en '") + fichero + QStringLiteral("': ")
        + causaEscritura(fichero, razon);
    mensajes.message(r);
}

void aviso(common::MessageService &mensajes, common::MessageIcon icono, const QString &texto)
{
    common::MessageRequest r;
    r.icon = icono;
    r.text = texto;
    mensajes.message(r);
}

bool convertir(const EditorTexto &editor, const QString &fichero, FormatoGuardado formato,
               common::MessageService &mensajes, const OpcionesConversor &opciones)
{
    // A conversion takes a while: the target is tried first.
    if (!causaEscrituraPrevista(fichero).isEmpty()) {
        avisoEscritura(mensajes, fichero, QString());
        return false;
    }
    const QString nombre = formato == FormatoGuardado::Rtf ? QStringLiteral("RTF") : QStringLiteral("DOC");
    ConversorDocumentos conversor(opciones.programa,
                                  opciones.carpeta.isEmpty() ? ConversorDocumentos::carpetaPorDefecto()
                                                             : opciones.carpeta);
    conversor.setLimiteMs(opciones.limiteMs);
    conversor.setProcesarEventos(opciones.procesarEventos);
    conversor.setMantener(opciones.mantener);
    conversor.setResidente(opciones.residente);
    const auto resultado
        = conversor.convertir(odfPlano(editor, atributosPagina(editor), formato == FormatoGuardado::Rtf),
                              nombre.toLower(), fichero);
    const QString fallo
        = QStringLiteral("No se ha podido convertir el informe a formato ") + nombre + QStringLiteral(": ");
    switch (resultado) {
    case ConversorDocumentos::Resultado::Hecho:
        return true;
    case ConversorDocumentos::Resultado::FaltaConversor:
        aviso(mensajes, common::MessageIcon::Exclamation,
              QStringLiteral("No se puede guardar el informe en formato ") + nombre
                  + QStringLiteral(": falta el conversor de documentos (LibreOffice). Puede guardarlo en "
                                   "formato PDF, HTML o texto."));
        return false;
    case ConversorDocumentos::Resultado::Ocupado:
        aviso(mensajes, common::MessageIcon::Information, textoSalidaEnCurso());
        return false;
    case ConversorDocumentos::Resultado::TiempoAgotado:
        aviso(mensajes, common::MessageIcon::Exclamation,
              fallo + QStringLiteral("el conversor no terminó en ")
                  + QString::number(opciones.limiteMs / 1000)
                  + QStringLiteral(" segundos. Se ha cerrado el conversor; vuelva a guardar el informe y se "
                                   "usará uno nuevo."));
        return false;
    case ConversorDocumentos::Resultado::Codigo:
        aviso(mensajes, common::MessageIcon::Exclamation,
              fallo + QStringLiteral("el conversor terminó con el código ")
                  + QString::number(conversor.codigoSalida()));
        return false;
    case ConversorDocumentos::Resultado::SinFichero:
        aviso(mensajes, common::MessageIcon::Exclamation,
              fallo + QStringLiteral("el conversor no escribió el fichero"));
        return false;
    case ConversorDocumentos::Resultado::ErrorCopia:
        break;
    }
    avisoEscritura(mensajes, fichero, QString());
    return false;
}

} // namespace

bool guardarInforme(const EditorTexto &editor, QString &fichero, common::MessageService &mensajes,
                    const OpcionesConversor &opciones)
{
    fichero = fichero.trimmed();
    const FormatoGuardado formato = formatoDeNombre(fichero);
    if (formato == FormatoGuardado::Rtf || formato == FormatoGuardado::Doc)
        return convertir(editor, fichero, formato, mensajes, opciones);
    bool ok = false;
    QString razon;
    if (!fichero.isEmpty()) {
        switch (formato) {
        case FormatoGuardado::Pdf:
            ok = guardarPdf(editor, fichero, &razon);
            break;
        case FormatoGuardado::Texto:
            ok = guardarTexto(editor, fichero, &razon);
            break;
        default:
            ok = guardarHtml(editor, fichero, &razon);
            break;
        }
    }
    if (!ok)
        avisoEscritura(mensajes, fichero, razon);
    return ok;
}

} // namespace report
