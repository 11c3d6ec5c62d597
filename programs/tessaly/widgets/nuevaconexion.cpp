#include "programs/tessaly/widgets/nuevaconexion.h"

#include "programs/tessaly/module1.h"

namespace tessaly {

nuevaConexion::nuevaConexion(Module1 &modulo, Module2 &module2, common::InstallationSettings ajustes,
                             QWidget *lista)
    : QDialog(lista)
    , m_modulo(modulo)
    , m_module2(module2)
    , m_ajustes(std::move(ajustes))
    , m_lista(lista)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

nuevaConexion::~nuevaConexion() = default;

void nuevaConexion::setConexionPerdida(ConexionPerdida manejador)
{
    m_conexionPerdida = std::move(manejador);
}

void nuevaConexion::AbrirConexion(const QString &fichero)
{
    if (!fichero.isEmpty())
        m_rutaRecordada = fichero;
}

void nuevaConexion::mostrarResumen(bool visible)
{
    m_resumenVisible = visible;
}

bool nuevaConexion::resumenVisible() const
{
    return m_resumenVisible;
}

QString nuevaConexion::rutaRecordada() const
{
    return m_rutaRecordada;
}

} // namespace tessaly
