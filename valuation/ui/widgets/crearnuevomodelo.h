#pragma once

#include <QDate>
#include <QDialog>
#include <QSqlDatabase>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace common {
class DateBox;
}

namespace valuation {

// The dialog "Crear Nuevo Modelo": the kind of a new model (for an
// accounting model the plan, 1990 or 2008, chosen on a panel that covers the
// dialog), its period from `tipotrimestres` of the local report database,
// its year and, for the date-range period, its start and end dates. It hands
// them to its opener in Aceptar and unloads; every unload raises Descargado.
// No window opens it today: the workspace makes new models from its list of
// model types.
class CrearNuevoModelo : public QDialog
{
    Q_OBJECT

public:
    // `informes`: the shared connection of the local report database;
    // `carpetaInstalacion`: the installation folder (LocalPath) below which
    // the pictures of "\datoslocales\mask\cremo\" are found. The period list
    // is filled here; a failure says "Error en CargarMonedas: " and keeps
    // the entries read so far.
    CrearNuevoModelo(QSqlDatabase informes, QString carpetaInstalacion, QWidget *parent = nullptr);
    ~CrearNuevoModelo() override;

    // The kind of model: 1 an accounting model whose plan the user still
    // chooses (the choice panel shows), 1 or 2 once chosen (1990, 2008).
    qint32 tipomodelo = 0;

    // Sets the kind and chooses the pictures and the choice panel.
    void Inicializar(qint32 tipomodelo);

    // "Aceptar": without a period or with a date box empty a message, and
    // the dialog stays; otherwise Aceptar and unload.
    void Aceptar_Click();

    // The period list's seventh entry: a range between two dates.
    static constexpr int PosicionEntreFechas = 6;

Q_SIGNALS:
    void Aceptar(qint32 tipomodelo, qint32 periodo, QDate FechaInicio, QDate FechaFinal);
    void Descargado();

public:
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CargarMonedas(QSqlDatabase informes);
    void FormarFechas();
    void ElegirPlan(qint32 plan);

    QString m_carpeta;
    QLabel *m_fondo = nullptr;
    QComboBox *m_periodo = nullptr;
    common::DateBox *m_ano = nullptr;
    QWidget *m_panelFechas = nullptr;
    common::DateBox *m_fechaInicio = nullptr;
    common::DateBox *m_fechaFinal = nullptr;
    QPushButton *m_aceptar = nullptr;
    QLabel *m_panelSeleccion = nullptr;
};

} // namespace valuation
