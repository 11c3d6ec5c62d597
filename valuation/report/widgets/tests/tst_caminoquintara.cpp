// quintara's report road in the workspace on the engine under test, with a
// recording report window and fakes for the valuation and the report text:
// the generation's checks, the road to the finished document (its steps in
// order, the margins, the 39 pictures), a valuation that fails, the
// generation guard, the data-check list's three exits, the PDF name and the
// mail hand-over, the period titles, the break-even chart, the installed
// pictures the road places (quintara's own title pictures) and "Análisis
// Patrimonial".
#include "common/tests/support/widgetsmain.h"
#include "data/widgets/frm_email.h"
#include "data/widgets/tablagenericasql.h"
#include "shell/widgets/form1.h"
#include "valuation/report/widgets/caminoquintara.h"
#include "workspace/widgets/tests/support/caminoprueba.h"

#include <QHash>
#include <QPlainTextEdit>

using caminotest::CapitalFalso;
using caminotest::InformeGrabador;
using common::ProgramId;
using informevaloracion::CaminoQuintara;
using workspace::Empresas1;

// Cases that generate a report share one order of calls: company and model first, then the
// workspace, the road plugged in, the analyses chosen, and last the dialog's acceptance. The
// fakes' answers must be set before that acceptance, as the road reads them while it runs.
// Afterwards the recorders tell what happened: messages, reports created, models valued, and the
// steps of the report window.
class TestCaminoQuintara : public caminotest::FixtureCamino
{
    Q_OBJECT

private Q_SLOTS:
    void sinAnalisisNoAbreInforme();
    void sinAnalisisActualAbreLaBusqueda();
    void quintaraHastaElDocumento();
    void valoracionFallida();
    void cerrarDuranteLaGeneracion();
    // Qt Test runs a slot ending in _data before the slot of the same name and then calls that one
    // once per row, so the two names must stay in step.
    void listaDeErrores_data();
    void listaDeErrores();
    void pdfYCorreo();
    void puntoMuertoSinDatos_data();
    void puntoMuertoSinDatos();
    void puntoMuertoEnElDocumento_data();
    void puntoMuertoEnElDocumento();
    void titulosDePeriodo_data();
    void titulosDePeriodo();
    void imagenesInstaladas();
    void comandoAbreElDialogo();
    void analisisPatrimonial();
};

// The check on the analyses comes before any work: one message, no report window, no model handed
// to the valuation. The guard must also be down, or the next acceptance would be refused.
void TestCaminoQuintara::sinAnalisisNoAbreInforme()
{
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.setCaminoInforme(std::make_unique<CaminoQuintara>());
    analisis(false);
    aceptar();
    QCOMPARE(m_mensajes->texts(), QStringList { Empresas1::TextoSinAnalisis.toString() });
    QCOMPARE(m_informesCreados, 0);
    QVERIFY(!w.generando());
    QVERIFY(m_ejecutor.modelos.isEmpty());
}

void TestCaminoQuintara::sinAnalisisActualAbreLaBusqueda()
{
    // Rows but no current row: the warning, then the analysis lookup; no report.
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(ProgramId::Quintara);
    // The context holds this connection for this case alone; the last line of the case takes it
    // back.
    m_contexto->baseDatosLocal = m_conexion;
    w.setCaminoInforme(std::make_unique<CaminoQuintara>());
    analisis(true);
    // One step past the last row leaves a list that has rows but no current one, which the next
    // check confirms. That is a different case from an empty list and has its own message.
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
    // No event loop runs inside a test slot, so a deferred deletion would stay queued. Sending
    // that event type by hand destroys the closed lookup now, and the pointer checked next is
    // empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w.TipoAnalisis());
    m_contexto->baseDatosLocal = nullptr;
}

