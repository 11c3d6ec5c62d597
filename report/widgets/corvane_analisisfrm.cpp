/*
 * Runs the report window: it builds the text view, the ruler and the progress panel around a
 * document object, and decides when the report can be seen and closed. Construction sets the page,
 * loads the texts and raises the panel; callers then compose through methods that mostly forward
 * to the document, which reports progress back through the hooks near the end. While the panel is
 * up, closing is refused except in debug mode. The text document's modified flag, cleared once the
 * report is finished or shown, decides whether closing asks about saving.
 */
#include "report/widgets/corvane_analisisfrm.h"

#include "common/drawingsurface.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/numberlocale.h"
#include "common/paths.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"
#include "common/xel.h"
#include "data/widgets/erroresfrm.h"
#include "report/editortexto.h"
#include "report/widgets/comandosinforme.h"
#include "report/widgets/pdfinforme.h"
#include "report/widgets/reglatexto.h"
#include "report/widgets/salidainforme.h"
#include "report/widgets/vistatexto.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace report {

namespace {

// Page sizes in twips.
constexpr int kA4Ancho = 11906;
constexpr int kA4Alto = 16837;
// Letter paper: at 1440 twips an inch, 12240 is 8.5 inches and 15840 is 11.
constexpr int kCartaAncho = 12240;
constexpr int kCartaAlto = 15840;

const QString kTitulo = QStringLiteral("Vorenta-Report");
// Shared by closeEvent and CerrarInforme, the two places that refuse to close during generation.
const QString kNoCerrar = QStringLiteral("No puede cerrar Vorenta-Report mientras está generando un informe");

DocumentoInforme::Entradas entradasDelPrograma(data::OConexionBasedatos &textos,
                                               data::OConexionBasedatos &programa,
                                               common::ReportVariableStore &variables)
{
    // The values come from the program context current at this moment. The message service is
    // dereferenced, so it must exist before a report window is created.
    common::ProgramContext &contexto = common::ProgramContext::current();
    common::OMiPrograma &p = contexto.programa();
    return DocumentoInforme::Entradas {
        textos,      programa,        variables,     *common::messages(), contexto.program(),
        p.LocalPath, p.LocalPath_UAC, p.Depuracion()
    };
}

// The panel's picture, shrunk to the room it has (never enlarged), centred.
class ImagenPanel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    // Replaces the label's own painting altogether, so text, frame and alignment set on the label
    // have no effect on what is drawn.
    void paintEvent(QPaintEvent *) override
    {
        const QPixmap imagen = pixmap();
        if (imagen.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // An 800 by 400 picture in a 400 by 400 label becomes 400 by 200 and is drawn 100 pixels
        // down. A label without width or height gives an empty size, and nothing is painted.
        const QSize tamano = imagen.size().boundedTo(size()).isEmpty()
            ? QSize()
            : (imagen.width() <= width() && imagen.height() <= height()
                   ? imagen.size()
                   : imagen.size().scaled(size(), Qt::KeepAspectRatio));
        if (tamano.isEmpty())
            return;
        const QRect destino(QPoint((width() - tamano.width()) / 2, (height() - tamano.height()) / 2), tamano);
        p.drawPixmap(destino, imagen);
    }
};

} // namespace

Corvane_AnalisisFRM::Corvane_AnalisisFRM(data::OConexionBasedatos &textos, data::OConexionBasedatos &programa,
                                         common::ReportVariableStore &variables, QWidget *parent)
    : Corvane_AnalisisFRM(entradasDelPrograma(textos, programa, variables), parent)
{ }

