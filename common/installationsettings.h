#pragma once

#include <QString>
#include <QStringView>

namespace common {

// The settings of the installation: the edition word, the connection mode,
// the connection store's pass phrase and second key, the initial
// administrator, database accounts and the like. They live in one INI file,
// "instalacion.ini", in the installation folder (made from installdata/ with
// the shipped values); a key present in <data root>/xel/instalacion.ini
// overrides it for that user. There are no defaults in the code: a key that
// neither file holds reads as empty text.
//
// Several of these values are secrets: never log them, show them or put them
// in a message.
class InstallationSettings
{
public:
    static constexpr QStringView FileName = u"instalacion.ini";

    // Sections and keys of the shipped file.
    static constexpr QStringView SectionInstallation = u"instalacion";
    static constexpr QStringView KeyEdition = u"edicion";
    static constexpr QStringView KeyConnectionMode = u"modoconexion";
    static constexpr QStringView SectionStore = u"almacen";
    static constexpr QStringView KeyPassPhrase = u"fraseclave";
    static constexpr QStringView KeySecondKey = u"clavesecundaria";
    static constexpr QStringView SectionAdministrator = u"administrador";
    static constexpr QStringView KeyUser = u"usuario";
    static constexpr QStringView KeyPassword = u"contrasena";
    static constexpr QStringView SectionPostgresAccount = u"cuentapostgresql";
    static constexpr QStringView KeyAccount = u"cuenta";

    // installationFolder: the programs' LocalPath; dataRoot: empty means the
    // default data root.
    explicit InstallationSettings(QString installationFolder, QString dataRoot = QString());

    QString installationFile() const;
    QString userFile() const;

    // The user's value when the user's file holds the key, else the
    // installation's; surrounding blanks are trimmed by the reader.
    QString value(QStringView section, QStringView key) const;
    bool contains(QStringView section, QStringView key) const;

    // "desktop" for an installation that works only on its local database;
    // trimmed and in lower case.
    QString edition() const;
    // True when the installation may use a database server and the user
    // chooses the connection at start-up: "1", "-1", "true", "si" or "sí".
    bool connectionMode() const;
    QString storePassPhrase() const;
    QString storeSecondKey() const;
    QString administratorName() const;
    QString administratorPassword() const;
    // The system account under which the local PostgreSQL server is started
    // and its password.
    QString postgresAccountName() const;
    QString postgresAccountPassword() const;

private:
    QString m_installationFolder;
    QString m_dataRoot;
};

} // namespace common
