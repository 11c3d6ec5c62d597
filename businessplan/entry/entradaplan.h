#pragma once

#include "businessplan/entry/financiacion.h"
#include "businessplan/entry/sueldos.h"
#include "common/messageservice.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace data {
class OConexionBasedatos;
class Recordset;
} // namespace data

namespace businessplan {

// The four collection and payment terms of the term lists, in the order
// shown, with the days stored: cash is 1 day.
struct FormaCobroPago
{
    const char16_t *texto;
    int dias;
};
inline constexpr FormaCobroPago FormasCobroPago[] = {
    { u"Contado", 1 },
    { u"A 30 Días", 30 },
    { u"A 60 Días", 60 },
    { u"A 90 Días", 90 },
};
// The list position of a stored term (1, 30, 60, 90 -> 0 to 3); -1 for any
// other value, which selects nothing.
int posicionFormaCobroPago(const QVariant &dias);
// The other list of a pair of Combo1 (0 and 1 clients, 2 and 3 suppliers).
int listaPareja(int lista);

// The plan-row column that a term list sets.
QString columnaFormaCobroPago(int lista);

// The business-plan wizard without its window: the data sources of one
// model over the program database and merovane's local report, help and
// text databases, every query with the model key bound. The window
// IntroducirDatosFRM1 shows and drives it; the funding and the plan run of
// the wizard work on it too.
class EntradaPlan : public QObject
{
    Q_OBJECT

public:
    struct Entradas
    {
        data::OConexionBasedatos &programa; // the program database (Mobe_ tables, empresas, cuerpoanalisis)
        data::OConexionBasedatos
            &informes; // v2008.xel: sys_constantes, mobe_sys_cuotas, mobe_elementos_inversion
        data::OConexionBasedatos *ayuda = nullptr; // h2008: ayuda; none: no step help
        common::MessageService &mensajes;
    };

    explicit EntradaPlan(Entradas entradas, QObject *parent = nullptr);
    ~EntradaPlan() override;
    // An entry over the current program context's databases and message
    // service; null when the context has no program or report database.
    static std::unique_ptr<EntradaPlan> delPrograma();

    const Entradas &entradas() const;
    qint64 idempresa() const;
    qint64 idano() const;

    // Binds the entry to a model, in the order of the wizard's opening: the
    // service lines (made when missing), staff, the terms list, the tax
    // lines, the plan row (made when missing), the investment elements, the
    // investment budget, the two plan loans (made when missing); and reads the
    // payroll tables once. False, with the description in *error, when a
    // step fails (the steps before it stay done).
    bool Inicializar(qint64 idempresa, qint64 idano, QString *error);

    // The data sources ("datos", "sueldos", ...), valid after Inicializar.
    data::Recordset &datos();
    data::Recordset &sueldos();
    data::Recordset &formasCobroPago();
    data::Recordset &serviciosExteriores();
    data::Recordset &tributos();
    data::Recordset &elementosInversion();
    data::Recordset &presupuestoActivoFijo();
    data::Recordset &prestamosHipotecarios();
    data::Recordset &descripciones();
    const TablasNomina &tablasNomina() const;

    // While a close's save is tried: the entry's boxes with only an OK
    // button are kept, not shown (one failure is told by every step alike);
    // soltarMensajes ends it and answers them in order. Questions pass at
    // once.
    void retenerMensajes();
    QList<common::MessageRequest> soltarMensajes();

    // Writes the plan row's pending edit; false (after the recordset's
    // message) when the database refuses it.
    bool guardarDatos();

    // --- staff, service and tax lines -----------------------------------------
    // Writes the pending edit of a row of the staff, service or tax lines,
    // checked against the model in the write's transaction; false after
    // telling why, the edit still pending for the next save.
    bool guardarLinea(data::Recordset &lineas);
    // Any write of a row of those lines (`escribir`, a grid cell's), run in
    // a transaction with the model checked first and committed after it:
    // false after telling why when the check or the commit fails (the
    // written edit is then pending again), or when `escribir` fails with a
    // reason in its argument (an empty one: it has told its own).
    bool escribirLinea(data::Recordset &lineas, const std::function<bool(QString *error)> &escribir);
    // The close's save of the three: every pending edit written; false
    // after the message of the first that failed (the rest stay pending).
    bool guardarLineasPendientes();

    // A new staff row (businessplan::AnadirTrabajador); false after telling
    // why.
    bool AnadirTrabajador();
    // Deletes the current staff row (the window has asked first).
    bool EliminarTrabajador();
    void CalcularTablaSueldos();

