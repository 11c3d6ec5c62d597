// The report window's ribbon: its set-up in order, the ribbon's tab and
// groups, the icons, the status bar, the context menu and the mini bar.

#include "report/widgets/cintainforme.h"

#include "common/paths.h"
#include "common/programcontext.h"
#include "common/twips.h"
#include "common/widgets/ventanas.h"
#include "report/editortexto.h"
#include "report/ribbon/ribbon.h"
#include "report/widgets/corvane_analisisfrm.h"

#include <QFontDatabase>

namespace report::cinta {

// The fixed part already ends in a separator, so fichero is a bare file name such as "word.png".
// It is looked up under the data root, with the Windows-style path handed to findInstalledFile as
// it stands.
QString rutaImagen(const Carpetas &carpetas, const QString &fichero)
{
    return common::findInstalledFile(carpetas.raizDatos, QStringLiteral("\\xel\\res\\") + fichero);
}

// Unlike the other pictures, the gear is looked up under the installation folder, not the data
// root; this is why Carpetas carries both.
QString rutaEngranaje(const Carpetas &carpetas)
{
    return common::findInstalledFile(carpetas.instalacion,
                                     QStringLiteral("\\datoslocales\\res\\shiny-gear.png"));
}

QString rutaEstilo(const Carpetas &carpetas)
{
    return common::findInstalledFile(carpetas.raizDatos,
                                     QStringLiteral("\\xel\\Styles\\Office2007White.qss"));
}

// Pairs each strip with the command ids of its pictures, so the order of the ids matters:
// inserting or dropping one shifts the pictures of those after it. An id may occur in several
// strips; 4001, for one, is in GroupClipboard, SmallIcons and LargeIcons. The list is built on the
// first call and shared from then on, so the returned reference stays valid.
const QList<Tira> &tiras()
{
    static const QList<Tira> lista {
        { QStringLiteral("GroupIcons.bmp"), { 5001, 5002, 5000, 5003 } },
        { QStringLiteral("GroupParagraph.bmp"),
          { 32777, 2796, 2797, 2798, 2799, 2800, 2802, 32803, 32804, 32805, 2801, 2803, 2804, 2805 } },
        { QStringLiteral("GroupClipboard.bmp"), { 4001, 4004, 4003, 7616 } },
        { QStringLiteral("GroupFont.bmp"),
          { 2792, 2793, 2794, 7608, 7610, 7611, 7620, 7621, 7622, 2795, 7623, 2806 } },
        { QStringLiteral("SmallIcons.bmp"), { 4008, 4009, 4010, 4004, 4003, 4001, 4011, 4000 } },
        { QStringLiteral("LargeIcons.bmp"),
          { 4001, 57636, 2772, 2789, 2774, 2775, 2776, 2777, 2778, 2780, 2781, 2782, 2783, 2784, 2785, 2786,
            2787, 2788 } },
        { QStringLiteral("SystemMenuLarge.png"),
          { 4008, 4009, 4010, 57604, 4011, 57606, 57609, 1230, 1235, 1233, 1231, 1234 } },
    };
    return lista;
}

// Sizes in points, in the order the drop-down shows them. CrearCinta uses each number both as the
// id and as the text of its entry, so a value must not be repeated here.
const QList<int> &tamanosFuente()
{
    static const QList<int> lista { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };
    return lista;
}

} // namespace report::cinta

