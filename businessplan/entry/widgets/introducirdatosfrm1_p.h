#pragma once

// The window's parts, shared by its two source files.

#include "businessplan/entry/widgets/introducirdatosfrm1.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTextEdit;
class QTimer;
class QToolButton;

namespace common {
class NumberBox;
}
namespace data {
class ErroresFRM;
class FieldBinding;
class Recordset;
} // namespace data
namespace report {
class DocumentoTexto;
class EditorTexto;
class ReglaTexto;
class VistaTexto;
} // namespace report

namespace businessplan {

class EntradaPlan;
class GraficosPlan;
class PasoCostes;
class PasoFinanciacion;
class PasoInversion;

struct IntroducirDatosFRM1::Datos
{
    ~Datos();

    IntroducirDatosFRM1 *q = nullptr;
    std::unique_ptr<EntradaPlan> entrada;
    QString instalacion;
    QString usuario;
    QString simbolo = QStringLiteral("€");
    std::function<bool()> derechoAyuda;
    bool cargada = false; // the load step ran
    bool centrada = false;
    bool enCurso = false; // a plan run holds the program's guard
    FabricaCalculo fabrica;
    std::unique_ptr<CDatos> calculo;
    bool planEnCurso = false; // this window's plan run holds the guard
    bool totalesEnCurso = false; // this window's totals run holds the guard
    bool totalesOtraVez = false; // asked for again during it
    int totalesHechos = 0; // funding runs of this window
    bool cambiado = false; // the user changed the plan since the opening
    bool vigilaCambios = false; // the rows' signals are connected
    QPointer<QWidget> focoAntesDelCalculo; // the focus when a run began
    QPointer<QWidget> rejillaAntesDelCalculo; // the grid it was in, if any

    // --- controls
    QLabel *fondoVentana = nullptr;
    QTabWidget *pasos = nullptr; // TabControl1
    QList<QWidget *> paginas;
    QList<QLabel *> fondos; // by step; step 1's and 2's are the pages' own
    PasoCostes *costes = nullptr;
    PasoInversion *inversion = nullptr;
    PasoFinanciacion *financiacion = nullptr;
    QList<QLabel *> iconos; // ayuda(0) .. ayuda(20)
    QPixmap iconoNormal;
    QPixmap iconoResaltado;
    QTextEdit *textoayuda = nullptr;
    report::DocumentoTexto *documentoAyuda = nullptr;

    // step 0
    QLineEdit *empresavaloradora = nullptr;
    QLineEdit *empresaValorada = nullptr;
    QCheckBox *autoempleo = nullptr;
    common::NumberBox *tasaImpositiva = nullptr;
    common::NumberBox *tasaLibreRiesgo = nullptr;
    common::NumberBox *politicaClientes = nullptr;
    common::NumberBox *politicaProveedores = nullptr;
    QComboBox *combo[4] = {};
    QTabBar *tabDescripciones = nullptr;
    std::unique_ptr<report::EditorTexto> editorTexto;
    report::VistaTexto *texto = nullptr;
    report::ReglaTexto *regla = nullptr;
    QWidget *barraFormato = nullptr;
    QToolButton *negrita = nullptr;
    QToolButton *cursiva = nullptr;
    QToolButton *subrayado = nullptr;
    QList<QToolButton *> alineaciones;
    QToolButton *vinetas = nullptr;
    QToolButton *numeracion = nullptr;
    QPushButton *copiar = nullptr;
    QPushButton *pegar = nullptr;
    QPushButton *cortar = nullptr;
    bool cargandoDescripcion = false;
    bool reglaAsociada = false;

    // step 3
    common::NumberBox *ventasMensuales = nullptr;
    common::NumberBox *c5[3] = {};
    common::NumberBox *ivaSoportado = nullptr;
    common::NumberBox *ivaRepercutido = nullptr;
    common::NumberBox *c51[18] = {}; // 2 to 17 used

    // step 5
    QLabel *cabeza = nullptr; // Picture1
    QLabel *image8 = nullptr;
    QPushButton *calcularGrafico = nullptr;
    QPushButton *informeCliente = nullptr;
    common::NumberBox *umbral = nullptr; // TDBNumber4
    common::NumberBox *margen1 = nullptr;
    common::NumberBox *ventas1 = nullptr;

