// The run of the statements entry on the fixture company (company database
// on the engine under test, report database on SQLite): the report database
// replaced by its installed copy before anything else, the refusals of the
// entered years after they were saved, the stress test off, the progress on
// the window, the chart step and the viewer, a second run refused, a failed
// copy, a run-time error, and the windowless run with its final save.
#include "common/memoryreportvariables.h"
#include "common/programcontext.h"
#include "common/randomsource.h"
#include "common/uniformsource.h"
#include "data/recordset.h"
#include "data/reposicionlocal.h"
#include "strategic/engine/cdatos.h"
#include "strategic/engine/runguard.h"
#include "strategic/engine/tests/support/empresafixture.h"
#include "strategic/engine/tests/support/variablesinstaladas.h"
#include "strategic/ui/contenidogrid.h"
#include "strategic/ui/entradaestados.h"
#include "strategic/ui/pantallacalculo.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <optional>

using namespace estrategiatest;
using strategic::CDatos;
using strategic::EntradaEstados;
namespace columna = strategic::columna;

namespace {

const QString kEuro = QStringLiteral("€");
const QString kYaEnCurso = QStringLiteral("Ya hay un cálculo en curso. Espere a que termine.");

// The progress window as the run writes it.
class PantallaGrabada final : public strategic::PantallaCalculo
{
public:
    QStringList llamadas;
    bool visible = false;
    int max = 0;
    int val = 0;
    std::function<void()> alProcesar;

    void mostrar() override
    {
        visible = true;
        llamadas << QStringLiteral("mostrar");
    }
    void ocultar() override
    {
        visible = false;
        llamadas << QStringLiteral("ocultar");
    }
    void setTextoSuperior(const QString &t) override { llamadas << QStringLiteral("superior ") + t; }
    void setTextoInferior(const QString &t) override { llamadas << QStringLiteral("inferior ") + t; }
    void setMaximo(int m) override
    {
        max = m;
        llamadas << QStringLiteral("maximo %1").arg(m);
    }
    void setValor(int v) override { val = v; }
    int maximo() const override { return max; }
    int valor() const override { return val; }
    void processEvents() override
    {
        if (alProcesar)
            alProcesar();
    }
};

// The chart step: when it ran, on which object, and its answer.
class PasoGrabado final : public strategic::PasoGraficos
{
public:
    bool respuesta = true;
    int veces = 0;
    CDatos *datos = nullptr;
    bool dibujar(CDatos &d) override
    {
        ++veces;
        datos = &d;
        return respuesta;
    }
};

// The four lines of the small layout: two balance lines, the turnover and
// one line outside every check.
const QStringList &codigosRejilla()
{
    static const QStringList c { QStringLiteral("naaii"), QStringLiteral("npa1i1"), QStringLiteral("pyg1"),
                                 QStringLiteral("pyg2") };
    return c;
}

bool crearRejilla(const QSqlDatabase &db, QString *why)
{
    if (!ejecutar(
            db,
            QStringLiteral("CREATE TABLE karn_definiciongriddatos (nombregrid VARCHAR(50), columnascontrol "
                           "INTEGER, columnasdatos INTEGER, formatstring VARCHAR(255), anchoscolumnas "
                           "VARCHAR(255))"),
            {}, why)
        || !ejecutar(db, QStringLiteral("INSERT INTO karn_definiciongriddatos VALUES (?, ?, ?, ?, ?)"),
                     { QStringLiteral("Karn_GridDatos"), 7, 7,
                       QStringLiteral("<Concepto|^|>N-1|>N|>N+1|>N+2|>N+3"),
                       QStringLiteral("3000@300@1500@1500@1500@1500@1500") },
                     why)
        || !ejecutar(
            db,
            QStringLiteral("CREATE TABLE karn_griddatos (id INTEGER, posicion INTEGER, nombre "
                           "VARCHAR(100), campo VARCHAR(50), formula VARCHAR(255), paso INTEGER, tipodps "
                           "INTEGER, mostrarcero INTEGER, editable INTEGER, nivel INTEGER, dps INTEGER, "
                           "subtotal INTEGER)"),
            {}, why))
        return false;
    int id = 1;
    for (const QString &codigo : codigosRejilla()) {
        if (!ejecutar(
                db,
                QStringLiteral("INSERT INTO karn_griddatos VALUES (?, ?, ?, ?, NULL, 0, 0, 0, -1, 2, 0, -1)"),
                QVariantList { id, id, QString(QStringLiteral("Línea ") + codigo), codigo }, why))
            return false;
        ++id;
    }
    return true;
}

// The grid row of a line code.
int filaDe(const strategic::ContenidoGrid &g, const QString &codigo)
{
    for (int f = 1; f < g.rowCount(); ++f) {
        if (g.text(f, columna::Campo).compare(codigo, Qt::CaseInsensitive) == 0)
            return f;
    }
    return -1;
}

// The entered years of a case: the balance and turnover lines of N-1 and N.
struct Anos
{
    double activo[2];
    double pasivo[2];
    double ventas[2];
};

// The fixture company with a statements entry over it, the report database
// with the small layout and a stale run, and its installed copy.
struct Entrada
{
    Modelo modelo;
    Mundo mundo;
    common::MemoryReportVariables store { common::ProgramId::Halvex };
    std::unique_ptr<EntradaEstados> entrada;
    PantallaGrabada pantalla;
    QString copiaInstalada;

