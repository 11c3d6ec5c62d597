#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

namespace common {
class MessageService;
} // namespace common

namespace vennickupdate {

class cConnection;

// The counters of a queue run that the transfers advance (the queue owns
// them): bytes moved in the whole run and of the running job, both raised by
// every block; the type of uploads, 1 ASCII or 2 binary.
struct ContadoresTransferencia
{
    qint64 BytesDone = 0;
    qint64 CurrentBytes = 0;
    qint32 TransferType = 2;
};

// One remote file on the FTP connection of a session: its download, upload,
// removal and renaming. Transfers count their bytes in blocks of 1024 as
// they arrive or leave, whatever chunks the network delivers: after every
// block the counters, the progress hook (the progress window's
// UpdateProgress) and ProgressChanged, which carries the low 32 bits of the
// run's BytesDone. A download ends with the remainder, a block of 0 bytes
// when its size is a multiple of 1024; an empty upload is one block of 0.
class cRemoteFile : public QObject
{
    Q_OBJECT

public:
    cRemoteFile(ContadoresTransferencia &contadores, common::MessageService &mensajes,
                QObject *parent = nullptr);

    // The remote name (from the session's current folder, or a path); for
    // QueryFileSize an http or https address.
    QString RemoteFile;

    // The wait of QueryFileSize.
    static constexpr int PlazoConsultaMs = 30000;

    void setProgreso(std::function<void()> UpdateProgress) { m_progreso = std::move(UpdateProgress); }

    // The bytes as Windows-1252 text.
    static void ConvertBytes2String(const QByteArray &BytesArray, QString &OutputString);
    static QString FormatMessage(qint32 nIndex);

    // Fetches RemoteFile in binary type into LocalFileName (created or
    // emptied once the remote file is open, mode 0600). True only when the
    // whole file arrived.
    bool GetFile(cConnection &Connection, const QString &LocalFileName);
    // The Content-Length of a HEAD request on RemoteFile, with the session's
    // TLS set-up; -1 when it fails.
    qint32 QueryFileSize(cConnection &Connection);
    // Sends LocalFileName as RemoteFile in the type of TransferType. A local
    // file that cannot be opened or read is a common::VbError, thrown once
    // the remote file is released.
    bool UploadFile(cConnection &Connection, const QString &LocalFileName);
    void DeleteFile(cConnection &Connection);
    void RenameFile(cConnection &Connection, const QString &sNewFile);

Q_SIGNALS:
    void ProgressChanged(qint32 &nBytes);
    void StatusChanged(qint32 &NewStatus, QString &sOptionalInfo);

private:
    void estado(qint32 codigo, const QString &texto = QString());
    void bloque(qint64 bytes);
    void ordenRemota(cConnection &Connection, const QList<std::pair<QByteArrayView, QString>> &ordenes,
                     const QString &fallo);

    ContadoresTransferencia &m_contadores;
    common::MessageService &m_mensajes;
    std::function<void()> m_progreso;
};

} // namespace vennickupdate
