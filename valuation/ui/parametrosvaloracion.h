#pragma once

#include "common/messageservice.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QSqlDatabase;

namespace data {
class OConexionBasedatos;
}

namespace valuation {

// The controls of the two parameter windows that are bound to a column of
// the model's anomodelo row.
enum class Campo {
    Objetivo,
    inicioActividad,
    EmpresaValoradora,
    compradora,
    T1,
    T2,
    T3,
    T4,
    ponderacion,
    T5,
    T6,
    T7,
    c5_1, // activoextrafuncional
    c5_0, // inversionesfinancieras
    c5_2, // mediosliquidos
    Texto,
};

// Which window the parameters belong to: the purpose window shows all of
// them; the history window's hidden panel T1 to T7, ponderacion and Texto,
// with its own weighting default.
enum class VentanaParametros { Finalidad, Historico };

struct CampoParametro
{
    Campo campo;
    QString control; // the control's name ("T1", "c5(0)")
    QString tag; // the column as the window's tag spells it
    QString columna; // the column as the schema names it (the tag folded)
    int ayuda = -1; // the help icon beside it in the purpose window; -1: none
};

// The bound fields of a window, in the load order of its Part.
const QList<CampoParametro> &camposParametros(VentanaParametros ventana);
const CampoParametro &campoParametro(Campo campo);
// The column of a tag, matched without regard to case against the fixed
// list; empty for a tag that names none.
QString columnaDeTag(const QString &tag);
// A field that holds a number (T1 to T7, the three amounts): a number box.
bool esCampoNumerico(Campo campo);

// The two lists, in position order.
const QStringList &metodosPonderacion(); // "Primer Año", "Último Año", "Sin Ponderar"
const QStringList &objetivosInforme(); // "Valoración de la Empresa", ...
// The buying company (its caption and help icon 10) shows only for
// "Compra de la Empresa".
bool compradoraVisible(int posicionObjetivo);

// One message of the check on leaving a field.
struct AvisoCampo
{
    QString texto;
    common::MessageIcon icono = common::MessageIcon::Exclamation;
    friend bool operator==(const AvisoCampo &, const AvisoCampo &) = default;
};

struct ComprobacionCampo
{
    QList<AvisoCampo> avisos;
    QVariant valor; // what the field holds afterwards
};

// The check when a field loses the focus: the field, the value it holds (an
// invalid or Null value for an empty box) and, for T3 and T4, the value of
// the other premium.
// An empty number field passes every check; inicioActividad empty becomes
// "1905".
ComprobacionCampo comprobarCampo(Campo campo, const QVariant &valor, const QVariant &otro = QVariant());

// The valuation parameters of one model's anomodelo row, as one of the two
// windows loads, checks and stores them. Values are held as the windows show
// them: numbers as double (Null: an empty box), list positions as int (-1:
// nothing selected), texts as QString, inicioActividad as the year's text.
class ParametrosValoracion : public QObject
{
    Q_OBJECT

public:
    ParametrosValoracion(VentanaParametros ventana, data::OConexionBasedatos &empresa,
                         common::MessageService &mensajes, QObject *parent = nullptr);
    ~ParametrosValoracion() override;

    VentanaParametros ventana() const { return m_ventana; }
    qint64 IdanoModelo = 0;
    // The history window's period length, for the weighting default.
    int numeroAnos = 1;
    // The current date of the inicioactividad 0 rule (tests give their own).
    void setReloj(std::function<QDate()> reloj);

    QVariant valor(Campo campo) const;
    void setValor(Campo campo, const QVariant &valor);
    // The field left: its check, the messages shown, the final value kept
    // (the history window's panel checks T5 alone).
    ComprobacionCampo salirDeCampo(Campo campo);
    bool DatosCargados() const { return m_cargados; }

    // The defaults of a window for a Null column.
    QVariant porDefecto(Campo campo) const;

    // Loads the row of IdanoModelo; false after "Error en CargarDatos: " and
    // the cause (DatosCargados then false: nothing is saved).
    bool CargarDatos();
    // The purpose window's save: every bound column, in one statement.
    // Nothing while DatosCargados is false; false after "Error Guardando
    // datos: " and the cause.
    bool GuardarDatos();

    // For the history window's save: the panel's columns and the extra
    // ones given, written on db inside the caller's transaction. Throws
    // std::runtime_error with the Spanish cause.
    void escribir(const QSqlDatabase &db, const QList<QPair<QString, QVariant>> &extra) const;
    // The same load, throwing instead of showing (the history window's).
    void leer(const QSqlDatabase &db);

Q_SIGNALS:
    void valorCambiado(valuation::Campo campo);
    void cargados();
    // The purpose window stored the row of idano (an open history window
    // on that model reloads its panel so it does not write old values).
    void guardados(qint64 idano);

private:
    void alGuardarseOtro(qint64 idano, ParametrosValoracion *origen);

    VentanaParametros m_ventana;
    data::OConexionBasedatos &m_empresa;
    common::MessageService &m_mensajes;
    std::function<QDate()> m_reloj;
    QList<QVariant> m_valores;
    bool m_cargados = false;
    // The premiums the wrong way round last said on leaving their box.
    QString m_primasAvisadas;
};

} // namespace valuation
