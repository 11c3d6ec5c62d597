// Times the company rules on an SQLite program database on disk with 10,000
// companies of three models each (and a row per model in each table of
// quintara's cascade): the company list opened with the first company's
// models, a filter keystroke, a move to another company, one deletion
// cascade, and an import of 1,000 companies, 3,000 models and 15,000 yearly
// rows.
// Usage: bench_empresas [esquema_sqlite.sql] [folder on disk]
#include "common/cvariablesentorno.h"
#include "common/programcontext.h"
#include "common/tests/support/carpetabenchmark.h"
#include "data/oconexionbasedatos.h"
#include "data/recordset.h"
#include "workspace/datospendientes.h"
#include "workspace/empresasdatos.h"
#include "workspace/modelosdatos.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Together these make 30,000 models and, with the eight tables of tablasCascada, 240,000 cascade
// rows. llenar spaces the model keys by a literal 3, so more than three models per company would
// make keys of neighbouring companies collide.
constexpr int kEmpresas = 10000;
constexpr int kModelosPorEmpresa = 3;

// llenar fills these tables by column position: the first three columns must be the row key, the
// company and the model, and the remaining ones must accept NULL.
const QStringList &tablasCascada()
{
    static const QStringList t {
        QStringLiteral("contablebalance"),   QStringLiteral("contablepyg"),
        QStringLiteral("mod201p4"),          QStringLiteral("mod201p5"),
        QStringLiteral("dinamico"),          QStringLiteral("graficos"),
        QStringLiteral("graficosevolucion"), QStringLiteral("estructuradecostesvariables")
    };
    return t;
}

// Returns false in every case, so that a caller can report and leave in one `return fallo(...)`.
bool fallo(const QString &que, const QSqlQuery &q)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(que), qPrintable(q.lastError().text()));
    return false;
}

// Runs the script one statement at a time and stops at the first that fails; statements already
// run are not undone here.
bool ejecutarScript(const QSqlDatabase &db, const QString &fichero)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(fichero));
        return false;
    }
    // Only a semicolon at the end of a line or of the file ends a statement. One in the middle of
    // a line does not split, but one closing a line inside a quoted text or a trigger body would.
    static const QRegularExpression fin(QStringLiteral(";\\s*(\\n|$)"));
    for (const QString &sentencia : QString::fromUtf8(f.readAll()).split(fin)) {
        QSqlQuery q(db);
        // The split leaves a blank piece after the last semicolon, which is no statement to run.
        if (!sentencia.trimmed().isEmpty() && !q.exec(sentencia))
            return fallo(sentencia.left(60), q);
    }
    return true;
}

// Builds the name from the last two digits, the units first: 1234 takes "Be" for the 4 and "ñu"
// for the 3, giving "Beñu 1234 SL". Every tenth company starts with "Ma", the text of the filter
// timing, and the number keeps the names distinct.
QString nombreEmpresa(int i)
{
    static const QStringList silabas { QStringLiteral("Ma"), QStringLiteral("Lo"), QStringLiteral("Ta"),
                                       QStringLiteral("Ñu"), QStringLiteral("Be"), QStringLiteral("Ri"),
                                       QStringLiteral("Co"), QStringLiteral("Sa"), QStringLiteral("Ál"),
                                       QStringLiteral("De") };
    return silabas.at(i % 10) + silabas.at((i / 10) % 10).toLower() + QStringLiteral(" %1 SL").arg(i);
}

// The program data: companies 1..n, models 100000 + 3i + k, one row of each
// cascade table per model.
bool llenar(const QSqlDatabase &db)
{
    // The copy is a handle on the same connection; it is needed because transaction() and commit()
    // cannot be called on the const parameter. One transaction around all the inserts spares
    // SQLite a commit to disk per row.
    QSqlDatabase d = db;
    if (!d.transaction())
        return false;
    QSqlQuery empresa(db);
    QSqlQuery modelo(db);
    empresa.prepare(QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif) VALUES (?, ?, ?)"));
    modelo.prepare(QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, trimestre) "
                                  "VALUES (?, ?, 2, ?, ?)"));
    QList<QSqlQuery> filas;
    for (const QString &tabla : tablasCascada()) {
        QSqlQuery q(db);
        // Three placeholders, then one NULL for each further column: a table of ten columns gets
        // seven. The column count comes from the database, so the schema has to be loaded before
        // this runs.
        q.prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?%2)")
                      .arg(tabla, QString(QStringLiteral(", NULL")).repeated(db.record(tabla).count() - 3)));
        filas << q;
    }
    // One counter serves all the cascade tables. It is raised before use, so the keys run from
    // 1000001 to 1240000, clear of the model keys, which end at 130002.
    qint64 clave = 1000000;
    for (int i = 1; i <= kEmpresas; ++i) {
        empresa.addBindValue(qint64(i));
        empresa.addBindValue(nombreEmpresa(i));
        empresa.addBindValue(QStringLiteral("B%1").arg(i));
        if (!empresa.exec())
            return fallo(QStringLiteral("empresas"), empresa);
        for (int k = 0; k < kModelosPorEmpresa; ++k) {
            // Company 1 gets 100003 to 100005 and company 2 starts at 100006, so the ranges touch
            // without overlapping.
            const qint64 idano = 100000 + qint64(i) * 3 + k;
            modelo.addBindValue(idano);
            modelo.addBindValue(qint64(i));
            // The three models are dated 1 January of 2022, 2023 and 2024, each with period code
            // 5, the full year.
            modelo.addBindValue(QDate(2022 + k, 1, 1));
            modelo.addBindValue(5);
            if (!modelo.exec())
                return fallo(QStringLiteral("anomodelo"), modelo);
            for (QSqlQuery &q : filas) {
                // The values are bound in the order of the placeholders: key, company, model.
                // addBindValue starts again at the first one after each exec, which lets the
                // prepared queries be reused.
                q.addBindValue(++clave);
                q.addBindValue(qint64(i));
                q.addBindValue(idano);
                if (!q.exec())
                    return fallo(QStringLiteral("cascada"), q);
            }
        }
    }
    return d.commit();
}

