// The run of the statements entry on the fixture company (company database
// on the engine under test, report database on SQLite): the report database
// replaced by its installed copy before anything else, the refusals of the
// entered years after they were saved, the stress test off, the progress on
// the window, the chart step and the viewer, a second run refused, a failed
// copy, a run-time error, the windowless run with its final save, and a
// save that fails before a run or at closing.
#include "common/findings.h"
#include "data/recordset.h"
#include "strategic/engine/runguard.h"
#include "strategic/ui/tests/support/averia.h"
#include "strategic/ui/tests/support/entradafixture.h"

#include <QSignalSpy>
#include <QtTest>

using strategic::CDatos;
using strategic::EntradaEstados;
using namespace entradatest;
using averiatest::Averia;
using averiatest::Fallo;

namespace {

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

// What depends on the save: the run, or closing with the user's answer to
// the question (Sí retries, No closes without saving, Cancelar stays).
enum class Accion { Calcular, CerrarCancelar, CerrarSinGuardar, CerrarReintentando };

const QString kNoGuardado = QStringLiteral("No se han podido guardar los datos: ");

QList<bool> enCurso(const QSignalSpy &spy)
{
    QList<bool> l;
    for (const QList<QVariant> &s : spy)
        l << s.at(0).toBool();
    return l;
}

} // namespace

Q_DECLARE_METATYPE(Accion)

