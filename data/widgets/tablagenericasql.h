#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;

namespace data {

class Recordset;
class RecordsetModel;
class RejillaRegistros;

// One column of a lookup-table layout: the field it shows, its caption,
// width (twips), visibility and place.
struct ColumnaVista
{
    QString campo;
    QString titulo;
    int ancho = 0;
    bool visible = true;
    int orden = 0;
};

// The columns of layout `vista` in the layout file `fichero` (an INI file:
// [layout] sections, "field=caption|width|visible|order" lines), by order;
// empty when the file or the layout is missing.
QList<ColumnaVista> leerVista(const QString &fichero, const QString &vista);

// The layout file of the installation: LocalPath + "/datoslocales/vistas/...".
QString ficheroVistasTablaGenerica();

// The generic lookup table: the rows of one query in a grid laid out by a
// named layout, picked one by one and handed on through signals; optional
// adding, editing and deleting (never of system rows, "sistema" = 1) and an
// observation text per row.
class TablaGenericaSQL : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool BaseDatosVisible READ BaseDatosVisible WRITE setBaseDatosVisible)

public:
    explicit TablaGenericaSQL(QWidget *parent = nullptr);
    ~TablaGenericaSQL() override;

    bool Solouno = false;
    bool BotonCerrar = false;
    bool ContieneElementosSistema = true;

    bool BaseDatosVisible() const { return m_baseDatosVisible; }
    void setBaseDatosVisible(bool visible) { m_baseDatosVisible = visible; }

    // Connects, runs `tabla` (with `valores` bound to its "?" placeholders),
    // lays the grid out by `Vista` of `FicheroVista` and sets the buttons.
    // An empty CadenaConexion is the main database object's connection.
    void Inicializar(const QString &tabla, const QString &FicheroVista, const QString &Vista,
                     const QString &Titulo, bool BotonEliminar, bool BotonAnadir, bool BotonCerrar,
                     const QString &CadenaConexion, const QVariantList &valores = {});
    void Editar();
    bool VersicontieneElementosdeSistema() const;
    void EnfocarBarradeFiltro();

    // Acts only for "data1" (any case): the connection `Data1` reads through.
    void ConectarControlDatos(const QString &nombre, const QString &CadenaConexion);

    // The button actions, as the keys and buttons run them.
    void Seleccionar();
    void Anadir();
    void Eliminar();
    void EliminarElemento();

    Recordset *Data1() const { return m_data1; }
    RecordsetModel *modelo() const { return m_modelo; }
    QString conexion() const { return m_conexion; }

Q_SIGNALS:
    void Descargado();
    void Seleccionado(data::Recordset *rst);
    void NuevoRegistro(data::Recordset *rst);
    void Ayuda(data::Recordset *rst);
    void RegistroSeleccionado(data::Recordset *rst);
    void AntesEliminar(data::Recordset *rst, bool &Cancel);
    void AntesEditar(bool &Cancel);
    void AntesAnadir(bool &Cancel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void CargarFondo();
    void aplicarVista(const QString &fichero, const QString &vista);
    void filtrar(const QString &texto);
    void cargarObservacion();
    void observacionEditada();
    void irAColumna(int columna);
    int columnaActual() const;

    Recordset *m_data1 = nullptr;
    RecordsetModel *m_modelo = nullptr;
    QString m_conexion;
    bool m_baseDatosVisible = false;
    bool m_cargandoTexto = false;
    bool m_descargado = false;
    int m_columnaFiltro = 0;
    QString m_tagLista;
    QString m_tagTexto;

    QFrame *m_frame1 = nullptr;
    RejillaRegistros *m_lista = nullptr;
    QLineEdit *m_filtro = nullptr;
    QPushButton *m_ayuda = nullptr;
    QPushButton *m_eliminar = nullptr;
    QPushButton *m_editar = nullptr;
    QPushButton *m_anadir = nullptr;
    QPushButton *m_seleccionar = nullptr;
    QGroupBox *m_frame25 = nullptr;
    QTextEdit *m_texto = nullptr;
    QLabel *m_label7 = nullptr;
};

} // namespace data
