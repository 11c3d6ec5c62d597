#pragma once

#include <QString>
#include <QStringView>

namespace common {
class InstallationSettings;
} // namespace common

namespace vennickupdate {

// The updater's settings: section [actualizaciones] of the installation
// settings (instalacion.ini, with the user's overrides; the packages' key
// from instalacion.ini only). The hosts, the
// download account and the keys are never logged, shown or put in a message.
struct AjustesActualizacion
{
    static constexpr QStringView Seccion = u"actualizaciones";
    static constexpr QStringView ClaveServidor = u"servidor";
    static constexpr QStringView ClaveFtp = u"ftp";
    static constexpr QStringView ClaveUsuarioFtp = u"usuarioftp";
    static constexpr QStringView ClaveContrasenaFtp = u"contrasenaftp";
    static constexpr QStringView ClaveCertificados = u"certificados";
    static constexpr QStringView ClaveClavePublica = u"clavepublica";

    QString servidor; // host[:port] of the update service, reached over https
    QString ftp; // host[:port] of the download server
    QString usuarioftp;
    QString contrasenaftp;
    QString certificados; // PEM file of the trusted authorities; empty: the system's
    QString clavepublica; // the packages' Ed25519 public key, Base64

    static AjustesActualizacion desde(const common::InstallationSettings &ajustes);

    // What the download needs: its host, its password and the packages'
    // key; without them the road could only end in a refused login or
    // package.
    bool descargaConfigurada() const;
};

} // namespace vennickupdate
