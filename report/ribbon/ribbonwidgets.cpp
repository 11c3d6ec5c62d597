/*
 * Draws the ribbon model as Qt widgets and turns what the user does into calls of the kit's
 * execute(). RibbonWidget::rebuild() lays out the title row and the first tab's groups;
 * ajustarGrupos() then picks for each group the form that fits the width, built on demand by
 * forma(). ControlButton and ControlCombo each mirror one control: its changed() runs their
 * sync(), and a click or choice goes back through the kit. BarWidget sets the same two widgets in
 * a small two-row bar. The controls' tips share one window and one event filter.
 */
#include "report/ribbon/ribbonwidgets_p.h"

#include "report/ribbon/commandbar.h"
#include "report/ribbon/control.h"
#include "report/ribbon/gallery.h"
#include "report/ribbon/iconstore.h"
#include "report/ribbon/ribbonbar.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QColorDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <functional>

namespace ribbon {

// Packs the colour as 0x00BBGGRR, red in the lowest byte, and drops alpha. For #ff7f27 that is 255
// + 32512 + 2555904 = 2588671, or 0x277FFF.
qint32 bgr(const QColor &color)
{
    return qint32(color.red() | (color.green() << 8) | (color.blue() << 16));
}

QString TextoConsejo::plano() const
{
    // With one part empty the other stands alone, without a stray line break.
    if (titulo.isEmpty() || descripcion.isEmpty())
        return titulo + descripcion;
    return titulo + QLatin1Char('\n') + descripcion;
}

TextoConsejo tooltipFor(const CommandBars &kit, const Control *control)
{
    const TooltipStyle estilo = kit.tooltipStyle();
    QString titulo = control->tooltipText();
    // A control without a tip text of its own shows its caption. Access-key marks then go from
    // either text; every ampersand is removed, a doubled one included.
    if (titulo.isEmpty())
        titulo = control->caption();
    titulo.remove(QLatin1Char('&'));
    TextoConsejo consejo;
    if (estilo.showTitle)
        consejo.titulo = titulo;
    if (estilo.showDescription)
        consejo.descripcion = control->description();
    // The width left for text inside both margins: a maximum of 200 with a margin of 4 gives 192.
    // mostrar() wraps the description to it.
    consejo.ancho = estilo.maxWidth - 2 * estilo.margin;
    return consejo;
}

namespace {

constexpr int kConsejoVisibleMs = 10000;
// The dynamic property that carries a widget's tip from mostrarConsejoPropio() to FiltroConsejo;
// its presence also tells that the filter is already installed.
constexpr const char *kConsejoPropiedad = "ribbonConsejo";

// The one tip window: a title and a description label, plain text.
class VentanaConsejo : public QFrame
{
public:
    VentanaConsejo()
        : QFrame(nullptr, Qt::ToolTip | Qt::BypassGraphicsProxyWidget)
    {
        setObjectName(QStringLiteral("ribbonTooltip"));
        // Closing destroys the window, so the pointer in ventanaConsejo() goes back to null and
        // the next tip builds a new one.
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameShape(QFrame::Box);
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        setAutoFillBackground(true);
        auto *columna = new QVBoxLayout(this);
        m_titulo = new QLabel(this);
        m_titulo->setObjectName(QStringLiteral("ribbonTooltipTitle"));
        m_descripcion = new QLabel(this);
        m_descripcion->setObjectName(QStringLiteral("ribbonTooltipDescription"));
        for (QLabel *l : { m_titulo, m_descripcion }) {
            // Plain text keeps a caption or description that contains < from being read as markup.
            l->setTextFormat(Qt::PlainText);
            l->setForegroundRole(QPalette::ToolTipText);
            columna->addWidget(l);
        }
        QFont negrita = m_titulo->font();
        negrita.setBold(true);
        m_titulo->setFont(negrita);
        m_descripcion->setWordWrap(true);
        // mostrar() starts the timer again for each tip, so one that replaces another after 8
        // seconds still gets its full 10.
        m_reloj.setSingleShot(true);
        QObject::connect(&m_reloj, &QTimer::timeout, this, &QWidget::close);
    }

