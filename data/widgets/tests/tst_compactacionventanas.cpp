// The copy window and the compaction notice, offscreen: the copy window drawn
// from the copy's state (texts, bars, background picture), shown and hidden
// with it; the notice's caption and text.
#include "common/omiprograma.h"
#include "common/programcontext.h"
#include "common/tests/support/widgetsmain.h"
#include "common/twips.h"
#include "data/compactacion.h"
#include "data/oconexionbasedatos.h"
#include "data/widgets/avisocompactando.h"
#include "data/widgets/mysql2accesfrm.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QtTest>

using data::AvisoCompactando;
using data::Compactacion;
using data::Mysql2Acces;
using data::Mysql2AccesFRM;
using data::OConexionBasedatos;

namespace {

// Scratch folders with a program context whose installation folder is in them.
class Entorno
{
public:
    // The initialiser list names only m_contexto, but m_carpetas is declared before it and so is
    // built first; its folders exist by the time the body asks for their paths.
    Entorno()
        : m_contexto(common::ProgramId::Halvex)
    {
        common::OMiPrograma &p = m_contexto.programa();
        p.LocalPath = m_carpetas.installDir();
        p.VennickData_Path = m_carpetas.dataRoot();
        p.LocalPath_UAC = m_carpetas.dataRoot() + QStringLiteral("/halvex");
        p.NombreAplicacion = QStringLiteral("halvex");
        // The context becomes current only once its paths are filled in, so code that looks it up
        // never sees it half set. The previous context, possibly null, is kept for the destructor.
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
    }
    // The destructor body runs before the members are destroyed, so the current pointer is moved
    // off m_contexto while that object is still alive.
    ~Entorno() { common::ProgramContext::setCurrent(m_previo); }

    const testsupport::ScratchFolders &carpetas() const { return m_carpetas; }

private:
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
};

// A plain picture of one colour written as a PNG under the given name.
bool escribirImagen(const QString &ruta, const QColor &color, const QSize &tamano = QSize(60, 40))
{
    // QImage::save() does not create missing folders, so the path is made first.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    // The format has no alpha channel, so a pixel grabbed later can be compared with the fill
    // colour exactly.
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(color);
    // The format is given by name because the tests save under names ending in .xel, from which Qt
    // could not choose one. The result is false when the file cannot be written.
    return imagen.save(ruta, "PNG");
}

// Renders the widget together with its children and returns the colour at one point. grab() also
// works on a widget that is not shown, which copyWindowBackground() relies on to sample the plain
// colour before the window appears.
QColor colorEn(QWidget &w, const QPoint &punto)
{
    return w.grab().toImage().pixelColor(punto);
}

} // namespace

// Each slot is one test, and a slot ending in _data supplies the rows for the slot of the same
// name without that ending. The class carries Q_OBJECT inside a .cpp file, so the .moc include at
// the end has to stay.
class TestCompactacionVentanas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyWindowControls();
    void copyWindowFollowsState_data();
    void copyWindowFollowsState();
    void copyWindowShowsAndHidesWithState();
    void attachedWindowFollowsCompaction();
    void copyWindowBackground_data();
    void copyWindowBackground();
    void noticeCaptionAndText();
};

