// The report-variable store over a SQLite copy of a program's shipped local
// report database: the shared store cases, what reaches the file, the
// relaxed durability, a file replaced behind the store, refused writes and a
// missing connection.
#include "common/messagerecorder.h"
#include "common/reportvariables.h"
#include "common/tests/support/reportvariablecases.h"
#include "common/tests/support/testenvironment.h"
#include "common/variants.h"
#include "workspace/localreportvariables.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace common;
using namespace common::CorvaneModule;

namespace {

// Path of the file as laid out under the build folder. If VENNICK_BUILD_DIR is unset the path
// starts at "/installation", the copy fails, and copyOf() warns with the path.
QString shippedFile(const QString &program)
{
    return qEnvironmentVariable("VENNICK_BUILD_DIR")
        + QStringLiteral("/installation/datoslocales/%1/v2008.xel").arg(program);
}

// A copy of a shipped file with its own connection, removed with the object.
class FileCopy
{
public:
    // Failures do not throw; they end up in m_ok, so ok() has to be asked before the connection is
    // used.
    FileCopy(const QString &source, const QString &path, const QString &connection)
        : m_connection(connection)
    {
        // QFile::copy does not overwrite, so a file left at this path would make it fail.
        QFile::remove(path);
        // The copy inherits the permissions of its source; without owner write access SQLite could
        // not update it.
        m_ok = QFile::copy(source, path) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // Registered even when the copy failed, so the destructor has a connection to remove in
        // either case.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        // Not opened after a failed copy, because SQLite would create an empty database at that
        // path.
        m_ok = m_ok && db.open();
    }
    ~FileCopy()
    {
        // The false avoids opening the connection just to close it. The temporary handle is gone
        // by the next statement, as removeDatabase expects no handle still in use.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    FileCopy(const FileCopy &) = delete;
    FileCopy &operator=(const FileCopy &) = delete;

    bool ok() const { return m_ok; }
    // A handle taken from here must be released before this object. The tests get that by
    // declaring it after the store, since locals are destroyed in reverse order.
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }
    QString connection() const { return m_connection; }

private:
    QString m_connection;
    bool m_ok = false;
};

// Binds the values to the "?" marks in order. An error is logged with its SQL and returned as
// false.
bool exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

// First column of the first row, or an invalid QVariant if the query fails or finds no row.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return {};
    return query.value(0);
}

// The store over a file copy, which goes with it.
class StoreOnCopy : public workspace::LocalReportVariables
{
public:
    // The base is built before m_file, so the connection name is read while the pointer still
    // holds the file. The lambda keeps a copy of the name and does not depend on the pointer moved
    // afterwards.
    StoreOnCopy(ProgramId program, std::unique_ptr<FileCopy> file)
        : LocalReportVariables(program,
                               [name = file->connection()]() { return QSqlDatabase::database(name); })
        , m_file(std::move(file))
    { }
    // Destroyed before the base class, so the connection is already removed when the destructor of
    // LocalReportVariables runs. Public because the tests reach the database through it.
    std::unique_ptr<FileCopy> m_file;
};

} // namespace

class TestLocalReportVariables : public testsupport::ReportVariableStoreCases
{
    Q_OBJECT

protected:
    // Supplies the stores for the shared cases as well as for the tests below. The file is always
    // the quintara one; program only decides how the store behaves. Returns null if the copy
    // fails.
    std::unique_ptr<ReportVariableStore> makeStore(ProgramId program) override
    {
        auto file = copyOf(QStringLiteral("quintara"));
        if (!file)
            return nullptr;
        const QSqlDatabase db = file->db();
        for (int slot = 0; slot < ReportVariableStore::Slots; ++slot) {
            const QString table = ReportVariableStore::tableName(slot);
            exec(db, QStringLiteral("DELETE FROM ") + table);
            // Slots 0 and 1 get the fixture rows; the tables after them stay empty.
            if (slot > 1)
                continue;
            for (const auto &row : testsupport::reportVariableFixture()) {
                // Each row starts with valor 0 and rellena 0. A null err in the fixture is stored
                // as NULL, any other as 0.
                exec(db,
                     QStringLiteral("INSERT INTO ") + table
                         + QStringLiteral(
                             " (nombre, formato, valor, err, rellena, pastel) VALUES (?, ?, 0, ?, 0, 0)"),
                     { row.nombre, row.formato, row.err.isNull() ? QVariant() : QVariant(0) });
            }
        }
        return std::make_unique<StoreOnCopy>(program, std::move(file));
    }

private Q_SLOTS:
    void writesReachTheFile();
    void everyShippedTableLoads_data();
    void everyShippedTableLoads();
    void durabilityIsRelaxed();
    void replacedFileNeedsTheIndexesDropped();
    void refusedWriteKeepsTheIndex();
    void noConnection();

private:
    std::unique_ptr<FileCopy> copyOf(const QString &program)
    {
        // The number keeps both the file and the connection name unique, such as v2008-1.xel with
        // copia1. Reusing a connection name would replace the connection of a store still in use.
        const int n = ++m_copies;
        auto file = std::make_unique<FileCopy>(shippedFile(program),
                                               m_scratch.root() + QStringLiteral("/v2008-%1.xel").arg(n),
                                               QStringLiteral("copia%1").arg(n));
        if (!file->ok()) {
            qWarning("cannot copy %s", qPrintable(shippedFile(program)));
            return nullptr;
        }
        return file;
    }