// The entries are copied into m_entradas and then moved into the document. Members are initialised
// in the order of their declaration, so m_entradas must be declared before m_documento or it would
// copy what has been moved away.
Corvane_AnalisisFRM::Corvane_AnalisisFRM(DocumentoInforme::Entradas entradas, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_entradas(entradas)
    , m_documento(std::make_unique<DocumentoInforme>(std::move(entradas), this))
    , m_vd(std::make_unique<common::DrawingSurface>())
{
    // From now on the data-check lists belong to this window.
    data::setReportWindowOwner(this);
    setObjectName(QStringLiteral("Corvane_AnalisisFRM"));
    // Closing deletes the window, so it has to be created with new, and pointers to it are not to
    // be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kTitulo);
    // Form_Load works on the widgets that construir creates, so the order matters.
    construir();
    Form_Load();
}

Corvane_AnalisisFRM::~Corvane_AnalisisFRM()
{
    // The preview files listed here last as long as the window. One that cannot be removed is
    // passed over without a message.
    for (const QString &previa : std::as_const(m_previas))
        QFile::remove(previa);
    dejarDeSerPropietario();
    // Deleted without closing: it unloads all the same.
    if (!m_descargado)
        Q_EMIT Descargado();
}

void Corvane_AnalisisFRM::dejarDeSerPropietario()
{
    // The newest report window takes the ownership over. An older one that closes later must not
    // take it away from that one, hence the comparison.
    if (data::reportWindowOwner() == this)
        data::setReportWindowOwner(nullptr);
}

void Corvane_AnalisisFRM::construir()
{
    // At 96 dots an inch a pixel is 15 twips, which makes this 800 by 600 pixels.
    resize(common::twipsToWholePixels(12000), common::twipsToWholePixels(9000));

    // picClient, the ruler and the editor are placed by the commands' area
    // rules (crearComandos).
    m_picClient = new QWidget(this);
    m_picClient->setObjectName(QStringLiteral("picClient"));
    m_regla = new ReglaTexto(m_picClient);
    m_regla->setObjectName(QStringLiteral("TXRuler1"));
    // The view only shows the editor; the text itself belongs to the document, as with the two
    // hidden views below.
    m_texto = new VistaTexto(m_documento->Texto(), m_picClient);
    m_texto->setObjectName(QStringLiteral("Texto"));
    // Shown once it is linked to the text.
    m_regla->hide();

    // The hidden editors, the text blocks and the drawing surface.
    m_txHidden = new VistaTexto(m_documento->TXHidden(), this);
    m_txHidden->setObjectName(QStringLiteral("TXHidden"));
    m_txHidden->hide();
    m_txTtexto = new VistaTexto(m_documento->TXTtexto(), this);
    m_txTtexto->setObjectName(QStringLiteral("TXTtexto"));
    m_txTtexto->hide();
    // A bare object that carries a name: Form_Load finds it by that name and leaves the number of
    // texts on it as a property.
    auto *textoData = new QObject(this);
    textoData->setObjectName(QStringLiteral("TextoData"));
    auto *vd = new QObject(this);
    vd->setObjectName(QStringLiteral("VD"));

    // The progress panel, over everything else.
    m_calculandoPeli = new QFrame(this);
    m_calculandoPeli->setObjectName(QStringLiteral("CalculandoPeli"));
    // A child widget paints no background by default, so without this the controls underneath
    // would show through the panel.
    m_calculandoPeli->setAutoFillBackground(true);
    QPalette fondo = m_calculandoPeli->palette();
    fondo.setColor(QPalette::Window, QColor(0xF4, 0xF6, 0xFA));
    m_calculandoPeli->setPalette(fondo);
    auto *panel = new QVBoxLayout(m_calculandoPeli);
    panel->setContentsMargins(24, 24, 24, 24);
    panel->addStretch(1);
    m_picture1 = new ImagenPanel(m_calculandoPeli);
    m_picture1->setObjectName(QStringLiteral("Picture1_calculando"));
    m_picture1->setAlignment(Qt::AlignCenter);
    // With the policy set to Ignored, the picture's own size no longer counts in the layout. A
    // large picture would otherwise push the text and the bar out of place.
    m_picture1->setMinimumSize(1, 1);
    m_picture1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The picture takes six parts of the spare height against one for the stretch above and one
    // for the stretch below.
    panel->addWidget(m_picture1, 6);
    m_textoint = new QLabel(QStringLiteral("Procesando Información..."), m_calculandoPeli);
    m_textoint->setObjectName(QStringLiteral("textoint"));
    m_textoint->setAlignment(Qt::AlignCenter);
    panel->addWidget(m_textoint);
    m_progreso = new QProgressBar(m_calculandoPeli);
    m_progreso->setObjectName(QStringLiteral("Progreso1"));
    m_progreso->setTextVisible(false);
    m_progreso->setFixedWidth(common::twipsToWholePixels(7200));
    panel->addWidget(m_progreso, 0, Qt::AlignHCenter);
    m_command4 = new QPushButton(QStringLiteral("Ver documento"), m_calculandoPeli);
    m_command4->setObjectName(QStringLiteral("Command4"));
    panel->addWidget(m_command4, 0, Qt::AlignHCenter);
    panel->addStretch(1);
    connect(m_command4, &QPushButton::clicked, this, &Corvane_AnalisisFRM::Command4_Click);

    // Escape anywhere in the window, before its controls see it.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &Corvane_AnalisisFRM::CerrarInforme);

    EditorTexto &texto = m_documento->Texto();
    connect(&texto, &EditorTexto::error, this, &Corvane_AnalisisFRM::errorTexto);
    // The text of this editor is never put before the user, so its errors give a sound and no
    // message.
    connect(&m_documento->TXHidden(), &EditorTexto::error, this, [this](int, const QString &) { beep(); });
    connect(m_texto, &VistaTexto::caretMovido, this, &Corvane_AnalisisFRM::actualizarRegla);
    // Scrolling sideways moves the point where the text begins, and the ruler's origin has to move
    // with it.
    connect(m_texto->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &Corvane_AnalisisFRM::actualizarRegla);
    // Comes last because the commands are given the view, the ruler and picClient, which must
    // exist by then.
    crearComandos();
}

void Corvane_AnalisisFRM::tamanoDePagina()
{
    const QScreen *pantalla = screen();
    if (!pantalla)
        return;
    const QRect zona = pantalla->availableGeometry();
    // The page's width with room for the ruler, the scroll bar and a margin
    // either side; nine tenths of the screen's height, title bar included.
    const int pagina = common::twipsToWholePixels(m_documento->Texto().PageWidth());
    // An A4 page is about 793 pixels wide at 96 dots an inch, so with 160 more the window asks for
    // some 953. It never gets narrower than it was, unless the screen is.
    const int ancho = std::min(zona.width(), std::max(width(), pagina + 160));
    // On 1040 usable pixels, nine tenths are 936, less 40 gives 896. A window already taller keeps
    // its height, up to the screen's less 40.
    const int alto = std::min(zona.height() - 40, std::max(height(), zona.height() * 9 / 10 - 40));
    resize(ancho, alto);
}

void Corvane_AnalisisFRM::Form_Load()
{
    DocumentoInforme &doc = *m_documento;
    // Old "tmp" PDFs of earlier runs go when the first report window loads.
    salida::borrarPdfTemporalesViejos(m_entradas.carpetaUsuario);
    // The button that lifts the panel by hand is there only in debug mode.
    m_command4->setVisible(m_entradas.depuracion);
    // From here until the panel is hidden, a request to close is refused outside debug mode.
    mostrarPanel(true);
    doc.GenerarTodosLosAnalisis = false;
    doc.ApaisadoInt = false;

    // The view always shows pages; it starts at full size without marks.
    EditorTexto &texto = doc.Texto();
    texto.setZoom(100);
    texto.setMarcasFormato(false);

    // Paper after the program's locale setting: Spanish gives A4.
    const bool carta = common::NumberLocale::current().decimalSeparator == QStringLiteral(".");
    // A point as decimal separator chooses Letter, anything else A4.
    texto.setPageWidth(carta ? kCartaAncho : kA4Ancho);
    texto.setPageHeight(carta ? kCartaAlto : kA4Alto);
    // The order is top, bottom, left, right, so the 5 goes to the right margin.
    CambiarMargenes(0.5f, 0.5f, 0.5f, 5.0f);
    // Reads the page width, so it must follow setPageWidth; centring comes after it because it
    // needs the final size.
    tamanoDePagina();
    common::DefinicionesGenerales::CentrarFormulario(this, nullptr);
    // Once more at the first show, with the size its contents give it.
    common::DefinicionesGenerales::CentrarAlMostrar(this);

    QString error;
    // A failure is reported and the window loads all the same, with whatever texts the document
    // holds.
    if (!doc.cargarTextos(&error))
        common::showError(m_entradas.mensajes, u"Form_Load",
                          QString(QStringLiteral("No se pueden leer los textos del informe: ") + error));
    if (QObject *textoData = findChild<QObject *>(QStringLiteral("TextoData")))
        textoData->setProperty("filas", doc.textos().size());
    cargarImagenPanel();
    ajustarPanel();
    actualizarRegla();
}

void Corvane_AnalisisFRM::cargarImagenPanel()
{
    const QString ruta = common::findInstalledFile(
        m_entradas.carpetaInstalacion, QStringLiteral("\\datoslocales\\mask\\vorenta\\front.xel"));
    QImageReader lector(ruta);
    // The file's extension names no picture format, so the reader has to recognise it by its
    // contents.
    lector.setDecideFormatFromContent(true);
    const QImage imagen = lector.read();
    // A missing or unreadable picture leaves the panel plain.
    if (imagen.isNull())
        m_picture1->clear();
    else
        m_picture1->setPixmap(QPixmap::fromImage(imagen));
}

void Corvane_AnalisisFRM::ajustarPanel()
{
    // The panel covers the whole window. The original sizes it from the
    // window's outer size less 120 twips across and 500 down, which is what
    // its frame and title bar take; the inner size is that area already.
    m_calculandoPeli->setGeometry(rect());
}

void Corvane_AnalisisFRM::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout holds the panel, so it is fitted by hand at each change of size.
    ajustarPanel();
}

