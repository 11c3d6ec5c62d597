// The accounts window on the MariaDB test server, driven through its
// buttons: the listing and its messages, what the box "gestione otros
// usuarios" shows and the question before it changes an account's rights,
// the checks that send nothing, creating, deleting with its question and its
// refusals, accounts the suite did not make, the default account, and a
// server that never answers.
#include "common/messagerecorder.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "programs/tessaly/widgets/tests/servidormudo.h"
#include "programs/tessaly/widgets/usuariosform.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using common::MessageIcon;
using common::MessageRecorder;
using tessaly::ConexionCuentas;
using tessaly::usuariosForm;

namespace {

// Opening that the refusals in configuracionIncorrecta share; that test appends the ending, a full
// stop or the pointer to the help page.
const QString Configuracion = QStringLiteral(
    "Configuración Incorrecta: Comprueba que tanto UID (Usuario), PWD (Contraseña) y Servidor están "
    "correctamente configurados, si necesita ayuda consulte con el administrador de RED");

// Joins the base, the process id and a counter that never resets: the third call in process 4711
// with base "jefa" gives "jefa4711_3". The id keeps two runs on one server apart, the counter
// keeps the tests of one run apart.
QString unico(const QString &base)
{
    static int n = 0;
    return base + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_')
        + QString::number(++n);
}

// The fields are filled by position: database, server, user, password, port. The tests that sign
// in as a suite account pass an empty database name in the first place instead of "mysql".
tessaly::AjustesCuentas admin(const testsupport::ServerSettings &s)
{
    return { QStringLiteral("mysql"), s.host, s.user, s.password, s.port };
}

// Asks the server over a connection of its own, so the answer does not depend on what the window
// lists. Only the account at host "%" is looked up; one with the same name at another host does
// not count.
bool existe(const testsupport::ServerSettings &s, const QString &nombre)
{
    ConexionCuentas c(admin(s));
    QString e;
    return c.existe(nombre, QStringLiteral("%"), &e);
}

// Result and error text are dropped, so this also serves as cleanup for an account that should
// never have been made. It covers host "%" only; tests that create accounts at another host must
// remove those themselves.
void eliminar(const testsupport::ServerSettings &s, const QString &nombre)
{
    ConexionCuentas c(admin(s));
    QString e;
    c.eliminar(nombre, QStringLiteral("%"), &e);
}

// A suite account made by the administrator.
bool crear(const testsupport::ServerSettings &s, const QString &nombre, bool gestiona = false,
           const QString &host = QStringLiteral("%"), const QString &clave = QStringLiteral("p'1"))
{
    // preparar must report Lista before the account is created; otherwise the && skips
    // crearOModificar and the result is false. The default password holds a quote, so accounts
    // made with it also exercise the quoting.
    ConexionCuentas c(admin(s));
    QString e;
    return c.preparar(QString(), &e) == ConexionCuentas::Preparacion::Lista
        && c.crearOModificar(nombre, host, clave, gestiona, &e);
}

// A window in fresh installation folders, with the recorder answering.
struct Ventana
{
    explicit Ventana(const testsupport::ServerSettings &s, const QString &ini = QString())
        : carpetas(QStringLiteral("usuariosform"))
    {
        // The file is written even when ini is empty, and closed before InstallationSettings is
        // built on the same folder, so the text is on disk by the time the window can read it.
        QFile f(carpetas.installDir() + QStringLiteral("/instalacion.ini"));
        if (f.open(QIODevice::WriteOnly))
            f.write(ini.toUtf8());
        f.close();
        // The recorder goes in before the window is built, so a message shown during construction
        // would be recorded too.
        common::setMessageService(&mensajes);
        form = std::make_unique<usuariosForm>(
            common::InstallationSettings(carpetas.installDir(), carpetas.dataRoot()), module2);
        // The port travels as text here, so 3307 becomes "3307"; datosConexion checks the way back
        // to a number. Tests that need another account or a wrong password overwrite these fields
        // before they open the connection.
        form->Frame6 = { s.host, s.user, s.password, QString::number(s.port), {}, {} };
    }
    // The window goes first, while the recorder is still in place to take its messages. The
    // service is then cleared because mensajes is destroyed right after this body and the global
    // pointer must not outlive it.
    ~Ventana()
    {
        form.reset();
        common::setMessageService(nullptr);
    }
    // Finds a widget by object name and type, and gives null when either does not match. Callers
    // use the result at once, so the names in the tests must follow those in the form.
    template<typename T> T *hijo(const char *nombre) const
    {
        return form->findChild<T *>(QLatin1String(nombre));
    }
    // The click is delivered before this returns, and the button's work with it. An answer to a
    // question must therefore be queued before the call, and the messages can be read straight
    // after it.
    void pulsar(const char *boton) const { QTest::mouseClick(hijo<QPushButton>(boton), Qt::LeftButton); }
    // Types an account name and its password twice, as the user does.
    void escribir(const QString &nombre, const QString &clave) const
    {
        // Only the name is cleared first, since keyClicks adds to what a field holds; the two
        // password fields are expected to be empty. Key clicks also raise textEdited, which
        // setText does not, so this follows the path of a user typing.
        QLineEdit *campo = hijo<QLineEdit>("NombreUsuario");
        campo->clear();
        QTest::keyClicks(campo, nombre);
        QTest::keyClicks(hijo<QLineEdit>("pwd1"), clave);
        QTest::keyClicks(hijo<QLineEdit>("pwd2"), clave);
    }
    // Gives the first row whose first column is the name and, when a host is passed, whose second
    // column is that host; -1 when there is none. Without a host, two accounts sharing a name both
    // lead to the first of them.
    int fila(const QString &nombre, const QString &host = QString()) const
    {
        for (int r = 0; r < form->fichas()->rowCount(); ++r)
            if (form->fichas()->index(r, 0).data().toString() == nombre
                && (host.isEmpty() || form->fichas()->index(r, 1).data().toString() == host))
                return r;
        return -1;
    }
    // Signs the window in as a suite account.
    void como(const QString &nombre, const QString &clave) const
    {
        // Call this before AbrirConexion, so that the listing is already made as this account.
        form->Frame6.uid = nombre;
        form->Frame6.pwd = clave;
    }
    // A click on the row, as the user makes it.
    void pulsarFila(int r) const
    {
        // The row is scrolled into view first because visualRect gives the place relative to the
        // viewport, and a click outside the visible part would miss it. The click goes to the
        // viewport, where a table receives its mouse events. The window has to be shown for the
        // geometry to be real; tests that do not show it call setCurrentIndex instead.
        QTableView *tabla = hijo<QTableView>("TDBGrid1");
        tabla->scrollTo(form->fichas()->index(r, 0));
        QTest::mouseClick(tabla->viewport(), Qt::LeftButton, {},
                          tabla->visualRect(form->fichas()->index(r, 0)).center());
    }