// The longest case: one half-year report followed from the acceptance to the last step, with the
// model, the full list of steps and the picture table each checked, then a second report over the
// first.
void TestCaminoQuintara::quintaraHastaElDocumento()
{
    empresaConModelo(6, QDate(2009, 1, 1), QDate(2009, 6, 30));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.setCaminoInforme(std::make_unique<CaminoQuintara>());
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
    // A reference into the fake's list, good only until the next acceptance, which hands over
    // another model. The checks that use it therefore stand before that second run.
    const workspace::ModeloValoracion &m = m_ejecutor.modelos.first();
    QCOMPARE(m.IdanoModelo, 10);
    QCOMPARE(m.MetodoPonderacion, 3);
    // The model's period runs from January to June, but the valuation gets only the years, so both
    // ends read 2009.
    QCOMPARE(m.desde, QStringLiteral("2009"));
    QCOMPARE(m.hasta, QStringLiteral("2009"));
    QCOMPARE(m.g, 5.0f);
    QCOMPARE(m.Porcentajeponderacion, 1.0f);
    QCOMPARE(m.EmpresaValorada, QStringLiteral("Acme"));
    QCOMPARE(m.EmpresaValoradora, QStringLiteral("Valoradora SA"));
    QCOMPARE(m.EmpresaSolicitante, QStringLiteral("Compradora"));
    QCOMPARE(m_rutina.llamadas, 1);
    // The valuing company typed in the dialog has to reach the report text as well as the
    // valuation; the two fakes are checked apart because either could miss it.
    QCOMPARE(m_rutina.valoradora, QStringLiteral("Valoradora SA"));

    // The steps in their order: merge before the pictures, contents last.
    const QStringList &p = m_informe->pasos;
    // A mark is a number between two private-use characters, so marca(0) is U+E000, "0", U+E001.
    // Ordinary text does not hold these, so no template pass can take a mark for a placeholder. A
    // company name that itself contained "@fecha_informe@" would be changed if it went in before
    // the passes; its mark is not.
    const auto marca = [](int n) -> QString {
        return QChar(0xE000) + QString::number(n) + QChar(0xE001);
    };
    // The first 18 steps, compared whole, so a step added, dropped or moved in the road shows
    // here. Marks 0 to 4 are set before the merge ("combinar 0"), mark 5 for the activity after
    // it.
    const QStringList inicio {
        QStringLiteral("mostrar"), QStringLiteral("panel 1"), QStringLiteral("cabecera"),
        QStringLiteral("actividad 0"), QStringLiteral("panel 1"), QStringLiteral("limpiarVD"),
        // No analysis 13: the break-even placeholder goes.
        QStringLiteral("ReemplazarTexto @graficopuntomuerto@="),
        QStringLiteral("titulo Periodo de Análisis  del 01/01/2009 al 30/06/2009"),
        // What the user typed goes in after every template pass.
        QStringLiteral("reemplazar @empresa@=") + marca(0),
        // The cover's date, the day of the report.
        QStringLiteral("reemplazar @fecha_informe@=") + marca(1),
        // So do the names the valuation writes as variables.
        QStringLiteral("reemplazar @empresavalorada@=") + marca(2),
        QStringLiteral("reemplazar @empresavaloradora@=") + marca(3),
        QStringLiteral("reemplazar @empresasolicitante@=") + marca(4), QStringLiteral("evolucion 1"),
        QStringLiteral("margenes 425.25 850.5 708.75"), QStringLiteral("combinar 0"),
        QStringLiteral("ReemplazarTexto @actividad_empresa@=") + marca(5), QStringLiteral("saltos")
    };
    QCOMPARE(p.mid(0, inicio.size()), inicio);
    // The pictures take the next 39 places, positions 18 to 56, and whatever follows from position
    // 57 is compared at the end.
    const QStringList fotos = p.mid(inicio.size(), 39);
    // The expected pictures come from the road's own table, so the loop proves that every entry is
    // placed, in table order, at 100 by 100. It can't tell whether an entry is right; the checks
    // by index further down fix some of them.
    const auto tabla = CaminoQuintara::graficosValoracion(m_contexto->programa().LocalPath,
                                                          m_contexto->programa().LocalPath_UAC);
    QCOMPARE(tabla.size(), 39);
    for (int i = 0; i < 39; ++i)
        QCOMPARE(fotos.at(i),
                 QStringLiteral("foto %1 %2 100 100").arg(tabla.at(i).first, tabla.at(i).second));
    // Everything left after the pictures: the six marks give way to the real texts, then the
    // report is finished and the zoom set. Comparing the whole remainder also proves that nothing
    // runs after the zoom.
    QCOMPARE(p.mid(inicio.size() + 39),
             (QStringList { QStringLiteral("reemplazar ") + marca(0) + QStringLiteral("=Acme"),
                            QStringLiteral("reemplazar ") + marca(1) + QStringLiteral("=")
                                + m_contexto->programa().FechaLarga(QDate::currentDate()).toString(),
                            QStringLiteral("reemplazar ") + marca(2) + QStringLiteral("=Acme"),
                            QStringLiteral("reemplazar ") + marca(3) + QStringLiteral("=Valoradora SA"),
                            QStringLiteral("reemplazar ") + marca(4) + QStringLiteral("=Compradora"),
                            QStringLiteral("ReemplazarTexto ") + marca(5) + QStringLiteral("=Fabrica"),
                            QStringLiteral("finalizado 1"), QStringLiteral("zoom 100") }));
    // Shared pictures: "@f_per@" and "@f_per1@" take f_per.png.
    QCOMPARE(tabla.at(23).first, QStringLiteral("@f_per@"));
    QCOMPARE(tabla.at(24).first, QStringLiteral("@f_per1@"));
    QVERIFY(tabla.at(23).second.endsWith(QStringLiteral("/formulas/f_per.png")));
    QCOMPARE(tabla.at(24).second, tabla.at(23).second);
    // The placeholder carries an accent and its file name does not, so neither can be worked out
    // from the other. The picture is one a run draws, hence the user's preview folder and not the
    // installation.
    QCOMPARE(tabla.at(9).first, QStringLiteral("@grafico_histórico_prestamos@"));
    QVERIFY(tabla.at(9).second.endsWith(QStringLiteral("/preview/grafico_historico_prestamos_dc.png")));
    // The days are the difference between the two dates, not a count with both ends: 1 January to
    // 30 June 2009 covers 181 days and gives 180.
    QCOMPARE(w.NumeroDiasPeriodo, 180);

    // A new generation closes the finished report first.
    QPointer<InformeGrabador> primero = m_informe;
    aceptar();
    QVERIFY(primero.isNull() || primero->pasos.contains(QStringLiteral("descargar")));
    QCOMPARE(m_informesCreados, 2);
}

