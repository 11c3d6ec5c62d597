// Times the report-variable store on a copy of halvex's shipped local report
// database on disk: 1,000 writes on one table, 10,000 reads, one reset.
// Usage: bench_localreportvariables <shipped v2008.xel> [folder on disk]
#include "common/messagerecorder.h"
#include "common/reportvariables.h"
#include "workspace/localreportvariables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <cstdio>

using namespace common;
using namespace common::CorvaneModule;

// Opens a private copy of the database under the connection name "bench", times writes, reads and
// a reset through one store table, and prints the results. Exit code 2 means a missing argument, 1
// a failed preparation.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <v2008.xel> [folder]\n", argv[0]);
        return 2;
    }
    // QTemporaryDir replaces the X's with a unique ending and deletes the folder when main
    // returns. Without a second argument the folder is made in the working directory.
    QTemporaryDir folder(args.size() > 2 ? args.at(2) + QStringLiteral("/bench-XXXXXX")
                                         : QStringLiteral("bench-XXXXXX"));
    const QString path = folder.filePath(QStringLiteral("v2008.xel"));
    // QFile::copy carries the source's permissions over, so a read-only shipped file would give a
    // copy that cannot be written.
    if (!folder.isValid() || !QFile::copy(args.at(1), path)
        || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(args.at(1)));
        return 1;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        if (!db.open())
            return 1;
    }
    MessageRecorder recorder;
    {
        workspace::LocalReportVariables store(
            ProgramId::Halvex, []() { return QSqlDatabase::database(QStringLiteral("bench")); });
        QString error;
        auto table = store.open(0, &error);
        if (!table) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        QStringList names;
        for (const ReportVariableRow &row : table->rows()) {
            // The values written below are numbers, so rows of format T are left out. At least one
            // name has to remain, since both loops take the index modulo the list's size.
            if (row.formato != u"T")
                names.append(row.nombre.toUpper());
        }

        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 1000; ++i) {
            // The names are used in turn, starting over at the end of the list: with 300 of them,
            // write 300 is on the first again. The values run from 0 to 1248.75.
            QString nombre = names.at(i % names.size());
            QVariant valor(i * 1.25);
            bool err = false;
            GuardarVariable(store, nombre, valor, *table, err, &recorder);
        }
        const double writes = double(timer.nsecsElapsed()) / 1e6;

        timer.restart();
        // Printing the sum later keeps the results of the reads in use.
        double sum = 0;
        for (int i = 0; i < 10000; ++i) {
            QString nombre = names.at(i % names.size());
            sum += DevolverVariable(nombre, *table, &recorder).toDouble();
        }
        const double reads = double(timer.nsecsElapsed()) / 1e6;

        timer.restart();
        // A failed reset is reported, but its time is still printed.
        if (!table->reset(true, &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        const double reset = double(timer.nsecsElapsed()) / 1e6;

        std::printf("%lld rows in the table\n", static_cast<long long>(table->rows().size()));
        std::printf("1000 writes:  %8.2f ms\n", writes);
        std::printf("10000 reads:  %8.2f ms (sum %g)\n", reads, sum);
        std::printf("reset:        %8.2f ms\n", reset);
        std::printf("messages:     %lld\n", static_cast<long long>(recorder.count()));
    }
    // The false asks for the handle without opening the connection. It is a temporary, gone before
    // removeDatabase runs.
    QSqlDatabase::database(QStringLiteral("bench"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return 0;
}
