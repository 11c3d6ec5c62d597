// The report window's ribbon right after the set-up of a finished report:
// the layout of the tab (identifiers, captions, kinds, order) against its
// table, the boxes and the font list, the clipboard buttons' first state,
// the status bar's panes, the context menu and the mini bar, the icons read
// from the data root and the system button's from the installation.
#include "common/memoryreportvariables.h"
#include "common/messagerecorder.h"
#include "common/nodisponible.h"
#include "common/tests/support/widgetsmain.h"
#include "report/atributoseditor.h"
#include "report/editortexto.h"
#include "report/ribbon/ribbon.h"
#include "report/widgets/corvane_analisisfrm.h"
#include "report/widgets/tests/support/mundoinforme.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidgetAction>
#include <QtTest>

using report::Corvane_AnalisisFRM;
using ribbon::ControlKind;

namespace {

// The build's data-root files copied into the scratch data root, with the
// system button's picture in the installation, unless left out.
void instalarImagenes(const QStringList &sinCopiar = {})
{
    // Source and target both hang on state set earlier: the environment names the build, the
    // current program context the scratch folders. So this is called after PREPARAR and before the
    // window is made.
    const common::OMiPrograma &p = common::ProgramContext::current().programa();
    const QString built = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation/");
    const QString plantilla = built + QStringLiteral("raizdatos");
    QDirIterator it(plantilla, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString desde = it.next();
        // Only the bare file name is compared, so a name in sinCopiar leaves that file out in
        // whatever subfolder it lies.
        if (sinCopiar.contains(QFileInfo(desde).fileName()))
            continue;
        // The path below the template is kept: raizdatos/a/b.png goes to a/b.png under the data
        // root.
        const QString hasta = p.VennickData_Path + u'/' + QDir(plantilla).relativeFilePath(desde);
        // QFile::copy makes no folders, so the target's folder has to exist first.
        QDir().mkpath(QFileInfo(hasta).absolutePath());
        QFile::copy(desde, hasta);
    }
    // The gear lies outside raizdatos, so the walk above never meets it; it is copied on its own,
    // under the program's LocalPath.
    if (!sinCopiar.contains(QStringLiteral("shiny-gear.png"))) {
        QDir().mkpath(p.LocalPath + QStringLiteral("/datoslocales/res"));
        QFile::copy(built + QStringLiteral("datoslocales/res/shiny-gear.png"),
                    p.LocalPath + QStringLiteral("/datoslocales/res/shiny-gear.png"));
    }
}

// Adds ready-made report windows to the shared fixture. The windows take their inputs from this
// object, so it has to outlive them: the tests declare it first, through PREPARAR, and the window
// after it.
class Entorno : public informetest::MundoInforme
{
public:
    // A one-page report, finished unless asked.
    Corvane_AnalisisFRM *informe(bool terminar = true)
    {
        // The caller owns the window returned. The title is set before the merge is finished, and
        // tabAndGroupsAsLaidOut expects to find it in the ribbon's caption.
        auto *w = new Corvane_AnalisisFRM(entradas());
        w->setWindowTitle(QStringLiteral("Informe de prueba"));
        w->show();
        w->Texto().setSelectedText(QStringLiteral("Un informe de una página."));
        // Without this step the window stays as it is during a merge, with no ribbon, status bar
        // or context menus, which noRibbonBeforeTheMergeEnds checks.
        if (terminar)
            w->Combinar_Finalizado(false);
        return w;
    }

    // The finished report shown `ancho` px wide (0: as it opens), active, its
    // ribbon as wide; null when it does not come so.
    std::unique_ptr<Corvane_AnalisisFRM> mostrado(int ancho)
    {
        // Owned from the start, so the null return below also destroys the window.
        std::unique_ptr<Corvane_AnalisisFRM> w(informe());
        if (ancho)
            w->resize(ancho, 700);
        w->show();
        w->activateWindow();
        // The ribbon takes its new width from the event loop some time after resize, so both
        // conditions are waited for. A caller has to test the result for null before using it.
        if (!QTest::qWaitForWindowActive(w.get())
            || !QTest::qWaitFor([&] { return w->CommandBars()->ribbonWidget()->width() == w->width(); }))
            return nullptr;
        // Runs what the last layout left queued, so a test sees the groups in their settled form.
        QCoreApplication::processEvents();
        return w;
    }
};

// A macro and not a function, because a failed QVERIFY has to return from the test itself and
// because `e` must live in the test's scope. Locals die in reverse order, so a window declared
// after it is destroyed before `e`.
#define PREPARAR(e)                                                                                          \
    VENNICK_OPEN_TEST_DATABASE(t);                                                                           \
    Entorno e;                                                                                               \
    QVERIFY(e.preparar(std::move(t)))

// "id kind caption" of each control of a group, in order.
QStringList controles(const ribbon::RibbonGroup *g)
{
    // A kind missing from this table reads as an empty name, so a control of an unexpected kind
    // shows up as a difference in the compared lists.
    static const QHash<ControlKind, QString> nombres {
        { ControlKind::Button, QStringLiteral("button") },
        { ControlKind::SplitButtonPopup, QStringLiteral("split") },
        { ControlKind::ComboBox, QStringLiteral("combo") },
        { ControlKind::PopupColor, QStringLiteral("color") },
        { ControlKind::Bitmap, QStringLiteral("picture") },
    };
    QStringList out;
    // The two-argument arg() fills both places at once, so a percent sign in a caption is not
    // taken for a place marker. trimmed() drops the space an empty caption leaves: the highlight
    // colour reads "2806 color".
    for (const ribbon::Control *c : g->controls())
        out << QStringLiteral("%1 %2 %3").arg(c->id()).arg(nombres.value(c->kind()), c->caption()).trimmed();
    return out;
}

// Finds the drawn buttons by the ribbonId property the ribbon puts on its widgets. Hidden buttons
// are returned too, and a button without the property reads as 0, so 0 is no useful id here. The
// list is empty when nothing matches; callers taking first() need the control to be drawn.
QList<QToolButton *> botones(QWidget *raiz, int id)
{
    QList<QToolButton *> out;
    for (QToolButton *b : raiz->findChildren<QToolButton *>())
        if (b->property("ribbonId").toInt() == id)
            out << b;
    return out;
}

// The ribbon's tip shown for `control` as the pointer rests on it: its
// title and description labels, none when no tip shows. No control: the
// tip showing now, if any.
std::pair<QLabel *, QLabel *> consejoMostrado(QWidget *control)
{
    if (control) {
        // The help event is sent straight to the widget, so the tip does not depend on a real
        // pointer or on the hover delay. It carries the centre in both local and global
        // coordinates.
        const QPoint en = control->rect().center();
        QHelpEvent ayuda(QEvent::ToolTip, en, control->mapToGlobal(en));
        QCoreApplication::sendEvent(control, &ayuda);
    }
    // The tip is a top-level window of its own, not a child of the ribbon. One that exists but is
    // hidden does not count.
    for (QWidget *v : QApplication::topLevelWidgets())
        if (v->objectName() == u"ribbonTooltip" && v->isVisible())
            return { v->findChild<QLabel *>(QStringLiteral("ribbonTooltipTitle")),
                     v->findChild<QLabel *>(QStringLiteral("ribbonTooltipDescription")) };
    // A pair of null pointers: callers test the title before reading either label.
    return {};
}

} // namespace

