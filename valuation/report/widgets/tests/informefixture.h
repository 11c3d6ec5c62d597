#pragma once

// quintara's workspace over the six-year valuation model of the engine's
// tests: the program schema on the engine under test (loaded once) with the
// company, its model, the model's years and the report content as the
// creation run loads it (the staged rows of the built installation); a copy
// of quintara's built report database "v2008.xel" (SQLite) with its store;
// the masks, covers and formula pictures of the built installation; the real
// forecast window installed as the valuation executor and the real rules as
// the report-text routine; the main window and the workspace, signed in,
// with the report road plugged in and a list of analyses in the catalogue's
// order.
#include "common/findings.h"
#include "common/programcontext.h"
#include "common/randomsource.h"
#include "common/tests/support/testdatabase.h"
#include "common/tests/support/testenvironment.h"
#include "data/cargafilas.h"
#include "data/oconexionbasedatos.h"
#include "data/reposicionlocal.h"
#include "data/tests/support/programfixture.h"
#include "data/widgets/erroresfrm.h"
#include "data/xelcia4.h"
#include "shell/ologin.h"
#include "shell/widgets/form1.h"
#include "valuation/engine/tests/support/resultadosfixture.h"
#include "valuation/report/corvane2008.h"
#include "valuation/report/widgets/caminoquintara.h"
#include "valuation/ui/widgets/graficofrm1.h"
#include "workspace/localreportvariables.h"
#include "workspace/widgets/empresas1.h"
#include "workspace/widgets/tests/principalfixture.h"
#include "workspace/widgets/tests/support/recorridoinforme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>

namespace informetest {

inline const QString kValoradora = QStringLiteral("Asesores Norte, S.A.");

// The data checks of a run: every code kept; listed on the program's
// data-check window only while `listar` (otherwise the road goes straight
// to the document, as a run without findings does).
class Hallazgos final : public common::Findings
{
public:
    bool listar = false;
    QList<int> codigos;
    void AñadirError(int numero, const QString &texto) override
    {
        codigos << numero;
        if (listar)
            m_lista.AñadirError(numero, texto);
    }
    bool HayError() const override { return listar && m_lista.HayError(); }

private:
    data::ListaErroresFindings m_lista;
};

// The built installation's folder.
inline QString instalacionConstruida()
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
}

// The program schema of the engine under test for a test case's
// initTestCase: skipped without a server outside CI, failed otherwise.
#define INFORME_PREPARAR_BASE(mundo)                                                                         \
    do {                                                                                                     \
        QString why_;                                                                                        \
        bool sinServidor_ = false;                                                                           \
        if (!(mundo).prepararBase(&why_, &sinServidor_)) {                                                   \
            if (sinServidor_ && !testsupport::runningInCi())                                                 \
                QSKIP(qPrintable(why_));                                                                     \
            QFAIL(qPrintable(why_));                                                                         \
        }                                                                                                    \
    } while (false)

class Quintara
{
public:
    // The forecast window the world installs as the valuation executor.
    using CreadorValoracion = std::function<std::unique_ptr<valuation::GraficoFRM1>()>;

    // The program schema on the engine under test.
    bool prepararBase(QString *why, bool *sinServidor)
    {
        m_base = recorridotest::basePrograma(why, sinServidor);
        return m_base != nullptr;
    }
    void soltarBase() { m_base.reset(); }

    // The world: the company named `nombre` with the valuation model, the
    // content, the report database, the executor and the routine, the
    // workspace with the road and the analyses `analisis` in that order.
    bool abrir(QString *why, const QString &nombre = QStringLiteral("Conservas del Cantábrico, S.L."),
               const QList<int> &analisis = { 1, 2, 3, 4, 9, 11, 23 }, const CreadorValoracion &creador = {})
    {
        m_carpetas = std::make_unique<testsupport::ScratchFolders>();
        m_contexto = std::make_unique<common::ProgramContext>(common::ProgramId::Quintara);
        datatest::prepararPrograma(*m_contexto, *m_carpetas);
        common::OMiPrograma &programa = m_contexto->programa();
        programa.NombreAplicacion = QStringLiteral("quintara");
        programa.LocalPath_UAC = m_carpetas->dataRoot() + QStringLiteral("/quintara");
        common::ProgramContext::setCurrent(m_contexto.get());
        m_conexion = std::make_unique<data::OConexionBasedatos>();
        m_conexion->setPrograma(&programa);
        if (!datatest::cargarConexion(*m_conexion, *m_base, *m_carpetas, QStringLiteral("informe.loconb"))) {
            *why = QStringLiteral("the program database object could not be set up");
            return false;
        }
        m_contexto->Miconexion = m_conexion.get();
        m_contexto->setSession(&m_sesion);
        if (!escribirEmpresa(nombre, why) || !cargarContenido(why) || !abrirInformes(why))
            return false;
        // The masks, the shared header and the covers as built.
        const QString construida = instalacionConstruida();
        for (const char *carpeta : { "/datoslocales/mask", "/datoslocales/quintara/mask" }) {
            if (QFileInfo(construida + QLatin1String(carpeta)).isDir()
                && !recorridotest::copiarCarpeta(construida + QLatin1String(carpeta),
                                                 programa.LocalPath + QLatin1String(carpeta))) {
                *why = QStringLiteral("the built pictures could not be copied");
                return false;
            }
        }

        common::RandomSource::resetForTests();
        common::setFindings(&m_hallazgos);
        m_valoracion = creador
            ? creador()
            : std::make_unique<valuation::GraficoFRM1>(&valuation::GraficoFRM1::entradasDelPrograma);
        workspace::EjecutorValoracion::instalar(m_valoracion.get());
        workspace::RutinaTextoInforme::instalar(m_rutina ? m_rutina : &m_reglas);

        m_login = std::make_unique<shell::OLogin>(m_conexion.get());
        m_almacen = std::make_unique<data::XelCIA4>();
        m_principal = std::make_unique<shell::Form1>(*m_contexto, *m_login, *m_almacen);
        m_principal->setMiconexion(m_conexion.get());
        m_contexto->variablesEntorno().GuardarClave(QStringLiteral("config"), QStringLiteral("capturardatos"),
                                                    QStringLiteral("0"));
        m_ventana = std::make_unique<workspace::Empresas1>(*m_principal, *m_contexto, *m_conexion,
                                                           m_store.get(), m_ventanas);
        m_ventana->ConectarDatos(QStringLiteral("empresas"), QStringLiteral(" order by nombre"));
        auto camino = std::make_unique<informevaloracion::CaminoQuintara>();
        m_camino = camino.get();
        m_ventana->setCaminoInforme(std::move(camino));
        return elegirAnalisis(analisis, why);
    }

