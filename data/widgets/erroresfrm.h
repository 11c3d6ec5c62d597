#pragma once

#include "common/findings.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QSqlDatabase>

class QFrame;
class QLabel;
class QPushButton;
class QTableView;
class QTextEdit;

namespace data {

class OConexionBasedatos;
class Recordset;
class RecordsetModel;

// The owner of the data-check list: the program's report window. Until the
// report window exists, a plain hidden widget stands in; it is created on the
// first ask and never shown here.
QWidget *reportWindowOwner();
// The report window installs itself when it is created (a list made from then
// on belongs to it) and passes null when it unloads, which brings the
// stand-in back; a window that is destroyed while installed uninstalls
// itself.
void setReportWindowOwner(QWidget *ventana);

// The data-check list "Comprobación de los Datos": each finding of the
// engines becomes a numbered row of table errores of the local report
// database, error or warning as the catalogue tipoerrores says; a finding
// already listed (same number and text) is not listed again. Shown
// modeless over the report window; when the computation is over the user
// continues the report or leaves to correct the data.
//
// Loading (the constructor) and unloading (Unload, also on close) empty
// errores. A finding that the catalogue cannot classify (no row, a Null
// tipoerror) or any finding while the report database cannot be opened is
// listed as an error with the text given; without the database the rows are
// held in a private in-memory table for the window's life.
class ErroresFRM : public QDialog, public common::Findings
{
    Q_OBJECT

public:
    // `baseDatos` null: the report database of the current program context.
    explicit ErroresFRM(OConexionBasedatos *baseDatos = nullptr, QWidget *owner = nullptr);
    ~ErroresFRM() override;

    // The program's shared instance, loaded on first use (owned by the
    // report window owner); Unload drops it.
    static ErroresFRM *instancia();
    static bool hayInstancia();

    // Errors and warnings added since load; they also number them.
    qint32 NumErrores = 0;
    qint32 NumAvisos = 0;

    // --- public methods, in their order -------------------------------------

    // Enables ContinuarWarning, SaliryRevisar and Continuar.
    void HabilitarBotones();
    // Resets the counters, empties errores and shows the sorted list.
    void ConectarDAtos();
    // Shows the window over the report window with the sorted list: errors
    // first, then warnings, each kind in the order of numero.
    void VerErrores();
    // Adds one finding of check `IDTipoError` with the caller's text.
    void AñadirError(int IDTipoError, const QString &ExtraDescripcion) override;
    bool HayError() const override { return m_hayError; }

    // Unloads: raises descargado, clears HayError, empties errores, hides and
    // deletes the window later. A second call does nothing.
    void Unload();
    bool descargando() const { return m_descargado; }

    // The question of the long Continuar button for the current program.
    static QString textoConfirmacion();
    static QString tituloVentana() { return QStringLiteral("Comprobación de los Datos"); }

    // The rows listed and the database connection holding them (for views
    // and checks).
    Recordset *errores() const { return m_errores; }
    RecordsetModel *modelo() const { return m_modelo; }

public Q_SLOTS:
    // Escape and the title-bar close: "Salir y revisar los errores" while
    // that button answers; nothing before.
    void reject() override;

Q_SIGNALS:
    void descargado();
    void Continuar();
    void SaliryRevisar();

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Form_Load();
    void CargarImagenFondo();
    bool abrirBaseDatos();
    void vaciarErrores();
    void enlazar(bool ordenado);
    void ponerContadores();
    void mostrarSobrePropietario();
    void seguirFilaActual();
    void pulsarContinuarWarning();
    void pulsarContinuar();
    void pulsarSaliryRevisar();

    OConexionBasedatos *m_baseDatos = nullptr;
    QSqlDatabase m_db;
    QString m_conexionMemoria;
    // The findings listed since the list was emptied (number and text).
    QList<QPair<int, QString>> m_listados;
    bool m_hayError = false;
    bool m_descargado = false;
    bool m_quintara = false;
    QPixmap m_fondo;

    QPushButton *m_continuarWarning = nullptr;
    QPushButton *m_saliryRevisar = nullptr;
    QPushButton *m_continuar = nullptr;
    QFrame *m_frame2 = nullptr;
    QTableView *m_lista = nullptr;
    QLabel *m_labelObservaciones = nullptr;
    QTextEdit *m_textoint = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QLabel *m_label3 = nullptr;
    Recordset *m_errores = nullptr;
    RecordsetModel *m_modelo = nullptr;
};

// A findings sink for the engines that reaches the program's shared list,
// loading it on the first finding.
class ListaErroresFindings : public common::Findings
{
public:
    void AñadirError(int numero, const QString &texto) override;
    bool HayError() const override;
};

} // namespace data
