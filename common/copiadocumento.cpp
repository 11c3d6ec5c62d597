/*
 * Tells the user that no program opens a document and, if they accept, copies the file to a path
 * they choose through the same message service; refusing, cancelling or a failed copy gives false.
 */
#include "common/copiadocumento.h"

#include "common/messageservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace common {

bool ofrecerCopiaDocumento(const QString &fichero, const QString &descripcion, MessageService &mensajes,
                           const QString &nombrePropuesto)
{
    const QFileInfo origen(fichero);
    const QString ruta = QDir::toNativeSeparators(origen.absoluteFilePath());
    MessageRequest pregunta;
    pregunta.icon = MessageIcon::Question;
    pregunta.buttons = MessageButtons::YesNo;
    pregunta.text = QStringLiteral("No hay ningún programa instalado en este equipo que abra %1. El fichero "
                                   "está en «%2». ¿Desea guardar una copia en otra carpeta?")
                        .arg(descripcion, ruta);
    if (mensajes.message(pregunta) != MessageAnswer::Yes)
        return false;

    // The extension feeds both the default extension and the filter: "informe.PDF" gives "pdf" and
    // the filter "Documento PDF (*.pdf)|*.pdf" followed by the entry for all files.
    const QString extension = origen.suffix().toLower();
    FileDialogRequest dialogo;
    dialogo.title = QStringLiteral("Guardar una copia");
    dialogo.initialFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialogo.fileName = nombrePropuesto.isEmpty() ? origen.fileName() : nombrePropuesto;
    dialogo.defaultExtension = extension;
    dialogo.filter = extension.isEmpty()
        ? QStringLiteral("Todos los archivos (*.*)|*.*")
        : QStringLiteral("Documento %1 (*.%2)|*.%2|Todos los archivos (*.*)|*.*").arg(extension.toUpper(), extension);
    dialogo.confirmOverwrite = true;
    const QString destino = mensajes.saveFileName(dialogo);
    if (destino.trimmed().isEmpty())
        return false;

    const QString absoluto = QFileInfo(destino).absoluteFilePath();
    // Choosing the document itself must end here, because the steps below remove whatever lies at
    // the destination and would delete the source before it is copied.
    if (absoluto == origen.absoluteFilePath())
        return true;
    // The dialog asked before an existing file is replaced.
    QFile anterior(absoluto);
    QString causa;
    // QFile::copy refuses to overwrite, so the file already there has to go first. If it cannot be
    // removed, its error fills causa, which skips the copy and becomes the reason shown to the
    // user.
    if (anterior.exists() && !anterior.remove())
        causa = anterior.errorString();
    QFile copia(fichero);
    if (causa.isEmpty() && !copia.copy(absoluto))
        causa = copia.errorString();
    if (!causa.isEmpty()) {
        mensajes.message({ MessageIcon::Exclamation, QString(),
                           QStringLiteral("No se ha podido guardar la copia en «%1»: %2")
                               .arg(QDir::toNativeSeparators(absoluto), causa) });
        return false;
    }
    mensajes.message({ MessageIcon::Information, QString(),
                       QStringLiteral("Se ha guardado una copia en «%1».").arg(QDir::toNativeSeparators(absoluto)) });
    return true;
}

} // namespace common
