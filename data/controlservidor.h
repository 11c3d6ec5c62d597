#pragma once

#include <QString>
#include <QtGlobal>

namespace data {

class OConexionBasedatos;
class ServidorLocal;

// What the server control window uses of the program's database object:
// the settings it names, the status code, the events switch, the server
// process test, start and stop, the shared connection and the server's
// console (the log viewer). The window reaches the object only through
// this, so its tests can script every answer.
class ControlServidor
{
public:
    virtual ~ControlServidor() = default;

    virtual bool SoyServidor() const = 0;
    virtual bool MySQL() const = 0;
    virtual bool Access() const = 0;
    virtual QString BaseDatos_Servidor() const = 0;
    virtual QString BaseDatos_NombreBaseDatos() const = 0;
    // The description of the last failed connection attempt, never with the
    // password.
    virtual QString ErrorString() const = 0;
    virtual qint32 EstadoServidor() const = 0;
    // Stores the code (plus 8 on a client computer).
    virtual void setEstadoServidor(qint32 codigo) = 0;
    virtual void setEventos(bool eventos) = 0;
    virtual void setError(bool error) = 0;
    // Whether the server process runs; stores 7 or 2.
    virtual bool ServidorBaseDatos_Iniciado() = 0;
    virtual bool ServidorBaseDatos_Iniciar(int ver) = 0;
    virtual bool ServidorBaseDatos_Apagar() = 0;
    virtual void ConexionPersistenteCerrar() = 0;
    virtual void ConexionPersistenteCrear(int TimeOut) = 0;
    virtual bool MostrarVentanaServidor() = 0;
    virtual bool OcultarVentanaServidor() = 0;
    // The server control behind the console requests, for the log viewer;
    // none in a scripted backend.
    virtual ServidorLocal *servidorLocal() { return nullptr; }
    // The installation folder, for the window's pictures and help page.
    virtual QString LocalPath() const = 0;
    // Ends the whole program at once; a failure is thrown.
    virtual void KillPrograma() = 0;
};

// The control over the program's database object (not owned).
class ControlServidorConexion final : public ControlServidor
{
public:
    explicit ControlServidorConexion(OConexionBasedatos &conexion);

    OConexionBasedatos &conexion() const { return m_conexion; }

    bool SoyServidor() const override;
    bool MySQL() const override;
    bool Access() const override;
    QString BaseDatos_Servidor() const override;
    QString BaseDatos_NombreBaseDatos() const override;
    QString ErrorString() const override;
    qint32 EstadoServidor() const override;
    void setEstadoServidor(qint32 codigo) override;
    void setEventos(bool eventos) override;
    void setError(bool error) override;
    bool ServidorBaseDatos_Iniciado() override;
    bool ServidorBaseDatos_Iniciar(int ver) override;
    bool ServidorBaseDatos_Apagar() override;
    void ConexionPersistenteCerrar() override;
    void ConexionPersistenteCrear(int TimeOut) override;
    bool MostrarVentanaServidor() override;
    bool OcultarVentanaServidor() override;
    ServidorLocal *servidorLocal() override;
    QString LocalPath() const override;
    void KillPrograma() override;

private:
    OConexionBasedatos &m_conexion;
};

} // namespace data