    // Everything `abrir` made, the last made first.
    // Closes the world, the windows deleted later included.
    void cerrar()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (data::ErroresFRM::hayInstancia())
            data::ErroresFRM::instancia()->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_camino = nullptr;
        m_ventana.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_principal.reset();
        m_almacen.reset();
        m_login.reset();
        workspace::RutinaTextoInforme::instalar(nullptr);
        workspace::EjecutorValoracion::instalar(nullptr);
        m_valoracion.reset();
        common::setFindings(nullptr);
        m_hallazgos.listar = false;
        m_hallazgos.codigos.clear();
        m_store.reset();
        m_informes.reset();
        m_bdInformes.reset();
        m_conexion.reset();
        common::ProgramContext::setCurrent(nullptr);
        m_contexto.reset();
        m_carpetas.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Accepts the report-definition dialog as its OK button does.
    void aceptar(int objetivo = 0, QString valoradora = kValoradora)
    {
        QString idmodelos;
        qint32 periodos = 1;
        bool evolucion = true;
        m_ventana->DefinirInforme_Aceptar(idmodelos, periodos, evolucion, objetivo, valoradora);
    }

    // The routine installed instead of the real rules (not owned; before abrir).
    void setRutina(workspace::RutinaTextoInforme *rutina) { m_rutina = rutina; }
    // The windows the workspace's steps open (not owned; before abrir; none:
    // the steps say they are not available).
    void setVentanas(workspace::VentanasModelo *ventanas) { m_ventanas = ventanas; }

    // The model's figures beyond its years: those of the results step's
    // tests, with cash at hand (the data checks ask for it).
    static valoraciontest::Resultados datos()
    {
        valoraciontest::Resultados r;
        r.mediosLiquidos = 180;
        return r;
    }

    bool ejecutar(const QString &sql, const QVariantList &valores = {}, QString *why = nullptr)
    {
        return datatest::ejecutar(m_base->database(), sql, valores, why);
    }

