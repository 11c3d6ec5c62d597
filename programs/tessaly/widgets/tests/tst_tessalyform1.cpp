// The connection list window on a scratch installation and data root: the
// load's captions, the listing and its activations, creating and deleting,
// the command line, the tasks and the ending. The editor is the window's
// interface here: the tests look at how it is opened, not at what it shows.
#include "common/inifile.h"
#include "common/installationsettings.h"
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/tests/support/testenvironment.h"
#include "common/twips.h"
#include "data/connectionfile.h"
#include "data/xelcia4.h"
#include "programs/tessaly/module1.h"
#include "programs/tessaly/reglaslista.h"
#include "programs/tessaly/widgets/form1.h"
#include "programs/tessaly/widgets/nuevaconexion.h"
#include "programs/tessaly/widgets/tareas.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

using common::MessageAnswer;
using tessaly::Form1;
using tessaly::nuevaConexion;

namespace {

// 14 December 2026 at 10:00:00.
const QDateTime Reloj(QDate(2026, 12, 14), QTime(10, 0));
const QString NombreReloj = QStringLiteral("46370-36000.locon");
const QString NombrePlantilla = QStringLiteral("Conexión local de Halvex");

// How a modal editor came up.
struct EditorModal
{
    QString ruta;
    bool resumen = true;
    bool propietario = false;
    int itemsEnLista = -1;
    int mensajes = 0;
};

// A served program's installation on scratch folders: the tessaly copy's
// app.ini, the served INI, the installation settings, the template, the
// window's pictures and the connections folder; the window, with a message
// recorder and a recording terminator.
struct Instalacion
{
    enum class Arranque { Completo, SinIniServido, SinAppIni, SinKeyPrograma, KeyConCarpeta };

    explicit Instalacion(Arranque arranque = Arranque::Completo, bool plantilla = true)
    {
        const QString fuente = qEnvironmentVariable("VENNICK_SOURCE_DIR");
        QFile::copy(fuente + QStringLiteral("/installdata/instalacion.ini"),
                    carpetas.installDir() + QStringLiteral("/instalacion.ini"));
        const QString imagenes = QStringLiteral("/datoslocales/mask/tessaly");
        QDir().mkpath(carpetas.installDir() + imagenes);
        const QDir instaladas(QStringLiteral(VENNICK_INSTALLATION_DIR) + imagenes);
        for (const QString &nombre : instaladas.entryList(QDir::Files))
            QFile::copy(instaladas.filePath(nombre), carpetas.installDir() + imagenes + u'/' + nombre);
        if (plantilla)
            ponerPlantilla();
        copia = carpetas.installDir() + QStringLiteral("/tessaly/halvex");
        QByteArray app("[config]\nkeyprograma=Halvex2011.ini\n");
        if (arranque == Arranque::SinKeyPrograma)
            app = "[config]\nnada=1\n";
        if (arranque == Arranque::KeyConCarpeta)
            app = "[config]\nkeyprograma=../xel/Halvex2011.ini\n";
        if (arranque != Arranque::SinAppIni)
            testsupport::writeTestFile(copia + QStringLiteral("/app.ini"), app);
        if (arranque != Arranque::SinIniServido)
            testsupport::writeTestFile(carpetas.dataRoot() + QStringLiteral("/xel/Halvex2011.ini"),
                                       "[config]\npath=" + carpetas.installDir().toUtf8()
                                           + "\nejecutable=halvex\nnombreaplicacionserver=Halvex\n");
        QDir().mkpath(carpeta());
        anterior = common::setProcessTerminator([this](int) {
            ++finales;
            visiblesAlFinal.clear();
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isVisible())
                    visiblesAlFinal << w->objectName();
            }
        });
        // A modal editor is answered at once: noted and closed; then the
        // window system gives the list window the focus back.
        vigia.setInterval(5);
        QObject::connect(&vigia, &QTimer::timeout, [this] {
            auto *editor = qobject_cast<nuevaConexion *>(QApplication::activeModalWidget());
            if (!editor)
                return;
            EditorModal visto;
            visto.ruta = editor->rutaRecordada();
            visto.resumen = editor->resumenVisible();
            visto.propietario = editor->parentWidget() == ventana.get();
            if (auto *lista = ventana->findChild<QListWidget *>(QStringLiteral("Lista")))
                visto.itemsEnLista = lista->count();
            visto.mensajes = int(mensajes.count());
            modales << visto;
            if (guardar) {
                // "Guardar", answered Yes.
                mensajes.queueAnswer(common::vbYes);
                if (auto *b = editor->findChild<QPushButton *>(QStringLiteral("Command5")))
                    QTest::mouseClick(b, Qt::LeftButton);
            }
            editor->close();
            QTimer::singleShot(0, ventana.get(), [this] { ventana->activateWindow(); });
        });
        vigia.start();
    }

    ~Instalacion()
    {
        vigia.stop();
        ventana.reset();
        common::setProcessTerminator(anterior);
    }

    QString carpeta() const { return data::ConnectionFile::connectionsFolder(carpetas.dataRoot()); }
    QString plantilla() const { return carpetas.installDir() + QStringLiteral("/conexiones/standar.loconb"); }
    void ponerPlantilla() const
    {
        testsupport::writeTestFile(plantilla(),
                                   ("[nombre]=" + NombrePlantilla + "#\n[sistema]=N#\n").toUtf8());
    }

    // A connection file as the editor writes it: enciphered by the store.
    QString escribir(const QString &fichero, const QString &nombre,
                     const QString &sistema = QStringLiteral("N"))
    {
        data::XelCIA4 store;
        data::ConnectionFile::prepareStore(store, ajustes());
        const QString ruta = carpeta() + u'/' + fichero;
        store.Abrir(ruta, 0);
        if (!nombre.isNull())
            store.Escribir(QStringLiteral("nombre"), nombre);
        if (!sistema.isNull())
            store.Escribir(QStringLiteral("sistema"), sistema);
        store.Cerrar();
        return ruta;
    }

    common::InstallationSettings ajustes() const
    {
        return common::InstallationSettings(carpetas.installDir(), carpetas.dataRoot());
    }

    // The start-up and the window's load; the window is not shown yet.
    Form1 &cargar(const QStringList &argumentos = {})
    {
        modulo.LeerArranque(copia);
        ventana = std::make_unique<Form1>(modulo, ajustes(), argumentos);
        ventana->setReloj([this] { return reloj; });
        return *ventana;
    }

    // Shown: the first activation lists the folder.
    Form1 &mostrar(const QStringList &argumentos = {})
    {
        if (!ventana)
            cargar(argumentos);
        ventana->show();
        procesar();
        return *ventana;
    }

    static void procesar()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    template<typename T> T *hijo(const QString &nombre) const { return ventana->findChild<T *>(nombre); }
    QListWidget *lista() const { return hijo<QListWidget>(QStringLiteral("Lista")); }
    QStringList captions() const
    {
        QStringList textos;
        for (int i = 0; i < lista()->count(); ++i)
            textos << lista()->item(i)->text();
        return textos;
    }
    QListWidgetItem *item(const QString &caption) const
    {
        const QList<QListWidgetItem *> items = lista()->findItems(caption, Qt::MatchExactly);
        return items.value(0);
    }
    void seleccionar(const QString &caption) const
    {
        QListWidgetItem *i = item(caption);
        QVERIFY2(i, qPrintable(caption));
        lista()->clearSelection();
        i->setSelected(true);
    }
    void dobleClic(const QString &caption) const
    {
        QListWidgetItem *i = item(caption);
        QVERIFY2(i, qPrintable(caption));
        // The notice lies over the list until the user accepts it.
        auto *aviso = hijo<QWidget>(QStringLiteral("Picture1"));
        if (aviso->isVisible())
            QTest::mouseClick(hijo<QPushButton>(QStringLiteral("Acepto")), Qt::LeftButton);
        const QRect zona = lista()->visualItemRect(i);
        // A click first: Qt's test double-click alone selects no item.
        QTest::mouseClick(lista()->viewport(), Qt::LeftButton, {}, zona.center());
        QTest::mouseDClick(lista()->viewport(), Qt::LeftButton, {}, zona.center());
        procesar();
    }
    void tarea(const QString &clave) const
    {
        auto *barra = hijo<tessaly::Tareas>(QStringLiteral("vbalExplorerBarCtl1"));
        QTest::mouseClick(barra->tarea(clave), Qt::LeftButton);
        procesar();
    }
    QStringList ficheros() const { return QDir(carpeta()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // This window active again, coming from another window of the program.
    void volverDesde(QWidget *otra) const
    {
        otra->show();
        otra->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(otra));
        ventana->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ventana.get()));
        procesar();
    }

    testsupport::ScratchFolders carpetas;
    common::ScopedMessageRecorder mensajes;
    QString copia;
    tessaly::Module1 modulo;
    std::unique_ptr<Form1> ventana;
    QDateTime reloj = Reloj;
    QList<EditorModal> modales;
    // The modal editor is saved before it closes.
    bool guardar = false;
    QTimer vigia;
    int finales = 0;
    QStringList visiblesAlFinal;
    common::ProcessTerminator anterior;
};

} // namespace