// Each test builds its own database, scratch folders and window, so none depends on what another
// left behind. The slots ending in _data supply the rows with which Qt Test repeats the slot of
// the same name. Most tests look at the ribbon twice: as the model that ribbonBar() gives and as
// the widgets drawn from it under ribbonWidget().
class TestCintaInforme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noRibbonBeforeTheMergeEnds();
    void tabAndGroupsAsLaidOut();
    void firstStateOfBoxesAndButtons();
    void fontListHoldsEveryFamilyOnce();
    void statusBarPanes();
    void contextMenuAndMiniBar();
    void exportButtons();
    void outputsReachedByKeyTips_data();
    void outputsReachedByKeyTips();
    void everyTipShowsAndAnswers_data();
    void everyTipShowsAndAnswers();
    void coloursChosenByKeys_data();
    void coloursChosenByKeys();
    void ctrlSSavesTheReport_data();
    void ctrlSSavesTheReport();
    void tooltipsReadAsText_data();
    void tooltipsReadAsText();
    void iconsComeFromTheirFolders();
    void missingPicturesLeaveControlsWithoutImage();
    void everyCommandReachableFrom800_data();
    void everyCommandReachableFrom800();
};

void TestCintaInforme::noRibbonBeforeTheMergeEnds()
{
    PREPARAR(e);
    instalarImagenes();
    // Left unfinished, the state before the merge ends; MostrarTexto is called too, to show that
    // displaying the text does not bring the ribbon.
    QPointer<Corvane_AnalisisFRM> w = e.informe(false);
    w->MostrarTexto(0);
    QVERIFY(!w->StatusBar());
    QVERIFY(!w->CommandBars()->ribbonBar());
    QCOMPARE(w->CommandBars()->contextMenuCount(), 0);
    // 3605 is "Guardar", so no key is bound to saving while the report is still unfinished.
    QVERIFY(w->CommandBars()->keyBindings(3605).isEmpty());
    delete w;
}

void TestCintaInforme::tabAndGroupsAsLaidOut()
{
    PREPARAR(e);
    instalarImagenes();
    std::unique_ptr<Corvane_AnalisisFRM> w(e.informe());
    ribbon::RibbonBar *barra = w->CommandBars()->ribbonBar();
    QVERIFY(barra);
    QCOMPARE(barra->name(), QStringLiteral("The Ribbon"));
    // The other tests rely on this single tab when they take tabs().first().
    QCOMPARE(barra->tabs().size(), 1);
    const ribbon::RibbonTab *tab = barra->tabs().first();
    QCOMPARE(tab->caption(), QStringLiteral("&Principal"));
    QCOMPARE(tab->id(), 5004);

    struct Grupo
    {
        int id;
        QString caption;
        QStringList controles;
    };
    // The order counts: groups are compared by position. The last two share the identifier 3434,
    // so position is all that tells the export group from the picture's.
    const QList<Grupo> esperado {
        { 5001,
          QStringLiteral("&Opciones de Copia"),
          { QStringLiteral("4001 split &Pegar"), QStringLiteral("4004 button &Cortar"),
            QStringLiteral("4003 button &Copiar") } },
        { 5002,
          QStringLiteral("&Tipos de letra"),
          { QStringLiteral("7618 combo Tipo de letra"), QStringLiteral("7619 combo Tamaño de Fuente"),
            QStringLiteral("2792 button Aumentar Fuente"), QStringLiteral("2793 button Disminuir Fuente"),
            QStringLiteral("2794 button Borrar el Formato"), QStringLiteral("7608 button &Negrita"),
            QStringLiteral("7610 button &Cursiva"), QStringLiteral("7611 button &Subrayado"),
            QStringLiteral("7621 button Subíndice"), QStringLiteral("7622 button Superíndice"),
            QStringLiteral("2806 color"), QStringLiteral("7623 color") } },
        { 5000,
          QStringLiteral("&Párrafo"),
          { QStringLiteral("32777 button Viñetas"), QStringLiteral("2796 button Numeración"),
            QStringLiteral("2798 button Disminuir Sangría"), QStringLiteral("2799 button Aumentar Sangría"),
            QStringLiteral("2802 button Marcas Ocultas"), QStringLiteral("32803 button &Izquierda"),
            QStringLiteral("32804 button &Centrado"), QStringLiteral("32805 button &Derecha"),
            QStringLiteral("2801 button &Justificado") } },
        { 3434,
          QStringLiteral("&Exportación"),
          { QStringLiteral("3601 button Word"), QStringLiteral("3602 button PDF"),
            QStringLiteral("3603 button Correo"), QStringLiteral("3604 button Imprimir"),
            QStringLiteral("3605 button Guardar") } },
        { 3434, QString(), { QStringLiteral("360100 picture") } },
    };
    // Checked first, so that at(i) below stays within both lists.
    QCOMPARE(tab->groups().size(), esperado.size());
    for (int i = 0; i < esperado.size(); ++i) {
        const ribbon::RibbonGroup *g = tab->groups().at(i);
        QCOMPARE(g->id(), esperado.at(i).id);
        QCOMPARE(g->caption(), esperado.at(i).caption);
        QCOMPARE(controles(g), esperado.at(i).controles);
    }

    // Cluster starts, tips and the colour popups' tooltips and popups.
    QStringList inicios;
    // Walks all groups in order and keeps the controls that start a cluster. In the font group
    // that means breaks at 7608 and 7621; in the export group every button starts its own.
    for (const ribbon::RibbonGroup *g : tab->groups())
        for (const ribbon::Control *c : g->controls())
            if (c->beginGroup())
                inicios << QString::number(c->id());
    QCOMPARE(inicios,
             QStringList({ QStringLiteral("7608"), QStringLiteral("7621"), QStringLiteral("32803"),
                           QStringLiteral("3601"), QStringLiteral("3602"), QStringLiteral("3603"),
                           QStringLiteral("3604"), QStringLiteral("3605"), QStringLiteral("360100") }));
    QCOMPARE(barra->findControl(4001)->keyboardTip(), QStringLiteral("V"));
    QCOMPARE(barra->findControl(4004)->keyboardTip(), QStringLiteral("X"));
    // The kind is given because the identifier alone is not unique: the drop-down galleries and
    // colour selectors use the same number as the control that opens them.
    QCOMPARE(barra->findControl(ControlKind::ComboBox, 7618)->keyboardTip(), QStringLiteral("FF"));
    QCOMPARE(barra->findControl(ControlKind::ComboBox, 7619)->keyboardTip(), QStringLiteral("FS"));
    for (const auto &[id, tooltip] : { std::pair { 2806, QStringLiteral("Colores de Resalte") },
                                       std::pair { 7623, QStringLiteral("Colores de Texto") } }) {
        const ribbon::Control *color = barra->findControl(ControlKind::PopupColor, id);
        QCOMPARE(color->tooltipText(), tooltip);
        QCOMPARE(color->displayStyle(), ribbon::DisplayStyle::IconOnly);
        const ribbon::CommandBar *popup = color->popupBar();
        QCOMPARE(popup->name(), QStringLiteral("Color Popup"));
        QCOMPARE(popup->kind(), ribbon::BarKind::PopupToolbar);
        QCOMPARE(popup->controls().size(), 2);
        // "Auto" has the identifier 0, which everyTipShowsAndAnswers later looks for among the
        // executed commands.
        QCOMPARE(popup->controls().at(0)->id(), 0);
        QCOMPARE(popup->controls().at(0)->caption(), QStringLiteral("Auto"));
        QCOMPARE(popup->controls().at(0)->width(), 148);
        QCOMPARE(popup->controls().at(1)->kind(), ControlKind::ColorSelector);
        QCOMPARE(popup->controls().at(1)->id(), id);
    }
    // The split button's popup shares its identifier.
    QCOMPARE(barra->findControl(4001)->popupBar()->controls().first()->id(), 4001);

    // The system button and its menu.
    const ribbon::Control *sistema = barra->systemButton();
    // Stops the test here if there is no system button, before the pointer is used below.
    QVERIFY(sistema);
    QCOMPARE(sistema->iconId(), 1200);
    QCOMPARE(sistema->popupBar()->iconSize(), QSize(32, 32));
    QCOMPARE(sistema->popupBar()->controls().size(), 1);
    QCOMPARE(sistema->popupBar()->controls().first()->id(), 1233);
    QCOMPARE(sistema->popupBar()->controls().first()->caption(), QStringLiteral("Cerrar"));

    // The six bindings; Ctrl+S is "Guardar"'s.
    for (const auto &[id, tecla] :
         { std::pair { 4008, Qt::Key_N }, std::pair { 4009, Qt::Key_O }, std::pair { 3605, Qt::Key_S },
           std::pair { 4004, Qt::Key_X }, std::pair { 4003, Qt::Key_C }, std::pair { 4001, Qt::Key_V } })
        QCOMPARE(w->CommandBars()->keyBindings(id),
                 QList<int>({ (Qt::ControlModifier | tecla).toCombined() }));
    QVERIFY(w->CommandBars()->keyboardTips());
    // The caption line carries the window's title.
    QVERIFY(barra->showCaption());
    QCOMPARE(barra->captionText(), QStringLiteral("Informe de prueba"));
}

