/*
 * Lets tests drive the workspace's report road without real report, valuation or working-capital
 * windows. The fakes write down the calls they get and give the answers a test has set. The
 * fixture loads the schema and installs the valuation and text fakes once, then empties the tables
 * before each test and takes the workspace down after it. A test calls abrir first, since the
 * pointers the other helpers use are null until then, then adds its rows and calls aceptar to
 * start the report.
 */
#pragma once

// What the tests of the report road share: a recording report window, fakes
// for the valuation, the working-capital window and the report text, and the
// workspace over the program schema with the local data-check tables.
#include "common/messagerecorder.h"
#include "common/omiprograma.h"
#include "common/programcontext.h"
#include "common/tests/support/fakeeditor.h"
#include "data/oconexionbasedatos.h"
#include "data/widgets/erroresfrm.h"
#include "workspace/textoinforme.h"
#include "workspace/widgets/caminoinforme.h"
#include "workspace/widgets/empresas1.h"
#include "workspace/widgets/tests/principalfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace caminotest {

// A report window that writes down what the road asks of it; the step whose
// record begins with `fallaEn` throws. With `presentes` set, the replaces
// find only those placeholders (else every one).
class InformeGrabador final : public workspace::InformeCamino
{
public:
    // The calls in the order they came, one text each, so a test can compare whole sequences.
    QStringList pasos;
    bool panel = false;
    bool mostrado = false;
    QString nombreEmpresa;
    QString fallaEn;
    std::optional<QSet<QString>> presentes;

    // The text is stored before the throw, so the failing step is the last one listed. A `fallaEn`
    // of "foto" fails at any picture, "panel 1" only when the panel is shown. The empty test is
    // needed because every text starts with an empty one.
    void paso(const QString &texto)
    {
        pasos << texto;
        if (!fallaEn.isEmpty() && texto.startsWith(fallaEn))
            throw std::runtime_error("fallo de prueba");
    }
    // Unset means that all placeholders are found; a set without entries means that none is.
    bool presente(const QString &marca) const { return !presentes || presentes->contains(marca); }

