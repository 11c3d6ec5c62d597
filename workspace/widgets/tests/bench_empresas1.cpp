// Times the companies workspace on an SQLite program database on disk with
// 10,000 companies of three models each: ConectarDatos, one keystroke in the
// name filter, a move to another company.
// Usage: bench_empresas1 [esquema_sqlite.sql] [folder on disk]
//        bench_empresas1 --mostrar <halvex|merovane|quintara> [--oculto]
//                  [--captura <file.png>]
//   shows the window on a few companies until it is closed (for a look at
//   it), or until the screen is saved to the file.
#include "common/messagerecorder.h"
#include "common/programcontext.h"
#include "common/sessioninfo.h"
#include "common/tests/support/carpetabenchmark.h"
#include "data/oconexionbasedatos.h"
#include "data/xelcia4.h"
#include "shell/ologin.h"
#include "shell/widgets/form1.h"
#include "workspace/widgets/empresas1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// A fixed signed-in user without administrator rights, so that the window can be built without
// going through a sign-in.
class Conectado final : public common::SessionInfo
{
public:
    bool isSignedIn() const override { return true; }
    bool isAdministrator() const override { return false; }
    qint64 userId() const override { return 1; }
    QString userName() const override { return QStringLiteral("banco"); }
};

bool ejecutar(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    // Only the first 70 characters of the statement are printed, enough to recognise it among long
    // schema statements.
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql.left(70)), qPrintable(q.lastError().text()));
    return false;
}

// The schema, then `empresas` companies of three models each, made by the
// engine itself.
bool crearBase(const QString &fichero, const QString &esquema, int empresas, bool nombresReales)
{
    // The connection has its own name, so the default connection is left alone, and the name can
    // be removed at the end.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("llenar"));
    db.setDatabaseName(fichero);
    QFile f(esquema);
    bool ok = db.open() && f.open(QIODevice::ReadOnly);
    // A statement ends at a semicolon followed by a line end or the end of the text. One in the
    // middle of a line, inside a literal for example, does not cut.
    static const QRegularExpression fin(QStringLiteral(";\\s*(\\n|$)"));
    // If the database or the schema file did not open, the list is empty and ok stays false. A
    // failing statement does not stop the loop, so the errors of later ones are printed too.
    for (const QString &s : ok ? QString::fromUtf8(f.readAll()).split(fin) : QStringList()) {
        if (!s.trimmed().isEmpty() && !ejecutar(db, s))
            ok = false;
    }
    // A recursive query that counts from 1 to `empresas`: 12 gives the rows 1 to 12. The first row
    // comes without a test, so even 0 would give one company.
    const QString serie = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                         "WHERE i < %1) ")
                              .arg(empresas);
    // For looking at the window, six names with accents, an ñ and an apostrophe repeat by i % 6,
    // so companies 1 and 7 share one. The timed run uses "Empresa 1 SL", "Empresa 2 SL" and so on,
    // which the filter texts in main rely on.
    const QString nombre = nombresReales
        ? QStringLiteral("CASE i % 6 WHEN 0 THEN 'Álamo Construcciones SL' WHEN 1 THEN 'Bodegas del Ebro SA' "
                         "WHEN 2 THEN 'Cerámicas Ñandú SL' WHEN 3 THEN 'Distribuciones Oeste SA' "
                         "WHEN 4 THEN 'Estudio O''Brien SLP' ELSE 'Frutas Gómez e Hijos SL' END")
        : QStringLiteral("'Empresa ' || i || ' SL'");
    // The chain stops at the first failure without a commit. Model keys are 100000 + 3 * i + k
    // with k from 0 to 2: company 1 gets 100003 to 100005 and company 2 starts at 100006, so none
    // repeat. The highest for 10,000 companies is 130002, well below the value the key counter is
    // set to.
    ok = ok && db.transaction()
        && ejecutar(db,
                    QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif, tipoactividad, "
                                   "observacion) ")
                        + serie
                        + QStringLiteral("SELECT i, %1, 'B' || (10000000 + i), i % 2, 0 FROM n").arg(nombre))
        && ejecutar(
             db,
             QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, trimestre, "
                            "observacion) ")
                 + serie
                 + QStringLiteral("SELECT 100000 + 3 * i + k, i, 2, date((2022 + k) || '-01-01'), 5, 0 "
                                  "FROM n, (SELECT 0 AS k UNION ALL SELECT 1 UNION ALL SELECT 2)"))
        && ejecutar(db, QStringLiteral("UPDATE contadorclaves SET ultimaclave = 10000000")) && db.commit();
    db.close();
    // Qt wants no live handle to a connection when its name is removed, so the variable is emptied
    // first.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("llenar"));
    return ok;
}