// Checks the window as built, before the state has announced anything. Positions are written in
// twips and converted with the same function for each edge, so the expected rectangles follow its
// rounding.
void TestCompactacionVentanas::copyWindowControls()
{
    Mysql2Acces estado;
    Mysql2AccesFRM w(estado);
    QCOMPARE(w.size(), QSize(common::twipsToWholePixels(10515), common::twipsToWholePixels(4635)));
    QVERIFY(w.windowFlags().testFlag(Qt::Tool));
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!w.isModal());

    // One row per label: object name, place in the window, font size in points, and whether the
    // text is centred horizontally.
    struct Etiqueta
    {
        const char *nombre;
        QRect sitio;
        double puntos;
        bool centrada;
    };
    const Etiqueta etiquetas[] = {
        { "LabelBaseDatos",
          QRect(common::twipsToWholePixels(540), common::twipsToWholePixels(1200),
                common::twipsToWholePixels(9495), common::twipsToWholePixels(405)),
          14.25, true },
        { "labeltabla",
          QRect(common::twipsToWholePixels(570), common::twipsToWholePixels(1815),
                common::twipsToWholePixels(6630), common::twipsToWholePixels(210)),
          8.25, false },
        { "LabelRegistro",
          QRect(common::twipsToWholePixels(585), common::twipsToWholePixels(2505),
                common::twipsToWholePixels(6630), common::twipsToWholePixels(210)),
          8.25, false },
        { "LabelCampo",
          QRect(common::twipsToWholePixels(585), common::twipsToWholePixels(3225),
                common::twipsToWholePixels(6630), common::twipsToWholePixels(210)),
          8.25, false },
    };
    for (const Etiqueta &e : etiquetas) {
        // Controls are found by object name, so renaming one in the window breaks these tests. The
        // null check comes next because QVERIFY2 leaves the test function on failure, before the
        // pointer is used.
        auto *label = w.findChild<QLabel *>(QLatin1String(e.nombre));
        QVERIFY2(label, e.nombre);
        // The four labels share this starting text; it stays until the state's own texts are drawn
        // over it.
        QCOMPARE(label->text(), QStringLiteral("Guardar la copia de seguridad en:"));
        QVERIFY2(label->geometry() == e.sitio, e.nombre);
        QVERIFY2(qFuzzyCompare(label->font().pointSizeF(), e.puntos), e.nombre);
        QVERIFY2(label->alignment().testFlag(Qt::AlignHCenter) == e.centrada, e.nombre);
        // A label that filled its own background would cover the picture the window draws beneath
        // it.
        QVERIFY2(!label->autoFillBackground(), e.nombre);
        QVERIFY2(label->palette().color(QPalette::WindowText) == QColor(Qt::black), e.nombre);
    }

    const QPair<const char *, QRect> barras[] = {
        { "ProgresoTabla",
          QRect(common::twipsToWholePixels(585), common::twipsToWholePixels(2070),
                common::twipsToWholePixels(9525), common::twipsToWholePixels(405)) },
        { "ProgresoRegistros",
          QRect(common::twipsToWholePixels(585), common::twipsToWholePixels(2790),
                common::twipsToWholePixels(9525), common::twipsToWholePixels(360)) },
        { "ProgresoCampo",
          QRect(common::twipsToWholePixels(585), common::twipsToWholePixels(3540),
                common::twipsToWholePixels(9525), common::twipsToWholePixels(465)) },
    };
    for (const auto &b : barras) {
        auto *bar = w.findChild<QProgressBar *>(QLatin1String(b.first));
        QVERIFY2(bar, b.first);
        QVERIFY2(bar->geometry() == b.second, b.first);
        // A new QProgressBar has the value -1 until one is set, so this holds only if the window
        // sets 0 itself.
        QVERIFY2(bar->value() == 0, b.first);
        // An unstarted bar is empty, not the busy animation.
        QVERIFY2(bar->maximum() > bar->minimum(), b.first);
    }
}

void TestCompactacionVentanas::copyWindowFollowsState_data()
{
    // The first two columns are what the copy writes into the state; the last two are what the bar
    // must then hold. The bar cannot take the pair unchanged, because QProgressBar ignores a value
    // outside its range.
    QTest::addColumn<int>("maximo");
    QTest::addColumn<int>("posicion");
    QTest::addColumn<int>("maximoBarra");
    QTest::addColumn<int>("valorBarra");

    QTest::newRow("position within the maximum") << 250 << 200 << 250 << 200;
    QTest::newRow("position at the start") << 7 << 0 << 7 << 0;
    // Position 4 of 3 must be cut to 3. Handed over as it is, 4 would be ignored and the bar would
    // not fill.
    QTest::newRow("tables bar one past the end fills the bar") << 3 << 4 << 3 << 3;
    // A range of 0 to 0 makes QProgressBar show its busy animation, so a maximum of 0 becomes a
    // range ending at 1 with the value 0.
    QTest::newRow("empty table: no maximum is an empty bar") << 0 << 0 << 1 << 0;
    // Position -5 is raised to 0, since a value below the minimum would be ignored too.
    QTest::newRow("negative position stays at the start") << 10 << -5 << 10 << 0;
}

