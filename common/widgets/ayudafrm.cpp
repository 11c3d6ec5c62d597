/*
 * Shows one help document in a read-only text control, loads it from a string or a file, and
 * prints it. Loading picks a format, turns HTML away when motivoRechazoHtml gives a reason, and
 * then sets the top margin again so that the text starts below the button lying over it. Printing
 * asks for a page range and works on a clone of the document, so the screen layout stays as it is.
 * Closing and destruction both end in descargarUnaVez, where a flag keeps the unload signals to
 * one round per window.
 */
#include "common/widgets/ayudafrm.h"

#include "common/comprobacionhtml.h"
#include "common/messageservice.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

#include <memory>

namespace common {

namespace {

enum class Formato { Html, Markdown, Texto, NoLegible };

// The extension is compared in lower case, so AYUDA.HTM is Html too; an unknown or missing one
// falls through to Texto.
Formato formatoDe(const QString &path, const QByteArray &datos)
{
    // The content decides first: RTF and Word files are often misnamed.
    if (datos.startsWith("{\\rtf") || datos.startsWith("\xD0\xCF\x11\xE0") || datos.startsWith("PK\x03\x04"))
        return Formato::NoLegible;
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("rtf") || ext == QLatin1String("doc") || ext == QLatin1String("docx"))
        return Formato::NoLegible;
    if (ext == QLatin1String("htm") || ext == QLatin1String("html"))
        return Formato::Html;
    if (ext == QLatin1String("md"))
        return Formato::Markdown;
    return Formato::Texto;
}

QString decodificar(const QByteArray &datos)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8(datos);
    // The error state is known only once the bytes have been converted, so the decoder is asked
    // after the text is stored. A lone Latin-1 ñ, for example, is not valid UTF-8 and leads to the
    // second decoding.
    if (!utf8.hasError())
        return texto;
    // Older documents of the suite are in the Windows Latin-1 code page.
    return QString::fromLatin1(datos);
}

// The buttons sit over the text control: the document starts below them.
void dejarSitioBotones(QTextEdit *texto, const QWidget *boton)
{
    // The margin belongs to the document's root frame, not to the control, and new content brings
    // its own frame format. Each load must therefore be followed by this call, and the button must
    // have its geometry before the first one.
    QTextFrame *raiz = texto->document()->rootFrame();
    QTextFrameFormat formato = raiz->frameFormat();
    formato.setTopMargin(boton->geometry().bottom() + 4);
    raiz->setFrameFormat(formato);
}

} // namespace

AyudaFRM::AyudaFRM(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setFixedSize(common::twipsToWholePixels(11685), common::twipsToWholePixels(7260));

    m_texto = new QTextEdit(this);
    m_texto->setObjectName(QStringLiteral("Texto"));
    m_texto->setGeometry(common::twipsRect(0, -15, 11685, 7275));
    m_texto->setReadOnly(true);
    m_texto->setTextInteractionFlags(Qt::TextBrowserInteraction);

    m_imprimir = new QPushButton(QStringLiteral("Imprimir Ayuda"), m_texto);
    m_imprimir->setObjectName(QStringLiteral("Imprimir"));
    m_imprimir->setGeometry(common::twipsRect(285, 60, 1560, 390));
    m_imprimir->setToolTip(QStringLiteral("Imprime el documento"));
    connect(m_imprimir, &QPushButton::clicked, this, &AyudaFRM::FilePrint);
    dejarSitioBotones(m_texto, m_imprimir);

    // Hidden, but still connected: a click made from code raises Guardar without closing the
    // window.
    auto *command1 = new QPushButton(m_texto);
    command1->setObjectName(QStringLiteral("Command1"));
    command1->setGeometry(common::twipsRect(5475, 60, 675, 195));
    command1->hide();
    connect(command1, &QPushButton::clicked, this, &AyudaFRM::Command1_Click);

    // No role; quintara's empty handler is the same as none.
    auto *command2 = new QPushButton(QStringLiteral("Command2"), m_texto);
    command2->setObjectName(QStringLiteral("Command2"));
    command2->hide();

    // Esc unloads the window wherever the focus is.
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The focus is normally in the text control, a child, so a shortcut limited to the window's
    // own focus would not fire.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &QWidget::close);

    DefinicionesGenerales::CentrarAlMostrar(this);
    setWindowTitle(ProgramContext::current().program() == ProgramId::Quintara
                       ? QStringLiteral("Corvane Manual de Referencia")
                       : QStringLiteral("Manual de Referencia"));
    CargarIconoImprimir();
}