    void mostrar(QWidget *) override
    {
        // Set ahead of the record, so it holds even when this step is told to throw.
        mostrado = true;
        paso(QStringLiteral("mostrar"));
    }
    void descargar() override
    {
        // Goes into the list directly and not through paso, so `fallaEn` cannot make the closing
        // throw and the signal still goes out.
        pasos << QStringLiteral("descargar");
        Q_EMIT Descargado();
    }
    void mostrarPanel(bool visible) override
    {
        panel = visible;
        // A bool is written as 1 or 0: "panel 1" for shown, "panel 0" for hidden.
        paso(QStringLiteral("panel %1").arg(visible));
    }
    bool cargarCabecera(const QString &) override
    {
        paso(QStringLiteral("cabecera"));
        return false;
    }
    void setTipoActividad(int tipo) override { paso(QStringLiteral("actividad %1").arg(tipo)); }
    void setTituloPeriodo(const QString &titulo) override { paso(QStringLiteral("titulo ") + titulo); }
    void setIncluirGraficosEvolucion(bool incluir) override { paso(QStringLiteral("evolucion %1").arg(incluir)); }
    // Kept apart from the list, so a sequence a test compares does not contain the company's name.
    void setNombreEmpresa(const QString &nombre) override { nombreEmpresa = nombre; }
    void InsertarFotografia(const QString &Posicion, const QString &NombreDibujo, qint16 ScaleX,
                            qint16 Scaley) override
    {
        paso(QStringLiteral("foto %1 %2 %3 %4").arg(Posicion, NombreDibujo).arg(ScaleX).arg(Scaley));
    }
    bool reemplazar(const QString &texto, const QString &treemplazar) override
    {
        // The call is recorded even if the placeholder is then reported as absent. Both texts go
        // in with one arg call, so a "%1" inside the first is not filled by the second.
        paso(QStringLiteral("reemplazar %1=%2").arg(texto, treemplazar));
        return presente(texto);
    }
    bool ReemplazarTexto(const QString &Buscar, const QString &TextoReemplazar) override
    {
        paso(QStringLiteral("ReemplazarTexto %1=%2").arg(Buscar, TextoReemplazar));
        return presente(Buscar);
    }
    void IncluirTextoHtml(const QString &Posicion, const QString &html) override
    {
        paso(QStringLiteral("html %1=%2").arg(Posicion, html));
    }
    void Combinar_Click(bool saltos) override { paso(QStringLiteral("combinar %1").arg(saltos)); }
    void SaltosdePagina() override { paso(QStringLiteral("saltos")); }
    void Combinar_Finalizado(bool toc) override
    {
        // Finishing also counts as hiding the panel, with no separate "panel 0" in the list.
        panel = false;
        paso(QStringLiteral("finalizado %1").arg(toc));
    }
    void limpiarVD() override { paso(QStringLiteral("limpiarVD")); }
    void setMargenes(double izquierdo, double derecho, double superior) override
    {
        paso(QStringLiteral("margenes %1 %2 %3").arg(izquierdo).arg(derecho).arg(superior));
    }
    void setMargenInferior(double inferior) override { paso(QStringLiteral("inferior %1").arg(inferior)); }
    void setMargenDerecho(double derecho) override { paso(QStringLiteral("derecho %1").arg(derecho)); }
    void maximizar() override { paso(QStringLiteral("maximizar")); }
    void CombinarVariasTablas(bool primera) override { paso(QStringLiteral("varias %1").arg(primera)); }
    void QuitarCerosEnTablasDinamicas() override { paso(QStringLiteral("ceros")); }
    void IncluirTextoenInforme(qint64 epigrafe, qint64 idanalisis) override
    {
        // The analysis is written first although it is the second argument: epigraph 4 of analysis
        // 13 gives "bloque 13 4".
        paso(QStringLiteral("bloque %1 %2").arg(idanalisis).arg(epigrafe));
    }
    void setZoom(int porcentaje) override { paso(QStringLiteral("zoom %1").arg(porcentaje)); }
    common::DrawingSurface *VD() override { return nullptr; }
    common::TextEditor *Texto() override { return &texto; }
    common::TextEditor *TXHidden() override { return &oculto; }
    testsupport::FakeEditor texto;
    testsupport::FakeEditor oculto;
    data::Recordset *TextoData() override { return nullptr; }
    // With no surface owner, IncluirPuntoMuerto gives false for this window, so no chart is drawn
    // in these tests.
    common::DrawingSurfaceOwner *propietarioSuperficie() override { return nullptr; }
};

// The valuation window: keeps the model, answers as told, may list an error.
class EjecutorFalso final : public workspace::EjecutorValoracion
{
public:
    bool respuesta = true;
    bool conError = false;
    std::function<void()> durante; // what the user does while it runs
    QList<workspace::ModeloValoracion> modelos;
    void CargarModelo(const workspace::ModeloValoracion &m) override { modelos << m; }
    bool Calcular() override
    {
        // Runs inside the calculation, before the answer, so a test can act on the workspace while
        // the road is waiting for it.
        if (durante)
            durante();
        // Independent of `respuesta`: a valuation can succeed and still list an error.
        if (conError)
            data::ErroresFRM::instancia()->AñadirError(1, QStringLiteral("dato que falta"));
        return respuesta;
    }
};

// Writes its calls in one list, the title as company and year joined by "|". It has no way to fail
// on demand.
class CapitalFalso final : public workspace::VentanaCapitalCirculante
{
public:
    QStringList pasos;
    void setTitulo(const QString &empresa, const QString &ano) override { pasos << empresa + u'|' + ano; }
    void Grafico_Click() override { pasos << QStringLiteral("grafico"); }
    void setLabelempresa(const QString &texto) override { pasos << texto; }
    void mostrar(QWidget *) override { pasos << QStringLiteral("mostrar"); }
};