void TestCintaInforme::firstStateOfBoxesAndButtons()
{
    PREPARAR(e);
    instalarImagenes();
    std::unique_ptr<Corvane_AnalisisFRM> w(e.informe());
    ribbon::RibbonBar *barra = w->CommandBars()->ribbonBar();
    // Cut starts disabled and Copy enabled. The pair is read here from the model and further down
    // from the drawn buttons, since a state could be right in one and not carried to the other.
    QVERIFY(!barra->findControl(4004)->enabled());
    QVERIFY(barra->findControl(4003)->enabled());
    QCOMPARE(barra->findControl(ControlKind::ComboBox, 7618)->text(), QStringLiteral("Tahoma"));
    QCOMPARE(barra->findControl(ControlKind::ComboBox, 7619)->text(), QStringLiteral("10"));
    // As drawn.
    QWidget *cinta = w->CommandBars()->ribbonWidget();
    QVERIFY(cinta && cinta->isVisible());
    QVERIFY(!botones(cinta, 4004).first()->isEnabled());
    QVERIFY(botones(cinta, 4003).first()->isEnabled());
    QStringList cajas;
    // Boxes that are not visible are skipped, so the list holds just the font and size boxes in
    // view, in that order.
    for (QComboBox *c : cinta->findChildren<QComboBox *>())
        if (c->isVisible())
            cajas << c->currentText();
    QCOMPARE(cajas, QStringList({ QStringLiteral("Tahoma"), QStringLiteral("10") }));

    // The size list.
    const ribbon::GalleryItems *tamanos = w->CommandBars()->galleryItems(7619);
    QStringList lista;
    // Pairs each identifier with its caption: in this list the identifier is the size itself.
    for (const auto &item : tamanos->items())
        lista << QString::number(item.id) + u'=' + item.caption;
    QCOMPARE(lista.join(u' '),
             QStringLiteral("8=8 9=9 10=10 11=11 12=12 14=14 16=16 18=18 20=20 22=22 24=24 "
                            "26=26 28=28 36=36 48=48 72=72"));
    // With sixteen sizes of 17 px each the whole list takes 272 px, the gallery height expected
    // below. A size added to the list changes that height as well.
    QCOMPARE(tamanos->itemHeight(), 17);
    // The gallery shares 7619 with the size box, so it is looked up by kind.
    const ribbon::Control *galeria = barra->findControl(ControlKind::Gallery, 7619);
    QCOMPARE(QSize(galeria->width(), galeria->height()), QSize(42, 272));
    QVERIFY(!galeria->resizeWidth() && galeria->resizeHeight());
}

void TestCintaInforme::fontListHoldsEveryFamilyOnce()
{
    PREPARAR(e);
    instalarImagenes();
    std::unique_ptr<Corvane_AnalisisFRM> w(e.informe());
    // The expected layout: a heading at 0, two recent fonts at 1 and 2, a second heading at 3, and
    // every installed family from 4 on.
    const ribbon::GalleryItems *fuentes = w->CommandBars()->galleryItems(7618);
    QCOMPARE(fuentes->itemHeight(), 26);
    const QList<ribbon::GalleryItems::Item> &items = fuentes->items();
    // Guards the fixed positions 0 to 3 read next.
    QVERIFY(items.size() >= 4);
    QVERIFY(items.at(0).label);
    QCOMPARE(items.at(0).caption, QStringLiteral("Fuentes usadas recientemente"));
    QCOMPARE(items.at(1).caption, QStringLiteral("Arial"));
    QCOMPARE(items.at(2).caption, QStringLiteral("Tahoma"));
    QVERIFY(items.at(3).label);
    QCOMPARE(items.at(3).caption, QStringLiteral("Todas las fuentes"));
    QStringList todas;
    for (qsizetype i = 4; i < items.size(); ++i) {
        QVERIFY(!items.at(i).label);
        // Identifiers run from 1 over the full list: position 4 has 1, position 5 has 2. The
        // headings and recent fonts do not shift them.
        QCOMPARE(items.at(i).id, int(i - 3));
        todas << items.at(i).caption;
    }
    // Compared with Qt's own list, order included, so a family missing, added or moved fails.
    QCOMPARE(todas, QFontDatabase::families());
    // A set drops repeats, so equal sizes mean no family comes twice. Arial and Tahoma among the
    // recent fonts do not count, as todas starts after them.
    QCOMPARE(QSet<QString>(todas.begin(), todas.end()).size(), todas.size());
    // The mini bar's box shows the same collection.
    ribbon::CommandBar *mini = w->CommandBars()->contextMenu(2);
    // A comparison of pointers, not of contents: both boxes must use the very same collection, so
    // that a change to it shows in both.
    QCOMPARE(mini->findControl(ControlKind::ComboBox, 7618)->popupBar()->controls().first()->items(),
             fuentes);
}

void TestCintaInforme::statusBarPanes()
{
    PREPARAR(e);
    instalarImagenes();
    std::unique_ptr<Corvane_AnalisisFRM> w(e.informe());
    ribbon::StatusBar *sb = w->StatusBar();
    QVERIFY(sb && sb->isVisible());
    // From left to right: the page number, a stretching pane that takes the free width, the zoom
    // as text and the zoom slider.
    QCOMPARE(sb->panes().size(), 4);
    QCOMPARE(sb->pane(0)->id(), 220);
    QCOMPARE(sb->pane(0)->text(), QStringLiteral("Página: 1 de 1"));
    QCOMPARE(sb->pane(1)->id(), 0);
    QVERIFY(sb->pane(1)->stretch());
    QCOMPARE(sb->findPane(228)->text(), QStringLiteral("100%"));
    const ribbon::StatusPane *zoom = sb->findPane(229);
    QVERIFY(zoom->isSlider());
    // The slider works in per cent: 100 lies midway between 0 and 200 and has to agree with the
    // "100%" pane and with factorZoom().
    QCOMPARE(zoom->position(), 100);
    QCOMPARE(zoom->minimum(), 0);
    QCOMPARE(zoom->maximum(), 200);
    QCOMPARE(zoom->width(), 130);
    QCOMPARE(zoom->tooltipDecrease(), QStringLiteral("Alejar"));
    QCOMPARE(zoom->tooltipIncrease(), QStringLiteral("Acercar"));
    QCOMPARE(w->factorZoom(), 100);
    // The menu is made for the caller, who has to delete it.
    std::unique_ptr<QMenu> menu(sb->customizeMenu());
    QStringList nombres;
    // An entry's text may go on after a tab; only the part before it is compared.
    for (QAction *a : menu->actions())
        nombres << a->text().section(u'\t', 0, 0);
    // Three entries for four panes: the stretching one is not offered for hiding.
    QCOMPARE(nombres,
             QStringList({ QStringLiteral("&Número de página"), QStringLiteral("&Zoom"),
                           QStringLiteral("&Control deslizante del zoom") }));
    // The editor lies between the ribbon and the status bar.
    QWidget *picClient = w->findChild<QWidget *>(QStringLiteral("picClient"));
    // The layout is done in the event loop, so the first comparison waits for it; by the second
    // one it has settled.
    QTRY_VERIFY(picClient->geometry().top() > w->CommandBars()->ribbonWidget()->geometry().bottom());
    QVERIFY(picClient->geometry().bottom() < sb->geometry().top());
}

