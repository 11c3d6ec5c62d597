// The help balloon: texts read by exact key, placement beside its icon and
// inside the screen, staying under the pointer, closing without re-entry,
// and editing kept to signed-in administrators.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/sessioninfo.h"
#include "common/tests/support/testenvironment.h"
#include "common/tests/support/widgetsmain.h"
#include "data/oconexionbasedatos.h"
#include "data/widgets/iconosayuda.h"
#include "data/widgets/tooltip.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextEdit>
#include <QtTest>

using data::tooltip;

namespace {

// Signed in without administrator rights by default. The getters read the public fields on each
// call, so a test can grant or withdraw the right while a balloon is open, and the balloon's next
// check sees it.
class Sesion : public common::SessionInfo
{
public:
    bool dentro = true;
    bool admin = false;
    qint64 id = 1;
    bool isSignedIn() const override { return dentro; }
    bool isAdministrator() const override { return admin; }
    qint64 userId() const override { return dentro ? id : 0; }
    QString userName() const override { return QStringLiteral("ana"); }
};

// Scratch folders, an "h2008" SQLite file with table ayuda as the help
// database object, a session and a message recorder.
class Entorno
{
public:
    // Fills the file first, then the connection settings and the context, which becomes the
    // current one last. QVERIFY here would only leave the constructor and let the test go on, so
    // the outcome is kept in m_preparado for the test to check.
    Entorno()
        : m_contexto(common::ProgramId::Halvex)
    {
        m_contexto.programa().LocalPath = m_carpetas.installDir();
        m_fichero = m_carpetas.dataRoot() + QStringLiteral("/h2008");
        {
            // The inner block ends the life of db and its query before removeDatabase, which
            // expects no copy of the connection to be in use.
            QSqlDatabase db
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_tooltip_prep"));
            db.setDatabaseName(m_fichero);
            m_preparado = db.open();
            const char *sentencias[] = {
                "create table ayuda (idayuda integer not null, nombreformulario varchar(255) not null, "
                "texto text, descripcion varchar(255), primary key (idayuda, nombreformulario))",
                // Inserted first: a LIKE on "Ventana_?" would find this row.
                "insert into ayuda values (2, 'VentanaX?', 'texto de otra ventana', null)",
                "insert into ayuda values (2, 'Ventana_?', 'texto de la ventana', null)",
            };
            QSqlQuery q(db);
            for (const char *s : sentencias)
                if (!q.exec(QString::fromLatin1(s)))
                    m_preparado = false;
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tst_tooltip_prep"));
        m_conexion.setAccess(true);
        m_conexion.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
        m_conexion.BaseDatos_NombreBaseDatos = m_fichero;
        m_conexion.setPrograma(&m_contexto.programa());
        m_contexto.baseDatosAyuda = &m_conexion;
        m_contexto.setSession(&sesion);
        // setCurrent hands back the context that was current before; the destructor puts it back,
        // so one test's context does not stay current for the next.
        m_previo = common::ProgramContext::setCurrent(&m_contexto);
    }
    // Runs before the members are destroyed, so m_contexto is no longer current when it goes. A
    // balloon reads the current context, so tests get rid of theirs while the Entorno is still
    // alive.
    ~Entorno() { common::ProgramContext::setCurrent(m_previo); }

    bool preparado() const { return m_preparado; }
    QString instalacion() const { return m_carpetas.installDir(); }
    common::ProgramContext &contexto() { return m_contexto; }
    common::ScopedMessageRecorder &mensajes() { return m_mensajes; }

    // Counts the rows with exactly this number and key over the connection the balloon uses. A
    // failed query gives -1, so it cannot pass for an absent row, which gives 0.
    qint64 filas(qint32 id, const QString &clave)
    {
        QSqlQuery q(m_conexion.ConexionPersistente());
        q.prepare(QStringLiteral("select count(*) from ayuda where idayuda = ? and nombreformulario = ?"));
        q.addBindValue(id);
        q.addBindValue(clave);
        return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
    }

    // Declared before m_contexto, which is given a pointer to it: members are destroyed in reverse
    // order, so the session outlives the context.
    Sesion sesion;

private:
    testsupport::ScratchFolders m_carpetas;
    common::ProgramContext m_contexto;
    common::ProgramContext *m_previo = nullptr;
    data::OConexionBasedatos m_conexion;
    common::ScopedMessageRecorder m_mensajes;
    QString m_fichero;
    bool m_preparado = false;
};

// Asks for the balloon as a window with help icons does and waits for it.
void pedir(tooltip *t, QWidget *icono, qint32 id, const QString &clave)
{
    // Lets Visibleme install the event filter on the icon; without it the icon's Leave and Enter
    // do not reach the balloon.
    t->NoAsociar = false;
    t->Posicioname();
    t->ayuda(id, clave);
    t->Visibleme(true, icono, 500);
    // The timer is single-shot and inactive once it fires, so both conditions together mean that
    // the text is loaded and the fade-in has begun, perhaps not ended. A time-out records the
    // failure but leaves only this helper; the caller goes on.
    QTRY_VERIFY_WITH_TIMEOUT(!t->temporizadorActivo() && t->isVisible(), 5000);
}

// A window in the middle of the screen with one help icon, the pointer on it
// and the balloon shown for it.
class VentanaConIcono
{
public:
    // The icon's corner lands at about (300, 400) on the screen, so a balloon 284 high fits above
    // it: 400 - 284 = 116. The icon is a child of ventana and is deleted with it.
    VentanaConIcono()
    {
        ventana.setGeometry(200, 300, 300, 200);
        icono = new QLabel(QStringLiteral("?"), &ventana);
        icono->setGeometry(100, 100, 16, 16);
        ventana.show();
    }
    // Returns false instead of using QVERIFY, so that the test itself can stop. The pointer goes
    // onto the icon before the request, because the balloon closes when it finds the pointer
    // elsewhere. Waiting for the end of the fade-in leaves place and opacity settled for the
    // checks that follow.
    bool abrir(tooltip *t)
    {
        if (!QTest::qWaitForWindowExposed(&ventana))
            return false;
        QTest::mouseMove(icono, QPoint(8, 8));
        pedir(t, icono, 2, QStringLiteral("Ventana_?"));
        return QTest::qWaitFor([t] { return !t->fundiendo(); }, 2000);
    }
    QRect rectIcono() const { return QRect(icono->mapToGlobal(QPoint(0, 0)), icono->size()); }