    Entrada()
    {
        modelo.anoNmenos1 = 2007;
        modelo.experimentos = 5;
    }

    bool preparar(QString *why, bool *sinServidor, const std::optional<Anos> &anos = std::nullopt)
    {
        if (anos)
            modelo.filaNmenos1 = modelo.filaN = false;
        if (!mundo.prepararConModelo(modelo, why, sinServidor))
            return false;
        const QSqlDatabase empresa = mundo.dbEmpresa();
        if (anos) {
            for (int i = 0; i < 2; ++i) {
                if (!insertar(
                        empresa, QStringLiteral("contablebpgc"),
                        { { QStringLiteral("idcontablebpgc"), i == 0 ? modelo.claveNmenos1 : modelo.claveN },
                          { QStringLiteral("idempresa"), modelo.idempresa },
                          { QStringLiteral("idano"), modelo.idano },
                          { QStringLiteral("ano"), modelo.anoNmenos1 + i },
                          { QStringLiteral("proyeccion"), 0 },
                          { QStringLiteral("naaii"), anos->activo[i] },
                          { QStringLiteral("npa1i1"), anos->pasivo[i] },
                          { QStringLiteral("pyg1"), anos->ventas[i] },
                          { QStringLiteral("pyg2"), 0.0 } },
                        why))
                    return false;
            }
        }
        if (!datatest::crearTablaEsquema(empresa, mundo.motor(), QStringLiteral("anomodelo"), why)
            || !insertar(empresa, QStringLiteral("anomodelo"),
                         { { QStringLiteral("idano"), modelo.idano },
                           { QStringLiteral("idempresa"), modelo.idempresa },
                           { QStringLiteral("fechainicio"), QDate(2000, 1, 1) } },
                         why))
            return false;

        // The installed copy: the empty run table and a marker "nuevo".
        const QSqlDatabase informes = mundo.dbInformes();
        if (!ejecutar(informes, QStringLiteral("CREATE TABLE marca (valor VARCHAR(20))"), {}, why)
            || !ejecutar(informes, QStringLiteral("INSERT INTO marca (valor) VALUES (?)"),
                         { QStringLiteral("nuevo") }, why))
            return false;
        QString nombre;
        QString fichero;
        mundo.informes().CadenaConexion(nombre, fichero);
        copiaInstalada = data::carpetaLocalesInstalada(mundo.carpetaInstalacion(), common::ProgramId::Halvex)
            + QStringLiteral("/v2008.xel");
        QDir().mkpath(QFileInfo(copiaInstalada).absolutePath());
        if (fichero.isEmpty() || !QFile::copy(fichero, copiaInstalada)) {
            *why = QStringLiteral("the installed copy could not be made from ") + fichero;
            return false;
        }
        // The working copy: the layout, a stale run row and the marker "viejo".
        if (!crearRejilla(informes, why)
            || !ejecutar(informes, QStringLiteral("UPDATE marca SET valor = ?"), { QStringLiteral("viejo") },
                         why)
            || !insertar(informes, QStringLiteral("contablebpgc"),
                         { { QStringLiteral("idcontablebpgc"), 1 },
                           { QStringLiteral("idexperimento"), 99 },
                           { QStringLiteral("ano"), 2009 } },
                         why))
            return false;
        if (!variablestest::cargarFilasInstaladas(store, why))
            return false;
        for (int slot = 0; slot < common::ReportVariableStore::Slots; ++slot) {
            for (const QString &codigo : codigosRejilla()) {
                if (!store.row(slot, u'@' + codigo + u'@'))
                    store.addRow(slot, u'@' + codigo + u'@', QStringLiteral("M"));
            }
        }

        common::RandomSource::resetForTests();
        entrada = std::make_unique<EntradaEstados>(EntradaEstados::Entradas {
            mundo.empresa(), mundo.informes(), mundo.mensajes(), common::fixedSeedSource(),
            common::ProgramContext::current().programa(), &store });
        entrada->IdanoModelo = modelo.idano;
        entrada->idempresa = modelo.idempresa;
        entrada->desde = modelo.fechaInicio();
        entrada->hasta = modelo.fechaInicio().addYears(5);
        if (!entrada->cargarRejilla()) {
            *why = QStringLiteral("layout: ") + mundo.mensajes().texts().join(u'|');
            return false;
        }
        entrada->Confirmar_Click();
        entrada->setPantallaCalculo(&pantalla);
        if (mundo.mensajes().count() != 0) {
            *why = QStringLiteral("loading the model: ") + mundo.mensajes().texts().join(u'|');
            return false;
        }
        return true;
    }