class TestTessalyForm1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUp_data();
    void startUp();
    void captionsAndTaskPane();
    void listing();
    void emptyFolderWithTemplate();
    void emptyFolderWithoutTemplate();
    void activations_data();
    void activations();
    void listingError();
    void deleting_data();
    void deleting();
    void creating_data();
    void creating();
    void creatingAndSaving();
    void doubleClick();
    void notice();
    void commandLine_data();
    void commandLine();
    void ending_data();
    void ending();
    void connectRoad();
    void screenshots();
};

// The captions and the first listing for each start-up road.
void TestTessalyForm1::startUp_data()
{
    QTest::addColumn<int>("arranque");
    QTest::addColumn<QString>("programa"); // NombreAplicacion
    QTest::addColumn<int>("items"); // the first listing
    using A = Instalacion::Arranque;
    QTest::newRow("app.ini and the served INI") << int(A::Completo) << "Halvex" << 2;
    QTest::newRow("the served INI missing") << int(A::SinIniServido) << "ERROR" << 0;
    QTest::newRow("no app.ini") << int(A::SinAppIni) << "ERROR" << 0;
    QTest::newRow("app.ini without keyprograma") << int(A::SinKeyPrograma) << "ERROR" << 0;
    QTest::newRow("a keyprograma with a folder") << int(A::KeyConCarpeta) << "ERROR" << 0;
}

void TestTessalyForm1::startUp()
{
    QFETCH(int, arranque);
    QFETCH(QString, programa);
    QFETCH(int, items);
    Instalacion f { Instalacion::Arranque(arranque) };
    f.escribir(QStringLiteral("a.locon"), QStringLiteral("Uno"));
    f.escribir(QStringLiteral("b.locon"), QStringLiteral("Dos"));
    Form1 &w = f.mostrar();
    QCOMPARE(w.windowTitle(), QStringLiteral("tessaly y Cuentas de Usuarios"));
    QCOMPARE(f.modulo.programa().NombreAplicacion, programa);
    QCOMPARE(f.hijo<QLabel>(QStringLiteral("Label2"))->text(),
             QStringLiteral("tessaly a Servidores de ") + programa);
    auto *barra = f.hijo<tessaly::Tareas>(QStringLiteral("vbalExplorerBarCtl1"));
    QCOMPARE(barra->texto(QStringLiteral("Ayuda"))->text(), tessaly::textoAyuda(programa));
    QCOMPARE(barra->tituloGrupo(QStringLiteral("Ayuda"))->toolTip(),
             QStringLiteral("Ayuda tessaly de ") + programa);
    // The suite's connections folder is the one shown, whatever the road.
    QCOMPARE(f.hijo<QLineEdit>(QStringLiteral("direccion"))->text(), f.carpeta() + u'/');
    QCOMPARE(f.lista()->count(), items);
    QCOMPARE(w.variables().NumeroConexiones, items);
    // Nothing is said and nothing is made on any road.
    QCOMPARE(f.mensajes.count(), 0);
    QVERIFY(f.modales.isEmpty());
    QCOMPARE(f.ficheros(), QStringList({ QStringLiteral("a.locon"), QStringLiteral("b.locon") }));
}