void TestCintaInforme::contextMenuAndMiniBar()
{
    PREPARAR(e);
    instalarImagenes();
    std::unique_ptr<Corvane_AnalisisFRM> w(e.informe());
    ribbon::CommandBars *kit = w->CommandBars();
    // Context menus are counted from 1: 1 is the text's menu, 2 the mini bar.
    QCOMPARE(kit->contextMenuCount(), 2);
    const ribbon::CommandBar *menu = kit->contextMenu(1);
    QCOMPARE(menu->id(), 400);
    QCOMPARE(menu->name(), QStringLiteral("Context Menu"));
    QStringList items;
    for (const ribbon::Control *c : menu->controls())
        items << QString::number(c->id()) + u' ' + c->caption();
    QCOMPARE(items,
             QStringList({ QStringLiteral("4004 Cor&tar"), QStringLiteral("4003 &Copiar"),
                           QStringLiteral("4001 &Pegar") }));
    const ribbon::CommandBar *mini = kit->contextMenu(2);
    QCOMPARE(mini->name(), QStringLiteral("MiniBar"));
    QCOMPARE(mini->kind(), ribbon::BarKind::MiniBar);
    // The bar is as wide as its two boxes together: 64 + 50 = 114.
    QCOMPARE(mini->width(), 114);
    QStringList barra;
    // Nothing is trimmed here, so a button with no caption leaves two spaces, as in "7608  0". The
    // 0 is the width of a control that was given none.
    for (const ribbon::Control *c : mini->controls())
        barra << QStringLiteral("%1 %2 %3").arg(c->id()).arg(c->caption()).arg(c->width());
    QCOMPARE(
        barra,
        QStringList({ QStringLiteral("7618 Tipo de letra 64"), QStringLiteral("7619 Tamaño de fuente 50"),
                      QStringLiteral("7608  0"), QStringLiteral("7610  0"), QStringLiteral("32803  0"),
                      QStringLiteral("32804  0"), QStringLiteral("32805  0") }));
    // No keyboard tips on the mini bar's boxes; no text colour there.
    QVERIFY(mini->findControl(7618)->keyboardTip().isEmpty());
    QVERIFY(!mini->findControl(7623));

    // Shown: the context menu with the mini bar above it.
    kit->showContextMenu(1, w->mapToGlobal(QPoint(200, 300)), true);
    // The last argument asks for the mini bar along with the menu. The menu's window is waited
    // for; the bar has to be there by then.
    QTRY_VERIFY(kit->contextMenuWidget() && kit->contextMenuWidget()->isVisible());
    QVERIFY(kit->miniBarWidget() && kit->miniBarWidget()->isVisible());
    // Both are compared by their own geometry: the bar must end at or above the line where the
    // menu starts.
    QVERIFY(kit->miniBarWidget()->geometry().bottom() <= kit->contextMenuWidget()->geometry().top());
    // Hiding keeps the bar's widget alive, so the pointer can still be asked afterwards.
    kit->hidePopups();
    QVERIFY(!kit->miniBarWidget()->isVisible());
}

void TestCintaInforme::exportButtons()
{
    PREPARAR(e);
    instalarImagenes();
    std::unique_ptr<Corvane_AnalisisFRM> w(e.informe());
    ribbon::RibbonBar *barra = w->CommandBars()->ribbonBar();
    for (int id : { 3601, 3602, 3603, 3604, 3605 }) {
        const ribbon::Control *c = barra->findControl(id);
        QCOMPARE(QSize(c->width(), c->height()), QSize(64, 64));
        QVERIFY(c->enabled());
        QVERIFY(!c->description().isEmpty());
        // Only Word sets an icon size of its own; the others return QSize(), the invalid size that
        // means none was set.
        QCOMPARE(c->iconSize(), id == 3601 ? QSize(48, 48) : QSize());
    }
    QCOMPARE(barra->findControl(3604)->description(), QStringLiteral("Imprime el informe."));
    QCOMPARE(barra->findControl(3602)->description(),
             QStringLiteral("Abre el informe en PDF con el lector de PDF del sistema."));
    QCOMPARE(barra->findControl(360100)->width(), 150);
    // The tooltip: title and description, within its width.
    const auto [titulo, descripcion] = consejoMostrado(botones(w->CommandBars()->ribbonWidget(), 3604).first());
    // The title is null when no tip showed, so it is tested before either label is read.
    QVERIFY(titulo);
    QCOMPARE(titulo->text(), QStringLiteral("Imprimir"));
    QVERIFY(titulo->font().bold());
    QCOMPARE(descripcion->text(), QStringLiteral("Imprime el informe."));
    // The description has to wrap within 176 px and not widen the tip.
    QVERIFY(descripcion->width() <= 176);
}

void TestCintaInforme::outputsReachedByKeyTips_data()
{
    QTest::addColumn<QString>("foco"); // empty: where the window puts it
    QTest::addColumn<int>("ancho"); // 0: as it opens
    QTest::newRow("al abrir") << QString() << 0;
    QTest::newRow("en el texto") << QStringLiteral("Texto") << 0;
    QTest::newRow("en la regla") << QStringLiteral("TXRuler1") << 0;
    // Narrow, "Exportación" folds into its drop-down button: its letters still run.
    QTest::newRow("cinta estrecha, en el texto") << QStringLiteral("Texto") << 560;
}