// A valuation that answers false ends the road without a message of its own. No report may stay
// behind in the workspace, the text routine must not have run, and the guard must be released.
void TestCaminoQuintara::valoracionFallida()
{
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.setCaminoInforme(std::make_unique<CaminoQuintara>());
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
void TestCaminoQuintara::cerrarDuranteLaGeneracion()
{
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.setCaminoInforme(std::make_unique<CaminoQuintara>());
    analisis(true);
    w.show();
    // Starts as true so that the case fails if the callback is never called: only a close refused
    // during the valuation turns it to false.
    bool cerrada = true;
    m_ejecutor.durante = [&] {
        cerrada = w.close();
    };
    aceptar();
    // The callback holds references to this slot's local variables, so it is removed before they
    // go out of scope.
    m_ejecutor.durante = nullptr;
    QVERIFY(!cerrada);
    QVERIFY(w.isVisible());
    QCOMPARE(m_mensajes->texts(), QStringList { Empresas1::TextoGenerando.toString() });
    QVERIFY(!w.generando());
    QVERIFY(w.Analisis());
    // Once the report is done the window closes again.
    QVERIFY(w.close());
}

void TestCaminoQuintara::listaDeErrores_data()
{
    QTest::addColumn<int>("salida"); // 0 Continuar, 1 SaliryRevisar, 2 the title bar's close
    QTest::newRow("continuar") << 0;
    QTest::newRow("salir y revisar") << 1;
    QTest::newRow("cierre de la ventana") << 2;
}

// With a finding in the run, the acceptance returns while the road is still waiting for the user's
// choice on the list. Going on finishes the same report; both other exits drop it.
void TestCaminoQuintara::listaDeErrores()
{
    QFETCH(int, salida);
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.setCaminoInforme(std::make_unique<CaminoQuintara>());
    analisis(true);
    m_ejecutor.conError = true;
    aceptar();
    // The road is halted midway here: the guard is up, the report window exists with its panel
    // showing, and the finishing step has not come yet.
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

    // Taken only after the check above that the list exists. The first two exits are raised as the
    // window's signals; the third really closes it, as the title bar does.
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
        // For the two exits that drop the report, the window may be destroyed already or still be
        // waiting for deletion. In the second case unloading must be its last step and its panel
        // must be down.
        QVERIFY(!w.Analisis());
        QVERIFY(m_informe.isNull() || m_informe->pasos.endsWith(QStringLiteral("descargar")));
        QVERIFY(m_informe.isNull() || !m_informe->panel);
    }
    QVERIFY(!data::ErroresFRM::hayInstancia());
    // The command is free again.
    m_mensajes->clear();
    // The same workspace runs again without findings. Only the refusal text is looked for, since
    // the point is that the guard came down after each of the three exits.
    m_ejecutor.conError = false;
    aceptar();
    QVERIFY(!m_mensajes->texts().contains(Empresas1::TextoGenerando.toString()));
}

