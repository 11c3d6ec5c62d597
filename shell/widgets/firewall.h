#pragma once

#include "common/programcontext.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringView>

class QCheckBox;
class QLabel;
class QPushButton;

namespace data {
class OConexionBasedatos;
}

namespace shell {

class Conexion;

// The network notice, shown modally before the first connection to a
// database server: the program and the database server must be let through
// the firewall. "Aceptar" with "No volver a mostrar el mensaje" ticked writes
// "mostrarfirewall" = "0" into the connection file through the main database
// object (Guardarvariable with the store of Conexion); unticked it only
// closes. A failed write is reported by the database object and the notice
// still closes. The window stays on top, has no minimise or maximise button
// and no task-bar entry.
class FireWall : public QDialog
{
    Q_OBJECT

public:
    static constexpr QStringView Titulo = u"Acceso a la Red de Corvane ";
    static constexpr QStringView ClaveMostrar = u"mostrarfirewall";
    // The picture below the installation folder.
    static constexpr QStringView Imagen = u"datoslocales/mask/servi/fire.xel";

    // The notice text of each analysis program (halvex's for the others).
    static QString textoAviso(common::ProgramId programa);

    explicit FireWall(QWidget *parent = nullptr);

    // The text of the label Texto.
    void setTexto(const QString &texto);
    QString texto() const;

    // The database object that writes the key (default: the context's main
    // object) and the window whose store it uses (default: the loaded
    // Conexion; without one a store of the notice's own).
    void setBaseDatos(data::OConexionBasedatos *baseDatos) { m_baseDatos = baseDatos; }
    void setConexion(Conexion *conexion) { m_conexion = conexion; }

    QLabel *textoLabel() const { return m_texto; }
    QCheckBox *check1() const { return m_check1; }
    QPushButton *command1() const { return m_command1; }
    // The picture, null when its file is missing or unreadable.
    QImage imagen() const { return m_imagen; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Form_Load();
    void Command1_Click();

    QLabel *m_texto = nullptr;
    QCheckBox *m_check1 = nullptr;
    QPushButton *m_command1 = nullptr;
    QImage m_imagen;
    data::OConexionBasedatos *m_baseDatos = nullptr;
    QPointer<Conexion> m_conexion;
};

} // namespace shell
