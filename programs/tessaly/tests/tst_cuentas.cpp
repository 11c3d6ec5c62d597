// The account statements on the MariaDB test server: the settings' fallbacks,
// awkward names and passwords stored as typed, the grant option, the second
// host's password, refusals and deletion.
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

AjustesCuentas cuentaDe(const testsupport::ServerSettings &s, const QString &usuario,
                        const QString &contrasena)
{
    return { QStringLiteral("mysql"), s.host, usuario, contrasena, s.port };
}

AjustesCuentas admin(const testsupport::ServerSettings &s)
{
    return cuentaDe(s, s.user, s.password);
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
        QVERIFY2(c.crearOModificar(nombre, contrasena, false, s->host, &error), qPrintable(error));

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

    // The grant option follows the choice, also when an account is changed.
    void opcionGestion()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString nombre = unico(QStringLiteral("gestor"));
        Limpieza limpieza { admin(*s), { { nombre, QStringLiteral("%") } } };
        ConexionCuentas c(admin(*s));
        QString error;
        QVERIFY2(c.crearOModificar(nombre, QStringLiteral("k1"), true, s->host, &error), qPrintable(error));
        QString g = grants(c, nombre, QStringLiteral("%"));
        QVERIFY2(g.contains(u"GRANT ALL PRIVILEGES ON *.*") && g.contains(u"WITH GRANT OPTION"),
                 qPrintable(g));
        QVERIFY2(c.crearOModificar(nombre, QStringLiteral("k2"), false, s->host, &error), qPrintable(error));
        g = grants(c, nombre, QStringLiteral("%"));
        QVERIFY2(g.contains(u"GRANT ALL PRIVILEGES ON *.*") && !g.contains(u"WITH GRANT OPTION"),
                 qPrintable(g));
        // The second change set the new password.
        ConexionCuentas propia(cuentaDe(*s, nombre, QStringLiteral("k2")));
        QVERIFY2(propia.abierta(&error), qPrintable(error));
    }

    // The account at the connection's host gets the same password only when
    // it exists; none is made there.
    void hostConexion()
    {
        VENNICK_TEST_SERVER_SETTINGS(s, testsupport::Engine::MariaDB);
        const QString conOtra = unico(QStringLiteral("dos"));
        const QString sinOtra = unico(QStringLiteral("uno"));
        const QString host = QStringLiteral("10.1.2.3");
        Limpieza limpieza {
            admin(*s),
            { { conOtra, QStringLiteral("%") }, { conOtra, host }, { sinOtra, QStringLiteral("%") } }
        };
        ConexionCuentas c(admin(*s));
        QString error;
        QSqlQuery q(c.database());
        QVERIFY(q.exec(QStringLiteral("CREATE USER ") + c.literal(conOtra) + QLatin1Char('@')
                       + c.literal(host) + QStringLiteral(" IDENTIFIED BY 'vieja'")));
        const QString clave = QStringLiteral("nueva'1");
        QVERIFY2(c.crearOModificar(conOtra, clave, false, host, &error), qPrintable(error));
        QVERIFY2(c.crearOModificar(sinOtra, clave, false, host, &error), qPrintable(error));

        const QString sql
            = QStringLiteral("SELECT authentication_string FROM mysql.user WHERE User = ? AND Host = ?");
        const QString esperado = valor(c, QStringLiteral("SELECT PASSWORD(?)"), { clave }).toString();
        QVERIFY(!esperado.isEmpty());
        QCOMPARE(valor(c, sql, { conOtra, QStringLiteral("%") }).toString(), esperado);
        QCOMPARE(valor(c, sql, { conOtra, host }).toString(), esperado);
        QVERIFY(!c.existe(sinOtra, host, &error));
        QVERIFY(error.isEmpty());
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
        QVERIFY(!limitada.crearOModificar(intento, clave, true, s->host, &error));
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