class TstEntradaEstadosCalculo : public QObject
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
        QVERIFY(e.entrada->cerrar());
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
    // A year whose profit-and-loss result is not the balance sheet's "VII.
    // Resultado del ejercicio" goes to the data-check list with the year and
    // both figures; the run goes on with the figures as typed.
    void resultadoQueNoCoincide_data()
    {
        QTest::addColumn<Anos>("anos");
        QTest::addColumn<double>("balanceNmenos1");
        QTest::addColumn<double>("balanceN");
        QTest::addColumn<QStringList>("hallazgos");
        QTest::newRow("both years tie") << Anos { { 1000.0, 1000.0 }, { 500.0, 400.0 }, { 500.0, 600.0 } }
                                        << 500.0 << 600.0 << QStringList {};
        QTest::newRow("N differs") << Anos { { 1000.0, 1000.0 }, { 500.0, 700.0 }, { 500.0, 600.0 } } << 500.0
                                   << 300.0
                                   << QStringList { QStringLiteral(
                                          "Año N (2008): cuenta de pérdidas y ganancias 600,00 €, balance "
                                          "300,00 €.") };
        QTest::newRow("N-1 a cent off") << Anos { { 1000.0, 1000.0 }, { 500.01, 400.0 }, { 500.0, 600.0 } }
                                        << 499.99 << 600.0
                                        << QStringList { QStringLiteral(
                                               "Año N-1 (2007): cuenta de pérdidas y ganancias 500,00 €, "
                                               "balance 499,99 €.") };
    }
    void resultadoQueNoCoincide()
    {
        QFETCH(Anos, anos);
        QFETCH(double, balanceNmenos1);
        QFETCH(double, balanceN);
        QFETCH(QStringList, hallazgos);
        Entrada e;
        ENTRADA(e, anos);
        // The small layout has no equity line: the result goes in as stored.
        for (const auto &[clave, importe] :
             { std::pair { e.modelo.claveNmenos1, balanceNmenos1 }, std::pair { e.modelo.claveN, balanceN } }) {
            QString why;
            QVERIFY2(ejecutar(e.mundo.dbEmpresa(),
                              QStringLiteral("UPDATE contablebpgc SET npa1vii = ? WHERE idcontablebpgc = ?"),
                              { importe, clave }, &why),
                     qPrintable(why));
        }
        common::MemoryFindings lista;
        e.entrada->setHallazgos(&lista);
        QVERIFY2(e.entrada->Calcular(false, nullptr), qPrintable(e.mundo.mensajes().texts().join(u'|')));
        QCOMPARE(e.mundo.mensajes().count(), 0);
        QStringList textos;
        for (const auto &h : lista.findings()) {
            QCOMPARE(h.numero, 12);
            textos << h.texto;
        }
        QCOMPARE(textos, hallazgos);
    }

    void rechazos_data()
    {
        QTest::addColumn<Anos>("anos");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("N-1 off by a cent")
            << Anos { { 1000.00, 1000.00 }, { 999.99, 1000.00 }, { 500.0, 500.0 } }
            << QStringLiteral("No está cuadrado el balance del año N-1 (2007): activo 1.000,00 €, patrimonio "
                              "neto y pasivo 999,99 €. Debe comprobar los datos. No se pueden calcular las "
                              "proyecciones");
        QTest::newRow("N off by a cent")
            << Anos { { 1000.00, 1000.00 }, { 1000.00, 999.99 }, { 500.0, 500.0 } }
            << QStringLiteral(
                   "No está cuadrado el balance del año N (2008): activo 1.000,00 €, patrimonio neto "
                   "y pasivo 999,99 €. Debe comprobar los datos");
        QTest::newRow("all zero") << Anos { { 0.0, 0.0 }, { 0.0, 0.0 }, { 500.0, 500.0 } }
                                  << QStringLiteral("No se han introducido datos en el balance, no se puede "
                                                    "realizar ningún cálculo");
        QTest::newRow("no turnover in N-1")
            << Anos { { 1000.00, 1000.00 }, { 1000.00, 1000.00 }, { 0.0, 500.0 } }
            << QStringLiteral(
                   "No se ha introducido el importe neto de la cifra de negocios del año N-1 (2007), "
                   "no se puede realizar ningún cálculo");
        // N without turnover would project and stress zero sales.
        QTest::newRow("no turnover in N")
            << Anos { { 1000.00, 1000.00 }, { 1000.00, 1000.00 }, { 500.0, 0.0 } }
            << QStringLiteral(
                   "No se ha introducido el importe neto de la cifra de negocios del año N (2008), no "
                   "se puede realizar ningún cálculo");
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

    // A save that fails stops what depends on it and says so; the grid
    // keeps the typed 88; once the link is back a retry stores it.
    void guardadoFallido_data()
    {
        QTest::addColumn<Fallo>("fallo");
        QTest::addColumn<Accion>("accion");
        using Caso = std::pair<const char *, Fallo>;
        const QList<Caso> fallos = averiatest::falloDelMotor() == Fallo::Bloqueado
            ? QList<Caso> { { "fichero bloqueado", Fallo::Bloqueado } }
            : QList<Caso> { { "servidor parado", Fallo::Parado },
                            { "servidor congelado", Fallo::Congelado } };
        const std::pair<const char *, Accion> acciones[] = {
            { "antes de calcular", Accion::Calcular },
            { "al cerrar, cancelado", Accion::CerrarCancelar },
            { "al cerrar, sin guardar", Accion::CerrarSinGuardar },
            { "al cerrar, reintentado", Accion::CerrarReintentando },
        };
        for (const auto &[nombre, fallo] : fallos) {
            for (const auto &[caso, accion] : acciones)
                QTest::addRow("%s, %s", nombre, caso) << fallo << accion;
        }
    }

    void guardadoFallido()
    {
        QFETCH(Fallo, fallo);
        QFETCH(Accion, accion);
        Entrada e;
        ENTRADA(e);
        Averia averia;
        QVERIFY(averia.preparar(e.mundo.empresa(), fallo));
        // The link works through the relay before it breaks.
        QVERIFY2(e.entrada->GuardarDatos(), qPrintable(e.mundo.mensajes().texts().join(u'|')));
        const double antes = e.guardado(QStringLiteral("pyg2"), 2007);
        QVERIFY(antes != 88.0);
        e.poner(QStringLiteral("pyg2"), columna::AnoN_1, 88.0);
        const QString tecleado = strategic::textoImporte(88.0, kEuro);
        const int fila = filaDe(e.grid(), QStringLiteral("pyg2"));

        QVERIFY(averia.romper());
        common::MessageRecorder &m = e.mundo.mensajes();
        int intentos = 1;
        if (accion == Accion::Calcular) {
            QVERIFY(!e.entrada->Calcular(false, nullptr));
            QVERIFY(!e.pantalla.llamadas.contains(QStringLiteral("mostrar")));
            QCOMPARE(e.filasRun(), 0);
            QVERIFY(!e.entrada->verEscenariosHabilitado());
        } else {
            // Each attempt: the cause (Aceptar), then the question.
            if (accion == Accion::CerrarReintentando) {
                m.queueAnswer(common::MessageAnswer::Ok);
                m.queueAnswer(common::MessageAnswer::Yes);
                intentos = 2;
            }
            const bool sinGuardar = accion == Accion::CerrarSinGuardar;
            m.queueAnswer(common::MessageAnswer::Ok);
            m.queueAnswer(sinGuardar ? common::MessageAnswer::No : common::MessageAnswer::Cancel);
            QCOMPARE(e.entrada->cerrar(), sinGuardar);
        }
        const auto &registros = m.records();
        const int porIntento = accion == Accion::Calcular ? 1 : 2;
        QCOMPARE(registros.size(), intentos * porIntento);
        for (int k = 0; k < intentos; ++k) {
            const auto &aviso = registros.at(k * porIntento);
            QVERIFY2(aviso.text.startsWith(kNoGuardado), qPrintable(aviso.text));
            QVERIFY(aviso.text.size() > kNoGuardado.size());
            QCOMPARE(aviso.icon, common::MessageIcon::Critical);
            if (porIntento == 2)
                QCOMPARE(registros.at(k * porIntento + 1).buttons, common::MessageButtons::YesNoCancel);
        }
        QCOMPARE(e.grid().text(fila, columna::AnoN_1), tecleado);
        // The link back: nothing was stored, and the same action now stores the typed figure.
        QVERIFY(averia.reparar());
        QCOMPARE(e.guardado(QStringLiteral("pyg2"), 2007), antes);
        if (accion == Accion::CerrarSinGuardar)
            return;
        m.clear();
        if (accion == Accion::Calcular)
            QVERIFY2(e.entrada->Calcular(false, nullptr), qPrintable(m.texts().join(u'|')));
        else
            QVERIFY2(e.entrada->cerrar(), qPrintable(m.texts().join(u'|')));
        QCOMPARE(m.count(), 0);
        QCOMPARE(e.guardado(QStringLiteral("pyg2"), 2007), 88.0);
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

VENNICK_TEST_MAIN(TstEntradaEstadosCalculo)
#include "tst_entradaestados_calculo.moc"