void TestCompactacionVentanas::copyWindowFollowsState()
{
    QFETCH(int, maximo);
    QFETCH(int, posicion);
    QFETCH(int, maximoBarra);
    QFETCH(int, valorBarra);

    Mysql2Acces estado;
    Mysql2AccesFRM w(estado);
    // Something else first, so that the row's values must replace it.
    for (auto *bar : w.findChildren<QProgressBar *>()) {
        // The range goes first: 500 lies outside the default range of 0 to 100 and would be
        // dropped.
        bar->setRange(0, 999);
        bar->setValue(500);
    }

    estado.LabelBaseDatos = QStringLiteral("Copiando Base de Datos: empresa_ñ");
    estado.labeltabla = QStringLiteral("Copiando Tabla clientes");
    estado.LabelRegistro = QStringLiteral("Copiando clientes...");
    estado.LabelCampo = QStringLiteral("Copiando Campo saldo");
    // The same pair goes to the three bars, so each row checks the limits on all of them.
    estado.ProgresoTabla = { maximo, posicion };
    estado.ProgresoRegistros = { maximo, posicion };
    estado.ProgresoCampo = { maximo, posicion };
    // Writing the fields draws nothing; this call does. The window must redraw before it returns,
    // because the checks below run without an event loop in between.
    estado.avisar();

    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("LabelBaseDatos"))->text(),
             QStringLiteral("Copiando Base de Datos: empresa_ñ"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("labeltabla"))->text(),
             QStringLiteral("Copiando Tabla clientes"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("LabelRegistro"))->text(),
             QStringLiteral("Copiando clientes..."));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("LabelCampo"))->text(),
             QStringLiteral("Copiando Campo saldo"));
    for (const QString &nombre : { QStringLiteral("ProgresoTabla"), QStringLiteral("ProgresoRegistros"),
                                   QStringLiteral("ProgresoCampo") }) {
        auto *bar = w.findChild<QProgressBar *>(nombre);
        QVERIFY2(bar->maximum() == maximoBarra && bar->value() == valorBarra,
                 qPrintable(QStringLiteral("%1: state %2/%3, bar %4/%5")
                                .arg(nombre)
                                .arg(posicion)
                                .arg(maximo)
                                .arg(bar->value())
                                .arg(bar->maximum())));
    }

    // The bars move independently of each other.
    estado.ProgresoCampo = { 12, 5 };
    // The whole state is announced again though one bar changed. The tables bar still has the
    // row's pair, so it must come out at the same value, for example 3 for position 4 of 3.
    estado.avisar();
    QCOMPARE(w.findChild<QProgressBar *>(QStringLiteral("ProgresoCampo"))->value(), 5);
    QCOMPARE(w.findChild<QProgressBar *>(QStringLiteral("ProgresoTabla"))->value(), valorBarra);

    // Without cambiado() the view keeps what it drew.
    estado.labeltabla = QStringLiteral("Copiando Tabla cuentas");
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("labeltabla"))->text(),
             QStringLiteral("Copiando Tabla clientes"));
}

// Follows one state through two copies. The window lives on the stack and is used again after
// cerrar(), so closing may only hide it, never delete it.
void TestCompactacionVentanas::copyWindowShowsAndHidesWithState()
{
    Mysql2Acces estado;
    Mysql2AccesFRM w(estado);
    QVERIFY(!w.isVisible());

    estado.LabelBaseDatos = QStringLiteral("Copiando Base de Datos: uno");
    estado.mostrar();
    QVERIFY(w.isVisible());
    // Shown with what the copy wrote before showing it.
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("LabelBaseDatos"))->text(),
             QStringLiteral("Copiando Base de Datos: uno"));

    estado.cerrar();
    QVERIFY(!w.isVisible());

    // A second copy shows it again.
    estado.LabelBaseDatos = QStringLiteral("Copiando Base de Datos: dos");
    // No avisar() comes between the new text and this call, so mostrar() alone has to bring the
    // text up to date.
    estado.mostrar();
    QVERIFY(w.isVisible());
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("LabelBaseDatos"))->text(),
             QStringLiteral("Copiando Base de Datos: dos"));

    // A window made while a copy is showing its state appears at once.
    Mysql2AccesFRM tarde(estado);
    // No call was made on the state after this window was built, so its constructor must look at
    // whether the state is already showing. From here both windows follow the same state, and one
    // cerrar() hides both.
    QVERIFY(tarde.isVisible());
    estado.cerrar();
    QVERIFY(!w.isVisible());
    QVERIFY(!tarde.isVisible());
}