    // --- bindings over the plan row
    data::Recordset *enlazado = nullptr;
    std::vector<data::FieldBinding *> enlaces;
    int pasoActual = 0;
    bool revirtiendo = false;
    bool guardandoCaja = false;
    // A save on leaving a box failed: what is typed stays held for the
    // close, which tries again and asks, so that moving from box to box does
    // not repeat the message.
    bool falloAlSalir = false;
    // Cut as the window is destroyed: the hiding its base does moves the focus.
    QMetaObject::Connection alSalirDeCaja;
    QTimer *vigilaCalculo = nullptr;

    void construir();
    // Escape on the window: a grid cell being typed gets its value back;
    // else, with changes, the question before the close; else the close.
    void escape();
    void vigilarCambios();
    QWidget *construirPaso0();
    QWidget *construirPaso3();
    QWidget *construirPaso4();
    QWidget *construirPaso5();
    QLabel *fondo(QWidget *pagina, const char *nombre);
    QLabel *crearIcono(int indice, QWidget *padre, int left, int top);
    common::NumberBox *caja(QWidget *padre, const QString &nombre, double minimo, double maximo,
                            const QString &formato);
    QLabel *etiqueta(QWidget *padre, const QString &texto, int left, int top, int width, int height);
    void conectar();
    // The plan row written as the keyboard leaves one of its boxes, so that
    // what was typed is not held until the window closes.
    void guardarAlSalirDeCaja(QWidget *antes);
    // A box that shows 0 as an empty box, left empty by the user: its field
    // of the plan row takes 0, as it looks, not a missing value the run
    // stops at.
    void ceroSiVacia(QWidget *caja);
    void cargar();
    void enlazar();
    void CargarImagenes();
    void ajustarFondos();
    // The keyboard on the first field of the step shown, unless it is
    // already on one of its fields.
    void enfocarPrimerCampo();
    void fondoPaso1(int subpaso);

    // The number boxes under `ambito` hold no text they cannot read; the
    // one being typed in takes its text. False after the refusal's message,
    // the box focused again.
    bool cajasAceptadas(QWidget *ambito);
    // The close's save of the plan row, the description and the lines; false after
    // the failure's message, what was typed still pending.
    bool guardarAlCerrar();
    void cambioDePaso(int destino, bool *cancelar);
    void CargarFormasCobroPago();
    void MostrarPoliticasCobrosPagos();
    void elegirFormaCobroPago(int lista, int posicion);
    bool guardia() const;
    void setGuardia(bool puesta);
    void graficoAnticuado();
    void copiarSiDistinto(common::NumberBox *destino, const QVariant &valor);
    void ponerEnCurso(bool curso);
    std::unique_ptr<CDatos> nuevoCalculo();
    void calcularTotales();

    // step 5's plan run and report (introducirdatosfrm1_plan.cpp)
    // The anchor of the plan runs: the objects of a run report through its
    // messages and data checks, which the run's guard holds, so that each
    // distinct box and finding of the repeated loads comes once.
    std::unique_ptr<CDatos> calculoPlan;
    std::shared_ptr<GraficosPlan> graficos; // shared: complete only where it is made
    CreadorInformePlan creadorInforme;
    std::unique_ptr<InformePlan> informe;
    QPointer<data::ErroresFRM> errores;
    std::unique_ptr<CDatos> calculoDelPlan();
    bool ejecutarPlan();
    void pasadaPlan();
    void mostrarCuadroMando();
    data::ErroresFRM &tomarErrores();

    // help and descriptions (introducirdatosfrm1_ayuda.cpp)
    void construirDescripciones(QWidget *pagina);
    void CargarDescripcion(int forzar);
    void textoCambiado();
    void aplicarFormato(int accion);
    void actualizarRegla();
    void tamanoPaginaTexto();
    bool teclaAyuda(QObject *watched, QEvent *event);
    bool punteroIcono(QObject *watched, QEvent *event);
    void mostrarTextoAyuda(const QString &html);
    bool ayudaSoloLectura() const;
};

} // namespace businessplan
