// The account statements on the MariaDB test server: the settings' fallbacks,
// awkward names and passwords stored as typed, the rights that the box
// "gestione otros usuarios" gives or withholds (tried logged in as the
// account made), a password changed on the listed account, refusals and
// deletion.
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "programs/tessaly/cuentas.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using tessaly::AjustesCuentas;
using tessaly::ConexionCuentas;

namespace {

// A login as an account made by a test: no database, as such an account
// may not read the account tables.
AjustesCuentas cuentaDe(const testsupport::ServerSettings &s, const QString &usuario,
                        const QString &contrasena)
{
    return { QString(), s.host, usuario, contrasena, s.port };
}

AjustesCuentas admin(const testsupport::ServerSettings &s)
{
    return { QStringLiteral("mysql"), s.host, s.user, s.password, s.port };
}

// A name no other run uses.
QString unico(const QString &base)
{
    static int n = 0;
    return base + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_')
        + QString::number(++n);
}

QVariant valor(ConexionCuentas &c, const QString &sql, const QVariantList &args = {})
{
    QSqlQuery q(c.database());
    q.prepare(sql);
    for (const QVariant &a : args)
        q.addBindValue(a);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

QString grants(ConexionCuentas &c, const QString &nombre, const QString &host)
{
    QSqlQuery q(c.database());
    if (!q.exec(QStringLiteral("SHOW GRANTS FOR ") + c.literal(nombre) + QLatin1Char('@') + c.literal(host)))
        return QStringLiteral("error: ") + q.lastError().text();
    QStringList t;
    while (q.next())
        t << q.value(0).toString();
    return t.join(QLatin1Char('\n'));
}

// Drops the accounts a test made, whatever happened meanwhile.
struct Limpieza
{
    AjustesCuentas a;
    QList<QPair<QString, QString>> cuentas;
    ~Limpieza()
    {
        ConexionCuentas c(a);
        QString e;
        for (const auto &[n, h] : cuentas)
            c.eliminar(n, h, &e);
    }
};

} // namespace

class TstCuentas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ajustes_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("contrasena");
        QTest::addColumn<int>("puerto");
        QTest::addColumn<QString>("usuarioEsperado");
        QTest::addColumn<QString>("contrasenaEsperada");
        QTest::addColumn<int>("puertoEsperado");
        QTest::newRow("as given") << "ana"
                                  << "x1" << 3307 << "ana"
                                  << "x1" << 3307;
        QTest::newRow("empty user and password: last saved") << ""
                                                             << "" << 0 << "ultimo"
                                                             << "clave" << 0;
        QTest::newRow("port out of range") << "ana"
                                           << "x1" << 70000 << "ana"
                                           << "x1" << 0;
        QTest::newRow("negative port") << "ana"
                                       << "x1" << -5 << "ana"
                                       << "x1" << 0;
    }
    void ajustes()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, contrasena);
        QFETCH(int, puerto);
        const tessaly::Module2 m2 { QStringLiteral("ultimo"), QStringLiteral("clave") };
        const AjustesCuentas a = tessaly::CadenaConexionCuentas(
            QStringLiteral("mysql"), QStringLiteral("srv"), usuario, contrasena, puerto, m2);
        QCOMPARE(a.baseDatos, QStringLiteral("mysql"));
        QCOMPARE(a.servidor, QStringLiteral("srv"));
        QTEST(a.usuario, "usuarioEsperado");
        QTEST(a.contrasena, "contrasenaEsperada");
        QTEST(a.puerto, "puertoEsperado");
    }

    void puerto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("puerto");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("port") << " 3307 " << 3307;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("too big") << "65536" << 0;
    }
    void puerto()
    {
        QFETCH(QString, texto);
        QTEST(tessaly::puertoCuentas(texto), "puerto");
    }

    // Quotes, backslashes, semicolons and a non-ASCII letter reach the
    // server as typed: the account signs in with its password and is listed.
    void nombresRaros_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("contrasena");
        QTest::newRow("quotes") << "o'Ne\"il"
                                << "it's \"x\"";
        QTest::newRow("backslash") << "b\\"
                                   << "c\\'; DROP USER x;--";
        QTest::newRow("semicolon and accent") << "Ñu;ño"
                                              << "contraseña;2";
    }
    void nombresRaros()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        QFETCH(QString, base);
        QFETCH(QString, contrasena);
        const QString nombre = unico(base);
        Limpieza limpieza { admin(*s), { { nombre, QStringLiteral("%") } } };
        ConexionCuentas c(admin(*s));
        QString error;
        QVERIFY2(c.abierta(&error), qPrintable(error));
        QVERIFY2(c.crearOModificar(nombre, QString(), contrasena, false, {}, &error), qPrintable(error));

        {
            ConexionCuentas propia(cuentaDe(*s, nombre, contrasena));
            QVERIFY2(propia.abierta(&error), qPrintable(error));
            QCOMPARE(valor(propia, QStringLiteral("SELECT CURRENT_USER()")).toString(),
                     nombre + QStringLiteral("@%"));
        }
        {
            ConexionCuentas otra(cuentaDe(*s, nombre, contrasena + QLatin1Char('x')));
            QVERIFY(!otra.abierta(&error));
        }

        QSqlQuery q(c.database());
        QVERIFY(q.exec(ConexionCuentas::ConsultaCuentas.toString()));
        QCOMPARE(q.record().count(), 2);
        bool listado = false;
        while (q.next())
            listado = listado || (q.value(0).toString() == nombre && q.value(1).toString() == u"%");
        QVERIFY(listado);

        QVERIFY2(c.eliminar(nombre, QStringLiteral("%"), &error), qPrintable(error));
        error.clear();
        QVERIFY(!c.existe(nombre, QStringLiteral("%"), &error));
        QVERIFY(error.isEmpty());
    }

    // What the account made may do, logged in as itself: with the box ticked
    // it manages the suite's accounts (makes one, changes its password,
    // passes on the suite's databases, makes another that manages accounts,
    // reads the account list); without, it works on the suite's databases
    // and the connection's own, and can neither make an account nor grant.
    // Neither writes the account tables, reads a file of the server, or
    // reaches a database that is nobody's of the suite.
    void derechosSegunCasilla_data()
    {
        QTest::addColumn<bool>("gestionar");
        QTest::newRow("manages accounts") << true;
        QTest::newRow("does not") << false;
    }
    void derechosSegunCasilla()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        QFETCH(bool, gestionar);
        const QString nombre = unico(QStringLiteral("cuenta"));
        const QString otra = unico(QStringLiteral("hecha_por"));
        const QString gestora = unico(QStringLiteral("gestora_por"));
        const QString catalogo = unico(QStringLiteral("cat_"));
        Limpieza limpieza { admin(*s),
                            { { nombre, QStringLiteral("%") },
                              { otra, QStringLiteral("%") },
                              { gestora, QStringLiteral("%") } } };
        ConexionCuentas c(admin(*s));
        QString error;
        const QStringList bases = ConexionCuentas::basesDatosSuite(catalogo);
        QVERIFY2(
            c.crearOModificar(nombre, QStringLiteral("%"), QStringLiteral("k1"), gestionar, bases, &error),
            qPrintable(error));
        QCOMPARE(c.gestionaCuentas(nombre, QStringLiteral("%"), &error), gestionar);
        const QString g = grants(c, nombre, QStringLiteral("%"));
        for (const QStringView sobra :
             { u"ALL PRIVILEGES ON *.*", u"FILE", u"SUPER", u"SHUTDOWN", u"PROCESS" })
            QVERIFY2(!g.contains(sobra), qPrintable(g));

        ConexionCuentas propia(cuentaDe(*s, nombre, QStringLiteral("k1")));
        QVERIFY2(propia.abierta(&error), qPrintable(error));
        QSqlQuery q(propia.database());
        QCOMPARE(q.exec(QStringLiteral("CREATE USER ") + propia.literal(otra) + QStringLiteral("@'%' IDENTIFIED BY 'x'")),
                 gestionar);
        QCOMPARE(q.exec(QStringLiteral("ALTER USER ") + propia.literal(otra)
                        + QStringLiteral("@'%' IDENTIFIED BY 'y'")),
                 gestionar);
        // "_" escaped: the database itself, not a pattern.
        QCOMPARE(q.exec(QStringLiteral("GRANT SELECT ON `")
                        + QString(catalogo).replace(u'_', QStringLiteral("\\_")) + QStringLiteral("`.* TO ")
                        + propia.literal(otra) + QStringLiteral("@'%'")),
                 gestionar);
        QCOMPARE(q.exec(QStringLiteral("SELECT User, Host FROM mysql.user")), gestionar);
        // The window's own road: an account that manages accounts makes
        // another one that does.
        QCOMPARE(
            propia.crearOModificar(gestora, QStringLiteral("%"), QStringLiteral("k3"), true, bases, &error),
            gestionar);
        QVERIFY(!q.exec(QStringLiteral("UPDATE mysql.global_priv SET Priv = Priv WHERE User = ")
                        + propia.literal(nombre)));
        // No file of the server: without the right LOAD_FILE gives NULL.
        q.prepare(QStringLiteral("SELECT LOAD_FILE(?)"));
        q.addBindValue(QStringLiteral("/etc/passwd"));
        QVERIFY(q.exec() && q.next());
        QVERIFY(q.value(0).isNull());
        QVERIFY(!q.exec(QStringLiteral("SHUTDOWN")));
        // The connection's database: made, written and dropped by the account.
        QVERIFY2(q.exec(QStringLiteral("CREATE DATABASE `") + catalogo + u'`'), qPrintable(q.lastError().text()));
        QVERIFY2(q.exec(QStringLiteral("CREATE TABLE `") + catalogo + QStringLiteral("`.t (a INT)")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO `") + catalogo + QStringLiteral("`.t VALUES (1)")));
        QVERIFY(q.exec(QStringLiteral("DROP DATABASE `") + catalogo + u'`'));
        // A database that is nobody's of the suite is out of reach.
        QVERIFY(!q.exec(QStringLiteral("CREATE DATABASE `") + catalogo + QStringLiteral("x`")));
    }

    // Changing an existing account changes that account (user and host as
    // listed): its password and nothing of its privileges; no second
    // account appears.
    void cambioContrasena()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString nombre = unico(QStringLiteral("existente"));
        Limpieza limpieza { admin(*s), { { nombre, s->host }, { nombre, QStringLiteral("%") } } };
        ConexionCuentas c(admin(*s));
        QString error;
        QSqlQuery q(c.database());
        const QString destino = c.literal(nombre) + u'@' + c.literal(s->host);
        QVERIFY(q.exec(QStringLiteral("CREATE USER ") + destino + QStringLiteral(" IDENTIFIED BY 'vieja'")));
        QVERIFY(q.exec(QStringLiteral("GRANT SELECT ON mysql.db TO ") + destino));
        const QString antes = grants(c, nombre, s->host);

        QVERIFY2(c.crearOModificar(nombre, s->host, QStringLiteral("nueva'1"), false, ConexionCuentas::basesDatosSuite({}),
                                   &error),
                 qPrintable(error));
        QVERIFY(!c.existe(nombre, QStringLiteral("%"), &error));
        QCOMPARE(grants(c, nombre, s->host).section(u'\n', 1), antes.section(u'\n', 1));
        {
            ConexionCuentas nueva(cuentaDe(*s, nombre, QStringLiteral("nueva'1")));
            QVERIFY2(nueva.abierta(&error), qPrintable(error));
        }
        ConexionCuentas vieja(cuentaDe(*s, nombre, QStringLiteral("vieja")));
        QVERIFY(!vieja.abierta());
    }

    // An account that managed accounts loses that right when the box is
    // unticked, and keeps the suite's databases.
    void gestionRetirada()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString nombre = unico(QStringLiteral("gestor"));
        const QString otra = unico(QStringLiteral("otra"));
        Limpieza limpieza { admin(*s), { { nombre, QStringLiteral("%") }, { otra, QStringLiteral("%") } } };
        ConexionCuentas c(admin(*s));
        QString error;
        const QStringList bases = ConexionCuentas::basesDatosSuite({});
        QVERIFY2(c.crearOModificar(nombre, {}, QStringLiteral("k1"), true, bases, &error), qPrintable(error));
        QVERIFY2(c.crearOModificar(nombre, {}, QStringLiteral("k2"), false, bases, &error), qPrintable(error));
        const QString g = grants(c, nombre, QStringLiteral("%"));
        QVERIFY2(!g.contains(u"WITH GRANT OPTION") && !g.contains(u"ALL PRIVILEGES ON *.*"), qPrintable(g));
        QVERIFY2(g.contains(u"GRANT ALL PRIVILEGES ON `halvex`.*"), qPrintable(g));
        ConexionCuentas propia(cuentaDe(*s, nombre, QStringLiteral("k2")));
        QVERIFY2(propia.abierta(&error), qPrintable(error));
        QSqlQuery q(propia.database());
        QVERIFY(!q.exec(QStringLiteral("CREATE USER ") + propia.literal(otra) + QStringLiteral("@'%'")));
    }

    // The databases an account without the box receives.
    void basesDatosSuite_data()
    {
        QTest::addColumn<QString>("catalogo");
        QTest::addColumn<QStringList>("bases");
        const QStringList suite { QStringLiteral("halvex"), QStringLiteral("merovane"), QStringLiteral("quintara") };
        QTest::newRow("none") << "" << suite;
        QTest::newRow("a program's") << " Quintara " << suite;
        QTest::newRow("own") << "Empresa_2" << (suite + QStringList { QStringLiteral("empresa_2") });
        QTest::newRow("the server's") << "mysql" << suite;
    }
    void basesDatosSuite()
    {
        QFETCH(QString, catalogo);
        QTEST(ConexionCuentas::basesDatosSuite(catalogo), "bases");
    }

    // A refused statement gives the server's text, never the password.
    void rechazo()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString sinDerechos = unico(QStringLiteral("sinderechos"));
        const QString intento = unico(QStringLiteral("intento"));
        Limpieza limpieza { admin(*s),
                            { { sinDerechos, QStringLiteral("%") }, { intento, QStringLiteral("%") } } };
        QString error;
        {
            ConexionCuentas c(admin(*s));
            QSqlQuery q(c.database());
            QVERIFY(q.exec(QStringLiteral("CREATE USER ") + c.literal(sinDerechos)
                           + QStringLiteral("@'%' IDENTIFIED BY 'p1'")));
            // Enough to open the account database, nothing more.
            QVERIFY(q.exec(QStringLiteral("GRANT SELECT ON mysql.db TO ") + c.literal(sinDerechos)
                           + QStringLiteral("@'%'")));
        }
        ConexionCuentas limitada(cuentaDe(*s, sinDerechos, QStringLiteral("p1")));
        QVERIFY2(limitada.abierta(&error), qPrintable(error));
        const QString clave = QStringLiteral("secreto9Z");
        QVERIFY(!limitada.crearOModificar(intento, {}, clave, true, {}, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(clave), qPrintable(error));
        QVERIFY(!limitada.eliminar(intento, QStringLiteral("%"), &error));

        ConexionCuentas c(admin(*s));
        QVERIFY(!c.existe(intento, QStringLiteral("%"), &error));
        QVERIFY(!c.eliminar(unico(QStringLiteral("nadie")), QStringLiteral("%"), &error));
        QVERIFY(!error.isEmpty());
    }

    // Each object's connection goes with it.
    void conexionRetirada()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QStringList antes = QSqlDatabase::connectionNames();
        {
            ConexionCuentas c(admin(*s));
            QVERIFY(c.abierta());
            QCOMPARE(QSqlDatabase::connectionNames().size(), antes.size() + 1);
        }
        {
            ConexionCuentas mala(cuentaDe(*s, s->user, s->password + QLatin1Char('x')));
            QVERIFY(!mala.abierta());
        }
        QCOMPARE(QSqlDatabase::connectionNames(), antes);
    }
};

VENNICK_TEST_MAIN(TstCuentas)
#include "tst_cuentas.moc"
