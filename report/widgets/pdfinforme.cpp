/*
 * Sends the window's report out as a PDF preview, a mail attachment or printed pages. The preview
 * is written into a numbered temporary file that crearExclusivo() claims beforehand, the mail copy
 * gets a cleaned name in a "preview" folder, and printing paints page by page on a QPrinter. These
 * three commands share one mark, kept as a property of the window through SalidaEnCurso, so one
 * started while another runs is refused with a message. The contents table has to match the page
 * count, so EjecutarAccionDocumento(), Imprimir_Click() and AbrirEnPDF() refresh it before any
 * output.
 */
#include "report/widgets/pdfinforme.h"

#include "report/guardarinforme.h"

#include "common/copiadocumento.h"
#include "common/definicionesgenerales.h"
#include "common/elapsedclock.h"
#include "common/messageservice.h"
#include "common/omiprograma.h"
#include "common/widgets/esperar.h"
#include "report/editortexto.h"
#include "report/renderizadorpaginas.h"
#include "report/widgets/corvane_analisisfrm.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

#include <exception>
#include <stdexcept>

namespace report {

namespace salida {

namespace {

// Shared by the whole process, so the clean-up runs once whichever folder is named first, until
// olvidarLimpiezaHecha() resets it.
bool g_limpiezaHecha = false;

} // namespace

QString crearExclusivo(const QString &carpeta, const QString &prefijo, qint64 numero,
                       const QString &extension, QString *error)
{
    if (!QDir().mkpath(carpeta)) {
        if (error)
            *error
                = QStringLiteral("no se puede crear la carpeta '%1'").arg(QDir::toNativeSeparators(carpeta));
        return QString();
    }
    QString ultimo;
    // A name taken by another file moves to the next number.
    for (int intento = 0; intento < 1000; ++intento) {
        // With numero 5000 and tmp5000.pdf already there, the second turn tries tmp5001.pdf.
        const QString ruta = QDir(carpeta).filePath(prefijo + QString::number(numero + intento) + extension);
        QFile f(ruta);
        // NewOnly makes the open fail on an existing file, so the check and the creation are one
        // step and no other file is truncated. The handle closes on return, which leaves an empty
        // file for the caller to reopen.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return ruta;
        ultimo = f.errorString();
        // When the path still does not exist, the name was not the obstacle (a folder without
        // write permission, for instance), and higher numbers would fail the same way.
        if (!QFileInfo::exists(ruta))
            break;
    }
    if (error)
        *error = ultimo;
    return QString();
}

void borrarPdfTemporalesViejos(const QString &carpeta)
{
    if (g_limpiezaHecha)
        return;
    // Set before the work starts, so a folder that cannot be read is not tried again later.
    g_limpiezaHecha = true;
    // Anchored at both ends: tmp123.pdf matches, while tmp.pdf and mytmp1.pdf do not and are left
    // alone.
    static const QRegularExpression temporal(QStringLiteral("^tmp\\d+\\.pdf$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Both sides of the age test are in UTC, so a daylight-saving change does not shift the
    // one-day limit.
    const QDateTime limite = QDateTime::currentDateTimeUtc().addDays(-1);
    const QFileInfoList ficheros
        = QDir(carpeta).entryInfoList({ QStringLiteral("*") }, QDir::Files | QDir::Hidden);
    for (const QFileInfo &f : ficheros) {
        if (temporal.match(f.fileName()).hasMatch() && !f.isSymLink() && f.lastModified().toUTC() < limite)
            QFile::remove(f.absoluteFilePath());
    }
}

void olvidarLimpiezaHecha()
{
    g_limpiezaHecha = false;
}

// Works in a fixed order: replace characters, strip the start, set the extension aside, cut the
// name, then join the two again. For example "../a.pdf" becomes ".._a.pdf" and then "_a.pdf".
// Stripping comes after replacing, so a dot run in front of a separator goes too.
QString nombreFicheroSeguro(const QString &nombre)
{
    QString limpio;
    limpio.reserve(nombre.size());
    for (const QChar c : nombre) {
        const bool control
            = c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control;
        limpio.append(c == u'/' || c == u'\\' || control ? QChar(u'_') : c);
    }
    // A name made up of dots and blanks alone is used up here and comes back empty, which
    // EnviarPorEmail() reports as not valid.
    qsizetype inicio = 0;
    while (inicio < limpio.size() && (limpio.at(inicio) == u'.' || limpio.at(inicio).isSpace()))
        ++inicio;
    limpio = limpio.mid(inicio);
    // At most 200 bytes, never cutting a character in two; the name part is
    // cut, so that a short extension (".pdf") stays.
    constexpr qsizetype maximo = 200;
    QString extension;
    const qsizetype punto = limpio.lastIndexOf(u'.');
    // The length counts the dot, so at most nine characters may follow it; a longer tail is
    // treated as part of the name and may be cut.
    if (punto > 0 && limpio.size() - punto <= 10) {
        const QString cola = limpio.mid(punto);
        const bool simple
            = std::all_of(cola.begin() + 1, cola.end(), [](QChar c) { return c.isLetterOrNumber(); });
        // all_of() is true for an empty range, so the size test is what keeps a lone final dot
        // from counting as an extension.
        if (simple && cola.size() > 1) {
            extension = cola;
            limpio.truncate(punto);
        }
    }
    // With ".pdf" the name part has 200 - 4 = 196 bytes. The longest extension, nine characters of
    // up to three bytes plus the dot, takes 28, so the limit stays positive and the loop below
    // ends.
    const qsizetype limite = maximo - extension.toUtf8().size();
    // Measured in UTF-8 rather than characters, since "á" takes two bytes; the text is shortened
    // by one UTF-16 unit at a time.
    while (limpio.toUtf8().size() > limite) {
        limpio.chop(1);
        // Removing the low half of a surrogate pair leaves its high half alone, which is not a
        // character, so that goes as well.
        if (!limpio.isEmpty() && limpio.back().isHighSurrogate())
            limpio.chop(1);
    }
    return limpio + extension;
}

} // namespace salida

namespace {

const QString kAvisoCorreo = QStringLiteral(
    "El informe se enviará en PDF con el programa de correo electrónico del sistema, que debe tener "
    "configurada una cuenta de correo. Vennick Kelvane no ofrece asistencia técnica de los programas de "
    "correo electrónico.");
const QString kErrorExportar = QStringLiteral("Error al exportar a PDF: ");

// Name of the dynamic property that holds the mark. It lives on the window, so guards made in
// separate calls see the same value.
const char *const kSalidaEnCurso = "vennickSalidaEnCurso";

// Marks an output command as running on the window, so that a second one
// started from pending events is refused.
class SalidaEnCurso
{
public:
    // m_libre records whether the mark was absent on entry. A property never set reads as false,
    // so the first command finds the window free.
    explicit SalidaEnCurso(QObject &ventana)
        : m_ventana(ventana)
        , m_libre(!ventana.property(kSalidaEnCurso).toBool())
    {
        if (m_libre)
            m_ventana.setProperty(kSalidaEnCurso, true);
    }
    ~SalidaEnCurso()
    {
        // Only the guard that set the mark clears it; a refused inner guard must leave the outer
        // command's mark in place.
        if (m_libre)
            m_ventana.setProperty(kSalidaEnCurso, false);
    }
    bool libre() const { return m_libre; }

private:
    QObject &m_ventana;
    bool m_libre;
};

// Writes the whole report to fichero through a temporary file beside it,
// which replaces it only once complete.
} // namespace

// Contents rebuilt when pages were added or removed since their last build.
static void refrescarContenidos(Corvane_AnalisisFRM &w)
{
    if (w.Texto().paginas() != w.documento().PaginasToc())
        w.CrearToc();
}

void Corvane_AnalisisFRM::AbrirEnPDF()
{
    SalidaEnCurso guarda(*this);
    if (!guarda.libre()) {
        m_entradas.mensajes.message({ common::MessageIcon::Information, QString(), textoSalidaEnCurso() });
        return;
    }
    try {
        refrescarContenidos(*this);
        QString fichero;
        bool escrito = false;
        {
            // The wait indication lasts until the end of this block, so it is gone before the
            // viewer is started or a copy is offered.
            common::PleaseWaitScope espera(this);
            QCoreApplication::processEvents();
            QString error;
            // The clock's milliseconds are only a starting number; crearExclusivo() moves on if
            // that name is taken.
            fichero = salida::crearExclusivo(m_entradas.carpetaUsuario, QStringLiteral("tmp"),
                                             common::elapsedClock().nowMilliseconds(), QStringLiteral(".pdf"),
                                             &error);
            if (!fichero.isEmpty()) {
                m_previas << fichero;
                // Written into the private file just created, so it stays 0600.
                QFile f(fichero);
                escrito = f.open(QIODevice::WriteOnly | QIODevice::Truncate)
                    && report::escribirPdf(m_documento->Texto(), f, &error);
                // flush() stands first so that it runs whatever came before; data still in the
                // buffer may fail to reach a full disk, and that must count as a failed write.
                escrito = f.flush() && escrito;
            }
            if (!escrito) {
                // A half-written PDF is removed; an empty name means that no file was created.
                if (!fichero.isEmpty())
                    QFile::remove(fichero);
                // The cause of the write, not the PDF, is what the user can mend.
                const QString destino = fichero.isEmpty()
                    ? QDir(m_entradas.carpetaUsuario).filePath(QStringLiteral("tmp.pdf"))
                    : fichero;
                m_entradas.mensajes.message(
                    { common::MessageIcon::Exclamation, QString(),
                      QStringLiteral("No se puede guardar la vista previa del informe en '")
                          + QFileInfo(destino).absolutePath() + QStringLiteral("': ")
                          + report::causaEscritura(destino, error) });
            }
        }
        QCoreApplication::processEvents();
        if (!escrito)
            return;
        // The copy is offered both when no program is associated with the file and when opening it
        // fails.
        if (common::DefinicionesGenerales::EjecutableAsociado(fichero).isEmpty()
            || !common::openDocument(fichero))
            common::ofrecerCopiaDocumento(fichero, QStringLiteral("documentos PDF"), m_entradas.mensajes,
                                          nombrePropuesto(QStringLiteral("pdf")));
    } catch (const std::exception &) {
        // Other failures end the action without a message.
    }
}

void Corvane_AnalisisFRM::EnviarPorEmail()
{
    SalidaEnCurso guarda(*this);
    if (!guarda.libre()) {
        m_entradas.mensajes.message({ common::MessageIcon::Information, QString(), textoSalidaEnCurso() });
        return;
    }
    auto fallo = [this](const QString &motivo) {
        m_entradas.mensajes.message({ common::MessageIcon::Exclamation, QString(), kErrorExportar + motivo });
    };
    try {
        QString nombre
            = QStringLiteral("Análisis ") + property("NombreEmpresa").toString() + QStringLiteral(".pdf");
        // A directly connected slot can change the name through the pointer before this returns,
        // which is why the name is cleaned afterwards and not before.
        Q_EMIT AntesGrabarFicheroAdjuntoPDF(&nombre);
        const QString seguro = salida::nombreFicheroSeguro(nombre);
        if (seguro.isEmpty()) {
            fallo(QStringLiteral("el nombre del fichero no es válido: '%1'").arg(nombre));
            return;
        }
        const QString carpeta = QDir::cleanPath(m_entradas.carpetaUsuario + QStringLiteral("/preview"));
        const QString ruta = QDir::cleanPath(carpeta + u'/' + seguro);
        // Second check after the cleaning: the file's parent must be the preview folder itself, so
        // a name that resolves anywhere else is refused before anything is written.
        if (QFileInfo(ruta).absolutePath() != QFileInfo(carpeta).absoluteFilePath()) {
            fallo(QStringLiteral("el nombre del fichero no es válido: '%1'").arg(nombre));
            return;
        }
        if (!QDir().mkpath(carpeta)) {
            fallo(QStringLiteral("no se puede crear la carpeta '%1'").arg(QDir::toNativeSeparators(carpeta)));
            return;
        }
        // An existing file of that name is replaced once the new one is complete.
        QString error;
        if (!guardarPdf(m_documento->Texto(), ruta, &error)) {
            fallo(error);
            return;
        }
        QString fichero = ruta;
        // The pointer is to a local variable and is valid only while the signal is being
        // delivered, so a receiver must not keep it.
        Q_EMIT MandarEmail(&fichero);
    } catch (const std::exception &e) {
        fallo(QString::fromUtf8(e.what()));
    }
}

void Corvane_AnalisisFRM::EjecutarAccionDocumento(int accion)
{
    try {
        // EnviarPorEmail() does not refresh the contents itself and relies on this call; the print
        // and preview commands repeat the check at little cost when the page count agrees.
        refrescarContenidos(*this);
        switch (accion) {
        case 0:
            Imprimir_Click();
            break;
        case 1:
            Word_Click();
            break;
        case 2:
            AbrirEnPDF();
            break;
        case 3:
            m_entradas.mensajes.message({ common::MessageIcon::Information, QString(), kAvisoCorreo });
            EnviarPorEmail();
            break;
        case 4:
            Seleccionartexto_Click();
            break;
        default:
            break;
        }
    } catch (const std::exception &) {
        // Errors are ignored.
    }
}

void Corvane_AnalisisFRM::Imprimir_Click()
{
    refrescarContenidos(*this);
    QCoreApplication::processEvents();
    FilePrint();
}

void Corvane_AnalisisFRM::setHayImpresora(std::function<bool()> hayImpresora)
{
    // An empty function restores the query to QPrinterInfo in FilePrint().
    m_hayImpresora = std::move(hayImpresora);
}

void Corvane_AnalisisFRM::FilePrint()
{
    // With no printer the print dialog has nothing to offer: say so and
    // offer the PDF instead.
    const bool hayImpresora
        = m_hayImpresora ? m_hayImpresora() : !QPrinterInfo::availablePrinterNames().isEmpty();
    if (!hayImpresora) {
        common::MessageRequest r;
        r.icon = common::MessageIcon::Exclamation;
        r.buttons = common::MessageButtons::YesNo;
        r.text = QStringLiteral("No hay ninguna impresora instalada en este equipo, por lo que el informe no "
                                "se puede imprimir. ¿Desea guardarlo como PDF para imprimirlo más tarde?");
        if (m_entradas.mensajes.message(r) == common::MessageAnswer::Yes)
            guardarComo(2, QStringLiteral("pdf"));
        return;
    }
    // Taken only after the branch without printers, so guardarComo() above runs without a mark set
    // by this call.
    SalidaEnCurso guarda(*this);
    if (!guarda.libre()) {
        m_entradas.mensajes.message({ common::MessageIcon::Information, QString(), textoSalidaEnCurso() });
        return;
    }
    const EditorTexto &texto = m_documento->Texto();
    const RenderizadorPaginas renderizador(texto);
    int paginas = 0;
    try {
        // A failure while counting and a report with no pages end in the same message, before any
        // dialog is shown.
        paginas = renderizador.paginas();
        if (paginas < 1)
            throw std::runtime_error("el informe no tiene páginas");
    } catch (const std::exception &e) {
        m_entradas.mensajes.message({ common::MessageIcon::Critical, QString(),
                                      QStringLiteral("Error al imprimir: ") + QString::fromUtf8(e.what()) });
        return;
    }

    common::PrinterDialogRequest peticion;
    peticion.copies = 1;
    peticion.fromPage = 1;
    peticion.toPage = paginas;
    peticion.minPage = 1;
    peticion.maxPage = paginas;
    peticion.offerSelection = false;
    peticion.offerPrintToFile = false;
    const common::PrinterDialogAnswer respuesta = m_entradas.mensajes.printerDialog(peticion);
    if (!respuesta.accepted)
        return;

    int desde = 1;
    int hasta = paginas;
    // Out-of-range answers are pulled in: with 10 pages, 0 to 99 becomes 1 to 10, and 8 to 3
    // becomes 8 to 8 because the end is bounded below by the start.
    if (respuesta.rangeChosen) {
        desde = qBound(1, respuesta.fromPage, paginas);
        hasta = qBound(desde, respuesta.toPage, paginas);
    }
    const int copias = qMax(1, respuesta.copies);

    QPrinter impresora(QPrinter::HighResolution);
    // An output file takes precedence over a printer name; with neither given, QPrinter keeps the
    // default printer.
    if (!respuesta.outputFile.isEmpty()) {
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(respuesta.outputFile);
    } else if (!respuesta.printerName.isEmpty()) {
        impresora.setPrinterName(respuesta.printerName);
    }
    impresora.setPageOrientation(m_documento->ApaisadoInt ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Our copies print one after another; the printer's own count would repeat each.
    impresora.setCopyCount(1);

    QPainter painter;
    bool empezado = false;
    // The copy loop is the outer one, so two copies of pages 1 to 3 come out as 1, 2, 3, 1, 2, 3.
    for (int copia = 1; copia <= copias; ++copia) {
        for (int i = desde; i <= hasta; ++i) {
            // Each page in its section's size and orientation, set before it starts.
            const QPageLayout disposicion = renderizador.disposicion(i);
            if (!empezado) {
                impresora.setPageLayout(disposicion);
                // begin() opens the first page itself, so newPage() is called only from the second
                // sheet on; calling it here too would put out a blank sheet.
                if (!painter.begin(&impresora)) {
                    m_entradas.mensajes.message(
                        { common::MessageIcon::Critical, QString(),
                          QStringLiteral("No se ha podido imprimir el informe: la impresora «%1» no "
                                         "responde.")
                              .arg(impresora.printerName()) });
                    return;
                }
                empezado = true;
            } else {
                impresora.setPageLayout(disposicion);
                if (!impresora.newPage())
                    continue;
            }
            // Read again for each sheet, since the layout just set may have changed its size. It
            // is the full sheet in printer pixels, margins included.
            const QRectF hoja = impresora.pageLayout().fullRectPixels(impresora.resolution());
            renderizador.pintarPagina(painter, i, QRectF(QPointF(0, 0), hoja.size()));
        }
    }
    if (empezado)
        painter.end();
}

} // namespace report