// Alt shows the key tips, its letter runs the output command: the report is
// saved or printed without the mouse, wherever the focus is in the window;
// every output button has its letter.
void TestCintaInforme::outputsReachedByKeyTips()
{
    QFETCH(QString, foco);
    QFETCH(int, ancho);
    PREPARAR(e);
    instalarImagenes();
    std::unique_ptr<Corvane_AnalisisFRM> w(e.informe());
    // With 0 the window keeps the width it opens with.
    if (ancho)
        w->resize(ancho, 700);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    // Qt reports a focus widget only while a window of the application is active, so activation is
    // waited for before the focus is touched.
    QTRY_VERIFY(w->isActiveWindow());
    ribbon::CommandBars *kit = w->CommandBars();
    QList<int> ejecutados;
    // With a direct connection the identifier is noted while the key is being handled, so it is in
    // the list when keyClick returns.
    connect(kit, &ribbon::CommandBars::executed, w.get(), [&](ribbon::Control *c) { ejecutados << c->id(); },
            Qt::DirectConnection);
    if (!foco.isEmpty()) {
        auto *destino = w->findChild<QWidget *>(foco);
        QVERIFY(destino);
        destino->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), destino);
    }
    // When nothing has the focus the keys go to the window itself, which can happen in the row
    // that leaves the focus where the window puts it.
    QWidget *enfocado = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
    // Saving and printing ask through their dialogs (answered as cancelled
    // here); the other outputs would start outside programs.
    for (const auto &[id, letra] : { std::pair { 3605, Qt::Key_G }, std::pair { 3604, Qt::Key_M } }) {
        // Emptied for each letter, so the command run by the previous one cannot pass for this
        // one's.
        ejecutados.clear();
        // Alt pressed and released with no other key between is what brings up the tips.
        QTest::keyPress(enfocado, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(enfocado, Qt::Key_Alt);
        QVERIFY(kit->keyboardTipsShown());
        QTest::keyClick(enfocado, letra);
        // Running a command also takes the tips away; the next turn starts again from a hidden
        // state.
        QVERIFY(!kit->keyboardTipsShown());
        QVERIFY2(ejecutados.contains(id), qPrintable(QString::number(id)));
    }
    // Each output's letter is its own: no other key tip of the ribbon starts with it.
    QTest::keyPress(enfocado, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(enfocado, Qt::Key_Alt);
    QVERIFY(kit->keyboardTipsShown());
    QStringList letras;
    // The tips are labels laid over the ribbon and found by object name. The cast holds as long as
    // only labels bear that name.
    for (QWidget *l : kit->ribbonWidget()->findChildren<QWidget *>(QStringLiteral("ribbonKeyTip")))
        letras << static_cast<QLabel *>(l)->text();
    kit->hideKeyboardTips();
    for (int id : { 3601, 3602, 3603, 3604, 3605 }) {
        const QString tip = kit->ribbonBar()->findControl(id)->keyboardTip();
        QVERIFY(!tip.isEmpty());
        // In the narrow row the export group is folded, so its buttons' letters must not be on the
        // ribbon itself. At full width each letter must begin exactly one tip: with "G" and "GA"
        // both shown, the count for "G" would be 2.
        if (ancho)
            QVERIFY2(!letras.contains(tip), qPrintable(letras.join(u' '))); // folded: no tip shows
        else
            QCOMPARE(letras.filter(QRegularExpression(QStringLiteral("^") + tip)).size(), 1);
    }
}

void TestCintaInforme::everyTipShowsAndAnswers_data()
{
    QTest::addColumn<int>("ancho");
    QTest::newRow("560 px, groups folded") << 560;
    QTest::newRow("800 px") << 800;
    QTest::newRow("1400 px") << 1400;
}

// After Alt the tab and every command of the ribbon show a letter of their
// own, none the beginning of another; a command of a group folded into its
// button is reached by the group's letter, which opens its menu with the
// commands' letters. Each letter typed answers: its command runs, its box
// takes the focus, its popup opens with the letters of its entries. Word,
// PDF and Correo start outside programs: their letters are read, not typed.
void TestCintaInforme::everyTipShowsAndAnswers()
{
    QFETCH(int, ancho);
    PREPARAR(e);
    instalarImagenes();
    std::unique_ptr<Corvane_AnalisisFRM> w = e.mostrado(ancho);
    QVERIFY(w);
    ribbon::CommandBars *kit = w->CommandBars();
    QWidget *cinta = kit->ribbonWidget();
    QCOMPARE(cinta->width(), ancho);
    QList<int> ejecutados;
    connect(kit, &ribbon::CommandBars::executed, w.get(), [&](ribbon::Control *c) { ejecutados << c->id(); },
            Qt::DirectConnection);
    auto *texto = w->findChild<QWidget *>(QStringLiteral("Texto"));
    QVERIFY(texto);
    // Closes nested menus from the innermost out. The limit of four turns keeps a popup that will
    // not close from hanging the test.
    const auto cerrarMenus = [] {
        for (int i = 0; i < 4 && QApplication::activePopupWidget(); ++i)
            QApplication::activePopupWidget()->close();
    };
    // The tips shown in `capa`, by their letters; the test fails on a letter twice.
    const auto letrasEn = [](QWidget *capa) {
        // Tip labels can outlast their showing, so hidden ones are left out.
        QStringList letras;
        for (QLabel *l : capa->findChildren<QLabel *>(QStringLiteral("ribbonKeyTip")))
            if (l->isVisible())
                letras << l->text();
        return letras;
    };
    // Returns the first clash, such as "F / FF", or an empty string. Entries are told apart by
    // address, not by text, so the same letters shown twice count as a clash too, since a string
    // starts with itself.
    const auto sinPrefijos = [](const QStringList &letras) -> QString {
        for (const QString &a : letras)
            for (const QString &b : letras)
                if (&a != &b && b.startsWith(a))
                    return a + QStringLiteral(" / ") + b;
        return QString();
    };
    // Brings the window to one known state before each try: no menus, window active, focus in the
    // text, two characters selected, tips shown. A wait that fails inside returns only from the
    // lambda, so callers check keyboardTipsShown() next.
    const auto alt = [&] {
        cerrarMenus();
        // The offscreen platform gives the activation back late after a popup.
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
        texto->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), texto);
        // A selection: the clipboard commands are enabled.
        w->Texto().setSelectionStart(0);
        w->Texto().setSelectionLength(2);
        // The ribbon reads the selection when refreshed; without this Cut would still be disabled
        // and its letter would run nothing.
        kit->refresh();
        QTest::keyPress(texto, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(texto, Qt::Key_Alt);
    };
    // The target is worked out again for each letter, because a letter may open a popup that has
    // to receive the ones after it.
    const auto teclear = [](const QString &letras) {
        for (const QChar l : letras) {
            QWidget *destino = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                                 : QApplication::focusWidget();
            QTest::keyClick(destino, l.toLatin1());
        }
    };

    alt();
    QVERIFY(kit->keyboardTipsShown());
    // Kept to compare with the tips after the tab's own letter is typed.
    const QStringList primeras = letrasEn(cinta);
    QVERIFY2(sinPrefijos(primeras).isEmpty(), qPrintable(sinPrefijos(primeras)));
    // The tab's letter keeps the tab's tips.
    QVERIFY2(primeras.contains(QStringLiteral("P")), qPrintable(primeras.join(u' ')));
    teclear(QStringLiteral("P"));
    QVERIFY(kit->keyboardTipsShown());
    // The tab is already in front, so its letter must leave the same tips in the same order.
    QCOMPARE(letrasEn(cinta), primeras);
    // The system button's letter opens its menu, "Cerrar" with its letter.
    teclear(QStringLiteral("Y"));
    auto *sistema = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(sistema);
    QCOMPARE(letrasEn(sistema), QStringList { QStringLiteral("C") });
    // Escape has to end the key tips as well as close the menu, as the two checks below ask.
    QTest::keyClick(sistema, Qt::Key_Escape);
    QTRY_VERIFY(!sistema->isVisible());
    QVERIFY(!kit->keyboardTipsShown());

    // Counts the commands reached through a folded group, not the groups.
    int plegados = 0;
    ribbon::RibbonBar *barra = kit->ribbonBar();
    for (const ribbon::RibbonGroup *g : barra->tabs().first()->groups()) {
        // A folded group's letters are "Z" and the letter marked in its caption: "&Exportación"
        // gives "ZE", "&Párrafo" gives "ZP". Without a mark indexOf is -1 and the first character
        // is used. An empty caption gives a bare "Z", but that group holds only the picture, which
        // is skipped.
        const QString letraGrupo = QStringLiteral("Z") + g->caption().mid(g->caption().indexOf(u'&') + 1, 1).toUpper();
        for (const ribbon::Control *c : g->controls()) {
            // A picture is no command, and a hidden control has no tip to show.
            if (c->kind() == ControlKind::Bitmap || !c->visible())
                continue;
            const QString nombre = QStringLiteral("%1 %2").arg(c->id()).arg(c->caption());
            const QString tip = c->keyboardTip();
            QVERIFY2(!tip.isEmpty(), qPrintable(nombre));
            // Repeated for each control, since the one before closed the tips and may have moved
            // the focus.
            alt();
            QVERIFY2(kit->keyboardTipsShown(), qPrintable(nombre));
            QString camino = tip;
            // The command's own letter is not on the ribbon, so its group should be folded and its
            // letter shown in its place.
            if (!letrasEn(cinta).contains(tip)) {
                // Folded: the group's letter opens its menu.
                QVERIFY2(letrasEn(cinta).contains(letraGrupo), qPrintable(nombre + u' ' + letrasEn(cinta).join(u' ')));
                teclear(letraGrupo);
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                QVERIFY2(menu && menu->objectName() == u"ribbonGroupMenu", qPrintable(nombre));
                // The menu is a set of tips of its own, so the rule against prefixes is checked
                // again inside it.
                const QStringList enMenu = letrasEn(menu);
                QVERIFY2(sinPrefijos(enMenu).isEmpty(), qPrintable(sinPrefijos(enMenu)));
                QVERIFY2(enMenu.contains(tip), qPrintable(nombre + u' ' + enMenu.join(u' ')));
                // Names the whole path in failure messages: "ZE" and then "M" for printing reads
                // "ZEM". Only the last part is still to be typed, as the menu is already open.
                camino = letraGrupo + tip;
                ++plegados;
            }
            // By now the letter has been seen on the ribbon or in the menu. The menus and tips are
            // closed without typing it.
            if (c->id() >= 3601 && c->id() <= 3603) {
                cerrarMenus();
                kit->hideKeyboardTips();
                continue;
            }
            // Emptied just before the letter, so only what the letter runs is looked at.
            ejecutados.clear();
            teclear(tip);
            if (c->kind() == ControlKind::PopupColor) {
                // Its menu opens with the letter of "Auto", which answers too.
                auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                QVERIFY2(popup, qPrintable(camino));
                QVERIFY2(letrasEn(popup).contains(QStringLiteral("A")), qPrintable(camino));
                teclear(QStringLiteral("A"));
                // 0 is the identifier of "Auto", the first entry of the colour popups.
                QVERIFY2(ejecutados.contains(0), qPrintable(camino));
                QVERIFY(!kit->keyboardTipsShown());
                continue;
            }
            QVERIFY2(!kit->keyboardTipsShown(), qPrintable(camino));
            if (c->kind() == ControlKind::ComboBox) {
                // The focus may sit in a part inside the box, such as its edit field, which has no
                // ribbonId. Climbing the parents finds the widget that has one.
                QWidget *foco = QApplication::focusWidget();
                while (foco && !foco->property("ribbonId").isValid())
                    foco = foco->parentWidget();
                QVERIFY2(foco && foco->property("ribbonId").toInt() == c->id(), qPrintable(camino));
            } else {
                // Anything else is a button or split button, whose letter has to run its own
                // command.
                QVERIFY2(ejecutados.contains(c->id()), qPrintable(camino));
            }
        }
    }
    cerrarMenus();
    // Wide enough, nothing folds; at 560 px something must, or the path through the group menus
    // would go untested. At 800 px either is accepted.
    if (ancho >= 1400)
        QCOMPARE(plegados, 0);
    else if (ancho <= 560)
        QVERIFY(plegados > 0);
}