    strategic::ContenidoGrid &grid() { return entrada->grid(); }
    void poner(const QString &codigo, int columnaAno, double importe)
    {
        grid().setText(filaDe(grid(), codigo), columnaAno, strategic::textoImporte(importe, kEuro));
    }
    qint64 filasRun(const QString &donde = QString(), const QVariantList &valores = {})
    {
        return primerValor(mundo.dbInformes(), QStringLiteral("SELECT COUNT(*) FROM contablebpgc") + donde,
                           valores)
            .toLongLong();
    }
    // A stored amount of an entered year.
    double guardado(const QString &columna, int ano)
    {
        return primerValor(
                   mundo.dbEmpresa(),
                   QStringLiteral("SELECT %1 FROM contablebpgc WHERE idano = ? AND ano = ? AND "
                                  "(proyeccion = 0 OR proyeccion IS NULL) ORDER BY idcontablebpgc")
                       .arg(data::SqlDialect::forDatabase(mundo.dbEmpresa()).quoteIdentifier(columna)),
                   { modelo.idano, ano })
            .toDouble();
    }
    QVariant plan(const QString &columna)
    {
        return primerValor(
            mundo.dbEmpresa(),
            QStringLiteral("SELECT %1 FROM mobe_datos WHERE idano = ?")
                .arg(data::SqlDialect::forDatabase(mundo.dbEmpresa()).quoteIdentifier(columna)),
            { modelo.idano });
    }
};

#define ENTRADA(e, ...)                                                                                      \
    do {                                                                                                     \
        QString porque_;                                                                                     \
        bool sinServidor_ = false;                                                                           \
        if (!(e).preparar(&porque_, &sinServidor_ __VA_OPT__(, ) __VA_ARGS__)) {                             \
            if (sinServidor_ && !testsupport::runningInCi())                                                 \
                QSKIP(qPrintable(porque_));                                                                  \
            QFAIL(qPrintable(porque_));                                                                      \
        }                                                                                                    \
    } while (false)

QList<bool> enCurso(const QSignalSpy &spy)
{
    QList<bool> l;
    for (const QList<QVariant> &s : spy)
        l << s.at(0).toBool();
    return l;
}

} // namespace

Q_DECLARE_METATYPE(Anos)