    QWidget ventana;
    QLabel *icono = nullptr;
};

// Long enough for the pointer's grace and a whole fade-out.
constexpr int EsperaSalida = tooltip::GraciaMs + tooltip::FundidoSalidaMs + 300;

} // namespace

// Qt Test runs the private slots as tests and takes a slot ending in _data as the table of rows
// for its namesake. Tests that make a balloon build their own Entorno first and see the balloon
// destroyed before it goes.
class TstTooltip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textoPorClaveExacta_data();
    void textoPorClaveExacta();
    void posicionJuntoAlIcono_data();
    void posicionJuntoAlIcono();
    void seAbreSobreSuIcono();
    void colaSoloEncimaDelIcono_data();
    void colaSoloEncimaDelIcono();
    void sigueMientrasElPunteroEstaEncima();
    void pasoRapidoNoMuestra();
    void volverDuranteElFundido();
    void otroIconoPideSuTexto();
    void iconosDeUnaVentana();
    void cerrarSinReentrada_data();
    void cerrarSinReentrada();
    void edicionSoloAdministrador();
    void edicionNoPasaAlSiguienteUsuario();
    void borrarPreguntaAntes();
};

void TstTooltip::textoPorClaveExacta_data()
{
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("key with underscore matches itself only") << "Ventana_?"
                                                             << "texto de la ventana";
    QTest::newRow("the row LIKE would also take") << "VentanaX?"
                                                  << "texto de otra ventana";
    QTest::newRow("key without row: empty balloon") << "Ventana__?"
                                                    << "";
}