void TestCintaInforme::coloursChosenByKeys_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QList<int>>("teclas");
    QTest::addColumn<QString>("elegido"); // empty: nothing changes
    // Down and Up undo each other, so the four steps to the right decide the colour. The same keys
    // serve both popups, which share their swatches.
    const QList<int> rojo { Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return };
    QTest::newRow("texto, flechas e Intro") << 7623 << rojo << QStringLiteral("#ed1c24");
    QTest::newRow("resalte, flechas e Intro") << 2806 << rojo << QStringLiteral("#ed1c24");
    // The row below, then the edges stop the arrows.
    QTest::newRow("texto, fila de abajo y bordes")
        << 7623 << QList<int> { Qt::Key_Down, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Space }
        << QStringLiteral("#c3c3c3");
    QTest::newRow("resalte, Fin y espacio") << 2806 << QList<int> { Qt::Key_End, Qt::Key_Left, Qt::Key_Space }
                                            << QStringLiteral("#7092be");
    // Home undoes End and goes back to the start, so the single step right gives the swatch beside
    // the first one.
    QTest::newRow("texto, Inicio") << 7623 << QList<int> { Qt::Key_End, Qt::Key_Home, Qt::Key_Right, Qt::Key_Enter }
                                   << QStringLiteral("#7f7f7f");
    // Esc after moving the frame: walking over swatches must not change the text by itself.
    QTest::newRow("texto, Esc") << 7623 << QList<int> { Qt::Key_Right, Qt::Key_Right, Qt::Key_Escape } << QString();
    // Up from the top row: "Auto", whose Enter changes no colour.
    QTest::newRow("texto, arriba a Auto") << 7623 << QList<int> { Qt::Key_Right, Qt::Key_Up, Qt::Key_Return }
                                          << QString();
    QTest::newRow("resalte, Esc") << 2806 << QList<int> { Qt::Key_Down, Qt::Key_Escape } << QString();
}

// A colour popup opened by its key tip: the arrows walk its swatches, shown
// framed and named, Enter or Space applies the one framed to the selection
// and closes the popup; Esc closes it with the text as it was and the
// keyboard back in the text.
void TestCintaInforme::coloursChosenByKeys()
{
    QFETCH(int, id);
    QFETCH(QList<int>, teclas);
    QFETCH(QString, elegido);
    PREPARAR(e);
    instalarImagenes();
    std::unique_ptr<Corvane_AnalisisFRM> w = e.mostrado(1400);
    QVERIFY(w);
    ribbon::CommandBars *kit = w->CommandBars();
    auto *texto = w->findChild<QWidget *>(QStringLiteral("Texto"));
    QVERIFY(texto);
    texto->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), texto);
    // The colour is applied to these two characters and read back from them.
    w->Texto().setSelectionStart(0);
    w->Texto().setSelectionLength(2);
    kit->refresh();
    // Builds the attributes anew at each call, so it reads the selection as it is at that moment:
    // the text colour for 7623, the highlight for 2806.
    const auto leer = [&] {
        report::AtributosEditor a(w->Texto());
        return id == 7623 ? a.colorTexto() : a.colorResalte();
    };
    const qint32 antes = leer();

    QTest::keyPress(texto, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(texto, Qt::Key_Alt);
    QVERIFY(kit->keyboardTipsShown());
    // The letters before the last may go to the ribbon and the rest to a popup, so the target is
    // looked up for each one.
    for (const QChar l : kit->ribbonBar()->findControl(id)->keyboardTip()) {
        QWidget *destino = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                             : QApplication::focusWidget();
        QTest::keyClick(destino, l.toLatin1());
    }
    // A guarded pointer, as the menu may be deleted once closed; it then reads as null, which the
    // wait after the loop accepts.
    QPointer<QMenu> popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(popup);
    const QList<QToolButton *> muestras = popup->findChildren<QToolButton *>(QStringLiteral("ribbonColorSwatch"));
    QCOMPARE(muestras.size(), 20);
    // Each swatch's style before any is framed, the base for telling which one is drawn
    // differently.
    QHash<QToolButton *, QString> sinMarco;
    for (QToolButton *m : muestras) {
        QVERIFY(!m->accessibleName().isEmpty());
        QCOMPARE(m->toolTip(), m->accessibleName());
        sinMarco.insert(m, m->styleSheet());
    }
    // The swatch marked by the ribbonCurrent property, or null when the keyboard is on none.
    const auto enMarco = [&]() -> QToolButton * {
        for (QToolButton *m : muestras)
            if (m->property("ribbonCurrent").toBool())
                return m;
        return nullptr;
    };
    // The popup opens with no swatch framed; the first arrow puts the frame on.
    QVERIFY(!enMarco());
    for (int tecla : teclas) {
        // The popup must still be open before each key, so a key that closes it can only be the
        // last of a row.
        QVERIFY2(popup && popup->isVisible(), qPrintable(QString::number(tecla, 16)));
        // Where a keyboard's keys go while the popup is open.
        QWidget *destino = popup->focusWidget() ? popup->focusWidget() : popup.data();
        QTest::keyClick(destino, Qt::Key(tecla));
        // These keys close the popup, and its swatches may be gone with it, so they are looked at
        // only after the moving keys.
        if (tecla != Qt::Key_Escape && tecla != Qt::Key_Return && tecla != Qt::Key_Enter && tecla != Qt::Key_Space) {
            QToolButton *ahora = enMarco();
            const bool enAuto = popup->activeAction() && popup->activeAction()->text() == u"Auto";
            // Exactly one of the two holds: a swatch is framed or "Auto" is the active entry,
            // never both and never neither.
            QVERIFY2(bool(ahora) != enAuto, qPrintable(QString::number(tecla, 16)));
            // The frame shows: the framed swatch is drawn otherwise, the others as they were.
            for (QToolButton *m : muestras)
                QCOMPARE(m->styleSheet() == sinMarco.value(m), m != ahora);
        }
    }
    QTRY_VERIFY(!popup || !popup->isVisible());
    QVERIFY(!QApplication::activePopupWidget());
    // A row without a colour expects the value read before the popup opened and the focus back in
    // the text.
    if (elegido.isEmpty()) {
        QCOMPARE(leer(), antes);
        QTRY_COMPARE(QApplication::focusWidget(), texto);
    } else {
        const QColor c(elegido);
        // The colour is stored with red in the lowest byte, the reverse of the written form:
        // #ed1c24 becomes 0x241ced, which is 2366701.
        QCOMPARE(leer(), qint32(c.red() | (c.green() << 8) | (c.blue() << 16)));
    }
    QVERIFY(!kit->keyboardTipsShown());
}