void TestTessalyForm1::captionsAndTaskPane()
{
    Instalacion f;
    f.escribir(QStringLiteral("a.locon"), QStringLiteral("Uno"));
    Form1 &w = f.mostrar({ QStringLiteral("uno"), QStringLiteral("dos") });
    QCOMPARE(w.variables().LineaComandos, QStringLiteral("uno dos"));
    QVERIFY(w.variables().CrearSiVacia);
    QCOMPARE(f.hijo<QLabel>(QStringLiteral("Label3"))->text(), Form1::TextoAviso.toString());
    QVERIFY(f.hijo<QLabel>(QStringLiteral("Label3"))->text().contains(QStringLiteral("fácilmente")));
    QCOMPARE(f.hijo<QPushButton>(QStringLiteral("Acepto"))->text(), QStringLiteral("Acepto"));
    QVERIFY(!f.hijo<QLabel>(QStringLiteral("Image1"))->pixmap().isNull());
    QVERIFY(f.hijo<QLineEdit>(QStringLiteral("direccion"))->isReadOnly());
    // The notice lies over the list, as large as it.
    auto *aviso = f.hijo<QWidget>(QStringLiteral("Picture1"));
    QVERIFY(aviso->isVisible());
    QCOMPARE(aviso->geometry(), f.lista()->geometry());
    QCOMPARE(f.lista()->viewMode(), QListView::IconMode);

    auto *barra = f.hijo<tessaly::Tareas>(QStringLiteral("vbalExplorerBarCtl1"));
    QCOMPARE(barra->grupos(), QStringList({ QStringLiteral("Barra1"), QStringLiteral("Ayuda") }));
    QCOMPARE(barra->textoGrupo(QStringLiteral("Barra1")), QStringLiteral("Administrar Conexiones"));
    QCOMPARE(barra->tituloGrupo(QStringLiteral("Barra1"))->toolTip(),
             QStringLiteral("Opciones para administrar las conexiones al/los servidores de bases de datos"));
    const QList<std::array<QString, 3>> tareas = {
        // The notice lies over the list: the first task brings the list back.
        { QStringLiteral("Ocultar"), QStringLiteral("Mostrar Conexiones"),
          QStringLiteral("Quita el aviso y muestra de nuevo la lista de conexiones") },
        { QStringLiteral("NuevaConexion"), QStringLiteral("Crear Conexión"),
          QStringLiteral("Crea una nueva conexión") },
        { QStringLiteral("EliminarConexion"), QStringLiteral("Eliminar Conexión"),
          QStringLiteral("Elimina la conexión seleccionada") },
    };
    for (const auto &[clave, texto, consejo] : tareas) {
        tessaly::FilaTarea *fila = barra->tarea(clave);
        QVERIFY2(fila, qPrintable(clave));
        QCOMPARE(fila->text(), texto);
        QCOMPARE(fila->toolTip(), consejo);
    }
    // A click on a title band folds the group away, another brings it back.
    QTest::mouseClick(barra->tituloGrupo(QStringLiteral("Barra1")), Qt::LeftButton);
    QVERIFY(barra->plegado(QStringLiteral("Barra1")));
    QVERIFY(!barra->tarea(QStringLiteral("Ocultar"))->isVisible());
    QVERIFY(!barra->plegado(QStringLiteral("Ayuda")));
    QTest::mouseClick(barra->tituloGrupo(QStringLiteral("Barra1")), Qt::LeftButton);
    QVERIFY(barra->tarea(QStringLiteral("Ocultar"))->isVisible());
    const QFont ayuda = barra->texto(QStringLiteral("Ayuda"))->font();
    QCOMPARE(ayuda.family(), QStringLiteral("Verdana"));
    QCOMPARE(ayuda.pointSize(), 9);
    QVERIFY(ayuda.bold());

    // Centred on the screen, 250 twips above the middle (at the left or top
    // edge when larger than the screen).
    const QRect pantalla = w.screen()->geometry();
    const QRect marco = w.frameGeometry();
    const int izquierda = std::max(0, pantalla.width() - marco.width()) / 2;
    const int arriba = std::max(0, pantalla.height() - marco.height()) / 2 - common::twipsToWholePixels(250);
    QVERIFY2(std::abs(marco.x() - izquierda) <= 1, qPrintable(QString::number(marco.x())));
    QVERIFY2(
        std::abs(marco.y() - arriba) <= 1,
        qPrintable(QStringLiteral("%1 %2 %3").arg(marco.y()).arg(marco.height()).arg(pantalla.height())));
    // No lower than the address line and 400 twips.
    QCOMPARE(w.minimumHeight(),
             f.hijo<QLineEdit>(QStringLiteral("direccion"))->sizeHint().height()
                 + common::twipsToWholePixels(400));
    w.resize(w.width(), 10);
    QCOMPARE(w.height(), w.minimumHeight());
}