void TstTooltip::textoPorClaveExacta()
{
    QFETCH(QString, clave);
    QFETCH(QString, esperado);
    Entorno e;
    QVERIFY(e.preparado());
    QWidget icono;
    icono.show();
    QPointer<tooltip> t = new tooltip;
    pedir(t, &icono, 2, clave);
    QVERIFY2(t->textoMostrado() == esperado,
             qPrintable(QStringLiteral("%1 -> '%2'").arg(clave, t->textoMostrado())));
    QVERIFY(t->findChild<QTextEdit *>(QStringLiteral("textoint"))->isReadOnly());
    delete t;
}

void TstTooltip::posicionJuntoAlIcono_data()
{
    QTest::addColumn<QRect>("pantalla");
    QTest::addColumn<QRect>("icono");
    QTest::addColumn<QPoint>("esquina");
    const QRect normal(0, 0, 1600, 1000);
    // The balloon's size in pixels. QRect::center rounds down, so an icon covering 800 to 815 has
    // its centre at 807, and the point PuntaX from the balloon's left edge is put there.
    const int w = 334, h = 284, punta = tooltip::PuntaX;
    QTest::newRow("room above: tail on the icon's top centre")
        << normal << QRect(800, 500, 16, 16) << QPoint(807 - punta, 500 - h);
    // 100 - 284 = -184 is above the screen's top, so the balloon starts in the row after the
    // icon's last one: 100 + 16 = 116.
    QTest::newRow("near the top: below the icon")
        << normal << QRect(800, 100, 16, 16) << QPoint(807 - punta, 116);
    QTest::newRow("right edge: pulled inside")
        << normal << QRect(1590, 500, 10, 16) << QPoint(1600 - w, 500 - h);
    QTest::newRow("left edge: pulled inside") << normal << QRect(0, 500, 16, 16) << QPoint(0, 500 - h);
    QTest::newRow("bottom-right corner") << normal << QRect(1584, 984, 16, 16) << QPoint(1600 - w, 984 - h);
    // This screen starts at (1600, 40), so the limits are its own edges and not 0: 60 - 284 = -224
    // is above 40, the balloon goes to 60 + 16 = 76, and its left edge is held at 1600.
    QTest::newRow("second screen below a panel: below, inside")
        << QRect(1600, 40, 1280, 984) << QRect(1602, 60, 16, 16) << QPoint(1600, 76);
}

void TstTooltip::posicionJuntoAlIcono()
{
    QFETCH(QRect, pantalla);
    QFETCH(QRect, icono);
    QFETCH(QPoint, esquina);
    const QSize globo(334, 284);
    // calcularPosicion is static and takes the screen as a rectangle, so these cases need no real
    // screen, context or balloon.
    const QPoint r = tooltip::calcularPosicion(icono, globo, pantalla);
    QCOMPARE(r, esquina);
    QVERIFY(pantalla.contains(QRect(r, globo)));
}

void TstTooltip::seAbreSobreSuIcono()
{
    Entorno e;
    QVERIFY(e.preparado());
    VentanaConIcono v;
    QPointer<tooltip> t = new tooltip;
    QVERIFY(v.abrir(t));
    // The place is final once abrir returns. Below, one is added to bottom(), which is the last
    // row inside the rectangle and not the first one after it.
    const QRect globo = t->frameGeometry();
    QVERIFY(t->screen()->availableGeometry().contains(globo));
    // Directly above the icon, its tail over the icon's centre.
    QCOMPARE(globo.bottom() + 1, v.rectIcono().top());
    QVERIFY(globo.left() <= v.rectIcono().center().x() && v.rectIcono().center().x() < globo.center().x());
    delete t;
}

