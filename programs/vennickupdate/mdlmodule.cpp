/*
 * Runs a queue of FTP transfers one at a time and publishes its progress in public fields that a
 * window can read meanwhile. AddToQueue appends entries, and Start takes whichever one NextPending
 * finds, copies its data into the Current fields, hands it to the remote file object and marks it
 * done. After the last entry the queue is emptied and the host is told to refresh, in that order.
 * An exception ends the run early and leaves the queue as it stands.
 */
#include "programs/vennickupdate/mdlmodule.h"

#include "common/elapsedclock.h"
#include "common/errortrap.h"
#include "common/messageservice.h"
#include "common/vberror.h"
#include "programs/vennickupdate/arranque.h"
#include "programs/vennickupdate/cconnection.h"

namespace vennickupdate {

AnfitrionCola::~AnfitrionCola() = default;

mdlModule::mdlModule(const common::ElapsedClock *reloj)
    : m_reloj(reloj)
{ }

const TransferJob &mdlModule::Jobs(qint32 i) const
{
    // Positions count from 1: with three entries, 1 reads m_jobs[0] and 3 reads m_jobs[2], while 0
    // and 4 raise.
    if (i < 1 || i > JobCount())
        throw common::VbError::subscriptOutOfRange();
    return m_jobs.at(i - 1);
}

qint64 mdlModule::ahora() const
{
    return (m_reloj ? *m_reloj : common::elapsedClock()).nowMilliseconds();
}

void mdlModule::AddToQueue(quint8 direction, const QString &fileName, const QString &folder, qint64 fileSize)
{
    // Entries already done stay in the list until the run ends, so a file transferred earlier in
    // the same run is not queued again either.
    for (const TransferJob &job : std::as_const(m_jobs))
        if (job.FileName == fileName)
            return;
    TransferJob job;
    job.Direction = direction;
    job.FileSize = fileSize;
    job.FileName = fileName;
    job.Folder = folder;
    m_jobs.append(job);
    TotalBytes += fileSize;
}

qint32 mdlModule::NextPending() const
{
    for (qint32 i = 0; i < JobCount(); ++i)
        if (!m_jobs.at(i).Done)
            return i + 1;
    return -1;
}

void mdlModule::vaciar()
{
    m_jobs.clear();
    TotalBytes = 0;
    contadores.BytesDone = 0;
}

void mdlModule::Start(cRemoteFile &rfFile, cConnection &rfConnection, AnfitrionCola &anfitrion,
                      common::MessageService &mensajes)
{
    Busy = true;
    if (JobCount() == 0) {
        Busy = false;
        return;
    }
    TransferenciaFallida = false;
    try {
        qint32 indice = NextPending();
        StartTick = ahora();
        while (indice != -1) {
            // A copy: the queue may grow during the transfer.
            const TransferJob job = m_jobs.at(indice - 1);
            TransferRate = 0;
            CurrentIndex = indice;
            CurrentFile = job.FileName;
            CurrentDirection = job.Direction;
            CurrentSize = job.FileSize;
            contadores.CurrentBytes = 0;
            rfFile.RemoteFile = job.FileName;
            bool bien = false;
            try {
                if (job.Direction == Bajada)
                    bien = rfFile.GetFile(rfConnection, job.Folder + job.FileName);
                else if (job.Direction == Subida)
                    bien = rfFile.UploadFile(rfConnection, job.Folder + job.FileName);
            } catch (...) {
                TransferenciaFallida = true;
                throw;
            }
            if (!bien)
                TransferenciaFallida = true;
            // Marked even after a failure, or NextPending would return this same entry forever.
            // The list is indexed afresh because an append during the transfer may have moved its
            // entries.
            m_jobs[indice - 1].Done = true;
            anfitrion.UpdateStatus();
            indice = !bien && DetenerAlFallar ? -1 : NextPending();
        }
        vaciar();
        anfitrion.FillRemoteListView();
        CurrentFile.clear();
        contadores.CurrentBytes = 0;
        // Counters of 0 against totals of 1 give the last update a fraction of 0 rather than 0/0.
        CurrentSize = 1;
        CurrentDirection = 0;
        TotalBytes = 1;
        contadores.BytesDone = 0;
        anfitrion.UpdateProgress();
        // The total of 1 served the last update only: the next run counts
        // from nothing.
        TotalBytes = 0;
        anfitrion.QueueDone();
        Busy = false;
    } catch (...) {
        TransferenciaFallida = true;
        const QString descripcion = common::currentErrorDescription();
        common::MessageRequest r;
        r.title = TituloPrograma.toString();
        r.text = QStringLiteral("Error en Start: ") + descripcion;
        mensajes.message(r);
        // Busy stays true until the message call returns. The entry that raised was not marked
        // done, so a later Start begins with it again.
        Busy = false;
    }
}

} // namespace vennickupdate