    void mostrar(const TextoConsejo &consejo, const QPoint &donde)
    {
        const int margen = 2;
        layout()->setContentsMargins(margen + 2, margen, margen + 2, margen);
        layout()->setSpacing(margen);
        m_titulo->setText(consejo.titulo);
        // An empty part is hidden so that it takes neither a line nor spacing in the layout.
        m_titulo->setVisible(!consejo.titulo.isEmpty());
        m_descripcion->setText(consejo.descripcion);
        m_descripcion->setVisible(!consejo.descripcion.isEmpty());
        // The description wraps within the style's width; a short one keeps its own.
        const int ancho = qMax(40, consejo.ancho);
        // Measured as a single line: with 192 allowed, a text of 90 pixels gets a label of 92, and
        // one of 500 gets 192 and wraps.
        const int natural = m_descripcion->fontMetrics().horizontalAdvance(consejo.descripcion);
        m_descripcion->setFixedWidth(qMin(ancho, natural + 2));
        // The size must be settled here, since the placing below reads width() and height().
        adjustSize();
        QPoint p = donde + QPoint(2, 16);
        // The window goes below the pointer by default; if it would cross the right edge it slides
        // left, and if it would cross the bottom it moves above the pointer. With no screen at
        // that point the position stays as computed.
        if (const QScreen *pantalla = QGuiApplication::screenAt(donde)) {
            const QRect zona = pantalla->availableGeometry();
            if (p.x() + width() > zona.right())
                p.setX(zona.right() - width());
            if (p.y() + height() > zona.bottom())
                p.setY(donde.y() - height() - 4);
        }
        move(p);
        show();
        raise();
        m_reloj.start(kConsejoVisibleMs);
    }

private:
    QLabel *m_titulo;
    QLabel *m_descripcion;
    QTimer m_reloj;
};

QPointer<VentanaConsejo> &ventanaConsejo()
{
    // A QPointer, since the window deletes itself on closing; it is returned by reference so that
    // the filter can assign a new window.
    static QPointer<VentanaConsejo> ventana;
    return ventana;
}

void ocultarConsejo()
{
    if (VentanaConsejo *v = ventanaConsejo())
        v->close();
}

// One filter object serves the widgets given to mostrarConsejoPropio(). It keeps no state per
// widget: the tip is read from the widget's property at each event.
class FiltroConsejo : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        switch (evento->type()) {
        case QEvent::ToolTip: {
            // The cast relies on mostrarConsejoPropio() installing this filter on widgets only.
            auto *widget = static_cast<QWidget *>(objeto);
            const auto consejo = widget->property(kConsejoPropiedad).value<TextoConsejo>();
            // A widget whose tip is empty also takes down a tip still showing from another widget.
            if (consejo.isEmpty()) {
                ocultarConsejo();
                return true;
            }
            if (!ventanaConsejo())
                ventanaConsejo() = new VentanaConsejo;
            ventanaConsejo()->mostrar(consejo, static_cast<QHelpEvent *>(evento)->globalPos());
            // True stops the event here, so that QWidget does not show its own tip from toolTip()
            // as well.
            return true;
        }
        // What ends the hover or starts an action takes the tip down. The event itself still
        // reaches the widget, since false is returned.
        case QEvent::Leave:
        case QEvent::Hide:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::FocusOut:
            ocultarConsejo();
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void mostrarConsejoPropio(QWidget *widget, const TextoConsejo &consejo)
{
    // The filter is a child of the application object and is deleted with it; the QPointer then
    // reads null, and a later application object gets a fresh filter.
    static QPointer<FiltroConsejo> filtro;
    if (!filtro)
        filtro = new FiltroConsejo(qApp);
    // The widgets call this at each sync(), so the filter is installed on the first call only. The
    // test has to come before setProperty(), which makes the property valid from then on, even for
    // an empty tip.
    if (!widget->property(kConsejoPropiedad).isValid())
        widget->installEventFilter(filtro);
    widget->setProperty(kConsejoPropiedad, QVariant::fromValue(consejo));
    // The plain form stays readable through toolTip(), while the filter shows the two-part window.
    widget->setToolTip(consejo.plano());
}

void marcarAccion(QAction *accion, Control *control)
{
    // Stored as QObject * and cast back in controlDeAccion(). The property holds a bare pointer,
    // so the control has to outlive the action.
    accion->setProperty("ribbonControl", QVariant::fromValue<QObject *>(control));
}

Control *controlDeAccion(const QAction *accion)
{
    // An action that was not marked yields an invalid variant, then a null object, and so null
    // here.
    return qobject_cast<Control *>(accion->property("ribbonControl").value<QObject *>());
}

QIcon iconFor(CommandBars &kit, const Control *control, const QSize &size)
{
    // A null icon is the sign of a missing image: ControlButton::sync() falls back to the caption
    // on it, and botonDeGrupo() goes on to the next control.
    const QPixmap p = kit.icons().pixmap(control->iconId(), size);
    return p.isNull() ? QIcon() : QIcon(p);
}

namespace {

// The swatches of a colour popup, ten to a row. Clicked, or walked by the
// arrow keys of the open popup (the swatch in hand framed) and chosen by
// Enter or Space; Up from the top row gives the keys back to the entry
// above. Esc goes on to the popup, which closes.
class RejillaColores : public QWidget
{
public:
    // The swatches take no focus and the keys arrive at the open menu, so the grid watches the
    // menu through an event filter and keeps its own current index. Mouse and keyboard both end in
    // the elegir callback.
    RejillaColores(QMenu *menu, QWidgetAction *accion, std::function<void(const QColor &)> elegir)
        : QWidget(menu)
        , m_menu(menu)
        , m_accion(accion)
        , m_elegir(std::move(elegir))
    {
        auto *g = new QGridLayout(this);
        g->setSpacing(2);
        g->setContentsMargins(4, 4, 4, 4);
        static const char *const colores[] = {
            "#000000", "#7f7f7f", "#880015", "#ed1c24", "#ff7f27", "#fff200", "#22b14c",
            "#00a2e8", "#3f48cc", "#a349a4", "#ffffff", "#c3c3c3", "#b97a57", "#ffaec9",
            "#ffc90e", "#efe4b0", "#b5e61d", "#99d9ea", "#7092be", "#c8bfe7",
        };
        for (const char *nombre : colores) {
            const QColor color(QString::fromLatin1(nombre));
            auto *b = new QToolButton(this);
            b->setObjectName(QStringLiteral("ribbonColorSwatch"));
            b->setFocusPolicy(Qt::NoFocus);
            b->setFixedSize(14, 14);
            b->setToolTip(color.name());
            b->setAccessibleName(color.name());
            connect(b, &QToolButton::clicked, this, [this, color] { m_elegir(color); });
            // The count before appending is this swatch's index: the eleventh, index 10, lands in
            // row 1, column 0.
            g->addWidget(b, int(m_muestras.size()) / kColumnas, int(m_muestras.size()) % kColumnas);
            m_muestras.append({ b, color });
            // Only after the append, because pintar() reads the swatch back from the list.
            pintar(int(m_muestras.size()) - 1);
        }
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the menu's key presses matter. Returning true below keeps QMenu from acting on the
        // key; returning false lets it move among its entries as usual.
        if (watched != m_menu || event->type() != QEvent::KeyPress)
            return QWidget::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int n = int(m_muestras.size());
        const int ultima = n - 1;
        // The pointer took another entry: the frame goes with it.
        if (m_actual >= 0 && m_menu->activeAction() != m_accion)
            mover(-1);
        // No swatch in hand: an arrow, Home or End enters the grid when no entry is active or the
        // grid's own entry is; Down alone also enters from the entry listed just before it. With
        // entries A and grid, and A active, Down goes to swatch 0 while Left is left to the menu.
        if (m_actual < 0) {
            // Down from the entry just above, or any arrow with no entry in hand.
            const QList<QAction *> acciones = m_menu->actions();
            const int propia = int(acciones.indexOf(m_accion));
            QAction *activa = m_menu->activeAction();
            const bool encima = activa && propia > 0 && acciones.at(propia - 1) == activa;
            if (!activa || activa == m_accion || (encima && key == Qt::Key_Down)) {
                if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down
                    || key == Qt::Key_Home) {
                    mover(0);
                    return true;
                }
                if (key == Qt::Key_End) {
                    mover(ultima);
                    return true;
                }
            }
            return false;
        }
        const int columna = m_actual % kColumnas;
        switch (key) {
        case Qt::Key_Left:
            // Left and Right stop at the ends of a row: from index 10, Left stays on 10 instead of
            // going up to 9.
            mover(columna > 0 ? m_actual - 1 : m_actual);
            return true;
        case Qt::Key_Right:
            mover(columna < kColumnas - 1 && m_actual < ultima ? m_actual + 1 : m_actual);
            return true;
        case Qt::Key_Down:
            // With 20 swatches, Down from 4 goes to 14, and from 14 it stays, as 24 is past the
            // last index, 19.
            mover(m_actual + kColumnas <= ultima ? m_actual + kColumnas : m_actual);
            return true;
        case Qt::Key_Up:
            if (m_actual >= kColumnas) {
                mover(m_actual - kColumnas);
                return true;
            }
            // The top row: the entry above, if any, as the popup's own Up.
            mover(-1);
            // The grid's entry is made active before the menu handles the key, so that the menu's
            // own Up starts from here.
            m_menu->setActiveAction(m_accion);
            return false;
        case Qt::Key_Home:
            mover(0);
            return true;
        case Qt::Key_End:
            mover(ultima);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: {
            // Copied out before the callback, which closes the menu and runs the control, so that
            // the colour does not depend on the grid's list meanwhile.
            const QColor color = m_muestras.at(m_actual).color;
            m_elegir(color);
            return true;
        }
        default:
            return false;
        }
    }

private:
    static constexpr int kColumnas = 10;
    struct Muestra
    {
        QToolButton *boton;
        QColor color;
    };