    // The order counts: members are destroyed from last to first, so the window is gone before
    // module2 and the folders it was given. The window reads module2 live, as datosConexion shows
    // by changing it after construction.
    testsupport::ScratchFolders carpetas;
    MessageRecorder mensajes;
    tessaly::Module2 module2;
    std::unique_ptr<usuariosForm> form;
};

using tessalytest::ServidorMudo;

} // namespace

// Qt Test runs each slot as a test, once per row when a slot with the suffix _data supplies rows.
// A failed check returns from the test at once, so tests that leave accounts on the server copy
// what they saw into locals, remove the accounts, and only then make their closing checks. Keep
// that order when adding one, or a failure leaves accounts behind.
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
        // "vacía" counts as no password, so the saved "guardada" is expected in its place, while
        // the user "ana" is kept. The port left blank becomes 0.
        QTest::newRow("empty password word") << "ana"
                                             << "vacía"
                                             << ""
                                             << "ana"
                                             << "guardada" << 0;
        // The missing user is replaced by the saved "ultimo", but the password given is kept: each
        // value falls back by itself. "abc" is no number, so the port becomes 0.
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
        // Set after the window was built, and still expected in the result: the saved connection
        // is read when the settings are asked for, not copied at construction.
        v.module2 = { QStringLiteral("ultimo"), QStringLiteral("guardada") };
        v.form->Frame6 = { QStringLiteral("srv"), uid, pwd, puerto, {}, {} };
        const tessaly::AjustesCuentas a = v.form->ajustesConexion();
        // No database is chosen for the window's connection, unlike the one admin() uses.
        QCOMPARE(a.baseDatos, QString());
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
        // The markup in the name must appear in the title as typed, neither interpreted nor
        // stripped.
        v.form->Frame6.Nombre = QStringLiteral("Servidor <b>central</b>");
        v.form->Frame6.uid = QStringLiteral("nadie");
        v.form->AbrirConexion();
        QCOMPARE(v.form->windowTitle(), QStringLiteral("Gestión de Usuarios Conexión: Servidor <b>central</b>"));
        // The attempt to connect to "srv" may have left messages; dropping them lets the count at
        // the end speak only for showing and closing the window.
        v.mensajes.clear();
        QCOMPARE(v.hijo<QPushButton>("Command1")->text(), QStringLiteral("Crear / Modificar Usuario"));
        QCOMPARE(v.hijo<QPushButton>("Command2")->text(), QStringLiteral("Crear Usuario por defecto"));
        QCOMPARE(v.hijo<QPushButton>("Command3")->text(), QStringLiteral("Eliminar Usuario"));
        // The window must really be visible first, or the later check that Escape hid it would
        // pass without any closing.
        v.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.form.get()));
        // The key goes to the name field, not to the window: Escape has to close the window from
        // wherever the user is typing, and without a question.
        QTest::keyClick(v.hijo<QLineEdit>("NombreUsuario"), Qt::Key_Escape);
        QVERIFY(!v.form->isVisible());
        QCOMPARE(v.mensajes.count(), 0);
    }

    // The list holds the suite's accounts; a row names its account and
    // sets the box from it; a name typed anew starts unticked (typing a
    // name after clicking a manager's row does not make it a manager).
    void listado()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString jefa = unico(QStringLiteral("jefa"));
        const QString simple = unico(QStringLiteral("simple"));
        QVERIFY(crear(*s, jefa, true));
        QVERIFY(crear(*s, simple, false));
        Ventana v(*s);
        v.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.form.get()));
        // Leftover text, put in before the listing so that the check near the end can show the
        // password field was emptied.
        v.hijo<QLineEdit>("pwd1")->setText(QStringLiteral("x"));
        v.form->AbrirConexion();
        const int rJefa = v.fila(jefa);
        const int rSimple = v.fila(simple);
        // Copied now, so that the comparison covers the listing alone and not the clicks and
        // typing that follow.
        const QStringList mensajes = v.mensajes.texts();
        QStandardItemModel *m = v.form->fichas();
        const int columnas = m->columnCount();
        // Within this test the name admin is this flag and hides the function of that name; a
        // direct connection as administrator needs another name for one of them.
        const bool admin = v.fila(s->user) >= 0;
        QLineEdit *nombre = v.hijo<QLineEdit>("NombreUsuario");
        QCheckBox *caja = v.hijo<QCheckBox>("Check1");
        QStringList vistos;
        // A missing row is not clicked; vistos then stays empty and the check on both rows fails
        // after the accounts are removed.
        if (rJefa >= 0 && rSimple >= 0) {
            v.pulsarFila(rSimple);
            // Each step is noted as the name in the field plus "+" for a ticked box or "-" for an
            // unticked one, so one comparison covers the whole sequence.
            vistos << nombre->text() + (caja->isChecked() ? u"+" : u"-");
            v.pulsarFila(rJefa);
            vistos << nombre->text() + (caja->isChecked() ? u"+" : u"-");
            nombre->clear();
            // The manager's row was clicked just before, so the box is ticked at this point; a
            // name that is not listed has to untick it.
            QTest::keyClicks(nombre, QStringLiteral("jefe"));
            vistos << nombre->text() + (caja->isChecked() ? u"+" : u"-");
            nombre->clear();
            // From here on the typed names are listed ones, and the box has to follow the account
            // of that name: unticked for simple, ticked again for jefa. The field is cleared each
            // time so the name is not appended to the last one.
            QTest::keyClicks(nombre, simple);
            vistos << nombre->text() + (caja->isChecked() ? u"+" : u"-");
            nombre->clear();
            QTest::keyClicks(nombre, jefa);
            vistos << nombre->text() + (caja->isChecked() ? u"+" : u"-");
        }
        eliminar(*s, jefa);
        eliminar(*s, simple);
        // A listing that works says nothing.
        QCOMPARE(mensajes, QStringList());
        QCOMPARE(columnas, 2);
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Usuario"));
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Equipo"));
        // The administrator's account is none of the suite's.
        QVERIFY(!admin);
        QVERIFY(rJefa >= 0 && rSimple >= 0);
        QCOMPARE(vistos, QStringList({ simple + u'-', jefa + u'+', QStringLiteral("jefe-"), simple + u'-',
                                       jefa + u'+' }));
        QVERIFY(v.hijo<QLineEdit>("pwd1")->text().isEmpty());
        QCOMPARE(v.hijo<QLineEdit>("pwd1")->echoMode(), QLineEdit::Password);
        QCOMPARE(v.hijo<QLineEdit>("pwd2")->echoMode(), QLineEdit::Password);
    }

    // Changing what a listed account may do asks first, naming the account
    // and the change; No changes nothing, Yes changes it.
    void cambioDeDerechos_data()
    {
        // The four rows cross the right the account has at the start with the answer given, so
        // each direction is seen both carried out and declined.
        QTest::addColumn<bool>("gestionaba");
        QTest::addColumn<bool>("si");
        QTest::newRow("grant, yes") << false << true;
        QTest::newRow("grant, no") << false << false;
        QTest::newRow("withdraw, yes") << true << true;
        QTest::newRow("withdraw, no") << true << false;
    }
    void cambioDeDerechos()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        QFETCH(bool, gestionaba);
        QFETCH(bool, si);
        const QString nombre = unico(QStringLiteral("derechos"));
        // Made with the right the row asks for, so that the click on the box below is always a
        // change.
        QVERIFY(crear(*s, nombre, gestionaba));
        QStringList mensajes;
        bool gestiona = gestionaba;
        {
            Ventana v(*s);
            v.form->show();
            QVERIFY(QTest::qWaitForWindowExposed(v.form.get()));
            v.form->AbrirConexion();
            const int r = v.fila(nombre);
            QVERIFY(r >= 0);
            v.pulsarFila(r);
            // Confirms the starting point: the click on the box inverts whatever is there, so a
            // wrong start would turn a grant into a withdrawal.
            QCOMPARE(v.hijo<QCheckBox>("Check1")->isChecked(), gestionaba);
            QTest::mouseClick(v.hijo<QCheckBox>("Check1"), Qt::LeftButton);
            // A password is typed although only the right is to change, because the button refuses
            // a blank one, as comprobaciones shows.
            QTest::keyClicks(v.hijo<QLineEdit>("pwd1"), QStringLiteral("nueva7"));
            QTest::keyClicks(v.hijo<QLineEdit>("pwd2"), QStringLiteral("nueva7"));
            // Queued before the click, since the question is asked and answered while the click is
            // being handled.
            v.mensajes.queueAnswer(si ? common::vbYes : common::vbNo);
            v.pulsar("Command1");
            mensajes = v.mensajes.texts();
            // The row is looked up again because the list may have been read anew and the old
            // number may belong to another account. If the account is gone, despues is -1 and
            // gestiona becomes false without touching the model.
            const int despues = v.fila(nombre);
            gestiona = despues >= 0 && v.form->fichas()->index(despues, 0).data(usuariosForm::RolGestiona).toBool();
        }
        eliminar(*s, nombre);
        // The question names the account with its host; "%" is the default that crear used.
        const QString cuenta = u'«' + nombre + QStringLiteral("@%»");
        QVERIFY(!mensajes.isEmpty());
        QCOMPARE(mensajes.constFirst(),
                 gestionaba ? QStringLiteral("¿Quitar a la cuenta ") + cuenta
                         + QStringLiteral(" el permiso de gestionar otros usuarios? Seguirá trabajando con "
                                          "los datos de los programas.")
                            : QStringLiteral("¿Permitir que la cuenta ") + cuenta
                         + QStringLiteral(" gestione otros usuarios? Podrá crear, modificar y eliminar las "
                                          "cuentas creadas con esta ventana."));
        // With Yes the question is followed by a second message; with No the question is the only
        // one.
        QCOMPARE(mensajes.size(), si ? 2 : 1);
        // For "withdraw, yes" gestionaba is true, so the right must now be false; for "withdraw,
        // no" it must still be true.
        QCOMPARE(gestiona, si ? !gestionaba : gestionaba);
    }

    // An account the suite did not make (the administrator's own, another
    // of the server's) is refused, named; nothing changes.
    void cuentaAjena()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString ajena = unico(QStringLiteral("ajena"));
        {
            // Made with plain SQL rather than with crear, which is what makes it an account the
            // suite does not own. The query is declared after the connection and so is destroyed
            // before it, as Qt requires of queries on a connection being closed.
            ConexionCuentas c(admin(*s));
            QSqlQuery q(c.database());
            QVERIFY(q.exec(QStringLiteral("CREATE USER ") + c.literal(ajena) + QStringLiteral("@'%' IDENTIFIED BY 'vieja'")));
        }
        QStringList mensajes;
        {
            Ventana v(*s);
            v.form->AbrirConexion();
            v.escribir(ajena, QStringLiteral("nueva7"));
            v.pulsar("Command1");
            mensajes = v.mensajes.texts();
        }
        // Signing in with the old password is the proof that the refused attempt did not change
        // it; the message alone would not show that.
        const bool vieja = ConexionCuentas({ QString(), s->host, ajena, QStringLiteral("vieja"), s->port }).abierta();
        {
            // The account is dropped the way it was made, with a direct statement, before anything
            // is compared.
            ConexionCuentas c(admin(*s));
            QSqlQuery q(c.database());
            q.exec(QStringLiteral("DROP USER ") + c.literal(ajena) + QStringLiteral("@'%'"));
        }
        QCOMPARE(mensajes, QStringList { ConexionCuentas::mensajeCuentaAjena(ajena, QStringLiteral("%")) });
        QVERIFY(vieja);
    }

    void configuracionIncorrecta_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("final");
        // Without a help page the message ends in a full stop. With the key paginaayuda it ends in
        // an address built around that value, with no full stop after it.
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
        // The account exists but the password is now wrong, so the server is reached and refuses
        // the sign-in.
        v.form->Frame6.pwd += QStringLiteral("mal");
        v.form->AbrirConexion();
        // The whole list is compared, so a second message after the refusal would fail the test as
        // well.
        QCOMPARE(v.mensajes.texts(), QStringList { Configuracion + final });
        QCOMPARE(v.mensajes.last().icon, MessageIcon::Exclamation);
        QCOMPARE(v.form->fichas()->rowCount(), 0);
        // After a failed opening the name field offers the default account, the same name that
        // cuentaPorDefecto works with.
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
        // The rows show which check comes into play: "Clave" and "clave" differ, so the comparison
        // heeds case, and a missing confirmation counts as a difference.
        QTest::newRow("case differs") << "Clave"
                                      << "clave" << distinta;
        QTest::newRow("confirmation missing") << "Clave"
                                              << "" << distinta;
        // Here both fields are equal, so the confirmation is satisfied and the blank-password
        // message is expected. The next row does the same with three spaces, which must count as
        // blank too.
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
        // All messages are joined with "|", so one more than expected changes the text and fails
        // the comparison.
        QTEST(v.mensajes.texts().join(u'|'), "mensaje");
        QCOMPARE(v.mensajes.last().icon, MessageIcon::Exclamation);
        // The wrong password is only in the window; this question goes through the administrator's
        // own connection and gets a real answer.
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
        // Quote, backslash, semicolon and a letter outside ASCII, in the name and again in the
        // password: characters that break a statement put together without proper quoting.
        const QString nombre = unico(QStringLiteral("ñu'\\;"));
        v.hijo<QLineEdit>("NombreUsuario")->setText(nombre);
        v.hijo<QLineEdit>("pwd1")->setText(QStringLiteral("a'b\\c;ñ"));
        v.hijo<QLineEdit>("pwd2")->setText(QStringLiteral("a'b\\c;ñ"));
        // The account is new, so ticking the box must not bring up the question seen in
        // cambioDeDerechos; the success message is expected alone in both rows.
        v.hijo<QCheckBox>("Check1")->setChecked(gestionar);
        v.pulsar("Command1");
        const bool creado = existe(*s, nombre);
        eliminar(*s, nombre);
        QCOMPARE(v.mensajes.texts(), QStringList { QStringLiteral("Usuario Creado / Modificado con éxito") });
        QVERIFY(creado);
        // The account is already gone from the server, but it was removed over another connection.
        // The list still shows what the window read after creating it, which is what is checked
        // here.
        QVERIFY(v.fila(nombre) >= 0);
    }

    // The password typed for a listed account is that account's (user and
    // host as listed); no second account appears, the old password stops
    // working.
    void cambiarContrasenaListada()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString nombre = unico(QStringLiteral("listada"));
        // Created at s->host rather than "%", so that a window which ignored the listed host would
        // make a second account at "%" and be caught. The sign-ins further down need the server to
        // see this test as coming from that host.
        QVERIFY(crear(*s, nombre, false, s->host, QStringLiteral("vieja")));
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
        // The row's right has to be shown in the box before saving; a box ticked by mistake would
        // turn the password change into a change of rights.
        QVERIFY(!v.hijo<QCheckBox>("Check1")->isChecked());
        QTest::keyClicks(v.hijo<QLineEdit>("pwd1"), QStringLiteral("nueva7"));
        QTest::keyClicks(v.hijo<QLineEdit>("pwd2"), QStringLiteral("nueva7"));
        v.pulsar("Command1");
        // All three start at the value that fails, so they pass only if the server was really
        // asked.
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
            // Both hosts are cleaned, the second in case the window did make the extra account.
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
        const QString gestora = unico(QStringLiteral("propia"));
        QVERIFY(crear(*s, gestora, true, QStringLiteral("%"), QStringLiteral("c1")));
        QStringList mensajes;
        bool sigue = false;
        {
            Ventana v(*s);
            // The window signs in as the very account it is about to change, which is the
            // situation under test.
            v.como(gestora, QStringLiteral("c1"));
            v.form->AbrirConexion();
            const int r = v.fila(gestora);
            QVERIFY(r >= 0);
            v.hijo<QTableView>("TDBGrid1")->setCurrentIndex(v.form->fichas()->index(r, 0));
            v.hijo<QCheckBox>("Check1")->setChecked(false);
            // A new password is typed too. If anything of the refused change were sent, "c1" would
            // stop working and sigue would be false.
            v.hijo<QLineEdit>("pwd1")->setText(QStringLiteral("c2"));
            v.hijo<QLineEdit>("pwd2")->setText(QStringLiteral("c2"));
            v.pulsar("Command1");
            mensajes = v.mensajes.texts();
            sigue = ConexionCuentas({ QString(), s->host, gestora, QStringLiteral("c1"), s->port }).abierta();
        }
        eliminar(*s, gestora);
        // One message only: the refusal comes instead of the question that withdrawing the right
        // from another account brings up.
        QCOMPARE(mensajes, QStringList { QStringLiteral("No se puede quitar el derecho a gestionar otros usuarios a "
                                                        "la cuenta con la que está conectado: ")
                                         + gestora + QStringLiteral("@%.") });
        QVERIFY(sigue);
    }

    // An account that may not manage accounts is told so in Spanish, at the
    // listing and at each button, and nothing is made.
    void cuentaSinPermiso()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString limitada = unico(QStringLiteral("limitada"));
        const QString intento = unico(QStringLiteral("intento"));
        // Created with the defaults of crear, hence without the right to manage and with the
        // password repeated in the sign-in below; the two literals must stay the same.
        QVERIFY(crear(*s, limitada));
        QStringList mensajes;
        {
            Ventana v(*s);
            v.form->Frame6.uid = limitada;
            v.form->Frame6.pwd = QStringLiteral("p'1");
            v.form->AbrirConexion();
            v.escribir(intento, QStringLiteral("clave7"));
            v.pulsar("Command1");
            // Two messages are expected, one from opening the connection and one from the button.
            // The failed listing does not disable the button, so it has to refuse by itself.
            mensajes = v.mensajes.texts();
        }
        const bool hecha = existe(*s, intento);
        // Normally there is nothing to remove; this keeps the server tidy if the account was made
        // after all.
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
        // Starts as a text, not null, so that a failed sign-in or query cannot pass for a refusal
        // to read: only a NULL that comes back from the server satisfies the last check.
        QVariant fichero = QStringLiteral("sin leer");
        bool lista = false;
        {
            Ventana v(*s);
            v.escribir(gestora, QStringLiteral("clave7"));
            v.hijo<QCheckBox>("Check1")->setChecked(true);
            v.pulsar("Command1");
            // Copied before the second window exists, because building it puts its own recorder in
            // place as the message service.
            mensajes = v.mensajes.texts();

            Ventana w(*s);
            w.form->Frame6.uid = gestora;
            w.form->Frame6.pwd = QStringLiteral("clave7");
            w.form->AbrirConexion();
            lista = w.fila(gestora) >= 0;
            w.escribir(hecha, QStringLiteral("clave8"));
            // Set explicitly so that the new account is an ordinary one, whatever the listing left
            // in the box.
            w.hijo<QCheckBox>("Check1")->setChecked(false);
            w.pulsar("Command1");
            mensajesGestora = w.mensajes.texts();

            // A direct connection as the new manager, since the window offers no way to run this
            // query. LOAD_FILE answers NULL, not an error, when the account may not read the file.
            ConexionCuentas propia({ QString(), s->host, gestora, QStringLiteral("clave7"), s->port });
            QSqlQuery q(propia.database());
            q.prepare(QStringLiteral("SELECT LOAD_FILE(?)"));
            q.addBindValue(QStringLiteral("/etc/passwd"));
            if (q.exec() && q.next())
                fichero = q.value(0);
        }
        // Asked as administrator, so the manager's success message is backed by an account that is
        // really there.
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
        const QString otra = unico(QStringLiteral("otra"));
        QVERIFY(crear(*s, nombre, false, s->host, QStringLiteral("vieja")));
        // The same name at a second host, so that the name alone no longer tells which account is
        // meant.
        if (dosEquipos)
            QVERIFY(crear(*s, nombre, false, QStringLiteral("localhost"), QStringLiteral("vieja")));
        QVERIFY(crear(*s, otra));
        QStringList mensajes;
        {
            Ventana v(*s);
            v.form->AbrirConexion();
            QVERIFY(v.fila(nombre) >= 0);
            // Another account's row is the current one.
            v.hijo<QTableView>("TDBGrid1")->setCurrentIndex(v.form->fichas()->index(v.fila(otra), 0));
            // Shows that the other account's row really took hold of the fields; otherwise typing
            // over it would prove nothing.
            QCOMPARE(v.hijo<QLineEdit>("NombreUsuario")->text(), otra);
            // Only the text changes; no row is clicked, so the window has to find the account by
            // the typed name.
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
            // Every host this test may have used is tried; the ones that do not exist just give a
            // result nobody reads.
            c.eliminar(nombre, s->host, &e);
            c.eliminar(nombre, QStringLiteral("localhost"), &e);
            c.eliminar(nombre, QStringLiteral("%"), &e);
            c.eliminar(otra, QStringLiteral("%"), &e);
        }
        // In neither case may an account at "%" appear, which is what treating the typed name as a
        // new one would produce.
        QVERIFY(!segunda);
        if (dosEquipos) {
            // With two hosts a single message has to ask for the row. Only its beginning is
            // compared, so the order in which the hosts are named is left open.
            QCOMPARE(mensajes.size(), 1);
            QVERIFY2(mensajes.constFirst().startsWith(QStringLiteral("Hay 2 cuentas «") + nombre
                                                      + QStringLiteral("» (equipos «")),
                     qPrintable(mensajes.constFirst()));
            // The new password must not have reached either account, so the old one still signs
            // in.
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
        const QString gestora = unico(QStringLiteral("nosebor"));
        const QString otra = unico(QStringLiteral("otra"));
        QVERIFY(crear(*s, gestora, true, QStringLiteral("%"), QStringLiteral("c1")));
        // A second account makes sure the refusal is due to the window's own account and not to
        // the rule that at least one must remain, which unaSolaCuenta covers.
        QVERIFY(crear(*s, otra));
        QStringList mensajes;
        {
            Ventana v(*s);
            v.como(gestora, QStringLiteral("c1"));
            v.form->AbrirConexion();
            const int r = v.fila(gestora);
            QVERIFY(r >= 0);
            v.hijo<QTableView>("TDBGrid1")->setCurrentIndex(v.form->fichas()->index(r, 0));
            // Were the question asked, the answer is no.
            v.mensajes.queueAnswer(common::vbNo);
            v.pulsar("Command3");
            // The list must hold the refusal alone; a question would have been recorded as well,
            // whatever its answer.
            mensajes = v.mensajes.texts();
        }
        const bool queda = existe(*s, gestora);
        eliminar(*s, gestora);
        eliminar(*s, otra);
        QCOMPARE(mensajes, QStringList { QStringLiteral("No se puede eliminar la cuenta con la que está conectado: ")
                                         + gestora + QStringLiteral("@%.") });
        QVERIFY(queda);
    }

    void crearRechazado()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        Ventana v(*s);
        // 200 letters are more than MariaDB allows for a user name, while name and passwords
        // satisfy the window's own checks. The refusal therefore comes from the server.
        v.hijo<QLineEdit>("NombreUsuario")->setText(QString(200, QLatin1Char('n')));
        v.hijo<QLineEdit>("pwd1")->setText(QStringLiteral("clave7"));
        v.hijo<QLineEdit>("pwd2")->setText(QStringLiteral("clave7"));
        v.pulsar("Command1");
        QCOMPARE(v.mensajes.count(), 1);
        QVERIFY2(v.mensajes.last().text.startsWith(u"Error al crear el usuario: "),
                 qPrintable(v.mensajes.last().text));
        // The server's error text is passed on to the user, and it must not carry the password
        // along.
        QVERIFY(!v.mensajes.last().text.contains(u"clave7"));
        // A failure at the server is shown as critical; the checks in comprobaciones show an
        // exclamation.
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
        // The quote in the name tests the deletion statement, and the question below must still
        // show the name as the user wrote it.
        const QString nombre = unico(QStringLiteral("borra'me"));
        // Keeps a second account in the list, without which the deletion would be refused before
        // the question.
        const QString otra = unico(QStringLiteral("queda"));
        QVERIFY(crear(*s, nombre));
        QVERIFY(crear(*s, otra));
        Ventana v(*s);
        v.form->AbrirConexion();
        const int r = v.fila(nombre);
        QVERIFY(r >= 0);
        v.hijo<QTableView>("TDBGrid1")->setCurrentIndex(v.form->fichas()->index(r, 0));
        v.mensajes.queueAnswer(si ? common::vbYes : common::vbNo);
        v.pulsar("Command3");
        // Read before the cleanup, which removes the account in the "no" row and would hide the
        // difference.
        const bool queda = existe(*s, nombre);
        eliminar(*s, nombre);
        eliminar(*s, otra);
        QCOMPARE(v.mensajes.records().at(0).text, QStringLiteral("¿Eliminar la cuenta de usuario '") + nombre
                                                          + QStringLiteral("' del equipo '%'?"));
        QCOMPARE(v.mensajes.records().at(0).icon, MessageIcon::Question);
        QCOMPARE(v.mensajes.records().at(0).buttons, common::MessageButtons::YesNo);
        QCOMPARE(queda, !si);
        // The list has to agree with the server: without the row after Yes, with it after No. The
        // cleanup does not disturb this, since it uses another connection and the window does not
        // read the list again.
        QCOMPARE(v.fila(nombre) >= 0, !si);
    }

    void unaSolaCuenta()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString nombre = unico(QStringLiteral("sola"));
        QVERIFY(crear(*s, nombre));
        QStringList mensajes;
        {
            // The list holding one row, as a server with one suite account
            // gives it.
            Ventana v(*s);
            // The row is put in by hand and AbrirConexion is never called, so the test does not
            // depend on how many suite accounts the server holds at the time. The model owns the
            // two items.
            v.form->fichas()->appendRow(
                { new QStandardItem(nombre), new QStandardItem(QStringLiteral("%")) });
            QCOMPARE(v.form->fichas()->rowCount(), 1);
            v.hijo<QTableView>("TDBGrid1")->setCurrentIndex(v.form->fichas()->index(0, 0));
            // No answer is queued: the refusal has to come before any question, as the single
            // message below confirms.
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
        // This name is fixed, not made by unico, so an account left by an earlier run has to go
        // before the checks that it does not exist.
        eliminar(*s, nombre);
        {
            Ventana v(*s, QStringLiteral("[cuentamysql]\ncontrasena=\n"));
            // Another name is put in the field to show that the button replaces it with the
            // default one, even when it cannot create the account.
            v.hijo<QLineEdit>("NombreUsuario")->setText(QStringLiteral("otro"));
            v.pulsar("Command2");
            QCOMPARE(v.mensajes.texts(),
                     QStringList {
                         QStringLiteral("Esta instalación no tiene contraseña para la cuenta por defecto: "
                                        "escríbala en «Contraseña» y pulse «Crear / Modificar Usuario».") });
            QCOMPARE(v.hijo<QLineEdit>("NombreUsuario")->text(), nombre);
            QVERIFY(!existe(*s, nombre));
        }
        // Built only after the block above has ended: the destructor of the first window clears
        // the message service, which would otherwise take away this window's recorder.
        Ventana v(*s, QStringLiteral("[cuentamysql]\ncontrasena=d3f4u1t\n"));
        v.pulsar("Command2");
        QString grants;
        {
            ConexionCuentas c(admin(*s));
            QSqlQuery q(c.database());
            // The server returns one row per grant; they are gathered into one text, which also
            // serves as the message if the check fails.
            if (q.exec(QStringLiteral("SHOW GRANTS FOR 'PostGresXel'@'%'")))
                while (q.next())
                    grants += q.value(0).toString() + u'\n';
        }
        bool entra = false;
        {
            // Signing in with the password from the installation file shows that it was the one
            // given to the account.
            ConexionCuentas propia(
                { QString(), s->host, nombre, QStringLiteral("d3f4u1t"), s->port });
            entra = propia.abierta();
        }
        eliminar(*s, nombre);
        QCOMPARE(v.mensajes.texts(), QStringList { QStringLiteral("Usuario Creado / Modificado con éxito") });
        // The account has to work through vennick_gestor and must not hold GRANT OPTION itself.
        QVERIFY2(grants.contains(u"vennick_gestor") && !grants.contains(u"GRANT OPTION"), qPrintable(grants));
        QVERIFY(entra);
        // The button ticks the box by itself; the test never touched it.
        QVERIFY(v.hijo<QCheckBox>("Check1")->isChecked());
    }

    // A server that takes the connection and never answers: the window
    // shows the please-wait and keeps painting, gives up after the bounded
    // wait naming the server, and Cancelar ends the wait at once.
    void servidorSinRespuesta_data()
    {
        QTest::addColumn<bool>("cancelar");
        QTest::newRow("waits for the bound") << false;
        QTest::newRow("Cancelar") << true;
    }
    void servidorSinRespuesta()
    {
        QFETCH(bool, cancelar);
        ServidorMudo mudo;
        // Without a port there is no listening server, and the rest would test a refused
        // connection instead of a silent one.
        QVERIFY(mudo.puerto > 0);
        testsupport::ServerSettings s { QStringLiteral("127.0.0.1"), mudo.puerto, QStringLiteral("ana"),
                                        QStringLiteral("x") };
        Ventana v(s);
        // The bound the connection file sets, as the editor hands it over.
        v.form->Frame6.tiempoConsulta = 2;
        v.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.form.get()));
        // Counts the timer's ticks. They arrive only if the event loop keeps running during the
        // wait, so the count tells whether the window could still paint.
        int latidos = 0;
        bool avisoVisto = false;
        // Holds the moment of cancelling in milliseconds; -1 means not yet, and so the key is sent
        // only once.
        qint64 cancelado = -1;
        QElapsedTimer reloj;
        QTimer latido;
        // Runs from inside AbrirConexion, which does not return until the wait is over; there is
        // no other place from which to look at the notice or cancel it. A failed check in here
        // leaves only this lambda, but the test is still marked as failed.
        QObject::connect(&latido, &QTimer::timeout, [&] {
            ++latidos;
            auto *aviso = v.form->findChild<QProgressDialog *>(QStringLiteral("esperaServidor"));
            if (aviso && aviso->isVisible()) {
                if (!avisoVisto)
                    QVERIFY(aviso->labelText().contains(u"127.0.0.1"));
                avisoVisto = true;
                if (cancelar && cancelado < 0 && reloj.elapsed() > 800) {
                    cancelado = reloj.elapsed();
                    // Escape in a QProgressDialog acts as its cancel button. The 800 ms before it
                    // give the notice time to be seen and leave most of the 2 seconds still to
                    // run.
                    QTest::keyClick(aviso, Qt::Key_Escape);
                }
            }
        });
        // Timer and clock are started before the call, because nothing after it runs until the
        // wait has ended.
        latido.start(50);
        reloj.start();
        v.form->AbrirConexion();
        const qint64 total = reloj.elapsed();
        latido.stop();
        QVERIFY(avisoVisto);
        // The window's thread went on: beats every 50 ms or so (none from a
        // thread held by the wait; room left for a loaded machine).
        QVERIFY2(latidos >= total / 400, qPrintable(QString::number(latidos)));
        if (cancelar) {
            QVERIFY(cancelado > 0);
            // If the key was sent at 850 ms, the call must have returned before 2350 ms. No
            // message may follow, since the user ended the wait knowingly.
            QVERIFY2(total - cancelado < 1500, qPrintable(QString::number(total - cancelado)));
            QCOMPARE(v.mensajes.texts(), QStringList());
        } else {
            // The lower limit sits a little under the 2 seconds set above, to allow for timer
            // precision; the upper one leaves room for a slow machine but still fails if the bound
            // is ignored.
            QVERIFY2(total >= 1800 && total < 9000, qPrintable(QString::number(total)));
            QCOMPARE(v.mensajes.texts(),
                     QStringList { QStringLiteral("El servidor de base de datos «127.0.0.1» no ha respondido en 2 "
                                                  "segundos. Compruebe que está en marcha y que la red llega a él, "
                                                  "y vuelva a intentarlo.") });
        }
        QCOMPARE(v.form->fichas()->rowCount(), 0);
        // The window closes at once, the call left behind or not.
        QElapsedTimer cierre;
        cierre.start();
        // Destroying the window here measures its closing. The destructor of Ventana resets the
        // pointer again, which does nothing once it is null.
        v.form.reset();
        QVERIFY2(cierre.elapsed() < 2000, qPrintable(QString::number(cierre.elapsed())));
    }
};

// Widgets need a QApplication, not a plain core application. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
VENNICK_TEST_MAIN_OF(QApplication, TstUsuariosForm)
#include "tst_usuariosform.moc"
