#include "programs/vennickupdate/ajustes.h"

#include "common/inifile.h"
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
    // The key that packages are checked against is the installation's own:
    // a user's override could choose whom the installer trusts.
    a.clavepublica = common::IniFile(ajustes.installationFile()).value(Seccion, ClaveClavePublica).trimmed();
    return a;
}

bool AjustesActualizacion::descargaConfigurada() const
{
    return !ftp.isEmpty() && !contrasenaftp.isEmpty() && !clavepublica.isEmpty();
}

} // namespace vennickupdate