// The balloon's own picture shows under its controls; its tail points at
// the icon from above, and below the icon (no room above) it has none.
void TstTooltip::colaSoloEncimaDelIcono_data()
{
    QTest::addColumn<int>("alto");
    QTest::addColumn<bool>("cola");
    // alto is the window's top: at 300 the icon sits near 400 and a balloon 284 high fits above
    // it, at 0 it sits near 100 and does not.
    QTest::newRow("sitio encima") << 300 << true;
    QTest::newRow("sin sitio encima") << 0 << false;
}

void TstTooltip::colaSoloEncimaDelIcono()
{
    QFETCH(int, alto);
    QFETCH(bool, cola);
    Entorno e;
    QVERIFY(e.preparado());
    const QString carpeta = e.instalacion() + QStringLiteral("/datoslocales/mask/h");
    // The balloon reads its picture in its constructor, so the copy has to be in place before new
    // tooltip, and QFile::copy creates no folders. Without a readable picture there is no mask to
    // check.
    QVERIFY(QDir().mkpath(carpeta));
    QVERIFY(QFile::copy(qEnvironmentVariable("VENNICK_BUILD_DIR")
                            + QStringLiteral("/installation/datoslocales/mask/h/globo.xel"),
                        carpeta + QStringLiteral("/globo.xel")));
    VentanaConIcono v;
    v.ventana.move(200, alto);
    QPointer<tooltip> t = new tooltip;
    QVERIFY(v.abrir(t));
    QCOMPARE(t->frameGeometry().bottom() < v.rectIcono().top(), cola);
    const QRegion forma = t->mask();
    // (45, 200) is in the body and belongs to the outline either way; (45, 262) is in the tail's
    // strip and belongs to it only with the tail.
    QVERIFY(forma.contains(QPoint(45, 200)));
    QCOMPARE(forma.contains(QPoint(45, 262)), cola);
    // Nothing of the controls stands where the tail is or would be.
    for (QWidget *hijo : t->findChildren<QWidget *>(Qt::FindChildrenRecursively)) {
        // Picture1 carries the picture and reaches down over the tail, so it is left out. The
        // recursive search also takes the editor's inner widgets, each mapped to the balloon's
        // coordinates.
        if (hijo->isVisible() && hijo->objectName() != QStringLiteral("Picture1"))
            QVERIFY2(QRect(hijo->mapTo(t.data(), QPoint(0, 0)), hijo->size()).bottom() < tooltip::FinCuerpo,
                     qPrintable(hijo->objectName()));
    }
    delete t;
}

// From the icon straight onto the balloon's box: the balloon stays; off both,
// it fades out once.
void TstTooltip::sigueMientrasElPunteroEstaEncima()
{
    Entorno e;
    QVERIFY(e.preparado());
    VentanaConIcono v;
    QPointer<tooltip> t = new tooltip;
    QVERIFY(v.abrir(t));
    auto *caja = t->findChild<QPushButton *>(QStringLiteral("Command1"));
    QTest::mouseMove(caja, QPoint(4, 4));
    // Covers the grace and a whole fade-out, so a balloon that had begun to close would be gone by
    // now.
    QTest::qWait(EsperaSalida);
    QVERIFY(t->isVisible());
    QVERIFY(!t->fundiendo());

    // About (480, 480) on the screen: right of and below the icon, and under the balloon's lower
    // edge, which is near 400.
    QTest::mouseMove(&v.ventana, QPoint(280, 180));
    QTRY_VERIFY_WITH_TIMEOUT(t->fundiendo(), EsperaSalida);
    QTRY_VERIFY_WITH_TIMEOUT(!t->isVisible(), EsperaSalida);
    QVERIFY(!t.isNull());
    // The icon is no longer watched: leaving it again starts nothing.
    QTest::mouseMove(v.icono, QPoint(8, 8));
    QTest::mouseMove(&v.ventana, QPoint(280, 180));
    QVERIFY(!t->fundiendo() && !t->isVisible() && !t->temporizadorActivo());
    delete t;
}

