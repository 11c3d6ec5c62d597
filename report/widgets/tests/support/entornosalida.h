#pragma once

// What the output tests of the report window share: an environment variable
// set for a scope and a file written whole.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace salidatest {

// Sets an environment variable for its lifetime.
class Variable
{
public:
    Variable(const char *nombre, const QString &valor)
        : m_nombre(nombre)
        , m_habia(qEnvironmentVariableIsSet(nombre))
        , m_antes(qgetenv(nombre))
    {
        qputenv(nombre, QFile::encodeName(valor));
    }
    ~Variable()
    {
        if (m_habia)
            qputenv(m_nombre, m_antes);
        else
            qunsetenv(m_nombre);
    }
    Variable(const Variable &) = delete;
    Variable &operator=(const Variable &) = delete;

private:
    const char *m_nombre;
    bool m_habia;
    QByteArray m_antes;
};

// Writes datos as the whole content of ruta, making its folder.
inline bool escribir(const QString &ruta, const QByteArray &datos)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(datos) == datos.size();
}

} // namespace salidatest