void TestCompactacionVentanas::attachedWindowFollowsCompaction()
{
    // Declared first so that its context is current while the connection and the compaction are
    // built, and is put back only after they are gone.
    Entorno entorno;
    OConexionBasedatos o;
    // Held by pointer so that the test can destroy it midway, while the owner widget still lives.
    auto c = std::make_unique<Compactacion>(o);
    QWidget propietario;
    // The QPointer turns null when the window is deleted, which is what the last check reads; a
    // plain pointer would dangle there.
    QPointer<Mysql2AccesFRM> w = data::attachCopyProgressWindow(*c, &propietario);
    QVERIFY(w);
    QCOMPARE(w->parentWidget(), &propietario);
    QVERIFY(!w->isVisible());

    Mysql2Acces &estado = c->ventanaCopia();
    estado.imagenFondo = c->fondoCopiaDesdeServidor();
    estado.LabelBaseDatos = QStringLiteral("Copiando Base de Datos: empresa");
    estado.ProgresoTabla = { 2, 1 };
    estado.mostrar();
    // The owner was never shown. The window can still be visible because it is a top-level window,
    // not an embedded child.
    QVERIFY(w->isVisible());
    QCOMPARE(w->findChild<QProgressBar *>(QStringLiteral("ProgresoTabla"))->value(), 1);
    // The state is changed in place, 1 to 2 of 2, and announced afterwards, so the bar ends full.
    estado.ProgresoTabla.posicion += 1;
    estado.labeltabla = QStringLiteral("Copiando Tabla clientes");
    estado.avisar();
    QCOMPARE(w->findChild<QProgressBar *>(QStringLiteral("ProgresoTabla"))->value(), 2);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("labeltabla"))->text(),
             QStringLiteral("Copiando Tabla clientes"));
    estado.cerrar();
    QVERIFY(!w->isVisible());

    // The window goes away with the compaction object's state.
    c.reset();
    // A deletion requested with deleteLater() waits for an event loop, and none runs here, so the
    // pending ones are delivered by hand. The owner is still alive, so a null pointer afterwards
    // means the window went with the compaction and not with its parent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.isNull());
}

void TestCompactacionVentanas::copyWindowBackground_data()
{
    // escrito says what is put on disk: a path gets a red picture, "-" puts plain text at the
    // requested path, and an empty string writes nothing. pedido is the path given to the state,
    // and conImagen tells whether a picture must load.
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<bool>("conImagen");

    QTest::newRow("picture present") << QStringLiteral("datoslocales/mask/sinc/seg.xel")
                                     << QStringLiteral("datoslocales/mask/sinc/seg.xel") << true;
    // Seg.XEL is on disk and seg.xel is asked for. On a case-sensitive file system this passes
    // only if the window looks for the name without regard to case.
    QTest::newRow("installed name in another case")
        << QStringLiteral("datoslocales/mask/sinc/Seg.XEL")
        << QStringLiteral("datoslocales/mask/sinc/seg.xel") << true;
    QTest::newRow("missing picture is ignored")
        << QString() << QStringLiteral("datoslocales/mask/sinc/seg.xel") << false;
    QTest::newRow("file that is no picture is ignored")
        << QStringLiteral("-") << QStringLiteral("datoslocales/mask/sinc/seg.xel") << false;
}