    // A member, so it outlives the stores that the tests hold as local variables.
    testsupport::ScratchFolders m_scratch;
    int m_copies = 0;
};

// Values written through the store are in the file, for a second connection.
void TestLocalReportVariables::writesReachTheFile()
{
    const auto store = makeStore(ProgramId::Halvex);
    QVERIFY(store);
    MessageRecorder recorder;
    auto table = store->open(1);
    QVERIFY(table);
    const struct
    {
        const char *nombre;
        QVariant valor;
    } writes[] = {
        { "@AÑO_N@", 0.28125 },
        { "@texto@", 2009 },
        { "@importe@", QStringLiteral("n/d") },
        { "@sinmarca@", -2.71875 },
    };
    for (const auto &w : writes) {
        QString nombre = QString::fromUtf8(w.nombre);
        QVariant valor = w.valor;
        bool err = true;
        GuardarVariable(*store, nombre, valor, *table, err, &recorder);
    }
    QCOMPARE(recorder.count(), 0);

    auto *local = static_cast<StoreOnCopy *>(store.get());
    const QString path = local->m_file->db().databaseName();
    {
        // The inner block ends the life of the connection handle and the query before
        // removeDatabase is called on "otra".
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otra"));
        other.setDatabaseName(path);
        QVERIFY(other.open());
        const QString select
            = QStringLiteral("SELECT valor, valortexto, err, rellena FROM variablesn_1 WHERE nombre = ?");
        QSqlQuery query(other);
        query.prepare(select);
        // Written as "@AÑO_N@" and found in lower case: the store matches names without regard to
        // case, the Ñ included.
        query.addBindValue(QStringLiteral("@año_n@"));
        QVERIFY(query.exec() && query.next());
        // 0.28125 lies halfway between 0.2812 and 0.2813, and the tie goes to the even digit.
        QCOMPARE(query.value(0).toDouble(), 0.2812);
        // True is stored as -1, both for the err passed in and for rellena, which was 0 before the
        // write.
        QCOMPARE(query.value(2).toInt(), -1);
        QCOMPARE(query.value(3).toInt(), -1);
        // After exec, binding starts again at the first "?", so the prepared query serves for the
        // next name.
        query.addBindValue(QStringLiteral("@texto@"));
        QVERIFY(query.exec() && query.next());
        // The number 2009 given to a text variable is kept as text.
        QCOMPARE(query.value(1).toString(), QStringLiteral("2009"));
        // halvex keeps a text given to an amount in valortexto, valor untouched.
        query.addBindValue(QStringLiteral("@importe@"));
        QVERIFY(query.exec() && query.next());
        QCOMPARE(query.value(0).toDouble(), 0.0);
        QCOMPARE(query.value(1).toString(), QStringLiteral("n/d"));
        query.addBindValue(QStringLiteral("@sinmarca@"));
        QVERIFY(query.exec() && query.next());
        // Another tie, between -2.7187 and -2.7188; here the even digit is the 8.
        QCOMPARE(query.value(0).toDouble(), -2.7188);
        // The other year's table is untouched.
        QCOMPARE(scalar(other, QStringLiteral("SELECT COUNT(*) FROM variables WHERE rellena <> 0")).toInt(),
                 0);
        query.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("otra"));
}

void TestLocalReportVariables::everyShippedTableLoads_data()
{
    QTest::addColumn<QString>("program");
    for (const char *program : { "halvex", "merovane", "quintara" })
        QTest::newRow(program) << QString::fromLatin1(program);
}

// Each program's shipped file: six tables with the same rows, a reset and
// a write on the last one.
void TestLocalReportVariables::everyShippedTableLoads()
{
    QFETCH(QString, program);
    auto file = copyOf(program);
    QVERIFY(file);
    const QString connection = file->connection();
    const qsizetype expected
        = scalar(file->db(), QStringLiteral("SELECT COUNT(*) FROM variables")).toLongLong();
    // Without a minimum, an empty file would pass the comparisons below with zero rows on both
    // sides.
    QVERIFY(expected > 100);
    // The store is told Quintara for all three files, so what varies is the file. It does not own
    // the copy, which is declared earlier and therefore outlives it.
    workspace::LocalReportVariables store(ProgramId::Quintara,
                                          [connection]() { return QSqlDatabase::database(connection); });
    for (int slot = 0; slot < ReportVariableStore::Slots; ++slot) {
        QString error;
        auto table = store.open(slot, &error);
        QVERIFY2(table, qPrintable(error));
        QCOMPARE(table->rows().size(), expected);
        QVERIFY2(table->reset(true, &error), qPrintable(error));
    }
    QCOMPARE(
        scalar(file->db(), QStringLiteral("SELECT COUNT(*) FROM variablesn_5 WHERE err = -1")).toLongLong(),
        expected);
}