    void mover(int i)
    {
        // m_actual changes before either swatch is painted, because pintar() compares against it
        // to decide which one gets the ring.
        const int antes = m_actual;
        m_actual = i;
        if (antes >= 0)
            pintar(antes);
        // Making the grid's entry active also keeps the frame in place: at the next key
        // eventFilter() drops it if another entry is active.
        if (i >= 0) {
            // The popup's own entries lose the highlight while a swatch has it.
            m_menu->setActiveAction(m_accion);
            pintar(i);
        }
    }

    // The swatch in hand ringed in black with a light gap, plain on any colour.
    void pintar(int i)
    {
        const Muestra &m = m_muestras.at(i);
        const bool enMano = i == m_actual;
        m.boton->setProperty("ribbonCurrent", enMano);
        m.boton->setStyleSheet(
            QStringLiteral("background:%1;").arg(m.color.name())
            + (enMano ? QStringLiteral("background-clip:content;border:2px solid #000000;padding:1px;")
                      : QStringLiteral("border:1px solid #a0a0a0;")));
    }

    QMenu *m_menu;
    QWidgetAction *m_accion;
    std::function<void(const QColor &)> m_elegir;
    QList<Muestra> m_muestras;
    // Index of the swatch in hand, or -1 for none.
    int m_actual = -1;
};

} // namespace

// The popup bar is taken once, here, so one given to the control later gets no menu on this
// button; its entries, however, are read anew each time the menu opens.
ControlButton::ControlButton(CommandBars &kit, Control *control, bool large, QWidget *parent, bool iconOnly)
    : QToolButton(parent)
    , m_kit(kit)
    , m_control(control)
    , m_large(large)
    , m_iconOnly(iconOnly)
{
    setAutoRaise(true);
    setProperty("ribbonId", control->id());
    setFocusPolicy(Qt::NoFocus);
    connect(control, &Control::changed, this, &ControlButton::sync);
    connect(this, &QToolButton::clicked, this, [this] {
        // Kinds whose click merely opens the menu run nothing. A split button does run its
        // control, its arrow part being what opens the menu.
        if (m_control->kind() != ControlKind::Popup && m_control->kind() != ControlKind::PopupColor)
            m_kit.execute(m_control);
    });
    if (CommandBar *popup = control->popupBar()) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("ribbonPopup"));
        connect(menu, &QMenu::aboutToShow, this, [this, menu, popup] {
            // Filling at opening time picks up the current captions, icons and enabled flags.
            // clear() first deletes the entries of the last opening, and a colour grid goes with
            // the action that owns it.
            menu->clear();
            for (Control *c : popup->controls()) {
                if (c->kind() == ControlKind::ColorSelector) {
                    auto *accion = new QWidgetAction(menu);
                    // A choice closes the menu, then stores the colour as a BGR number, then runs
                    // the control. The colour must be stored before execute(), so that whatever
                    // handles the command finds it in the control.
                    auto *rejilla = new RejillaColores(menu, accion, [this, c, menu](const QColor &color) {
                        menu->close();
                        c->setColor(bgr(color));
                        m_kit.execute(c);
                    });
                    accion->setDefaultWidget(rejilla);
                    menu->addAction(accion);
                    continue;
                }
                QAction *a = menu->addAction(iconFor(m_kit, c, popup->iconSize()), c->caption());
                a->setEnabled(c->enabled());
                marcarAccion(a, c);
                connect(a, &QAction::triggered, this, [this, c] { m_kit.execute(c); });
            }
            if (!popup->iconSize().isEmpty())
                menu->setStyleSheet(QStringLiteral("QMenu::icon { width: %1px; height: %2px; }")
                                        .arg(popup->iconSize().width())
                                        .arg(popup->iconSize().height()));
        });
        setMenu(menu);
        // In split mode the arrow opens the menu and the rest of the button clicks; in the other
        // mode a press anywhere opens it.
        setPopupMode(control->kind() == ControlKind::SplitButtonPopup ? QToolButton::MenuButtonPopup
                                                                      : QToolButton::InstantPopup);
    }
    sync();
}

