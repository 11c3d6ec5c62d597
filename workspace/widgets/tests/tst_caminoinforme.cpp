// The report road of the workspace on the engine under test, with a
// recording report window and fakes for the valuation and the report text:
// the report command's checks per program, a program without a road, the
// generation's checks, quintara's road to the finished document (its steps
// in order, the margins, the 39 pictures), a valuation that fails, the
// generation guard, the data-check list's three exits, the PDF name and the
// mail hand-over; the period texts, lengths and titles.
#include "common/messagerecorder.h"
#include "common/nodisponible.h"
#include "common/omiprograma.h"
#include "common/programcontext.h"
#include "common/sessioninfo.h"
#include "common/tests/support/fakeeditor.h"
#include "common/tests/support/widgetsmain.h"
#include "data/oconexionbasedatos.h"
#include "data/widgets/erroresfrm.h"
#include "data/widgets/frm_email.h"
#include "data/widgets/tablagenericasql.h"
#include "shell/widgets/form1.h"
#include "workspace/textoinforme.h"
#include "workspace/widgets/caminoquintara.h"
#include "workspace/widgets/empresas1.h"
#include "workspace/widgets/tests/principalfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

#include <memory>

using common::ProgramId;
using workspace::Empresas1;

Q_DECLARE_METATYPE(common::ProgramId)

namespace {

// A report window that writes down what the road asks of it.
class InformeGrabador final : public workspace::InformeCamino
{
public:
    QStringList pasos;
    bool panel = false;
    bool mostrado = false;
    QString nombreEmpresa;

    void mostrar(QWidget *) override { mostrado = true, pasos << QStringLiteral("mostrar"); }
    void descargar() override
    {
        pasos << QStringLiteral("descargar");
        Q_EMIT Descargado();
    }
    void mostrarPanel(bool visible) override
    {
        panel = visible;
        pasos << QStringLiteral("panel %1").arg(visible);
    }
    bool cargarCabecera(const QString &) override
    {
        pasos << QStringLiteral("cabecera");
        return false;
    }
    void setTipoActividad(int tipo) override { pasos << QStringLiteral("actividad %1").arg(tipo); }
    void setTituloPeriodo(const QString &titulo) override { pasos << QStringLiteral("titulo ") + titulo; }
    void setIncluirGraficosEvolucion(bool incluir) override
    {
        pasos << QStringLiteral("evolucion %1").arg(incluir);
    }
    void setNombreEmpresa(const QString &nombre) override { nombreEmpresa = nombre; }
    void InsertarFotografia(const QString &Posicion, const QString &NombreDibujo, qint16 ScaleX,
                            qint16 Scaley) override
    {
        pasos << QStringLiteral("foto %1 %2 %3 %4").arg(Posicion, NombreDibujo).arg(ScaleX).arg(Scaley);
    }
    bool reemplazar(const QString &texto, const QString &treemplazar) override
    {
        pasos << QStringLiteral("reemplazar %1=%2").arg(texto, treemplazar);
        return true;
    }
    bool ReemplazarTexto(const QString &Buscar, const QString &TextoReemplazar) override
    {
        pasos << QStringLiteral("ReemplazarTexto %1=%2").arg(Buscar, TextoReemplazar);
        return true;
    }
    void Combinar_Click(bool saltos) override { pasos << QStringLiteral("combinar %1").arg(saltos); }
    void SaltosdePagina() override { pasos << QStringLiteral("saltos"); }
    void Combinar_Finalizado(bool toc) override { pasos << QStringLiteral("finalizado %1").arg(toc); }
    void limpiarVD() override { pasos << QStringLiteral("limpiarVD"); }
    void setMargenes(double izquierdo, double derecho, double superior) override
    {
        pasos << QStringLiteral("margenes %1 %2 %3").arg(izquierdo).arg(derecho).arg(superior);
    }
    void setMargenInferior(double inferior) override { pasos << QStringLiteral("inferior %1").arg(inferior); }
    void CombinarVariasTablas(bool primera) override { pasos << QStringLiteral("varias %1").arg(primera); }
    void QuitarCerosEnTablasDinamicas() override { pasos << QStringLiteral("ceros"); }
    void IncluirTextoenInforme(qint64 epigrafe, qint64 idanalisis) override
    {
        pasos << QStringLiteral("bloque %1 %2").arg(idanalisis).arg(epigrafe);
    }
    void setZoom(int porcentaje) override { pasos << QStringLiteral("zoom %1").arg(porcentaje); }
    common::DrawingSurface *VD() override { return nullptr; }
    common::TextEditor *Texto() override { return &texto; }
    common::TextEditor *TXHidden() override { return &oculto; }
    testsupport::FakeEditor texto;
    testsupport::FakeEditor oculto;
    data::Recordset *TextoData() override { return nullptr; }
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
        if (durante)
            durante();
        if (conError)
            data::ErroresFRM::instancia()->AñadirError(1, QStringLiteral("dato que falta"));
        return respuesta;
    }
};