void TestLocalReportVariables::durabilityIsRelaxed()
{
    auto store = makeStore(ProgramId::Merovane);
    QVERIFY(store);
    // The settings are read only after a table has been opened, and over the connection the store
    // itself uses, because synchronous belongs to the connection and not to the file.
    QVERIFY(store->open(0));
    const QSqlDatabase db = static_cast<StoreOnCopy *>(store.get())->m_file->db();
    // 0 is OFF: SQLite does not wait for the data to reach the disk.
    QCOMPARE(scalar(db, QStringLiteral("PRAGMA synchronous")).toInt(), 0);
    QCOMPARE(scalar(db, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("memory"));
}

// The index is loaded once: a change behind the store shows only after
// dropIndexes, also through handles opened before.
void TestLocalReportVariables::replacedFileNeedsTheIndexesDropped()
{
    auto store = makeStore(ProgramId::Quintara);
    QVERIFY(store);
    auto handle = store->open(0);
    QVERIFY(handle);
    const QSqlDatabase db = static_cast<StoreOnCopy *>(store.get())->m_file->db();
    // Goes straight to the table, so the store has no way to notice the new value.
    QVERIFY(exec(db, QStringLiteral("UPDATE variables SET valor = 7.5 WHERE nombre = '@importe@'")));
    QString nombre = QStringLiteral("@importe@");
    MessageRecorder recorder;
    // Still the 0 loaded when the table was opened, not the 7.5 now in the database.
    QCOMPARE(DevolverVariable(nombre, *handle, &recorder), QVariant(0.0));
    store->dropIndexes();
    QCOMPARE(DevolverVariable(nombre, *handle, &recorder), QVariant(7.5));
    QCOMPARE(DevolverVariable(nombre, *store->open(0), &recorder), QVariant(7.5));
    QCOMPARE(recorder.count(), 0);
}

// A database that refuses the update: the message, nothing in the index.
void TestLocalReportVariables::refusedWriteKeepsTheIndex()
{
    auto store = makeStore(ProgramId::Quintara);
    QVERIFY(store);
    auto table = store->open(0);
    QVERIFY(table);
    const QSqlDatabase db = static_cast<StoreOnCopy *>(store.get())->m_file->db();
    // ABORT makes each UPDATE on this table fail with an error, while reads go on working.
    QVERIFY(exec(db,
                 QStringLiteral("CREATE TRIGGER niega BEFORE UPDATE ON variables BEGIN "
                                "SELECT RAISE(ABORT, 'no'); END")));
    MessageRecorder recorder;
    QString nombre = QStringLiteral("@importe@");
    QVariant valor(4.5);
    bool err = true;
    GuardarVariable(*store, nombre, valor, *table, err, &recorder);
    QCOMPARE(recorder.count(), 1);
    QVERIFY2(recorder.last().text.startsWith(QStringLiteral("Error al guardar variables :")),
             qPrintable(recorder.last().text));
    // Longer than the fixed prefix, so the cause of the error has been added to it.
    QVERIFY(recorder.last().text.size() > QStringLiteral("Error al guardar variables :").size());
    QCOMPARE(recorder.last().icon, MessageIcon::Critical);
    const auto row = table->find(nombre);
    QVERIFY(row);
    // The index still has the values from before the call, so a refused write leaves it equal to
    // the table.
    QCOMPARE(row->valor, Currency());
    QVERIFY(!row->rellena);
    QString error;
    // A reset is an update too and is refused by the same trigger; err stays false although true
    // was asked for.
    QVERIFY(!table->reset(true, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(table->find(nombre)->err, QVariant(false));
}

void TestLocalReportVariables::noConnection()
{
    // A default QSqlDatabase is invalid, which stands for a connection that could not be had.
    workspace::LocalReportVariables store(ProgramId::Halvex, []() { return QSqlDatabase(); });
    QString error;
    QVERIFY(!store.open(0, &error));
    QCOMPARE(error, QStringLiteral("No se pudo abrir la base de datos de variables de los informes"));
    // Slots run from 0 to 5. The number is checked before the connection, or the error would be
    // the previous one again.
    QVERIFY(!store.open(6, &error));
    QCOMPARE(error, ReportVariableStore::noSuchSlotText(6));
}

VENNICK_TEST_MAIN(TestLocalReportVariables)
#include "tst_localreportvariables.moc"
