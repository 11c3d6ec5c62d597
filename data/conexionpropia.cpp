/*
 * Numbers each connection from an atomic counter so names stay unique.
 */
#include "data/conexionpropia.h"

#include <QAtomicInteger>

namespace data {

ConexionPropia::ConexionPropia(const QString &driver)
{
    static QAtomicInteger<quint64> contador;
    m_nombre = QStringLiteral("vennick-propia-%1").arg(++contador);
    QSqlDatabase::addDatabase(driver, m_nombre);
}

ConexionPropia::~ConexionPropia()
{
    {
        // This handle must be gone before removeDatabase, which warns about connections still in
        // use.
        QSqlDatabase db = QSqlDatabase::database(m_nombre, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_nombre);
}

} // namespace data