void Corvane_AnalisisFRM::closeEvent(QCloseEvent *event)
{
    // Comes before the question about saving: a report still being composed is not something to
    // offer for saving.
    if (panelVisible() && !m_entradas.depuracion) {
        m_entradas.mensajes.message(
            common::MessageRequest { common::MessageIcon::Exclamation, QString(), kNoCerrar });
        event->ignore();
        return;
    }
    // CerrarInforme and the ribbon's close command have asked already and set the flag; without it
    // the user would be asked twice.
    if (!m_cierreConfirmado && !confirmarCierre()) {
        event->ignore();
        return;
    }
    event->accept();
    dejarDeSerPropietario();
    // Set before the signal goes out, so that the destructor does not raise Descargado again.
    m_descargado = true;
    Q_EMIT Descargado();
}

void Corvane_AnalisisFRM::CerrarInforme()
{
    if (panelVisible() && !m_entradas.depuracion) {
        m_entradas.mensajes.message(
            common::MessageRequest { common::MessageIcon::Exclamation, QString(), kNoCerrar });
        return;
    }
    if (!confirmarCierre())
        return;
    // Set before close, which calls closeEvent at once. Descargado goes out here and again from
    // there, so listeners must bear hearing it twice.
    m_cierreConfirmado = true;
    Q_EMIT Descargado();
    close();
}