void TstTooltip::pasoRapidoNoMuestra()
{
    Entorno e;
    QVERIFY(e.preparado());
    VentanaConIcono v;
    QVERIFY(QTest::qWaitForWindowExposed(&v.ventana));
    QPointer<tooltip> t = new tooltip;
    QTest::mouseMove(v.icono, QPoint(8, 8));
    t->ayuda(2, QStringLiteral("Ventana_?"));
    t->Visibleme(true, v.icono, 500);
    QTest::mouseMove(&v.ventana, QPoint(280, 180));
    // 300 ms is less than the delay of 500, so a timer found inactive here was stopped by the
    // icon's Leave and did not fire.
    QTRY_VERIFY_WITH_TIMEOUT(!t->temporizadorActivo(), 300);
    QTest::qWait(700);
    QVERIFY(!t->isVisible());
    delete t;
}

// The pointer comes back onto the balloon while it fades out: it fades in
// again and stays.
void TstTooltip::volverDuranteElFundido()
{
    Entorno e;
    QVERIFY(e.preparado());
    VentanaConIcono v;
    QPointer<tooltip> t = new tooltip;
    QVERIFY(v.abrir(t));
    QTest::mouseMove(&v.ventana, QPoint(280, 180));
    t->Unvisibleme();
    QVERIFY(t->fundiendo());
    t->Unvisibleme(); // asked again while fading: the same fade goes on
    QVERIFY(t->fundiendo());
    // Enter leads to seguirVisible, which turns the running fade round from the opacity it has
    // reached.
    QTest::mouseMove(t, QPoint(150, 150));
    QTest::qWait(EsperaSalida);
    QVERIFY(t->isVisible());
    QCOMPARE(qRound(t->windowOpacity() * 255), 240);
    delete t;
}

// From one help icon straight to the next: the balloon leaves the first at
// once and shows the second one's text after the delay.
void TstTooltip::otroIconoPideSuTexto()
{
    Entorno e;
    QVERIFY(e.preparado());
    VentanaConIcono v;
    auto *segundo = new QLabel(QStringLiteral("?"), &v.ventana);
    segundo->setGeometry(140, 100, 16, 16);
    segundo->show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.ventana));
    const QList<QLabel *> iconos { v.icono, segundo };
    // mostrarAyudaIcono works on the shared balloon, so the test takes that one. It is fetched
    // after the Entorno is set up, as its constructor reads the current context.
    QPointer<tooltip> t = tooltip::instancia();
    QTest::mouseMove(v.icono, QPoint(8, 8));
    data::mostrarAyudaIcono(iconos, 0, QPixmap(), QPixmap(), QStringLiteral("Ventana"));
    QTRY_VERIFY_WITH_TIMEOUT(t->isVisible() && !t->fundiendo(), 5000);
    QCOMPARE(t->idayuda, 0);

    QTest::mouseMove(segundo, QPoint(8, 8));
    data::mostrarAyudaIcono(iconos, 1, QPixmap(), QPixmap(), QStringLiteral("Ventana"));
    QVERIFY(!t->isVisible());
    QCOMPARE(t->idayuda, 1);
    QTRY_VERIFY_WITH_TIMEOUT(t->isVisible() && !t->fundiendo(), 5000);
    QCOMPARE(t->hwndINT.data(), segundo);
    QCOMPARE(t->frameGeometry().bottom() + 1, segundo->mapToGlobal(QPoint(0, 0)).y());
    // Deleting it clears the QPointer behind instancia(), so the next test gets a new balloon
    // built on its own context.
    delete t;
}

