#pragma once

#include <QSqlDatabase>
#include <QString>

namespace data {

// A QSqlDatabase connection of its own, under a name no other connection
// has, closed and removed when it goes: for a file or server that one piece
// of work opens apart from the database objects' connections. The caller
// sets the database name and options on db() and opens it.
class ConexionPropia
{
public:
    explicit ConexionPropia(const QString &driver = QStringLiteral("QSQLITE"));
    ~ConexionPropia();
    ConexionPropia(const ConexionPropia &) = delete;
    ConexionPropia &operator=(const ConexionPropia &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_nombre, false); }
    QString nombre() const { return m_nombre; }

private:
    QString m_nombre;
};

} // namespace data