// Counts the calls and keeps two values of the last one, enough to see whether the text was
// written and for whom.
class RutinaFalsa final : public workspace::RutinaTextoInforme
{
public:
    int llamadas = 0;
    QString objetivo;
    QString valoradora;
    void RedactarInforme(const workspace::ValoresTextoInforme &v) override
    {
        ++llamadas;
        objetivo = v.Objetivo;
        valoradora = v.EmpresaValoradora;
    }
};

// The workspace on the engine under test with the fakes installed; the
// test classes derive from it, and its slots prepare and empty it around
// each of their tests.
class FixtureCamino : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        VENNICK_OPEN_TEST_DATABASE(t);
        QString error;
        // QVERIFY2 returns from this slot on failure, so the fakes are installed only over a
        // loaded schema.
        QVERIFY2(m_entorno.prepararBase(std::move(t), &error), qPrintable(error));
        workspace::EjecutorValoracion::instalar(&m_ejecutor);
        workspace::RutinaTextoInforme::instalar(&m_rutina);
    }

    void cleanupTestCase()
    {
        // The installed pointers lead to members of this object, so they are taken back before it
        // goes.
        workspace::EjecutorValoracion::instalar(nullptr);
        workspace::RutinaTextoInforme::instalar(nullptr);
        m_entorno.soltarBase();
    }

    void init()
    {
        m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
        m_ejecutor.respuesta = true;
        m_ejecutor.conError = false;
        m_ejecutor.modelos.clear();
        m_rutina.llamadas = 0;
        m_informesCreados = 0;
        // The models go before the companies they refer to. Empty tables let each test insert the
        // fixed keys 1 and 10 again.
        QVERIFY(ejecutar(QStringLiteral("DELETE FROM anomodelo")));
        QVERIFY(ejecutar(QStringLiteral("DELETE FROM empresas")));
    }

    void cleanup()
    {
        // Asking for the instance could create one, so its existence is tested first. Errors
        // listed by one test must not show up in the next.
        if (data::ErroresFRM::hayInstancia())
            data::ErroresFRM::instancia()->Unload();
        m_ventana = nullptr;
        // The workspace is closed before the local databases and the message recorder are
        // released, so it can still use them while closing.
        m_entorno.cerrar();
        m_contexto = nullptr;
        m_conexion = nullptr;
        m_informes.reset();
        m_ayuda.reset();
        m_mensajes.reset();
        // Lets events still in the queue run now and not in the middle of the next test.
        QCoreApplication::processEvents();
    }