// Which files a listing shows, with which caption and picture, and the path
// a selection takes.
void TestTessalyForm1::listing()
{
    Instalacion f;
    struct Caso
    {
        QString fichero;
        QString nombre;
        QString sistema;
        bool normal;
    };
    const QList<Caso> casos = {
        { QStringLiteral("n.locon"), QStringLiteral("Normal"), QStringLiteral("N"), true },
        { QStringLiteral("minuscula.locon"), QStringLiteral("Minúscula"), QStringLiteral("n"), false },
        { QStringLiteral("sistema.locon"), QStringLiteral("Sistema"), QStringLiteral("Y"), false },
        { QStringLiteral("sinsistema.locon"), QStringLiteral("Sin sistema"), QString(), false },
        { QStringLiteral("MAYUSCULA.LOCON"), QStringLiteral("Extensión en mayúsculas"), QStringLiteral("N"),
          true },
        { QStringLiteral(".oculta.locon"), QStringLiteral("Oculta"), QStringLiteral("N"), true },
    };
    for (const Caso &c : casos)
        f.escribir(c.fichero, c.nombre, c.sistema);
    const QString sinNombre = f.escribir(QStringLiteral("sinnombre.locon"), QString(), QStringLiteral("N"));
    QVERIFY(testsupport::writeTestFile(f.carpeta() + QStringLiteral("/danada.locon"), "\x01\x02VKC1 roto"));
    f.escribir(QStringLiteral("otra.txt"), QStringLiteral("No es una conexión"));
    Form1 &w = f.mostrar();

    QCOMPARE(f.lista()->count(), int(casos.size()) + 2);
    QCOMPARE(w.variables().NumeroConexiones, int(casos.size()) + 2);
    QVERIFY(!f.captions().contains(QStringLiteral("No es una conexión")));
    // The file without "nombre" and the damaged one both read "#Error#";
    // the damaged one says why, and how to mend it.
    QCOMPARE(f.captions().count(QStringLiteral("#Error#")), 1);
    const QString danada = QStringLiteral("#Error#\n(dañado o cifrado con otras claves)");
    QCOMPARE(f.captions().count(danada), 1);
    QVERIFY2(f.item(danada)->toolTip().contains(u"Guardar"), qPrintable(f.item(danada)->toolTip()));

    const QImage normal
        = QIcon(f.carpetas.installDir() + QStringLiteral("/datoslocales/mask/tessaly/conexion.png"))
              .pixmap(48, 48)
              .toImage();
    const QImage sistema
        = QIcon(f.carpetas.installDir() + QStringLiteral("/datoslocales/mask/tessaly/conexionsistema.png"))
              .pixmap(48, 48)
              .toImage();
    QVERIFY(normal != sistema);
    auto *direccion = f.hijo<QLineEdit>(QStringLiteral("direccion"));
    for (const Caso &c : casos) {
        QListWidgetItem *i = f.item(c.nombre);
        QVERIFY2(i, qPrintable(c.nombre));
        QCOMPARE(i->icon().pixmap(48, 48).toImage(), c.normal ? normal : sistema);
        f.seleccionar(c.nombre);
        QCOMPARE(w.variables().FicheroSeleccionado, f.carpeta() + u'/' + c.fichero);
        QCOMPARE(w.variables().NombreSeleccionado, c.nombre);
        QCOMPARE(direccion->text(), f.carpeta() + u'/' + c.nombre);
    }
    // The file without "nombre" is a plain connection all the same.
    for (QListWidgetItem *i : f.lista()->findItems(QStringLiteral("#Error#"), Qt::MatchExactly)) {
        f.lista()->clearSelection();
        i->setSelected(true);
        const bool esSinNombre = w.variables().FicheroSeleccionado == sinNombre;
        QCOMPARE(i->icon().pixmap(48, 48).toImage(), esSinNombre ? normal : sistema);
    }
    QCOMPARE(f.mensajes.count(), 0);
}

// A first start on an empty folder: a connection made from the template,
// enciphered, opened modally without a question, and listed afterwards.
void TestTessalyForm1::emptyFolderWithTemplate()
{
    Instalacion f;
    Form1 &w = f.mostrar();
    const QString ruta = f.carpeta() + u'/' + NombreReloj;
    QCOMPARE(f.ficheros(), QStringList({ NombreReloj }));
    QCOMPARE(f.modales.size(), 1);
    QCOMPARE(f.modales.at(0).ruta, ruta);
    QVERIFY(!f.modales.at(0).resumen);
    QVERIFY(f.modales.at(0).propietario);
    QCOMPARE(f.modales.at(0).mensajes, 0);
    // Listed before the editor came up, and by the activation after it.
    QCOMPARE(f.modales.at(0).itemsEnLista, 1);
    QCOMPARE(f.captions(), QStringList({ NombrePlantilla }));
    QVERIFY(!f.hijo<QWidget>(QStringLiteral("Picture1"))->isVisible());
    QCOMPARE(w.ficheroCreado(), ruta);
    // Enciphered from the start.
    QVERIFY(!testsupport::readTestFile(ruta).contains("Halvex"));
    data::XelCIA4 store;
    data::ConnectionFile::prepareStore(store, f.ajustes());
    QCOMPARE(store.Abrir(ruta, 2), qint32(data::XelCIA4::Abierto));
    QVERIFY(!store.isPlainText());
    QCOMPARE(f.mensajes.count(), 0);
}