    QSqlDatabase db() const { return m_base->database(); }
    testsupport::Engine motor() const { return m_base->engine(); }
    const valoraciontest::Modelo &modelo() const { return m_modelo; }
    common::ProgramContext &contexto() { return *m_contexto; }
    data::OConexionBasedatos &conexion() { return *m_conexion; }
    data::OConexionBasedatos &informes() { return *m_informes; }
    workspace::LocalReportVariables &store() { return *m_store; }
    workspace::Empresas1 &ventana() { return *m_ventana; }
    shell::Form1 &principal() { return *m_principal; }
    informevaloracion::CaminoQuintara &camino() { return *m_camino; }
    informevaloracion::Corvane2008 &reglas() { return m_reglas; }
    valuation::GraficoFRM1 &valoracion() { return *m_valoracion; }
    Hallazgos &hallazgos() { return m_hallazgos; }
    QString carpetaVista() const { return m_contexto->programa().LocalPath_UAC + QStringLiteral("/preview"); }

private:
    bool escribirEmpresa(const QString &nombre, QString *why)
    {
        const QSqlDatabase db = m_base->database();
        for (const char *tabla : { "modelo", "anomodelo", "empresas" }) {
            if (!datatest::ejecutar(db, QStringLiteral("DELETE FROM ") + QLatin1String(tabla), {}, why))
                return false;
        }
        const valoraciontest::Modelo &m = m_modelo;
        return datatest::ejecutar(
                   db,
                   QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif, tipoactividad, "
                                  "observacion) VALUES (?, ?, ?, ?, ?)"),
                   { m.idempresa, nombre, QStringLiteral("B39000001"), 0, 0 }, why)
            && valoraciontest::insertarModelo(db, m, why)
            && valoraciontest::completarResultados(db, m, datos(), why)
            && datatest::ejecutar(
                   db,
                   QStringLiteral("UPDATE anomodelo SET tipomodelo = ?, ano = ?, trimestre = ?, "
                                  "descripcion = ? WHERE idano = ?"),
                   { 2, QDate(m.fechaFinal.year(), 1, 1), 5,
                     QStringLiteral("fabricación de conservas de pescado"), m.idano },
                   why);
    }

    // The blocks and contents rows as the creation run loads them on a server.
    bool cargarContenido(QString *why)
    {
        QSqlDatabase db = m_base->database();
        if (!datatest::ejecutar(db, QStringLiteral("DELETE FROM cuerpoanalisis"), {}, why)
            || !datatest::ejecutar(db, QStringLiteral("DELETE FROM toc"), {}, why))
            return false;
        const QDir staged(instalacionConstruida() + QStringLiteral("/datoslocales/BBDD/quintara/informe"));
        for (const QString &f : staged.entryList({ QStringLiteral("*.filas") }, QDir::Files, QDir::Name)) {
            if (!data::cargarFilas(db, staged.filePath(f), why))
                return false;
        }
        return true;
    }

    // A copy of the built report database, its object and the store.
    bool abrirInformes(QString *why)
    {
        m_bdInformes = testsupport::TestDatabase::create(testsupport::Engine::SQLite, why);
        if (!m_bdInformes)
            return false;
        const QString copia
            = data::carpetaLocalesInstalada(m_contexto->programa().LocalPath, common::ProgramId::Quintara)
            + QStringLiteral("/v2008.xel");
        QDir().mkpath(QFileInfo(copia).absolutePath());
        QFile::remove(copia);
        if (!QFile::copy(valoraciontest::reportDatabase(), copia)) {
            *why = QStringLiteral("no built report database at ") + valoraciontest::reportDatabase();
            return false;
        }
        QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner);
        m_informes = std::make_unique<data::OConexionBasedatos>();
        m_informes->Eventos = false;
        if (!datatest::cargarConexion(*m_informes, *m_bdInformes, *m_carpetas,
                                      QStringLiteral("v2008.loconb"))) {
            *why = QStringLiteral("the report database object could not be set up");
            return false;
        }
        m_informes->BaseDatos_NombreBaseDatos = copia;
        m_store = std::make_unique<workspace::LocalReportVariables>(common::ProgramId::Quintara, *m_informes);
        m_contexto->baseDatosInformes = m_informes.get();
        m_contexto->variablesInformes = m_store.get();
        return true;
    }

    // The chosen analyses, in the order given, as the workspace lists them.
    bool elegirAnalisis(const QList<int> &analisis, QString *why)
    {
        const QSqlDatabase informes = m_informes->ConexionPersistente();
        if (!datatest::ejecutar(informes, QStringLiteral("DROP TABLE IF EXISTS prueba_analisis"), {}, why)
            || !datatest::ejecutar(informes,
                                   QStringLiteral("CREATE TABLE prueba_analisis (orden INTEGER PRIMARY KEY, "
                                                  "idanalisis INTEGER)"),
                                   {}, why))
            return false;
        for (qsizetype i = 0; i < analisis.size(); ++i) {
            if (!datatest::ejecutar(
                    informes, QStringLiteral("INSERT INTO prueba_analisis (orden, idanalisis) VALUES (?, ?)"),
                    { i + 1, analisis.at(i) }, why))
                return false;
        }
        if (!m_ventana->Analisisdata().open(
                informes, QStringLiteral("SELECT idanalisis FROM prueba_analisis ORDER BY orden"))) {
            *why = QStringLiteral("the list of analyses could not be opened");
            return false;
        }
        return true;
    }

    std::unique_ptr<testsupport::TestDatabase> m_base;
    valoraciontest::Modelo m_modelo = valoraciontest::modeloResultados();
    espaciotest::SesionPrueba m_sesion;
    Hallazgos m_hallazgos;
    informevaloracion::Corvane2008 m_reglas;
    workspace::RutinaTextoInforme *m_rutina = nullptr;
    workspace::VentanasModelo *m_ventanas = nullptr;
    std::unique_ptr<testsupport::ScratchFolders> m_carpetas;
    std::unique_ptr<common::ProgramContext> m_contexto;
    std::unique_ptr<data::OConexionBasedatos> m_conexion;
    std::unique_ptr<testsupport::TestDatabase> m_bdInformes;
    std::unique_ptr<data::OConexionBasedatos> m_informes;
    std::unique_ptr<workspace::LocalReportVariables> m_store;
    std::unique_ptr<valuation::GraficoFRM1> m_valoracion;
    std::unique_ptr<shell::OLogin> m_login;
    std::unique_ptr<data::XelCIA4> m_almacen;
    std::unique_ptr<shell::Form1> m_principal;
    std::unique_ptr<workspace::Empresas1> m_ventana;
    informevaloracion::CaminoQuintara *m_camino = nullptr;
};

} // namespace informetest