class CapitalFalso final : public workspace::VentanaCapitalCirculante
{
public:
    QStringList pasos;
    void setTitulo(const QString &empresa, const QString &ano) override { pasos << empresa + u'|' + ano; }
    void Grafico_Click() override { pasos << QStringLiteral("grafico"); }
    void setLabelempresa(const QString &texto) override { pasos << texto; }
    void mostrar(QWidget *) override { pasos << QStringLiteral("mostrar"); }
};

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

} // namespace

class TestCaminoInforme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void comprobacionesDelComando_data();
    void comprobacionesDelComando();
    void sinAnalisisNoAbreInforme();
    void sinAnalisisActualAbreLaBusqueda();
    void quintaraHastaElDocumento();
    void valoracionFallida();
    void cerrarDuranteLaGeneracion();
    void listaDeErrores_data();
    void listaDeErrores();
    void pdfYCorreo();
    void periodos_data();
    void periodos();
    void puntoMuertoSinDatos_data();
    void puntoMuertoSinDatos();
    void comandoAbreElDialogo();
    void analisisPatrimonial();

private:
    Empresas1 &abrir(ProgramId programa);
    void empresaConModelo(int trimestre, const QDate &inicio, const QDate &final);
    void analisis(bool conFilas);
    void aceptar(QString valoradora = QStringLiteral("Valoradora SA"))
    {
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
    Empresas1 *m_ventana = nullptr;
    espaciotest::SesionPrueba m_sesion;
    std::unique_ptr<common::ScopedMessageRecorder> m_mensajes;
    EjecutorFalso m_ejecutor;
    RutinaFalsa m_rutina;
    QPointer<InformeGrabador> m_informe;
    int m_informesCreados = 0;
};

void TestCaminoInforme::initTestCase()
{
    VENNICK_OPEN_TEST_DATABASE(t);
    QString error;
    QVERIFY2(m_entorno.prepararBase(std::move(t), &error), qPrintable(error));
    workspace::EjecutorValoracion::instalar(&m_ejecutor);
    workspace::RutinaTextoInforme::instalar(&m_rutina);
}

void TestCaminoInforme::cleanupTestCase()
{
    workspace::EjecutorValoracion::instalar(nullptr);
    workspace::RutinaTextoInforme::instalar(nullptr);
    m_entorno.soltarBase();
}

void TestCaminoInforme::init()
{
    m_mensajes = std::make_unique<common::ScopedMessageRecorder>();
    m_ejecutor.respuesta = true;
    m_ejecutor.conError = false;
    m_ejecutor.modelos.clear();
    m_rutina.llamadas = 0;
    m_informesCreados = 0;
    QVERIFY(ejecutar(QStringLiteral("DELETE FROM anomodelo")));
    QVERIFY(ejecutar(QStringLiteral("DELETE FROM empresas")));
}

void TestCaminoInforme::cleanup()
{
    if (data::ErroresFRM::hayInstancia())
        data::ErroresFRM::instancia()->Unload();
    m_ventana = nullptr;
    m_entorno.cerrar();
    m_contexto = nullptr;
    m_conexion = nullptr;
    m_informes.reset();
    m_ayuda.reset();
    m_mensajes.reset();
    QCoreApplication::processEvents();
}