// Copies the control's state to the button, once from the constructor and again at each changed().
void ControlButton::sync()
{
    const Control *c = m_control;
    QString texto = c->caption();
    const bool soloIcono = c->displayStyle() == DisplayStyle::IconOnly || texto.isEmpty() || m_iconOnly;
    QSize icono = c->iconSize();
    // Without a size of its own, a large button gets 32 by 32 and a small one 16 by 16.
    if (icono.isEmpty())
        icono = m_large ? QSize(32, 32) : QSize(16, 16);
    setIconSize(icono);
    setIcon(iconFor(m_kit, c, icono));
    setText(texto);
    // The order of the tests settles conflicts: caption only wins over the rest, and icon only
    // counts just when an image was found. An icon-only control whose image is missing thus falls
    // through to the styles that show text.
    if (c->displayStyle() == DisplayStyle::CaptionOnly)
        setToolButtonStyle(Qt::ToolButtonTextOnly);
    else if (soloIcono && !icon().isNull())
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    else if (m_large)
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    else
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    mostrarConsejoPropio(this, tooltipFor(m_kit, c));
    setEnabled(c->enabled());
    // Checkable comes first, since a button that is not checkable ignores setChecked(). Once it
    // has been checked the button stays checkable and can go on to show the unchecked state.
    setCheckable(c->checked() || isCheckable());
    setChecked(c->checked());
    setVisible(c->visible());
    // Icons only, a button is as wide as its icon.
    if (c->width() > 0 && !m_iconOnly)
        setFixedWidth(c->width());
    if (c->height() > 0)
        setFixedHeight(c->height());
}

