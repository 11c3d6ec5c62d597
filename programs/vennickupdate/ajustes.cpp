#include "programs/vennickupdate/ajustes.h"

#include "common/installationsettings.h"

namespace vennickupdate {

AjustesActualizacion AjustesActualizacion::desde(const common::InstallationSettings &ajustes)
{
    AjustesActualizacion a;
    a.servidor = ajustes.value(Seccion, ClaveServidor);
    a.ftp = ajustes.value(Seccion, ClaveFtp);
    a.usuarioftp = ajustes.value(Seccion, ClaveUsuarioFtp);
    a.contrasenaftp = ajustes.value(Seccion, ClaveContrasenaFtp);
    a.certificados = ajustes.value(Seccion, ClaveCertificados);
    a.clavepublica = ajustes.value(Seccion, ClaveClavePublica);
    return a;
}

bool AjustesActualizacion::descargaConfigurada() const
{
    return !ftp.isEmpty() && !contrasenaftp.isEmpty() && !clavepublica.isEmpty();
}

} // namespace vennickupdate