Empresas1 &TestCaminoInforme::abrir(ProgramId programa)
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
    m_informes->CadenaConexion(nombre, fichero);
    QDir().mkpath(QFileInfo(fichero).absolutePath());
    {
        QSqlDatabase local
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst-camino-v2008"));
        local.setDatabaseName(fichero);
        if (local.open()) {
            QSqlQuery q(local);
            q.exec(
                QStringLiteral("CREATE TABLE IF NOT EXISTS tipoerrores (idtipoerror BIGINT NOT NULL PRIMARY "
                               "KEY, tipoerror SMALLINT, descripcion TEXT, ayuda TEXT)"));
            q.exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS errores (iderror INTEGER PRIMARY KEY AUTOINCREMENT, "
                "tipoerror SMALLINT, descripcion TEXT, ayuda TEXT, numero VARCHAR(20))"));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst-camino-v2008"));
    m_ventana = &m_entorno.ventana();
    m_ventana->setCreadorInforme([this](QWidget *) {
        ++m_informesCreados;
        auto informe = std::make_unique<InformeGrabador>();
        m_informe = informe.get();
        return std::unique_ptr<workspace::InformeCamino>(std::move(informe));
    });
    m_ventana->ConectarDatos(QStringLiteral("empresas"), QStringLiteral(" order by nombre"));
    m_mensajes->clear();
    return *m_ventana;
}

void TestCaminoInforme::empresaConModelo(int trimestre, const QDate &inicio, const QDate &final)
{
    QVERIFY(
        ejecutar(QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif, tipoactividad, observacion) "
                                "VALUES (1, 'Acme', 'B1', NULL, 0)")));
    QVERIFY(
        ejecutar(QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, trimestre, "
                                "fechainicio, fechafinal, metodoponderacion, g, porcentajeponderacion, "
                                "empresacompradora, descripcion, objetivo) "
                                "VALUES (10, 1, 2, ?, ?, ?, ?, 3, 5, NULL, 'Compradora', 'Fabrica', '1')"),
                 { QDate(2009, 1, 1), trimestre, inicio, final }));
}

void TestCaminoInforme::analisis(bool conFilas)
{
    // The list of analyses stands on the companies here: one row, analysis 1.
    data::Recordset &lista = m_ventana->Analisisdata();
    QVERIFY(lista.open(m_conexion->ConexionPersistente(),
                       conFilas
                           ? QStringLiteral("SELECT idempresa AS idanalisis FROM empresas")
                           : QStringLiteral("SELECT idempresa AS idanalisis FROM empresas WHERE 1 = 0")));
}

void TestCaminoInforme::comprobacionesDelComando_data()
{
    QTest::addColumn<ProgramId>("programa");
    QTest::addColumn<int>("datos"); // 0 none, 1 a company, 2 a company with a model
    QTest::addColumn<QString>("mensaje");
    const QString sinEmpresas = Empresas1::TextoSinEmpresas.toString();
    const QString sinModelos = Empresas1::TextoSinModelos.toString().arg(QStringLiteral("Acme"));
    for (const auto &[nombre, p] :
         { std::pair { "quintara", ProgramId::Quintara }, std::pair { "merovane", ProgramId::Merovane },
           std::pair { "halvex", ProgramId::Halvex } }) {
        QTest::addRow("%s sin empresas", nombre) << p << 0 << sinEmpresas;
        QTest::addRow("%s sin modelos", nombre) << p << 1 << sinModelos;
        // No road plugged in: not available, after the checks.
        QTest::addRow("%s sin camino", nombre) << p << 2 << common::TextoNoDisponible.toString();
    }
}

