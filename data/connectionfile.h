#pragma once

#include "data/xelcia4.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace common {
class InstallationSettings;
}

namespace data {

// A connection file: how a program reaches its database. The files lie in
// <data root>/conexiones/, shared by the programs; a new one is made from the
// program's template (or the common "standar.loconb") of the installation's
// "conexiones" folder by
// reading it and writing it through the store (never a byte copy, so every
// connection file on disk is enciphered).
//
// The object is a typed view over a store whose current file is the
// connection file; it reads and writes only through the store. Missing keys
// read as "#Error#" in value(); the typed readers give their fallbacks.
class ConnectionFile
{
public:
    static constexpr QStringView FolderName = u"conexiones";
    static constexpr QStringView TemplateFileName = u"standar.loconb";
    static constexpr QStringView Extension = u".locon";
    // "pwd" holding this text means an empty password.
    static constexpr QStringView EmptyPassword = u"vacía";

    // The keys, spelled as they are written (reads ignore case).
    static constexpr QStringView KeyNombre = u"nombre";
    static constexpr QStringView KeyNombreUltimaConexion = u"Nombreultimaconexion";
    static constexpr QStringView KeyServidorVennickNet = u"servidorvennicknet";
    static constexpr QStringView KeyPuerto = u"puerto";
    static constexpr QStringView KeyPuesto = u"puesto";
    static constexpr QStringView KeyUid = u"UID";
    static constexpr QStringView KeyPwd = u"PWD";
    static constexpr QStringView KeyServidor = u"servidor";
    static constexpr QStringView KeyIde = u"ide";
    static constexpr QStringView KeyPostgresPath = u"PostgresPath";
    static constexpr QStringView KeyCluster = u"cluster";
    static constexpr QStringView KeyCatalogo = u"catalogo";
    static constexpr QStringView KeySgbd = u"sgbd";
    static constexpr QStringView KeySistema = u"sistema";
    static constexpr QStringView KeyVennickGateway = u"VennickGateway";
    static constexpr QStringView KeyMostrarFirewall = u"mostrarfirewall";
    static constexpr QStringView KeyAutologin = u"autologin";
    static constexpr QStringView KeyUsuarioPrograma = u"usuarioprograma";
    static constexpr QStringView KeyPassPrograma = u"passprograma";

    // The argument with which the connection manager starts an analysis
    // program on the file its INI names under "ultimaconexion": the program
    // works on the server that file names, without asking for the mode.
    static constexpr QStringView ServerArgument = u"--conexion-servidor";

    // The analysis program ("halvex", "merovane", "quintara") whose database
    // is catalogue (trimmed, any case); empty for any other database.
    static QString programOfDatabase(const QString &catalogue);
    // The program's name as its texts show it: "Halvex".
    static QString programDisplayName(const QString &program);

    // <data root>/conexiones; an empty dataRoot means the default data root.
    static QString connectionsFolder(const QString &dataRoot = QString());
    // Creates that folder when missing and gives it mode 0700.
    static bool makeConnectionsFolder(const QString &dataRoot = QString());
    // <installation folder>/conexiones/standar.loconb.
    static QString templatePath(const QString &installationFolder);
    // The template of one program: <installation folder>/conexiones/
    // <program>.loconb (an analysis program's names its own database); the
    // common template when the installation has none for the program or
    // program is not a plain file name.
    static QString templatePath(const QString &installationFolder, const QString &program);

    // common::isSafeFileName: a plain file name that stays in its folder.
    static bool isSafeFileName(QStringView name);
    // folder + "/" + name when the name is safe and the result (a symbolic
    // link resolved) lies directly in folder; empty text otherwise.
    static QString pathInFolder(const QString &folder, const QString &name);
    // The name of a new connection file: the day serial of now's date, "-",
    // the whole seconds since midnight and ".locon" ("46370-36000.locon").
    static QString newFileName(const QDateTime &now);

    // Hands the store the installation's pass phrase and second key and
    // resets its options (the first steps of every use).
    static void prepareStore(XelCIA4 &store, const common::InstallationSettings &settings);

    enum class Creation {
        Existing, // the file was there and is left as it is
        Created, // made from the template now
        Failed, // no template, or the new file could not be written (see error)
    };
    // Makes the connection file at path from the template when there is no
    // file there; never overwrites. The store must be prepared; it is closed
    // afterwards.
    static Creation createFromTemplate(XelCIA4 &store, const QString &templateFile, const QString &path,
                                       QString *error = nullptr);

    // True when server names this computer: exactly "127.0.0.1", "localhost"
    // in any case, or equal, trimmed and lower-cased, to the computer's name
    // (not empty).
    static bool isThisComputer(const QString &server, const QString &computerName);

    // True when name (trimmed, in any case) is one of the servers' own
    // databases: mysql, information_schema, performance_schema, sys,
    // postgres, template0, template1. No program works on one of them.
    static bool isSystemDatabase(const QString &name);

    explicit ConnectionFile(XelCIA4 &store)
        : m_store(store)
    { }

    XelCIA4 &store() const { return m_store; }

    // The store's Leer and Escribir.
    QString value(QStringView key) const;
    bool contains(QStringView key) const;
    bool setValue(QStringView key, const QString &value);

    QString userName() const; // "uid"; empty when missing
    // "pwd"; "vacía" and a missing key give empty text.
    QString password() const;
    QString server() const; // "servidor"; empty when missing
    // "puerto": the numeric value, rounded; 0 when missing, not a number or
    // out of range.
    qint32 port() const;
    // "puesto": the whole number; 0 when missing or unusable.
    qint32 station() const;
    // "catalogo", trimmed and in lower case; empty when missing.
    QString catalogue() const;
    // "sgbd" in lower case is "mysql"; every other value means PostgreSQL.
    bool isMySql() const;
    // The key's value, trimmed, is "1" ("mostrarfirewall", "vennickgateway").
    bool isSwitchOn(QStringView key) const;
    // "autologin" as a whole number; 0 when missing or not a number.
    qint32 autoLogin() const;
    QString programUser() const; // "usuarioprograma"
    QString programPassword() const; // "passprograma"; empty when missing

    // When "Vennickgateway" reads "#Error#": adds the entry "[VennickGateway]="
    // "1" or "0" "#" at the end of the content (what appending that line to the
    // content's text gives) and writes the file. False when that write failed;
    // true when the key is there (now or before).
    bool appendGatewayLineIfMissing(bool gateway);

private:
    QString valueOrEmpty(QStringView key) const;

    XelCIA4 &m_store;
};

} // namespace data