class TstEntradaEstados : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The windowless run end to end: the installed copy in place of the
    // stale file, every experiment stored, the grid showing the most
    // probable case, the report variables written, the object handed back;
    // closing saves the entered years once more.
    void corridaSinVentana()
    {
        Entrada e;
        ENTRADA(e);
        e.entrada->setPantallaCalculo(nullptr);
        data::Recordset marca;
        QVERIFY(
            marca.open(e.mundo.informes().ConexionPersistente(), QStringLiteral("SELECT valor FROM marca")));
        QCOMPARE(marca.value(u"valor").toString(), QStringLiteral("viejo"));
        QSignalSpy curso(e.entrada.get(), &EntradaEstados::calculoEnCurso);

        CDatos *datos = nullptr;
        QVERIFY2(e.entrada->Calcular(false, &datos), qPrintable(e.mundo.mensajes().texts().join(u'|')));
        QCOMPARE(e.mundo.mensajes().count(), 0);
        QCOMPARE(datos, &e.entrada->Tdatos());
        QCOMPARE(enCurso(curso), (QList<bool> { true, false }));

        // A recordset opened before the run reads the new file.
        QVERIFY(marca.requery());
        QCOMPARE(marca.value(u"valor").toString(), QStringLiteral("nuevo"));
        QCOMPARE(e.filasRun(QStringLiteral(" WHERE idexperimento = 99")), 0);
        const int n = e.modelo.experimentos;
        QCOMPARE(e.filasRun(), 3 * (n + 2));
        QCOMPARE(int(datos->Politicas_Estrategicas.NumeroExperimentos), n);

        // The grid shows the stored most probable case.
        QVERIFY(!e.entrada->proyeccionesOcultas());
        QVERIFY(e.entrada->verEscenariosHabilitado());
        const int fila = filaDe(e.grid(), QStringLiteral("pyg1"));
        for (int k = 0; k < 3; ++k) {
            const double ventas
                = primerValor(e.mundo.dbInformes(),
                              QStringLiteral("SELECT pyg1 FROM contablebpgc WHERE idexperimento "
                                             "= 0 AND ano = ?"),
                              { 2009 + k })
                      .toDouble();
            QVERIFY(ventas != 0.0);
            QCOMPARE(e.grid().text(fila, columna::AnoN1 + k), strategic::textoImporte(ventas, kEuro));
        }
        // The report variables of the grid's lines: N-1 in the first table, N+1 in the third.
        for (const auto &[slot, col] :
             { std::pair { 0, columna::AnoN_1 }, std::pair { 2, columna::AnoN1 } }) {
            const auto v = e.store.row(slot, QStringLiteral("@pyg1@"));
            QVERIFY(v);
            QCOMPARE(strategic::textoImporte(v->valor.toDouble(), kEuro), e.grid().text(fila, col));
        }

        // Closing saves the entered years once more.
        e.poner(QStringLiteral("pyg2"), columna::AnoN_1, 55.0);
        e.entrada->cerrar();
        QCOMPARE(e.guardado(QStringLiteral("pyg2"), 2007), 55.0);
    }

    // The stress test off: one random experiment between the two most
    // probable ones, a bar of 1, Experimentos stored as 1.
    void sinTestDeEstres()
    {
        Entrada e;
        e.modelo.testStress = false;
        ENTRADA(e);
        QVERIFY(!e.entrada->testStress());
        QVERIFY2(e.entrada->Calcular(false, nullptr), qPrintable(e.mundo.mensajes().texts().join(u'|')));
        QCOMPARE(e.pantalla.max, 1);
        QCOMPARE(e.pantalla.val, 1);
        QCOMPARE(e.plan(QStringLiteral("experimentos")).toInt(), 1);
        QCOMPARE(int(e.entrada->Tdatos().Politicas_Estrategicas.NumeroExperimentos), 1);
        QCOMPARE(e.filasRun(), 9);
        QCOMPARE(e.filasRun(QStringLiteral(" WHERE idexperimento = 1 AND masprobable = 0")), 3);
        for (int exp : { 0, 2 })
            QCOMPARE(e.filasRun(QStringLiteral(" WHERE idexperimento = ? AND masprobable <> 0"), { exp }), 3);
    }

    // The progress of a windowed run in order, and the window hidden at the end.
    void progresoEnLaVentana()
    {
        Entrada e;
        ENTRADA(e);
        QVERIFY(e.entrada->Calcular(false, nullptr));
        const QStringList &l = e.pantalla.llamadas;
        const auto en = [&](const QString &s) {
            return l.indexOf(s);
        };
        const qsizetype mostrar = en(QStringLiteral("mostrar"));
        const qsizetype preparando = en(QStringLiteral("inferior Cargando Datos"));
        const qsizetype maximo = en(QStringLiteral("maximo 5"));
        const qsizetype estres = en(QStringLiteral("superior Calculando Test de Stress"));
        const qsizetype mostrando = en(QStringLiteral("inferior Mostrando Datos"));
        const qsizetype estadisticos = en(QStringLiteral("inferior Calculando Estadísticos"));
        const qsizetype proyecciones = en(QStringLiteral("inferior Calculando Proyecciones"));
        QVERIFY2(0 <= mostrar && mostrar < preparando && preparando < maximo && maximo < estres
                     && estres < mostrando && mostrando < estadisticos && estadisticos < proyecciones,
                 qPrintable(l.join(u'|')));
        QVERIFY(l.mid(estres).filter(QStringLiteral("inferior Tiempo estimado: ")).size() >= 1);
        QVERIFY(l.contains(QStringLiteral("inferior Calculando Variables Vorenta del año: 1")));
        QCOMPARE(l.last(), QStringLiteral("ocultar"));
        QCOMPARE(e.pantalla.val, 5);
        QVERIFY(!e.pantalla.visible);
    }

    // The refusals of the entered years: their message, False, the window
    // hidden, the run table empty, the two years and the settings already saved.
    void rechazos_data()
    {
        QTest::addColumn<Anos>("anos");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("N-1 off by a cent")
            << Anos { { 1000.00, 1000.00 }, { 999.99, 1000.00 }, { 500.0, 500.0 } }
            << QStringLiteral(
                   "No está cuadrado el balance del año N-1 (2007). Debe comprobar los datos. No se "
                   "pueden calcular las proyecciones");
        QTest::newRow("N off by a cent")
            << Anos { { 1000.00, 1000.00 }, { 1000.00, 999.99 }, { 500.0, 500.0 } }
            << QStringLiteral("No está cuadrado el balance del año N (2008). Debe comprobar los datos");
        QTest::newRow("all zero") << Anos { { 0.0, 0.0 }, { 0.0, 0.0 }, { 500.0, 500.0 } }
                                  << QStringLiteral("No se han introducido datos en el balance, no se puede "
                                                    "realizar ningún cálculo");
        QTest::newRow("no turnover in N-1")
            << Anos { { 1000.00, 1000.00 }, { 1000.00, 1000.00 }, { 0.0, 500.0 } }
            << QStringLiteral(
                   "No se ha introducido el importe neto de la cifra de negocios, no se puede realizar "
                   "ningún cálculo");
    }
    void rechazos()
    {
        QFETCH(Anos, anos);
        QFETCH(QString, mensaje);
        Entrada e;
        ENTRADA(e, anos);
        e.poner(QStringLiteral("pyg2"), columna::AnoN_1, 123.45);
        e.poner(QStringLiteral("pyg2"), columna::AnoN, 678.90);
        e.entrada->setExperimentos(40);
        PasoGrabado paso;
        e.entrada->setPasoGraficos(&paso);
        CDatos *datos = nullptr;
        QVERIFY(!e.entrada->Calcular(true, &datos));
        QCOMPARE(datos, nullptr);
        QCOMPARE(e.mundo.mensajes().texts(), QStringList { mensaje });
        QCOMPARE(e.mundo.mensajes().last().icon, common::MessageIcon::Exclamation);
        QVERIFY(!e.pantalla.visible);
        QCOMPARE(e.filasRun(), 0);
        QCOMPARE(paso.veces, 0);
        QVERIFY(e.entrada->proyeccionesOcultas());
        QVERIFY(!e.entrada->verEscenariosHabilitado());
        QCOMPARE(e.guardado(QStringLiteral("pyg2"), 2007), 123.45);
        QCOMPARE(e.guardado(QStringLiteral("pyg2"), 2008), 678.90);
        QCOMPARE(e.plan(QStringLiteral("experimentos")).toInt(), 40);
    }

    // The chart step after the report variables, on the window's object;
    // the viewer only with VerGraficos; a failed chart step fails the run.
    void pasoGraficosYVisor_data()
    {
        QTest::addColumn<bool>("verGraficos");
        QTest::addColumn<bool>("pasoCorrecto");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<int>("visor");
        QTest::newRow("with the viewer") << true << true << true << 1;
        QTest::newRow("without the viewer") << false << true << true << 0;
        QTest::newRow("charts failed") << true << false << false << 0;
    }
    void pasoGraficosYVisor()
    {
        QFETCH(bool, verGraficos);
        QFETCH(bool, pasoCorrecto);
        QFETCH(bool, resultado);
        QFETCH(int, visor);
        Entrada e;
        ENTRADA(e);
        PasoGrabado paso;
        paso.respuesta = pasoCorrecto;
        e.entrada->setPasoGraficos(&paso);
        int vistas = 0;
        e.entrada->setMostrarVisor([&] { ++vistas; });
        QCOMPARE(e.entrada->Calcular(verGraficos, nullptr), resultado);
        QCOMPARE(paso.veces, 1);
        QCOMPARE(paso.datos, &e.entrada->Tdatos());
        QCOMPARE(vistas, visor);
        // The projections are shown once the experiments are stored.
        QVERIFY(e.entrada->verEscenariosHabilitado());
        QVERIFY(!e.pantalla.visible);
    }

    // A second run while one is going is refused with the guard's message;
    // the first goes through.
    void segundaCorridaRechazada()
    {
        Entrada e;
        ENTRADA(e);
        QSignalSpy curso(e.entrada.get(), &EntradaEstados::calculoEnCurso);
        std::optional<bool> segunda;
        e.pantalla.alProcesar = [&] {
            if (!segunda)
                segunda = e.entrada->Calcular(false, nullptr);
        };
        QVERIFY(e.entrada->Calcular(false, nullptr));
        QVERIFY(segunda.has_value());
        QVERIFY(!*segunda);
        QCOMPARE(e.mundo.mensajes().texts(), QStringList { kYaEnCurso });
        QCOMPARE(enCurso(curso), (QList<bool> { true, false }));
        QCOMPARE(e.filasRun(), 3 * (e.modelo.experimentos + 2));
    }

    // A copy that cannot be made stops the run before anything is saved.
    void copiaFallida()
    {
        Entrada e;
        ENTRADA(e);
        QVERIFY(QFile::remove(e.copiaInstalada));
        e.poner(QStringLiteral("pyg2"), columna::AnoN_1, 77.0);
        const double antes = e.guardado(QStringLiteral("pyg2"), 2007);
        QVERIFY(!e.entrada->Calcular(false, nullptr));
        QCOMPARE(e.mundo.mensajes().count(), 1);
        QVERIFY2(e.mundo.mensajes().texts().at(0).startsWith(
                     QStringLiteral("No se ha podido reponer la base de datos de informes: ")),
                 qPrintable(e.mundo.mensajes().texts().at(0)));
        QVERIFY(e.mundo.mensajes().texts().at(0).contains(e.copiaInstalada));
        QCOMPARE(e.filasRun(QStringLiteral(" WHERE idexperimento = 99")), 1);
        QCOMPARE(e.guardado(QStringLiteral("pyg2"), 2007), antes);
        QVERIFY(!e.pantalla.visible);
    }

    // A run-time error (an installed copy without the run table) gives
    // False with "Error en Calcular: " and hides the window.
    void errorEnLaCorrida()
    {
        Entrada e;
        ENTRADA(e);
        {
            QSqlDatabase db
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst-copia"));
            db.setDatabaseName(e.copiaInstalada);
            QVERIFY(db.open());
            QVERIFY(ejecutar(db, QStringLiteral("DROP TABLE contablebpgc")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tst-copia"));
        QSignalSpy curso(e.entrada.get(), &EntradaEstados::calculoEnCurso);
        CDatos *datos = nullptr;
        QVERIFY(!e.entrada->Calcular(false, &datos));
        QCOMPARE(datos, nullptr);
        QCOMPARE(e.mundo.mensajes().texts(),
                 QStringList {
                     QStringLiteral("Error en Calcular: No se ha podido vaciar la tabla de proyecciones.") });
        QCOMPARE(e.mundo.mensajes().last().icon, common::MessageIcon::Critical);
        QVERIFY(!e.pantalla.visible);
        QCOMPARE(e.pantalla.llamadas.last(), QStringLiteral("ocultar"));
        QCOMPARE(enCurso(curso), (QList<bool> { true, false }));
        // The guard went: a later run may start.
        QVERIFY(!strategic::RunGuard::held());
    }
};

VENNICK_TEST_MAIN(TstEntradaEstados)
#include "tst_entradaestados.moc"