// Covers a window destroyed without being closed, for instance along with its owner. The child
// widgets are deleted later, by QWidget's destructor, so the text control passed with Guardar
// still exists here.
AyudaFRM::~AyudaFRM()
{
    descargarUnaVez();
}

void AyudaFRM::setContenido(const QString &contenido)
{
    if (Qt::mightBeRichText(contenido)) {
        // An empty reason means that the HTML may be shown. On a refusal the former content is
        // cleared as well, whereas CargarDocumento keeps it.
        const QString motivo = motivoRechazoHtml(contenido);
        if (!motivo.isEmpty()) {
            m_texto->clear();
            msgBox(QStringLiteral("No se muestra la ayuda: %1.").arg(motivo), vbExclamation);
        } else {
            m_texto->setHtml(contenido);
        }
    } else
        m_texto->setPlainText(contenido);
    dejarSitioBotones(m_texto, m_imprimir);
}

QString AyudaFRM::contenido() const
{
    // This is HTML written by Qt from the document, also for plain text, so it is not the string
    // that setContenido received.
    return m_texto->toHtml();
}

// Each refusal returns before m_texto is touched, which is what keeps the former document on
// screen. Only a load that succeeds reaches the margin call at the end.
bool AyudaFRM::CargarDocumento(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        msgBox(QStringLiteral("No se puede abrir el documento '%1'.").arg(QDir::toNativeSeparators(path)),
               vbExclamation);
        return false;
    }
    const QByteArray datos = file.readAll();
    switch (formatoDe(path, datos)) {
    case Formato::NoLegible:
        msgBox(QStringLiteral("El documento '%1' está en formato RTF o Word, que este visor no puede leer. "
                              "Guárdelo como HTML o como texto y vuelva a abrirlo.")
                   .arg(QFileInfo(path).fileName()),
               vbExclamation);
        return false;
    case Formato::Html: {
        const QString html = decodificar(datos);
        const QString motivo = motivoRechazoHtml(html);
        if (!motivo.isEmpty()) {
            msgBox(QStringLiteral("No se muestra el documento '%1': %2.")
                       .arg(QDir::toNativeSeparators(path), motivo),
                   vbExclamation);
            return false;
        }
        m_texto->setHtml(html);
        break;
    }
    case Formato::Markdown:
        m_texto->setMarkdown(decodificar(datos));
        break;
    case Formato::Texto:
        m_texto->setPlainText(decodificar(datos));
        break;
    }
    dejarSitioBotones(m_texto, m_imprimir);
    return true;
}

bool AyudaFRM::AbrirDocumento()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Abrir documento");
    request.initialFolder = ProgramContext::current().programa().LocalPath;
    // The second filter lets the user pick a file of any kind, so the format is settled in
    // CargarDocumento and not here.
    request.filter = QStringLiteral("Documentos (*.htm;*.html;*.txt;*.md)|*.htm;*.html;*.txt;*.md|"
                                    "Todos los archivos (*.*)|*.*");
    const QString path = messages()->openFileName(request);
    if (path.isEmpty())
        return false;
    return CargarDocumento(path);
}

void AyudaFRM::CargarIconoImprimir()
{
    const QString path = joinPath(ProgramContext::current().programa().LocalPath,
                                  QStringLiteral("\\datoslocales\\Contratos\\con4.xel"));
    QPixmap picture;
    if (!picture.load(path))
        return;
    m_imprimir->setIcon(QIcon(picture));
    // A small picture keeps its own size; a larger one is held to the button's size less 8 pixels
    // each way.
    m_imprimir->setIconSize(picture.size().boundedTo(m_imprimir->size() - QSize(8, 8)));
}