void TestCaminoInforme::comprobacionesDelComando()
{
    QFETCH(ProgramId, programa);
    QFETCH(int, datos);
    QFETCH(QString, mensaje);
    if (datos == 1)
        QVERIFY(ejecutar(
            QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif) VALUES (1, 'Acme', 'B1')")));
    if (datos == 2)
        empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(programa);
    w.GenerarAnalisisBoton_Click(1);
    QCOMPARE(m_mensajes->texts(), QStringList { mensaje });
    QVERIFY(!w.DefinirInforme());
    QCOMPARE(m_informesCreados, 0);
}

void TestCaminoInforme::sinAnalisisNoAbreInforme()
{
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.setCaminoInforme(std::make_unique<workspace::CaminoQuintara>());
    analisis(false);
    aceptar();
    QCOMPARE(m_mensajes->texts(), QStringList { Empresas1::TextoSinAnalisis.toString() });
    QCOMPARE(m_informesCreados, 0);
    QVERIFY(!w.generando());
    QVERIFY(m_ejecutor.modelos.isEmpty());
}

void TestCaminoInforme::sinAnalisisActualAbreLaBusqueda()
{
    // Rows but no current row: the warning, then the analysis lookup; no report.
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(ProgramId::Quintara);
    m_contexto->baseDatosLocal = m_conexion;
    w.setCaminoInforme(std::make_unique<workspace::CaminoQuintara>());
    analisis(true);
    w.Analisisdata().moveLast();
    w.Analisisdata().moveNext();
    QCOMPARE(w.Analisisdata().absolutePosition(), int(data::Recordset::adPosEOF));
    aceptar();
    QCOMPARE(m_mensajes->texts(), QStringList { Empresas1::TextoSinAnalisisActual.toString() });
    QCOMPARE(m_mensajes->last().icon, common::MessageIcon::Exclamation);
    QVERIFY(w.TipoAnalisis());
    QCOMPARE(m_informesCreados, 0);
    QVERIFY(m_ejecutor.modelos.isEmpty());
    QVERIFY(!w.generando());
    w.TipoAnalisis()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w.TipoAnalisis());
    m_contexto->baseDatosLocal = nullptr;
}

void TestCaminoInforme::quintaraHastaElDocumento()
{
    empresaConModelo(6, QDate(2009, 1, 1), QDate(2009, 6, 30));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.setCaminoInforme(std::make_unique<workspace::CaminoQuintara>());
    analisis(true);
    aceptar();
    QVERIFY2(m_mensajes->texts().isEmpty(), qPrintable(m_mensajes->texts().join(u'|')));
    QVERIFY(!w.generando());
    QCOMPARE(m_informesCreados, 1);
    QVERIFY(m_informe);
    QCOMPARE(m_informe->nombreEmpresa, QStringLiteral("Acme"));

    // The model handed to the valuation with the dialog's valuing company;
    // an empty weighting percentage as 1.
    QCOMPARE(m_ejecutor.modelos.size(), 1);
    const workspace::ModeloValoracion &m = m_ejecutor.modelos.first();
    QCOMPARE(m.IdanoModelo, 10);
    QCOMPARE(m.MetodoPonderacion, 3);
    QCOMPARE(m.desde, QStringLiteral("2009"));
    QCOMPARE(m.hasta, QStringLiteral("2009"));
    QCOMPARE(m.g, 5.0f);
    QCOMPARE(m.Porcentajeponderacion, 1.0f);
    QCOMPARE(m.EmpresaValorada, QStringLiteral("Acme"));
    QCOMPARE(m.EmpresaValoradora, QStringLiteral("Valoradora SA"));
    QCOMPARE(m.EmpresaSolicitante, QStringLiteral("Compradora"));
    QCOMPARE(m_rutina.llamadas, 1);
    QCOMPARE(m_rutina.valoradora, QStringLiteral("Valoradora SA"));

    // The steps in their order: merge before the pictures, contents last.
    const QStringList &p = m_informe->pasos;
    const auto marca = [](int n) -> QString {
        return QChar(0xE000) + QString::number(n) + QChar(0xE001);
    };
    const QStringList inicio {
        QStringLiteral("mostrar"), QStringLiteral("panel 1"), QStringLiteral("cabecera"),
        QStringLiteral("actividad 0"), QStringLiteral("panel 1"), QStringLiteral("limpiarVD"),
        // Without the break-even analysis its chart's place goes.
        QStringLiteral("ReemplazarTexto @graficopuntomuerto@="),
        QStringLiteral("titulo Periodo de Análisis  del 01/01/2009 al 30/06/2009"),
        // What the user typed goes in after every template pass.
        QStringLiteral("reemplazar @empresa@=") + marca(0), QStringLiteral("evolucion 1"),
        QStringLiteral("margenes 425.25 850.5 708.75"), QStringLiteral("combinar 0"),
        QStringLiteral("ReemplazarTexto @actividad_empresa@=") + marca(1), QStringLiteral("saltos")
    };
    QCOMPARE(p.mid(0, inicio.size()), inicio);
    const QStringList fotos = p.mid(inicio.size(), 39);
    const auto tabla = workspace::CaminoQuintara::graficosValoracion(m_contexto->programa().LocalPath,
                                                                     m_contexto->programa().LocalPath_UAC);
    QCOMPARE(tabla.size(), 39);
    for (int i = 0; i < 39; ++i)
        QCOMPARE(fotos.at(i),
                 QStringLiteral("foto %1 %2 100 100").arg(tabla.at(i).first, tabla.at(i).second));
    QCOMPARE(p.mid(inicio.size() + 39),
             (QStringList { QStringLiteral("reemplazar ") + marca(0) + QStringLiteral("=Acme"),
                            QStringLiteral("ReemplazarTexto ") + marca(1) + QStringLiteral("=Fabrica"),
                            QStringLiteral("finalizado 1"), QStringLiteral("zoom 100") }));
    // Shared pictures: "@f_per@" and "@f_per1@" take f_per.png.
    QCOMPARE(tabla.at(23).first, QStringLiteral("@f_per@"));
    QCOMPARE(tabla.at(24).first, QStringLiteral("@f_per1@"));
    QVERIFY(tabla.at(23).second.endsWith(QStringLiteral("/formulas/f_per.png")));
    QCOMPARE(tabla.at(24).second, tabla.at(23).second);
    QCOMPARE(tabla.at(9).first, QStringLiteral("@grafico_histórico_prestamos@"));
    QVERIFY(tabla.at(9).second.endsWith(QStringLiteral("/preview/grafico_historico_prestamos_dc.png")));
    QCOMPARE(w.NumeroDiasPeriodo, 180);

    // A new generation closes the finished report first.
    QPointer<InformeGrabador> primero = m_informe;
    aceptar();
    QVERIFY(primero.isNull() || primero->pasos.contains(QStringLiteral("descargar")));
    QCOMPARE(m_informesCreados, 2);
}