// The icons a data-entry window makes: named "ayuda(i)" in order, placed in
// twips; the pointer entering icon 2 asks for text 2 of "<window>_?" and
// keeps 2 in the tag of icon 0.
void TstTooltip::iconosDeUnaVentana()
{
    Entorno e;
    QVERIFY(e.preparado());
    QWidget ventana;
    ventana.setObjectName(QStringLiteral("Ventana"));
    ventana.setGeometry(200, 300, 300, 200);
    auto *iconos = new data::IconosAyuda(&ventana);
    // Icon i stands at 300 + 600 * i twips: icon 2 at 1500, which at 15 twips to a pixel is the
    // 100 checked below.
    for (int i = 0; i < 3; ++i)
        iconos->crear(&ventana, 300 + 600 * i, 1500);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QCOMPARE(iconos->cuenta(), 3);
    QLabel *tercero = ventana.findChild<QLabel *>(QStringLiteral("ayuda(2)"));
    QCOMPARE(tercero, iconos->icono(2));
    QCOMPARE(tercero->geometry(), QRect(100, 100, 16, 16));

    QPointer<tooltip> t = tooltip::instancia();
    QTest::mouseMove(tercero, QPoint(8, 8));
    QEvent entra(QEvent::Enter);
    QApplication::sendEvent(tercero, &entra);
    QCOMPARE(t->idayuda, 2);
    QCOMPARE(iconos->icono(0)->property("Tag").toString(), QStringLiteral("2"));
    QTRY_VERIFY_WITH_TIMEOUT(t->isVisible() && !t->fundiendo(), 5000);
    QCOMPARE(t->hwndINT.data(), tercero);
    delete t;
}

void TstTooltip::cerrarSinReentrada_data()
{
    QTest::addColumn<bool>("conEscape");
    QTest::addColumn<bool>("duranteFundido");
    QTest::newRow("box, shown") << false << false;
    QTest::newRow("Escape, shown") << true << false;
    QTest::newRow("box, while fading out") << false << true;
    QTest::newRow("Escape, while fading out") << true << true;
}

void TstTooltip::cerrarSinReentrada()
{
    QFETCH(bool, conEscape);
    QFETCH(bool, duranteFundido);
    Entorno e;
    QVERIFY(e.preparado());
    VentanaConIcono v;
    QPointer<tooltip> t = new tooltip;
    QVERIFY(v.abrir(t));
    auto *caja = t->findChild<QPushButton *>(QStringLiteral("Command1"));
    QTest::mouseMove(caja, QPoint(4, 4));
    if (duranteFundido) {
        t->Unvisibleme();
        QVERIFY(t->fundiendo());
    }
    if (conEscape)
        QTest::keyClick(t->findChild<QTextEdit *>(QStringLiteral("textoint")), Qt::Key_Escape);
    else
        QTest::mouseClick(caja, Qt::LeftButton, {}, QPoint(4, 4));
    // Closing hides in the same call; the object itself goes later, by deleteLater, once control
    // is back in the event loop.
    QVERIFY(t.isNull() || !t->isVisible());
    QTRY_VERIFY(t.isNull());
    // Nothing of the closed balloon runs afterwards.
    QTest::mouseMove(v.icono, QPoint(8, 8));
    QTest::mouseMove(&v.ventana, QPoint(280, 180));
    QTest::qWait(EsperaSalida);
    QVERIFY(v.ventana.isVisible());
}

void TstTooltip::edicionSoloAdministrador()
{
    Entorno e;
    QVERIFY(e.preparado());
    QWidget icono;
    icono.show();
    QPointer<tooltip> t = new tooltip;
    pedir(t, &icono, 7, QStringLiteral("Nueva_?"));
    auto *texto = t->findChild<QTextEdit *>(QStringLiteral("textoint"));
    QTest::keyClick(texto, Qt::Key_F3, Qt::ControlModifier);
    QVERIFY(!t->Guardar());
    QVERIFY(texto->isReadOnly());
    QVERIFY(!e.contexto().programa().EscribiendoAyuda);
    // Even with the flag forced, hiding a non-administrator's balloon saves nothing.
    t->setGuardar(true);
    texto->setPlainText(QStringLiteral("intruso"));
    t->Unvisibleme();
    QCOMPARE(e.filas(7, QStringLiteral("Nueva_?")), qint64(0));
    QTRY_VERIFY(t.isNull());

    // An administrator's text is saved on hiding.
    e.sesion.admin = true;
    t = new tooltip;
    pedir(t, &icono, 7, QStringLiteral("Nueva_?"));
    texto = t->findChild<QTextEdit *>(QStringLiteral("textoint"));
    QTest::keyClick(texto, Qt::Key_F3, Qt::ControlModifier);
    QVERIFY(t->Guardar());
    QVERIFY(!texto->isReadOnly());
    texto->setPlainText(QStringLiteral("ayuda nueva"));
    t->Unvisibleme();
    // The save runs at the start of Unvisibleme, before the fade, so the row can be counted at
    // once.
    QCOMPARE(e.filas(7, QStringLiteral("Nueva_?")), qint64(1));
    QTRY_VERIFY(t.isNull());
}