int AyudaFRM::numeroPaginas() const
{
    return qMax(1, m_texto->document()->pageCount());
}

void AyudaFRM::FilePrint()
{
    const int paginas = numeroPaginas();
    PrinterDialogRequest peticion;
    peticion.copies = 1;
    peticion.fromPage = 1;
    peticion.toPage = paginas;
    peticion.minPage = 1;
    peticion.maxPage = paginas;
    // No print-to-file choice, no selection choice.
    const PrinterDialogAnswer respuesta = messages()->printerDialog(peticion);
    if (!respuesta.accepted)
        return;
    int first = 1;
    int last = paginas;
    if (respuesta.rangeChosen) {
        first = respuesta.fromPage;
        last = respuesta.toPage;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    // An output file wins over a printer name and is written as PDF. With neither, QPrinter stays
    // on the default printer.
    if (!respuesta.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(respuesta.outputFile);
    } else if (!respuesta.printerName.isEmpty()) {
        printer.setPrinterName(respuesta.printerName);
    }
    imprimirPaginas(&printer, first, last, respuesta.copies);
}

// Treats the laid out document as one tall strip and shows it through a window one page high. The
// range is cut to the pages of the printer's layout: with 5 pages, 0 to 9 becomes 1 to 5, while 6
// to 9 returns 0 before any print job begins.
int AyudaFRM::imprimirPaginas(QPrinter *printer, int first, int last, int copies)
{
    // Lay the document out on the printer's page size, without touching the
    // one on screen.
    std::unique_ptr<QTextDocument> documento(m_texto->document()->clone());
    // The layout measures fonts for its paint device, so the device is set before the page size
    // and the page count.
    documento->documentLayout()->setPaintDevice(printer);
    // On paper there are no buttons to leave room for.
    QTextFrameFormat raiz = documento->rootFrame()->frameFormat();
    raiz.setTopMargin(raiz.leftMargin());
    documento->rootFrame()->setFrameFormat(raiz);
    const QRectF pagina = printer->pageRect(QPrinter::DevicePixel);
    documento->setPageSize(pagina.size());
    const int total = documento->pageCount();
    first = qMax(1, first);
    last = qMin(total, last);
    if (first > last || copies < 1)
        return 0;

    // The printer's own copy count would repeat our copies.
    printer->setCopyCount(1);
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    int impresas = 0;
    const qreal alto = pagina.height();
    for (int copia = 1; copia <= copies; ++copia) {
        for (int p = first; p <= last; ++p) {
            // Starting the painter already opens the first sheet, so a new one is asked for only
            // from the second page on. The count runs across copies, which also puts a new sheet
            // between one copy and the next.
            if (impresas > 0 && !printer->newPage())
                break;
            painter.save();
            // With pages 1000 high, page 3 moves the strip up by 2000 and draws its part from 2000
            // to 3000. The save and restore around it keep the shifts from adding up.
            painter.translate(0, -(p - 1) * alto);
            const QRectF visible(0, (p - 1) * alto, pagina.width(), alto);
            documento->drawContents(&painter, visible);
            painter.restore();
            ++impresas;
        }
    }
    painter.end();
    return impresas;
}

// Leaves m_descargado alone, so the unload still raises Guardar later.
void AyudaFRM::Command1_Click()
{
    Q_EMIT Guardar(m_texto);
}

void AyudaFRM::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AyudaFRM::closeEvent(QCloseEvent *event)
{
    // The base handler runs first, so that the unload signals go out only for a close that has
    // been accepted.
    QWidget::closeEvent(event);
    if (event->isAccepted())
        descargarUnaVez();
}

void AyudaFRM::descargarUnaVez()
{
    if (m_descargado)
        return;
    // Set before the signals, so that a slot that closes the window again does not raise them
    // twice. The flag is never cleared, and Guardar comes before Descargado so that the text can
    // be taken before the opener hears of the end.
    m_descargado = true;
    Q_EMIT Guardar(m_texto);
    Q_EMIT Descargado();
}

} // namespace common
