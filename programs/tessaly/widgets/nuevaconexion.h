#pragma once

#include "common/installationsettings.h"
#include "programs/tessaly/conexioneditor.h"
#include "programs/tessaly/module2.h"

#include <QDialog>
#include <QString>

#include <functional>

namespace tessaly {

class Module1;

// The connection editor: one connection file shown, edited, saved and
// tested, and the served program started on it. The list window owns one
// instance at a time (closing it deletes it), loads a file into it with
// AbrirConexion, sets the summary panel and shows it: modal for a new
// connection, non-modal for an existing one.
class nuevaConexion : public QDialog
{
    Q_OBJECT

public:
    // The list window's reaction to a lost connection; the database-server
    // window of the test receives it.
    using ConexionPerdida = std::function<void(const QString &descripcion)>;

    // lista: the list window, the editor's owner, hidden while the served
    // program starts and closed after it (its close ends the program).
    // modulo and module2 must outlive the window.
    nuevaConexion(Module1 &modulo, Module2 &module2, common::InstallationSettings ajustes, QWidget *lista);
    ~nuevaConexion() override;

    void setConexionPerdida(ConexionPerdida manejador);

    // Loads the connection file at fichero (empty: the template, keeping the
    // path loaded before).
    void AbrirConexion(const QString &fichero);

    // The summary panel: shown in front for an existing connection, hidden
    // for a new one.
    void mostrarResumen(bool visible);
    bool resumenVisible() const;

    // The full path of the file last loaded.
    QString rutaRecordada() const;

private:
    Module1 &m_modulo;
    Module2 &m_module2;
    common::InstallationSettings m_ajustes;
    QWidget *m_lista = nullptr;
    ConexionPerdida m_conexionPerdida;
    QString m_rutaRecordada;
    bool m_resumenVisible = false;
};

} // namespace tessaly