// Without the template nothing is made and nothing said; every later
// activation tries again.
void TestTessalyForm1::emptyFolderWithoutTemplate()
{
    Instalacion f(Instalacion::Arranque::Completo, false);
    Form1 &w = f.mostrar();
    QVERIFY(f.ficheros().isEmpty());
    QVERIFY(f.modales.isEmpty());
    QVERIFY(!w.editor());
    QCOMPARE(f.lista()->count(), 0);
    QCOMPARE(f.mensajes.count(), 0);

    QDialog otra;
    f.volverDesde(&otra);
    QVERIFY(f.ficheros().isEmpty());
    f.ponerPlantilla();
    f.volverDesde(&otra);
    QCOMPARE(f.ficheros(), QStringList({ NombreReloj }));
    QCOMPARE(f.modales.size(), 1);
    QCOMPARE(f.mensajes.count(), 0);
}

// Which focus changes list the folder again: coming from another window of
// the program, not from another application nor from a message box.
void TestTessalyForm1::activations_data()
{
    QTest::addColumn<QString>("desde");
    QTest::addColumn<bool>("lista");
    QTest::newRow("the editor, non-modal") << "editor" << true;
    QTest::newRow("another window of the program") << "ventana" << true;
    QTest::newRow("another application") << "fuera" << false;
    QTest::newRow("a message box") << "mensaje" << false;
}

void TestTessalyForm1::activations()
{
    QFETCH(QString, desde);
    QFETCH(bool, lista);
    Instalacion f;
    f.escribir(QStringLiteral("a.locon"), QStringLiteral("Uno"));
    Form1 &w = f.mostrar();
    QCOMPARE(f.captions(), QStringList({ QStringLiteral("Uno") }));
    f.escribir(QStringLiteral("b.locon"), QStringLiteral("Dos"));
    if (desde == u"editor") {
        f.dobleClic(QStringLiteral("Uno"));
        QVERIFY(w.editor() && w.editor()->isVisible());
        w.activateWindow();
        Instalacion::procesar();
    } else if (desde == u"ventana") {
        QDialog otra;
        f.volverDesde(&otra);
    } else if (desde == u"fuera") {
        // As the window system reports it: the focus left for another
        // application and came back.
        Q_EMIT qApp->focusWindowChanged(nullptr);
        Q_EMIT qApp->focusWindowChanged(w.windowHandle());
        Instalacion::procesar();
    } else {
        QMessageBox caja(QMessageBox::Information, QStringLiteral("tessaly"), QStringLiteral("Aviso"),
                         QMessageBox::Ok, &w);
        caja.setWindowModality(Qt::NonModal);
        f.volverDesde(&caja);
    }
    QCOMPARE(f.lista()->count(), lista ? 2 : 1);
    QCOMPARE(w.variables().NumeroConexiones, lista ? 2 : 1);
}

// A folder that cannot be read: the error box, nothing listed, nothing made.
void TestTessalyForm1::listingError()
{
    Instalacion f;
    QVERIFY(QDir(f.carpeta()).removeRecursively());
    Form1 &w = f.mostrar();
    QCOMPARE(f.mensajes.count(), 1);
    const common::MessageRecorder::Record aviso = f.mensajes.last();
    QCOMPARE(aviso.title, QStringLiteral("Error en acceso al servidor de Fotografías"));
    QVERIFY2(aviso.text.startsWith(QStringLiteral("Error: No hay conexión con el servidor de fotografías, "
                                                  "compruebe que está encendido. Código de error: 52 - ")),
             qPrintable(aviso.text));
    QCOMPARE(aviso.buttons, common::MessageButtons::OkOnly);
    QCOMPARE(f.lista()->count(), 0);
    QVERIFY(f.modales.isEmpty());
    QVERIFY(!QFileInfo::exists(f.carpeta()));
    QVERIFY(w.isVisible());
}

// Deleting with its two questions; the answers are given in order.
void TestTessalyForm1::deleting_data()
{
    QTest::addColumn<int>("ficheros");
    QTest::addColumn<bool>("seleccion");
    QTest::addColumn<QList<int>>("respuestas");
    QTest::addColumn<bool>("repetir"); // a second deletion without a new selection
    QTest::addColumn<int>("quedan");
    QTest::addColumn<int>("preguntas");
    QTest::addColumn<bool>("creada");
    QTest::addColumn<bool>("crearSiVacia");
    const int si = int(MessageAnswer::Yes);
    const int no = int(MessageAnswer::No);
    QTest::newRow("nothing selected, Yes")
        << 2 << false << QList<int> { si } << false << 2 << 1 << false << false;
    QTest::newRow("selected, No") << 2 << true << QList<int> { no } << false << 2 << 1 << false << false;
    QTest::newRow("selected, Yes") << 2 << true << QList<int> { si } << false << 1 << 1 << false << false;
    QTest::newRow("deleted again without a new selection")
        << 2 << true << QList<int> { si, si } << true << 1 << 2 << false << false;
    QTest::newRow("the last one, then No")
        << 1 << true << QList<int> { si, no } << false << 0 << 2 << false << false;
    QTest::newRow("the last one, then Yes")
        << 1 << true << QList<int> { si, si } << false << 1 << 2 << true << true;
}