    // --- services and taxes --------------------------------------------------
    // Recompute the current line and store the totals into the plan row
    // (servicios_exteriores_total, total_iva_mensual; tributos_total); the
    // monthly base total of the services, shown only, is returned.
    bool CalculoServiciosExteriores(double *totalMensualBi = nullptr);
    bool Calculotributos();

    // --- terms ---------------------------------------------------------------
    // The stored term of list i (its plan-row column), and the choice of
    // entry `posicion` on list i: stores its days and writes the plan row.
    QVariant formaCobroPago(int lista) const;
    bool elegirFormaCobroPago(int lista, int posicion);

    // --- step help (h2008, table ayuda) ----------------------------------------
    // The help key of a step: "paso" + step + sub-step.
    static QString claveAyuda(int paso, int subpaso);
    // The stored help text (Qt rich text) of the step; empty when none.
    QString textoAyuda(int paso, int subpaso) const;
    // Stores the text as the step's help, adding its row (key from DameKey)
    // or updating it. The caller has checked the right to edit help.
    bool guardarTextoAyuda(int paso, int subpaso, const QString &texto);

    // --- descriptions ---------------------------------------------------------
    // Binds "descripciones" to the model's row of tipo (0 project, 1
    // product), made when missing; when its text is empty (as plain text)
    // it is prefilled from block (4, 1) or (4, 2) of cuerpoanalisis and
    // written. Answers the description's rich text.
    QString CargarDescripcion(int tipo);
    // Puts the editor's rich text into the bound description row (pending
    // until guardarDescripcion or the next bind).
    void cambiarDescripcion(const QString &texto);
    // Writes the bound description row; true with none bound. A refusal is
    // shown with its cause and the text stays pending.
    bool guardarDescripcion();

    // --- investment budget and funding -----------------------------------------
    // CalcularPresupuestoInversion_Totales: the budget totals and the funding of
    // the plan from the rows held (no grid's current row moves), the service
    // and tax lines refreshed first. The plan row's funding columns and both
    // loan rows are written at the end in one transaction on the shared
    // connection. Its messages go through the entry's message service. On a
    // failure nothing is written, the plan row's funding columns go back to
    // what they held while the entries typed before the run stay pending, the
    // row source stays open (opened again when a lost link closed it) and the
    // loans are reloaded. Emits totalesCalculados with what the window shows,
    // whatever the outcome.
    ResultadoFinanciacion CalcularPresupuestoInversion_Totales();

    // For tests only: runs inside the funding store's transaction once both
    // loan rows are written, before the plan row; false (with a description
    // in *error) makes the store fail there. None (the default): nothing runs.
    using PruebaAlmacen = std::function<bool(QString *error)>;
    void ponerPruebaTrasPrestamos(PruebaAlmacen prueba);
    // For tests only: runs just before a row save of the entry commits its
    // own transaction (the plan row, the description, the lines).
    void ponerPruebaAntesDeConfirmar(std::function<void()> prueba);

Q_SIGNALS:
    // The plan row was bound again (Inicializar, a plan run).
    void datosEnlazados();
    // A run of CalcularPresupuestoInversion_Totales ended (every outcome).
    void totalesCalculados(const businessplan::ResultadoFinanciacion &resultado);

private:
    struct Privado;
    std::unique_ptr<Privado> d;
};

// True when the rich text (Qt HTML or plain) shows no text: only tags,
// blanks and non-breaking spaces; the head, style sheets, scripts and
// comments count as nothing, a picture as something.
bool textoPlanoVacio(const QString &html);

// The new plan row of a model, written with bound values: every column 0
// and every text column empty, then the key from DameKey, idempresa, idano
// and the defaults (threshold 10, autoempleo False, both terms 1, risk-free
// rate 3.75, minimum autonomy 39, empresavaloradora empty, empresavalorada
// the company's name read from empresas by idempresa, empty when Null).
// Read again and written in one transaction held for the model, so that
// workstations opening a new model at once make one row: none is added when
// the model has one by then. False, with the description in *error, on a
// failure.
bool crearFilaPlan(data::OConexionBasedatos &programa, qint64 idempresa, qint64 idano, QString *error);

// CargarPrestamos "hipotecario": the model's two plan loans, by name
// ('Prestamo a Proveedores' first), each made when missing with the terms
// of a new plan loan (12 payments a year, payment at the end, fixed rate,
// spread 0, 5 %, 5 years), the missing ones read again and made in one
// transaction held for the model, as the plan row is. False when a loan
// cannot be written (nothing of them is then kept).
bool CargarPrestamos(data::Recordset &prestamos, data::OConexionBasedatos &programa, qint64 idempresa,
                     qint64 idano, common::MessageService &mensajes);

} // namespace businessplan