void TestCompactacionVentanas::copyWindowBackground()
{
    QFETCH(QString, escrito);
    QFETCH(QString, pedido);
    QFETCH(bool, conImagen);

    testsupport::ScratchFolders carpetas;
    const QString raiz = carpetas.installDir();
    const QString ruta = raiz + u'/' + pedido;
    if (escrito == QLatin1String("-")) {
        QDir().mkpath(QFileInfo(ruta).absolutePath());
        // The file object ends with this block, which closes it and flushes the text before the
        // window tries to read it.
        QFile f(ruta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no es una imagen");
    } else if (!escrito.isEmpty()) {
        QVERIFY(escribirImagen(raiz + u'/' + escrito, Qt::red));
    }

    Mysql2Acces estado;
    Mysql2AccesFRM w(estado);
    // The plain background depends on the style in use, so it is sampled from the window rather
    // than written down. The point lies inside the 60 by 40 picture and above and left of the
    // controls.
    const QColor liso = colorEn(w, QPoint(5, 5));
    // If the plain background were red, the comparisons below could not tell it from the picture.
    QVERIFY(liso != QColor(Qt::red));

    estado.imagenFondo = ruta;
    estado.mostrar();
    QVERIFY(w.isVisible());
    QCOMPARE(!w.imagenFondo().isNull(), conImagen);
    // Drawn at its own size from the top left corner, under the controls.
    QCOMPARE(colorEn(w, QPoint(5, 5)), conImagen ? QColor(Qt::red) : liso);
    // The point (100, 100) is outside the 60 by 40 picture, so it would turn red if the picture
    // were stretched or tiled over the window.
    QCOMPARE(colorEn(w, QPoint(100, 100)), liso);
    estado.cerrar();

    // The other copy direction brings its own picture.
    const QString otra = raiz + QStringLiteral("/datoslocales/mask/sinc/resta.xel");
    QVERIFY(escribirImagen(otra, Qt::blue));
    // This part runs in each row, so it also shows that a picture that was missing or unreadable
    // does not stop the next one from loading.
    estado.imagenFondo = otra;
    estado.mostrar();
    QCOMPARE(colorEn(w, QPoint(5, 5)), QColor(Qt::blue));
}

void TestCompactacionVentanas::noticeCaptionAndText()
{
    AvisoCompactando w;
    w.show();
    // Size and position are read only once the window system has exposed the window; a failed wait
    // ends the test here.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Compactando Datos"));
    QCOMPARE(w.size(), QSize(common::twipsToWholePixels(5835), common::twipsToWholePixels(855)));
    QVERIFY(w.windowFlags().testFlag(Qt::Tool));
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    auto *frame = w.findChild<QWidget *>(QStringLiteral("Frame1"));
    QVERIFY(frame);
    QCOMPARE(frame->geometry(),
             QRect(common::twipsToWholePixels(60), common::twipsToWholePixels(30),
                   common::twipsToWholePixels(5625), common::twipsToWholePixels(720)));
    auto *label = w.findChild<QLabel *>(QStringLiteral("Label1"));
    QVERIFY(label);
    // The label belongs to the frame, so its own geometry is relative to it. The check below
    // therefore maps to window coordinates: 105 and 135 twips there, with the frame at 60 and 30.
    QCOMPARE(label->parentWidget(), frame);
    QCOMPARE(
        label->text(),
        QStringLiteral("Compactando las bases de datos, esta operación puede tardar varios minutos... Por "
                       "favor, permanezca a la espera..."));
    // Where the label sits in the window.
    QCOMPARE(label->mapTo(&w, QPoint(0, 0)),
             QPoint(common::twipsToWholePixels(105), common::twipsToWholePixels(135)));
    QCOMPARE(label->size(), QSize(common::twipsToWholePixels(5415), common::twipsToWholePixels(480)));
    // The whole text shows: the label wraps it within its width.
    QVERIFY(label->wordWrap());

    // Centred on the screen when loaded.
    const QRect pantalla = w.screen()->availableGeometry();
    // The frame geometry includes the title bar and borders. Centres are whole pixels rounded
    // down, as 0 to 799 gives 399, so a difference of up to 2 is accepted.
    const QPoint centro = w.frameGeometry().center();
    QVERIFY2(qAbs(centro.x() - pantalla.center().x()) <= 2,
             qPrintable(QStringLiteral("window centre x %1, screen centre x %2")
                            .arg(centro.x())
                            .arg(pantalla.center().x())));
}

VENNICK_TEST_WIDGETS_MAIN(TestCompactacionVentanas)
#include "tst_compactacionventanas.moc"