void TestCaminoInforme::valoracionFallida()
{
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.setCaminoInforme(std::make_unique<workspace::CaminoQuintara>());
    analisis(true);
    m_ejecutor.respuesta = false;
    aceptar();
    QVERIFY(m_mensajes->texts().isEmpty());
    QVERIFY(!w.generando());
    QVERIFY(!w.Analisis());
    QCOMPARE(m_rutina.llamadas, 0);
}

// Closing the workspace while a report is generated is refused: the road
// runs on its objects until it ends.
void TestCaminoInforme::cerrarDuranteLaGeneracion()
{
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.setCaminoInforme(std::make_unique<workspace::CaminoQuintara>());
    analisis(true);
    w.show();
    bool cerrada = true;
    m_ejecutor.durante = [&] {
        cerrada = w.close();
    };
    aceptar();
    m_ejecutor.durante = nullptr;
    QVERIFY(!cerrada);
    QVERIFY(w.isVisible());
    QCOMPARE(m_mensajes->texts(), QStringList { Empresas1::TextoGenerando.toString() });
    QVERIFY(!w.generando());
    QVERIFY(w.Analisis());
    // Once the report is done the window closes again.
    QVERIFY(w.close());
}

void TestCaminoInforme::listaDeErrores_data()
{
    QTest::addColumn<int>("salida"); // 0 Continuar, 1 SaliryRevisar, 2 the title bar's close
    QTest::newRow("continuar") << 0;
    QTest::newRow("salir y revisar") << 1;
    QTest::newRow("cierre de la ventana") << 2;
}

void TestCaminoInforme::listaDeErrores()
{
    QFETCH(int, salida);
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.setCaminoInforme(std::make_unique<workspace::CaminoQuintara>());
    analisis(true);
    m_ejecutor.conError = true;
    aceptar();
    QVERIFY(w.generando());
    QVERIFY(data::ErroresFRM::hayInstancia());
    QVERIFY(m_informe && m_informe->panel);
    QVERIFY(!m_informe->pasos.contains(QStringLiteral("finalizado 1")));

    // While the list waits: one generation at a time.
    w.GenerarAnalisisBoton_Click(1);
    aceptar();
    QCOMPARE(m_mensajes->texts(), QStringList(2, Empresas1::TextoGenerando.toString()));
    QCOMPARE(m_mensajes->last().icon, common::MessageIcon::Information);
    QCOMPARE(m_informesCreados, 1);

    data::ErroresFRM *errores = data::ErroresFRM::instancia();
    if (salida == 0)
        Q_EMIT errores->Continuar();
    else if (salida == 1)
        Q_EMIT errores->SaliryRevisar();
    else
        errores->close();
    QCoreApplication::processEvents();
    QVERIFY(!w.generando());
    if (salida == 0) {
        QVERIFY(m_informe);
        QVERIFY(m_informe->pasos.contains(QStringLiteral("finalizado 1")));
        QVERIFY(w.Analisis());
    } else {
        QVERIFY(!w.Analisis());
        QVERIFY(m_informe.isNull() || m_informe->pasos.endsWith(QStringLiteral("descargar")));
        QVERIFY(m_informe.isNull() || !m_informe->panel);
    }
    QVERIFY(!data::ErroresFRM::hayInstancia());
    // The command is free again.
    m_mensajes->clear();
    m_ejecutor.conError = false;
    aceptar();
    QVERIFY(!m_mensajes->texts().contains(Empresas1::TextoGenerando.toString()));
}