void TestCaminoQuintara::pdfYCorreo()
{
    empresaConModelo(6, QDate(2009, 1, 1), QDate(2009, 6, 30));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.setCaminoInforme(std::make_unique<CaminoQuintara>());
    analisis(true);
    aceptar();
    QVERIFY(m_informe);
    QString nombre = QStringLiteral("Analisis Acme.pdf");
    // The name travels by pointer: the report proposes one and the workspace overwrites it in
    // place, so the new value is there as soon as the signal returns. The space before ".pdf"
    // belongs to the expected name.
    Q_EMIT m_informe->AntesGrabarFicheroAdjuntoPDF(&nombre);
    QCOMPARE(nombre, QStringLiteral("Analisis_Empresa_Acme_Periodo_6_Año_2009 .pdf"));
    // With false as the last argument the period part is left out, even though a period of 6 is
    // passed.
    QCOMPARE(workspace::NombrePdfInforme(QStringLiteral("Acme"), 6, 2009, false),
             QStringLiteral("Analisis_Empresa_Acme_Año_2009 .pdf"));

    QString fichero = QStringLiteral("/tmp/informe.pdf");
    Q_EMIT m_informe->MandarEmail(&fichero);
    // The mail window is found through the object tree, so it has to be a child of the workspace.
    // The file named in the signal isn't created here; only the window and its text are checked.
    auto *correo = w.findChild<data::frm_EMail *>();
    QVERIFY(correo);
    QCOMPARE(correo->findChild<QPlainTextEdit *>(QStringLiteral("textoemail"))->toPlainText(),
             QStringLiteral("Adjunto remito informe solicitado de la empresa: 'Acme'"));
    correo->close();
}

// Two ways of having no sales, each with its own warning: no row at all for the page, and a row
// whose c415 is 0.
void TestCaminoQuintara::puntoMuertoSinDatos_data()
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