// Gives the time since the last reading and starts again, so each figure covers one phase.
double ms(QElapsedTimer &t)
{
    const double r = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool mostrar = args.size() > 2 && args.at(1) == u"--mostrar";
    // After --mostrar the arguments have another meaning, so the built-in schema and the default
    // folder are used.
    const QString esquema = !mostrar && args.size() > 1 ? args.at(1) : QStringLiteral(VENNICK_ESQUEMA_SQLITE);
    const auto carpeta = testsupport::carpetaBenchmark(!mostrar && args.size() > 2 ? args.at(2) : QString());
    // A name that is neither of the first two gives Quintara, without a message.
    const common::ProgramId programa = !mostrar ? common::ProgramId::Quintara
        : args.at(2) == u"halvex"               ? common::ProgramId::Halvex
        : args.at(2) == u"merovane"             ? common::ProgramId::Merovane
                                                : common::ProgramId::Quintara;
    const QString fichero = carpeta->filePath(QStringLiteral("programa.db"));
    if (!carpeta->isValid() || !crearBase(fichero, esquema, mostrar ? 12 : 10000, mostrar))
        return 1;

    // The context, session and database object are made before the windows that use them. As
    // locals go in reverse order, they also outlive them.
    common::ProgramContext contexto(programa);
    common::ProgramContext::setCurrent(&contexto);
    if (mostrar)
        contexto.programa().LocalPath = QStringLiteral(VENNICK_INSTALACION);
    Conectado sesion;
    contexto.setSession(&sesion);
    data::OConexionBasedatos conexion;
    conexion.setAccess(true);
    conexion.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
    conexion.BaseDatos_NombreBaseDatos = fichero;
    contexto.Miconexion = &conexion;
    shell::OLogin login(&conexion);
    data::XelCIA4 almacen;
    shell::Form1 principal(contexto, login, almacen);
    principal.setMiconexion(&conexion);
    std::unique_ptr<common::ScopedMessageRecorder> mensajes;
    if (!mostrar)
        mensajes = std::make_unique<common::ScopedMessageRecorder>();

    workspace::Empresas1 ventana(principal, contexto, conexion, nullptr, nullptr);
    if (mostrar) {
        ventana.ConectarDatos(QStringLiteral("empresas"), QStringLiteral(" order by nombre"));
        ventana.show();
        // The timer fires only once app.exec() runs below, so the click reaches a window already
        // on screen.
        if (args.contains(QStringLiteral("--oculto")))
            QTimer::singleShot(300, &ventana, [&ventana] { ventana.Vermodelos_Click(); });
        // --captura <file.png>: the whole screen once the window has settled.
        const qsizetype captura = args.indexOf(QStringLiteral("--captura"));
        // indexOf gives -1 when the option is missing; the second test makes sure that a file name
        // follows it.
        if (captura > 0 && captura + 1 < args.size()) {
            const QString destino = args.at(captura + 1);
            // 2500 ms falls well after the 300 ms click, so the picture includes its effect.
            // quit() then ends the event loop.
            QTimer::singleShot(2500, &app, [destino] {
                QGuiApplication::primaryScreen()->grabWindow(0).save(destino);
                QApplication::quit();
            });
        }
        return app.exec();
    }

    QElapsedTimer t;
    // Started after the window is built, so its construction is not part of the first figure.
    t.start();
    ventana.ConectarDatos(QStringLiteral("empresas"), QStringLiteral(" order by nombre"));
    const double conectar = ms(t);
    auto *celda = ventana.findChild<QLineEdit *>(QStringLiteral("filtro(nombre)"));
    // Each generated name starts with "E", so this filter still lists all the companies: the
    // widest result.
    celda->insert(QStringLiteral("E"));
    const double filtro = ms(t);
    const int filas = ventana.Empresas().recordCount();
    // Inserted in one go, so the cell reads "Empresa 12". That fits 12, 120 to 129 and 1200 to
    // 1299: 111 of the 10,000 companies.
    celda->insert(QStringLiteral("mpresa 12"));
    const double filtroEstrecho = ms(t);
    const int filasEstrecho = ventana.Empresas().recordCount();
    ventana.Empresas().moveNext();
    const double mover = ms(t);
    std::printf("ConectarDatos: %.1f ms\n", conectar);
    std::printf("filter keystroke listing all %d companies: %.1f ms\n", filas, filtro);
    std::printf("filter keystroke listing %d companies: %.1f ms\n", filasEstrecho, filtroEstrecho);
    std::printf("move to another company: %.2f ms\n", mover);
    // A message recorded during the run makes the program end with 1, as the times would then not
    // be those of a normal run.
    return mensajes->count() == 0 ? 0 : 1;
}