namespace {

// The items of a gallery as a list; the view draws only the rows it shows.
class GalleryModel : public QAbstractListModel
{
public:
    GalleryModel(GalleryItems *items, QObject *parent)
        : QAbstractListModel(parent)
        , m_items(items)
    { }
    int rowCount(const QModelIndex &parent) const override
    {
        // A list has no children, and items that have been deleted count as none.
        return parent.isValid() || !m_items ? 0 : m_items->count();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The row is checked against the live list, which may have shrunk since the view made its
        // index.
        if (!m_items || index.row() >= m_items->count())
            return {};
        const GalleryItems::Item &item = m_items->items().at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return item.caption;
        case Qt::SizeHintRole:
            // A width of 0 is passed on as it is; GalleryDelegate::sizeHint() replaces it.
            return QSize(m_items->itemWidth(), m_items->itemHeight());
        case Qt::UserRole:
            return item.label;
        default:
            return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Headings are shown but cannot be chosen, as they lack ItemIsSelectable.
        if (index.isValid() && m_items->items().at(index.row()).label)
            return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

private:
    QPointer<GalleryItems> m_items;
};

// Font items drawn in their own font, headings shaded.
class GalleryDelegate : public QStyledItemDelegate
{
public:
    GalleryDelegate(bool fonts, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_fonts(fonts)
    { }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // UserRole carries the item's label flag from GalleryModel. Headings are drawn entirely
        // here, without the marks the base class adds for hover or selection.
        if (index.data(Qt::UserRole).toBool()) {
            p->fillRect(option.rect, QColor(0xDD, 0xE7, 0xF3));
            QFont f = option.font;
            f.setBold(true);
            p->setFont(f);
            p->setPen(QColor(0x15, 0x42, 0x8B));
            p->drawText(option.rect.adjusted(6, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                        index.data().toString());
            return;
        }
        QStyleOptionViewItem o(option);
        if (m_fonts) {
            // The caption serves as the font family name. The model returns nothing for
            // Qt::FontRole, so the base class keeps the font set here.
            QFont f(index.data().toString());
            f.setPointSize(11);
            o.font = f;
        }
        QStyledItemDelegate::paint(p, o, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = index.data(Qt::SizeHintRole).toSize();
        // An item size of 0 by 22 in a view 180 wide becomes 180 by 22; with no known width it
        // becomes 100 by 22.
        if (s.width() <= 0)
            s.setWidth(option.rect.width() > 0 ? option.rect.width() : 100);
        return s;
    }

private:
    bool m_fonts;
};

// Returns the first gallery of the combo's popup bar, or null without a popup or without a gallery
// in it; the combo then keeps its ordinary list.
Control *galleryOf(const Control *combo)
{
    if (CommandBar *popup = combo->popupBar())
        for (Control *c : popup->controls())
            if (c->kind() == ControlKind::Gallery)
                return c;
    return nullptr;
}

} // namespace

ControlCombo::ControlCombo(CommandBars &kit, Control *control, QWidget *parent)
    : QComboBox(parent)
    , m_kit(kit)
    , m_control(control)
{
    setProperty("ribbonId", control->id());
    setEditable(control->editable());
    // Text typed and confirmed goes to the control through elegir() and does not become a new list
    // entry.
    setInsertPolicy(QComboBox::NoInsert);
    if (Control *galeria = galleryOf(control)) {
        auto *vista = new QListView(this);
        vista->setObjectName(QStringLiteral("ribbonGallery"));
        vista->setUniformItemSizes(true);
        // The control with this identifier has each item drawn in the font its caption names;
        // other galleries use the view's font.
        vista->setItemDelegate(new GalleryDelegate(control->id() == 7618, vista));
        setView(vista);
        setModel(new GalleryModel(galeria->items(), this));
        // As many rows as fit the gallery's height, but at least 4: a height of 220 at 22 a row
        // gives 10. The inner qMax keeps a zero item height out of the division, and 20 stands in
        // when there are no items.
        setMaxVisibleItems(
            qMax(4, galeria->height() / qMax(1, galeria->items() ? galeria->items()->itemHeight() : 20)));
    }
    if (control->autoComplete() && lineEdit())
        setCompleter(nullptr);
    if (lineEdit()) {
        connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { elegir(currentText()); });
    }
    // An entry picked from the list arrives here. The signal answers to the user only, not to
    // changes made by code, so the text set in sync() does not run the command.
    connect(this, &QComboBox::textActivated, this, &ControlCombo::elegir);
    connect(control, &Control::changed, this, &ControlCombo::sync);
    sync();
}

void ControlCombo::elegir(const QString &texto)
{
    // The text goes into the control before execute(), so that whatever handles the command finds
    // the new value there.
    m_control->setText(texto);
    m_kit.execute(m_control);
}

void ControlCombo::sync()
{
    if (m_control->width() > 0) {
        // The designed width, or more when the text would be cut ("Sans Serif").
        QStyleOptionComboBox opcion;
        initStyleOption(&opcion);
        const QSize texto(fontMetrics().horizontalAdvance(m_control->text()) + 4, fontMetrics().height());
        // The style adds the frame and the arrow to the size of the text: a designed width of 80
        // with 96 needed gives 96.
        const int necesario = style()->sizeFromContents(QStyle::CT_ComboBox, &opcion, texto, this).width();
        setFixedWidth(qMax(m_control->width(), necesario));
    }
    setEnabled(m_control->enabled());
    mostrarConsejoPropio(this, tooltipFor(m_kit, m_control));
    // Rewriting equal text would move the cursor of someone typing. Without a line edit,
    // setCurrentText() selects a matching entry and changes nothing if there is none.
    if (currentText() != m_control->text()) {
        if (lineEdit())
            lineEdit()->setText(m_control->text());
        else
            setCurrentText(m_control->text());
    }
}

void ControlCombo::showPopup()
{
    if (Control *galeria = galleryOf(m_control)) {
        // The gallery is at least its own width; it grows with the list.
        view()->setMinimumWidth(galeria->width());
    }
    QComboBox::showPopup();
    // Text typed but not confirmed is replaced by the control's own whenever the list opens.
    if (lineEdit())
        lineEdit()->setText(m_control->text());
}

RibbonWidget::RibbonWidget(CommandBars &kit, RibbonBar *bar, QWidget *parent)
    : QFrame(parent)
    , m_kit(kit)
    , m_bar(bar)
{
    setObjectName(QStringLiteral("ribbonBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFrameShape(QFrame::NoFrame);
    // Only the caption line is refreshed here, although the signal also reports new tabs and
    // groups: those appear after the next rebuild(). Buttons and boxes follow their own controls.
    connect(bar, &RibbonBar::changed, this, [this] {
        if (m_caption)
            m_caption->setText(m_bar->showCaption() ? m_bar->captionText() : QString());
    });
    rebuild();
}

// Makes the widget for one control and records it in m_controls. The same control may get several
// widgets, one for each form of its group. The large and iconOnly flags matter to buttons only.
QWidget *RibbonWidget::widgetFor(Control *control, bool large, QWidget *parent, bool iconOnly)
{
    QWidget *w = nullptr;
    switch (control->kind()) {
    case ControlKind::ComboBox:
        w = new ControlCombo(m_kit, control, parent);
        break;
    case ControlKind::Bitmap: {
        auto *l = new QLabel(parent);
        l->setObjectName(QStringLiteral("ribbonPicture"));
        l->setProperty("ribbonId", control->id());
        // The empty size asks for no size in particular. The picture is then scaled to the
        // control's width in proportion: 200 by 50 at a width of 100 becomes 100 by 25.
        const QPixmap p = m_kit.icons().pixmap(control->iconId(), QSize());
        if (!p.isNull()) {
            const int ancho = control->width() > 0 ? control->width() : p.width();
            l->setPixmap(p.scaledToWidth(ancho, Qt::SmoothTransformation));
        }
        if (control->width() > 0)
            l->setFixedWidth(control->width());
        l->setAlignment(Qt::AlignCenter);
        w = l;
        break;
    }
    default:
        // For a split button without a designed width, a caption of 60 pixels gives a minimum of
        // 86 and one of 20 gives 54.
        w = new ControlButton(m_kit, control, large, parent, iconOnly);
        // Room for the caption beside the drop-down arrow.
        if (control->kind() == ControlKind::SplitButtonPopup && control->width() <= 0)
            w->setMinimumWidth(qMax(54, w->fontMetrics().horizontalAdvance(control->caption()) + 26));
        break;
    }
    m_controls.append(w);
    return w;
}

void RibbonWidget::rebuild()
{
    // The old layout has to go too, because QWidget does not accept a second one while it has one.
    // m_controls is emptied with them, as its pointers lead to deleted widgets.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete layout();
    m_controls.clear();

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    // The kit gives the ribbon the window's width: the groups fit it
    // (ajustarGrupos), the layout does not widen the ribbon past it.
    raiz->setSizeConstraint(QLayout::SetNoConstraint);

    // The title row: system button, tab captions, caption line.
    auto *cabecera = new QWidget(this);
    cabecera->setObjectName(QStringLiteral("ribbonCaptionRow"));
    cabecera->setAttribute(Qt::WA_StyledBackground);
    auto *fila = new QHBoxLayout(cabecera);
    fila->setContentsMargins(4, 2, 4, 0);
    if (Control *sistema = m_bar->systemButton()) {
        auto *b = new ControlButton(m_kit, sistema, true, cabecera);
        b->setObjectName(QStringLiteral("ribbonSystemButton"));
        // These calls follow the constructor because its sync() sets icon size and button style
        // from the control.
        b->setIconSize(QSize(32, 32));
        b->setFixedSize(40, 40);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_controls.append(b);
        fila->addWidget(b);
    }
    for (RibbonTab *tab : m_bar->tabs()) {
        auto *etiqueta = new QLabel(QString(tab->caption()).remove(QLatin1Char('&')), cabecera);
        etiqueta->setObjectName(QStringLiteral("ribbonTab"));
        etiqueta->setProperty("ribbonTabIndex", int(m_bar->tabs().indexOf(tab)));
        fila->addWidget(etiqueta, 0, Qt::AlignBottom);
    }
    m_caption = new QLabel(cabecera);
    m_caption->setObjectName(QStringLiteral("ribbonCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setText(m_bar->showCaption() ? m_bar->captionText() : QString());
    fila->addWidget(m_caption, 1);
    raiz->addWidget(cabecera);

    // The groups of the first tab.
    auto *cuerpo = new QWidget(this);
    cuerpo->setObjectName(QStringLiteral("ribbonBody"));
    cuerpo->setAttribute(Qt::WA_StyledBackground);
    auto *grupos = new QHBoxLayout(cuerpo);
    grupos->setContentsMargins(4, 3, 4, 3);
    grupos->setSpacing(3);
    raiz->addWidget(cuerpo);
    // The forms went with the children.
    m_grupos.clear();
    // Kept for forma(), which later adds further group forms to this same row.
    m_cuerpo = cuerpo;
    m_filaGrupos = grupos;
    // With m_grupos left empty, ajustarGrupos() returns at once on later resizes.
    if (m_bar->tabs().isEmpty())
        return;
    for (RibbonGroup *grupo : m_bar->tabs().first()->groups()) {
        // Each group three ways, the narrower shown when the wider do not
        // fit: as designed, with icons only, as one button with a menu.
        Variantes v;
        v.grupo = grupo;
        // Only the designed form is built now; forma() builds the others when the width first
        // calls for them.
        v.formas[0] = construirGrupo(grupo, false, cuerpo);
        const QList<Control *> &controles = grupo->controls();
        // Also true for a group without controls, since all_of holds on an empty list.
        v.soloImagenes = std::all_of(controles.begin(), controles.end(),
                                     [](const Control *c) { return c->kind() == ControlKind::Bitmap; });
        grupos->addWidget(v.formas[0]);
        m_grupos.append(v);
    }
    // Takes up the spare width so that the groups keep to the left; forma() inserts its widgets
    // before it.
    grupos->addStretch(1);
    ajustarGrupos();
}

// Builds a group's form 0 (soloIconos false) or form 1 (true): a frame with the controls above the
// caption.
QWidget *RibbonWidget::construirGrupo(RibbonGroup *grupo, bool soloIconos, QWidget *cuerpo)
{
    auto *marco = new QFrame(cuerpo);
    marco->setObjectName(QStringLiteral("ribbonGroup"));
    marco->setProperty("ribbonId", grupo->id());
    marco->setProperty("ribbonCompact", soloIconos);
    auto *columna = new QVBoxLayout(marco);
    columna->setContentsMargins(3, 3, 3, 1);
    columna->setSpacing(1);
    auto *zona = new QWidget(marco);
    columna->addWidget(zona, 1);
    auto *titulo = new QLabel(QString(grupo->caption()).remove(QLatin1Char('&')), marco);
    titulo->setObjectName(QStringLiteral("ribbonGroupCaption"));
    titulo->setAlignment(Qt::AlignCenter);
    columna->addWidget(titulo);

    if (grupo->clusters()) {
        // The first cluster on the upper row, the others side by side below.
        auto *filas = new QVBoxLayout(zona);
        filas->setContentsMargins(0, 0, 0, 0);
        filas->setSpacing(2);
        auto *arriba = new QHBoxLayout;
        auto *abajo = new QHBoxLayout;
        arriba->setSpacing(1);
        abajo->setSpacing(1);
        filas->addLayout(arriba);
        filas->addLayout(abajo);
        QHBoxLayout *actual = arriba;
        bool primero = true;
        for (Control *c : grupo->controls()) {
            // The flag on the very first control is ignored, otherwise the upper row would stay
            // empty. For A, B, C*, D, E*, with * marking the flag, A and B go up, C and D below,
            // then a 6-pixel gap and E.
            if (c->beginGroup() && !primero) {
                if (actual == abajo)
                    abajo->addSpacing(6);
                actual = abajo;
            }
            primero = false;
            // Buttons in clusters ask for icons only in both forms; where an image is missing,
            // sync() still falls back to text.
            actual->addWidget(widgetFor(c, false, zona, true));
        }
        arriba->addStretch(1);
        abajo->addStretch(1);
    } else {
        // Large buttons in a row; small ones stacked three to a column.
        auto *filaGrupo = new QHBoxLayout(zona);
        filaGrupo->setContentsMargins(0, 0, 0, 0);
        filaGrupo->setSpacing(2);
        if (grupo->centred())
            filaGrupo->addStretch(1);
        QVBoxLayout *pila = nullptr;
        for (Control *c : grupo->controls()) {
            // A split button, a picture or a control with a designed height stands alone in the
            // row. It also ends the current pile, so that small controls after it start a new
            // column and the order is kept.
            const bool grande = c->kind() == ControlKind::SplitButtonPopup || c->height() > 0
                || c->kind() == ControlKind::Bitmap;
            if (grande) {
                pila = nullptr;
                filaGrupo->addWidget(widgetFor(c, true, zona, soloIconos));
                continue;
            }
            // Five small controls one after another make a column of three and a column of two.
            if (!pila || pila->count() >= 3) {
                pila = new QVBoxLayout;
                pila->setSpacing(1);
                filaGrupo->addLayout(pila);
            }
            pila->addWidget(widgetFor(c, false, zona, soloIconos));
        }
        if (pila)
            pila->addStretch(1);
        if (grupo->centred())
            filaGrupo->addStretch(1);
    }
    return marco;
}

QWidget *RibbonWidget::botonDeGrupo(RibbonGroup *grupo, QWidget *cuerpo)
{
    // A group of pictures only (a logo) has nothing to offer: it goes.
    const QList<Control *> &controles = grupo->controls();
    // An empty group passes this test as well. The zero-sized widget counts as a built form, so
    // forma() does not come back here for it.
    if (std::all_of(controles.begin(), controles.end(),
                    [](const Control *c) { return c->kind() == ControlKind::Bitmap; })) {
        auto *nada = new QWidget(cuerpo);
        nada->setFixedSize(0, 0);
        return nada;
    }
    auto *boton = new QToolButton(cuerpo);
    boton->setObjectName(QStringLiteral("ribbonGroupButton"));
    boton->setProperty("ribbonId", grupo->id());
    // Its key tip is made of the caption's access letter.
    boton->setProperty("ribbonGroupCaption", grupo->caption());
    boton->setAutoRaise(true);
    boton->setFocusPolicy(Qt::NoFocus);
    boton->setText(QString(grupo->caption()).remove(QLatin1Char('&')));
    boton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    boton->setPopupMode(QToolButton::InstantPopup);
    boton->setIconSize(QSize(32, 32));
    for (const Control *c : grupo->controls()) {
        const QIcon icono = iconFor(m_kit, c, QSize(32, 32));
        if (!icono.isNull()) {
            boton->setIcon(icono);
            break;
        }
    }
    // The group's controls in a menu: boxes as they are, buttons as entries
    // that run their control, popups as submenus.
    auto *menu = new QMenu(boton);
    menu->setObjectName(QStringLiteral("ribbonGroupMenu"));
    for (Control *c : grupo->controls()) {
        if (c->kind() == ControlKind::Bitmap)
            continue;
        if (c->kind() == ControlKind::ComboBox) {
            auto *accion = new QWidgetAction(menu);
            // The box follows its control through its own sync(); its action carries no ribbonId,
            // so the refresh on opening passes it by.
            accion->setDefaultWidget(widgetFor(c, false, menu));
            menu->addAction(accion);
            continue;
        }
        QAction *a = menu->addAction(iconFor(m_kit, c, QSize(16, 16)), c->caption());
        a->setProperty("ribbonId", c->id());
        marcarAccion(a, c);
        a->setToolTip(tooltipFor(m_kit, c).plano());
        connect(a, &QAction::triggered, this, [this, c] {
            if (c->kind() != ControlKind::Popup && c->kind() != ControlKind::PopupColor)
                m_kit.execute(c);
        });
        if (CommandBar *popup = c->popupBar()) {
            auto *sub = new QMenu(menu);
            for (Control *d : popup->controls()) {
                if (d->kind() == ControlKind::ColorSelector)
                    continue;
                QAction *b = sub->addAction(iconFor(m_kit, d, QSize(16, 16)), d->caption());
                b->setProperty("ribbonId", d->id());
                marcarAccion(b, d);
                connect(b, &QAction::triggered, this, [this, d] { m_kit.execute(d); });
            }
            // An empty submenu is not attached, and a split button's entry gets none, so that
            // choosing it runs the control.
            if (!sub->isEmpty() && (c->kind() == ControlKind::Popup || c->kind() == ControlKind::PopupColor))
                a->setMenu(sub);
        }
    }
    // The menu is filled once, so the state is read again at each opening. Entries are matched by
    // identifier through findControl(), and those inside submenus are not visited.
    connect(menu, &QMenu::aboutToShow, menu, [menu, grupo] {
        for (QAction *a : menu->actions()) {
            const QVariant id = a->property("ribbonId");
            if (!id.isValid())
                continue;
            if (const Control *c = grupo->findControl(id.toInt())) {
                a->setEnabled(c->enabled());
                a->setCheckable(c->checked());
                a->setChecked(c->checked());
                a->setVisible(c->visible());
            }
        }
    });
    boton->setMenu(menu);
    return boton;
}

void RibbonWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    ajustarGrupos();
}

// From the right, groups go to icons only, then, still too wide, each
// becomes its button; the left ones stay as designed as long as they fit.
void RibbonWidget::ajustarGrupos()
{
    if (m_grupos.isEmpty())
        return;
    // The 8 stands for the body's left and right margins, 4 each; the 3 added per group in ancho()
    // is the spacing of the row.
    const int disponible = width() > 0 ? width() - 8 : 0;
    const qsizetype n = m_grupos.size();
    // A level is an index into formas: 0 as designed, 1 icons only, 2 a button with a menu.
    QList<int> niveles(n, 0);
    // The total width at the levels being tried. Asking for a form's size builds it if need be, so
    // narrow forms come into being only when wider ones do not fit.
    const auto ancho = [&] {
        int total = 0;
        for (qsizetype g = 0; g < n; ++g)
            total += forma(g, niveles.at(g))->sizeHint().width() + 3;
        return total;
    };
    // Pictures go first: they hold no command.
    for (qsizetype g = n - 1; g >= 0 && ancho() > disponible; --g) {
        if (m_grupos.at(g).soloImagenes)
            niveles[g] = 2;
    }
    // With 400 available and groups of 200, 150 and 100 (120, 90 and 60 as icons), the total of
    // 459 is too wide; the third group narrows it to 419, the second to 359, and the loop stops.
    // std::max keeps pictures already at level 2 from returning to 1.
    for (int nivel = 1; nivel <= 2 && ancho() > disponible; ++nivel) {
        for (qsizetype g = n - 1; g >= 0 && ancho() > disponible; --g)
            niveles[g] = std::max(niveles.at(g), nivel);
    }
    // Then back, from the left, every group of commands that fits one step
    // wider, and the pictures last.
    for (const bool imagenes : { false, true }) {
        // In that example the second group cannot widen again (419), but the third can (200 + 90 +
        // 100 + 9 = 399), so the second alone ends up narrow. A step that does not fit is undone
        // at once.
        for (qsizetype g = 0; g < n; ++g) {
            if (m_grupos.at(g).soloImagenes != imagenes)
                continue;
            while (niveles.at(g) > 0) {
                --niveles[g];
                if (ancho() <= disponible)
                    continue;
                ++niveles[g];
                break;
            }
        }
    }
    // One form per group is shown. If even level 2 is too wide it stays, there being nothing
    // narrower.
    for (qsizetype g = 0; g < n; ++g) {
        forma(g, niveles.at(g));
        for (int k = 0; k < 3; ++k) {
            if (QWidget *f = m_grupos.at(g).formas[k])
                f->setVisible(k == niveles.at(g));
        }
    }
}

QWidget *RibbonWidget::forma(qsizetype g, int k)
{
    // A reference into m_grupos, so nothing called from here may add or remove groups.
    Variantes &v = m_grupos[g];
    if (!v.formas[k]) {
        QWidget *nueva = k == 2 ? botonDeGrupo(v.grupo, m_cuerpo) : construirGrupo(v.grupo, k == 1, m_cuerpo);
        // Hidden until ajustarGrupos() chooses it; its size hint can be asked for all the same.
        nueva->setVisible(false);
        // After the forms built before it, in the groups' order.
        int indice = 0;
        // Counts the forms already standing before this one. With forms 0 and 2 of group 0 and
        // form 0 of group 1 built, form 1 of group 1 goes in at index 3.
        for (qsizetype h = 0; h <= g; ++h) {
            for (int j = 0; j < (h == g ? k : 3); ++j)
                indice += m_grupos.at(h).formas[j] ? 1 : 0;
        }
        m_filaGrupos->insertWidget(indice, nueva);
        v.formas[k] = nueva;
    }
    return v.formas[k];
}

// Boxes take successive columns of grid row 0, while the buttons share one nested row held in cell
// (1, 0).
BarWidget::BarWidget(CommandBars &kit, CommandBar *bar, QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
{
    setObjectName(QStringLiteral("ribbonMiniBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFrameShape(QFrame::StyledPanel);
    auto *g = new QGridLayout(this);
    g->setContentsMargins(3, 3, 3, 3);
    g->setSpacing(1);
    // Boxes on the upper row, buttons below.
    int columnaArriba = 0;
    int columnaAbajo = 0;
    for (Control *c : bar->controls()) {
        QWidget *w = nullptr;
        if (c->kind() == ControlKind::ComboBox) {
            w = new ControlCombo(kit, c, this);
            g->addWidget(w, 0, columnaArriba++);
        } else {
            w = new ControlButton(kit, c, false, this);
            // The row is made for the first button and found again through its grid cell for the
            // others. It spans 8 columns so that its width does not fall on the first box's column
            // alone.
            auto *fila = qobject_cast<QHBoxLayout *>(
                g->itemAtPosition(1, 0) ? g->itemAtPosition(1, 0)->layout() : nullptr);
            if (!fila) {
                fila = new QHBoxLayout;
                fila->setSpacing(1);
                g->addLayout(fila, 1, 0, 1, 8);
            }
            fila->addWidget(w);
            ++columnaAbajo;
        }
        m_controls.append(w);
    }
    // Without buttons the cell is empty and nothing is stretched; otherwise the spare width goes
    // to the right of the last button.
    if (auto *item = g->itemAtPosition(1, 0))
        if (auto *fila = item->layout())
            static_cast<QHBoxLayout *>(fila)->addStretch(1);
    // A minimum, not a fixed width: contents that need more room can still widen the bar.
    if (bar->width() > 0)
        setMinimumWidth(bar->width());
}

} // namespace ribbon
