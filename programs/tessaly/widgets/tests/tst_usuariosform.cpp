// The accounts window on the MariaDB test server, driven through its
// buttons: the listing and its two messages, the checks that send nothing,
// creating, deleting with its question and its refusal, the default account.
#include "common/messagerecorder.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "programs/tessaly/widgets/usuariosform.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QtTest>

using common::MessageIcon;
using common::MessageRecorder;
using tessaly::ConexionCuentas;
using tessaly::usuariosForm;

namespace {

const QString Configuracion = QStringLiteral(
    "Configuración Incorrecta: Comprueba que tanto UID (Usuario), PWD (Contraseña) y Servidor están "
    "correctamente configurados, si necesita ayuda consulte con el administrador de RED");

QString unico(const QString &base)
{
    static int n = 0;
    return base + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_')
        + QString::number(++n);
}

tessaly::AjustesCuentas admin(const testsupport::ServerSettings &s)
{
    return { QStringLiteral("mysql"), s.host, s.user, s.password, s.port };
}

bool existe(const testsupport::ServerSettings &s, const QString &nombre)
{
    ConexionCuentas c(admin(s));
    QString e;
    return c.existe(nombre, QStringLiteral("%"), &e);
}

void eliminar(const testsupport::ServerSettings &s, const QString &nombre)
{
    ConexionCuentas c(admin(s));
    QString e;
    c.eliminar(nombre, QStringLiteral("%"), &e);
}

bool crear(const testsupport::ServerSettings &s, const QString &nombre)
{
    ConexionCuentas c(admin(s));
    QString e;
    return c.crearOModificar(nombre, QStringLiteral("%"), QStringLiteral("p'1"), false, {}, &e);
}

// A window in fresh installation folders, with the recorder answering.
struct Ventana
{
    explicit Ventana(const testsupport::ServerSettings &s, const QString &ini = QString())
        : carpetas(QStringLiteral("usuariosform"))
    {
        QFile f(carpetas.installDir() + QStringLiteral("/instalacion.ini"));
        if (f.open(QIODevice::WriteOnly))
            f.write(ini.toUtf8());
        f.close();
        common::setMessageService(&mensajes);
        form = std::make_unique<usuariosForm>(
            common::InstallationSettings(carpetas.installDir(), carpetas.dataRoot()), module2);
        form->Frame6 = { s.host, s.user, s.password, QString::number(s.port), {}, {} };
    }
    ~Ventana()
    {
        form.reset();
        common::setMessageService(nullptr);
    }
    template<typename T> T *hijo(const char *nombre) const
    {
        return form->findChild<T *>(QLatin1String(nombre));
    }
    void pulsar(const char *boton) const { QTest::mouseClick(hijo<QPushButton>(boton), Qt::LeftButton); }
    // Types an account name and its password twice, as the user does.
    void escribir(const QString &nombre, const QString &clave) const
    {
        QLineEdit *campo = hijo<QLineEdit>("NombreUsuario");
        campo->clear();
        QTest::keyClicks(campo, nombre);
        QTest::keyClicks(hijo<QLineEdit>("pwd1"), clave);
        QTest::keyClicks(hijo<QLineEdit>("pwd2"), clave);
    }
    int fila(const QString &nombre) const
    {
        for (int r = 0; r < form->fichas()->rowCount(); ++r)
            if (form->fichas()->index(r, 0).data().toString() == nombre)
                return r;
        return -1;
    }

    testsupport::ScratchFolders carpetas;
    MessageRecorder mensajes;
    tessaly::Module2 module2;
    std::unique_ptr<usuariosForm> form;
};

} // namespace

class TstUsuariosForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What the editor hands over: "vacía" is the empty password, and empty
    // values fall back to the connection saved last.
    void datosConexion_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("puerto");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("contrasena");
        QTest::addColumn<int>("puertoEsperado");
        QTest::newRow("as given") << "ana"
                                  << "x'1"
                                  << "3307"
                                  << "ana"
                                  << "x'1" << 3307;
        QTest::newRow("empty password word") << "ana"
                                             << "vacía"
                                             << ""
                                             << "ana"
                                             << "guardada" << 0;
        QTest::newRow("empty user") << ""
                                    << "x"
                                    << "abc"
                                    << "ultimo"
                                    << "x" << 0;
    }
    void datosConexion()
    {
        QFETCH(QString, uid);
        QFETCH(QString, pwd);
        QFETCH(QString, puerto);
        testsupport::ServerSettings s { QStringLiteral("srv"), 0, QString(), QString() };
        Ventana v(s);
        v.module2 = { QStringLiteral("ultimo"), QStringLiteral("guardada") };
        v.form->Frame6 = { QStringLiteral("srv"), uid, pwd, puerto, {}, {} };
        const tessaly::AjustesCuentas a = v.form->ajustesConexion();
        QCOMPARE(a.baseDatos, QStringLiteral("mysql"));
        QCOMPARE(a.servidor, QStringLiteral("srv"));
        QTEST(a.usuario, "usuario");
        QTEST(a.contrasena, "contrasena");
        QTEST(a.puerto, "puertoEsperado");
    }

    void ventana()
    {
        testsupport::ServerSettings s { QStringLiteral("srv"), 0, QString(), QString() };
        Ventana v(s);
        QCOMPARE(v.form->windowTitle(), QStringLiteral("Gestión de Usuarios Conexión:"));
        v.form->Frame6.Nombre = QStringLiteral("Servidor <b>central</b>");
        v.form->Frame6.uid = QStringLiteral("nadie");
        v.form->AbrirConexion();
        QCOMPARE(v.form->windowTitle(), QStringLiteral("Gestión de Usuarios Conexión: Servidor <b>central</b>"));
        v.mensajes.clear();
        QCOMPARE(v.hijo<QPushButton>("Command1")->text(), QStringLiteral("Crear / Modificar Usuario"));
        QCOMPARE(v.hijo<QPushButton>("Command2")->text(), QStringLiteral("Crear Usuario por defecto"));
        QCOMPARE(v.hijo<QPushButton>("Command3")->text(), QStringLiteral("Eliminar Usuario"));
        v.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.form.get()));
        QTest::keyClick(v.hijo<QLineEdit>("NombreUsuario"), Qt::Key_Escape);
        QVERIFY(!v.form->isVisible());
        QCOMPARE(v.mensajes.count(), 0);
    }

    void listado()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        Ventana v(*s);
        v.hijo<QLineEdit>("pwd1")->setText(QStringLiteral("x"));
        v.form->AbrirConexion();
        // A listing that works says nothing.
        QCOMPARE(v.mensajes.count(), 0);
        QSqlQueryModel *m = v.form->fichas();
        QCOMPARE(m->columnCount(), 2);
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Usuario"));
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Equipo"));
        QVERIFY(v.fila(s->user) >= 0);
        QCOMPARE(v.hijo<QLineEdit>("NombreUsuario")->text(), m->index(0, 0).data().toString());
        QVERIFY(v.hijo<QLineEdit>("pwd1")->text().isEmpty());
        QCOMPARE(v.hijo<QLineEdit>("pwd1")->echoMode(), QLineEdit::Password);
        QCOMPARE(v.hijo<QLineEdit>("pwd2")->echoMode(), QLineEdit::Password);
        // Moving to another row names its account.
        const int r = v.fila(s->user);
        v.hijo<QTableView>("TDBGrid1")->setCurrentIndex(m->index(r, 1));
        QCOMPARE(v.hijo<QLineEdit>("NombreUsuario")->text(), s->user);
        // The test account manages accounts: the box says so.
        QVERIFY(v.hijo<QCheckBox>("Check1")->isChecked());
        // A click on the current row names its account again.
        QLineEdit *nombre = v.hijo<QLineEdit>("NombreUsuario");
        nombre->clear();
        QTest::keyClicks(nombre, QStringLiteral("otro"));
        v.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.form.get()));
        QTableView *tabla = v.hijo<QTableView>("TDBGrid1");
        QTest::mouseClick(tabla->viewport(), Qt::LeftButton, {}, tabla->visualRect(m->index(r, 0)).center());
        QCOMPARE(nombre->text(), s->user);
    }

    void configuracionIncorrecta_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("final");
        QTest::newRow("no help page") << ""
                                      << ".";
        QTest::newRow("help page") << "[conexiones]\npaginaayuda=ayuda.example.org\n"
                                   << " o consulte en https://ayuda.example.org/configuracion/conexiones";
    }
    void configuracionIncorrecta()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        QFETCH(QString, ini);
        QFETCH(QString, final);
        Ventana v(*s, ini);
        v.form->Frame6.pwd += QStringLiteral("mal");
        v.form->AbrirConexion();
        QCOMPARE(v.mensajes.texts(), QStringList { Configuracion + final });
        QCOMPARE(v.mensajes.last().icon, MessageIcon::Exclamation);
        QCOMPARE(v.form->fichas()->rowCount(), 0);
        QCOMPARE(v.hijo<QLineEdit>("NombreUsuario")->text(), QStringLiteral("PostGresXel"));
    }

    // The checks stop before any connection: with a wrong password any
    // attempt would add the server's refusal.
    void comprobaciones_data()
    {
        QTest::addColumn<QString>("p1");
        QTest::addColumn<QString>("p2");
        QTest::addColumn<QString>("mensaje");
        const QString distinta = QStringLiteral("La confirmación de la contraseña no coincide con la "
                                                "contraseña. Vuelva a escribir las contraseñas");
        const QString blanco = QStringLiteral(
            "Por motivos de seguridad, no se puede crear una cuenta de usuario con contraseña en blanco");
        QTest::newRow("case differs") << "Clave"
                                      << "clave" << distinta;
        QTest::newRow("confirmation missing") << "Clave"
                                              << "" << distinta;
        QTest::newRow("empty") << ""
                               << "" << blanco;
        QTest::newRow("blanks only") << "   "
                                     << "   " << blanco;
    }
    void comprobaciones()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        QFETCH(QString, p1);
        QFETCH(QString, p2);
        Ventana v(*s);
        v.form->Frame6.pwd += QStringLiteral("mal");
        const QString nombre = unico(QStringLiteral("chk"));
        v.hijo<QLineEdit>("NombreUsuario")->setText(nombre);
        v.hijo<QLineEdit>("pwd1")->setText(p1);
        v.hijo<QLineEdit>("pwd2")->setText(p2);
        v.pulsar("Command1");
        QTEST(v.mensajes.texts().join(u'|'), "mensaje");
        QCOMPARE(v.mensajes.last().icon, MessageIcon::Exclamation);
        QVERIFY(!existe(*s, nombre));
    }

    void crearModificar_data()
    {
        QTest::addColumn<bool>("gestionar");
        QTest::newRow("with grant option") << true;
        QTest::newRow("without") << false;
    }
    void crearModificar()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        QFETCH(bool, gestionar);
        Ventana v(*s);
        const QString nombre = unico(QStringLiteral("ñu'\\;"));
        v.hijo<QLineEdit>("NombreUsuario")->setText(nombre);
        v.hijo<QLineEdit>("pwd1")->setText(QStringLiteral("a'b\\c;ñ"));
        v.hijo<QLineEdit>("pwd2")->setText(QStringLiteral("a'b\\c;ñ"));
        v.hijo<QCheckBox>("Check1")->setChecked(gestionar);
        v.pulsar("Command1");
        const bool creado = existe(*s, nombre);
        eliminar(*s, nombre);
        QCOMPARE(v.mensajes.texts(), QStringList { QStringLiteral("Usuario Creado / Modificado con éxito") });
        QVERIFY(creado);
        QVERIFY(v.fila(nombre) >= 0);
    }

    // The password typed for a listed account is that account's (user and
    // host as listed); no second account appears, the old password stops
    // working.
    void cambiarContrasenaListada()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString nombre = unico(QStringLiteral("listada"));
        {
            ConexionCuentas c(admin(*s));
            QSqlQuery q(c.database());
            QVERIFY(q.exec(QStringLiteral("CREATE USER ") + c.literal(nombre) + u'@' + c.literal(s->host)
                           + QStringLiteral(" IDENTIFIED BY 'vieja'")));
        }
        Ventana v(*s);
        v.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.form.get()));
        v.form->AbrirConexion();
        const int r = v.fila(nombre);
        QVERIFY(r >= 0);
        QTableView *tabla = v.hijo<QTableView>("TDBGrid1");
        tabla->scrollTo(v.form->fichas()->index(r, 0));
        QTest::mouseClick(tabla->viewport(), Qt::LeftButton, {},
                          tabla->visualRect(v.form->fichas()->index(r, 0)).center());
        QCOMPARE(v.hijo<QLineEdit>("NombreUsuario")->text(), nombre);
        QVERIFY(!v.hijo<QCheckBox>("Check1")->isChecked());
        QTest::keyClicks(v.hijo<QLineEdit>("pwd1"), QStringLiteral("nueva7"));
        QTest::keyClicks(v.hijo<QLineEdit>("pwd2"), QStringLiteral("nueva7"));
        v.pulsar("Command1");
        bool segunda = true;
        bool nueva = false;
        bool vieja = true;
        {
            ConexionCuentas c(admin(*s));
            QString e;
            segunda = c.existe(nombre, QStringLiteral("%"), &e);
            nueva = ConexionCuentas({ QString(), s->host, nombre, QStringLiteral("nueva7"), s->port })
                        .abierta();
            vieja = ConexionCuentas({ QString(), s->host, nombre, QStringLiteral("vieja"), s->port })
                        .abierta();
            c.eliminar(nombre, s->host, &e);
            c.eliminar(nombre, QStringLiteral("%"), &e);
        }
        QCOMPARE(v.mensajes.texts(), QStringList { QStringLiteral("Usuario Creado / Modificado con éxito") });
        QVERIFY(!segunda);
        QVERIFY(nueva);
        QVERIFY(!vieja);
    }

    // The account the window works through keeps its right to manage
    // accounts: unticking the box for it is refused before anything is sent.
    void cuentaPropia()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        Ventana v(*s);
        v.form->AbrirConexion();
        const int r = v.fila(s->user);
        QVERIFY(r >= 0);
        v.hijo<QTableView>("TDBGrid1")->setCurrentIndex(v.form->fichas()->index(r, 0));
        // The listed host may be another one of the test account's.
        const QString host = v.form->fichas()->index(r, 1).data().toString();
        v.hijo<QCheckBox>("Check1")->setChecked(false);
        v.hijo<QLineEdit>("pwd1")->setText(s->password);
        v.hijo<QLineEdit>("pwd2")->setText(s->password);
        v.pulsar("Command1");
        ConexionCuentas c(admin(*s));
        QString e;
        QVERIFY(c.gestionaCuentas(s->user, host, &e));
        QCOMPARE(v.mensajes.count(), 1);
    }

    // An account that may not manage accounts is told so in Spanish, at the
    // listing and at each button, and nothing is made.
    void cuentaSinPermiso()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString limitada = unico(QStringLiteral("limitada"));
        const QString intento = unico(QStringLiteral("intento"));
        QVERIFY(crear(*s, limitada));
        QStringList mensajes;
        {
            Ventana v(*s);
            v.form->Frame6.uid = limitada;
            v.form->Frame6.pwd = QStringLiteral("p'1");
            v.form->AbrirConexion();
            v.escribir(intento, QStringLiteral("clave7"));
            v.pulsar("Command1");
            mensajes = v.mensajes.texts();
        }
        const bool hecha = existe(*s, intento);
        eliminar(*s, intento);
        eliminar(*s, limitada);
        const QString sinPermiso
            = QStringLiteral("La cuenta «") + limitada
            + QStringLiteral(
                  "» no tiene permiso para gestionar las cuentas de este servidor. Conéctese con una "
                  "cuenta a la que se haya permitido gestionar otros usuarios (casilla «Permitir que "
                  "este usuario gestione otros usuarios»).");
        QCOMPARE(mensajes, QStringList({ sinPermiso, sinPermiso }));
        QVERIFY(!hecha);
    }

    // The ticked box makes an account that manages accounts through this
    // window and reads no file of the database server.
    void gestoraSinFicheros()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString gestora = unico(QStringLiteral("gestora"));
        const QString hecha = unico(QStringLiteral("hecha"));
        QStringList mensajes;
        QStringList mensajesGestora;
        QVariant fichero = QStringLiteral("sin leer");
        bool lista = false;
        {
            Ventana v(*s);
            v.escribir(gestora, QStringLiteral("clave7"));
            v.hijo<QCheckBox>("Check1")->setChecked(true);
            v.pulsar("Command1");
            mensajes = v.mensajes.texts();

            Ventana w(*s);
            w.form->Frame6.uid = gestora;
            w.form->Frame6.pwd = QStringLiteral("clave7");
            w.form->AbrirConexion();
            lista = w.fila(gestora) >= 0;
            w.escribir(hecha, QStringLiteral("clave8"));
            w.hijo<QCheckBox>("Check1")->setChecked(false);
            w.pulsar("Command1");
            mensajesGestora = w.mensajes.texts();

            ConexionCuentas propia({ QString(), s->host, gestora, QStringLiteral("clave7"), s->port });
            QSqlQuery q(propia.database());
            q.prepare(QStringLiteral("SELECT LOAD_FILE(?)"));
            q.addBindValue(QStringLiteral("/etc/passwd"));
            if (q.exec() && q.next())
                fichero = q.value(0);
        }
        const bool hechaExiste = existe(*s, hecha);
        eliminar(*s, hecha);
        eliminar(*s, gestora);
        const QString exito = QStringLiteral("Usuario Creado / Modificado con éxito");
        QCOMPARE(mensajes, QStringList { exito });
        QCOMPARE(mensajesGestora, QStringList { exito });
        QVERIFY(lista);
        QVERIFY(hechaExiste);
        QVERIFY2(fichero.isNull(), qPrintable(fichero.toString().left(40)));
    }

    // A typed name that one account has changes that account, whatever row
    // is selected; one that several accounts have asks for the row.
    void nombreEscritoExistente_data()
    {
        QTest::addColumn<bool>("dosEquipos");
        QTest::newRow("one account") << false;
        QTest::newRow("two hosts") << true;
    }
    void nombreEscritoExistente()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        QFETCH(bool, dosEquipos);
        const QString nombre = unico(QStringLiteral("escrita"));
        {
            ConexionCuentas c(admin(*s));
            QSqlQuery q(c.database());
            QVERIFY(q.exec(QStringLiteral("CREATE USER ") + c.literal(nombre) + u'@' + c.literal(s->host)
                           + QStringLiteral(" IDENTIFIED BY 'vieja'")));
            if (dosEquipos)
                QVERIFY(q.exec(QStringLiteral("CREATE USER ") + c.literal(nombre)
                               + QStringLiteral("@'localhost' IDENTIFIED BY 'vieja'")));
        }
        QStringList mensajes;
        {
            Ventana v(*s);
            v.form->AbrirConexion();
            QVERIFY(v.fila(nombre) >= 0);
            // Another account's row is the current one.
            v.hijo<QTableView>("TDBGrid1")->setCurrentIndex(v.form->fichas()->index(v.fila(s->user), 0));
            QCOMPARE(v.hijo<QLineEdit>("NombreUsuario")->text(), s->user);
            v.escribir(nombre, QStringLiteral("nueva7"));
            v.pulsar("Command1");
            mensajes = v.mensajes.texts();
        }
        bool segunda = true;
        bool nueva = false;
        bool vieja = true;
        {
            ConexionCuentas c(admin(*s));
            QString e;
            segunda = c.existe(nombre, QStringLiteral("%"), &e);
            nueva = ConexionCuentas({ QString(), s->host, nombre, QStringLiteral("nueva7"), s->port })
                        .abierta();
            vieja
                = ConexionCuentas({ QString(), s->host, nombre, QStringLiteral("vieja"), s->port }).abierta();
            c.eliminar(nombre, s->host, &e);
            c.eliminar(nombre, QStringLiteral("localhost"), &e);
            c.eliminar(nombre, QStringLiteral("%"), &e);
        }
        QVERIFY(!segunda);
        if (dosEquipos) {
            QCOMPARE(mensajes.size(), 1);
            QVERIFY2(mensajes.constFirst().startsWith(QStringLiteral("Hay 2 cuentas «") + nombre
                                                      + QStringLiteral("» (equipos «")),
                     qPrintable(mensajes.constFirst()));
            QVERIFY(!nueva);
            QVERIFY(vieja);
        } else {
            QCOMPARE(mensajes, QStringList { QStringLiteral("Usuario Creado / Modificado con éxito") });
            QVERIFY(nueva);
            QVERIFY(!vieja);
        }
    }

    // The account the window works through is not deleted, and the question
    // is not even asked.
    void cuentaPropiaNoSeElimina()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        QString propia;
        {
            ConexionCuentas c(admin(*s));
            QSqlQuery q(c.database());
            QVERIFY(q.exec(QStringLiteral("SELECT CURRENT_USER()")) && q.next());
            propia = q.value(0).toString();
        }
        const QString host = propia.section(u'@', -1);
        Ventana v(*s);
        v.form->AbrirConexion();
        int r = -1;
        for (int i = 0; i < v.form->fichas()->rowCount(); ++i)
            if (v.form->fichas()->index(i, 0).data().toString() == s->user
                && v.form->fichas()->index(i, 1).data().toString() == host)
                r = i;
        QVERIFY(r >= 0);
        v.hijo<QTableView>("TDBGrid1")->setCurrentIndex(v.form->fichas()->index(r, 0));
        // Were the question asked, the answer is no.
        v.mensajes.queueAnswer(common::vbNo);
        v.pulsar("Command3");
        QCOMPARE(v.mensajes.texts(),
                 QStringList { QStringLiteral("No se puede eliminar la cuenta con la que está conectado: ")
                               + s->user + u'@' + host + u'.' });
        ConexionCuentas c(admin(*s));
        QString e;
        QVERIFY(c.existe(s->user, host, &e));
    }

    void crearRechazado()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        Ventana v(*s);
        v.hijo<QLineEdit>("NombreUsuario")->setText(QString(200, QLatin1Char('n')));
        v.hijo<QLineEdit>("pwd1")->setText(QStringLiteral("clave7"));
        v.hijo<QLineEdit>("pwd2")->setText(QStringLiteral("clave7"));
        v.pulsar("Command1");
        QCOMPARE(v.mensajes.count(), 1);
        QVERIFY2(v.mensajes.last().text.startsWith(u"Error al crear el usuario: "),
                 qPrintable(v.mensajes.last().text));
        QVERIFY(!v.mensajes.last().text.contains(u"clave7"));
        QCOMPARE(v.mensajes.last().icon, MessageIcon::Critical);
    }

    void eliminarCuenta_data()
    {
        QTest::addColumn<bool>("si");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void eliminarCuenta()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        QFETCH(bool, si);
        const QString nombre = unico(QStringLiteral("borra'me"));
        QVERIFY(crear(*s, nombre));
        Ventana v(*s);
        v.form->AbrirConexion();
        const int r = v.fila(nombre);
        QVERIFY(r >= 0);
        v.hijo<QTableView>("TDBGrid1")->setCurrentIndex(v.form->fichas()->index(r, 0));
        v.mensajes.queueAnswer(si ? common::vbYes : common::vbNo);
        v.pulsar("Command3");
        const bool queda = existe(*s, nombre);
        eliminar(*s, nombre);
        QCOMPARE(v.mensajes.records().at(0).text, QStringLiteral("¿Eliminar la cuenta de usuario '") + nombre
                                                          + QStringLiteral("' del equipo '%'?"));
        QCOMPARE(v.mensajes.records().at(0).icon, MessageIcon::Question);
        QCOMPARE(v.mensajes.records().at(0).buttons, common::MessageButtons::YesNo);
        QCOMPARE(queda, !si);
        QCOMPARE(v.fila(nombre) >= 0, !si);
    }

    void unaSolaCuenta()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString nombre = unico(QStringLiteral("sola"));
        QVERIFY(crear(*s, nombre));
        QStringList mensajes;
        {
            // The list holding one row, as a server with one account gives it.
            ConexionCuentas c(admin(*s));
            Ventana v(*s);
            QSqlQuery q(c.database());
            q.prepare(QStringLiteral("SELECT User, Host FROM mysql.user WHERE User = ?"));
            q.addBindValue(nombre);
            QVERIFY(q.exec());
            v.form->fichas()->setQuery(std::move(q));
            QCOMPARE(v.form->fichas()->rowCount(), 1);
            v.hijo<QTableView>("TDBGrid1")->setCurrentIndex(v.form->fichas()->index(0, 0));
            v.pulsar("Command3");
            mensajes = v.mensajes.texts();
        }
        const bool queda = existe(*s, nombre);
        eliminar(*s, nombre);
        QCOMPARE(mensajes,
                 QStringList { QStringLiteral("¡Debe existir por lo menos una cuenta de usuario!") });
        QVERIFY(queda);
    }

    void cuentaPorDefecto()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString nombre = QStringLiteral("PostGresXel");
        eliminar(*s, nombre);
        {
            Ventana v(*s, QStringLiteral("[cuentamysql]\ncontrasena=\n"));
            v.hijo<QLineEdit>("NombreUsuario")->setText(QStringLiteral("otro"));
            v.pulsar("Command2");
            QCOMPARE(v.mensajes.texts(),
                     QStringList {
                         QStringLiteral("Esta instalación no tiene contraseña para la cuenta por defecto: "
                                        "escríbala en «Contraseña» y pulse «Crear / Modificar Usuario».") });
            QCOMPARE(v.hijo<QLineEdit>("NombreUsuario")->text(), nombre);
            QVERIFY(!existe(*s, nombre));
        }
        Ventana v(*s, QStringLiteral("[cuentamysql]\ncontrasena=d3f4u1t\n"));
        v.pulsar("Command2");
        QString grants;
        {
            ConexionCuentas c(admin(*s));
            QSqlQuery q(c.database());
            if (q.exec(QStringLiteral("SHOW GRANTS FOR 'PostGresXel'@'%'")) && q.next())
                grants = q.value(0).toString();
        }
        bool entra = false;
        {
            ConexionCuentas propia(
                { QStringLiteral("mysql"), s->host, nombre, QStringLiteral("d3f4u1t"), s->port });
            entra = propia.abierta();
        }
        eliminar(*s, nombre);
        QCOMPARE(v.mensajes.texts(), QStringList { QStringLiteral("Usuario Creado / Modificado con éxito") });
        QVERIFY2(grants.contains(u"WITH GRANT OPTION"), qPrintable(grants));
        QVERIFY(entra);
        QVERIFY(v.hijo<QCheckBox>("Check1")->isChecked());
    }
};

VENNICK_TEST_MAIN_OF(QApplication, TstUsuariosForm)
#include "tst_usuariosform.moc"
