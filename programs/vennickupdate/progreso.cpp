/*
 * Turns the download queue's counters into the texts and bar positions of a progress window.
 * calcularProgreso reads the queue, and the small helpers do the arithmetic and the number
 * formats. It also writes the smoothed rate back to the queue, so each call that finds bytes moved
 * and time passed shifts the rate the next call starts from.
 */
#include "programs/vennickupdate/progreso.h"

#include "common/vbconvert.h"
#include "common/vbformat.h"
#include "common/vbmath.h"
#include "programs/vennickupdate/mdlmodule.h"

#include <algorithm>
#include <cmath>

namespace vennickupdate {

namespace {

int barra(qint64 parte, qint64 total)
{
    // Without this guard 0 / 0 would give NaN, which has no defined conversion to int.
    if (total == 0)
        return 0;
    // Rounded down, so 999 of 1000 bytes shows 99 and 100 waits for the last byte; 1500 of 1000
    // gives 150 and is clamped to 100.
    const double valor = std::floor(double(parte) / double(total) * 100.0);
    return int(std::clamp(valor, 0.0, double(TextosProgreso::Maximo)));
}

} // namespace

QString textoDuracion(qint64 segundos)
{
    if (segundos < 0)
        return QString::number(segundos) + QStringLiteral(" s");
    const qint64 h = segundos / 3600;
    const qint64 m = (segundos % 3600) / 60;
    const qint64 r = segundos % 60;
    QString texto;
    // Parts that are zero are left out: 3605 gives "1h 5 s".
    if (h != 0)
        texto += QString::number(h) + QStringLiteral("h ");
    if (m != 0)
        texto += QString::number(m) + QStringLiteral(" m ");
    if (r != 0)
        texto += QString::number(r) + QStringLiteral(" s");
    return texto;
}

QString textoTasa(float tasa)
{
    return common::Format(double(tasa), QStringLiteral("#,##0.00"));
}

QString textoKB(qint64 bytes)
{
    return common::Format(common::roundHalfEven(double(bytes) / 1024.0, 2), QStringLiteral("#,##0.00"));
}

TextosProgreso calcularProgreso(mdlModule &cola, qint64 ahora)
{
    TextosProgreso t;
    t.lblFileCount = cola.JobCount() != 0
        ? QStringLiteral("(%1/%2)").arg(cola.CurrentIndex).arg(cola.JobCount())
        : QStringLiteral("(0/0)");
    t.Progreso1 = barra(cola.CurrentBytes(), cola.CurrentSize);
    t.Progreso2 = barra(cola.BytesDone(), cola.TotalBytes);
    if (cola.BytesDone() != 0) {
        const qint64 transcurrido = ahora - cola.StartTick;
        if (transcurrido != 0) {
            // Bytes / 1000 over ms / 1000: 500000 bytes in 2000 ms are 250, and with a stored rate
            // of 150 the new one is 200. With 1000000 bytes left, that makes 5 s.
            const double instantanea = (double(cola.BytesDone()) / 1000.0) / (double(transcurrido) / 1000.0);
            cola.TransferRate = float((instantanea + double(cola.TransferRate)) / 2.0);
            const double restantes = std::floor((double(cola.TotalBytes - cola.BytesDone()) / 1000.0)
                                                / double(cola.TransferRate));
            // An infinite or NaN quotient must not reach the integer conversion, which is
            // undefined for it.
            const qint64 segundos = std::isfinite(restantes) ? qint64(restantes) : 0;
            // Nothing left (or more moved than the listing announced): 0 s,
            // never a negative time.
            t.lblTimeLeft = QStringLiteral("Tiempo Estimado: ")
                + (segundos > 0 ? textoDuracion(segundos) : QStringLiteral("0 s"))
                + QStringLiteral(" - Tasa Transferencia: ") + textoTasa(cola.TransferRate)
                + QStringLiteral(" KB/s");
        }
    }
    // Reuses the total bar's percentage, so it has to follow the assignment of Progreso2.
    t.caption = QStringLiteral("Vennick Update:: Progreso Descarga ") + QString::number(t.Progreso2)
        + QStringLiteral("%");
    t.Label1 = QStringLiteral("Descargando Fichero: ");
    t.lblCurrentFile = cola.CurrentFile + QStringLiteral(" :: Recibido: ") + textoKB(cola.BytesDone())
        + QStringLiteral(" KB de ") + textoKB(cola.TotalBytes) + QStringLiteral(" KB");
    return t;
}

} // namespace vennickupdate
