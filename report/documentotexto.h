#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QTextDocument>
#include <QUrl>

namespace report {

// The text document of an editor. Pictures live in the document as
// resources named "imagen:<id>"; HTML loads pictures only from "datoslocales"
// below the installation folder and "preview" below the user's folder (each
// found without regard to case), never from the network, another folder or a
// style sheet.
class DocumentoTexto : public QTextDocument
{
public:
    explicit DocumentoTexto(QObject *parent = nullptr);

    void setCarpetas(const QString &instalacion, const QString &usuario);
    QString carpetaInstalacion() const { return m_instalacion; }
    QString carpetaUsuario() const { return m_usuario; }

    // The file a picture reference of HTML stands for when it lies below one
    // of the two folders; empty otherwise (remote, elsewhere, missing).
    QString ficheroPermitido(const QString &referencia) const;
    // The pixels of that file; a null image when it is not allowed or unreadable.
    QImage imagenPermitida(const QString &referencia) const;

    // A new resource name for a picture, unique in the process.
    static QString nombreImagen();
    // Adds the picture under a new name and answers it.
    QString anadirImagen(const QImage &imagen);

    // Replaces every picture reference that is not one of the document's own
    // by a picture of its own: the pixels of an allowed file, or an empty
    // picture. Call before anything lays the document out, so that no
    // picture is ever read by its original name.
    void adoptarImagenes();

    // The pictures the characters [desde, hasta) show, by resource name.
    QHash<QString, QImage> imagenesEntre(int desde, int hasta) const;

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QString m_instalacion;
    QString m_usuario;
};

// The text of an image format's name as a resource URL.
QUrl urlImagen(const QString &nombre);

} // namespace report