void TestTessalyForm1::deleting()
{
    QFETCH(int, ficheros);
    QFETCH(bool, seleccion);
    QFETCH(QList<int>, respuestas);
    QFETCH(bool, repetir);
    QFETCH(int, quedan);
    QFETCH(int, preguntas);
    QFETCH(bool, creada);
    QFETCH(bool, crearSiVacia);
    Instalacion f;
    f.escribir(QStringLiteral("a.locon"), QStringLiteral("Uno"));
    if (ficheros == 2)
        f.escribir(QStringLiteral("b.locon"), QStringLiteral("Dos"));
    Form1 &w = f.mostrar();
    if (seleccion)
        f.seleccionar(QStringLiteral("Uno"));
    // A file made behind the window's back shows only when it lists again.
    const int detras = ficheros == 2 ? 1 : 0;
    if (detras)
        f.escribir(QStringLiteral("c.locon"), QStringLiteral("Tres"));
    const int antes = f.lista()->count();
    for (const int r : respuestas)
        f.mensajes.queueAnswer(MessageAnswer(r));
    f.tarea(QStringLiteral("EliminarConexion"));
    if (repetir)
        f.tarea(QStringLiteral("EliminarConexion"));

    QCOMPARE(f.mensajes.count(), preguntas);
    QCOMPARE(f.mensajes.records().at(0).text,
             seleccion ? QStringLiteral("¿Eliminar la conexión 'Uno'?")
                       : QStringLiteral("¿Eliminar la conexión ''?"));
    QCOMPARE(f.mensajes.records().at(0).buttons, common::MessageButtons::YesNo);
    QCOMPARE(f.mensajes.records().at(0).icon, common::MessageIcon::Question);
    const bool borrado = seleccion && respuestas.at(0) == int(MessageAnswer::Yes);
    QCOMPARE(QFileInfo::exists(f.carpeta() + QStringLiteral("/a.locon")), !borrado);
    QCOMPARE(f.ficheros().size(), quedan + detras);
    // Listed again only after a deletion.
    QCOMPARE(f.lista()->count(), borrado ? quedan + detras : antes);
    if (preguntas == 2 && !repetir)
        QCOMPARE(f.mensajes.records().at(1).text,
                 QStringLiteral("No existen conexiones definidas. ¿Desea crear una conexión estándar?"));
    QCOMPARE(f.modales.size(), creada ? 1 : 0);
    QCOMPARE(w.variables().CrearSiVacia, crearSiVacia);
    QCOMPARE(f.mensajes.unscriptedCount(), 0);
}

// "Crear Conexión": a file named by the clock, listed, then the editor,
// modal; within one second the file made first is opened again. An editor
// closed without a save leaves no new file behind, but never deletes one
// that was there before.
void TestTessalyForm1::creating_data()
{
    QTest::addColumn<int>("segundos"); // between the two creations
    QTest::addColumn<int>("ficheros");
    QTest::newRow("a second later") << 1 << 2;
    QTest::newRow("within the same second") << 0 << 2;
}

void TestTessalyForm1::creating()
{
    QFETCH(int, segundos);
    QFETCH(int, ficheros);
    Instalacion f;
    f.escribir(QStringLiteral("a.locon"), QStringLiteral("Uno"));
    Form1 &w = f.mostrar();
    f.hijo<QPushButton>(QStringLiteral("Acepto"))->click();
    f.tarea(QStringLiteral("NuevaConexion"));
    QCOMPARE(f.modales.size(), 1);
    QCOMPARE(f.modales.at(0).ruta, f.carpeta() + u'/' + NombreReloj);
    QCOMPARE(f.modales.at(0).itemsEnLista, 2);
    QVERIFY(!f.modales.at(0).resumen);
    QVERIFY(!f.hijo<QWidget>(QStringLiteral("Picture1"))->isVisible());
    // Closed unsaved: gone again.
    QCOMPARE(f.ficheros(), QStringList { QStringLiteral("a.locon") });
    QCOMPARE(f.captions(), QStringList { QStringLiteral("Uno") });
    // A file of that name is not written over: keep a mark in it.
    f.escribir(NombreReloj, QStringLiteral("Editada"));
    f.reloj = Reloj.addSecs(segundos);
    f.tarea(QStringLiteral("NuevaConexion"));
    QCOMPARE(f.modales.size(), 2);
    QCOMPARE(f.modales.at(1).ruta, f.carpeta() + u'/' + data::ConnectionFile::newFileName(f.reloj));
    QCOMPARE(f.ficheros().size(), ficheros);
    QVERIFY(f.captions().contains(QStringLiteral("Editada")));
    QCOMPARE(w.variables().NumeroConexiones, ficheros);
    QCOMPARE(f.mensajes.count(), 0);
}

// A new connection that is saved stays, under a name of its own when the
// template's is taken.
void TestTessalyForm1::creatingAndSaving()
{
    Instalacion f;
    f.escribir(QStringLiteral("a.locon"), NombrePlantilla);
    f.guardar = true;
    f.mostrar();
    f.hijo<QPushButton>(QStringLiteral("Acepto"))->click();
    f.tarea(QStringLiteral("NuevaConexion"));
    QCOMPARE(f.modales.size(), 1);
    QCOMPARE(f.ficheros().size(), 2);
    QVERIFY2(f.captions().contains(NombrePlantilla + QStringLiteral(" (2)")), qPrintable(f.captions().join(u'|')));
    QCOMPARE(f.mensajes.unscriptedCount(), 0);
}

// A double-click opens the connection in the editor, non-modally; the same
// editor takes the next one, its summary as the user left it.
void TestTessalyForm1::doubleClick()
{
    Instalacion f;
    const QString uno = f.escribir(QStringLiteral("a.locon"), QStringLiteral("Uno"));
    const QString dos = f.escribir(QStringLiteral("b.locon"), QStringLiteral("Dos"));
    Form1 &w = f.mostrar();
    f.dobleClic(QStringLiteral("Uno"));
    QPointer<nuevaConexion> editor = w.editor();
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QVERIFY(!editor->isModal());
    QCOMPARE(editor->parentWidget(), static_cast<QWidget *>(&w));
    QCOMPARE(editor->rutaRecordada(), uno);
    QVERIFY(editor->resumenVisible());
    // "Modificar Datos" hid the summary: the next connection keeps it hidden.
    editor->mostrarResumen(false);
    f.dobleClic(QStringLiteral("Dos"));
    QCOMPARE(w.editor(), editor.data());
    QCOMPARE(editor->rutaRecordada(), dos);
    QVERIFY(!editor->resumenVisible());
    // Once closed, a new editor shows its summary again.
    editor->close();
    Instalacion::procesar();
    QTRY_VERIFY(!editor);
    f.dobleClic(QStringLiteral("Uno"));
    QVERIFY(w.editor());
    QVERIFY(w.editor()->resumenVisible());
    QVERIFY(f.modales.isEmpty());
    QCOMPARE(f.mensajes.count(), 0);
}