void TestCaminoInforme::pdfYCorreo()
{
    empresaConModelo(6, QDate(2009, 1, 1), QDate(2009, 6, 30));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.setCaminoInforme(std::make_unique<workspace::CaminoQuintara>());
    analisis(true);
    aceptar();
    QVERIFY(m_informe);
    QString nombre = QStringLiteral("Analisis Acme.pdf");
    Q_EMIT m_informe->AntesGrabarFicheroAdjuntoPDF(&nombre);
    QCOMPARE(nombre, QStringLiteral("Analisis_Empresa_Acme_Periodo_6_Año_2009 .pdf"));
    QCOMPARE(workspace::NombrePdfInforme(QStringLiteral("Acme"), 6, 2009, false),
             QStringLiteral("Analisis_Empresa_Acme_Año_2009 .pdf"));

    QString fichero = QStringLiteral("/tmp/informe.pdf");
    Q_EMIT m_informe->MandarEmail(&fichero);
    auto *correo = w.findChild<data::frm_EMail *>();
    QVERIFY(correo);
    QCOMPARE(correo->findChild<QPlainTextEdit *>(QStringLiteral("textoemail"))->toPlainText(),
             QStringLiteral("Adjunto remito informe solicitado de la empresa: 'Acme'"));
    correo->close();
}

void TestCaminoInforme::periodos_data()
{
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("dias");
    QTest::addColumn<QString>("titulo"); // empty: unchanged
    QTest::newRow("0") << 0 << "(Trimestre Inicial)" << 90 << "Trimestre inicial del Año 2008";
    QTest::newRow("5") << 5 << "(Año Completo)" << 360 << "Año 2008";
    QTest::newRow("6") << 6 << " del 01/01/2009 al 30/06/2009" << 180
                       << "Periodo de Análisis  del 01/01/2009 al 30/06/2009";
    QTest::newRow("9") << 9 << "(No definido el Periodo)" << 360 << QString();
}

void TestCaminoInforme::periodos()
{
    QFETCH(int, codigo);
    QFETCH(QString, texto);
    QFETCH(int, dias);
    QFETCH(QString, titulo);
    QVERIFY(
        ejecutar(QStringLiteral("INSERT INTO empresas (idempresa, nombre, nif) VALUES (1, 'Acme', 'B1')")));
    QVERIFY(ejecutar(QStringLiteral("INSERT INTO anomodelo (idano, idempresa, tipomodelo, ano, trimestre, "
                                    "fechainicio, fechafinal) VALUES (10, 1, 2, ?, ?, ?, ?)"),
                     { QDate(2008, 1, 1), codigo, QDate(2009, 1, 1), QDate(2009, 6, 30) }));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.NumeroDiasPeriodo = -1;
    QCOMPARE(w.TextoPeriodoModelo(), texto);
    QCOMPARE(w.NumeroDiasPeriodo, dias);
    QCOMPARE(workspace::TituloPeriodoInforme(codigo, 2008, texto).value_or(QString()), titulo);
}

void TestCaminoInforme::puntoMuertoSinDatos_data()
{
    QTest::addColumn<bool>("conFila"); // a page-5 row with no sales
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("sin filas") << false
                               << QStringLiteral(
                                      "Atención: No ha introducido datos en este modelo, debe introducir "
                                      "datos y comprobar que el balance está cuadrado para poder ver el "
                                      "Análisis Económico.");
    QTest::newRow("ventas 0")
        << true
        << QStringLiteral("Para calcular el Punto Muerto o de Equilibrio, es necesario introducir las "
                          "ventas (casilla 415 de la página 5 en el Modelo 201, Ventas en el modelo "
                          "contable). El Análisis de Punto Muerto no será incluido en el informe. Si "
                          "desea realizar este análisis debe cumplimentar correctamente los modelos.");
}