// The interface file: 1,000 new companies, 3,000 models, 15,000 yearly rows.
bool crearInterfaz(const QString &esquema, const QString &fichero)
{
    const QString nombre = QStringLiteral("interfaz");
    bool ok = false;
    {
        QSqlDatabase f = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        f.setDatabaseName(fichero);
        // The schema has to exist before the inserts are prepared, and a failure at any step
        // leaves `ok` false, so the loops below are skipped.
        ok = f.open() && ejecutarScript(f, esquema) && f.transaction();
        QSqlQuery empresa(f);
        QSqlQuery modelo(f);
        QSqlQuery anual(f);
        empresa.prepare(QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif) VALUES (?, ?, ?)"));
        modelo.prepare(QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, trimestre, "
                                      "g, t) VALUES (?, ?, 2, ?, 5, 5, 30)"));
        anual.prepare(
            QStringLiteral("INSERT INTO modelo (idmodelo, idanomodelo, idempresa) VALUES (?, ?, ?)"));
        // One sequence runs through companies, models and yearly rows. Each company uses 19 keys,
        // one for itself and six for each of its three models, all of them above the program
        // database's own keys and its counter.
        qint64 clave = 5000000000;
        // `ok` is tested by all three loops, so the first failed insert ends them and the commit
        // is skipped.
        for (int i = 0; ok && i < 1000; ++i) {
            const qint64 idempresa = ++clave;
            empresa.addBindValue(idempresa);
            empresa.addBindValue(QStringLiteral("Importada %1 SA").arg(i));
            // The tax codes run from "I0" to "I999" and match none of the "B..." codes that llenar
            // writes, so these companies are new by NIF as well as by key.
            empresa.addBindValue(QStringLiteral("I%1").arg(i));
            ok = empresa.exec();
            for (int k = 0; ok && k < 3; ++k) {
                const qint64 idano = ++clave;
                modelo.addBindValue(idano);
                modelo.addBindValue(idempresa);
                modelo.addBindValue(QDate(2020 + k, 1, 1));
                ok = modelo.exec();
                for (int a = 0; ok && a < 5; ++a) {
                    anual.addBindValue(++clave);
                    anual.addBindValue(idano);
                    anual.addBindValue(idempresa);
                    ok = anual.exec();
                }
            }
        }
        ok = ok && f.commit();
        f.close();
    }
    QSqlDatabase::removeDatabase(nombre);
    return ok;
}

// The company's models as the workspace lists them.
bool abrirModelos(data::Recordset &modelos, const QSqlDatabase &db, qint64 idempresa)
{
    workspace::ConsultaSql consulta = workspace::consultaModelos(idempresa, 0);
    // Until the model list's query is there, the same list read directly.
    if (consulta.sql.isEmpty())
        consulta
            = { QStringLiteral("SELECT * FROM anomodelo WHERE idempresa = ? ORDER BY ano DESC, trimestre"),
                { idempresa } };
    return modelos.open(db, consulta.sql, consulta.valores);
}

bool abrirLista(data::Recordset &lista, data::Recordset &modelos, const QSqlDatabase &db,
                const QList<QPair<QString, QString>> &filtros)
{
    QString error;
    const auto consulta = workspace::consultaEmpresas(db, filtros, &error);
    // The steps depend on each other and stop at the first failure: the query is built, opened,
    // and only then sorted.
    if (!consulta || !lista.open(db, consulta->sql, consulta->valores)
        || !lista.setSort(QStringLiteral("nombre"))) {
        std::fprintf(stderr, "company list: %s %s\n", qPrintable(error), qPrintable(lista.lastErrorText()));
        return false;
    }
    // Comes after the sort, so the models read are those of the first company by name and not of
    // the first row the query returned.
    lista.moveFirst();
    return abrirModelos(modelos, db, lista.value(u"idempresa").toLongLong());
}

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1.0e6;
}

} // namespace

