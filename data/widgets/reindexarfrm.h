#pragma once

#include "data/reindexacion.h"

#include <QDialog>
#include <QList>
#include <QStringView>

#include <functional>

class QLineEdit;
class QPushButton;

namespace common {
class SessionInfo;
}

namespace data {

class OConexionBasedatos;

// "Reindexación de Empresa para Sincronización.": gives a company and its
// models the keys typed in (the first model the typed "Código de Año", each
// further one a fresh key), all of it or nothing. No window of the programs
// opens it: the caller names the company with Inicializar before
// "Reindexar". A run that works closes the window; a refused or failed one
// shows why and leaves the codes as typed.
class ReindexarFRM : public QDialog
{
    Q_OBJECT

public:
    // Client area in twips.
    static constexpr int Ancho = 5865;
    static constexpr int Alto = 2475;
    static constexpr QStringView Titulo = u"Reindexación de Empresa para Sincronización.";
    static constexpr QStringView TextoSinUsuario
        = u"No hay ningún usuario conectado: no se ha modificado ningún dato.";

    // `conexion` is the program database's object; `sesion` the sign-in
    // state, read at each press.
    ReindexarFRM(OConexionBasedatos &conexion, const common::SessionInfo &sesion, QWidget *parent = nullptr);

    // The company to re-key and its models (`anomodelo` ordered by key).
    // False, after the message, when they cannot be read: then nothing is
    // supplied (current key 0, no model).
    bool Inicializar(qint64 idempresa);

    qint64 Idempresaantiguo() const { return m_idempresaAntiguo; }
    const QList<qint64> &Modelos() const { return m_modelos; }
    QLineEdit *idempresa() const { return m_idempresa; }
    QLineEdit *Idano() const { return m_idano; }
    QPushButton *Reindexar() const { return m_reindexar; }

    // Tests: makes a step of the run fail (Reindexacion::Entradas::fallarEn).
    void setFallarEn(std::function<QString(Reindexacion::Paso)> fallarEn)
    {
        m_fallarEn = std::move(fallarEn);
    }

public Q_SLOTS:
    void Reindexar_Click();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    OConexionBasedatos &m_conexion;
    const common::SessionInfo &m_sesion;
    QLineEdit *m_idempresa = nullptr;
    QLineEdit *m_idano = nullptr;
    QPushButton *m_reindexar = nullptr;
    qint64 m_idempresaAntiguo = 0;
    QList<qint64> m_modelos;
    bool m_enCurso = false;
    std::function<QString(Reindexacion::Paso)> m_fallarEn;
};

} // namespace data