void TestCaminoQuintara::puntoMuertoSinDatos()
{
    // The 1990-plan path with analysis 13 chosen: the pictures of an earlier
    // run go, the warning, and no chart in the finished report.
    QFETCH(bool, conFila);
    QFETCH(QString, mensaje);
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    // Emptied first, so that the run finds either no row or just the one inserted below; emptied
    // again at the end of the case.
    QVERIFY(ejecutar(QStringLiteral("DELETE FROM mod201p5")));
    if (conFila)
        QVERIFY(ejecutar(QStringLiteral(
            "INSERT INTO mod201p5 (idmod201p5, idempresa, idano, c415) VALUES (5, 1, 10, 0)")));
    Empresas1 &w = abrir(ProgramId::Quintara);
    // Empty files stand in for the pictures of an earlier run, one for each of the three
    // scenarios. Their paths depend on the program's folders, so they can be made only once the
    // workspace is open, and the folder is created in case it is not there.
    QStringList antiguos;
    for (int escenario = 1; escenario <= 3; ++escenario) {
        antiguos << common::breakEvenPicturePath(m_contexto->programa(), escenario);
        QDir().mkpath(QFileInfo(antiguos.last()).absolutePath());
        QFile f(antiguos.last());
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    w.setCaminoInforme(std::make_unique<CaminoQuintara>());
    // Takes the place of the usual choice of analyses: the query yields the constant 13 for each
    // row of empresas, enough to make the break-even analysis a chosen one without a table of
    // analyses.
    QVERIFY(w.Analisisdata().open(m_conexion->ConexionPersistente(),
                                  QStringLiteral("SELECT 13 AS idanalisis FROM empresas")));
    aceptar();
    QCOMPARE(m_mensajes->texts(), QStringList { mensaje });
    QCOMPARE(m_mensajes->last().icon, common::MessageIcon::Exclamation);
    // All three old files must be gone. One left on disk could otherwise pass for a chart of this
    // run.
    for (const QString &fichero : antiguos)
        QVERIFY2(!QFileInfo::exists(fichero), qPrintable(fichero));
    QVERIFY(m_informe);
    // No step may place the chart; the placeholder is replaced by nothing instead, and the report
    // still reaches its finishing step. A missing break-even chart is a warning, not a failure.
    for (const QString &paso : m_informe->pasos)
        QVERIFY2(!paso.startsWith(QStringLiteral("foto @graficopuntomuerto@")), qPrintable(paso));
    QVERIFY(m_informe->pasos.contains(QStringLiteral("ReemplazarTexto @graficopuntomuerto@=")));
    QVERIFY(m_informe->pasos.contains(QStringLiteral("finalizado 1")));
    QVERIFY(ejecutar(QStringLiteral("DELETE FROM mod201p5")));
}

void TestCaminoQuintara::puntoMuertoEnElDocumento_data()
{
    QTest::addColumn<bool>("hecho"); // whether the break-even chart was made
    QTest::newRow("gráfico hecho") << true;
    QTest::newRow("sin gráfico") << false;
}

void TestCaminoQuintara::puntoMuertoEnElDocumento()
{
    // The placeholder takes the chart when it was made, and is removed
    // (replaced by nothing) when not, before the merge.
    class Camino final : public CaminoQuintara
    {
    public:
        // The override answers for the chart without reading any sales or drawing anything, so
        // this case checks only what the road does with the answer. It also makes the chosen
        // analyses irrelevant, which is why the usual list serves.
        bool hecho = false;
        bool IncluirPuntoMuerto(workspace::EspacioInforme &) override { return hecho; }
    };
    QFETCH(bool, hecho);
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(ProgramId::Quintara);
    auto camino = std::make_unique<Camino>();
    camino->hecho = hecho;
    w.setCaminoInforme(std::move(camino));
    analisis(true);
    aceptar();
    QVERIFY(m_informe);
    const QStringList &p = m_informe->pasos;
    const QString foto = QStringLiteral("foto @graficopuntomuerto@ %1 50 50")
                             .arg(common::breakEvenPicturePath(m_contexto->programa(), 1));
    const QString quitar = QStringLiteral("ReemplazarTexto @graficopuntomuerto@=");
    // Exactly one of the two steps occurs, exactly once. As the counts are checked first, the
    // position looked up next belongs to a step that is really there.
    QCOMPARE(p.count(foto), hecho ? 1 : 0);
    QCOMPARE(p.count(quitar), hecho ? 0 : 1);
    const qsizetype paso = p.indexOf(hecho ? foto : quitar);
    QVERIFY(paso > p.indexOf(QStringLiteral("limpiarVD")));
    QVERIFY(paso < p.indexOf(QStringLiteral("combinar 0")));
}

void TestCaminoQuintara::titulosDePeriodo_data()
{
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("texto");
    // For code 6 the dates come from the text and not from the year: the call passes 2008 and the
    // title still says 2009. That text starts with a space, hence the two spaces after "Análisis".
    // Codes 0 and 5 use the year and ignore the text.
    QTest::addColumn<QString>("titulo"); // empty: the report keeps its own
    QTest::newRow("0") << 0 << "(Trimestre Inicial)"
                       << "Trimestre inicial del Año 2008";
    QTest::newRow("5") << 5 << "(Año Completo)"
                       << "Año 2008";
    QTest::newRow("6") << 6 << " del 01/01/2009 al 30/06/2009"
                       << "Periodo de Análisis  del 01/01/2009 al 30/06/2009";
    QTest::newRow("9") << 9 << "(No definido el Periodo)" << QString();
}

void TestCaminoQuintara::titulosDePeriodo()
{
    QFETCH(int, codigo);
    QFETCH(QString, texto);
    QFETCH(QString, titulo);
    // No title at all is turned into an empty string, so the row for code 9 can be compared like
    // the others.
    QCOMPARE(informevaloracion::TituloPeriodoInforme(codigo, 2008, texto).value_or(QString()), titulo);
}

void TestCaminoQuintara::imagenesInstaladas()
{
    // In the built installation, where halvex's covers of the same names
    // stand in the shared folder: the three title pictures are quintara's
    // own, the formula pictures the shared folder's, and every file is there.
    const QString instalacion = qEnvironmentVariable("VENNICK_BUILD_DIR") + QStringLiteral("/installation");
    // A precondition of the case: the shared folder holds a titulo.png too. Without it, a lookup
    // in the wrong folder would find nothing and the case would not show which of two equal names
    // wins.
    QVERIFY(QFileInfo::exists(instalacion + QStringLiteral("/datoslocales/mask/gra/titulo.png")));
    const QString propia = instalacion + QStringLiteral("/datoslocales/quintara/mask/gra/");
    const QString formulas = instalacion + QStringLiteral("/datoslocales/mask/gra/formulas/");
    // The placeholders whose pictures must come from quintara's own folder; any other installed
    // picture is expected among the shared formulas.
    const QHash<QString, QString> titulos {
        { QStringLiteral("@titulo_anexoI@"), QStringLiteral("anexo1.png") },
        { QStringLiteral("@titulo_anexoII@"), QStringLiteral("anexo2.png") },
        { QStringLiteral("@titulo_resumen_ejecutivo@"), QStringLiteral("titulo.png") }
    };
    int vistos = 0;
    int deFormulas = 0;
    for (const auto &[marca, fichero] :
         CaminoQuintara::graficosValoracion(instalacion, QStringLiteral("/usuario"))) {
        // "/usuario" is a made-up user folder. Entries below it are pictures a run draws, so there
        // is no installed file to look for.
        if (fichero.startsWith(QStringLiteral("/usuario/")))
            continue;
        if (titulos.contains(marca)) {
            QCOMPARE(fichero, propia + titulos.value(marca));
            ++vistos;
        } else {
            QVERIFY2(fichero.startsWith(formulas), qPrintable(fichero));
            ++deFormulas;
        }
        QVERIFY2(QFileInfo::exists(fichero), qPrintable(fichero));
    }
    // The totals keep the loop honest, as it would also pass if it skipped everything: 3 titles
    // and 19 formulas make 22 installed pictures. Out of a table of 39, that leaves 17 for the
    // user's folder.
    QCOMPARE(vistos, 3);
    QCOMPARE(deFormulas, 19);
}

void TestCaminoQuintara::comandoAbreElDialogo()
{
    // With the program's road plugged in the command opens the definition
    // dialog over the workspace; a generation under way refuses it.
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(ProgramId::Quintara);
    w.setCaminoInforme(std::make_unique<CaminoQuintara>());
    // No analyses are chosen in this case and the command still opens the dialog without a
    // message; the checks on them belong to the acceptance.
    w.GenerarAnalisisBoton_Click(1);
    QVERIFY2(m_mensajes->texts().isEmpty(), qPrintable(m_mensajes->texts().join(u'|')));
    QVERIFY(w.DefinirInforme());
    QVERIFY(w.DefinirInforme()->isVisible());
    QCOMPARE(w.DefinirInforme()->parentWidget(), &w);
    w.DefinirInforme()->Descargar();
    QCoreApplication::processEvents();
}

void TestCaminoQuintara::analisisPatrimonial()
{
    // The selected model reaches the valuation before it runs.
    empresaConModelo(5, QDate(2009, 1, 1), QDate(2009, 12, 31));
    Empresas1 &w = abrir(ProgramId::Quintara);
    // The road is called directly and not plugged into the workspace, which lends only its report
    // space. The same object serves the failed run and the good one, so a failure must leave
    // nothing behind that stops the next.
    CaminoQuintara camino;
    CapitalFalso ventana;
    m_ejecutor.respuesta = false;
    // The valuation is told to fail, yet the model has already been handed over, which proves the
    // order. The window records no step, so it is not touched until the valuation succeeds.
    QVERIFY(!camino.Command3_Click(w.espacioInforme(), ventana));
    QCOMPARE(m_ejecutor.modelos.size(), 1);
    QCOMPARE(m_ejecutor.modelos.first().IdanoModelo, 10);
    QVERIFY(ventana.pasos.isEmpty());
    m_ejecutor.respuesta = true;
    QVERIFY(camino.Command3_Click(w.espacioInforme(), ventana));
    // The window is filled before it is shown: company and year, the chart, the quoted name, and
    // the showing last.
    QCOMPARE(ventana.pasos,
             (QStringList { QStringLiteral("Acme|2009"), QStringLiteral("grafico"),
                            QStringLiteral("'Acme'"), QStringLiteral("mostrar") }));
    QVERIFY(m_mensajes->texts().isEmpty());
}

// Supplies the program's main function for this class. The moc file is included after it because
// the class with Q_OBJECT is declared in this source and not in a header.
VENNICK_TEST_WIDGETS_MAIN(TestCaminoQuintara)
#include "tst_caminoquintara.moc"