// Builds the database, then times opening, filtering, moving, deleting and importing in that order
// on one connection. Later steps work on what earlier ones left: the move starts from the filtered
// list, and the import runs on a database without company 5000.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString esquema = args.size() > 1 ? args.at(1) : QStringLiteral(VENNICK_ESQUEMA_SQLITE);
    const auto carpeta = testsupport::carpetaBenchmark(args.size() > 2 ? args.at(2) : QString());
    if (!carpeta->isValid())
        return 1;
    common::ProgramContext contexto(common::ProgramId::Quintara);
    common::ProgramContext::setCurrent(&contexto);

    const QString fichero = carpeta->filePath(QStringLiteral("quintara.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crear"));
        db.setDatabaseName(fichero);
        if (!db.open() || !ejecutarScript(db, esquema) || !llenar(db))
            return 1;
        QSqlQuery contador(db);
        // Starts the key counter at 2147483647, above every key that llenar has written.
        contador.exec(QStringLiteral("INSERT INTO contadorclaves (id, ultimaclave) VALUES (1, 2147483647)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("crear"));

    data::OConexionBasedatos conexion;
    conexion.setAccess(true);
    conexion.Basedatos_Subdirectorio = QStringLiteral("PATH ABSOLUTO");
    conexion.BaseDatos_NombreBaseDatos = fichero;
    const QSqlDatabase db = conexion.ConexionPersistente();
    if (!db.isOpen()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(fichero));
        return 1;
    }

    data::Recordset lista;
    data::Recordset modelos;
    QElapsedTimer t;
    t.start();
    if (!abrirLista(lista, modelos, db, {}))
        return 1;
    // Covers the list, its sort and the first company's models; the count is read after the clock,
    // so it adds nothing to the figure.
    const double abrir = ms(t);
    const int filas = lista.recordCount();

    // start() also restarts a running timer. The same two recordsets are opened again, so the
    // figure includes replacing their earlier contents.
    t.start();
    if (!abrirLista(lista, modelos, db, { { QStringLiteral("nombre"), QStringLiteral("Ma") } }))
        return 1;
    const double filtro = ms(t);
    const int filtradas = lista.recordCount();

    t.start();
    // Steps to the second company of the filtered list; the timing is the step plus the reading of
    // its three models.
    lista.moveNext();
    if (!abrirModelos(modelos, db, lista.value(u"idempresa").toLongLong()))
        return 1;
    const double mover = ms(t);

    QString error;
    t.start();
    // Company 5000 has models 115000 to 115002 and 24 cascade rows, three in each of the eight
    // tables.
    if (!workspace::EliminarDatosEmpresa(common::ProgramId::Quintara, conexion, 5000, &error)) {
        std::fprintf(stderr, "deletion: %s\n", qPrintable(error));
        return 1;
    }
    const double borrar = ms(t);

    // The folder must exist before SQLite can create a file in it. Building the interface file
    // happens outside the timing of the import.
    QDir().mkpath(carpeta->filePath(QStringLiteral("datos")));
    if (!crearInterfaz(esquema, carpeta->filePath(QStringLiteral("datos/quintara2009int"))))
        return 1;
    common::CVariablesEntorno ajustes;
    ajustes.FicheroINI = carpeta->filePath(QStringLiteral("Quintara2009.ini"));
    // The path setting names the benchmark folder, under which datos/quintara2009int has just been
    // written.
    ajustes.GuardarClave(QStringLiteral("config"), QStringLiteral("path"), carpeta->path());
    ajustes.GuardarClave(QStringLiteral("config"), QStringLiteral("capturardatos"), QStringLiteral("1"));
    t.start();
    if (!workspace::ImportarDatosPendientes(ajustes, conexion, &error)) {
        std::fprintf(stderr, "import: %s\n", qPrintable(error));
        return 1;
    }
    const double importar = ms(t);

    // The targets are printed for comparison only; a slower run still ends with 0.
    std::printf("company list open with the first models (%d companies): %.1f ms (target 300)\n", filas,
                abrir);
    std::printf("filter keystroke \"Ma\" (%d companies): %.1f ms (target 100)\n", filtradas, filtro);
    std::printf("move to another company, its models re-read: %.2f ms (target 20)\n", mover);
    std::printf("quintara deletion cascade: %.2f ms (target 50)\n", borrar);
    std::printf("import of 1,000 companies, 3,000 models, 15,000 yearly rows: %.1f ms (target 2000)\n",
                importar);
    conexion.ConexionPersistenteCerrar();
    // `contexto` lives on this function's stack, so the global pointer to it is cleared before it
    // goes.
    common::ProgramContext::setCurrent(nullptr);
    return 0;
}