void TestCaminoInforme::puntoMuertoSinDatos()
{
    // The 1990-plan path with analysis 13 chosen: the pictures of an earlier
    // run go, the warning, and no chart in the finished report.
    QFETCH(bool, conFila);
    QFETCH(QString, mensaje);
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    QVERIFY(ejecutar(QStringLiteral("DELETE FROM mod201p5")));
    if (conFila)
        QVERIFY(ejecutar(QStringLiteral(
            "INSERT INTO mod201p5 (idmod201p5, idempresa, idano, c415) VALUES (5, 1, 10, 0)")));
    Empresas1 &w = abrir(ProgramId::Quintara);
    QStringList antiguos;
    for (int escenario = 1; escenario <= 3; ++escenario) {
        antiguos << common::breakEvenPicturePath(m_contexto->programa(), escenario);
        QDir().mkpath(QFileInfo(antiguos.last()).absolutePath());
        QFile f(antiguos.last());
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    w.setCaminoInforme(std::make_unique<workspace::CaminoQuintara>());
    QVERIFY(w.Analisisdata().open(m_conexion->ConexionPersistente(),
                                  QStringLiteral("SELECT 13 AS idanalisis FROM empresas")));
    aceptar();
    QCOMPARE(m_mensajes->texts(), QStringList { mensaje });
    QCOMPARE(m_mensajes->last().icon, common::MessageIcon::Exclamation);
    for (const QString &fichero : antiguos)
        QVERIFY2(!QFileInfo::exists(fichero), qPrintable(fichero));
    QVERIFY(m_informe);
    for (const QString &paso : m_informe->pasos)
        QVERIFY2(!paso.startsWith(QStringLiteral("foto @graficopuntomuerto@")), qPrintable(paso));
    QVERIFY(m_informe->pasos.contains(QStringLiteral("ReemplazarTexto @graficopuntomuerto@=")));
    QVERIFY(m_informe->pasos.contains(QStringLiteral("finalizado 1")));
    QVERIFY(ejecutar(QStringLiteral("DELETE FROM mod201p5")));
}

void TestCaminoInforme::comandoAbreElDialogo()
{
    // With the program's road plugged in the command opens the definition
    // dialog over the workspace; a generation under way refuses it.
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.setCaminoInforme(std::make_unique<workspace::CaminoQuintara>());
    w.GenerarAnalisisBoton_Click(1);
    QVERIFY2(m_mensajes->texts().isEmpty(), qPrintable(m_mensajes->texts().join(u'|')));
    QVERIFY(w.DefinirInforme());
    QVERIFY(w.DefinirInforme()->isVisible());
    QCOMPARE(w.DefinirInforme()->parentWidget(), &w);
    w.DefinirInforme()->Descargar();
    QCoreApplication::processEvents();
}

void TestCaminoInforme::analisisPatrimonial()
{
    // The selected model reaches the valuation before it runs.
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(ProgramId::Quintara);
    workspace::CaminoQuintara camino;
    CapitalFalso ventana;
    m_ejecutor.respuesta = false;
    QVERIFY(!camino.Command3_Click(w.espacioInforme(), ventana));
    QCOMPARE(m_ejecutor.modelos.size(), 1);
    QCOMPARE(m_ejecutor.modelos.first().IdanoModelo, 10);
    QVERIFY(ventana.pasos.isEmpty());
    m_ejecutor.respuesta = true;
    QVERIFY(camino.Command3_Click(w.espacioInforme(), ventana));
    QCOMPARE(ventana.pasos,
             (QStringList { QStringLiteral("Acme|Año 2009 (Año Completo)"), QStringLiteral("grafico"),
                            QStringLiteral("'Acme'"), QStringLiteral("mostrar") }));
    QVERIFY(m_mensajes->texts().isEmpty());
}

VENNICK_TEST_WIDGETS_MAIN(TestCaminoInforme)
#include "tst_caminoinforme.moc"