bool Corvane_AnalisisFRM::cambiosSinGuardar() const
{
    const QTextDocument *documento = m_documento->Texto().documento();
    // A view without a text document counts as unchanged.
    return documento && documento->isModified();
}

void Corvane_AnalisisFRM::descartarCambios()
{
    // Only the flag is cleared; the text and what was typed into it stay.
    if (QTextDocument *documento = m_documento->Texto().documento())
        documento->setModified(false);
}

bool Corvane_AnalisisFRM::confirmarCierre()
{
    // True means closing may go on; an unchanged report gets there without a question.
    if (!cambiosSinGuardar())
        return true;
    common::MessageRequest r;
    r.icon = common::MessageIcon::Question;
    r.buttons = common::MessageButtons::YesNoCancel;
    r.text = QStringLiteral("Ha modificado el informe y no ha guardado los cambios. ¿Desea guardarlo antes de "
                            "cerrar la ventana?");
    switch (m_entradas.mensajes.message(r)) {
    case common::MessageAnswer::Yes:
        Seleccionartexto_Click();
        // The answer depends on the flag and not on the save command itself: if the document is
        // still marked as modified, the window stays open.
        return !cambiosSinGuardar();
    case common::MessageAnswer::No:
        return true;
    // Cancel, like any answer other than Yes or No, keeps the window open.
    default:
        return false;
    }
}