// The notice: "Acepto" hides it, "Ocultar Conexiones" brings it back and,
// then called "Mostrar Conexiones", hides it again; the help text is no task.
void TestTessalyForm1::notice()
{
    Instalacion f;
    f.escribir(QStringLiteral("a.locon"), QStringLiteral("Uno"));
    f.mostrar();
    auto *aviso = f.hijo<QWidget>(QStringLiteral("Picture1"));
    QVERIFY(aviso->isVisible());
    auto *barra = f.hijo<tessaly::Tareas>(QStringLiteral("vbalExplorerBarCtl1"));
    tessaly::FilaTarea *ocultar = barra->tarea(QStringLiteral("Ocultar"));
    QCOMPARE(ocultar->text(), QStringLiteral("Mostrar Conexiones"));
    QTest::mouseClick(f.hijo<QPushButton>(QStringLiteral("Acepto")), Qt::LeftButton);
    QVERIFY(!aviso->isVisible());
    QCOMPARE(ocultar->text(), QStringLiteral("Ocultar Conexiones"));
    f.tarea(QStringLiteral("Ocultar"));
    QVERIFY(aviso->isVisible());
    // The same task turns back.
    QCOMPARE(ocultar->text(), QStringLiteral("Mostrar Conexiones"));
    f.tarea(QStringLiteral("Ocultar"));
    QVERIFY(!aviso->isVisible());
    QCOMPARE(ocultar->text(), QStringLiteral("Ocultar Conexiones"));
    f.tarea(QStringLiteral("Ocultar"));
    QVERIFY(aviso->isVisible());
    QSignalSpy pulsadas(barra, &tessaly::Tareas::tareaPulsada);
    QTest::mouseClick(barra->texto(QStringLiteral("Ayuda")), Qt::LeftButton);
    QCOMPARE(pulsadas.count(), 0);
    QCOMPARE(f.ficheros().size(), 1);
    QVERIFY(f.modales.isEmpty());
}

// "@" stands for the connections folder in the arguments and the path.
void TestTessalyForm1::commandLine_data()
{
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QString>("abre"); // empty: nothing opened
    QTest::addColumn<QString>("queda"); // LineaComandos after the first activation
    QTest::newRow("editar and a file") << QStringList { "editar@@/a.locon" } << "@/a.locon"
                                       << "";
    QTest::newRow("in capitals") << QStringList { "EDITAR@@/a.locon" } << "@/a.locon"
                                 << "";
    QTest::newRow("a path with a blank: what comes before it")
        << QStringList { "editar@@/con", "blanco.locon" } << ""
        << "";
    QTest::newRow("a missing file is dropped") << QStringList { "editar@@/falta.locon" } << ""
                                               << "";
    QTest::newRow("no @") << QStringList { "editar" } << ""
                          << "editar";
    QTest::newRow("another word") << QStringList { "abrir@@/a.locon" } << ""
                                  << "abrir@@/a.locon";
}

void TestTessalyForm1::commandLine()
{
    QFETCH(QStringList, argumentos);
    QFETCH(QString, abre);
    QFETCH(QString, queda);
    Instalacion f;
    f.escribir(QStringLiteral("a.locon"), QStringLiteral("Uno"));
    f.escribir(QStringLiteral("con blanco.locon"), QStringLiteral("Con blanco"));
    for (QString &a : argumentos)
        a.replace(QStringLiteral("@@"), u'@' + f.carpeta());
    abre.replace(u'@', f.carpeta());
    queda.replace(QStringLiteral("@@"), u'@' + f.carpeta());
    Form1 &w = f.mostrar(argumentos);
    QCOMPARE(w.variables().LineaComandos, queda);
    if (abre.isEmpty()) {
        QVERIFY(!w.editor() || !w.editor()->isVisible());
    } else {
        QVERIFY(w.editor() && w.editor()->isVisible());
        QVERIFY(!w.editor()->isModal());
        QCOMPARE(w.editor()->rutaRecordada(), abre);
        // The command line asks for the fields, not the summary.
        QVERIFY(!w.editor()->resumenVisible());
        QVERIFY(!f.hijo<QWidget>(QStringLiteral("Picture1"))->isVisible());
        // The second activation opens nothing.
        w.editor()->close();
        QTRY_VERIFY(!w.editor());
        QDialog otra;
        f.volverDesde(&otra);
        QVERIFY(!w.editor() || !w.editor()->isVisible());
    }
    QVERIFY(f.modales.isEmpty());
    QCOMPARE(f.mensajes.count(), 0);
}

// Closing the window, or DescargarPrograma, closes every window of the
// program, the last opened first, then ends the process.
void TestTessalyForm1::ending_data()
{
    QTest::addColumn<bool>("cerrar"); // close() (the user, or the editor's connect road)
    QTest::newRow("the window closed") << true;
    QTest::newRow("DescargarPrograma") << false;
}

