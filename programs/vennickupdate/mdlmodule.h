#pragma once

#include "programs/vennickupdate/cremotefile.h"

#include <QList>
#include <QString>

namespace common {
class ElapsedClock;
class MessageService;
} // namespace common

namespace vennickupdate {

class cConnection;

// One entry of the transfer queue: the file (the same name on both sides),
// the local folder it is joined to directly (so it ends in "/"), the
// direction (1 upload, 2 download), whether its transfer was made (well or
// not) and its size as listed when it was queued.
struct TransferJob
{
    QString FileName;
    QString Folder;
    quint8 Direction = 0;
    bool Done = false;
    qint64 FileSize = 0;
};

inline constexpr quint8 Subida = 1;
inline constexpr quint8 Bajada = 2;

// What a queue run asks of the FTP client view and of its windows.
class AnfitrionCola
{
public:
    virtual ~AnfitrionCola();
    // The server's last response appended to the status log.
    virtual void UpdateStatus() = 0;
    virtual void FillRemoteListView() = 0;
    // The progress window's UpdateProgress.
    virtual void UpdateProgress() = 0;
    // The end of a finished run: the main window back to its normal state and
    // to the front, a beep, then DescargaCompleta.
    virtual void QueueDone() = 0;
};

// The transfer queue of the process, shared by the FTP client view's
// commands, the transfers and the progress window. Counters are 64-bit.
class mdlModule
{
public:
    // clock: the tick count of StartTick (common::elapsedClock() when null).
    explicit mdlModule(const common::ElapsedClock *reloj = nullptr);

    // The entries from 1 to JobCount(); outside that, "subscript out of range".
    const TransferJob &Jobs(qint32 i) const;
    qint32 JobCount() const { return qint32(m_jobs.size()); }

    bool Busy = false;
    qint64 TotalBytes = 0;
    // BytesDone, CurrentBytes (advanced by the transfers) and TransferType.
    ContadoresTransferencia contadores;
    float TransferRate = 0;
    qint32 CurrentIndex = 0;
    QString CurrentFile;
    quint8 CurrentDirection = 0;
    qint64 CurrentSize = 0;
    qint64 StartTick = 0;

    qint64 BytesDone() const { return contadores.BytesDone; }
    qint64 CurrentBytes() const { return contadores.CurrentBytes; }
    qint32 TransferType() const { return contadores.TransferType; }

    // A transfer of the last run failed (GetFile or UploadFile answered
    // false or raised), or the run ended in an error: cleared when a run
    // starts.
    bool TransferenciaFallida = false;
    // The first failed transfer ends the run, the remaining entries
    // dropped: a download that lacks one file is of no use, and each later
    // file would fail for the same reason (a full disk) with its own message.
    bool DetenerAlFallar = false;

    // Appends an entry, unless one with the same FileName (exact) is queued,
    // and adds its size to TotalBytes.
    void AddToQueue(quint8 direction, const QString &fileName, const QString &folder, qint64 fileSize);
    // The first entry not done, or -1.
    qint32 NextPending() const;
    // Runs every pending entry, entries added meanwhile included, through
    // rfFile on rfConnection; then empties the queue, refreshes the remote
    // listing, updates the progress once more and calls QueueDone. A failed
    // transfer is marked done and the run goes on (unless DetenerAlFallar);
    // a run-time error shows
    // "Error en Start: " and its description and ends the run, the remaining
    // entries pending.
    void Start(cRemoteFile &rfFile, cConnection &rfConnection, AnfitrionCola &anfitrion,
               common::MessageService &mensajes);

    // The milliseconds of the queue's clock.
    qint64 ahora() const;

private:
    void vaciar();

    QList<TransferJob> m_jobs;
    const common::ElapsedClock *m_reloj = nullptr;
};

} // namespace vennickupdate