void TestCintaInforme::ctrlSSavesTheReport_data()
{
    QTest::addColumn<QString>("foco");
    QTest::addColumn<int>("ancho"); // 0: as it opens
    QTest::newRow("en el texto") << QStringLiteral("Texto") << 0;
    QTest::newRow("en la regla, 800 px") << QStringLiteral("TXRuler1") << 800;
}

// Ctrl+S is "Guardar": the save dialog asks where, and the report is written there.
void TestCintaInforme::ctrlSSavesTheReport()
{
    QFETCH(QString, foco);
    QFETCH(int, ancho);
    PREPARAR(e);
    instalarImagenes();
    std::unique_ptr<Corvane_AnalisisFRM> w = e.mostrado(ancho);
    QVERIFY(w);
    auto *destino = w->findChild<QWidget *>(foco);
    QVERIFY(destino);
    destino->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), destino);
    // The folder and the PDF in it are removed when the test ends.
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("informe.pdf"));
    // Drops the messages of the set-up, so those checked below come from saving alone.
    e.mensajes().clear();
    // The answer is queued before the key, because the save dialog asks for the name while the
    // command runs.
    e.mensajes().queueFileName(fichero);
    QTest::keyClick(destino, Qt::Key_S, Qt::ControlModifier);
    // A file that does not exist has size 0 as well, so this waits for one that is both there and
    // not empty.
    QTRY_VERIFY2(QFileInfo(fichero).size() > 0, qPrintable(e.mensajes().texts().join(u'|')));
    // Saving must not have answered that the function is not available.
    for (const QString &t : e.mensajes().texts())
        QVERIFY2(!t.contains(common::TextoNoDisponible), qPrintable(t));
}

void TestCintaInforme::tooltipsReadAsText_data()
{
    QTest::addColumn<int>("ancho");
    QTest::newRow("800 px") << 800;
    QTest::newRow("1400 px") << 1400;
}

// Hovering any shown control of the ribbon shows its title and its
// description as text, whatever the width (the programs make every label
// plain text, Qt's tip label too, so markup would show raw).
void TestCintaInforme::tooltipsReadAsText()
{
    QFETCH(int, ancho);
    PREPARAR(e);
    instalarImagenes();
    std::unique_ptr<Corvane_AnalisisFRM> w = e.mostrado(ancho);
    QVERIFY(w);
    QWidget *cinta = w->CommandBars()->ribbonWidget();
    QCOMPARE(cinta->width(), ancho);
    int vistos = 0;
    for (QWidget *c : cinta->findChildren<QWidget *>()) {
        // Leaves buttons and boxes in view that belong to the ribbon; their inner parts and other
        // widgets have no tip of their own.
        if (!c->isVisible() || !c->property("ribbonId").isValid()
            || (!qobject_cast<QToolButton *>(c) && !qobject_cast<QComboBox *>(c)))
            continue;
        // A folded group's button carries the group's identifier, which is no control's, so the
        // lookup gives null and the button is passed over.
        const ribbon::Control *control = w->CommandBars()->ribbonBar()->findControl(c->property("ribbonId").toInt());
        if (!control)
            continue;
        const auto [titulo, descripcion] = consejoMostrado(c);
        const QString nombre = QString::number(control->id());
        // The title is the tooltip text or, without one, the caption less its mnemonic mark:
        // "&Cortar" reads "Cortar".
        QString esperado = control->tooltipText().isEmpty() ? control->caption() : control->tooltipText();
        esperado.remove(u'&');
        // With neither a title nor a description the ribbon must show no tip at all, not an empty
        // one.
        if (esperado.isEmpty() && control->description().isEmpty()) {
            QVERIFY2(!titulo, qPrintable(nombre)); // nothing to tell
            continue;
        }
        QVERIFY2(titulo, qPrintable(nombre));
        QCOMPARE(titulo->text(), esperado);
        QCOMPARE(descripcion->text(), control->description());
        for (QLabel *l : { titulo, descripcion }) {
            QVERIFY2(!l->text().contains(u'<'), qPrintable(nombre + u' ' + l->text()));
            QCOMPARE(l->textFormat(), Qt::PlainText);
        }
        QVERIFY(descripcion->width() <= 176);
        ++vistos;
        // Leaving the control takes the tip away.
        QEvent salida(QEvent::Leave);
        QCoreApplication::sendEvent(c, &salida);
        QTRY_VERIFY(!consejoMostrado(nullptr).first);
    }
    // A loop that skipped every widget would pass unnoticed, so at least one tip has to have been
    // read.
    QVERIFY(vistos > 0);
}

// Every ribbon control but the two boxes shows an image; the data root's
// pictures and the installation's gear.
void TestCintaInforme::iconsComeFromTheirFolders()
{
    PREPARAR(e);
    instalarImagenes();
    std::unique_ptr<Corvane_AnalisisFRM> w(e.informe());
    ribbon::CommandBars *kit = w->CommandBars();
    const ribbon::RibbonTab *tab = kit->ribbonBar()->tabs().first();
    for (const ribbon::RibbonGroup *g : tab->groups())
        for (const ribbon::Control *c : g->controls())
            if (c->kind() != ControlKind::ComboBox)
                QVERIFY2(kit->icons().contains(c->iconId()), qPrintable(QString::number(c->id())));
    // 1200 is the system button's picture and 1233 that of "Cerrar" in its menu; neither belongs
    // to a group, so the loop above does not reach them.
    QVERIFY(kit->icons().contains(1200));
    QVERIFY(kit->icons().contains(1233));
    // 4001 at three sizes from three strips: 16 (twice) and 32.
    QCOMPARE(kit->icons().sizes(4001), QList<QSize>({ QSize(16, 16), QSize(32, 32) }));
    QWidget *cinta = kit->ribbonWidget();
    // A sample of drawn buttons from different groups: a picture held in the icon store has still
    // to reach the widget.
    for (int id : { 4001, 7608, 32777, 3601, 3605 })
        QVERIFY2(!botones(cinta, id).first()->icon().isNull(), qPrintable(QString::number(id)));
    QVERIFY(!cinta->findChild<QLabel *>(QStringLiteral("ribbonPicture"))->pixmap().isNull());
    // The theme is read from the data root.
    QVERIFY(kit->styleSheet().contains(QStringLiteral("#ribbonBar")));
}