protected:
    workspace::Empresas1 &abrir(common::ProgramId programa)
    {
        m_entorno.abrir(programa, &m_sesion);
        m_contexto = &m_entorno.contexto();
        m_conexion = &m_entorno.conexion();
        // The local report database with the data-check list's two tables.
        m_informes = std::make_unique<data::OConexionBasedatos>();
        m_ayuda = std::make_unique<data::OConexionBasedatos>();
        data::prepararBasesDatosLocales(*m_contexto, *m_informes, *m_ayuda);
        QString nombre;
        QString fichero;
        // Fills both strings from the object just prepared; only the file path is used here.
        m_informes->CadenaConexion(nombre, fichero);
        // SQLite creates a missing file but not a missing folder.
        QDir().mkpath(QFileInfo(fichero).absolutePath());
        {
            // The inner block ends the life of the handle and the query before removeDatabase
            // below, which needs the connection to be out of use.
            QSqlDatabase local
                = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst-camino-v2008"));
            local.setDatabaseName(fichero);
            if (local.open()) {
                QSqlQuery q(local);
                q.exec(QStringLiteral(
                    "CREATE TABLE IF NOT EXISTS tipoerrores (idtipoerror BIGINT NOT NULL PRIMARY "
                    "KEY, tipoerror SMALLINT, descripcion TEXT, ayuda TEXT)"));
                q.exec(QStringLiteral(
                    "CREATE TABLE IF NOT EXISTS errores (iderror INTEGER PRIMARY KEY AUTOINCREMENT, "
                    "tipoerror SMALLINT, descripcion TEXT, ayuda TEXT, numero VARCHAR(20))"));
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tst-camino-v2008"));
        m_ventana = &m_entorno.ventana();
        // The workspace owns the window it gets; the fixture keeps only a guarded pointer to the
        // latest one and counts how many were asked for.
        m_ventana->setCreadorInforme([this](QWidget *) {
            ++m_informesCreados;
            auto informe = std::make_unique<InformeGrabador>();
            m_informe = informe.get();
            return std::unique_ptr<workspace::InformeCamino>(std::move(informe));
        });
        m_ventana->ConectarDatos(QStringLiteral("empresas"), QStringLiteral(" order by nombre"));
        // Messages from opening and connecting are dropped, so a test sees only those it causes
        // itself.
        m_mensajes->clear();
        return *m_ventana;
    }

    void empresaConModelo(int trimestre, const QDate &inicio, const QDate &final)
    {
        // A failed QVERIFY here leaves only this helper; the calling test goes on. The activity is
        // null, so the road meets a company without one.
        QVERIFY(ejecutar(
            QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif, tipoactividad, observacion) "
                           "VALUES (1, 'Acme', 'B1', NULL, 0)")));
        // The four bound values fill year, period code, start and end in that order; the rest of
        // model 10 is fixed.
        QVERIFY(ejecutar(
            QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, trimestre, "
                           "fechainicio, fechafinal, metodoponderacion, g, porcentajeponderacion, "
                           "empresacompradora, descripcion, objetivo) "
                           "VALUES (10, 1, 2, ?, ?, ?, ?, 3, 5, NULL, 'Compradora', 'Fabrica', '1')"),
            { QDate(2009, 1, 1), trimestre, inicio, final }));
    }

    void analisis(bool conFilas)
    {
        // The list of analyses stands on the companies here: one row, analysis 1.
        data::Recordset &lista = m_ventana->Analisisdata();
        // The single row is company 1, so empresaConModelo has to run first. The condition 1 = 0
        // gives an open list with the right column and no rows, which differs from a list that is
        // closed.
        QVERIFY(lista.open(m_conexion->ConexionPersistente(),
                           conFilas
                               ? QStringLiteral("SELECT idempresa AS idanalisis FROM empresas")
                               : QStringLiteral("SELECT idempresa AS idanalisis FROM empresas WHERE 1 = 0")));
    }

    void aceptar(QString valoradora = QStringLiteral("Valoradora SA"))
    {
        // Fixed choices, as if made in the dialog: no model keys, one period, evolution on,
        // objective 2. Only the valuing company varies between tests.
        QString idmodelos;
        qint32 periodos = 1;
        bool evolucion = true;
        int objetivo = 2;
        m_ventana->DefinirInforme_Aceptar(idmodelos, periodos, evolucion, objetivo, valoradora);
    }
    bool ejecutar(const QString &sql, const QVariantList &valores = {})
    {
        return m_entorno.ejecutar(sql, valores);
    }

    espaciotest::Principal m_entorno;
    common::ProgramContext *m_contexto = nullptr;
    data::OConexionBasedatos *m_conexion = nullptr;
    std::unique_ptr<data::OConexionBasedatos> m_informes;
    std::unique_ptr<data::OConexionBasedatos> m_ayuda;
    workspace::Empresas1 *m_ventana = nullptr;
    espaciotest::SesionPrueba m_sesion;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
    EjecutorFalso m_ejecutor;
    RutinaFalsa m_rutina;
    // Turns null when the workspace destroys the window, so a test can check that it is gone.
    QPointer<InformeGrabador> m_informe;
    int m_informesCreados = 0;
};

} // namespace caminotest
