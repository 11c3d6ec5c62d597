/*
 * Lets the user set four page margins and passes them on together by signal. The step buttons
 * commit the typed text of their box, change its value within a limit and then go through
 * Aplicar_Click, which checks all four boxes before it emits anything. Button indexes are turned
 * into boxes by caja. Closing and destruction both lead to descargarUnaVez, whose flag keeps the
 * farewell signal to a single emission.
 */
#include "common/widgets/margins.h"

#include "common/messageservice.h"
#include "common/twips.h"
#include "common/widgets/numberbox.h"
#include "common/widgets/ventanas.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>

#include <cfloat>
#include <cmath>

namespace common {

namespace {

// Steps of 0.1 on doubles drift; the boxes keep whole hundredths of a step.
double stepped(double value, double step)
{
    // Rounds to six decimals: 0.2 + 0.1 gives 0.30000000000000004, which scales and rounds to
    // 300000 and comes back as 0.3.
    return std::round((value + step) * 1e6) / 1e6;
}

// Positions are in twips within the group box; the buttons share one size, so it is not stored
// here.
struct ButtonPlace
{
    int index;
    double menosLeft, menosTop, masLeft, masTop;
};

} // namespace

Margenes::Margenes(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // The window must be created with new, since closing it deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Márgenes de Impresión"));
    setFixedSize(common::twipsToWholePixels(4035), common::twipsToWholePixels(3705));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    m_frame = new QGroupBox(QStringLiteral("Márgenes de Página"), this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setGeometry(common::twipsRect(60, 0, 3915, 3645));

    // The page: the window colour over a dark grey shadow.
    auto *shape = new QFrame(m_frame);
    // Created before the page so that it lies underneath; its offset of 30 twips right and 75 down
    // leaves the shadow's edge visible.
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setGeometry(common::twipsRect(1185, 870, 1455, 2025));
    shape->setStyleSheet(QStringLiteral("QFrame#Shape1 { background-color: #404040; }"));
    auto *page = new QFrame(m_frame);
    page->setObjectName(QStringLiteral("Picture1"));
    page->setGeometry(common::twipsRect(1155, 795, 1455, 2025));
    page->setFrameShape(QFrame::Box);
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Window);

    auto makeBox = [this](const QString &name, QRect place) {
        auto *box = new NumberBox(m_frame);
        box->setObjectName(name);
        box->setGeometry(place);
        return box;
    };
    m_superior = makeBox(QStringLiteral("Superior"), common::twipsRect(1620, 405, 675, 270));
    m_inferior = makeBox(QStringLiteral("inferior"), common::twipsRect(1635, 2940, 675, 270));
    // The "-" of the side margins lies over the left end of its box: the box
    // starts after the button.
    m_izquierdo = makeBox(QStringLiteral("izquierdo"), common::twipsRect(315, 1650, 510, 270));
    m_derecho = makeBox(QStringLiteral("Derecho"), common::twipsRect(3120, 1740, 435, 270));

    const ButtonPlace places[] = {
        { MargenSuperior, 1305, 420, 2325, 405 },
        { MargenDerecho, 2835, 1740, 3570, 1740 },
        { MargenInferior, 1380, 2955, 2295, 2940 },
        { MargenIzquierdo, 30, 1650, 840, 1650 },
    };
    for (const ButtonPlace &p : places) {
        auto *menos = new QPushButton(QStringLiteral("-"), m_frame);
        menos->setObjectName(QStringLiteral("Menos(%1)").arg(p.index));
        menos->setGeometry(common::twipsRect(p.menosLeft, p.menosTop, 285, 255));
        menos->setStyleSheet(QStringLiteral("background-color: #FFC0C0; padding: 0px;"));
        // The index is captured by value because p no longer exists when the click arrives.
        connect(menos, &QPushButton::clicked, this, [this, i = p.index] { Menos_Click(i); });
        auto *mas = new QPushButton(QStringLiteral("+"), m_frame);
        mas->setObjectName(QStringLiteral("Mas(%1)").arg(p.index));
        mas->setGeometry(common::twipsRect(p.masLeft, p.masTop, 285, 255));
        mas->setStyleSheet(QStringLiteral("background-color: #C0FFC0; padding: 0px;"));
        connect(mas, &QPushButton::clicked, this, [this, i = p.index] { Mas_Click(i); });
    }

    auto *aplicar = new QPushButton(QStringLiteral("Aplicar"), m_frame);
    aplicar->setObjectName(QStringLiteral("Aplicar"));
    aplicar->setGeometry(common::twipsRect(2985, 3255, 810, 315));
    connect(aplicar, &QPushButton::clicked, this, &Margenes::Aplicar_Click);

    DefinicionesGenerales::CentrarAlMostrar(this);
    DefinicionesGenerales::CerrarConEscape(this);
}

Margenes::~Margenes()
{
    // Covers a window destroyed without being closed, for example along with its owner.
    descargarUnaVez();
}

NumberBox *Margenes::caja(int index) const
{
    switch (index) {
    case MargenSuperior:
        return m_superior;
    case MargenDerecho:
        return m_derecho;
    case MargenInferior:
        return m_inferior;
    case MargenIzquierdo:
        return m_izquierdo;
    default:
        return nullptr;
    }
}

void Margenes::Mas_Click(int index)
{
    if (NumberBox *box = caja(index)) {
        // Typed text that is no number ends the click silently.
        if (!box->commitText())
            return;
        // The limit is tested before the step, so 5.0 still becomes 5.1 and 5.1 then stays. It
        // binds only the button: a larger typed number is left as it is.
        if (box->valueOr(0.0) <= 5.0)
            box->setValue(stepped(box->valueOr(0.0), 0.1));
    }
    // Reached also when the limit stopped the step or the index has no box, so the current values
    // are sent again.
    Aplicar_Click();
}

void Margenes::Menos_Click(int index)
{
    if (NumberBox *box = caja(index)) {
        if (!box->commitText())
            return;
        // Mirrors the upper limit: 0.5 still becomes 0.4, and 0.4 then stays.
        if (box->valueOr(0.0) >= 0.5)
            box->setValue(stepped(box->valueOr(0.0), -0.1));
    }
    Aplicar_Click();
}

void Margenes::Aplicar_Click()
{
    float values[4] = {};
    // This is the order of the signal's arguments, not of the button indexes, where Derecho is 1
    // and izquierdo 3.
    NumberBox *const boxes[4] = { m_superior, m_inferior, m_izquierdo, m_derecho };
    for (int i = 0; i < 4; ++i) {
        // Unreadable text becomes infinity, so the one test below catches it together with values
        // too large for a float. The range must be checked before the cast, which is undefined for
        // a double outside it.
        const double v = boxes[i]->commitText() ? boxes[i]->valueOr(0.0) : HUGE_VAL;
        if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) {
            // The first bad box ends the call, so the owner gets four valid values or none.
            msgBox(QStringLiteral("No se puede aplicar el cambio de márgenes, compruebe que son correctos."),
                   vbExclamation);
            return;
        }
        values[i] = static_cast<float>(v);
    }
    Q_EMIT AplicarMargenes(values[0], values[1], values[2], values[3]);
}

void Margenes::closeEvent(QCloseEvent *event)
{
    // The base class decides first. Deletion on close is deferred, so receivers of descargar still
    // find the window and its boxes intact.
    QWidget::closeEvent(event);
    if (event->isAccepted())
        descargarUnaVez();
}

void Margenes::descargarUnaVez()
{
    if (m_descargado)
        return;
    // Set before the signal, so a receiver that closes the window again does not cause a second
    // one.
    m_descargado = true;
    Q_EMIT descargar();
}

} // namespace common
