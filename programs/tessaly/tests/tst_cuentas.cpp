// The suite's accounts on the MariaDB test server: the settings' fallbacks,
// awkward names and passwords stored as typed, what each account made may
// and may not do (tried signed in as it), a password changed on a listed
// account, accounts the suite did not make refused, refusals and deletion.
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
        for (const auto &[n, h] : cuentas) {
            c.eliminar(n, h, &e);
            QSqlQuery q(c.database());
            q.exec(QStringLiteral("DROP USER IF EXISTS ") + c.literal(n) + u'@' + c.literal(h));
        }
    }
};

// The administrator's connection with the suite's account database made.
void preparar(ConexionCuentas &c, const QString &catalogo = QString())
{
    QString error;
    QCOMPARE(c.preparar(catalogo, &error), ConexionCuentas::Preparacion::Lista);
}

bool ejecuta(ConexionCuentas &c, const QString &sql)
{
    QSqlQuery q(c.database());
    return q.exec(sql);
}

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
        preparar(c);
        QVERIFY2(c.crearOModificar(nombre, QString(), contrasena, false, &error), qPrintable(error));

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

        QList<ConexionCuentas::Cuenta> cuentas;
        QVERIFY2(c.listar(&cuentas, &error), qPrintable(error));
        bool listado = false;
        for (const ConexionCuentas::Cuenta &cuenta : cuentas)
            listado = listado || (cuenta.usuario == nombre && cuenta.equipo == u"%" && !cuenta.gestiona);
        QVERIFY(listado);

        QVERIFY2(c.eliminar(nombre, QStringLiteral("%"), &error), qPrintable(error));
        error.clear();
        QVERIFY(!c.existe(nombre, QStringLiteral("%"), &error));
        QVERIFY(error.isEmpty());
        QVERIFY(c.listar(&cuentas, &error));
        for (const ConexionCuentas::Cuenta &cuenta : cuentas)
            QVERIFY(cuenta.usuario != nombre);
    }

    // What an account made with and without the box may do, signed in as
    // itself. Neither may change another account's password, read the
    // server's account tables, create an account or grant by itself, touch
    // the administrator's account, drop a suite database, read a file of
    // the server or stop it; both work on the data of the suite's
    // databases and alter their tables. The manager also creates, changes
    // and drops suite accounts (another manager among them) through the
    // procedures, and lists them.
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
        const QString ajena = unico(QStringLiteral("ajena"));
        const QString catalogo = unico(QStringLiteral("cat_"));
        Limpieza limpieza { admin(*s),
                            { { nombre, QStringLiteral("%") },
                              { otra, QStringLiteral("%") },
                              { gestora, QStringLiteral("%") },
                              { ajena, QStringLiteral("%") } } };
        ConexionCuentas c(admin(*s));
        QString error;
        preparar(c, catalogo);
        QVERIFY(ejecuta(c, QStringLiteral("CREATE DATABASE `") + catalogo + u'`'));
        QVERIFY(ejecuta(c, QStringLiteral("CREATE TABLE `") + catalogo + QStringLiteral("`.t (a INT)")));
        // An account of the server's, not made here.
        QVERIFY(ejecuta(c, QStringLiteral("CREATE USER ") + c.literal(ajena) + QStringLiteral("@'%' IDENTIFIED BY 'a1'")));
        QVERIFY2(c.crearOModificar(nombre, QStringLiteral("%"), QStringLiteral("k1"), gestionar, &error),
                 qPrintable(error));
        const QString g = grants(c, nombre, QStringLiteral("%"));
        for (const QStringView sobra : { u" ON *.*", u"DROP", u"GRANT OPTION", u"FILE", u"SUPER", u"CREATE USER",
                                         u"`mysql`" }) {
            for (const QString &linea : g.split(u'\n'))
                QVERIFY2(!linea.contains(sobra) || linea.startsWith(u"GRANT USAGE ON *.*"), qPrintable(g));
        }

        QString propioNombre;
        QString propioHost;
        QVERIFY(c.cuentaActual(&propioNombre, &propioHost, &error));
        ConexionCuentas propia(cuentaDe(*s, nombre, QStringLiteral("k1")));
        QVERIFY2(propia.abierta(&error), qPrintable(error));
        // What it must not do.
        const QStringList prohibidas {
            QStringLiteral("ALTER USER ") + propia.literal(ajena) + QStringLiteral("@'%' IDENTIFIED BY 'x'"),
            QStringLiteral("ALTER USER ") + propia.literal(propioNombre) + u'@' + propia.literal(propioHost)
                + QStringLiteral(" IDENTIFIED BY 'x'"),
            QStringLiteral("SET PASSWORD FOR ") + propia.literal(ajena) + QStringLiteral("@'%' = PASSWORD('x')"),
            QStringLiteral("SELECT User, Host FROM mysql.user"),
            QStringLiteral("SELECT * FROM mysql.global_priv"),
            QStringLiteral("UPDATE mysql.global_priv SET Priv = Priv"),
            QStringLiteral("CREATE USER ") + propia.literal(otra) + QStringLiteral("@'%' IDENTIFIED BY 'x'"),
            QStringLiteral("GRANT SELECT ON *.* TO ") + propia.literal(ajena) + QStringLiteral("@'%'"),
            QStringLiteral("GRANT SELECT ON `") + catalogo + QStringLiteral("`.* TO ") + propia.literal(ajena)
                + QStringLiteral("@'%'"),
            QStringLiteral("DROP USER ") + propia.literal(ajena) + QStringLiteral("@'%'"),
            QStringLiteral("DROP DATABASE `") + catalogo + u'`',
            QStringLiteral("DROP TABLE `") + catalogo + QStringLiteral("`.t"),
            QStringLiteral("CREATE DATABASE `") + catalogo + QStringLiteral("x`"),
            QStringLiteral("CALL vennickcuentas.ejecutar('DROP USER ") + ajena + QStringLiteral("')"),
            QStringLiteral("INSERT INTO vennickcuentas.cuentas VALUES (") + propia.literal(ajena)
                + QStringLiteral(", '%', 1)"),
            QStringLiteral("SHUTDOWN"),
        };
        for (const QString &sql : prohibidas)
            QVERIFY2(!ejecuta(propia, sql), qPrintable(sql));
        // The procedures refuse an account the suite did not make: the
        // administrator's own and the server's other one.
        QVERIFY(!propia.crearOModificar(propioNombre, propioHost, QStringLiteral("x"), true, &error));
        QCOMPARE(propia.ajena(), gestionar);
        QVERIFY(!propia.crearOModificar(ajena, QStringLiteral("%"), QStringLiteral("x"), false, &error));
        QCOMPARE(propia.ajena(), gestionar);
        QVERIFY(!propia.eliminar(ajena, QStringLiteral("%"), &error));
        QCOMPARE(propia.ajena(), gestionar);
        QVERIFY(c.existe(ajena, QStringLiteral("%"), &error));
        QVERIFY(ConexionCuentas(cuentaDe(*s, ajena, QStringLiteral("a1"))).abierta());
        // No file of the server: without the right LOAD_FILE gives NULL.
        {
            QSqlQuery q(propia.database());
            q.prepare(QStringLiteral("SELECT LOAD_FILE(?)"));
            q.addBindValue(QStringLiteral("/etc/passwd"));
            QVERIFY(q.exec() && q.next());
            QVERIFY(q.value(0).isNull());
        }

        // What it must do: the data of its programs' databases.
        const QString t = u'`' + catalogo + QStringLiteral("`.");
        const QStringList permitidas { QStringLiteral("INSERT INTO ") + t + QStringLiteral("t VALUES (1)"),
                                    QStringLiteral("UPDATE ") + t + QStringLiteral("t SET a = 2"),
                                    QStringLiteral("SELECT a FROM ") + t + QStringLiteral("t"),
                                    QStringLiteral("DELETE FROM ") + t + QStringLiteral("t"),
                                    QStringLiteral("CREATE TABLE ") + t + QStringLiteral("u (b INT)"),
                                    QStringLiteral("ALTER TABLE ") + t + QStringLiteral("u ADD c INT"),
                                    QStringLiteral("CREATE INDEX i ON ") + t + QStringLiteral("u (b)") };
        for (const QString &sql : permitidas)
            QVERIFY2(ejecuta(propia, sql), qPrintable(sql));

        // The manager's road: the window's statements, signed in as it.
        QList<ConexionCuentas::Cuenta> cuentas;
        QCOMPARE(propia.listar(&cuentas, &error), gestionar);
        QCOMPARE(propia.crearOModificar(otra, QStringLiteral("%"), QStringLiteral("k2"), false, &error), gestionar);
        QCOMPARE(propia.crearOModificar(otra, QStringLiteral("%"), QStringLiteral("k3"), false, &error), gestionar);
        QCOMPARE(ConexionCuentas(cuentaDe(*s, otra, QStringLiteral("k3"))).abierta(), gestionar);
        QCOMPARE(propia.crearOModificar(gestora, QStringLiteral("%"), QStringLiteral("k4"), true, &error), gestionar);
        QCOMPARE(propia.eliminar(otra, QStringLiteral("%"), &error), gestionar);
        QVERIFY(!c.existe(otra, QStringLiteral("%"), &error));
        QVERIFY(ejecuta(c, QStringLiteral("DROP DATABASE `") + catalogo + u'`'));
    }

    // Changing a suite account changes that account (user and host as
    // listed): its password, and its rights set anew; no second account
    // appears.
    void cambioContrasena()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString nombre = unico(QStringLiteral("existente"));
        Limpieza limpieza { admin(*s), { { nombre, s->host }, { nombre, QStringLiteral("%") } } };
        ConexionCuentas c(admin(*s));
        QString error;
        preparar(c);
        QVERIFY2(c.crearOModificar(nombre, s->host, QStringLiteral("vieja"), false, &error), qPrintable(error));
        const QString antes = grants(c, nombre, s->host);

        QVERIFY2(c.crearOModificar(nombre, s->host, QStringLiteral("nueva'1"), false, &error), qPrintable(error));
        QVERIFY(!c.existe(nombre, QStringLiteral("%"), &error));
        // The same rights, in whatever order the server lists them.
        QStringList ahora = grants(c, nombre, s->host).split(u'\n').mid(1);
        QStringList previos = antes.split(u'\n').mid(1);
        ahora.sort();
        previos.sort();
        QCOMPARE(ahora, previos);
        {
            ConexionCuentas nueva(cuentaDe(*s, nombre, QStringLiteral("nueva'1")));
            QVERIFY2(nueva.abierta(&error), qPrintable(error));
        }
        ConexionCuentas vieja(cuentaDe(*s, nombre, QStringLiteral("vieja")));
        QVERIFY(!vieja.abierta());
    }

    // An account the suite did not make is refused by name, also to the
    // administrator: its password and rights stay.
    void cuentaAjena()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString nombre = unico(QStringLiteral("delservidor"));
        Limpieza limpieza { admin(*s), { { nombre, QStringLiteral("%") } } };
        ConexionCuentas c(admin(*s));
        QString error;
        preparar(c);
        QVERIFY(ejecuta(c, QStringLiteral("CREATE USER ") + c.literal(nombre) + QStringLiteral("@'%' IDENTIFIED BY 'vieja'")));
        QVERIFY(ejecuta(c, QStringLiteral("GRANT SELECT ON mysql.db TO ") + c.literal(nombre) + QStringLiteral("@'%'")));
        const QString antes = grants(c, nombre, QStringLiteral("%"));
        QVERIFY(!c.crearOModificar(nombre, QStringLiteral("%"), QStringLiteral("nueva"), true, &error));
        QVERIFY(c.ajena());
        QVERIFY(!c.eliminar(nombre, QStringLiteral("%"), &error));
        QVERIFY(c.ajena());
        // Its name at another host neither: no second account of that name.
        QVERIFY(!c.crearOModificar(nombre, QStringLiteral("localhost"), QStringLiteral("nueva"), false, &error));
        QVERIFY(c.ajena());
        QVERIFY(!c.existe(nombre, QStringLiteral("localhost"), &error));
        QCOMPARE(grants(c, nombre, QStringLiteral("%")), antes);
        QVERIFY(ConexionCuentas(cuentaDe(*s, nombre, QStringLiteral("vieja"))).abierta());
        QCOMPARE(ConexionCuentas::mensajeCuentaAjena(nombre, QStringLiteral("%")),
                 QStringLiteral("La cuenta «") + nombre
                     + QStringLiteral("@%» no la ha creado esta aplicación: desde aquí solo se gestionan las "
                                      "cuentas creadas con esta ventana."));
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
        preparar(c);
        QVERIFY2(c.crearOModificar(nombre, {}, QStringLiteral("k1"), true, &error), qPrintable(error));
        QVERIFY2(c.crearOModificar(nombre, {}, QStringLiteral("k2"), false, &error), qPrintable(error));
        const QString g = grants(c, nombre, QStringLiteral("%"));
        QVERIFY2(!g.contains(u"vennick_gestor") && !g.contains(u"GRANT OPTION"), qPrintable(g));
        QVERIFY2(g.contains(u"ON `halvex`.*"), qPrintable(g));
        ConexionCuentas propia(cuentaDe(*s, nombre, QStringLiteral("k2")));
        QVERIFY2(propia.abierta(&error), qPrintable(error));
        QVERIFY(!propia.crearOModificar(otra, QStringLiteral("%"), QStringLiteral("k3"), false, &error));
        QVERIFY(propia.faltaPermiso());
        QVERIFY(!c.existe(otra, QStringLiteral("%"), &error));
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
        QTest::newRow("the accounts'") << "vennickcuentas" << suite;
        QTest::newRow("not a plain name") << "a`b" << suite;
    }
    void basesDatosSuite()
    {
        QFETCH(QString, catalogo);
        QTEST(ConexionCuentas::basesDatosSuite(catalogo), "bases");
    }

    // An account without the right is refused, and told apart from the
    // other failures; the error never holds the password. The suite's
    // account database is made by the administrator only.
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
            preparar(c);
            QVERIFY(ejecuta(c, QStringLiteral("CREATE USER ") + c.literal(sinDerechos)
                                   + QStringLiteral("@'%' IDENTIFIED BY 'p1'")));
        }
        ConexionCuentas limitada(cuentaDe(*s, sinDerechos, QStringLiteral("p1")));
        QVERIFY2(limitada.abierta(&error), qPrintable(error));
        QCOMPARE(limitada.preparar(QString(), &error), ConexionCuentas::Preparacion::SinPermiso);
        const QString clave = QStringLiteral("secreto9Z");
        QVERIFY(!limitada.crearOModificar(intento, {}, clave, true, &error));
        QVERIFY(limitada.faltaPermiso());
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(clave), qPrintable(error));
        QVERIFY(!limitada.eliminar(intento, QStringLiteral("%"), &error));

        ConexionCuentas c(admin(*s));
        QVERIFY(!c.existe(intento, QStringLiteral("%"), &error));
        QVERIFY(!c.eliminar(unico(QStringLiteral("nadie")), QStringLiteral("%"), &error));
        QVERIFY(c.ajena());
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