namespace report {

using ribbon::BarKind;
using ribbon::Control;
using ribbon::ControlKind;
using ribbon::DisplayStyle;

namespace {

// Command ids used in more than one place: the ribbon, the context menu, the mini bar and the key
// bindings refer to the same command by the same number. The pictures of the strips are filed
// under these numbers too, and IdFuente and IdTamano are also the keys of the gallery lists. The
// enum is unscoped so that its values pass as plain int.
enum : int {
    IdPegar = 4001,
    IdCopiar = 4003,
    IdCortar = 4004,
    IdFuente = 7618,
    IdTamano = 7619,
    IdResalte = 2806,
    IdColorTexto = 7623,
};

// Reads the data root from the program context on every call, so nothing is cached here if it
// changes. The values are positional: data root first, installation folder second.
cinta::Carpetas carpetasDelPrograma(const QString &instalacion)
{
    return { common::ProgramContext::current().programa().VennickData_Path, instalacion };
}

// Runs one step of the set-up; a failing step is skipped silently.
template<class F> void paso(F &&f)
{
    // What a step did before it threw stays done, and the steps after it still run. Only C++
    // exceptions stop here; a bad pointer in a step is not caught, so steps that use the ribbon
    // bar depend on CrearCinta having added it.
    try {
        f();
    } catch (...) { }
}

// The font box and its drop-down gallery over the font collection.
Control *cajaFuente(ribbon::CommandBars &kit, Control *combo, int ancho)
{
    // Takes a combo box the caller has already put in a group or bar and returns the same one, so
    // that further settings can follow. The ribbon calls it with a width of 130 and the mini bar
    // with 64. Both galleries draw on the list the kit keeps under IdFuente, which CrearCinta
    // fills, so a change to that list concerns both boxes.
    combo->setEditable(true);
    combo->setAutoComplete(true);
    combo->setWidth(ancho);
    combo->setText(QStringLiteral("Tahoma"));
    ribbon::CommandBar *popup = kit.addPopupBar(QStringLiteral("Combo Popup"), BarKind::ComboGalleryPopup);
    Control *galeria = popup->addControl(ControlKind::Gallery, IdFuente, QString());
    galeria->setWidth(290);
    galeria->setHeight(508);
    galeria->setResizable(true, true);
    galeria->setItems(kit.galleryItems(IdFuente));
    combo->setPopupBar(popup);
    return combo;
}

// The counterpart of cajaFuente for sizes, also used by the ribbon and the mini bar, with its
// entries taken from the list under IdTamano. Auto-completion is not switched on here.
Control *cajaTamano(ribbon::CommandBars &kit, Control *combo)
{
    combo->setEditable(true);
    combo->setWidth(50);
    combo->setText(QStringLiteral("10"));
    ribbon::CommandBar *popup = kit.addPopupBar(QStringLiteral("Combo Popup"), BarKind::ComboGalleryPopup);
    Control *galeria = popup->addControl(ControlKind::Gallery, IdTamano, QString());
    galeria->setWidth(42);
    // 272 is exactly 16 rows of 17: tamanosFuente() has 16 sizes and CrearCinta gives each entry a
    // height of 17. Adding a size or changing the row height calls for a new figure here if the
    // whole list is to fit.
    galeria->setHeight(272);
    galeria->setResizable(false, true);
    galeria->setItems(kit.galleryItems(IdTamano));
    combo->setPopupBar(popup);
    return combo;
}

// A colour popup of the group "&Tipos de letra": "Auto" and a colour selector.
Control *popupColor(ribbon::CommandBars &kit, int id, const QString &tooltip)
{
    // The button and the colour selector inside its popup share one id, so both stand for the same
    // command, while "Auto" has id 0. The button is made without a caption and shows its icon
    // alone, so the tooltip is what names it. It belongs to no group yet: the caller adds the
    // returned control.
    Control *color = kit.createControl(ControlKind::PopupColor, id);
    color->setTooltipText(tooltip);
    color->setDisplayStyle(DisplayStyle::IconOnly);
    ribbon::CommandBar *popup = kit.addPopupBar(QStringLiteral("Color Popup"), BarKind::PopupToolbar);
    Control *automatico = popup->addControl(ControlKind::Button, 0, QStringLiteral("Auto"));
    automatico->setWidth(148);
    popup->addControl(kit.createControl(ControlKind::ColorSelector, id));
    color->setPopupBar(popup);
    return color;
}

} // namespace

// Created on first use, so any step of the set-up may ask for it first and all of them work on the
// same object. The window is its parent and deletes it.
ribbon::CommandBars *Corvane_AnalisisFRM::CommandBars()
{
    if (!m_commandBars) {
        m_commandBars = new ribbon::CommandBars(this);
        m_commandBars->setObjectName(QStringLiteral("CommandBars"));
    }
    return m_commandBars;
}

// Unlike CommandBars(), this creates nothing: the pointer is the one CrearBarraEstado stores.
ribbon::StatusBar *Corvane_AnalisisFRM::StatusBar() const
{
    return m_statusBar;
}

// A percentage: CrearBarraEstado starts it at 100 together with the "100%" pane and the slider.
qint32 Corvane_AnalisisFRM::factorZoom() const
{
    return m_factorZoom;
}

// Stores the figure and nothing else. The zoom pane and the slider are not moved, so whoever
// changes the zoom has to update them as well.
void Corvane_AnalisisFRM::setFactorZoom(qint32 zoom)
{
    m_factorZoom = zoom;
}

// Runs the whole set-up, each step in its own paso so that a failure costs that step alone. The
// order counts: the caption and style steps use the ribbon bar that CrearCinta adds, and the
// layout follows the status bar and the style. Meant to run once per window, since a second run
// would connect the title signal again.
void Corvane_AnalisisFRM::PrepararCinta()
{
    ribbon::CommandBars &kit = *CommandBars();
    const cinta::Carpetas carpetas = carpetasDelPrograma(m_entradas.carpetaInstalacion);
    // A maximised window keeps its size; otherwise the width alone changes. At 96 dots per inch a
    // pixel is 15 twips, so 15695 twips come to about 1046 pixels.
    paso([&] {
        if (!isMaximized())
            resize(common::twipsToWholePixels(15695), height());
    });
    // The view shows its pages from here on.
    paso([&] { m_documento->Texto().setRedibujoSuspendido(false); });
    paso([&] { CargarIconos(); });
    paso([&] { CrearCinta(); });
    paso([&] {
        // A shortcut names a command id, not a control, so Ctrl+X and the "Cortar" button lead to
        // the same command. 4008 and 4009 have no button on the ribbon built here.
        kit.addKeyBinding(Qt::ControlModifier, Qt::Key_N, 4008);
        kit.addKeyBinding(Qt::ControlModifier, Qt::Key_O, 4009);
        // Ctrl+S saves, as "Guardar" does.
        kit.addKeyBinding(Qt::ControlModifier, Qt::Key_S, 3605);
        kit.addKeyBinding(Qt::ControlModifier, Qt::Key_X, IdCortar);
        kit.addKeyBinding(Qt::ControlModifier, Qt::Key_C, IdCopiar);
        kit.addKeyBinding(Qt::ControlModifier, Qt::Key_V, IdPegar);
    });
    paso([&] { AsociarRegla2Texto(); });
    paso([&] { CrearBarraEstado(); });
    // The ribbon carries the window's title beside the system button; the
    // window keeps the desktop's frame.
    paso([&] {
        // The signal reports later changes only, so the current title has to be copied by hand
        // first. With the bar as receiver, Qt drops the connection when the bar is destroyed.
        ribbon::RibbonBar *barra = kit.ribbonBar();
        barra->setCaptionText(windowTitle());
        barra->setShowCaption(true);
        connect(this, &QWidget::windowTitleChanged, barra, &ribbon::RibbonBar::setCaptionText);
    });
    paso([&] {
        // Needs the ribbon in place, because the system button is reached through it. The button's
        // display style is set after the style file has been loaded.
        kit.loadStyleFile(cinta::rutaEstilo(carpetas));
        if (Control *sistema = kit.ribbonBar()->systemButton())
            sistema->setDisplayStyle(DisplayStyle::Automatic);
    });
    paso([&] {
        // Placed after the ribbon, the status bar and the style sheet, which all affect how much
        // room is left; the client area is then repainted to match.
        kit.recalcLayout();
        m_picClient->update();
    });
    paso([&] { kit.setKeyboardTips(true); });
    paso([&] { CrearMenusContextuales(); });
    // Last, so that the window is centred with the width set in the first step.
    paso([&] { common::DefinicionesGenerales::CentrarFormulario(this, nullptr); });
}

void Corvane_AnalisisFRM::CargarIconos()
{
    ribbon::CommandBars &kit = *CommandBars();
    const cinta::Carpetas carpetas = carpetasDelPrograma(m_entradas.carpetaInstalacion);
    // The store is the window's own; a picture that cannot be read leaves
    // its controls without an image.
    for (const cinta::Tira &tira : cinta::tiras())
        kit.icons().loadStrip(cinta::rutaImagen(carpetas, tira.fichero), tira.ids);
    // 1200 is not in any strip; it is the icon id CrearCinta gives the system button.
    kit.icons().loadPicture(cinta::rutaEngranaje(carpetas), 1200);
    // Tooltips show a title and a description, and the limit of 180 keeps the long descriptions of
    // the export buttons from becoming one wide line.
    ribbon::TooltipStyle estilo;
    estilo.showTitle = true;
    estilo.showDescription = true;
    estilo.showIcon = false;
    estilo.margin = 2;
    estilo.maxWidth = 180;
    kit.setTooltipStyle(estilo);
}

void Corvane_AnalisisFRM::CrearCinta()
{
    ribbon::CommandBars &kit = *CommandBars();
    const cinta::Carpetas carpetas = carpetasDelPrograma(m_entradas.carpetaInstalacion);

    ribbon::RibbonBar *barra = kit.addRibbonBar(QStringLiteral("The Ribbon"));
    // The system button brings its own popup bar, so none is created for it, unlike the "Pegar"
    // button below. Its single entry, 1233, has its picture in SystemMenuLarge.png, hence the 32
    // by 32 icon size.
    Control *sistema = barra->addSystemButton();
    sistema->setIconId(1200);
    sistema->setKeyboardTip(QStringLiteral("Y"));
    sistema->popupBar()->addControl(ControlKind::Button, 1233, QStringLiteral("Cerrar"));
    sistema->popupBar()->setIconSize(QSize(32, 32));

    ribbon::RibbonTab *tab = barra->insertTab(0, QStringLiteral("&Principal"));
    tab->setId(5004);

    // "&Opciones de Copia"
    ribbon::RibbonGroup *copia = tab->addGroup(QStringLiteral("&Opciones de Copia"), 5001);
    // A split button: its face and the one entry of its menu carry the same id, so a click on
    // either asks for the same command.
    Control *pegar = copia->addControl(ControlKind::SplitButtonPopup, IdPegar, QStringLiteral("&Pegar"));
    pegar->setKeyboardTip(QStringLiteral("V"));
    ribbon::CommandBar *menuPegar = kit.addPopupBar(QStringLiteral("Pegar"), BarKind::Popup);
    menuPegar->addControl(ControlKind::Button, IdPegar, QStringLiteral("&Pegar"));
    pegar->setPopupBar(menuPegar);
    Control *cortar = copia->addControl(ControlKind::Button, IdCortar, QStringLiteral("&Cortar"));
    cortar->setKeyboardTip(QStringLiteral("X"));
    copia->addControl(ControlKind::Button, IdCopiar, QStringLiteral("&Copiar"))->setKeyboardTip(QStringLiteral("C"));
    cortar->setEnabled(false);

    // "&Tipos de letra"
    ribbon::RibbonGroup *letra = tab->addGroup(QStringLiteral("&Tipos de letra"), 5002);
    letra->setClusters(true);
    // The kit keeps this list under the id, and cajaFuente fetches it again by that id for the
    // ribbon and later for the mini bar. Emptying it first keeps entries from piling up if it
    // already had some.
    ribbon::GalleryItems *fuentes = kit.galleryItems(IdFuente);
    fuentes->clear();
    fuentes->setItemWidth(0);
    fuentes->setItemHeight(26);
    fuentes->addLabel(QStringLiteral("Fuentes usadas recientemente"));
    fuentes->addItem(1, QStringLiteral("Arial"));
    fuentes->addItem(2, QStringLiteral("Tahoma"));
    fuentes->addLabel(QStringLiteral("Todas las fuentes"));
    const QStringList familias = QFontDatabase::families();
    // Numbering starts again at 1, so the first two families have the ids of the "Arial" and
    // "Tahoma" entries above. An id alone does not identify a font; the entry's text does.
    for (int i = 0; i < familias.size(); ++i)
        fuentes->addItem(i + 1, familias.at(i));

    Control *fuente = cajaFuente(
        kit, letra->addControl(ControlKind::ComboBox, IdFuente, QStringLiteral("Tipo de letra")), 130);
    // The tips that start with F all have two letters, so F on its own must stay free: a command
    // with that tip would hide FF, FS, FG, FK, FR and FC.
    fuente->setKeyboardTip(QStringLiteral("FF"));

    ribbon::GalleryItems *tamanos = kit.galleryItems(IdTamano);
    tamanos->clear();
    tamanos->setItemWidth(0);
    tamanos->setItemHeight(17);
    // The id of an entry is the size itself: 12 points has id 12 and text "12", so the size can be
    // read from either.
    for (int puntos : cinta::tamanosFuente())
        tamanos->addItem(puntos, QString::number(puntos));
    Control *tamano = cajaTamano(
        kit, letra->addControl(ControlKind::ComboBox, IdTamano, QStringLiteral("Tamaño de Fuente")));
    tamano->setKeyboardTip(QStringLiteral("FS"));

    // Each command its own key tip, none the beginning of another (the tab
    // is P, a folded group Z and its letter).
    letra->addControl(ControlKind::Button, 2792, QStringLiteral("Aumentar Fuente"))
        ->setKeyboardTip(QStringLiteral("FG"));
    letra->addControl(ControlKind::Button, 2793, QStringLiteral("Disminuir Fuente"))
        ->setKeyboardTip(QStringLiteral("FK"));
    letra->addControl(ControlKind::Button, 2794, QStringLiteral("Borrar el Formato"))
        ->setKeyboardTip(QStringLiteral("B"));
    Control *negrita = letra->addControl(ControlKind::Button, 7608, QStringLiteral("&Negrita"));
    // Starts a new cluster, setting the character styles apart from the size and clear-format
    // buttons before them.
    negrita->setBeginGroup(true);
    negrita->setKeyboardTip(QStringLiteral("N"));
    letra->addControl(ControlKind::Button, 7610, QStringLiteral("&Cursiva"))->setKeyboardTip(QStringLiteral("K"));
    letra->addControl(ControlKind::Button, 7611, QStringLiteral("&Subrayado"))->setKeyboardTip(QStringLiteral("S"));
    Control *subindice = letra->addControl(ControlKind::Button, 7621, QStringLiteral("Subíndice"));
    subindice->setBeginGroup(true);
    subindice->setEnabled(true);
    subindice->setKeyboardTip(QStringLiteral("5"));
    Control *superindice = letra->addControl(ControlKind::Button, 7622, QStringLiteral("Superíndice"));
    superindice->setEnabled(true);
    superindice->setDisplayStyle(DisplayStyle::IconOnly);
    superindice->setKeyboardTip(QStringLiteral("6"));
    // popupColor hands back a finished control with its popup attached, so it is added as it is
    // and gets just its key tip here.
    letra->addControl(popupColor(kit, IdResalte, QStringLiteral("Colores de Resalte")))
        ->setKeyboardTip(QStringLiteral("FR"));
    letra->addControl(popupColor(kit, IdColorTexto, QStringLiteral("Colores de Texto")))
        ->setKeyboardTip(QStringLiteral("FC"));

    // "&Párrafo"
    ribbon::RibbonGroup *parrafo = tab->addGroup(QStringLiteral("&Párrafo"), 5000);
    parrafo->setClusters(true);
    parrafo->addControl(ControlKind::Button, 32777, QStringLiteral("Viñetas"))->setKeyboardTip(QStringLiteral("U"));
    parrafo->addControl(ControlKind::Button, 2796, QStringLiteral("Numeración"))->setKeyboardTip(QStringLiteral("L"));
    parrafo->addControl(ControlKind::Button, 2798, QStringLiteral("Disminuir Sangría"))
        ->setKeyboardTip(QStringLiteral("Q"));
    parrafo->addControl(ControlKind::Button, 2799, QStringLiteral("Aumentar Sangría"))
        ->setKeyboardTip(QStringLiteral("T"));
    parrafo->addControl(ControlKind::Button, 2802, QStringLiteral("Marcas Ocultas"))
        ->setKeyboardTip(QStringLiteral("8"));
    Control *izquierda = parrafo->addControl(ControlKind::Button, 32803, QStringLiteral("&Izquierda"));
    izquierda->setBeginGroup(true);
    izquierda->setKeyboardTip(QStringLiteral("I"));
    parrafo->addControl(ControlKind::Button, 32804, QStringLiteral("&Centrado"))->setKeyboardTip(QStringLiteral("E"));
    parrafo->addControl(ControlKind::Button, 32805, QStringLiteral("&Derecha"))->setKeyboardTip(QStringLiteral("D"));
    parrafo->addControl(ControlKind::Button, 2801, QStringLiteral("&Justificado"))->setKeyboardTip(QStringLiteral("J"));

    // "&Exportación"
    ribbon::RibbonGroup *exportacion = tab->addGroup(QStringLiteral("&Exportación"), 3434);
    exportacion->setCentred(true);
    // One row per export button. The texts are plain literals decoded when the button is made:
    // caption and description as UTF-8, since the descriptions contain accents, and the file name
    // as Latin-1.
    struct Salida
    {
        int id;
        const char *caption;
        const char *fichero;
        const char *descripcion;
        char tecla; // the key tip Alt shows
    };
    static const Salida salidas[] = {
        { 3601, "Word", "word.png",
          "Abre el informe en formato Word con el procesador de textos del sistema, para poder "
          "editarlo de una forma más sencilla.",
          'W' },
        { 3602, "PDF", "PDF.png", "Abre el informe en PDF con el lector de PDF del sistema.", 'A' },
        { 3603, "Correo", "MAIL.png",
          "Abre el programa de correo electrónico del sistema con el informe en PDF como archivo "
          "adjunto, para mandarlo por correo electrónico.",
          'R' },
        { 3604, "Imprimir", "PRINT.png", "Imprime el informe.", 'M' },
        { 3605, "Guardar", "save.png",
          "Permite guardar el informe en diversos formatos: Word, PDF, RTF, HTML o texto.", 'G' },
    };
    for (const Salida &salida : salidas) {
        Control *boton
            = exportacion->addControl(ControlKind::Button, salida.id, QString::fromUtf8(salida.caption));
        // The picture is filed under the button's own command id, so no setIconId call is needed,
        // unlike the system button, whose icon id is set by hand. The file name goes through
        // rutaImagen and must therefore be a bare name.
        kit.icons().loadPicture(cinta::rutaImagen(carpetas, QString::fromLatin1(salida.fichero)), salida.id);
        boton->setWidth(64);
        boton->setHeight(64);
        boton->setBeginGroup(true);
        boton->setEnabled(true);
        boton->setDescription(QString::fromUtf8(salida.descripcion));
        boton->setKeyboardTip(QString(QLatin1Char(salida.tecla)));
        // Word alone gets a 48 by 48 icon inside its 64 by 64 button; the other four keep the
        // default icon size.
        if (salida.id == 3601)
            boton->setIconSize(QSize(48, 48));
    }

    // The brand picture, in a last group without caption.
    ribbon::RibbonGroup *marca = tab->addGroup(QString(), 3434);
    // The group id 3434 is also that of "&Exportación", so the id does not tell the two groups
    // apart.
    marca->setCentred(true);
    // 360100 serves both as the control's id and as the key of its picture, which is what links
    // the two.
    Control *imagen = kit.createControl(ControlKind::Bitmap, 360100);
    imagen->setBeginGroup(true);
    imagen->setWidth(150);
    kit.icons().loadPicture(cinta::rutaImagen(carpetas, QStringLiteral("vorenta.png")), 360100);
    marca->addControl(imagen);
}

void Corvane_AnalisisFRM::CrearBarraEstado()
{
    ribbon::CommandBars &kit = *CommandBars();
    ribbon::StatusBar *barra = kit.statusBar();
    // The kit supplies the bar; the window keeps the pointer so that StatusBar() can hand it out.
    m_statusBar = barra;
    barra->show();

    ribbon::StatusPane *pagina = barra->addPane(220);
    // Starting figures. The page count is in both the text and the value ("1 de 1"), so an update
    // has to set the two of them.
    pagina->setText(QStringLiteral("Página: 1 de 1"));
    pagina->setCaption(QStringLiteral("&Número de página"));
    pagina->setValue(QStringLiteral("1 de 1"));
    pagina->setButton(true);
    pagina->setPadding(QMargins(8, 0, 8, 0));

    // An empty pane without borders that takes up the spare width, pushing the zoom pane and the
    // slider to the right edge. It has id 0 because nothing needs to look it up.
    ribbon::StatusPane *hueco = barra->addPane(0);
    hueco->setStretch(true);
    hueco->setBorders(false);
    hueco->setBeginGroup(true);

    ribbon::StatusPane *zoom = barra->addPane(228);
    zoom->setText(QStringLiteral("100%"));
    zoom->setButton(true);
    zoom->setTooltip(QString());
    zoom->setCaption(QStringLiteral("&Zoom"));
    zoom->setBeginGroup(false);
    zoom->setPadding(QMargins(8, 0, 8, 0));

    ribbon::StatusPane *deslizador = barra->addSliderPane(229);
    deslizador->setWidth(130);
    // The range puts 100 exactly in the middle, so the slider starts centred, in agreement with
    // the "100%" pane and with m_factorZoom below.
    deslizador->setRange(0, 200);
    deslizador->setPosition(100);
    deslizador->setCaption(QStringLiteral("&Control deslizante del zoom"));
    deslizador->setBeginGroup(false);
    deslizador->setTooltip(QStringLiteral("Zoom"));
    deslizador->setEndTooltips(QStringLiteral("Alejar"), QStringLiteral("Acercar"));

    m_factorZoom = 100;
    barra->setCustomizable(true);
    // The new bar takes height from the window, so the layout is worked out at once; PrepararCinta
    // does it again after loading the style.
    kit.recalcLayout();
}

void Corvane_AnalisisFRM::CrearMenusContextuales()
{
    ribbon::CommandBars &kit = *CommandBars();
    ribbon::CommandBar *menu = kit.addContextMenu(400, QStringLiteral("Context Menu"));
    // The accelerator is T here, while the ribbon's caption has it on C: in this menu C belongs to
    // "Copiar", and the three entries answer to T, C and P.
    menu->addControl(ControlKind::Button, IdCortar, QStringLiteral("Cor&tar"));
    menu->addControl(ControlKind::Button, IdCopiar, QStringLiteral("&Copiar"));
    menu->addControl(ControlKind::Button, IdPegar, QStringLiteral("&Pegar"));

    ribbon::CommandBar *mini = kit.addMiniBar(QStringLiteral("MiniBar"));
    // These are new combo boxes with the same ids as those of the ribbon, so they share its
    // commands and its gallery lists. The lists were filled by CrearCinta, which is why nothing is
    // added to them here.
    cajaFuente(kit, mini->addControl(ControlKind::ComboBox, IdFuente, QStringLiteral("Tipo de letra")), 64);
    cajaTamano(kit, mini->addControl(ControlKind::ComboBox, IdTamano, QStringLiteral("Tamaño de fuente")));
    // No captions: each button is recognised by the icon filed under its id. These are bold,
    // italic and the left, centre and right alignments.
    for (int id : { 7608, 7610, 32803, 32804, 32805 })
        mini->addControl(ControlKind::Button, id, QString());
    // 114 is the font box's 64 plus the size box's 50, so the two fit side by side; change it
    // along with either width.
    mini->setWidth(114);
}

} // namespace report