// An administrator leaves his balloon in editing mode and signs out (the
// session clears the editing choice); the next administrator's balloon only
// shows its text.
void TstTooltip::edicionNoPasaAlSiguienteUsuario()
{
    Entorno e;
    QVERIFY(e.preparado());
    e.sesion.admin = true;
    QWidget icono;
    icono.show();
    QPointer<tooltip> t = new tooltip;
    pedir(t, &icono, 2, QStringLiteral("Ventana_?"));
    auto *texto = t->findChild<QTextEdit *>(QStringLiteral("textoint"));
    QTest::keyClick(texto, Qt::Key_F3, Qt::ControlModifier);
    QVERIFY(t->Guardar());
    // Hidden without its own close: the same balloon is asked for again.
    t->Visibleme(false, &icono, 10);
    QTRY_VERIFY(!t->isVisible());

    // The new user is an administrator too, so it is this cleared flag that ends the editing mode
    // when cargarAyuda runs next.
    e.contexto().programa().EscribiendoAyuda = false;
    e.sesion.id = 2;
    pedir(t, &icono, 2, QStringLiteral("Ventana_?"));
    QVERIFY(!t->Guardar());
    QVERIFY(texto->isReadOnly());
    QVERIFY(texto->styleSheet().isEmpty());
    QCOMPARE(t->textoMostrado(), QStringLiteral("texto de la ventana"));
    texto->setPlainText(QStringLiteral("cambiado"));
    t->Unvisibleme();
    QVERIFY(!t.isNull());
    QCOMPARE(e.filas(2, QStringLiteral("Ventana_?")), qint64(1));
    e.sesion.admin = false;
    delete t;
}

void TstTooltip::borrarPreguntaAntes()
{
    Entorno e;
    QVERIFY(e.preparado());
    e.sesion.admin = true;
    QWidget icono;
    icono.show();
    QPointer<tooltip> t = new tooltip;
    pedir(t, &icono, 2, QStringLiteral("Ventana_?"));
    auto *texto = t->findChild<QTextEdit *>(QStringLiteral("textoint"));
    QTest::keyClick(texto, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(e.mensajes().count(), qsizetype(0)); // not in editing mode: nothing
    QVERIFY(t->activarEdicion());
    // The answer is queued before the key is sent, because the question is asked and answered
    // while the key is being handled.
    e.mensajes().queueAnswer(common::MessageAnswer::No);
    QTest::keyClick(texto, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(e.mensajes().count(), qsizetype(1));
    QCOMPARE(e.mensajes().last().icon, common::MessageIcon::Question);
    QCOMPARE(e.filas(2, QStringLiteral("Ventana_?")), qint64(1));
    e.mensajes().queueAnswer(common::MessageAnswer::Yes);
    QTest::keyClick(texto, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(e.filas(2, QStringLiteral("Ventana_?")), qint64(0));
    // The neighbour that a wildcard would also match stays, so the delete compares exact keys too.
    QCOMPARE(e.filas(2, QStringLiteral("VentanaX?")), qint64(1));
    delete t;
}

VENNICK_TEST_WIDGETS_MAIN(TstTooltip)
#include "tst_tooltip.moc"