void TestTessalyForm1::ending()
{
    QFETCH(bool, cerrar);
    Instalacion f;
    f.escribir(QStringLiteral("a.locon"), QStringLiteral("Uno"));
    Form1 &w = f.mostrar();
    f.dobleClic(QStringLiteral("Uno"));
    QPointer<nuevaConexion> editor = w.editor();
    QVERIFY(editor && editor->isVisible());
    QDialog otra;
    otra.setObjectName(QStringLiteral("otra"));
    otra.show();
    Instalacion::procesar();

    QStringList cerradas;
    struct Vigia : QObject
    {
        QStringList *cerradas = nullptr;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            // The list window's own close comes first: its hiding, last, is what counts.
            const bool lista = o->objectName() == u"Form1";
            if ((e->type() == QEvent::Close && !lista) || (e->type() == QEvent::Hide && lista))
                *cerradas << o->objectName();
            return false;
        }
    } vigia;
    vigia.cerradas = &cerradas;
    editor->setObjectName(QStringLiteral("nuevaConexion"));
    for (QObject *o :
         { static_cast<QObject *>(editor.data()), static_cast<QObject *>(&otra), static_cast<QObject *>(&w) })
        o->installEventFilter(&vigia);
    if (cerrar)
        w.close();
    else
        w.DescargarPrograma();
    QCOMPARE(f.finales, 1);
    // Every window had gone when the process was ended.
    QVERIFY2(f.visiblesAlFinal.isEmpty(), qPrintable(f.visiblesAlFinal.join(u',')));
    cerradas.removeDuplicates();
    const QStringList orden
        = { QStringLiteral("otra"), QStringLiteral("nuevaConexion"), QStringLiteral("Form1") };
    QCOMPARE(cerradas.mid(0, 3), orden);
    // Once is enough: closing again ends nothing more.
    w.close();
    QCOMPARE(f.finales, 1);
    Instalacion::procesar();
    QTRY_VERIFY(!editor);
}

// The whole road of "Conectarse" from the list: the summary's button writes
// the connection into the served INI, starts the served program (a script
// that leaves a marker) and closes the editor and the list window, whose
// close ends the process once.
void TestTessalyForm1::connectRoad()
{
    Instalacion f;
    // An installation that may use a server.
    QVERIFY(testsupport::writeTestFile(f.carpetas.dataRoot() + QStringLiteral("/xel/instalacion.ini"),
                                       "[instalacion]\nmodoconexion=1\n"));
    const QString ruta = f.escribir(QStringLiteral("a.locon"), QStringLiteral("Uno"));
    const QString ini = f.carpetas.dataRoot() + QStringLiteral("/xel/Halvex2011.ini");
    const QString programa = f.carpetas.installDir() + QStringLiteral("/halvexprueba");
    QVERIFY(testsupport::writeTestFile(programa, "#!/bin/sh\necho iniciado > marcador\n"));
    QVERIFY(QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(testsupport::writeTestFile(ini,
                                       "[config]\npath=" + f.carpetas.installDir().toUtf8()
                                           + "\nejecutable=halvexprueba\nnombreaplicacionserver=Halvex\n"));
    Form1 &w = f.mostrar();
    f.dobleClic(QStringLiteral("Uno"));
    QPointer<nuevaConexion> editor = w.editor();
    QVERIFY(editor && editor->resumenVisible());
    auto *conectarse = editor->findChild<QPushButton *>(QStringLiteral("Command1"));
    QVERIFY(conectarse && conectarse->isVisible());
    QTest::mouseClick(conectarse, Qt::LeftButton);

    QCOMPARE(f.finales, 1);
    QVERIFY2(f.visiblesAlFinal.isEmpty(), qPrintable(f.visiblesAlFinal.join(u',')));
    QCOMPARE(common::IniFile(ini).value(u"config", u"ultimaconexion"), ruta);
    QTRY_VERIFY(QFile::exists(f.carpetas.installDir() + QStringLiteral("/marcador")));
    QCOMPARE(f.mensajes.count(), 0);
}

// Pictures of the window for a look at it: with the notice and with three
// connections (one a plain one). Written when VENNICK_CAPTURAS names a
// folder; under a window system the whole screen is taken as well.
void TestTessalyForm1::screenshots()
{
    const QString destino = qEnvironmentVariable("VENNICK_CAPTURAS");
    if (destino.isEmpty())
        QSKIP("VENNICK_CAPTURAS names no folder");
    QDir().mkpath(destino);
    Instalacion f;
    // With the suite's skin, as the installation step leaves it below the data root.
    const QString estilos = QStringLiteral("/xel/datoslocales/STYLES/LE5");
    QDir().mkpath(f.carpetas.dataRoot() + estilos);
    for (const QString &nombre : { QStringLiteral("Normalblue.ini"), QStringLiteral("normalblue.qss") })
        QFile::copy(qEnvironmentVariable("VENNICK_SOURCE_DIR") + QStringLiteral("/installdata/raizdatos")
                        + estilos + u'/' + nombre,
                    f.carpetas.dataRoot() + estilos + u'/' + nombre);
    f.escribir(QStringLiteral("a.locon"), QStringLiteral("Conexión local de Halvex"), QStringLiteral("N"));
    f.escribir(QStringLiteral("b.locon"), QStringLiteral("Lorvik CRM Vennick Kelvane"), QStringLiteral("Y"));
    f.escribir(QStringLiteral("c.locon"), QStringLiteral("Servidor de la oficina"), QString());
    Form1 &w = f.mostrar();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const auto capturar = [&](const QString &nombre) {
        QTest::qWait(400);
        QVERIFY(w.grab().save(destino + u'/' + nombre + QStringLiteral(".png")));
        if (QGuiApplication::platformName() == u"xcb")
            QVERIFY(
                w.screen()->grabWindow(0).save(destino + u'/' + nombre + QStringLiteral("-pantalla.png")));
    };
    capturar(QStringLiteral("aviso"));
    QTest::mouseClick(f.hijo<QPushButton>(QStringLiteral("Acepto")), Qt::LeftButton);
    f.seleccionar(QStringLiteral("Servidor de la oficina"));
    capturar(QStringLiteral("lista"));
}

VENNICK_TEST_MAIN_OF(QApplication, TestTessalyForm1)
#include "tst_tessalyform1.moc"
