#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace common {
class Findings;
class MessageService;
class OMiPrograma;
class ReportVariableStore;
class UniformSource;
} // namespace common

namespace data {
class OConexionBasedatos;
}

namespace strategic {

class CDatos;
class ContenidoGrid;
class PantallaCalculo;
class PasoGraficos;

// The statements entry of halvex without its window: the model's keys and
// year, the grid content, the calculation object, the stress-test settings,
// the save and load of the entered years, the edit of a cell and the run.
// The window IntroducirDatosFRM1 shows and drives it; the halvex report
// drives it with no window.
class EntradaEstados : public QObject
{
    Q_OBJECT

public:
    struct Entradas
    {
        data::OConexionBasedatos &empresa; // the program database
        data::OConexionBasedatos &informes; // the local report database v2008.xel
        common::MessageService &mensajes;
        common::UniformSource &aleatorios;
        common::OMiPrograma &programa; // LocalPath, LocalPath_UAC, SimboloMoneda
        common::ReportVariableStore *variables = nullptr;
    };

    explicit EntradaEstados(Entradas entradas, QObject *parent = nullptr);
    ~EntradaEstados() override;
    // An entry over the current program context's databases, store and
    // object, with the message service and the fixed-seed draws; null when
    // the context has no program or report database.
    static std::unique_ptr<EntradaEstados> delPrograma();

    // Set by the opener before Confirmar_Click.
    qint64 IdanoModelo = 0;
    qint64 idempresa = 0;
    QDate desde; // its year is N-1
    QDate hasta;

    CDatos &Tdatos();
    ContenidoGrid &grid();
    // What the entry works with (the window opens its dialogs on them).
    const Entradas &entradas() const;
    QString simboloMoneda() const;

    // The window's load step: FormatoGrid with "Karn_GridDatos". False
    // after "Load Error:" and the description.
    bool cargarRejilla();
    // Titles the year columns "Año " + year and loads the entered years.
    void Confirmar_Click();

    // Stores the entered years, the stress-test settings and the start
    // date. False after "No se han podido guardar los datos: " and the
    // cause; the grid keeps what was typed.
    [[nodiscard]] bool GuardarDatos();
    void CargarDatos();
    void CargarProyecciones(bool MasProbable, qint64 idexperimento);
    void CargarDPS();
    void CalcularFormulas(bool BorrarProyecciones);
    void AnularPoliticaPeriodificacion(qint64 idano, const QString &campo, int fila);
    void QuitarPoliticaPeriodificacion(qint64 idano, const QString &campo, int fila);

    // The projected columns covered (TaparProyecciones shown, Excel off).
    bool proyeccionesOcultas() const;
    void OcultarProyecciones(bool ocultar);
    bool verEscenariosHabilitado() const;

    // The edit of a cell in the overlay box: started on (fila, columna),
    // committed with the box's value (none: the box is empty) or cancelled.
    // The commit writes only while an edit is in progress; then the formula
    // passes, the save and the policy reset of a marker 4 or 5 row.
    void iniciarEdicion(int fila, int columna);
    bool edicionEnCurso() const;
    int filaEditada() const;
    int columnaEditada() const;
    void confirmarEdicion(const std::optional<double> &valor);

    // The stress-test settings (the boxes TestStress and Experimentos),
    // with their rules: checking sets 100; a number of 1 or less unchecks,
    // above 1 checks (and the check's rule sets 100).
    bool testStress() const;
    int experimentos() const;
    void setTestStress(bool marcado);
    void setExperimentos(int numero);

    // The year box: a new year N-1 (an invalid date: today's), hasta at
    // year + 5 and Confirmar_Click; nothing when the year is the same.
    void cambiarAno(const QDate &nuevo);

    // The run. The progress screen, the chart step and the viewer are the
    // window's (none: a windowless run). One run at a time (RunGuard).
    void setPantallaCalculo(PantallaCalculo *pantalla);
    void setPasoGraficos(PasoGraficos *paso);
    void setMostrarVisor(std::function<void()> mostrar);
    // After GuardarDatos wrote the model's start date: the workspace re-reads
    // its row.
    void setModeloGuardado(std::function<void()> releer);
    // The data-check list of the report's run: the checks that do not stop
    // the run (a profit-and-loss result that is not the balance sheet's)
    // list their findings there; none in the window's own run.
    void setHallazgos(common::Findings *hallazgos);
    // Saves first: no run on figures that are not stored.
    bool Calcular(bool VerGraficos, CDatos **datos);
    // Closing the window (or the end of a windowless use): saves once more.
    // When the save fails the user chooses: retry, close without saving or
    // stay (false: the window stays open with what was typed).
    [[nodiscard]] bool cerrar();

Q_SIGNALS:
    void proyeccionesOcultasCambiado(bool ocultas);
    void verEscenariosCambiado(bool habilitado);
    void ajustesEstresCambiados(bool testStress, int experimentos);
    void anoCambiado(const QDate &desde);
    // A run started or ended (the window disables its commands meanwhile).
    void calculoEnCurso(bool enCurso);

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};

} // namespace strategic
