/*
 * Forwards each call of the server control window to the program's database object, held by
 * reference and not owned, so that object must outlive this one. No state is kept here: a read
 * gives the object's value at that moment, and a write takes effect on it at once. Some calls
 * reach a plain field of the object and others a method of it.
 */
#include "data/controlservidor.h"

#include "common/omiprograma.h"
#include "data/oconexionbasedatos.h"

namespace data {

ControlServidorConexion::ControlServidorConexion(OConexionBasedatos &conexion)
    : m_conexion(conexion)
{ }

bool ControlServidorConexion::SoyServidor() const
{
    return m_conexion.SoyServidor;
}

bool ControlServidorConexion::MySQL() const
{
    return m_conexion.MySQL;
}

bool ControlServidorConexion::Access() const
{
    return m_conexion.Access();
}

QString ControlServidorConexion::BaseDatos_Servidor() const
{
    return m_conexion.BaseDatos_Servidor;
}

QString ControlServidorConexion::BaseDatos_NombreBaseDatos() const
{
    return m_conexion.BaseDatos_NombreBaseDatos;
}

QString ControlServidorConexion::ErrorString() const
{
    return m_conexion.ErrorString;
}

// Unlike the neighbouring getters this is a method call, because the status code is read and
// stored through the object's own accessors.
qint32 ControlServidorConexion::EstadoServidor() const
{
    return m_conexion.EstadoServidor();
}

void ControlServidorConexion::setEstadoServidor(qint32 codigo)
{
    m_conexion.setEstadoServidor(codigo);
}

void ControlServidorConexion::setEventos(bool eventos)
{
    m_conexion.Eventos = eventos;
}

void ControlServidorConexion::setError(bool error)
{
    m_conexion.error = error;
}

bool ControlServidorConexion::ServidorBaseDatos_Iniciado()
{
    return m_conexion.ServidorBaseDatos_Iniciado();
}

bool ControlServidorConexion::ServidorBaseDatos_Iniciar(int ver)
{
    return m_conexion.ServidorBaseDatos_Iniciar(ver);
}

bool ControlServidorConexion::ServidorBaseDatos_Apagar()
{
    return m_conexion.ServidorBaseDatos_Apagar();
}

void ControlServidorConexion::ConexionPersistenteCerrar()
{
    m_conexion.ConexionPersistenteCerrar();
}

void ControlServidorConexion::ConexionPersistenteCrear(int TimeOut)
{
    m_conexion.ConexionPersistenteCrear(TimeOut);
}

bool ControlServidorConexion::MostrarVentanaServidor()
{
    return m_conexion.MostrarVentanaServidor();
}

bool ControlServidorConexion::OcultarVentanaServidor()
{
    return m_conexion.OcultarVentanaServidor();
}

// The address of a reference, so it is not null here, while the base class gives nullptr for a
// scripted backend.
ServidorLocal *ControlServidorConexion::servidorLocal()
{
    return &m_conexion.servidorLocal();
}

QString ControlServidorConexion::LocalPath() const
{
    return m_conexion.programa().LocalPath;
}

// Goes through the program object that the connection knows, as LocalPath does.
void ControlServidorConexion::KillPrograma()
{
    m_conexion.programa().KillPrograma();
}

} // namespace data