void TestCintaInforme::missingPicturesLeaveControlsWithoutImage()
{
    PREPARAR(e);
    // One file for each kind of loss: a single button's picture, the strip behind the font
    // buttons, the system button's gear and the theme.
    instalarImagenes({ QStringLiteral("word.png"), QStringLiteral("GroupFont.bmp"),
                       QStringLiteral("shiny-gear.png"), QStringLiteral("Office2007White.qss") });
    std::unique_ptr<Corvane_AnalisisFRM> w(e.informe());
    ribbon::CommandBars *kit = w->CommandBars();
    QVERIFY(!kit->icons().contains(3601));
    QVERIFY(!kit->icons().contains(7608));
    QVERIFY(!kit->icons().contains(1200));
    QWidget *cinta = kit->ribbonWidget();
    QToolButton *word = botones(cinta, 3601).first();
    QVERIFY(word->icon().isNull());
    // Without its picture the button still says what it does.
    QCOMPARE(word->text(), QStringLiteral("Word"));
    QVERIFY(botones(cinta, 7608).first()->icon().isNull());
    // The rest of the ribbon is complete, and nothing was said.
    QVERIFY(!botones(cinta, 3602).first()->icon().isNull());
    QVERIFY(w->StatusBar());
    QCOMPARE(kit->contextMenuCount(), 2);
    // No theme file means an empty style sheet, and the ribbon is built all the same.
    QVERIFY(kit->styleSheet().isEmpty());
    // Missing files are passed over in silence: the user gets no message about them.
    QVERIFY2(e.mensajes().texts().isEmpty(), qPrintable(e.mensajes().texts().join(u'|')));
}

void TestCintaInforme::everyCommandReachableFrom800_data()
{
    // The width the window is given first, or 0 to go straight to `ancho`.
    QTest::addColumn<int>("antes");
    QTest::addColumn<int>("ancho");
    QTest::newRow("800 px") << 0 << 800;
    QTest::newRow("950 px") << 0 << 950;
    QTest::newRow("1400 px") << 0 << 1400;
    // The narrower forms are made when first needed: they keep their place.
    QTest::newRow("800 px, then 1400 px") << 800 << 1400;
    QTest::newRow("1400 px, then 800 px") << 1400 << 800;
    // The row carries only the first and last widths; the 1400 px between them is added in the
    // test itself, which knows this row by its 950 px after an earlier width.
    QTest::newRow("800, 1400, then 950 px") << 800 << 950;
}

// However narrow the window, down to 800 px: the groups stay inside the
// ribbon, none over another, every command of the tab is a shown button or
// box or an entry of a shown group button's menu, no caption is cut and the
// font box shows its whole name; wide enough, every group as designed.
void TestCintaInforme::everyCommandReachableFrom800()
{
    QFETCH(int, antes);
    QFETCH(int, ancho);
    PREPARAR(e);
    instalarImagenes();
    std::unique_ptr<Corvane_AnalisisFRM> w(e.informe());
    if (antes > 0) {
        w->resize(antes, 700);
        // The ribbon must really have been laid out at this width before the next resize, or the
        // groups would never take the form being tested.
        QTRY_COMPARE(w->CommandBars()->ribbonWidget()->width(), antes);
        if (ancho == 950) {
            w->resize(1400, 700);
            QTRY_COMPARE(w->CommandBars()->ribbonWidget()->width(), 1400);
        }
    }
    w->resize(ancho, 700);
    QTRY_COMPARE(w->width(), ancho);
    QWidget *cinta = w->CommandBars()->ribbonWidget();
    QTRY_COMPARE(cinta->width(), ancho);
    QCoreApplication::processEvents();
    // Groups and their parts have different parents, so their rectangles are brought to the
    // ribbon's coordinates before being compared.
    const auto enCinta = [&](const QWidget *x) {
        return QRect(x->mapTo(cinta, QPoint(0, 0)), x->size());
    };
    QList<QRect> formas;
    QList<std::pair<int, int>> grupoEnX; // the shown forms' groups, by where they start
    QSet<int> alcanzables;
    int botonesDeGrupo = 0;
    // A group is drawn in one of two forms: "ribbonGroup" with its controls, or
    // "ribbonGroupButton" folded into a menu. Hidden forms are ignored.
    for (QWidget *forma : cinta->findChildren<QWidget *>()) {
        const QString nombre = forma->objectName();
        if ((nombre != u"ribbonGroup" && nombre != u"ribbonGroupButton") || !forma->isVisible())
            continue;
        const QRect r = enCinta(forma);
        // QRect::right() is the last pixel inside, so it must be below the width: at 800 px, at
        // most 799.
        QVERIFY2(r.right() < cinta->width(), qPrintable(forma->property("ribbonId").toString()));
        // Each form is compared with those found before it, which covers every pair once.
        for (const QRect &otra : std::as_const(formas))
            QVERIFY(!otra.intersects(r));
        formas << r;
        grupoEnX.append({ r.left(), forma->property("ribbonId").toInt() });
        if (nombre == u"ribbonGroupButton") {
            ++botonesDeGrupo;
            auto *menu = static_cast<QToolButton *>(forma)->menu();
            QVERIFY(menu);
            // Commands carry their identifier on the action; a box sits in a widget action, and
            // its identifier is on the widget inside.
            for (QAction *a : menu->actions()) {
                if (a->property("ribbonId").isValid())
                    alcanzables << a->property("ribbonId").toInt();
                else if (auto *caja = qobject_cast<QWidgetAction *>(a))
                    alcanzables << caja->defaultWidget()->property("ribbonId").toInt();
            }
            continue;
        }
        for (QWidget *c : forma->findChildren<QWidget *>()) {
            if (!c->isVisible() || !c->property("ribbonId").isValid())
                continue;
            alcanzables << c->property("ribbonId").toInt();
            // A button that shows text must be given the width it asks for, with one pixel of
            // tolerance. Buttons with only an icon have no caption to cut.
            if (auto *b = qobject_cast<QToolButton *>(c); b && b->toolButtonStyle() != Qt::ToolButtonIconOnly)
                QVERIFY2(b->sizeHint().width() <= b->width() + 1, qPrintable(b->text()));
            if (auto *caja = qobject_cast<QComboBox *>(c)) {
                // The style is asked for the edit field alone, since the box's full width includes
                // its arrow and frame. editable is set by hand because initFrom copies only the
                // general widget state.
                QStyleOptionComboBox opcion;
                opcion.initFrom(caja);
                opcion.editable = caja->isEditable();
                const QRect campo = caja->style()->subControlRect(QStyle::CC_ComboBox, &opcion,
                                                                  QStyle::SC_ComboBoxEditField, caja);
                QVERIFY2(caja->fontMetrics().horizontalAdvance(caja->currentText()) <= campo.width(),
                         qPrintable(caja->currentText()));
            }
        }
    }
    ribbon::RibbonBar *barra = w->CommandBars()->ribbonBar();
    // At most one form a group (a logo may go), in the groups' order from the left.
    std::sort(grupoEnX.begin(), grupoEnX.end());
    // The identifiers in designed order, 3434 twice at the end.
    QList<int> disenados;
    for (const ribbon::RibbonGroup *g : barra->tabs().first()->groups())
        disenados << g->id();
    qsizetype anterior = -1;
    for (const auto &[x, id] : std::as_const(grupoEnX)) {
        // Two groups may share an identifier: the next one after the last.
        const qsizetype orden = disenados.indexOf(id, anterior + 1);
        QVERIFY2(orden >= 0, qPrintable(QStringLiteral("group %1 at %2").arg(id).arg(x)));
        anterior = orden;
    }
    for (const ribbon::RibbonGroup *g : barra->tabs().first()->groups()) {
        for (const ribbon::Control *c : g->controls()) {
            if (c->kind() == ControlKind::Bitmap || !c->visible())
                continue;
            // alcanzables joins what is in view with what the folded menus hold, so a command lost
            // from both fails here by name.
            QVERIFY2(alcanzables.contains(c->id()),
                     qPrintable(QStringLiteral("%1 %2 in %3").arg(c->id()).arg(c->caption(), g->caption())));
        }
    }
    // Only the widest case demands that nothing is folded; in between, the ribbon is free to
    // choose which groups to fold.
    if (ancho >= 1400)
        QCOMPARE(botonesDeGrupo, 0);
}

// Supplies the program's main for this test class. The .moc included after it holds the
// meta-object code Q_OBJECT needs for a class declared in a .cpp.
VENNICK_TEST_WIDGETS_MAIN(TestCintaInforme)
#include "tst_cintainforme.moc"