void Corvane_AnalisisFRM::alFrente()
{
    // A window that is not shown stays that way: this must not bring back one that has just been
    // closed by a command.
    if (!isVisible())
        return;
    // Raising alone does not restore a minimised window.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void Corvane_AnalisisFRM::Command4_Click()
{
    m_calculandoPeli->hide();
    AsociarRegla2Texto();
    // Hidden on its own as well as with the panel, so the picture stays away if the panel is shown
    // again, until something shows it explicitly.
    m_picture1->hide();
    m_texto->show();
}

DocumentoInforme &Corvane_AnalisisFRM::documento()
{
    return *m_documento;
}

EditorTexto &Corvane_AnalisisFRM::Texto()
{
    return m_documento->Texto();
}

QFrame *Corvane_AnalisisFRM::CalculandoPeli() const
{
    return m_calculandoPeli;
}

VistaTexto *Corvane_AnalisisFRM::vistaTexto() const
{
    return m_texto;
}

ReglaTexto *Corvane_AnalisisFRM::TXRuler1() const
{
    return m_regla;
}

common::DrawingSurface &Corvane_AnalisisFRM::VD()
{
    return *m_vd;
}

// The same surface as VD returns, under a second name; the window owns it.
common::DrawingSurface &Corvane_AnalisisFRM::drawingSurface()
{
    return *m_vd;
}

// --- the document's operations

void Corvane_AnalisisFRM::InsertarFotografia(const QString &Posicion, const QString &NombreDibujo,
                                             qint16 ScaleX, qint16 Scaley)
{
    m_documento->InsertarFotografia(Posicion, NombreDibujo, ScaleX, Scaley);
}

bool Corvane_AnalisisFRM::ReemplazarTexto(const QString &Buscar, const QString &TextoReemplazar)
{
    return m_documento->ReemplazarTexto(Buscar, TextoReemplazar);
}

void Corvane_AnalisisFRM::IncluirTextoenInforme(qint64 epigrafe, qint64 idanalisis)
{
    // Watching the document being built (the document lets events run and
    // zooms out).
    if (m_entradas.depuracion)
        showMaximized();
    m_documento->IncluirTextoenInforme(epigrafe, idanalisis);
}

void Corvane_AnalisisFRM::IncluirTextoFromRecordset(const QString &Posicion, const data::Recordset &texto1,
                                                    const QString &NombreCampoTexto)
{
    m_documento->IncluirTextoFromRecordset(Posicion, texto1, NombreCampoTexto);
}

void Corvane_AnalisisFRM::CambiarMargenes(float Superior, float inferior, float izquierdo, float Derecho)
{
    m_documento->CambiarMargenes(Superior, inferior, izquierdo, Derecho);
}

void Corvane_AnalisisFRM::Apaisado()
{
    m_documento->Apaisado();
}

void Corvane_AnalisisFRM::IniciarCombinacion()
{ }

void Corvane_AnalisisFRM::MostrarProgreso(qint32 maximo, qint32 valor, const QString &texto)
{
    mostrarProgreso(maximo, valor, texto);
}

void Corvane_AnalisisFRM::DescargarProgreso()
{ }

void Corvane_AnalisisFRM::setValorProgreso(qint32 valor)
{
    // A value outside the range leaves the bar where it was: with a maximum of 100, 101 does not
    // fill it.
    if (valor >= m_progreso->minimum() && valor <= m_progreso->maximum())
        m_progreso->setValue(valor);
}

void Corvane_AnalisisFRM::Combinar_Finalizado(bool CrearTocV)
{
    // Must run before the flag is cleared below, since composing the document is itself a change
    // to it.
    m_documento->Combinar_Finalizado(CrearTocV);
    // The document has no hook for the ruler: it is linked here.
    InicializarReglas();
    m_texto->seguirCaret();
    // The report as generated: what the user changes from here on is his.
    descartarCambios();
}

void Corvane_AnalisisFRM::Combinar_Click(bool PonerSaltosdePagina)
{
    m_documento->Combinar_Click(PonerSaltosdePagina);
}

void Corvane_AnalisisFRM::SaltosdePagina()
{
    m_documento->SaltosdePagina();
}

void Corvane_AnalisisFRM::InicializarReglas()
{
    // The flag goes first, because actualizarRegla returns at once without it. Unlike
    // AsociarRegla2Texto, this also gives the text the keyboard focus.
    m_reglaAsociada = true;
    m_regla->show();
    actualizarRegla();
    m_texto->setFocus();
}

void Corvane_AnalisisFRM::CombinarVariables(bool QuitaralFinalPeli)
{
    m_documento->CombinarVariables(QuitaralFinalPeli);
}

void Corvane_AnalisisFRM::PrimeraPagina()
{
    m_documento->PrimeraPagina();
    // The document moves the caret; the view has to be told to scroll to it.
    m_texto->seguirCaret();
}

void Corvane_AnalisisFRM::UltimaPagina()
{
    m_documento->UltimaPagina();
    m_texto->setFocus();
    m_texto->seguirCaret();
}

bool Corvane_AnalisisFRM::cargarCabecera(const QString &fichero)
{
    // A header is a page or two of markup: anything larger is not one.
    constexpr qint64 MaxCabecera = 16 * 1024 * 1024;
    // On success the text holds just this header. On failure it is left empty and the result is
    // false, and only a refused HTML text also brings a message.
    QFile f(fichero);
    if (fichero.isEmpty() || !f.open(QIODevice::ReadOnly) || f.size() > MaxCabecera) {
        // A report starts anew even without its header: never on top of the
        // last one composed in this window.
        Texto().limpiar();
        return false;
    }
    // The read is capped as well, since the file may have grown after its size was checked.
    const QString texto = QString::fromUtf8(f.read(MaxCabecera));
    // The contents decide, not the file's extension: text that looks like markup is loaded as
    // HTML, the rest as plain text.
    if (Qt::mightBeRichText(texto)) {
        // An empty reason means the load succeeded. Otherwise the text is cleared, so no part of a
        // refused header stays behind.
        const QString motivo = Texto().cargarHtml(texto);
        if (!motivo.isEmpty()) {
            Texto().limpiar();
            m_entradas.mensajes.message(common::MessageRequest::fromVb(
                QStringLiteral("No se carga la cabecera del informe %1: %2.").arg(fichero, motivo),
                common::vbExclamation));
            return false;
        }
    } else {
        // Inserting adds to what is there, so the previous report has to go first.
        Texto().limpiar();
        Texto().insertarTextoPlano(texto);
    }
    return true;
}

bool Corvane_AnalisisFRM::reemplazar(EditorTexto &ControlText, const QString &texto,
                                     const QString &treemplazar)
{
    return m_documento->reemplazar(ControlText, texto, treemplazar);
}

void Corvane_AnalisisFRM::CrearToc()
{
    m_documento->CrearToc();
}

void Corvane_AnalisisFRM::MostrarTexto(qint32)
{
    try {
        EditorTexto &texto = m_documento->Texto();
        // The selection is dropped so that the report does not appear with a part of it
        // highlighted.
        texto.setSelectionStart(0);
        texto.setSelectionLength(0);
        m_texto->show();
        // Lets the text be laid out and painted while the panel still covers it. As the panel is
        // up, a close request handled here is refused outside debug mode.
        procesarEventos();
        // Empties the system clipboard, including what the user copied in another program.
        QGuiApplication::clipboard()->clear();
        m_calculandoPeli->hide();
        AsociarRegla2Texto();
        PrimeraPagina();
        // The document as shown: what the user changes from here on is his.
        descartarCambios();
    } catch (...) {
        // One message covers a failure at whichever step; the steps already done are not undone.
        m_entradas.mensajes.message(common::MessageRequest { common::MessageIcon::Critical, QString(),
                                                             QStringLiteral("Error al MostrarTexto") });
    }
}

bool Corvane_AnalisisFRM::IsTrueType(const QString &fname)
{
    // These three are Windows vector fonts: they scale to any size and would pass the size test
    // below, so they are ruled out by name.
    if (fname == u"Modern" || fname == u"Script" || fname == u"Roman")
        return false;
    if (!m_fuente)
        m_fuente = std::make_unique<QFont>();
    // A font that takes any size is taken for a TrueType one; a bitmap font
    // snaps to the sizes it has.
    m_fuente->setFamily(fname);
    // Both ends are tried: a bitmap font whose largest size is 24 misses 300 by 276 points and is
    // rejected.
    for (const double tamano : { 3.0, 300.0 }) {
        m_fuente->setPointSizeF(tamano);
        const QFontInfo info(*m_fuente);
        // The checks in this loop concern the font Qt found, which may be a substitute for a
        // missing one; the comparison of names at the end catches that case.
        if (!QFontDatabase::isSmoothlyScalable(info.family(), info.styleName()))
            return false;
        if (qAbs(info.pointSizeF() - tamano) > 0.5)
            return false;
    }
    // The font exists when the one found is the one asked for.
    return QFontInfo(*m_fuente).family().compare(fname, Qt::CaseInsensitive) == 0;
}

void Corvane_AnalisisFRM::QuitarCerosEnTablasDinamicas()
{
    m_documento->QuitarCerosEnTablasDinamicas();
}

void Corvane_AnalisisFRM::CombinarVariasTablas(data::Recordset &ListaAnos, bool PornerPrimeraPagina)
{
    m_documento->CombinarVariasTablas(ListaAnos, PornerPrimeraPagina);
}

void Corvane_AnalisisFRM::AsociarRegla2Texto()
{
    try {
        m_reglaAsociada = true;
        // Showing the ruler makes the commands' event filter lay the area out again, with the
        // editor moved down below it.
        m_regla->show();
        actualizarRegla();
    } catch (...) {
        common::showErrorWithPrefix(m_entradas.mensajes, u"Error al Asociar la regla al texto: ",
                                    common::currentErrorDescription());
    }
}

void Corvane_AnalisisFRM::actualizarRegla()
{
    // Until the ruler is linked to the text, caret moves and scrolling cost nothing here.
    if (!m_reglaAsociada)
        return;
    EditorTexto &texto = m_documento->Texto();
    texto.protegido([&] {
        const SangriasParrafo sangrias = texto.sangriasParrafo();
        m_regla->setMedidas(ReglaTexto::Medidas { texto.anchoTexto(), sangrias.izquierda,
                                                  sangrias.primeraLinea, sangrias.derecha });
        m_regla->setZoom(texto.zoom());
        // The origin comes from the view and not from the editor, because it depends on how far
        // the view is scrolled.
        m_regla->setOrigen(m_texto->origenTexto());
    });
}

// --- clipboard

void Corvane_AnalisisFRM::Pegar_Click()
{
    EditorTexto &texto = m_documento->Texto();
    texto.protegido([&] {
        // The clipboard codes are 1 cut, 2 copy and 3 paste. With nothing that can be pasted, the
        // command does nothing.
        if (texto.puedePegar())
            texto.accionPortapapeles(3);
    });
}

void Corvane_AnalisisFRM::CopiarSeleccion()
{
    EditorTexto &texto = m_documento->Texto();
    texto.protegido([&] {
        if (texto.puedeCopiar())
            texto.accionPortapapeles(2);
    });
}

void Corvane_AnalisisFRM::CortarSeleccion()
{
    EditorTexto &texto = m_documento->Texto();
    texto.protegido([&] {
        // Cutting asks the same question as copying before it acts.
        if (texto.puedeCopiar())
            texto.accionPortapapeles(1);
    });
}

// --- the editor's failures

void Corvane_AnalisisFRM::errorTexto(int numero, const QString &descripcion)
{
    // An offset out of range and a busy control are nothing the user can act on.
    if (numero == 380 || numero == 30104)
        return;
    m_entradas.mensajes.message(common::MessageRequest { common::MessageIcon::None, QString(), descripcion });
}

// --- the document's hooks

void Corvane_AnalisisFRM::mostrarPanel(bool visible)
{
    if (visible) {
        m_calculandoPeli->show();
        // Widgets created after the panel would otherwise lie over it.
        m_calculandoPeli->raise();
        // The document is out of sight meanwhile: it is not laid out at each change.
        m_texto->hide();
    } else {
        m_calculandoPeli->hide();
        m_texto->show();
    }
}

bool Corvane_AnalisisFRM::panelVisible() const
{
    // Asks whether the panel was hidden explicitly, not whether it is on screen: before the window
    // is first shown, the panel already counts as up and blocks closing.
    return !m_calculandoPeli->isHidden();
}

void Corvane_AnalisisFRM::mostrarProgreso(int maximo, int valor, const QString &texto)
{
    // A negative maximum means "text only" to progresoAlPanel, so a caller's negative figure is
    // raised to 0 first.
    progresoAlPanel(qMax(0, maximo), valor, texto);
}

void Corvane_AnalisisFRM::textoProgreso(const QString &texto)
{
    progresoAlPanel(-1, 0, texto);
}

void Corvane_AnalisisFRM::progresoAlPanel(int maximo, int valor, const QString &texto)
{
    // A text alone keeps the bar that waits.
    if (maximo >= 0 || !m_pendiente.hay) {
        // A text that arrives alone while nothing waits stores -1, and aplicarProgreso then leaves
        // the bar untouched.
        m_pendiente.maximo = maximo;
        m_pendiente.valor = valor;
    }
    m_pendiente.texto = texto;
    m_pendiente.hay = true;
    // The first and the last step are shown at once: of 100, the values 0 and 100 do not wait,
    // while 1 to 99 are spaced out. A maximum of 0 is shown at once too.
    const bool extremo = maximo >= 0 && (valor <= 0 || valor >= maximo);
    // Measuring the time here lets progress appear during long work even when no timer event gets
    // through.
    if (extremo || !m_desdeProgreso.isValid() || m_desdeProgreso.elapsed() >= ProgresoPendiente::Intervalo) {
        aplicarProgreso();
        return;
    }
    if (!m_temporizadorProgreso) {
        m_temporizadorProgreso = new QTimer(this);
        m_temporizadorProgreso->setSingleShot(true);
        connect(m_temporizadorProgreso, &QTimer::timeout, this, &Corvane_AnalisisFRM::aplicarProgreso);
    }
    // A timer already running is left to run out; when it fires it takes the newest values from
    // m_pendiente.
    if (!m_temporizadorProgreso->isActive())
        m_temporizadorProgreso->start(ProgresoPendiente::Intervalo);
}

void Corvane_AnalisisFRM::aplicarProgreso()
{
    if (!m_pendiente.hay)
        return;
    if (m_pendiente.maximo >= 0) {
        // The maximum goes before the value, which is checked against it: 150 of 200 would be
        // ignored while the bar still ended at 100.
        m_progreso->setMaximum(m_pendiente.maximo);
        setValorProgreso(m_pendiente.valor);
    }
    m_textoint->setText(m_pendiente.texto);
    // Nothing waits any longer, so a late call returns at the first test instead of writing old
    // values.
    m_pendiente = ProgresoPendiente {};
    m_desdeProgreso.start();
    if (m_temporizadorProgreso)
        m_temporizadorProgreso->stop();
}

void Corvane_AnalisisFRM::procesarEventos()
{
    common::Xel::ProcesarEventos();
}

void Corvane_AnalisisFRM::beep()
{
    QApplication::beep();
}

void Corvane_AnalisisFRM::prepararCinta()
{
    // Has to leave the kit created, since the next line dereferences it.
    PrepararCinta();
    conectarComandos(*CommandBars());
}

// --- ribbon commands, status bar, zoom and editor area

void Corvane_AnalisisFRM::crearComandos()
{
    ComandosInforme::Acciones a;
    a.pegar = [this] {
        Pegar_Click();
    };
    a.copiar = [this] {
        CopiarSeleccion();
    };
    a.cortar = [this] {
        CortarSeleccion();
    };
    a.cerrar = [this] {
        // Changes not saved are asked about before anyone hears of it.
        if (!panelVisible() || m_entradas.depuracion) {
            // On Cancel it returns here, before the signal, so listeners do not hear of a closing
            // that does not happen.
            if (!confirmarCierre())
                return;
            m_cierreConfirmado = true;
        }
        // Once here, once more when the window closes.
        Q_EMIT Descargado();
        // If closeEvent refuses, the confirmation is taken back, so the next attempt asks about
        // unsaved changes again.
        if (!close())
            m_cierreConfirmado = false;
    };
    a.antesGuardar = [this] {
        Q_EMIT AntesGuardar();
    };
    a.antesAbrirWord = [this] {
        Q_EMIT AntesAbrirWord();
    };
    a.antesAbrirPDF = [this] {
        Q_EMIT AntesAbrirPDF();
    };
    a.antesEnviarEmail = [this] {
        Q_EMIT AntesEnviarEmail();
    };
    a.antesImprimir = [this] {
        Q_EMIT AntesImprimir();
    };
    a.alFrente = [this] {
        alFrente();
    };
    // The mail's dialog belongs over the window: that command leaves it be.
    a.word = [this] {
        // The window is brought forward again after the command, as in the PDF, save and print
        // commands below.
        Word_Click();
        alFrente();
    };
    a.pdf = [this] {
        AbrirEnPDF();
        alFrente();
    };
    a.mail = [this] {
        EjecutarAccionDocumento(3);
    };
    a.guardar = [this] {
        Seleccionartexto_Click();
        alFrente();
    };
    a.imprimir = [this] {
        Imprimir_Click();
        alFrente();
    };
    // The commands are a child of the window, as the callbacks capture it, and the slider writes
    // straight into m_factorZoom.
    m_comandos
        = new ComandosInforme(m_documento->Texto(), m_entradas.mensajes, std::move(a), m_factorZoom, this);
    m_comandos->vigilarArea(this, m_picClient, m_regla, m_texto, m_texto->viewport());
    // The same signal also drives the ruler through actualizarRegla, so one caret move updates the
    // ruler, the page pane and the controls.
    connect(m_texto, &VistaTexto::caretMovido, m_comandos, &ComandosInforme::caretMovido);
}

ComandosInforme &Corvane_AnalisisFRM::comandos() const
{
    return *m_comandos;
}

void Corvane_AnalisisFRM::conectarComandos(ribbon::CommandBars &barras)
{
    // A repeated call with the same kit is ignored by conectar.
    m_comandos->conectar(barras);
}

} // namespace report
