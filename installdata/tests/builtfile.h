/*
 * Holds a read-only Qt connection to one SQLite file, under a name shared by all objects: two must
 * not live at once, and copies taken from db() must be gone before the object is. A missing file
 * leaves ok() false.
 */
#pragma once

#include <QFile>
#include <QSqlDatabase>
#include <QString>

// A read-only connection to one built file, removed when it goes.
class BuiltFile
{
public:
    explicit BuiltFile(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_ok = QFile::exists(path) && db.open();
    }
    ~BuiltFile()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    BuiltFile(const BuiltFile &) = delete;
    BuiltFile &operator=(const BuiltFile &) = delete;

    bool ok() const { return m_ok; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name = QStringLiteral("construido");
    bool m_ok = false;
};
